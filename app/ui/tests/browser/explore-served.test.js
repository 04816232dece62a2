// The county drawer, Explore and the state page against the real program:
// `quorvel --serve` over a small fixture pack built here (figures for a few
// counties) and over the shipped free pack, driven in Chromium.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { geoPath } from 'd3-geo';
import { feature } from 'topojson-client';
import { FREE_PACK, NOT_BUILT, PROGRAM, UI_DIR, launch, screenshot, serveProgram } from './support.js';
import { buildFixturePack } from './fixture-pack.js';

const skip = NOT_BUILT;

// ---- the program ----

let tmp;
let browser;
let fixture;
let free;

before(async () => {
  if (skip) return;
  tmp = mkdtempSync(join(tmpdir(), 'qv-explore-'));
  const pack = join(tmp, 'fixture.sqlite');
  buildFixturePack(pack);
  [fixture, free] = await Promise.all([
    serveProgram(PROGRAM, ['--data-dir', mkdtempSync(join(tmp, 'data-')), '--free-pack', pack]),
    serveProgram(PROGRAM, ['--data-dir', mkdtempSync(join(tmp, 'data-')), '--free-pack', FREE_PACK]),
  ]);
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await Promise.all([fixture?.stop(), free?.stop()]);
  if (tmp) rmSync(tmp, { recursive: true, force: true });
});

// A fresh page with local storage preset; the opener is answered here and records
// what it was asked to open, so no address leaves the machine.
async function openPage(server, hash, storage = {}) {
  const ctx = await browser.newContext({ viewport: { width: 1380, height: 880 } });
  await ctx.addInitScript((items) => {
    if (sessionStorage.getItem('qv-test-preset')) return;
    sessionStorage.setItem('qv-test-preset', '1');
    localStorage.clear();
    for (const [k, v] of Object.entries(items)) localStorage.setItem(k, JSON.stringify(v));
  }, storage);
  const page = await ctx.newPage();
  const errors = [];
  const opened = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.route((url) => decodeURIComponent(url.pathname) === '/__ipc/plugin:opener|open_url', (route) => {
    opened.push(JSON.parse(route.request().postData()).url);
    route.fulfill({ status: 200, contentType: 'application/json', body: 'null' });
  });
  await page.goto(server.url + hash);
  return { ctx, page, errors, opened };
}

async function until(check, ms = 3000) {
  const end = Date.now() + ms;
  while (!check()) {
    if (Date.now() > end) throw new Error('timed out waiting');
    await new Promise((ok) => setTimeout(ok, 20));
  }
}

const drawerReady = (page, fips) => page.waitForSelector(`.drawer.open[data-state="ready"] .cp[data-fips="${fips}"] .sf-panel`);
const texts = (page, sel) => page.locator(sel).allTextContents();

