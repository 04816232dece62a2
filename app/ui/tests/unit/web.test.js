import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  hazardsCount, normalizeCounty, webCountyCategories, webCountyMetrics, webGetCounty, webGetState, webSearch,
} from '../../src/data/web.js';

const states = [
  { abbr: 'TX', name: 'Texas' },
  { abbr: 'TN', name: 'Tennessee' },
  { abbr: 'WV', name: 'West Virginia' },
];
const counties = {
  '48001': { name: 'Txland', full_name: 'Txland County, TX', state: 'TX', score_overall: 6.5, hazards: 'flood, , fire', lean: 'R+23', age_median: 0, thow_status: 'sometimes' },
  '48003': { name: 'Andrews', full_name: 'Andrews County, TX', state: 'TX', score_overall: 7.1, hazards: ' Minimal ', min_sq_ft: 400 },
  '48005': { name: 'Angelina', full_name: 'Angelina County, TX', state: 'TX', hazards: '', lean: 'D+4.5', politics: 'Custom' },
  '47001': { name: 'Anderson', full_name: 'Anderson County, TN', state: 'TN', score_overall: 5, population: 'n/a' },
};
const samples = { states, counties, zoning: {} };

test('sample rows are normalised', () => {
  const r = normalizeCounty('48001', counties['48001']);
  assert.equal(r.fips, '48001');
  assert.equal(r.age_median, null);
  assert.equal(r.thow_status, 'conditional');
  assert.equal(r.politics, 'Conservative');
  assert.equal(r.pfas_sites, null);
  assert.equal(r.rucc, null);
  assert.equal(normalizeCounty('48005', counties['48005']).politics, 'Custom');
  assert.equal(normalizeCounty('47001', counties['47001']).politics, null);
});

test('hazard counts', () => {
  for (const [text, want] of [[null, null], ['', null], ['  ', null], ['MINIMAL', 0], ['flood', 1], ['flood, , fire,', 2]]) {
    assert.equal(hazardsCount(text), want, String(text));
  }
});

test('metrics take finite numbers only, with min and max over them', () => {
  const m = webCountyMetrics(counties, 'score_overall');
  assert.deepEqual(m, { metric: 'score_overall', values: { '48001': 6.5, '48003': 7.1, '48005': null, '47001': 5 }, min: 5, max: 7.1 });
  const hz = webCountyMetrics(counties, 'hazards_count');
  assert.deepEqual(hz.values, { '48001': 2, '48003': 0, '48005': null, '47001': null });
  const none = webCountyMetrics(counties, 'population');
  assert.equal(none.min, null);
  assert.equal(none.max, null);
});

test('categories read lean for politics and texts otherwise', () => {
  assert.deepEqual(webCountyCategories(counties, 'politics').values, { '48001': 'R+23', '48003': null, '48005': 'D+4.5', '47001': null });
  assert.deepEqual(webCountyCategories(counties, 'min_sq_ft').values, { '48001': null, '48003': '400', '48005': null, '47001': null });
});

test('a county without sample rules gets six rules made from its row, and its rank in the state', () => {
  const c = webGetCounty(samples, '48001');
  assert.equal(c.rank, 2);
  assert.deepEqual(c.zoning.map((z) => [z.topic, z.status, z.confidence]), [
    ['thow', 'conditional', 0.4],
    ['composting_toilet', 'unknown', null],
    ['min_sq_ft', 'unknown', null],
    ['rainwater', 'unknown', null],
    ['offgrid_power', 'unknown', null],
    ['camping_own_land', 'unknown', null],
  ]);
  assert.equal(c.zoning[0].summary, 'Allowed in some unincorporated areas; conditions vary by zone.');
  assert.equal(c.zoning[0].jurisdiction, 'county:48001');
  const a = webGetCounty(samples, '48003');
  assert.equal(a.rank, 1);
  assert.deepEqual([a.zoning[2].status, a.zoning[2].value_num], ['conditional', 400]);
  assert.equal(webGetCounty(samples, '48005').rank, null);
  assert.deepEqual(webGetCounty(samples, '48005').cities, []);
  assert.throws(() => webGetCounty(samples, '99999'), { message: 'County 99999 is not in this pack' });
});

test('sample zoning rules come county first, then state', () => {
  const zoning = { 'county:48001': [{ topic: 'a' }], 'state:TX': [{ topic: 'b' }] };
  const c = webGetCounty({ ...samples, zoning }, '48001');
  assert.deepEqual(c.zoning.map((z) => z.topic), ['a', 'b']);
  assert.deepEqual(webGetState({ ...samples, zoning }, 'TX').zoning.map((z) => z.topic), ['b']);
});

test('a state lists its counties best score first, missing scores last', () => {
  const s = webGetState(samples, 'TX');
  assert.equal(s.name, 'Texas');
  assert.deepEqual(s.counties.map((c) => c.fips), ['48003', '48001', '48005']);
  assert.equal(s.counties[0].lean, null);
  assert.deepEqual(s.zoning.map((z) => [z.topic, z.status]), [['thow', 'unknown'], ['composting_toilet', 'unknown'], ['min_sq_ft', 'unknown']]);
  assert.throws(() => webGetState(samples, 'ZZ'), { message: 'State ZZ is not in this pack' });
});

test('search ranks an abbreviation match first, then names, then counties', () => {
  const hits = webSearch(samples, '  TX ');
  assert.deepEqual(hits.map((x) => [x.kind, x.id]), [['state', 'TX'], ['county', '48001'], ['county', '48003'], ['county', '48005']]);
  assert.deepEqual(hits[1], { kind: 'county', id: '48001', label: 'Txland County, TX', sub: 'Texas' });
  assert.deepEqual(webSearch(samples, 'an').map((x) => x.id), ['47001', '48003', '48005', '48001']);
  assert.deepEqual(webSearch(samples, 'virginia').map((x) => x.id), ['WV']);
  assert.deepEqual(webSearch(samples, '   '), []);
  const many = Object.fromEntries(Array.from({ length: 40 }, (_, i) => [`480${i}`, { name: `Ab${i}`, full_name: `Ab${i}`, state: 'TX' }]));
  assert.equal(webSearch({ states, counties: many }, 'ab').length, 30);
});
