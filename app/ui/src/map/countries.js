// The further countries: their data files, figures by field, money in their
// currency, and the country selector of the map.
import { h } from '../kit/dom.js';
import { bus } from '../kit/bus.js';
import { store } from '../kit/store.js';
import { MISSING } from '../county/format.js';

export const INTL_BASE = '/data/intl-2026/';
const MAP_KEY = 'quorvel.map';

async function fetchJson(name) {
  const res = await fetch(INTL_BASE + name);
  if (!res.ok) throw new Error(`Couldn't load the country data (${name}, ${res.status})`);
  return res.json();
}

let indexPromise = null;

// The index, loaded once; a failure is forgotten so the next request tries again.
export function loadIndex() {
  if (!indexPromise) {
    const p = fetchJson('index.json');
    indexPromise = p;
    p.catch(() => { if (indexPromise === p) indexPromise = null; });
  }
  return indexPromise;
}

export async function listCountries() {
  const index = await loadIndex();
  const list = Array.isArray(index?.countries) ? index.countries : [];
  return [...list].sort((a, b) => String(a.name).localeCompare(String(b.name), 'en'));
}

const text = (v) => (v === null || v === undefined ? null : String(v));

// The country file and its index entry as `CountryData`.
export function buildCountryData(entry, file) {
  const counties = file.counties || {};
  const cols = Array.isArray(counties.cols) ? counties.cols : [];
  const avgCols = Array.isArray(counties.avg_cols) ? counties.avg_cols : [];
  const textCols = Array.isArray(counties.text_cols) ? counties.text_cols : [];
  const avg = counties.avg && typeof counties.avg === 'object' ? counties.avg : {};
  const states = Array.isArray(file.states) ? file.states : [];
  const regionByAbbr = new Map(states.map((s) => [String(s.abbr), s]));
  const areas = [];
  const byFips = new Map();
  for (const row of Array.isArray(counties.rows) ? counties.rows : []) {
    if (!Array.isArray(row)) continue;
    const area = {};
    cols.forEach((c, i) => { area[c] = row[i] ?? null; });
    const regionAvg = Array.isArray(avg[area.state]) ? avg[area.state] : null;
    avgCols.forEach((c, i) => { area[c] = regionAvg ? regionAvg[i] ?? null : null; });
    for (const c of textCols) area[c] = null;
    if (area.fips === null) continue;
    area.fips = String(area.fips);
    if (area.state !== null) area.state = String(area.state);
    areas.push(area);
    byFips.set(area.fips, area);
  }
  const noun = (n, fallback) => ({ one: n?.one || entry?.[fallback]?.one || 'Area', many: n?.many || entry?.[fallback]?.many || 'Areas' });
  return {
    code: String(file.code || entry?.code || ''),
    name: file.name || entry?.name || '',
    iso: text(file.iso ?? entry?.iso),
    currency: file.currency || null,
    year: file.year ?? null,
    pop_year: text(file.pop_year),
    region: noun(file.region, 'region'),
    local: noun(file.local, 'local'),
    states,
    areas,
    byFips,
    regionByAbbr,
    cols: new Set([...cols, ...avgCols]),
    zoning: file.zoning && typeof file.zoning === 'object' ? file.zoning : {},
    towns: file.towns && typeof file.towns === 'object' ? file.towns : {},
  };
}

const countryCache = new Map();

// A country's data, cached per code; a failure is removed so it is tried again.
export function loadCountry(code) {
  const key = String(code);
  if (!countryCache.has(key)) {
    const p = Promise.all([loadIndex(), fetchJson(`${key}.json`)]).then(([index, file]) => {
      const entry = (index?.countries || []).find((c) => c.code === key) || null;
      return buildCountryData(entry, file);
    });
    countryCache.set(key, p);
    p.catch(() => { if (countryCache.get(key) === p) countryCache.delete(key); });
  }
  return countryCache.get(key);
}

// Shaped like county_metrics: numbers kept, other present values as text.
export function countryMetric(country, field) {
  const values = {};
  let min = null;
  let max = null;
  for (const area of country.areas) {
    const v = area[field];
    if (typeof v === 'number' && Number.isFinite(v)) {
      values[area.fips] = v;
      if (min === null || v < min) min = v;
      if (max === null || v > max) max = v;
    } else {
      values[area.fips] = v === null || v === undefined || typeof v === 'number' ? null : String(v);
    }
  }
  return { metric: field, values, min, max };
}

export function countryCategories(country, field) {
  const values = {};
  for (const area of country.areas) values[area.fips] = text(area[field]);
  return { field, values };
}

const moneyFormats = new Map();

export function formatCountryMoney(country, amount, compact = false) {
  if (typeof amount !== 'number' || !Number.isFinite(amount)) return MISSING;
  const currency = country?.currency || 'USD';
  const key = `${currency}|${compact}`;
  if (!moneyFormats.has(key)) {
    let format = null;
    try {
      format = new Intl.NumberFormat(undefined, {
        style: 'currency', currency, maximumFractionDigits: 0, minimumFractionDigits: 0,
        notation: compact ? 'compact' : 'standard',
      });
    } catch { /* an unknown currency: plain numbers */ }
    moneyFormats.set(key, format);
  }
  const format = moneyFormats.get(key);
  return format ? format.format(amount) : String(Math.round(amount));
}

// ---- selector ----

export function selectCountry(code) {
  const stored = store.get(MAP_KEY, null);
  const rec = stored && typeof stored === 'object' ? stored : {};
  const current = rec.country || 'us';
  const next = { metric: 'score_overall', mode: 'linear', state: '', ...rec, country: String(code) };
  if (next.country !== current) next.state = '';
  store.set(MAP_KEY, next);
  bus.emit('route:refresh');
}

export function countrySelect(current) {
  const select = h('select', { class: 'select country-select', 'aria-label': 'Country' },
    h('option', { value: 'us' }, 'United States'),
    h('option', { value: 'world' }, 'Whole world'));
  select.value = current;
  listCountries().then((list) => {
    if (!list.length) return;
    select.append(h('optgroup', { label: 'More countries' },
      list.map((c) => h('option', { value: c.code }, c.name))));
    select.value = current;
  }, () => {});
  select.addEventListener('change', () => selectCountry(select.value));
  return select;
}
