// The Build tab and the price mode against `quorvel --serve`: Direct raises
// the Build cards' "from" prices, a sized build is placed on the lot and
// comes back after a reload with its configuration.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { NOT_BUILT, screenshot, startServed, simReady } from './support.js';

const skip = NOT_BUILT;
let served;

before(async () => { if (!skip) served = await startServed('qv-sim-build-'); });
after(() => served?.close());

const DESIGN = { v: 1, acres: 1, people: 2, items: [{ uid: 'cabin001', id: 'cabin', x: -20, z: -20, rot: 0 }], extras: [{ name: 'Pump', price: 50, priceHigh: 80, system: 'Water' }] };
const autosave = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('quorvel.sim.autosave')));
const money = (text) => {
  const m = /\$([\d.,]+)(k?)/.exec(text);
  return m ? Number(m[1].replace(/,/g, '')) * (m[2] ? 1000 : 1) : NaN;
};

test('sim build: Direct raises the from prices; a tiny home is placed and kept', { skip }, async () => {
  const ctx = await served.browser.newContext({ viewport: { width: 1380, height: 860 } });
  await ctx.addInitScript((d) => { if (!sessionStorage.getItem('seeded')) { localStorage.setItem('quorvel.sim.autosave', d); sessionStorage.setItem('seeded', '1'); } }, JSON.stringify(DESIGN));
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(`${served.url}#/sim?county=41005`);
  await simReady(page, { timeout: 30000 });

  const bedPrice = () => page.textContent('.sim-build-card[data-type="raisedbed"] .sim-tile-price');
  await page.click('button[data-tab="build"]');
  await page.waitForSelector('.sim-build-card[data-type="raisedbed"]');
  const diy = money(await bedPrice());
  assert.ok(diy > 0, 'the raised bed has a whole priced parts list');
  assert.equal(await page.locator('.sim-build-card[data-type] .sim-tile-price', { hasText: 'parts list to come' }).count(), 0, 'every kind has a whole parts list');
  // every kind gets its picture, and a picture with the model in it
  await page.waitForFunction(() => [...document.querySelectorAll('.sim-build-card[data-type]')].every((c) => c.querySelector('.sim-tile-pic img')?.naturalWidth > 0), null, { timeout: 90000 });
  const empty = await page.evaluate(() => [...document.querySelectorAll('.sim-build-card[data-type]')].filter((c) => {
    const img = c.querySelector('.sim-tile-pic img');
    const canvas = document.createElement('canvas');
    canvas.width = img.naturalWidth;
    canvas.height = img.naturalHeight;
    const ctx = canvas.getContext('2d');
    ctx.drawImage(img, 0, 0);
    return !ctx.getImageData(0, 0, canvas.width, canvas.height).data.some((v, i) => i % 4 === 3 && v > 0);
  }).map((c) => c.dataset.type));
  assert.deepEqual(empty, []);

  await page.click('button[data-tab="systems"]');
  await page.click('.sim-mode-btn[data-mode="direct"]');
  assert.equal(await page.textContent('.sim-toast'), 'Buy Direct prices: bought finished or installed for you');
  assert.equal(await page.evaluate(() => localStorage.getItem('quorvel.sim.priceMode')), 'direct');
  await page.click('button[data-tab="build"]');
  assert.ok(money(await bedPrice()) > diy, 'direct adds the paid labour');

  await page.click('.sim-build-card[data-type="tinyhome"]');
  await page.click('[data-action="place"]');
  const stage = await page.locator('.sim-stage canvas').boundingBox();
  await page.mouse.click(stage.x + stage.width * 0.62, stage.y + stage.height * 0.6);
  await page.waitForFunction(() => JSON.parse(localStorage.getItem('quorvel.sim.autosave') ?? '{}').items?.some((p) => p.id.startsWith('cfg:tinyhome:')));
  let saved = await autosave(page);
  const placed = saved.items.find((p) => p.id.startsWith('cfg:tinyhome:'));
  assert.ok(placed, 'the build is on the lot');
  assert.deepEqual(saved.cfgs[placed.id].dims, { l: 20, w: 8.5, h: 9 });
  assert.deepEqual(saved.extras[0], DESIGN.extras[0], 'the stored extra keeps its figures in direct mode');
  await screenshot(page, 'sim-build-placed');

  await page.reload();
  await simReady(page, { timeout: 30000 });
  saved = await autosave(page);
  assert.ok(saved.items.some((p) => p.id === placed.id), 'the build is still there after a reload');
  assert.equal(await page.getAttribute('.sim-mode-btn[data-mode="direct"]', 'aria-pressed'), 'true');
  assert.deepEqual(errors, []);
  await ctx.close();
});
