import { test } from 'node:test';
import assert from 'node:assert/strict';
import { articleName, countyLinks, slug, wikiTitle } from '../../src/county/links.js';
import { COMPARE_KEY, addToCompare, readCompare, removeFromCompare, writeCompare } from '../../src/county/compare.js';
import {
  climateSourceLine, disasterSummary, leanPosition, mergeZoning, partyShares, shareText, temperatureSpan, topCities,
} from '../../src/county/profile-data.js';
import { httpAddress } from '../../src/data/shell.js';
import { bus } from '../../src/kit/bus.js';

test('article names: the four special places, Virginia independent cities, borough and municipio endings', () => {
  for (const [county, want] of [
    [{ fips: '51760', state: 'VA', full_name: 'Richmond city' }, 'Richmond'],
    [{ fips: '51159', state: 'VA', full_name: 'Richmond County' }, null],
    [{ fips: '29510', state: 'MO', full_name: 'St. Louis city' }, 'St. Louis'],
    [{ fips: '02110', state: 'AK', full_name: 'Juneau City and Borough' }, 'Juneau'],
    [{ fips: '02020', state: 'AK', full_name: 'Anchorage Municipality' }, 'Anchorage'],
    [{ fips: '72127', state: 'PR', full_name: 'San Juan Municipio' }, 'San Juan'],
    [{ fips: '48453', state: 'TX', full_name: 'Travis County' }, null],
  ]) assert.equal(articleName(county), want, county.full_name);
});

test('slugs and encyclopedia titles', () => {
  assert.equal(slug("Doña Ana County"), 'dona-ana-county');
  assert.equal(slug("Prince George's County"), 'prince-georges-county');
  assert.equal(slug('St. Mary’s  County!'), 'st-marys-county');
  assert.equal(wikiTitle("Prince George's County, Maryland"), 'Prince_George%27s_County,_Maryland');
  assert.equal(wikiTitle('Doña Ana County, New Mexico'), 'Do%C3%B1a_Ana_County,_New_Mexico');
  assert.equal(wikiTitle('A&B #1?'), 'A%26B_%231%3F');
});

test('county links in order, with the stays only when the county has a position', () => {
  const travis = { fips: '48453', state: 'TX', full_name: 'Travis County', lat: 30.33470, lng: -97.78190 };
  assert.deepEqual(countyLinks(travis, 'Texas'), [
    { id: 'wikipedia', label: 'Wikipedia', url: 'https://en.wikipedia.org/wiki/Travis_County,_Texas' },
    { id: 'zillow', label: 'Zillow', url: 'https://www.zillow.com/travis-county-tx/' },
    { id: 'landwatch', label: 'LandWatch', url: 'https://www.landwatch.com/texas-land-for-sale/travis-county' },
    { id: 'hipcamp', label: 'Hipcamp', url: 'https://www.hipcamp.com/en-US/search?lat=30.3347&lng=-97.7819' },
    { id: 'harvesthosts', label: 'Harvest Hosts', url: 'https://www.harvesthosts.com/discover?latitude=30.3347&longitude=-97.7819' },
    { id: 'boondockers', label: 'Boondockers Welcome', url: 'https://www.boondockerswelcome.com/searchhosts/' },
  ]);
  const dc = countyLinks({ fips: '11001', state: 'DC', full_name: 'District of Columbia' }, 'District of Columbia');
  assert.deepEqual(dc.map((l) => l.id), ['wikipedia', 'zillow', 'landwatch', 'boondockers']);
  assert.equal(dc[0].url, 'https://en.wikipedia.org/wiki/Washington,_D.C.');
  assert.equal(dc[2].url, 'https://www.landwatch.com/district-of-columbia-land-for-sale');
  assert.equal(countyLinks({ fips: '51760', state: 'VA', full_name: 'Richmond city' }, 'Virginia')[1].url,
    'https://www.zillow.com/richmond-va/');
  assert.deepEqual(countyLinks({ fips: '48453', state: 'TX', full_name: 'Travis County' }, ''), []);
  assert.deepEqual(countyLinks({ fips: '48453', state: 'TX' }, 'Texas'), []);
});

test('only absolute http and https addresses reach the opener', () => {
  for (const [text, want] of [
    ['https://library.municode.com/tx/travis', 'https://library.municode.com/tx/travis'],
    ['  HTTP://Example.org/a b ', 'http://example.org/a%20b'],
    ['javascript:alert(1)', null], ['JavaScript://%0aalert(1)', null], ['file:///etc/passwd', null],
    ['www.example.org', null], ['/local/path', null], ['mailto:a@b.c', null], ['https://', null], [null, null], [42, null],
  ]) assert.equal(httpAddress(text), want, String(text));
});

test('compare list: at most four, newest last, re-adding moves to the end, every change emits "compare"', () => {
  const saved = new Map();
  globalThis.localStorage = { getItem: (k) => saved.get(k) ?? null, setItem: (k, v) => saved.set(k, String(v)) };
  const seen = [];
  const off = bus.on('compare', (list) => seen.push(list.join(',')));
  try {
    assert.deepEqual(readCompare(), []);
    saved.set(COMPARE_KEY, 'not json');
    assert.deepEqual(readCompare(), []);
    for (const c of ['a', 'b', 'c', 'd', 'e']) addToCompare(c);
    assert.deepEqual(readCompare(), ['b', 'c', 'd', 'e']);
    addToCompare('c');
    assert.deepEqual(readCompare(), ['b', 'd', 'e', 'c']);
    removeFromCompare('d');
    writeCompare(['1', '2', '3', '4', '5', '6']);
    assert.deepEqual(JSON.parse(saved.get(COMPARE_KEY)), ['1', '2', '3', '4']);
    assert.deepEqual(seen, ['a', 'a,b', 'a,b,c', 'a,b,c,d', 'b,c,d,e', 'b,d,e,c', 'b,e,c', '1,2,3,4']);
  } finally {
    off();
    delete globalThis.localStorage;
  }
});

