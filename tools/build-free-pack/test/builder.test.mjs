import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseCsv } from '../lib/csv.mjs';
import { overallScore, stateScore, roundTenth } from '../lib/scores.mjs';
import { buildCities, countyOf, placeKey } from '../lib/cities.mjs';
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

test('cities: one entry per place when GeoNames spells it two ways', () => {
  const cases = [['Saint Johnsbury', 'st johnsbury'], ['St. Marys', 'st marys'], ['Sainte Genevieve', 'ste genevieve'],
    ['Fort  Worth', 'fort worth'], ['Saintsbury', 'saintsbury']];
  for (const [name, key] of cases) assert.equal(placeKey(name), key, name);

  const place = (name, lat, lng, admin2 = '005') => ({ name, lat: String(lat), lng: String(lng), country: 'US', admin1: 'VT', admin2 });
  const pop = (name, lat, lng, population) => ({ name, country: 'US', adminCode: 'VT', population, loc: { coordinates: [lng, lat] } });
  const { cities, sameSpelling, withPopulation } = buildCities({
    stateCodes: [{ fips: '50', abbr: 'VT' }],
    countyFips: new Set(['50005', '50007']),
    geonames: [
      place('Saint Johnsbury', 44.41922, -72.01509), place('St Johnsbury', 44.42526, -72.01512),  // larger kept
      place('St Marys', 44.1, -72.1), place('St. Marys', 44.2, -72.2),                           // only one has a population
      place('Twin', 44.3, -72.3), place('Twin', 44.4, -72.4),                                    // neither has one: first kept
      place('Saint Albans', 44.8, -73.1, '007'), place('St Albans', 44.5, -72.5),                // two counties: both stay
    ],
    populations: [pop('Saint Johnsbury', 44.41922, -72.01509, 6193), pop('St Johnsbury', 44.42526, -72.01512, 7571),
      pop('St. Marys', 44.2, -72.2, 900)],
  });
  assert.deepEqual(cities.map((c) => [c.county_fips, c.name, c.population]), [
    ['50005', 'St Albans', null], ['50005', 'St Johnsbury', 7571], ['50005', 'St. Marys', 900], ['50005', 'Twin', null],
    ['50007', 'Saint Albans', null],
  ]);
  assert.equal(cities.find((c) => c.name === 'Twin').lat, 44.3);
  assert.equal(sameSpelling, 3);
  assert.equal(withPopulation, 2);
});
