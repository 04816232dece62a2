import { test } from 'node:test';
import assert from 'node:assert/strict';

const {
  buildRoad, scheduleRoad, frostShift, landLine, layoutAcres, diyHours, contractorRate, STEPS, GRID_LINE, FROST_ESTIMATED, howToAddress,
} = await import('../../src/sim/road/index.js');
const { upgradePlan, upgradeRoad, paybackYears } = await import('../../src/sim/road/upgrade.js');
const { passiveDesign, wasteAndWater, buildSecurity } = await import('../../src/sim/road/site.js');
const { byId, PRICE_PAIRS } = await import('../../src/sim/catalog/catalog.js');
const { LARGER_HOMES } = await import('../../src/sim/homes/items.js');

const thing = (id, extra = {}) => ({ item: { ...byId.get(id), ...extra } });
const step = (id, cost, critical, deps = []) => ({ id, title: id, cost, critical, deps, lines: [] });

test('the eleven steps keep their order, dependencies and how-to videos', () => {
  assert.deepEqual(STEPS.map((s) => s.id), ['land', 'home', 'grid', 'toilet', 'water', 'power', 'kitchen', 'sleep', 'garden', 'income', 'other']);
  assert.deepEqual(STEPS.filter((s) => s.video).map((s) => s.id), ['land', 'home', 'toilet', 'water', 'power', 'kitchen', 'garden']);
  assert.deepEqual(STEPS.filter((s) => !s.critical).map((s) => s.id), ['garden', 'income', 'other']);
  // No video ids are on file: the link searches the title, encoded.
  assert.equal(howToAddress('4x8 bed & more'), 'https://www.youtube.com/results?search_query=4x8%20bed%20%26%20more');
});

test('DIY hours: the item\'s own, then by id, builder and need, times the count; the five trades', () => {
  for (const [t, n, hours] of [
    [{ id: 'tinyshell', builder: 'tinyshell' }, 1, 250],
    [{ id: 'x', builder: 'ibc' }, 3, 6],
    [{ id: 'x', builder: 'ibc', diyHours: 5 }, 2, 10],
    [{ id: 'p', need: 'inverter' }, 0, 6],
    [{ id: 'x', builder: 'unknown' }, 4, 0],
  ]) assert.equal(diyHours(t, n), hours, JSON.stringify(t));
  assert.deepEqual(['electrician', 'plumber', 'carpenter', 'roofer', 'laborer'].map(contractorRate), [76, 77, 73, 67, 56]);
});

test('land is priced from the county average, the layout\'s acres or the user\'s own price', () => {
  const county = { state: 'TX', land_cost_per_acre: 4000 };
  const small = landLine({ acres: 1 }, county, 1);
  assert.equal(small.price, 4000);
  assert.equal(small.name, 'Land, 1 acre');
  assert.match(small.note, /^County average of \$4,000 an acre/);
  const bigger = landLine({ acres: 1 }, county, 5);
  assert.equal(bigger.price, 20000);
  assert.match(bigger.note, /Priced for 5 acres, not the 1 you answered/);
  const none = landLine({ acres: 2 }, { state: 'TX' }, 1);
  assert.equal(none.price, 0);
  assert.match(none.note, /No land price on file for this county\. Add yours\./);
  assert.equal(landLine({ acres: 2, landPrice: 31000 }, { state: 'TX' }, 1).price, 31000);
  // The layout's own acres: a household of five on 1 acre fits.
  assert.ok(layoutAcres({ household: 'family', adults: 2, kids: 3, acres: 1 }, county) >= 1);
});

test('buildRoad: delivered lines, the grid line, owned things skipped, steps without lines dropped', () => {
  const county = { state: 'TX', land_cost_per_acre: 3000 };
  const inputs = { acres: 1, grid: 'hybrid', place: { id: '48453', name: 'Travis', state: 'TX' } };
  const steps = buildRoad([thing('ibc'), thing('ibc'), thing('natureshead'), thing('woodstove', { owned: true })], inputs, county, { acres: 1 });
  assert.deepEqual(steps.map((s) => s.id), ['land', 'grid', 'toilet', 'water']);
  const water = steps.find((s) => s.id === 'water');
  assert.equal(water.lines[0].name, '2 × IBC rain tote 275 gal');
  // Texas: rain storage is free of sales tax; freight pays the base once, then a unit rate.
  assert.equal(water.lines[0].price, 66 * 2 + 385 + 60);
  assert.equal(water.hours, 4);
  const grid = steps.find((s) => s.id === 'grid');
  assert.equal(grid.cost, GRID_LINE.price);
  assert.equal(steps.find((s) => s.id === 'toilet').lines[0].price, 965 + Math.round(965 * (0.0625 + 0.0195)));
  const plain = buildRoad([thing('ibc')], inputs, county, { delivered: false, land: false });
  assert.deepEqual(plain.map((s) => [s.id, s.cost]), [['grid', 5000], ['water', 66]]);
  assert.deepEqual(buildRoad([], { haveLand: true }, county), []);
});

