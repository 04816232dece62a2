// The Draw panel in Chromium on the web edition (Low graphics): routing the
// showcase's shelters plentifully on 10 acres (in the routing worker: the time
// from the click to the network's toast, and the longest main-thread task from
// the click until the frames after it, traced), the frame times while a
// 40-post fence is drawn by hand, and while a path of about 150 m is sketched
// by hand in 600 pointer moves.
// Run: node bench/ui-draw.mjs (after npm run build:web in app/ui).
// Targets: frames p95 < 33 ms and none over 50 ms; the longest task < 33 ms.
import { fileURLToPath } from 'node:url';
import { startWeb, stats, mainThreadTasks } from './ui-served.mjs';
import { PRESETS } from '../app/ui/src/sim/catalog/presets.js';
import { simReady } from '../app/ui/tests/browser/support.js';

// What the frames drawn since a point cost the renderer, whatever the
// machine's load: how many were drawn whole, and the pixels a frame drew.
const drawnSince = (page, at) => page.evaluate((from) => {
  const f = window.__frames.slice(from).filter((x) => x.drew);
  const c = document.querySelector('.sim-stage canvas');
  const px = f.map((x) => x.px).sort((a, b) => a - b);
  const whole = f.filter((x) => x.px >= c.width * c.height).length;
  return `${f.length} frames drawn, ${whole} of them whole; pixels a frame: median ${px[px.length >> 1] ?? 0}, total ${(px.reduce((a, b) => a + b, 0) / 1e6).toFixed(0)} M`;
}, at);
const framesNow = (page) => page.evaluate(() => window.__frames.length);

// The times between animation frames from startGaps to stopGaps (the first two
// left out: they began before the gesture).
const startGaps = (page) => page.evaluate(() => {
  window.__gaps = [];
  let last = performance.now();
  const tick = (now) => { if (!window.__gaps) return; window.__gaps.push(now - last); last = now; requestAnimationFrame(tick); };
  requestAnimationFrame(tick);
});
const stopGaps = (page) => page.evaluate(() => { const g = window.__gaps.slice(2); window.__gaps = null; return g; });
const printFrames = async (page, what, gaps, from) => {
  // a frame that missed one refresh or more: the share behind the p95
  const late = gaps.filter((g) => g > 20).length;
  console.log(`frames while ${what}: ${stats(gaps)}, over 50 ms: ${gaps.filter((g) => g > 50).length}, over one refresh (20 ms): ${late} (${((100 * late) / gaps.length).toFixed(1)}%)`);
  console.log(`  ${await drawnSince(page, from)}`);
};

const show = PRESETS.find((p) => p.id === 'showcase');
const items = show.items.map((it, i) => ({ uid: `s${i}`, id: it.id, x: it.x, z: it.z, rot: it.rot ?? 0 }));

