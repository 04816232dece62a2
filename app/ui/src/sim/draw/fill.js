// Smart fill: a fence round the settlement 10 ft out from everything, in
// straight runs: a rectangle, or an L, U or stepped outline when that leaves
// big empty ground out. Pure.
import { M_PER_FT } from './takeoff.js';
import { M2_PER_ACRE } from '../lot/geo.js';

const GROW = 10 * M_PER_FT;
const JOIN = 30;
const NOT_FENCED = new Set(['man', 'woman', 'kid', 'pine', 'pineTall', 'rocks']);

export const fencedThing = (t) => !NOT_FENCED.has(t.builder);

// The axis-aligned box of a thing {x, z, hw, hd, r, rot}.
function boxOf(t) {
  if (!(t.hw > 0 || t.hd > 0)) { const r = t.r ?? 0; return [t.x - r, t.z - r, t.x + r, t.z + r]; }
  const a = ((t.rot ?? 0) * Math.PI) / 180, c = Math.abs(Math.cos(a)), s = Math.abs(Math.sin(a));
  const ex = (t.hw ?? 0) * c + (t.hd ?? 0) * s, ez = (t.hw ?? 0) * s + (t.hd ?? 0) * c;
  return [t.x - ex, t.z - ez, t.x + ex, t.z + ez];
}

// The corners of the outline of the cells set in mask (nx × nz), in cell
// vertex units, walking with the inside on the left; null when the shape is
// not one piece.
export function traceOutline(mask, nx, nz) {
  const at = (i, j) => i >= 0 && j >= 0 && i < nx && j < nz && mask[j * nx + i] === 1;
  const next = new Map();
  const key = (x, y) => x * 100003 + y;
  for (let j = 0; j < nz; j++) for (let i = 0; i < nx; i++) {
    if (!at(i, j)) continue;
    if (!at(i, j - 1)) next.set(key(i, j), [i + 1, j]);
    if (!at(i + 1, j)) next.set(key(i + 1, j), [i + 1, j + 1]);
    if (!at(i, j + 1)) next.set(key(i + 1, j + 1), [i, j + 1]);
    if (!at(i - 1, j)) next.set(key(i, j + 1), [i, j]);
  }
  if (!next.size) return null;
  const [k0] = next.keys();
  const start = [Math.floor(k0 / 100003), k0 % 100003];
  const loop = [start];
  let cur = next.get(k0);
  let guard = next.size + 1;
  while ((cur[0] !== start[0] || cur[1] !== start[1]) && guard-- > 0) { loop.push(cur); cur = next.get(key(cur[0], cur[1])); if (!cur) return null; }
  if (loop.length !== next.size) return null;
  const corners = [];
  for (let k = 0; k < loop.length; k++) {
    const a = loop[(k + loop.length - 1) % loop.length], b = loop[k], c = loop[(k + 1) % loop.length];
    if ((b[0] - a[0]) * (c[1] - b[1]) - (b[1] - a[1]) * (c[0] - b[0]) !== 0) corners.push(b);
  }
  return corners;
}

function connected(mask, nx, nz) {
  let start = -1, total = 0;
  for (let c = 0; c < mask.length; c++) if (mask[c]) { total++; if (start < 0) start = c; }
  if (start < 0) return false;
  const seen = new Uint8Array(mask.length);
  const stack = [start];
  seen[start] = 1;
  let n = 0;
  while (stack.length) {
    const c = stack.pop();
    n++;
    const i = c % nx, j = Math.floor(c / nx);
    for (const [di, dj] of [[1, 0], [-1, 0], [0, 1], [0, -1]]) {
      const a = i + di, b = j + dj;
      if (a < 0 || b < 0 || a >= nx || b >= nz) continue;
      const m = b * nx + a;
      if (mask[m] && !seen[m]) { seen[m] = 1; stack.push(m); }
    }
  }
  return n === total;
}

