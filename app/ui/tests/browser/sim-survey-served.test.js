// Wren's questionnaire in the real interface against `quorvel --serve` and
// the free pack: ?survey opens it over an unchanged scene, "Find me the best
// spot" ranks three counties, "Build my homestead" opens the chosen county,
// stores the plan, lays it out on the lot as one undo step and reveals it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { NOT_BUILT, screenshot, simReady, servedWithFakes } from './support.js';

const skip = NOT_BUILT;
const run = servedWithFakes('qv-sim-survey-', ['photon']);

const DESIGN = { v: 1, acres: 1, people: 1, items: [], extras: [] };

test('the questionnaire walks to three ranked counties and deploys the plan as one undo step', { skip }, async () => {
  const ctx = await run.served.browser.newContext({ viewport: { width: 1280, height: 860 } });
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await ctx.addInitScript((d) => {
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    localStorage.setItem('quorvel.sim.autosave', JSON.stringify(d));
    localStorage.setItem('quorvel.sim.quality', 'low');
    // Money saved before any plan: the deploy keeps it.
    localStorage.setItem('quorvel.sim.deploy', JSON.stringify({ inputs: { v: 1 }, deployedAt: null, marks: {}, funds: [{ at: '2026-01-02', amt: 500, kind: 'add' }] }));
  }, DESIGN);
  try {
    await page.goto(`${run.served.url}#/sim?county=41005&survey`);
    // The walk-through's opening card first; "Skip intro ›" goes on to the questions.
    await simReady(page, { timeout: 60000, skip: 'intro' });
    const card = (id) => page.waitForSelector(`.sv-card[data-step="${id}"]`);
    const items = () => page.evaluate(() => JSON.parse(localStorage.getItem('quorvel.sim.autosave')).items.length);
    await card('hello');
    await page.fill('.sv-input', 'Ana');
    await page.keyboard.press('Enter');
    await card('mode');
    assert.equal(await page.textContent('.sv-title'), 'Good to meet you, Ana. What are we planning?');
    await page.keyboard.press('1');
    await card('people');
    await page.click('.sv-next');
    await card('cash');
    await page.click('.sv-chip:has-text("$50k")');
    await page.click('.sv-next');
    await card('monthly');
    await page.click('.sv-next');
    for (const [id, key] of [['power', '1'], ['where', '3'], ['scope', '1'], ['seasons', '1'], ['snow', '2'], ['rain', '1'], ['landscape', '2'],
      ['town', '2'], ['neighbors', '2'], ['sun', '1'], ['rules', '1']]) {
      await card(id);
      await page.keyboard.press(key);
    }
    await card('hazards');
    await page.keyboard.press('1');
    await page.click('.sv-next');
    for (const [id, key] of [['growing', '1'], ['safety', '2'], ['politics', '1']]) {
      await card(id);
      await page.keyboard.press(key);
    }
    await card('acres');
    // The scoring line shows only for the pause: caught as it appears.
    await page.evaluate(() => {
      new MutationObserver(() => {
        const line = document.querySelector('.sv-scoring');
        if (line) window.scoringLine = line.textContent;
      }).observe(document.querySelector('.sv'), { childList: true, subtree: true });
    });
    await page.keyboard.press('2');
    await page.waitForSelector('.sv-result >> nth=2', { timeout: 60000 });
    assert.equal(await page.evaluate(() => window.scoringLine), 'Scoring every county in the country against your answers…');
    const results = await page.$$eval('.sv-result', (els) => els.map((el) => ({
      head: el.querySelector('.sv-rhead').textContent, links: [...el.querySelectorAll('.sv-link')].map((b) => b.textContent),
    })));
    assert.equal(results.length, 3);
    for (const r of results) {
      assert.match(r.head, /^.+, [A-Z]{2}\d{1,3}% match$/);
      assert.deepEqual(r.links, ['LandWatch', 'Zillow']);
    }
    // At most two from one state when the whole country is searched.
    const states = results.map((r) => /, ([A-Z]{2})\d/.exec(r.head)[1]);
    assert.ok(states.every((s) => states.filter((x) => x === s).length <= 2));
    await screenshot(page, 'sim-survey-results');
    await page.click('.sv-choose >> nth=0');
    const chosen = results[0].head.replace(/\d{1,3}% match$/, '');
    await page.click('.sv-next');
    await card('credit');
    await page.click('.sv-skipthis');
    for (const [id, key] of [['home', '2'], ['wantAnimals', '2']]) {
      await card(id);
      await page.keyboard.press(key);
    }
    await card('food');
    await page.click('.sv-next');
    await card('build');
    await page.keyboard.press('2');
    await card('ready');
    assert.equal(await items(), 0);
    await page.click('.sv-next:has-text("Build my homestead")');
    await page.waitForSelector('.sv', { state: 'detached', timeout: 60000 });
    assert.equal(await page.textContent('.sim-county'), chosen);
    const rec = await page.evaluate(() => JSON.parse(localStorage.getItem('quorvel.sim.deploy')));
    assert.equal(typeof rec.deployedAt, 'number');
    assert.deepEqual([rec.inputs.who, rec.inputs.household, rec.inputs.home, rec.inputs.savings, rec.inputs.acres], ['Ana', 'couple', 'cabin', 50000, 5]);
    assert.equal(`${rec.inputs.place.name}, ${rec.inputs.place.state}`, chosen);
    assert.equal(rec.inputs.finance.land.loan, 'land-loan');
    assert.deepEqual(rec.funds, [{ at: '2026-01-02', amt: 500, kind: 'add' }]);
    // The plan reveal: the move-in for Ana and a loan's terms, then
    // "See your homestead" starts the tour; skipping it brings the design card.
    const go = page.getByRole('button', { name: 'See your homestead' });
    await go.waitFor({ timeout: 60000 });
    assert.match(await page.textContent('.sim-reveal-head'), /^Ana, (you are [\d.]+ years? from move-in|you could move in now|the loan payments come to more than you can set aside)\.$/);
    assert.match(await page.textContent('.sim-reveal-rows'), /\$[\d,]+ down on \$[\d,]+, then \$[\d,]+ a month for \d+ years? at [\d.]+%/);
    await screenshot(page, 'sim-survey-reveal');
    await go.click();
    await page.getByRole('button', { name: 'Skip tour ›' }).click({ timeout: 60000 });
    // The design panel took the deploy: its plan card and money record.
    await page.waitForSelector('.sim-dp-card .sim-dp-stats');
    assert.ok(await page.evaluate(() => localStorage.getItem('quorvel.sim.money')));
    assert.ok(await items() > 3);
    await screenshot(page, 'sim-survey-deployed');
    // The whole deploy is one step back.
    await page.click('.sim-bar button:has-text("Undo")');
    assert.equal(await items(), 0);
    // Opened again from an address without a county, it stays on the plan's county.
    await page.evaluate(() => { location.hash = '#/plan'; });
    await page.waitForSelector('.sim-root', { state: 'detached' });
    await page.evaluate(() => { location.hash = '#/sim'; });
    await page.waitForSelector('.sim-root[data-ready]', { timeout: 60000 });
    assert.equal(await page.textContent('.sim-county'), chosen);
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
  }
});
