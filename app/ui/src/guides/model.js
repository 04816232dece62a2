// What the Guides page decides without the DOM: picks, product codes, file
// names, the state filter and the page estimate.

export const EDITION_YEAR = 2026;
export const FALLBACK_STATE = 'TN';

export const CONTENTS = Object.freeze({
  state: Object.freeze([
    'Cover map: Ondrel Score by county',
    'How to read it, with the confidence legend',
    'State at a glance + state-wide rules checklist',
    'Six maps: land cost, rainfall, winter lows, disaster declarations, PFAS in public water, Ondrel Score',
    'Every county ranked (clickable)',
    'A page per county: “Can I live here?” (14 rules with status, confidence and source links)',
    'Per county: key stats, plain-language water, climate, land, risk, PFAS and politics notes, towns',
    'Zero Dollar Ondrel Plan stages with local land math',
    'Sources & method',
  ]),
  county: Object.freeze([
    '“Can I live here?” checklist: 14 rules with status, confidence and source links',
    'Key stats',
    'Plain-language notes on water, climate, land, risk, PFAS and politics',
    'Towns in the county',
    'Zero Dollar Ondrel Plan stages with local land math',
    'How to read it, with the confidence legend',
    'Sources & method',
  ]),
});

const ABBR = /^[A-Z]{2}$/;

export function guideSku(pick) {
  return `guide:${pick.kind}:${pick.id}`;
}

export const pickKey = (pick) => `${pick.kind}:${pick.id}`;

// "St. Louis city" saves as "Quorvel-St-Louis-city-2026.pdf".
export function guideFileName(label, year = EDITION_YEAR) {
  return `Quorvel-${String(label).replace(/[^\p{L}\p{N}_]+/gu, '-')}-${year}.pdf`;
}

export function sortStates(states) {
  if (!Array.isArray(states)) return [];
  return states.filter((s) => s && typeof s.abbr === 'string')
    .map((s) => ({ ...s, name: typeof s.name === 'string' && s.name ? s.name : s.abbr }))
    .sort((a, b) => a.name.localeCompare(b.name, 'en-US'));
}

export function statePick(states, abbr) {
  const row = states.find((s) => s.abbr === abbr);
  return { kind: 'state', id: abbr, label: row ? row.name : abbr, sub: 'State guide' };
}

// The journey's state, else the first state, else Tennessee.
export function defaultPick(states, journey) {
  const own = journey && typeof journey === 'object' && typeof journey.state === 'string' && ABBR.test(journey.state)
    ? journey.state : null;
  return statePick(states, own ?? states[0]?.abbr ?? FALLBACK_STATE);
}

// A preselected guide from the address; a county needs get_county for its names.
export function parseSku(sku) {
  const m = /^guide:(state|county):(.+)$/.exec(String(sku ?? ''));
  return m ? { kind: m[1], id: m[2] } : null;
}

export function countyPick(states, code, county) {
  if (!county || typeof county !== 'object') return { kind: 'county', id: code, label: code, sub: 'County guide' };
  const state = states.find((s) => s.abbr === county.state);
  const stateName = state ? state.name : (typeof county.state === 'string' && county.state ? county.state : null);
  const label = typeof county.full_name === 'string' && county.full_name ? county.full_name : code;
  return { kind: 'county', id: code, label, sub: stateName ? `${stateName} · county guide` : 'County guide' };
}

export function filterStates(states, query) {
  const q = String(query ?? '').trim().toLowerCase();
  if (!q) return states;
  return states.filter((s) => s.name.toLowerCase().includes(q) || s.abbr.toLowerCase() === q);
}

export function countyHitPick(hit) {
  return { kind: 'county', id: hit.id, label: hit.label, sub: `${hit.sub} · county guide` };
}

export function estimateText(kind, countyCount) {
  if (kind === 'county') return 'About 8 pages, focused on one county.';
  if (!Number.isInteger(countyCount)) return 'About 10 pages plus one per county.';
  return `About ${10 + countyCount} pages (${countyCount} counties). Prints well on Letter or A4.`;
}
