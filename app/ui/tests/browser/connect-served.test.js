// Connect in the real program (`quorvel --serve`) against the local service,
// with two or three accounts, each in its own browser context.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startLocalService } from '../../../../tools/local-service/server.mjs';
import { distWeb, launch, NOT_BUILT, PROGRAM, screenshot, serveProgram, serveStatic, serviceClient } from './support.js';

const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64');
const NOTE = 'Hi! I saw we both love bees and want land near Asheville. Compare notes?';

let browser;
let svc;
let client;
let served;
let tmp;

before(async () => {
  if (NOT_BUILT) return;
  browser = await launch();
  svc = await startLocalService();
  client = serviceClient(svc);
  tmp = mkdtempSync(join(tmpdir(), 'qv-ui-connect-'));
  served = await serveProgram(PROGRAM, ['--data-dir', tmp], undefined, { QUORVEL_API: svc.url });
  svc.admitOrigin(served.url);
});
after(async () => {
  await browser?.close();
  await served?.stop();
  await svc?.close();
  if (tmp) rmSync(tmp, { recursive: true, force: true });
});

// A new account with a Connect card; settled accounts are past the new-account days.
async function person(name, { settled = false, card = {} } = {}) {
  const who = await client.person(name);
  if (settled) svc.service.users.get(who.id).member_since = '2026-01-02';
  const profile = {
    avatar_key: 'bee', stage: 'saving', about: `${name} keeps bees.`, home_country: 'US', home_region: 'appalachia',
    home_label: 'Asheville', home_county_fips: '37021', show_town: false, suggest_me: true, heading_to: [],
    interests: ['bees', 'solar', 'canning'], setup: null, ...card,
  };
  assert.equal((await client.api('PUT', '/connect/me', { token: who.token, body: { profile } })).status, 200);
  return who;
}

// A browser context signed in as the person, at the given page of the program.
async function open(who, hash) {
  const ctx = await browser.newContext({ viewport: { width: 1280, height: 860 } });
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const [address, token] = served.url.split('?');
  await page.goto(`${address}?${token}#/help`);
  await page.evaluate((s) => localStorage.setItem('quorvel.session', JSON.stringify(s)), who.session);
  await page.goto(`${address}?${token}#${hash}`);
  await page.reload();
  await page.waitForSelector('.connect-page .cx-tabs');
  return { ctx, page, errors };
}

const toastText = (page, text, timeout = 5000) => page.waitForFunction(
  (t) => [...document.querySelectorAll('.toast-text')].some((e) => e.textContent === t), text, { timeout });

