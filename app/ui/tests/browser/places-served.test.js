// Places and listings in the real program (`quorvel --serve`) against the
// local service: filters, saved places beyond the first page, a listing's
// owner and another account, and the note exchange between two members.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startLocalService } from '../../../../tools/local-service/server.mjs';
import { review } from '../../../../tools/local-service/areas/places.mjs';
import { NOT_BUILT, PROGRAM, distWeb, launch, screenshot, serveProgram, serveStatic, signInDialog, serviceClient } from './support.js';

let browser;
let svc;
let served;
let tmp;

const COMMUNITY = {
  slug: 'test-farm', name: 'Test Farm Village', place: 'Knox County, TN', city: null, state: 'TN', country: 'US',
  lat: 35.96, lng: -83.92, kind: 'agrihood', kind_label: 'Agrihood', status: 'selling', status_label: 'Selling',
  farm: 'Built around a test farm', summary: 'A community made up for this test.', homes: 40, opened: 2020,
  developer: null, dwellings: ['house'], price_note: null, website: 'javascript:alert(1)', source_url: null,
  source_name: null, verified_on: null, sells_land: true, rents_land: false, rents_homes: false, membership: false, short_stays: false,
};

let api;
let person;

// Live listings put in behind the HTTP side, oldest first.
function seedListings(owner, n, fields = {}) {
  const listings = svc.service.records('listings');
  const userId = owner.session.user.id;
  return Array.from({ length: n }, (_, i) => listings.add(userId, {
    kind: 'land', title: `Test land ${i + 1}`, price_usd: 10000 + i * 1000, offer: 'sale', listing_type: null, acres: 5,
    state: i % 2 ? 'TX' : 'TN', county_fips: null, place: 'Test place', lat: null, lng: null, photos: [], power: 'off_grid',
    water: null, road: null, zoning: null, dwelling_type: null, description: 'Seeded for a test.', website: null,
    status: 'active', created_at: new Date(Date.UTC(2026, 0, 1 + i)).toISOString(), ...fields,
  }));
}

before(async () => {
  if (NOT_BUILT) return;
  browser = await launch();
  svc = await startLocalService();
  ({ api, person } = serviceClient(svc));
  tmp = mkdtempSync(join(tmpdir(), 'qv-ui-places-'));
  served = await serveProgram(PROGRAM, ['--data-dir', mkdtempSync(join(tmp, 'data-'))], undefined, { QUORVEL_API: svc.url });
  svc.admitOrigin(served.url);
  svc.service.records('agrihoods').add(null, { ...COMMUNITY, id: 'ah-test-farm' });
});
after(async () => {
  await browser?.close();
  await served?.stop();
  await svc?.close();
  if (tmp) rmSync(tmp, { recursive: true, force: true });
});

async function openPage(route, session) {
  const ctx = await browser.newContext({ viewport: { width: 1380, height: 900 } });
  if (session) await ctx.addInitScript((s) => { if (!localStorage.getItem('quorvel.session')) localStorage.setItem('quorvel.session', s); }, JSON.stringify(session));
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('dialog', (d) => d.accept());
  const [address, token] = served.url.split('?');
  await page.goto(`${address}?${token}#${route}`);
  return { page, ctx, errors };
}

// Fills the listing form in order: a select takes an option's value, any other field the text.
async function fillListing(page, fields) {
  await page.waitForSelector('form.ls-form');
  for (const [name, value] of Object.entries(fields)) {
    const el = page.locator(`form.ls-form [name=${name}]`);
    if (await el.evaluate((e) => e.tagName === 'SELECT')) await el.selectOption(value);
    else await el.fill(value);
  }
}

const cardTitles = (page) => page.$$eval('.plc-list .plc-card .plc-title', (els) => els.map((e) => e.textContent));

