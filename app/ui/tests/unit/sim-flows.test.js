import { test } from 'node:test';
import assert from 'node:assert/strict';
import { byId, FLOW_IDS } from '../../src/sim/catalog/catalog.js';
import { designBalance, nodeHeight, portOffset } from '../../src/sim/flows/index.js';

const place = { solar_kwh_m2_day: 5, rainfall_in: 40, temp_min_f: 20 };
const lot = (things) => things.map((t, i) => (typeof t === 'string' ? { uid: `u${i}`, item: byId.get(t) } : { uid: `u${i}`, item: t }));
const run = (things, people = 1, county = place, more = {}) => designBalance(lot(things), { county, people, ...more });
const node = (graph, id) => graph.nodes.find((n) => n.id === id);
const edgesTo = (graph, id, flow) => graph.edges.filter((e) => e.to === id && e.flow === flow);
const edgesFrom = (graph, id, flow) => graph.edges.filter((e) => e.from === id && e.flow === flow);
const sum = (list) => list.reduce((s, e) => s + (e.qty ?? 0), 0);

test('an empty design: each member is a ghost short of water, food, heat and a bed, with no way to cook', () => {
  const { graph } = run([], 3);
  assert.deepEqual(graph.people.map((p) => [p.id, p.name, p.ghost, p.sub]), [
    ['ghost:0', 'Adult 1', true, 'Not placed in 3D yet'], ['ghost:1', 'Adult 2', true, 'Not placed in 3D yet'], ['ghost:2', 'Adult 3', true, 'Not placed in 3D yet'],
  ]);
  for (const p of graph.people) {
    const short = graph.dangles.filter((d) => d.node === p.id && d.kind === 'short' && d.side === 'in');
    assert.deepEqual(short.map((d) => d.flow).sort(), ['electricity', 'food', 'heat', 'shelter', 'water']);
    assert.equal(short.find((d) => d.flow === 'food').text, 'No way to cook');
    assert.equal(short.find((d) => d.flow === 'shelter').text, 'No bed');
    assert.equal(p.ins.find((x) => x.flow === 'food').status, 'short');
  }
  assert.equal(graph.cookers, 0);
});

test('two tanks on one roof: the rain goes in and comes out in proportion to their size', () => {
  const { graph, math } = run(['cabin', 'ibc', 'barrel'], 2);
  const rain = node(graph, 'rain');
  assert.equal(rain.sub, '40 in/yr on 19 m² roof');
  assert.equal(rain.outs[0].label, 'Roof catchment');
  const tote = sum(edgesTo(graph, 'u:u1', 'water')), barrel = sum(edgesTo(graph, 'u:u2', 'water'));
  assert.ok(Math.abs(tote + barrel - math.water.catchGalYr / 365) < 1e-9);
  assert.ok(Math.abs(tote / barrel - 275 / 55) < 1e-9, 'in by capacity');
  const outTote = sum(edgesFrom(graph, 'u:u1', 'water')), outBarrel = sum(edgesFrom(graph, 'u:u2', 'water'));
  assert.ok(Math.abs(outTote / outBarrel - 275 / 55) < 1e-9, 'out by capacity');
  // the roof area the gutters drain, when the joins are known
  assert.equal(node(run(['cabin', 'ibc'], 1, place, { roofM2: 0 }).graph, 'rain'), undefined, 'no gutter, no rain');
  assert.equal(node(run(['cabin', 'ibc'], 1, place, { roofM2: 10 }).graph, 'rain').sub, '40 in/yr on 10 m² roof');
});

// A panel, a battery and a load sized so the panel makes 300 Wh and the
// household uses 4 % or 6 % less than that.
const panel = { id: 'p', name: 'Panel', category: 'Power', builder: 'panel', specs: { watts: 100 } };
const battery = { id: 'b', name: 'Battery', category: 'Power', builder: 'battery', specs: { wh: 1000 } };
const load = (wh) => ({ id: 'l', name: 'Pump', category: 'Water', builder: 'pump', specs: { loadWhDay: wh } });

