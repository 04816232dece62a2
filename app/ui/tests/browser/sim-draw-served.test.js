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
async function fenceTab(quality = null) {
  const ctx = await served.browser.newContext({ viewport: { width: 1380, height: 860 } });
  if (quality) await ctx.addInitScript((q) => localStorage.setItem('quorvel.sim.quality', q), quality);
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

// The canvas's own pixels (RGBA) in a box given in fractions of its size.
const pixels = (page, [fx0, fy0, fx1, fy1]) => page.evaluate(async (box) => {
  await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
  const gl = document.querySelector('.sim-stage canvas');
  const c = document.createElement('canvas');
  [c.width, c.height] = [gl.width, gl.height];
  const g = c.getContext('2d');
  g.drawImage(gl, 0, 0);
  const [x0, y0] = [Math.round(box[0] * c.width), Math.round(box[1] * c.height)];
  return Array.from(g.getImageData(x0, y0, Math.round(box[2] * c.width) - x0, Math.round(box[3] * c.height) - y0).data);
}, [fx0, fy0, fx1, fy1]);
// How many pixels differ between two such boxes.
const differing = (a, b) => {
  let n = 0;
  for (let i = 0; i < a.length; i += 4) if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) n++;
  return n;
};

test('at Low, a fence drawn by hand leaves the ground as it was where its tail has passed, each time one is drawn', { skip }, async () => {
  const { ctx, page, errors, panel } = await fenceTab('low');
  const box = await page.locator('.sim-stage canvas').boundingBox();
  const at = (fx, fy) => [box.x + box.width * fx, box.y + box.height * fy];
  // ground between the first post and the pointer's first stop
  const between = [0.44, 0.8, 0.46, 0.88];
  // the second fence starts after the first was cancelled and its still image freed
  for (const fence of ['first', 'second']) {
    await panel.getByRole('button', { name: 'Draw by hand' }).click();
    await page.mouse.move(...at(0.3, 0.6));
    const before = await pixels(page, between);
    // the first post redraws the whole frame, the pointer's moves only round the fence's tail
    await page.mouse.click(...at(0.35, 0.84));
    assert.equal(differing(await pixels(page, between), before), 0, `${fence} fence: a whole frame while drawing shows the same ground`);
    await page.mouse.move(...at(0.55, 0.84), { steps: 6 });
    assert.ok(differing(await pixels(page, between), before) > 0, `${fence} fence: the tail runs through the box`);
    await page.mouse.move(...at(0.3, 0.6), { steps: 6 });
    assert.equal(differing(await pixels(page, between), before), 0, `${fence} fence: no trace of the tail once it has moved on`);
    assert.match(await panel.locator('.sim-draw-posts').textContent(), /^1 post · /);
    await page.keyboard.press('Escape');
    await panel.locator('.sim-draw-posts').waitFor({ state: 'detached' });
  }
  assert.deepEqual(errors, []);
  await ctx.close();
});
