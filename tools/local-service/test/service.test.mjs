// The local service over HTTP: accounts, sessions, the plan copy, limits and
// the loopback checks.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { call } from './http.mjs';
import { fileURLToPath } from 'node:url';
import { startLocalService } from '../server.mjs';
import { createRecords } from '../lib/records.mjs';

async function withService(fn, options = {}) {
  const svc = await startLocalService(options);
  try { await fn(svc); } finally { await svc.close(); }
}

const register = (svc, name, email, password = 'correct horse') =>
  call(svc, 'POST', '/registrations', { body: { name, email, password } });

test('registration answers a session; the password is kept only as a salted hash', () => withService(async (svc) => {
  const a = await register(svc, ' Ada Brook ', 'ada@example.org');
  assert.equal(a.status, 201);
  assert.match(a.body.token, /^[A-Za-z0-9_-]{43}$/);
  assert.equal(a.body.expires_in, 30 * 24 * 3600);
  assert.deepEqual(a.body.user, { id: a.body.user.id, name: 'Ada Brook', avatar_url: null, email: 'ada@example.org' });
  const b = await register(svc, 'Bo', 'bo@example.org', 'correct horse');
  assert.notEqual(a.body.token, b.body.token);
  const ua = svc.service.users.get(a.body.user.id);
  const ub = svc.service.users.get(b.body.user.id);
  assert.ok(!Object.values(ua).includes('correct horse'));
  assert.equal(ua.hash.length, 32);
  // Same password, different salts, different hashes.
  assert.notDeepEqual(ua.salt, ub.salt);
  assert.notDeepEqual(ua.hash, ub.hash);
}));

test('registration refuses each bad field with its own words', () => withService(async (svc) => {
  await register(svc, 'Ada', 'ada@example.org');
  const cases = [
    [{ name: 'Ada 2', email: 'ADA@example.org', password: 'long enough' }, { email: ['is taken'] }],
    [{ name: '  ', email: 'x@example.org', password: 'long enough' }, { name: ["can't be blank"] }],
    [{ name: 'X', email: 'not-an-address', password: 'long enough' }, { email: ['is invalid'] }],
    [{ name: 'X', email: 'y@example.org', password: 'short' }, { password: ['is too short (minimum is 8 characters)'] }],
    [{ email: 'z@example.org' }, { name: ["can't be blank"], password: ['is too short (minimum is 8 characters)'] }],
  ];
  for (const [body, errors] of cases) {
    const r = await call(svc, 'POST', '/registrations', { body });
    assert.equal(r.status, 422, JSON.stringify(body));
    assert.deepEqual(r.body, { errors }, JSON.stringify(body));
  }
  assert.equal(svc.service.users.size, 1);
}));

test('sign-in: a wrong password or unknown address is refused alike; a right one gets a fresh token', () => withService(async (svc) => {
  const reg = await register(svc, 'Ada', 'ada@example.org');
  for (const body of [{ email: 'ada@example.org', password: 'wrong horse' }, { email: 'nobody@example.org', password: 'correct horse' }]) {
    const r = await call(svc, 'POST', '/session', { body });
    assert.equal(r.status, 401);
    assert.deepEqual(r.body, { error: 'Email or password is incorrect.' });
  }
  assert.equal((await call(svc, 'POST', '/session', { body: { email: 'ada@example.org' } })).status, 422);
  const ok = await call(svc, 'POST', '/session', { body: { email: ' ADA@example.org', password: 'correct horse' } });
  assert.equal(ok.status, 200);
  assert.notEqual(ok.body.token, reg.body.token);
  assert.equal(ok.body.user.id, reg.body.user.id);
  assert.equal((await call(svc, 'GET', '/account', { token: ok.body.token })).status, 200);
}));

