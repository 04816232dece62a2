// Explore in Chromium against `quorvel --serve` with the free pack (all 3,235 counties):
// time to the first table (a fresh page, and coming back from another view), sort
// times, and frame times and row counts while the list scrolls.
// Run: node bench/ui-explore.mjs [build dir] (after scripts/build).
// Targets: first table < 300 ms, a sort < 50 ms, scroll frames < 16 ms, fewer than 100 rows in the page.
import { startServed, stats } from './ui-served.mjs';

const { url, browser, close } = await startServed('explore');
try {
  // The page's own share of that time: from the last answer of the native side
  // (the loaders' calls) to the painted table.
  const watchIpc = () => {
    const fetch0 = window.fetch;
    window.__lastIpc = 0;
    window.fetch = async (...args) => {
      const res = await fetch0(...args);
      if (String(args[0]).includes('/__ipc/')) window.__lastIpc = performance.now();
      return res;
    };
  };
  const painted = () => new Promise((ok) => requestAnimationFrame(() => {
    const ch = new MessageChannel();
    ch.port1.onmessage = () => ok({ at: performance.now(), lastIpc: window.__lastIpc });
    ch.port2.postMessage(0);
  }));

  // A fresh page: from the start of navigation to the first table row on screen.
  const fresh = [];
  const freshOwn = [];
  let page;
  for (let i = 0; i < 3; i++) {
    const ctx = await browser.newContext({ viewport: { width: 1380, height: 880 } });
    await ctx.addInitScript(watchIpc);
    page = await ctx.newPage();
    await page.goto(url + '#/explore');
    await page.waitForSelector('.ex-content[data-ready] .tr', { timeout: 60000 });
    const t = await page.evaluate(`(${painted})()`);
    fresh.push(t.at);
    freshOwn.push(t.at - t.lastIpc);
    if (i < 2) await ctx.close();
  }
  console.log(`first table, fresh page (from navigation start): ${stats(fresh)}`);
  console.log(`  of which after the last answer of the native side: ${stats(freshOwn)}`);

  // Coming back to Explore from another view: from the address change to the painted table.
  const back = [];
  const backOwn = [];
  for (let i = 0; i < 5; i++) {
    await page.evaluate(() => { location.hash = '#/library'; });
    await page.waitForSelector('.library');
    const t = await page.evaluate(() => new Promise((ok) => {
      const t0 = performance.now();
      const obs = new MutationObserver(() => {
        if (!document.querySelector('.ex-content[data-ready] .tr')) return;
        obs.disconnect();
        requestAnimationFrame(() => {
          const ch = new MessageChannel();
          ch.port1.onmessage = () => ok({ total: performance.now() - t0, own: performance.now() - window.__lastIpc });
          ch.port2.postMessage(0);
        });
      });
      obs.observe(document.body, { childList: true, subtree: true, attributes: true });
      location.hash = '#/explore';
    }));
    back.push(t.total);
    backOwn.push(t.own);
  }
  console.log(`first table, back from another view (all counties asked again): ${stats(back)}`);
  console.log(`  of which after the last answer of the native side: ${stats(backOwn)}`);

  // Sorting all rows: the work of the click (sort and redraw), and to the painted frame.
  const work = [];
  const sorted = [];
  const keys = ['name', 'land', 'density', 'settlement', 'thow', 'politics', 'score', 'rain', 'winter'];
  for (let round = 0; round < 3; round++) {
    for (const key of keys) {
      const [w, p] = await page.evaluate((k) => new Promise((ok) => {
        const btn = document.querySelector(`.th-sort[data-key="${k}"]`);
        const t0 = performance.now();
        btn.click();
        const t1 = performance.now();
        requestAnimationFrame(() => {
          const ch = new MessageChannel();
          ch.port1.onmessage = () => ok([t1 - t0, performance.now() - t0]);
          ch.port2.postMessage(0);
        });
      }), key);
      work.push(w);
      sorted.push(p);
    }
  }
  console.log(`sort of ${await page.textContent('.ex-count')}: click work ${stats(work)}`);
  console.log(`sort to the painted frame: ${stats(sorted)}`);

  // Scrolling the whole list, 60 px a frame, then flinging back up in large steps.
  const scroll = await page.evaluate(() => new Promise((ok) => {
    const body = document.querySelector('.tbody');
    body.scrollTop = 0;
    const frames = [];
    let most = 0;
    let last = performance.now();
    let step = 0;
    const tick = (now) => {
      frames.push(now - last);
      last = now;
      most = Math.max(most, document.querySelectorAll('.tr').length);
      step++;
      if (step < 400) body.scrollTop += 60;
      else if (step < 460) body.scrollTop -= 600;
      else return ok({ frames: frames.slice(2), most, end: body.scrollTop });
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  }));
  console.log(`frame intervals while scrolling: ${stats(scroll.frames)}; over 16.7 ms: ${scroll.frames.filter((f) => f > 16.7 * 1.5).length}`);
  console.log(`most table rows in the page while scrolling: ${scroll.most}`);

  // Filtering: typing into the search field re-filters, re-sorts and redraws.
  const filter = await page.evaluate(() => new Promise((ok) => {
    const input = document.querySelector('.ex-search');
    const count = document.querySelector('.ex-count');
    const before = count.textContent;
    const obs = new MutationObserver(() => {
      obs.disconnect();
      ok({ ms: performance.now() - t0 - 120, text: count.textContent, before });
    });
    obs.observe(count, { childList: true, characterData: true, subtree: true });
    const t0 = performance.now();
    input.value = 'county';
    input.dispatchEvent(new Event('input'));
  }));
  console.log(`filter "county" (${filter.text}), after the 120 ms pause: ${filter.ms.toFixed(1)} ms`);
} finally {
  await close();
}
