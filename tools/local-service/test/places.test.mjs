// Listings, posts, notes and reports over HTTP: ownership, review, limits
// and the form-data upload of listing pictures.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startLocalService } from '../server.mjs';
import { review } from '../areas/places.mjs';

const PNG = Buffer.from('89504e470d0a1a0a0000000d4948445200000001000000010806000000' + '1f15c4890000000d4944415478da63f8ffff3f0005fe02fea7d6a4ba0000000049454e44ae426082', 'hex');

async function withService(fn) {
  const svc = await startLocalService();
  try { await fn(svc); } finally { await svc.close(); }
}

async function call(svc, method, path, { token, body, form } = {}) {
  const headers = token ? { Authorization: `Bearer ${token}` } : {};
  let payload;
  if (form) payload = form;
  else if (body !== undefined) {
    headers['Content-Type'] = 'application/json';
    payload = JSON.stringify(body);
  }
  const res = await fetch(`${svc.url}/api/v1${path}`, { method, headers, body: payload });
  const text = await res.text();
  return { status: res.status, body: text && res.headers.get('content-type')?.startsWith('application/json') ? JSON.parse(text) : text, res };
}

let n = 0;
async function member(svc, name) {
  n += 1;
  const r = await call(svc, 'POST', '/registrations', { body: { name, email: `${name.toLowerCase()}${n}@example.org`, password: 'correct horse' } });
  assert.equal(r.status, 201);
  return r.body.token;
}

function listingForm(fields = {}) {
  const f = new FormData();
  const all = { title: '10 wooded acres with a spring', kind: 'land', offer: 'sale', price_usd: '42000', acres: '10',
    state: 'TN', place: 'Grundy County', power: 'off_grid', water: 'Spring', description: 'South slope, gravel road.', ...fields };
  for (const [k, v] of Object.entries(all)) if (v !== undefined) f.append(k, v);
  return f;
}

test('a listing with a picture: in review for its owner only, then live; only the owner changes or deletes it', () => withService(async (svc) => {
  const ada = await member(svc, 'Ada');
  const bo = await member(svc, 'Bo');
  const form = listingForm({ website: 'https://example.org/land' });
  form.append('photos', new Blob([PNG], { type: 'image/png' }), 'spring.png');
  const made = await call(svc, 'POST', '/listings', { token: ada, form });
  assert.equal(made.status, 201);
  const l = made.body;
  assert.equal(l.status, 'pending');
  assert.equal(l.power, 'off_grid');
  assert.equal(l.water, 'Spring');
  assert.equal(l.price_usd, 42000);
  assert.equal(l.mine, true);
  assert.equal(l.seller.name, 'Ada');
  assert.equal(l.photos.length, 1);
  // Its picture too: only the owner gets it while it is in review.
  const pic = await fetch(l.photos[0], { headers: { Authorization: `Bearer ${ada}` } });
  assert.equal(pic.headers.get('content-type'), 'image/png');
  assert.deepEqual(Buffer.from(await pic.arrayBuffer()), PNG);
  assert.equal((await fetch(l.photos[0])).status, 404);
  assert.equal((await fetch(l.photos[0], { headers: { Authorization: `Bearer ${bo}` } })).status, 404);

  // Nobody else sees it before review, and the owner cannot skip review.
  assert.equal((await call(svc, 'GET', `/listings/${l.id}`, { token: bo })).status, 404);
  assert.equal((await call(svc, 'GET', '/listings')).body.listings.length, 0);
  assert.equal((await call(svc, 'PATCH', `/listings/${l.id}`, { token: ada, body: { status: 'active' } })).status, 409);
  review(svc.service, 'listings', l.id);
  const seen = await call(svc, 'GET', `/listings/${l.id}`, { token: bo });
  assert.equal(seen.status, 200);
  assert.equal(seen.body.mine, false);
  assert.equal(seen.body.inquiry_count, undefined);
  assert.equal((await fetch(l.photos[0])).status, 200);

  assert.equal((await call(svc, 'PATCH', `/listings/${l.id}`, { token: bo, body: { status: 'sold' } })).status, 403);
  assert.equal((await call(svc, 'DELETE', `/listings/${l.id}`, { token: bo })).status, 403);
  assert.equal((await call(svc, 'PATCH', `/listings/${l.id}`, { body: { status: 'sold' } })).status, 401);
  const rented = await call(svc, 'PATCH', `/listings/${l.id}`, { token: ada, body: { status: 'rented' } });
  assert.equal(rented.body.status, 'rented');
  assert.equal((await call(svc, 'PATCH', `/listings/${l.id}`, { token: ada, body: { status: 'active' } })).body.status, 'active');
  assert.equal((await call(svc, 'DELETE', `/listings/${l.id}`, { token: ada })).status, 204);
  assert.equal((await call(svc, 'GET', `/listings/${l.id}`, { token: ada })).status, 404);
  assert.equal((await fetch(l.photos[0])).status, 404);
}));