test('places: the state filter, a price limit hiding communities, and a saved place from page two kept after a reload', { skip: NOT_BUILT }, async () => {
  const seller = await person('Seller');
  const seeded = seedListings(seller, 30);
  // The Plan page first: its styles are loaded for good, and must not shape this page.
  const { page, ctx, errors } = await openPage('/plan');
  try {
    await page.waitForSelector('.plan-page, .pl-welcome, .pl-hero', { timeout: 15000 });
    await page.goto(page.url().split('#')[0] + '#/places?state=TN');
    await page.waitForSelector('.plc-card');
    assert.ok(await page.$eval('.plc-bar', (e) => e.getBoundingClientRect().height) > 20);
    // The route's state: only Tennessee's places (the first service page's homes and the community).
    await page.waitForFunction(() => /places/.test(document.querySelector('.plc-count')?.textContent ?? ''));
    const tn = await cardTitles(page);
    assert.ok(tn.includes('Test Farm Village'));
    assert.ok(tn.length > 1 && tn.every((t) => t === 'Test Farm Village' || Number(t.split(' ').pop()) % 2 === 1), tn.join(', '));
    assert.equal(await page.inputValue('select[aria-label=State]'), 'TN');

    // A price limit hides every community and the homes above it.
    await page.fill('input[aria-label="Max price"]', '20000');
    await page.dispatchEvent('input[aria-label="Max price"]', 'change');
    await page.waitForFunction(() => location.hash.includes('max=20000'));
    await page.waitForFunction(() => ![...document.querySelectorAll('.plc-title')].some((e) => e.textContent === 'Test Farm Village'));
    const cheap = await cardTitles(page);
    assert.deepEqual(cheap.sort(), ['Test land 1', 'Test land 11', 'Test land 3', 'Test land 5', 'Test land 7', 'Test land 9']);

    // Everything, newest first: the oldest homes are on the service's second page.
    await page.goto(page.url().split('#')[0] + '#/places/homes');
    await page.waitForSelector('.plc-card');
    assert.equal((await cardTitles(page)).includes('Test land 1'), false);
    await page.getByRole('button', { name: 'Load more homes and land' }).click();
    await page.waitForSelector('.plc-card[data-key="l-' + seeded[0].id + '"]');
    await page.click(`.plc-card[data-key="l-${seeded[0].id}"] .plc-save`);
    assert.deepEqual(JSON.parse(await page.evaluate(() => localStorage.getItem('quorvel.places.saved'))), [`l-${seeded[0].id}`]);

    await page.reload();
    await page.waitForSelector('.plc-card');
    await page.getByRole('tab', { name: 'Saved' }).click();
    await page.waitForFunction(() => document.querySelectorAll('.plc-list .plc-card').length === 1);
    assert.deepEqual(await cardTitles(page), ['Test land 1']);
    assert.equal(await page.getAttribute('.plc-list .plc-save', 'aria-pressed'), 'true');
    await screenshot(page, 'places-saved');

    // The community's page: its facts, and no button for a website that is not http or https.
    await page.goto(page.url().split('#')[0] + '#/places/c/test-farm');
    await page.waitForSelector('.plc-community');
    assert.equal(await page.textContent('.plc-community .view-title'), 'Test Farm Village');
    assert.equal(await page.getByRole('button', { name: 'Visit their website' }).count(), 0);
    assert.equal(await page.title(), 'Test Farm Village, Knox County, TN · Places · Quorvel');
    assert.doesNotMatch(await page.textContent('.community-page'), /null|undefined/);
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
    const listings = svc.service.records('listings');
    for (const l of seeded) listings.remove(l.id, seller.session.user.id);
  }
});

