// The vocabulary every county view shares: map layers, settlement classes,
// rural-urban codes, political lean and zoning topics and statuses.
import RULESET from '../fit/systems-fit.json' with { type: 'json' };
import { columnHasValues } from '../data/coverage.js';
import { h } from '../kit/dom.js';
import { scoreColor, scoreTextColor } from './scale.js';
import {
  MISSING, formatCompact, formatDecimal, formatInt, formatMoney, formatPercent, formatScore,
} from './format.js';

const ok = (n) => typeof n === 'number' && Number.isFinite(n);
const withUnit = (f, unit) => (n) => (ok(n) ? f(n) + unit : MISSING);

// ---- settlement classes ----

const GROUND = '<path d="M1 18h18"/>';
const SETTLEMENT_ART = {
  megacity: GROUND + '<path d="M3 18V9h4v9M7 18V3h5v15M12 18V7h5v11"/>' +
    '<path d="M9 6h1M9 9h1M9 12h1M14 10h1M14 13h1M4.5 12h1"/>',
  urban: GROUND + '<path d="M3 18V8h7v10M10 18V5h7v13"/>' +
    '<path d="M5 11h3M5 14h3M12 8h3M12 11h3"/><path d="M12.5 18v-3.5h2v3.5"/>',
  suburban: GROUND + '<path d="M1.5 18v-5.5L4.5 10l3 2.5V18"/><path d="M8.5 18v-4.5l2.5-2 2.5 2V18"/>' +
    '<circle cx="16.5" cy="9.5" r="2.5"/><path d="M16.5 12v6"/>',
  peri_urban: GROUND + '<path d="M1 9c3.5-3 7-3.5 10-1.5s5.5 1.5 8-1"/>' +
    '<path d="M2.5 18v-4l2.5-2 2.5 2v4"/><path d="M10 14.5h8M10 16.5h8M11 13v5M14.5 13v5M18 13v5"/>',
  rural: GROUND + '<path d="M1.5 18v-7L6 7l4.5 4v7"/><path d="M4 18v-4.5h4V18M4 13.5l4 4.5M8 13.5l-4 4.5"/>' +
    '<path d="M13 18V8.5a2.5 2.5 0 0 1 5 0V18M13 11h5"/>',
  remote: GROUND + '<path d="M1 12l4-6 3 4 2.5-3.5L14 12"/>' +
    '<path d="M16 18v-1.5M16 7l-2.5 4h1.5l-2 4.5h6L17 11h1.5z"/><path d="M2.5 18l3.5-5.5 3.5 5.5M6 12.5V18"/>',
};
const UNKNOWN_ART = '<path d="M1 18h18" stroke-dasharray="2 2"/>' +
  '<circle cx="10" cy="10" r="5" stroke-dasharray="2 2"/>';

export const SETTLEMENTS = Object.freeze([
  ['megacity', 'Megacity', '2 million+ people or 2,500+ per sq mi — the big-city core'],
  ['urban', 'Urban', '800+ people per sq mi — a city with neighbourhoods and transit'],
  ['suburban', 'Suburban', '200–800 people per sq mi — houses, yards and commutes'],
  ['peri_urban', 'Peri-urban', '40–200 people per sq mi — where town gives way to fields'],
  ['rural', 'Rural', '6–40 people per sq mi — farms, small towns, room to breathe'],
  ['remote', 'Remote', 'Under 6 people per sq mi — true off-grid country'],
].map(([id, label, hint]) => Object.freeze({ id, label, hint, color: `var(--st-${id})` })));

const SETTLEMENT_BY_ID = new Map(SETTLEMENTS.map((s) => [s.id, s]));

export function normalizeSettlement(raw) {
  if (raw === null || raw === undefined) return null;
  const id = String(raw).trim().toLowerCase().replace(/[\s-]+/g, '_');
  return SETTLEMENT_BY_ID.has(id) ? id : null;
}

export function settlementOf(raw) {
  const id = normalizeSettlement(raw);
  return id ? SETTLEMENT_BY_ID.get(id) : null;
}

