// Outside web pages about a county: encyclopedia, home and land listings, stays.
import { SITES } from '../data/settings.js';

const SPECIAL_NAMES = Object.freeze({
  11001: 'Washington', 24510: 'Baltimore', 29510: 'St. Louis', 32510: 'Carson City',
});
const SPECIAL_TITLES = Object.freeze({ 11001: 'Washington,_D.C.', 24510: 'Baltimore', 29510: 'St._Louis' });
const ENDINGS = [' city and borough', ' municipality', ' municipio'];

const endsWithCi = (text, ending) => text.toLowerCase().endsWith(ending.toLowerCase());

// The name an encyclopedia article and the listing sites know the place by, or null.
export function articleName(county) {
  const code = String(county?.fips ?? '');
  if (Object.hasOwn(SPECIAL_NAMES, code)) return SPECIAL_NAMES[code];
  const full = String(county?.full_name ?? '').trim();
  if (!full) return null;
  if (county.state === 'VA' && Number(code.slice(2)) >= 500 && endsWithCi(full, ' city')) {
    return full.slice(0, -' city'.length);
  }
  for (const ending of ENDINGS) {
    if (endsWithCi(full, ending)) return full.slice(0, -ending.length);
  }
  if (full.startsWith('Municipality of ')) return full.slice('Municipality of '.length);
  return null;
}

export function slug(text) {
  return String(text ?? '')
    .normalize('NFD').replace(/\p{M}+/gu, '')
    .replace(/['’.]/g, '')
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '');
}

export function wikiTitle(text) {
  let out = '';
  for (const ch of String(text)) {
    if (ch === ' ') out += '_';
    else if (ch === "'") out += '%27';
    else if (ch === '?' || ch === '&' || ch === '#' || ch.codePointAt(0) > 0x7f) out += encodeURIComponent(ch);
    else out += ch;
  }
  return out;
}

// At most four decimals, trailing zeros dropped.
export function coordText(n) {
  const s = n.toFixed(4);
  return s.replace(/0+$/, '').replace(/\.$/, '');
}

const finite = (v) => typeof v === 'number' && Number.isFinite(v);

export function countyLinks(county, stateName) {
  const full = String(county?.full_name || county?.name || '').trim();
  const state = String(stateName ?? '').trim();
  if (!full || !state) return [];
  const code = String(county.fips ?? '');
  const article = articleName(county);
  const place = article ?? full;
  const title = Object.hasOwn(SPECIAL_TITLES, code) ? SPECIAL_TITLES[code] : wikiTitle(`${place}, ${state}`);
  const abbr = String(county.state ?? '').toLowerCase();
  const links = [
    { id: 'wikipedia', label: 'Wikipedia', url: `${SITES.wikipedia}/wiki/${title}` },
    { id: 'zillow', label: 'Zillow', url: `${SITES.zillow}/${slug(place)}-${abbr}/` },
    {
      id: 'landwatch', label: 'LandWatch',
      url: `${SITES.landwatch}/${slug(state)}-land-for-sale${code === '11001' ? '' : `/${slug(place)}`}`,
    },
  ];
  if (finite(county.lat) && finite(county.lng)) {
    const lat = coordText(county.lat);
    const lng = coordText(county.lng);
    links.push({ id: 'hipcamp', label: 'Hipcamp', url: `${SITES.hipcamp}/en-US/search?lat=${lat}&lng=${lng}` });
    links.push({
      id: 'harvesthosts', label: 'Harvest Hosts', url: `${SITES.harvesthosts}/discover?latitude=${lat}&longitude=${lng}`,
    });
  }
  links.push({ id: 'boondockers', label: 'Boondockers Welcome', url: `${SITES.boondockers}/searchhosts/` });
  return links;
}
