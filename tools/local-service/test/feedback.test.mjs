// The feedback and AI-guide areas over HTTP: who sees a thread, screenshots,
// the help desk's reply and the unread count, limits, and the guide's chats.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { deflateSync } from 'node:zlib';
import { request } from 'node:http';
import { AREAS, startLocalService } from '../server.mjs';
import accounts from '../areas/accounts.mjs';
import { feedbackArea, HELP_DESK_REPLY } from '../areas/feedback.mjs';
import { GUIDE_REPLY, orrinArea } from '../areas/orrin.mjs';
import { imageSize, readDataUrl } from '../lib/images.mjs';

const DEVICE_A = 'a'.repeat(43);
const DEVICE_B = 'B_-'.repeat(11);

function call(svc, method, path, { body, token, device, headers = {} } = {}) {
  return new Promise((resolve, reject) => {
    const payload = body === undefined ? undefined : JSON.stringify(body);
    const req = request(`${svc.url}/api/v1${path}`, {
      method,
      headers: {
        ...(payload !== undefined ? { 'Content-Type': 'application/json' } : {}),
        ...(token ? { Authorization: `Bearer ${token}` } : {}),
        ...(device ? { 'X-Feedback-Device': device } : {}),
        ...headers,
      },
    }, (res) => {
      const chunks = [];
      res.on('data', (d) => chunks.push(d));
      res.on('end', () => {
        const bytes = Buffer.concat(chunks);
        const json = /json/.test(res.headers['content-type'] ?? '');
        resolve({ status: res.statusCode, headers: res.headers, bytes, body: json ? JSON.parse(bytes.toString('utf8')) : undefined });
      });
    });
    req.on('error', reject);
    if (payload !== undefined) req.write(payload);
    req.end();
  });
}

// A plain PNG of the given size (one grey row repeated), built by hand.
function png(width, height) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (buf) => {
    let c = 0xffffffff;
    for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, 'latin1');
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc(Buffer.concat([head.subarray(4), data])), 0);
    return Buffer.concat([head, data, tail]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([8, 0, 0, 0, 0], 8);
  const row = Buffer.concat([Buffer.from([0]), Buffer.alloc(width, 128)]);
  const raw = Buffer.concat(Array.from({ length: height }, () => row));
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr), chunk('IDAT', deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}

const dataUrl = (type, bytes) => `data:${type};base64,${bytes.toString('base64')}`;

async function withService(fn, options = {}) {
  const svc = await startLocalService(options);
  try { await fn(svc); } finally { await svc.close(); }
}

async function account(svc, name) {
  const r = await call(svc, 'POST', '/registrations', { body: { name, email: `${name}@example.org`, password: 'correct horse' } });
  return r.body.token;
}

const post = (svc, feedback, who) => call(svc, 'POST', '/feedback', { body: { feedback }, ...who });
const idea = { kind: 'feature', title: 'Compare on the map', body: 'Compare on the map\nside by side' };

test('pictures: the size is read from the bytes, and a mislabelled file is refused', () => {
  const p = png(30, 20);
  assert.deepEqual(imageSize('image/png', p), { width: 30, height: 20 });
  assert.deepEqual({ ...readDataUrl(dataUrl('image/png', p)), bytes: null }, { type: 'image/png', bytes: null, width: 30, height: 20 });
  // A baseline JPEG header: SOI, an APP0 segment, then SOF0 with 1600 x 2400.
  const jpeg = Buffer.from([0xff, 0xd8, 0xff, 0xe0, 0, 4, 0, 0, 0xff, 0xc0, 0, 11, 8, 0x09, 0x60, 0x06, 0x40, 3, 0, 0, 0]);
  assert.deepEqual(imageSize('image/jpeg', jpeg), { width: 1600, height: 2400 });
  for (const bad of [dataUrl('image/jpeg', p), dataUrl('image/gif', p), dataUrl('image/svg+xml', Buffer.from('<svg/>')),
    'data:image/png;base64,%%%', 'https://example.org/x.png', 42]) {
    assert.equal(readDataUrl(bad), null, String(bad).slice(0, 40));
  }
});