test('a listing form is refused field by field; pictures are checked by their bytes', () => withService(async (svc) => {
  const ada = await member(svc, 'Ada');
  const cases = [
    [{ title: '' }, 'title'],
    [{ title: 'x'.repeat(121) }, 'title'],
    [{ state: '' }, 'state'],
    [{ kind: 'castle' }, 'kind'],
    [{ price_usd: '-5' }, 'price_usd'],
    [{ website: 'http://example.org' }, 'website'],
    [{ website: 'javascript:alert(1)' }, 'website'],
    [{ description: 'x'.repeat(4001) }, 'description'],
  ];
  for (const [fields, key] of cases) {
    const r = await call(svc, 'POST', '/listings', { token: ada, form: listingForm(fields) });
    assert.equal(r.status, 422, JSON.stringify(fields));
    assert.ok(r.body.errors[key], `${key} named for ${JSON.stringify(fields)}`);
  }
  const fake = listingForm();
  fake.append('photos', new Blob(['<html>not a picture</html>'], { type: 'image/png' }), 'x.png');
  assert.equal((await call(svc, 'POST', '/listings', { token: ada, form: fake })).body.errors.photos[0], 'must be PNG, JPEG or WebP pictures');
  assert.equal((await call(svc, 'POST', '/listings', { token: ada, body: { title: 'x' } })).status, 415);
  assert.equal((await call(svc, 'POST', '/listings', { form: listingForm() })).status, 401);
}));

test('notes: 20 characters at least, one per subject, none to oneself; only the receiver answers, once', () => withService(async (svc) => {
  const ada = await member(svc, 'Ada');
  const bo = await member(svc, 'Bo');
  const l = (await call(svc, 'POST', '/listings', { token: ada, form: listingForm() })).body;
  review(svc.service, 'listings', l.id);
  const path = `/listings/${l.id}/inquire`;
  assert.equal((await call(svc, 'POST', path, { token: bo, body: { note: `  ${'x'.repeat(19)}  ` } })).status, 422);
  assert.equal((await call(svc, 'POST', path, { token: bo, body: { note: 'Call me at 423-555-0142 about the land' } })).status, 422);
  assert.equal((await call(svc, 'POST', path, { token: ada, body: { note: 'x'.repeat(20) } })).status, 403);
  const sent = await call(svc, 'POST', path, { token: bo, body: { note: 'x'.repeat(20) } });
  assert.equal(sent.status, 201);
  assert.equal((await call(svc, 'POST', path, { token: bo, body: { note: 'y'.repeat(30) } })).status, 409);
  assert.deepEqual((await call(svc, 'GET', `/listings/${l.id}`, { token: bo })).body.my_inquiry, { status: 'pending', reply: null });

  const adaNotes = (await call(svc, 'GET', '/inquiries', { token: ada })).body;
  assert.equal(adaNotes.received.length, 1);
  assert.equal(adaNotes.received[0].member.name, 'Bo');
  assert.equal(adaNotes.received[0].subject_title, l.title);
  const boNotes = (await call(svc, 'GET', '/inquiries', { token: bo })).body;
  assert.equal(boNotes.sent[0].member.name, 'Ada');
  assert.equal(boNotes.sent[0].sent, true);

  const id = adaNotes.received[0].id;
  assert.equal((await call(svc, 'POST', `/inquiries/${id}/accept`, { token: bo, body: { reply: 'mine now' } })).status, 403);
  const ok = await call(svc, 'POST', `/inquiries/${id}/accept`, { token: ada, body: { reply: ' Come Saturday. ' } });
  assert.equal(ok.body.status, 'accepted');
  assert.equal(ok.body.reply, 'Come Saturday.');
  assert.equal((await call(svc, 'POST', `/inquiries/${id}/decline`, { token: ada })).status, 409);
  assert.equal((await call(svc, 'GET', '/listings/mine', { token: ada })).body.listings[0].inquiry_count, 1);
  assert.equal((await call(svc, 'POST', `/inquiries/${id}/report`, { token: ada, body: { reason: 'spam', details: 'x' } })).status, 201);
  assert.equal((await call(svc, 'POST', `/listings/${l.id}/report`, { token: bo, body: { reason: 'bogus' } })).status, 422);
}));