test('missing, unknown, ended and expired tokens answer 401', async () => {
  let clock = Date.parse('2026-10-21T10:00:00Z');
  await withService(async (svc) => {
    const a = (await register(svc, 'Ada', 'ada@example.org')).body;
    const b = (await register(svc, 'Bo', 'bo@example.org')).body;
    assert.equal((await call(svc, 'GET', '/account')).status, 401);
    assert.deepEqual((await call(svc, 'GET', '/me/plan', { token: 'made-up' })).body, { error: 'Your session has ended.' });
    svc.service.sessions.revokeUser(a.user.id);
    assert.equal((await call(svc, 'GET', '/account', { token: a.token })).status, 401);
    assert.equal((await call(svc, 'GET', '/account', { token: b.token })).status, 200);
    // Signing out ends that token alone; a second sign-out of it is a 401.
    const other = (await call(svc, 'POST', '/session', { body: { email: 'bo@example.org', password: 'correct horse' } })).body;
    assert.equal((await call(svc, 'DELETE', '/session', { token: other.token })).status, 204);
    assert.equal((await call(svc, 'GET', '/account', { token: other.token })).status, 401);
    assert.equal((await call(svc, 'DELETE', '/session', { token: other.token })).status, 401);
    assert.equal((await call(svc, 'GET', '/account', { token: b.token })).status, 200);
    clock += 3601 * 1000;
    assert.equal((await call(svc, 'GET', '/account', { token: b.token })).status, 401);
  }, { sessionSeconds: 3600, now: () => clock });
});

test('the account record, display name and avatar', () => withService(async (svc) => {
  const { token, user } = (await register(svc, 'Ada Brook', 'ada@example.org')).body;
  const first = (await call(svc, 'GET', '/account', { token })).body;
  assert.equal(first.name, 'Ada Brook');
  assert.equal(first.display_name, null);
  assert.equal(first.email, 'ada@example.org');
  assert.match(first.member_since, /^\d{4}-\d{2}-\d{2}$/);
  assert.equal(first.avatars.length, 20);
  assert.deepEqual(first.avatars[4], { key: 'owl', emoji: '🦉' });

  const saved = await call(svc, 'PATCH', '/account', { token, body: { display_name: '  Ada of the Hills ', avatar_key: 'owl' } });
  assert.equal(saved.status, 200);
  assert.equal(saved.body.name, 'Ada of the Hills');
  assert.equal(saved.body.avatar_emoji, '🦉');
  // A sign-in after the change carries the name other members see.
  const again = await call(svc, 'POST', '/session', { body: { email: 'ada@example.org', password: 'correct horse' } });
  assert.equal(again.body.user.name, 'Ada of the Hills');

  const cleared = await call(svc, 'PATCH', '/account', { token, body: { display_name: '' } });
  assert.equal(cleared.body.display_name, null);
  assert.equal(cleared.body.name, 'Ada Brook');
  assert.equal(cleared.body.avatar_key, 'owl');

  const bad = await call(svc, 'PATCH', '/account', { token, body: { display_name: 'x'.repeat(41), avatar_key: 'dragon' } });
  assert.equal(bad.status, 422);
  assert.deepEqual(bad.body.errors, {
    display_name: ['is too long (maximum is 40 characters)'], avatar_key: ['is not one of the avatars'],
  });
  assert.equal(svc.service.users.get(user.id).avatar_key, 'owl');
}));

