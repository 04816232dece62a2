import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  scoreCounty, bestCounties, searchArea, crimePercentiles, landForSaleLinks, leanNumber, closeness,
  placeSuggestions, PlaceSearch, photonUrl, photonHits, countyFor,
  surveyAnswers, setGroup, setMode, finishInputs, applyCredit, homeOffer, homeSuggestion, parseAmount, cleanName, shares,
  shownSteps, answered, setAnswer, stepById, wishesOf, animalChoices, skipAnswer, foodNote, textOf,
} from '../../src/sim/survey/index.js';
import { startSimFakes } from '../../../../tools/sim-fakes/server.mjs';

// Ten counties: three strong ones in Vermont, one without a centre (a
// Connecticut planning region), one with no figures at all.
const VT = { temp_mean_f: 45, freeze_months: 5, rainfall_in: 44, rucc: 8, pop_density: 8, lean: 'D+30' };
const ROWS = [
  { fips: '50001', state: 'VT', name: 'Addison County', short_name: 'Addison', lat: 44.03, lng: -73.14, population: 37000, land_cost_per_acre: 5000, ...VT },
  { fips: '50005', state: 'VT', name: 'Caledonia County', short_name: 'Caledonia', lat: 44.46, lng: -72.1, population: 30000, land_cost_per_acre: 3000, ...VT },
  { fips: '50009', state: 'VT', name: 'Essex County', short_name: 'Essex', lat: 44.72, lng: -71.73, population: 6000, land_cost_per_acre: 2000, ...VT },
  { fips: '42117', state: 'PA', name: 'Tioga County', short_name: 'Tioga', lat: 41.77, lng: -77.25, population: 41000, land_cost_per_acre: 6000, ...VT, temp_mean_f: 47 },
  { fips: '09110', state: 'CT', name: 'Capitol Planning Region', short_name: 'Capitol', lat: null, lng: null, population: 976248, pop_density: 950, rucc: 1 },
  { fips: '48453', state: 'TX', name: 'Travis County', short_name: 'Travis', lat: 30.34, lng: -97.78, population: 1290188, temp_mean_f: 67.1, rainfall_in: 32.7, rucc: 1, pop_density: 1297, lean: 'D+45.1', land_cost_per_acre: 40000 },
  { fips: '48209', state: 'TX', name: 'Hays County', short_name: 'Hays', lat: 30.06, lng: -98.03, population: 241000, temp_mean_f: 67, rainfall_in: 34, rucc: 1, pop_density: 356, lean: 'R+2' },
  { fips: '20001', state: 'KS', name: 'Allen County', short_name: 'Allen', lat: 37.88, lng: -95.3 },
  { fips: '47155', state: 'TN', name: 'Sevier County', short_name: 'Sevier', lat: 35.79, lng: -83.52, population: 98000, temp_mean_f: 57, rainfall_in: 55, rucc: 3, pop_density: 165, lean: 'R+60' },
  { fips: '37021', state: 'NC', name: 'Buncombe County', short_name: 'Buncombe', lat: 35.61, lng: -82.53, population: 270000, temp_mean_f: 55, rainfall_in: 47, rucc: 2, pop_density: 410, lean: 'Even' },
];
const WISH = { seasons: 'four', rain: 'green', town: 'remote', neighbors: 'none', savings: 50000, monthly: 1000, acres: 5 };

test('matching: two per state for the whole country or one region, all three for a broad scope or a state', () => {
  const fips = (list) => list.map((x) => x.county.fips);
  const us = bestCounties(ROWS, { ...WISH, area: searchArea({ scope: 'us' }) });
  assert.equal(us.filter((x) => x.county.state === 'VT').length, 2);
  assert.equal(us.length, 3);
  // Cheaper land first on equal scores.
  assert.deepEqual(fips(us).slice(0, 2), ['50009', '50005']);
  assert.deepEqual(fips(bestCounties(ROWS, { ...WISH, area: searchArea({ scope: 'east' }) })), ['50009', '50005', '50001']);
  assert.equal(bestCounties(ROWS, { ...WISH, area: searchArea({ region: 'northeast' }) }).filter((x) => x.county.state === 'VT').length, 2);
  assert.equal(bestCounties(ROWS, { ...WISH, area: searchArea({ inState: 'VT' }) }).length, 3);
  // A county without a centre is scored with its state.
  const ct = bestCounties(ROWS, { ...WISH, area: searchArea({ inState: 'CT' }) });
  assert.deepEqual(fips(ct), ['09110']);
  assert.ok(Number.isInteger(ct[0].score));
  assert.deepEqual(searchArea({ scope: 'west', region: null }).perState, null);
  assert.equal(searchArea({ inState: 'TX' }).label, 'Texas');
});