test('a request, its yes opening a chat, a message with a photo arriving by polling, and a report', { skip: NOT_BUILT }, async () => {
  const ada = await person('Ada');
  const bo = await person('Bo');
  const a = await open(ada, `/connect/person/${bo.id}`);
  const b = await open(bo, '/connect/requests');
  try {
    await a.page.waitForSelector('.cx-person-name');
    assert.equal(await a.page.textContent('.cx-person-name'), 'Bo');
    await a.page.getByRole('button', { name: 'Connect' }).click();
    const dialog = a.page.locator('[role=dialog][aria-label="Reach out"]');
    await dialog.locator('textarea').fill('x'.repeat(39));
    assert.equal(await dialog.locator('.cx-counter').textContent(), '1 more characters');
    assert.equal(await dialog.getByRole('button', { name: 'Send request' }).isDisabled(), true);
    await dialog.locator('textarea').fill(`${NOTE} www.bees`);
    assert.equal(await dialog.locator('.cx-error').textContent(), "Links and web addresses can't go in a request.");
    await dialog.locator('textarea').fill(NOTE);
    await dialog.getByRole('button', { name: 'Send request' }).click();
    await toastText(a.page, "Request sent. You'll see it in Chats if they say yes.");
    await a.page.waitForSelector('button:has-text("Request sent")[disabled]');

    // Bo sees the note and says yes: the chat opens for him.
    await b.page.reload();
    await b.page.waitForSelector('.cx-request-card');
    assert.equal(await b.page.textContent('.cx-request-card .cx-quote'), NOTE);
    assert.equal(await b.page.textContent('.cx-tab.on'), 'Requests1');
    await b.page.getByRole('button', { name: 'Accept' }).click();
    await toastText(b.page, 'You and Ada are connected.');
    await b.page.waitForSelector('.cx-greeting');
    assert.equal(await b.page.textContent('.cx-greeting'), 'You and Ada are connected. Say hello, and share your setup if you like. 👋');

    // Ada writes from the chats tab, with a photo.
    await a.page.evaluate(() => { location.hash = '#/connect/chats'; });
    await a.page.waitForSelector('.cx-chat-row');
    assert.equal(await a.page.textContent('.cx-chat-row strong'), 'Bo');
    assert.equal(await a.page.textContent('.cx-chat-row .cx-last'), 'Say hello');
    await a.page.click('.cx-chat-row');
    await a.page.waitForSelector('.cx-composer');
    // Six photos chosen, the first four go.
    await a.page.setInputFiles('.cx-composer input[type=file]',
      [1, 2, 3, 4, 5, 6].map((n) => ({ name: `hive-${n}.png`, mimeType: 'image/png', buffer: PNG })));
    assert.deepEqual(await a.page.locator('.cx-tray-item').allTextContents(), ['📷 hive-1.png', '📷 hive-2.png', '📷 hive-3.png', '📷 hive-4.png']);
    await a.page.fill('.cx-composer textarea', 'The <b>hives</b> are in!');
    await a.page.keyboard.press('Enter');
    await a.page.waitForSelector('.cx-msg.mine .cx-msg-text');
    assert.equal(await a.page.textContent('.cx-msg.mine .cx-msg-text'), 'The <b>hives</b> are in!');
    assert.equal(await a.page.locator('.cx-greeting').count(), 0);
    assert.equal(await a.page.inputValue('.cx-composer textarea'), '');

    // Bo's open chat picks it up on its next poll; the picture comes from the service.
    await b.page.waitForSelector('.cx-msg:not(.mine) .cx-msg-text', { timeout: 12000 });
    assert.equal(await b.page.textContent('.cx-msg:not(.mine) .cx-msg-text'), 'The <b>hives</b> are in!');
    assert.equal(await b.page.locator('.cx-shared-setup').count(), 0);
    assert.equal(await b.page.locator('.cx-msg-text b').count(), 0, 'outside text is never markup');
    await b.page.waitForFunction(() => {
      const imgs = [...document.querySelectorAll('.cx-msg:not(.mine) .cx-photo img')];
      return imgs.length === 4 && imgs.every((img) => img.src.startsWith('blob:') && img.complete && img.naturalWidth === 1);
    });
    assert.equal(await b.page.locator('.cx-greeting').count(), 0);
    await screenshot(b.page, 'connect-chat');

    // Ada shares her simulator setup; Bo saves it among his layouts.
    await a.page.evaluate(() => localStorage.setItem('quorvel.sim.autosave', JSON.stringify({ v: 1, acres: 5, people: 3, items: [{ id: 'cabin-1' }, { id: 'solar_panel-2' }] })));
    await a.page.getByRole('button', { name: 'Share my setup' }).click();
    await a.page.locator('[role=dialog][aria-label="Share a setup"] .cx-setup-choice').click();
    await a.page.waitForFunction(() => document.querySelector('.cx-tray')?.textContent === '🏡 My current setup×');
    await a.page.click('.cx-composer button[type=submit]');
    await a.page.waitForSelector('.cx-msg.mine .cx-shared-setup');
    await b.page.waitForSelector('.cx-msg:not(.mine) .cx-shared-setup', { timeout: 12000 });
    assert.equal(await b.page.textContent('.cx-shared-setup span'), '5 acres · 3 people · 2 things placed · Cabin · Solar');
    await b.page.getByRole('button', { name: 'Save to my Simulator' }).click();
    await toastText(b.page, 'Saved to your Simulator as "From Ada: My current setup". Open it from Layouts.');
    const layouts = JSON.parse(await b.page.evaluate(() => localStorage.getItem('quorvel.sim.layouts')));
    const saved = layouts['From Ada: My current setup'];
    assert.deepEqual(saved.items, [{ id: 'cabin-1' }, { id: 'solar_panel-2' }]);
    assert.match(saved.cid, /^l-[0-9a-z]+-[0-9a-z]{6}$/);

    // Bo reports the message.
    await b.page.locator('.cx-msg:not(.mine)').first().getByRole('button', { name: 'Report' }).click();
    const report = b.page.locator('[role=dialog][aria-label="Report"]');
    await report.locator('input[value=spam]').check();
    await report.locator('textarea').fill('Testing the report');
    await report.getByRole('button', { name: 'Send report' }).click();
    await toastText(b.page, "Thanks. We'll take a look.");
    const sent = svc.service.connect.reports.at(-1);
    assert.deepEqual([sent.by, sent.kind, sent.reason, sent.details], [bo.id, 'message', 'spam', 'Testing the report']);
    assert.deepEqual([...a.errors, ...b.errors], []);
  } finally {
    await a.ctx.close();
    await b.ctx.close();
  }
});

