import { test } from 'node:test';
import assert from 'node:assert/strict';
import { classesOf } from '../../src/sim/rules/classes.js';
import { shortName, lengthText, distanceWords, predatorNames, hoursText } from '../../src/sim/rules/words.js';
import { ruleContext, checkThing, readWarnOff, hoseLengths, GUARDS, guardTotal } from '../../src/sim/rules/rules.js';
import { findClearSpot } from '../../src/sim/rules/move.js';
import { footprintOf } from '../../src/sim/edit/geometry.js';
import { readDesign } from '../../src/sim/core/design.js';
import { byId } from '../../src/sim/catalog/catalog.js';

const M_PER_FT = 0.3048;
const box = (w, d) => ({ minX: -w / 2, maxX: w / 2, minZ: -d / 2, maxZ: d / 2 });
// A thing of the catalogue as a square footprint of side s metres.
const at = (uid, id, x, z, s = 2, more = {}) => {
  const item = more.item ?? byId.get(id);
  return { uid, item, x, z, rot: 0, poly: footprintOf({ x, z, rot: 0 }, box(s, s)), height: more.height ?? 2, ...more };
};

test('thing classes', () => {
  const cases = [
    [{ id: 'hoop', name: 'Cattle panel hoop house', builder: 'cattlePanelHoop', category: 'Food' }, ['garden', 'building'], ['animals']],
    [byId.get('compostbays'), ['compost'], ['privy', 'garden']],
    [byId.get('natureshead'), ['toilet', 'openToilet'], ['compost']],
    [byId.get('coop'), ['animals', 'poultry', 'building'], ['garden']],
    [byId.get('bed'), ['garden'], ['animals', 'building']],
    [byId.get('fruitguild'), ['garden', 'fruitTree'], []],
    [byId.get('cabin'), ['home', 'building', 'roof'], ['tree']],
    [byId.get('shed'), ['building'], ['home']],
    [byId.get('firepit'), ['openFire', 'anyFire'], ['building']],
    [byId.get('outhouse'), ['privy', 'building', 'toilet'], ['openToilet', 'compost']],
    [byId.get('wellpump'), ['well', 'waterSource', 'gardenSupply'], ['tank']],
    [byId.get('ibc'), ['tank', 'gardenSupply'], ['well']],
    [byId.get('hottub'), ['woodCooker'], ['tank']],
    [byId.get('propane500'), ['largePropane', 'anyPropane'], []],
    [byId.get('powerwall'), ['battery'], []],
    [byId.get('pine'), ['tree'], ['garden']],
  ];
  for (const [item, yes, no] of cases) {
    const c = classesOf(item);
    for (const k of yes) assert.ok(c.has(k), `${item.id} is ${k}`);
    for (const k of no) assert.ok(!c.has(k), `${item.id} is not ${k}`);
  }
});

test('short names, lengths and predator names', () => {
  const names = [
    ['Shed cabin, 12×14', 'the shed cabin'], ['Fire pit ring', 'the fire pit ring'], ['Cistern, 1,500 gal', 'the cistern'],
    ['Raised bed 4×8', 'the raised bed'], ['IBC rain tote 275 gal', 'the IBC rain tote'], ['Person (him)', 'the person'],
    ["Nature's Head composting toilet", "Nature's Head composting toilet"], ['HomeBiogas digester', 'HomeBiogas digester'],
    ['Your crossover (tow car)', 'Your crossover'], ['Vermont Cottage B 16×20 cabin kit', 'the Vermont Cottage B 16×20 cabin kit'],
    ['Wood stove with oven', 'the wood stove'], ['Tank w/ pump', 'the tank'], ['Solar + battery kit', 'the solar and battery kit'],
    ['Hoop greenhouse, 10×16', 'the hoop greenhouse'], ['Cabin 12 × 14 ft', 'the cabin'],
  ];
  for (const [name, want] of names) assert.equal(shortName(name), want, name);
  assert.deepEqual([lengthText(25 * M_PER_FT), lengthText(100 * M_PER_FT), lengthText(3)], ['25 ft (7.6 m)', '100 ft (30 m)', '10 ft (3.0 m)']);
  assert.deepEqual([distanceWords(0.1), distanceWords(20 * M_PER_FT + 0.2)], ['right up against', '20 ft (6.3 m) from']);
  assert.equal(predatorNames(['Red Fox', 'Raccoon', 'gray wolf', "cooper's hawk", 'Canada lynx', 'bobcat', 'opossum']),
    "Red foxes, raccoons, gray wolves, Cooper's hawks and Canada lynxes");
  assert.equal(predatorNames(['Virginia opossum', 'Virginia opossum', 'Striped skunks']), 'Virginia opossums and striped skunks');
  assert.deepEqual([hoursText(3.2), hoursText(1), hoursText(0.4), hoursText(5.75)], ['about 3 hours', 'about 1 hour', 'about ½ hours', 'about 6 hours']);
});

