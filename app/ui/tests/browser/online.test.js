// The online client, the Account and Help pages and plan sync against the
// local service (tools/local-service), in Chromium: plan sync as source
// modules under a controlled clock, the rest in the real program
// (`quorvel --serve` pointed at the service) and in the web edition.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startLocalService } from '../../../../tools/local-service/server.mjs';
import { PROGRAM, UI_DIR, distWeb, fakeBridgeScript, launch, screenshot, serveProgram, serveStatic, signInDialog, serviceClient } from './support.js';

const noProgram = existsSync(PROGRAM) ? false : `no program at ${PROGRAM}`;
const PASSWORD = 'correct horse battery';

let browser;
let svc;
let sources;
let tmp;

before(async () => {
  browser = await launch();
  svc = await startLocalService();
  ({ api, person } = serviceClient(svc, PASSWORD));
  sources = await serveStatic(UI_DIR);
  svc.admitOrigin(sources.url);
  tmp = mkdtempSync(join(tmpdir(), 'qv-ui-online-'));
});
after(async () => {
  await browser?.close();
  await svc?.close();
  await sources?.close();
  if (tmp) rmSync(tmp, { recursive: true, force: true });
});

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function until(check, what, ms = 5000) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await check();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(25);
  }
}

let api;
let person;

const requestsSince = (n, method, path = '/api/v1/me/plan') =>
  svc.requests.slice(n).filter((r) => r.method === method && r.path === path);

// A page running the sync and the client as source modules, in desktop mode,
// with its timers under the test's control.
async function syncPage() {
  const ctx = await browser.newContext();
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.addInitScript(fakeBridgeScript(`{ library_status: () => ({ server: ${JSON.stringify(svc.url)} }) }`));
  const start = Date.parse('2026-10-21T09:00:00.000Z');
  await page.clock.install({ time: start });
  await page.goto(`${sources.url}/tests/browser/blank.html`);
  // From here on, page time moves only when the test says.
  await page.clock.pauseAt(start + 60_000);
  await page.evaluate(async () => {
    window.m = {
      store: (await import('/src/kit/store.js')).store,
      bus: (await import('/src/kit/bus.js')).bus,
      account: await import('/src/online/account.js'),
      session: await import('/src/online/session.js'),
      sync: await import('/src/plan/sync.js'),
    };
    window.events = [];
    window.m.bus.on('plan:synced', () => window.events.push('plan:synced'));
    window.m.bus.on('route:refresh', () => window.events.push('route:refresh'));
  });
  const signIn = async (who) => {
    const n = svc.requests.length;
    await page.evaluate(([email, pw]) => window.m.account.signIn(email, pw), [who.email, PASSWORD]);
    await until(() => requestsSince(n, 'GET').some((r) => r.user === who.id), 'the pull after signing in');
    await sleep(100); // the page takes the answer
  };
  const local = () => page.evaluate(() => ({
    plan: localStorage.getItem('quorvel.plan'),
    journey: localStorage.getItem('quorvel.journey'),
    stamp: localStorage.getItem('quorvel.plan.updated_at'),
    owner: localStorage.getItem('quorvel.plan.owner'),
  }));
  const edit = (name) => page.evaluate((n) => window.m.store.set('quorvel.plan', { v: 1, name: n }), name);
  return { ctx, page, errors, signIn, local, edit };
}