test('a long chat: earlier messages on demand, and a poll that leaves a reader where they are', { skip: NOT_BUILT }, async () => {
  const ivy = await person('Ivy');
  const jon = await person('Jon');
  const r = await client.api('POST', '/connect/requests', { token: ivy.token, body: { recipient_id: jon.id, note: NOTE } });
  const conv = (await client.api('POST', `/connect/requests/${r.body.id}/respond`, { token: jon.token, body: { answer: 'accept' } })).body.conversation_id;
  const say = async (who, text) => {
    const form = new FormData();
    form.append('body', text);
    const res = await fetch(`${svc.url}/api/v1/connect/conversations/${conv}/messages`, { method: 'POST', headers: { Authorization: `Bearer ${who.token}` }, body: form });
    assert.equal(res.status, 201);
  };
  for (let i = 1; i <= 40; i += 1) await say(i % 2 ? ivy : jon, `Message ${i}`);
  const j = await open(jon, `/connect/chat/${conv}`);
  const chatsCount = () => j.page.locator('.cx-tab', { hasText: 'Chats' }).locator('.cx-count');
  try {
    await j.page.waitForSelector('.cx-msg');
    // Reading the chat clears its count on the Chats tab.
    await chatsCount().waitFor({ state: 'hidden' });
    assert.equal(await j.page.locator('.cx-msg').count(), 30);
    await j.page.getByRole('button', { name: 'Earlier messages' }).click();
    await j.page.waitForFunction(() => document.querySelectorAll('.cx-msg').length === 40);
    assert.equal(await j.page.locator('.cx-msg-text').first().textContent(), 'Message 1');
    assert.equal(await j.page.getByRole('button', { name: 'Earlier messages' }).isHidden(), true);
    // Reading from the top, a new message arrives without moving the view.
    await j.page.evaluate(() => { document.querySelector('.cx-scroll').scrollTop = 0; });
    const refreshed = j.page.waitForResponse((res) => res.request().method() === 'GET' && res.url().endsWith('/api/v1/connect/me'));
    await say(ivy, 'Message 41');
    await j.page.waitForFunction(() => document.querySelectorAll('.cx-msg').length === 41, null, { timeout: 12000 });
    assert.equal(await j.page.evaluate(() => document.querySelector('.cx-scroll').scrollTop), 0);
    assert.equal(await j.page.locator('.cx-msg-text').last().textContent(), 'Message 41');
    // Read as it arrives: the counts are asked for again and stay clear.
    await (await refreshed).finished();
    await j.page.evaluate(() => new Promise((done) => { requestAnimationFrame(() => done()); }));
    assert.equal(await chatsCount().isHidden(), true);
    assert.deepEqual(j.errors, []);
  } finally {
    await j.ctx.close();
  }
});

