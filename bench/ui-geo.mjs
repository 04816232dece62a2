// County geography figures: building the US shapes, hit tests per pointer move,
// and the outline and locator texts. Run: node bench/ui-geo.mjs (after npm ci in app/ui).
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const ui = new URL('../app/ui/', import.meta.url);
const geoModule = await import(new URL('src/county/geo.js', ui));
const { buildGeo, US_OPTIONS, loadGeo, miniOutline, stateLocator, MAP_W, MAP_H } = geoModule;
const atlas = JSON.parse(readFileSync(fileURLToPath(new URL('node_modules/us-atlas/counties-albers-10m.json', ui))));

const time = (fn) => { const t = performance.now(); const r = fn(); return [performance.now() - t, r]; };

const builds = [];
let geo;
for (let i = 0; i < 5; i++) {
  const [ms, g] = time(() => buildGeo(atlas, US_OPTIONS));
  builds.push(ms);
  geo = g;
}
builds.sort((a, b) => a - b);
console.log(`buildGeo: ${geo.counties.length} shapes, median ${builds[2].toFixed(1)} ms, first ${builds[4].toFixed(1)} ms (slowest)`);

const [meshMs] = time(() => geo.stateMesh.length + geo.countyMesh.length + geo.nation.length);
console.log(`border meshes on first use: ${meshMs.toFixed(1)} ms`);

let seed = 42;
const rnd = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
const points = Array.from({ length: 200000 }, () => [rnd() * MAP_W, rnd() * MAP_H]);
let hits = 0;
const [hitMs] = time(() => { for (const [x, y] of points) if (geo.hitTest(x, y)) hits++; });
console.log(`hitTest: ${((hitMs * 1000) / points.length).toFixed(2)} µs per query over ${points.length} random frame points (${hits} on a county)`);

await loadGeo();
const codes = geo.counties.map((c) => c.fips);
const [outlineMs] = time(() => codes.forEach((c) => miniOutline(c)));
console.log(`miniOutline: ${((outlineMs * 1000) / codes.length).toFixed(1)} µs per county on first call`);
const states = [...new Set(geo.counties.map((c) => c.stateFips))];
const [locMs] = time(() => states.forEach((s) => stateLocator(s, null)));
console.log(`stateLocator: ${(locMs / states.length).toFixed(2)} ms per state on first call`);
