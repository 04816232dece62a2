// The county finder's filter record, the filtering itself and the state ranking.
// Pure apart from the store, so Node tests cover them.
import { isAllowedStatus, isVerifiedStatus, leanBucket, normalizeSettlement, SETTLEMENTS } from '../county/layers.js';

export const FILTER_KEY = 'quorvel.explore';
export const LAND_STEPS = Object.freeze([500, 1000, 2000, 3000, 5000, 7500, 10000, 20000, 50000, 100000, Infinity]);
export const DENSITY_STEPS = Object.freeze([5, 10, 25, 50, 100, 250, 500, 1000, Infinity]);
export const LEANS = Object.freeze(['Conservative', 'Moderate', 'Liberal']);

export const DEFAULT_FILTERS = Object.freeze({
  q: '', state: '', thow: false, composting: false, minRain: 0,
  maxLand: LAND_STEPS.length - 1, maxDensity: DENSITY_STEPS.length - 1, minScore: 0,
  politics: Object.freeze([]), settlement: Object.freeze([]),
});

const inRange = (v, lo, hi) => typeof v === 'number' && Number.isFinite(v) && v >= lo && v <= hi;
const textList = (v) => (Array.isArray(v) ? v.filter((x) => typeof x === 'string') : []);

// The stored record merged over the defaults; a field of the wrong kind keeps its default.
export function mergeFilters(stored) {
  const s = stored && typeof stored === 'object' && !Array.isArray(stored) ? stored : {};
  const d = DEFAULT_FILTERS;
  return {
    q: typeof s.q === 'string' ? s.q : d.q,
    state: typeof s.state === 'string' ? s.state : d.state,
    thow: typeof s.thow === 'boolean' ? s.thow : d.thow,
    composting: typeof s.composting === 'boolean' ? s.composting : d.composting,
    minRain: inRange(s.minRain, 0, 60) ? s.minRain : d.minRain,
    maxLand: Number.isInteger(s.maxLand) && inRange(s.maxLand, 0, LAND_STEPS.length - 1) ? s.maxLand : d.maxLand,
    maxDensity: Number.isInteger(s.maxDensity) && inRange(s.maxDensity, 0, DENSITY_STEPS.length - 1) ? s.maxDensity : d.maxDensity,
    minScore: inRange(s.minScore, 0, 10) ? s.minScore : d.minScore,
    politics: textList(s.politics),
    settlement: textList(s.settlement),
  };
}

const num = (v) => (typeof v === 'number' && Number.isFinite(v) ? v : null);

// The figure each slider filters on.
export const SLIDER_COLUMNS = Object.freeze({
  minRain: 'rainfall_in', maxLand: 'land_cost_per_acre', maxDensity: 'pop_density', minScore: 'score_overall',
});

// Sliders whose figure no row holds: any setting of them would hide every county.
export function slidersWithoutData(rows) {
  return new Set(Object.entries(SLIDER_COLUMNS)
    .filter(([, column]) => !rows.some((r) => num(r?.[column]) !== null))
    .map(([key]) => key));
}

// The filters as they apply: a slider without data stays at its default,
// while the stored setting is kept for a pack that has the figure.
export function activeFilters(f, noData) {
  const out = { ...f };
  for (const key of noData) out[key] = DEFAULT_FILTERS[key];
  return out;
}

// A row without the figure fails an active bound.
export function filterRows(rows, f) {
  const q = String(f.q ?? '').trim().toLowerCase();
  const maxLand = LAND_STEPS[f.maxLand] ?? Infinity;
  const maxDensity = DENSITY_STEPS[f.maxDensity] ?? Infinity;
  const leans = new Set(f.politics ?? []);
  const classes = new Set(f.settlement ?? []);
  return rows.filter((r) => {
    if (q && !String(r.full_name ?? '').toLowerCase().includes(q)) return false;
    if (f.state && r.state !== f.state) return false;
    if (f.thow && !isAllowedStatus(r.thow_status)) return false;
    if (f.composting && !isAllowedStatus(r.composting_status)) return false;
    if (f.minRain > 0 && !(num(r.rainfall_in) !== null && r.rainfall_in >= f.minRain)) return false;
    if (maxLand !== Infinity && !(num(r.land_cost_per_acre) !== null && r.land_cost_per_acre <= maxLand)) return false;
    if (maxDensity !== Infinity && !(num(r.pop_density) !== null && r.pop_density <= maxDensity)) return false;
    if (f.minScore > 0 && !(num(r.score_overall) !== null && r.score_overall >= f.minScore)) return false;
    if (leans.size && !leans.has(r.politics ?? leanBucket(r.lean))) return false;
    if (classes.size && !classes.has(normalizeSettlement(r.settlement))) return false;
    return true;
  });
}

// Tiny-home status as a sort key: allowed first, prohibited last.
export function thowRank(status) {
  if (status === 'allowed' || status === 'no_regulation') return 3;
  if (status === 'conditional' || status === 'sometimes') return 2;
  if (status === 'prohibited') return 0;
  return 1;
}

const SETTLEMENT_INDEX = new Map(SETTLEMENTS.map((s, i) => [s.id, i]));
export function settlementRank(raw) {
  const id = normalizeSettlement(raw);
  return id === null ? null : SETTLEMENT_INDEX.get(id);
}

// The middle of the sorted present values, the upper one of an even count.
export function median(values) {
  const s = values.filter((v) => num(v) !== null).sort((a, b) => a - b);
  return s.length ? s[Math.floor(s.length / 2)] : null;
}

export function mean(values) {
  const s = values.filter((v) => num(v) !== null);
  return s.length ? s.reduce((a, b) => a + b, 0) / s.length : null;
}

// A population total; null when no county has a population, so an empty
// figure never reads as zero people.
export function populationSum(values) {
  const s = values.filter((v) => num(v) !== null);
  return s.length ? s.reduce((a, b) => a + b, 0) : null;
}

export function stateSummaries(rows, states) {
  const byState = new Map();
  for (const r of rows) {
    if (!byState.has(r.state)) byState.set(r.state, []);
    byState.get(r.state).push(r);
  }
  const out = [];
  for (const s of states) {
    const list = byState.get(s.abbr);
    if (!list || !list.length) continue;
    out.push({
      abbr: s.abbr,
      name: s.name ?? s.abbr,
      count: list.length,
      avg: mean(list.map((r) => r.score_overall)),
      land: median(list.map((r) => r.land_cost_per_acre)),
      rain: median(list.map((r) => r.rainfall_in)),
      population: populationSum(list.map((r) => r.population)),
      thowVerified: list.filter((r) => isVerifiedStatus(r.thow_status)).length,
    });
  }
  return out;
}

// Cells of a compare row to highlight: the best present values, when there is
// more than one present value and they are not all alike.
export function bestIndexes(values, better) {
  if (better !== 'higher' && better !== 'lower') return [];
  const present = values.map((v, i) => [v, i]).filter(([v]) => num(v) !== null);
  if (present.length < 2) return [];
  const nums = present.map(([v]) => v);
  const best = better === 'higher' ? Math.max(...nums) : Math.min(...nums);
  if (nums.every((v) => v === best)) return [];
  return present.filter(([v]) => v === best).map(([, i]) => i);
}
