// The flow view in the real interface against `quorvel --serve`: a click on a
// card selects its thing, a double-click takes it back to 3D, and the view
// chosen comes back after a reload.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { NOT_BUILT, screenshot, startServed, simReady } from './support.js';

const skip = NOT_BUILT;
let served;

before(async () => { if (!skip) served = await startServed('qv-sim-flow-'); });
after(() => served?.close());

const DESIGN = {
  v: 1, acres: 0.25, people: 2,
  items: [
    { uid: 'cabin001', id: 'cabin', x: 0, z: 0, rot: 0 },
    { uid: 'tote0001', id: 'ibc', x: 3.2, z: 0, rot: 0 },
    { uid: 'fire0001', id: 'firepit', x: -9, z: 9, rot: 0 },
  ],
  extras: [],
};

const state = (page) => page.evaluate(() => ({
  selected: document.querySelector('.sim-root').dataset.selected ?? null,
  flowShown: !document.querySelector('.sim-flow').hidden,
  stageShown: !document.querySelector('.sim-stage').hidden,
  stored: localStorage.getItem('quorvel.sim.view'),
}));

test('flow view: a click selects, a double-click opens the thing in 3D, the view is kept', { skip }, async () => {
  const ctx = await served.browser.newContext({ viewport: { width: 1380, height: 860 } });
  await ctx.addInitScript((d) => {
    if (sessionStorage.getItem('seeded')) return;
    localStorage.setItem('quorvel.sim.autosave', d);
    localStorage.setItem('quorvel.sim.view', '3d');
    sessionStorage.setItem('seeded', '1');
  }, JSON.stringify(DESIGN));
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(`${served.url}#/sim?county=41005`);
  await simReady(page, { timeout: 30000 });

  await page.getByRole('button', { name: 'Flow', exact: true }).click();
  // the card's name: edge labels may lie over the middle of a card
  const tote = page.locator('.fv-node[data-uid="tote0001"] .fv-name');
  await tote.waitFor({ timeout: 10000 });
  assert.deepEqual(await state(page), { selected: null, flowShown: true, stageShown: false, stored: 'flow' });
  assert.match(await page.textContent('.sim-hint'), /hover a flow to trace it/);
  // rain off the cabin's roof reaches the tote, and on to the people
  assert.equal(await page.locator('.fv-edge[data-from="rain"][data-to="u:tote0001"]').count(), 1);
  assert.ok(await page.locator('.fv-edge[data-from="u:tote0001"][data-flow="water"]').count() >= 2);

  await tote.click();
  // the card is marked at once; its thing is selected (and the inspector,
  // which may cover the card, opens) once no second click followed
  assert.equal(await page.locator('.fv-node.is-selected').getAttribute('data-uid'), 'tote0001');
  await page.waitForFunction(() => document.querySelector('.sim-root').dataset.selected === 'tote0001');
  const empty = await page.evaluate(() => {
    for (let y = 140; y < 700; y += 20) {
      for (let x = 120; x < 1300; x += 20) if (document.elementFromPoint(x, y)?.classList.contains('fv-bg')) return { x, y };
    }
    return null;
  });
  await page.mouse.click(empty.x, empty.y);
  assert.equal((await state(page)).selected, null, 'empty space clears the selection');
  await screenshot(page, 'sim-flow');

  await page.waitForTimeout(450);
  // A busy page: after the first press is handled the page is held 600 ms,
  // so the second is handled long after it happened. It is still a double click.
  await page.evaluate(() => window.addEventListener('pointerup', () => {
    const t = performance.now();
    while (performance.now() - t < 600);
  }, { once: true }));
  await tote.dblclick();
  await page.waitForFunction(() => !document.querySelector('.sim-stage').hidden);
  assert.deepEqual(await state(page), { selected: 'tote0001', flowShown: false, stageShown: true, stored: '3d' });

  await page.getByRole('button', { name: 'Flow', exact: true }).click();
  await page.reload();
  await simReady(page, { timeout: 30000 });
  await page.locator('.fv-node[data-uid="tote0001"]').waitFor({ timeout: 10000 });
  assert.equal((await state(page)).flowShown, true, 'the flow view comes back');
  assert.equal(await page.getAttribute('.sim-view-switch [data-view="flow"]', 'aria-pressed'), 'true');
  assert.deepEqual(errors, []);
  await ctx.close();
});
