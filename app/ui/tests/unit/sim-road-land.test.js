import { test } from 'node:test';
import assert from 'node:assert/strict';

const {
  incomeOptions, incomeThings, rawMilkRule, grazingAcres, neededKits, toolThings, stillToGet, TOOL_KITS,
} = await import('../../src/sim/road/income.js');
const {
  decodeVin, fuelEconomy, addVehicle, vinOf, pickupLoads, pickupTrips, VIN_FAILED, LOOKUP_FAILED, NO_PAYLOAD,
} = await import('../../src/sim/road/vehicles.js');
const { soilAt, soilRows, soilQuery, soilSummary, soilAdvice, forgetSoil } = await import('../../src/sim/road/soil.js');
const { usedLinks, usedCheck, usedPhrase, restoreLink } = await import('../../src/sim/road/used.js');
const { buildRoad } = await import('../../src/sim/road/road.js');

// A fetch that answers from a table of path prefixes and records each call.
function fakeFetch(routes) {
  const calls = [];
  const fn = async (url, init = {}) => {
    calls.push({ url: String(url), init });
    const u = new URL(url);
    const hit = Object.entries(routes).find(([p]) => (u.pathname + u.search).startsWith(p));
    if (!hit) return { ok: false, status: 404, json: async () => ({}), text: async () => '' };
    const [status, body] = typeof hit[1] === 'function' ? hit[1](u, init) : [200, hit[1]];
    return { ok: status < 400, status, json: async () => body, text: async () => JSON.stringify(body) };
  };
  fn.calls = calls;
  return fn;
}

test('income fit: eight cows on 5 acres need 24 acres; remote, short seasons, woodlots and costs', () => {
  const wet = { state: 'OR', rainfall_in: 60, lon: -123, rucc: 3 };
  const beef = incomeOptions({ acres: 5 }, wet, [{ id: 'beef', units: 8 }]).find((o) => o.def.id === 'beef');
  assert.deepEqual([beef.units, beef.acres, beef.fit, beef.why], [8, 24, 'no', 'Needs about 24 acres; the plan has 5.']);
  // The plan's own picks are read when none are given.
  assert.equal(incomeOptions({ acres: 10, income: [{ id: 'beef', units: 2 }] }, wet).find((o) => o.def.id === 'beef').fit, 'good');
  assert.deepEqual(grazingAcres({ rainfall_in: 22, lon: -105 }).acres, 25);
  assert.deepEqual(grazingAcres({ rainfall_in: 22, lon: -90 }).acres, 3);
  assert.deepEqual(grazingAcres({}).acres, 3);
  const pick = (county, id, acres = 100) => incomeOptions({ acres }, county).find((o) => o.def.id === id);
  assert.equal(pick({ rucc: 9 }, 'eggs').fit, 'maybe');
  assert.match(pick({ rucc: 9 }, 'camp').why, /^Remote land is what campers come for/);
  assert.equal(pick({ rucc: 9 }, 'camp').fit, 'good');
  assert.equal(pick({ terrain: 'Plains' }, 'firewood').why, 'Needs a woodlot; check the land has one.');
  assert.equal(pick({ terrain: 'Forest' }, 'firewood').fit, 'good');
  assert.match(pick({ frost_free_days: 80 }, 'veg').why, /^A short season here \(80 frost-free days\)/);
  // Goats cost more than they bring at the budget's prices.
  assert.equal(pick({}, 'goats').fit, 'maybe');
  const eggs = pick({}, 'eggs');
  assert.deepEqual([eggs.startup, eggs.costYr, eggs.incomeYr, eggs.hoursWk], [101 * 25, 60 * 25, [56 * 25, 77 * 25], 5.2 * 25 / 52]);
  assert.deepEqual(pick({}, 'pork').incomeYr, [null, null], 'no income figure: ask locally');
});

test('picked income and tools not owned become road lines', () => {
  const inputs = { haveLand: true, income: [{ id: 'eggs', units: 12 }, { id: 'hunt', units: 40 }] };
  const things = incomeThings(inputs, {});
  assert.deepEqual(things.map((t) => [t.item.name, t.item.price]), [['Eggs: startup for 12 hens', 1212]]);
  const kits = neededKits(new Set(['woodstove', 'bed']));
  assert.deepEqual(kits.map((k) => k.id), ['garden', 'build', 'firewood']);
  assert.deepEqual(neededKits(['ibc'], true).map((k) => k.id), ['fence']);
  const tools = toolThings([TOOL_KITS.find((k) => k.id === 'firewood')], ['chainsaw']);
  assert.deepEqual(tools.map((t) => [t.item.name, t.item.price]), [
    ['Tool: Splitting maul, 8 lb', 39.98], ['Tool: Chainsaw chaps (always new)', 97.99], ['Rent: Log splitter, 37 ton, 1 day', 100],
  ]);
  assert.equal(Math.round(stillToGet([TOOL_KITS[1]]) * 100) / 100, 128.97);
  const road = buildRoad([...things, ...tools], inputs, null, { delivered: false });
  assert.deepEqual(road.map((s) => [s.id, Math.round(s.cost * 100) / 100]), [['income', 1212], ['other', 40 + 98 + 100]]);
});