test('"looking for" posts: members only, at most five states, filters, closing by the owner', () => withService(async (svc) => {
  const ada = await member(svc, 'Ada');
  const bo = await member(svc, 'Bo');
  const body = { title: '5-20 acres with water', description: 'South slope', seeking: 'buy', timeline: 'year', kinds: ['land'], states: ['TN', 'KY'], place_note: null, budget_max: 60000, min_acres: 5 };
  assert.equal((await call(svc, 'POST', '/wanted', { body })).status, 401);
  assert.equal((await call(svc, 'GET', '/wanted')).status, 401);
  assert.ok((await call(svc, 'POST', '/wanted', { token: ada, body: { ...body, states: ['TN', 'KY', 'NC', 'VA', 'GA', 'AL'] } })).body.errors.states);
  const p = (await call(svc, 'POST', '/wanted', { token: ada, body })).body;
  assert.equal(p.status, 'pending');
  assert.equal(p.seeking_label, 'To buy');
  review(svc.service, 'wanted', p.id);
  const list = async (q) => (await call(svc, 'GET', `/wanted${q}`, { token: bo })).body.posts.map((x) => x.id);
  assert.deepEqual(await list('?state=TN'), [p.id]);
  assert.deepEqual(await list('?state=OR'), []);
  assert.deepEqual(await list('?seeking=rent'), []);
  assert.equal((await call(svc, 'PATCH', `/wanted/${p.id}`, { token: bo, body: { status: 'closed' } })).status, 403);
  assert.equal((await call(svc, 'PATCH', `/wanted/${p.id}`, { token: ada, body: { status: 'closed' } })).body.status, 'closed');
  assert.deepEqual(await list(''), []);
  assert.equal((await call(svc, 'GET', `/wanted/${p.id}`, { token: bo })).status, 404);
}));

test('an accepted note opens one direct chat that only the two members see and write in; a block opens none', () => withService(async (svc) => {
  const join = async (name) => {
    n += 1;
    const r = await call(svc, 'POST', '/registrations', { body: { name, email: `${name.toLowerCase()}${n}@example.org`, password: 'correct horse' } });
    return { token: r.body.token, id: r.body.user.id };
  };
  const [ada, bo, cy] = [await join('Ada'), await join('Bo'), await join('Cy')];
  const land = async () => {
    const l = (await call(svc, 'POST', '/listings', { token: ada.token, form: listingForm() })).body;
    review(svc.service, 'listings', l.id);
    return l.id;
  };
  const noteFrom = async (who, listing) => (await call(svc, 'POST', `/listings/${listing}/inquire`, { token: who.token, body: { note: 'We hope to settle nearby next spring.' } })).body.id;
  const say = (who, conv, words) => {
    const f = new FormData();
    f.append('body', words);
    return call(svc, 'POST', `/connect/conversations/${conv}/messages`, { token: who.token, form: f });
  };
  const chats = async (who) => (await call(svc, 'GET', '/connect/conversations', { token: who.token })).body.conversations;

  const first = await land();
  const declined = await call(svc, 'POST', `/inquiries/${await noteFrom(cy, first)}/decline`, { token: ada.token });
  assert.equal(declined.body.conversation_id, null);
  const ok = await call(svc, 'POST', `/inquiries/${await noteFrom(bo, first)}/accept`, { token: ada.token, body: { reply: 'Come Saturday.' } });
  const conv = ok.body.conversation_id;
  assert.ok(Number.isInteger(conv));
  assert.equal((await call(svc, 'GET', '/inquiries', { token: bo.token })).body.sent[0].conversation_id, conv);
  for (const [who, other] of [[ada, 'Bo'], [bo, 'Ada']]) {
    const list = await chats(who);
    assert.deepEqual(list.map((c) => [c.id, c.kind, c.name, c.open, c.last_message]), [[conv, 'direct', other, true, null]]);
  }
  assert.equal((await say(bo, conv, 'Saturday works, thank you.')).status, 201);
  assert.equal((await say(ada, conv, 'See you then.')).status, 201);
  const seen = (await call(svc, 'GET', `/connect/conversations/${conv}`, { token: bo.token })).body;
  assert.deepEqual(seen.messages.map((m) => [m.mine, m.body]), [[true, 'Saturday works, thank you.'], [false, 'See you then.']]);

  // Someone else: no chat listed, none readable, none writable.
  assert.deepEqual(await chats(cy), []);
  assert.equal((await call(svc, 'GET', `/connect/conversations/${conv}`, { token: cy.token })).status, 404);
  assert.equal((await say(cy, conv, 'Let me in.')).status, 404);

  // A second accepted note between the same two reuses their chat.
  const again = await call(svc, 'POST', `/inquiries/${await noteFrom(bo, await land())}/accept`, { token: ada.token, body: {} });
  assert.equal(again.body.conversation_id, conv);
  assert.equal((await chats(ada)).length, 1);

  // With a block either way, a note is taken from its sender but never
  // reaches the other side, so it is never answered and opens no chat.
  const third = await land();
  const before = await noteFrom(cy, third);
  for (const [by, other] of [[cy, ada], [ada, cy]]) {
    assert.equal((await call(svc, 'POST', '/connect/blocks', { token: by.token, body: { user_id: other.id } })).status, 201);
    const after = await noteFrom(cy, await land());
    assert.ok(Number.isInteger(after));
    const received = (await call(svc, 'GET', '/inquiries', { token: ada.token })).body.received.map((x) => x.id);
    assert.ok(!received.includes(before) && !received.includes(after));
    for (const id of [before, after]) {
      assert.equal((await call(svc, 'POST', `/inquiries/${id}/accept`, { token: ada.token, body: {} })).status, 404);
    }
    assert.equal((await call(svc, 'GET', '/inquiries', { token: cy.token })).body.sent.find((x) => x.id === after).status, 'pending');
    assert.equal((await call(svc, 'GET', `/listings/${third}`, { token: ada.token })).body.inquiry_count, 0);
    assert.equal((await call(svc, 'DELETE', `/connect/blocks/${other.id}`, { token: by.token })).status, 204);
  }
  assert.deepEqual(await chats(cy), []);
  assert.deepEqual((await chats(ada)).map((c) => c.id), [conv]);
}));

