import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  loadTerrain, gridFromTiles, forgetTiles, rasterUrl, gridFromNational, makeGrid, buildingSpotIn, footprintStats, footprintCorners,
  notFlat, contourStep, groundText, groundInfo, Terrain, fillGaps, terrarium, encodeTerrarium, creditFor, TILES_DEFAULT, TILES_CREDIT,
  nearHalfFor, nearSpacingFor,
} from '../../src/sim/lot/ground.js';
import { terrainTile, elevationAnswer, TERRAIN_CENTRE } from '../../../../tools/sim-fakes/fixtures/terrain.mjs';

const { lat, lon } = TERRAIN_CENTRE;
const getTile = async (z, x, y) => terrainTile(z, x, y);

// A fetch that answers the national service from the fixture, or as told.
function nationalFetch(override = null) {
  const calls = [];
  const fn = async (url) => {
    calls.push(url);
    if (override) return override(url);
    const u = new URL(url);
    const a = elevationAnswer(u.pathname.replace(/^.*(\/exportImage)$/, '$1'), u.searchParams);
    return new Response(a.body, { status: a.status, headers: { 'content-type': a.type } });
  };
  fn.calls = calls;
  return fn;
}

test('terrarium pixels decode and encode', () => {
  assert.equal(terrarium(128, 0, 0), 0);
  for (const h of [-412.5, 0, 2103.25, 8848]) assert.ok(Math.abs(terrarium(...encodeTerrarium(h)) - h) < 0.004);
});

test('the 5 % plane comes back within 2 cm from tiles and from the raster', async () => {
  for (const national of ['', 'http://127.0.0.1:1/elevation']) {
    forgetTiles();
    const fetch = nationalFetch();
    const t = await loadTerrain(lat, lon, 40, { getTile, national, fetch });
    assert.equal(t.source, national ? '3dep' : 'tiles');
    for (const [x, z] of [[0, 0], [30, -40], [-60, 50], [100, 100], [-150, -120]]) {
      assert.ok(Math.abs(t.natural(x, z) - 0.05 * z) < 0.02, `${t.source} at ${x},${z}: ${t.natural(x, z)}`);
    }
    const fall = t.lotFall(40);
    assert.ok(Math.abs(fall.pct - 5) < 0.05);
    assert.equal(fall.toward, 'south');
    assert.ok(Math.abs(fall.drop - 4) < 0.03);
    // Mid and far grids carry on past the near one.
    assert.ok(Math.abs(t.natural(0, 600) - 30) < 0.5);
    assert.ok(Number.isFinite(t.natural(20000, -20000)));
  }
});

test('a 10-acre lot asks the national service for half 220.6 m at 1 m; larger lots at 2 m', () => {
  const o = nearHalfFor(100.6);
  assert.ok(Math.abs(o - 220.6) < 1e-9);
  assert.equal(nearSpacingFor(o), 1);
  assert.equal(nearSpacingFor(nearHalfFor(141)), 2);
  const { url, n } = rasterUrl('https://x.test/svc', lat, lon, o, 1);
  assert.equal(n, 442);
  const q = new URL(url).searchParams;
  assert.equal(q.get('size'), '442,442');
  assert.equal(q.get('format'), 'bsq');
  assert.equal(q.get('pixelType'), 'F32');
  const [w, s, e, nn] = q.get('bbox').split(',').map(Number);
  // widened by half a cell: 221.1 m each side of the centre
  assert.ok(Math.abs((nn - s) * 110574 - 442.2) < 0.01);
  assert.ok(w < e);
});