export function settlementIcon(id, size = 18) {
  const art = SETTLEMENT_ART[id] || UNKNOWN_ART;
  return `<svg class="st-ico" width="${size}" height="${size}" viewBox="0 0 20 20" fill="none" ` +
    'stroke="currentColor" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round" ' +
    `aria-hidden="true">${art}</svg>`;
}

const escapeAttr = (s) => String(s).replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;');

export function settlementBadge(raw, options = {}) {
  const size = options.size === 'sm' ? 'sm' : 'md';
  const iconSize = size === 'sm' ? 14 : 16;
  const s = settlementOf(raw);
  if (!s) {
    return `<span class="st-badge st-none st-${size}" title="Settlement type not in this pack yet">` +
      `${settlementIcon(null, iconSize)}<span>${MISSING}</span></span>`;
  }
  const title = options.title === false ? '' : ` title="${escapeAttr(`${s.label}: ${s.hint}`)}"`;
  return `<span class="st-badge st-${size}" style="--st:${s.color}"${title}>` +
    `${settlementIcon(s.id, iconSize)}<span>${s.label}</span></span>`;
}

// ---- rural-urban codes, lean, zoning ----

export const RUCC_LABELS = Object.freeze({
  1: 'Metro, 1 million+ people',
  2: 'Metro, 250,000 to 1 million',
  3: 'Metro, under 250,000',
  4: 'Nonmetro, 20,000+ urban people, next to a metro',
  5: 'Nonmetro, 20,000+ urban people, not next to a metro',
  6: 'Nonmetro, 5,000–20,000 urban people, next to a metro',
  7: 'Nonmetro, 5,000–20,000 urban people, not next to a metro',
  8: 'Nonmetro, under 5,000 urban people, next to a metro',
  9: 'Nonmetro, under 5,000 urban people, not next to a metro',
});

const LEANS = { liberal: 'Liberal', moderate: 'Moderate', conservative: 'Conservative' };
// Within ten points either way counts as moderate.
const LEAN_MARGIN = 10;

export function leanBucket(lean) {
  if (lean === null || lean === undefined) return null;
  const text = String(lean).trim();
  if (!text) return null;
  const lower = text.toLowerCase();
  if (LEANS[lower]) return LEANS[lower];
  if (lower === 'even') return 'Moderate';
  const m = /^([rd])\s*\+\s*(\d+(?:\.\d+)?|\.\d+)$/.exec(lower);
  if (!m) return null;
  if (Number(m[2]) < LEAN_MARGIN) return 'Moderate';
  return m[1] === 'r' ? 'Conservative' : 'Liberal';
}

export const ZONING_TOPICS = Object.freeze([
  ['thow', 'Live full-time in a tiny home on wheels', 'THOW / park-model RV on private land'],
  ['tiny_foundation', 'Tiny home on a foundation', 'Small dwelling, IRC Appendix Q'],
  ['min_sq_ft', 'Minimum dwelling size', 'Smallest permitted home'],
  ['composting_toilet', 'Composting toilet', 'As the primary toilet, no septic'],
  ['septic', 'Living without septic or sewer', 'Even with a composting toilet'],
  ['greywater', 'Greywater reuse', 'Permit required?'],
  ['rainwater', 'Rainwater harvesting', 'Collect and use roof runoff'],
  ['offgrid_power', 'Off-grid power', 'Live without a grid connection'],
  ['camping_own_land', 'Camp on your own land', 'RV or tent while you build'],
  ['owner_builder', 'Owner-builder', 'Build without a licensed contractor'],
  ['building_permit', 'Building permits', 'Is a building code enforced outside towns?'],
  ['zoning_exists', 'Countywide zoning', 'Or is unincorporated land unzoned?'],
  ['adu', 'Accessory dwellings', 'A second small home on the lot'],
  ['livestock', 'Chickens, goats, livestock', 'On small rural parcels'],
].map(([topic, label, hint]) => Object.freeze({ topic, label, hint })));

