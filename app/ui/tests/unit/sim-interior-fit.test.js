import { test } from 'node:test';
import assert from 'node:assert/strict';
import { FLOOR_PLANS } from '../../src/sim/models/interior.js';
import { PRODUCTS, DEFAULTS, KIND_DEFAULTS, product, productFor, fillCost, ESTIMATE_TEXT } from '../../src/sim/interior/products.js';
import { fitCheck, frameOf, boxAt, needsFor, clampItem } from '../../src/sim/interior/fit.js';
import { findSpot, autoFill, autoFillText, keepRack, rackSize } from '../../src/sim/interior/fill.js';
import { furnishedItem } from '../../src/sim/interior/effective.js';
import { MONTHS } from '../../src/sim/interior/power.js';

const sun = { tilted: { ...Object.fromEntries(MONTHS.map((m) => [m, 5])), DEC: 2.5, ANN: 4.6 } };
const STAGE5_TOILET = { pid: 'natures-head', x: 1.904, y: 1.1, rot: 270 };
const needsOfFill = (fill) => [...fill.items.map((it) => product(it.pid).need), ...fill.fixtures.map((pid) => product(pid).need)];

test('the library: 36 records in the counts per need, defaults that exist, and no record that claims a source it lacks', () => {
  const counts = {};
  for (const p of PRODUCTS) counts[p.need] = (counts[p.need] ?? 0) + 1;
  assert.deepEqual(counts, {
    sleep: 5, cold: 4, kitchen: 3, cook: 2, heat: 4, toilet: 3, hotwater: 2, cool: 3, water: 1, co: 1, stovekit: 1, light: 1, battery: 2, inverter: 1, charger: 1, solar: 2,
  });
  assert.equal(new Set(PRODUCTS.map((p) => p.id)).size, 36);
  for (const [need, id] of [...Object.entries(DEFAULTS), ...Object.values(KIND_DEFAULTS).flatMap((d) => Object.entries(d))]) {
    assert.equal(product(id)?.need, need, id);
  }
  for (const p of PRODUCTS) {
    assert.ok(p.w > 0 && p.d > 0 && p.h > 0 && p.price > 0, p.id);
    // Unsourced: no brand, no shop link, the estimate wording.
    if (!p.src) assert.deepEqual([p.brand, p.url, p.estimate], ['', '', ESTIMATE_TEXT], p.id);
  }
});

test('products per shelter: the kind default, then the general one, else the first the shelter allows', () => {
  const cases = [
    ['walltent', 'heat', 'cylinder-scout'], ['cabin', 'heat', 'dwarf-4kw'], ['walltent', 'hotwater', 'water-heater-6gal'],
    ['van', 'cold', 'dometic-cfx5-55im'], ['walltent', 'toilet', null], ['canvasouthouse', 'toilet', 'natures-head'],
  ];
  for (const [plan, need, want] of cases) assert.equal(productFor(need, FLOOR_PLANS[plan])?.id ?? null, want, `${plan} ${need}`);
});