test('scores: unknowns are 0.5, "Even" is 0, no wish gives 50, and nothing is NaN', () => {
  const blank = ROWS.find((r) => r.fips === '20001');
  const all = { ...WISH, landscape: 'mountains', hazards: ['fire', 'flood'], grid: 'hybrid', sun: 'important', rules: 'free', growing: 'long', safety: 'top', politics: 'left', snow: 'love' };
  // Unknown climate, landscape and hazards each score 0.5; free rules with
  // unknown statuses and no building code 0.5 x 0.8 + 0.2 x 0.8.
  const r = scoreCounty(blank, { ...all, grid: 'off', rules: undefined });
  assert.equal(r.score, 50);
  for (const row of ROWS) {
    const s = scoreCounty(row, all);
    assert.ok(Number.isInteger(s.score) && s.score >= 0 && s.score <= 100, row.fips);
  }
  assert.deepEqual(scoreCounty(blank, {}), { score: 50, reasons: [], caution: null });
  assert.equal(leanNumber('Even'), 0);
  assert.equal(leanNumber('D+45.1'), -45.1);
  assert.equal(leanNumber('R+12'), 12);
  assert.equal(leanNumber('toss-up'), null);
  // Even counts as 0 (outside 12-80), not as unknown.
  assert.equal(scoreCounty(ROWS[9], { politics: 'right' }).score, Math.round(100 * closeness(0, 12, 80, 18)));
  assert.equal(scoreCounty(ROWS[9], { politics: 'right' }).score, 33);
  // No money at all: land that costs anything scores 0, not NaN.
  assert.equal(scoreCounty(ROWS[0], { savings: 0, monthly: 0, acres: 1 }).score, 0);
  // Hazards: one of two present scores half; the landscape mismatch 0.15.
  assert.equal(scoreCounty({ hazards: 'Fire, Severe Storm' }, { hazards: ['fire', 'flood'] }).score, 50);
  assert.equal(scoreCounty({ terrain: 'Plains' }, { landscape: 'mountains' }).score, 15);
  assert.equal(scoreCounty({ terrain: 'Mountain valleys' }, { landscape: 'mountains' }).score, 100);
});

test('reasons and caution', () => {
  const r = scoreCounty(ROWS[5], { ...WISH, neighbors: undefined, town: 'city', politics: 'left' });
  assert.ok(r.reasons.length <= 4 && r.reasons.includes('Near a city'));
  assert.equal(r.caution, 'Land costs more than your budget');
});

test('crime percentiles rank crime_violent; ties share a rank', () => {
  const p = crimePercentiles([{ fips: 'a', crime_violent: 100 }, { fips: 'b', crime_violent: 300 }, { fips: 'c', crime_violent: 300 }, { fips: 'd', crime_violent: 50 }, { fips: 'e', crime_violent: null }]);
  assert.deepEqual([...p.entries()].sort(), [['a', 100 / 3], ['b', 250 / 3], ['c', 250 / 3], ['d', 0]]);
  assert.equal(scoreCounty({ crime_violent_pctile: 25 }, { safety: 'top' }).score, 75);
});