test('feedback: threads follow their device or account, and screenshots only them', () => withService(async (svc) => {
  const shot = png(2400, 1600);
  const made = await post(svc, { ...idea, screenshot: dataUrl('image/png', shot), page: '/help' }, { device: DEVICE_A });
  assert.equal(made.status, 201);
  assert.match(made.body.reference, /^F-\d+$/);
  assert.equal(made.body.title, 'Compare on the map');
  assert.equal(made.body.vesk_pending, true);
  const [first] = made.body.messages;
  assert.match(String(first.id), /^r/);
  assert.match(first.screenshot, /^\/feedback\/screenshots\/[A-Za-z0-9_-]{24}$/);

  const picture = await call(svc, 'GET', first.screenshot, { device: DEVICE_A });
  assert.equal(picture.status, 200);
  assert.equal(picture.headers['content-type'], 'image/png');
  assert.equal(picture.headers['x-content-type-options'], 'nosniff');
  assert.deepEqual(picture.bytes, shot);

  // Another device, a signed-in stranger and nobody see neither the thread nor its picture.
  const stranger = await account(svc, 'stranger');
  for (const who of [{ device: DEVICE_B }, { token: stranger }, {}, { device: 'short' }]) {
    assert.equal((await call(svc, 'GET', first.screenshot, who)).status, 404);
    assert.equal((await call(svc, 'GET', `/feedback/${made.body.id}`, who)).status, 404);
    assert.deepEqual((await call(svc, 'GET', '/feedback', who)).body, { unread: 0, threads: [] });
  }
  // Signed in on the same device, the device's own threads still show; a
  // thread sent signed in belongs to the account, on any device.
  const ada = await account(svc, 'ada');
  assert.equal((await call(svc, 'GET', '/feedback', { token: ada, device: DEVICE_A })).body.threads.length, 1);
  const mine = await post(svc, { kind: 'bug', body: 'The map is blank' }, { token: ada, device: DEVICE_A });
  assert.equal(mine.body.reference.slice(0, 2), 'B-');
  assert.equal((await call(svc, 'GET', `/feedback/${mine.body.id}`, { token: ada, device: DEVICE_B })).status, 200);
  assert.equal((await call(svc, 'GET', `/feedback/${mine.body.id}`, { device: DEVICE_A })).status, 404);
  // Without an account or a device id nothing could find the thread again.
  assert.equal((await post(svc, idea, {})).status, 400);
}, { areas: [accounts, feedbackArea({ replyMs: 60_000 })] }));

test('feedback: the help desk answers, the reply counts as unread until the thread is read', async () => {
  let now = Date.parse('2026-12-01T10:00:00Z');
  await withService(async (svc) => {
    const who = { device: DEVICE_A };
    const a = await post(svc, { kind: 'question', body: 'How do I move my plan?' }, who);
    now += 1000;
    const b = await post(svc, { kind: 'bug', body: 'It froze' }, who);
    let list = await call(svc, 'GET', '/feedback', who);
    assert.equal(list.body.unread, 0);
    assert.deepEqual(list.body.threads.map((t) => t.id), [b.body.id, a.body.id]);
    assert.equal(list.body.threads[0].messages, undefined);

    now += 2000;
    list = await call(svc, 'GET', '/feedback', who);
    assert.equal(list.body.unread, 2);
    assert.ok(list.body.threads.every((t) => t.unread && t.last_author === 'vesk' && t.status_label === 'Received'));
    const read = await call(svc, 'GET', `/feedback/${a.body.id}`, who);
    assert.equal(read.body.vesk_pending, false);
    assert.deepEqual(read.body.messages.map((m) => [m.author, m.author_name]), [['user', 'You'], ['vesk', 'Hollis']]);
    assert.equal(read.body.messages[1].body, HELP_DESK_REPLY);
    assert.equal((await call(svc, 'GET', '/feedback', who)).body.unread, 1);

    // A reply with only a screenshot is a message; with neither it is refused.
    const r = await call(svc, 'POST', `/feedback/${a.body.id}/messages`, {
      ...who, body: { message: { body: '', screenshot: dataUrl('image/png', png(4, 4)) } },
    });
    assert.equal(r.status, 201);
    assert.equal(r.body.vesk_pending, true);
    assert.equal((await call(svc, 'POST', `/feedback/${a.body.id}/messages`, { ...who, body: { message: { body: '  ' } } })).status, 422);
  }, { areas: [feedbackArea({ replyMs: 1500 })], now: () => now });
});