test('listings: the owner lists and relists; another account is refused; a 19-character note sends nothing; the exchange completes', { skip: NOT_BUILT }, async () => {
  const ada = await person('Ada');
  const bo = await person('Bo');
  const owner = await openPage('/listings/new', ada.session);
  const other = await openPage('/places', bo.session);
  try {
    const { page } = owner;
    await fillListing(page, {
      title: 'Five acres by the creek', kind: 'cabin', offer: 'rent', price_usd: '700', state: 'TN', place: 'Grundy County',
      power: 'hybrid', water: 'Creek and a well', description: 'A cabin on five acres.\nGravel road.', website: 'http://example.org',
    });
    await page.getByRole('button', { name: 'Submit for review' }).click();
    await page.waitForFunction(() => document.querySelector('.ls-error')?.textContent.includes('https'));
    await page.fill('input[name=website]', 'https://example.org/cabin');
    await page.getByRole('button', { name: 'Submit for review' }).click();
    await page.waitForFunction(() => location.hash === '#/listings/mine');
    await page.waitForSelector('.ls-row[data-listing]');
    const [made] = svc.service.records('listings').list((l) => l.title === 'Five acres by the creek');
    assert.equal(made.power, 'hybrid');
    assert.equal(made.water, 'Creek and a well');
    assert.equal(made.website, 'https://example.org/cabin');
    assert.equal(made.status, 'pending');
    assert.match(await page.textContent('.ls-row[data-listing]'), /In review/);

    // Reviewed: the owner marks it rented and relists it.
    review(svc.service, 'listings', made.id);
    await page.reload();
    await page.getByRole('button', { name: 'Mark rented' }).click();
    await page.getByRole('button', { name: 'Relist' }).waitFor();
    assert.equal(made.status, 'rented');
    await page.getByRole('button', { name: 'Relist' }).click();
    await page.getByRole('button', { name: 'Mark rented' }).waitFor();
    assert.equal(made.status, 'active');

    // Another account may not change it (the service refuses), and sees the note box instead of the owner's tools.
    assert.equal((await api('PATCH', `/listings/${made.id}`, { token: bo.token, body: { status: 'rented' } })).status, 403);
    assert.equal((await api('DELETE', `/listings/${made.id}`, { token: bo.token })).status, 403);
    const b = other.page;
    await b.goto(b.url().split('#')[0] + `#/listings/${made.id}`);
    await b.waitForSelector('.ls-note textarea');
    assert.equal(await b.locator('text=This is your listing').count(), 0);
    assert.equal(await b.textContent('.plc-price'), '$700 / month');
    assert.equal(await b.getByRole('button', { name: 'Seller\'s website' }).count(), 1);

    const before = svc.requests.length;
    await b.fill('.ls-note textarea', `  ${'x'.repeat(19)}  `);
    await b.getByRole('button', { name: 'Send note' }).click();
    await b.waitForFunction(() => document.querySelector('.ls-note .ls-error')?.textContent === 'Write at least 20 characters so they know who you are.');
    assert.equal(svc.requests.slice(before).filter((r) => r.path.endsWith('/inquire')).length, 0);

    await b.fill('.ls-note textarea', 'We are a family of four hoping to rent near Tracy City.');
    assert.equal(await b.textContent('.ls-note small'), '55 / 800');
    await b.getByRole('button', { name: 'Send note' }).click();
    await b.waitForSelector('text=Note sent. Waiting for a reply.');

    // The owner accepts with a reply; the sender sees it.
    await page.reload();
    await page.waitForSelector('.ls-section textarea[aria-label=Reply]');
    await page.fill('textarea[aria-label=Reply]', 'Happy to show you the place on Saturday.');
    await page.getByRole('button', { name: 'Accept', exact: true }).click();
    await page.waitForSelector('text=Accepted. Carry on in your Quorvel messages.');
    await b.reload();
    await b.waitForSelector('text=They accepted your note');
    assert.match(await b.textContent('.ls-quote'), /Saturday/);
    assert.doesNotMatch(await b.textContent('.ls-page'), /null|undefined/);
    await screenshot(b, 'listing-accepted');

    // The owner deletes it after the question; its notes go with it, on the page too.
    assert.match(await page.textContent('.ls-section'), /We are a family of four/);
    await page.locator('.ls-row[data-listing]').getByRole('button', { name: 'Delete' }).click();
    await page.locator('[role=dialog][aria-label="Delete listing"]').getByRole('button', { name: 'Delete' }).click();
    await page.waitForSelector('text=List your property');
    await page.waitForSelector('text=No notes yet.');
    assert.doesNotMatch(await page.textContent('.ls-page'), /We are a family of four/);
    assert.equal(svc.service.records('listings').get(made.id), null);
    assert.equal(svc.service.records('inquiries').list((n) => n.subject_id === made.id).length, 0);
    assert.deepEqual([...owner.errors, ...other.errors], []);
  } finally {
    await owner.ctx.close();
    await other.ctx.close();
  }
});

const PNG = Buffer.from('89504e470d0a1a0a0000000d4948445200000001000000010806000000' + '1f15c4890000000d4944415478da63f8ffff3f0005fe02fea7d6a4ba0000000049454e44ae426082', 'hex');

