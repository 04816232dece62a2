// The flow view on a seeded lot of 200 things: in Node, the needs maths, flow
// graph and household balance (with 400 joins handed in), and the 3D join
// layer's first draw of 400 joins and its redraw after one thing moved; in
// Chromium on the web edition, the flow view's update (switching to Flow draws
// it, taking again the elements of the last drawing that did not change) and
// the frame times while the diagram is panned and zoomed (also with
// four wheel events a frame), the frame that writes a zoom into the
// drawing once the wheel rests, and the longest frame after a change to the
// design (one person more or fewer).
// Run: node bench/ui-flow.mjs (after npm run build:web in app/ui);
// node bench/ui-flow.mjs --node for the Node figures alone.
// Targets: graph and balance < 30 ms; view update < 100 ms; pan and zoom frames < 33 ms.
import { performance } from 'node:perf_hooks';
import { startWeb, stats } from './ui-served.mjs';
import { byId } from '../app/ui/src/sim/catalog/catalog.js';
import { designBalance } from '../app/ui/src/sim/flows/index.js';
import { autoJoins, joinKindBetween, joinId, DRAWN_REACH } from '../app/ui/src/sim/joins/index.js';
import { JoinLayer } from '../app/ui/src/sim/joins/layer.js';
import { shapeOf } from '../app/ui/src/sim/models/shape.js';
import { simReady } from '../app/ui/tests/browser/support.js';

const COUNT = 200;
const JOINS = 400;
let seed = 2026;
const rand = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
const ids = [...byId.keys()].filter((id) => !id.startsWith('custom:') && !id.startsWith('pack:') && byId.get(id).category !== 'Landscape');
const items = Array.from({ length: COUNT }, (_, i) => ({
  uid: `t${String(i).padStart(6, '0')}`, id: ids[Math.floor(rand() * ids.length)], x: (i % 20) * 4 - 38, z: Math.floor(i / 20) * 4 - 18, rot: 0,
}));
const kinds = ['gutter', 'link', 'pv', 'cord', 'hose', 'drain'];
const joins = Array.from({ length: JOINS }, (_, i) => ({
  kind: kinds[i % kinds.length], from: items[Math.floor(rand() * COUNT)].uid, to: items[Math.floor(rand() * COUNT)].uid,
}));
const placed = items.map((p) => ({ uid: p.uid, item: byId.get(p.id) }));
const county = { solar_kwh_m2_day: 4.2, rainfall_in: 38, temp_min_f: 22, temp_max_f: 88 };

const times = [];
let graph;
for (let r = 0; r < 120; r++) {
  const t0 = performance.now();
  graph = designBalance(placed, { county, people: 4, joins }).graph;
  if (r >= 20) times.push(performance.now() - t0); // the first runs warm the JIT
}
console.log(`needs maths + flow graph + balance, ${COUNT} things and ${JOINS} joins `
  + `(${graph.nodes.length} cards, ${graph.edges.length} edges, ${graph.dangles.length} dangles): ${stats(times)}`);

