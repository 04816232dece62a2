// What the interface benchmarks share: `quorvel --serve` on the free pack of a
// build, Chromium, and a one-line summary of a list of times.
import { existsSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  startServed as startProgram, launch, serveStatic, distWeb,
} from '../app/ui/tests/browser/support.js';

// The build folder is the first argument that is not a flag, else build/
// beside this folder. env goes to the program.
export function startServed(name, env = {}) {
  const root = resolve(fileURLToPath(new URL('..', import.meta.url)));
  const build = resolve(process.argv.slice(2).find((a) => !a.startsWith('--')) ?? join(root, 'build'));
  const program = join(build, 'app/quorvel');
  const freePack = join(build, 'app/resources/free-2026.sqlite');
  if (!existsSync(program) || !existsSync(freePack)) {
    console.error(`needs ${program} and ${freePack}: run scripts/build first`);
    process.exit(1);
  }
  return startProgram(`qv-bench-${name}-`, program, freePack, env);
}

// The web edition (app/ui/dist-web, from `npm run build:web`) on a static
// server: the pages without the native program, for a machine with no build.
export async function startWeb() {
  const server = await serveStatic(distWeb(), { spa: true });
  const browser = await launch();
  return { url: server.url, browser, close: async () => { await browser.close(); await server.close(); } };
}

export function stats(xs) {
  if (!xs.length) return 'none';
  const s = [...xs].sort((a, b) => a - b);
  const at = (p) => s[Math.min(s.length - 1, Math.floor(p * s.length))];
  return `median ${at(0.5).toFixed(1)} ms, p95 ${at(0.95).toFixed(1)} ms, max ${s[s.length - 1].toFixed(1)} ms (n=${s.length})`;
}

// Orbits the simulator's camera by dragging across the stage for about 4 s
// from open ground near its bottom (a press on a thing would carry it); at:
// the press height as a share of the stage, sway: the drag's vertical swing
// in pixels. Answers the drawn frames: their count, the intervals between
// them, their callback times and the last one's draw calls and triangles.
export async function orbitFrames(page, { at = 0.88, sway = 40 } = {}) {
  const box = await page.locator('.sim-stage canvas').boundingBox();
  const cx = box.x + box.width * 0.5;
  const cy = box.y + box.height * at;
  const from = await page.evaluate(() => window.__frames.length);
  await page.mouse.move(cx, cy);
  await page.mouse.down();
  const t0 = Date.now();
  for (let i = 0; Date.now() - t0 < 4000; i++) {
    await page.mouse.move(cx + 300 * Math.sin(i / 20), cy + sway * Math.sin(i / 37), { steps: 1 });
    await page.waitForTimeout(8);
  }
  await page.mouse.up();
  return page.evaluate((start) => {
    const f = window.__frames.slice(start).filter((x) => x.drew);
    return {
      drawn: f.length, gaps: f.slice(1).map((x, i) => x.at - f[i].at), cost: f.map((x) => x.ms), draws: f.at(-1)?.draws, tris: f.at(-1)?.tris,
    };
  }, from);
}

// The page's main-thread tasks while run() runs, from a trace of the
// browser's task scheduler: their lengths in ms, longest first, and apart the
// tasks that drew no frame (a frame's task waits for the graphics process to
// draw it). Unlike the page's long-task entries (50 ms and over only) every
// task is seen, so a goal under 50 ms can be checked.
export async function mainThreadTasks(page, run) {
  const cdp = await page.context().newCDPSession(page);
  const events = [];
  cdp.on('Tracing.dataCollected', (e) => events.push(...e.value));
  const done = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
  await cdp.send('Tracing.start', { categories: 'toplevel,gpu,blink.user_timing', transferMode: 'ReportEvents' });
  await page.evaluate(() => performance.mark('qv-tasks-from'));
  let answer;
  try {
    answer = await run();
  } finally {
    await page.evaluate(() => performance.mark('qv-tasks-to'));
    await cdp.send('Tracing.end');
    await done;
    await cdp.detach();
  }
  const mark = (name) => events.find((e) => e.name === name);
  const from = mark('qv-tasks-from'), to = mark('qv-tasks-to');
  const main = new Set(events.filter((e) => e.ph === 'M' && e.name === 'thread_name' && e.args?.name === 'CrRendererMain').map((e) => `${e.pid}:${e.tid}`));
  // the page's own renderer: the one that set the marks
  const thread = `${from.pid}:${from.tid}`;
  if (!main.has(thread)) throw new Error('the marks came from no renderer main thread');
  const tasks = events.filter((e) => e.ph === 'X' && e.name === 'ThreadControllerImpl::RunTask' && `${e.pid}:${e.tid}` === thread
    && e.ts >= from.ts && e.ts + e.dur <= to.ts);
  const frames = events.filter((e) => e.ph === 'X' && e.name === 'WidgetBase::WillBeginMainFrame' && `${e.pid}:${e.tid}` === thread);
  const drew = (t) => frames.some((f) => f.ts >= t.ts && f.ts < t.ts + t.dur);
  const ms = (list) => list.map((e) => e.dur / 1000).sort((a, b) => b - a);
  return { answer, tasks: ms(tasks), noFrame: ms(tasks.filter((t) => !drew(t))) };
}
