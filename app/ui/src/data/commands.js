// One wrapper per native command; web mode answers from the sample files.
import { call, errorText, isNoPackError } from './call.js';
import { dropPackCoverage, noteColumnAnswer, noteColumnFailure, noteCountyRecord } from './coverage.js';
import { isDesktop } from './mode.js';
import {
  normalizeCounty, webCountyCategories, webCountyMetrics, webGetCounty, webGetState, webSearch,
} from './web.js';

const sampleCache = new Map();

function sample(file) {
  if (!sampleCache.has(file)) {
    const p = fetch(`/sample/${file}`)
      .then((r) => {
        if (!r.ok) throw new Error();
        return r.json();
      })
      .catch(() => {
        if (file === 'zoning.json') return {};
        sampleCache.delete(file);
        throw new Error(`Could not load sample/${file}`);
      });
    sampleCache.set(file, p);
  }
  return sampleCache.get(file);
}

async function samples(...files) {
  const loaded = await Promise.all(files.map(sample));
  const out = {};
  files.forEach((f, i) => { out[f.replace('.json', '')] = loaded[i]; });
  return out;
}

const fail = (text) => () => Promise.reject(new Error(text));

// Caches built from the open pack register here so a newly opened pack is read afresh.
const packCacheDrops = new Set([dropPackCoverage]);
export function onOpenPack(drop) {
  packCacheDrops.add(drop);
  return () => packCacheDrops.delete(drop);
}

export function libraryStatus() {
  return call('library_status', undefined, async () => ({
    packs: [2026, 2025].map((year) => ({ year, pack_id: `us-${year}`, installed: false })),
    active_year: null,
    free: false,
  }));
}

export function openPack(year) {
  for (const drop of [...packCacheDrops]) drop();
  return call('open_pack', { year }, async () => {
    const s = await samples('states.json', 'counties.json');
    return { year, counts: { states: s.states.length, counties: Object.keys(s.counties).length, cities: 0 } };
  });
}

export function importPackFile(path) {
  return call('import_pack_file', { packPath: path },
    fail('Installing from a file only works in the desktop app.'));
}

export function listStates() {
  return call('list_states', undefined, () => sample('states.json'));
}

// Every county-wide answer also tells the pack's coverage what the pack holds.
function noted(name, promise) {
  return promise.then((answer) => {
    noteColumnAnswer(name, answer);
    return answer;
  }, (err) => {
    noteColumnFailure(name, errorText(err));
    throw err;
  });
}

export function countyMetrics(metric) {
  return noted(metric, call('county_metrics', { metric },
    async () => webCountyMetrics(await sample('counties.json'), metric)));
}

async function categoriesOf(field) {
  if (!isDesktop) {
    return call('county_categories', { field },
      async () => webCountyCategories(await sample('counties.json'), field));
  }
  try {
    return await call('county_categories', { field });
  } catch (err) {
    if (isNoPackError(err)) throw err;
    // Any other failure of the categories command: derive the texts from the metric.
    const m = await call('county_metrics', { metric: field === 'politics' ? 'lean' : field });
    const values = {};
    for (const [code, v] of Object.entries(m.values ?? {})) values[code] = v === null ? null : String(v);
    return { field, values };
  }
}

export function countyCategories(field) {
  return noted(field, categoriesOf(field));
}

// Web mode only: every sample county row, normalised.
export async function sampleCountyRows() {
  const counties = await sample('counties.json');
  return Object.entries(counties).map(([code, row]) => normalizeCounty(code, row));
}

export async function getCounty(code) {
  if (!isDesktop) return webGetCounty(await samples('counties.json', 'states.json', 'zoning.json'), code);
  const answer = await call('get_county', { fips: code });
  noteCountyRecord(answer);
  return answer;
}

export function getState(abbr) {
  return call('get_state', { abbr },
    async () => webGetState(await samples('counties.json', 'states.json', 'zoning.json'), abbr));
}

export function searchPlaces(text) {
  return call('search', { q: text },
    async () => webSearch(await samples('counties.json', 'states.json'), text));
}

// The open pack's sources table, read once per pack; the samples have none.
let sourcesOnce = null;
onOpenPack(() => { sourcesOnce = null; });
export function listSources() {
  if (!sourcesOnce) {
    sourcesOnce = call('list_sources', undefined, async () => []);
    sourcesOnce.catch(() => { sourcesOnce = null; });
  }
  return sourcesOnce;
}

export function listSystems() {
  return call('list_systems', undefined, () => sample('systems.json'));
}

export function exportGuide(sku, path) {
  return call('export_guide', { sku, path }, async () => {
    await new Promise((r) => setTimeout(r, 900));
    const m = /^guide:state:(.+)$/.exec(String(sku));
    if (!m) return { path, pages: 8 };
    const counties = await sample('counties.json');
    const abbr = m[1].toUpperCase();
    return { path, pages: 10 + Object.values(counties).filter((r) => r.state === abbr).length };
  });
}

// Starts the typesetting engine in the background so the first export does
// not wait for it; nothing happens while it runs, nothing to start on the web.
export function warmGuides() {
  call('warm_guides', undefined, async () => null).catch(() => {});
}

// Typesetting starts as the user asks for a PDF, while the save dialog is
// open; the export that follows takes the result. Nothing to start on the web.
// A failure here is left to the export, which reports it.
export function prepareGuide(sku) {
  call('prepare_guide', { sku }, async () => null).catch(() => {});
}

export function preparePlan(planText) {
  call('prepare_plan', { planJson: planText }, async () => null).catch(() => {});
}

// The dialog was cancelled: the result typeset ahead is not wanted.
export function dropPrepared() {
  call('drop_prepared', undefined, async () => null).catch(() => {});
}

export function exportPlan(planText, path) {
  return call('export_plan', { planJson: planText, path }, fail('PDF export runs in the Quorvel app.'));
}

export function systemsGuide(slug) {
  return call('systems_guide', { slug }, fail('Systems guides open in the desktop app'));
}

export function openExportedPlan() {
  return call('open_exported_plan', undefined, fail('Files open in the desktop app'));
}