test('a cabin 20 ft from a fire pit: fire-building both ways, with its ring', () => {
  // footprints 2 m square, 20 ft apart edge to edge
  const gap = 20 * M_PER_FT;
  const ctx = ruleContext({ things: [at('c', 'cabin', 0, 0), at('f', 'firepit', 2 + gap, 0)] });
  const [cabin] = checkThing(ctx, 'c');
  assert.equal(cabin.rule, 'fire-building');
  assert.equal(cabin.level, 'fail');
  assert.equal(cabin.title, 'Too close to the fire pit ring');
  assert.equal(cabin.text, 'The shed cabin is 20 ft (6.1 m) from the fire pit ring. Keep them at least 25 ft (7.6 m) apart. Sparks and heat carry: an open fire needs room around it.');
  assert.deepEqual(cabin.ring, { uid: 'f', r: 25 * M_PER_FT, tone: 'warn' });
  assert.deepEqual(cabin.acts.map((a) => a.label), ['Move it for me', 'Keep it here']);
  const [pit] = checkThing(ctx, 'f');
  assert.equal(pit.title, 'Too close to the shed cabin');
  assert.match(pit.text, /^The fire pit ring is 20 ft \(6\.1 m\) from the shed cabin\. Keep it at least 25 ft \(7\.6 m\) away\./);
  // kept here or switched off: gone
  assert.deepEqual(checkThing(ctx, 'f', { skipped: new Set(['fire-building']) }), []);
  assert.deepEqual(checkThing(ctx, 'f', { off: new Set(['fire-building']) }), []);
  // crossing footprints are right up against; 25 ft less the 0.05 m slack passes
  const crossed = ruleContext({ things: [at('c', 'cabin', 0, 0), at('f', 'firepit', 1, 0)] });
  assert.match(checkThing(crossed, 'f')[0].text, /is right up against the shed cabin/);
  const fine = ruleContext({ things: [at('c', 'cabin', 0, 0), at('f', 'firepit', 2 + 25 * M_PER_FT - 0.04, 0)] });
  assert.deepEqual(checkThing(fine, 'f'), []);
});

test('an outhouse 70 ft from a well only gets the far check; fails sort first', () => {
  const ctx = ruleContext({ things: [at('o', 'outhouse', 0, 0), at('w', 'wellpump', 2 + 70 * M_PER_FT, 0)] });
  const got = checkThing(ctx, 'o');
  assert.deepEqual(got.map((i) => [i.rule, i.level]), [['privy-water-far', 'check']]);
  assert.match(got[0].title, /^A little close to the hand well pump$/);
  // a composting toilet in the open (fail) beside a 40 ft compost/well pair (check): the fail comes first
  const two = ruleContext({ things: [at('t', 'natureshead', 0, 0), at('w', 'wellpump', 2 + 40 * M_PER_FT, 0), at('k', 'compostbays', 8, 4)] });
  assert.deepEqual(checkThing(two, 't').map((i) => i.rule), ['toilet-open']);
  assert.deepEqual(checkThing(two, 'k').map((i) => i.rule), ['compost-water']);
  const flush = { id: 'flushtoilet', name: 'Flush toilet (needs a septic system)', category: 'Waste', builder: 'toilet', specs: { toilet: true } };
  const f = checkThing(ruleContext({ things: [at('f', null, 0, 0, 1, { item: flush })] }), 'f')[0];
  assert.deepEqual(f.acts.map((a) => a.id), ['inhome', 'keep']);
});

