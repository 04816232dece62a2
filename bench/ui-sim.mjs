// The simulator in Chromium (SwiftShader) against `quorvel --serve` with the free
// pack and the stage-5 homestead: time from the route to the first rendered
// frame, idle frame processing, frame times while the camera orbits, and on a
// lot of the homestead plus 50 things, frame times while the placing ghost
// follows the pointer and while a thing is dragged.
// Run: node bench/ui-sim.mjs [build dir] (after scripts/build), or
// node bench/ui-sim.mjs --web against the web edition (after npm run build:web
// in app/ui). Targets: first frame < 1.5 s; orbit, ghost, drag and tour frames
// < 33 ms; the vendor showroom's orbit frames at Low < 33 ms. Then the "Your
// designs" dialog's opening time with 100 designs on the device and 100 in the
// account (target 200 ms; the account half only against the program, with the
// local service in-process).
import { fileURLToPath } from 'node:url';
import { startServed, startWeb, stats, orbitFrames } from './ui-served.mjs';
import { simReady, serviceClient } from '../app/ui/tests/browser/support.js';
import { PRESETS } from '../app/ui/src/sim/catalog/presets.js';
import { startLocalService } from '../tools/local-service/server.mjs';

const { url, browser, close } = process.argv.includes('--web') ? await startWeb() : await startServed('sim');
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
    // The walk-through's opening card of a fresh profile: straight to the simulator.
    await simReady(page);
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

  // Orbit: drag across the stage for about 4 s, from open ground (a press on
  // a thing would carry it).
  const orbit = await orbitFrames(page);
  console.log(await counts(page));
  console.log(`orbit, 4 s: ${orbit.drawn} frames drawn; frame interval ${stats(orbit.gaps)}; callback ${stats(orbit.cost)}`);

  // Editing on a busier lot: the stage-5 homestead plus 50 things, on Low.
  const preset = PRESETS.find((p) => p.id === 'zdop-stage5');
  const items = preset.items.map((it, i) => ({ uid: `p${i}`, id: it.id, x: it.x, z: it.z, rot: it.rot ?? 0 }));
  const kinds = ['barrel', 'bed', 'ibc', 'pine', 'chair'];
  for (let i = 0; i < 50; i++) items.push({ uid: `b${i}`, id: kinds[i % 5], x: -14 + (i % 10) * 3, z: 10 + Math.floor(i / 10) * 2.5, rot: 0 });
  const busy = await browser.newContext({ viewport: { width: 1380, height: 860 } });
  await busy.addInitScript(RECORDER);
  await busy.addInitScript((d) => {
    localStorage.setItem('quorvel.sim.autosave', d);
    localStorage.setItem('quorvel.sim.quality', 'low');
  }, JSON.stringify({ v: 1, acres: 1, people: 2, items, extras: [] }));
  const ed = await busy.newPage();
  await ed.goto(`${url}#/sim?county=${county}`);
  await simReady(ed, { timeout: 30000 });
  await ed.waitForTimeout(1500);
  const sb = await ed.locator('.sim-stage canvas').boundingBox();
  const measure = async (label, run) => {
    const start = await ed.evaluate(() => window.__frames.length);
    await run();
    const r = await ed.evaluate((at) => {
      const f = window.__frames.slice(at).filter((x) => x.drew);
      const canvas = document.querySelector('.sim-stage canvas');
      const full = f.filter((x) => x.px >= canvas.width * canvas.height);
      const part = f.filter((x) => !full.includes(x));
      const mid = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)] ?? 0;
      return {
        drawn: f.length, gaps: f.slice(1).map((x, i) => x.at - f[i].at), cost: f.map((x) => x.ms), whole: full.length,
        tris: mid(part.map((x) => x.tris)), draws: mid(part.map((x) => x.draws)), px: mid(part.map((x) => x.px)),
      };
    }, start);
    console.log(`${label}, 4 s, ${items.length} things: ${r.drawn} frames drawn; frame interval ${stats(r.gaps)}; callback ${stats(r.cost)}`);
    // what a frame costs the renderer, whatever the machine's load
    console.log(`  ${r.whole} whole frames; a partial frame (median): ${r.draws} draw calls, ${r.tris} triangles, ${r.px} pixels in its rectangle`);
  };
  const sweep = async (x0, y0) => {
    const t = Date.now();
    for (let i = 0; Date.now() - t < 4000; i++) {
      await ed.mouse.move(x0 + 200 * Math.sin(i / 20), y0 + 60 * Math.sin(i / 31), { steps: 1 });
      await ed.waitForTimeout(8);
    }
  };
  // The tiles' pictures render once in the background: narrow them to the
  // barrel and let that finish before measuring.
  await ed.getByRole('button', { name: 'Systems' }).click();
  await ed.fill('.sim-search', 'barrel');
  await ed.waitForSelector('.sim-tile[data-id="barrel"] img', { timeout: 30000 });
  await ed.waitForTimeout(1000);
  await ed.click('.sim-tile[data-id="barrel"]');
  await measure('ghost', () => sweep(sb.x + sb.width * 0.6, sb.y + sb.height * 0.6));
  await ed.keyboard.press('Escape');
  await ed.mouse.move(sb.x + sb.width / 2, sb.y + sb.height / 2);
  await ed.mouse.down();
  await measure('drag', () => sweep(sb.x + sb.width / 2, sb.y + sb.height / 2));
  await ed.mouse.up();
  await busy.close();
  await showroomOrbitAtLow(browser, url, county);
  await peopleAtWork(browser, url, county);
  await tourFrames(browser, url, county);
} finally {
  await close();
}

