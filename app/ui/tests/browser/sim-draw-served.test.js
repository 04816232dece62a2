// The Draw panel in the real interface against `quorvel --serve`: Smart fill
// fences the stage-5 lot, its card prices it, and undo and redo take the
// fence away and bring it back, in the saved design too.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { NOT_BUILT, screenshot, startServed, simReady } from './support.js';

const skip = NOT_BUILT;
let served;

before(async () => { if (!skip) served = await startServed('qv-sim-draw-'); });
after(async () => { await served?.close(); });

const savedBuilds = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('quorvel.sim.autosave') ?? '{}').builds ?? []);

// A fresh page on the simulator with the Draw panel open on its Fence tab.
async function fenceTab() {
  const ctx = await served.browser.newContext({ viewport: { width: 1380, height: 860 } });
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(`${served.url}#/sim?county=41005`);
  await simReady(page, { timeout: 30000 });
  const drawBtn = page.getByRole('button', { name: 'Draw paths, fences and drip lines' });
  await drawBtn.click();
  assert.equal(await drawBtn.getAttribute('aria-pressed'), 'true');
  const panel = page.getByRole('dialog', { name: 'Draw' });
  await panel.locator('.sim-draw-tab', { hasText: 'Fence' }).click();
  return { ctx, page, errors, panel };
}

test('Smart fill fences the lot; undo and redo take it away and bring it back', { skip }, async () => {
  const { ctx, page, errors, panel } = await fenceTab();
  await panel.getByRole('button', { name: 'Smart fill' }).click();
  assert.match(await page.locator('.sim-toast').textContent(), /^Fenced in your area: \d+ ft(, | · )/);
  const card = panel.locator('.sim-draw-card');
  await card.waitFor();
  assert.equal(await card.locator('strong').textContent(), 'Welded wire garden fence, 4 ft');
  assert.match(await card.locator('.sim-draw-total').textContent(), /^\$\d{1,3}(,\d{3})*\.\d{2}$/);
  await card.getByRole('button', { name: 'What it takes' }).click();
  assert.match(await card.locator('.sim-draw-lines').textContent(), /Steel T-posts, 6 ft/);
  await page.waitForFunction(() => (JSON.parse(localStorage.getItem('quorvel.sim.autosave') ?? '{}').builds ?? []).length === 1);
  const [fence] = await savedBuilds(page);
  assert.equal(fence.kind, 'fence');
  assert.equal(fence.auto, true);
  assert.ok(fence.pts.length >= 4);
  await screenshot(page, 'sim-draw-fence');

  await page.locator('.sim-bar button', { hasText: 'Undo' }).click();
  await card.waitFor({ state: 'detached' });
  await page.waitForFunction(() => !(JSON.parse(localStorage.getItem('quorvel.sim.autosave') ?? '{}').builds ?? []).length);
  await page.locator('.sim-bar button', { hasText: 'Redo' }).click();
  await card.waitFor();
  await page.waitForFunction(() => (JSON.parse(localStorage.getItem('quorvel.sim.autosave') ?? '{}').builds ?? []).length === 1);
  assert.deepEqual((await savedBuilds(page))[0].pts, fence.pts);
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('a fence drawn by hand: the label follows the pointer, and the status counts the posts dropped and taken back', { skip }, async () => {
  const { ctx, page, errors, panel } = await fenceTab();
  await panel.getByRole('button', { name: 'Draw by hand' }).click();
  const status = panel.locator('.sim-draw-posts');
  assert.equal(await status.textContent(), '0 posts · 0 ft');

  // open ground near the bottom of the stage
  const box = await page.locator('.sim-stage canvas').boundingBox();
  const at = (fx, fy) => [box.x + box.width * fx, box.y + box.height * fy];
  const label = page.locator('.sim-draw-label');
  for (const [n, [x, y]] of [at(0.35, 0.86), at(0.55, 0.86), at(0.55, 0.74)].entries()) {
    await page.mouse.move(x, y, { steps: 4 });
    await label.waitFor();
    const l = await label.boundingBox();
    assert.ok(Math.abs(l.x - (x + 14)) <= 2 && Math.abs(l.y - (y + 14)) <= 2, `the label stands by the pointer: ${JSON.stringify(l)} for ${x}, ${y}`);
    await page.mouse.click(x, y);
    assert.match(await status.textContent(), new RegExp(`^${n + 1} posts? · \\d+ ft$`));
  }
  const feet = Number(/(\d+) ft/.exec(await status.textContent())[1]);
  assert.ok(feet > 0);
  await page.keyboard.press('Backspace');
  assert.match(await status.textContent(), /^2 posts · \d+ ft$/);
  assert.ok(Number(/(\d+) ft/.exec(await status.textContent())[1]) < feet);
  await page.keyboard.press('Escape');
  await status.waitFor({ state: 'detached' });
  assert.ok(await panel.getByRole('button', { name: 'Draw by hand' }).isVisible());
  assert.ok(await label.isHidden());
  assert.deepEqual(errors, []);
  await ctx.close();
});
