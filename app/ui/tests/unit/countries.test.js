import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import {
  buildCountryData, countryCategories, countryMetric, formatCountryMoney, listCountries, loadCountry, loadIndex, selectCountry,
} from '../../src/map/countries.js';
import { bus } from '../../src/kit/bus.js';
import { overlayCredits, parkSet, readOverlayRecord, roadPaths } from '../../src/map/overlays.js';
import { medianScore, pathRings, worldEntries } from '../../src/map/world.js';

const INDEX = {
  year: 2026,
  countries: [
    { code: 'nz', name: 'New Zealand', iso: '554', regions: 2, locals: 2, region: { one: 'Region', many: 'Regions' }, local: { one: 'District', many: 'Districts' }, score: 6.1 },
    { code: 'ca', name: 'Canada', iso: '124', regions: 2, locals: 3, region: { one: 'Province', many: 'Provinces' }, local: { one: 'Census division', many: 'Census divisions' }, score: null },
  ],
};
// Two regions, one without an average row; a text in a numeric column.
const CANADA = {
  code: 'ca', name: 'Canada', iso: '124', currency: 'CAD', year: 2026, pop_year: '2021',
  region: INDEX.countries[1].region, local: INDEX.countries[1].local,
  states: [{ abbr: 'ON', fips: '35', name: 'Ontario', population: 14223942 }, { abbr: 'YT', fips: '60', name: 'Yukon' }],
  counties: {
    cols: ['fips', 'state', 'name', 'full_name', 'lat', 'lng', 'area_sq_mi', 'population', 'pop_density', 'settlement', 'rucc'],
    rows: [
      ['3501', 'ON', 'Stormont', null, 45.1, -75, 1000, 60000, 60, 'rural', null],
      ['3502', 'ON', 'Prescott', null, 45.4, -74.9, 800, null, 'n/a', 'Peri urban', null],
      ['6001', 'YT', 'Yukon', null, 64, -135, 186000, 40000, 0.2, null, null],
    ],
    avg_cols: ['score_overall', 'income_median'],
    avg: { ON: [6.4, 80000] },
    text_cols: ['summary'],
  },
  zoning: { ON: [{ topic: 'rainwater', status: 'allowed' }] },
  towns: { ON: [['Cornwall', '3501', 47845]] },
  extra: 'ignored',
};

let requests = [];
let replies = {};
beforeEach(() => {
  requests = [];
  replies = { 'index.json': INDEX, 'ca.json': CANADA };
  globalThis.fetch = async (url) => {
    requests.push(url);
    const name = url.replace('/data/intl-2026/', '');
    if (!(name in replies)) return { ok: false, status: 404, json: async () => ({}) };
    return { ok: true, status: 200, json: async () => structuredClone(replies[name]) };
  };
});

test('the index is loaded once, sorted by name, and a failed load is tried again', async () => {
  assert.deepEqual((await listCountries()).map((c) => c.code), ['ca', 'nz']);
  await listCountries();
  assert.equal(requests.filter((u) => u.endsWith('index.json')).length <= 1, true);

  const failing = await import(`../../src/map/countries.js?fresh=${Date.now()}`);
  replies = {};
  await assert.rejects(failing.loadIndex(), { message: "Couldn't load the country data (index.json, 404)" });
  replies = { 'index.json': INDEX };
  assert.equal((await failing.loadIndex()).countries.length, 2);
  assert.ok(loadIndex);
});