// The join layer on a lot of things that join: what autoJoins makes, and hand
// joins between near pairs up to 400.
{
  const JOINERS = ['cabin', 'ibc', 'barrel', 'delta3plus', 'fridge', 'array', 'cistern', 'shower', 'propane', 'heater', 'wellpump', 'greywater'];
  let s = 7;
  const r = () => ((s = (s * 1103515245 + 12345) % 2147483648) / 2147483648);
  const things = Array.from({ length: COUNT }, (_, i) => {
    const id = JOINERS[Math.floor(r() * JOINERS.length)];
    return { uid: `j${String(i).padStart(4, '0')}`, id, item: byId.get(id), x: (i % 20) * 3.5 - 33, z: Math.floor(i / 20) * 3.5 - 16, rot: 0 };
  });
  const all = autoJoins(things, { shapeOf });
  const ids = new Set(all.map((j) => j.id));
  for (let a = 0; a < COUNT && all.length < JOINS; a++) {
    for (let b = a + 1; b < COUNT && all.length < JOINS; b++) {
      const k = joinKindBetween(things[a], things[b]);
      if (!k || k.kind === 'gutter' || Math.hypot(things[a].x - things[b].x, things[a].z - things[b].z) > (DRAWN_REACH[k.kind] ?? 0)) continue;
      const id = joinId(k.kind, k.from, k.to);
      if (!ids.has(id)) { ids.add(id); all.push({ ...k, id }); }
    }
  }
  const byUid = new Map(things.map((t) => [t.uid, t]));
  const lot = { get: (u) => (byUid.has(u) ? { p: byUid.get(u), y: 0, mounted: false } : null), all: () => things, ground: () => 0, half: 60 };
  const meshes = (root) => { let n = 0; root.traverseVisible((o) => { if (o.isMesh) n++; }); return n; };
  const firsts = [];
  const redraws = [];
  // the frame after a draw merges each new drawing's parts (see Drawing.merge)
  const merges = [];
  const firstMerges = [];
  const each = [];
  let rebuilt = 0;
  let drawn = 0;
  for (let run = 0; run < 6; run++) {
    const layer = new JoinLayer({ add() {} }, shapeOf); // no scene: the layer's own groups are counted
    const t0 = performance.now();
    layer.sync(all, lot);
    firsts.push(performance.now() - t0);
    const tm = performance.now();
    layer.tick(0);
    firstMerges.push(performance.now() - tm);
    drawn = meshes(layer.root);
    // one thing moves a metre and back: only the joins whose signature changed are built again
    const moved = things[run * 17 % COUNT];
    const own = all.filter((j) => j.from === moved.uid || j.to === moved.uid || j.via === moved.uid).length;
    for (const dx of [1, -1]) {
      const before = new Map([...layer.live].map(([id, e]) => [id, e.drawing]));
      moved.x += dx;
      const t1 = performance.now();
      layer.sync(all, lot);
      redraws.push(performance.now() - t1);
      const t2 = performance.now();
      layer.tick(0);
      merges.push(performance.now() - t2);
      rebuilt = [...layer.live].filter(([id, e]) => before.get(id) !== e.drawing).length;
      if (run) each.push(`${moved.id} with ${own} joins ${redraws.at(-1).toFixed(0)} ms, ${rebuilt} built`);
    }
    layer.dispose();
  }
  const kinds = Object.entries(all.reduce((m, j) => ({ ...m, [j.kind]: (m[j.kind] ?? 0) + 1 }), {})).map(([k, n]) => `${n} ${k}`).join(', ');
  console.log(`join layer, ${COUNT} things and ${all.length} joins (${kinds}): first draw ${stats(firsts.slice(1))}, ${drawn} meshes drawn once merged`);
  console.log(`  merging their parts in the next frame: ${stats(firstMerges.slice(1))}`);
  console.log(`join layer redraw after one thing moved 1 m: ${stats(redraws.slice(2))}; ${rebuilt} of ${all.length} joins built again (the last move)`);
  console.log(`  merging the rebuilt joins' parts in the next frame: ${stats(merges.slice(2))}`);
  console.log(`  each move (there and back): ${each.join('; ')}`);
}
if (process.argv.includes('--node')) process.exit(0);

