// The world view, further countries and the map overlays against the real
// program: `quorvel --serve` with the country files it carries, in Chromium.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { FREE_PACK, NOT_BUILT, PROGRAM, launch, screenshot, serveProgram } from './support.js';

const skip = NOT_BUILT;

let tmp;
let browser;
let served;

before(async () => {
  if (skip) return;
  tmp = mkdtempSync(join(tmpdir(), 'qv-intl-'));
  served = await serveProgram(PROGRAM, ['--data-dir', mkdtempSync(join(tmp, 'data-')), '--free-pack', FREE_PACK]);
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await served?.stop();
  if (tmp) rmSync(tmp, { recursive: true, force: true });
});

// A fresh page on the map with the map record (and overlay record) preset once.
async function mapPage(record, layers = null) {
  const ctx = await browser.newContext({ viewport: { width: 1380, height: 880 } });
  await ctx.addInitScript(([rec, lay]) => {
    if (sessionStorage.getItem('qv-test-preset')) return;
    sessionStorage.setItem('qv-test-preset', '1');
    localStorage.setItem('quorvel.map', JSON.stringify(rec));
    if (lay) localStorage.setItem('quorvel.map.layers', JSON.stringify(lay));
    else localStorage.removeItem('quorvel.map.layers');
  }, [record, layers]);
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  return { ctx, page, errors };
}

const stored = (page, key) => page.evaluate((k) => JSON.parse(localStorage.getItem(k)), key);
// The first point of a coarse grid over the map where the tooltip names an area.
async function areaPoint(page) {
  const b = await page.$eval('.mc-overlay', (c) => { const r = c.getBoundingClientRect(); return { x: r.left, y: r.top, w: r.width, h: r.height }; });
  for (let fy = 0.2; fy < 0.9; fy += 0.04) {
    for (let fx = 0.3; fx < 0.8; fx += 0.04) {
      const at = { x: b.x + b.w * fx, y: b.y + b.h * fy };
      await page.mouse.move(at.x, at.y);
      if (await page.isVisible('.map-tip')) return at;
    }
  }
  throw new Error('no area under the grid');
}