test('land for sale links are built from the county and URL-encoded', () => {
  const sites = { landwatch: 'https://lw.example', zillow: 'https://z.example' };
  assert.deepEqual(landForSaleLinks(ROWS[5], 30000, sites), [
    { label: 'LandWatch', url: 'https://lw.example/texas-land-for-sale/travis-county/price-under-49999' },
    { label: 'Zillow', url: 'https://z.example/travis-county-tx/land/' },
  ]);
  assert.equal(landForSaleLinks({ name: 'Doña Ana County', state: 'NM' }, 90000, sites)[0].url, 'https://lw.example/new-mexico-land-for-sale/dona-ana-county');
  assert.equal(landForSaleLinks({ name: 'X/../../evil?q', state: 'NM' }, 90000, sites)[1].url, 'https://z.example/x-evil-q-nm/land/');
  assert.deepEqual(landForSaleLinks({ name: 'Nowhere', state: 'ZZ' }, 1, sites), []);
});

test('place suggestions: regions, states and counties, Travis County first', () => {
  const travis = placeSuggestions('Travis, TX', ROWS, 'area');
  assert.equal(travis[0].label, 'Travis County, TX');
  assert.equal(travis[0].county, '48453');
  assert.deepEqual(placeSuggestions('Texas', ROWS, 'area').map((x) => x.tag), ['State']);
  assert.equal(placeSuggestions('new eng', ROWS, 'area')[0].label, 'Anywhere in the Northeast');
  assert.deepEqual(placeSuggestions('T', ROWS, 'area'), []);
  // The address step offers counties only, two at most.
  assert.ok(placeSuggestions('co', ROWS, 'address').every((x) => x.kind === 'county'));
  // Every word must begin a word of the name; a state at the end restricts it.
  assert.deepEqual(placeSuggestions('ess cou', ROWS, 'area').map((x) => x.county), ['50009']);
  assert.deepEqual(placeSuggestions('Tioga VT', ROWS, 'area'), []);
  const url = new URL(photonUrl('https://p.example', 'Austin & co', 'area'));
  assert.equal(url.pathname, '/api/');
  assert.equal(url.searchParams.get('q'), 'Austin & co');
  assert.deepEqual(url.searchParams.getAll('osm_tag'), ['place:city', 'place:town', 'place:village', 'place:hamlet', 'place:suburb']);
  assert.equal(url.searchParams.get('bbox'), '-179.9,17.5,-64.5,71.6');
});

test('a point finds its county by name, else by the nearest centre', () => {
  assert.equal(countyFor({ lat: 30, lon: -97, county: 'Travis County', state: 'Texas' }, ROWS).fips, '48453');
  assert.equal(countyFor({ lat: 35.6, lon: -82.6 }, ROWS).fips, '37021');
  const hits = photonHits({ features: [{ geometry: { coordinates: [-97.74, 30.27] }, properties: { name: '<b>Austin</b>', countrycode: 'US', osm_value: 'city', state: 'Texas', county: 'Travis County' } }, { geometry: { coordinates: [2, 48] }, properties: { name: 'Paris', countrycode: 'FR' } }] }, ROWS);
  assert.equal(hits.length, 1);
  assert.equal(hits[0].label, '<b>Austin</b>, TX');
  assert.equal(hits[0].tag, 'Town');
});

test('place search against the loopback fakes: "12 Main St" reaches the address geocoder; answers are cached, older requests cancelled', async () => {
  const fakes = await startSimFakes();
  try {
    const search = new PlaceSearch({ fetch, base: async () => fakes.services.photon, counties: async () => ROWS });
    const hits = await search.search('12 Main St', 'address');
    assert.ok(fakes.requests.some((r) => r.path === '/photon/api/geocode' && r.query === '?address=12%20Main%20St'));
    assert.ok(fakes.requests.some((r) => r.path === '/photon/api/'));
    assert.equal(hits[0].tag, 'Address');
    // Both geocoders found the same point: it is listed once.
    assert.equal(hits.length, 1);
    assert.equal(hits[0].county, '47155');
    assert.deepEqual(hits[0].pin, { lat: 35.8702, lon: -83.5601 });
    const asked = fakes.requests.length;
    assert.deepEqual(await search.search('12 main st', 'address'), hits);
    assert.equal(fakes.requests.length, asked);
    // Towns only for the area step, and none outside the United States.
    const towns = await search.search('Austin', 'area');
    assert.deepEqual(towns.map((x) => [x.label, x.county]), [['Austin, TX', '48453']]);
    const first = search.search('Ashev', 'area');
    const second = search.search('Ashevi', 'area');
    assert.equal(await first, null);
    assert.equal((await second)[0].county, '37021');
    // An off service asks nothing.
    const off = new PlaceSearch({ fetch: () => { throw new Error('asked'); }, base: async () => '' });
    assert.deepEqual(await off.search('Austin', 'area'), []);
    // A failed search is not cached.
    fakes.fail('photon', 503);
    assert.deepEqual(await search.search('Sevierville', 'area'), []);
    fakes.fail('photon', null);
    assert.equal((await search.search('Sevierville', 'area'))[0].county, '47155');
  } finally {
    await fakes.close();
  }
});

