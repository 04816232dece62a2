// Hostile callers: text built to make pattern matching slow, floods of sign-
// ups and fresh device ids, oversize fields, storage filled to the brim, and
// connections held open by trickling bytes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { connect } from 'node:net';
import { fileURLToPath } from 'node:url';
import { startLocalService } from '../server.mjs';
import { accountOwner } from '../lib/quota.mjs';
import { hasEmailAddress, isEmail } from '../lib/text.mjs';

const DEVICE = (i) => `device-${String(i).padStart(32, '0')}`;
const UNLIMITED = { burst: 1e6, perSecond: 1e6 };

async function call(base, method, path, { token, body, form, device } = {}) {
  const headers = token ? { Authorization: `Bearer ${token}` } : {};
  if (device) headers['X-Feedback-Device'] = device;
  if (body !== undefined) headers['Content-Type'] = 'application/json';
  const res = await fetch(`${base}/api/v1${path}`, { method, headers, body: form ?? (body === undefined ? undefined : JSON.stringify(body)) });
  const text = await res.text();
  return { status: res.status, body: text && /json/.test(res.headers.get('content-type') ?? '') ? JSON.parse(text) : text };
}

async function withService(options, fn) {
  const svc = await startLocalService(options);
  try { await fn(svc.url, svc); } finally { await svc.close(); }
}

let n = 0;
async function signUp(base, name = 'Ada') {
  n += 1;
  const r = await call(base, 'POST', '/registrations', { body: { name, email: `${name.toLowerCase()}.${n}@example.org`, password: 'correct horse' } });
  assert.equal(r.status, 201, JSON.stringify(r.body));
  return r.body.token;
}

test('email and contact checks keep their answers', () => {
  const emails = [
    ['ada@example.org', true], ['a.b+c@mail.example.co.uk', true], ['a@b.c', true],
    ['ada@example', false], ['ada@.org', false], ['ada@org.', false], ['@example.org', false],
    ['ada@@example.org', false], ['a@b@c.org', false], ['ada @example.org', false], [`${'a'.repeat(250)}@b.co`, false],
  ];
  for (const [text, ok] of emails) assert.equal(isEmail(text), ok, text);
  const notes = [
    ['write to ada@example.org soon', true], ['(ada@example.org)', true], ['x@y.z', true],
    ['we paid $5 @ 3.5 acres', false], ['an @ sign alone', false], ['no address here.', false],
  ];
  for (const [text, found] of notes) assert.equal(hasEmailAddress(text), found, text);
});

// The service runs in its own process here: a check that took minutes
// would hold this test's timers too if it ran in this one.
test('text made to stall pattern matching is answered at once, and other callers go on meanwhile', { timeout: 180_000 }, async () => {
  const child = spawn(process.execPath, [fileURLToPath(new URL('../server.mjs', import.meta.url)), '--port', '0']);
  try {
    const base = await new Promise((resolve, reject) => {
      let out = '';
      child.stdout.on('data', (d) => {
        out += d;
        const m = /local service on (http:\/\/127\.0\.0\.1:\d+)/.exec(out);
        if (m) resolve(m[1]);
      });
      child.on('exit', (code) => reject(new Error(`exited ${code}`)));
    });
    const token = await signUp(base);
    const stall = `a@${'.'.repeat(1_000_000 - 40)}@`;
    const attacks = [
      call(base, 'POST', '/passwords', { body: { email: stall } }),
      call(base, 'POST', '/registrations', { body: { name: 'X', email: stall, password: 'correct horse' } }),
      call(base, 'POST', '/feedback', { device: DEVICE(1), body: { feedback: { kind: 'bug', body: 'Hi', email: stall } } }),
      call(base, 'POST', '/wanted', { token, body: { title: 'Land', description: 'a'.repeat(1_000_000 - 100) } }),
      call(base, 'POST', '/wanted', { token, body: { title: 'a'.repeat(100_000), description: 'x' } }),
    ];
    // Sent after the attacks, answered alongside them.
    const other = await call(base, 'GET', '/listings');
    assert.equal(other.status, 200);
    const answers = await Promise.all(attacks);
    assert.deepEqual(answers.map((a) => a.status), [422, 422, 422, 422, 422]);
    assert.match(JSON.stringify(answers[0].body), /is too long \(maximum is 254 characters\)/);
    // Within the caps, the worst inputs for the contact check still pass it.
    const worst = [
      ['a-'.repeat(999), 201], ['a@'.repeat(999), 201], [`${'a.'.repeat(998)}@`, 201], [`${'a.'.repeat(990)} ada@b.org`, 422],
    ];
    for (const [description, status] of worst) {
      const r = await call(base, 'POST', '/wanted', { token, body: { title: 'Land', description } });
      assert.equal(r.status, status, description.slice(-12));
    }
  } finally {
    child.kill('SIGKILL');
  }
});