test('the fit check: the stage-5 toilet fits the cabin in the fill frame; each rule reports on its item', () => {
  const cabin = FLOOR_PLANS.cabin;
  assert.deepEqual(fitCheck(cabin, [STAGE5_TOILET]), []);
  // x runs along the depth (4.4 m), y across (3.5 m).
  assert.deepEqual(frameOf(cabin).floor, { x0: -2.2, x1: 2.2, y0: -1.75, y1: 1.75, z: 0.3 });
  const msgs = (plan, items) => fitCheck(FLOOR_PLANS[plan], items).map((x) => [x.index, x.level, x.msg]);
  assert.deepEqual(msgs('cabin', [STAGE5_TOILET, { ...STAGE5_TOILET, y: 0.9 }]).map((x) => x.slice(0, 2)), [[0, 'fail'], [1, 'fail']]);
  assert.deepEqual(msgs('cabin', [{ pid: 'suburban-2burner', x: 0, y: 0, rot: 0 }]), [[0, 'fail', 'The Two-burner propane drop-in cooktop must sit on a counter.']]);
  assert.deepEqual(msgs('cabin', [{ pid: 'natures-head', x: 3, y: 0, rot: 0 }])[0].slice(0, 2), [0, 'fail']);
  assert.match(msgs('aframe', [{ pid: 'bunk-twin', x: 0, y: 1.9, rot: 90 }]).map((x) => x[2]).join(' '), /taller than the ceiling there \(\d+ cm\)/);
  assert.match(msgs('walltent', [{ pid: 'dwarf-4kw', x: 0, y: 0, rot: 0 }])[0][2], /Canvas takes a tent stove/);
  assert.deepEqual(msgs('cabin', [{ pid: 'bed-twin', x: 0, y: 0, rot: 0 }]), [[0, 'warn', 'The Twin bed should stand against a wall.']]);
  assert.match(msgs('cabin', [{ pid: 'co-alarm', x: 2.0, y: 0, rot: 0 }]).map((x) => x[2]).join(' '), /blocks the door/);
  // A product on its host counts neither as overlapping it nor as off the floor.
  const counter = findSpot(FLOOR_PLANS.cabin, [], product('diy-counter-6ft'));
  const top = findSpot(FLOOR_PLANS.cabin, [counter], product('suburban-2burner'));
  assert.deepEqual(fitCheck(FLOOR_PLANS.cabin, [counter, top]), []);
  // Broken entries and unknown products count nothing and break nothing.
  assert.deepEqual(fitCheck(cabin, [{ pid: 'nope', x: 0, y: 0 }, { pid: 'natures-head', x: NaN, y: 0 }, null]), []);
});

test('findSpot keeps to the shelter, the floor and the need\'s side; clamping stays on a round floor', () => {
  const yurt = FLOOR_PLANS.yurt;
  assert.equal(findSpot(FLOOR_PLANS.walltent, [], product('dwarf-4kw')), null);
  const bed = findSpot(yurt, [], product('zinus-rv-sq'));
  assert.ok(bed, 'a bed fits a yurt');
  assert.deepEqual(fitCheck(yurt, [bed]), []);
  const toilet = findSpot(FLOOR_PLANS.cabin, [], product('natures-head'));
  assert.ok(toilet.x > 0 && toilet.y > 0, 'the toilet goes to the front corner it prefers');
  const moved = clampItem(yurt, product('zinus-rv-sq'), { ...bed, x: 9, y: 9 });
  const b = boxAt(product('zinus-rv-sq'), moved.x, moved.y, moved.rot);
  for (const [x, y] of [[b.x0, b.y0], [b.x1, b.y1], [b.x0, b.y1], [b.x1, b.y0]]) assert.ok(Math.hypot(x, y) <= yurt.round + 0.002);
});

