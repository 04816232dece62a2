// The design panel in the real interface against `quorvel --serve` with the
// free pack: deploying from the start sheet lays out the lot, writes the plan
// record and the money record the Plan page reads, and mirrors the plan; the
// road view's bank logs money, a bought stop takes its cost and undoing it
// gives it back; all of it survives a reload.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { NOT_BUILT, screenshot, simReady, servedWithFakes } from './support.js';

const skip = NOT_BUILT;
// Every outside lookup off but the places fake: the panel must work without them.
const run = servedWithFakes('qv-sim-design-', ['places']);

const bank = async (page) => Number((await page.locator('.sim-dp-balance').innerText()).replace(/[$,]/g, ''));

test('deploy from the start sheet, log money, buy and undo a stop, and keep it all over a reload', { skip }, async () => {
  const ctx = await run.served.browser.newContext({ viewport: { width: 1280, height: 860 } });
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await ctx.addInitScript(() => {
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    localStorage.setItem('quorvel.sim.quality', 'low');
  });
  await page.goto(`${run.served.url}#/sim?county=41005`);
  await simReady(page, { timeout: 30000 });
  // No plan yet: nothing opens by itself.
  assert.equal(await page.locator('.sim-dp-card').isHidden(), true);
  assert.equal(await page.locator('.sim-dp-start').isHidden(), true);

  await page.getByRole('button', { name: 'Design panel: plan, location and road' }).click();
  await page.getByRole('button', { name: 'Plan your homestead' }).click();
  await page.getByRole('button', { name: 'Just me' }).click();
  await page.locator('.sim-dp-start input[data-key="Saved now"]').fill('$30,000');
  await page.locator('.sim-dp-start input[data-key="Saved now"]').press('Tab');
  await page.getByRole('button', { name: 'Deploy my homestead' }).click();
  await page.waitForSelector('.sim-dp-stats', { timeout: 30000 });

  const rec = await page.evaluate(() => JSON.parse(localStorage.getItem('quorvel.sim.deploy')));
  assert.ok(rec.deployedAt > 0);
  assert.deepEqual([rec.inputs.household, rec.inputs.adults, rec.inputs.savings, rec.inputs.place.id], ['single', 1, 30000, '41005']);
  const autosave = await page.evaluate(() => JSON.parse(localStorage.getItem('quorvel.sim.autosave')));
  assert.ok(autosave.items.some((p) => p.id === 'tinyshell'), 'the lot is laid out around the tiny house shell');
  const money = await page.evaluate(() => JSON.parse(localStorage.getItem('quorvel.sim.money')));
  assert.equal(money.v, 1);
  assert.equal(money.fips, '41005');
  assert.equal(money.savings, 30000);
  const cashShown = Number((await page.locator('.sim-dp-stat strong').first().innerText()).replace(/[$,]/g, ''));
  assert.equal(money.cash, cashShown, 'the card and the Plan page read the same cash');
  const plan = await page.evaluate(() => JSON.parse(localStorage.getItem('quorvel.plan')));
  assert.equal(plan.where.shortlist[0], '41005');
  assert.equal(plan.who.household, 'solo');
  await screenshot(page, 'sim-design-plan');

  // The road: money logged, a stop bought and undone.
  await page.locator('.sim-dp-view[data-view="roadmap"]').click();
  assert.equal(await bank(page), 0);
  await page.getByRole('button', { name: '+$100' }).click();
  assert.equal(await bank(page), 100);
  assert.match(await page.locator('.sim-dp-streak').innerText(), /^1 day$/);
  await page.getByRole('button', { name: 'Set my balance' }).click();
  await page.getByLabel("What's in the bank now").fill('1000000');
  await page.getByLabel("What's in the bank now").press('Enter');
  assert.equal(await bank(page), 1000000);
  // The first stop that is ready and costs something (the free pack has no land price).
  const key = await page.evaluate(() => [...document.querySelectorAll('.sim-dp-stop.ready')]
    .find((li) => li.querySelector('.sim-dp-cost').textContent !== '$0')?.dataset.key);
  assert.ok(key, 'a priced stop is ready');
  const first = page.locator(`.sim-dp-stop[data-key="${key}"]`);
  const cost = Number((await first.locator('.sim-dp-cost').innerText()).replace(/[$,]/g, ''));
  assert.ok(cost > 0);
  await first.getByRole('button', { name: 'I bought it' }).click();
  assert.equal(await bank(page), 1000000 - cost);
  assert.equal(await page.locator(`.sim-dp-stop[data-key="${key}"]`).getAttribute('class'), 'sim-dp-stop done');
  await page.waitForTimeout(500);
  await page.locator(`.sim-dp-stop[data-key="${key}"] .sim-dp-stop-head`).click();
  await page.getByRole('button', { name: 'Undo “bought”' }).click();
  assert.equal(await bank(page), 1000000);
  await page.getByRole('button', { name: '+$25' }).click();
  await screenshot(page, 'sim-design-road');

  // A reload keeps the plan, the card and the bank.
  await page.reload();
  await simReady(page, { timeout: 30000 });
  await page.waitForSelector('.sim-dp-card:not([hidden])');
  await page.locator('.sim-dp-view[data-view="roadmap"]').click();
  assert.equal(await bank(page), 1000025);
  const again = await page.evaluate(() => JSON.parse(localStorage.getItem('quorvel.sim.deploy')));
  assert.equal(again.deployedAt, rec.deployedAt);
  assert.equal(again.marks[key], undefined);
  assert.deepEqual(errors, []);
  await ctx.close();
});

