import { test } from 'node:test';
import assert from 'node:assert/strict';

// Desktop mode with a bridge, a storage and a fetch the tests answer.
const storage = new Map();
globalThis.localStorage = {
  getItem: (k) => (storage.has(k) ? storage.get(k) : null),
  setItem: (k, v) => storage.set(k, String(v)),
  removeItem: (k) => storage.delete(k),
};
let status = () => ({ server: 'http://127.0.0.1:8787' });
globalThis.__QUORVEL__ = { invoke: async (cmd) => (cmd === 'library_status' ? status() : null) };
const sent = [];
let reply = () => new Response('{}');
globalThis.fetch = async (url, init) => {
  sent.push({ url, ...init });
  return reply(url, init);
};

const client = await import('../../src/online/client.js');
const session = await import('../../src/online/session.js');
const account = await import('../../src/online/account.js');
const { nameFromEmail } = await import('../../src/online/preview.js');
const { conflictNotice, decidePull, isPlanRoute, mergeCopies } = await import('../../src/plan/sync.js');
const { defaultPlan, journeyFor } = await import('../../src/plan/model.js');
const { matchTerms, unreadText, TERMS } = await import('../../src/help/content.js');
const { memberSinceText } = await import('../../src/account/format.js');
const { signupProblems } = await import('../../src/online/signup-words.js');

const { apiRequest, designsRequest, errorFromBody, SIGN_IN_AGAIN, UNREACHABLE } = client;
const json = (status, body) => new Response(typeof body === 'string' ? body : JSON.stringify(body), { status });
const signedIn = (id = 7, name = 'Ada') => session.setSession({ token: `t-${id}`, user: { id, name, avatar_url: null } });

test('error texts of failed answers', () => {
  const cases = [
    ['', ''],
    ['  <!doctype html><h1>Bad gateway</h1>', ''],
    ['{"error": "Email or password is incorrect."}', 'Email or password is incorrect.'],
    ['{"message": "Slow down"}', 'Slow down'],
    ['{"error": ["one", "two"]}', 'one two'],
    ['{"errors": {"display_name": ["is too long"]}}', 'display name is too long'],
    ['{"errors": {"email": ["is taken", "is odd"], "pass_word": "short"}}', 'email is taken, is odd. pass word short'],
    ['{"status": 400}', '{"status": 400}'],
    ['plain words', 'plain words'],
    ['y'.repeat(400), 'y'.repeat(300)],
  ];
  for (const [body, text] of cases) assert.equal(errorFromBody(body), text, body);
});

test('requests carry the headers and the session, under the service address', async () => {
  session.setSession(null);
  sent.length = 0;
  reply = () => json(200, { ok: 1 });
  assert.deepEqual(await apiRequest('POST', '/passwords', { email: 'a@b.org' }), { ok: 1 });
  assert.equal(sent[0].url, 'http://127.0.0.1:8787/api/v1/passwords');
  assert.deepEqual(sent[0].headers, { Accept: 'application/json', 'Content-Type': 'application/json' });
  assert.equal(sent[0].body, '{"email":"a@b.org"}');

  signedIn();
  const form = new FormData();
  form.append('title', 'Ten acres');
  reply = () => new Response('', { status: 200 });
  assert.equal(await apiRequest('POST', `/listings/${client.pathPart('a/b c')}`, form), undefined);
  assert.equal(sent[1].url, 'http://127.0.0.1:8787/api/v1/listings/a%2Fb%20c');
  assert.deepEqual(sent[1].headers, { Accept: 'application/json', Authorization: 'Bearer t-7' });
  assert.equal(sent[1].body, form);
});

