// The growing garden in the real interface against `quorvel --serve`: the
// food plan of a couple in Clackamas County, OR, drawn in four raised beds and
// a market row on day 200, and the beds' own plants back once it is cleared.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { NOT_BUILT, screenshot, startServed } from './support.js';

const skip = NOT_BUILT;
let served;

before(async () => { if (!skip) served = await startServed('qv-sim-garden-'); });
after(async () => { await served?.close(); });

test('the garden on day 200 grows in the placed beds and rows, and clears', { skip }, async () => {
  const ctx = await served.browser.newContext({ viewport: { width: 1280, height: 820 } });
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.addInitScript(() => { globalThis.__QV_TEST__ = {}; });
  await page.goto(`${served.url}#/sim?county=41005`);
  await page.waitForSelector('.sim-root[data-ready]', { timeout: 30000 });

  const shown = await page.evaluate(async () => {
    const sim = globalThis.__QV_TEST__.sim;
    for (const [x, z] of [[3, 8], [6.5, 8], [3, 10.5], [6.5, 10.5]]) sim.addItem('bed', x, z, 90, true);
    sim.addItem('marketrow', -4, 12, 0, true);
    sim.select(null);
    sim.world.setSeason(200);
    const plan = sim.foodPlan({ adults: 2 });
    sim.garden.show(plan, 200);
    await new Promise((ok) => setTimeout(ok, 400));
    sim.world.camera.position.set(14, 9, 24);
    sim.world.controls.target.set(2, 0.5, 9);
    sim.world.controls.update();
    sim.pacer.request();
    const beds = sim.state.items.filter((p) => p.id === 'bed').map((p) => sim.objects.get(p.uid));
    return {
      frost: plan.frost && [plan.frost.last, plan.frost.first],
      drawn: sim.garden.drawn,
      meshes: sim.world.scene.getObjectByName('garden-growth').children.length,
      hidden: beds.every((o) => o.getObjectByName('plants').visible === false),
      tomato: plan.plantings.some((p) => p.crop === 'tomato' && p.sow < 200),
    };
  });
  assert.ok(shown.frost, 'the county has frost dates');
  assert.ok(shown.tomato, 'tomatoes are in by day 200');
  assert.ok(shown.drawn > 50, `${shown.drawn} plant shapes`);
  assert.ok(shown.meshes >= 1 && shown.meshes <= 5, 'one instanced mesh per shape');
  assert.ok(shown.hidden, "the beds' sample plants are hidden");
  await page.waitForTimeout(300);
  await screenshot(page, 'sim-garden-day200');

  const cleared = await page.evaluate(() => {
    const sim = globalThis.__QV_TEST__.sim;
    sim.garden.show(null, null);
    const beds = sim.state.items.filter((p) => p.id === 'bed').map((p) => sim.objects.get(p.uid));
    return { left: sim.world.scene.getObjectByName('garden-growth').children.length, back: beds.every((o) => o.getObjectByName('plants').visible) };
  });
  assert.deepEqual(cleared, { left: 0, back: true });
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('the food plan and chores sections: watch it grow on the lot, and both calendar files download', { skip }, async () => {
  const ctx = await served.browser.newContext({ viewport: { width: 1280, height: 900 }, acceptDownloads: true });
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.addInitScript(() => { globalThis.__QV_TEST__ = {}; });
  await page.goto(`${served.url}#/sim?county=41005`);
  await page.waitForSelector('.sim-root[data-ready]', { timeout: 30000 });
  // No design panel mounts the sections yet: the test mounts them over the stage.
  await page.evaluate(() => {
    const t = globalThis.__QV_TEST__;
    t.sim.addItem('bed', 3, 8, 90, true);
    const saved = [];
    const host = t.sections.host({ setInputs: (patch) => saved.push(patch) });
    t.saved = saved;
    const box = document.createElement('div');
    box.style.cssText = 'position:fixed;left:90px;top:60px;width:560px;bottom:0;overflow:auto;z-index:50;background:#1d232b;color:#eee;padding:10px';
    box.append(t.sections.foodSection(host, { adults: 2, foodShare: 0.3 }), t.sections.choresSection(host, { household: 'couple', adults: 2 }));
    document.body.append(box);
  });
  const food = page.getByRole('region', { name: 'Food plan' });
  assert.match(await food.locator('.sim-food-warn').first().innerText(), /^Past 25 percent: /);
  await food.getByRole('button', { name: 'Show it on the lot' }).click();
  await page.waitForFunction(() => globalThis.__QV_TEST__.sim.garden.drawn > 0);
  await food.getByRole('button', { name: 'Back to the finished garden' }).click();
  await page.waitForFunction(() => globalThis.__QV_TEST__.sim.garden.drawn === 0);

  const [garden] = await Promise.all([page.waitForEvent('download'), food.getByRole('button', { name: 'Download the garden calendar (.ics)' }).click()]);
  assert.equal(garden.suggestedFilename(), 'garden-calendar.ics');
  const chores = page.getByRole('region', { name: 'Chores and roles' });
  await chores.getByRole('textbox', { name: 'Name of Adult 1' }).fill('Ann, "B"; C');
  await chores.getByRole('textbox', { name: 'Name of Adult 1' }).press('Enter');
  await chores.getByRole('textbox', { name: 'Name of Ann, "B"; C' }).waitFor();
  const [file] = await Promise.all([page.waitForEvent('download'), chores.getByRole('button', { name: 'Add to my calendar (.ics)' }).click()]);
  assert.equal(file.suggestedFilename(), 'homestead-chores.ics');
  const { readFile } = await import('node:fs/promises');
  assert.match(await readFile(await file.path(), 'utf8'), /SUMMARY:Cook meals \(Ann\\, "B"\\; C\)/);
  assert.equal(await page.locator('.sim-toast').innerText(), 'Calendar file saved. Open it to add the chores to your calendar.');
  assert.deepEqual(await page.evaluate(() => globalThis.__QV_TEST__.saved.at(-1)), { names: { 'h-a0': 'Ann, "B"; C' } });
  assert.deepEqual(errors, []);
  await ctx.close();
});
