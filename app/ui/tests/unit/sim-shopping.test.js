import { test } from 'node:test';
import assert from 'node:assert/strict';
import { shoppingGroups, shoppingText, shoppingCsv, csvField, orderGroups, shoppingTotal } from '../../src/sim/panels/shoplist.js';
import { byId, AFFILIATE_DISCLOSURE } from '../../src/sim/catalog/catalog.js';

const placed = (...ids) => ids.map((id, i) => ({ uid: `u${i}`, id }));
const itemOf = (p) => byId.get(p.id);

test('rows: copies counted, owned things left out, custom builds by their parts', () => {
  const groups = shoppingGroups(placed('barrel', 'barrel', 'car', 'man'), itemOf);
  assert.deepEqual(groups.map((g) => g.name), ['Water']);
  assert.deepEqual(groups[0].rows.map((r) => [r.name, r.qty, r.unit, r.unitHigh]), [['55-gallon rain barrel', 2, 100, 150]]);
  assert.match(shoppingText(groups), /\n {2}2× 55-gallon rain barrel — \$200 – \$300\n/);

  const build = {
    id: 'custom:bin', name: 'Compost bins', category: 'Waste', price: 100, priceHigh: 150,
    custom: { parts: [{ name: 'Pallet', qty: 3, unit: 'each', each: 5, store: 'Salvage yard', url: '' }, { name: 'Screws', qty: 1, each: 9, store: 'Hardware' }] },
  };
  const twice = shoppingGroups([{ id: 'custom:bin' }, { id: 'custom:bin' }, { id: 'bed' }], (p) => (p.id === 'custom:bin' ? build : byId.get(p.id)));
  assert.deepEqual(twice.map((g) => g.name), ['Food', 'Build: Compost bins']);
  assert.deepEqual(twice[1].rows.map((r) => [r.name, r.vendor, r.qty, r.unit]), [['Pallet', 'Salvage yard', 6, 5], ['Screws', 'Hardware', 2, 9]]);
});

test('groups: categories, named groups, others before Other, builds last; extras and joining parts', () => {
  assert.deepEqual(orderGroups(['Build: Shed', 'Other', 'Predators: Coop', 'Land', 'Joining parts', 'Water', 'Shelter', 'Camping']),
    ['Shelter', 'Water', 'Joining parts', 'Camping', 'Land', 'Predators: Coop', 'Other', 'Build: Shed']);
  const groups = shoppingGroups([], itemOf, [{ name: 'Loose', price: 10 }, { name: 'Door', price: 139.99, system: 'Predators: Coop' }],
    [{ name: 'Gutter kit', store: 'Hardware', qty: 4, price: 80, priceHigh: 120 }]);
  assert.deepEqual(groups.map((g) => g.name), ['Joining parts', 'Predators: Coop', 'Other']);
  assert.deepEqual([groups[0].rows[0].unit, groups[0].rows[0].unitHigh], [20, 30]);
});

test('text and CSV: header, quotes, formula cells, the last line; an empty list', () => {
  const groups = shoppingGroups([], itemOf, [
    { name: 'A "big" tank', price: 5, system: 'Water' },
    { name: '=1+2', price: 1 }, { name: '+SUM(A1)', price: 1 }, { name: '-x', price: 1 }, { name: '@x', price: 1 }, { name: '\tx', price: 1 },
    { name: 'Half', price: 0.1, priceHigh: 0.2 },
  ]);
  const csv = shoppingCsv(groups).split('\n');
  assert.equal(csv[0], '"System","Item","Vendor","Qty","Unit price (low)","Unit price (high)","Line total (low)","Line total (high)","Link"');
  assert.equal(csv[1], '"Water","A ""big"" tank","","1","5","5","5","5",""');
  assert.deepEqual(csv.slice(2, 7).map((l) => l.split(',')[1]), ['"\'=1+2"', '"\'+SUM(A1)"', '"\'-x"', '"\'@x"', '"\'\tx"']);
  assert.deepEqual(csv.slice(-2), ['', `"${AFFILIATE_DISCLOSURE}"`]);
  assert.equal(csvField(-3), '"-3"', 'numbers are not formulas');

  const text = shoppingText(groups).split('\n');
  assert.deepEqual(text.slice(0, 3), ['Quorvel — homestead shopping list', '', 'WATER']);
  assert.deepEqual(text.slice(-2), ['', AFFILIATE_DISCLOSURE]);
  assert.match(text.at(-3), /^TOTAL \$10/);
  assert.ok(text.includes('  A "big" tank — $5'));

  const empty = shoppingGroups(placed('car'), itemOf);
  assert.deepEqual(empty, []);
  assert.deepEqual(shoppingTotal(empty), { low: 0, high: 0 });
  assert.match(shoppingText(empty), /TOTAL \$0\n/);
});

test('the Ondrel Math panel words: totals and county checks', async () => {
  const { checksWord, totalLine } = await import('../../src/sim/panels/math.js');
  assert.equal(totalLine({ things: 1, extras: 0 }), '1 thing on the lot');
  assert.equal(totalLine({ things: 13, extras: 2, planTotal: '≈ $3,600' }), '13 things on the lot · 2 other line items · plan ≈ $3,600');
  const c = (...st) => st.map((status) => ({ status }));
  assert.deepEqual([checksWord(c('pass', 'fail', 'warn')), checksWord(c('fail', 'fail')), checksWord(c('warn', 'pass')), checksWord(c('pass', 'na'))],
    ['1 problem', '2 problems', '1 to check', 'all fine']);
});
