// Buying used: searches for a road line on two used-goods sites, nearby when
// a ZIP code is given, and what to check for that kind of thing. Pure; every
// typed value reaches an address only through URLSearchParams.

export const USED_MILES = Object.freeze([10, 25, 50, 100, 200]);
export const DEFAULT_USED_MILES = 50;
export const KM_PER_MILE = 1.609;

const ZIP = /^\d{5}$/;
export const zipOf = (text) => (ZIP.test(String(text ?? '').trim()) ? String(text).trim() : null);
export const usedMiles = (miles) => (USED_MILES.includes(Number(miles)) ? Number(miles) : DEFAULT_USED_MILES);

// The search phrase of a line's name: no bracketed parts or "<n> ×"
// counts, at most six words.
export function usedPhrase(name) {
  return String(name ?? '')
    .replace(/\([^)]*\)|\[[^\]]*\]/g, ' ')
    .replace(/\b\d[\d,]*\s*×\s*/g, ' ')
    .split(/\s+/).filter(Boolean).slice(0, 6).join(' ');
}

const searchable = (line) => line && line.kind !== 'labor' && line.kind !== 'land' && typeof line.price === 'number' && line.price > 0;

// [{label, url}] for a line, or [] for labour, land and lines without a
// price. used: {zip, miles}.
export function usedLinks(line, used = {}) {
  if (!searchable(line)) return [];
  const phrase = usedPhrase(line.name);
  if (!phrase) return [];
  const zip = zipOf(used?.zip);
  const miles = usedMiles(used?.miles);
  const ebay = new URLSearchParams({ _nkw: phrase, LH_ItemCondition: '3000' });
  if (zip) {
    for (const [k, v] of Object.entries({ LH_PrefLoc: '99', _stpos: zip, _sadis: String(miles), _fspt: '1', LH_LPickup: '1', _sop: '7' })) ebay.set(k, v);
  }
  const market = new URLSearchParams({ query: phrase, itemCondition: 'used_like_new,used_good', radius: String(Math.round(miles * KM_PER_MILE)) });
  return [
    { label: zip ? 'eBay nearby' : 'eBay', url: `https://www.ebay.com/sch/i.html?${ebay}` },
    { label: 'Facebook Marketplace', url: `https://www.facebook.com/marketplace/search?${market}` },
  ];
}

// The Habitat ReStores near a ZIP code.
export function restoreLink(zip) {
  const z = zipOf(zip);
  return { label: 'Habitat ReStores', url: `https://www.habitat.org/local/restore${z ? `?${new URLSearchParams({ zip: z })}` : ''}` };
}

const CHECKS = [
  [/propane|cylinder/, 'Cylinders must be requalified within 12 years of the date stamped on the collar. Skip heavy rust, dents, bulges or a bad valve.'],
  [/helmet|chaps|glove|goggle/, 'Safety gear: always buy new.'],
  [/tank|tote|barrel|cistern/, 'For drinking or garden water: food-grade only, and ask what it held before.'],
  [/batter|power station/, 'Skip swollen or damaged packs, and test the capacity before paying.'],
  [/stove|heater/, 'No cracks or warped parts, and it must meet local rules (EPA-certified where required).'],
  [/panel|solar/, 'No cracks or peeling; test the output in full sun with a multimeter.'],
];

// What to check before buying this kind of thing used.
export function usedCheck(name) {
  const n = String(name ?? '').toLowerCase();
  return CHECKS.find(([re]) => re.test(n))?.[1]
    ?? 'Bring a tape measure and a friend; check it fits the space and the power budget like a new one.';
}