test('loadCountry builds areas with region averages, nulls and lookups, and forgets a failure', async () => {
  const ca = await loadCountry('ca');
  assert.equal(ca.name, 'Canada');
  assert.equal(ca.currency, 'CAD');
  assert.equal(ca.pop_year, '2021');
  assert.equal(ca.region.one, 'Province');
  assert.equal(ca.areas.length, 3);
  const stormont = ca.byFips.get('3501');
  assert.equal(stormont.score_overall, 6.4);
  assert.equal(stormont.income_median, 80000);
  assert.equal(stormont.summary, null);
  // Yukon's region has no average row: every averaged field is null.
  const yukon = ca.byFips.get('6001');
  assert.equal(yukon.score_overall, null);
  assert.equal(yukon.income_median, null);
  assert.equal(ca.regionByAbbr.get('ON').name, 'Ontario');
  assert.ok(ca.cols.has('income_median') && ca.cols.has('population') && !ca.cols.has('rainfall_in'));
  assert.equal(await loadCountry('ca'), ca);

  await assert.rejects(loadCountry('uk'), { message: "Couldn't load the country data (uk.json, 404)" });
  replies['uk.json'] = { ...CANADA, code: 'uk', name: 'United Kingdom', currency: 'GBP' };
  assert.equal((await loadCountry('uk')).name, 'United Kingdom');
});

test('countryMetric keeps numbers with their range and turns other values into text', async () => {
  const ca = buildCountryData(INDEX.countries[1], CANADA);
  assert.deepEqual(countryMetric(ca, 'pop_density'), { metric: 'pop_density', values: { 3501: 60, 3502: 'n/a', 6001: 0.2 }, min: 0.2, max: 60 });
  assert.deepEqual(countryMetric(ca, 'population'), { metric: 'population', values: { 3501: 60000, 3502: null, 6001: 40000 }, min: 40000, max: 60000 });
  assert.deepEqual(countryMetric(ca, 'rainfall_in'), { metric: 'rainfall_in', values: { 3501: null, 3502: null, 6001: null }, min: null, max: null });
  assert.deepEqual(countryCategories(ca, 'settlement'), { field: 'settlement', values: { 3501: 'rural', 3502: 'Peri urban', 6001: null } });
});

test('formatCountryMoney: the country currency, no decimals, a dash for a missing amount', () => {
  const ca = { currency: 'CAD' };
  assert.match(formatCountryMoney(ca, 1234.6), /1,235/);
  assert.match(formatCountryMoney(ca, 1234.6), /\$|CA/);
  assert.match(formatCountryMoney({ currency: 'JPY' }, 2400000, true), /¥2M/);
  assert.match(formatCountryMoney({}, 10), /\$10/);
  assert.equal(formatCountryMoney(ca, null), '—');
  assert.equal(formatCountryMoney(ca, Infinity), '—');
  assert.equal(formatCountryMoney({ currency: 'NOT A CODE' }, 12.4), '12');
});

test('world entries: the United States first, subs with the nouns, the median score', () => {
  assert.equal(medianScore([{ ondrel_score: 5 }, { ondrel_score: 7 }, { ondrel_score: null }, { ondrel_score: 6 }]), 6);
  assert.equal(medianScore([{ ondrel_score: 5 }, { ondrel_score: 7 }]), 7);
  assert.equal(medianScore([]), null);
  const entries = worldEntries([...INDEX.countries, { code: 'xx', name: 'No code' }], 6.5);
  assert.deepEqual([...entries.keys()], ['840', '554', '124']);
  assert.deepEqual(entries.get('840'), { code: 'us', name: 'USA', score: 6.5, sub: '50 states and DC · 3,235 counties' });
  assert.equal(entries.get('124').sub, '2 provinces · 3 census divisions');
  assert.deepEqual(pathRings('M1,2L3,4L5,6ZM7,8L9,10Z'), [[[1, 2], [3, 4], [5, 6]], [[7, 8], [9, 10]]]);
});

test('overlay record defaults, stored switches and credits', () => {
  assert.deepEqual(readOverlayRecord(), { satellite: false, roads: false, np: false, nf: false, sp: false });
  assert.deepEqual(overlayCredits({ satellite: true, roads: false, np: false, nf: false, sp: true }),
    ['Imagery: NASA Blue Marble', 'Parks: USGS PAD-US 4.1']);
  assert.deepEqual(overlayCredits({ roads: true }), ['Roads: US Census TIGER/Line']);
  assert.deepEqual(overlayCredits({}), []);
});

