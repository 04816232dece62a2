// The pieces Places and the listing pages share: kinds, ways to live there,
// home types, price text, grades, plan fit, the common card form, filtering
// and sorting. No DOM here, so Node tests cover it.
import { formatMoney } from '../county/format.js';

export const OFFERS = Object.freeze([
  { id: 'sells_land', label: 'Buy land or a home', short: 'Sells land/homes' },
  { id: 'rents_land', label: 'Rent a lot or pad', short: 'Rents lots' },
  { id: 'rents_homes', label: 'Rent a home', short: 'Rents homes' },
  { id: 'membership', label: 'Join as a member', short: 'Membership' },
  { id: 'short_stays', label: 'Stay a few nights to try it', short: 'Book a stay' },
]);

export const DWELLINGS = Object.freeze([
  { id: 'tiny_home', label: 'Tiny homes' }, { id: 'yurt', label: 'Yurts' }, { id: 'house', label: 'Houses' },
  { id: 'cabin', label: 'Cabins' }, { id: 'rv', label: 'RVs' }, { id: 'earthbuilt', label: 'Earth-built' },
  { id: 'dome', label: 'Domes' },
]);

export function dwellingLabel(id) {
  if (id === 'any') return 'Any home type';
  return DWELLINGS.find((d) => d.id === id)?.label ?? String(id);
}

export const KINDS = Object.freeze([
  { id: '', label: 'All' }, { id: 'land', label: 'Land' }, { id: 'cabin', label: 'Cabins' },
  { id: 'tiny_home', label: 'Tiny homes' }, { id: 'yurt', label: 'Yurts' }, { id: 'rv', label: 'RVs' },
  { id: 'community', label: 'Communities' },
]);

export function singular(label) {
  if (label.endsWith('ies')) return label.slice(0, -3) + 'y';
  if (label.endsWith('s')) return label.slice(0, -1);
  return label;
}

export function kindSingular(id) {
  const k = KINDS.find((x) => x.id === id && id !== '');
  return k ? singular(k.label) : String(id ?? '');
}

export const POWER_LABELS = Object.freeze({ off_grid: 'Off-grid', hybrid: 'Hybrid', on_grid: 'On-grid' });

const CARD_KIND_LABELS = { land: 'Land', cabin: 'Cabin', tiny_home: 'Tiny home', yurt: 'Yurt', rv: 'RV', community: 'Community' };

const isNum = (n) => typeof n === 'number' && Number.isFinite(n);

// "Visit" or "Ask" without a price; the price (with " / month" for a rent where asked).
export function priceText(listing, { month = false } = {}) {
  if (!isNum(listing?.price_usd)) return listing?.kind === 'community' ? 'Visit' : 'Ask';
  return formatMoney(listing.price_usd) + (month && listing.offer === 'rent' ? ' / month' : '');
}

export const SAMPLE_LISTING = 'Sample listing · ';
export const bareTitle = (title) => {
  const t = String(title ?? '');
  return t.startsWith(SAMPLE_LISTING) ? t.slice(SAMPLE_LISTING.length) : t;
};

// The mark of a listing that is no longer on offer ("Sold", "Rented"), else null.
export function closedMark(listing) {
  return { sold: 'Sold', rented: 'Rented' }[listing?.status] ?? null;
}

// A listing's place with its state's name, unless the place already names it.
export function placeWithState(place, state, stateName) {
  const p = String(place ?? '').trim();
  const name = String(stateName ?? '').trim() || String(state ?? '').trim();
  if (!name) return p;
  if (!p) return name;
  const tail = normalizeText(p.split(',').at(-1));
  if (tail === normalizeText(name) || (state && tail === normalizeText(state))) return p;
  return `${p}, ${name}`;
}

// ---- grades ----

export function gradeOf(score) {
  if (!isNum(score)) return null;
  if (score >= 6.5) return 'A';
  if (score >= 5.5) return 'B';
  if (score >= 4.5) return 'C';
  if (score >= 3.5) return 'D';
  return 'F';
}

