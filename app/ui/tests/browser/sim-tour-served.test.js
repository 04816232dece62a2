// The guided tour in the real interface against `quorvel --serve`:
// sim.html?tour plays the loaded design through on captions alone, within
// the captions' timing; "Skip tour ›" in the middle of a flight gives the lot
// back within a frame; the loopback narration fake's audio is played; and
// the inside shot opens the home.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { NOT_BUILT, screenshot, servedWithFakes } from './support.js';
import { PRESETS } from '../../src/sim/catalog/presets.js';
import { sentenceSeconds } from '../../src/sim/tour/narration.js';

const skip = NOT_BUILT;
const run = servedWithFakes('qv-sim-tour-', ['tts']);

function address(query) {
  const u = new URL(run.served.url);
  u.pathname = '/sim.html';
  u.search = `?token=${u.searchParams.get('token')}&${query}`;
  return u.href;
}

// A cabin kit, a tote and one person, at 9 PM.
const SMALL = { v: 1, acres: 1, people: 2, time: 21, items: [
  { uid: 'h', id: 'vtcottage', x: 0, z: 0, rot: 0 }, { uid: 't', id: 'ibc', x: 6, z: -5, rot: 0 }, { uid: 'm', id: 'man', x: 4, z: 4, rot: 0 },
], extras: [] };

// A browser context with a saved design, muted or not, and a stand-in for
// the system voice that only counts what it was asked to say.
async function open({ design = SMALL, muted = true } = {}) {
  const ctx = await run.served.browser.newContext({ viewport: { width: 1280, height: 760 } });
  await ctx.addInitScript(({ d, m }) => {
    localStorage.setItem('quorvel.sim.autosave', d);
    localStorage.setItem('quorvel.sim.quality', 'low');
    if (m) localStorage.setItem('quorvel.sim.mute', '1');
    window.__said = [];
    window.__played = [];
    const voice = { speak: (u) => { window.__said.push(u.text); setTimeout(() => u.onend?.(), 50); }, cancel() {}, getVoices: () => [], addEventListener() {} };
    Object.defineProperty(window, 'speechSynthesis', { value: voice, configurable: true });
    const play = HTMLMediaElement.prototype.play;
    HTMLMediaElement.prototype.play = function () { window.__played.push(this.src); return play.call(this); };
  }, { d: JSON.stringify(design), m: muted });
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  return { ctx, page, errors };
}

