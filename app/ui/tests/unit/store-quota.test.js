import { test } from 'node:test';
import assert from 'node:assert/strict';

// A storage with a byte quota, like a browser's.
function quotaStorage(limit) {
  const m = new Map();
  const used = () => [...m].reduce((n, [k, v]) => n + k.length + v.length, 0);
  return {
    get length() { return m.size; },
    key: (i) => [...m.keys()][i] ?? null,
    getItem: (k) => (m.has(k) ? m.get(k) : null),
    setItem(k, v) {
      const before = m.get(k);
      m.set(k, String(v));
      if (used() > limit) {
        if (before === undefined) m.delete(k); else m.set(k, before);
        const e = new Error('quota'); e.name = 'QuotaExceededError'; throw e;
      }
    },
    removeItem: (k) => m.delete(k),
  };
}

test('a full quota evicts the oldest cache entries so the autosave still lands; one warning when nothing helps', async () => {
  globalThis.localStorage = quotaStorage(6000);
  const { store, boundedCache, onStorageFull } = await import('../../src/kit/store.js');
  const full = [];
  onStorageFull((k) => full.push(k));
  const warn = console.warn;
  const warned = [];
  console.warn = (m) => warned.push(m);
  try {
    const tiles = boundedCache('quorvel.sim.tiles:', 100);
    for (let i = 0; i < 60; i++) assert.equal(tiles.set(`t${i}`, 'x'.repeat(100), i), true);
    assert.equal(tiles.get('t59'), 'x'.repeat(100));
    // The cache is bounded by the quota: the oldest entries made room for the newer ones.
    assert.equal(tiles.get('t0'), null);

    const design = { v: 1, items: 'y'.repeat(2500) };
    assert.equal(store.set('quorvel.sim.autosave', design), true);
    assert.deepEqual(store.get('quorvel.sim.autosave', null), design);

    // Bigger than the whole quota: not stored, warned once, the old design kept.
    assert.equal(store.set('quorvel.sim.autosave', { v: 1, items: 'z'.repeat(7000) }), false);
    assert.equal(store.set('quorvel.sim.autosave', { v: 1, items: 'z'.repeat(7000) }), false);
    assert.deepEqual(store.get('quorvel.sim.autosave', null), design);
    assert.deepEqual(full, ['quorvel.sim.autosave']);
    assert.equal(warned.length, 1);
  } finally {
    console.warn = warn;
    delete globalThis.localStorage;
  }
});

test('a bounded cache keeps at most its size, newest first', async () => {
  globalThis.localStorage = quotaStorage(1e6);
  const { boundedCache } = await import('../../src/kit/store.js');
  const c = boundedCache('quorvel.test.small:', 3);
  for (let i = 0; i < 5; i++) c.set(`k${i}`, i, 100 + i);
  assert.deepEqual([0, 1, 2, 3, 4].map((i) => c.get(`k${i}`)), [null, null, 2, 3, 4]);
  delete globalThis.localStorage;
});