test('failures: unreachable, HTML pages, the service\'s words, non-JSON success', async () => {
  signedIn();
  reply = () => { throw new TypeError('Failed to fetch'); };
  await assert.rejects(apiRequest('GET', '/account'), { message: UNREACHABLE });
  reply = () => json(500, '<html><body>oops</body></html>');
  await assert.rejects(apiRequest('GET', '/account'), { message: 'Request failed (500)', status: 500 });
  reply = () => json(422, { errors: { display_name: ['is too long'] } });
  await assert.rejects(apiRequest('PATCH', '/account', {}), { message: 'display name is too long', fields: { display_name: ['is too long'] } });
  reply = () => json(400, 'x'.repeat(400));
  await assert.rejects(apiRequest('GET', '/account'), { message: 'x'.repeat(300) });
  reply = () => json(200, 'not json');
  await assert.rejects(apiRequest('GET', '/account'), SyntaxError);
  assert.ok(session.currentSession());
});

test('a 401 signs out, except on the sign-in call itself', async () => {
  signedIn();
  const seen = [];
  const off = session.onSessionChange((s) => seen.push(s));
  reply = () => json(401, { error: 'Email or password is incorrect.' });
  await assert.rejects(apiRequest('POST', '/session', {}), { message: 'Email or password is incorrect.' });
  assert.ok(session.currentSession());
  await assert.rejects(apiRequest('GET', '/account'), { message: SIGN_IN_AGAIN, status: 401 });
  assert.equal(session.currentSession(), null);
  assert.deepEqual(seen, [null]);
  assert.equal(storage.has('quorvel.session'), false);
  off();
});

test('a late 401 of an earlier session leaves a newer one alone', async () => {
  signedIn(1, 'Ada');
  let release;
  reply = () => new Promise((resolve) => { release = () => resolve(json(401, {})); });
  const late = apiRequest('GET', '/me/plan');
  await new Promise((r) => setTimeout(r, 0));
  signedIn(2, 'Bo');
  release();
  await assert.rejects(late, { message: SIGN_IN_AGAIN });
  assert.equal(session.currentSession().user.name, 'Bo');
});

test('saved designs: 204, their error shape, and a 401 always signs out', async () => {
  signedIn();
  reply = () => new Response(null, { status: 204 });
  assert.equal(await designsRequest('DELETE', '/designs/3'), undefined);
  reply = () => json(422, { details: ['name is blank', 'layout is missing'], error: 'Invalid' });
  await assert.rejects(designsRequest('POST', '/designs', {}), { message: 'name is blank, layout is missing' });
  reply = () => json(503, '<html></html>');
  await assert.rejects(designsRequest('GET', '/designs'), { message: 'Request failed (503)' });
  reply = () => json(401, {});
  await assert.rejects(designsRequest('GET', '/designs'), { message: SIGN_IN_AGAIN });
  assert.equal(session.currentSession(), null);
});

test('stored sessions: expiry, unreadable text, expires_in', () => {
  const now = Date.parse('2026-10-21T10:00:00Z');
  assert.equal(session.parseSession(JSON.stringify({ token: 't', user: {}, expires_at: now - 1000 }), now), null);
  assert.ok(session.parseSession(JSON.stringify({ token: 't', user: {}, expires_at: now + 1000 }), now));
  assert.ok(session.parseSession(JSON.stringify({ token: 't', user: {} }), now));
  for (const text of ['abc', 'null', '{}', '{"token": 5}', null]) assert.equal(session.parseSession(text, now), null, text);
  assert.deepEqual(session.normalizeSession({ token: 't', expires_in: 60 }, now), { token: 't', expires_at: now + 60000 });
  assert.deepEqual(session.normalizeSession({ token: 't', expires_at: 5, expires_in: 60 }, now), { token: 't', expires_at: 5 });
});

