// County matching: each answered wish becomes a weighted criterion scored 0
// to 1 on the county's figures, and the counties of the search area are
// ranked on them. Pure.
import { ruleStatus } from '../homes/rules.js';
import { REGIONS, SCOPES, STATES, regionById, scopeById, stateName } from './tables.js';

const isNum = (v) => typeof v === 'number' && Number.isFinite(v);
const num = (v) => (isNum(v) ? v : null);

// 1 inside [lo, hi], falling to 0 over d outside; 0.5 when the value is unknown.
export function closeness(value, lo, hi, d) {
  if (!isNum(value)) return 0.5;
  if (value >= lo && value <= hi) return 1;
  const dist = value < lo ? lo - value : value - hi;
  return Math.max(0, 1 - dist / d);
}

// Terrain words that answer each landscape wish.
export const LANDSCAPES = Object.freeze({
  mountains: ['Mountain'], forest: ['Forest'], hills: ['Hills', 'Mixed'], plains: ['Plains', 'Farmland', 'Grassland'],
  water: ['Coastal', 'Lake'], desert: ['Desert', 'Arid'],
});

// Words in the county's hazard list that stand for each hazard answer.
export const HAZARD_WORDS = Object.freeze({
  fire: ['Fire'], flood: ['Flood', 'Dam', 'Levee'], hurricane: ['Hurricane', 'Tropical', 'Typhoon', 'Coastal Storm'],
  tornado: ['Tornado'], winter: ['Winter Storm', 'Ice Storm', 'Snowstorm'],
});

const RULE_SCORE = { allowed: 1, no_regulation: 1, conditional: 0.6, prohibited: 0 };
const ruleScore = (v) => RULE_SCORE[ruleStatus(v)] ?? 0.5;

// "R+12.5" → 12.5, "D+8" → -8, "Even" → 0, anything else null.
export function leanNumber(lean) {
  if (typeof lean !== 'string') return null;
  const t = lean.trim().toLowerCase();
  if (t === 'even') return 0;
  const m = /^([rd])\s*\+\s*(\d+(?:\.\d+)?|\.\d+)$/.exec(t);
  if (!m) return null;
  return m[1] === 'r' ? Number(m[2]) : -Number(m[2]);
}

function hazardSet(county) {
  const raw = county?.hazards;
  if (raw === null || raw === undefined || raw === '') return null;
  const list = Array.isArray(raw) ? raw : String(raw).split(/[,;|]/);
  return list.map((w) => String(w).trim().toLowerCase()).filter(Boolean);
}

// The money the land may take: 40 % of savings or a year of the monthly amount.
export function landBudget(savings, monthly) {
  return Math.max(0.4 * Math.max(0, num(savings) ?? 0), 12 * Math.max(0, num(monthly) ?? 0));
}

