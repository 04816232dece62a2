import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  computeOndrel, climateOf, floorHeatLoad, personNeeds, personFlows, personKind, isPerson, waterGal, PROFILES, WATER_LEVELS,
  GAL_PER_PERSON_DAY, GAL_PER_FT2_IN, FLOOR_FT2_PER_PERSON, fmtInt, fmtUsd, fmtRange, fmtWh,
} from '../../src/sim/needs/ondrel.js';
import { byId } from '../../src/sim/catalog/catalog.js';

const item = (specs, over = {}) => ({ id: 'x', price: 0, builder: 'crate', specs, ...over });
const check = (math, key) => math.checks.find((c) => c.key === key);
const statusOf = (math) => Object.fromEntries(math.checks.map((c) => [c.key, [c.status, c.detail]]));
const TEMPERATE = { solar_kwh_m2_day: 5, rainfall_in: 40, temp_min_f: 30 };

test('an empty design fails everything it can and has no electrical load', () => {
  const m = computeOndrel([], [], null, 1);
  assert.deepEqual([m.costLow, m.costHigh], [0, 0]);
  assert.deepEqual(statusOf(m), {
    shelter: ['fail', 'Add a dwelling'],
    power: ['na', 'No electrical load'],
    water: ['fail', '0 days stored'],
    heat: ['fail', '0 of ~1,500 BTU/h'],
    cook: ['fail', 'Add a stove or oven'],
    waste: ['fail', 'Add a toilet'],
  });
  assert.deepEqual(m.checks.map((c) => c.label), ['Shelter', 'Power', 'Water', 'Heat', 'Cooking', 'Sanitation']);
  // No county: 4.5 sun hours, 30 in of rain and a 25 °F winter low, each flagged.
  assert.deepEqual([m.energy.psh, m.energy.pshAssumed, m.water.rainfall, m.water.rainAssumed, m.heat.tmin, m.heat.tAssumed], [4.5, true, 30, true, 25, true]);
});

test('a tent and a water jug: power fails with nothing in or out', () => {
  const m = computeOndrel([byId.get('belltent'), byId.get('aquatainer')], [], TEMPERATE, 2);
  assert.deepEqual(statusOf(m).power, ['fail', '0 Wh in · 0 Wh out / day']);
  assert.deepEqual(statusOf(m).shelter, ['pass', 'Sleeps 4 · 2 people']);
  assert.deepEqual([m.costLow, m.costHigh], [600 + 25, 900 + 40]);
});

test('power status from generation, load and storage', () => {
  const cases = [
    // watts, wind, load, storage -> status (at 4 sun hours: gen = watts × 3)
    [[200, 0, 600, 480], 'pass'],
    [[200, 0, 600, 479], 'warn'],
    [[200, 0, 0, 0], 'pass'],
    [[0, 0, 0, 500], 'pass'],
    [[140, 0, 600, 0], 'warn'], // 420 of 600 is 70 %
    [[130, 0, 600, 0], 'fail'],
    [[0, 0, 500, 1000], 'warn'], // two days of autonomy
    [[0, 0, 500, 999], 'fail'],
    [[0, 900, 800, 800], 'pass'],
    [[0, 0, 100, 0], 'fail'],
  ];
  for (const [[watts, windWhDay, loadWhDay, wh], want] of cases) {
    const m = computeOndrel([item({ watts, windWhDay, loadWhDay, wh })], [], { solar_kwh_m2_day: 4 }, 1);
    assert.equal(m.energy.status, want, JSON.stringify({ watts, windWhDay, loadWhDay, wh }));
  }
  const m = computeOndrel([byId.get('array'), byId.get('powerwall'), byId.get('fridge')], [], { solar_kwh_m2_day: 5 }, 1);
  assert.deepEqual(pick(m.energy, ['panelW', 'genWh', 'loadWh', 'storageWh', 'status']), { panelW: 1600, genWh: 6000, loadWh: 350, storageWh: 13500, status: 'pass' });
  assert.equal(m.energy.autonomyDays, 13500 / 350);
  assert.equal(check(m, 'power').detail, '6,000 Wh in · 350 Wh out / day');
});

const pick = (o, keys) => Object.fromEntries(keys.map((k) => [k, o[k]]));