test('auto-fill covers what each kind of shelter needs and says what did not fit', () => {
  const cases = [
    // plan, fill, needs that must be there, needs that must not
    ['walltent', null, ['sleep', 'heat', 'kitchen', 'cold', 'cook', 'stovekit', 'light', 'battery', 'solar'], ['toilet', 'water']],
    ['outhouse', null, ['toilet'], ['water', 'light', 'battery', 'charger']],
    ['bathhouse', null, ['toilet', 'hotwater', 'water', 'light'], ['sleep', 'cold']],
    ['cabin', { items: [STAGE5_TOILET], fixtures: [] }, ['sleep', 'heat', 'kitchen', 'cold', 'cook', 'toilet', 'hotwater', 'water', 'light', 'co', 'battery', 'charger'], ['stovekit']],
  ];
  for (const [plan, fill, want, not] of cases) {
    const r = autoFill(FLOOR_PLANS[plan], fill, sun, 400);
    const got = new Set(needsOfFill(r.fill));
    if (r.fill.solar) got.add('solar');
    for (const n of want) assert.ok(got.has(n), `${plan} has ${n}`);
    for (const n of not) assert.ok(!got.has(n), `${plan} has no ${n}`);
    assert.deepEqual(r.couldNotFit, [], plan);
    assert.deepEqual(fitCheck(FLOOR_PLANS[plan], r.fill.items).filter((x) => x.level === 'fail'), [], `${plan} fits`);
  }
  // The tent stove brings its kit; the stage-5 toilet is kept where it was.
  const tent = autoFill(FLOOR_PLANS.walltent, null, sun, 0).fill;
  assert.ok(tent.items.some((it) => it.pid === 'cylinder-scout') && tent.fixtures.includes('stove-jack-kit'));
  const cabinFill = { items: [STAGE5_TOILET], fixtures: [] };
  const cabin = autoFill(FLOOR_PLANS.cabin, cabinFill, sun, 400);
  assert.deepEqual(cabin.fill.items[0], STAGE5_TOILET);
  assert.deepEqual(cabinFill, { items: [STAGE5_TOILET], fixtures: [] }, 'the fill handed in is unchanged');
  assert.ok(cabin.fill.solar.count >= 1);
  // A floor too small for a bed.
  const closet = { ...FLOOR_PLANS.shed, floor: { x0: -0.5, x1: 0.5, y0: -0.6, y1: 0.6, z: 0 }, keepClear: [], openings: [] };
  const tight = autoFill(closet, null, null, 0);
  assert.match(autoFillText(tight), /^Couldn't fit: .*RV short queen bed/);
  assert.equal(autoFillText({ placed: ['a'], couldNotFit: [] }), 'Added 1 item');
  assert.equal(autoFillText({ placed: [], couldNotFit: [] }), "Everything's already covered");
  // A corrupt stored fill reads as empty.
  assert.ok(autoFill(FLOOR_PLANS.cabin, { items: 'x' }, null, 0).fill.items.length > 0);
});

test('the ground rack: two rows, kept while the ground count holds, gone when the roof takes all', () => {
  const panel = product('renogy-200w');
  assert.deepEqual(rackSize(5, panel).columns, 3);
  assert.ok(Math.abs(rackSize(5, panel).w - (3 * (panel.w + 0.02) + 0.2)) < 1e-9);
  let asked = 0;
  const spotFor = (n) => { asked++; return { x: 10 + n, y: 0, z: 4, rot: 0 }; };
  const fill = { items: [], fixtures: [], solar: { pid: 'renogy-200w', count: 5 } };
  keepRack(fill, 400, spotFor);
  assert.deepEqual(fill.solar.ground, { n: 3, x: 13, y: 0, z: 4, rot: 0 });
  keepRack(fill, 400, spotFor);
  assert.equal(asked, 1, 'the same number on the ground keeps its spot');
  fill.solar.count = 6;
  keepRack(fill, 400, spotFor);
  assert.equal(fill.solar.ground.n, 4);
  keepRack(fill, 1200, spotFor);
  assert.equal(fill.solar.ground, undefined);
});

test('a furnished home counts the fill\'s price and specs; broken entries count nothing', () => {
  const item = { id: 'cabin', price: 7000, priceHigh: 10500, specs: { loadWhDay: 900, floorFt2: 168 } };
  const fill = {
    items: [STAGE5_TOILET, { pid: 'dwarf-4kw', x: 1, y: -1, rot: 0 }, { pid: 'litime-12v200', x: 0, y: 0, rot: 0 }, { pid: 'ghost', x: 0, y: 0 }, { pid: 'bed-twin', x: 'a', y: 0 }],
    fixtures: ['etokfoks-puck-6', 42], solar: { pid: 'renogy-200w', count: 3 },
  };
  const cost = 1000 + 1200 + 600 + 40 + 3 * 200;
  assert.equal(fillCost(fill), cost);
  const e = furnishedItem(item, fill);
  assert.deepEqual([e.price, e.priceHigh], [7000 + cost, 10500 + cost]);
  assert.deepEqual(e.specs, { loadWhDay: 95, floorFt2: 168, watts: 600, wh: 2560, btu: 13000, toilet: true });
  assert.equal(furnishedItem(item, { items: [], fixtures: [] }), item, 'an empty fill leaves the catalogue item');
  assert.equal(furnishedItem(item, { items: 'bad' }), item);
});

test('every home plan has a use and a flue; the new plans are sized to their models', () => {
  for (const [id, plan] of Object.entries(FLOOR_PLANS)) {
    assert.ok(['home', 'toilet', 'bath'].includes(plan.use), id);
    assert.ok(['wall', 'roof'].includes(plan.flue), id);
  }
  assert.deepEqual(['outhouse', 'canvasouthouse', 'bathhouse', 'yurt'].map((id) => [FLOOR_PLANS[id].use, FLOOR_PLANS[id].flue]),
    [['toilet', 'roof'], ['toilet', 'roof'], ['bath', 'roof'], ['home', 'wall']]);
  assert.deepEqual(['yurt', 'belltent', 'roundhouse', 'tinyhouse', 'tinyshell'].map((id) => FLOOR_PLANS[id].kind), ['yurt', 'canvas', 'hard', 'hard', 'hard']);
  assert.deepEqual(needsFor(FLOOR_PLANS.belltent), ['sleep', 'heat', 'kitchen', 'cold', 'cook', 'hotwater']);
});

test('the editor\'s words: floor lines, lengths, needs, cost and cards', async () => {
  const { floorLine, lengthLabel, criticalNeeds, costLines, cardLines, needNote, powerLines, sunLines } = await import('../../src/sim/interior/texts.js');
  const { sizePower } = await import('../../src/sim/interior/power.js');
  assert.equal(floorLine(FLOOR_PLANS.cabin), 'floor 3.5 x 4.4 m (15.4 m² · 166 ft²) · ceiling 250–380 cm');
  assert.equal(floorLine(FLOOR_PLANS.yurt), 'round, 5.9 m across (27.3 m² · 294 ft²) · 190 cm at the wall, 350 cm in the middle');
  assert.equal(lengthLabel(3.5), '3.5 m · 11 ft 6 in');
  const crit = criticalNeeds(FLOOR_PLANS.walltent, { items: [], fixtures: ['etokfoks-puck-6'] }, product);
  assert.deepEqual([crit.met, crit.all], [1, 10], 'no toilet counted in a canvas tent');
  assert.match(crit.still, /^Still needed: Bed, Fridge, Counter, Cooktop, Heat, Water pump, Battery/);
  assert.deepEqual(costLines(1234.4, PRODUCTS), { line: "Cost of what's inside + power · $1,234", note: "Added to the home's price in Ondrel Math." });
  assert.equal(costLines(1, [{ url: 'https://x' }]).note, "Added to the home's price in Ondrel Math. Each product has a Buy link.");
  const card = cardLines(product('dwarf-4kw'), FLOOR_PLANS.walltent);
  assert.deepEqual([card.power, card.extra, card.estimate, card.buy], ['Wood', '13,000 BTU', `Estimate: ${ESTIMATE_TEXT}`, null]);
  assert.match(card.notFor, /^Not in a canvas tent: Canvas takes a tent stove/);
  assert.equal(needNote('toilet', FLOOR_PLANS.walltent, { toiletOnLot: 'Outhouse' }), "On the lot: Outhouse. A toilet doesn't go in the sleeping tent.");
  assert.match(needNote('heat', FLOOR_PLANS.yurt), /out through the wall/);
  const s = sizePower({ items: [], fixtures: ['victron-mppt-100-50'], solar: { pid: 'renogy-200w', count: 4 } }, sun, { product, roofMaxW: 400 });
  const lines = powerLines(s);
  assert.equal(lines.chargerLine, '1 x Solar charge controller, MPPT 100 V / 50 A (700 W each)');
  assert.equal(lines.roof, 'The roof fits 2 of these (400 W); 400 W more needs a ground mount');
  assert.equal(sunLines(s).line, 'Sun on the panels: 2.5 h/day in December (darkest) · 4.6 h/day over the year');
});

test('furnishing a tiny house through the engine: the household\'s panels beyond the roof go to a ground rack', async () => {
  const { furnishHome } = await import('../../src/sim/edit/furnish.js');
  const { INTERIOR_ENGINE } = await import('../../src/sim/interior/engine.js');
  let saved = null;
  const toasts = [];
  const host = {
    floorPlan: async () => FLOOR_PLANS.tinyhouse, roofWatts: async () => 600, fillOf: () => null,
    rackSpot: (uid, n) => ({ x: 6, y: 0, z: -4, rot: 0, n }), saveFill: (uid, fill) => { saved = fill; }, toast: (t) => toasts.push(t),
  };
  const r = await furnishHome(host, INTERIOR_ENGINE, { uid: 'tiny', sun, people: 4 });
  assert.equal(r.fill, saved);
  assert.ok(saved.items.some((it) => it.pid === 'zinus-rv-sq'));
  assert.ok(saved.solar.count > 3, `${saved.solar.count} panels`);
  assert.deepEqual(saved.solar.ground, { n: saved.solar.count - 3, x: 6, y: 0, z: -4, rot: 0 });
  assert.deepEqual(fitCheck(FLOOR_PLANS.tinyhouse, saved.items).filter((x) => x.level === 'fail'), []);
});