export const ZONING_STATUSES = Object.freeze([
  Object.freeze({ value: 'allowed', label: 'Allowed', color: 'var(--cat-good)' }),
  Object.freeze({ value: 'no_regulation', label: 'No regulation', color: 'var(--leaf-soft)' }),
  Object.freeze({ value: 'conditional', label: 'Conditional', color: 'var(--cat-mid)' }),
  Object.freeze({ value: 'prohibited', label: 'Prohibited', color: 'var(--cat-bad)' }),
]);

const KNOWN_STATUSES = new Set(['allowed', 'no_regulation', 'conditional', 'sometimes', 'prohibited']);
const TOPIC_STATUS_LABELS = {
  septic: {
    allowed: 'Not required', conditional: 'Required, with exemptions',
    prohibited: 'Required', no_regulation: 'No state rule',
  },
  building_permit: {
    allowed: 'No permits', conditional: 'Limited permits',
    prohibited: 'Permits required', no_regulation: 'Left to localities',
  },
  zoning_exists: {
    conditional: 'Zoned, permissive', prohibited: 'Zoned, restrictive', no_regulation: 'No zoning',
  },
};
const STATUS_LABELS = {
  allowed: 'Allowed', no_regulation: 'No regulation', conditional: 'Conditional',
  sometimes: 'Conditional', prohibited: 'Not allowed',
};

export const isVerifiedStatus = (status) => KNOWN_STATUSES.has(status);
export const isAllowedStatus = (status) =>
  status === 'allowed' || status === 'no_regulation' || status === 'conditional' || status === 'sometimes';

export function statusClass(status) {
  if (status === 'allowed' || status === 'no_regulation') return 'allowed';
  if (status === 'conditional' || status === 'sometimes') return 'sometimes';
  if (status === 'prohibited') return 'prohibited';
  return 'unknown';
}

export function zoningStatusLabel(status, topic) {
  const special = TOPIC_STATUS_LABELS[topic];
  if (special && Object.hasOwn(special, status)) return special[status];
  return Object.hasOwn(STATUS_LABELS, status) ? STATUS_LABELS[status] : 'Not yet verified';
}

export function zoningChip(status, topic) {
  const cls = statusClass(status ?? 'unknown');
  return h('span', { class: `chip chip-${cls}` },
    isVerifiedStatus(status) ? null : h('span', { class: 'sw hatch', 'aria-hidden': 'true' }),
    zoningStatusLabel(status, topic));
}

export function settlementBadgeElement(raw, options = {}) {
  const t = document.createElement('template');
  t.innerHTML = settlementBadge(raw, options);
  return t.content.firstElementChild;
}

// ---- score widgets ----

export function scoreChip(score) {
  return h('span', {
    class: 'score-chip num',
    style: `background:${scoreColor(score)};color:${scoreTextColor(score)}`,
  }, formatScore(score));
}

export function scoreRing(score, size = 84, title = 'Ondrel Score') {
  const c = size / 2;
  const r = size / 2 - 6;
  const length = 2 * Math.PI * r;
  const fraction = ok(score) ? Math.min(1, Math.max(0, score / 10)) : 0;
  const circle = (cls, extra) =>
    `<circle class="${cls}" cx="${c}" cy="${c}" r="${r}" fill="none" stroke-width="4" ${extra}/>`;
  const svg = `<svg width="${size}" height="${size}" viewBox="0 0 ${size} ${size}" aria-hidden="true">` +
    circle('ring-track', 'stroke="var(--line)"') +
    circle('ring-arc', `stroke="${scoreColor(score)}" stroke-linecap="round" stroke-dasharray="${length}" ` +
      `stroke-dashoffset="${length}" transform="rotate(-90 ${c} ${c})" style="--to:${length * (1 - fraction)}"`) +
    '</svg>';
  const el = h('div', { class: 'ring', title, style: `width:${size}px;height:${size}px` },
    h('span', { html: svg }),
    h('span', { class: 'ring-val' },
      h('b', { class: 'num', style: `font-size:${Math.round(size * 0.28)}px` }, formatScore(score)),
      size >= 80 ? h('small', null, 'of 10') : null));
  // Two frames after insertion, so the arc animates from empty.
  requestAnimationFrame(() => requestAnimationFrame(() => el.classList.add('in')));
  return el;
}