test('water: stored days, rain caught off a roof, a well', () => {
  // Two frugal people, 275 gallons, no roof and no well.
  const tote = computeOndrel([byId.get('ibc')], [], TEMPERATE, 2, 4);
  assert.equal(tote.water.storageDays, 34.375);
  assert.deepEqual(statusOf(tote).water, ['warn', '34 days stored']);
  // 19 m² of roof and 40 in of rain catch about 5,096 gallons a year; one frugal person needs 1,460.
  const roof = (gallons) => computeOndrel([item({ roofM2: 19 }), item({ gallons }, { builder: 'barrel' })], [], { rainfall_in: 40 }, 1, 4);
  assert.ok(Math.abs(roof(120).water.catchGalYr - 19 * 10.7639 * 40 * GAL_PER_FT2_IN) < 1e-9);
  assert.equal(Math.round(roof(120).water.catchGalYr), 5096);
  assert.equal(roof(120).water.needGalYr, 1460);
  assert.deepEqual(statusOf(roof(120)).water, ['pass', '5,096 gal/yr caught']);
  assert.equal(roof(119).water.status, 'warn');
  // A roof counts only when a tank, barrel or cistern is there to catch it, unless the caller gives the area.
  assert.equal(computeOndrel([item({ roofM2: 19 })], [], { rainfall_in: 40 }, 1).water.roofM2, 0);
  assert.equal(computeOndrel([item({ roofM2: 19 })], [], { rainfall_in: 40 }, 1, 4, { roofM2: 7 }).water.roofM2, 7);
  const well = computeOndrel([byId.get('wellpump')], [], TEMPERATE, 6, 10);
  assert.deepEqual(statusOf(well).water, ['pass', 'Well on site']);
  assert.equal(computeOndrel([item({ gallons: 12 })], [], TEMPERATE, 1).water.status, 'warn');
  assert.equal(computeOndrel([item({ gallons: 11 })], [], TEMPERATE, 1).water.status, 'fail');
  // Water that is not for drinking is not counted as stored.
  assert.deepEqual(['hottub', 'puxin', 'biotoilet', 'barrel', 'gravityfilter'].map((id) => waterGal(byId.get(id))), [0, 0, 0, 55, 2]);
  assert.equal(waterGal(item({ gallons: 275 }, { builder: 'biogas' })), 0);
});

test('heat: mild winters, the floor load and its minimum', () => {
  const heat = (tmin, floor, btu) => computeOndrel([item({ floorFt2: floor, btu })], [], { temp_min_f: tmin }, 1).heat;
  assert.deepEqual(pick(heat(55, 200, 0), ['needBtu', 'status']), { needBtu: 0, status: 'pass' });
  assert.equal(check(computeOndrel([], [], { temp_min_f: 60 }, 1), 'heat').detail, 'Mild winters');
  assert.equal(heat(10, 200, 0).needBtu, 6600);
  assert.equal(heat(10, 30, 0).needBtu, 1500);
  assert.equal(heat(10, 200, 6600).status, 'pass');
  assert.equal(heat(10, 200, 3000).status, 'warn');
  assert.equal(heat(40, 200, 0).status, 'warn');
  assert.equal(heat(39, 200, 0).status, 'fail');
  const cabin = computeOndrel([byId.get('cabin'), byId.get('woodstove')], [], { temp_min_f: 10 }, 2);
  assert.equal(check(cabin, 'heat').detail, '40,000 of ~5,500 BTU/h');
  assert.deepEqual([floorHeatLoad(30, { tmin: 10 }), floorHeatLoad(200, { tmin: 10 }), floorHeatLoad(500, { tmin: 56 })], [1000, 6600, 0]);
  assert.equal(FLOOR_FT2_PER_PERSON, 100);
});

test('shelter, cooking and sanitation checks, and costs with extras', () => {
  const m = computeOndrel([byId.get('cabin'), byId.get('gasone'), byId.get('natureshead')], [{ price: 2500, priceHigh: 20000 }, { price: 100 }], TEMPERATE, 3);
  assert.deepEqual(statusOf(m).shelter, ['warn', 'Sleeps 2 · 3 people']);
  assert.deepEqual(statusOf(m).cook, ['pass', 'Covered']);
  assert.deepEqual(statusOf(m).waste, ['pass', 'Covered']);
  assert.deepEqual([m.costLow, m.costHigh], [7000 + 25 + 965 + 2500 + 100, 10500 + 40 + 965 + 20000 + 100]);
  assert.equal(check(computeOndrel([byId.get('wombat')], [], TEMPERATE, 0), 'shelter').detail, 'Sleeps 2 · 1 person');
  // Prices that are not numbers are dropped, never joined as text.
  const odd = computeOndrel([item({}, { price: '100', priceHigh: NaN }), item({}, { price: 50, priceHigh: 'x' })], [{ price: Infinity }, { price: 10, priceHigh: 15 }], null, 1);
  assert.deepEqual([odd.costLow, odd.costHigh], [60, 65]);
  const missing = computeOndrel([null, item({ watts: 'lots', sleeps: NaN })], null, null, 'two');
  assert.deepEqual([missing.energy.panelW, check(missing, 'shelter').status, missing.water.needGalYr], [0, 'fail', 1460]);
});