test('on a phone an open circle chat takes the screen: the intro and tabs step aside', { skip: NOT_BUILT }, async () => {
  const host = await person('Hana', { settled: true });
  const made = await client.api('POST', '/connect/circles', { token: host.token, body: { name: 'Bee circle', about: 'Bees near Asheville' } });
  assert.equal(made.status, 201, JSON.stringify(made.body));
  const conv = made.body.conversation.id;
  const ctx = await browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  try {
    const u = new URL(served.url);
    const base = `${u.origin}/mobile.html?token=${u.searchParams.get('token')}`;
    await page.goto(`${base}#/more`);
    await page.evaluate((sess) => localStorage.setItem('quorvel.session', JSON.stringify(sess)), host.session);
    await page.goto(`${base}#/connect/chat/${conv}`);
    await page.reload();
    await page.waitForSelector('.cx-chat .cx-composer');
    assert.equal(await page.locator('.cx-head').isHidden(), true);
    assert.equal(await page.locator('.cx-tabs').isHidden(), true);
    const chat = await page.locator('.cx-chat').boundingBox();
    const tabs = await page.locator('.m-tabs').boundingBox();
    assert.ok(chat.height > 600 && chat.y + chat.height <= tabs.y + 1, JSON.stringify([chat, tabs]));
    await screenshot(page, 'mobile-circle-chat');
    // Back on the chat list, the tabs return.
    await page.evaluate(() => { location.hash = '#/connect/chats'; });
    await page.waitForSelector('.cx-tabs:visible');
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
  }
});

test('a first card: region, county, interests and the preview, then suggestions', { skip: NOT_BUILT }, async () => {
  const neighbour = await person('Neighbour');
  const eli = await client.person('Eli New');
  // The avatar chosen on the account is the card's.
  assert.equal((await client.api('PATCH', '/account', { token: eli.token, body: { avatar_key: 'fox' } })).status, 200);
  const e = await open(eli, '/connect');
  try {
    await e.page.waitForSelector('.cx-welcome');
    assert.equal(await e.page.getAttribute('.cx-avatar-btn[aria-checked=true]', 'title'), 'fox');
    assert.equal(await e.page.textContent('.cx-welcome h2'), 'First, your card.');
    const save = e.page.getByRole('button', { name: 'Save my card and see people' });
    assert.equal(await save.isDisabled(), true);
    assert.equal(await e.page.textContent('.cx-save .cx-hint'), 'Pick the region you live in now.');
    await e.page.click('button[data-region=appalachia]');
    assert.equal(await e.page.textContent('.cx-save .cx-hint'), 'Pick at least three interests.');
    await e.page.selectOption('select[name=county-state]', 'NC');
    await e.page.waitForSelector('select[name=county] option[value="37021"]', { state: 'attached' });
    await e.page.selectOption('select[name=county]', '37021');
    for (const key of ['bees', 'solar']) await e.page.click(`button[data-interest=${key}]`);
    assert.equal(await save.isDisabled(), true);
    await e.page.click('button[data-interest=gardening]');
    await e.page.fill('textarea[name=about]', 'Bees <i>and</i> beans.');
    assert.equal(await e.page.textContent('.cx-preview .cx-about'), 'Bees <i>and</i> beans.');
    await save.click();
    await toastText(e.page, 'Your card is saved.');
    const card = `.cx-grid .cx-card[data-person="${neighbour.id}"]`;
    await e.page.waitForSelector(card);
    assert.equal(await e.page.textContent(`${card} .cx-kind`), '📍 Near you now');
    // Shared interests come first and are marked.
    assert.deepEqual(await e.page.locator(`${card} .cx-chip.shared`).allTextContents(), ['🐝 Bees', '☀️ Solar power']);
    const saved = svc.service.connect.profiles.get(eli.session.user.id);
    assert.deepEqual([saved.home_region, saved.home_county, saved.interest_keys], ['appalachia', '37021', ['bees', 'solar', 'gardening']]);
    assert.equal(svc.service.users.get(eli.id).avatar_key, 'fox');
    // Changed on the account later, the avatar is the one the card editor starts from and keeps.
    assert.equal((await client.api('PATCH', '/account', { token: eli.token, body: { avatar_key: 'owl' } })).status, 200);
    await e.page.goto(e.page.url().split('#')[0] + '#/connect/profile');
    await e.page.waitForSelector('.cx-avatar-btn[aria-checked=true][title=owl]');
    await e.page.getByRole('button', { name: 'Save my card' }).click();
    await toastText(e.page, 'Your card is saved.');
    assert.equal(svc.service.users.get(eli.id).avatar_key, 'owl');
    assert.deepEqual(e.errors, []);
  } finally {
    await e.ctx.close();
  }
});