test('garden water: pump and hose by the distance, no supply, hosed gardens', () => {
  assert.equal(hoseLengths(60 * M_PER_FT), 2);
  assert.equal(hoseLengths(20 * M_PER_FT), 1);
  const ctx = ruleContext({ things: [at('b', 'bed', 0, 0), at('t', 'ibc', 2 + 60 * M_PER_FT, 0)] });
  const [i] = checkThing(ctx, 'b');
  assert.equal(i.rule, 'garden-water');
  assert.match(i.text, /is 60 ft \(18 m\) from the IBC rain tote, past a 50 ft hose.*add a 12 V pump at the IBC rain tote and 100 ft of hose\.$/);
  assert.deepEqual(i.ring, { uid: 't', r: 50 * M_PER_FT, tone: 'reach' });
  assert.equal(i.acts[1].id, 'pump');
  assert.deepEqual(checkThing(ruleContext({ things: ctx.things, joins: [{ kind: 'hose', a: 't', b: 'b' }] }), 'b'), []);
  const dry = checkThing(ruleContext({ things: [at('b', 'bed', 0, 0)] }), 'b')[0];
  assert.equal(dry.title, 'No water for it yet');
  assert.deepEqual(checkThing(ruleContext({ things: [at('g', 'fruitguild', 0, 0)] }), 'g'), []);
});

test('predators: offered guards until one is added; the guard mark survives a reload', () => {
  const things = [at('c', 'coop', 0, 0), at('t', 'ibc', 30, 0)];
  const ctx = ruleContext({ things, predators: ['Red fox', 'raccoon'] });
  const [i] = checkThing(ctx, 'c').filter((x) => x.rule === 'predators');
  assert.match(i.text, /^Red foxes and raccoons are recorded within 40 km of the land/);
  assert.deepEqual(i.acts.map((a) => a.label), ['An automatic coop door ($139.99)', 'Hardware cloth on the run ($89.98)',
    'Electric netting for free-range ($369)', "They're safe as they are"]);
  assert.equal(guardTotal('netting'), 369);
  const lines = GUARDS.netting.parts.map((p) => ({ name: p.name, price: p.price, system: 'Predators: the coop', for: 'c', guard: 'netting' }));
  const { state } = readDesign({ v: 1, items: [], extras: lines });
  assert.equal(state.extras[0].guard, 'netting');
  const guarded = ruleContext({ things, predators: ['Red fox'], extras: state.extras });
  assert.ok(!checkThing(guarded, 'c').some((x) => x.rule === 'predators'));
  assert.ok(!checkThing(ruleContext({ things }), 'c').some((x) => x.rule === 'predators'), 'silent without wildlife data');
});