test('listings: nothing listed yet; a listing going live says so; the owner edits it; Saved marks it sold; its page names the state', { skip: NOT_BUILT }, async () => {
  const ada = await person('Owner');
  const bo = await person('Saver');
  const owner = await openPage('/places/homes', ada.session);
  const saver = await openPage('/places', bo.session);
  try {
    const { page } = owner;
    // No listings and no filter: nothing to clear.
    await page.waitForSelector('.plc-list .empty-state');
    assert.equal(await page.textContent('.plc-list .empty-state h3'), 'Nothing listed yet');
    assert.equal(await page.getByRole('button', { name: 'Clear filters' }).count(), 0);

    // With review switched off, the listing is live and the thanks say so.
    svc.service.approve = true;
    await page.goto(page.url().split('#')[0] + '#/listings/new');
    await fillListing(page, {
      title: 'Hill pasture with a spring', price_usd: '48000', acres: '12', state: 'VT', place: 'Craftsbury, Orleans County',
      description: 'Open pasture, a spring-fed pond.',
    });
    await page.getByRole('button', { name: 'Submit for review' }).click();
    await page.waitForSelector('.toast-text >> text="Thanks! Your listing is live."');
    svc.service.approve = false;
    const [made] = svc.service.records('listings').list((l) => l.title === 'Hill pasture with a spring');
    assert.equal(made.status, 'active');

    // The price alone changes at once, from Your listings.
    await page.locator('.ls-row[data-listing]').getByRole('link', { name: 'Edit' }).click();
    await page.waitForSelector('form.ls-form input[name=price_usd]');
    assert.equal(await page.inputValue('input[name=title]'), 'Hill pasture with a spring');
    assert.equal(await page.inputValue('input[name=acres]'), '12');
    await page.fill('input[name=price_usd]', '45500');
    await page.getByRole('button', { name: 'Save changes' }).click();
    await page.waitForSelector('.toast-text >> text="Saved."');
    await page.waitForFunction((id) => location.hash === `#/listings/${id}`, made.id);
    await page.waitForSelector('.plc-price');
    assert.equal(await page.textContent('.plc-price'), '$45,500');
    assert.equal(made.status, 'active');
    // The listing page names the state and shows no internal number.
    assert.equal(await page.textContent('.ls-two .plc-place'), 'Craftsbury, Orleans County, Vermont');
    assert.equal(await page.locator('.ls-two .muted', { hasText: new RegExp(`^${made.id}\\b`) }).count(), 0);

    // From the listing page: new words and a picture go back to review.
    await page.getByRole('link', { name: 'Edit listing' }).click();
    await page.waitForSelector('form.ls-form input[name=title]');
    await page.fill('textarea[name=description]', 'Open pasture, a spring-fed pond and a sugarbush.');
    await page.setInputFiles('input[type=file][name=photos]', { name: 'pond.png', mimeType: 'image/png', buffer: PNG });
    await page.getByRole('button', { name: 'Save changes' }).click();
    await page.waitForSelector('.toast-text >> text="Saved. Your changes are in review."');
    assert.equal(made.status, 'pending');
    assert.equal(made.photos.length, 1);
    assert.match(made.description, /sugarbush/);
    await screenshot(page, 'listing-edited');

    // Reviewed, saved by another member, then sold: Saved marks it.
    review(svc.service, 'listings', made.id);
    await saver.page.evaluate((key) => localStorage.setItem('quorvel.places.saved', JSON.stringify([key])), `l-${made.id}`);
    assert.equal((await api('PATCH', `/listings/${made.id}`, { token: ada.token, body: { status: 'sold' } })).status, 200);
    await saver.page.goto(saver.page.url().split('#')[0] + '#/places/saved');
    await saver.page.waitForSelector('.plc-list .plc-card');
    assert.equal(await saver.page.textContent('.plc-list .plc-card .plc-closed-mark'), 'Sold');
    assert.deepEqual([...owner.errors, ...saver.errors], []);
  } finally {
    svc.service.approve = false;
    await owner.ctx.close();
    await saver.ctx.close();
  }
});