test('sim.html?tour plays the design through on captions alone and gives the clock back', { skip }, async () => {
  const { ctx, page, errors } = await open();
  await page.goto(address('tour&fips=41005'));
  await page.waitForSelector('.sim-tour', { timeout: 60000 });
  // Each sentence, when its first word showed and when the next one took over.
  await page.evaluate(() => {
    window.__shots = [];
    const t0 = performance.now();
    const watch = () => {
      const words = document.querySelector('.sim-tour-words');
      if (!document.querySelector('.sim-tour') || document.querySelector('.sim-tour.is-leaving')) { window.__ended = performance.now() - t0; return; }
      const text = words?.textContent ?? '';
      const last = window.__shots.at(-1);
      if (text && (!last || !text.startsWith(last.first))) window.__shots.push({ first: text, at: performance.now() - t0, text });
      else if (last && text) last.text = text;
      requestAnimationFrame(watch);
    };
    watch();
  });
  await page.waitForFunction(() => window.__ended !== undefined, null, { timeout: 120000, polling: 500 });
  const { shots, ended } = await page.evaluate(() => ({ shots: window.__shots, ended: window.__ended }));
  assert.deepEqual(shots.map((s) => s.text.split(' ').slice(0, 3).join(' ')), [
    "Here's your homestead.", 'First, we start', "It's small, but", 'Out back, one', 'All in, it', 'Take a look',
  ].map((s) => s.split(' ').slice(0, 3).join(' ')));
  assert.match(shots[0].text, /^Here's your homestead\. .+ in .+, Oregon\.$/);
  assert.match(shots[3].text, /About 275 gallons stored, about two weeks of water for 2 people\.$/);
  // A shot lasts its caption time and the camera's last move, plus the next flight.
  for (let i = 0; i < shots.length; i++) {
    const end = i + 1 < shots.length ? shots[i + 1].at : ended;
    const bound = (sentenceSeconds(shots[i].text) + 0.7 + 2 + 1.5) * 1000;
    assert.ok(end - shots[i].at <= bound, `shot ${i} took ${Math.round(end - shots[i].at)} ms, bound ${bound}`);
  }
  // Muted: no voice at all; the clock sweeps back to 9 PM and the lot is the user's again.
  assert.deepEqual(await page.evaluate(() => window.__said), []);
  await page.waitForFunction(() => /^9:00 PM · /.test(document.querySelector('.sim-clock')?.textContent ?? ''), null, { timeout: 5000 });
  await page.waitForFunction(() => !document.querySelector('.sim-tour'), null, { timeout: 3000 });
  assert.equal(await page.locator('.sim-root.sim-cine').count(), 0);
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('"Skip tour ›" during a flight ends the tour within a frame', { skip }, async () => {
  const { ctx, page, errors } = await open();
  await page.goto(address('tour&fips=41005'));
  // The flight from the opening to the home runs 2 s; skip half way through it.
  await page.waitForSelector('.sim-tour[data-phase="flight"]', { timeout: 60000 });
  await page.waitForTimeout(900);
  assert.equal(await page.locator('.sim-tour[data-phase="flight"]').count(), 1, 'still flying');
  await screenshot(page, 'sim-tour-flight');
  const after = await page.evaluate(() => new Promise((resolve) => {
    const root = document.querySelector('.sim-root');
    document.querySelector('.sim-tour-skip').click();
    requestAnimationFrame(() => resolve({ cine: root.classList.contains('sim-cine'), leaving: Boolean(document.querySelector('.sim-tour.is-leaving')) }));
  }));
  assert.deepEqual(after, { cine: false, leaving: true });
  await page.waitForFunction(() => !document.querySelector('.sim-tour'), null, { timeout: 2000 });
  // The keys are the editor's again: the time pop-up opens and closes on Escape.
  await page.getByRole('button', { name: 'Time of day' }).click();
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('.sim-pop:not([hidden])').count(), 0);
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('with the narration service set, its audio is played; the inside shot opens the home', { skip }, async () => {
  const preset = PRESETS.find((p) => p.id === 'zdop-stage5');
  const items = preset.items.map((it, i) => ({ uid: `p${i}`, id: it.id, x: it.x, z: it.z, rot: it.rot ?? 0, ...(it.interior ? { interior: it.interior } : {}) }));
  const { ctx, page, errors } = await open({ design: { v: 1, acres: 1, people: 2, items, extras: [] }, muted: false });
  // A June day, so the afternoon shots are lit.
  await page.clock.setFixedTime(new Date(2027, 5, 20, 10, 0, 0));
  await page.goto(address('tour&fips=41005'));
  await page.waitForFunction(() => window.__played.length > 0, null, { timeout: 60000 });
  assert.match(await page.evaluate(() => window.__played[0]), /^blob:/);
  assert.ok(run.fakes.requests.some((r) => r.method === 'POST' && r.path === '/tts/api/tts'));
  await page.waitForTimeout(1500);
  await screenshot(page, 'sim-tour-shot');
  await page.waitForFunction(() => /^Inside/.test(document.querySelector('.sim-tour-words')?.textContent ?? ''), null, { timeout: 60000 });
  await page.waitForTimeout(1500);
  await screenshot(page, 'sim-tour-cutaway');
  // The system voice stays quiet while recorded audio plays; Escape ends it.
  assert.deepEqual(await page.evaluate(() => window.__said), []);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.querySelector('.sim-tour'), null, { timeout: 2000 });
  assert.deepEqual(errors, []);
  await ctx.close();
});
