// Connect on the local service: requests and the yes that opens a chat,
// blocks that hide cards, photos only for members, circles up to twelve,
// offers and needs with their matches.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startLocalService } from '../server.mjs';

let svc;
const UNLIMITED = { burst: 1e6, perSecond: 1e6 };
before(async () => { svc = await startLocalService({ limits: { general: UNLIMITED, credentials: UNLIMITED, signups: UNLIMITED } }); });
after(() => svc?.close());

async function call(method, path, { token, body, form } = {}) {
  const headers = token ? { Authorization: `Bearer ${token}` } : {};
  if (body !== undefined) headers['Content-Type'] = 'application/json';
  const res = await fetch(`${svc.url}/api/v1${path}`, { method, headers, body: form ?? (body === undefined ? undefined : JSON.stringify(body)) });
  const type = res.headers.get('content-type') ?? '';
  const payload = type.startsWith('application/json') ? await res.json() : Buffer.from(await res.arrayBuffer());
  return { status: res.status, body: payload, type };
}

let n = 0;
const CARD = {
  avatar_key: 'owl', stage: 'saving', about: null, home_country: 'US', home_region: 'appalachia', home_label: 'Asheville',
  home_county_fips: '37021', show_town: true, suggest_me: true, heading_to: [], interests: ['bees', 'solar', 'canning'], setup: null,
};
async function member(name, card = {}, { settled = false } = {}) {
  n += 1;
  const r = await call('POST', '/registrations', { body: { name, email: `${name.toLowerCase()}.${n}@example.org`, password: 'correct horse' } });
  assert.equal(r.status, 201);
  const who = { id: r.body.user.id, token: r.body.token, name };
  if (settled) svc.service.users.get(who.id).member_since = '2026-01-02';
  if (card) assert.equal((await call('PUT', '/connect/me', { token: who.token, body: { profile: { ...CARD, ...card } } })).status, 200);
  return who;
}
const NOTE = 'Hello! We are both saving for land near Asheville; I would love to compare notes.';

async function connectPair(a, b) {
  const sent = await call('POST', '/connect/requests', { token: a.token, body: { recipient_id: b.id, note: NOTE } });
  assert.equal(sent.status, 201);
  const r = await call('POST', `/connect/requests/${sent.body.id}/respond`, { token: b.token, body: { answer: 'accept' } });
  assert.equal(r.status, 200);
  return r.body.conversation_id;
}