const { url, browser, close } = await startWeb();
try {
  const ctx = await browser.newContext({ viewport: { width: 1380, height: 860 } });
  // the frame recorder of the simulator benches: what each frame drew
  await ctx.addInitScript({ path: fileURLToPath(new URL('sim-frames.js', import.meta.url)) });
  await ctx.addInitScript((d) => {
    localStorage.setItem('quorvel.sim.autosave', d);
    localStorage.setItem('quorvel.sim.view', '3d');
    localStorage.setItem('quorvel.sim.quality', 'low');
  }, JSON.stringify({ v: 1, acres: 10, people: 4, items, extras: [] }));
  const page = await ctx.newPage();
  await page.goto(`${url}#/sim?county=41005`);
  await simReady(page, { timeout: 120000 });
  await page.waitForTimeout(1500);
  await page.getByRole('button', { name: 'Draw paths, fences and drip lines' }).click();
  // the panel's first frame, which builds the renderer's states for drawing
  // by hand, is not the routing's
  await page.waitForTimeout(1500);

  const routes = [];
  const longest = [];
  const longestNoFrame = [];
  for (let i = 0; i < 6; i++) {
    // each run replaces the last network; a fresh toast marks this one's end
    const { answer: r, tasks, noFrame } = await mainThreadTasks(page, () => page.evaluate(() => new Promise((done) => {
      document.querySelector('.sim-toast')?.replaceChildren();
      const btn = [...document.querySelectorAll('.sim-draw button')].find((b) => b.textContent === 'Plentiful');
      const t0 = performance.now();
      const seen = new MutationObserver(() => {
        const text = document.querySelector('.sim-toast')?.textContent ?? '';
        if (!/Plentiful paths/.test(text)) return;
        seen.disconnect();
        const ms = performance.now() - t0;
        // the frames that draw the new network follow the toast
        setTimeout(() => done({ ms, toast: text }), 500);
      });
      seen.observe(document.body, { subtree: true, childList: true, characterData: true });
      btn.click();
    })));
    routes.push(r.ms);
    longest.push(tasks[0] ?? 0);
    longestNoFrame.push(noFrame[0] ?? 0);
    if (i === 5) console.log(`route the showcase plentifully on 10 acres (${r.toast}): ${stats(routes)}`);
  }
  console.log(`longest main-thread task while routing: ${stats(longest)}`);
  console.log(`  of the tasks that drew no frame (the routing's own on the page): ${stats(longestNoFrame)}`);

  // an undo and redo re-draw the saved lines
  const undo = await page.evaluate(() => {
    const t0 = performance.now();
    document.querySelector('.sim-bar button[aria-label^="Undo"]').click();
    return performance.now() - t0;
  });
  console.log(`undo of a plentiful network: ${undo.toFixed(1)} ms`);

  await page.locator('.sim-draw-tab', { hasText: 'Fence' }).click();
  await page.getByRole('button', { name: 'Draw by hand' }).click();
  const fenceFrom = await framesNow(page);
  await startGaps(page);
  // 40 posts on a spiral of square turns, 10 pointer moves before each
  const cx = 900, cy = 520;
  for (let k = 0; k < 40; k++) {
    const a = (k * Math.PI) / 20, r = 60 + k * 4;
    const x = cx + Math.cos(a) * r * 1.6, y = cy + Math.sin(a) * r * 0.8;
    await page.mouse.move(x, y, { steps: 10 });
    await page.mouse.down();
    await page.mouse.up();
  }
  const gaps = await stopGaps(page);
  const posts = await page.locator('.sim-draw-status').textContent();
  await printFrames(page, `drawing a 40-post fence (${posts})`, gaps, fenceFrom);

  // The ground's scale round the spiral, from the fence's own length.
  let spiralPx = 0;
  for (let k = 1; k < 40; k++) {
    const p = (j) => { const a = (j * Math.PI) / 20, r = 60 + j * 4; return [cx + Math.cos(a) * r * 1.6, cy + Math.sin(a) * r * 0.8]; };
    spiralPx += Math.hypot(p(k)[0] - p(k - 1)[0], p(k)[1] - p(k - 1)[1]);
  }
  const mPerPx = (Number(/([\d,]+) ft/.exec(posts)[1].replace(/,/g, '')) * 0.3048) / spiralPx;
  await page.keyboard.press('Escape');

  // Sketching a path by hand between two buildings: 600 pointer moves of a
  // little over the 0.25 m between samples, so each adds one.
  await page.locator('.sim-draw-tab', { hasText: 'Path' }).click();
  await page.getByRole('button', { name: 'Pick two buildings' }).click();
  // the buildings on screen: where the pointer is offered a grab
  const spots = [];
  for (let y = 200; y <= 760; y += 40) {
    for (let x = 420; x <= 1340; x += 40) {
      await page.mouse.move(x, y);
      await page.waitForTimeout(65);
      if (await page.evaluate(() => document.querySelector('.sim-stage').style.cursor === 'grab')) spots.push([x, y]);
    }
  }
  const sketching = () => page.locator('.sim-draw-finish').count();
  for (let i = 0; i < spots.length && !(await sketching()); i++) {
    for (let j = spots.length - 1; j > i && !(await sketching()); j--) {
      if (Math.hypot(spots[j][0] - spots[i][0], spots[j][1] - spots[i][1]) < 200) continue;
      await page.keyboard.press('Escape');
      await page.getByRole('button', { name: 'Pick two buildings' }).click();
      await page.mouse.click(...spots[i]);
      await page.mouse.click(...spots[j]);
    }
  }
  if (!(await sketching())) throw new Error('no two buildings to sketch between');
  const step = 0.26 / mPerPx;
  const moves = [];
  // a serpentine round the middle of the view
  let x = 600, y = 330, dir = 1;
  for (let k = 0; k < 600; k++) {
    x += dir * step;
    if (x > 1100 || x < 600) { x -= dir * step; y += step; dir = -dir; }
    moves.push([x, y]);
  }
  await page.mouse.move(600, 330);
  await page.mouse.down();
  const sketchFrom = await framesNow(page);
  await startGaps(page);
  for (const [mx, my] of moves) await page.mouse.move(mx, my);
  const sketchGaps = await stopGaps(page);
  await page.mouse.up();
  await printFrames(page, `sketching a path of about ${Math.round(600 * 0.26)} m (600 moves, ${mPerPx.toFixed(3)} m a pixel)`, sketchGaps, sketchFrom);
} finally {
  await close();
}
