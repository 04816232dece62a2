// The simulator in the real interface against `quorvel --serve`: the first
// design, autosave across a reload, undo and redo, the PNG picture and the
// landscapes (screenshots kept in test-output/).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { NOT_BUILT, decodePng, screenshot, startServed, simReady } from './support.js';

const skip = NOT_BUILT;

let served;

before(async () => {
  if (!skip) served = await startServed('qv-sim-');
});
after(() => served?.close());

const autosave = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('quorvel.sim.autosave')));

async function open(page, hash) {
  await page.goto(served.url + hash);
  await simReady(page, { timeout: 30000 });
}

async function settings(page) {
  await page.getByRole('button', { name: 'Settings' }).click();
  await page.waitForSelector('.sim-settings:not([hidden])');
}

test('sim: a fresh start shows the stage-5 homestead; edits undo, redo and survive a reload; the county is kept', { skip }, async () => {
  const ctx = await served.browser.newContext({ viewport: { width: 1380, height: 860 } });
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await open(page, '#/sim?county=41005');

  const first = await autosave(page);
  assert.equal(first.preset, 'zdop-stage5');
  assert.equal(first.items.length, 13);
  assert.equal(first.acres, 1);
  assert.equal(await page.textContent('.sim-county'), 'Clackamas County, OR');
  const summary = await page.evaluate(() => JSON.parse(localStorage.getItem('quorvel.sim.summary')));
  assert.equal(summary.items, 13);
  assert.equal(summary.preset, 'zdop-stage5');
  assert.ok(summary.lines.some((l) => l.id === 'cabin' && l.qty === 1));
  assert.equal(await page.getByRole('button', { name: 'Undo (Ctrl+Z)' }).isDisabled(), true);
  await screenshot(page, 'sim-stage5-pnw');
  // Software rendering draws the Low level: the lawn fills the lower stage, the
  // landscape lies beyond it and the homestead's timber and roofs stand in the middle.
  assert.equal(await page.evaluate(() => localStorage.getItem('quorvel.sim.quality')), 'low');
  const stage = await page.locator('.sim-stage').boundingBox();
  const rgb = decodePng(await page.screenshot());
  const at = (fx, fy) => rgb(Math.round(stage.x + stage.width * fx), Math.round(stage.y + stage.height * fy));
  const green = ([r, g, b]) => g > r + 10 && g > b + 10;
  assert.ok([[0.25, 0.85], [0.75, 0.8], [0.5, 0.72]].every(([fx, fy]) => green(at(fx, fy))), 'the lawn');
  // (the start-up view looks along the ground: the hills just past the lot's far edge)
  assert.ok([[0.3, 0.22], [0.8, 0.22]].every(([fx, fy]) => green(at(fx, fy))), 'the landscape beyond the lot');
  let timber = 0;
  for (let fx = 0.4; fx < 0.65; fx += 0.005) for (let fy = 0.35; fy < 0.6; fy += 0.005) if (!green(at(fx, fy))) timber++;
  assert.ok(timber > 150, `the homestead stands on the lot (${timber} samples)`);

  // One undo step: the lot size.
  await settings(page);
  await page.click('.sim-settings [data-acres="5"]');
  assert.equal((await autosave(page)).acres, 5);
  // The lot size and graphics level in force show as chosen.
  const chosen = (attr) => page.$$eval(`.sim-settings [data-${attr}][aria-pressed="true"]`, (els) => els.map((e) => e.textContent));
  assert.deepEqual(await chosen('acres'), ['5 acres']);
  await page.click('.sim-settings [data-quality="medium"]');
  assert.deepEqual(await chosen('quality'), ['Medium']);
  await page.click('.sim-settings [data-quality="low"]');
  assert.deepEqual(await chosen('quality'), ['Low']);
  await page.keyboard.press('Escape');
  await page.keyboard.press('Control+z');
  assert.equal((await autosave(page)).acres, 1);
  await page.keyboard.press('Control+Shift+z');
  assert.equal((await autosave(page)).acres, 5);

  await page.reload();
  await simReady(page, { timeout: 30000 });
  const again = await autosave(page);
  assert.equal(again.acres, 5);
  assert.deepEqual(again.items.map((p) => p.uid), first.items.map((p) => p.uid));
  // Opened again from an address without a county (the rail's link), the lot stays where it was.
  await page.evaluate(() => { location.hash = '#/plan'; });
  await page.waitForSelector('.sim-root', { state: 'detached' });
  await page.evaluate(() => { location.hash = '#/sim'; });
  await simReady(page, { timeout: 30000 });
  assert.equal(await page.textContent('.sim-county'), 'Clackamas County, OR');
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('sim: the picture downloads as a dated PNG; landscapes follow the county and the picker', { skip }, async () => {
  const ctx = await served.browser.newContext({ viewport: { width: 1280, height: 800 }, acceptDownloads: true });
  const page = await ctx.newPage();
  await open(page, '#/sim?county=04021');
  await page.waitForTimeout(300);
  await screenshot(page, 'sim-desert');

  await settings(page);
  const [download] = await Promise.all([
    page.waitForEvent('download'),
    page.getByRole('button', { name: 'Save a picture of the lot' }).click(),
  ]);
  const d = new Date();
  const p2 = (n) => String(n).padStart(2, '0');
  assert.equal(download.suggestedFilename(), `quorvel-homestead-${d.getFullYear()}-${p2(d.getMonth() + 1)}-${p2(d.getDate())}.png`);
  const bytes = await (await import('node:fs/promises')).readFile(await download.path());
  assert.deepEqual([...bytes.subarray(0, 4)], [0x89, 0x50, 0x4e, 0x47]);
  await page.waitForFunction(() => document.querySelector('.sim-toast')?.textContent === 'Saved a PNG snapshot');

  // The desert matches the county and is marked so; a chosen landscape is stored for it.
  await settings(page);
  assert.match(await page.textContent('.sim-settings option[value="desert"]'), /\(matches Pinal County\)$/);
  for (const id of ['rocky', 'atlantic', 'prairie', 'urban']) {
    await page.selectOption('.sim-settings select', id);
    await page.keyboard.press('Escape');
    await page.waitForTimeout(200);
    await screenshot(page, `sim-${id}`);
    const saved = await autosave(page);
    assert.deepEqual([saved.biome, saved.biomeFor], [id, 'Pinal County|AZ']);
    await settings(page);
  }
  await ctx.close();
});

test('sim: on Medium the shadows follow an edit but are not drawn again for a camera move', { skip }, async () => {
  const ctx = await served.browser.newContext({ viewport: { width: 1380, height: 860 } });
  await ctx.addInitScript(() => {
    localStorage.setItem('quorvel.sim.quality', 'medium');
    // the people stand still: their shadows move with them while they work
    localStorage.setItem('quorvel.sim.chores', '0');
    window.__shadowPasses = 0;
    const bind = WebGL2RenderingContext.prototype.bindFramebuffer;
    WebGL2RenderingContext.prototype.bindFramebuffer = function (target, fb) {
      if (fb) window.__shadowPasses++;
      return bind.call(this, target, fb);
    };
  });
  const page = await ctx.newPage();
  await open(page, '#/sim?county=41005');
  const passes = () => page.evaluate(() => window.__shadowPasses);
  await page.waitForTimeout(500);
  const start = await passes();
  assert.ok(start > 0, 'the first frame draws the shadow map');

  const stage = await page.locator('.sim-stage canvas').boundingBox();
  const [cx, cy] = [stage.x + stage.width * 0.2, stage.y + stage.height * 0.8];
  await page.mouse.move(cx, cy);
  await page.mouse.down();
  for (let i = 1; i <= 10; i++) await page.mouse.move(cx + i * 20, cy, { steps: 2 });
  await page.mouse.up();
  await page.waitForTimeout(300);
  assert.equal(await passes(), start, 'orbiting leaves the shadow map as it is');

  // The cabin stands in the middle of the stage: select it and turn it.
  const before = (await autosave(page)).items.find((p) => p.id === 'cabin').rot;
  await page.mouse.click(stage.x + stage.width / 2, stage.y + stage.height / 2);
  await page.keyboard.press('r');
  await page.waitForTimeout(300);
  assert.notEqual((await autosave(page)).items.find((p) => p.id === 'cabin').rot, before);
  assert.ok(await passes() > start, 'a turned thing casts its shadow anew');
  await ctx.close();
});