test('the plan copy belongs to its account alone and moves on by version', async () => {
  let clock = Date.parse('2026-10-21T10:00:00Z');
  await withService(async (svc) => {
    const a = (await register(svc, 'Ada', 'ada@example.org')).body.token;
    const b = (await register(svc, 'Bo', 'bo@example.org')).body.token;
    const none = { answers: null, updated_at: null, version: 0 };
    assert.deepEqual((await call(svc, 'GET', '/me/plan', { token: a })).body, none);
    // The device's own stamp, even one far in the future, is not kept: the
    // service stamps the write itself.
    const answers = { plan: { v: 1, name: 'Ada' }, journey: null };
    const first = await call(svc, 'PUT', '/me/plan', { token: a, body: { answers, version: 0, updated_at: '9999-12-31T00:00:00.000Z' } });
    const copy = { answers, updated_at: '2026-10-21T10:00:00.000Z', version: 1 };
    assert.deepEqual(first.body, copy);
    assert.deepEqual((await call(svc, 'GET', '/me/plan', { token: a })).body, copy);
    assert.deepEqual((await call(svc, 'GET', '/me/plan', { token: b })).body, none);

    // Two devices both based on version 1: the second write is refused and
    // the first stays.
    clock += 60_000;
    const phone = { plan: { v: 1, name: 'Ada on the phone' }, journey: null };
    assert.equal((await call(svc, 'PUT', '/me/plan', { token: a, body: { answers: phone, version: 1 } })).body.version, 2);
    const stale = await call(svc, 'PUT', '/me/plan', { token: a, body: { answers: { plan: { v: 1, name: 'laptop' }, journey: null }, version: 1 } });
    assert.equal(stale.status, 409);
    assert.deepEqual(stale.body, { error: 'Your plan was changed on another device. Fetch it again before saving.' });
    assert.deepEqual((await call(svc, 'GET', '/me/plan', { token: a })).body, { answers: phone, updated_at: '2026-10-21T10:01:00.000Z', version: 2 });

    for (const body of [
      { answers: [], version: 2 },
      { answers: { plan: 'text' }, version: 2 },
      { answers: phone },
      { answers: phone, version: -1 },
      { answers: phone, version: 1.5 },
    ]) {
      assert.equal((await call(svc, 'PUT', '/me/plan', { token: a, body })).status, 422, JSON.stringify(body));
    }
    // A plan nested 200,000 levels deep is refused before it is stored, and
    // the copy still reads back.
    const deep = `{"answers": {"plan": {"a": ${'['.repeat(200_000)}${']'.repeat(200_000)}}, "journey": null}, "version": 2, "updated_at": "2026-10-21T10:00:00.000Z"}`;
    const refused = await call(svc, 'PUT', '/me/plan', { token: a, raw: deep, headers: { 'Content-Type': 'application/json' } });
    assert.equal(refused.status, 422);
    assert.deepEqual(refused.body.errors, { answers: ['are nested too deeply (at most 32 levels)'] });
    assert.equal((await call(svc, 'GET', '/me/plan', { token: a })).body.version, 2);
    // A plan nested just within the bound is kept and read back.
    let ok = { v: 1 };
    for (let i = 0; i < 30; i += 1) ok = { ok };
    assert.equal((await call(svc, 'PUT', '/me/plan', { token: a, body: { answers: { plan: ok, journey: null }, version: 2 } })).status, 200);
    assert.deepEqual((await call(svc, 'GET', '/me/plan', { token: a })).body.answers.plan, ok);
  }, { now: () => clock });
});

test('a client that sends too fast gets 429 with Retry-After', () => withService(async (svc) => {
  const { token } = (await register(svc, 'Ada', 'ada@example.org')).body;
  const statuses = [];
  for (let i = 0; i < 4; i += 1) statuses.push((await call(svc, 'GET', '/account', { token })).status);
  assert.deepEqual(statuses, [200, 200, 200, 429]);
  const r = await call(svc, 'GET', '/account', { token });
  assert.equal(r.body.error, 'Too many requests. Wait a moment and try again.');
  assert.ok(Number(r.headers['retry-after']) >= 1);

  // Guessing passwords for one address is limited apart from other requests.
  const guesses = [];
  for (let i = 0; i < 3; i += 1) {
    guesses.push((await call(svc, 'POST', '/session', { body: { email: 'ada@example.org', password: `guess ${i}` } })).status);
  }
  assert.deepEqual(guesses, [401, 401, 429]);
}, { limits: { general: { burst: 3, perSecond: 0.01 }, credentials: { burst: 3, perSecond: 0.01 } } }));