test('listing pictures load only from the service, with the session; an outside address shows the drawing', { skip: NOT_BUILT }, async () => {
  const cy = await person('Cy');
  const [seeded] = seedListings(cy, 1, {
    title: 'Pictured land',
    photos: [`${svc.url}/api/v1/listing-photos/test-key`, 'https://elsewhere.example/spy.png', '//elsewhere.example/b.png'],
  });
  const { page, ctx, errors } = await openPage(`/listings/${seeded.id}`, cy.session);
  const asked = [];
  page.on('request', (r) => { if (/elsewhere\.example|listing-photos/.test(r.url())) asked.push([r.url(), r.headers().authorization ?? null]); });
  await page.route('**/api/v1/listing-photos/**', (route) => route.fulfill({
    status: 200, contentType: 'image/png',
    body: Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64'),
  }));
  try {
    // The first load may have asked before the route was in place: leave the page
    // entirely, so nothing of that load is still asking, and load it again through the route.
    const url = page.url();
    await page.goto('about:blank');
    asked.length = 0;
    errors.length = 0; // the set-up script can't reach storage on the blank page
    await page.goto(url);
    await page.waitForSelector('.plc-art img[src^="blob:"]');
    await page.waitForFunction(() => document.querySelectorAll('.ls-thumbs img.figure').length === 2);
    assert.deepEqual(asked, [[`${svc.url}/api/v1/listing-photos/test-key`, `Bearer ${cy.token}`]]);
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
  }
});

test('looking for: signed out shows the members-only gate, then the post; a sixth state is not added', { skip: NOT_BUILT }, async () => {
  const ada = await person('Poster');
  const post = (await api('POST', '/wanted', { token: ada.token, body: { title: '5-20 acres with water', description: 'South slope', seeking: 'buy', timeline: 'year', kinds: ['land'], states: ['TN'], budget_max: 60000, min_acres: 5 } })).body;
  review(svc.service, 'wanted', post.id);
  const bo = await person('Reader');
  const { page, ctx, errors } = await openPage(`/listings/wanted/${post.id}`);
  try {
    await page.waitForSelector('.ls-gate');
    assert.match(await page.textContent('.ls-gate'), /Members only/);
    await page.locator('.ls-gate').getByRole('button', { name: 'Sign in' }).click();
    const dialog = await signInDialog(page);
    await dialog.locator('input[name=email]').fill(bo.email);
    await dialog.locator('input[name=password]').fill('correct horse battery');
    await dialog.locator('button[type=submit]').click();
    await page.waitForSelector('text=I might have what you\'re looking for');
    assert.equal(await page.textContent('.ls-page .view-title'), '5-20 acres with water');
    assert.equal(await page.textContent('.ls-page .lede'), 'TN · Land · up to $60,000 · 5+ acres');

    await page.goto(page.url().split('#')[0] + '#/listings/wanted/new');
    const add = page.locator('select[aria-label="Where (up to 5 states)"]');
    await add.waitFor();
    for (const st of ['TN', 'TN', 'KY', 'NC', 'VA', 'GA', 'AL']) await add.selectOption(st);
    const chips = await page.$$eval('.ls-form .chip', (els) => els.map((e) => e.textContent));
    assert.deepEqual(chips, ['Tennessee ×', 'Kentucky ×', 'North Carolina ×', 'Virginia ×', 'Georgia ×']);
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
  }
});

test('web edition: the preview shows sample places, each said to be a sample', { skip: NOT_BUILT }, async () => {
  const web = await serveStatic(distWeb(), { spa: true });
  const ctx = await browser.newContext({ viewport: { width: 1380, height: 900 } });
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  try {
    await page.goto(`${web.url}/#/places`);
    await page.waitForSelector('.plc-card');
    assert.equal(await page.textContent('.ls-sample'), 'Preview: these places are samples, not real listings or communities.');
    const kinds = await page.$$eval('.plc-card .plc-kicker > span:first-child', (els) => els.map((e) => e.textContent));
    assert.ok(kinds.length > 0 && kinds.every((k) => k.endsWith(' · Sample')), kinds.join(', '));
    await screenshot(page, 'places-web');
    await page.click('.plc-card[data-key^="l-"]');
    await page.waitForSelector('.ls-page .ls-sample');
    assert.match(await page.textContent('.ls-page'), /this is a sample listing/);
    assert.match(await page.textContent('.ls-page'), /Notes to sellers work on live listings\./);
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
    await web.close();
  }
});
