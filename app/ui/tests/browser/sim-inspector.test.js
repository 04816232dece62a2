// The inspector, the group card and the maths panel's daily needs in the web
// edition: what a user sees after picking one thing, boxing two, and adding
// a suggestion.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { screenshot, webEdition, simReady } from './support.js';
import { findThings } from './sim-points.js';

const web = webEdition();

// The cabin with a fire pit too close to it, two tanks and a man; no toilet.
const DESIGN = {
  v: 1, acres: 0.25, people: 2,
  items: [
    { uid: 'cabin001', id: 'cabin', x: 0, z: 0, rot: 0 },
    { uid: 'fire0001', id: 'firepit', x: -6, z: -6, rot: 0 },
    { uid: 'tank0001', id: 'ibc', x: 11, z: -11, rot: 0 },
    { uid: 'tank0002', id: 'ibc', x: 11, z: -8, rot: 0 },
    { uid: 'man00001', id: 'man', x: 4, z: 6, rot: 0 },
    { uid: 'coop0001', id: 'coop', x: -10, z: 9, rot: 0 },
  ],
  extras: [],
};

const text = (page, sel) => page.locator(sel).innerText();
const selected = (page) => page.evaluate(() => document.querySelector('.sim-root').dataset.selected ?? null);

// The simulator with design autosaved before its first start, in a window of viewport.
async function openSeeded(design, viewport) {
  const ctx = await web.browser.newContext({ viewport });
  await ctx.addInitScript((d) => { if (!sessionStorage.getItem('seeded')) { localStorage.setItem('quorvel.sim.autosave', d); sessionStorage.setItem('seeded', '1'); } }, JSON.stringify(design));
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(`${web.server.url}/#/sim`);
  await simReady(page, { timeout: 30000 });
  return { ctx, page, errors };
}

test('sim inspector: one thing, its details, two boxed tanks, and a suggested toilet', async () => {
  const { ctx, page, errors } = await openSeeded(DESIGN, { width: 1380, height: 860 });
  await page.waitForTimeout(300);
  assert.equal(await page.locator('.sim-inspector').isHidden(), true, 'hidden without a selection');

  const at = await findThings(page, DESIGN);
  await page.mouse.click(at.cabin001.x, at.cabin001.y);
  await page.waitForSelector('.sim-inspector:not([hidden])');
  const top = await text(page, '.sim-insp-top');
  assert.match(top, /Shed cabin, 12×14/);
  // DIY prices: one figure, the pair's DIY price
  assert.match(top, /\$7,000$/);
  const warn = page.locator('.sim-insp-warn');
  assert.match(await warn.getAttribute('title'), /^Too close to the fire pit/);
  assert.deepEqual(await page.locator('.sim-insp-acts [data-act]').evaluateAll((bs) => bs.map((b) => b.dataset.act)),
    ['warning', 'details', 'smartFill', 'interior', 'rotate', 'duplicate', 'remove']);
  await page.click('.sim-insp-acts [data-act="details"]');
  const details = await text(page, '.sim-insp-details');
  assert.match(details, /Keep them at least 25 ft \(7\.6 m\) apart/);
  assert.match(details, /uses 900 Wh\/day · sleeps 2 · 19 m² roof/);
  await warn.click();
  await page.waitForSelector('.sim-warning:not([hidden])');
  await screenshot(page, 'sim-inspector-one');

  await page.keyboard.press('Escape');
  await page.keyboard.press('Escape');
  // A coop: its feed as a chip and as a sentence.
  await page.mouse.click(at.coop0001.x, at.coop0001.y);
  await page.waitForFunction(() => document.querySelector('.sim-root').dataset.selected === 'coop0001');
  assert.match(await text(page, '.sim-inspector'), /\$\d+(\.\d\d)?\/mo feed/);
  await page.click('.sim-insp-acts [data-act="details"]');
  assert.match(await text(page, '.sim-insp-details'), /6 hens eat about 1\.5 lb a day: a 50 lb bag \(or bale of hay\) every 33 days/);
  await page.keyboard.press('Escape');
  const xs = [at.tank0001.x, at.tank0002.x];
  const ys = [at.tank0001.y, at.tank0002.y];
  await page.keyboard.down('Shift');
  await page.mouse.move(Math.min(...xs) - 40, Math.min(...ys) - 40);
  await page.mouse.down();
  await page.mouse.move(Math.max(...xs) + 40, Math.max(...ys) + 40, { steps: 6 });
  await page.mouse.up();
  await page.keyboard.up('Shift');
  await page.waitForSelector('.sim-inspector.is-group');
  const card = await text(page, '.sim-group');
  assert.match(card, /2 selected/);
  assert.match(card, /^\$132$/m);
  assert.equal(await page.locator('.sim-group-pic').count(), 2);
  await screenshot(page, 'sim-inspector-group');
  await page.click('.sim-group [data-act="first"]');
  assert.equal(await page.locator('.sim-inspector.is-group').count(), 0);
  assert.match(await text(page, '.sim-insp-top'), /IBC rain tote/);

  await page.click('.sim-math-reopen');
  // power, heat, sanitation, and firewood for the cabin and the fire pit
  assert.equal(await page.locator('.sim-math-needs').textContent(), 'Daily needs · 2 people4 short');
  const before = (await page.evaluate(() => JSON.parse(localStorage.getItem('quorvel.sim.autosave')))).items.length;
  await page.locator('.sim-need', { hasText: 'Sanitation' }).locator('summary').click();
  await page.click('.sim-need [data-add="luggableloo"]');
  const after = await page.evaluate(() => JSON.parse(localStorage.getItem('quorvel.sim.autosave')));
  assert.equal(after.items.length, before + 1);
  assert.equal(after.items.at(-1).id, 'luggableloo');
  assert.equal(await selected(page), after.items.at(-1).uid, 'the new thing is selected');
  // the toilet takes the humanure; the people's greywater still has nowhere to go
  assert.equal(await page.locator('.sim-need', { hasText: 'Sanitation' }).locator('.sim-math-word').innerText(), 'greywater');
  assert.equal(await page.locator('.sim-math-needs').textContent(), 'Daily needs · 2 people3 short');

  await page.locator('.sim-math-sec summary', { hasText: 'People' }).click();
  await page.click('.sim-person[data-uid="man00001"]');
  assert.equal(await selected(page), 'man00001');
  assert.match(await text(page, '.sim-insp-top'), /Owned/);
  assert.equal(await page.locator('.sim-person.is-ghost').count(), 1, 'the second member has no figure');
  assert.deepEqual(errors, []);
  await ctx.close();
});