function criteria(c, w) {
  const out = [];
  const add = (weight, score, good, bad) => out.push({ w: weight, s: Math.min(1, Math.max(0, isNum(score) ? score : 0.5)), good, bad });
  const mean = num(c.temp_mean_f);
  const freeze = num(c.freeze_months);
  const density = num(c.pop_density);
  const rucc = num(c.rucc);
  switch (w.seasons) {
    case 'four': add(3, 0.6 * closeness(mean, 46, 58, 8) + 0.4 * closeness(freeze, 2, 5, 2), 'Four real seasons', 'Seasons are not the four you asked for'); break;
    case 'mild': add(3, 0.6 * closeness(mean, 58, 70, 6) + 0.4 * closeness(num(c.temp_min_f), 32, 50, 8), 'Mild, easy winters', 'Winters are harder than mild'); break;
    case 'hot': add(3, closeness(mean, 64, 80, 6), 'Warm all year', 'Not warm all year'); break;
    case 'cold': add(3, 0.6 * closeness(mean, 30, 47, 6) + 0.4 * closeness(freeze, 4, 8, 2), 'Cold, snowy winters', 'Winters are milder than you want'); break;
    default: break;
  }
  if (w.seasons !== 'cold' && w.seasons !== 'hot') {
    if (w.snow === 'love') add(2, closeness(freeze, 4, 9, 2), 'Plenty of snow', 'Little snow');
    else if (w.snow === 'some') add(2, closeness(freeze, 1, 4, 1.5), 'A little snow', 'More or less snow than you want');
    else if (w.snow === 'none') add(2, closeness(freeze, 0, 0.5, 1.5), 'Hardly any snow', 'It snows here');
  }
  const rain = num(c.rainfall_in);
  if (w.rain === 'green') add(2, closeness(rain, 40, 70, 12), 'Green and rainy', 'Drier than you want');
  else if (w.rain === 'between') add(2, closeness(rain, 25, 45, 10), 'Between rainy and dry', 'Wetter or drier than you want');
  else if (w.rain === 'dry') add(2, closeness(rain, 5, 20, 8), 'Dry and sunny', 'Wetter than you want');
  if (w.grid === 'hybrid') {
    let s;
    if (density !== null) s = closeness(density, 12, 10_000_000, 12) * (rucc !== null && rucc >= 9 ? 0.85 : 1);
    else if (rucc !== null) s = closeness(rucc, 1, 7, 2);
    else s = 0.6;
    add(3, s, 'Power lines reach most land', 'Power lines may not reach the land');
  }
  if (w.sun === 'important') add(2, (num(c.score_solar) ?? 5) / 10, 'Strong sun for solar', 'Weaker sun for solar');
  if (w.town === 'city') add(2.5, closeness(rucc, 1, 3, 1.5), 'Near a city', 'Far from a city');
  else if (w.town === 'town') add(2.5, closeness(rucc, 4, 7, 1.5), 'Near a small town', 'Not small-town country');
  else if (w.town === 'remote') add(2.5, closeness(rucc, 7, 9, 1.5), 'Way out there', 'Not remote');
  if (w.neighbors === 'close') add(1.5, closeness(density, 40, 250, 80), 'Neighbours close enough to wave', 'Neighbours far apart');
  else if (w.neighbors === 'some') add(1.5, closeness(density, 10, 60, 30), 'A few neighbours around', 'More or fewer neighbours than you want');
  else if (w.neighbors === 'none') add(1.5, closeness(density, 0, 12, 15), 'Nobody in sight', 'More neighbours than you want');
  if (w.landscape && w.landscape !== 'any' && LANDSCAPES[w.landscape]) {
    const terrain = typeof c.terrain === 'string' && c.terrain.trim() ? c.terrain.trim().toLowerCase() : null;
    const words = LANDSCAPES[w.landscape].map((x) => x.toLowerCase());
    const s = terrain === null ? 0.5 : (words.some((x) => terrain.includes(x)) ? 1 : 0.15);
    add(2, s, `The landscape you want: ${w.landscape}`, `Not the ${w.landscape} you want`);
  }
  if (w.rules === 'free') {
    const code = c.building_code_enforced === true || c.building_code_enforced === 1 ? 0.2 : 0.8;
    add(2.5, 0.5 * ruleScore(c.thow_status) + 0.3 * ruleScore(c.composting_status) + 0.2 * code,
      'Few building rules', 'Stricter building rules');
  } else if (w.rules === 'some') {
    add(1, ruleStatus(c.thow_status) === 'prohibited' ? 0.2 : 1, 'Rules you can live with', 'Tiny homes are not allowed');
  }
  const chosen = Array.isArray(w.hazards) ? w.hazards.filter((x) => HAZARD_WORDS[x]) : [];
  if (chosen.length) {
    const list = hazardSet(c);
    let s = 0.5;
    if (list) {
      const present = chosen.filter((hz) => HAZARD_WORDS[hz].some((word) => list.some((x) => x.includes(word.toLowerCase()))));
      s = 1 - present.length / chosen.length;
    }
    add(1.5 * chosen.length, s, 'Few of the disasters you want to avoid', 'Disasters you want to avoid are on record');
  }
  if (w.growing === 'long') add(2, 0.5 * closeness(freeze, 0, 2, 2) + 0.5 * closeness(mean, 54, 72, 8), 'A long growing season', 'A short growing season');
  if (w.safety === 'top' && isNum(c.crime_violent_pctile)) {
    add(2, 1 - c.crime_violent_pctile / 100, 'Low violent crime', 'More violent crime than most counties');
  }
  if (w.politics === 'right' || w.politics === 'left') {
    const n = leanNumber(c.lean);
    const lean = n === null ? null : (w.politics === 'left' ? -n : n);
    add(1.5, closeness(lean, 12, 80, 18), w.politics === 'left' ? 'Leans progressive' : 'Leans conservative',
      w.politics === 'left' ? 'Does not lean progressive' : 'Does not lean conservative');
  }
  const price = num(c.land_cost_per_acre);
  if (price !== null) {
    const acres = Math.max(num(w.acres) ?? 1, w.group ? 5 : 0);
    const cost = price * acres;
    const budget = landBudget(w.savings, w.monthly);
    let s;
    if (cost <= budget) s = 1;
    else s = budget > 0 ? Math.max(0, 1 - (cost - budget) / budget) : 0;
    add(4, s, 'Land within your budget', 'Land costs more than your budget');
  }
  return out;
}