test('world view: guides in green, a legend of twelve, a tooltip, and a click opens Canada with its nouns', { skip }, async () => {
  const { ctx, page, errors } = await mapPage({ country: 'world', state: 'TX', metric: 'score_overall', mode: 'linear' });
  await page.goto(served.url + '#/map');
  await page.waitForSelector('.view-world .world-legend .world-entry');
  await page.waitForSelector('.map-canvas[data-paint="done"]');
  assert.match(await page.textContent('.map-head'), /Where in the world could you live freely\?/);
  const legend = await page.textContent('.world-legend');
  assert.match(legend, /Countries with Quorvel guides\s*12/);
  const names = await page.$$eval('.world-entry .we-name', (els) => els.map((e) => e.textContent));
  assert.equal(names[0], 'USA');
  assert.ok(names.includes('UK') && names.includes('Japan') && names.includes('Mexico'));
  assert.equal(await page.textContent('.map-note'), 'Borders: Natural Earth (public domain)');
  assert.equal(await page.$eval('.country-select', (s) => s.value), 'world');
  await screenshot(page, 'world-view');

  // Hovering a country without guides says so; one with guides names its areas.
  const r = await page.$eval('.mc-overlay', (c) => { const b = c.getBoundingClientRect(); return { x: b.left, y: b.top, w: b.width, h: b.height }; });
  let sawNoGuides = false;
  for (let x = 0.3; x < 0.8 && !sawNoGuides; x += 0.05) {
    await page.mouse.move(r.x + r.w * x, r.y + r.h * 0.35);
    sawNoGuides = /No guides yet/.test((await page.textContent('.map-tip')) || '');
  }
  assert.ok(sawNoGuides, 'some country on the way has no guides');

  await page.click('.world-entry[data-country="ca"]');
  await page.waitForSelector('.map-canvas[data-paint="done"]');
  await page.waitForFunction(() => /in Canada\?/.test(document.querySelector('.map-head')?.textContent || ''));
  assert.deepEqual(await stored(page, 'quorvel.map'), { country: 'ca', state: '', metric: 'score_overall', mode: 'linear' });
  assert.equal(await page.getAttribute('.map-focus', 'aria-label'), 'Focus province or territory');
  assert.equal(await page.$eval('.map-focus option', (o) => o.textContent), 'All provinces and territories');
  assert.match(await page.textContent('.map-note'), /^Canada · 2026 guide data · province or territory averages$/);
  assert.match(await page.textContent('.legend'), /Ondrel Score.*No data in this pack yet/s);
  // Overlays are the United States map's only.
  assert.equal(await page.$('.map-layers'), null);
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('Japan: a prefecture opens the area drawer with dashes for every figure; Escape closes it', { skip }, async () => {
  const { ctx, page, errors } = await mapPage({ country: 'jp', state: '3', metric: 'population', mode: 'linear' });
  await page.goto(served.url + '#/map');
  await page.waitForSelector('.legend[data-layer="population"]:not(.busy)');
  assert.match(await page.textContent('.map-head'), /Where could you live freely in Japan\?/);
  await page.waitForTimeout(900);
  await page.waitForSelector('.map-canvas[data-paint="done"]');
  assert.equal(await page.$eval('.map-focus', (s) => s.value), '3');

  const at = await areaPoint(page);
  const tipText = await page.textContent('.map-tip');
  const region = /, (Hokkaido|Tohoku|Kanto|Chubu|Kinki|Chugoku|Shikoku|Kyushu and Okinawa)Population/.exec(tipText)?.[1];
  assert.ok(region, tipText);
  assert.match(tipText, /No data/);
  assert.match(tipText, /double-click to focus region/);
  await page.mouse.click(at.x, at.y);
  await page.waitForSelector('.intl-drawer.open');
  const drawer = await page.textContent('.intl-drawer');
  assert.match(drawer, /Prefecture profile/i);
  assert.match(drawer, new RegExp(`${region}, Japan`));
  assert.match(drawer, /— people/);
  assert.match(drawer, /\d[\d,]* sq mi/);
  assert.match(drawer, /Density\s*—/);
  assert.match(drawer, /Rainfall\s*—/);
  assert.match(drawer, new RegExp(`${region} average`));
  assert.match(drawer, /Towns/);
  assert.match(drawer, /No region-wide rules in the guide data\./);
  const code = await page.getAttribute('.intl-drawer', 'data-area');
  assert.match(code, /^[1-8]0\d\d$/);
  assert.equal(await page.getAttribute('.map-stage', 'data-selected'), code);
  await screenshot(page, 'japan-drawer');

  await page.keyboard.press('Escape');
  await page.waitForSelector('.intl-drawer:not(.open)', { state: 'attached' });
  assert.equal(await page.getAttribute('.map-stage', 'data-selected'), null);
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('a country file that cannot be loaded says so and falls back to the United States', { skip }, async () => {
  const { ctx, page } = await mapPage({ country: 'ca', state: 'ON', metric: 'score_overall', mode: 'linear' });
  await page.route('**/data/intl-2026/ca.json', (route) => route.fulfill({ status: 404, body: 'not here' }));
  // Every toast is recorded as it appears: on a busy machine this one can come and go before the page has loaded.
  await page.addInitScript(() => {
    window.toastsSeen = [];
    new MutationObserver(() => document.querySelectorAll('.toast .toast-text').forEach((t) => {
      if (!window.toastsSeen.includes(t.textContent)) window.toastsSeen.push(t.textContent);
    })).observe(document, { childList: true, subtree: true, characterData: true });
  });
  await page.goto(served.url + '#/map');
  await page.waitForFunction(() => window.toastsSeen.includes("Couldn't load the country data (ca.json, 404)"));
  await page.waitForSelector('.legend[data-layer="population"]');
  assert.match(await page.textContent('.map-head'), /Where could you live freely\?/);
  assert.equal((await stored(page, 'quorvel.map')).country, 'us');
  assert.equal((await stored(page, 'quorvel.map')).state, '');
  assert.equal(await page.$eval('.country-select', (s) => s.value), 'us');
  await ctx.close();
});

test('overlay switches persist across a reload; a missing overlay reads "Unavailable"', { skip }, async () => {
  const { ctx, page, errors } = await mapPage({ country: 'us', state: '', metric: 'score_overall', mode: 'linear' });
  await page.goto(served.url + '#/map');
  await page.waitForSelector('.legend[data-layer="population"]:not(.busy)');
  await page.click('.map-layers-btn');
  const panel = await page.textContent('.map-layers-panel');
  assert.match(panel, /Layers.*Satellite.*Roads & Interstates.*Parks & public land.*National parks.*National forests.*State parks/s);
  await page.check('.ml-row[data-layer="roads"] input');
  await page.check('.ml-row[data-layer="np"] input');
  await page.waitForSelector('.ml-row[data-layer="roads"].error');
  await page.waitForSelector('.ml-row[data-layer="np"].error');
  assert.equal(await page.textContent('.ml-row[data-layer="roads"] .ml-status'), 'Unavailable');
  assert.equal(await page.textContent('.ml-row[data-layer="nf"] .ml-status'), '');
  // Nothing is drawn, so no source is credited.
  assert.doesNotMatch(await page.textContent('.map-note'), /Roads|Parks/);
  assert.deepEqual(await stored(page, 'quorvel.map.layers'), { satellite: false, roads: true, np: true, nf: false, sp: false });
  await screenshot(page, 'map-overlays-unavailable');

  await page.reload();
  await page.waitForSelector('.legend[data-layer="population"]:not(.busy)');
  await page.click('.map-layers-btn');
  assert.equal(await page.isChecked('.ml-row[data-layer="roads"] input'), true);
  assert.equal(await page.isChecked('.ml-row[data-layer="satellite"] input'), false);
  await page.waitForSelector('.ml-row[data-layer="roads"].error');
  // A press outside closes the panel.
  await page.mouse.click(300, 40);
  assert.equal(await page.isHidden('.map-layers-panel'), true);
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('satellite: the 2x picture at a low zoom, the 4x one once a frame unit passes 2.4 pixels, and the cache on a second switch-on', { skip }, async () => {
  const { ctx, page, errors } = await mapPage({ country: 'us', state: '', metric: 'score_overall', mode: 'linear' });
  await page.goto(served.url + '#/map');
  await page.waitForSelector('.legend[data-layer="population"]:not(.busy)');
  // A small picture stands in for the imagery the program does not ship.
  const jpeg = Buffer.from(await page.evaluate(() => {
    const c = document.createElement('canvas');
    c.width = 8;
    c.height = 4;
    c.getContext('2d').fillRect(0, 0, 8, 4);
    return c.toDataURL('image/jpeg').split(',')[1];
  }), 'base64');
  const asked = [];
  await page.route('**/layers/satellite@*.jpg', (route) => {
    asked.push(new URL(route.request().url()).pathname);
    return route.fulfill({ status: 200, contentType: 'image/jpeg', body: jpeg });
  });
  await page.click('.map-layers-btn');
  await page.check('.ml-row[data-layer="satellite"] input');
  await page.waitForFunction(() => /Imagery: NASA Blue Marble/.test(document.querySelector('.map-note').textContent));
  assert.deepEqual(asked, ['/layers/satellite@2x.jpg']);
  assert.equal(await page.textContent('.ml-row[data-layer="satellite"] .ml-status'), '');

  await page.mouse.click(300, 40);
  assert.equal(await page.isHidden('.map-layers-panel'), true);
  for (const key of ['+', '+', '+']) {
    await page.keyboard.press(key);
    await page.waitForTimeout(750);
  }
  assert.deepEqual(asked, ['/layers/satellite@2x.jpg', '/layers/satellite@4x.jpg']);

  await page.click('.map-layers-btn');
  await page.uncheck('.ml-row[data-layer="satellite"] input');
  assert.doesNotMatch(await page.textContent('.map-note'), /Imagery/);
  await page.check('.ml-row[data-layer="satellite"] input');
  await page.waitForFunction(() => /Imagery: NASA Blue Marble/.test(document.querySelector('.map-note').textContent));
  assert.equal(asked.length, 2, 'the cached 4x picture is reused');
  assert.deepEqual(errors, []);
  await ctx.close();
});
