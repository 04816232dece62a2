// Saved designs over HTTP: ownership, limits, client ids and deletion.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { call } from './http.mjs';
import { startLocalService } from '../server.mjs';
import { DESIGNS_MAX, LAYOUT_MAX } from '../areas/designs.mjs';

async function withService(fn) {
  // Generous rates: these tests send many requests from one address.
  const svc = await startLocalService({ limits: { general: { burst: 10_000, perSecond: 10_000 }, address: { burst: 10_000, perSecond: 10_000 } } });
  try { await fn(svc); } finally { await svc.close(); }
}

async function account(svc, name) {
  const r = await call(svc, 'POST', '/registrations', { body: { name, email: `${name.toLowerCase()}@example.org`, password: 'correct horse' } });
  assert.equal(r.status, 201);
  return r.body.token;
}

const layout = (n = 2, acres = 1) => ({ v: 1, acres, people: 2, items: Array.from({ length: n }, (_, i) => ({ uid: `u${i}`, id: 'cabin', x: i, z: 0, rot: 0 })) });

test('save, list newest first, read, change and delete; then the design is gone', () => withService(async (svc) => {
  let clock = Date.UTC(2026, 11, 1);
  svc.service.now = () => clock;
  const ada = await account(svc, 'Ada');
  const a = await call(svc, 'POST', '/designs', { token: ada, body: { name: '  Cabin plan ', layout: layout(3, 5) } });
  assert.equal(a.status, 201);
  assert.deepEqual(a.body, { id: a.body.id, name: 'Cabin plan' });
  clock += 1000;
  const b = await call(svc, 'POST', '/designs', { token: ada, body: { name: 'Barn', layout: { ...layout(1), acres: 'big' } } });
  let list = await call(svc, 'GET', '/designs', { token: ada });
  assert.deepEqual(list.body.designs, [
    { id: b.body.id, name: 'Barn', item_count: 1, acres: null, updated_at: '2026-12-01T00:00:01.000Z' },
    { id: a.body.id, name: 'Cabin plan', item_count: 3, acres: 5, updated_at: '2026-12-01T00:00:00.000Z' },
  ]);
  const read = await call(svc, 'GET', `/designs/${a.body.id}`, { token: ada });
  assert.equal(read.status, 200);
  assert.deepEqual(read.body.layout, layout(3, 5));
  clock += 1000;
  const p = await call(svc, 'PATCH', `/designs/${a.body.id}`, { token: ada, body: { name: 'Cabin plan 2', layout: layout(4) } });
  assert.deepEqual(p.body, { id: a.body.id, name: 'Cabin plan 2' });
  list = await call(svc, 'GET', '/designs', { token: ada });
  assert.deepEqual(list.body.designs.map((d) => [d.name, d.item_count]), [['Cabin plan 2', 4], ['Barn', 1]]);
  assert.ok(svc.service.storage.used('account 1') > 0);
  // Each design counts the bytes of its record's JSON text, the changed one as it is now.
  const text = (name, l, at) => Buffer.byteLength(JSON.stringify({ name, layout: l, updated_at: at }));
  assert.equal(svc.service.storage.used('account 1'),
    text('Cabin plan 2', layout(4), '2026-12-01T00:00:02.000Z') + text('Barn', { ...layout(1), acres: 'big' }, '2026-12-01T00:00:01.000Z'));
  const del = await call(svc, 'DELETE', `/designs/${a.body.id}`, { token: ada });
  assert.equal(del.status, 204);
  assert.equal(del.body, undefined);
  for (const method of ['GET', 'PATCH', 'DELETE']) {
    const r = await call(svc, method, `/designs/${a.body.id}`, { token: ada, body: method === 'PATCH' ? { name: 'x' } : undefined });
    assert.equal(r.status, 404, method);
  }
  await call(svc, 'DELETE', `/designs/${b.body.id}`, { token: ada });
  assert.equal(svc.service.storage.used('account 1'), 0);
}));

