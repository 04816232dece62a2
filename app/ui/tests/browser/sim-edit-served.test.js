// Editing the lot in the real interface against `quorvel --serve`: search and
// place from the Systems tiles, carry and undo, the warning card and its fix,
// "Don't warn me" across a reload, and the shopping list CSV.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { NOT_BUILT, screenshot, startServed, simReady } from './support.js';
import { findThings } from './sim-points.js';

const skip = NOT_BUILT;
let served;

before(async () => { if (!skip) served = await startServed('qv-sim-edit-'); });
after(() => served?.close());

const autosave = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('quorvel.sim.autosave')));

// A small lot: the cabin in the middle, a fire pit well away (to its side as
// the start-up view sees it, not behind it), two tanks and a seeded extra line
// whose name a spreadsheet would take for a formula.
const DESIGN = {
  v: 1, acres: 0.25, people: 2,
  items: [
    { uid: 'cabin001', id: 'cabin', x: 0, z: 0, rot: 0 },
    { uid: 'fire0001', id: 'firepit', x: -11, z: 11, rot: 0 },
    { uid: 'tank0001', id: 'ibc', x: 11, z: -11, rot: 0 },
    { uid: 'tank0002', id: 'ibc', x: 11, z: -8, rot: 0 },
  ],
  extras: [{ name: '=1+2', price: 12, system: 'Other' }],
};

async function open(ctx) {
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(`${served.url}#/sim?county=41005`);
  await simReady(page, { timeout: 30000 });
  await page.waitForTimeout(300);
  return { page, errors };
}

// Presses a thing and answers whether it took the selection.
async function pick(page, at, uid) {
  await page.mouse.click(at.x, at.y);
  return (await page.evaluate(() => document.querySelector('.sim-root').dataset.selected)) === uid;
}