const { url, browser, close } = await startWeb();
try {
  const ctx = await browser.newContext({ viewport: { width: 1380, height: 860 } });
  await ctx.addInitScript((d) => {
    localStorage.setItem('quorvel.sim.autosave', d);
    localStorage.setItem('quorvel.sim.view', '3d');
  }, JSON.stringify({ v: 1, acres: 5, people: 4, items, extras: [] }));
  const page = await ctx.newPage();
  await page.goto(`${url}#/sim?county=41005`);
  await simReady(page, { timeout: 120000 });
  await page.waitForTimeout(1500);

  // Switching to Flow draws the view at once; back in 3D between runs. The
  // first switch builds every element; the later ones find the graph
  // unchanged and keep the last drawing's elements.
  const updates = [];
  let first = null;
  for (let i = 0; i < 12; i++) {
    const ms = await page.evaluate(() => {
      const flow = document.querySelector('.sim-view-switch [data-view="flow"]');
      const t0 = performance.now();
      flow.click();
      return performance.now() - t0;
    });
    if (i === 0) first = ms;
    if (i >= 2) updates.push(ms);
    await page.click('.sim-view-switch [data-view="3d"]');
    await page.waitForTimeout(150);
  }
  await page.click('.sim-view-switch [data-view="flow"]');
  await page.waitForSelector('.fv-node');
  const drawn = await page.evaluate(() => `${document.querySelectorAll('.fv-node').length} cards, ${document.querySelectorAll('.fv-edge').length} edges`);
  console.log(`flow view, first drawing (${drawn}): ${first.toFixed(1)} ms`);
  console.log(`flow view update, graph unchanged: ${stats(updates)}`);

  const record = () => page.evaluate(() => {
    window.__gaps = [];
    let last = performance.now();
    const tick = (now) => {
      window.__gaps.push(now - last);
      last = now;
      if (window.__gaps) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  const collect = () => page.evaluate(() => {
    const g = window.__gaps.slice(2);
    window.__gaps = null;
    return g;
  });
  const box = await page.locator('.fv-svg').boundingBox();
  const cx = box.x + box.width / 2, cy = box.y + box.height / 2;

  await record();
  await page.mouse.move(cx, cy);
  await page.mouse.down();
  for (let i = 0; i < 60; i++) await page.mouse.move(cx + Math.sin(i / 6) * 200, cy + Math.cos(i / 6) * 120);
  await page.mouse.up();
  console.log(`pan frames: ${stats(await collect())}`);

  await record();
  for (let i = 0; i < 60; i++) {
    await page.mouse.move(cx + (i % 7) * 10, cy);
    await page.mouse.wheel(0, i % 20 < 10 ? -60 : 60);
  }
  console.log(`zoom frames: ${stats(await collect())}`);
  // the drawing takes the zoom once the wheel rests: that frame alone
  await record();
  await page.waitForTimeout(500);
  console.log(`zoom settling, longest frame: ${Math.max(...(await collect())).toFixed(1)} ms`);

  // Trackpads and fine wheels send several events a frame: each one's handling
  // (a layout forced by measuring the view would show here) and the frames.
  const burst = await page.evaluate(async ({ x, y }) => {
    const svg = document.querySelector('.fv-svg');
    const handling = [], gaps = [];
    let last = await new Promise(requestAnimationFrame);
    for (let f = 0; f < 60; f++) {
      const t0 = performance.now();
      for (let i = 0; i < 4; i++) {
        svg.dispatchEvent(new WheelEvent('wheel', { clientX: x + i * 3, clientY: y, deltaY: f % 20 < 10 ? -15 : 15, bubbles: true, cancelable: true }));
      }
      handling.push(performance.now() - t0);
      const now = await new Promise(requestAnimationFrame);
      gaps.push(now - last);
      last = now;
    }
    return { handling, gaps };
  }, { x: cx, y: cy });
  console.log(`zoom, 4 wheel events a frame: handling ${stats(burst.handling)}; frames ${stats(burst.gaps)}`);
  await page.waitForTimeout(500);
  const transform = await page.evaluate(() => `${document.querySelector('.fv-world').getAttribute('transform')}; while resting the drawing's own CSS transform is "${document.querySelector('.fv-svg').style.transform}"`);
  console.log(`the view moves one transform: ${transform}`);

  // A change to the design while the diagram shows: the needs maths runs at
  // once and the view draws the new graph 120 ms later; the longest frame
  // of the two, with one person more and fewer by turns.
  const more = page.locator('[aria-label="One person more"]'), fewer = page.locator('[aria-label="One person fewer"]');
  const reopen = page.locator('.sim-math-reopen');
  if (await reopen.isVisible()) await reopen.click();
  const people = page.locator('details.sim-math-sec > summary', { hasText: 'People' }).first();
  if (!(await more.isVisible()) && await people.isVisible()) await people.click();
  await page.waitForTimeout(500);
  if (await more.isVisible() && await fewer.isVisible()) {
    const longest = [];
    for (let i = 0; i < 10; i++) {
      await record();
      await (i % 2 ? fewer : more).click();
      await page.waitForTimeout(700);
      longest.push(Math.max(...(await collect())));
    }
    console.log(`redraw after one person more or fewer, its longest frame: ${stats(longest)}`);
  } else console.log('redraw after one person more or fewer: the people stepper is not showing');
} finally {
  await close();
}