test('sign-ups are limited per address, whatever email each uses', () => withService(
  { limits: { signups: { burst: 2, perSecond: 1e-6 } } },
  async (base) => {
    // A refused form does not use up the address's sign-ups.
    assert.equal((await call(base, 'POST', '/registrations', { body: { name: 'X', email: 'bad', password: 'correct horse' } })).status, 422);
    await signUp(base, 'Ada');
    await signUp(base, 'Bo');
    const third = await call(base, 'POST', '/registrations', { body: { name: 'Cy', email: 'cy.fresh@example.org', password: 'correct horse' } });
    assert.equal(third.status, 429);
    assert.equal(third.body.error, 'Too many new accounts from this address. Try again in an hour.');
  },
));

test('one address is limited across all the accounts it signs in with', () => withService(
  { limits: { address: { burst: 6, perSecond: 1e-6 }, general: UNLIMITED } },
  async (base) => {
    const tokens = [await signUp(base, 'Ada'), await signUp(base, 'Bo')];
    const statuses = [];
    for (let i = 0; i < 6; i += 1) statuses.push((await call(base, 'GET', '/account', { token: tokens[i % 2] })).status);
    assert.deepEqual(statuses, [200, 200, 200, 200, 429, 429]);
  },
));

test('feedback from fresh device ids is limited per address; its context fields are capped', () => withService({}, async (base) => {
  const send = (i, extra = {}) => call(base, 'POST', '/feedback', {
    device: DEVICE(i), body: { feedback: { kind: 'idea' === 'x' ? 'x' : 'question', body: `Question ${i}`, ...extra } },
  });
  const capped = [
    [{ platform: 'p'.repeat(501) }, 'platform'], [{ app_version: 'v'.repeat(501) }, 'app_version'],
    [{ page: '#/'.repeat(251) }, 'page'], [{ context: { screen: 's'.repeat(501) } }, 'screen'],
    [{ context: { theme: 't'.repeat(501) } }, 'theme'], [{ email: `${'a'.repeat(250)}@b.org` }, 'email'],
  ];
  for (const [extra, key] of capped) {
    const r = await send(0, extra);
    assert.equal(r.status, 422, key);
    assert.ok(r.body.errors[key], key);
  }
  const statuses = [];
  for (let i = 1; i <= 21; i += 1) statuses.push((await send(i, { platform: 'Linux', page: '#/plan' })).status);
  // The refused forms above counted too: 20 in all from this address, then 429.
  assert.equal(statuses.filter((s) => s === 201).length, 20 - capped.length);
  assert.equal(statuses.at(-1), 429);
}));

const PNG = Buffer.from('89504e470d0a1a0a0000000d4948445200000001000000010806000000', 'hex');
const picture = (bytes) => Buffer.concat([PNG, Buffer.alloc(bytes - PNG.length)]);
function listing(photoBytes) {
  const f = new FormData();
  for (const [k, v] of Object.entries({ title: 'Ten acres', state: 'TN', place: 'Grundy County', description: 'Gravel road.' })) f.append(k, v);
  if (photoBytes) f.append('photos', new Blob([picture(photoBytes)], { type: 'image/png' }), 'p.png');
  return f;
}

test('storage: each account has its share and the service a ceiling, both answered with 413 in words', () => withService(
  { quotas: { perOwner: 10_240, total: 30_000 }, limits: { signups: UNLIMITED } },
  async (base, svc) => {
    const [ada, bo, cy, di] = [await signUp(base, 'Ada'), await signUp(base, 'Bo'), await signUp(base, 'Cy'), await signUp(base, 'Di')];
    // Feedback sent signed out counts against the address, not the made-up device id.
    const shots = [];
    for (let i = 0; i < 3; i += 1) {
      shots.push((await call(base, 'POST', '/feedback', { device: DEVICE(i), body: { feedback: { kind: 'bug', body: 'x'.repeat(4000) } } })).status);
    }
    assert.deepEqual(shots, [201, 201, 413]);
    const first = await call(base, 'POST', '/listings', { token: ada, form: listing(6000) });
    assert.equal(first.status, 201);
    const over = await call(base, 'POST', '/listings', { token: ada, form: listing(6000) });
    assert.equal(over.status, 413);
    assert.match(over.body.error, /^This would go over your storage limit of 10 KB\. Delete listings, photos or posts/);
    // Chat photos and posts count against the same share.
    const conv = svc.service.connect.openDirect(1, 2);
    const chat = new FormData();
    chat.append('photos[]', new Blob([picture(6000)], { type: 'image/png' }), 'p.png');
    assert.equal((await call(base, 'POST', `/connect/conversations/${conv}/messages`, { token: ada, form: chat })).status, 413);
    // Deleting frees the share.
    assert.equal((await call(base, 'DELETE', `/listings/${first.body.id}`, { token: ada })).status, 204);
    assert.equal((await call(base, 'POST', '/listings', { token: ada, form: listing(6000) })).status, 201);
    assert.equal((await call(base, 'POST', '/listings', { token: bo, form: listing(6000) })).status, 201);
    assert.equal((await call(base, 'POST', '/listings', { token: cy, form: listing(6000) })).status, 201);
    const full = await call(base, 'POST', '/listings', { token: di, form: listing(6000) });
    assert.deepEqual([full.status, full.body.error], [413, 'The service is out of room for new pictures and posts. Try again later.']);
  },
));