test('homes offered: a household of five, of three, of two', () => {
  const five = { adults: 3, kids: 2 };
  assert.deepEqual(homeOffer(five), ['barnhouse', 'barndo', 'roundhouse', 'family']);
  assert.equal(homeSuggestion(five), 'family');
  assert.deepEqual(homeOffer({ adults: 2, kids: 1 }), ['shell', 'cabin', 'modular', 'family']);
  assert.equal(homeSuggestion({ adults: 2, kids: 1 }), 'cabin');
  assert.deepEqual(homeOffer({ adults: 2, kids: 0 }), ['shell', 'cabin', 'modular', 'roundhouse']);
  assert.equal(homeSuggestion({ adults: 1, kids: 0 }), 'shell');
  const a = surveyAnswers({});
  Object.assign(a, { adults: 3, kids: 2 });
  const opts = textOf(stepById('home').options, a).map((x) => x.value);
  assert.deepEqual(opts, ['barnhouse', 'barndo', 'roundhouse', 'family', 'unsure']);
  setAnswer(a, 'home', 'unsure');
  assert.equal(finishInputs({ ...a, where: 'best' }, {}).home, 'family');
});

test('a group of four adults, one kid and $25,001 becomes two families', () => {
  const a = surveyAnswers({ adults: 2 });
  setGroup(a, true);
  assert.equal(a.adults, 4);
  Object.assign(a, { kids: 1, savings: 25001, monthly: 1001, where: 'best', acres: null });
  let n = 0;
  const out = finishInputs(a, {}, { makeId: () => `f${n++}`, place: { id: '50009', name: 'Essex County', state: 'VT' } });
  assert.equal(out.household, 'village');
  assert.deepEqual(out.families, [
    { id: 'f0', name: 'Family 1', adults: 2, kids: 1, savings: 12501, monthly: 501 },
    { id: 'f1', name: 'Family 2', adults: 2, kids: 0, savings: 12500, monthly: 500 },
  ]);
  assert.equal(out.money, 'clan');
  assert.equal(out.acres, 5);
  assert.deepEqual(out.place, { id: '50009', name: 'Essex County', state: 'VT' });
  // At most one family per adult.
  const saved = { families: [{ id: 'a', name: 'A' }, { id: 'b', name: 'B' }, { id: 'c', name: '' }] };
  const two = finishInputs({ ...a, adults: 2 }, saved);
  assert.deepEqual(two.families.map((f) => [f.id, f.adults]), [['a', 1], ['b', 1]]);
  assert.deepEqual(shares(7, 3), [3, 2, 2]);
});