test('sign-in stores the session; saving a new name renames it; the record shows only to its owner', async () => {
  session.setSession(null);
  reply = () => json(200, { token: 'fresh', expires_in: 3600, user: { id: 12, name: 'Ada', avatar_url: null } });
  const s = await account.signIn('ada@example.org', 'secret words');
  assert.equal(s.token, 'fresh');
  assert.ok(s.expires_at > Date.now());
  const stored = JSON.parse(storage.get('quorvel.session'));
  assert.equal(stored.token, 'fresh');
  assert.ok(!JSON.stringify(stored).includes('secret words'));

  reply = () => json(200, { id: 12, name: 'Ada of the Hills', display_name: 'Ada of the Hills' });
  await account.saveAccount({ display_name: 'Ada of the Hills', avatar_key: 'owl' });
  assert.deepEqual(JSON.parse(sent.at(-1).body), { display_name: 'Ada of the Hills', avatar_key: 'owl' });
  assert.equal(session.currentSession().user.name, 'Ada of the Hills');
  assert.equal(account.currentAccount().id, 12);
  session.setSession({ token: 'other', user: { id: '13', name: 'Bo' } });
  assert.equal(account.currentAccount(), null);

  reply = () => json(200, { user: { id: 1 } });
  await assert.rejects(account.signIn('x@y.z', 'pw'), /without a session/);
});

test('the service address comes from the program, asked again after a failure', async () => {
  // The first call of this file already settled the address; a fresh module asks anew.
  status = () => { throw 'boom'; };
  const fresh = await import(`../../src/online/client.js?fresh=${Date.now()}`);
  assert.equal(await fresh.serviceBase(), 'https://api.quorvel.com/api/v1');
  status = () => ({ server: 'http://127.0.0.1:9999' });
  assert.equal(await fresh.serviceBase(), 'http://127.0.0.1:9999/api/v1');
  status = () => ({ server: 'http://127.0.0.1:1' });
  assert.equal(await fresh.serviceBase(), 'http://127.0.0.1:9999/api/v1');
});

test('plan sync decides by versions and changes made since the copy last seen', () => {
  const base = { hasRemote: true, remoteVersion: 3, version: 3, hasLocal: true, dirty: false };
  const cases = [
    [{}, 'none'],
    [{ dirty: true }, 'push'],
    [{ remoteVersion: 4 }, 'apply'],
    [{ remoteVersion: 4, dirty: true }, 'merge'],
    // Never synced here: the account's copy is taken, or merged with a plan made here.
    [{ version: null, hasLocal: false }, 'apply'],
    [{ version: null, dirty: true }, 'merge'],
    // The service has no copy (or lost it): whatever is here goes up.
    [{ hasRemote: false, remoteVersion: 0 }, 'push'],
    [{ hasRemote: false, remoteVersion: 0, hasLocal: false }, 'none'],
  ];
  for (const [c, want] of cases) assert.equal(decidePull({ ...base, ...c }), want, JSON.stringify(c));
  for (const h of ['', '#', '#/', '#/plan', '#/journey?x=1', '#?a']) assert.equal(isPlanRoute(h), true, h);
  for (const h of ['#/planet', '#/map', '#/plan/x']) assert.equal(isPlanRoute(h), false, h);
});

test('plan sync merges answers changed on one side and keeps this device\'s where both changed one', () => {
  const plan = (over) => ({ v: 1, name: 'Ada', how: { savings: 100, monthly: 50, launch: { a: true } }, where: { shortlist: ['01001'] }, ...over });
  const base = { plan: plan(), journey: { step: 'why', state: 'AL' } };
  const mine = { plan: plan({ name: 'Ada B', how: { savings: 400, monthly: 50, launch: { a: true, b: true } } }), journey: { step: 'how', state: 'AL' } };
  const theirs = { plan: plan({ how: { savings: 900, monthly: 75, launch: { a: true } }, where: { shortlist: ['47001', '01001'] } }), journey: { step: 'why', state: 'TN' } };
  const { answers, conflicts } = mergeCopies(base, mine, theirs);
  assert.deepEqual(answers, {
    plan: { v: 1, name: 'Ada B', how: { savings: 400, monthly: 75, launch: { a: true, b: true } }, where: { shortlist: ['47001', '01001'] } },
    journey: { step: 'how', state: 'TN' },
  });
  assert.deepEqual(conflicts, ['plan.how.savings']);
  assert.equal(conflictNotice(conflicts), 'Your plan was also changed on another device, and both changed How. '
    + "This device's answers were kept there; everything else from both was combined.");
  assert.match(conflictNotice(['plan.name', 'plan.where.shortlist', 'plan.how.tier', 'journey.state']), /both changed your name, Where and How\./);
  assert.match(conflictNotice(['journey.state']), /both changed the same answers\./);
  // A record one side lacks is the other's.
  assert.deepEqual(mergeCopies(base, { plan: null, journey: { step: 'why' } }, { plan: plan(), journey: null }).answers,
    { plan: plan(), journey: { step: 'why' } });

  // A device that never synced measures from an empty plan: its untouched
  // defaults give way to the account's answers, its own answers stay.
  const empty = defaultPlan();
  const fresh = { ...defaultPlan(), title: 'Cabin by spring' };
  const account = { ...defaultPlan(), name: 'Eve', started: true, who: { ...empty.who, adults: 2 } };
  const merged = mergeCopies({ plan: empty, journey: journeyFor(empty) },
    { plan: fresh, journey: journeyFor(fresh) }, { plan: account, journey: { ...journeyFor(account), state: 'NC' } });
  assert.deepEqual(merged.conflicts, []);
  assert.deepEqual(merged.answers.plan, { ...account, title: 'Cabin by spring' });
  assert.equal(merged.answers.journey.state, 'NC');
});