test('only loopback hosts and the program\'s pages may call it; bodies are checked', () => withService(async (svc) => {
  const port = svc.port;
  assert.equal((await call(svc, 'GET', '/account', { headers: { Host: `evil.example:${port}` } })).status, 403);
  const pre = await call(svc, 'OPTIONS', '/account', { headers: { Origin: 'qv://localhost' } });
  assert.equal(pre.status, 204);
  assert.equal(pre.headers['access-control-allow-origin'], 'qv://localhost');
  assert.match(pre.headers['access-control-allow-headers'], /Authorization/);
  // The --serve front end named at start, by its exact origin; any other
  // page, other ports of this machine included, is refused.
  assert.equal(svc.admitOrigin('http://127.0.0.1:4000/?token=abc'), 'http://127.0.0.1:4000');
  const served = await call(svc, 'GET', '/account', { headers: { Origin: 'http://127.0.0.1:4000' } });
  assert.equal(served.status, 401);
  assert.equal(served.headers['access-control-allow-origin'], 'http://127.0.0.1:4000');
  for (const origin of ['https://evil.example', 'http://127.0.0.1:4001', 'http://127.0.0.1', 'http://localhost:4000',
    'http://evil@127.0.0.1:4000', 'http://evil@127.0.0.1', 'https://127.0.0.1:4000', 'qv://localhost.evil', 'null']) {
    const r = await call(svc, 'GET', '/account', { headers: { Origin: origin } });
    assert.equal(r.status, 403, origin);
    assert.equal(r.headers['access-control-allow-origin'], undefined, origin);
  }
  for (const address of ['javascript:alert(1)', 'http://me:pw@127.0.0.1:4000/', 'not an address']) {
    assert.throws(() => svc.admitOrigin(address), /not a page address/, address);
  }

  const bad = [
    [{ raw: '{"name": ', headers: { 'Content-Type': 'application/json' } }, 400],
    [{ raw: 'name=x', headers: { 'Content-Type': 'text/plain' } }, 415],
    [{ raw: '[1, 2]', headers: { 'Content-Type': 'application/json' } }, 400],
    [{ raw: JSON.stringify({ name: 'x'.repeat(1024 * 1024) }) }, 413],
  ];
  for (const [opts, status] of bad) {
    assert.equal((await call(svc, 'POST', '/registrations', opts)).status, status, String(status));
  }
  assert.equal((await call(svc, 'GET', '/nowhere')).status, 404);
  assert.equal((await call(svc, 'DELETE', '/account')).status, 405);
  assert.equal((await call(svc, 'GET', '/elsewhere/account')).status, 404);
}));

test('owned records: only the owner changes or removes one', () => {
  const listings = createRecords('Listing not found');
  const item = listings.add(1, { title: 'Ten acres' });
  assert.equal(listings.update(item.id, 1, { title: 'Twelve acres', owner_id: 2 }).title, 'Twelve acres');
  assert.equal(listings.get(item.id).owner_id, 1);
  assert.throws(() => listings.update(item.id, 2, { title: 'Mine now' }), (e) => e.status === 403);
  assert.throws(() => listings.remove(item.id, 2), (e) => e.status === 403);
  assert.throws(() => listings.remove(99, 1), (e) => e.status === 404 && e.body.error === 'Listing not found');
  listings.remove(item.id, 1);
  assert.equal(listings.get(item.id), null);
});

test('started by hand it says where it listens', async () => {
  const child = spawn(process.execPath, [fileURLToPath(new URL('../server.mjs', import.meta.url)), '--port', '0',
    '--origin', 'http://127.0.0.1:5173']);
  const line = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = /local service on (http:\/\/127\.0\.0\.1:\d+)/.exec(out);
      if (m) resolve(m[1]);
    });
    child.on('exit', (code) => reject(new Error(`exited ${code}`)));
  });
  const r = await fetch(`${line}/api/v1/account`);
  assert.equal(r.status, 401);
  // The page address given with --origin may call it; another port may not.
  assert.equal((await fetch(`${line}/api/v1/account`, { headers: { Origin: 'http://127.0.0.1:5173' } })).status, 401);
  assert.equal((await fetch(`${line}/api/v1/account`, { headers: { Origin: 'http://127.0.0.1:5174' } })).status, 403);
  await new Promise((resolve) => { child.once('exit', resolve); child.kill('SIGTERM'); });
});
