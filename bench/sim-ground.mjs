// Orbit frames at Low in Chromium (SwiftShader) with and without the real
// ground (and with the sun map over it): the web edition, a pinned 1-acre lot with a few things, the terrain
// tiles, elevation raster and aerial photo answered by the fakes' fixtures
// (a 5 % plane) through request interception. Prints the time until the
// ground was drawn and the frame interval while the camera orbits.
// Run: node bench/sim-ground.mjs (after npm run build:web in app/ui).
// Target: orbit frames < 33 ms at Low.
import { fileURLToPath } from 'node:url';
import { startWeb, stats, orbitFrames } from './ui-served.mjs';
import { terrainAnswer, elevationAnswer, TERRAIN_CENTRE } from '../tools/sim-fakes/fixtures/terrain.mjs';
import { imageryAnswer } from '../tools/sim-fakes/fixtures/cover.mjs';
import { simReady } from '../app/ui/tests/browser/support.js';

const RECORDER = { path: fileURLToPath(new URL('sim-frames.js', import.meta.url)) };
const DESIGN = {
  v: 1, acres: 1, people: 2, extras: [],
  items: [
    { uid: 'c1', id: 'cabin', x: 0, z: 0, rot: 0 }, { uid: 's1', id: 'shed', x: 12, z: 8, rot: 20 },
    { uid: 't1', id: 'tinyhouse', x: -12, z: -6, rot: 90, found: 'blocks' }, { uid: 'b1', id: 'barrel', x: 4, z: -9, rot: 0 },
  ],
};

// The public services' addresses answered from the fixtures; anything else fails.
async function answerServices(ctx) {
  await ctx.route(/^https:\/\//, async (route) => {
    const u = new URL(route.request().url());
    let a = null;
    if (u.host === 's3.amazonaws.com') a = terrainAnswer(u.pathname.replace('/elevation-tiles-prod/terrarium', ''));
    else if (u.host === 'elevation.nationalmap.gov') a = elevationAnswer('/exportImage', u.searchParams);
    else if (u.host === 'imagery.nationalmap.gov') a = imageryAnswer('/exportImage', u.searchParams);
    if (!a) return route.abort();
    return route.fulfill({ status: a.status, body: a.body, contentType: a.type, headers: { 'access-control-allow-origin': '*' } });
  });
}

const orbit = (page) => orbitFrames(page, { at: 0.9, sway: 30 });

const { url, browser, close } = await startWeb();
try {
  for (const pinned of [false, true]) {
    const ctx = await browser.newContext({ viewport: { width: 1380, height: 860 } });
    await ctx.addInitScript(RECORDER);
    await answerServices(ctx);
    const logs = [];
    await ctx.addInitScript(([d, p]) => {
      localStorage.setItem('quorvel.sim.autosave', d);
      localStorage.setItem('quorvel.sim.quality', 'low');
      if (p) localStorage.setItem('quorvel.sim.deploy', p);
    }, [JSON.stringify(DESIGN), pinned ? JSON.stringify({ inputs: { v: 1, pin: { lat: TERRAIN_CENTRE.lat, lon: TERRAIN_CENTRE.lon } } }) : null]);
    const page = await ctx.newPage();
    page.on('console', (m) => logs.push(m.text()));
    const t0 = Date.now();
    await page.goto(`${url}#/sim?county=04005`);
    await simReady(page, { timeout: 60000 });
    if (pinned) {
      // The ground's own line in the console says it is drawn (the panel that
      // shows it is closed here).
      for (let waited = 0; !logs.some((l) => l.startsWith('[sim] real ground')); waited += 100) {
        if (waited > 60000) throw new Error(`no real ground after 60 s: ${logs.join(' | ')}`);
        await page.waitForTimeout(100);
      }
      console.log(`real ground drawn ${Date.now() - t0} ms after the route opened; ${logs.find((l) => l.startsWith('[sim] real ground'))}`);
    }
    await page.waitForTimeout(2500);
    const r = await orbit(page);
    console.log(`${pinned ? 'real ground' : 'flat lot   '}, Low, orbit 4 s: ${r.drawn} frames drawn (${r.draws} draw calls, ${r.tris} triangles); frame interval ${stats(r.gaps)}`);
    if (pinned) {
      // And with the sun map coloured over the real ground.
      await page.evaluate(() => document.querySelector('[data-sun="map"]').click());
      await page.getByText('hours of direct sun a day').waitFor({ timeout: 30000 });
      await page.waitForTimeout(1500);
      const m = await orbit(page);
      console.log(`real ground and sun map, Low, orbit 4 s: ${m.drawn} frames drawn (${m.draws} draw calls, ${m.tris} triangles); frame interval ${stats(m.gaps)}`);
    }
    await ctx.close();
  }
} finally {
  await close();
}
