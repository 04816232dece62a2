import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseCsv } from '../lib/csv.mjs';
import { overallScore, stateScore, roundTenth } from '../lib/scores.mjs';
import { buildCities, countyOf } from '../lib/cities.mjs';
import { lsadSuffix } from '../lib/geography.mjs';

test('csv: quoted commas, doubled quotes, line breaks and CRLF', () => {
  assert.deepEqual(parseCsv('a,b\r\n"x, y","say ""hi"""\n"two\nlines",\n'), [
    ['a', 'b'], ['x, y', 'say "hi"'], ['two\nlines', ''],
  ]);
  assert.throws(() => parseCsv('a\n"open'), /unterminated/);
});

test('score: mean of all six sub-scores, clamped, rounded half away from zero', () => {
  const six = { score_zoning: 7, score_land: 8, score_tax: 6, score_water: 5, score_solar: 9, score_pollution: 7.3 };
  assert.equal(overallScore(six), 7.1);
  assert.equal(overallScore({ ...six, score_land: 12 }), 7.4);  // 12 counts as 10
  assert.equal(overallScore({ ...six, score_water: null }), null);
  assert.equal(overallScore({ ...six, score_tax: '6' }), null);
  assert.equal(roundTenth(7.25), 7.3);
  assert.equal(roundTenth(-7.25), -7.3);
  assert.equal(stateScore([{ score_overall: 6 }, { score_overall: null }, { score_overall: 7 }]), 6.5);
  assert.equal(stateScore([{ score_overall: null }]), null);
});

test('county full-name endings', () => {
  assert.equal(lsadSuffix('Juneau City and Borough'), 'City and Borough');
  assert.equal(lsadSuffix('Richmond city'), 'city');
  assert.equal(lsadSuffix('Carson City'), '');
  assert.equal(lsadSuffix('District of Columbia'), '');
});

test('cities: county from the GeoNames codes, population only from one clear match', () => {
  const stateCodes = [{ fips: '48', abbr: 'TX' }, { fips: '72', abbr: 'PR' }, { fips: '66', abbr: 'GU' }];
  const states = new Map(stateCodes.map((r) => [r.abbr, r.fips]));
  assert.equal(countyOf({ country: 'US', admin1: 'TX', admin2: '453' }, states), '48453');
  assert.equal(countyOf({ country: 'US', admin1: 'TX', admin2: '' }, states), null);
  assert.equal(countyOf({ country: 'PR', admin1: '001', admin2: '7268167' }, states), '72001');
  assert.equal(countyOf({ country: 'GU', admin1: 'PI', admin2: '' }, states, new Map([['66', '66010']])), '66010');
  assert.equal(countyOf({ country: 'GU', admin1: 'PI', admin2: '' }, states), null);
  assert.equal(countyOf({ country: 'CA', admin1: '01', admin2: '001' }, states), null);

  const place = (name, lat, lng, admin2 = '453') => ({ name, lat: String(lat), lng: String(lng), country: 'US', admin1: 'TX', admin2 });
  const pop = (name, lat, lng, population) => ({ name, country: 'US', adminCode: 'TX', population, loc: { coordinates: [lng, lat] } });
  const { cities, withPopulation, skipped } = buildCities({
    stateCodes,
    countyFips: new Set(['48453', '48001']),
    geonames: [
      place('Austin', 30.26715, -97.74306),
      place('Twin', 30.1, -97.1), place('Twin', 30.5, -97.5, '001'),  // two places, one name
      place('Drift', 30.2, -97.2),                                     // its namesake lies elsewhere
      place('Lonely', 30.3, -97.3),                                    // no population record
      place('Nowhere', 30.4, -97.4, ''),                               // no county code
    ],
    populations: [pop('Austin', 30.26715, -97.74306, 931830), pop('Twin', 30.1, -97.1, 5000), pop('Drift', 31.2, -97.2, 4000)],
  });
  const byName = Object.fromEntries(cities.map((c) => [c.name + c.county_fips, c.population]));
  assert.deepEqual(byName, { Austin48453: 931830, Twin48001: null, Twin48453: null, Drift48453: null, Lonely48453: null });
  assert.equal(withPopulation, 1);
  assert.equal(skipped.noCounty, 1);
});