test('a block hides the card both ways; the safety tab can undo it', { skip: NOT_BUILT }, async () => {
  const cy = await person('Cy');
  const di = await person('Di');
  const c = await open(cy, '/connect/people');
  try {
    await c.page.waitForSelector(`.cx-card[data-person="${di.id}"]`);
    await c.page.click(`.cx-card[data-person="${di.id}"] button:has-text("View card")`);
    await c.page.waitForSelector('.cx-person-name');
    await c.page.locator('.cx-safety-actions').getByRole('button', { name: 'Block' }).click();
    await c.page.locator('[role=dialog][aria-label="Confirm"]').getByRole('button', { name: 'Block' }).click();
    await toastText(c.page, 'Di is blocked.');
    await c.page.waitForSelector('.cx-filters');
    await c.page.waitForFunction(() => !document.querySelector('.cx-list .cx-loading'));
    assert.equal(await c.page.locator(`.cx-card[data-person="${di.id}"]`).count(), 0);

    const d = await open(di, `/connect/person/${cy.id}`);
    await d.page.waitForSelector('.cx-error-box');
    assert.equal(await d.page.textContent('.cx-error-box'), "That card isn't available.");
    await d.ctx.close();

    await c.page.evaluate(() => { location.hash = '#/connect/safety'; });
    await c.page.waitForSelector('.cx-blocked .cx-sent-row');
    assert.equal(await c.page.textContent('.cx-blocked .cx-sent-row span:not(.cx-avatar)'), 'Di');
    await c.page.getByRole('button', { name: 'Unblock' }).click();
    await toastText(c.page, 'Di is unblocked.');
    await c.page.waitForSelector('text=Nobody. Good.');
    assert.deepEqual(c.errors, []);
  } finally {
    await c.ctx.close();
  }
});

