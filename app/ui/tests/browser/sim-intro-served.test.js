// The walk-through's opening card against `quorvel --serve` with the free
// pack: a fresh profile opens on it; Enter twice starts it once; a muted
// profile's reel buttons read "Sound off"; Escape goes straight to the
// simulator with no questionnaire and no tour.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { NOT_BUILT, screenshot, startServed } from './support.js';

const skip = NOT_BUILT;
let served;

before(async () => {
  if (skip) return;
  served = await startServed('qv-sim-intro-');
});
after(async () => { await served?.close(); });

// A fresh profile (only the graphics level set), plus any stored keys.
async function openFresh(keys = {}) {
  const ctx = await served.browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await ctx.addInitScript((stored) => {
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    localStorage.setItem('quorvel.sim.quality', 'low');
    for (const [k, v] of Object.entries(stored)) localStorage.setItem(k, v);
  }, keys);
  // Counts the music's starts: each makes its two players once the track is rendered.
  await ctx.addInitScript(() => {
    window.__tracks = 0;
    const make = URL.createObjectURL.bind(URL);
    URL.createObjectURL = (blob) => { if (blob?.type === 'audio/wav') window.__tracks++; return make(blob); };
  });
  await page.goto(`${served.url}#/sim?county=41005`);
  await page.waitForSelector('.sim-root[data-ready]', { timeout: 30000 });
  return { ctx, page, errors };
}

test('a fresh profile opens on the intro; Enter twice starts it once and the questionnaire follows over the reel', { skip }, async () => {
  const { ctx, page, errors } = await openFresh();
  const intro = page.locator('.sim-intro');
  await intro.waitFor();
  assert.equal(await page.locator('.sim-intro-mark').getAttribute('aria-label'), 'QUORVEL');
  assert.match(await intro.innerText(), /Ondrel Simulator[\s\S]*Start your journey to Ondrel[\s\S]*Click or press Enter · sound on/i);
  assert.match(await page.locator('.sim-root').getAttribute('class'), /sim-surveying/);
  // What the lot holds now: skipping the questions must leave it so.
  const items = await page.evaluate(() => JSON.parse(localStorage.getItem('quorvel.sim.autosave') ?? '{"items":[]}').items.length);

  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');
  await page.locator('.sim-reel-buttons:not([hidden])').waitFor();
  assert.deepEqual(await page.locator('.sim-reel-btn').allInnerTexts(), ['Mute', 'Music on']);
  assert.equal(await page.locator('.sim-intro.is-started').count(), 1);
  await page.locator('.sim-intro').waitFor({ state: 'detached', timeout: 15000 });
  await page.locator('.sv-card[data-step="hello"]').waitFor({ timeout: 10000 });
  assert.equal(await page.locator('.sim-reel').isVisible(), true, 'the reel plays under the questions');
  await screenshot(page, 'sim-intro-reel');

  // The music button is remembered.
  await page.locator('.sim-reel-btn[data-reel="music"]').click();
  assert.equal(await page.locator('.sim-reel-btn[data-reel="music"]').innerText(), 'Music off');
  assert.equal(await page.evaluate(() => localStorage.getItem('quorvel.sim.music')), '0');

  // Skipping the questions leaves the simulator: classes off, keys back, no plan card.
  await page.locator('.sv-skip').click();
  await page.waitForFunction(() => !document.querySelector('.sim-root.sim-surveying'));
  await page.locator('.sv').waitFor({ state: 'detached' });
  assert.equal(await page.locator('.sim-dp-card').isHidden(), true);
  assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem('quorvel.sim.autosave') ?? '{"items":[]}').items.length), items);
  // The music and the reel sound are rendered once each.
  await page.waitForFunction(() => window.__tracks >= 2, null, { timeout: 30000 });
  assert.equal(await page.evaluate(() => window.__tracks), 2);
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('with all sound off the reel buttons read "Sound off"; Escape leaves no questionnaire and no tour', { skip }, async () => {
  const { ctx, page, errors } = await openFresh({ 'quorvel.sim.mute': '1' });
  await page.locator('.sim-intro').waitFor();
  await page.locator('.sim-intro [data-skip="intro"]').click();
  await page.locator('.sim-reel-buttons:not([hidden])').waitFor();
  assert.deepEqual(await page.locator('.sim-reel-btn').allInnerTexts(), ['Sound off', 'Music on']);
  assert.equal(await page.locator('.sim-reel-btn[data-reel="mute"]').getAttribute('title'), 'Turn the sound on');
  await page.locator('.sv-card[data-step="hello"]').waitFor({ timeout: 10000 });
  // Turning the sound on is stored.
  await page.locator('.sim-reel-btn[data-reel="mute"]').click();
  assert.equal(await page.evaluate(() => localStorage.getItem('quorvel.sim.mute')), '0');
  assert.equal(await page.locator('.sim-reel-btn[data-reel="mute"]').innerText(), 'Mute');
  await ctx.close();

  // Escape on the card: straight to the simulator.
  const again = await openFresh();
  await again.page.locator('.sim-intro').waitFor();
  await again.page.keyboard.press('Escape');
  await again.page.locator('.sim-intro').waitFor({ state: 'detached' });
  await again.page.waitForFunction(() => !document.querySelector('.sim-root.sim-surveying, .sim-root.sim-cine'));
  await again.page.waitForTimeout(800);
  assert.equal(await again.page.locator('.sv').count(), 0, 'no questionnaire');
  assert.equal(await again.page.locator('.sim-reel').isHidden(), true, 'no reel and no tour');
  assert.equal(await again.page.locator('.sim-dp-card').isHidden(), true, 'no plan was deployed, so no design card');
  assert.equal(await again.page.locator('.sim-reel-buttons').isHidden(), true);
  // The chimes' switch in Settings is kept apart from the reel's sound.
  await again.page.getByRole('button', { name: 'Settings' }).click();
  await again.page.locator('.sim-settings [data-sound="off"]').click();
  assert.equal(await again.page.evaluate(() => [localStorage.getItem('quorvel.sim.sound'), localStorage.getItem('quorvel.sim.mute')].join()), '0,');
  assert.equal(await again.page.locator('.sim-settings [data-sound="off"]').getAttribute('aria-pressed'), 'true');
  await screenshot(again.page, 'sim-intro-settings');
  assert.deepEqual([...errors, ...again.errors], []);
  await again.ctx.close();
});