test('contractor labour: by pro choice or a required pro; else what a contractor would add', () => {
  const county = { state: 'TX' };
  const hybrid = buildRoad([thing('array')], { grid: 'hybrid', haveLand: true }, county, { delivered: false });
  const power = hybrid.find((s) => s.id === 'power');
  assert.equal(power.critical, false);
  assert.equal(power.pro, true);
  assert.match(power.proWhy, /licensed electrician/);
  // 24 h × 0.6 = 14 h at round(63,190 / 2,080 × 2.5) = $76.
  assert.equal(power.lines.at(-1).name, 'Contractor labor: electrician, about 14 h at $76 an hour');
  assert.equal(power.lines.at(-1).price, 14 * 76);
  assert.equal(power.cost, 2300 + 14 * 76);
  const off = buildRoad([thing('array')], { haveLand: true }, county, { delivered: false }).find((s) => s.id === 'power');
  assert.equal(off.pro, false);
  assert.equal(off.proCost, 14 * 76);
  const chosen = buildRoad([thing('woodstove')], { haveLand: true, pro: { kitchen: true } }, county, { delivered: false })[0];
  assert.equal(chosen.lines.at(-1).name, 'Contractor labor: carpenter, about 7 h at $73 an hour');
});

test('a larger home a contractor builds is priced finished and its hours count as paid', () => {
  const home = LARGER_HOMES.find((h) => h.id === 'mueller-homestead-2400');
  const placed = [{ item: { ...home } }];
  const kit = buildRoad(placed, { haveLand: true }, null, { delivered: false })[0];
  assert.equal(kit.cost, 41895);
  assert.equal(kit.hours, 2000);
  assert.equal(kit.proCost, 1200 * 73 + (212895 - 41895));
  const built = buildRoad(placed, { haveLand: true, pro: { home: true } }, null, { delivered: false })[0];
  assert.equal(built.lines[0].price, 212895);
  assert.equal(built.lines[0].note, 'Finished by a contractor, at the finished price in its note; the kit alone is $41,895.');
  assert.equal(built.lines.length, 1, 'no labour line: the finished price pays the hours');
  assert.equal(built.cost, 212895);
  assert.ok(PRICE_PAIRS.tinyhouse.direct === PRICE_PAIRS.tinyhouse.diy);
});

test('interior products go to the step of their need with their count and hours', () => {
  const fill = [
    { product: { id: 'bat', brand: 'LiTime', model: '12V 200Ah', need: 'battery', price: 500, priceSource: { label: 'Maker list price' } }, n: 2 },
    { product: { id: 'bunk', brand: 'Acme', model: 'Bunk', need: 'sleep', price: 300 } },
  ];
  const steps = buildRoad([{ item: byId.get('tinyshell'), interior: fill }], { haveLand: true }, null, { delivered: false });
  const power = steps.find((s) => s.id === 'power');
  assert.deepEqual([power.lines[0].name, power.lines[0].price, power.lines[0].note, power.hours], ['2 × LiTime 12V 200Ah', 1000, 'Maker list price', 4]);
  assert.equal(steps.find((s) => s.id === 'sleep').lines[0].name, 'Acme Bunk');
});

test('scheduleRoad: months from the savings, marks, never-paid steps and what follows move-in', () => {
  const a = scheduleRoad([step('land', 4000, true), step('home', 9000, true, ['land'])], { savings: 10000, monthly: 1000 });
  assert.deepEqual(a.steps.map((s) => s.month), [0, 3]);
  assert.equal(a.moveInMonth, 3);
  const short = scheduleRoad([step('land', 15000, true)], { savings: 10000, monthly: 0 });
  assert.equal(short.steps[0].month, null);
  assert.equal(short.moveInMonth, null);
  assert.equal(short.shortBy, 5000);
  // A marked step costs nothing and takes month 0 even when its dependency is unpaid.
  const marked = scheduleRoad([step('land', 50000, true), step('home', 9000, true, ['land'])], { savings: 0, monthly: 0 }, { home: 'have' });
  assert.deepEqual(marked.steps.map((s) => [s.month, s.mark]), [[null, null], [0, 'have']]);
  assert.equal(marked.upfront, 50000);
  // After move-in the rest is paid from what is left and the after amount.
  const after = scheduleRoad([step('land', 5000, true), step('garden', 3000, false, ['land'])], { savings: 6000, monthly: 1000, after: 500 });
  assert.equal(after.moveInMonth, 0);
  assert.equal(after.steps[1].month, 4);
  assert.equal(after.doneMonth, 4);
});