export function scoreBar(label, score) {
  const width = ok(score) ? Math.min(100, Math.max(0, score * 10)) : 0;
  return h('div', { class: 'sbar' },
    h('span', { class: 'sbar-label' }, label),
    h('span', { class: 'sbar-track' },
      h('span', { class: 'sbar-fill', style: `width:${width}%;background:${scoreColor(score)}` })),
    h('span', { class: 'sbar-val num' }, formatScore(score)));
}

// ---- theme colours ----

export function resolveThemeColor(color) {
  const m = /^var\(\s*(--[\w-]+)\s*\)$/.exec(String(color));
  if (!m) return color;
  if (typeof document === 'undefined' || typeof getComputedStyle !== 'function') return '#888';
  const value = getComputedStyle(document.documentElement).getPropertyValue(m[1]).trim();
  return value || '#888';
}

export function categoryColors(layer) {
  const colors = new Map(layer.categories.map((c) => [String(c.value).toLowerCase(), resolveThemeColor(c.color)]));
  return (value) => {
    if (value === null || value === undefined) return null;
    return colors.get(String(value).toLowerCase()) ?? null;
  };
}

// ---- layers ----

const numeric = (id, label, group, direction, fmt, extra = {}) =>
  Object.freeze({ kind: 'numeric', id, label, group, direction, fmt, ...extra });
const categorical = (id, label, group, categories, extra = {}) =>
  Object.freeze({ kind: 'categorical', id, label, group, categories, ...extra });

const money = (n) => formatMoney(n);
const moneyCompact = (n) => formatMoney(n, { compact: true });
const compact = (n) => formatCompact(n);
const decimal = (n) => formatDecimal(n);
const percent = (n) => formatPercent(n);

const settlementLayer = categorical('settlement', 'Settlement type', 'People',
  SETTLEMENTS.map((s) => ({ value: s.id, label: s.label, color: s.color, icon: settlementIcon(s.id, 16), hint: s.hint })),
  {
    unknown: [''], missingLabel: 'No data', normalize: normalizeSettlement,
    blurb: 'From population density and the USDA rural-urban continuum: megacity cores out to remote, off-grid country.',
  });

const statusCategories = ZONING_STATUSES.map((s) => ({ value: s.value, label: s.label, color: s.color }));
const normalizeStatus = (v) => (v === 'sometimes' ? 'conditional' : v);

export const FIT_LEVELS = Object.freeze([
  Object.freeze({ value: 'great', label: 'Great fit', color: 'var(--cat-good)' }),
  Object.freeze({ value: 'good', label: 'Good fit', color: '#93a061' }),
  Object.freeze({ value: 'possible', label: 'Possible', color: 'var(--cat-mid)' }),
  Object.freeze({ value: 'poor', label: 'Poor fit', color: 'var(--cat-bad)' }),
]);

export function fitLayer(rule, group) {
  return categorical(`fit:${rule.id}`, `${rule.label}: fit`, group, FIT_LEVELS.map((l) => ({ ...l })),
    { blurb: rule.what, unknown: [''], missingLabel: 'No data' });
}

