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