// The vendor showroom (every brand product in its rows) at Low: frame times
// while the camera orbits for about 4 s. Target < 33 ms.
async function showroomOrbitAtLow(browser, url, county) {
  const ctx = await browser.newContext({ viewport: { width: 1380, height: 860 } });
  await ctx.addInitScript(RECORDER);
  await ctx.addInitScript(() => localStorage.setItem('quorvel.sim.quality', 'low'));
  const page = await ctx.newPage();
  await page.goto(`${url}#/sim?county=${county}&vendors`);
  await simReady(page, { timeout: 30000 });
  await page.waitForTimeout(1500);
  const orbit = await orbitFrames(page, { at: 0.92, sway: 30 });
  console.log(await counts(page));
  console.log(`showroom orbit at Low, 4 s: ${orbit.drawn} frames drawn; `
    + `frame interval ${stats(orbit.gaps)}; callback ${stats(orbit.cost)}`);
  await ctx.close();
}

await designsDialogOpening();

// Settings → "Save or open a design" until every row is on the page, with 100
// designs of the stage-5 homestead on the device and, against the program, 100
// in a signed-in account on the local service.
async function designsDialogOpening() {
  const web = process.argv.includes('--web');
  const svc = web ? null : await startLocalService({
    limits: { general: { burst: 1000, perSecond: 1000 }, address: { burst: 1000, perSecond: 1000 } },
  });
  const run = web ? await startWeb() : await startServed('sim-designs', { QUORVEL_API: svc.url });
  try {
    const preset = PRESETS.find((p) => p.id === 'zdop-stage5');
    const layout = {
      v: 1, acres: preset.acres, people: preset.people, preset: preset.id, time: 12.5,
      items: preset.items.map((it, i) => ({ uid: `p${i}`, id: it.id, x: it.x, z: it.z, rot: it.rot ?? 0 })), extras: [],
    };
    const device = {};
    for (let i = 0; i < 100; i++) device[`Device design ${i + 1}`] = { ...layout, savedAt: Date.UTC(2026, 0, 1) + i * 60_000, cid: `l-bench-${String(i).padStart(6, '0')}` };
    let session = null;
    if (svc) {
      svc.admitOrigin(run.url);
      const { api, person } = serviceClient(svc);
      session = (await person('Bench')).session;
      for (let i = 0; i < 100; i++) {
        const r = await api('POST', '/designs', { token: session.token, body: { name: `Account design ${i + 1}`, layout } });
        if (r.status !== 201) throw new Error(`saving account design ${i + 1}: ${r.status} ${JSON.stringify(r.body)}`);
      }
    }
    const rows = svc ? 200 : 100;
    const ctx = await run.browser.newContext({ viewport: { width: 1380, height: 860 } });
    await ctx.addInitScript(([d, s]) => {
      localStorage.setItem('quorvel.sim.quality', 'low');
      localStorage.setItem('quorvel.sim.layouts', d);
      if (s) localStorage.setItem('quorvel.session', s);
    }, [JSON.stringify(device), session ? JSON.stringify(session) : null]);
    const page = await ctx.newPage();
    await page.goto(`${run.url}#/sim?county=${county}`);
    await simReady(page, { timeout: 30000 });
    await page.waitForTimeout(1500);
    const times = [];
    for (let i = 0; i < 11; i++) {
      await page.getByRole('button', { name: 'Settings' }).click();
      const ms = await page.evaluate(async (n) => {
        const choice = [...document.querySelectorAll('.sim-settings .sim-choice')].find((b) => b.textContent === 'Save or open a design');
        const t0 = performance.now();
        choice.click();
        await new Promise((ok) => {
          const check = () => (document.querySelectorAll('.sv-row').length >= n ? ok() : requestAnimationFrame(check));
          check();
        });
        return performance.now() - t0;
      }, rows);
      // the first opening loads the dialog's code and styles
      if (i > 0) times.push(ms);
      await page.keyboard.press('Escape');
      await page.waitForSelector('.sim-modal', { state: 'hidden' });
    }
    console.log(`designs dialog, ${svc ? '100 device and 100 account designs' : '100 device designs (no account in the web edition)'}: `
      + `open to every row ${stats(times)}`);
    await ctx.close();
  } finally {
    await run.close();
    await svc?.close();
  }
}