test('drawer: every section in order, merged zoning with its tags, links through the opener only', { skip }, async () => {
  const { ctx, page, errors, opened } = await openPage(fixture, '#/state/TX');
  await page.waitForSelector('.state-page[data-ready]');
  await page.click('.tr:has-text("Travis County")');
  await drawerReady(page, '48453');
  const d = '.drawer .cp';

  assert.deepEqual(await texts(page, `${d} .cp-sec h3`), ['Explore this county', 'Can I live here?', 'Score breakdown',
    'Climate & weather', 'Risk', 'Who lives here', 'Safety', 'Politics', 'Cities & towns']);
  assert.match(await page.textContent(`${d} .cp-hero`), /48453COUNTY PROFILE.*Travis County.*Texas.*Urban.*1\.3M people.*1,023 sq mi.*Hills.*#1 in TX.*6\.2/s);
  assert.match(await page.textContent(`${d} .cp-place`), /Locator · Texas.*800\+ people per sq mi.*RUCC 1 · Metro, 1 million\+ people/s);
  assert.match(await page.textContent(`${d} .cp-stats`), /\$45,000.*\$520k.*\$1,650\/mo.*\$92k.*1,262\/mi².*34\.7.*11\.8%.*3\.9%/s);

  // Zoning: one rule per topic, known topics first, the unknown topic last.
  assert.equal(await page.textContent(`${d} .cp-zoning .cp-sec-aside`), '5 of 6 verified');
  assert.deepEqual(await page.locator(`${d} .zr`).evaluateAll((rows) => rows.map((r) => r.dataset.topic)),
    ['thow', 'min_sq_ft', 'composting_toilet', 'rainwater', 'offgrid_power', 'well_drilling']);
  assert.match(await page.textContent(`${d} .zr[data-topic="thow"]`), /Allowed/);
  assert.equal(await page.locator(`${d} .zr[data-topic="thow"] .zr-tag`).count(), 0, 'the verified county rule wins');
  assert.equal(await page.textContent(`${d} .zr[data-topic="composting_toilet"] .zr-tag`), 'State law · TX');
  assert.match(await page.textContent(`${d} .zr[data-topic="min_sq_ft"]`), /Legacy default 400 sq ft — unconfirmed/);
  assert.match(await page.textContent(`${d} .zr[data-topic="well_drilling"] .zr-topic`), /^well drilling$/);
  assert.match(await page.textContent(`${d} .cp-zoning .cp-note`), /^1 of these rules haven't been verified for Travis County yet\./);
  const power = await page.textContent(`${d} .zr[data-topic="offgrid_power"]`);
  assert.match(power, /No rule <b>requires<\/b> a grid tie\..*“Nothing here requires it\.”.*Code § 1.*82% confidence.*Checked by a person.*Verified Mar 2026/s);
  // An address that is no plain http(s) address stays text.
  assert.equal(await page.locator(`${d} .zr[data-topic="rainwater"] a`).count(), 0);
  assert.equal(await page.textContent(`${d} .zr[data-topic="rainwater"] .zr-src`), 'javascript:alert(1)');

  await page.click(`${d} .zr[data-topic="offgrid_power"] a.zr-src`);
  await page.click(`${d} .cp-link[data-link="wikipedia"]`);
  await until(() => opened.length === 2);
  assert.deepEqual(opened, ['https://codes.example.org/travis?x=1', 'https://en.wikipedia.org/wiki/Travis_County,_Texas']);
  assert.ok(page.url().endsWith('#/state/TX'), 'the window did not navigate');
  assert.deepEqual(await page.locator(`${d} .cp-link`).evaluateAll((a) => a.map((x) => x.dataset.link)),
    ['wikipedia', 'zillow', 'landwatch', 'hipcamp', 'harvesthosts', 'boondockers']);

  const rest = await page.textContent(d);
  assert.match(rest, /Off-grid systems.*Works well here.*What grows here.*Livestock/s);
  assert.match(rest, /Summer high96°F.*Winter low41°F.*Precipitation34\.3 in.*41°.*96°.*Soil\s*Clay\s*Loam/s);
  assert.match(rest, /PFAS sites2 · max 41\.5 ppt.*Disasters, last 10 yrs3\s*Flood2021 ×2\s*Storm2019/s);
  const legend = await page.textContent(`${d} .cp-people .dlegend`);
  assert.match(legend, /Hispanic\/Latino 34%.*White 47%.*Black 7\.8%.*Asian 7\.6%.*Two\+ \/ other 3\.6%/s);
  assert.doesNotMatch(legend, /Native American|Pacific Islander/, 'shares under 0.5 stay out of the legend');
  assert.equal(await page.getAttribute(`${d} .cp-people .dbar`, 'aria-label'),
    'Race & ethnicity: Hispanic/Latino 34%, White 47%, Black 7.8%, Asian 7.6%, Native American 0.3%, Pacific Islander 0.1%, Two+ / other 3.6%');
  assert.match(rest, /Census ACS 5-year estimates 2019–2023\./);
  assert.match(rest, /410 violent crimes per 100,000 people a year.*Higher than 72% of US counties.*State 430.*US 380/s);
  assert.match(rest, /D 38%.*2020 presidential.*R 62%/s);
  assert.match(rest, /Austin960k.*Pflugerville65k.*Manor—/s);
  assert.doesNotMatch(rest, /null|undefined|NaN/);
  assert.equal(await page.locator(`${d} b:has-text("requires")`).count(), 0, 'pack text is never markup');
  await screenshot(page, 'drawer-travis-fixture');

  // Escape closes; so does the close button.
  await page.keyboard.press('Escape');
  await page.waitForSelector('.drawer:not(.open)[aria-hidden="true"]', { state: 'attached' });
  await page.click('.tr:has-text("Loving County")');
  await drawerReady(page, '48301');
  assert.match(await page.textContent('.drawer .cp-politics'), /Liberal\s*R\+50\s*Conservative/);
  assert.equal(await page.$eval('.drawer .spectrum-dot', (el) => el.style.left), '95%');
  // Every figure the pack lacks reads as a dash or a no-data text, never a zero.
  assert.deepEqual(await texts(page, '.drawer .cp-stats .stat-value'), ['—', '—', '—', '—', '2/mi²', '—', '—', '—']);
  assert.match(await page.textContent('.drawer .cp-risk'), /PFAS sitesNot in this pack yet.*Disasters, last 10 yrsNot in this pack yet/s);
  assert.match(await page.textContent('.drawer .cp-cities'), /City profiles arrive with the 2026 data pack\./);
  await page.click('.drawer-close');
  await page.waitForSelector('.drawer:not(.open)[aria-hidden="true"]', { state: 'attached' });
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('drawer: opening A then B before A answers shows only B; an unknown county says so', { skip }, async () => {
  const { ctx, page } = await openPage(fixture, '#/state/TN');
  await page.waitForSelector('.state-page[data-ready]');
  let releaseA;
  const aHeld = new Promise((ok) => { releaseA = ok; });
  await page.route((url) => url.pathname.endsWith('/__ipc/get_county'), async (route) => {
    if (JSON.parse(route.request().postData()).fips === '47093') await aHeld;
    route.continue();
  });
  await page.click('.tr:has-text("Knox County")');
  await page.click('.tr:has-text("Davidson County")');
  await drawerReady(page, '47037');
  releaseA();
  await page.waitForTimeout(300);
  assert.equal(await page.locator('.drawer .cp').count(), 1);
  assert.equal(await page.getAttribute('.drawer .cp', 'data-fips'), '47037');

  // The state map opens the drawer too; a code the pack lacks gets its message.
  await page.dispatchEvent('.state-map path[data-fips="47093"]', 'click');
  await drawerReady(page, '47093');
  await page.dispatchEvent('.state-map path[data-fips="47003"]', 'click');
  await page.waitForSelector('.drawer[data-state="error"]');
  assert.match(await page.textContent('.drawer .hatched-box'), /^This county isn't in the current pack\. .+/);
  await ctx.close();
});

test('explore: sorting puts missing values last, filters keep their record, compare holds four', { skip }, async () => {
  const { ctx, page, errors } = await openPage(fixture, '#/explore', { 'quorvel.explore': { composting: true, maxLand: 'x' } });
  await page.waitForSelector('.ex-content[data-ready]');
  assert.equal(await page.textContent('.ex-count'), '7 of 7 counties');
  assert.equal(await page.locator('.ex-toggle:has-text("Composting toilets allowed")').count(), 0, 'no county allows composting');
  const names = () => page.locator('.tr .cell-name b').allTextContents();
  const land = () => page.locator('.tr').evaluateAll((rows) => rows.map((r) => r.children[5].textContent));

  // Score, best first, counties without one last.
  assert.deepEqual(await names(), ['Knox County', 'Blount County', 'Loudon County', 'Travis County', 'Davidson County', 'Loving County', 'Anderson County']);
  await page.click('.th-sort[data-key="land"]');
  assert.deepEqual(await land(), ['$400', '$7,000', '$8,000', '$9,000', '$45k', '—', '—']);
  await page.click('.th-sort[data-key="land"]');
  assert.deepEqual(await land(), ['$45k', '$9,000', '$8,000', '$7,000', '$400', '—', '—']);
  assert.equal(await page.getAttribute('.th-sort[data-key="land"]', 'class'), 'th th-sort r on');

  // Land under $500 keeps only counties with a land cost under it.
  await page.locator('.ex-slider[data-key="maxLand"] input').fill('0');
  await page.waitForFunction(() => document.querySelector('.ex-count').textContent === '1 of 7 counties');
  assert.deepEqual(await names(), ['Anderson County']);
  await page.locator('.ex-slider[data-key="maxLand"] input').fill('10');
  await page.check('.ex-toggle:has-text("Tiny homes on wheels allowed") input');
  await page.waitForFunction(() => document.querySelector('.ex-count').textContent === '2 of 7 counties');
  assert.deepEqual((await names()).sort(), ['Anderson County', 'Travis County'], 'conditional counts as allowed');
  assert.match(await page.textContent('.ex-toggle .ex-note'), /^2 counties verified so far/);
  await page.click('.ex-chip[data-value="rural"]');
  assert.deepEqual(await names(), ['Anderson County']);
  const stored = JSON.parse(await page.evaluate(() => localStorage.getItem('quorvel.explore')));
  assert.deepEqual([stored.thow, stored.composting, stored.maxLand, stored.settlement], [true, false, 10, ['rural']],
    'a toggle whose condition is not met is switched off in the record');
  await page.click('.ex-reset');
  await page.waitForFunction(() => document.querySelector('.ex-count')?.textContent === '7 of 7 counties');

  // Compare: a fifth tick is refused; the tray and the tab count follow the list.
  for (const n of ['Knox', 'Blount', 'Loudon', 'Travis', 'Davidson']) await page.click(`.tr:has-text("${n} County") .cmp-check`);
  await page.waitForSelector('.toast:has-text("You can compare up to 4 counties.")');
  assert.deepEqual(JSON.parse(await page.evaluate(() => localStorage.getItem('quorvel.compare'))), ['47093', '47009', '47105', '48453']);
  assert.equal(await page.locator('.tray-chip').count(), 4);
  assert.equal(await page.locator('.cmp-check.on').count(), 4);
  assert.equal(await page.textContent('.ex-tab[data-tab="compare"]'), 'Compare 4');
  assert.equal(await page.locator('.drawer.open').count(), 0, 'a tick does not open the row');
  await page.click('.tray-chip:has-text("Loudon County") .tray-x');
  assert.equal(await page.textContent('.ex-tab[data-tab="compare"]'), 'Compare 3');

  await page.click('.compare-tray .btn-primary');
  await page.waitForSelector('.cmp-grid');
  assert.deepEqual(await texts(page, '.cmp-head .cmp-name'), ['Knox County', 'Blount County', 'Travis County']);
  assert.deepEqual(await texts(page, '.cmp-cell.best[data-key="score_overall"]'), ['7.1']);
  assert.deepEqual(await texts(page, '.cmp-cell.best[data-key="land_cost_per_acre"]'), ['$8,000']);
  assert.equal(await page.locator('.cmp-cell.best[data-key="home_value"]').count(), 0, 'one present value: no best');
  await page.click('.cmp-head[data-fips="47009"] .cmp-remove');
  await page.waitForFunction(() => document.querySelectorAll('.cmp-head').length === 2);
  await screenshot(page, 'explore-compare-fixture');

  await page.click('.ex-tab[data-tab="states"]');
  await page.waitForSelector('.ex-content[data-ready] .tr');
  assert.deepEqual(await page.locator('.tr').evaluateAll((rows) => rows.map((r) => r.innerText.replace(/\s+/g, ' ').trim())), [
    '1 Tennessee 5 counties 6.4 $8,000 48 in 1.3M 2', '2 Texas 2 counties 5.2 $45,000 34.3 in 1.3M 1',
  ]);
  await page.click('.tr:has-text("Texas")');
  await page.waitForFunction(() => location.hash === '#/state/TX');
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('state page: "Read more", the county map, renumbering, "Open on Ondrel Map"; "ZZ" is not found', { skip }, async () => {
  const { ctx, page, errors } = await openPage(fixture, '#/state/TN', { 'quorvel.map': { metric: 'pop_density', mode: 'quantile' } });
  await page.waitForSelector('.state-page[data-ready]');
  assert.equal(await page.locator('.st-desc p').count(), 2);
  await page.click('.st-more');
  assert.equal(await page.locator('.st-desc p').count(), 5);
  assert.equal(await page.locator('.st-more').count(), 0);
  assert.equal(await page.locator('.state-map path').count(), 95, 'every county shape of Tennessee');
  assert.equal(await page.getAttribute('.state-map path[data-fips="47001"]', 'class'), 'missing');
  assert.equal(await page.textContent('.state-map path[data-fips="47001"] title'), 'Anderson County · —');
  assert.equal(await page.textContent('.state-map path[data-fips="47093"] title'), 'Knox County · 7.1');
  assert.deepEqual(await texts(page, '.st-stats .stat-value'), ['5', '1.3M', '$8,000', '2 of 5']);
  assert.match(await page.textContent('.st-ranked-head'), /Average score 6\.4/);

  const order = () => page.locator('.tr').evaluateAll((rows) => rows.map((r) => `${r.children[0].textContent} ${r.children[2].textContent}`));
  // Only scored counties are numbered, in the current order.
  assert.deepEqual(await order(), ['1 Knox County', '2 Blount County', '3 Loudon County', '4 Davidson County', ' Anderson County']);
  await page.click('.th-sort[data-key="land"]');
  assert.deepEqual(await order(), [' Anderson County', '1 Loudon County', '2 Knox County', '3 Blount County', '4 Davidson County']);
  await screenshot(page, 'state-tn-fixture');

  await page.click('button:has-text("Open on Ondrel Map")');
  await page.waitForFunction(() => location.hash === '#/map');
  assert.deepEqual(JSON.parse(await page.evaluate(() => localStorage.getItem('quorvel.map'))),
    { metric: 'pop_density', mode: 'quantile', state: 'TN', country: 'us' });
  await page.waitForFunction(() => document.querySelector('.map-focus')?.value === 'TN');

  await page.goto(fixture.url + '#/state/ZZ');
  await page.waitForSelector('.st-missing');
  assert.match(await page.textContent('.st-missing'), /^State not found.+/);
  assert.deepEqual(errors, []);
  await ctx.close();
});

// Where a county lies on the map at zoom 1: its centroid in the atlas frame, fitted
// into the map view as the map does it.
function countyCentroid(fips) {
  const atlas = JSON.parse(readFileSync(join(UI_DIR, 'node_modules/us-atlas/counties-albers-10m.json'), 'utf8'));
  const f = feature(atlas, atlas.objects.counties).features.find((x) => String(x.id).padStart(5, '0') === fips);
  return geoPath().centroid(f);
}

test('free pack: Explore lists every county with few rows in the page; a click on Travis County opens it', { skip }, async () => {
  const { ctx, page, errors } = await openPage(free, '#/explore');
  await page.waitForSelector('.ex-content[data-ready]', { timeout: 30000 });
  assert.equal(await page.textContent('.ex-count'), '3,235 of 3,235 counties');
  // Filters on figures this pack lacks are off and say so; the rest stay live.
  for (const key of ['maxLand', 'minScore']) {
    assert.equal(await page.locator(`.ex-slider[data-key="${key}"] input`).isDisabled(), true, key);
    assert.equal(await page.textContent(`.ex-slider[data-key="${key}"] .ex-nodata`), 'No data in this pack');
  }
  assert.equal(await page.locator('.ex-slider[data-key="minRain"] input').isDisabled(), false);
  assert.ok(await page.locator('.tr').count() < 100);
  // The list tells assistive technology its full size and where each built row stands.
  assert.equal(await page.getAttribute('.stable-wrap[role="table"]', 'aria-rowcount'), '3236');
  assert.equal(await page.getAttribute('.stable-wrap[role="table"]', 'aria-label'), 'Counties');
  assert.equal(await page.locator('[role="rowgroup"] > .thead[role="row"] [role="columnheader"]').count(), 11);
  assert.equal(await page.getAttribute('[role="columnheader"]:has(.th-sort[data-key="score"])', 'aria-sort'), 'descending');
  assert.equal(await page.getAttribute('.tr >> nth=0', 'aria-rowindex'), '2');
  // A keyboard user tabs from the filters into the list and scrolls it with the keys.
  await page.focus('.ex-search');
  for (let i = 0; i < 40 && !(await page.evaluate(() => document.activeElement?.classList.contains('tbody'))); i++) await page.keyboard.press('Tab');
  assert.ok(await page.evaluate(() => document.activeElement?.classList.contains('tbody')), 'the list takes the focus');
  const scrolled = () => page.evaluate(() => document.querySelector('.tbody').scrollTop);
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  assert.equal(await scrolled(), 88);
  await page.keyboard.press('ArrowUp');
  assert.equal(await scrolled(), 44);
  await page.keyboard.press('End');
  await page.waitForTimeout(100);
  assert.ok(await page.locator('.tr').count() < 100);
  assert.equal(await page.locator('.tr').last().getAttribute('style').then((s) => /top:\s*(\d+)px/.exec(s)[1]), String(3234 * 44));
  assert.equal(await page.locator('.tr').last().getAttribute('aria-rowindex'), '3236');
  // Four ticked: the tray's button stays clear of the help dock.
  const checks = page.locator('.tr .cmp-check');
  for (let i = 0; i < 4; i += 1) await checks.nth(i).click();
  const button = await page.locator('.compare-tray .btn-primary').boundingBox();
  const dock = await page.locator('.help-dock').boundingBox();
  assert.ok(button.y + button.height <= dock.y || button.x + button.width <= dock.x, JSON.stringify({ button, dock }));
  assert.equal(await page.evaluate(([x, y]) => Boolean(document.elementFromPoint(x, y)?.closest('.compare-tray')), [button.x + button.width / 2, button.y + button.height / 2]), true);
  await screenshot(page, 'explore-tray-dock');
  await page.fill('.ex-search', 'travis');
  await page.waitForFunction(() => document.querySelector('.ex-count').textContent === '1 of 3,235 counties');

  await page.goto(free.url + '#/explore?tab=states');
  await page.waitForSelector('.tr');
  assert.ok((await texts(page, '.tr .cell-name small')).includes('1 county'));

  // No county of Vermont has a score here: listed by name, none numbered.
  await page.goto(free.url + '#/state/VT');
  await page.waitForSelector('.state-page[data-ready]');
  assert.match(await page.textContent('.st-ranked-head h3'), /^Counties, listed by name$/);
  const first = await page.locator('.tr').first().evaluate((r) => [r.children[0].textContent, r.children[2].textContent]);
  assert.deepEqual(first, ['', 'Addison County']);
  // Puerto Rico's municipios are drawn, in the map's inset.
  await page.goto(free.url + '#/state/PR');
  await page.waitForSelector('.state-page[data-ready]');
  assert.equal(await page.locator('.state-map path').count(), 78);
  assert.equal(await page.locator('.tr .mini-empty').count(), 0);
  await screenshot(page, 'state-pr-free');

  await page.goto(free.url + '#/map');
  await page.waitForSelector('.map-canvas[data-paint="done"]');
  const [x, y] = countyCentroid('48453');
  const at = await page.evaluate(([fx, fy]) => {
    const el = document.querySelector('.mc-overlay');
    const r = el.getBoundingClientRect();
    const pad = 28;
    const top = r.height > 560 ? 92 : 56;
    const s = Math.min((r.width - 2 * pad) / 975, (r.height - pad - top) / 610);
    return { x: r.left + (r.width - 975 * s) / 2 + s * fx, y: r.top + top + (r.height - pad - top - 610 * s) / 2 + s * fy };
  }, [x, y]);
  await page.mouse.move(at.x, at.y);
  await page.waitForSelector('.map-tip[data-fips="48453"]');
  await page.mouse.click(at.x, at.y);
  await drawerReady(page, '48453');
  assert.match(await page.textContent('.drawer .cp-hero'), /Travis County/);
  await screenshot(page, 'drawer-travis-free');
  assert.deepEqual(errors, []);
  await ctx.close();
});