test('raw milk by state', () => {
  assert.equal(rawMilkRule({ state: 'CA' }).text, 'CA allows raw milk sales in stores (licensed).');
  assert.equal(rawMilkRule({ state: 'TN' }).fit, 'maybe');
  assert.equal(rawMilkRule({ state: 'FL' }).fit, 'no');
  assert.equal(rawMilkRule({}).text, "Check the state's raw milk law.");
});

test('vehicles: a VIN decoded and its MPG found; a VIN with O is added by its text; failures keep the name', async () => {
  assert.equal(vinOf('1ftfw1e50pfa 12345'), '1FTFW1E50PFA12345');
  assert.equal(vinOf('1FTFW1E50PFO12345'), null);
  const fetch = fakeFetch({
    '/api/vehicles/DecodeVinValues/1FTFW1E50PFA12345': { Results: [{ Make: 'FORD', ModelYear: '2023', Model: 'F-150', BodyClass: 'Pickup' }] },
    '/api/vehicles/DecodeVinValues/': { Results: [{ Make: '' }] },
    '/ws/rest/vehicle/menu/model': { menuItem: [{ text: 'F150 Pickup 2WD', value: 'F150 Pickup 2WD' }, { text: 'F-150 Raptor', value: 'F-150 Raptor' }] },
    '/ws/rest/vehicle/menu/options': { menuItem: { text: 'Auto 10-spd', value: '46321' } },
    '/ws/rest/vehicle/46321': { comb08: 19 },
  });
  const v = await decodeVin('1FTFW1E50PFA12345', { fetch, base: 'http://x' });
  assert.deepEqual([v.name, v.make, v.body], ['2023 Ford F-150', 'Ford', 'Pickup']);
  assert.equal(await fuelEconomy(2023, 'Ford', 'F-150', { fetch, base: 'http://x' }), 19);
  assert.equal(fetch.calls.at(-3).init.headers.Accept, 'application/json');
  assert.equal(await fuelEconomy(2023, 'Ford', 'Bronco', { fetch, base: 'http://x' }), null);
  // Typed make and model are encoded into the query.
  await fuelEconomy(2023, 'Ford&x=1', 'F-150', { fetch, base: 'http://x' });
  assert.match(fetch.calls.find((c) => c.url.includes('Ford%26x')).url, /make=Ford%26x%3D1/);

  const before = fetch.calls.length;
  const byText = await addVehicle('1FTFW1E50PFO12345', { fetch, base: 'http://x', fuelBase: 'http://x' });
  assert.equal(byText.vehicle.name, '1FTFW1E50PFO12345');
  assert.equal(fetch.calls.length, before, 'a VIN with O is not looked up');
  const unknown = await addVehicle('2HGFB2F59CH512345', { fetch, base: 'http://x', fuelBase: 'http://x' });
  assert.equal(unknown.toast, VIN_FAILED);
  const typed = await addVehicle('2019 Toyota Tacoma', { fetch: async () => { throw new Error('offline'); }, fuelBase: 'http://x' });
  assert.deepEqual([typed.vehicle.year, typed.vehicle.make, typed.vehicle.model, typed.toast], [2019, 'Toyota', 'Tacoma', LOOKUP_FAILED]);
  assert.equal((await addVehicle('  ')).vehicle, null);
});

test('pickups: 60 bags of pea gravel in a 1,200 lb truck take 3 trips; no gas figure without MPG', () => {
  const loads = pickupLoads([{ name: 'Pea gravel', qty: 60 }, { name: 'Wood mulch, bagged', qty: 10 }, { name: 'Edging', qty: 4 }]);
  assert.deepEqual(loads.map((l) => [l.name, l.lb]), [['60 bags of Pea gravel', 2880], ['10 bags of Wood mulch', 250]]);
  const truck = { name: '2023 Ford F-150', payloadLb: 1200, mpg: 19 };
  const gravel = pickupTrips(2880, truck, 30);
  assert.equal(gravel.trips, 3);
  assert.equal(gravel.text, `3 trips in the 2023 Ford F-150, about $${Math.round(3 * 30 / 19 * 4.269)} of gas.`);
  const noMpg = pickupTrips(loads, [{ name: 'Car', payloadLb: 900 }, { name: 'Van', payloadLb: 1500 }], 30);
  assert.deepEqual([noMpg.trips, noMpg.gas], [3, null]);
  assert.equal(noMpg.text, '3 trips in the Van.');
  assert.match(pickupTrips(9000, truck, 30).text, /Delivery may be easier\.$/);
  assert.equal(pickupTrips(2880, [{ name: 'Car' }]).text, NO_PAYLOAD);
});

