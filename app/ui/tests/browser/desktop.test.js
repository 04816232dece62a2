// Desktop-mode behaviour of the built interface with a scripted bridge: the
// answers the native side can give, including the ones a real pack cannot
// easily produce (failures, other years, updates).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fakeBridgeScript, screenshot, webEdition } from './support.js';

const web = webEdition();

async function open(handlers, path = '/#/library', { clock = false, init = '' } = {}) {
  const ctx = await web.browser.newContext({ viewport: { width: 1380, height: 880 } });
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  if (clock) await page.clock.install();
  if (init) await page.addInitScript(init);
  await page.addInitScript(fakeBridgeScript(handlers));
  await page.goto(web.server.url + path);
  await page.waitForSelector('.rail');
  return { ctx, page, errors };
}

const pill = (page, text) => page.waitForFunction((t) => document.querySelector('.pack-pill')?.textContent === t, text);

test('desktop: the pack pill for each library status', async () => {
  const cases = [
    [`{ library_status: () => ({ packs: [{ year: 2026, pack_id: 'us-2026', installed: false }], active_year: null, free: true, scope: [] }) }`,
      'Free 2026 data', "Population, income, poverty, unemployment, rainfall and the 2020 vote are each county's own; other figures come with a data pack.", 'dot-sun'],
    [`{ library_status: () => ({ packs: [{ year: 2026, pack_id: 'us-2026', installed: true }], active_year: 2026, free: false, scope: 'all' }) }`,
      '2026 pack', null, 'dot-leaf'],
    [`{ library_status: () => ({ packs: [{ year: 2026, pack_id: 'us-2026', installed: false }], active_year: null, free: false, scope: [] }) }`,
      'No pack installed', null, 'dot-sun'],
    [`{ library_status: () => ({ packs: [{ year: 2026, pack_id: 'us-2026', installed: true }], active_year: 2027, free: false, scope: 'all' }) }`,
      'No pack installed', null, 'dot-sun'],
    [`{ library_status: () => { throw 'boom'; } }`, 'Offline', null, 'dot-plain'],
  ];
  for (const [handlers, label, title, dot] of cases) {
    const { ctx, page } = await open(handlers, '/#/plan');
    await pill(page, label);
    assert.equal(await page.getAttribute('.pack-pill', 'title'), title, label);
    assert.equal(await page.locator(`.pack-pill .${dot}`).count(), 1, label);
    if (label === 'Free 2026 data') {
      await page.click('.pack-pill');
      await page.waitForFunction(() => location.hash === '#/library');
    }
    await ctx.close();
  }
});

const LIBRARY = `{
  library_status: (a, w) => w.lib,
  open_pack: (a, w) => {
    if (a.year === 2025) throw 'The pack isn\\'t downloaded yet';
    w.lib = { ...w.lib, active_year: a.year, free: false };
    return { year: a.year, counts: { states: 51, counties: 3144, cities: 19495 } };
  },
  'plugin:dialog|open': (a, w) => w.picked,
  import_pack_file: (a, w) => {
    if (a.packPath.endsWith('.txt')) throw 'not a Quorvel data pack';
    w.lib = { ...w.lib, active_year: 2027, free: false };
    return { year: 2027, counts: { states: 51, counties: 3144, cities: 1200 } };
  },
}`;
const SETUP = (picked) => `window.lib = { packs: [{ year: 2025, pack_id: 'us-2025', installed: false }, { year: 2026, pack_id: 'us-2026', installed: true }], active_year: 2026, free: false, scope: 'all' };
  window.picked = ${JSON.stringify(picked)};`;

async function openLibrary(picked) {
  const r = await open(LIBRARY, '/#/library', { init: SETUP(picked) });
  await r.page.waitForSelector('.pack-card');
  await pill(r.page, '2026 pack');
  return r;
}