test('finishing: households, the found land, an upgrade, the name', () => {
  const base = surveyAnswers({});
  const fin = (patch, saved = {}) => finishInputs({ ...base, where: 'best', ...patch }, saved);
  assert.equal(fin({ adults: 1, kids: 0 }).household, 'single');
  assert.equal(fin({ adults: 2, kids: 0 }).household, 'couple');
  assert.equal(fin({ adults: 3, kids: 0 }).household, 'family');
  assert.equal(fin({ adults: 1, kids: 2 }).household, 'family');
  const land = fin({ where: 'have', found: { county: '47155', pin: { lat: 35.87, lon: -83.56 }, parcel: null } });
  assert.deepEqual([land.haveLand, land.pin, land.look, land.acres, land.finance.land], [true, { lat: 35.87, lon: -83.56 }, 'real', undefined, undefined]);
  const retro = finishInputs({ ...setMode(surveyAnswers({}), 'retrofit'), who: ' Ana<script> ' }, { pin: { lat: 1, lon: 2 }, parcel: {} });
  assert.equal(retro.pin, undefined);
  assert.equal(retro.parcel, undefined);
  assert.deepEqual(retro.want, ['power', 'water', 'garden']);
  assert.equal(retro.retro.sqft, 1400);
  assert.equal(retro.who, 'Anascript');
  assert.equal(finishInputs({ ...base, who: '' }, { who: 'Old' }).who, undefined);
  assert.equal(cleanName("Zoë O'Neil-Smith Jr.!"), "Zoë O'Neil-Smith Jr.");
  assert.equal(parseAmount('$25,001.6'), 25002);
  assert.equal(parseAmount('-5'), 5);
  assert.equal(parseAmount('99999999999'), 1e9);
  assert.equal(parseAmount('abc'), null);
  const picked = fin({ pick: { reasons: ['Four real seasons'] }, credit: 'fair', build: 'diy', home: 'cabin', grid: null });
  assert.deepEqual([picked.why, picked.credit, picked.grid, picked.home, picked.pro.power], [['Four real seasons'], 'fair', 'off', 'cabin', false]);
});

test('applyCredit: who builds, and the loans of each credit range', () => {
  const cases = [
    // credit, build, inputs → land loan, home loan, solar loan, pros
    ['excellent', 'mix', { home: 'cabin' }, ['land-loan', 8, 30], ['home-loan', 7.25, 10], 8, ['power', 'kitchen']],
    ['good', 'pro', { home: 'shell' }, ['land-loan', 9, 30], ['rv-loan', 9, 10], 12.4, ['home', 'toilet', 'water', 'power', 'kitchen', 'sleep', 'garden', 'income', 'other']],
    ['fair', 'diy', { home: 'modular' }, ['owner-finance', 9, 20], ['home-loan', 7.9, 3.5], 20, []],
    ['poor', 'mix', { home: 'shell' }, ['owner-finance', 9, 30], null, null, ['power', 'kitchen']],
    ['poor', 'mix', { home: 'family', haveLand: true }, null, ['home-loan', 8.5, 10], null, ['power', 'kitchen']],
    ['nonsense', undefined, {}, ['land-loan', 9, 30], ['rv-loan', 9, 10], 12.4, ['power', 'kitchen']],
  ];
  for (const [credit, build, inputs, land, home, solar, pros] of cases) {
    const out = applyCredit(inputs, credit, build);
    const loan = (f) => (f ? [f.loan, f.rate, f.downPct] : null);
    assert.deepEqual(loan(out.finance.land), land, credit);
    assert.deepEqual(loan(out.finance.home), home, credit);
    assert.equal(out.finance.power?.rate ?? null, solar, credit);
    assert.deepEqual(Object.keys(out.pro).filter((k) => out.pro[k]), pros, credit);
  }
  assert.equal(applyCredit({ home: 'cabin' }).finance.home.years, 30);
  assert.equal(applyCredit({}).finance.power.years, 7);
});

test('the steps shown follow the answers; Continue needs an answer', () => {
  const a = surveyAnswers({});
  const ids = () => shownSteps(a, { counties: true }).map((s) => s.id);
  assert.deepEqual(ids().slice(0, 7), ['hello', 'mode', 'people', 'cash', 'monthly', 'power', 'where']);
  assert.equal(textOf(stepById('where').options, a, {}).some((x) => x.value === 'best'), false);
  setAnswer(a, 'where', 'best');
  assert.ok(ids().includes('scope') && ids().includes('results') && !ids().includes('region'));
  setAnswer(a, 'scope', 'east');
  assert.ok(ids().includes('region'));
  setAnswer(a, 'spot.seasons', 'cold');
  assert.ok(!ids().includes('snow'));
  assert.equal(answered(stepById('results'), a), false);
  a.pick = { county: { fips: '1' } };
  assert.equal(answered(stepById('results'), a), true);
  setAnswer(a, 'where', 'have');
  assert.deepEqual([a.scope, a.pick], [null, null]);
  assert.ok(ids().includes('address') && !ids().includes('acres') && !ids().includes('results'));
  assert.equal(answered(stepById('address'), a), false);
  setGroup(a, true);
  setAnswer(a, 'where', 'area');
  assert.ok(!ids().includes('acres') && !ids().includes('seasons'));
  a.inState = 'VT';
  assert.ok(ids().includes('seasons'));
  setAnswer(a, 'mode', 'retrofit');
  assert.equal(a.inState, null);
  assert.deepEqual(ids().filter((x) => x.startsWith('r-')), ['r-where', 'r-own', 'r-home', 'r-sqft', 'r-roof', 'r-roofage', 'r-facing', 'r-heat', 'r-water', 'r-bill', 'r-goal', 'r-want']);
  setAnswer(a, 'retro.own', 'rent');
  assert.ok(!ids().includes('r-roof'));
  assert.deepEqual(textOf(stepById('r-want').options, a).map((x) => x.label), ['A power station', 'Rain tanks', 'A garden']);
  a.want = [];
  assert.equal(answered(stepById('r-want'), a), false);
  assert.equal(textOf(stepById('ready').button, a), 'Make my upgrade plan');
  assert.deepEqual(wishesOf({ ...a, spot: { rain: 'dry' } }).rain, 'dry');
});