test('the national service refuses what is not a full float raster, and the tiles stand in', async () => {
  const html = async () => new Response('<html>busy</html>', { status: 200, headers: { 'content-type': 'text/html' } });
  const json = async () => new Response('{"error":{}}', { status: 200, headers: { 'content-type': 'application/octet-stream' } });
  const short = async () => new Response(new Uint8Array(100), { status: 200, headers: { 'content-type': 'application/octet-stream' } });
  const failed = async () => new Response('x', { status: 500 });
  const gappy = async (url) => {
    const n = Number(new URL(url).searchParams.get('size').split(',')[0]);
    const f = new Float32Array(n * n).fill(2100);
    f.fill(-9999, 0, Math.ceil(n * n * 0.05));
    return new Response(f.buffer, { status: 200, headers: { 'content-type': 'application/octet-stream' } });
  };
  for (const answer of [html, json, short, failed, gappy]) {
    assert.equal(await gridFromNational(lat, lon, 160, 1, { base: 'https://x.test', fetch: nationalFetch(answer) }), null, answer.name);
  }
  const t = await loadTerrain(lat, lon, 40, { getTile, national: 'https://x.test', fetch: nationalFetch(html) });
  assert.equal(t.source, 'tiles');
  // outside every box the service is not asked
  const fetch = nationalFetch();
  assert.equal(await gridFromNational(48.8, 2.3, 160, 1, { base: 'https://x.test', fetch }), null);
  assert.equal(fetch.calls.length, 0);
});

test('missing tiles leave gaps that are filled; no tile at all fails', async () => {
  forgetTiles();
  let asked = 0;
  const some = async (z, x, y) => { asked++; return (x + y) % 2 ? null : terrainTile(z, x, y); };
  const g = await gridFromTiles(lat, lon, 700, 20, 15, some);
  assert.ok(g.heights.every(Number.isFinite));
  forgetTiles();
  await assert.rejects(gridFromTiles(lat, lon, 100, 10, 15, async () => null), /terrain tiles unavailable/);
  // a failed tile is forgotten and asked again
  const before = asked;
  await gridFromTiles(lat, lon, 700, 20, 15, some);
  assert.ok(asked > before);
  const holes = makeGrid(3, 1, Float32Array.from([1, NaN, 3, NaN, NaN, NaN, 7, NaN, 9]));
  fillGaps(holes);
  assert.ok(holes.heights.every(Number.isFinite));
});

test('the bench is the building spot near the county point', async () => {
  forgetTiles();
  // The fixture's plane falls 5 %; from 800 to 1,600 m north it is a 2.5 % bench.
  const n = 41;
  const d = 60;
  const g = makeGrid(n, d);
  for (let r = 0; r < n; r++) {
    for (let c = 0; c < n; c++) {
      const z = -g.half + r * d;
      const x = -g.half + c * d;
      const y = z < 800 ? 2100 + 0.05 * z : z < 1600 ? 2140 + 0.025 * (z - 800) : 2160 + 0.05 * (z - 1600);
      g.heights[r * n + c] = y + 0.02 * Math.sin(x / 7);
    }
  }
  // a flat lake (no relief) near the centre is skipped
  for (let r = 18; r < 23; r++) for (let c = 18; c < 23; c++) g.heights[r * n + c] = 2000;
  const spot = buildingSpotIn(g, lat, lon, 1200);
  const north = (spot.lat - lat) * 110574;
  assert.ok(north > 800 && north < 1600, `spot ${north} m north`);
  assert.ok(Math.abs(spot.slope - 0.025) < 0.005);
});

test('footprints: flat at 0.2 m and 4 %, not at 0.3 m', () => {
  const plane = (x, z) => 0.04 * z;
  const flat = footprintStats(footprintCorners(0, 0, 2, 2.5), plane);
  assert.ok(Math.abs(flat.drop - 0.2) < 1e-9 && Math.abs(flat.slope - 0.04) < 1e-9);
  assert.equal(notFlat(flat), false);
  const long = footprintStats(footprintCorners(0, 0, 2, 3.75), plane);
  assert.ok(Math.abs(long.drop - 0.3) < 1e-9);
  assert.equal(notFlat(long), true);
  // turned a quarter, the same footprint spans the slope the other way
  const turned = footprintStats(footprintCorners(0, 0, 2, 3.75, Math.PI / 2), plane);
  assert.ok(Math.abs(turned.drop - 0.16) < 1e-9);
});