test('desktop: Library lists 2026 active first, opens packs and reports failures', async () => {
  const { ctx, page, errors } = await openLibrary(null);
  const cards = await page.locator('.pack-card').evaluateAll((cs) => cs.map((c) => [c.dataset.year, c.querySelector('.pack-status').textContent, c.querySelector('button').textContent]));
  assert.deepEqual(cards, [['2026', 'Activeus-2026', 'Open'], ['2025', 'Not installedus-2025', 'Install']]);
  assert.equal(await page.getByRole('button', { name: 'Install from file…' }).isDisabled(), false);
  await screenshot(page, 'desktop-library');

  await page.locator('.pack-card[data-year="2026"] button').click();
  await page.waitForSelector('.toast-ok');
  assert.equal(await page.textContent('.toast-ok .toast-text'), '2026 pack open: 3,144 counties, 19,495 cities');

  await page.locator('.pack-card[data-year="2025"] button').click();
  await page.waitForSelector('.toast-error');
  assert.match(await page.textContent('.toast-error .toast-text'), /^The 2025 pack isn't on this device.*Install from file… button above\.$/);
  assert.equal(await page.locator('.pack-card[data-year="2025"] button').isDisabled(), false);
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('desktop: installing a picked pack file, a cancelled dialog and a bad file', async () => {
  const { ctx, page } = await openLibrary(null);
  await page.getByRole('button', { name: 'Install from file…' }).click();
  await page.waitForTimeout(300);
  assert.equal(await page.locator('.toast').count(), 0);
  const calls = await page.evaluate(() => window.__calls.filter((c) => c[0] === 'plugin:dialog|open'));
  assert.deepEqual(calls, [['plugin:dialog|open', { options: { multiple: false, directory: false, filters: [{ name: 'Quorvel data pack', extensions: ['qvpack'] }] } }]]);
  assert.equal(await page.evaluate(() => window.__calls.some((c) => c[0] === 'import_pack_file')), false);

  await page.evaluate(() => { window.picked = '/home/me/Downloads/us-2027.qvpack'; });
  await page.getByRole('button', { name: 'Install from file…' }).click();
  await page.waitForSelector('.toast-ok');
  assert.equal(await page.textContent('.toast-ok .toast-text'), '2027 pack installed: 3,144 counties, 1,200 cities');
  assert.deepEqual(await page.evaluate(() => window.__calls.find((c) => c[0] === 'import_pack_file')),
    ['import_pack_file', { packPath: '/home/me/Downloads/us-2027.qvpack' }]);
  // The pill follows the "library" event: 2027 is not among the listed packs.
  await pill(page, 'No pack installed');

  await page.evaluate(() => { window.picked = '/home/me/notes.txt'; });
  await page.getByRole('button', { name: 'Install from file…' }).click();
  await page.waitForSelector('.toast-error');
  assert.equal(await page.textContent('.toast-error .toast-text'), 'not a Quorvel data pack');
  await ctx.close();
});

test('desktop: a failed first status replaces the pack list with its text', async () => {
  const { ctx, page } = await open(`{ library_status: () => { throw 'status broke'; } }`);
  await page.waitForSelector('.lib-error');
  assert.equal(await page.textContent('.pack-list'), 'status broke');
  await ctx.close();
});

const UPDATER = `{
  library_status: () => ({ packs: [], active_year: null, free: true, scope: [] }),
  'plugin:updater|check': (a, w) => { w.checks = (w.checks || 0) + 1; w.firstCheckAt ??= Date.now(); return w.update === undefined ? { version: '0.2.0', body: 'Faster map' } : w.update; },
  'plugin:updater|download_and_install': (a, w) => new Promise((ok, fail) => { w.finishDownload = ok; w.failDownload = fail; }),
  'plugin:process|restart': (a, w) => { w.restarted = true; return null; },
}`;

test('desktop: the update card, its progress without a length, and one card at a time', async () => {
  const { ctx, page } = await open(UPDATER, '/#/plan', { clock: true, init: 'window.loadedAt = Date.now();' });
  // The first check waits 8 s from start-up, whatever the page's own load took on a busy machine.
  await page.clock.fastForward(8500);
  await page.waitForSelector('.upd');
  assert.ok(await page.evaluate(() => window.firstCheckAt - window.loadedAt) >= 8000);
  assert.equal(await page.textContent('.upd strong'), 'A new version of Quorvel is ready');
  assert.equal(await page.textContent('.upd-line'), 'Version 0.2.0: Faster map');
  assert.equal(await page.getAttribute('.upd', 'role'), 'status');
  await screenshot(page, 'desktop-update-card');

  // The six-hourly check finds the same update while the card shows: no second card, no new check.
  await page.clock.fastForward(21600000);
  assert.equal(await page.locator('.upd').count(), 1);
  assert.equal(await page.evaluate(() => window.checks), 1);

  await page.getByRole('button', { name: 'Restart to update' }).click();
  await page.waitForFunction(() => typeof window.finishDownload === 'function');
  assert.equal(await page.getByRole('button', { name: 'Later' }).isDisabled(), true);
  await page.evaluate(() => {
    window.__emit('updater:progress', { event: 'Started', data: {} });
    window.__emit('updater:progress', { event: 'Progress', data: { chunkLength: 500 } });
  });
  assert.equal(await page.textContent('.upd .btn-primary'), 'Downloading…');
  await page.evaluate(() => window.__emit('updater:progress', { event: 'Finished', data: {} }));
  assert.equal(await page.textContent('.upd .btn-primary'), 'Installing…');
  await page.evaluate(() => window.finishDownload(null));
  await page.waitForFunction(() => window.restarted === true);
  await ctx.close();
});

test('desktop: download progress in percent, a failure and Try again, and Later', async () => {
  const { ctx, page } = await open(UPDATER, '/#/plan', { clock: true });
  await page.clock.fastForward(8500);
  await page.waitForSelector('.upd');
  await page.getByRole('button', { name: 'Restart to update' }).click();
  await page.waitForFunction(() => typeof window.finishDownload === 'function');
  await page.evaluate(() => {
    window.__emit('updater:progress', { event: 'Started', data: { contentLength: 3000 } });
    window.__emit('updater:progress', { event: 'Progress', data: { chunkLength: 1000 } });
  });
  assert.equal(await page.textContent('.upd .btn-primary'), 'Downloading 33%');
  const reason = 'signature check failed: ' + 'x'.repeat(200);
  await page.evaluate((r) => window.failDownload(r), reason);
  await page.waitForSelector('text=Try again');
  const line = await page.textContent('.upd-line');
  assert.ok(line.startsWith(`The update didn't finish (${reason.slice(0, 120)}).`), line);
  assert.equal(await page.getByRole('button', { name: 'Later' }).isDisabled(), false);
  await page.getByRole('button', { name: 'Later' }).click();
  assert.equal(await page.locator('.upd').count(), 0);
  // The next periodic check may show it again.
  await page.clock.fastForward(21600000);
  await page.waitForSelector('.upd');
  await ctx.close();
});

test('desktop: a failing or empty update check stays silent', async () => {
  for (const update of ['null', `(() => { throw 'updater unavailable'; })()`]) {
    const handlers = UPDATER.replace(`w.update === undefined ? { version: '0.2.0', body: 'Faster map' } : w.update`, update);
    const { ctx, page, errors } = await open(handlers, '/#/plan', { clock: true });
    await page.clock.fastForward(9000);
    await page.waitForFunction(() => window.__calls.some((c) => c[0] === 'plugin:updater|check'));
    assert.equal(await page.locator('.upd').count(), 0);
    assert.equal(await page.locator('.toast').count(), 0);
    assert.deepEqual(errors, []);
    await ctx.close();
  }
});

test('desktop: a build without an update feed is checked once, quietly', async () => {
  const handlers = UPDATER.replace(`w.update === undefined ? { version: '0.2.0', body: 'Faster map' } : w.update`,
    `({ configured: false, message: 'no updates configured' })`);
  const { ctx, page, errors } = await open(handlers, '/#/plan', { clock: true });
  await page.clock.fastForward(9000);
  await page.waitForFunction(() => window.checks === 1);
  await page.clock.fastForward(3 * 21600000);
  assert.equal(await page.evaluate(() => window.checks), 1);
  assert.equal(await page.locator('.upd, .toast').count(), 0);
  assert.deepEqual(errors, []);
  await ctx.close();
});
