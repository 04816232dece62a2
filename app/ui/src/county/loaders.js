// Figures for every county of the open pack at once, gathered from the
// per-column and per-state commands, and the computed fit layers.
import {
  countyCategories, countyMetrics, getState, libraryStatus, listStates, onOpenPack, sampleCountyRows,
} from '../data/commands.js';
import { isWeb } from '../data/mode.js';
import { dropPackCoverage, noteColumnAnswer } from '../data/coverage.js';
import { bus } from '../kit/bus.js';
import { leanBucket, normalizeSettlement } from './layers.js';

export const ROW_METRICS = Object.freeze([
  'population', 'pop_density', 'income_median', 'home_value', 'rent_median', 'poverty', 'unemployment',
  'rainfall_in', 'temp_min_f', 'temp_max_f', 'land_cost_per_acre', 'score_overall', 'score_zoning',
  'score_tax', 'score_pollution', 'score_water', 'score_solar', 'score_land', 'age_median', 'min_sq_ft', 'rucc',
]);
export const ROW_CATEGORIES = Object.freeze(['thow_status', 'composting_status', 'lean', 'hazards', 'terrain', 'settlement']);

export const FIT_METRICS = Object.freeze([
  'lat', 'rainfall_in', 'snowfall_in', 'temp_min_f', 'temp_max_f', 'temp_mean_f', 'freeze_months', 'land_cost_per_acre',
]);
export const FIT_CATEGORIES = Object.freeze(['terrain', 'soil_type', 'settlement', 'thow_status']);

const FIT_PREFIX = 'fit:';
const NO_PACK = 'No data pack is open';

const finiteOrNull = (v) => (typeof v === 'number' && Number.isFinite(v) ? v : null);
const orNull = (promise) => promise.then((v) => v, () => null);
const valueOf = (answer, code) => {
  const v = answer && answer.values ? answer.values[code] : undefined;
  return v === undefined ? null : v;
};

let fitModule = null;
const loadFitModule = () => {
  if (!fitModule) {
    fitModule = import('../fit/fit.js');
    fitModule.catch(() => { fitModule = null; });
  }
  return fitModule;
};

// ---- fit inputs ----

let fitInputs = null;
const dropFitInputs = () => { fitInputs = null; };

export function loadFitInputs() {
  if (!fitInputs) {
    const p = (async () => {
      const answers = await Promise.all([
        ...FIT_METRICS.map((m) => orNull(countyMetrics(m)).then((a) => [m, a])),
        ...FIT_CATEGORIES.map((f) => orNull(countyCategories(f)).then((a) => [f, a])),
      ]);
      const records = new Map();
      for (const [field, answer] of answers) {
        if (!answer || !answer.values) continue;
        for (const [code, value] of Object.entries(answer.values)) {
          if (!records.has(code)) records.set(code, {});
          records.get(code)[field] = value;
        }
      }
      return records;
    })();
    fitInputs = p;
    p.catch(() => { if (fitInputs === p) fitInputs = null; });
  }
  return fitInputs;
}

export async function fitLayerValues(layerId) {
  const id = String(layerId).startsWith(FIT_PREFIX) ? String(layerId).slice(FIT_PREFIX.length) : String(layerId);
  const [fit, inputs] = await Promise.all([loadFitModule(), loadFitInputs()]);
  const rules = [...fit.SYSTEMS, ...fit.CROPS, ...fit.LIVESTOCK].filter((r) => r.id === id);
  const values = {};
  for (const [code, record] of inputs) {
    const best = fit.evaluate(record, rules)[0];
    values[code] = best && best.level ? best.level : null;
  }
  const answer = { field: String(layerId), values };
  noteColumnAnswer(answer.field, answer);
  return answer;
}

export function loadCategoryLayer(field) {
  if (String(field).startsWith(FIT_PREFIX)) return fitLayerValues(field);
  return countyCategories(field);
}

// ---- settlements ----

let settlements = null;
const dropSettlements = () => { settlements = null; };

export function loadSettlements() {
  if (!settlements) {
    const p = loadCategoryLayer('settlement').then((answer) => {
      const map = new Map();
      for (const [code, v] of Object.entries((answer && answer.values) || {})) map.set(code, normalizeSettlement(v));
      return map;
    });
    settlements = p;
    p.catch(() => { if (settlements === p) settlements = null; });
  }
  return settlements;
}

onOpenPack(dropFitInputs);
bus.on('library', () => {
  dropPackCoverage();
  dropFitInputs();
  dropSettlements();
});

// ---- all counties ----

function countyRow(county, state, metricOf, categoryOf) {
  const code = county.fips;
  const row = {
    fips: code,
    name: county.name ?? null,
    full_name: county.full_name || county.name || null,
    state,
    lat: null,
    lng: null,
  };
  for (const m of ROW_METRICS) row[m] = finiteOrNull(metricOf(m, code));
  if (row.rucc === null && county.rucc !== undefined) row.rucc = county.rucc;
  for (const f of ROW_CATEGORIES) {
    const v = categoryOf(f, code);
    row[f] = v !== null ? v : county[f] ?? null;
  }
  row.politics = leanBucket(row.lean);
  return row;
}

export async function loadAllCounties() {
  if (isWeb) {
    const rows = await sampleCountyRows();
    return rows.map((r) => countyRow(r, r.state ?? null, (m) => finiteOrNull(r[m]), () => null));
  }
  const status = await libraryStatus();
  if (!status || (status.active_year === null && !status.free)) throw new Error(NO_PACK);
  const states = await listStates();
  const [stateAnswers, metrics, categories] = await Promise.all([
    Promise.all(states.map((s) => orNull(getState(s.abbr)))),
    Promise.all(ROW_METRICS.map((m) => orNull(countyMetrics(m)))),
    Promise.all(ROW_CATEGORIES.map((f) => orNull(loadCategoryLayer(f)))),
  ]);
  const rows = [];
  states.forEach((s, i) => {
    const answer = stateAnswers[i];
    if (!answer || !Array.isArray(answer.counties)) return;
    const metricOf = (m, code) => valueOf(metrics[ROW_METRICS.indexOf(m)], code);
    const categoryOf = (f, code) => valueOf(categories[ROW_CATEGORIES.indexOf(f)], code);
    for (const county of answer.counties) rows.push(countyRow(county, s.abbr, metricOf, categoryOf));
  });
  return rows;
}
