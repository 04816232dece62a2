// Web-mode answers computed over the sample files; the shapes match the
// native commands so views need not know which mode they run in.

import { leanBucket } from '../county/layers.js';

const NULLED = ['pfas_sites', 'disasters_10y', 'pres_rep_pct', 'lean', 'settlement', 'rucc'];

export function normalizeCounty(code, row) {
  const r = { ...row, fips: code };
  if (r.age_median === 0) r.age_median = null;
  for (const k of ['thow_status', 'composting_status']) {
    if (r[k] === 'sometimes') r[k] = 'conditional';
  }
  for (const k of NULLED) if (r[k] === undefined) r[k] = null;
  if (r.politics === undefined) r.politics = leanBucket(r.lean);
  return r;
}

export function hazardsCount(text) {
  if (text === null || text === undefined) return null;
  const t = String(text).trim();
  if (t === '') return null;
  if (t.toLowerCase() === 'minimal') return 0;
  return t.split(',').filter((s) => s.trim() !== '').length;
}

export function webCountyMetrics(counties, metric) {
  const values = {};
  let min = null;
  let max = null;
  for (const [code, raw] of Object.entries(counties)) {
    const row = normalizeCounty(code, raw);
    let v = metric === 'hazards_count' ? hazardsCount(row.hazards) : row[metric];
    if (typeof v !== 'number' || !Number.isFinite(v)) v = null;
    values[code] = v;
    if (v !== null) {
      if (min === null || v < min) min = v;
      if (max === null || v > max) max = v;
    }
  }
  return { metric, values, min, max };
}

export function webCountyCategories(counties, field) {
  const values = {};
  for (const [code, raw] of Object.entries(counties)) {
    const row = normalizeCounty(code, raw);
    const v = field === 'politics' ? row.lean : row[field];
    values[code] = v === null || v === undefined ? null : String(v);
  }
  return { field, values };
}

const ZONING_SUMMARY = 'Allowed in some unincorporated areas; conditions vary by zone.';

function madeRule(code, topic, status, valueNum) {
  const known = status !== 'unknown';
  return {
    jurisdiction: `county:${code}`, topic, status, value_num: valueNum,
    summary: known ? ZONING_SUMMARY : null,
    confidence: known ? 0.4 : null,
    quote: null, citation: null, source_url: null, verified_at: null,
  };
}

function rulesFromRow(code, row) {
  const st = (v) => (v === null || v === undefined || v === '' ? 'unknown' : v);
  const sq = row.min_sq_ft;
  const hasSq = sq !== null && sq !== undefined && sq !== 120;
  return [
    madeRule(code, 'thow', st(row.thow_status), null),
    madeRule(code, 'composting_toilet', st(row.composting_status), null),
    madeRule(code, 'min_sq_ft', hasSq ? 'conditional' : 'unknown', sq ?? null),
    madeRule(code, 'rainwater', 'unknown', null),
    madeRule(code, 'offgrid_power', 'unknown', null),
    madeRule(code, 'camping_own_land', 'unknown', null),
  ];
}

export function webGetCounty(samples, code) {
  const raw = samples.counties[code];
  if (!raw) throw new Error(`County ${code} is not in this pack`);
  const row = normalizeCounty(code, raw);
  const abbr = row.state;
  const sampleRules = [
    ...(samples.zoning[`county:${code}`] ?? []),
    ...(samples.zoning[`state:${abbr}`] ?? []),
  ];
  let rank = null;
  if (typeof row.score_overall === 'number') {
    rank = 1;
    for (const [c, other] of Object.entries(samples.counties)) {
      if (c !== code && other.state === abbr && typeof other.score_overall === 'number'
        && other.score_overall > row.score_overall) rank += 1;
    }
  }
  return {
    ...row,
    zoning: sampleRules.length ? sampleRules : rulesFromRow(code, row),
    cities: [], pfas: [], disasters: [], elections: [],
    rank,
  };
}

const STATE_COUNTY_KEYS = ['fips', 'name', 'full_name', 'population', 'rainfall_in', 'lean',
  'score_overall', 'land_cost_per_acre', 'score_zoning', 'thow_status', 'composting_status',
  'settlement', 'rucc'];

export function webGetState(samples, abbr) {
  const state = samples.states.find((s) => s.abbr === abbr);
  if (!state) throw new Error(`State ${abbr} is not in this pack`);
  const counties = Object.entries(samples.counties)
    .filter(([, r]) => r.state === abbr)
    .map(([code, raw]) => {
      const row = normalizeCounty(code, raw);
      const out = {};
      for (const k of STATE_COUNTY_KEYS) out[k] = row[k] ?? null;
      out.lean = null;
      return out;
    })
    .sort((a, b) => score(b) - score(a));
  const rules = samples.zoning[`state:${abbr}`];
  const zoning = rules && rules.length ? rules
    : ['thow', 'composting_toilet', 'min_sq_ft'].map((topic) => ({
      jurisdiction: `state:${abbr}`, topic, status: 'unknown', value_num: null, summary: null,
      confidence: null, quote: null, citation: null, source_url: null, verified_at: null,
    }));
  return { ...state, counties, zoning };
}

function score(row) {
  return typeof row.score_overall === 'number' ? row.score_overall : -1;
}

export function webSearch(samples, text) {
  const q = String(text ?? '').trim().toLowerCase();
  if (!q) return [];
  const hits = [];
  for (const s of samples.states) {
    const name = String(s.name ?? '').toLowerCase();
    let rank = null;
    if (String(s.abbr ?? '').toLowerCase() === q) rank = 0;
    else if (name.startsWith(q)) rank = 1;
    else if (name.includes(q)) rank = 3;
    if (rank !== null) hits.push({ rank, hit: { kind: 'state', id: s.abbr, label: s.name, sub: 'State' } });
  }
  const stateName = new Map(samples.states.map((s) => [s.abbr, s.name]));
  for (const [code, r] of Object.entries(samples.counties)) {
    let rank = null;
    if (String(r.name ?? '').toLowerCase().startsWith(q)) rank = 2;
    else if (String(r.full_name ?? '').toLowerCase().includes(q)) rank = 4;
    if (rank !== null) {
      hits.push({ rank, hit: { kind: 'county', id: code, label: r.full_name, sub: stateName.get(r.state) ?? r.state } });
    }
  }
  hits.sort((a, b) => a.rank - b.rank || String(a.hit.label).localeCompare(String(b.hit.label)));
  return hits.slice(0, 30).map((x) => x.hit);
}