test('a request is checked, and only its yes opens a direct chat for both', async () => {
  const ada = await member('Ada');
  const bo = await member('Bo');
  const refused = [
    [{ recipient_id: bo.id, note: 'too short' }, 422, /too short/],
    [{ recipient_id: bo.id, note: `${NOTE} See www.example.org` }, 422, /Links and web addresses/],
    [{ recipient_id: ada.id, note: NOTE }, 422, /own card/],
    [{ recipient_id: 9999, note: NOTE }, 404, /isn't available/],
  ];
  for (const [body, status, words] of refused) {
    const r = await call('POST', '/connect/requests', { token: ada.token, body });
    assert.equal(r.status, status, JSON.stringify(body));
    assert.match(JSON.stringify(r.body), words);
  }
  assert.deepEqual((await call('GET', '/connect/conversations', { token: ada.token })).body.conversations, []);
  const sent = await call('POST', '/connect/requests', { token: ada.token, body: { recipient_id: bo.id, note: `  ${NOTE}  ` } });
  assert.equal(sent.status, 201);
  assert.equal((await call('POST', '/connect/requests', { token: ada.token, body: { recipient_id: bo.id, note: NOTE } })).status, 422);
  const boMe = await call('GET', '/connect/me', { token: bo.token });
  assert.deepEqual(boMe.body.counts, { unread: 0, requests: 1 });
  const incoming = (await call('GET', '/connect/requests', { token: bo.token })).body.incoming;
  assert.equal(incoming[0].note, NOTE);
  assert.equal(incoming[0].person.connection, 'incoming');
  // Ada cannot answer her own request.
  assert.equal((await call('POST', `/connect/requests/${sent.body.id}/respond`, { token: ada.token, body: { answer: 'accept' } })).status, 404);
  const yes = await call('POST', `/connect/requests/${sent.body.id}/respond`, { token: bo.token, body: { answer: 'accept' } });
  assert.equal(yes.status, 200);
  const chats = (await call('GET', '/connect/conversations', { token: ada.token })).body.conversations;
  assert.deepEqual(chats.map((c) => [c.id, c.kind, c.name, c.open]), [[yes.body.conversation_id, 'direct', 'Bo', true]]);
  assert.equal((await call('GET', `/connect/people/${bo.id}`, { token: ada.token })).body.person.connection, 'connected');
  assert.equal((await call('GET', '/connect/requests', { token: ada.token })).body.sent[0].status, 'accepted');
});

test('a declined request still reads as pending to its sender', async () => {
  const cy = await member('Cy');
  const di = await member('Di');
  const sent = await call('POST', '/connect/requests', { token: cy.token, body: { recipient_id: di.id, note: NOTE } });
  await call('POST', `/connect/requests/${sent.body.id}/respond`, { token: di.token, body: { answer: 'not_now' } });
  assert.equal((await call('GET', '/connect/requests', { token: cy.token })).body.sent[0].status, 'pending');
  assert.deepEqual((await call('GET', '/connect/requests', { token: di.token })).body.incoming, []);
});

test('messages with photos reach members only; the poll marks them read', async () => {
  const ed = await member('Ed');
  const fay = await member('Fay');
  const eve = await member('Eve');
  const conv = await connectPair(ed, fay);
  const png = Buffer.from('89504e470d0a1a0a0000000d4948445200000001000000010806000000', 'hex');
  const form = new FormData();
  form.append('body', 'Our well is in!');
  form.append('photos[]', new Blob([png], { type: 'image/png' }), 'well.png');
  form.append('design', JSON.stringify({ title: 'Cabin', summary: '1 acre', plan: { items: [] } }));
  const sent = await call('POST', `/connect/conversations/${conv}/messages`, { token: ed.token, form });
  assert.equal(sent.status, 201);
  const [photoUrl] = sent.body.message.photo_urls;
  assert.ok(photoUrl.startsWith(`${svc.url}/api/v1/connect/photos/`));
  assert.deepEqual(sent.body.message.design, { title: 'Cabin', summary: '1 acre', plan: { items: [] } });
  assert.equal((await call('GET', '/connect/me', { token: fay.token })).body.counts.unread, 1);
  const got = await call('GET', `/connect/conversations/${conv}`, { token: fay.token });
  assert.deepEqual(got.body.messages.map((m) => [m.body, m.mine]), [['Our well is in!', false]]);
  assert.equal((await call('GET', '/connect/me', { token: fay.token })).body.counts.unread, 0);
  const path = photoUrl.slice(`${svc.url}/api/v1`.length);
  const pic = await call('GET', path, { token: fay.token });
  assert.equal(pic.status, 200);
  assert.equal(pic.type, 'image/png');
  assert.deepEqual(pic.body, png);
  // Someone outside the chat sees neither the chat nor its photo, and cannot post.
  assert.equal((await call('GET', path, { token: eve.token })).status, 404);
  assert.equal((await call('GET', `/connect/conversations/${conv}`, { token: eve.token })).status, 404);
  const nosy = new FormData();
  nosy.append('body', 'hi');
  assert.equal((await call('POST', `/connect/conversations/${conv}/messages`, { token: eve.token, form: nosy })).status, 404);
  // A file that is not a picture is refused whatever its name says.
  const fake = new FormData();
  fake.append('photos[]', new Blob(['<html>'], { type: 'image/png' }), 'x.png');
  assert.equal((await call('POST', `/connect/conversations/${conv}/messages`, { token: ed.token, form: fake })).status, 422);
});

test('a block hides the card both ways and closes the chat', async () => {
  const gil = await member('Gil');
  const hal = await member('Hal');
  const conv = await connectPair(gil, hal);
  assert.equal((await call('POST', '/connect/blocks', { token: hal.token, body: { user_id: gil.id } })).status, 201);
  for (const [viewer, other] of [[gil, hal], [hal, gil]]) {
    assert.equal((await call('GET', `/connect/people/${other.id}`, { token: viewer.token })).status, 404);
    const s = (await call('GET', '/connect/suggestions', { token: viewer.token })).body.suggestions;
    assert.ok(!s.some((x) => x.person.id === other.id));
    assert.deepEqual((await call('GET', '/connect/conversations', { token: viewer.token })).body.conversations, []);
  }
  const form = new FormData();
  form.append('body', 'still there?');
  assert.equal((await call('POST', `/connect/conversations/${conv}/messages`, { token: gil.token, form })).status, 404);
  assert.equal((await call('POST', '/connect/requests', { token: gil.token, body: { recipient_id: hal.id, note: NOTE } })).status, 404);
  assert.deepEqual((await call('GET', '/connect/blocks', { token: hal.token })).body.people.map((p) => p.id), [gil.id]);
  // Unblocking shows the card again but does not reconnect.
  await call('DELETE', `/connect/blocks/${gil.id}`, { token: hal.token });
  const back = await call('GET', `/connect/people/${hal.id}`, { token: gil.token });
  assert.equal(back.status, 200);
  assert.equal(back.body.person.connection, undefined);
});

test('a circle holds at most twelve: invites, approvals and joins stop there', async () => {
  const host = await member('Host', {}, { settled: true });
  const friends = [];
  for (let i = 0; i < 13; i += 1) {
    const f = await member(`Friend${i}`, {}, { settled: true });
    await connectPair(f, host);
    friends.push(f);
  }
  const young = await member('Young');
  assert.equal((await call('POST', '/connect/circles', { token: young.token, body: { name: 'Too soon' } })).status, 403);
  const tooMany = await call('POST', '/connect/circles', { token: host.token, body: { name: 'Growers', member_ids: friends.slice(0, 12).map((f) => f.id) } });
  assert.equal(tooMany.status, 422);
  assert.match(tooMany.body.error, /up to 12 people/);
  const started = await call('POST', '/connect/circles', { token: host.token, body: { name: 'Growers', member_ids: friends.slice(0, 2).map((f) => f.id), icon: '🐝' } });
  assert.equal(started.status, 201);
  const id = started.body.conversation.id;
  for (const f of friends.slice(0, 2)) assert.equal((await call('POST', `/connect/conversations/${id}/join`, { token: f.token })).status, 200);
  let circle = (await call('GET', `/connect/circles/${id}`, { token: host.token })).body.circle;
  assert.equal(circle.member_count, 3);
  assert.ok(circle.point, 'three members put the circle on the map');
  // A member who does not host can only suggest.
  const suggest = await call('POST', `/connect/conversations/${id}/invite`, { token: friends[0].token, body: { user_ids: [] } });
  assert.equal(suggest.status, 422);
  assert.equal((await call('POST', `/connect/conversations/${id}/invite`, { token: host.token, body: { user_ids: friends.slice(2, 10).map((f) => f.id) } })).status, 200);
  const full = await call('POST', `/connect/conversations/${id}/invite`, { token: host.token, body: { user_ids: [friends[10].id] } });
  assert.equal(full.status, 200, 'the twelfth place');
  const thirteenth = await call('POST', `/connect/conversations/${id}/invite`, { token: host.token, body: { user_ids: [friends[11].id] } });
  assert.equal(thirteenth.status, 422);
  assert.match(thirteenth.body.error, /up to 12 people/);
  const stranger = await member('Stranger', {}, { settled: true });
  const ask = await call('POST', `/connect/circles/${id}/request`, { token: stranger.token, body: { note: 'Hi' } });
  assert.equal(ask.status, 422);
  assert.equal(ask.body.error, 'This circle is full.');
  circle = (await call('GET', `/connect/circles/${id}`, { token: host.token })).body.circle;
  assert.equal(circle.full, true);
  assert.equal(circle.members.length, 12);
  // A leaving host hands over to the longest-standing member.
  assert.equal((await call('POST', `/connect/conversations/${id}/leave`, { token: host.token })).status, 204);
  const next = (await call('GET', `/connect/circles/${id}`, { token: friends[0].token })).body.circle;
  assert.equal(next.host, true);
});

test('offers and needs: contact details refused, matches closest first within the radius', async () => {
  const near = await member('Near', { home_county_fips: '37089' }); // Henderson, next to Buncombe
  const far = await member('Far', { home_county_fips: '37129' }); // New Hanover, on the coast
  const me = await member('Me');
  assert.deepEqual((await call('GET', '/connect/matches', { token: me.token })).body, { needs_items: true });
  const bad = await call('POST', '/connect/items', { token: me.token, body: { side: 'need', item_key: 'tractor', terms: ['rent'], note: 'call 828 555 1234' } });
  assert.equal(bad.status, 422);
  assert.match(bad.body.error, /Leave out links/);
  const ok = await call('POST', '/connect/items', { token: me.token, body: { side: 'need', item_key: 'tractor', terms: ['rent', 'free'], note: 'for about 5 acres' } });
  assert.equal(ok.status, 201);
  for (const who of [far, near]) {
    await call('POST', '/connect/items', { token: who.token, body: { side: 'offer', item_key: 'tractor', terms: ['rent'] } });
  }
  const within = (r) => call('GET', `/connect/matches?radius=${r}`, { token: me.token }).then((x) => x.body.matches);
  const wide = await within(500);
  assert.deepEqual(wide.map((m) => m.person.name), ['Near', 'Far']);
  assert.deepEqual(wide[0].can_help_you[0].terms, ['rent']);
  assert.equal(wide[0].distance, 'under 25 mi');
  assert.deepEqual((await within(25)).map((m) => m.person.name), ['Near']);
  await call('PATCH', `/connect/items/${ok.body.item.id}`, { token: me.token, body: { active: false } });
  assert.deepEqual((await call('GET', '/connect/matches', { token: me.token })).body, { needs_items: true });
  assert.equal((await call('DELETE', `/connect/items/${ok.body.item.id}`, { token: near.token })).status, 403);
  assert.equal((await call('DELETE', `/connect/items/${ok.body.item.id}`, { token: me.token })).status, 204);
});

test('reports are kept; every path wants a session', async () => {
  const iv = await member('Iv');
  const jo = await member('Jo');
  const r = await call('POST', '/connect/reports', { token: iv.token, body: { kind: 'person', id: jo.id, reason: 'spam', details: 'Selling things' } });
  assert.equal(r.status, 201);
  assert.deepEqual(svc.service.connect.reports.at(-1), { ...svc.service.connect.reports.at(-1), by: iv.id, kind: 'person', target: jo.id, reason: 'spam', details: 'Selling things' });
  assert.equal((await call('POST', '/connect/reports', { token: iv.token, body: { kind: 'person', id: jo.id, reason: 'meh' } })).status, 422);
  assert.equal((await call('GET', '/connect/me')).status, 401);
  assert.equal((await call('GET', '/connect/catalog')).status, 401);
  const counties = (await call('GET', '/connect/counties?state=nc', { token: iv.token })).body.counties;
  assert.equal(counties.length, 100);
  assert.deepEqual(counties.find((c) => c.fips === '37021'), { fips: '37021', name: 'Buncombe' });
});

test('the banner: a JPEG from the card owner, shown from the service to anyone not blocked', async () => {
  const kay = await member('Kay');
  const lu = await member('Lu');
  const jpeg = Buffer.concat([Buffer.from([0xff, 0xd8, 0xff, 0xe0]), Buffer.alloc(60, 1)]);
  const upload = (bytes, type) => {
    const form = new FormData();
    form.append('image', new Blob([bytes], { type }), 'banner.jpg');
    form.append('title', 'Cabin by the creek');
    return call('POST', '/connect/me/banner', { token: kay.token, form });
  };
  assert.equal((await upload(Buffer.from('<svg onload=alert(1)>'), 'image/jpeg')).status, 422);
  assert.equal((await upload(jpeg, 'image/jpeg')).status, 201);
  const card = (await call('GET', `/connect/people/${kay.id}`, { token: lu.token })).body.person;
  assert.ok(card.banner_url.startsWith(`${svc.url}/api/v1/connect/banners/${kay.id}?`));
  assert.equal(card.setup.title, 'Cabin by the creek');
  const path = card.banner_url.slice(`${svc.url}/api/v1`.length);
  const got = await call('GET', path, { token: lu.token });
  assert.deepEqual([got.status, got.type], [200, 'image/jpeg']);
  assert.deepEqual(got.body, jpeg);
  await call('POST', '/connect/blocks', { token: kay.token, body: { user_id: lu.id } });
  assert.equal((await call('GET', path, { token: lu.token })).status, 404);
  assert.equal((await call('DELETE', '/connect/me/banner', { token: kay.token })).status, 204);
  assert.equal((await call('GET', '/connect/me', { token: kay.token })).body.profile.banner_url, null);
});

test('joining a circle: a request the host approves, a suggestion the host turns into an invite', async () => {
  const host = await member('Hana', {}, { settled: true });
  const [m1, m2] = [await member('Ira', {}, { settled: true }), await member('Jun', {}, { settled: true })];
  for (const m of [m1, m2]) await connectPair(m, host);
  const id = (await call('POST', '/connect/circles', { token: host.token, body: { name: 'Seed swap', member_ids: [m1.id, m2.id] } })).body.conversation.id;
  const asker = await member('Kim', {}, { settled: true });
  // Not on the map until three are in: a stranger cannot find or ask it.
  assert.equal((await call('GET', `/connect/circles/${id}`, { token: asker.token })).status, 404);
  for (const m of [m1, m2]) await call('POST', `/connect/conversations/${id}/join`, { token: m.token });
  const ask = await call('POST', `/connect/circles/${id}/request`, { token: asker.token, body: { note: 'I save squash seed.' } });
  assert.equal(ask.status, 201);
  const seen = (await call('GET', `/connect/circles/${id}`, { token: asker.token })).body.circle;
  assert.equal(seen.my_status, 'requested');
  assert.equal(seen.members, undefined, "members stay private until you're in");
  // A member suggests someone they are connected with; only the host may approve.
  const friend = await member('Lee', {}, { settled: true });
  await connectPair(friend, m1);
  assert.deepEqual((await call('POST', `/connect/conversations/${id}/invite`, { token: m1.token, body: { user_ids: [friend.id] } })).body, { suggested: true });
  assert.equal((await call('POST', `/connect/circles/${id}/members/${asker.id}/approve`, { token: m1.token })).status, 403);
  const waiting = (await call('GET', `/connect/circles/${id}`, { token: host.token })).body.circle.waiting;
  assert.deepEqual(waiting.map((w) => [w.kind, w.person.id, w.note, w.suggested_by]),
    [['requested', asker.id, 'I save squash seed.', null], ['suggested', friend.id, null, 'Ira']]);
  const approved = await call('POST', `/connect/circles/${id}/members/${asker.id}/approve`, { token: host.token });
  assert.equal(approved.body.circle.member_count, 4);
  await call('POST', `/connect/circles/${id}/members/${friend.id}/approve`, { token: host.token });
  const chats = (await call('GET', '/connect/conversations', { token: friend.token })).body.conversations;
  assert.deepEqual(chats.filter((c) => c.kind === 'circle').map((c) => [c.name, c.my_status, c.open]), [['Seed swap', 'invited', false]]);
});

// A listed circle the host started with each member joined.
async function circleOf(host, members, name = 'Growers') {
  for (const m of members) await connectPair(m, host);
  const id = (await call('POST', '/connect/circles', { token: host.token, body: { name, member_ids: members.map((m) => m.id) } })).body.conversation.id;
  for (const m of members) assert.equal((await call('POST', `/connect/conversations/${id}/join`, { token: m.token })).status, 200);
  return id;
}
const block = async (by, other) => assert.equal((await call('POST', '/connect/blocks', { token: by.token, body: { user_id: other.id } })).status, 201);
function say(who, conv, words, photo) {
  const form = new FormData();
  form.append('body', words);
  if (photo) form.append('photos[]', new Blob([photo], { type: 'image/png' }), 'p.png');
  return call('POST', `/connect/conversations/${conv}/messages`, { token: who.token, form });
}
const PNG = Buffer.from('89504e470d0a1a0a0000000d4948445200000001000000010806000000', 'hex');
const apiPath = (address) => address.slice(`${svc.url}/api/v1`.length);

test('a block keeps a circle from the blocked person: no view, no ask, no suggestion, no approval', async () => {
  const host = await member('Noor', {}, { settled: true });
  const [m1, m2] = [await member('Oda', {}, { settled: true }), await member('Pia', {}, { settled: true })];
  const id = await circleOf(host, [m1, m2]);
  const out = await member('Quin', {}, { settled: true });
  const early = await member('Rex', {}, { settled: true });
  assert.equal((await call('POST', `/connect/circles/${id}/request`, { token: early.token, body: {} })).status, 201);
  await connectPair(out, m1);
  // Before the block the circle is open to them: the rule below is the block's.
  assert.equal((await call('GET', `/connect/circles/${id}`, { token: out.token })).status, 200);

  await block(host, out);
  await block(early, host);
  for (const who of [out, early]) {
    assert.equal((await call('GET', `/connect/circles/${id}`, { token: who.token })).status, 404);
    assert.ok(!(await call('GET', '/connect/circles', { token: who.token })).body.circles.some((c) => c.id === id));
    assert.equal((await call('POST', `/connect/circles/${id}/request`, { token: who.token, body: {} })).status, 404);
  }
  // A member's suggestion is taken but never reaches the host; Rex's earlier ask is gone.
  const suggested = await call('POST', `/connect/conversations/${id}/invite`, { token: m1.token, body: { user_ids: [out.id] } });
  assert.deepEqual([suggested.status, suggested.body], [200, { suggested: true }]);
  const view = (await call('GET', `/connect/circles/${id}`, { token: host.token })).body.circle;
  assert.deepEqual(view.waiting, []);
  for (const who of [out, early]) {
    assert.equal((await call('POST', `/connect/circles/${id}/members/${who.id}/approve`, { token: host.token })).status, 404);
  }
  // Blocks list names and avatars to unblock by, not cards.
  assert.deepEqual((await call('GET', '/connect/blocks', { token: host.token })).body.people, [{ id: out.id, name: 'Quin', avatar_key: 'owl' }]);
});

test('a block between two members of one circle hides their messages, photos and presence from each other', async () => {
  const host = await member('Sol', {}, { settled: true });
  const [ana, ben] = [await member('Ana', {}, { settled: true }), await member('Ben', {}, { settled: true })];
  const id = await circleOf(host, [ana, ben]);
  await block(ana, ben);
  assert.equal((await say(ana, id, 'Our address is 12 Birch Lane.')).status, 201);
  const fromBen = await say(ben, id, 'Photo of the creek.', PNG);
  assert.equal((await say(host, id, 'Welcome, both.')).status, 201);
  const read = async (who) => (await call('GET', `/connect/conversations/${id}`, { token: who.token })).body;
  const seenBy = async (who) => (await read(who)).messages.map((m) => m.body);
  assert.deepEqual(await seenBy(ana), ['Our address is 12 Birch Lane.', 'Welcome, both.']);
  assert.deepEqual(await seenBy(ben), ['Photo of the creek.', 'Welcome, both.']);
  assert.deepEqual(await seenBy(host), ['Our address is 12 Birch Lane.', 'Photo of the creek.', 'Welcome, both.']);
  assert.ok(!(await read(ana)).conversation.members.some((m) => m.id === ben.id));
  assert.ok(!(await read(ben)).conversation.members.some((m) => m.id === ana.id));
  const circle = (await call('GET', `/connect/circles/${id}`, { token: ben.token })).body.circle;
  assert.deepEqual([circle.member_count, circle.members.map((m) => m.id)], [2, [host.id, ben.id]]);
  const photo = apiPath(fromBen.body.message.photo_urls[0]);
  assert.equal((await call('GET', photo, { token: ana.token })).status, 404);
  assert.equal((await call('GET', photo, { token: host.token })).status, 200);
  // Ben's messages do not count as unread for Ana either.
  assert.equal((await say(ben, id, 'Anyone?')).status, 201);
  assert.equal((await call('GET', '/connect/me', { token: ana.token })).body.counts.unread, 0);
});

test('a circle shows its state and a distance band, never the host\'s county', async () => {
  const host = await member('Tam', { home_county_fips: '50001' }, { settled: true }); // Addison County, VT
  const [m1, m2] = [await member('Uma', {}, { settled: true }), await member('Val', {}, { settled: true })];
  for (const m of [m1, m2]) await connectPair(m, host);
  const id = (await call('POST', '/connect/circles', { token: host.token, body: { name: 'Sugarers', member_ids: [m1.id, m2.id] } })).body.conversation.id;
  const invited = (await call('GET', `/connect/circles/${id}`, { token: m1.token })).body.circle;
  assert.equal(invited.my_status, 'invited');
  assert.equal(invited.area_name, 'Vermont');
  assert.equal(invited.area, null);
  assert.equal(invited.distance, 'over 250 mi'); // from Buncombe County, NC
  assert.doesNotMatch(JSON.stringify(invited), /Addison|50001|County/);
  for (const m of [m1, m2]) await call('POST', `/connect/conversations/${id}/join`, { token: m.token });
  const listed = (await call('GET', `/connect/circles/${id}`, { token: m1.token })).body.circle;
  const addison = { lat: 44.0233, lng: -73.0909 };
  assert.ok(listed.point);
  assert.ok(Math.abs(listed.point.lat - addison.lat) > 0.05 || Math.abs(listed.point.lng - addison.lng) > 0.05,
    'the pin is the state\'s centre, not the county\'s');
});

test('a card with suggestions off is shown only to people its owner deals with', async () => {
  const shy = await member('Wyn', { suggest_me: false });
  const [stranger, friend, asked] = [await member('Xia'), await member('Yan'), await member('Zed')];
  await connectPair(shy, friend);
  const card = (who) => call('GET', `/connect/people/${shy.id}`, { token: who.token });
  assert.equal((await card(stranger)).status, 404);
  assert.equal((await call('POST', '/connect/requests', { token: stranger.token, body: { recipient_id: shy.id, note: NOTE } })).status, 404);
  assert.equal((await card(friend)).status, 200);
  assert.equal((await card(asked)).status, 404);
  // Reaching out shows the card to the person asked.
  assert.equal((await call('POST', '/connect/requests', { token: shy.token, body: { recipient_id: asked.id, note: NOTE } })).status, 201);
  assert.equal((await card(asked)).status, 200);
});

test('after "End connection" the direct chat and its photos are no longer served', async () => {
  const [ash, bea] = [await member('Ash'), await member('Bea')];
  const conv = await connectPair(ash, bea);
  const sent = await say(ash, conv, 'The well, finally.', PNG);
  const photo = apiPath(sent.body.message.photo_urls[0]);
  assert.equal((await call('GET', photo, { token: bea.token })).status, 200);
  assert.equal((await call('DELETE', `/connect/connections/${bea.id}`, { token: ash.token })).status, 204);
  for (const who of [ash, bea]) {
    assert.equal((await call('GET', `/connect/conversations/${conv}`, { token: who.token })).status, 404);
    assert.equal((await call('GET', photo, { token: who.token })).status, 404);
    assert.equal((await say(who, conv, 'hello?')).status, 404);
  }
});

test('display names with hidden or direction-changing characters are refused', async () => {
  const cal = await member('Cal');
  for (const name of ['Cal\u0000', 'Cal\u202eevil', 'C\u200bal', 'Cal\u2066x\u2069', 'Ca\ufeffl']) {
    const card = await call('PUT', '/connect/me', { token: cal.token, body: { profile: CARD, display_name: name } });
    assert.equal(card.status, 422, JSON.stringify(name));
    assert.ok(card.body.errors.display_name, JSON.stringify(name));
    const account = await call('PATCH', '/account', { token: cal.token, body: { display_name: name } });
    assert.equal(account.status, 422, JSON.stringify(name));
    const reg = await call('POST', '/registrations', { body: { name, email: `cal.${name.codePointAt(3)}@example.org`, password: 'correct horse' } });
    assert.deepEqual([reg.status, Object.keys(reg.body.errors)], [422, ['name']], JSON.stringify(name));
  }
  // Letters of any script and accents stay fine.
  assert.equal((await call('PATCH', '/account', { token: cal.token, body: { display_name: 'Zoë Łukasz 山田' } })).status, 200);
});

test('the county centres shipped with the service are those of the interface\'s atlas', async (t) => {
  const atlas = new URL('../../../app/ui/node_modules/us-atlas/', import.meta.url);
  const { existsSync, readFileSync } = await import('node:fs');
  if (!existsSync(atlas)) { t.skip('the interface\'s packages are not installed'); return; }
  const { countyCentres } = await import('../data/make-county-centres.mjs');
  const shipped = JSON.parse(readFileSync(new URL('../data/county-centres.json', import.meta.url), 'utf8'));
  assert.deepEqual(shipped, countyCentres(atlas), 'run node tools/local-service/data/make-county-centres.mjs');
  // A card saved with a county gets distance bands from them.
  const near = await member('Dee', { home_county_fips: '37089' });
  const other = await member('Eli', { home_county_fips: '37021' });
  assert.equal((await call('GET', `/connect/people/${near.id}`, { token: other.token })).body.person.distance, 'under 25 mi');
});
