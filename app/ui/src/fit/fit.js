// How well off-grid systems, crops and livestock suit a county. The rules are
// data shared with the printed guides (systems-fit.json); this module only
// evaluates them for the map layers and the county drawer.
import RULESET from './systems-fit.json' with { type: 'json' };

export { RULESET };
export const LEVELS = RULESET.levels;
export const SCORES = RULESET.scores;
export const SYSTEMS = RULESET.systems;
export const CROPS = RULESET.crops;
export const LIVESTOCK = RULESET.livestock;

const BANDS = ['good', 'ok', 'fair'];
// Reasons of a rule at or above this score are told best first, below it worst first.
const STRONG = 0.58;

// Decimal rounding that is not fooled by binary fractions (4.25 stays 4.3).
function round1(x) {
  return Math.round(Number((x * 10).toPrecision(12))) / 10;
}

function present(v) {
  if (v === null || v === undefined) return false;
  if (typeof v === 'number') return Number.isFinite(v);
  return true;
}

export function solarEstimate(lat, rainfall) {
  if (typeof lat !== 'number' || typeof rainfall !== 'number') return null;
  if (!Number.isFinite(lat) || !Number.isFinite(rainfall)) return null;
  const raw = 8.2 - 0.07 * lat - 0.02 * rainfall;
  return round1(Math.min(6.5, Math.max(3, raw)));
}

function isRange(band) {
  return Array.isArray(band) && band.length === 2 &&
    band.every((b) => b === null || typeof b === 'number');
}

function inRange(band, v) {
  const [lo, hi] = band;
  return (lo === null || v >= lo) && (hi === null || v <= hi);
}

// A factor's score for one value: 1, 0.6, 0.3 or 0, or null when the value is missing.
export function factorScore(factor, v) {
  if (!present(v) || v === '' || v === 'unknown') return null;
  if (typeof v === 'number') {
    for (const b of BANDS) {
      if (isRange(factor[b]) && inRange(factor[b], v)) return SCORES[b];
    }
    return 0;
  }
  const text = String(v);
  if (factor.match) {
    const lower = text.toLowerCase();
    const has = (list) => Array.isArray(list) && list.some((w) => lower.includes(String(w).toLowerCase()));
    if (has(factor.bad)) return 0;
    for (const b of BANDS) if (has(factor[b])) return SCORES[b];
    return Array.isArray(factor.good) ? 0 : 1;
  }
  for (const b of BANDS) {
    if (Array.isArray(factor[b]) && factor[b].includes(text)) return SCORES[b];
  }
  return 0;
}

function valueText(v) {
  if (typeof v === 'number') {
    if (Math.abs(v) >= 1000) return Math.round(v).toLocaleString('en-US');
    return String(round1(v));
  }
  return String(v).replace(/_/g, ' ').replace(/no regulation/g, 'no rule');
}

export function reasonText(factor, v) {
  return factor.say.replace(/\{v\}/g, valueText(v));
}

function levelOf(score) {
  if (score === null) return null;
  return LEVELS.find((l) => score >= l.min) || null;
}

function evaluateRule(rule, record) {
  let sum = 0;
  let weights = 0;
  const reasons = [];
  for (const factor of rule.factors) {
    const v = record[factor.field];
    const s = factorScore(factor, v);
    if (s === null) continue;
    sum += s * factor.weight;
    weights += factor.weight;
    reasons.push({ s, w: factor.weight, text: reasonText(factor, v) });
  }
  let score = weights > 0 ? sum / weights : null;
  if (score !== null && typeof rule.cap === 'number') score = Math.min(score, rule.cap);
  const level = levelOf(score);
  const strong = score !== null && score >= STRONG;
  reasons.sort((a, b) => (strong ? b.s - a.s : a.s - b.s) || b.w - a.w);
  return {
    system: rule,
    score,
    level: level ? level.id : null,
    levelLabel: level ? level.label : 'No data',
    reasons: reasons.slice(0, 2).map((r) => r.text),
  };
}

// One result per rule, best score first; rules without data last, in rule order.
export function evaluate(county, rules) {
  const record = { ...(county || {}) };
  record.solar_est = solarEstimate(record.lat, record.rainfall_in);
  const results = rules.map((rule) => evaluateRule(rule, record));
  const key = (r) => (r.score === null ? -1 : r.score);
  return results
    .map((r, i) => ({ r, i }))
    .sort((a, b) => key(b.r) - key(a.r) || a.i - b.i)
    .map((x) => x.r);
}

export const systemsFit = (county) => evaluate(county, SYSTEMS);
export const cropsFit = (county) => evaluate(county, CROPS);
export const livestockFit = (county) => evaluate(county, LIVESTOCK);
