import test from 'node:test';
import assert from 'node:assert/strict';
import { applyPriceMode, currentPriceMode, readPriceMode, storePriceMode, setBasePrice, extrasInMode, PRICE_MODE_KEY, PAIRED_IDS } from '../../src/sim/catalog/pricemode.js';
import { byId, PRICE_PAIRS } from '../../src/sim/catalog/catalog.js';

function withStorage(fn) {
  const map = new Map();
  const prev = globalThis.localStorage;
  globalThis.localStorage = { getItem: (k) => (map.has(k) ? map.get(k) : null), setItem: (k, v) => map.set(k, String(v)), removeItem: (k) => map.delete(k) };
  try { return fn(map); } finally { globalThis.localStorage = prev; }
}

test('stored mode: only "direct" reads as direct; failures read as diy', () => withStorage((map) => {
  assert.equal(readPriceMode(), 'diy');
  storePriceMode('direct');
  assert.equal(map.get(PRICE_MODE_KEY), 'direct');
  assert.equal(readPriceMode(), 'direct');
  for (const raw of ['DIRECT', '"direct"', 'x', '']) { map.set(PRICE_MODE_KEY, raw); assert.equal(readPriceMode(), 'diy', raw); }
  globalThis.localStorage = { getItem() { throw new Error('denied'); }, setItem() { throw new Error('denied'); } };
  assert.equal(readPriceMode(), 'diy');
  assert.doesNotThrow(() => storePriceMode('direct'));
}));

test('direct prices every item at its direct figure and zeroes own-work hours; diy restores', () => {
  const items = [
    { id: 'cabin', price: 9000, priceHigh: 12000, diyHours: 80 },
    { id: 'nopair-thing', price: 100, priceHigh: 180, diyHours: 3 },
    { id: 'nopair-single', price: 40 },
    { id: 'wellpump', price: 700, priceHigh: 900, diyHours: 4 },
  ];
  applyPriceMode('direct', [], false, items);
  assert.equal(currentPriceMode(), 'direct');
  assert.deepEqual(items.map((i) => [i.price, i.priceHigh, i.diyHours]), [[10500, 10500, 0], [180, 180, 0], [40, 40, 0], [700, 700, 0]]);
  assert.deepEqual([items[1].diy, items[1].direct, items[1].priceEstimate], [100, 180, true]);
  applyPriceMode('diy', [], false, items);
  assert.deepEqual(items.map((i) => [i.price, i.priceHigh, i.diyHours]), [[7000, 7000, 80], [100, 100, 3], [40, 40, 0], [700, 700, 4]]);
  // A new delivered price moves the base, keeps the hours.
  setBasePrice(items[1], 120, 200);
  applyPriceMode('direct', [], false, items);
  assert.deepEqual([items[1].price, items[1].diyHours], [200, 0]);
  applyPriceMode('diy', [], false, items);
  assert.deepEqual([items[1].price, items[1].diyHours], [120, 3]);
});

test('the catalogue table binds before ours, and custom builds re-remember on refresh', () => {
  const tiny = { id: 'tinyhouse', price: 1, priceHigh: 2 };
  const custom = { id: 'custom:x', source: 'custom', price: 500, priceHigh: 900, diyHours: 10 };
  applyPriceMode('direct', [], false, [tiny, custom]);
  assert.equal(tiny.price, PRICE_PAIRS.tinyhouse.direct);
  assert.equal(custom.price, 900);
  Object.assign(custom, { price: 650, priceHigh: 1100 });
  applyPriceMode('direct', [], true, [custom]);
  assert.equal(custom.price, 1100);
  assert.ok(PAIRED_IDS.includes('pond') && PAIRED_IDS.includes('bed'));
});

test('extras come back as priced copies; the stored lines keep their figures', () => {
  const extras = [{ name: 'Pump', price: 50, priceHigh: 80 }, { name: 'Hose', price: 12 }];
  const direct = applyPriceMode('direct', extras, false, []);
  assert.deepEqual(direct.map((e) => [e.price, e.priceHigh]), [[80, 80], [12, 12]]);
  assert.deepEqual(extras[0], { name: 'Pump', price: 50, priceHigh: 80 });
  assert.deepEqual(extrasInMode(extras, 'diy').map((e) => e.price), [50, 12]);
  assert.deepEqual(extrasInMode(null), []);
  applyPriceMode('diy', [], false, []);
});

test('real catalogue items take their pair in direct mode', () => {
  const item = byId.get('cabin');
  assert.ok(item, 'the cabin is in the catalogue');
  const before = item.price;
  applyPriceMode('direct', [], false, [item]);
  assert.equal(item.price, 10500);
  applyPriceMode('diy', [], false, [item]);
  assert.equal(item.price, 7000);
  assert.ok(Number.isFinite(before));
});
