// The feedback chat's and the AI guide's rules that need no page: device id,
// request errors, the screenshot address check, sizes, the Markdown subset
// and what is read aloud.
import { test } from 'node:test';
import assert from 'node:assert/strict';

const storage = new Map();
globalThis.localStorage = {
  getItem: (k) => (storage.has(k) ? storage.get(k) : null),
  setItem: (k, v) => storage.set(k, String(v)),
  removeItem: (k) => storage.delete(k),
};
if (typeof navigator === 'undefined') globalThis.navigator = { userAgent: 'Mozilla/5.0 (X11; Linux x86_64)' };
globalThis.__QUORVEL__ = { invoke: async (cmd) => (cmd === 'library_status' ? { server: 'http://127.0.0.1:8787' } : null) };
const sent = [];
let reply = () => new Response('{}');
globalThis.fetch = async (url, init) => {
  sent.push({ url, ...init });
  return reply(url, init);
};

const { DEVICE_KEY, makeDeviceId } = await import('../../src/feedback/device.js');
const request = await import('../../src/feedback/request.js');
const { badgeText, bodyAfterTitle, presenceLine, wantsFeedbackOpen } = await import('../../src/feedback/logic.js');
const { scaledSize, sendsAsIs } = await import('../../src/feedback/image.js');
const { chatDate } = await import('../../src/feedback/dates.js');
const md = await import('../../src/wren/markdown.js');
const guide = await import('../../src/wren/request.js');
const { setSession, currentSession } = await import('../../src/online/session.js');

test('device id: a valid stored id is kept; a short or missing one is replaced by 43 characters', () => {
  const kept = new Map();
  const io = { get: (k) => kept.get(k) ?? null, set: (k, v) => { kept.set(k, v); return true; } };
  kept.set(DEVICE_KEY, 'x'.repeat(20));
  const fresh = makeDeviceId(io);
  assert.match(fresh, /^[A-Za-z0-9_-]{43}$/);
  assert.equal(kept.get(DEVICE_KEY), fresh);
  assert.equal(makeDeviceId(io), fresh);
  kept.set(DEVICE_KEY, 'a-b_C'.repeat(10));
  assert.equal(makeDeviceId(io), 'a-b_C'.repeat(10));
  // Storage that cannot keep it: no id at all.
  assert.equal(makeDeviceId({ get: () => null, set: () => false }), '');
});

test('feedback requests: headers, device id, and every failure in the chat\'s words', async () => {
  setSession({ token: 'tok', user: { id: 1, name: 'Ada' } });
  reply = () => new Response('{"unread":3,"threads":[]}', { status: 200 });
  assert.deepEqual(await request.feedbackRequest('GET', '/feedback'), { unread: 3, threads: [] });
  const last = sent[sent.length - 1];
  assert.equal(last.url, 'http://127.0.0.1:8787/api/v1/feedback');
  assert.equal(last.headers.Authorization, 'Bearer tok');
  assert.match(last.headers['X-Feedback-Device'], /^[A-Za-z0-9_-]{43}$/);
  assert.equal(last.headers['Content-Type'], undefined);

  const cases = [
    [429, '{"error":"slow down"}', request.TOO_FAST],
    [422, '{"details":["Body is too long","Kind is bad"],"error":"x"}', 'Body is too long Kind is bad'],
    [422, '{"errors":{"body":["can\'t be blank"]}}', "body can't be blank"],
    [500, '<html>oops</html>', 'Request failed (500)'],
  ];
  for (const [status, body, words] of cases) {
    reply = () => new Response(body, { status });
    await assert.rejects(request.feedbackRequest('POST', '/feedback', { feedback: {} }), { message: words });
  }
  // A 401 does not end the session: feedback works signed out too.
  reply = () => new Response('{"error":"Your session has ended."}', { status: 401 });
  await assert.rejects(request.feedbackRequest('GET', '/feedback'), { message: 'Your session has ended.' });
  assert.equal(currentSession()?.token, 'tok');
  reply = () => { throw new TypeError('network'); };
  await assert.rejects(request.feedbackRequest('GET', '/feedback'), { message: "Can't reach Quorvel right now. Check your connection and try again." });
});