// Two overlapping parks (a forest around a state park) and a road of each class,
// in longitude and latitude around Denver.
const PARKS = {
  type: 'Topology',
  objects: { parks: { type: 'GeometryCollection', geometries: [
    { type: 'Polygon', arcs: [[0]], properties: { c: 'nf', n: 'Big Forest', s: 'CO' } },
    { type: 'Polygon', arcs: [[1]], properties: { c: 'sp', n: null, s: 'CO' } },
    { type: 'Polygon', arcs: [[2]], properties: { c: 'xx', n: 'Unknown class' } },
  ] } },
  arcs: [
    [[-106, 39], [-104, 39], [-104, 41], [-106, 41], [-106, 39]],
    [[-105.5, 39.5], [-104.5, 39.5], [-104.5, 40.5], [-105.5, 40.5], [-105.5, 39.5]],
    [[-100, 39], [-99, 39], [-99, 40], [-100, 39]],
  ],
};

test('parks: list ordered np, sp, nf; the hit test names the first park of a class switched on', () => {
  const inBox = (park, x, y) => x >= park.bbox[0] && x <= park.bbox[2] && y >= park.bbox[1] && y <= park.bbox[3];
  const set = parkSet(PARKS, inBox);
  assert.deepEqual(set.list.map((p) => p.c), ['sp', 'nf']);
  const sp = set.list[0];
  const x = (sp.bbox[0] + sp.bbox[2]) / 2;
  const y = (sp.bbox[1] + sp.bbox[3]) / 2;
  assert.equal(set.hitTest(x, y, { np: true, nf: true, sp: true }).c, 'sp');
  assert.equal(set.hitTest(x, y, { nf: true }).name, 'Big Forest');
  assert.equal(set.hitTest(x, y, { np: true }), null);
  assert.equal(set.hitTest(-200, y, { nf: true }), null);
  assert.throws(() => parkSet({ objects: {} }, inBox), /parks: no parks object/);
});

test('roads: three classes by k', () => {
  const roads = roadPaths({
    type: 'Topology',
    objects: { roads: { type: 'GeometryCollection', geometries: [
      { type: 'LineString', arcs: [0], properties: { k: 'I' } },
      { type: 'LineString', arcs: [1], properties: { k: 'U' } },
      { type: 'LineString', arcs: [2], properties: { k: 'S' } },
    ] } },
    arcs: [[[-105, 39], [-104, 40]], [[-100, 35], [-99, 36]], [[-90, 35], [-89, 36]]],
  });
  assert.ok(roads.svg.interstate.startsWith('M') && roads.svg.us.startsWith('M') && roads.svg.minor.startsWith('M'));
  assert.notEqual(roads.svg.interstate, roads.svg.us);
});

test('selectCountry stores the country, clears the focus only when the country changes, and re-renders', () => {
  const saved = new Map();
  globalThis.localStorage = { getItem: (k) => saved.get(k) ?? null, setItem: (k, v) => saved.set(k, String(v)) };
  let refreshes = 0;
  const off = bus.on('route:refresh', () => { refreshes += 1; });
  try {
    saved.set('quorvel.map', JSON.stringify({ metric: 'pop_density', mode: 'quantile', state: 'TX', country: 'us' }));
    selectCountry('world');
    assert.deepEqual(JSON.parse(saved.get('quorvel.map')), { metric: 'pop_density', mode: 'quantile', state: '', country: 'world' });
    saved.set('quorvel.map', JSON.stringify({ state: 'ON', country: 'ca' }));
    selectCountry('ca');
    assert.deepEqual(JSON.parse(saved.get('quorvel.map')), { metric: 'score_overall', mode: 'linear', state: 'ON', country: 'ca' });
    assert.equal(refreshes, 2);
  } finally {
    off();
    delete globalThis.localStorage;
  }
});