// The land block with the places fake: a pin dropped by coordinates finds
// its county by reverse geocoding, which is opened and offered as the
// plan's place; the card's lot lines and the home's turn work on the lot.
test('the pin\'s county is found and offered, and the lot lines show', { skip }, async () => {
  const ctx = await run.served.browser.newContext({ viewport: { width: 1280, height: 860 } });
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await ctx.addInitScript(() => localStorage.setItem('quorvel.sim.quality', 'low'));
  await page.goto(`${run.served.url}#/sim?county=41005`);
  await simReady(page, { timeout: 30000 });
  const design = page.getByRole('button', { name: 'Design panel: plan, location and road' });
  await design.click();
  await page.getByRole('button', { name: 'Plan your homestead' }).click();
  await page.getByRole('button', { name: 'Deploy my homestead' }).click();
  await page.waitForSelector('.sim-dp-stats', { timeout: 30000 });
  assert.equal(await design.getAttribute('aria-pressed'), 'true', 'the Design button is marked while the card shows');

  // The shell stands side-on to the sun; turning it is one undo step that faces it south.
  await page.locator('.sim-dp-tab[data-tab="home"]').click();
  await page.locator('details[data-section="Design that heats and cools itself"] summary').click();
  const facing = page.locator('details[data-section="Design that heats and cools itself"] .sim-dp-dot').first();
  if (await page.locator('.sim-dp-turn').count()) {
    await page.locator('.sim-dp-turn').click();
    await page.waitForFunction(() => /within \d+° of south/.test(document.querySelector('details[data-section="Design that heats and cools itself"] .sim-dp-dot')?.textContent ?? ''));
  }
  assert.match(await facing.innerText(), /within \d+° of south/);

  await page.locator('.sim-dp-view[data-view="location"]').click();
  await page.locator('details[data-section="Will it work here?"] summary').click();
  assert.match(await page.locator('details[data-section="Will it work here?"]').innerText(), /Rain catch Storage: [\d,]+ gallons, 30 days of use\./);
  await page.getByLabel('Address, town, or coordinates').fill('44.0582, -121.3153');
  await page.getByRole('button', { name: 'Find' }).click();
  await page.waitForFunction(() => /Now planning for Deschutes County, OR\./.test(document.querySelector('.sim-dp-land-msg')?.textContent ?? ''), null, { timeout: 15000 });
  assert.match(await page.locator('.sim-dp-county h4').innerText(), /^Deschutes County, OR$/);
  await page.getByRole('button', { name: 'Plan for Deschutes County, OR instead' }).click();
  const rec = await page.evaluate(() => JSON.parse(localStorage.getItem('quorvel.sim.deploy')));
  assert.deepEqual([rec.inputs.place.id, rec.inputs.pin.lat], ['41017', 44.0582]);
  assert.equal(await page.getByRole('button', { name: 'Plan for Deschutes County, OR instead' }).count(), 0);
  await screenshot(page, 'sim-design-location');
  assert.deepEqual(errors, []);
  await ctx.close();
});
