// The phone page against the real program: `quorvel --serve` over the free
// pack, a 390 × 844 touch screen, real touch gestures through the DevTools
// protocol.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { guideFileName } from '../../src/guides/model.js';
import { FREE_PACK, NOT_BUILT, PROGRAM, distWeb, launch, screenshot, serveProgram, serveStatic } from './support.js';

const skip = NOT_BUILT;

let tmp;
let browser;
let served;

before(async () => {
  if (skip) return;
  tmp = mkdtempSync(join(tmpdir(), 'qv-mobile-'));
  // export_path proposes the Documents folder: the test's own, not the user's.
  const home = join(tmp, 'home');
  mkdirSync(join(tmp, 'config'), { recursive: true });
  mkdirSync(home, { recursive: true });
  writeFileSync(join(tmp, 'config', 'user-dirs.dirs'), 'XDG_DOCUMENTS_DIR="$HOME/Docs"\n');
  served = await serveProgram(PROGRAM, ['--data-dir', join(tmp, 'data'), '--free-pack', FREE_PACK], undefined,
    { HOME: home, XDG_CONFIG_HOME: join(tmp, 'config') });
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await served?.stop();
  if (tmp) rmSync(tmp, { recursive: true, force: true });
});

// The phone page at a fragment, noting every native command and its answer.
async function phonePage(hash) {
  const ctx = await browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
  const page = await ctx.newPage();
  const errors = [];
  const commands = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('response', async (r) => {
    const m = /\/__ipc\/(.+)$/.exec(new URL(r.url()).pathname);
    if (!m) return;
    const req = r.request();
    const entry = { name: decodeURIComponent(m[1]), args: req.postData() ? JSON.parse(req.postData()) : null, status: r.status() };
    commands.push(entry);
    try { entry.answer = await r.json(); } catch { entry.answer = null; }
  });
  const u = new URL(served.url);
  await page.goto(`${u.origin}/mobile.html?token=${u.searchParams.get('token')}${hash}`);
  await page.waitForSelector('.m-tabs');
  const cdp = await ctx.newCDPSession(page);
  return { ctx, page, errors, commands, cdp };
}

// One finger from (x, y) down by dy pixels in the given steps over ms
// milliseconds. The touches carry their own times, so a busy page thread
// cannot turn a flick into a slow drag.
async function drag(page, cdp, x, y, dy, { steps = 8, ms = 300 } = {}) {
  const t0 = Date.now() / 1000;
  const at = (i) => t0 + (ms / 1000) * (i / steps);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }], timestamp: at(0) });
  for (let i = 1; i <= steps; i++) {
    if (ms >= 200) await page.waitForTimeout(ms / steps);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y: y + (dy * i) / steps }], timestamp: at(i) });
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [], timestamp: at(steps) });
}

const visiblePages = (page) => page.$$eval('.m-page', (els) => els.filter((e) => !e.hidden).map((e) => e.dataset.view));