test('tank, battery and wind rules; land issues', () => {
  const tank = checkThing(ruleContext({ things: [at('k', 'ibc', 0, 0), at('c', 'cabin', 12, 0)] }), 'k');
  assert.deepEqual(tank.map((i) => i.rule), ['tank-roof']);
  assert.match(tank[0].text, /within 13 ft \(4 m\) of the shed cabin's eave/);
  assert.deepEqual(checkThing(ruleContext({ things: [at('k', 'ibc', 0, 0), at('c', 'cabin', 4, 0)] }), 'k'), []);
  const fed = ruleContext({ things: [at('k', 'ibc', 0, 0), at('k2', 'ibc', -3, 0), at('c', 'cabin', 20, 0)],
    joins: [{ kind: 'link', a: 'k', b: 'k2' }, { kind: 'gutter', a: 'c', b: 'k2' }] });
  assert.deepEqual(checkThing(fed, 'k'), [], 'a linked tank fed by a gutter fills it');

  const bat = checkThing(ruleContext({ things: [at('b', 'powerwall', 0, 0, 1), at('h', 'cabin', 30, 0)] }), 'b');
  assert.deepEqual(bat.map((i) => i.rule), ['battery-home']);

  const wind = checkThing(ruleContext({ things: [at('w', 'wind400', 0, 0, 1, { height: 9 }), at('h', 'cabin', 10, 0, 4, { height: 5 })] }), 'w');
  assert.equal(wind[0].rule, 'wind-clear');
  assert.match(wind[0].text, /^Its blades sit about 26 ft \(7\.8 m\) up, and the shed cabin, 16 ft \(5\.0 m\) tall, is 25 ft \(7\.5 m\) away\./);

  const land = { inBuilding: (x, z) => Math.abs(x - 10) < 2 && Math.abs(z) < 2, outline: [[-20, -20], [20, -20], [20, 20], [-20, 20]] };
  const onHouse = checkThing(ruleContext({ things: [at('s', 'shed', 10, 0)], land }), 's');
  assert.deepEqual(onHouse.map((i) => i.rule), ['real-building']);
  assert.match(onHouse[0].text, /^The county's map shows a building/);
  const past = checkThing(ruleContext({ things: [at('s', 'shed', 25, 0)], land: { ...land, mapOnly: true } }), 's');
  assert.deepEqual(past.map((i) => i.rule), ['off-parcel']);
});

test('the stored switched-off rules read only text entries', () => {
  assert.deepEqual([...readWarnOff({ 'fire-building': true })], []);
  assert.deepEqual([...readWarnOff(['fire-building', 3, null, { a: 1 }, ''])], ['fire-building']);
  assert.deepEqual([...readWarnOff(null)], []);
});

test('move it for me finds the nearest spot that passes, or none', () => {
  const gap = 10 * M_PER_FT;
  const ctx = ruleContext({ things: [at('c', 'cabin', 0, 0), at('f', 'firepit', 2 + gap, 0)] });
  const spot = findClearSpot(ctx, 'f', ['fire-building'], { half: 40 });
  assert.ok(spot);
  assert.deepEqual(checkThing(ctx, 'f', { at: spot }).filter((i) => i.rule === 'fire-building'), []);
  const d = Math.hypot(spot.x - (2 + gap), spot.z);
  assert.ok(d < 6, `a short move (${d.toFixed(2)} m)`);
  assert.equal(findClearSpot(ctx, 'f', ['fire-building'], { half: 5 }), null, 'a small lot has no room for it');
});

test('among 200 things each gets its own issues, fails first; every fire pit is too close to a cabin', () => {
  const things = [];
  for (let i = 0; i < 200; i++) things.push(at(`u${i}`, ['cabin', 'firepit', 'bed', 'ibc', 'wellpump', 'outhouse', 'coop'][i % 7], (i % 20) * 4, Math.floor(i / 20) * 4));
  const ctx = ruleContext({ things, predators: ['fox'] });
  for (const t of things) {
    const issues = checkThing(ctx, t.uid);
    assert.ok(Array.isArray(issues));
    assert.ok(issues.every((i) => i.uid === t.uid), t.uid);
    const levels = issues.map((i) => i.level);
    assert.deepEqual(levels, [...levels].sort((a, b) => (a === 'fail' ? 0 : 1) - (b === 'fail' ? 0 : 1)), `${t.uid}: fails first`);
    if (t.item.id === 'firepit') assert.ok(issues.some((i) => i.rule === 'fire-building'), t.uid);
    if (t.item.id === 'coop') assert.ok(issues.some((i) => i.rule === 'predators'), t.uid);
  }
});