test('frostShift: a cabin foundation due in January waits for March; estimated frost says so', () => {
  const county = { state: 'VT', freeze_months: 3, lat: 44 };
  const steps = buildRoad([thing('vtcottage'), thing('ibc')], { haveLand: true, home: 'cabin' }, county, { delivered: false });
  const road = scheduleRoad(steps, { savings: 1e6, monthly: 0 });
  const { road: shifted, notes } = frostShift(road, { home: 'cabin' }, county, new Date(2027, 0, 10));
  const home = shifted.steps.find((s) => s.id === 'home');
  assert.equal(home.month, 2);
  assert.equal(shifted.steps.find((s) => s.id === 'water').month, 2, 'water waits for the home, then is not in a cold month');
  assert.equal(notes[0], "The home: The foundation waits for a month without freezes: concrete can't go on frozen ground and has to be kept from freezing while it cures. Moved to Mar.");
  assert.equal(shifted.moveInMonth, 2);
  // A home on wheels needs no foundation.
  const shell = scheduleRoad(buildRoad([thing('tinyshell')], { haveLand: true }, county, { delivered: false }), { savings: 1e6 });
  assert.equal(frostShift(shell, {}, county, new Date(2027, 0, 10)).road.steps[0].month, 0);
  // No frost figures: the cold months are estimated and the note says so.
  const guess = frostShift(road, { home: 'cabin' }, { state: 'VT', lat: 44 }, new Date(2027, 0, 10));
  assert.ok(guess.notes.length && guess.notes.every((n) => n.endsWith(FROST_ESTIMATED)));
  // No cold months: unchanged.
  const warm = frostShift(road, {}, { freeze_months: 0 }, new Date(2027, 0, 10));
  assert.equal(warm.road, road);
});

test('upgrade plan: plug-in solar in Utah saves, in Texas it is a check; owners get sized solar', () => {
  const now = new Date(2026, 11, 1);
  const ut = upgradePlan({ own: 'rent', bill: 150, want: ['power', 'water'] }, { state: 'UT' }, now);
  const plugUt = ut.steps.find((s) => s.id === 'plugin');
  assert.equal(plugUt.kind, 'buy');
  assert.equal(plugUt.saves, Math.round(0.8 * 4.5 * 365 * 0.8 * 0.85 * 13.31 / 100));
  assert.match(plugUt.why, /^Legal in UT: up to 1,200 W/);
  const tx = upgradePlan({ own: 'rent', bill: 150, want: ['power'] }, { state: 'TX' }, now).steps.find((s) => s.id === 'plugin');
  assert.deepEqual([tx.kind, tx.saves, tx.why], ['check', 0, 'No plug-in solar law in TX yet; ask the utility and the landlord.']);
  // Virginia's law starts in 2027: not yet.
  assert.equal(upgradePlan({ own: 'rent', want: ['power'] }, { state: 'VA' }, now).steps.find((s) => s.id === 'plugin').kind, 'check');
  assert.ok(ut.notes.includes('Renting: everything here is portable or removable.'));

  const owner = upgradePlan({ own: 'own', bill: 150, sqft: 1400, goal: 'bills', roof: 'shingle', roofAge: 20, panel: 100 }, { state: 'CA' }, now);
  assert.equal(owner.kwhMonth, Math.round(150 / 29.75 * 100));
  assert.equal(owner.solarKw, 5.4);
  assert.deepEqual(owner.steps.map((s) => s.id), ['roof', 'solar', 'battery', 'panelup', 'rain']);
  assert.equal(owner.steps.find((s) => s.id === 'solar').cost, Math.round(5.4 * 1000 * 2.57));
  assert.ok(paybackYears(owner) > 0);
  // No power wished: no solar counted, and no payback figure without a saving.
  const noPower = upgradePlan({ own: 'own', bill: 150, want: ['water'] }, { state: 'CA' }, now);
  assert.equal(noPower.solarKw, 0);
  assert.equal(paybackYears(noPower), null);
  assert.equal(paybackYears(upgradePlan({ own: 'own', bill: 0 }, { state: 'CA' }, now)), null);
  // In order on the savings; checks take no month; marks are "r-<id>".
  const r = upgradeRoad(owner, { savings: 14000, monthly: 1000 }, { 'r-rain': 'have' });
  assert.deepEqual(r.steps.map((s) => [s.id, s.month, s.mark]), [['roof', null, null], ['solar', 0, null], ['battery', 12, null], ['panelup', null, null], ['rain', 0, 'have']]);
  assert.equal(r.savesMonth, Math.round(owner.steps.find((s) => s.id === 'solar').saves / 12));
});