test('a circle of twelve: picks stop at the capacity and the service refuses a thirteenth', { skip: NOT_BUILT }, async () => {
  const host = await person('Hosta', { settled: true });
  const friends = [];
  for (let i = 0; i < 13; i += 1) {
    const f = await person(`Pal${i}`, { settled: true });
    const r = await client.api('POST', '/connect/requests', { token: f.token, body: { recipient_id: host.id, note: NOTE } });
    await client.api('POST', `/connect/requests/${r.body.id}/respond`, { token: host.token, body: { answer: 'accept' } });
    friends.push(f);
  }
  const h = await open(host, '/connect/circles');
  try {
    await h.page.getByRole('button', { name: 'Start a circle' }).first().click();
    const dialog = h.page.locator('[role=dialog][aria-label="New circle"]');
    await dialog.locator('input[name=circle-name]').fill('French Broad growers');
    for (const f of friends.slice(0, 12)) await dialog.locator(`button[data-person="${f.id}"]`).click();
    await toastText(h.page, 'A circle holds up to 12 people.');
    assert.equal(await dialog.locator('.cx-counter').textContent(), '11 picked');
    await dialog.getByRole('button', { name: 'Start circle' }).click();
    await toastText(h.page, 'Circle started.');
    await h.page.waitForSelector('.cx-circle-page');
    assert.equal(await h.page.textContent('.cx-circle-page .cx-person-name'), 'French Broad growers');
    assert.equal(await h.page.textContent('.cx-circle-page .cx-pill'), 'You host');
    const id = Number(h.page.url().split('/').pop());

    // Two of the invited join, from their chats tab: three people put it on the map.
    for (const f of friends.slice(0, 2)) assert.equal((await client.api('POST', `/connect/conversations/${id}/join`, { token: f.token })).status, 200);
    const refused = await client.api('POST', `/connect/conversations/${id}/invite`, { token: host.token, body: { user_ids: [friends[12].id] } });
    assert.equal(refused.status, 422);
    assert.equal(refused.body.error, 'A circle holds up to 12 people.');

    // A thirteenth person asking to join is refused by the service, and the page says so.
    const late = await person('Late', { settled: true });
    const l = await open(late, `/connect/circle/${id}`);
    await l.page.waitForSelector('.cx-circle-actions');
    assert.equal(await l.page.textContent('.cx-circle-actions'), 'This circle is full');
    assert.equal((await client.api('POST', `/connect/circles/${id}/request`, { token: late.token, body: {} })).body.error, 'This circle is full.');
    await l.ctx.close();

    await h.page.evaluate(() => { location.hash = '#/connect/circles'; });
    await h.page.waitForSelector('.cx-map .cx-pin');
    assert.equal(await h.page.getAttribute('.cx-map', 'aria-label'), 'Map of 1 circles across the United States');
    assert.equal(await h.page.textContent('.cx-map .cx-pin title'), 'French Broad growers · 3 of 12 people');
    await screenshot(h.page, 'connect-circles');
    assert.deepEqual(h.errors, []);
  } finally {
    await h.ctx.close();
  }
});

test('offers and needs: an offer added through its modal finds a neighbour who needs it', { skip: NOT_BUILT }, async () => {
  const fay = await person('Fay');
  const gus = await person('Gus', { card: { home_county_fips: '37089' } });
  await client.api('POST', '/connect/items', { token: gus.token, body: { side: 'need', item_key: 'tractor', terms: ['rent', 'barter'] } });
  const f = await open(fay, '/connect/market');
  try {
    await f.page.waitForSelector('.cx-col[data-side=offer]');
    assert.equal(await f.page.textContent('.cx-matches .cx-empty'), 'Add an offer or a need above and matches will show up here.');
    await f.page.locator('.cx-col[data-side=offer]').getByRole('button', { name: 'Add' }).click();
    const dialog = f.page.locator('[role=dialog][aria-label="Add an offer"]');
    await dialog.locator('input[type=search]').fill('tract');
    await dialog.getByRole('button', { name: '🚜 Tractor' }).click();
    await dialog.getByLabel('Rent it out').check();
    await dialog.locator('textarea[name=note]').fill('Call me at 828-555-1234');
    await dialog.getByRole('button', { name: 'Add to my offers' }).click();
    assert.equal(await dialog.locator('.cx-error').textContent(), 'Leave out links, emails and phone numbers. People reach you through Quorvel.');
    await dialog.locator('textarea[name=note]').fill('Small one, good for 5 acres');
    await dialog.getByRole('button', { name: 'Add to my offers' }).click();
    await toastText(f.page, 'Added to your card.');
    await f.page.waitForSelector('.cx-col[data-side=offer] .cx-item');
    assert.equal(await f.page.textContent('.cx-col[data-side=offer] .cx-terms'), 'rent');
    await f.page.waitForFunction(() => [...document.querySelectorAll('.cx-matches h3')].some((e) => e.textContent === 'You can help · 1'));
    assert.equal(await f.page.textContent('.cx-match .cx-name'), 'Gus');
    assert.equal(await f.page.textContent('.cx-match .cx-kind'), '📍 under 25 mi');
    assert.match(await f.page.textContent('.cx-match .cx-pairs'), /Looking for tractor · rent/);
    await f.page.selectOption('.cx-matches select, .cx-section select[aria-label=Distance]', '25');
    assert.equal(await f.page.evaluate(() => localStorage.getItem('quorvel.connect.radius')), '25');
    assert.deepEqual(f.errors, []);
  } finally {
    await f.ctx.close();
  }
});

