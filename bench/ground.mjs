// How long the real ground takes to build once the elevation services have
// answered: tiles and rasters come from the fakes' fixtures in memory, so the
// figures are the simulator's own work (decoding, grids, smoothing, pads).
//   node bench/ground.mjs
import { loadTerrain, forgetTiles } from '../app/ui/src/sim/lot/ground.js';
import { padsFor } from '../app/ui/src/sim/lot/pads.js';
import { terrainTile, elevationAnswer, TERRAIN_CENTRE } from '../tools/sim-fakes/fixtures/terrain.mjs';

const tiles = new Map();
const getTile = async (z, x, y) => {
  const k = `${z}/${x}/${y}`;
  if (!tiles.has(k)) tiles.set(k, terrainTile(z, x, y));
  return tiles.get(k);
};
const rasters = new Map();
const fetch = async (url) => {
  if (!rasters.has(url)) rasters.set(url, elevationAnswer('/exportImage', new URL(url).searchParams));
  const a = rasters.get(url);
  return new Response(a.body, { status: a.status, headers: { 'content-type': a.type } });
};

const { lat, lon } = TERRAIN_CENTRE;
for (const [label, half, national] of [['1 acre, raster', 31.8, 'https://x.test'], ['1 acre, tiles', 31.8, ''], ['10 acres, raster', 100.6, 'https://x.test']]) {
  const runs = [];
  let t;
  // The first run makes the fixtures' answers; the next five are timed.
  await loadTerrain(lat, lon, half, { getTile, national, fetch });
  for (let i = 0; i < 5; i++) {
    forgetTiles();
    const t0 = performance.now();
    t = await loadTerrain(lat, lon, half, { getTile, national, fetch });
    runs.push(performance.now() - t0);
  }
  runs.sort((a, b) => a - b);
  const things = Array.from({ length: 20 }, (_, i) => ({ uid: `u${i}`, x: (i % 5) * 8 - 16, z: Math.floor(i / 5) * 8 - 12, rot: i * 17, category: 'Shelter', box: { minX: -1.5, maxX: 1.5, minZ: -2, maxZ: 2 } }));
  const p0 = performance.now();
  t.setPads(padsFor(things, t));
  const pads = performance.now() - p0;
  console.log(`${label}: terrain ${runs[2].toFixed(0)} ms (median of 5, ${t.source}), 20 pads ${pads.toFixed(1)} ms`);
}