test('feedback: limits on kind, text, title and screenshot, and 429 when sending too fast', () => withService(async (svc) => {
  const who = { device: DEVICE_A };
  const cases = [
    [{ kind: 'rant', body: 'x' }, 'kind'],
    [{ kind: 'bug', body: '' }, 'body'],
    [{ kind: 'bug', body: 'x'.repeat(10001) }, 'body'],
    [{ kind: 'bug', title: 't'.repeat(201), body: 'x' }, 'title'],
    [{ kind: 'bug', body: 'x', screenshot: dataUrl('image/png', png(2401, 10)) }, 'screenshot'],
    [{ kind: 'bug', body: 'x', screenshot: dataUrl('image/png', Buffer.from('not a picture')) }, 'screenshot'],
  ];
  // Refused requests count too, so each case comes from a device of its own.
  for (const [i, [feedback, field]] of cases.entries()) {
    const r = await post(svc, feedback, { device: `${'c'.repeat(40)}${i}` });
    assert.equal(r.status, 422, field);
    assert.deepEqual(Object.keys(r.body.errors), [field]);
  }
  assert.equal((await post(svc, { kind: 'bug', body: 'x'.repeat(10000) }, who)).status, 201);
  assert.equal((await post(svc, idea, who)).status, 201);
  const fast = await post(svc, idea, who);
  assert.equal(fast.status, 429);
  assert.ok(Number(fast.headers['retry-after']) >= 1);
  // Another device has its own allowance.
  assert.equal((await post(svc, idea, { device: DEVICE_B })).status, 201);
}, { areas: [feedbackArea({ limits: { send: { burst: 2, perSecond: 1 / 60 } } })] }));

test('the guide: signed in only, one list per account, a marked reply, deleting', () => withService(async (svc) => {
  assert.equal((await call(svc, 'POST', '/orrin/messages', { body: { message: 'hi' } })).status, 401);
  const ada = await account(svc, 'ada');
  const bo = await account(svc, 'bo');
  const q = 'Which solar size?\n1. a\n2. b';
  const first = await call(svc, 'POST', '/orrin/messages', { token: ada, body: { message: ` ${q} `, platform: 'linux' } });
  assert.equal(first.status, 200);
  assert.equal(first.body.reply.role, 'assistant');
  assert.ok(first.body.reply.content.startsWith(GUIDE_REPLY));
  assert.ok(first.body.reply.content.endsWith(q));
  const id = first.body.conversation_id;
  await call(svc, 'POST', '/orrin/messages', { token: ada, body: { message: 'And water?', conversation_id: id } });
  const chat = await call(svc, 'GET', `/orrin/conversations/${id}`, { token: ada });
  assert.equal(chat.body.title, 'Which solar size?');
  assert.deepEqual(chat.body.messages.map((m) => m.role), ['user', 'assistant', 'user', 'assistant']);

  assert.equal((await call(svc, 'GET', `/orrin/conversations/${id}`, { token: bo })).status, 404);
  assert.equal((await call(svc, 'POST', '/orrin/messages', { token: bo, body: { message: 'x', conversation_id: id } })).status, 404);
  assert.equal((await call(svc, 'DELETE', `/orrin/conversations/${id}`, { token: bo })).status, 404);
  assert.deepEqual((await call(svc, 'GET', '/orrin/conversations', { token: bo })).body, { conversations: [] });
  assert.equal((await call(svc, 'POST', '/orrin/messages', { token: bo, body: { message: 'x'.repeat(2001) } })).status, 422);

  assert.equal((await call(svc, 'DELETE', `/orrin/conversations/${id}`, { token: ada })).status, 204);
  assert.deepEqual((await call(svc, 'GET', '/orrin/conversations', { token: ada })).body, { conversations: [] });
}, { areas: [accounts, orrinArea()] }));

test('the guide answers 429 in its own words when asked too fast', () => withService(async (svc) => {
  const ada = await account(svc, 'ada');
  const ask = () => call(svc, 'POST', '/orrin/messages', { token: ada, body: { message: 'hi' } });
  assert.equal((await ask()).status, 200);
  const r = await ask();
  assert.equal(r.status, 429);
  assert.equal(r.body.error, "That's a lot of questions at once. Give Wren a minute.");
}, { areas: [accounts, orrinArea({ limits: { ask: { burst: 1, perSecond: 1 / 60 } } })] }));

test('the program\'s pages may send the device id header', () => withService(async (svc) => {
  assert.ok(AREAS.length >= 4);
  const r = await call(svc, 'OPTIONS', '/feedback', { headers: { Origin: 'qv://localhost' } });
  assert.match(r.headers['access-control-allow-headers'], /X-Feedback-Device/);
}));