test('the climate of a county', () => {
  assert.deepEqual(climateOf(null), { tmin: 25, tmax: 85, tmean: 55, coldMonth: 35, hdd: 4370, assumed: true });
  // A flat year: every month at the mean.
  assert.deepEqual(climateOf({ temp_min_f: 25, temp_max_f: 45 }), { tmin: 25, tmax: 45, tmean: 35, coldMonth: 35, hdd: 10950, assumed: false });
  assert.equal(climateOf({ temp_min_f: 55, temp_max_f: 75 }).hdd, 0);
  assert.equal(climateOf({ temp_min_f: 20, temp_max_f: 80, temp_mean_f: 48 }).tmean, 48);
});

test('people: kinds, needs and flows', () => {
  assert.deepEqual(Object.keys(PROFILES), ['man', 'woman', 'adult', 'child']);
  assert.deepEqual([PROFILES.man.label, PROFILES.woman.label, PROFILES.adult.label, PROFILES.child.label], ['Adult (him)', 'Adult (her)', 'Adult', 'Child']);
  assert.deepEqual([WATER_LEVELS.frugal.gal, WATER_LEVELS.typical.gal, GAL_PER_PERSON_DAY], [4, 10, 4]);
  assert.equal(WATER_LEVELS.frugal.note, '≈4 gal a day — Sphere survival minimum (drink, cook, sponge-bathe)');
  assert.deepEqual(['man', 'woman', 'kid', 'chair'].map(isPerson), [true, true, true, false]);
  assert.deepEqual([personKind(byId.get('man')), personKind(byId.get('woman')), personKind(byId.get('kid')), personKind('x'), personKind({ id: 'v', builder: 'woman' })],
    ['man', 'woman', 'child', 'adult', 'woman']);

  const man = personNeeds('man', 'typical', 1200);
  assert.deepEqual(man, {
    kind: 'man', label: 'Adult (him)', water: { gal: 10, low: 4, drink: 1, cook: 1, hygiene: 8 }, kcal: 2600, kcalLow: 2200, heatBtuH: 1200,
    personalWh: 150, out: { greywaterGal: 8.5, humanureLb: 3.38, scrapsLb: 0.5, laborH: 4, bodyHeatBtuH: 250 },
  });
  const child = personNeeds('child', 'frugal', 0);
  assert.deepEqual(child.water, { gal: 2.8, low: 2.8, drink: 0.525, cook: 0.525, hygiene: 1.75 });
  assert.deepEqual(child.out, { greywaterGal: 2, humanureLb: 2.366, scrapsLb: 0.5, laborH: 1, bodyHeatBtuH: 175 });
  assert.equal(child.personalWh, 20);
  assert.equal(personNeeds('nobody', 'nonsense').label, 'Adult');

  assert.deepEqual(personFlows(man), {
    inputs: [
      { flow: 'water', perDay: 10, unit: 'gal/day', label: 'Water', note: 'drink 1 · cook 1 · wash 8 gal' },
      { flow: 'food', perDay: 2600, unit: 'kcal/day', label: 'Food', note: 'sedentary minimum 2,200 kcal' },
      { flow: 'heat', perDay: 1200, unit: 'BTU/h', label: 'Heat', note: 'share of the winter design load' },
      { flow: 'electricity', perDay: 150, unit: 'Wh/day', label: 'Devices', note: 'phone, light, laptop' },
      { flow: 'shelter', perDay: 1, unit: 'bed', label: 'Bed' },
    ],
    outputs: [
      { flow: 'greywater', perDay: 8.5, unit: 'gal/day' },
      { flow: 'blackwater', perDay: 3.38, unit: 'lb/day', label: 'Humanure', note: 'feces + urine' },
      { flow: 'compost', perDay: 0.5, unit: 'lb/day', label: 'Food scraps' },
      { flow: 'labor', perDay: 4, unit: 'h/day', label: 'Labor' },
      { flow: 'heat', perDay: 250, unit: 'BTU/h', label: 'Body heat' },
    ],
  });
  const kidFlows = personFlows(child);
  assert.equal(kidFlows.inputs.some((l) => l.flow === 'heat'), false);
  assert.equal(kidFlows.inputs[0].note, 'drink 0.53 · cook 0.53 · wash 1.75 gal');
});

test('number formats', () => {
  assert.deepEqual([fmtWh(9999), fmtWh(10000), fmtWh(0), fmtWh(123456)], ['9,999 Wh', '10.0 kWh', '0 Wh', '123.5 kWh']);
  assert.deepEqual([fmtInt(1234.5), fmtInt(-0.2), fmtInt(NaN)], ['1,235', '0', '—']);
  assert.deepEqual([fmtUsd(7000), fmtRange(7000, 10500), fmtRange(965, 965), fmtRange(965), fmtRange(500, 400)],
    ['$7,000', '$7,000 – $10,500', '$965', '$965', '$500']);
});
