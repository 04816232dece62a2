// The simulator's model library against `quorvel --serve`: the gallery draws
// every builder (each picture rendered once for both backgrounds), a failing
// model file keeps the procedural model, and the county drawer's fit tiles
// get 3D pictures. Screenshots kept in test-output/.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { NOT_BUILT, screenshot, startServed, drawnPixels } from './support.js';
import { BUILDERS } from '../../src/sim/models/builders.js';

const skip = NOT_BUILT;

let served;

before(async () => {
  if (!skip) served = await startServed('qv-models-');
});
after(() => served?.close());

// The served address of a page ("/sim.html?gallery") or a route ("#/...").
function address(path) {
  if (path.startsWith('#')) return served.url + path;
  const u = new URL(served.url);
  const [pathname, query = ''] = path.split('?');
  u.pathname = pathname;
  u.search = `?token=${u.searchParams.get('token')}${query ? `&${query}` : ''}`;
  return u.href;
}

async function openPage(path, viewport = { width: 1400, height: 900 }, options = {}) {
  const ctx = await served.browser.newContext({ viewport, ...options });
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  return { ctx, page, errors, go: () => page.goto(address(path)) };
}

test('gallery: every builder is drawn on both backgrounds, one render per picture', { skip, timeout: 240000 }, async () => {
  const { ctx, page, errors, go } = await openPage('/sim.html?gallery&size=64');
  await go();
  await page.waitForSelector('#sim[data-gallery-done]', { timeout: 200000 });
  const ids = Object.keys(BUILDERS);
  const cards = await page.$$eval('.gallery-card', (els) => els.map((e) => ({
    id: e.dataset.builder,
    srcs: [...e.querySelectorAll('img')].map((i) => i.getAttribute('src') ?? ''),
  })));
  assert.deepEqual(cards.map((c) => c.id).sort(), [...ids].sort());
  for (const c of cards) {
    assert.equal(c.srcs.length, 2, c.id);
    assert.ok(c.srcs.every((s) => s.startsWith('data:image/png')), `${c.id} drawn`);
    assert.equal(c.srcs[0], c.srcs[1], `${c.id}: one picture for both backgrounds`);
  }
  // both backgrounds asked for every builder: rendered once each
  assert.equal(await page.textContent('.gallery-status'), `${ids.length} builders, ${ids.length} pictures rendered`);
  assert.ok(await drawnPixels(page, '[data-builder="cabin"] img') > 500, 'the cabin picture shows something');
  assert.deepEqual(errors, []);
  await page.setViewportSize({ width: 1400, height: 2400 });
  await screenshot(page, 'sim-model-gallery');
  await ctx.close();
});

test('a model file that fails to load keeps the procedural model', { skip, timeout: 60000 }, async () => {
  // once refused by a failing server, once answered by the program with a
  // page that is not a model
  for (const refuse of [true, false]) {
    const { ctx, page, errors, go } = await openPage('/sim.html?gallery&only=tinyhouse&bg=light&size=120');
    const asked = [];
    page.on('request', (r) => { if (r.url().includes('/models/')) asked.push(new URL(r.url()).pathname); });
    if (refuse) await page.route('**/models/**', (route) => route.fulfill({ status: 500, body: 'broken' }));
    await go();
    await page.waitForSelector('#sim[data-gallery-done]', { timeout: 50000 });
    assert.deepEqual(asked, ['/models/tiny_house_shell.glb']);
    assert.ok(await drawnPixels(page, '[data-builder="tinyhouse"] img') > 1000, 'the procedural tiny house is drawn');
    assert.deepEqual(errors, []);
    await ctx.close();
  }
});

test('spin: a hovered thing turns live over its picture, a person never, and nothing with reduced motion', { skip, timeout: 60000 }, async () => {
  for (const reducedMotion of ['no-preference', 'reduce']) {
    const { ctx, page, errors, go } = await openPage('/sim.html?gallery&only=wind,man&bg=light&size=120', undefined, { reducedMotion });
    await go();
    await page.waitForSelector('#sim[data-gallery-done]', { timeout: 30000 });
    await page.hover('[data-builder="man"] img');
    await page.waitForTimeout(300);
    assert.equal(await page.locator('canvas.model-spin').count(), 0, 'no spin for a person');
    await page.hover('[data-builder="wind"] img');
    await page.waitForTimeout(300);
    assert.equal(await page.locator('[data-builder="wind"] canvas.model-spin').count(), reducedMotion === 'reduce' ? 0 : 1, reducedMotion);
    assert.deepEqual(errors, []);
    await ctx.close();
  }
});

test('county drawer: the fit tiles carry 3D pictures from the model library', { skip, timeout: 90000 }, async () => {
  const { ctx, page, errors, go } = await openPage('#/explore', { width: 1380, height: 880 });
  await go();
  await page.waitForSelector('.ex-content[data-ready]', { timeout: 30000 });
  await page.fill('.ex-search', 'travis');
  await page.click('.tr:has-text("Travis County")');
  await page.waitForSelector('.drawer.open[data-state="ready"] .sf-panel', { timeout: 30000 });
  await page.waitForSelector('.drawer .sf-pic[data-model] img[src^="data:image/png"]', { timeout: 60000 });
  const tiles = await page.$$eval('.drawer .sf-pic[data-model]:not([data-model=""]) img', (imgs) => imgs.map((i) => i.getAttribute('src').slice(0, 15)));
  assert.ok(tiles.length > 0);
  await page.waitForFunction(() => [...document.querySelectorAll('.drawer .sf-pic[data-model]:not([data-model=""]) img')]
    .every((i) => i.getAttribute('src').startsWith('data:image/png')), null, { timeout: 60000 });
  await page.locator('.drawer .sf-panel').first().scrollIntoViewIfNeeded();
  await screenshot(page, 'drawer-fit-thumbnails');
  assert.deepEqual(errors, []);
  await ctx.close();
});