test('screenshots are fetched only from the service\'s own origin', async () => {
  const base = 'http://127.0.0.1:8787/api/v1';
  assert.equal(request.screenshotAddress(base, '/feedback/screenshots/abc'), 'http://127.0.0.1:8787/api/v1/feedback/screenshots/abc');
  assert.equal(request.screenshotAddress(base, 'http://127.0.0.1:8787/files/a.png'), 'http://127.0.0.1:8787/files/a.png');
  for (const elsewhere of ['https://evil.example/a.png', '//evil.example/a.png', 'http://127.0.0.1:9999/a.png',
    'javascript:alert(1)', 'data:image/png;base64,AAAA', '', null]) {
    assert.equal(request.screenshotAddress(base, elsewhere), null, String(elsewhere));
  }
  const n = sent.length;
  await assert.rejects(request.fetchScreenshot('https://evil.example/a.png'), { message: "Couldn't load that screenshot." });
  assert.equal(sent.length, n, 'no request leaves for another origin');
});

test('badge, open link, presence line and the opening message', () => {
  assert.deepEqual([0, -1, 1, 9, 10, 12].map(badgeText), ['', '', '1', '9', '9+', '9+']);
  assert.ok(wantsFeedbackOpen('#/map?feedback=open'));
  assert.ok(wantsFeedbackOpen('#/map?x=1&feedback=open&y=2'));
  assert.ok(!wantsFeedbackOpen('#/map?feedback=opened'));
  assert.equal(presenceLine({ team: [], vesk: false }), '');
  assert.equal(presenceLine({ team: [{ name: 'Ana', online: true }, { name: 'Bo', online: true }], vesk: false }),
    'Ana and Bo are online now. Replies usually come in minutes.');
  assert.equal(presenceLine({ team: [{ name: 'Ana', online: true }], vesk: true }),
    'Ana is online now. Hollis, our AI help desk, answers right away, and replies usually come in minutes.');
  assert.match(presenceLine({ team: [{ name: 'Ana', online: false }], vesk: true }), /^Hollis, our AI help desk, answers right away/);
  assert.equal(bodyAfterTitle('Map blank\nafter Tennessee', 'Map blank'), 'after Tennessee');
  assert.equal(bodyAfterTitle('Map blank', 'Map blank'), '');
  assert.equal(bodyAfterTitle('Other text', 'Map blank'), 'Other text');
});

test('screenshot sizes: the longer side to 2400 at most; small PNG, JPEG and WebP files go as they are', () => {
  assert.deepEqual(scaledSize(6000, 4000), { width: 2400, height: 1600 });
  assert.deepEqual(scaledSize(1200, 5000), { width: 576, height: 2400 });
  assert.deepEqual(scaledSize(800, 600), { width: 800, height: 600 });
  const MiB = 1024 * 1024;
  assert.ok(sendsAsIs(2 * MiB, 'data:image/png;base64,AAAA'));
  assert.ok(!sendsAsIs(3 * MiB, 'data:image/png;base64,AAAA'));
  assert.ok(!sendsAsIs(1000, 'data:image/gif;base64,AAAA'));
  assert.ok(sendsAsIs(1000, 'data:image/webp;base64,AAAA'));
});

test('chat dates: time today, Yesterday, weekday, month and day, year when not this one', () => {
  const now = new Date(2026, 11, 16, 15, 0);
  const loc = 'en-US';
  assert.equal(chatDate(new Date(2026, 11, 16, 9, 5), false, now, loc), '9:05 AM');
  assert.equal(chatDate(new Date(2026, 11, 16, 9, 5), true, now, loc), '9:05 AM');
  assert.equal(chatDate(new Date(2026, 11, 15, 9, 5), false, now, loc), 'Yesterday');
  assert.equal(chatDate(new Date(2026, 11, 15, 9, 5), true, now, loc), 'Yesterday, 9:05 AM');
  assert.equal(chatDate(new Date(2026, 11, 12, 9, 5), false, now, loc), 'Sat');
  assert.equal(chatDate(new Date(2026, 10, 2, 9, 5), false, now, loc), 'Nov 2');
  assert.equal(chatDate(new Date(2025, 10, 2, 9, 5), false, now, loc), 'Nov 2, 2025');
  assert.equal(chatDate('not a date'), '');
});

