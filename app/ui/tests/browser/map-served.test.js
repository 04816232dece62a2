// The map and the search palette against the real program: `quorvel --serve`
// over the shipped free pack, driven in Chromium.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { FREE_PACK, NOT_BUILT, PROGRAM, launch, screenshot, serveProgram } from './support.js';
import { buildFixturePack } from './fixture-pack.js';

const skip = NOT_BUILT;

let tmp;
let browser;
let served;

function serve(args) {
  return serveProgram(PROGRAM, args);
}

before(async () => {
  if (skip) return;
  tmp = mkdtempSync(join(tmpdir(), 'qv-map-'));
  served = await serve(['--data-dir', mkdtempSync(join(tmp, 'data-')), '--free-pack', FREE_PACK]);
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await served?.stop();
  if (tmp) rmSync(tmp, { recursive: true, force: true });
});

// A fresh page on the map, with the map record preset (or cleared).
async function mapPage(record, url = served.url) {
  const ctx = await browser.newContext({ viewport: { width: 1380, height: 880 } });
  await ctx.addInitScript((rec) => {
    if (sessionStorage.getItem('qv-test-preset')) return;
    sessionStorage.setItem('qv-test-preset', '1');
    if (rec) localStorage.setItem('quorvel.map', JSON.stringify(rec));
    else localStorage.removeItem('quorvel.map');
  }, record ?? null);
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  // Every native command the page sends, by name.
  const calls = [];
  page.on('request', (r) => {
    const m = /\/__ipc\/([^/?]+)/.exec(r.url());
    if (m) calls.push(decodeURIComponent(m[1]));
  });
  await page.goto(url + '#/map');
  return { ctx, page, errors, calls };
}
const storedMetric = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('quorvel.map') || '{}').metric);

const legendLayer = (page, id) => page.waitForSelector(`.legend[data-layer="${id}"]:not(.busy)`);
const distinctColours = (page) => page.evaluate(() => {
  const c = document.querySelector('.mc-main');
  const px = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  const seen = new Set();
  for (let i = 0; i < px.length; i += 4 * 97) if (px[i + 3] === 255) seen.add((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]);
  return seen.size;
});
// Centre of the map frame on screen, where Kansas lies.
const centre = (page) => page.evaluate(() => {
  const r = document.querySelector('.mc-overlay').getBoundingClientRect();
  return { x: r.left + r.width / 2, y: r.top + r.height / 2 + 40 };
});