test('signing out ends the token on the service; a 401 does not ask again', async () => {
  signedIn(5, 'Ada');
  reply = () => new Response(null, { status: 204 });
  const n = sent.length;
  session.signOut();
  await new Promise((r) => setTimeout(r, 0));
  await new Promise((r) => setTimeout(r, 0));
  assert.equal(session.currentSession(), null);
  assert.deepEqual(sent.slice(n).map((r) => [r.method, r.url, r.headers.Authorization]),
    [['DELETE', 'http://127.0.0.1:8787/api/v1/session', 'Bearer t-5']]);
  signedIn(6, 'Bo');
  reply = () => json(401, {});
  const m = sent.length;
  await assert.rejects(apiRequest('GET', '/account'), { status: 401 });
  await new Promise((r) => setTimeout(r, 0));
  assert.deepEqual(sent.slice(m).map((r) => r.method), ['GET']);
});

test('preview names, glossary search, unread replies and member-since dates', () => {
  assert.equal(nameFromEmail('jane.doe__smith-x@example.org'), 'Jane Doe Smith X');
  assert.deepEqual(matchTerms('score').map((t) => t.term), ['Ondrel Score', 'Grade', 'Layer / overlay', 'County profile']);
  assert.deepEqual(matchTerms('WREN').map((t) => t.term), ['Wren']);
  assert.equal(matchTerms('zzz').length, 0);
  assert.equal(matchTerms('').length, TERMS.length);
  assert.equal(unreadText(0), '');
  assert.equal(unreadText(1), '1 new reply from us. ');
  assert.equal(unreadText(2), '2 new replies from us. ');
  assert.equal(memberSinceText('2026-10-21', 'en-US'), 'Member since October 21, 2026');
  assert.equal(memberSinceText('', 'en-US'), null);
  assert.equal(memberSinceText('soon', 'en-US'), null);
});

test('sign-up errors become the form\'s own sentences, each for its field; unknown words stay for the form line', () => {
  const found = signupProblems({
    name: ["can't be blank"], email: ['is taken'], password: ['is too short (minimum is 8 characters)'], captcha: ['failed'],
  });
  assert.equal(found.name, 'Enter your name.');
  assert.equal(found.email, 'This email already has an account. Sign in instead, or reset the password.');
  assert.equal(found.password, 'Use a password of 8 or more characters.');
  assert.deepEqual(found.other, ['captcha failed']);
  const more = signupProblems({ name: ['is too long (maximum is 80 characters)'], email: ['is invalid'], password: ['is strange'] });
  assert.deepEqual([more.name, more.email, more.password, more.other], [
    'Use a name of 80 characters or fewer.', 'Enter your email address, like you@example.com.', null, ['password is strange']]);
  assert.deepEqual(signupProblems(null), { name: null, email: null, password: null, other: [] });
});
