import { test } from 'node:test';
import assert from 'node:assert/strict';

// A storage that can be filled up or blocked.
const storage = new Map();
let full = false;
globalThis.localStorage = {
  getItem: (k) => (storage.has(k) ? storage.get(k) : null),
  setItem: (k, v) => {
    if (full) throw new Error('QuotaExceededError');
    storage.set(k, String(v));
  },
  removeItem: (k) => storage.delete(k),
  get length() { return storage.size; },
  key: (i) => [...storage.keys()][i] ?? null,
};
const origWarn = console.warn;
console.warn = () => {};

const {
  LAYOUTS_KEY, UNREADABLE_KEY, designName, deviceDesigns, newCid, parseLayouts, readLayouts, removeDevice, rowLine,
  saveDevice, saveTarget, setMarker, deviceRow,
} = await import('../../src/sim/saved/store.js');
const { openableDesign, MAX_ITEMS } = await import('../../src/sim/saved/read.js');

const layout = (n = 1, extra = {}) => ({ v: 1, acres: 1, people: 2, items: Array.from({ length: n }, (_, i) => ({ uid: `u${i}`, id: 'cabin', x: i, z: 0, rot: 0 })), ...extra });
const reset = (text) => {
  storage.clear();
  full = false;
  if (text !== undefined) storage.set(LAYOUTS_KEY, text);
};

test('a device cid is "l-", the time in base 36, "-" and six base-36 characters', () => {
  assert.equal(newCid(1_700_000_000_000, () => 0.5), `l-${(1_700_000_000_000).toString(36)}-iiiiii`);
  assert.match(newCid(), /^l-[0-9a-z]+-[0-9a-z]{6}$/);
});

test('device store: names, letter case, odd names, a full store and an unreadable one', async (t) => {
  await t.test('"Cabin plan" over "cabin plan" takes the new spelling and keeps the cid', () => {
    reset();
    const first = saveDevice('cabin plan', layout(1), { now: 1000 });
    assert.ok(first.ok);
    const second = saveDevice('Cabin plan', layout(3), { now: 2000 });
    assert.ok(second.ok);
    const { designs } = readLayouts();
    assert.deepEqual([...designs.keys()], ['Cabin plan']);
    assert.equal(designs.get('Cabin plan').cid, first.layout.cid);
    assert.equal(designs.get('Cabin plan').items.length, 3);
    assert.equal(designs.get('Cabin plan').savedAt, 2000);
  });

  await t.test('a 61-character name is cut to its first 60, whole code points', () => {
    const name = 'x'.repeat(59) + '🌲🌲';
    assert.equal([...designName(`  ${name}  `)].length, 60);
    assert.equal(designName(name), 'x'.repeat(59) + '🌲');
    assert.equal(designName('  '), '');
  });

  await t.test('"__proto__" and "constructor" are designs like any other', () => {
    reset();
    assert.equal(findCount(), 0);
    for (const name of ['__proto__', 'constructor', 'toString']) assert.ok(saveDevice(name, layout(2), { now: 10 }).ok);
    const list = deviceDesigns();
    assert.deepEqual(list.map((d) => d.name).sort(), ['__proto__', 'constructor', 'toString']);
    assert.ok(list.every((d) => d.layout.items.length === 2));
    // A fresh "constructor" is new, not an existing design's cid.
    reset();
    const made = saveDevice('constructor', layout(1), { now: 10 });
    assert.match(made.layout.cid, /^l-/);
    assert.ok(removeDevice('__PROTO__'));
    assert.equal(deviceDesigns().length, 1);
  });

  await t.test('a full store answers false and keeps what it held', () => {
    reset();
    saveDevice('Kept', layout(1), { now: 1 });
    const before = storage.get(LAYOUTS_KEY);
    full = true;
    const r = saveDevice('New one', layout(1), { now: 2 });
    assert.equal(r.ok, false);
    assert.equal(storage.get(LAYOUTS_KEY), before);
    assert.equal(removeDevice('Kept'), false);
    full = false;
  });

  await t.test('an unreadable store lists nothing and is kept aside before a save replaces it', () => {
    for (const text of ['{not json', '[1,2]', '"text"', 'null']) {
      reset(text);
      assert.deepEqual(deviceDesigns(), []);
      assert.ok(saveDevice('Fresh', layout(1), { now: 5 }).ok, text);
      assert.equal(storage.get(UNREADABLE_KEY), text);
      assert.deepEqual([...readLayouts().designs.keys()], ['Fresh']);
    }
    // The copy aside cannot be written: the unreadable value stays.
    reset('{not json');
    storage.set(LAYOUTS_KEY, '{not json');
    full = true;
    assert.equal(saveDevice('Fresh', layout(1)).ok, false);
    full = false;
    assert.equal(storage.get(LAYOUTS_KEY), '{not json');
    assert.equal(storage.has(UNREADABLE_KEY), false);
  });

  await t.test('designs list newest first; an entry that is no design lists last and survives a save', () => {
    reset(JSON.stringify({ Old: { v: 1, items: [], savedAt: 1 }, Junk: 3, New: { v: 1, items: [], savedAt: 9 }, Mid: { v: 1, items: [], savedAt: 5 } }));
    assert.deepEqual(deviceDesigns().map((d) => d.name), ['New', 'Mid', 'Old', 'Junk']);
    assert.deepEqual(deviceRow(deviceDesigns()[3]), { name: 'Junk', items: 0, acres: undefined, at: undefined });
    saveDevice('junk', layout(1), { now: 20 });
    assert.deepEqual(deviceDesigns().map((d) => d.name), ['junk', 'New', 'Mid', 'Old']);
    assert.equal(parseLayouts(null).unreadable, false);
  });
});