// People at work: the stage-5 homestead with six people at 10:00 on Low, the
// camera orbiting for 4 s with the chores on and again with "Stand still",
// then 4 s of watching them work without input.
async function peopleAtWork(browser, url, county) {
  const preset = PRESETS.find((p) => p.id === 'zdop-stage5');
  const items = preset.items.map((it, i) => ({ uid: `p${i}`, id: it.id, x: it.x, z: it.z, rot: it.rot ?? 0 }));
  const more = [['kid', 3, 6], ['kid', -3, 3], ['man', 5, -3], ['woman', -6, -4]];
  more.forEach(([id, x, z], i) => items.push({ uid: `w${i}`, id, x, z, rot: 0 }));
  const people = items.filter((p) => ['man', 'woman', 'kid'].includes(p.id)).length;
  const design = JSON.stringify({ v: 1, acres: 1, people, items, extras: [], time: 10 });
  for (const chores of ['1', '0']) {
    const ctx = await browser.newContext({ viewport: { width: 1380, height: 860 } });
    await ctx.addInitScript(RECORDER);
    await ctx.addInitScript(([d, c]) => {
      localStorage.setItem('quorvel.sim.autosave', d);
      localStorage.setItem('quorvel.sim.quality', 'low');
      localStorage.setItem('quorvel.sim.chores', c);
    }, [design, chores]);
    const page = await ctx.newPage();
    await page.goto(`${url}#/sim?county=${county}`);
    await simReady(page, { timeout: 30000 });
    await page.waitForTimeout(3000);
    const label = chores === '1' ? `${people} people working` : `${people} people standing still`;
    const orbit = await orbitFrames(page);
    console.log(`orbit, 4 s, ${label}: ${orbit.drawn} frames drawn; frame interval ${stats(orbit.gaps)}; callback ${stats(orbit.cost)}; ${orbit.draws} draw calls`);
    await page.mouse.move(5, 400);
    await page.waitForTimeout(1800);
    const watch = await page.evaluate(async () => {
      const at = window.__frames.length;
      await new Promise((ok) => setTimeout(ok, 4000));
      const f = window.__frames.slice(at).filter((x) => x.drew);
      return { drawn: f.length, cost: f.map((x) => x.ms) };
    });
    console.log(`  no input, 4 s, ${label}: ${watch.drawn} frames drawn; callback ${stats(watch.cost)}`);
    await ctx.close();
  }
}
// The guided tour of the stage-5 homestead at Low, muted (captions alone):
// frame times from the first flight to the end of the tour.
async function tourFrames(browser, url, county) {
  const preset = PRESETS.find((p) => p.id === 'zdop-stage5');
  const items = preset.items.map((it, i) => ({ uid: `p${i}`, id: it.id, x: it.x, z: it.z, rot: it.rot ?? 0, ...(it.interior ? { interior: it.interior } : {}) }));
  const ctx = await browser.newContext({ viewport: { width: 1380, height: 860 } });
  await ctx.addInitScript(RECORDER);
  await ctx.addInitScript((d) => {
    localStorage.setItem('quorvel.sim.autosave', d);
    localStorage.setItem('quorvel.sim.quality', 'low');
    localStorage.setItem('quorvel.sim.mute', '1');
  }, JSON.stringify({ v: 1, acres: 1, people: 2, items, extras: [] }));
  const page = await ctx.newPage();
  await page.goto(`${url}#/sim?county=${county}&tour`);
  await page.waitForSelector('.sim-tour-loading[hidden]', { state: 'attached', timeout: 60000 });
  const start = await page.evaluate(() => window.__frames.length);
  const t0 = Date.now();
  await page.waitForFunction(() => !document.querySelector('.sim-tour') || document.querySelector('.sim-tour.is-leaving'), null, { timeout: 180000, polling: 500 });
  const r = await page.evaluate((at) => {
    const f = window.__frames.slice(at).filter((x) => x.drew);
    return { drawn: f.length, gaps: f.slice(1).map((x, i) => x.at - f[i].at), cost: f.map((x) => x.ms) };
  }, start);
  console.log(`tour, ${((Date.now() - t0) / 1000).toFixed(1)} s at Low: ${r.drawn} frames drawn; frame interval ${stats(r.gaps)}; callback ${stats(r.cost)}`);
  await ctx.close();
}