test('storage: what an edit or a removal frees goes back to each account that was charged for it', () => withService(
  { approve: true, limits: { signups: UNLIMITED } },
  async (base, svc) => {
    const [ada, bo] = [await signUp(base, 'Ada'), await signUp(base, 'Bo')];
    const [adaId, boId] = [(await call(base, 'GET', '/account', { token: ada })).body.id, (await call(base, 'GET', '/account', { token: bo })).body.id];
    const used = () => [adaId, boId].map((id) => svc.service.storage.used(accountOwner(id)));
    const start = used();

    // A listing with Bo's note and Ada's reply: deleting it gives both back.
    const l = (await call(base, 'POST', '/listings', { token: ada, form: listing(2000) })).body;
    const note = await call(base, 'POST', `/listings/${l.id}/inquire`, { token: bo, body: { note: 'Hello, is the spring on the south side of the lot?' } });
    assert.equal(note.status, 201);
    const reply = { reply: 'Yes, it runs all year. Come and see it on a weekend.' };
    assert.equal((await call(base, 'POST', `/inquiries/${note.body.id}/accept`, { token: ada, body: reply })).status, 200);
    assert.ok(used().every((n, i) => n > start[i]));
    assert.equal((await call(base, 'DELETE', `/listings/${l.id}`, { token: ada })).status, 204);
    assert.deepEqual(used(), start);

    // A circle: its words count while it lasts, edits included.
    svc.service.users.get(adaId).member_since = '2020-01-01';
    const card = {
      avatar_key: 'owl', home_country: 'US', home_region: 'appalachia', interests: ['bees', 'solar', 'canning'],
    };
    assert.equal((await call(base, 'PUT', '/connect/me', { token: ada, body: { profile: card } })).status, 200);
    const id = (await call(base, 'POST', '/connect/circles', { token: ada, body: { name: 'Growers' } })).body.conversation.id;
    const small = used()[0];
    assert.ok(small > start[0]);
    assert.equal((await call(base, 'PATCH', `/connect/circles/${id}`, { token: ada, body: { about: 'Seeds, bees and '.repeat(10) } })).status, 200);
    assert.ok(used()[0] > small);
    assert.equal((await call(base, 'POST', `/connect/conversations/${id}/leave`, { token: ada })).status, 204);
    assert.deepEqual(used(), start);
  },
));

test('connections: a cap per address, and a client slow to send its headers is cut off', { timeout: 60_000 }, () => withService(
  { connections: { perAddress: 4, headersTimeoutMs: 2000 } },
  async (base, svc) => {
    const trickle = () => new Promise((resolve) => {
      const s = connect(svc.port, '127.0.0.1', () => { s.write('GET /api/v1/listings HTTP/1.1\r\nHost: x'); resolve(s); });
      s.on('error', () => {});
      s.resume();
    });
    const closed = (s) => new Promise((resolve) => { if (s.destroyed) resolve(); else s.once('close', resolve); });
    const held = [];
    for (let i = 0; i < 4; i += 1) held.push(await trickle());
    // A fifth connection is closed at once, before any answer.
    const fifth = connect(svc.port, '127.0.0.1', () => fifth.write('GET /api/v1/listings HTTP/1.1\r\nHost: x\r\n\r\n'));
    let answered = '';
    fifth.on('data', (d) => { answered += d; });
    fifth.on('error', () => {});
    await closed(fifth);
    assert.equal(answered, '');
    // The trickling ones are closed once their time for headers runs out; then callers get in again.
    await Promise.all(held.map(closed));
    assert.equal((await fetch(`${base}/api/v1/listings`)).status, 200);
  },
));
