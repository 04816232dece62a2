// The built web edition in Chromium: no bridge, sample data.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { screenshot, UI_DIR, webEdition } from './support.js';

const web = webEdition();

async function open(path = '/', { context } = {}) {
  const ctx = context ?? await web.browser.newContext({ viewport: { width: 1380, height: 880 } });
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(web.server.url + path);
  await page.waitForSelector('.rail');
  return { ctx, page, errors };
}

test('web mode: sample pill, Library lists the sample years with install disabled', async () => {
  const { ctx, page, errors } = await open('/#/library');
  await page.waitForSelector('.pack-card');
  assert.equal(await page.textContent('.pack-pill'), 'Sample data');
  assert.equal(await page.textContent('.topbar-title'), 'Library');
  assert.equal(await page.textContent('.topbar-search kbd'), 'Ctrl K');
  assert.deepEqual(await page.locator('.pack-card').evaluateAll((cards) => cards.map((c) => [
    c.querySelector('.pack-yy').textContent, c.querySelector('.pack-name').textContent,
    c.querySelector('.pack-id').textContent, c.querySelector('button').textContent])),
  [['26', 'United States 2026', 'us-2026', 'Install'], ['25', 'United States 2025', 'us-2025', 'Install']]);
  const install = page.getByRole('button', { name: 'Install from file…' });
  assert.equal(await install.isDisabled(), true);
  assert.equal(await install.getAttribute('title'), 'Available in the desktop app');
  assert.equal(await page.locator('.rail-item.on').getAttribute('data-section'), 'library');
  await screenshot(page, 'web-library-light');

  // "Install" opens the sample pack: the counts come from the sample files.
  await page.locator('.pack-card').first().getByRole('button', { name: 'Install' }).click();
  await page.waitForSelector('.toast-ok');
  assert.equal(await page.textContent('.toast-ok .toast-text'), '2026 pack open: 22 counties, 0 cities');
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('web mode: routes, titles, unknown addresses and the missing views', async () => {
  const { ctx, page } = await open('/#/unknown');
  assert.equal(await page.textContent('.topbar-title'), 'Plan');
  assert.equal(await page.title(), 'Quorvel · Ondrel Map, plans and off-grid systems');
  for (const [hash, title, section] of [['#/state/tx', 'Plan', 'plan'], ['#/state/TX', 'Explore', 'explore'],
    ['#/thinkers', 'Brain Trust', 'brain-trust'], ['#/places/c/dry-creek', 'Places', 'listings'], ['#/help', 'Help', null]]) {
    await page.evaluate((h) => { location.hash = h; }, hash);
    await page.waitForFunction((t) => document.querySelector('.topbar-title').textContent === t, title);
    const on = await page.locator('.rail-items .rail-item.on').evaluateAll((a) => a.map((x) => x.dataset.section));
    assert.deepEqual(on, section ? [section] : [], hash);
  }
  assert.equal(await page.locator('.view > .view-inner').count(), 1);
  await ctx.close();
});

test('web mode: the theme switch persists across a restart', async () => {
  const { ctx, page } = await open('/#/library');
  const sw = page.getByRole('switch');
  assert.equal(await sw.getAttribute('aria-checked'), 'false');
  assert.equal(await sw.getAttribute('title'), 'Switch to dark');
  assert.equal(await sw.textContent(), 'Light');
  await sw.click();
  assert.equal(await page.getAttribute('html', 'data-theme'), 'dark');
  assert.equal(await sw.getAttribute('aria-checked'), 'true');
  assert.equal(await sw.getAttribute('title'), 'Switch to light');
  assert.equal(await page.evaluate(() => localStorage.getItem('quorvel.theme.v2')), '"dark"');
  await page.waitForSelector('.pack-card');
  await screenshot(page, 'web-library-dark');
  await page.reload();
  await page.waitForSelector('.rail');
  assert.equal(await page.getAttribute('html', 'data-theme'), 'dark');
  assert.equal(await page.getByRole('switch').textContent(), 'Dark');
  // Unquoted text is not JSON: the page starts light.
  await page.evaluate(() => localStorage.setItem('quorvel.theme.v2', 'dark'));
  await page.reload();
  await page.waitForSelector('.rail');
  assert.equal(await page.getAttribute('html', 'data-theme'), 'light');
  await ctx.close();
});

test('web mode: a setting that cannot be stored because storage is full is said, once', async () => {
  const { ctx, page } = await open('/#/library');
  await page.waitForSelector('.rail');
  await page.evaluate(() => {
    // Fill it to the last character.
    let n = 0;
    for (let size = 256 * 1024; size >= 1; size = Math.floor(size / 4)) {
      try { for (;;) localStorage.setItem(`f${n++}`, 'x'.repeat(size)); } catch { /* full at this size */ }
    }
  });
  const sw = page.getByRole('switch');
  await sw.click();
  await sw.click();
  await page.waitForFunction(() => [...document.querySelectorAll('.toast-text')]
    .some((e) => e.textContent.startsWith("This device's storage for Quorvel is full")));
  assert.equal(await page.locator('.toast-error').count(), 1);
  await ctx.close();
});

test('web mode: Ctrl+digit goes to the rail item, Ctrl+0 does nothing', async () => {
  const { ctx, page } = await open('/#/library');
  await page.keyboard.press('Control+5');
  await page.waitForFunction(() => location.hash === '#/guides');
  await page.keyboard.press('Control+0');
  await page.waitForTimeout(100);
  assert.equal(await page.evaluate(() => location.hash), '#/guides');
  await page.keyboard.press('Control+9');
  await page.waitForFunction(() => location.hash === '#/brain-trust');
  await ctx.close();
});

test('web mode: the orrin switch from the address and from storage', async () => {
  const { ctx, page } = await open('/?orrin=0#/wren');
  assert.equal(await page.evaluate(() => localStorage.getItem('quorvel.feature.orrin.off')), '1');
  assert.equal(await page.textContent('.topbar-title'), 'Plan');
  assert.equal(await page.locator('.help-dock.solo .hd-face').count(), 1);
  assert.equal(await page.locator('.hd-vesk').count(), 1);
  await page.goto(web.server.url + '/#/wren');
  await page.waitForSelector('.rail');
  assert.equal(await page.textContent('.topbar-title'), 'Plan');
  await page.goto(web.server.url + '/?orrin=1#/wren');
  await page.waitForSelector('.rail');
  assert.equal(await page.textContent('.topbar-title'), 'Ask Wren');
  assert.equal(await page.locator('.help-dock:not(.solo) .hd-face').count(), 2);
  assert.equal(await page.locator('.hd-orrin.on').count(), 1);
  await ctx.close();
});

test('web mode: the sample files are in the web build only', async () => {
  const { ctx, page } = await open('/');
  const states = await page.evaluate(() => fetch('/sample/states.json').then((r) => r.json()));
  assert.equal(states.length, 51);
  assert.ok(states.every((s) => s.sample === true));
  assert.equal(existsSync(join(UI_DIR, 'dist/sample')), false, 'the desktop assets carry no samples');
  await ctx.close();
});
