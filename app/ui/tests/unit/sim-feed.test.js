import { test } from 'node:test';
import assert from 'node:assert/strict';
import { feedFor, feedBill } from '../../src/sim/rules/feed.js';
import { byId } from '../../src/sim/catalog/catalog.js';

test('feed per animal thing: month, days per bag and the text', () => {
  // builder, head given, month, days, text
  const cases = [
    ['coop', undefined, 17.77, 33, '6 hens eat about 1.5 lb a day: a 50 lb bag (or bale of hay) every 33 days, about $17.77 a month (layer pellets, $19.49).'],
    ['chickenTractor', undefined, 23.7, 25, null],
    ['pigs', undefined, 57.43, 14, '2 Kunekune pigs eat about 3.5 lb a day: a 50 lb bag (or bale of hay) every 14 days, about $57.43 a month (hog grower, $26.99).'],
    ['goats', undefined, 30.64, 12, null],
    ['rabbitHutch', undefined, 36.92, 22, '6 rabbits eat about 2.25 lb a day: a 50 lb bag (or bale of hay) every 22 days, about $36.92 a month (rabbit pellets, $26.99).'],
    ['sheep', undefined, 65.66, 6, null],
    ['dairyCow', undefined, 182.4, 2, 'A Jersey cow eats about 25 lb a day: a 50 lb bag (or bale of hay) every 2 days, about $182.40 a month (grass hay, $12).'],
    // A configured head count replaces the default; one animal reads "A".
    ['coop', 12, 35.55, 17, null],
    ['coop', 1, 2.96, 200, 'A hen eats about 0.25 lb a day: a 50 lb bag (or bale of hay) every 200 days, about $2.96 a month (layer pellets, $19.49).'],
  ];
  for (const [builder, head, month, days, text] of cases) {
    const f = feedFor({ id: builder, name: builder, builder }, { head });
    assert.equal(f.month, month, `${builder} ${head}`);
    assert.equal(f.days, days, `${builder} ${head}`);
    if (text) assert.equal(f.text, text);
  }
  // Monthly cost: head × daily lb × 30.4 × price / bag lb.
  assert.equal(feedFor({ builder: 'goats' }).month, Math.round(2 * 2.1 * 30.4 * 12 / 50 * 100) / 100);
  // A huge daily ration still lasts at least a day per bag.
  assert.equal(feedFor({ builder: 'dairyCow' }, { head: 9 }).days, 1);
});

test('the design bill: only things that eat, a hutch found by name, bad head counts ignored', () => {
  const bill = feedBill([
    { uid: 'a', item: byId.get('coop') },
    { uid: 'b', item: byId.get('cabin') },
    { uid: 'c', item: { id: 'x', name: 'Rabbit hutch (2 tier)', builder: 'crate' }, head: 0 },
    { uid: 'd', item: byId.get('goats'), head: 'many' },
  ]);
  assert.deepEqual(bill.lines.map((l) => [l.uid, l.kind, l.head]), [['a', 'coop', 6], ['c', 'rabbitHutch', 6], ['d', 'goats', 2]]);
  assert.equal(bill.month, Math.round((17.77 + 36.92 + 30.64) * 100) / 100);
  assert.equal(feedFor(byId.get('cabin')), null);
});
