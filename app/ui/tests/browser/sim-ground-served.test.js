// The real ground in the real interface against `quorvel --serve`, with the
// terrain tiles and the elevation raster pointed at the loopback fakes (a
// plane falling 5 % to the south): the pinned lot stands on its ground with
// its Ground section, a tiny house up the slope is offered blocks, the choice
// puts a foundation line on the shopping list and Undo takes it back.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { NOT_BUILT, screenshot, simReady, servedWithFakes } from './support.js';
import { TERRAIN_CENTRE } from '../../../../tools/sim-fakes/fixtures/terrain.mjs';
import { findThings } from './sim-points.js';

const skip = NOT_BUILT;
const run = servedWithFakes('qv-sim-ground-', ['terrain', 'elevation']);

// The tiny house's 9 m run up the slope; the shed across it is flat.
const DESIGN = {
  v: 1, acres: 0.25, people: 2, extras: [],
  items: [{ uid: 'tiny0001', id: 'tinyhouse', x: 0, z: 0, rot: 0 }, { uid: 'shed0001', id: 'shed', x: 9, z: -4, rot: 0 }],
};
const PIN = { inputs: { v: 1, pin: { lat: TERRAIN_CENTRE.lat, lon: TERRAIN_CENTRE.lon } } };

test('a pinned 5 % lot: things on level pads, the Ground section, blocks for the tiny house and Undo', { skip }, async () => {
  const ctx = await run.served.browser.newContext({ viewport: { width: 1280, height: 800 } });
  await ctx.addInitScript(([d, p]) => {
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    localStorage.setItem('quorvel.sim.autosave', d);
    localStorage.setItem('quorvel.sim.deploy', p);
    localStorage.setItem('quorvel.sim.quality', 'low');
  }, [JSON.stringify(DESIGN), JSON.stringify(PIN)]);
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(`${run.served.url}#/sim?county=41005`);
  await simReady(page, { timeout: 30000 });

  // The ground arrives: the design panel's Location view (opened by the
  // head's Location tab) and the Ondrel Math panel say so.
  await page.click('.sim-tab[data-tab="location"]');
  assert.equal(await page.locator('.sim-dp-view[data-view="location"]').getAttribute('aria-pressed'), 'true');
  await page.waitForSelector('.sim-pin-ground:not([hidden])', { timeout: 20000 });
  const ground = await page.locator('.sim-pin-ground').innerText();
  assert.match(ground, /Ground: 5\.0 % fall/i);
  assert.match(ground, /Real elevation your land pin, about 6,890 ft above sea level\. The lot falls 5\.0 % toward the south/);
  assert.match(ground, /Lot elevation: USGS 3D Elevation Program \(3DEP\)|Lot elevation: 127\.0\.0\.1:\d+/);
  assert.ok(run.fakes.requests.some((r) => r.path === '/elevation/exportImage'));
  assert.ok(run.fakes.requests.some((r) => r.path.startsWith('/terrarium/12/')), 'the mid grid comes from tiles');
  await page.locator('[data-contours]').click();
  assert.equal(await page.locator('[data-contours]').getAttribute('aria-pressed'), 'true');
  await page.keyboard.press('Escape');
  await page.waitForTimeout(500);
  await screenshot(page, 'sim-ground-pinned');

  // Carried a little, the tiny house is checked: not flat, blocks offered.
  const things = await findThings(page, DESIGN);
  const at = things.tiny0001;
  await page.mouse.move(at.x, at.y);
  await page.mouse.down();
  await page.mouse.move(at.x + 12, at.y + 4, { steps: 4 });
  await page.mouse.up();
  await page.waitForSelector('.sim-warning .sim-warning-title', { timeout: 15000 });
  assert.match(await page.textContent('.sim-warning-title'), /^Not flat: 1\.\d ft of drop across it \(\d%\)$/);
  assert.match(await page.textContent('.sim-warning-text'), /^Level it on blocks: stacks of concrete block/);
  await page.getByRole('button', { name: 'Level it on blocks' }).click();
  assert.equal(await page.textContent('.sim-toast'), 'Built on its foundation · the parts are on the shopping list · Ctrl+Z undoes it');
  const saved = await page.evaluate(() => JSON.parse(localStorage.getItem('quorvel.sim.autosave')));
  assert.equal(saved.items.find((p) => p.uid === 'tiny0001').found, 'blocks');
  assert.deepEqual(saved.extras, [], 'foundation lines are derived, never stored');

  await page.getByRole('button', { name: 'Shopping list' }).click();
  const list = await page.locator('.sim-shopping').innerText();
  assert.match(list, /Foundations/);
  assert.match(list, /Tumbleweed Elm 26 tiny house: Leveling: \d+ block stacks on pads, 4 stabilizer jacks \(estimate\)/);
  await page.keyboard.press('Escape');

  await page.getByRole('button', { name: 'Undo (Ctrl+Z)' }).click();
  await page.getByRole('button', { name: 'Shopping list' }).click();
  assert.doesNotMatch(await page.locator('.sim-shopping').innerText(), /Leveling:/);
  await page.keyboard.press('Escape');
  assert.deepEqual(errors, []);
  await ctx.close();
});