test('plan sync: two edits 1 s apart make one PUT 1.5 s after the second', async () => {
  const ada = await person('Ada');
  const { ctx, page, errors, signIn, local, edit } = await syncPage();
  await page.evaluate(() => window.m.sync.startPlanSync());
  await signIn(ada);
  const n = svc.requests.length;
  await edit('first');
  await page.clock.runFor(1000);
  await edit('second');
  const stamp = JSON.parse((await local()).stamp);
  await page.clock.runFor(1499);
  await sleep(200);
  assert.equal(requestsSince(n, 'PUT').length, 0);
  await page.clock.runFor(1);
  await until(() => requestsSince(n, 'PUT').length === 1, 'the push');
  await sleep(200);
  assert.deepEqual(requestsSince(n, 'PUT').map((r) => [r.user, r.status]), [[ada.id, 200]]);
  const copy = (await api('GET', '/me/plan', { token: ada.token })).body;
  assert.deepEqual(copy, { answers: { plan: { v: 1, name: 'second' }, journey: null }, updated_at: stamp });
  assert.equal((await local()).owner, JSON.stringify(String(ada.id)));
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('plan sync: a newer server copy replaces the local one; no records on either side send nothing', async () => {
  const bo = await person('Bo');
  await api('PUT', '/me/plan', {
    token: bo.token,
    body: { answers: { plan: { v: 1, name: 'from the cloud' }, journey: { state: 'TN' } }, updated_at: '2026-10-21T10:05:00.000Z' },
  });
  const { ctx, page, signIn, local } = await syncPage();
  await page.evaluate(() => {
    localStorage.setItem('quorvel.plan', JSON.stringify({ v: 1, name: 'on this device' }));
    localStorage.setItem('quorvel.plan.updated_at', JSON.stringify('2026-10-21T10:00:00.000Z'));
    location.hash = '#/plan';
    window.m.sync.startPlanSync();
  });
  const n = svc.requests.length;
  await signIn(bo);
  await until(async () => (await page.evaluate(() => window.events.length)) === 2, 'the events');
  const after = await local();
  assert.deepEqual(JSON.parse(after.plan), { v: 1, name: 'from the cloud' });
  assert.deepEqual(JSON.parse(after.journey), { state: 'TN' });
  assert.equal(JSON.parse(after.stamp), '2026-10-21T10:05:00.000Z');
  assert.deepEqual(await page.evaluate(() => window.events), ['plan:synced', 'route:refresh']);
  await page.clock.runFor(5000);
  await sleep(100);
  assert.equal(requestsSince(n, 'PUT').length, 0);
  await ctx.close();

  // A device with no plan, an account with no copy: a GET and nothing else.
  const cy = await person('Cy');
  const second = await syncPage();
  await second.page.evaluate(() => window.m.sync.startPlanSync());
  const m = svc.requests.length;
  await second.signIn(cy);
  await second.page.clock.runFor(5000);
  await sleep(150);
  assert.deepEqual(svc.requests.slice(m).filter((r) => r.path === '/api/v1/me/plan' && r.method !== 'OPTIONS').map((r) => r.method), ['GET']);
  // Hiding the window half a second after an edit pushes at once.
  await second.edit('hidden soon');
  await second.page.clock.runFor(500);
  await second.page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await until(() => requestsSince(m, 'PUT').length === 1, 'the push on hiding');
  await second.ctx.close();
});

test('plan sync: one account\'s plan is never sent to another', async () => {
  const ann = await person('Ann');
  const ben = await person('Ben');
  const { ctx, page, errors, signIn, local, edit } = await syncPage();
  await page.evaluate(() => window.m.sync.startPlanSync());
  await signIn(ann);
  const n = svc.requests.length;
  await edit("Ann's plan");
  await page.clock.runFor(1500);
  await until(() => requestsSince(n, 'PUT').length === 1, "Ann's push");
  const annStamp = (await local()).stamp;

  // Signed out, changes to Ann's plan are not stamped.
  await page.evaluate(() => window.m.session.signOut());
  await edit("Ann's plan, edited signed out");
  assert.equal((await local()).stamp, annStamp);

  await signIn(ben);
  await page.clock.runFor(5000);
  await page.evaluate(() => window.dispatchEvent(new Event('online')));
  await sleep(300);
  assert.deepEqual(svc.requests.slice(n).filter((r) => r.method === 'PUT' && r.user === ben.id), []);
  assert.equal((await api('GET', '/me/plan', { token: ben.token })).body.answers, null);
  assert.equal(JSON.parse((await local()).plan).name, "Ann's plan, edited signed out");

  // Ben's own copy, though older, replaces Ann's records on his sign-in; and
  // Ann's replaces his on hers, without his reaching her account.
  await api('PUT', '/me/plan', { token: ben.token, body: { answers: { plan: { v: 1, name: "Ben's plan" }, journey: null }, updated_at: '2020-01-01T00:00:00.000Z' } });
  const seeded = svc.requests.length - 1;
  await page.evaluate(() => window.m.session.signOut());
  await signIn(ben);
  assert.equal(JSON.parse((await local()).plan).name, "Ben's plan");
  assert.equal((await local()).owner, JSON.stringify(String(ben.id)));
  await page.evaluate(() => window.m.session.signOut());
  await signIn(ann);
  assert.equal(JSON.parse((await local()).plan).name, "Ann's plan");
  await page.clock.runFor(5000);
  await sleep(200);
  const puts = svc.requests.filter((r, i) => i >= n && i !== seeded && r.method === 'PUT');
  assert.deepEqual(puts.map((r) => r.user), [ann.id]);
  assert.deepEqual(errors, []);
  await ctx.close();
});

const toastText = (page, text) => page.waitForFunction(
  (t) => [...document.querySelectorAll('.toast-text')].some((e) => e.textContent === t), text);

async function fillSignIn(page, { name, email, password }) {
  const dialog = await signInDialog(page);
  if (name !== undefined) await dialog.locator('input[name=name]').fill(name);
  await dialog.locator('input[name=email]').fill(email);
  await dialog.locator('input[name=password]').fill(password);
  await dialog.locator('button[type=submit]').click();
  return dialog;
}

test('served: register, a wrong password, sign in, rename, and a 401 signs out', { skip: noProgram }, async () => {
  const data = mkdtempSync(join(tmp, 'data-'));
  const s = await serveProgram(PROGRAM, ['--data-dir', data], undefined, { QUORVEL_API: svc.url });
  svc.admitOrigin(s.url);
  const ctx = await browser.newContext({ viewport: { width: 1380, height: 880 } });
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  try {
    const [address, token] = s.url.split('?');
    await page.goto(`${address}?${token}#/account`);
    await page.waitForSelector('.account-page');
    assert.equal(await page.textContent('.account-page .view-title'), 'Your account.');
    assert.equal(await page.getAttribute('.account-btn', 'title'), 'Sign in for Ask Wren, Places and Connect');

    const email = `ada.${Date.now()}@example.org`;
    await page.click('.account-btn');
    await page.getByRole('button', { name: 'Create one' }).click();
    assert.equal(await page.textContent('.si-title'), 'Join Quorvel.');
    await fillSignIn(page, { name: ' Ada Brook ', email, password: PASSWORD });
    await toastText(page, 'Welcome, Ada Brook');
    await page.waitForSelector('.acct-name');
    assert.equal(await page.textContent('.acct-name'), 'Ada Brook');
    assert.equal(await page.textContent('.acct-email'), email);
    assert.match(await page.textContent('.acct-since'), /^Member since \w+ \d+, \d{4}$/);
    assert.equal(await page.getAttribute('.account-btn', 'title'), 'Ada Brook: your account');
    const stored = await page.evaluate(() => localStorage.getItem('quorvel.session'));
    assert.ok(!stored.includes(PASSWORD));

    await page.fill('.acct-input', 'Ada of the Hills');
    await page.click('.acct-avatar[title=fox]');
    await page.getByRole('button', { name: 'Save' }).click();
    await toastText(page, 'Saved');
    await page.waitForFunction(() => document.querySelector('.acct-name')?.textContent === 'Ada of the Hills');
    await page.waitForFunction(() => document.querySelector('.account-btn')?.title === 'Ada of the Hills: your account');
    assert.equal(await page.textContent('.account-btn .avatar'), '🦊');
    assert.doesNotMatch(await page.textContent('.account-page'), /null|undefined/);
    await screenshot(page, 'online-account');

    await page.getByRole('button', { name: 'Sign out' }).click();
    await page.waitForSelector('.acct-actions');
    await page.locator('.acct-actions').getByRole('button', { name: 'Sign in' }).click();
    const dialog = await fillSignIn(page, { email, password: 'not the password' });
    await page.waitForFunction(() => document.querySelector('.si-error')?.textContent === 'Email or password is incorrect.');
    assert.equal(await dialog.locator('button[type=submit]').textContent(), 'Sign in');
    assert.doesNotMatch(await dialog.textContent(), /null|undefined/);
    await screenshot(page, 'online-wrong-password');
    await dialog.locator('input[name=password]').fill(PASSWORD);
    const n = svc.requests.length;
    await dialog.locator('button[type=submit]').click();
    await toastText(page, 'Signed in as Ada of the Hills');
    await page.waitForSelector('.acct-name');
    // The top bar and the page each load the account.
    await until(() => requestsSince(n, 'GET', '/api/v1/account').filter((r) => r.status === 200).length >= 2, 'the account loads', 15000);
    await sleep(200);

    // The service ends the session: the next call signs out and says so. The
    // field is filled first: a background call after the revoke (plan sync)
    // may sign out before the test reaches it.
    await page.fill('.acct-input', 'Someone else');
    svc.service.sessions.revokeUser(svc.service.users.byEmail(email).id);
    await page.getByRole('button', { name: 'Save' }).click();
    await toastText(page, 'Please sign in again.');
    await page.waitForSelector('.acct-actions');
    await page.waitForFunction(() => document.querySelector('.account-btn')?.textContent === 'Sign in');
    assert.equal(await page.evaluate(() => localStorage.getItem('quorvel.session')), null);
    assert.equal(svc.service.users.byEmail(email).display_name, 'Ada of the Hills');
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
    await s.stop();
  }
});

test('served: the plan follows its owner to a second device', { skip: noProgram }, async () => {
  const eve = await person('Eve');
  const run = async (dataName, before) => {
    const s = await serveProgram(PROGRAM, ['--data-dir', mkdtempSync(join(tmp, dataName))], undefined, { QUORVEL_API: svc.url });
    svc.admitOrigin(s.url);
    const ctx = await browser.newContext({ viewport: { width: 1380, height: 880 } });
    const page = await ctx.newPage();
    const [address, token] = s.url.split('?');
    await page.goto(`${address}?${token}#/help`);
    await page.waitForSelector('.help-page');
    await before?.(page);
    const n = svc.requests.length;
    await page.click('.account-btn');
    await fillSignIn(page, { email: eve.email, password: PASSWORD });
    await toastText(page, 'Signed in as Eve');
    return { s, ctx, page, n };
  };
  const first = await run('data-1-', (page) => page.evaluate(() => {
    localStorage.setItem('quorvel.plan', JSON.stringify({ v: 1, name: 'Eve', title: 'Ten acres near Asheville' }));
  }));
  await until(() => requestsSince(first.n, 'PUT').length === 1, 'the first device pushing its plan');
  await first.ctx.close();
  await first.s.stop();

  const second = await run('data-2-');
  await second.page.waitForFunction(() => localStorage.getItem('quorvel.plan') !== null);
  assert.deepEqual(JSON.parse(await second.page.evaluate(() => localStorage.getItem('quorvel.plan'))),
    { v: 1, name: 'Eve', title: 'Ten acres near Asheville' });
  await sleep(300);
  assert.equal(requestsSince(second.n, 'PUT').length, 0);
  await second.ctx.close();
  await second.s.stop();
});

test('web edition: the preview signs in with samples; Help searches its glossary', async () => {
  const web = await serveStatic(distWeb(), { spa: true });
  const ctx = await browser.newContext({ viewport: { width: 1380, height: 880 } });
  const page = await ctx.newPage();
  const outside = [];
  page.on('request', (r) => { if (!r.url().startsWith(web.url)) outside.push(r.url()); });
  try {
    await page.goto(`${web.url}/#/help`);
    await page.waitForSelector('.help-page');
    assert.equal(await page.locator('.help-howto[open]').count(), 1);
    await page.fill('.help-search', 'score');
    assert.deepEqual(await page.locator('.help-terms dt').allTextContents(), ['Ondrel Score', 'Grade', 'Layer / overlay', 'County profile']);
    await page.fill('.help-search', 'zzz');
    assert.equal(await page.textContent('.help-none'), 'No term matches. Ask us to add it.');
    await screenshot(page, 'online-help');

    await page.click('.account-btn');
    const dialog = await fillSignIn(page, { email: 'jane.doe@example.org', password: 'abc' });
    assert.equal(await dialog.locator('.si-note').textContent(), 'Preview mode: any email and a 4+ character password will do.');
    await page.waitForFunction(() => document.querySelector('.si-error')?.textContent === 'Email or password is incorrect.');
    await dialog.locator('input[name=password]').fill('abcd');
    await dialog.locator('button[type=submit]').click();
    await toastText(page, 'Signed in as Jane Doe');
    await page.click('.account-btn');
    await page.waitForSelector('.acct-name');
    assert.equal(await page.textContent('.acct-name'), 'Jane Doe');
    assert.match(await page.textContent('.acct-sample'), /sample account/);
    await page.fill('.acct-input', '   ');
    await page.getByRole('button', { name: 'Save' }).click();
    await page.waitForFunction(() => document.querySelector('.acct-name')?.textContent === 'Member 1');
    assert.deepEqual(outside, []);
  } finally {
    await ctx.close();
    await web.close();
  }
});