test('spare power shows on the battery only above 5 % of what is made', () => {
  const county = { solar_kwh_m2_day: 4 };
  for (const [spareShare, shown] of [[0.04, false], [0.06, true]]) {
    const { graph } = run([panel, battery, load(300 * (1 - spareShare) - 40)], 1, county);
    const spare = graph.dangles.filter((d) => d.kind === 'spare' && d.flow === 'electricity');
    assert.equal(spare.length, shown ? 1 : 0, `${spareShare}`);
    assert.equal(graph.totals.electricity.produced, 300);
    if (shown) assert.deepEqual([spare[0].node, spare[0].side, spare[0].text], ['u:u1', 'out', '+18 Wh/day spare']);
  }
});

test('a dwelling with roof panels: a Roof solar card before its own, and the sun shines on the panels only', () => {
  const cabin = { ...byId.get('cabin'), specs: { ...byId.get('cabin').specs, watts: 400 } };
  const { graph } = run([battery, cabin], 1);
  const ids = graph.nodes.filter((n) => n.kind === 'item').map((n) => n.id);
  assert.ok(ids.indexOf('u:u1:pv') < ids.indexOf('u:u1'));
  const pv = node(graph, 'u:u1:pv');
  assert.deepEqual([pv.name, pv.sub, pv.col, pv.outs[0].label, pv.outs[0].qty], ['Roof solar', '400 W on the shed cabin, 12×14', 1, 'Solar power', 1500]);
  assert.deepEqual(edgesFrom(graph, 'sun', 'sunlight').map((e) => [e.to, e.qty, e.label]), [['u:u1:pv', undefined, '5.0 sun-h']]);
});

const rowsOf = (things, people = 1, county = place) => Object.fromEntries(run(things, people, county).rows.map((r) => [r.key, r]));
const text = (r) => [r.status, r.tag, r.detail];

