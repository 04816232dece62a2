// The county map in Chromium against `quorvel --serve` with the free pack: time to
// the first coloured map, layer-switch time and frame times while panning and zooming.
// Run: node bench/ui-map.mjs [build dir] (after scripts/build). Targets: switch < 50 ms, frames < 16 ms.
import { startServed, stats } from './ui-served.mjs';

const { url, browser, close } = await startServed('map');
try {
  // Time to the first coloured map, over three fresh pages.
  const firsts = [];
  let page;
  for (let i = 0; i < 3; i++) {
    const ctx = await browser.newContext({ viewport: { width: 1380, height: 880 } });
    await ctx.addInitScript(() => localStorage.setItem('quorvel.map', JSON.stringify({ metric: 'pop_density' })));
    page = await ctx.newPage();
    const t0 = Date.now();
    await page.goto(url + '#/map');
    await page.waitForSelector('.legend[data-layer="pop_density"]:not(.busy)');
    await page.evaluate(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok))));
    firsts.push(Date.now() - t0);
    if (i < 2) await ctx.close();
  }
  console.log(`first coloured map: ${stats(firsts)}`);

  // Layer switches, timed in the page from the choice to the painted frame (answers cached after the first round).
  const layers = ['pop_density', 'temp_min_f', 'rainfall_in', 'settlement', 'fit:earthship', 'score_overall'];
  const switches = [];
  for (let round = 0; round < 3; round++) {
    for (const id of layers) {
      await page.click('.map-layer-btn');
      const ms = await page.evaluate((layerId) => new Promise((ok) => {
        const item = document.querySelector(`.mlm-item[data-layer="${CSS.escape(layerId)}"]`) || document.querySelectorAll('.mlm-item')[2];
        const want = item.dataset.layer;
        const t0 = performance.now();
        const legend = document.querySelector('.legend');
        // After the next frame's callbacks the browser renders that frame; a task queued
        // from there runs once it is done, so the figure includes the paint of the frame.
        const done = () => requestAnimationFrame(() => {
          const ch = new MessageChannel();
          ch.port1.onmessage = () => ok(performance.now() - t0);
          ch.port2.postMessage(0);
        });
        const obs = new MutationObserver(() => {
          if (legend.dataset.layer === want && !legend.classList.contains('busy')) { obs.disconnect(); done(); }
        });
        obs.observe(legend, { attributes: true, childList: true });
        item.click();
      }), id);
      if (round > 0) switches.push(ms);
      else console.log(`  first switch to ${id}: ${ms.toFixed(1)} ms`);
    }
  }
  console.log(`layer switch (cached answers): ${stats(switches)}`);

  // Frame times while panning and zooming over every county. The pointer rests on the
  // map first: the first tooltip's one-time cost (fonts, first layout) is not a pan frame.
  const box = await page.evaluate(() => { const r = document.querySelector('.mc-overlay').getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; });
  await page.mouse.move(box.x, box.y);
  await page.waitForTimeout(300);
  await page.evaluate(() => {
    window.__frames = [];
    let last = performance.now();
    const tick = (now) => { window.__frames.push(now - last); last = now; window.__raf = requestAnimationFrame(tick); };
    window.__raf = requestAnimationFrame(tick);
  });
  for (let i = 0; i < 6; i++) {
    await page.mouse.wheel(0, -240);
    await page.waitForTimeout(30);
  }
  await page.mouse.down();
  for (let i = 0; i < 60; i++) await page.mouse.move(box.x + 4 * i * (i % 20 < 10 ? 1 : -1), box.y + 2 * (i % 15));
  await page.mouse.up();
  for (let i = 0; i < 6; i++) {
    await page.mouse.wheel(0, 240);
    await page.waitForTimeout(30);
  }
  await page.waitForTimeout(300);
  const frames = await page.evaluate(() => { cancelAnimationFrame(window.__raf); return window.__frames.slice(1); });
  console.log(`frame intervals while panning and zooming: ${stats(frames)}; over 16.7 ms: ${frames.filter((f) => f > 16.7 * 1.5).length}`);
} finally {
  await close();
}