const rule = (jurisdiction, topic, status) => ({ jurisdiction, topic, status });

test('zoning merge: verified county rule first, else verified state rule, else whichever exists', () => {
  const merged = mergeZoning([
    rule('county:1', 'well_drilling', 'allowed'),
    rule('county:1', 'thow', 'allowed'), rule('state:TX', 'thow', 'prohibited'),
    rule('county:1', 'composting_toilet', 'unknown'), rule('state:TX', 'composting_toilet', 'sometimes'),
    rule('county:1', 'rainwater', null), rule('state:TX', 'rainwater', 'pending'),
    rule('state:TX', 'septic', null),
  ]);
  assert.deepEqual(merged.map((r) => `${r.topic}:${r.jurisdiction}`), [
    'thow:county:1', 'composting_toilet:state:TX', 'septic:state:TX', 'rainwater:county:1', 'well_drilling:county:1',
  ]);
  assert.deepEqual(mergeZoning(null), []);
});

test('party shares and the lean dot', () => {
  assert.deepEqual(partyShares({ elections: [{ year: 2016, rep: 0.4 }, { year: 2020, rep: 0.62 }] }), { r: 62, d: 38, year: 2020 });
  assert.deepEqual(partyShares({ elections: [], pres_rep_pct: 55.5, pres_dem_pct: 42, pres_year: 2024 }), { r: 55.5, d: 42, year: 2024 });
  assert.equal(partyShares({ elections: [{ year: 2020, dem: 0.5 }] }), null);
  assert.equal(leanPosition('R+50'), 95);
  assert.equal(leanPosition('d + 10'), 38);
  assert.equal(leanPosition(null, 'Liberal'), 18);
  assert.equal(leanPosition('Even'), 50);
  assert.equal(leanPosition('toss-up'), null);
});

test('disasters, shares, temperatures and cities', () => {
  assert.deepEqual(disasterSummary({ disasters: [{ kind: 'Flood', year: 2021, count: 3 }, { kind: 'Fire', year: 2019 }] }),
    { total: 4, entries: [{ kind: 'Flood', when: '2021 ×3' }, { kind: 'Fire', when: '2019' }] });
  assert.equal(disasterSummary({ disasters_10y: 9, disasters: [{ kind: 'Storm', year: 2020, count: 1 }] }).total, 9);
  assert.equal(disasterSummary({ disasters: [] }), null);
  assert.deepEqual([4.25, 9.96, 10, 62.4].map(shareText), ['4.3%', '10%', '10%', '62%']);
  assert.deepEqual(temperatureSpan(-30, 120), { left: 0, width: 100, lowAt: 0, highAt: 100 });
  assert.equal(temperatureSpan(null, 90), null);
  const many = Array.from({ length: 14 }, (_, i) => ({ name: `c${i}`, population: i === 3 ? null : i }));
  const top = topCities(many);
  assert.equal(top.length, 12);
  assert.equal(top[0].name, 'c13');
  assert.ok(top.every((c) => c.name !== 'c3'), 'a city without a population comes last');
});

test('the climate line names the publisher and the years of the county\'s own area from the pack\'s sources', () => {
  const sources = [
    { id: 'census', publisher: 'U.S. Census Bureau', version: '2020', covers: 'counties.population' },
    {
      id: 'noaa', publisher: 'NOAA NCEI', covers: 'counties.rainfall_in,counties.temp_mean_f',
      version: 'County annual series, long-term means: 1901-2000 (lower 48 states and DC), 1925-2000 (Alaska), 1991-2020 (Hawaii)',
    },
    { id: 'power', publisher: 'NASA POWER', version: '2001–2020', covers: 'counties.temp_min_f' },
  ];
  const cases = [
    [{ state: 'VT', rainfall_in: 40 }, 'Vermont', 'NOAA NCEI · 1901–2000 averages'],
    [{ state: 'AK', temp_mean_f: 20 }, 'Alaska', 'NOAA NCEI · 1925–2000 averages'],
    [{ state: 'HI', rainfall_in: 60 }, 'Hawaii', 'NOAA NCEI · 1991–2020 averages'],
    // An area the source gives no period for gets the publisher alone.
    [{ state: 'PR', rainfall_in: 60 }, 'Puerto Rico', 'NOAA NCEI'],
    // A county that names its own climate source.
    [{ state: 'TX', temp_min_f: 30, climate_source: 'power' }, 'Texas', 'NASA POWER · 2001–2020 averages'],
    // No climate figure, or no source for one: no line.
    [{ state: 'VT', population: 10 }, 'Vermont', null],
  ];
  for (const [county, name, line] of cases) assert.equal(climateSourceLine(sources, county, name), line, name);
  assert.equal(climateSourceLine([sources[0]], { state: 'VT', rainfall_in: 40 }, 'Vermont'), null);
  assert.equal(climateSourceLine(null, { state: 'VT', rainfall_in: 40 }, 'Vermont'), null);
});