test('balance texts', () => {
  const bare = rowsOf([]);
  assert.deepEqual(Object.keys(bare), ['water', 'food', 'power', 'heat', 'shelter', 'sanitation']);
  const cases = [
    // [things, people, row, [status, tag, detail], suggestions]
    [[], 1, 'water', ['short', 'Short', '4 gal/day short — nothing stores or supplies water.'], ['aquatainer', 'wellpump']],
    [[], 1, 'food', ['short', 'No stove', '2,300 kcal a day but nothing to cook on.'], ['gosunsport', 'gasone']],
    [[], 1, 'power', ['short', 'Short', '40 Wh/day short — about 1 × 200 W panel at 5.0 sun-h.'], ['panel200', 'delta3classic']],
    [[], 1, 'shelter', ['short', 'Short', '1 person has no bed.'], ['belltent', 'cabin']],
    [[], 1, 'sanitation', ['short', 'No toilet', '3.4 lb/day of humanure has nowhere to go.'], ['luggableloo', 'natureshead']],
    [['cabin', 'ibc'], 2, 'water', ['met', 'Met', '14 gal a day from rain.'], []],
    [['aquatainer'], 1, 'water', ['tight', 'Hauled', '4 gal a day hauled in — 7 gal stored lasts 1 day between refills.'], ['wellpump']],
    [['wellpump', 'cabin', 'ibc'], 2, 'water', ['met', 'Met', '64 gal a day from rain + the well.'], []],
    [['cabin', 'firepit'], 2, 'food', ['tight', 'Bought', '4,600 kcal a day from groceries (≈$16/day, USDA Thrifty Food Plan).'], ['coop', 'bed', 'greenhouse']],
    [['firepit', 'coop', 'bed'], 1, 'food', ['tight', 'Bought', '14 % grown — 1,975 kcal a day from groceries (≈$7/day, USDA Thrifty Food Plan).'], ['bed', 'greenhouse']],
    [['solar400'], 1, 'power', ['tight', 'No battery', '1,500 Wh made a day but nothing stores it for the night.'], ['delta3classic']],
    [['cabin', 'solar400', 'delta3classic'], 1, 'power', ['met', 'Met', '1,500 Wh made · 940 Wh used a day · 1,024 Wh battery (1.1 days).'], []],
    [['cabin', 'panel200'], 1, 'power', ['tight', 'Short', '190 Wh/day short — about 1 × 200 W panel at 5.0 sun-h.'], ['panel200', 'delta3classic']],
    [['cabin'], 1, 'heat', ['short', 'Short', '4,500 BTU/h short of the 4,500 BTU/h winter load (20°F lows).'], ['woodstove']],
    [['cabin', 'littlebuddy'], 1, 'heat', ['tight', 'Short', '700 BTU/h short of the 4,500 BTU/h winter load (20°F lows).'], ['littlebuddy']],
    [['cabin', 'woodstove'], 1, 'heat', ['tight', 'No fuel', 'Heaters cover 4,500 BTU/h but firewood runs short.'], ['firewood']],
    [['cabin', 'woodstove', 'firewood'], 1, 'heat', ['met', 'Met', 'Design load 4,500 BTU/h at 20°F · ≈5,260 degree days a year.'], []],
    [['cabin'], 3, 'shelter', ['tight', 'Short', '1 person has no bed.'], ['belltent', 'cabin']],
    [['cabin'], 2, 'shelter', ['met', 'Met', 'Sleeps 2 · 2 people.'], []],
    [['luggableloo'], 3, 'sanitation', ['short', 'Too small', 'The toilet handles 6.8 lb a day; 3.4 lb/day more needs a second toilet or a bigger one.'], ['luggableloo', 'natureshead']],
    [['luggableloo'], 2, 'sanitation', ['tight', 'Greywater', 'Toilet handles 6.8 lb a day · 5.8 gal greywater a day is unrouted.'], []],
    [['luggableloo', 'luggableloo', 'bed', 'bed'], 1, 'sanitation', ['met', 'Met', 'Toilets handle 3.4 lb a day.'], []],
    [['littlebuddy', 'propane20'], 1, 'gas', ['tight', 'Bought', '0.7 lb a day bought · 20 lb stored lasts 28 days.'], []],
    [['littlebuddy'], 1, 'gas', ['short', 'Short', '0.7 lb/day short — nothing stores or supplies it.'], ['propane20', 'puxin']],
    [['woodstove'], 1, 'firewood', ['short', 'Short', '30 lb/day short — nothing stores or supplies it.'], ['firewood']],
  ];
  for (const [things, people, key, want, suggest] of cases) {
    const r = rowsOf(things, people)[key];
    assert.ok(r, `${things} ${key}`);
    assert.deepEqual([...text(r), r.suggest.map((s) => s.id)], [...want, suggest], `${things.join(' + ') || 'nothing'} · ${key}`);
  }
  assert.deepEqual(text(rowsOf([], 1, { temp_min_f: 60 }).heat), ['met', 'Mild', 'Winter lows near 60°F — little heating needed.']);
  assert.equal(rowsOf([], 1, null).heat.detail, '2,400 BTU/h short of the 2,400 BTU/h winter load (25°F lows, assumed).');
  assert.deepEqual(Object.keys(rowsOf(['littlebuddy', 'woodstove'])), ['water', 'food', 'power', 'heat', 'shelter', 'sanitation', 'gas', 'firewood']);
});

test('suggestions: a retired item is offered as its successor only when the library shows it, and owned items count', () => {
  // the greywater basin is retired: its successor is a custom build, hidden from the library by default
  const r = rowsOf(['luggableloo'], 2).sanitation;
  assert.deepEqual(r.suggest, []);
  const coop = rowsOf(['firepit', 'coop']).food;
  assert.deepEqual(coop.suggest.map((s) => s.id), ['bed', 'greenhouse'], 'a coop placed already');
});