// {score 0-100, reasons (up to four), caution (text or null)}.
export function scoreCounty(county, wishes = {}) {
  const list = criteria(county ?? {}, wishes ?? {});
  const total = list.reduce((s, x) => s + x.w, 0);
  const score = total > 0 ? Math.round((100 * list.reduce((s, x) => s + x.w * x.s, 0)) / total) : 50;
  const reasons = list.filter((x) => x.s >= 0.75).sort((a, b) => b.w * b.s - a.w * a.s).slice(0, 4).map((x) => x.good);
  const weak = list.filter((x) => x.s < 0.5).sort((a, b) => a.w * a.s - b.w * b.s)[0];
  return { score, reasons, caution: weak ? weak.bad : null };
}

// The search area of the answers: {states (codes), perState (the cap, or
// null), label ("the country", "the region" or the state's name)}.
export function searchArea({ inState = null, region = null, scope = 'us' } = {}) {
  if (inState && stateName(inState)) return { states: [inState], perState: null, label: stateName(inState) };
  const r = regionById(region);
  if (r) return { states: [...r.states], perState: 2, label: 'the region' };
  const s = scopeById(scope) ?? SCOPES[0];
  const states = s.regions.flatMap((id) => regionById(id).states);
  return s.id === 'us'
    ? { states: REGIONS.flatMap((x) => x.states), perState: 2, label: 'the country' }
    : { states, perState: null, label: 'the region' };
}

// The counties of the area, best first (cheaper land first on ties), at
// most perState from one state. Counties without a centre are scored too:
// the area is a list of states. wishes.area is a searchArea answer.
export function bestCounties(counties, wishes = {}, count = 3) {
  const area = wishes.area ?? searchArea({});
  const states = new Set(area.states);
  const scored = [];
  for (const c of Array.isArray(counties) ? counties : []) {
    if (!c || !/^\d{5}$/.test(String(c.fips ?? '')) || !states.has(c.state)) continue;
    scored.push({ county: c, ...scoreCounty(c, wishes) });
  }
  const land = (x) => num(x.county.land_cost_per_acre) ?? Infinity;
  scored.sort((a, b) => b.score - a.score || land(a) - land(b) || String(a.county.fips).localeCompare(String(b.county.fips)));
  const perState = new Map();
  const out = [];
  for (const hit of scored) {
    if (out.length >= count) break;
    const n = perState.get(hit.county.state) ?? 0;
    if (area.perState && n >= area.perState) continue;
    perState.set(hit.county.state, n + 1);
    out.push(hit);
  }
  return out;
}

// Violent-crime percentiles (0 lowest, 100 highest) by county code, ranked
// over the counties that have a figure; ties share their middle rank.
export function crimePercentiles(rows) {
  const known = (Array.isArray(rows) ? rows : []).filter((r) => r && isNum(r.crime_violent)).map((r) => [r.fips, r.crime_violent]);
  known.sort((a, b) => a[1] - b[1]);
  const out = new Map();
  const n = known.length;
  for (let i = 0; i < n;) {
    let j = i;
    while (j + 1 < n && known[j + 1][1] === known[i][1]) j += 1;
    const rank = (i + j) / 2;
    for (let k = i; k <= j; k += 1) out.set(known[k][0], n > 1 ? (100 * rank) / (n - 1) : 50);
    i = j + 1;
  }
  return out;
}

// The county's own name, without a trailing ", ST" some sources add.
export function countyName(c) {
  const name = String(c?.full_name || c?.name || '').trim();
  return /^[A-Z]{2}$/.test(c?.state ?? '') ? name.replace(new RegExp(`,\\s*${c.state}$`), '') : name;
}
export const countyLabel = (c) => `${countyName(c)}, ${c?.state ?? ''}`;

const slug = (text) => String(text ?? '').toLowerCase().normalize('NFKD').replace(/[\u0300-\u036f]/g, '')
  .replace(/[^a-z0-9]+/g, '-').replace(/^-+|-+$/g, '');

// "Land for sale:" links for a county: [{label, url}] on the listing sites
// the build knows (sites: {landwatch, zillow} base addresses).
export function landForSaleLinks(county, budget, sites) {
  const out = [];
  const state = STATES.find((s) => s.code === county?.state);
  const name = countyName(county);
  if (!state || !name) return out;
  const countySlug = encodeURIComponent(slug(name));
  if (sites?.landwatch) {
    const under = isNum(budget) && budget < 50000 ? '/price-under-49999' : '';
    out.push({ label: 'LandWatch', url: `${sites.landwatch}/${encodeURIComponent(slug(state.name))}-land-for-sale/${countySlug}${under}` });
  }
  if (sites?.zillow) {
    out.push({ label: 'Zillow', url: `${sites.zillow}/${countySlug}-${encodeURIComponent(state.code.toLowerCase())}/land/` });
  }
  return out;
}