test('web edition: Connect says it needs the desktop program and calls nothing', { skip: NOT_BUILT }, async () => {
  const web = await serveStatic(distWeb(), { spa: true });
  const ctx = await browser.newContext();
  const page = await ctx.newPage();
  const outside = [];
  page.on('request', (r) => { if (!r.url().startsWith(web.url)) outside.push(r.url()); });
  try {
    await page.goto(`${web.url}/#/connect/chats`);
    await page.waitForSelector('.connect-page .cx-panel');
    assert.match(await page.textContent('.connect-page .cx-panel'), /works in the desktop program/);
    assert.equal(await page.locator('.cx-tabs').count(), 0);
    assert.deepEqual(outside, []);
  } finally {
    await ctx.close();
    await web.close();
  }
});

test('in a shared circle a block hides the two from each other, and the circle shows its state, not its host\'s county', { skip: NOT_BUILT }, async () => {
  const host = await person('Rowan', { settled: true, card: { home_county_fips: '50001' } }); // Addison County, VT
  const [ana, ben] = [await person('Ana', { settled: true }), await person('Ben', { settled: true })];
  for (const m of [ana, ben]) {
    const r = await client.api('POST', '/connect/requests', { token: m.token, body: { recipient_id: host.id, note: NOTE } });
    await client.api('POST', `/connect/requests/${r.body.id}/respond`, { token: host.token, body: { answer: 'accept' } });
  }
  const id = (await client.api('POST', '/connect/circles', { token: host.token, body: { name: 'Sugarbush', member_ids: [ana.id, ben.id] } })).body.conversation.id;
  for (const m of [ana, ben]) await client.api('POST', `/connect/conversations/${id}/join`, { token: m.token });
  assert.equal((await client.api('POST', '/connect/blocks', { token: ana.token, body: { user_id: ben.id } })).status, 201);
  const say = async (who, words) => {
    const form = new FormData();
    form.append('body', words);
    const res = await fetch(`${svc.url}/api/v1/connect/conversations/${id}/messages`, { method: 'POST', headers: { Authorization: `Bearer ${who.token}` }, body: form });
    assert.equal(res.status, 201);
  };
  await say(ana, 'Our address is 12 Birch Lane.');
  await say(host, 'Welcome, both.');
  const b = await open(ben, `/connect/chat/${id}`);
  try {
    await b.page.waitForSelector('.cx-msg-text');
    assert.deepEqual(await b.page.locator('.cx-msg-text').allTextContents(), ['Welcome, both.']);
    const strip = await b.page.textContent('.cx-strip');
    assert.ok(strip.includes('Rowan') && !strip.includes('Ana'), strip);
    await b.page.evaluate((c) => { location.hash = `#/connect/circle/${c}`; }, id);
    const where = b.page.locator('.cx-circle-page .cx-hint', { hasText: 'of 12 people' });
    await where.waitFor();
    assert.equal(await where.textContent(), '2 of 12 people · Vermont · over 250 mi');
    assert.doesNotMatch(await b.page.textContent('.cx-circle-page'), /Addison|County|Ana/);
    await screenshot(b.page, 'connect-circle-blocked');
    assert.deepEqual(b.errors, []);
  } finally {
    await b.ctx.close();
  }
});
