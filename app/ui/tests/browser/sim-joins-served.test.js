// Joining things on the lot in the real interface against `quorvel --serve`:
// a barrel set by the cabin asks and joins on its own, No after a move keeps
// the barrel out of automatic joins, and a disconnect undoes.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { NOT_BUILT, screenshot, startServed, simReady } from './support.js';
import { findThings } from './sim-points.js';

const skip = NOT_BUILT;
let served;

before(async () => { if (!skip) served = await startServed('qv-sim-joins-'); });
after(() => served?.close());

// The cabin in the middle with nothing beside it; a fire pit and a barrel
// well away from it.
const DESIGN = {
  v: 1, acres: 0.25, people: 2,
  items: [
    { uid: 'cabin001', id: 'cabin', x: 0, z: 0, rot: 0 },
    { uid: 'fire0001', id: 'firepit', x: -9, z: 9, rot: 0 },
    { uid: 'barrel01', id: 'barrel', x: 9, z: -9, rot: 0 },
  ],
  extras: [],
};
// Beside the cabin's eave, where a barrel takes the gutter.
const BY_EAVE = { uid: 'eave', id: 'barrel', x: 3.5, z: 0 };

const autosave = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('quorvel.sim.autosave')));
const savedWith = (page, test, arg = null) => page.waitForFunction(test, arg, { timeout: 5000 });

async function open() {
  const ctx = await served.browser.newContext({ viewport: { width: 1380, height: 860 } });
  await ctx.addInitScript((d) => { if (!sessionStorage.getItem('seeded')) { localStorage.setItem('quorvel.sim.autosave', d); sessionStorage.setItem('seeded', '1'); } }, JSON.stringify(DESIGN));
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(`${served.url}#/sim?county=41005`);
  await simReady(page, { timeout: 30000 });
  const at = await findThings(page, DESIGN, { items: [...DESIGN.items, BY_EAVE] });
  return { ctx, page, errors, at };
}

test('a barrel set by the cabin asks, joins after 5 s, and a disconnect undoes', { skip }, async () => {
  const { ctx, page, errors, at } = await open();
  await page.getByRole('button', { name: 'Systems' }).click();
  await page.fill('.sim-search', 'barrel');
  await page.click('.sim-tile[data-id="barrel"]');
  await page.getByRole('button', { name: 'Systems' }).click();
  // the ghost docks under the gutter and says so beside the pointer (the
  // pointer is moved again until the ghost, which may still be loading, shows)
  const label = page.locator('.sim-dock-label');
  for (let i = 0; i < 40 && !(await label.isVisible()); i++) {
    await page.mouse.move(at.eave.x + (i % 2), at.eave.y);
    await page.waitForTimeout(250);
  }
  await page.mouse.move(at.eave.x, at.eave.y);
  await label.waitFor({ state: 'visible', timeout: 3000 });
  assert.equal(await label.textContent(), 'Joins the gutter: downspout, leaf eater, barrel diverter');
  await page.mouse.click(at.eave.x, at.eave.y);
  assert.equal(await label.isVisible(), false);

  const ask = page.locator('.sim-join-ask');
  await ask.waitFor({ state: 'visible', timeout: 5000 });
  assert.match(await ask.textContent(), /^Auto connect\?Gutter \+ leaf eater \+ barrel diverter · \+\$[\d,.]+NoYes [45]$/);
  await screenshot(page, 'sim-joins-ask');
  // nothing pressed: it answers yes by itself
  await ask.waitFor({ state: 'hidden', timeout: 7000 });
  const placed = (await autosave(page)).items.at(-1);
  assert.equal(placed.id, 'barrel');
  // set at the dock, turned to face the eave, not where the pointer was
  assert.ok(Math.abs(placed.x - 2.69) < 0.05 && placed.rot === 270, JSON.stringify(placed));
  const id = `gutter:cabin001>${placed.uid}`;
  const joinRow = page.locator(`.sim-conn-detach[data-join="${id}"]`);
  await joinRow.waitFor({ timeout: 10000 });
  assert.equal((await autosave(page)).unjoined, undefined);

  await page.getByRole('button', { name: 'Ondrel Math' }).click();
  assert.match(await page.textContent('.sim-math'), /Joining parts1 · \$[\d,]+Gutter \+ leaf eater \+ barrel diverter {2}the shed cabin → the 55-gallon rain barrel/);
  await page.getByRole('button', { name: 'Ondrel Math' }).click();

  await joinRow.click();
  await savedWith(page, (key) => JSON.parse(localStorage.getItem('quorvel.sim.autosave')).unjoined?.includes(key), id);
  assert.equal(await page.textContent('.sim-toast'), 'Disconnected: gutter · Connect… joins it again');
  assert.equal(await joinRow.count(), 0);
  await page.keyboard.press('Control+z');
  await savedWith(page, () => !JSON.parse(localStorage.getItem('quorvel.sim.autosave')).unjoined);
  await joinRow.waitFor({ timeout: 10000 });
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('No after moving a barrel by the cabin keeps it out until it moves again', { skip }, async () => {
  const { ctx, page, errors, at } = await open();
  const carry = async (from, to) => {
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(to.x, to.y, { steps: 10 });
    await page.mouse.up();
  };
  await carry(at.barrel01, at.eave);
  const ask = page.locator('.sim-join-ask');
  await ask.waitFor({ state: 'visible', timeout: 5000 });
  await ask.getByRole('button', { name: 'No', exact: true }).click();
  await savedWith(page, () => JSON.parse(localStorage.getItem('quorvel.sim.autosave')).unjoined?.includes('item:barrel01'));
  assert.equal(await page.textContent('.sim-toast'), 'Left unconnected · move it again to connect');
  assert.equal(await ask.isVisible(), false);
  assert.equal(await page.locator('.sim-conn-detach').count(), 0, 'the barrel has no joins');
  // one undo step takes the answer back, leaving the move
  await page.keyboard.press('Control+z');
  await savedWith(page, () => !JSON.parse(localStorage.getItem('quorvel.sim.autosave')).unjoined);
  assert.deepEqual(errors, []);
  await ctx.close();
});
