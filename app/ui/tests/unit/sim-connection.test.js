import test from 'node:test';
import assert from 'node:assert/strict';
import { connectionCards, fmtNum, shownCard, chartLayout } from '../../src/sim/panels/connection.js';

const battery = { id: 't-batt', name: 'Battery', builder: 'powerstation', specs: { wh: 2000 }, io: { inputs: [], outputs: [] } };
const panel = (w) => ({ id: `t-panel${w}`, name: 'Panel', builder: 'panel', specs: w ? { watts: w } : {}, io: { inputs: [], outputs: [{ flow: 'electricity', label: 'solar power' }] } });
const load = (name, wh) => ({ id: `t-${name}`, name, builder: 'crate', specs: {}, io: { inputs: [{ flow: 'electricity', perDay: wh }], outputs: [] } });
const tank = (gal) => ({ id: `t-tank${gal}`, name: 'Tote', builder: 'ibc', specs: { gallons: gal }, io: { inputs: [], outputs: [] } });
const roof = { id: 't-roof', name: 'Cabin', builder: 'cabin', category: 'Shelter', specs: { roofM2: 20 }, io: { inputs: [], outputs: [] } };

test('number format', () => {
  assert.deepEqual([1234.5, 99.6, 12.34, 1.04, 1.25, 0.256, 0.1].map(fmtNum), ['1,235', '100', '12', '1', '1.3', '0.26', '0.1']);
});

test('a battery with two panels and loads beyond supply: first load first, 1/2 powered, 400 W panels for an unknown rating', () => {
  const items = new Map([['b', battery], ['p1', panel(200)], ['p2', panel(0)], ['f', load('Fridge', 800)], ['l', load('Lights', 600)]]);
  const joins = [
    { id: 'j1', kind: 'pv', from: 'p1', to: 'b' }, { id: 'j2', kind: 'pv', from: 'p2', to: 'b' },
    { id: 'j3', kind: 'cord', from: 'b', to: 'f' }, { id: 'j4', kind: 'cord', from: 'b', to: 'l', manual: true },
  ];
  const [c] = connectionCards('b', { items, joins, psh: 4, rated: () => 0 });
  // 200 W × 4 h × 0.75 = 600 Wh; the unrated panel adds nothing.
  assert.equal(c.tone, 'short');
  assert.equal(c.chip, '0/2 powered');
  assert.deepEqual(c.outs.map((o) => o.state), ['part', 'short']);
  assert.equal(c.outs[1].hand, true);
  const again = connectionCards('b', { items, joins: joins.filter((j) => j.id !== 'j4'), psh: 4, rated: () => 0 })[0];
  assert.equal(again.chip, '0/1 powered');
  const two = connectionCards('b', { items: new Map([...items, ['f', load('Fridge', 500)]]), joins, psh: 4, rated: () => 0 })[0];
  assert.equal(two.chip, '1/2 powered');
  assert.match(two.say, /^Powers 1 of 2\. Lights needs 500 Wh a day more: add 1 × 200 W panel\.$/);
  const unrated = connectionCards('b', { items, joins: [joins[2]], psh: 4, rated: () => 0 })[0];
  assert.deepEqual([unrated.chip, unrated.tone], ['No charging', 'warn']);
  assert.match(unrated.say, /runs this for 2\.5 days/);
  const onlyUnrated = connectionCards('b', { items, joins: [joins[1], joins[2], joins[3]], psh: 4, rated: () => 0 })[0];
  assert.match(onlyUnrated.say, /: add 2 × 400 W panels\.$/);
});

test('two linked tanks with one gutter share the bank; rain is shared per gutter', () => {
  const items = new Map([['a', tank(275)], ['b', tank(275)], ['r', roof]]);
  const joins = [{ id: 'k', kind: 'link', from: 'a', to: 'b' }, { id: 'g', kind: 'gutter', from: 'r', to: 'a' }];
  const [c] = connectionCards('b', { items, joins, rainIn: 36 });
  assert.match(c.say, /The bank of 2 holds 550 gal\.$/);
  assert.equal(c.tone, 'info');
});

test('zero or missing divisors fall back and never print Infinity or NaN', () => {
  const items = new Map([['b', battery], ['t', tank(275)], ['r', roof]]);
  for (const ctx of [{ psh: 0, rainIn: 0 }, { psh: NaN }, {}]) {
    const cards = [...connectionCards('b', { items, joins: [], ...ctx }), ...connectionCards('t', { items, joins: [], ...ctx }), ...connectionCards('r', { items, joins: [], ...ctx })];
    for (const c of cards) assert.doesNotMatch(c.say, /Infinity|NaN/, c.say);
  }
  const lone = connectionCards('b', { items: new Map([['b', battery], ['x', load('Lamp', 0)]]), joins: [{ id: 'c', kind: 'cord', from: 'b', to: 'x' }] })[0];
  assert.equal(lone.say, 'Nothing charges it. A full charge runs this; connect a solar panel to keep it going.');
  const roofCard = connectionCards('r', { items, joins: [] })[0];
  assert.match(roofCard.say, /\(30 in a year\)|could catch about/);
});

test('the card shown and the chart size', () => {
  const cards = [{ flow: 'water', tone: 'ok', ins: [], outs: [], add: [] }, { flow: 'gas', tone: 'short', ins: [], outs: [], add: [] }];
  assert.equal(shownCard(cards, 'water').flow, 'water');
  assert.equal(shownCard(cards, 'greywater').flow, 'gas');
  assert.equal(shownCard([], 'water'), null);
  assert.equal(chartLayout({ ins: [1, 2, 3], outs: [], add: ['in'] }).height, 54 * 4 + 30);
  assert.equal(chartLayout({ ins: [], outs: [], add: [] }).height, 92);
});