export function median(values) {
  const v = values.filter(isNum).sort((a, b) => a - b);
  if (!v.length) return null;
  const m = Math.floor(v.length / 2);
  return v.length % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// County scores {fips: score} to the median per state, keyed by the state's
// two-digit code; stateOf maps that code to the state's letters.
export function stateMedians(scores, stateOf) {
  const groups = new Map();
  for (const [fips, score] of Object.entries(scores ?? {})) {
    const st = stateOf(String(fips).padStart(5, '0').slice(0, 2));
    if (!st) continue;
    if (!groups.has(st)) groups.set(st, []);
    groups.get(st).push(score);
  }
  const out = {};
  for (const [st, list] of groups) {
    const m = median(list);
    if (m !== null) out[st] = m;
  }
  return out;
}

// ---- text ----

export function normalizeText(text) {
  return String(text ?? '').toLowerCase().normalize('NFD').replace(/[\u0300-\u036f]/g, '')
    .replace(/[^a-z0-9]+/g, ' ').trim();
}

// ---- plan fit ----

const PLAN_DWELLINGS = {
  tiny_home: ['tiny_home', 'tiny_home', 'tiny home'], yurt: ['yurt', 'yurt', 'yurt'], cabin: ['cabin', 'cabin', 'cabin'],
  house: ['house', 'land', 'small house'], rv: ['rv', 'rv', 'camper'], van: ['rv', 'rv', 'van'],
  dome: ['dome', 'yurt', 'dome'], earthship: ['earthbuilt', 'land', 'earth-built home'],
};

// The journey record's state and dwelling as the plan to fit against.
export function planFit(journey) {
  const state = typeof journey?.state === 'string' && /^[A-Z]{2}$/.test(journey.state) ? journey.state : null;
  const map = Object.hasOwn(PLAN_DWELLINGS, journey?.dwelling ?? '') ? PLAN_DWELLINGS[journey.dwelling] : null;
  return {
    state,
    dwelling: typeof journey?.dwelling === 'string' && journey.dwelling ? journey.dwelling : null,
    homeType: map?.[0] ?? null, kind: map?.[1] ?? null, label: map?.[2] ?? null,
  };
}

export function fitReasons(place, fit, { dwellings = null, kind = null } = {}) {
  const reasons = [];
  if (fit.state && place.state === fit.state) reasons.push("In your plan's state");
  if (fit.homeType) {
    const takes = dwellings ? dwellings.includes(fit.homeType) || dwellings.includes('any') : kind === fit.kind;
    if (takes) reasons.push(`Room for your ${fit.label}`);
  }
  return reasons;
}

// ---- cards ----

export function communityWays(c) {
  const ways = [];
  if (c.sells_land) ways.push('buy');
  if (c.rents_land || c.rents_homes) ways.push('rent');
  if (c.membership) ways.push('join');
  if (c.short_stays || c.kind === 'stay') ways.push('stay');
  return ways;
}

export function communityCard(c, fit) {
  const dwellings = Array.isArray(c.dwellings) ? c.dwellings : [];
  const offered = OFFERS.filter((o) => c[o.id]);
  const facts = [];
  if (isNum(c.homes)) facts.push(`${c.homes.toLocaleString('en-US')} homes`);
  if (c.opened) facts.push(`since ${c.opened}`);
  if (dwellings.length && !dwellings.includes('any')) facts.push(dwellings.slice(0, 3).map(dwellingLabel).join(', '));
  return {
    key: `c-${c.slug}`, type: 'community', id: c.id, slug: c.slug,
    title: String(c.name ?? ''), place: c.place ?? '', state: c.state ?? null,
    lat: isNum(c.lat) ? c.lat : null, lng: isNum(c.lng) ? c.lng : null,
    price: null,
    priceMain: c.kind === 'stay' ? 'Book a stay'
      : offered.length ? offered.slice(0, 2).map((o) => o.short).join(' · ') : 'Ask about joining',
    priceSub: c.price_note ?? null,
    closed: null,
    kindLabel: c.kind_label ?? c.kind ?? '',
    facts,
    how: communityWays(c),
    href: `/places/c/${c.slug}`,
    created: null,
    text: normalizeText([c.name, c.place, c.city, c.farm, c.kind_label, c.developer].filter(Boolean).join(' ')),
    fit: fitReasons(c, fit, { dwellings }),
    types: [`c:${c.kind}`, ...dwellings.map((d) => `d:${d}`)],
    stays: Boolean(c.short_stays || c.kind === 'stay'),
    power: null, acres: null,
    source: c,
  };
}

export function listingCard(l, fit) {
  const how = l.offer === 'rent' ? ['rent'] : l.listing_type === 'subdivide' ? ['buy', 'split'] : ['buy'];
  const facts = [];
  if (isNum(l.acres)) facts.push(`${l.acres} acres`);
  if (POWER_LABELS[l.power]) facts.push(POWER_LABELS[l.power]);
  return {
    key: `l-${l.id}`, type: 'home', id: l.id,
    title: bareTitle(l.title), place: l.place ?? '', state: l.state ?? null,
    lat: isNum(l.lat) ? l.lat : null, lng: isNum(l.lng) ? l.lng : null,
    price: isNum(l.price_usd) ? l.price_usd : null,
    priceMain: priceText(l),
    closed: closedMark(l),
    priceSub: l.offer === 'rent' && isNum(l.price_usd) ? '/ month' : null,
    kindLabel: Object.hasOwn(CARD_KIND_LABELS, l.kind) ? CARD_KIND_LABELS[l.kind] : String(l.kind ?? ''),
    facts,
    how,
    href: `/listings/${encodeURIComponent(l.id)}`,
    created: l.created_at ?? null,
    text: normalizeText([l.title, l.place, l.description].filter(Boolean).join(' ')),
    fit: fitReasons(l, fit, { kind: l.kind }),
    types: [l.kind === 'community' ? 'c:intentional' : `h:${l.kind}`],
    stays: false,
    power: l.power ?? null, acres: isNum(l.acres) ? l.acres : null,
    source: l,
  };
}

// ---- filtering and sorting ----

export const PAGE_SIZE = 36;

export function modeOf(part) {
  if (part === 'communities' || part === 'agrihoods') return 'communities';
  return ['homes', 'stays', 'saved'].includes(part) ? part : '';
}

export const homeFiltersApply = (mode) => mode === '' || mode === 'homes';

export function sourceCards(mode, homes, communities, saved) {
  if (mode === 'saved') return [...homes, ...communities].filter((c) => saved.has(c.key));
  if (mode === 'communities') return communities.filter((c) => !c.types.includes('c:stay'));
  if (mode === 'stays') return communities.filter((c) => c.types.includes('c:stay') || c.how.includes('stay'));
  if (mode === 'homes') return homes;
  return [...homes, ...communities];
}

export function filterCards(cards, f, mode) {
  const words = normalizeText(f.q).split(' ').filter(Boolean);
  const homeFilters = homeFiltersApply(mode);
  const anyHomeFilter = Boolean(f.power) || isNum(f.max) || isNum(f.acres);
  return cards.filter((c) => {
    if (f.state && c.state !== f.state) return false;
    if (f.how && !c.how.includes(f.how)) return false;
    if (f.type && !c.types.includes(f.type) && !(f.type.startsWith('d:') && c.types.includes('d:any'))) return false;
    if (words.some((w) => !c.text.includes(w))) return false;
    if (homeFilters) {
      if (c.type === 'community') return !anyHomeFilter;
      if (f.power && c.power !== f.power) return false;
      if (isNum(f.max) && !((c.price ?? Infinity) <= f.max)) return false;
      if (isNum(f.acres) && !((c.acres ?? 0) >= f.acres)) return false;
    }
    return true;
  });
}

export function sortCards(cards, sort, grades = {}) {
  const s = (c) => (c.state && isNum(grades[c.state]) ? grades[c.state] : 0);
  const title = (a, b) => a.title.localeCompare(b.title);
  const time = (c) => (c.created ? Date.parse(c.created) || 0 : -Infinity);
  const byPrice = (dir) => (a, b) => {
    if (a.price === null && b.price === null) return 0;
    if (a.price === null) return 1;
    if (b.price === null) return -1;
    return dir * (a.price - b.price);
  };
  const cmp = {
    fit: (a, b) => (b.fit.length - a.fit.length) || ((a.type === 'home' ? 0 : 1) - (b.type === 'home' ? 0 : 1))
      || (s(b) - s(a)) || title(a, b),
    newest: (a, b) => ((time(b) - time(a)) || 0) || (s(b) - s(a)) || title(a, b),
    price_asc: byPrice(1),
    price_desc: byPrice(-1),
  }[sort] ?? (() => 0);
  return [...cards].sort(cmp);
}

// The route's query as filter state, and back.
export function filtersFromQuery(query) {
  const num = (k) => {
    const v = query.get(k);
    if (v === null || v.trim() === '') return null;
    const n = Number(v);
    return Number.isFinite(n) ? n : null;
  };
  const kind = query.get('kind');
  return {
    q: query.get('q') ?? '',
    state: /^[A-Z]{2}$/.test(query.get('state') ?? '') ? query.get('state') : '',
    how: query.get('how') ?? '',
    type: query.get('type') ?? (kind ? `h:${kind}` : ''),
    power: query.get('power') ?? '',
    max: num('max'),
    acres: num('acres'),
    sort: query.get('sort') ?? '',
  };
}

// Whether any filter or search narrows the list (the sort does not).
export function filtersSet(f) {
  return Boolean(f.q || f.state || f.how || f.type || f.power) || isNum(f.max) || isNum(f.acres);
}

export function placesHash(mode, f) {
  const q = new URLSearchParams();
  if (f.q) q.set('q', f.q);
  if (f.state) q.set('state', f.state);
  if (f.how) q.set('how', f.how);
  if (f.type) q.set('type', f.type);
  if (f.power) q.set('power', f.power);
  if (isNum(f.max)) q.set('max', String(f.max));
  if (isNum(f.acres)) q.set('acres', String(f.acres));
  if (f.sort && f.sort !== 'fit' && f.sort !== 'newest') q.set('sort', f.sort);
  const qs = q.toString();
  return `#/places${mode ? `/${mode}` : ''}${qs ? `?${qs}` : ''}`;
}

// The GET /listings query for the current filters (page 1 unless given).
export function homesQuery(f, page = 1) {
  const q = new URLSearchParams();
  if (f.state) q.set('state', f.state);
  if (f.type && f.type.startsWith('h:')) q.set('kind', f.type.slice(2));
  if (isNum(f.max)) q.set('max_price', String(f.max));
  if (isNum(f.acres)) q.set('min_acres', String(f.acres));
  if (f.power) q.set('power', f.power);
  q.set('page', String(page));
  return q.toString();
}

// A search that names a state ("tennessee", "TN") becomes the state filter.
export function stateFromSearch(text, states) {
  const t = normalizeText(text);
  if (!t) return null;
  for (const s of states) {
    if (normalizeText(s.name) === t) return s.abbr;
    if (t.length === 2 && s.abbr.toLowerCase() === t) return s.abbr;
  }
  return null;
}

// Saved card keys from the stored value: a list of texts, anything else none.
export function savedSet(value) {
  return new Set(Array.isArray(value) ? value.filter((k) => typeof k === 'string') : []);
}

// ---- notes ----

export const NOTE_MAX = 800;
export const NOTE_SHORT = 'Write at least 20 characters so they know who you are.';
export const noteTooShort = (text) => [...String(text ?? '').trim()].length < 20;