// A seeded lot of catalogue things.
function seeded(n, seed) {
  let s = seed;
  const rand = () => ((s = (s * 1103515245 + 12345) % 2147483648) / 2147483648);
  const ids = [...byId.keys()].filter((id) => !id.startsWith('custom:'));
  return Array.from({ length: n }, () => ids[Math.floor(rand() * ids.length)]);
}

test('invariants on seeded lots: edge ends exist, ports in flow order, cards sized, hubs pass on what they take', () => {
  for (const seed of [1, 7, 42, 99]) {
    const { graph } = run(seeded(30, seed), 3);
    const ids = new Set(graph.nodes.map((n) => n.id));
    for (const e of graph.edges) assert.ok(ids.has(e.from) && ids.has(e.to), e.id);
    for (const d of graph.dangles) assert.ok(ids.has(d.node));
    for (const n of graph.nodes) {
      for (const list of [n.ins, n.outs]) {
        const order = list.map((p) => FLOW_IDS.indexOf(p.flow));
        assert.deepEqual(order, [...order].sort((a, b) => a - b), `${n.name} ports`);
      }
      assert.equal(n.h, nodeHeight(n));
      assert.equal(n.x, graph.colX[n.col]);
      assert.ok(n.x >= graph.bounds.x0 && n.x + n.w <= graph.bounds.x1 && n.y >= graph.bounds.y0 && n.y + n.h <= graph.bounds.y1);
      if (n.kind !== 'person') assert.ok(n.ins.length + n.outs.length > 0, `${n.name} has ports`);
    }
    for (const e of graph.edges) {
      const a = graph.nodes.find((n) => n.id === e.from), b = graph.nodes.find((n) => n.id === e.to);
      assert.equal(Boolean(e.back), b.x <= a.x + a.w, e.id);
    }
    // a store's inflow leaves it, or what is missing or left over shows on it
    for (const n of graph.nodes) {
      for (const port of n.outs) {
        if (!['Stored', 'Battery'].includes(port.label)) continue;
        const flow = port.flow;
        const inflow = sum(edgesTo(graph, n.id, flow)), outflow = sum(edgesFrom(graph, n.id, flow));
        const dangle = (kind) => graph.dangles.filter((d) => d.node === n.id && d.flow === flow && d.kind === kind).reduce((s, d) => s + d.qty, 0);
        const hubs = graph.nodes.filter((m) => m.outs.some((p) => p.flow === flow && ['Stored', 'Battery'].includes(p.label))).length;
        const slack = 0.05 * Math.max(1, graph.totals[flow]?.produced ?? 0) + 1e-6;
        const gap = inflow + dangle('short') - outflow - dangle('spare');
        if (hubs === 1) assert.ok(gap >= -1e-6 && gap <= slack, `${n.name} ${flow}: in ${inflow} out ${outflow}`);
      }
    }
  }
  // one card's numbers: 46 header, 19 a row, 6 between the blocks, 8 below
  const { graph } = run(['ibc'], 1);
  const tote = node(graph, 'u:u0');
  assert.equal(tote.h, 46 + 19 * 2 + 6 + 8);
  assert.deepEqual([portOffset(tote, 'in', 0), portOffset(tote, 'out', 0)], [46 + 9.5, 46 + 19 + 6 + 9.5]);
  const xs = graph.colX.filter((x) => x !== undefined);
  assert.deepEqual(xs, xs.map((_, i) => i * (172 + 116)), 'only columns with cards, 116 apart');
});