test('refusals: no token, another account, bad names and layouts, too many designs', () => withService(async (svc) => {
  const ada = await account(svc, 'Ada');
  const bo = await account(svc, 'Bo');
  const mine = await call(svc, 'POST', '/designs', { token: ada, body: { name: 'Mine', layout: layout() } });
  const id = mine.body.id;
  const oversized = { ...layout(), pad: 'x'.repeat(LAYOUT_MAX) };
  const cases = [
    ['no token: list', 'GET', '/designs', null, undefined, 401],
    ['no token: read', 'GET', `/designs/${id}`, null, undefined, 401],
    ['no token: save', 'POST', '/designs', null, { name: 'A', layout: layout() }, 401],
    ['no token: change', 'PATCH', `/designs/${id}`, null, { name: 'A' }, 401],
    ['no token: delete', 'DELETE', `/designs/${id}`, null, undefined, 401],
    ["another's: read", 'GET', `/designs/${id}`, bo, undefined, 404],
    ["another's: change", 'PATCH', `/designs/${id}`, bo, { name: 'Taken', layout: layout(9) }, 404],
    ["another's: delete", 'DELETE', `/designs/${id}`, bo, undefined, 404],
    ['not a number', 'GET', '/designs/1e0', ada, undefined, 404],
    ['blank name', 'POST', '/designs', ada, { name: '   ', layout: layout() }, 422],
    ['61 characters', 'POST', '/designs', ada, { name: 'x'.repeat(61), layout: layout() }, 422],
    ['hidden characters', 'POST', '/designs', ada, { name: 'a\u202eb', layout: layout() }, 422],
    ['no layout', 'POST', '/designs', ada, { name: 'A' }, 422],
    ['layout a text', 'POST', '/designs', ada, { name: 'A', layout: 'Cabin plan' }, 422],
    ['version 2', 'POST', '/designs', ada, { name: 'A', layout: { v: 2, items: [] } }, 422],
    ['no items', 'POST', '/designs', ada, { name: 'A', layout: { v: 1 } }, 422],
    ['oversized', 'POST', '/designs', ada, { name: 'A', layout: oversized }, 422],
    ['bad change', 'PATCH', `/designs/${id}`, ada, { layout: { v: 1, items: 'x' } }, 422],
    ['empty change', 'PATCH', `/designs/${id}`, ada, {}, 422],
  ];
  for (const [what, method, path, token, body, status] of cases) {
    const r = await call(svc, method, path, { token, body });
    assert.equal(r.status, status, what);
    assert.equal(typeof r.body?.error, 'string', what);
    if (status === 422) assert.ok(Array.isArray(r.body.details) && r.body.details.length, what);
  }
  const still = await call(svc, 'GET', `/designs/${id}`, { token: ada });
  assert.deepEqual([still.body.name, still.body.layout], ['Mine', layout()]);
  assert.deepEqual((await call(svc, 'GET', '/designs', { token: bo })).body, { designs: [] });

  for (let i = 1; i < DESIGNS_MAX; i++) {
    assert.equal((await call(svc, 'POST', '/designs', { token: ada, body: { name: `D${i}`, layout: layout(1) } })).status, 201);
  }
  const over = await call(svc, 'POST', '/designs', { token: ada, body: { name: 'One more', layout: layout(1) } });
  assert.equal(over.status, 422);
  assert.match(over.body.details[0], /100 designs/);
  assert.equal((await call(svc, 'GET', '/designs', { token: ada })).body.designs.length, DESIGNS_MAX);
}));

test('a repeated client_id answers the design the first save made', () => withService(async (svc) => {
  const ada = await account(svc, 'Ada');
  const bo = await account(svc, 'Bo');
  const body = { name: 'Moved', layout: layout(2), client_id: 'l-mj3k2x-a1b2c3' };
  const first = await call(svc, 'POST', '/designs', { token: ada, body });
  const again = await call(svc, 'POST', '/designs', { token: ada, body: { ...body, layout: layout(5) } });
  assert.equal(first.status, 201);
  assert.equal(again.status, 200);
  assert.deepEqual(again.body, first.body);
  assert.equal((await call(svc, 'GET', '/designs', { token: ada })).body.designs.length, 1);
  // Another account's client ids are its own.
  const other = await call(svc, 'POST', '/designs', { token: bo, body });
  assert.equal(other.status, 201);
  assert.notEqual(other.body.id, first.body.id);
  const bad = await call(svc, 'POST', '/designs', { token: ada, body: { ...body, client_id: 7 } });
  assert.equal(bad.status, 422);
}));
