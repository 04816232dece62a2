// What the county profile computes from a get_county answer before drawing it.
import { isVerifiedStatus, leanBucket, ZONING_TOPICS } from './layers.js';

export const finite = (v) => typeof v === 'number' && Number.isFinite(v);
export const present = (v) => v !== null && v !== undefined && v !== '' && !(typeof v === 'number' && !Number.isFinite(v));

const TOPIC_ORDER = new Map(ZONING_TOPICS.map((t, i) => [t.topic, i]));

export const isStateRule = (rule) => String(rule?.jurisdiction ?? '').startsWith('state:');

// One rule per topic: the county's when verified, else the state's when verified,
// else whichever exists (county first). Known topics in their order, others after.
export function mergeZoning(rules) {
  const topics = new Map();
  for (const rule of Array.isArray(rules) ? rules : []) {
    if (!rule || rule.topic === null || rule.topic === undefined) continue;
    const topic = String(rule.topic);
    if (!topics.has(topic)) topics.set(topic, { county: null, state: null });
    const slot = topics.get(topic);
    const side = isStateRule(rule) ? 'state' : 'county';
    if (!slot[side]) slot[side] = rule;
  }
  const merged = [];
  for (const [topic, { county, state }] of topics) {
    let rule;
    if (county && isVerifiedStatus(county.status)) rule = county;
    else if (state && isVerifiedStatus(state.status)) rule = state;
    else rule = county ?? state;
    merged.push({ topic, rule });
  }
  const rank = (t) => (TOPIC_ORDER.has(t) ? TOPIC_ORDER.get(t) : ZONING_TOPICS.length);
  return merged
    .map((m, i) => ({ ...m, i }))
    .sort((a, b) => rank(a.topic) - rank(b.topic) || a.i - b.i)
    .map((m) => m.rule);
}

// A share of at most 1 is a fraction.
const asPercent = (v) => (finite(v) ? (v <= 1 ? v * 100 : v) : null);

// The latest presidential vote: Republican and Democratic shares in per cent, or null.
export function partyShares(detail) {
  const elections = Array.isArray(detail?.elections) ? detail.elections : [];
  let latest = null;
  for (const e of elections) {
    if (!e) continue;
    if (!latest || (finite(e.year) && (!finite(latest.year) || e.year > latest.year))) latest = e;
  }
  const r = asPercent(finite(latest?.rep) ? latest.rep : detail?.pres_rep_pct);
  if (r === null) return null;
  let d = asPercent(finite(latest?.dem) ? latest.dem : detail?.pres_dem_pct);
  if (d === null) d = 100 - r;
  const year = finite(latest?.year) ? latest.year : finite(detail?.pres_year) ? detail.pres_year : null;
  return { r, d, year };
}

const BUCKET_AT = { Liberal: 18, Moderate: 50, Conservative: 82 };

// Where the lean dot sits on the liberal–conservative spectrum (per cent), or null.
export function leanPosition(lean, politics) {
  const m = /^\s*([rd])\s*\+\s*(\d+(?:\.\d+)?|\.\d+)\s*$/i.exec(String(lean ?? ''));
  if (m) {
    const shift = Math.min(45, 1.2 * Number(m[2]));
    return m[1].toLowerCase() === 'r' ? 50 + shift : 50 - shift;
  }
  const bucket = leanBucket(lean) ?? leanBucket(politics);
  return bucket ? BUCKET_AT[bucket] : null;
}

// The disasters line: the ten-year total and the first six entries.
export function disasterSummary(detail) {
  const list = Array.isArray(detail?.disasters) ? detail.disasters.filter(Boolean) : [];
  if (!list.length) return null;
  const total = finite(detail.disasters_10y)
    ? detail.disasters_10y
    : list.reduce((sum, e) => sum + (finite(e.count) ? e.count : 1), 0);
  const entries = list.slice(0, 6).map((e) => {
    const times = finite(e.count) && e.count > 1 ? ` ×${e.count}` : '';
    return { kind: present(e.kind) ? String(e.kind) : '—', when: `${present(e.year) ? e.year : ''}${times}`.trim() };
  });
  return { total, entries };
}

// A share in a legend or title: one decimal below 10, none from 10.
export function shareText(v) {
  return `${v < 10 ? v.toFixed(1).replace(/\.0$/, '') : Math.round(v)}%`;
}

// Temperature bar positions on a −30 to 120 °F scale, in per cent.
export function temperatureSpan(low, high) {
  if (!finite(low) || !finite(high)) return null;
  const at = (x) => Math.min(100, Math.max(0, ((x + 30) / 150) * 100));
  return { left: at(low), width: Math.max(0, at(high) - at(low)), lowAt: at(low), highAt: at(high) };
}

// Cities largest first (no population last), at most twelve.
export function topCities(cities) {
  const list = (Array.isArray(cities) ? cities : []).filter((c) => c && present(c.name));
  return list
    .map((c, i) => ({ c, i }))
    .sort((a, b) => {
      const pa = finite(a.c.population) ? a.c.population : -1;
      const pb = finite(b.c.population) ? b.c.population : -1;
      return pb - pa || a.i - b.i;
    })
    .slice(0, 12)
    .map((x) => x.c);
}

const CLIMATE_COLUMNS = ['counties.temp_mean_f', 'counties.rainfall_in', 'counties.temp_min_f', 'counties.temp_max_f'];
const NOT_CONTIGUOUS = new Set(['AK', 'HI', 'PR', 'GU', 'VI', 'AS', 'MP']);

const coversOf = (row) => String(row?.covers ?? '').split(',').map((c) => c.trim()).filter(Boolean);

// Periods written in a source's version text, as "1901-2000 (lower 48 states
// and DC), 1925-2000 (Alaska)": each with the area in brackets, if any.
export function sourcePeriods(version) {
  const out = [];
  for (const m of String(version ?? '').matchAll(/(\d{4})\s*[-–]\s*(\d{4})(?:\s*\(([^)]*)\))?/g)) {
    out.push({ from: m[1], to: m[2], area: m[3] ?? null });
  }
  return out;
}

// The climate line of a county: who publishes the figures it shows and the
// years they average, read from the pack's sources. Null when the county has
// no climate figure or no source names one.
export function climateSourceLine(sources, county, stateName) {
  const d = county ?? {};
  if (!['temp_mean_f', 'rainfall_in', 'temp_min_f', 'temp_max_f'].some((k) => finite(d[k]))) return null;
  const rows = Array.isArray(sources) ? sources : [];
  const own = present(d.climate_source) ? rows.find((r) => r?.id === d.climate_source) : null;
  const row = own ?? rows.find((r) => coversOf(r).some((c) => CLIMATE_COLUMNS.includes(c)));
  if (!row) return null;
  const publisher = present(row.publisher) ? String(row.publisher) : String(row.name ?? '');
  if (!publisher) return null;
  const abbr = String(d.state ?? '');
  const name = String(stateName ?? '').trim();
  const named = name ? new RegExp(`\\b${name.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}\\b`, 'i') : null;
  const periods = sourcePeriods(row.version);
  const period = periods.find((p) => p.area && named && named.test(p.area))
    ?? periods.find((p) => p.area && /lower 48/i.test(p.area) && abbr && !NOT_CONTIGUOUS.has(abbr))
    ?? (periods.length === 1 && !periods[0].area ? periods[0] : null);
  return period ? `${publisher} · ${period.from}–${period.to} averages` : publisher;
}
