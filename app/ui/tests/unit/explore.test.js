import { test } from 'node:test';
import assert from 'node:assert/strict';
import { minTableWidth, sortRows, visibleRange } from '../../src/explore/sorting.js';
import {
  DEFAULT_FILTERS, activeFilters, bestIndexes, filterRows, median, mergeFilters, slidersWithoutData, stateSummaries,
  thowRank,
} from '../../src/explore/filters.js';

const land = (r) => r.land;
const rows = [{ id: 'a', land: 300 }, { id: 'b', land: null }, { id: 'c', land: 100 }, { id: 'd' }, { id: 'e', land: 300 }];

test('sorting puts missing values last in both directions and keeps equal rows in order', () => {
  assert.deepEqual(sortRows(rows, land, false).map((r) => r.id), ['c', 'a', 'e', 'b', 'd']);
  assert.deepEqual(sortRows(rows, land, true).map((r) => r.id), ['a', 'e', 'c', 'b', 'd']);
  assert.deepEqual(rows.map((r) => r.id), ['a', 'b', 'c', 'd', 'e'], 'the input is left as it was');
  const names = [{ n: 'Zavala County' }, { n: 'Adams County' }, { n: 'Ñuble' }, { n: NaN }];
  assert.deepEqual(sortRows(names, (r) => r.n, false).map((r) => r.n), ['Adams County', 'Ñuble', 'Zavala County', NaN]);
});

test('table width and the window of rows to build', () => {
  assert.equal(minTableWidth(['24px', '34px', 'minmax(160px,1.4fr)', '1fr']), 24 + 34 + 160 + 40 + 36 + 32);
  assert.deepEqual(visibleRange(0, 440, 44, 3235), { first: 0, last: 18 });
  assert.deepEqual(visibleRange(44 * 1000, 440, 44, 3235), { first: 992, last: 1018 });
  assert.deepEqual(visibleRange(44 * 3230, 440, 44, 3235), { first: 3222, last: 3235 });
});

const counties = [
  { fips: '1', full_name: 'Travis County', state: 'TX', land_cost_per_acre: 9000, rainfall_in: 34, pop_density: 1000, score_overall: 6, thow_status: 'conditional', politics: 'Liberal', settlement: 'Urban' },
  { fips: '2', full_name: 'Loving County', state: 'TX', land_cost_per_acre: null, rainfall_in: 12, pop_density: 0.1, score_overall: null, thow_status: null, politics: 'Conservative', settlement: 'remote' },
  { fips: '3', full_name: 'Knox County', state: 'TN', land_cost_per_acre: 400, rainfall_in: 48, pop_density: 900, score_overall: 7.5, thow_status: 'prohibited', politics: 'Moderate', settlement: null },
];
const keep = (patch) => filterRows(counties, { ...mergeFilters(null), ...patch }).map((r) => r.fips);

test('filters: bounds drop rows without the figure, tiny homes count conditional as allowed', () => {
  assert.deepEqual(keep({}), ['1', '2', '3']);
  assert.deepEqual(keep({ maxLand: 0 }), ['3'], 'index 0: counties without a land cost disappear');
  assert.deepEqual(keep({ maxLand: 10 }), ['1', '2', '3'], 'index 10: they stay');
  assert.deepEqual(keep({ thow: true }), ['1']);
  assert.deepEqual(keep({ q: '  county ', state: 'TX', minRain: 30 }), ['1']);
  assert.deepEqual(keep({ minScore: 6.5 }), ['3']);
  assert.deepEqual(keep({ maxDensity: 0 }), ['2']);
  assert.deepEqual(keep({ politics: ['Liberal', 'Moderate'], settlement: ['urban'] }), ['1']);
});

test('sliders on a figure no county holds are off and leave every county in', () => {
  const bare = counties.map((r) => ({ ...r, land_cost_per_acre: null, score_overall: undefined }));
  const noData = slidersWithoutData(bare);
  assert.deepEqual([...noData].sort(), ['maxLand', 'minScore']);
  assert.equal(slidersWithoutData(counties).size, 0);
  const stored = { ...mergeFilters(null), maxLand: 0, minScore: 8, minRain: 30 };
  const active = activeFilters(stored, noData);
  assert.deepEqual(filterRows(bare, active).map((r) => r.fips), ['1', '3'], 'the rain bound still applies');
  assert.deepEqual([stored.maxLand, stored.minScore], [0, 8], 'the stored setting is kept');
});

test('the stored filter record merges over the defaults; fields of the wrong kind keep theirs', () => {
  assert.deepEqual(mergeFilters(undefined), { ...DEFAULT_FILTERS, politics: [], settlement: [] });
  const m = mergeFilters({ q: 7, maxLand: 3, maxDensity: 12, minRain: 'x', thow: true, politics: ['Liberal', 3], extra: 1 });
  assert.equal(m.q, '');
  assert.equal(m.maxLand, 3);
  assert.equal(m.maxDensity, 8);
  assert.equal(m.minRain, 0);
  assert.equal(m.thow, true);
  assert.deepEqual(m.politics, ['Liberal']);
  assert.equal('extra' in m, false);
});

test('state ranking: means, upper medians, population without zeros, verified tiny-home counts', () => {
  assert.equal(median([3, 1, 2, 4]), 3);
  assert.equal(median([null, undefined]), null);
  const [tn, tx] = stateSummaries(counties, [{ abbr: 'TN', name: 'Tennessee' }, { abbr: 'TX', name: 'Texas' }, { abbr: 'WY', name: 'Wyoming' }]);
  assert.deepEqual(tx, { abbr: 'TX', name: 'Texas', count: 2, avg: 6, land: 9000, rain: 34, population: null, thowVerified: 1 });
  assert.equal(tn.thowVerified, 1);
  assert.equal(thowRank('no_regulation'), 3);
  assert.equal(thowRank('pending'), 1);
});

test('compare highlights the best values only when they differ', () => {
  assert.deepEqual(bestIndexes([5, 7, null, 7], 'higher'), [1, 3]);
  assert.deepEqual(bestIndexes([5, 7, 2], 'lower'), [2]);
  assert.deepEqual(bestIndexes([4, 4, 4], 'higher'), []);
  assert.deepEqual(bestIndexes([4, null], 'higher'), []);
  assert.deepEqual(bestIndexes([1, 2], null), []);
});