// The empty notches along the shape's edges, each {i0, j0, i1, j1, area, depth, end}.
function notches(mask, used, nx, nz, corners, cell, minArea) {
  const out = [];
  const minCells = Math.ceil(3 / cell - 1e-9);
  for (let k = 0; k < corners.length; k++) {
    const a = corners[k], b = corners[(k + 1) % corners.length];
    const horiz = a[1] === b[1];
    const lo = horiz ? Math.min(a[0], b[0]) : Math.min(a[1], b[1]);
    const hi = horiz ? Math.max(a[0], b[0]) : Math.max(a[1], b[1]);
    // inside is on the left of the walk
    const dx = Math.sign(b[0] - a[0]), dy = Math.sign(b[1] - a[1]);
    const inX = -dy, inY = dx;
    const line = horiz ? a[1] : a[0];
    const depth = [];
    for (let s = lo; s < hi; s++) {
      let d = 0;
      for (;;) {
        const i = horiz ? s : (inX > 0 ? line + d : line - 1 - d);
        const j = horiz ? (inY > 0 ? line + d : line - 1 - d) : s;
        if (i < 0 || j < 0 || i >= nx || j >= nz || !mask[j * nx + i] || used[j * nx + i]) break;
        d++;
      }
      depth.push(d);
    }
    for (let s = 0; s < depth.length; s++) {
      const d = depth[s];
      if (d < minCells || (s > 0 && depth[s - 1] === d)) continue;
      let l = s, r = s;
      while (l > 0 && depth[l - 1] >= d) l--;
      while (r + 1 < depth.length && depth[r + 1] >= d) r++;
      const w = r - l + 1;
      if (w < minCells) continue;
      const area = w * d * cell * cell;
      if (area < minArea) continue;
      const s0 = lo + l, s1 = lo + r + 1;
      let i0, i1, j0, j1;
      if (horiz) { i0 = s0; i1 = s1; j0 = inY > 0 ? line : line - d; j1 = inY > 0 ? line + d : line; }
      else { j0 = s0; j1 = s1; i0 = inX > 0 ? line : line - d; i1 = inX > 0 ? line + d : line; }
      const end = l === 0 || r === depth.length - 1;
      const dm = d * cell;
      out.push({ i0, i1, j0, j1, area, depth: dm, end, score: end ? area : 0.7 * area - 0.5 * dm * dm });
    }
  }
  const seen = new Set();
  return out.filter((n) => { const k = `${n.i0},${n.i1},${n.j0},${n.j1}`; if (seen.has(k)) return false; seen.add(k); return true; })
    .sort((x, y) => y.score - x.score);
}