test('soil: the query, the answer\'s rows (duplicates dropped), caching, failures and a hostile pin', async () => {
  assert.match(soilQuery(35.19831234, -111.6513), /POINT\(-111\.651300 35\.198312\)/);
  assert.equal(soilQuery('35', -111), null);
  const answer = {
    Table: [
      ['muname', 'compname', 'comppct_r', 'drainagecl', 'ph1to1h2o_r', 'om_r', 'sandtotal_r', 'silttotal_r', 'claytotal_r', 'texdesc'],
      ['Brolliar stony loam', 'Brolliar', '75', 'Well drained', '6.4', '3', '40', '35', '25', 'stony loam'],
      ['Brolliar stony loam', 'Brolliar', '75', 'Well drained', '6.6', '2', '40', '35', '25', 'loam'],
      ['Brolliar stony loam', 'Siesta', '15', 'Poorly drained', '', '', '', '', '', ''],
    ],
  };
  const rows = soilRows(answer);
  assert.deepEqual(rows.map((r) => [r.compname, r.ph, r.pct]), [['Brolliar', 6.4, 75], ['Siesta', null, 15]]);
  assert.equal(soilSummary(rows[0]), 'Stony loam, well drained, pH about 6.4, 3% organic matter');

  forgetSoil();
  let fail = true;
  const fetch = fakeFetch({ '/Tabular/post.rest': () => (fail ? [503, {}] : [200, answer]) });
  await assert.rejects(soilAt({ lat: 35.2, lon: -111.65 }, { fetch, base: 'http://x' }), /Soil Data Access 503/);
  fail = false;
  const got = await soilAt({ lat: 35.2, lon: -111.65 }, { fetch, base: 'http://x' });
  assert.equal(got.length, 2);
  await soilAt({ lat: 35.200001, lon: -111.650001 }, { fetch, base: 'http://x' });
  assert.equal(fetch.calls.length, 2, 'the failure was forgotten; the same pin to five decimals is cached');
  const sent = JSON.parse(fetch.calls[1].init.body);
  assert.deepEqual([fetch.calls[1].init.method, sent.format], ['POST', 'JSON+COLUMNNAME']);
  for (const pin of [{ lat: "35'); DROP TABLE x;--", lon: -111 }, { lat: NaN, lon: 1 }, { lat: 95, lon: 0 }, null]) {
    assert.equal(await soilAt(pin, { fetch, base: 'http://x' }), null);
  }
  assert.equal(fetch.calls.length, 2, 'a hostile pin sends nothing');
});

test('soil advice from a test, else the survey', () => {
  const titles = (test, row) => soilAdvice(test, row).map((a) => a.title);
  assert.deepEqual(titles({}, { ph: 6.2, drainage: 'Poorly drained' }),
    ['pH: test first', 'Organic matter: build it every year', 'Stays wet', 'Broadfork, not a yearly tiller', 'Biochar, with care']);
  assert.match(soilAdvice({}, { ph: 6.2 })[0].text, /The survey's pH of about 6\.2 is typical for the area, not your yard\./);
  assert.equal(titles({ ph: 5.5, om: 4 }, null)[0], 'pH 5.5: on the acid side');
  assert.equal(titles({ ph: 7.8 }, null)[0], 'pH 7.8: on the alkaline side');
  assert.equal(titles({ ph: 6.8, om: 4 }, null)[1], 'Organic matter 4%: keep building it');
});

test('buying used: phrases, encoded searches nearby, nothing for labour or land, advice by kind', () => {
  assert.equal(usedPhrase('2 × Renogy 200 W panel (rigid) with a very long name here'), 'Renogy 200 W panel with a');
  const line = { name: 'Wood stove & pipe', price: 900, kind: 'thing' };
  const [ebay, market] = usedLinks(line, { zip: '97420', miles: 25 });
  assert.equal(ebay.label, 'eBay nearby');
  const e = new URL(ebay.url);
  assert.deepEqual([e.pathname, e.searchParams.get('_nkw'), e.searchParams.get('_stpos'), e.searchParams.get('_sadis'), e.searchParams.get('LH_ItemCondition')],
    ['/sch/i.html', 'Wood stove & pipe', '97420', '25', '3000']);
  assert.equal(new URL(market.url).searchParams.get('radius'), '40');
  const far = usedLinks(line, { zip: '9742x' });
  assert.equal(far[0].label, 'eBay');
  assert.equal(new URL(far[1].url).searchParams.get('radius'), '80');
  assert.deepEqual(usedLinks({ name: 'Contractor labor', price: 500, kind: 'labor' }), []);
  assert.deepEqual(usedLinks({ name: 'Land, 1 acre', price: 500, kind: 'land' }), []);
  assert.deepEqual(usedLinks({ name: 'Free thing', price: 0 }), []);
  assert.equal(new URL(restoreLink('97420').url).searchParams.get('zip'), '97420');
  assert.match(usedCheck('20 lb propane cylinder'), /requalified within 12 years/);
  assert.equal(usedCheck('Chainsaw chaps'), 'Safety gear: always buy new.');
  assert.match(usedCheck('Thing'), /^Bring a tape measure/);
});