test('passive design: turning off south, the overhang, cold and hot checks', () => {
  const within = passiveDesign({ lat: 40 }, { hw: 10, hd: 6, rot: 20 });
  assert.equal(within.checks[0].level, 'ok');
  assert.equal(within.checks[0].text, "The long side faces within 20° of south, inside DOE's 30°.");
  const deep = passiveDesign({}, { hw: 6, hd: 10, rot: 0 });
  assert.equal(deep.checks[0].level, 'check');
  assert.match(deep.checks[0].text, /^The long side is 90° off south/);
  assert.match(passiveDesign({}, { hw: 10, hd: 6, rot: 135 }).checks[0].text, /^The long side is 45° off south/);
  assert.equal(passiveDesign({}, { hw: 10, hd: 6, rot: 160 }).checks[0].level, 'ok');
  assert.deepEqual(within.overhang, { depth: 17, gap: 8, high: 73, low: 27 });
  assert.equal(passiveDesign({ lat: 70 }, {}).overhang, null, 'no winter noon sun above the horizon');
  const ids = (c) => passiveDesign(c, {}).checks.map((x) => x.id);
  assert.deepEqual(ids({ freeze_months: 4, solar_kwh_m2_day: 4.5 }), ['facing', 'windows', 'mass']);
  assert.deepEqual(ids({ temp_max_f: 95 }), ['facing', 'west']);
});

test('waste and water: greywater by state, septic without a composting toilet, the rain chain', () => {
  const az = wasteAndWater([thing('natureshead'), thing('ibc'), thing('gravityfilter')], { state: 'AZ' });
  assert.deepEqual(az.map((c) => [c.id, c.level]), [['greywater', 'ok'], ['toilet', 'ok'], ['rain', 'check'], ['trash', 'check']]);
  assert.deepEqual(az.find((c) => c.id === 'rain').chain.map((c) => c.present), [false, true, true, false]);
  const banned = wasteAndWater([thing('natureshead')], { state: 'OH', composting_status: 'prohibited' });
  assert.equal(banned[0].level, 'check');
  assert.ok(banned.some((c) => c.id === 'septic' && c.text.includes('$7,100')));
  assert.ok(wasteAndWater([thing('wellpump')], {}).some((c) => c.id === 'well'));
});

test('security during the build', () => {
  const open = buildSecurity(50000, false);
  assert.deepEqual(open.map((s) => s.title), ['A lockable container', 'A cellular trail camera', "Builder's risk insurance", 'Backup communication']);
  assert.deepEqual([open[2].low, open[2].high], [500, 2000]);
  assert.equal(buildSecurity(0, true)[0].title, 'Lock it up');
});

test('road progress: fills from the bank, ready, next and locked; time to a need; feedback leaves private answers out', async () => {
  const { roadProgress, roadLevel, timeToNeed, feedbackText } = await import('../../src/sim/road/progress.js');
  const steps = [step('land', 1000, true), step('home', 2000, true), step('grid', 0, true), step('water', 500, true)];
  const p = roadProgress(steps, 2000, (s) => s.id, { land: 'done' });
  assert.deepEqual(p.map((x) => [x.state, x.fill, x.need]), [['done', 1, 0], ['ready', 1, 0], ['ready', 1, 0], ['next', 0, 500]]);
  assert.deepEqual(roadProgress(steps, 500).map((x) => x.state), ['next', 'locked', 'locked', 'locked']);
  assert.deepEqual(roadLevel(p), { level: 2, of: 5 });
  for (const [need, monthly, text] of [
    [0, 0, 'now'], [100, 0, 'add a monthly amount'], [10, 30.44, '10 days'], [1, 30.44, '1 day'], [30, 30.44, '4 weeks'],
    [3000, 1000, '3 months'], [30000, 1000, '2.5 years'], [24000, 1000, '2 years'],
  ]) assert.equal(timeToNeed(need, monthly), text, `${need} at ${monthly}`);
  const text = feedbackText({
    inputs: { v: 1, who: 'Ana', credit: 'poor', pin: { lat: 1, lon: 2 }, spot: 'Cedar Hollow', parcel: { id: 'x' }, used: { on: true, zip: '97420' }, savings: 5 },
    county: { name: 'Coos County', state: 'OR' }, upfront: 1234.4, moveInMonth: 3, lines: ['Too cheap', 'No well'],
  });
  assert.equal(text, 'Quorvel sim feedback\nPlace: Coos County, OR\nAnswers: {"v":1,"used":{"on":true},"savings":5}\nUpfront: 1234, move-in month: 3\nWhat looks wrong: Too cheap\nNo well');
});