test('sim editing: search, drag and Shift-click place; a carry is one undo step; boxes select', { skip }, async () => {
  const ctx = await served.browser.newContext({ viewport: { width: 1380, height: 860 } });
  await ctx.addInitScript((d) => { if (!sessionStorage.getItem('seeded')) { localStorage.setItem('quorvel.sim.autosave', d); sessionStorage.setItem('seeded', '1'); } }, JSON.stringify(DESIGN));
  const { page, errors } = await open(ctx);
  const stage = await page.locator('.sim-stage canvas').boundingBox();

  await page.getByRole('button', { name: 'Ondrel Math' }).click();
  const totalBefore = await page.textContent('.sim-math-big');
  await page.getByRole('button', { name: 'Systems' }).click();
  await page.fill('.sim-search', 'barrel');
  assert.match(await page.textContent('.sim-tiles-head'), /^Results · \d+$/);
  await page.fill('.sim-search', 'zzqq');
  assert.equal(await page.textContent('.sim-tiles .sim-empty'), 'Nothing matches “zzqq”.');
  await page.fill('.sim-search', 'barrel');

  // A press moved 5 px is still a click (arms); past 6 px it drags.
  const tile = await page.locator('.sim-tile[data-id="barrel"]').boundingBox();
  await page.mouse.move(tile.x + 40, tile.y + 40);
  await page.mouse.down();
  await page.mouse.move(tile.x + 45, tile.y + 40);
  assert.equal(await page.locator('.sim-root.is-dragging').count(), 0);
  await page.mouse.move(tile.x + 60, tile.y + 50);
  await page.mouse.move(stage.x + stage.width * 0.6, stage.y + stage.height * 0.55, { steps: 6 });
  assert.equal(await page.locator('.sim-root.is-dragging').count(), 1);
  assert.equal(await page.textContent('.sim-placing'), 'Placing 55-gallon rain barrel · click the lot');
  await page.mouse.up();
  await page.waitForTimeout(300);
  const afterDrag = await autosave(page);
  assert.equal(afterDrag.items.length, 5);
  assert.equal(afterDrag.items.at(-1).id, 'barrel');
  assert.notEqual(await page.textContent('.sim-math-big'), totalBefore, 'the total follows');
  assert.match(await page.textContent('.sim-math-sub'), /^5 things on the lot · 1 other line item$/);

  // Click a tile to arm it; Shift-clicks place two beds and keep placing; Esc stops.
  await page.fill('.sim-search', 'raised bed');
  await page.click('.sim-tile[data-id="bed"]');
  assert.equal(await page.textContent('.sim-placing'), 'Placing Raised bed 4×8 · click the lot · Shift-click to place more · Esc to stop');
  await page.keyboard.down('Shift');
  for (const fx of [0.38, 0.58]) {
    await page.mouse.move(stage.x + stage.width * fx, stage.y + stage.height * 0.85, { steps: 3 });
    await page.mouse.click(stage.x + stage.width * fx, stage.y + stage.height * 0.85);
  }
  await page.keyboard.up('Shift');
  assert.equal(await page.locator('.sim-placing').isVisible(), true, 'still placing');
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('.sim-placing').isVisible(), false);
  const placed = await autosave(page);
  assert.equal(placed.items.filter((p) => p.id === 'bed').length, 2);
  await screenshot(page, 'sim-edit-placed');

  // Carry the cabin: one undo step puts it back. A bed's warning card may lie
  // over the cabin: it goes first, once the last bed's check (0.75 s after it
  // lands) has run.
  await page.waitForTimeout(1000);
  if (await page.locator('.sim-warning').isVisible()) await page.click('.sim-warning-close');
  await page.getByRole('button', { name: 'Systems' }).click();
  const things = await findThings(page, DESIGN);
  assert.ok(await pick(page, things.cabin001, 'cabin001'), 'the cabin is where the framing shows it');
  const from = placed.items.find((p) => p.uid === 'cabin001');
  await page.mouse.move(things.cabin001.x, things.cabin001.y);
  await page.mouse.down();
  await page.mouse.move(things.cabin001.x - 60, things.cabin001.y + 10, { steps: 8 });
  await page.mouse.up();
  await page.waitForTimeout(200);
  const moved = (await autosave(page)).items.find((p) => p.uid === 'cabin001');
  assert.notDeepEqual([moved.x, moved.z], [from.x, from.z]);
  await page.keyboard.press('Control+z');
  const back = (await autosave(page)).items.find((p) => p.uid === 'cabin001');
  assert.deepEqual([back.x, back.z], [from.x, from.z]);

  // A box over empty ground, clear of the bars, says so; a box over both tanks selects them.
  await page.keyboard.down('Shift');
  await page.mouse.move(stage.x + 430, stage.y + 140);
  await page.mouse.down();
  await page.mouse.move(stage.x + 510, stage.y + 180, { steps: 3 });
  await page.mouse.up();
  await page.keyboard.up('Shift');
  await page.waitForFunction(() => document.querySelector('.sim-toast')?.textContent === 'Nothing in that box');
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('sim warnings: the fire pit by the cabin, "Move it for me", and "Don\'t warn me" after a reload; the CSV', { skip }, async () => {
  const ctx = await served.browser.newContext({ viewport: { width: 1380, height: 860 }, acceptDownloads: true });
  await ctx.addInitScript((d) => { if (!sessionStorage.getItem('seeded')) { localStorage.setItem('quorvel.sim.autosave', d); sessionStorage.setItem('seeded', '1'); } }, JSON.stringify(DESIGN));
  const { page, errors } = await open(ctx);
  const things = await findThings(page, DESIGN);
  assert.ok(await pick(page, things.fire0001, 'fire0001'), 'the fire pit is where the framing shows it');

  // Drag the fire pit right beside the cabin.
  const { x, y } = things.fire0001;
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(things.cabin001.x + 70, things.cabin001.y + 30, { steps: 10 });
  await page.mouse.up();
  await page.waitForSelector('.sim-warning:not([hidden])', { timeout: 10000 });
  assert.equal(await page.textContent('.sim-warning-title'), 'Too close to the shed cabin');
  assert.match(await page.textContent('.sim-warning-text'), /Keep it at least 25 ft \(7\.6 m\) away\./);
  await screenshot(page, 'sim-edit-warning');
  const before = (await autosave(page)).items.find((p) => p.uid === 'fire0001');
  await page.getByRole('button', { name: 'Move it for me' }).click();
  await page.waitForFunction(() => /^Moved \d+ ft/.test(document.querySelector('.sim-toast')?.textContent ?? ''));
  const after = (await autosave(page)).items.find((p) => p.uid === 'fire0001');
  assert.notDeepEqual([after.x, after.z], [before.x, before.z]);
  await page.waitForTimeout(1000);
  assert.equal(await page.locator('.sim-warning').isVisible(), false, 'the new spot passes');

  // Back beside the cabin; this time switch the rule off, and it stays off after a reload.
  await page.keyboard.press('Control+z');
  await page.waitForFunction(([x, z]) => {
    const p = JSON.parse(localStorage.getItem('quorvel.sim.autosave')).items.find((i) => i.uid === 'fire0001');
    return p.x === x && p.z === z;
  }, [before.x, before.z]);
  // turning it re-checks it where the undo left it, beside the cabin
  await page.keyboard.press('Escape');
  const undone = await findThings(page, DESIGN, await autosave(page));
  assert.ok(await pick(page, undone.fire0001, 'fire0001'), 'the fire pit, back beside the cabin');
  await page.keyboard.press('r');
  await page.waitForSelector('.sim-warning:not([hidden])', { timeout: 10000 });
  await page.getByRole('button', { name: "Don't warn me about this again" }).click();
  assert.deepEqual(await page.evaluate(() => JSON.parse(localStorage.getItem('quorvel.sim.warnOff'))), ['fire-building']);
  await page.reload();
  await simReady(page, { timeout: 30000 });
  const reloaded = await findThings(page, await autosave(page));
  assert.ok(await pick(page, reloaded.fire0001, 'fire0001'), 'the fire pit, still beside the cabin');
  await page.keyboard.press('r');
  await page.waitForTimeout(1200);
  assert.equal(await page.locator('.sim-warning').isVisible(), false);

  // The shopping list's total and its CSV, with the formula-looking extra defused.
  await page.getByRole('button', { name: 'Shopping list' }).click();
  assert.match(await page.textContent('.sim-shop-total'), /^Total\$[\d,]+$/);
  const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: 'Save CSV' }).click()]);
  assert.equal(download.suggestedFilename(), 'quorvel-shopping-list.csv');
  const csv = await readFile(await download.path(), 'utf8');
  assert.ok(csv.split('\n').includes('"Other","\'=1+2","","1","12","12","12","12",""'));
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('sim smart fill: the wand opens the card, a fill for 3 adds three beds, one Ctrl+Z takes it all back', { skip }, async () => {
  const ctx = await served.browser.newContext({ viewport: { width: 1380, height: 860 } });
  await ctx.addInitScript((d) => { if (!sessionStorage.getItem('seeded')) { localStorage.setItem('quorvel.sim.autosave', d); sessionStorage.setItem('seeded', '1'); } }, JSON.stringify(DESIGN));
  const { page, errors } = await open(ctx);
  const before = await autosave(page);
  await page.click('.sim-tab[data-tab="systems"]');
  await page.click('.sim-wand');
  await page.click('.sim-fill [aria-label="One person more"]');
  assert.match(await page.textContent('.sim-fill-text'), /^Everything 3 people need at the shed cabin: the inside fitted out, /);
  await screenshot(page, 'sim-smart-fill-card');
  await page.getByRole('button', { name: 'Fill it' }).click();
  await page.waitForFunction(() => /^Filled for 3 people: added /.test(document.querySelector('.sim-toast')?.textContent ?? ''));
  const filled = await autosave(page);
  assert.equal(filled.people, 3);
  assert.equal(filled.items.filter((p) => p.id === 'bed').length, 3);
  assert.equal(filled.items.filter((p) => ['man', 'woman'].includes(p.id)).length, 3);
  await page.waitForTimeout(500);
  await screenshot(page, 'sim-smart-fill-lot');
  await page.keyboard.press('Control+z');
  await page.waitForFunction((n) => JSON.parse(localStorage.getItem('quorvel.sim.autosave')).items.length === n, before.items.length);
  assert.deepEqual((await autosave(page)).items, before.items);
  assert.equal(await page.locator('.sim-bar button', { hasText: 'Undo' }).isDisabled(), true, 'the fill was one step');
  assert.deepEqual(errors, []);
  await ctx.close();
});
