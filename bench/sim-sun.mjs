// The sun's heavy sums as the sun worker runs them (the same job function,
// here in Node's V8): the sun-hours map of a 5-acre lot with 300 tree crowns
// and 20 buildings, and the solar-spot search over a 5-acre parcel with the
// same trees. Targets: the map under 300 ms, the spots under 2 s. The
// machine's load is printed with the figures.
// Run: node bench/sim-sun.mjs
import { loadavg, cpus } from 'node:os';
import { work } from '../app/ui/src/sim/sun/work.js';
import { sunCells } from '../app/ui/src/sim/sun/hours.js';
import { prism } from '../app/ui/src/sim/sun/shade.js';
import { lotGrid } from '../app/ui/src/sim/world/lot.js';

// A repeatable pseudo-random sequence in [0, 1).
function lcg(seed) {
  let s = seed >>> 0;
  return () => { s = (Math.imul(s, 1664525) + 1013904223) >>> 0; return s / 4294967296; };
}

const { half } = lotGrid(5);
const rand = lcg(11);
const crowns = Array.from({ length: 300 }, (_, i) => {
  const h = 8 + rand() * 18;
  return { id: `t${i}`, x: (rand() * 2 - 1) * (half + 30), z: (rand() * 2 - 1) * (half + 30), r: 2 + rand() * 3, y0: h * 0.35, y1: h, ever: rand() < 0.4 };
});
const box = (cx, cz, w, d) => [[cx - w / 2, cz - d / 2], [cx + w / 2, cz - d / 2], [cx + w / 2, cz + d / 2], [cx - w / 2, cz + d / 2]];
const buildings = Array.from({ length: 20 }, (_, i) => prism(box((rand() * 2 - 1) * half, (rand() * 2 - 1) * half, 8 + rand() * 6, 6 + rand() * 4), 4 + rand() * 4, { key: `b${i}` }));
const lat = 37.5;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
// Wall time, and the CPU time the run took (less swayed by a busy machine).
function time(fn, runs) {
  const ms = [];
  const cpu = [];
  for (let i = 0; i < runs; i++) {
    const t0 = performance.now();
    const c0 = process.cpuUsage();
    fn();
    const c = process.cpuUsage(c0);
    ms.push(performance.now() - t0);
    cpu.push((c.user + c.system) / 1000);
  }
  return { median: median(ms), max: Math.max(...ms), cpu: median(cpu) };
}

const grid = sunCells({ half, heightAt: () => 0 });
const hours = time(() => work({ kind: 'hours', cells: grid.cells, lat, crowns, prisms: buildings, items: [] }), 7);

const step = 2;
const nx = Math.floor((2 * half) / step) + 1;
const fit = new Uint8Array(nx * nx);
for (let i = 0; i < nx; i++) for (let j = 0; j < nx; j++) {
  const x = -half + i * step;
  const z = -half + j * step;
  const inside = Math.abs(x) <= half - 3 && Math.abs(z) <= half - 1.75;
  const clear = !buildings.some((b) => x + 3 >= b.x0 && x - 3 <= b.x1 && z + 1.75 >= b.z0 && z - 1.75 <= b.z1)
    && !crowns.some((c) => Math.abs(c.x - x) < 4.3 && Math.abs(c.z - z) < 3);
  fit[i * nx + j] = inside && clear ? 1 : 0;
}
const site = { lat, trees: crowns, prisms: buildings, box: [-half, -half + (nx - 1) * step, -half, -half + (nx - 1) * step], roofs: [],
  grid: { x0: -half, z0: -half, step, nx, nz: nx, fit, y: new Float32Array(nx * nx) } };
let found = 0;
const spots = time(() => { found = work({ kind: 'spots', site, count: 3, step }).value.length; }, 3);

console.log(`sun-hours map, 5-acre lot (${grid.cells.length} cells), 300 crowns, 20 buildings: median ${hours.median.toFixed(0)} ms (CPU ${hours.cpu.toFixed(0)} ms), max ${hours.max.toFixed(0)} ms (target < 300 ms)`);
console.log(`solar spots, 5-acre parcel (${fit.reduce((a, b) => a + b, 0)} candidate spots, ${found} found): median ${spots.median.toFixed(0)} ms (CPU ${spots.cpu.toFixed(0)} ms), max ${spots.max.toFixed(0)} ms (target < 2000 ms)`);
console.log(`load ${loadavg().map((v) => v.toFixed(2)).join(' ')} on ${cpus().length} cores`);