test('animals come from the catalogue; skipping a page clears only its picks; food notes', () => {
  const catalog = [{ id: 'coop', builder: 'coop' }, { id: 'old-goats', builder: 'goats', retired: 'gone' }, { id: 'goats2', builder: 'goats' }, { id: 'hive', builder: 'beehive' }];
  const choices = animalChoices(catalog);
  assert.deepEqual(choices.map((x) => [x.id, x.page]), [['coop', 1], ['goats2', 1], ['hive', 2]]);
  const a = surveyAnswers({});
  a.animals = ['coop', 'hive'];
  skipAnswer(a, stepById('animals1'), choices);
  assert.deepEqual(a.animals, ['hive']);
  setAnswer(a, 'wantAnimals', 'no');
  assert.deepEqual(a.animals, []);
  assert.deepEqual([0.1, 0.25, 0.3, 0.5].map(foodNote), [
    'A good start: a kitchen garden and the keeping crops.', 'A good start: a kitchen garden and the keeping crops.',
    'A big garden and long rows. Real work in summer.', "That's farming. It takes more land, time and skill."]);
});

test('locating typed land: a picked hit, coordinates, the search, and points outside the US', async () => {
  const { locatePlace, LOCATE_TEXTS } = await import('../../src/sim/survey/places.js');
  const { parseCoordinates } = await import('../../src/sim/panels/landpin.js');
  const asked = [];
  const deps = { counties: ROWS, parse: parseCoordinates, search: async (t) => { asked.push(t); return t.startsWith('12') ? [{ county: '47155', pin: { lat: 35.87, lon: -83.56 }, label: '12 Main St, Sevierville, TN' }] : []; } };
  assert.deepEqual(await locatePlace('Austin, TX', { pin: { lat: 30.2, lon: -97.7 }, county: '48453' }, deps), { county: '48453', pin: { lat: 30.2, lon: -97.7 }, parcel: null, name: 'Austin, TX' });
  assert.equal((await locatePlace('35.6, -82.6', {}, deps)).county, '37021');
  assert.deepEqual(await locatePlace('35.6, 82.6', {}, deps), { error: LOCATE_TEXTS.flipped });
  assert.deepEqual(await locatePlace('48.85, 2.35', {}, deps), { error: LOCATE_TEXTS.outside });
  assert.equal((await locatePlace('12 Main St', {}, deps)).name, '12 Main St, Sevierville, TN');
  assert.deepEqual(await locatePlace('nowhere at all', {}, deps), { error: LOCATE_TEXTS.none });
  assert.deepEqual(asked, ['12 Main St', 'nowhere at all']);
});

test('after finishing, the route names the plan county and no longer asks the questions', async () => {
  const { addressAfterFinish } = await import('../../src/sim/panels/survey-host.js');
  assert.equal(addressAfterFinish('#/sim?county=41005&survey', '04013'), '#/sim?county=04013');
  assert.equal(addressAfterFinish('#/sim?survey', null), '#/sim');
  assert.equal(addressAfterFinish('#/plan', '04013'), null);
});