// A cabin with a tank on its gutter: the inspector carries the connection
// chart and is taller than its room in a 1290 × 810 window.
const JOINED = {
  v: 1, acres: 0.25, people: 2,
  items: [
    { uid: 'cabin001', id: 'cabin', x: 0, z: 0, rot: 0 },
    { uid: 'tank0001', id: 'ibc', x: 3.2, z: 0, rot: 0 },
  ],
  extras: [],
};

test('sim drawer and inspector in a small window: a usable search, every brand pictured, a card that scrolls whole', async () => {
  const { ctx, page, errors } = await openSeeded(JOINED, { width: 1290, height: 810 });
  if (!(await page.locator('.sim-drawer').isVisible())) await page.click('.sim-tab[data-tab="systems"]');
  assert.ok((await page.locator('.sim-pane-systems .sim-search').boundingBox()).width >= 200, 'the search is not squeezed beside the switch and the wand');

  await page.click('.sim-mark[data-mark="Brands"]');
  await page.waitForFunction(() => [...document.querySelectorAll('.sim-tile')].every((t) => t.querySelector('.sim-tile-pic img')), null, { timeout: 20000 });
  const overhang = await page.evaluate(() => {
    const edge = document.querySelector('.sim-tiles-scroll').getBoundingClientRect().right;
    return Math.max(...[...document.querySelectorAll('.sim-tile')].map((t) => t.getBoundingClientRect().right - edge));
  });
  assert.ok(overhang <= 0, `brand tiles stay inside the drawer (${overhang} px over)`);

  const at = await findThings(page, JOINED);
  await page.mouse.click(at.cabin001.x, at.cabin001.y);
  await page.waitForSelector('.sim-inspector:not([hidden]) .sim-conn-chart');
  const fit = await page.evaluate(() => {
    const card = document.querySelector('.sim-inspector');
    card.scrollTop = card.scrollHeight;
    const squeezed = [...card.children].filter((c) => c.scrollHeight > c.clientHeight + 1).map((c) => c.className);
    const box = card.getBoundingClientRect();
    const nodes = [...card.querySelectorAll('.sim-conn-node')].map((n) => n.getBoundingClientRect());
    return { scrolls: card.scrollHeight > card.clientHeight, squeezed, hidden: nodes.filter((n) => n.bottom > box.bottom || n.right > box.right).length };
  });
  assert.ok(fit.scrolls, 'the card is taller than its room here');
  assert.deepEqual(fit.squeezed, [], 'no block inside the card is cut short');
  assert.equal(fit.hidden, 0, 'scrolled to its end, every node of the chart shows');
  await screenshot(page, 'sim-inspector-small-window');
  assert.deepEqual(errors, []);
  await ctx.close();
});
