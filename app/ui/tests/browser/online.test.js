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
// with its timers under the test's control (and its clock at start).
async function syncPage(start = Date.parse('2026-10-21T09:00:00.000Z')) {
  const ctx = await browser.newContext();
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.addInitScript(fakeBridgeScript(`{ library_status: () => ({ server: ${JSON.stringify(svc.url)} }) }`));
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
    // Under load the answer can reach the page well after the service saw the
    // request: wait for the page to have it whole, then for the page to take it.
    const answered = page.waitForEvent('requestfinished', (r) => r.method() === 'GET'
      && new URL(r.url()).pathname === '/api/v1/me/plan');
    await page.evaluate(([email, pw]) => window.m.account.signIn(email, pw), [who.email, PASSWORD]);
    await until(() => requestsSince(n, 'GET').some((r) => r.user === who.id), 'the pull after signing in');
    await answered;
    await sleep(100);
  };
  const local = () => page.evaluate(() => ({
    plan: localStorage.getItem('quorvel.plan'),
    journey: localStorage.getItem('quorvel.journey'),
    stamp: localStorage.getItem('quorvel.plan.updated_at'),
    owner: localStorage.getItem('quorvel.plan.owner'),
    kept: localStorage.getItem('quorvel.plan.kept'),
  }));
  const plan = async () => JSON.parse((await local()).plan);
  // As the Plan view does: the stored record with some answers changed.
  const edit = (change) => page.evaluate((c) => {
    const { store } = window.m;
    store.set('quorvel.plan', { v: 1, ...store.get('quorvel.plan', {}), ...(typeof c === 'string' ? { name: c } : c) });
  }, change);
  // Waits out the push delay and the PUT it makes.
  const pushed = async (n, count = 1) => {
    await page.clock.runFor(1500);
    await until(() => requestsSince(n, 'PUT').length >= count, 'the push');
    await sleep(150);
  };
  return { ctx, page, errors, signIn, local, plan, edit, pushed };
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
  await page.clock.runFor(1499);
  await sleep(200);
  assert.equal(requestsSince(n, 'PUT').length, 0);
  await page.clock.runFor(1);
  await until(() => requestsSince(n, 'PUT').length === 1, 'the push');
  await sleep(200);
  assert.deepEqual(requestsSince(n, 'PUT').map((r) => [r.user, r.status]), [[ada.id, 200]]);
  const copy = (await api('GET', '/me/plan', { token: ada.token })).body;
  assert.deepEqual(copy.answers, { plan: { v: 1, name: 'second' }, journey: null });
  assert.equal(copy.version, 1);
  // The service's stamp is kept, not the page's clock.
  assert.equal(JSON.parse((await local()).stamp), copy.updated_at);
  assert.equal((await local()).owner, JSON.stringify(String(ada.id)));
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('plan sync: a newer server copy replaces an unchanged one; no records on either side send nothing', async () => {
  const bo = await person('Bo');
  const seen = { plan: { v: 1, name: 'on this device' }, journey: null };
  await api('PUT', '/me/plan', { token: bo.token, body: { answers: seen, version: 0 } });
  await api('PUT', '/me/plan', { token: bo.token, body: { answers: { plan: { v: 1, name: 'from the cloud' }, journey: { state: 'TN' } }, version: 1 } });
  const { ctx, page, signIn, local } = await syncPage();
  await page.evaluate(([copy, owner]) => {
    localStorage.setItem('quorvel.plan', JSON.stringify(copy.plan));
    localStorage.setItem('quorvel.plan.base', JSON.stringify({ version: 1, ...copy }));
    localStorage.setItem('quorvel.plan.owner', JSON.stringify(owner));
    location.hash = '#/plan';
    window.m.sync.startPlanSync();
  }, [seen, String(bo.id)]);
  const n = svc.requests.length;
  await signIn(bo);
  await until(async () => (await page.evaluate(() => window.events.length)) === 2, 'the events');
  const after = await local();
  assert.deepEqual(JSON.parse(after.plan), { v: 1, name: 'from the cloud' });
  assert.deepEqual(JSON.parse(after.journey), { state: 'TN' });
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

test('plan sync: two devices of one account keep each other\'s changes and say where both changed one answer', async () => {
  const dee = await person('Dee');
  // Device A's clock runs centuries ahead: its stamps must not decide anything.
  const a = await syncPage(Date.parse('2999-01-01T00:00:00.000Z'));
  const b = await syncPage();
  for (const d of [a, b]) await d.page.evaluate(() => window.m.sync.startPlanSync());
  await a.signIn(dee);
  let n = svc.requests.length;
  await a.edit({ name: 'Dee', title: 'Ten acres', how: { savings: 100, monthly: 50 } });
  await a.pushed(n);
  await b.signIn(dee);
  assert.deepEqual(await b.plan(), await a.plan());

  // A saves first; B, still on the first version, changes the name and the
  // same savings figure.
  n = svc.requests.length;
  await a.edit({ title: 'Twelve acres', how: { savings: 300, monthly: 50 } });
  await a.pushed(n);
  n = svc.requests.length;
  await b.edit({ name: 'Dee Ross', how: { savings: 250, monthly: 50 } });
  await b.pushed(n, 2);
  assert.deepEqual(requestsSince(n, 'PUT').map((r) => r.status), [409, 200]);
  const merged = { v: 1, name: 'Dee Ross', title: 'Twelve acres', how: { savings: 250, monthly: 50 } };
  assert.deepEqual(await b.plan(), merged);
  const copy = (await api('GET', '/me/plan', { token: dee.token })).body;
  assert.deepEqual([copy.version, copy.answers.plan], [3, merged]);
  assert.ok(copy.updated_at < '2999', copy.updated_at);
  await b.page.waitForFunction(() => [...document.querySelectorAll('.toast-text')].some((e) => e.textContent.startsWith('Your plan was also changed')));
  assert.equal(await b.page.textContent('.toast-text'), 'Your plan was also changed on another device, and both changed How. '
    + "This device's answers were kept there; everything else from both was combined.");

  // A, back online, takes the merged copy though its own stamp is later.
  n = svc.requests.length;
  await a.page.evaluate(() => window.dispatchEvent(new Event('online')));
  await until(async () => (await a.plan()).name === 'Dee Ross', 'A taking the merge');
  await a.page.clock.runFor(5000);
  await sleep(150);
  assert.equal(requestsSince(n, 'PUT').length, 0);
  assert.deepEqual([...a.errors, ...b.errors], []);
  await a.ctx.close();
  await b.ctx.close();
});

test('plan sync: another account\'s plan is set aside on signing in, never shown or sent as theirs', async () => {
  const ann = await person('Ann');
  const ben = await person('Ben');
  const { ctx, page, errors, signIn, local, plan, edit, pushed } = await syncPage();
  await page.evaluate(() => { location.hash = '#/plan'; window.m.sync.startPlanSync(); });
  await signIn(ann);
  let n = svc.requests.length;
  await edit({ name: 'Ann', why: { statement: "Ann's private reasons" } });
  await pushed(n);

  // Signing out ends Ann's token on the service; her later edit stays here.
  const annToken = JSON.parse(await page.evaluate(() => localStorage.getItem('quorvel.session'))).token;
  n = svc.requests.length;
  await page.evaluate(() => window.m.session.signOut());
  await until(() => requestsSince(n, 'DELETE', '/api/v1/session').length === 1, 'the sign-out');
  assert.equal(requestsSince(n, 'DELETE', '/api/v1/session')[0].status, 204);
  assert.equal((await api('GET', '/account', { token: annToken })).status, 401);
  await edit({ title: 'Edited signed out' });

  // Ben signs in: Ann's plan leaves the page, he is asked, and what he saves is his alone.
  await page.evaluate(() => { window.events.length = 0; });
  await signIn(ben);
  await page.waitForSelector('.ps-kept');
  assert.equal(await page.textContent('.ps-kept .si-title'), 'A plan from another account is on this device.');
  assert.equal((await local()).plan, null);
  assert.ok((await page.evaluate(() => window.events)).includes('route:refresh'));
  n = svc.requests.length;
  await edit({ name: 'Ben' });
  await pushed(n);
  assert.deepEqual((await api('GET', '/me/plan', { token: ben.token })).body.answers, { plan: { v: 1, name: 'Ben' }, journey: null });
  await page.getByRole('button', { name: /Keep it on this device for them/ }).click();
  await page.clock.runFor(300);
  await sleep(100);
  assert.deepEqual(Object.keys(JSON.parse((await local()).kept)), [String(ann.id)]);

  // Ann again: Ben's plan goes aside, hers comes back with her signed-out
  // edit, which now reaches her copy; Ben's is removed on "Start fresh".
  await page.evaluate(() => window.m.session.signOut());
  n = svc.requests.length;
  await signIn(ann);
  await page.waitForSelector('.ps-kept');
  assert.deepEqual(await plan(), { v: 1, name: 'Ann', why: { statement: "Ann's private reasons" }, title: 'Edited signed out' });
  await until(() => requestsSince(n, 'PUT').length === 1, "Ann's push");
  await sleep(150);
  assert.equal((await api('GET', '/me/plan', { token: ann.token })).body.answers.plan.title, 'Edited signed out');
  await page.getByRole('button', { name: 'Start fresh' }).click();
  await page.clock.runFor(300);
  await sleep(100);
  assert.equal((await local()).kept, null);
  const puts = svc.requests.filter((r) => r.method === 'PUT' && r.path === '/api/v1/me/plan' && (r.user === ann.id || r.user === ben.id));
  // Whose copy was written, in turn: a slow machine may split one person's
  // edits into two saves, never give one person's plan to the other.
  const turns = puts.map((r) => r.user).filter((u, i, all) => i === 0 || all[i - 1] !== u);
  assert.deepEqual(turns, [ann.id, ben.id, ann.id]);
  assert.ok(!JSON.stringify((await api('GET', '/me/plan', { token: ben.token })).body).includes('Ann'));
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
    // The service's refusals read as the dialog's own sentences, each beside its field.
    const taken = await person('Taken');
    const refused = await fillSignIn(page, { name: '   ', email: taken.email, password: PASSWORD });
    await refused.locator('.si-field-error', { hasText: 'Enter your name.' }).waitFor();
    assert.deepEqual(await refused.locator('.si-field-error').allTextContents(), [
      'Enter your name.', 'This email already has an account. Sign in instead, or reset the password.', '']);
    assert.equal(await refused.locator('input[name=email]').getAttribute('aria-invalid'), 'true');
    assert.equal(await refused.locator('.si-error').textContent(), '');
    assert.doesNotMatch(await refused.textContent(), /is taken|can't be blank/);
    await screenshot(page, 'online-signup-refused');
    await fillSignIn(page, { name: ' Ada Brook ', email, password: PASSWORD });
    await toastText(page, 'Welcome, Ada Brook');
    await page.waitForSelector('.acct-name');
    assert.equal(await page.textContent('.acct-name'), 'Ada Brook');
    // A new account's display name is the name it shows.
    assert.equal(await page.inputValue('.acct-input'), 'Ada Brook');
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