test('the guide\'s Markdown: lists, bold, secure links only, everything else as text', () => {
  assert.deepEqual(md.parseMarkdown('1. a\n2. b'), [{ type: 'ol', items: [[{ t: 'text', v: 'a' }], [{ t: 'text', v: 'b' }]] }]);
  assert.deepEqual(md.parseMarkdown('- a\n* b\n• c\n\n- d').map((b) => [b.type, b.items.length]), [['ul', 3], ['ul', 1]]);
  assert.deepEqual(md.parseMarkdown('# Title\n- a\nafter').map((b) => b.type), ['p', 'ul', 'p']);
  assert.deepEqual(md.parseMarkdown('## Water')[0].inline, [{ t: 'text', v: 'Water' }]);
  assert.deepEqual(md.parseInline('a **big** deal'), [{ t: 'text', v: 'a ' }, { t: 'bold', v: [{ t: 'text', v: 'big' }] }, { t: 'text', v: ' deal' }]);
  assert.deepEqual(md.parseInline('see [the guide](https://quorvel.com/g) now'),
    [{ t: 'text', v: 'see ' }, { t: 'link', href: 'https://quorvel.com/g', v: 'the guide' }, { t: 'text', v: ' now' }]);
  assert.deepEqual(md.parseInline('(https://a.org/x).'),
    [{ t: 'text', v: '(' }, { t: 'link', href: 'https://a.org/x', v: 'https://a.org/x' }, { t: 'text', v: ').' }]);
  // Anything but a secure address stays text, and markup is never read as markup.
  for (const text of ['[x](javascript:alert(1))', '[x](http://plain.org)', 'http://plain.org', 'xhttps://a.org',
    '<script>alert(1)</script>', '<img src=x onerror=alert(1)>']) {
    const runs = md.parseInline(text);
    assert.deepEqual(runs, [{ t: 'text', v: text }], text);
  }
});

test('reading aloud: link labels, no addresses or marks, sentences; the voice', () => {
  const text = md.speechText('Read **this** [the guide](https://q.com/g) and https://x.org/y.\n\n- one\n- two\n1. three');
  assert.equal(text, 'Read this the guide and . one two three');
  assert.deepEqual(md.sentences('One. Two! Three? four'), ['One.', 'Two!', 'Three?', 'four']);
  const voices = [{ name: 'Fiona', lang: 'en-GB' }, { name: 'Thomas', lang: 'fr-FR' }, { name: 'Microsoft Guy Online (Natural)', lang: 'en-US' }, { name: 'Daniel', lang: 'en-GB' }];
  assert.equal(md.pickVoice(voices).name, 'Daniel');
  assert.equal(md.pickVoice(voices.slice(0, 3)).name, 'Microsoft Guy Online (Natural)');
  assert.equal(md.pickVoice(voices.slice(0, 2)).name, 'Fiona');
  assert.equal(md.pickVoice([{ name: 'Thomas', lang: 'fr-FR' }]), null);
});

test('asking Wren: each failure in the guide\'s words; a 401 signs out', async () => {
  setSession({ token: 'g', user: { id: 1, name: 'Ada' } });
  const cases = [
    [503, '{"error":"orrin_busy"}', guide.BUSY],
    [503, '{"error":"off"}', guide.NOT_ON],
    [429, '', guide.TOO_MANY],
    [422, '{"errors":{"message":["is too long"]}}', 'message is too long'],
    [500, '', 'Request failed (500)'],
  ];
  for (const [status, body, words] of cases) {
    reply = () => new Response(body, { status });
    await assert.rejects(guide.askWren('hi', null), { message: words });
  }
  reply = () => new Response('{"conversation_id":7,"reply":{"role":"assistant","content":"ok"}}');
  assert.equal((await guide.askWren('hi', 5)).conversation_id, 7);
  assert.deepEqual(JSON.parse(sent[sent.length - 1].body), { message: 'hi', platform: 'linux', conversation_id: 5 });
  reply = () => { throw new TypeError('network'); };
  await assert.rejects(guide.askWren('hi'), { message: guide.UNREACHABLE });
  reply = () => new Response('{"error":"Your session has ended."}', { status: 401 });
  await assert.rejects(guide.askWren('hi'), { message: 'Please sign in again.' });
  assert.equal(currentSession(), null);
});