test('the owner edits a listing: words, price, acres and pictures; new words go back to review; nobody else may', () => withService(async (svc) => {
  const ada = await member(svc, 'Ada');
  const bo = await member(svc, 'Bo');
  const first = listingForm();
  first.append('photos', new Blob([PNG], { type: 'image/png' }), 'a.png');
  first.append('photos', new Blob([PNG], { type: 'image/png' }), 'b.png');
  const l = (await call(svc, 'POST', '/listings', { token: ada, form: first })).body;
  review(svc.service, 'listings', l.id);
  const edit = (fields, files = 0) => {
    const f = new FormData();
    for (const [k, v] of Object.entries({ title: l.title, description: l.description, price_usd: '42000', acres: '10', keep_photos: JSON.stringify(l.photos), ...fields })) f.append(k, v);
    for (let i = 0; i < files; i += 1) f.append('photos', new Blob([PNG], { type: 'image/png' }), `n${i}.png`);
    return f;
  };

  assert.equal((await call(svc, 'PUT', `/listings/${l.id}`, { token: bo, form: edit({ price_usd: '1' }) })).status, 403);
  assert.equal((await call(svc, 'PUT', `/listings/${l.id}`, { form: edit({ price_usd: '1' }) })).status, 401);
  assert.equal((await call(svc, 'PUT', '/listings/999', { token: ada, form: edit({}) })).status, 404);
  const bad = await call(svc, 'PUT', `/listings/${l.id}`, { token: ada, form: edit({ title: ' ', price_usd: '-3' }, 7) });
  assert.equal(bad.status, 422);
  assert.deepEqual(Object.keys(bad.body.errors).sort(), ['photos', 'price_usd', 'title']);

  // Price and acres alone keep it live; an address not among its pictures is ignored.
  const priced = await call(svc, 'PUT', `/listings/${l.id}`, { token: ada, form: edit({ price_usd: '39500', acres: '', keep_photos: JSON.stringify([l.photos[1], 'https://elsewhere.example/x.png']) }) });
  assert.equal(priced.status, 200);
  assert.equal(priced.body.status, 'active');
  assert.equal(priced.body.price_usd, 39500);
  assert.equal(priced.body.acres, null);
  assert.deepEqual(priced.body.photos, [l.photos[1]]);
  assert.equal((await fetch(l.photos[0])).status, 404);
  assert.equal((await call(svc, 'GET', `/listings/${l.id}`, { token: bo })).body.price_usd, 39500);

  // New words or a new picture wait for review again, hidden from others meanwhile.
  const reworded = await call(svc, 'PUT', `/listings/${l.id}`, { token: ada, form: edit({ title: 'Ten acres, spring and cabin site', keep_photos: JSON.stringify(priced.body.photos) }, 1) });
  assert.equal(reworded.body.status, 'pending');
  assert.equal(reworded.body.title, 'Ten acres, spring and cabin site');
  assert.equal(reworded.body.photos.length, 2);
  assert.equal(reworded.body.photos[0], l.photos[1]);
  assert.equal((await call(svc, 'GET', `/listings/${l.id}`, { token: bo })).status, 404);
  // The added picture is served to its owner, and storage follows the edit.
  const added = await fetch(reworded.body.photos[1], { headers: { authorization: `Bearer ${ada}` } });
  assert.equal(added.status, 200);
  const account = `account ${svc.service.records('listings').get(l.id).owner_id}`;
  const used = svc.service.storage.used(account);
  const trimmed = await call(svc, 'PUT', `/listings/${l.id}`, { token: ada, form: edit({ title: reworded.body.title, keep_photos: '[]' }) });
  assert.equal(trimmed.status, 200);
  assert.ok(svc.service.storage.used(account) < used);
}));