test('served map: a first visit without scores opens on Population; the menu marks the empty layers', { skip }, async () => {
  const { ctx, page, errors, calls } = await mapPage(null);
  await legendLayer(page, 'population');
  assert.match(await page.textContent('.map-head'), /Where could you live freely\?/);
  assert.match(await page.textContent('.legend'), /Population.*The Ondrel Score comes with a data pack\./s);
  assert.equal(await page.getAttribute('.legend-pack a', 'href'), '#/library');
  assert.match(await page.textContent('.map-layer-btn'), /People\s*Population/);
  await page.waitForSelector('.map-canvas[data-paint="done"]');
  await page.waitForTimeout(500);
  assert.ok((await distinctColours(page)) > 300, 'a coloured map, one shade per county');
  await screenshot(page, 'map-first-visit');
  // The opening asks the default layer and the fallback, and nothing else of the
  // pack: no more than the default layer and the tooltip's settlements cost before.
  const layerCalls = calls.filter((c) => c === 'county_metrics' || c === 'county_categories' || c.startsWith('get_'));
  assert.deepEqual(layerCalls, ['county_metrics', 'county_metrics']);
  assert.notEqual(await storedMetric(page), 'population', 'the fallback is not stored as a choice');

  // The menu learns which layers this pack cannot draw and lists them last in their group.
  await page.click('.map-layer-btn');
  await page.waitForSelector('.mlm-item.empty[data-layer="rent_median"]');
  for (const id of ['land_cost_per_acre', 'rent_median', 'score_overall', 'settlement']) {
    assert.match(await page.textContent(`.mlm-item[data-layer="${id}"]`), /No data in this pack$/, id);
  }
  for (const id of ['population', 'income_median', 'politics']) {
    assert.equal(await page.locator(`.mlm-item.empty[data-layer="${id}"]`).count(), 0, id);
  }
  const landGroup = await page.locator('.mlm-group:has(.mlm-title:text-is("Land & Money")) .mlm-item').evaluateAll(
    (items) => items.map((i) => `${i.dataset.layer}${i.classList.contains('empty') ? '-' : '+'}`));
  assert.equal(landGroup[0], 'income_median+', 'layers with figures come first');
  assert.ok(landGroup.slice(1).every((x) => x.endsWith('-')), landGroup.join());
  await screenshot(page, 'map-layer-menu');

  // An empty layer stays selectable: every county hatched, the legend's own message.
  await page.click('.mlm-item[data-layer="score_overall"]');
  await legendLayer(page, 'score_overall');
  assert.match(await page.textContent('.legend'), /Ondrel Score.*No data in this pack yet/s);
  assert.equal(await page.locator('.legend-pack').count(), 0);
  await page.waitForTimeout(700);
  await page.waitForSelector('.map-canvas[data-paint="done"]');
  const hatchedOnly = await distinctColours(page);
  assert.equal(await storedMetric(page), 'score_overall');

  // The stored choice survives a reload, which falls back again for this visit.
  await page.reload();
  await legendLayer(page, 'population');
  assert.match(await page.textContent('.legend'), /The Ondrel Score comes with a data pack\./);
  assert.equal(await storedMetric(page), 'score_overall');

  await page.click('.map-layer-btn');
  await page.click('.mlm-item[data-layer="pop_density"]');
  await legendLayer(page, 'pop_density');
  await page.waitForTimeout(700);
  const legend = await page.textContent('.legend');
  assert.match(legend, /Population density/);
  assert.match(legend, /Lower is better →/);
  assert.ok((await distinctColours(page)) > hatchedOnly + 20, 'the layer colours the counties');
  assert.equal(JSON.parse(await page.evaluate(() => localStorage.getItem('quorvel.map'))).metric, 'pop_density');
  await screenshot(page, 'map-pop-density');

  // Hovering the centre names a county with its rank among counties.
  const c = await centre(page);
  await page.mouse.move(c.x, c.y);
  await page.waitForSelector('.map-tip:not([hidden])');
  const tipText = await page.textContent('.map-tip');
  assert.doesNotMatch(tipText, /null|undefined/);
  assert.match(tipText, /(Better than \d+% of counties|No data).*double-click to focus state/s);

  // Two quick switches: only the second one stays.
  await page.click('.map-layer-btn');
  await page.click('.mlm-item[data-layer="population"]');
  await page.click('.map-layer-btn');
  await page.click('.mlm-item[data-layer="settlement"]');
  await legendLayer(page, 'settlement');
  await page.waitForTimeout(300);
  assert.equal(await page.getAttribute('.legend', 'data-layer'), 'settlement');
  assert.match(await page.textContent('.legend'), /Settlement type\s*Counties/);

  // Quantile mode shows the breaks under the ramp.
  await page.click('.map-layer-btn');
  await page.click('.mlm-item[data-layer="pop_density"]');
  await legendLayer(page, 'pop_density');
  await page.click('.map-scale button:has-text("Quantile")');
  await page.waitForSelector('.legend-breaks');
  assert.equal(await page.locator('.legend-breaks span').count(), 6);
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('served map: the free pack colours counties by their own population and vote', { skip }, async () => {
  const { ctx, page, errors } = await mapPage({ metric: 'population' });
  await legendLayer(page, 'population');
  await page.waitForSelector('.map-canvas[data-paint="done"]');
  await page.waitForTimeout(500);
  // One figure per county, not one per state: hundreds of shades.
  assert.ok((await distinctColours(page)) > 300, 'counties take their own colours');
  // The range runs from the uninhabited islands to Los Angeles County.
  assert.deepEqual(await page.locator('.legend-ends span').allTextContents(), ['0', '10M']);
  assert.equal(await page.locator('.legend-missing').count(), 0);
  await screenshot(page, 'map-population');

  await page.click('.map-layer-btn');
  await page.click('.mlm-item[data-layer="politics"]');
  await legendLayer(page, 'politics');
  const counts = Object.fromEntries(await page.locator('.legend-cat').evaluateAll((rows) => rows.map((r) => [
    r.querySelector('.cat-label').textContent, Number(r.querySelector('.cat-count').textContent)])));
  assert.deepEqual(counts, { Liberal: 375, Moderate: 320, Conservative: 2409 });
  await screenshot(page, 'map-politics');
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('served map: a click selects the county after the delay; a drag and a double click do not', { skip }, async () => {
  const { ctx, page } = await mapPage({ metric: 'pop_density' });
  await legendLayer(page, 'pop_density');
  const c = await centre(page);
  await page.mouse.move(c.x, c.y);
  await page.waitForSelector('.map-tip:not([hidden])');
  const fips = await page.getAttribute('.map-tip', 'data-fips');

  // Timed in the page, from the click to the selection, whatever the machine's load.
  await page.evaluate(() => {
    const stage = document.querySelector('.map-stage');
    stage.addEventListener('click', () => { window.clickedAt = performance.now(); }, { capture: true, once: true });
    new MutationObserver((_, mo) => { window.selectedAt = performance.now(); mo.disconnect(); })
      .observe(stage, { attributes: true, attributeFilter: ['data-selected'] });
  });
  await page.mouse.click(c.x, c.y);
  await page.waitForFunction((f) => document.querySelector('.map-stage').dataset.selected === f, fips);
  const waited = await page.evaluate(() => window.selectedAt - window.clickedAt);
  assert.ok(waited >= 200, `not before the click delay (${waited} ms)`);

  // A drag pans the map and opens nothing.
  const reopen = await mapPage({ metric: 'pop_density' });
  await legendLayer(reopen.page, 'pop_density');
  await reopen.page.mouse.move(c.x, c.y);
  await reopen.page.mouse.down();
  await reopen.page.mouse.move(c.x + 60, c.y + 30, { steps: 6 });
  await reopen.page.mouse.up();
  await reopen.page.waitForTimeout(400);
  assert.equal(await reopen.page.getAttribute('.map-stage', 'data-selected'), null);

  // A double click focuses the state instead.
  await reopen.page.mouse.dblclick(c.x + 60, c.y + 30);
  await reopen.page.waitForTimeout(400);
  assert.equal(await reopen.page.getAttribute('.map-stage', 'data-selected'), null);
  const focused = await reopen.page.inputValue('.map-focus');
  assert.match(focused, /^[A-Z]{2}$/);
  assert.equal(JSON.parse(await reopen.page.evaluate(() => localStorage.getItem('quorvel.map'))).state, focused);
  await reopen.page.waitForTimeout(800);
  await screenshot(reopen.page, 'map-focused-state');
  await reopen.ctx.close();
  await ctx.close();
});

// Hovers a grid of points and compares each county's legend colour (the tooltip's
// swatch) with the painted pixel under the pointer; answers how many points agree.
async function coloursUnderPointer(page, centreX, centreY) {
  let agree = 0;
  let tried = 0;
  for (const dx of [-90, 0, 90]) {
    for (const dy of [-60, 0, 60]) {
      await page.mouse.move(centreX + dx, centreY + dy);
      const probe = await page.evaluate(([x, y]) => {
        const tip = document.querySelector('.map-tip:not([hidden]) .tip-value .sw');
        if (!tip) return null;
        const main = document.querySelector('.mc-main');
        const r = main.getBoundingClientRect();
        const ratio = main.width / r.width;
        const [pr, pg, pb] = main.getContext('2d').getImageData(Math.round((x - r.left) * ratio), Math.round((y - r.top) * ratio), 1, 1).data;
        return { swatch: getComputedStyle(tip).backgroundColor, pixel: `rgb(${pr}, ${pg}, ${pb})` };
      }, [centreX + dx, centreY + dy]);
      if (!probe) continue;
      tried++;
      if (probe.swatch === probe.pixel) agree++;
    }
  }
  return { agree, tried };
}

test('served map: each county is painted in its own colour after switches and moves', { skip }, async () => {
  const { ctx, page, errors } = await mapPage({ metric: 'pop_density', state: 'KS' });
  await legendLayer(page, 'pop_density');
  // The focus move takes 650 ms; then the full paint finishes.
  const painted = async () => {
    await page.waitForTimeout(900);
    await page.waitForSelector('.map-canvas[data-paint="done"]');
  };
  await painted();
  const c = await page.evaluate(() => {
    const r = document.querySelector('.mc-overlay').getBoundingClientRect();
    // The centre of the safe rectangle, where the focused state is fitted.
    return { x: r.left + (320 + r.width - 76) / 2, y: r.top + (96 + r.height - 24) / 2 };
  });
  const check = async (when) => {
    const { agree, tried } = await coloursUnderPointer(page, c.x, c.y);
    assert.ok(tried >= 6, `${when}: the pointer finds counties with figures (${tried})`);
    assert.ok(agree >= tried - 2, `${when}: ${agree} of ${tried} counties painted in their legend colour`);
  };
  await check('first paint');

  // Away and back: the second showing recolours from the kept shape indexes.
  await page.click('.map-layer-btn');
  await page.click('.mlm-item[data-layer="settlement"]');
  await legendLayer(page, 'settlement');
  await page.click('.map-layer-btn');
  await page.click('.mlm-item[data-layer="pop_density"]');
  await legendLayer(page, 'pop_density');
  await painted();
  await check('after two switches');

  // A pan: the view is painted afresh once the movement stops.
  await page.mouse.move(c.x, c.y);
  await page.mouse.down();
  await page.mouse.move(c.x - 120, c.y - 40, { steps: 8 });
  await page.mouse.up();
  await painted();
  await check('after a pan');
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('served palette: finds "Travis" and "TX", opens pioneers on the pioneers page', { skip }, async () => {
  const { ctx, page } = await mapPage({ metric: 'pop_density' });
  await legendLayer(page, 'pop_density');
  await page.keyboard.press('Control+k');
  await page.waitForSelector('.palette.in .pal-input:focus');
  assert.deepEqual((await page.locator('.pal-item .pal-label').allTextContents()).slice(0, 2), ['Ondrel Map', 'Explore counties']);
  // A second Ctrl+K while open does nothing.
  await page.keyboard.press('Control+k');
  assert.equal(await page.locator('.palette').count(), 1);

  await page.fill('.pal-input', 'Travis');
  await page.waitForSelector('.pal-item .pal-label:has-text("Travis County")');
  assert.ok(await page.locator('.pal-body.with-preview .pal-preview .locator').count(), 'the county shows its locator');
  assert.doesNotMatch(await page.textContent('.pal-preview'), /null|undefined/);
  await screenshot(page, 'palette-travis');
  await page.keyboard.press('Enter');
  await page.waitForSelector('.palette', { state: 'detached' });

  await page.keyboard.press('Control+k');
  await page.fill('.pal-input', 'TX');
  await page.waitForSelector('.pal-item.on .pal-label:has-text("Texas")');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => location.hash === '#/state/TX');
  await page.waitForSelector('.palette', { state: 'detached' });

  await page.keyboard.press('Control+k');
  await page.fill('.pal-input', 'thoreau');
  // Thoreau is also a town: the thinker comes after the place hits.
  await page.click('.pal-item:has(.pal-sub:has-text("Thinker · "))');
  await page.waitForFunction(() => location.hash === '#/thinkers?focus=henry-david-thoreau');
  await page.waitForSelector('.palette', { state: 'detached' });

  await page.keyboard.press('Control+k');
  await page.fill('.pal-input', 'zzqqxx');
  await page.waitForSelector('.pal-empty');
  await page.mouse.click(5, 5);
  await page.waitForSelector('.palette', { state: 'detached' });
  await ctx.close();
});

test('served map: with no pack at all the map shows the no-pack panel', { skip }, async () => {
  const none = await serve(['--data-dir', mkdtempSync(join(tmp, 'data-')), '--free-pack', join(tmp, 'missing.sqlite')]);
  try {
    const { ctx, page } = await mapPage(null, none.url);
    await page.waitForSelector('.map-nopack .nopack');
    assert.match(await page.textContent('.map-nopack h2'), /The county data isn't on this device yet\./);
    assert.equal(await page.locator('.legend-head').count(), 0);
    await screenshot(page, 'map-no-pack');
    await page.click('.map-nopack button');
    await page.waitForFunction(() => location.hash === '#/library');
    await ctx.close();
  } finally {
    await none.stop();
  }
});

test('served map: with a pack that has scores the map opens on the Ondrel Score', { skip }, async () => {
  const pack = join(tmp, 'fixture.sqlite');
  buildFixturePack(pack);
  const scored = await serve(['--data-dir', mkdtempSync(join(tmp, 'data-')), '--free-pack', pack]);
  try {
    const { ctx, page, errors } = await mapPage(null, scored.url);
    await legendLayer(page, 'score_overall');
    assert.equal(await page.locator('.legend-pack').count(), 0);
    assert.doesNotMatch(await page.textContent('.legend'), /No data in this pack yet/);
    // The fixture has no vote: a stored vote choice falls back, and says which layer is missing.
    await page.evaluate(() => localStorage.setItem('quorvel.map', JSON.stringify({ metric: 'pres_rep_pct' })));
    await page.reload();
    await legendLayer(page, 'population');
    assert.match(await page.textContent('.legend-pack'), /^Presidential vote \(R %\) comes with a data pack\.$/);
    assert.deepEqual(errors, []);
    await ctx.close();
  } finally {
    await scored.stop();
  }
});