test('the tab bar switches views; the map page is kept between visits; pages slide by tab order', { skip }, async () => {
  const { ctx, page, errors } = await phonePage('#/plan');
  assert.equal(await page.evaluate(() => document.documentElement.classList.contains('m')), true);
  assert.deepEqual(await page.$$eval('.m-tabs .m-tab', (els) => els.map((e) => e.textContent)), ['Plan', 'Map', 'Explore', 'Connect', 'More']);
  assert.equal(await page.getAttribute('.m-tabs', 'aria-label'), 'Sections');
  assert.equal(await page.textContent('.m-title'), 'Plan');
  assert.equal(await page.isVisible('.m-back'), false);

  await page.tap('.m-tab[data-tab="map"]');
  await page.waitForSelector('.m-page[data-view="OndrelMap"] .map-stage.ready', { timeout: 30000 });
  assert.equal(await page.textContent('.m-title'), 'Ondrel Map');
  assert.equal(await page.evaluate(() => document.documentElement.classList.contains('m-full')), true);
  assert.equal(await page.getAttribute('.m-tab[data-tab="map"]', 'class'), 'm-tab on');
  await page.$eval('.m-page[data-view="OndrelMap"]', (el) => { el.dataset.mark = 'first'; });
  await screenshot(page, 'mobile-map');

  await page.tap('.m-tab[data-tab="plan"]');
  await page.waitForSelector('.m-page[data-view="Plan"]:not([hidden])');
  assert.deepEqual(await visiblePages(page), ['Plan']);
  assert.equal(await page.$eval('.m-page[data-view="Plan"]', (el) => el.className), 'm-page in-left');
  assert.equal(await page.evaluate(() => document.documentElement.classList.contains('m-full')), false);

  // Back on the map: the same page, not a new one.
  await page.tap('.m-tab[data-tab="map"]');
  await page.waitForSelector('.m-page[data-view="Plan"]', { state: 'detached' });
  assert.deepEqual(await visiblePages(page), ['OndrelMap']);
  assert.equal(await page.locator('.m-page[data-view="OndrelMap"]').count(), 1);
  assert.equal(await page.getAttribute('.m-page[data-view="OndrelMap"]', 'data-mark'), 'first');
  assert.equal(await page.$eval('.m-page[data-view="OndrelMap"]', (el) => el.className), 'm-page in-right');
  // A refresh (here from the country picker) builds the map page anew.
  await page.selectOption('.m-page[data-view="OndrelMap"] .country-select', 'world');
  await page.waitForSelector('.m-page[data-view="OndrelMap"]:not([data-mark])');
  assert.equal(await page.locator('.m-page[data-view="OndrelMap"]').count(), 1);
  await page.selectOption('.m-page[data-view="OndrelMap"] .country-select', 'us');
  await page.waitForSelector('.m-page[data-view="OndrelMap"] .map-stage.ready', { timeout: 30000 });

  // Explore to Connect slides in from the right, Connect to Plan from the left.
  await page.tap('.m-tab[data-tab="explore"]');
  await page.waitForSelector('.m-page[data-view="Explore"]:not([hidden]) .stable-wrap');
  const scrolled = await page.$eval('.m-page[data-view="Explore"]', (el) => { el.scrollTop = 300; return el.scrollTop; });
  assert.ok(scrolled > 0);
  await page.tap('.m-tab[data-tab="connect"]');
  await page.waitForSelector('.m-page[data-view="Connect"]');
  assert.equal(await page.$eval('.m-page[data-view="Connect"]', (el) => el.className), 'm-page in-right');
  assert.equal(await page.textContent('.m-title'), 'Connect');
  await page.tap('.m-tab[data-tab="plan"]');
  await page.waitForSelector('.m-page[data-view="Plan"]');
  assert.equal(await page.$eval('.m-page[data-view="Plan"]', (el) => el.className), 'm-page in-left');
  // Plan and Connect are not kept; Map and Explore are, Explore at its scroll position.
  assert.deepEqual(await page.$$eval('.m-page', (els) => els.map((e) => e.dataset.view).sort()), ['Explore', 'OndrelMap', 'Plan']);
  await page.tap('.m-tab[data-tab="explore"]');
  await page.waitForSelector('.m-page[data-view="Plan"]', { state: 'detached' });
  assert.equal(await page.$eval('.m-page[data-view="Explore"]', (el) => el.scrollTop), scrolled);
  await page.tap('.m-tab[data-tab="plan"]');

  // A page below a tab: Back shows and returns.
  await page.tap('.m-tab[data-tab="more"]');
  await page.tap('.m-row[data-path="/guides"]');
  await page.waitForSelector('.m-page[data-view="Guides"]');
  assert.equal(await page.textContent('.m-title'), 'Guides');
  assert.equal(await page.$eval('.m-page[data-view="Guides"]', (el) => el.className), 'm-page in-push');
  await page.tap('.m-back');
  await page.waitForFunction(() => location.hash === '#/more');
  assert.deepEqual(await visiblePages(page), ['More']);
  assert.equal(await page.isVisible('.m-back'), false);

  // The theme row switches the theme, stores it and paints the browser's bar.
  const theme = () => page.evaluate(() => [document.documentElement.dataset.theme,
    document.querySelector('meta[name="theme-color"]').content, localStorage.getItem('quorvel.theme.v2')]);
  assert.equal(await page.textContent('.m-row[data-row="theme"] .m-row-label'), 'Dark forest');
  await page.tap('.m-row[data-row="theme"]');
  assert.deepEqual(await theme(), ['dark', '#18231c', '"dark"']);
  assert.equal(await page.textContent('.m-row[data-row="theme"] .m-row-label'), 'Ivory paper');
  assert.equal(await page.textContent('.m-row[data-row="pack"] .m-row-sub'), 'Free 2026 data');
  // The feedback chat's row comes alive once the chat has loaded.
  await page.waitForSelector('.m-row[data-row="feedback"]:not([disabled])');
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('More reaches every page the desktop has; the pack reads as on the desktop; feedback is a full-width sheet in phone words', { skip }, async () => {
  const { ctx, page, errors } = await phonePage('#/more');
  try {
    await page.waitForFunction(() => document.querySelector('[data-row=pack] .m-row-sub')?.textContent !== 'Checking…');
    assert.equal(await page.textContent('[data-row=pack] .m-row-sub'), 'Free 2026 data');
    for (const [path, view, title] of [['/wren', 'Orrin', 'Ask Wren'], ['/help', 'Help', 'Help']]) {
      await page.tap(`.m-row[data-path="${path}"]`);
      await page.waitForFunction((v) => [...document.querySelectorAll('.m-page')].some((p) => !p.hidden && p.dataset.view === v && p.querySelector('.view-inner').children.length), view);
      assert.equal(await page.textContent('.m-title'), title);
      await screenshot(page, `mobile-${view.toLowerCase()}`);
      await page.tap('.m-tab[data-tab=more]');
      await page.waitForSelector('.m-page[data-view=More]:not([hidden])');
    }
    await page.evaluate(() => { location.hash = '#/account'; });
    await page.waitForSelector('.m-page[data-view=Account]:not([hidden]) .account-page');
    assert.equal(await page.textContent('.m-title'), 'Account');
    await screenshot(page, 'mobile-account');

    // Feedback: the sheet spans the screen, its close button is on top, the words fit a phone.
    await page.tap('.m-tab[data-tab=more]');
    await page.tap('.m-row[data-row=feedback]');
    await page.waitForSelector('.modal-backdrop.in .fb-modal .fb-hint');
    await page.waitForTimeout(350);
    const box = await page.locator('.fb-modal').boundingBox();
    assert.equal(Math.round(box.width), 390);
    const close = await page.locator('.fb-modal .modal-close').boundingBox();
    assert.equal(await page.evaluate(([x, y]) => Boolean(document.elementFromPoint(x, y)?.closest('.modal-close')), [close.x + close.width / 2, close.y + close.height / 2]), true);
    assert.equal(await page.textContent('.fb-hint'), 'Take a screenshot with your phone, then attach it.');
    assert.doesNotMatch(await page.textContent('.fb-modal'), /Ctrl\+V|⌘V|Mac, Windows or the web/);
    await screenshot(page, 'mobile-feedback');
    await page.tap('.fb-modal .modal-close');
    await page.waitForSelector('.modal-backdrop', { state: 'detached' });
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
  }
});

test('sheets: the county drawer from a tap on the map, dragged or flicked down; the layer menu; a dialog; the palette', { skip }, async () => {
  const { ctx, page, errors, cdp } = await phonePage('#/map');
  const consoleErrors = [];
  page.on('console', (m) => { if (m.type() === 'error') consoleErrors.push(m.text()); });
  await page.waitForSelector('.map-stage.ready', { timeout: 30000 });

  // The layer menu rises as a sheet over a scrim; a tap on the scrim closes it.
  await page.tap('.map-layer-btn');
  // The menu is drawn again when the layers' answers come in: the handle stays.
  await page.waitForSelector('.map-layer-menu:not([hidden]) .mlm-none');
  await page.waitForSelector('.map-layer-menu:not([hidden]) > .m-grab');
  assert.equal(await page.locator('.m-scrim').count(), 1);
  await page.tap('.m-scrim', { position: { x: 200, y: 60 } });
  await page.waitForSelector('.map-layer-menu[hidden]', { state: 'attached' });
  assert.equal(await page.locator('.m-scrim').count(), 0);
  // Opened again, a drag down on its handle closes it through the layer button.
  await page.tap('.map-layer-btn');
  await page.waitForSelector('.map-layer-menu:not([hidden]) > .m-grab');
  let grab = await page.locator('.map-layer-menu > .m-grab').boundingBox();
  await drag(page, cdp, grab.x + grab.width / 2, grab.y + 8, 300, { ms: 300 });
  await page.waitForSelector('.map-layer-menu[hidden]', { state: 'attached' });

  // A tap on a county opens the drawer as a sheet over the shade.
  const map = await page.locator('.map-canvas').boundingBox();
  await page.touchscreen.tap(map.x + map.width / 2, map.y + map.height / 2);
  await page.waitForSelector('.drawer.open[data-state="ready"] > .m-grab');
  assert.equal(await page.evaluate(() => document.documentElement.classList.contains('m-sheet-open')), true);
  assert.equal(await page.getAttribute('.m-shade', 'class'), 'm-shade on');
  await page.waitForTimeout(400);
  await screenshot(page, 'mobile-county-sheet');
  const reopen = async () => {
    await page.touchscreen.tap(map.x + map.width / 2, map.y + map.height / 2);
    await page.waitForSelector('.drawer.open[data-state="ready"]');
    await page.waitForTimeout(350);
  };
  const isOpen = () => page.$eval('.drawer', (d) => d.classList.contains('open'));
  const height = (await page.locator('.drawer').boundingBox()).height;
  grab = await page.locator('.drawer > .m-grab').boundingBox();
  const x = grab.x + grab.width / 2;
  const y = grab.y + 8;

  // 20% slowly: snaps back.
  await drag(page, cdp, x, y, 0.2 * height, { ms: 1200 });
  await page.waitForTimeout(300);
  assert.equal(await isOpen(), true);
  assert.equal(await page.$eval('.drawer', (d) => d.style.transform), '');

  // 30%: closes, and with it the shade.
  await drag(page, cdp, x, y, 0.3 * height, { ms: 1200 });
  await page.waitForFunction(() => !document.querySelector('.drawer').classList.contains('open'));
  assert.equal(await page.evaluate(() => document.documentElement.classList.contains('m-sheet-open')), false);

  // A flick of 50 pixels in 60 milliseconds: closes.
  await reopen();
  await drag(page, cdp, x, y, 50, { steps: 2, ms: 60 });
  await page.waitForFunction(() => !document.querySelector('.drawer').classList.contains('open'));

  // A drag inside content scrolled down scrolls the content instead.
  await reopen();
  await page.$eval('.drawer-body', (b) => { b.scrollTop = 400; });
  await drag(page, cdp, x, y + 300, 200, { ms: 600 });
  await page.waitForTimeout(300);
  assert.equal(await isOpen(), true);
  assert.ok(await page.$eval('.drawer-body', (b) => b.scrollTop) < 400);

  // The shade closes it on a tap.
  await page.tap('.m-shade', { position: { x: 200, y: 40 } });
  await page.waitForFunction(() => !document.querySelector('.drawer').classList.contains('open'));

  // The sign-in dialog is a sheet too.
  await page.tap('.m-account');
  await page.waitForSelector('.modal-backdrop.in .modal > .m-grab');
  await page.waitForTimeout(350);
  await screenshot(page, 'mobile-dialog-sheet');
  grab = await page.locator('.modal > .m-grab').boundingBox();
  await drag(page, cdp, grab.x + grab.width / 2, grab.y + 8, 400, { ms: 400 });
  await page.waitForSelector('.modal-backdrop', { state: 'detached' });

  // The palette: the phone's placeholder and a Cancel button.
  await page.tap('.m-search');
  await page.waitForSelector('.palette .m-pal-cancel');
  assert.equal(await page.getAttribute('.pal-input', 'placeholder'), 'Search counties, states, sections');
  await page.tap('.m-pal-cancel');
  await page.waitForSelector('.palette', { state: 'detached' });

  assert.deepEqual(errors, []);
  assert.deepEqual(consoleErrors.filter((t) => t.includes('Content Security Policy')), []);
  await ctx.close();
});

test('from the map, a county sheet, then its guide saved where export_path points, without a dialog', { skip }, async () => {
  const { ctx, page, errors, commands } = await phonePage('#/map');
  await page.waitForSelector('.map-stage.ready', { timeout: 30000 });
  const map = await page.locator('.map-canvas').boundingBox();
  await page.touchscreen.tap(map.x + map.width / 2, map.y + map.height / 2);
  await page.waitForSelector('.drawer.open[data-state="ready"]');
  const fips = await page.getAttribute('.drawer', 'data-fips');
  await page.waitForTimeout(350);
  await page.locator('.drawer button', { hasText: 'Export PDF' }).tap();
  await page.waitForSelector('.m-page[data-view="Guides"] .guide-preview .guide-label');
  assert.equal(await page.evaluate(() => document.querySelector('.drawer').classList.contains('open')), false);
  const label = await page.textContent('.guide-preview .guide-label');
  const name = guideFileName(label);
  await page.locator('.guide-export').tap();
  await page.waitForSelector('.toast-ok', { timeout: 90000 });
  await screenshot(page, 'mobile-guide-saved');

  assert.equal(commands.some((c) => c.name.startsWith('plugin:dialog')), false);
  const asked = commands.filter((c) => c.name === 'export_path');
  assert.deepEqual(asked.map((c) => c.args), [{ name }]);
  const path = asked[0].answer;
  assert.equal(path, join(tmp, 'home', 'Docs', 'Guides', name));
  assert.deepEqual(commands.filter((c) => c.name === 'export_guide').map((c) => c.args), [{ sku: `guide:county:${fips}`, path }]);
  const m = /^Saved (\d+) pages to (.+)$/.exec(await page.textContent('.toast-ok .toast-text'));
  assert.ok(m);
  assert.equal(m[2], path);
  assert.equal(readFileSync(path).subarray(0, 5).toString('latin1'), '%PDF-');
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('the web edition sends a phone to the phone page; the program\'s own page stays the desktop page', { skip }, async () => {
  const web = await serveStatic(distWeb());
  const ctx = await browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
  try {
    const page = await ctx.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(`${web.url}/#/explore`);
    await page.waitForSelector('.m-page[data-view="Explore"]');
    assert.equal(new URL(page.url()).pathname, '/mobile.html');
    assert.equal(new URL(page.url()).hash, '#/explore');
    assert.equal(await page.textContent('.m-title'), 'Explore');

    // With the shell's bridge on the page (the served program), the desktop page stays.
    await page.goto(served.url + '#/plan');
    await page.waitForSelector('.rail');
    assert.equal(new URL(page.url()).pathname, '/');
    assert.equal(await page.evaluate(() => document.documentElement.classList.contains('m')), false);
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
    await web.close();
  }
});