test('pads level the ground and blend back through their skirts', () => {
  const grid = makeGrid(401, 1);
  for (let r = 0; r < 401; r++) for (let c = 0; c < 401; c++) grid.heights[r * 401 + c] = 100 + 0.1 * (r - 200);
  const t = new Terrain({ lat, lon, near: grid, mid: null, far: null, elev0: 100, source: 'tiles' });
  assert.ok(Math.abs(t.natural(0, 10) - 1) < 1e-4);
  assert.ok(Math.abs(t.slope(0, 0) - 0.1) < 1e-4);
  assert.ok(Math.abs(t.restY(5, 5, 2, 3, 0.3) - 0.5) < 1e-4);
  t.setPads([{ x: 0, z: 0, hw: 2, hd: 2, rot: 0, y: 0, skirt: 2 }]);
  assert.equal(t.heightAt(1.9, 1.9), 0);
  assert.ok(Math.abs(t.heightAt(0, 2.5) - 0.25) < 0.25 && t.heightAt(0, 2.5) < 0.25);
  assert.ok(Math.abs(t.heightAt(0, 5) - 0.5) < 1e-4);
  const hit = t.raycast({ x: 0, y: 30, z: -50 }, { x: 0, y: -1, z: 1 });
  assert.ok(hit && Math.abs(hit.y - t.heightAt(hit.x, hit.z)) < 1e-3);
  assert.equal(t.raycast({ x: 0, y: -5, z: 0 }, { x: 0, y: 1, z: 0 }), null);
  assert.equal(t.raycast({ x: 0, y: 5, z: 0 }, { x: 0, y: 1, z: 0 }), null);
});

test('contour steps fit at most 14 lines across the lot', () => {
  assert.equal(contourStep((x, z) => 0.05 * z, 40), 0.5);
  assert.equal(contourStep((x, z) => 0.001 * z, 40), 0.1);
  assert.equal(contourStep((x, z) => 0.5 * z, 100), 5);
  assert.equal(contourStep(null, 40), 0.25);
});

test('the Ground section text, with its sources matched to their addresses', async () => {
  forgetTiles();
  const t = await loadTerrain(lat, lon, 40, { getTile, national: 'https://x.test', fetch: nationalFetch() });
  const info = groundInfo(t, { lotHalf: 40, exact: false, county: 'Coconino County', cover: { trees: 18.4, green: 40.2 } });
  const g = groundText(info, { imagery: 'NAIP' });
  assert.equal(g.word, '5.0 % fall');
  assert.match(g.text, /^Real elevation near the middle of Coconino County, about 6,890 ft above sea level\. The lot falls 5\.0 % toward the south, 13\.1 ft corner to corner\. Each system sits on its own leveled pad\. The aerial photo shows about 18 % tree cover and 40 % grass and green ground here; the plants around the lot follow it\. Drop your land pin in the plan to see your own ground\.$/);
  assert.match(g.sources[0], /^Lot elevation: USGS 3D Elevation Program .*; around it: Elevation: Terrain Tiles on AWS/);
  assert.equal(g.sources[1], 'NAIP');
  assert.equal(groundText({ ...info, pct: 0.3, source: 'tiles', exact: true, trees: null }).word, 'nearly flat');
  assert.equal(creditFor(TILES_DEFAULT, TILES_DEFAULT, TILES_CREDIT, 'Elevation'), TILES_CREDIT);
  assert.equal(creditFor('http://127.0.0.1:8790/terrarium', TILES_DEFAULT, TILES_CREDIT, 'Elevation'), 'Elevation: 127.0.0.1:8790');
  assert.equal(creditFor('', TILES_DEFAULT, TILES_CREDIT, 'Elevation'), '');
});