test('fitting: readable scale unless forced, centred on the first person and kept within the bounds', async () => {
  const { fitTransform, placeLabels, edgePath } = await import('../../src/sim/flows/view.js');
  const wide = { bounds: { x0: 0, y0: 0, x1: 4000, y1: 400 }, people: [{ x: 3900, w: 172 }] };
  const view = { w: 1000, h: 800 };
  const insets = { l: 100, r: 300, t: 60, b: 40 };
  const t = fitTransform(wide, view, insets, false);
  assert.equal(t.k, 0.68);
  // the free area is 600 wide from x = 100: the right edge of the bounds meets its right edge
  assert.ok(Math.abs(t.x + 4000 * t.k - 700) < 1e-9, 'kept within the bounds');
  const forced = fitTransform(wide, view, insets, true);
  assert.ok(Math.abs(forced.k - 600 / 4000) > 0 && forced.k === 0.2, 'forced: as small as it takes, never below 0.2');
  const small = fitTransform({ bounds: { x0: -50, y0: -50, x1: 50, y1: 50 }, people: [] }, view, insets, false);
  assert.equal(small.k, 1.15, 'never above 1.15');
  assert.ok(Math.abs(small.y - (60 + 700 / 2)) < 1e-9, 'centred when it fits');
  const tall = fitTransform({ bounds: { x0: 0, y0: -2000, x1: 300, y1: 2000 }, people: [] }, view, insets, false);
  assert.ok(Math.abs(tall.y - (60 + 2000 * tall.k)) < 1e-9, 'top-aligned when it does not');
  assert.ok(fitTransform(wide, { w: 50, h: 50 }, insets, true).k >= 0.2, 'at least 120 px of free area');

  // labels that would overlap step down 18.5 below the one they hit
  const labels = placeLabels([{ x: 10, y: 0, w: 40 }, { x: 0, y: 0, w: 40 }, { x: 200, y: 0, w: 40 }]);
  assert.deepEqual(labels.map((l) => [l.x, l.y]), [[0, 0], [10, 18.5], [200, 0]]);

  const a = { x: 300, y: 0, w: 172, ins: [], outs: [{ flow: 'food' }] };
  const b = { x: 0, y: 0, w: 172, ins: [{ flow: 'food' }], outs: [] };
  const back = edgePath({ flow: 'food', back: true, lane: 2 }, a, b, 500);
  assert.equal(back.mid.y, 500 + 30 + 18, 'a back edge loops 30 below the lowest card, 9 more a lane');
});

test('edge labels keep off the cards: the middle when clear, further along the edge when a card sits there', async () => {
  const { placeLabels, edgePath } = await import('../../src/sim/flows/view.js');
  const from = { x: 0, y: 0, w: 172, h: 90, ins: [], outs: [{ flow: 'water' }] };
  const to = { x: 576, y: 240, w: 172, h: 90, ins: [{ flow: 'water' }], outs: [] };
  const path = edgePath({ flow: 'water' }, from, to, 200);
  const hits = (l, cards) => cards.some((c) => l.x + l.w / 2 > c.x && l.x - l.w / 2 < c.x + c.w && l.y + 8.5 > c.y && l.y - 8.5 < c.y + c.h);
  const label = () => ({ x: path.mid.x, y: path.mid.y, w: 60, spots: path.spots });

  const [free] = placeLabels([label()], [from, to]);
  assert.deepEqual([free.x, free.y], [path.mid.x, path.mid.y], 'nothing in the way: the middle');

  // a card standing on the curve's middle (a column between the two ends)
  const middle = { x: path.mid.x - 86, y: path.mid.y - 30, w: 172, h: 60 };
  const cards = [from, to, middle];
  const [moved] = placeLabels([label()], cards);
  assert.ok(!hits(moved, cards), `off the cards at ${moved.x}, ${moved.y}`);
  assert.ok(path.spots.some((p) => p.x === moved.x), 'still on its edge');

  // two labels of one spot: the second stacks below the first, and both stay off the cards
  const two = placeLabels([label(), label()], cards);
  assert.ok(two.every((l) => !hits(l, cards)));
  assert.notDeepEqual([two[0].x, two[0].y], [two[1].x, two[1].y]);

  // every spot on a card: the one that covers least (here the lowest, half off the card)
  const block = { x: -1000, y: -1000, w: 3000, h: path.spots.reduce((m, p) => Math.max(m, p.y), 0) + 1000 };
  const [least] = placeLabels([label()], [block]);
  assert.equal(least.y, Math.max(...path.spots.map((p) => p.y)));
});
