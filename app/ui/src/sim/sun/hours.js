// The sun-hours map: hours of direct growing-season sun on a grid over the
// lot, past tree crowns, the neighbours' buildings and the placed things.
// Pure; the heavy part (sunHoursCells) also runs in the sun worker.
import { seasonSamples } from './model.js';
import { insidePoly } from '../edit/geometry.js';
import { ShadeCasters, prismBlocks, crownMeets, crownsFrom, mayReach } from './shade.js';

export const SUN_CLASSES = Object.freeze([
  Object.freeze({ below: 4, colour: '#4f6f9e', label: 'under 4 h: shade, greens at best' }),
  Object.freeze({ below: 6, colour: '#9aa58c', label: '4–6 h: greens, peas, roots' }),
  Object.freeze({ below: 8, colour: '#e2c25a', label: '6–8 h: most vegetables' }),
  Object.freeze({ below: Infinity, colour: '#f4a23c', label: '8 h and more: tomatoes, squash, corn' }),
]);

export const sunClass = (hours) => SUN_CLASSES.findIndex((c) => hours < c.below);

const LIFT = 0.35;
const REACH = 60;

// The grid: cell size (given, else 3 m past a 45 m half, else 2 m) and the
// cells per side, centred on the lot.
export function sunGrid(half, cell) {
  const size = Number(cell) > 0 ? Number(cell) : half > 45 ? 3 : 2;
  const n = Math.max(2, Math.floor((2 * half) / size));
  return { cell: size, n, start: -((n - 1) * size) / 2 };
}

// The cells to score: [{x, z, y}] for every cell kept and outside the placed
// things' footprints.
export function sunCells({ half, heightAt = () => 0, keep = () => true, items = [], cell }) {
  const g = sunGrid(half, cell);
  const cells = [];
  for (let i = 0; i < g.n; i++) {
    for (let j = 0; j < g.n; j++) {
      const x = g.start + i * g.cell;
      const z = g.start + j * g.cell;
      if (!keep(x, z)) continue;
      if (items.some((p) => x >= p.x0 && x <= p.x1 && z >= p.z0 && z <= p.z1 && insidePoly(p.ring, x, z))) continue;
      cells.push({ x, z, y: heightAt(x, z) });
    }
  }
  return { ...g, cells };
}


// Hours per cell (Float32Array in cell order). crowns and prisms are the
// scene's casters, items the placed things' prisms.
export function sunHoursCells(cells, lat, crowns = [], prisms = [], items = []) {
  const samples = seasonSamples(lat);
  const cots = samples.map((s) => 1 / Math.tan((s.altitude * Math.PI) / 180));
  const cast = new ShadeCasters(crowns, prisms);
  const out = new Float32Array(cells.length);
  const p = [0, 0, 0];
  for (let k = 0; k < cells.length; k++) {
    const c = cells[k];
    const near = cast.near(c.x, c.z, REACH);
    const mine = items.filter((it) => it.x1 >= c.x - REACH && it.x0 <= c.x + REACH && it.z1 >= c.z - REACH && it.z0 <= c.z + REACH);
    p[0] = c.x; p[1] = c.y + LIFT; p[2] = c.z;
    const seen = crownsFrom(near.crowns, p);
    let hours = 0;
    for (let i = 0; i < samples.length; i++) {
      const s = samples[i];
      if (seen.some((e) => mayReach(e, s.d, cots[i], p[1]) && crownMeets(e.c, p, s.d))) continue;
      if (near.prisms.some((pr) => prismBlocks(pr, p, s.d))) continue;
      if (mine.some((it) => prismBlocks(it, p, s.d))) continue;
      hours += s.w;
    }
    out[k] = hours;
  }
  return out;
}

// The whole map: {cell, n, cells: [{x, z, y, hours, cls}], best, worst}.
// options: {half, lat, heightAt, cast (ShadeCasters), keep, items, cell}.
export function sunHoursMap(options) {
  const grid = sunCells(options);
  const cast = options.cast ?? new ShadeCasters();
  const hours = sunHoursCells(grid.cells, options.lat, cast.crowns, cast.prisms, options.items ?? []);
  return withHours(grid, hours);
}

// Joins scored hours to their cells, with the best and worst.
export function withHours(grid, hours) {
  let best = -Infinity;
  let worst = Infinity;
  const cells = grid.cells.map((c, i) => {
    const h = hours[i];
    if (h > best) best = h;
    if (h < worst) worst = h;
    return { ...c, hours: h, cls: sunClass(h) };
  });
  return { cell: grid.cell, n: grid.n, cells, best: cells.length ? best : null, worst: cells.length ? worst : null };
}

// "3½" style hour text for the key.
export function hourText(h) {
  const half = Math.round(h * 2) / 2;
  const whole = Math.floor(half);
  return half % 1 ? `${whole || ''}½` : String(whole);
}