// The fence outline round the things inside bounds: {pts, rect, corners,
// leftOut (things outside), emptyOut (m² of empty ground left out)} or
// {error: 'empty' | 'room'}. things: {uid, builder, x, z, hw, hd, r, rot, home}.
export function fillOutline(all, bounds) {
  const things = all.filter(fencedThing);
  if (!things.length) return { error: 'empty' };
  const extent = Math.max(bounds.maxX - bounds.minX, bounds.maxZ - bounds.minZ);
  const cell = M_PER_FT * Math.max(1, Math.ceil(extent / M_PER_FT / 320));
  const nx = Math.max(1, Math.ceil((bounds.maxX - bounds.minX) / cell - 1e-9));
  const nz = Math.max(1, Math.ceil((bounds.maxZ - bounds.minZ) / cell - 1e-9));
  const cov = new Int32Array(nx * nz).fill(-1);
  const used = new Uint8Array(nx * nz);
  const ci = (x) => Math.min(nx - 1, Math.max(0, Math.floor((x - bounds.minX) / cell)));
  const cj = (z) => Math.min(nz - 1, Math.max(0, Math.floor((z - bounds.minZ) / cell)));
  const thingCells = things.map((t) => {
    const [x0, z0, x1, z1] = boxOf(t);
    return [ci(x0 - GROW), cj(z0 - GROW), ci(x1 + GROW), cj(z1 + GROW)];
  });
  thingCells.forEach(([i0, j0, i1, j1]) => { for (let j = j0; j <= j1; j++) for (let i = i0; i <= i1; i++) used[j * nx + i] = 1; });
  // groups of covered cells
  const groups = [];
  for (let c = 0; c < used.length; c++) {
    if (!used[c] || cov[c] >= 0) continue;
    const g = { cells: 0, box: [Infinity, Infinity, -Infinity, -Infinity], home: false };
    const stack = [c];
    cov[c] = groups.length;
    while (stack.length) {
      const m = stack.pop();
      g.cells++;
      const i = m % nx, j = Math.floor(m / nx);
      g.box = [Math.min(g.box[0], i), Math.min(g.box[1], j), Math.max(g.box[2], i + 1), Math.max(g.box[3], j + 1)];
      for (const [di, dj] of [[1, 0], [-1, 0], [0, 1], [0, -1]]) {
        const a = i + di, b = j + dj;
        if (a < 0 || b < 0 || a >= nx || b >= nz) continue;
        const q = b * nx + a;
        if (used[q] && cov[q] < 0) { cov[q] = groups.length; stack.push(q); }
      }
    }
    groups.push(g);
  }
  const groupOf = things.map((t, k) => cov[thingCells[k][1] * nx + thingCells[k][0]]);
  things.forEach((t, k) => { if (t.home) groups[groupOf[k]].home = true; });
  let main = groups.findIndex((g) => g.home);
  if (main < 0) main = groups.reduce((m, g, k) => (g.cells > groups[m].cells ? k : m), 0);
  const joined = new Set([main]);
  const box = [...groups[main].box];
  const gap = JOIN / cell;
  for (let grew = true; grew;) {
    grew = false;
    groups.forEach((g, k) => {
      if (joined.has(k)) return;
      const dx = Math.max(0, g.box[0] - box[2], box[0] - g.box[2]), dz = Math.max(0, g.box[1] - box[3], box[1] - g.box[3]);
      if (Math.hypot(dx, dz) <= gap) {
        joined.add(k);
        box[0] = Math.min(box[0], g.box[0]); box[1] = Math.min(box[1], g.box[1]);
        box[2] = Math.max(box[2], g.box[2]); box[3] = Math.max(box[3], g.box[3]);
        grew = true;
      }
    });
  }
  const leftOut = groupOf.filter((g) => !joined.has(g)).length;
  // cells of other groups are not the settlement's: they count as empty here
  const busy = new Uint8Array(nx * nz);
  for (let c = 0; c < busy.length; c++) busy[c] = used[c] && joined.has(cov[c]) ? 1 : 0;
  const mask = new Uint8Array(nx * nz);
  for (let j = box[1]; j < box[3]; j++) for (let i = box[0]; i < box[2]; i++) mask[j * nx + i] = 1;
  const rectCells = (box[2] - box[0]) * (box[3] - box[1]);
  const rectArea = rectCells * cell * cell;
  const minArea = Math.max(25, 0.07 * rectArea);
  let corners = traceOutline(mask, nx, nz);
  for (let round = 0; round < 24 && corners && corners.length <= 10; round++) {
    let cutOne = false;
    for (const n of notches(mask, busy, nx, nz, corners, cell, minArea).slice(0, 40)) {
      const trial = mask.slice();
      for (let j = n.j0; j < n.j1; j++) for (let i = n.i0; i < n.i1; i++) trial[j * nx + i] = 0;
      if (!connected(trial, nx, nz)) continue;
      const c = traceOutline(trial, nx, nz);
      if (!c || c.length > 12) continue;
      const short = c.some((p, k) => Math.hypot(c[(k + 1) % c.length][0] - p[0], c[(k + 1) % c.length][1] - p[1]) * cell < 2.4);
      if (short) continue;
      mask.set(trial);
      corners = c;
      cutOne = true;
      break;
    }
    if (!cutOne) break;
  }
  let kept = 0;
  for (let c = 0; c < mask.length; c++) kept += mask[c];
  let rect = false;
  if ((rectCells - kept) / rectCells < 0.12) {
    corners = [[box[0], box[1]], [box[2], box[1]], [box[2], box[3]], [box[0], box[3]]];
    rect = true;
    kept = rectCells;
  }
  if (!corners || corners.length < 4) return { error: 'room' };
  const pts = corners.map(([i, j]) => [bounds.minX + i * cell, bounds.minZ + j * cell]);
  const area = Math.abs(pts.reduce((s, p, k) => s + p[0] * pts[(k + 1) % pts.length][1] - pts[(k + 1) % pts.length][0] * p[1], 0)) / 2;
  if (area < 1) return { error: 'room' };
  return { pts, rect: rect || corners.length === 4, corners: corners.length, leftOut, emptyOut: (rectCells - kept) * cell * cell };
}

// The toast after a smart fill.
export function fillToast({ feet, rect, corners, emptyOut, gates, total, leftOut }) {
  let t = `Fenced in your area: ${feet} ft`;
  if (!rect) {
    const acres = emptyOut / M2_PER_ACRE;
    const ground = acres >= 0.01 ? `${acres.toFixed(2)} acres` : `${Math.round(emptyOut * 10.7639)} sq ft`;
    t += ` · ${corners} corners, ${ground} of empty ground left out`;
  }
  t += `, ${gates} ${gates === 1 ? 'gate' : 'gates'} · $${Math.round(total).toLocaleString('en-US')}`;
  if (leftOut > 0) t += ` · ${leftOut} ${leftOut === 1 ? 'thing' : 'things'} far from the rest left outside`;
  return t;
}