function findCount() { return deviceDesigns().length; }

test('row words: items, acres when known, and the date', () => {
  const at = Date.UTC(2026, 11, 17, 12);
  const cases = [
    [{ items: 1, acres: 1, at }, /^1 item · 1 acre · Dec 17, 2026$/],
    [{ items: 12, acres: 0.25, at }, /^12 items · 0.25 acres · Dec 17, 2026$/],
    [{ items: 0, acres: null, at: '2026-12-17T12:00:00Z' }, /^0 items · Dec 17, 2026$/],
    [{ items: 3, acres: 5, at: 'not a date' }, /^3 items · 5 acres$/],
  ];
  for (const [row, want] of cases) assert.match(rowLine(row, 'en-US'), want, JSON.stringify(row));
  assert.equal(deviceRow({ name: 'A', layout: { items: [{}, {}], held: { items: [{}] }, acres: 5, savedAt: at } }).items, 3);
});

test('saving over an account design asks first unless it is the current one', () => {
  const list = [{ id: 4, name: 'Cabin plan' }, { id: 7, name: 'Barn' }];
  setMarker(null);
  assert.deepEqual(saveTarget(list, 'cabin PLAN'), { match: list[0], ask: true });
  setMarker({ kind: 'cloud', id: 4, name: 'Cabin plan' });
  assert.deepEqual(saveTarget(list, 'Cabin plan'), { match: list[0], ask: false });
  assert.deepEqual(saveTarget(list, 'Barn'), { match: list[1], ask: true });
  assert.deepEqual(saveTarget(list, 'New'), { match: null, ask: false });
  // A device design of the same name is not the account one.
  setMarker({ kind: 'local', name: 'Barn' });
  assert.equal(saveTarget(list, 'Barn').ask, true);
  setMarker(null);
});

test('openableDesign refuses what is not a version-1 design and bounds its lists', () => {
  const refused = [
    ['a text', 'Cabin plan'],
    ['nothing', undefined],
    ['no version', { acres: 1, items: [] }],
    ['version 2', { v: 2, items: [] }],
    ['items not a list', { v: 1, items: {} }],
    ['too many things', layout(MAX_ITEMS + 1)],
    ['10,000 things', layout(10_000)],
    ['held things count too', layout(MAX_ITEMS, { held: { items: [{ id: 'x' }] } })],
    ['x far off', { v: 1, items: [{ id: 'cabin', x: 1e308, z: 0 }] }],
    ['z infinite', { v: 1, items: [{ id: 'cabin', x: 0, z: -Infinity }] }],
    ['a huge extras list', layout(1, { extras: Array(100_000).fill({ name: 'a', price: 1 }) })],
    ['a huge interior', layout(1, { items: [{ id: 'cabin', interior: { items: Array(5000).fill({}), fixtures: [] } }] })],
    ['too many trees', layout(1, { trees: Object.fromEntries(Array.from({ length: 5000 }, (_, i) => [`t${i}`, 'oak'])) })],
  ];
  for (const [what, value] of refused) assert.equal(openableDesign(value), null, what);
  assert.ok(openableDesign(layout(MAX_ITEMS)));
});

test('openableDesign brings positions, heights and angles into range and leaves the input alone', () => {
  const input = {
    v: 1, acres: 1, time: 99, doy: 400.4, name: 'kept',
    items: [
      { uid: 'a', id: 'cabin', x: 500, z: -9000, rot: 1e300, mount: { on: 'b', y: 1e9, tilt: -1e9 } },
      { uid: 'b', id: 'shed', x: 3.5, z: -2, rot: 7, interior: { items: [{ pid: 'p', x: 1e6, z: 2, rot: 'no' }, 5], fixtures: ['f', 3] } },
    ],
    held: { items: [{ id: 'gone', x: -800, z: 0 }] },
  };
  const before = JSON.stringify(input);
  const out = openableDesign(input);
  assert.equal(JSON.stringify(input), before);
  const half = Math.sqrt(4046.8564) / 2 - 0.5;
  const [a, b] = out.items;
  assert.ok(Math.abs(a.x - half) < 1e-9 && Math.abs(a.z + half) < 1e-9);
  assert.ok(Number.isFinite(a.rot) && Math.abs(a.rot) < 2 * Math.PI);
  assert.deepEqual(a.mount, { on: 'b', y: 60, tilt: -90 });
  assert.deepEqual([b.x, b.z], [3.5, -2]);
  assert.ok(Math.abs(b.rot - (7 - 2 * Math.PI)) < 1e-9);
  assert.deepEqual(b.interior.fixtures, ['f']);
  assert.equal(b.interior.items.length, 1);
  assert.equal(b.interior.items[0].rot, 0);
  assert.ok(b.interior.items[0].x <= half + 0.5);
  assert.ok(Math.abs(out.held.items[0].x + half) < 1e-9);
  assert.equal(out.time, 24);
  assert.equal(out.doy, 366);
  assert.equal(out.name, 'kept');
});

test.after(() => { console.warn = origWarn; });
