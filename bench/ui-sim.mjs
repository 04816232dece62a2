// The simulator in Chromium (SwiftShader) against `quorvel --serve` with the free
// pack and the stage-5 homestead: time from the route to the first rendered
// frame, idle frame processing, and frame times while the camera orbits.
// Run: node bench/ui-sim.mjs [build dir] (after scripts/build). Targets: first
// frame < 1.5 s, orbit frames < 33 ms.
import { fileURLToPath } from 'node:url';
import { startServed, stats } from './ui-served.mjs';

const { url, browser, close } = await startServed('sim');
// Frame recorder shared with the window benchmark (bench/ui_sim_window.cpp).
const RECORDER = { path: fileURLToPath(new URL('sim-frames.js', import.meta.url)) };

// What one drawn frame holds (the last one drawn), and the quality level in use.
const counts = (page) => page.evaluate(() => {
  const f = window.__frames.filter((x) => x.drew).at(-1);
  const gl = document.querySelector('.sim-stage canvas')?.getContext('webgl2');
  const ext = gl?.getExtension('WEBGL_debug_renderer_info');
  const renderer = gl ? gl.getParameter(ext ? ext.UNMASKED_RENDERER_WEBGL : gl.RENDERER) : 'none';
  return `quality ${localStorage.getItem('quorvel.sim.quality')} on ${renderer}; a drawn frame: ${f?.draws} draw calls, `
    + `${f?.tris} triangles, ${f?.passes} off-screen passes; ${window.__links()} shader programs linked`;
});

const county = process.env.QV_SIM_COUNTY ?? '41005';
try {
  const firsts = [];
  let page;
  for (let i = 0; i < 3; i++) {
    const ctx = await browser.newContext({ viewport: { width: 1380, height: 860 } });
    await ctx.addInitScript(RECORDER);
    page = await ctx.newPage();
    await page.goto(url + '#/plan');
    await page.waitForSelector('.rail');
    const ms = await page.evaluate(async (c) => {
      const t0 = performance.now();
      location.hash = `#/sim?county=${c}`;
      await new Promise((ok) => {
        const check = () => (document.querySelector('.sim-root[data-ready]') ? ok() : requestAnimationFrame(check));
        check();
      });
      return performance.now() - t0;
    }, county);
    firsts.push(ms);
    if (i < 2) await ctx.close();
  }
  console.log(`route to first rendered frame: ${stats(firsts)}`);
  console.log(await counts(page));

  // Idle: nothing happens for 4 s (the page has focus).
  await page.mouse.move(5, 400);
  await page.waitForTimeout(1800);
  const idle = await page.evaluate(async () => {
    const from = window.__frames.length;
    await new Promise((ok) => setTimeout(ok, 4000));
    const f = window.__frames.slice(from);
    return { ticks: f.length, drawn: f.filter((x) => x.drew).length, cost: f.map((x) => x.ms) };
  });
  console.log(`idle, 4 s: ${idle.ticks} display frames, ${idle.drawn} drawn; callback ${stats(idle.cost)}`);

  // Orbit: drag across the stage for about 4 s.
  const box = await page.locator('.sim-stage canvas').boundingBox();
  const cx = box.x + box.width / 2;
  const cy = box.y + box.height / 2;
  const from = await page.evaluate(() => window.__frames.length);
  await page.mouse.move(cx, cy);
  await page.mouse.down();
  const t0 = Date.now();
  for (let i = 0; Date.now() - t0 < 4000; i++) {
    await page.mouse.move(cx + 300 * Math.sin(i / 20), cy + 40 * Math.sin(i / 37), { steps: 1 });
    await page.waitForTimeout(8);
  }
  await page.mouse.up();
  const orbit = await page.evaluate((start) => {
    const f = window.__frames.slice(start).filter((x) => x.drew);
    const gaps = f.slice(1).map((x, i) => x.at - f[i].at);
    return { drawn: f.length, gaps, cost: f.map((x) => x.ms) };
  }, from);
  console.log(await counts(page));
  console.log(`orbit, 4 s: ${orbit.drawn} frames drawn; frame interval ${stats(orbit.gaps)}; callback ${stats(orbit.cost)}`);
} finally {
  await close();
}