export const LAYERS = Object.freeze([
  numeric('score_overall', 'Ondrel Score', 'Ondrel', 'higher', formatScore,
    { blurb: 'Composite 0–10 of land, zoning, tax, water, solar and pollution.' }),
  numeric('land_cost_per_acre', 'Land cost / acre', 'Land & Money', 'lower', moneyCompact, { skewed: true }),
  numeric('home_value', 'Median home value', 'Land & Money', 'lower', moneyCompact, { skewed: true }),
  numeric('rent_median', 'Median rent', 'Land & Money', 'lower', money),
  numeric('income_median', 'Median household income', 'Land & Money', 'higher', moneyCompact),
  numeric('score_tax', 'Tax friendliness', 'Land & Money', 'higher', formatScore),
  numeric('score_land', 'Land score', 'Land & Money', 'higher', formatScore),
  numeric('rainfall_in', 'Annual rainfall', 'Climate', 'higher', withUnit(decimal, ' in')),
  numeric('temp_min_f', 'Winter low', 'Climate', 'higher', withUnit(formatInt, '°F')),
  numeric('temp_max_f', 'Summer high', 'Climate', 'lower', withUnit(formatInt, '°F')),
  numeric('score_solar', 'Solar potential', 'Climate', 'higher', formatScore),
  numeric('score_water', 'Water score', 'Climate', 'higher', formatScore),
  numeric('population', 'Population', 'People', 'neutral', compact, { skewed: true }),
  numeric('pop_density', 'Population density', 'People', 'lower', withUnit(compact, '/mi²'), { skewed: true }),
  settlementLayer,
  numeric('age_median', 'Median age', 'People', 'neutral', decimal),
  numeric('poverty', 'Poverty rate', 'People', 'lower', percent),
  numeric('unemployment', 'Unemployment', 'People', 'lower', percent),
  numeric('score_pollution', 'Clean environment', 'Risk', 'higher', formatScore, { blurb: 'Higher is cleaner.' }),
  numeric('hazards_count', 'Natural hazards', 'Risk', 'lower', formatInt),
  numeric('pfas_sites', 'PFAS sites', 'Risk', 'lower', formatInt),
  numeric('disasters_10y', 'Disasters (10 yr)', 'Risk', 'lower', formatInt),
  categorical('thow_status', 'Tiny home on wheels', 'Zoning', statusCategories, {
    unknown: ['unknown', ''], normalize: normalizeStatus,
    blurb: 'Full-time living in a THOW. Most counties are still being researched.',
  }),
  categorical('composting_status', 'Composting toilet', 'Zoning', statusCategories, {
    unknown: ['unknown', ''], normalize: normalizeStatus,
  }),
  numeric('min_sq_ft', 'Minimum dwelling size', 'Zoning', 'lower', withUnit(formatInt, ' ft²')),
  numeric('score_zoning', 'Zoning ondrel', 'Zoning', 'higher', formatScore),
  numeric('pres_rep_pct', 'Presidential vote (R %)', 'Politics', 'neutral', (n) => formatPercent(n, 0),
    { diverging: Object.freeze({ mid: 50 }) }),
  categorical('politics', 'Political lean (bucketed)', 'Politics', [
    { value: 'Liberal', label: 'Liberal', color: 'var(--pol-blue)' },
    { value: 'Moderate', label: 'Moderate', color: 'var(--pol-mid)' },
    { value: 'Conservative', label: 'Conservative', color: 'var(--pol-red)' },
  ], {
    unknown: [''], normalize: leanBucket,
    blurb: "From the county's partisan lean: within ±10 points counts as moderate.",
  }),
  ...RULESET.systems.map((r) => fitLayer(r, 'Off-grid systems')),
  ...RULESET.crops.map((r) => fitLayer(r, 'Crops')),
  ...RULESET.livestock.map((r) => fitLayer(r, 'Livestock')),
]);

const LAYER_BY_ID = new Map(LAYERS.map((l) => [l.id, l]));

export function layerById(id) {
  return LAYER_BY_ID.get(id) || LAYERS[0];
}

export const LAYER_GROUPS = Object.freeze([...new Set(LAYERS.map((l) => l.group))]);

// Whether any county of the open pack has a value of the layer: true, false, or
// undefined while the layer's answer has not been asked for. Learned from the
// answers already loaded (data/coverage.js), never by a call of its own.
export function layerHasData(layer) {
  return columnHasValues(layer.id, layer.kind === 'numeric');
}
