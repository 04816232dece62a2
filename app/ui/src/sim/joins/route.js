// Routes on the lot: a run threaded round the footprints of the things in its
// way (cables, pipes and people walking), laid along the ground, and the
// points where a join leaves or meets a thing. Pure.
import { footprintOf, centroid, insidePoly, boundsOf } from '../edit/geometry.js';

function closestOnSegment(px, pz, [ax, az], [bx, bz]) {
  const dx = bx - ax, dz = bz - az;
  const len = dx * dx + dz * dz;
  const t = len ? Math.max(0, Math.min(1, ((px - ax) * dx + (pz - az) * dz) / len)) : 0;
  return [ax + t * dx, az + t * dz];
}

// The nearest point of a polygon's outline to (x, z).
export function nearestOnOutline(poly, x, z) {
  let best = null;
  for (let i = 0, j = poly.length - 1; i < poly.length; j = i++) {
    const p = closestOnSegment(x, z, poly[j], poly[i]);
    const d = Math.hypot(p[0] - x, p[1] - z);
    if (!best || d < best.d) best = { p, d };
  }
  return best;
}

// A footprint's bounds, measured once: routing asks about the same
// footprints many thousand times.
const boxes = new WeakMap();
function boundsFor(poly) {
  let b = boxes.get(poly);
  if (!b) {
    b = boundsOf(poly);
    boxes.set(poly, b);
  }
  return b;
}

// Whether some point of a polygon's outline is nearer than `margin` to (x, z):
// nearestOnOutline's sums without its arrays.
function outlineWithin(poly, x, z, margin) {
  for (let i = 0, j = poly.length - 1; i < poly.length; j = i++) {
    const ax = poly[j][0], az = poly[j][1];
    const dx = poly[i][0] - ax, dz = poly[i][1] - az;
    const len = dx * dx + dz * dz;
    const t = len ? Math.max(0, Math.min(1, ((x - ax) * dx + (z - az) * dz) / len)) : 0;
    // the distance is never shorter than either leg
    const ex = ax + t * dx - x, ez = az + t * dz - z;
    if (Math.abs(ex) < margin && Math.abs(ez) < margin && Math.hypot(ex, ez) < margin) return true;
  }
  return false;
}

// A point well clear of a footprint's bounds is neither inside it nor within
// the margin of it (the slack keeps rounding out of it).
const SLACK = 1e-6;

// A point inside a footprint moves out to the nearest point of its outline,
// pushed out by `by`.
function outside(polys, [x, z], by) {
  const poly = polys.find((p) => insidePoly(p, x, z));
  if (!poly) return null;
  const { p } = nearestOnOutline(poly, x, z);
  const [cx, cz] = centroid(poly);
  let dx = p[0] - x, dz = p[1] - z;
  let len = Math.hypot(dx, dz);
  if (len < 1e-9) { dx = p[0] - cx; dz = p[1] - cz; len = Math.hypot(dx, dz) || 1; }
  return [p[0] + (dx / len) * by, p[1] + (dz / len) * by];
}

// What a route looked at (a trace): `tiles`, the 2 m tiles of every point it
// tested, and what traceHolds needs to make those tests again: the ends, the
// stretches tested for a clear line (`segs`) with their answers, and the
// search's grid with the walls it read (`grid`).
export const SEEN_TILE = 2;
// Keys stay small integers (tiles within 16 km of the middle), which sets
// hold without boxing them.
export const tileKey = (i, j) => (i + 8192) * 16384 + (j + 8192);
const tileOf = (v) => Math.floor(v / SEEN_TILE);
// Points tested in a row mostly share a tile: the last one added is skipped.
function see(trace, x, z) {
  const key = tileKey(tileOf(x), tileOf(z));
  if (key === trace.last) return;
  trace.last = key;
  trace.tiles.add(key);
}
export const newTrace = () => ({ tiles: new Set(), grid: null, segs: [], last: -1 });

// The tiles a box grown by `pad` touches.
export function tilesOf(box, pad) {
  const out = [];
  for (let i = tileOf(box.minX - pad); i <= tileOf(box.maxX + pad); i++) {
    for (let j = tileOf(box.minZ - pad); j <= tileOf(box.maxZ + pad); j++) out.push(tileKey(i, j));
  }
  return out;
}

// The search grid files footprints in blocks of BLOCK x BLOCK cells.
const BLOCK = 8;

// Footprints with their bounds in flat arrays, for the router's many tests.
function obstaclesOf(polys) {
  const b = new Float64Array(polys.length * 4);
  polys.forEach((p, k) => {
    const q = boundsFor(p);
    b[4 * k] = q.minX; b[4 * k + 1] = q.maxX; b[4 * k + 2] = q.minZ; b[4 * k + 3] = q.maxZ;
  });
  return { polys, b };
}

// `blocked` over the first `n` of a list of obstacle numbers.
function blockedAt(obs, list, x, z, margin, n = list.length) {
  const far = margin + SLACK;
  const b = obs.b;
  for (let m = 0; m < n; m++) {
    const k = list[m];
    if (x < b[4 * k] - far || x > b[4 * k + 1] + far || z < b[4 * k + 2] - far || z > b[4 * k + 3] + far) continue;
    const p = obs.polys[k];
    if (insidePoly(p, x, z) || outlineWithin(p, x, z, margin)) return true;
  }
  return false;
}

// The obstacles whose bounds meet a box, in a list shared by every test;
// answers how many.
let nearList = new Int32Array(64);
function nearBox(obs, minX, maxX, minZ, maxZ) {
  if (nearList.length < obs.polys.length) nearList = new Int32Array(obs.polys.length * 2);
  let nn = 0;
  const q = obs.b;
  for (let k = 0; k < obs.polys.length; k++) {
    if (q[4 * k + 1] >= minX && q[4 * k] <= maxX && q[4 * k + 3] >= minZ && q[4 * k + 2] <= maxZ) nearList[nn++] = k;
  }
  return nn;
}

// Whether the stretch a-b is clear, tested every `step` against the
// obstacles near it. `grid`, the route's search grid with its filed blocks,
// lets each point read only those filed round it.
function segmentClear(obs, a, b, step, margin, skipNear = [], seen = null, grid = null) {
  const minX = Math.min(a[0], b[0]) - margin, maxX = Math.max(a[0], b[0]) + margin;
  const minZ = Math.min(a[1], b[1]) - margin, maxZ = Math.max(a[1], b[1]) + margin;
  // with the grid, the list is made only for a point off it
  let nn = grid ? -1 : nearBox(obs, minX, maxX, minZ, maxZ);
  if (!nn && !seen) return true;
  const q = obs.b;
  const far = margin + SLACK;
  const len = Math.hypot(b[0] - a[0], b[1] - a[1]);
  const n = Math.max(1, Math.ceil(len / step));
  let clear = true;
  let last = 0;
  for (let i = 0; i <= n; i++) {
    const x = a[0] + ((b[0] - a[0]) * i) / n, z = a[1] + ((b[1] - a[1]) * i) / n;
    let skipped = false;
    for (let s = 0; s < skipNear.length; s++) {
      const ex = x - skipNear[s][0], ez = z - skipNear[s][1], r = skipNear[s][2];
      if (Math.abs(ex) < r && Math.abs(ez) < r && Math.hypot(ex, ez) < r) { skipped = true; break; }
    }
    if (skipped) continue;
    last = i;
    if (seen) {
      const key = tileKey(tileOf(x), tileOf(z));
      if (key !== seen.last) {
        seen.last = key;
        seen.tiles.add(key);
      }
    }
    let hit = null;
    if (grid) {
      // on the grid, the footprints filed in the block under the point that
      // are near the stretch (written out here: calls would box the sums)
      const bi = Math.floor((x - grid.gx0) / grid.cell / BLOCK), bj = Math.floor((z - grid.gz0) / grid.cell / BLOCK);
      if (bi >= 0 && bj >= 0 && bi < grid.bx && bj < grid.bz) {
        hit = false;
        const list = grid.blocks[bj * grid.bx + bi];
        for (let m = 0; list && m < list.length; m++) {
          const k = list[m];
          if (!(q[4 * k + 1] >= minX && q[4 * k] <= maxX && q[4 * k + 3] >= minZ && q[4 * k + 2] <= maxZ)) continue;
          if (x < q[4 * k] - far || x > q[4 * k + 1] + far || z < q[4 * k + 2] - far || z > q[4 * k + 3] + far) continue;
          if (insidePoly(obs.polys[k], x, z) || outlineWithin(obs.polys[k], x, z, margin)) { hit = true; break; }
        }
      }
    }
    if (hit === null) {
      if (nn < 0) nn = nearBox(obs, minX, maxX, minZ, maxZ);
      hit = nn > 0 && blockedAt(obs, nearList, x, z, margin, nn);
    }
    if (hit) {
      clear = false;
      break;
    }
  }
  if (seen) {
    // the stretch tested, from a to the last point looked at
    const x = a[0] + ((b[0] - a[0]) * last) / n, z = a[1] + ((b[1] - a[1]) * last) / n;
    seen.segs.push(a[0], a[1], b[0], b[1], skipNear.length ? 1 : 0, clear ? 1 : 0, Math.min(a[0], x), Math.min(a[1], z), Math.max(a[0], x), Math.max(a[1], z));
  }
  return clear;
}

// The footprints the router steers round: those with a corner within 12 m
// of the box between the ends.
const obstaclesNear = (footprints, box) => footprints.filter((p) => p.some(([x, z]) => x >= box.minX - 12 && x <= box.maxX + 12 && z >= box.minZ - 12 && z <= box.maxZ + 12));

// Whether the route a trace was taken of still comes out the same over the
// footprints as they now stand, given the boxes of those that moved (where
// they were and where they are): every test the router made near one of
// them is made again and must answer as before. `pad` holds the margin and
// any slack the boxes need.
export function traceHolds(trace, footprints, moved, pad) {
  const near = (x0, z0, x1, z1) => moved.some((b) => x1 >= b.minX - pad && x0 <= b.maxX + pad && z1 >= b.minZ - pad && z0 <= b.maxZ + pad);
  if (!trace.a || near(...trace.a, ...trace.a) || near(...trace.b, ...trace.b)) return false;
  const obs = obstaclesOf(obstaclesNear(footprints, trace.box));
  const { cell, margin } = trace;
  const sg = trace.segs;
  for (let k = 0; k < sg.length; k += 10) {
    if (!near(sg[k + 6], sg[k + 7], sg[k + 8], sg[k + 9])) continue;
    const clear = segmentClear(obs, [sg[k], sg[k + 1]], [sg[k + 2], sg[k + 3]], cell / 2, margin, sg[k + 4] ? trace.ends : []);
    if (clear !== Boolean(sg[k + 5])) return false;
  }
  const g = trace.grid;
  if (!g) return true;
  // Only the cells under a moved box can read otherwise: each box walks its
  // own cells (a row and column wider, for rounding) against the footprints
  // that reach it.
  const nz = g.state.length / g.nx;
  const far = margin + SLACK;
  const q = obs.b;
  for (const m of moved) {
    const x0 = m.minX - pad, x1 = m.maxX + pad, z0 = m.minZ - pad, z1 = m.maxZ + pad;
    const i0 = Math.max(0, Math.floor((x0 - g.gx0) / g.cell) - 1), i1 = Math.min(g.nx - 1, Math.ceil((x1 - g.gx0) / g.cell));
    const j0 = Math.max(0, Math.floor((z0 - g.gz0) / g.cell) - 1), j1 = Math.min(nz - 1, Math.ceil((z1 - g.gz0) / g.cell));
    if (i0 > i1 || j0 > j1) continue;
    const list = [];
    for (let k = 0; k < obs.polys.length; k++) {
      if (q[4 * k] - far <= x1 && q[4 * k + 1] + far >= x0 && q[4 * k + 2] - far <= z1 && q[4 * k + 3] + far >= z0) list.push(k);
    }
    for (let j = j0; j <= j1; j++) {
      const z = g.gz0 + (j + 0.5) * g.cell;
      if (z < z0 || z > z1) continue;
      for (let i = i0; i <= i1; i++) {
        const k = j * g.nx + i;
        if (!g.state[k] || g.free.has(k)) continue;
        const x = g.gx0 + (i + 0.5) * g.cell;
        if (x < x0 || x > x1) continue;
        if (blockedAt(obs, list, x, z, margin) !== (g.state[k] === 2)) return false;
      }
    }
  }
  return true;
}

// The search's working arrays, kept between searches (routing runs one
// search at a time).
let scratch = { g: new Float64Array(0), from: new Int32Array(0), closed: new Uint8Array(0) };
function scratchFor(n) {
  if (scratch.g.length < n) scratch = { g: new Float64Array(n), from: new Int32Array(n), closed: new Uint8Array(n) };
  return scratch;
}
const heap = { f: new Float64Array(1024), k: new Int32Array(1024) };

// Points [x, z] from a to b round the footprints (lists of [x, z] corners),
// at least `margin` from their outlines where a path exists on the lot.
// `seen`, when given, is a trace (newTrace) of what the router tested: a
// caller may keep the route while the footprints near it hold still.
export function routeAround(a, b, footprints, half, cell = 0.4, margin = 0.3, seen = null) {
  const straight = [a, b];
  const start = outside(footprints, a, margin + 0.12) ?? a;
  const end = outside(footprints, b, margin + 0.12) ?? b;
  if (seen) {
    for (const [x, z] of [a, b, start, end]) see(seen, x, z);
    Object.assign(seen, { a, b, cell, margin, ends: [[start[0], start[1], cell * 1.5], [end[0], end[1], cell * 1.5]] });
  }
  const wrap = (mid) => {
    const out = [a];
    if (start !== a) out.push(start);
    out.push(...mid);
    if (end !== b) out.push(end);
    out.push(b);
    return out;
  };
  const box = {
    minX: Math.min(start[0], end[0]), maxX: Math.max(start[0], end[0]),
    minZ: Math.min(start[1], end[1]), maxZ: Math.max(start[1], end[1]),
  };
  if (seen) seen.box = box;
  const obs = obstaclesOf(obstaclesNear(footprints, box));
  if (segmentClear(obs, start, end, cell / 2, margin, [], seen)) return wrap([]);

  const gx0 = Math.max(-half, box.minX - 8), gx1 = Math.min(half, box.maxX + 8);
  const gz0 = Math.max(-half, box.minZ - 8), gz1 = Math.min(half, box.maxZ + 8);
  const nx = Math.max(1, Math.ceil((gx1 - gx0) / cell)), nz = Math.max(1, Math.ceil((gz1 - gz0) / cell));
  if (nx * nz > 90000) return straight;
  const cx = (i) => gx0 + (i + 0.5) * cell, cz = (j) => gz0 + (j + 0.5) * cell;
  const idx = (i, j) => j * nx + i;
  // A cell is a wall when its centre lies within the margin of a footprint,
  // found when the search first asks: the footprints are filed in blocks of
  // 8 x 8 cells by their bounds grown by the margin.
  const bx = Math.ceil(nx / BLOCK), bz = Math.ceil(nz / BLOCK);
  const blocks = new Array(bx * bz);
  const reach = margin + SLACK;
  for (let k = 0; k < obs.polys.length; k++) {
    const i0 = Math.max(0, Math.floor((obs.b[4 * k] - reach - gx0) / cell / BLOCK)), i1 = Math.min(bx - 1, Math.floor((obs.b[4 * k + 1] + reach - gx0) / cell / BLOCK));
    const j0 = Math.max(0, Math.floor((obs.b[4 * k + 2] - reach - gz0) / cell / BLOCK)), j1 = Math.min(bz - 1, Math.floor((obs.b[4 * k + 3] + reach - gz0) / cell / BLOCK));
    for (let j = j0; j <= j1; j++) {
      for (let i = i0; i <= i1; i++) {
        (blocks[j * bx + i] ??= []).push(k);
      }
    }
  }
  // 0 not asked yet, 1 open, 2 wall
  const state = new Uint8Array(nx * nz);
  const isWall = (i, j) => {
    const k = j * nx + i;
    if (!state[k]) {
      const list = blocks[Math.floor(j / BLOCK) * bx + Math.floor(i / BLOCK)];
      state[k] = list && blockedAt(obs, list, cx(i), cz(j), margin) ? 2 : 1;
    }
    return state[k] === 2;
  };
  const cellOf = ([x, z]) => [Math.min(nx - 1, Math.max(0, Math.floor((x - gx0) / cell))), Math.min(nz - 1, Math.max(0, Math.floor((z - gz0) / cell)))];
  const s = cellOf(start), e = cellOf(end);
  const free = new Set();
  for (const [ci, cj] of [s, e]) {
    for (let dj = -1; dj <= 1; dj++) for (let di = -1; di <= 1; di++) {
      const i = ci + di, j = cj + dj;
      if (i >= 0 && j >= 0 && i < nx && j < nz) {
        state[idx(i, j)] = 1;
        free.add(idx(i, j));
      }
    }
  }

  // A* with eight neighbours and no corner cutting; the heap keeps its
  // estimates and cells in two lists. Its arrays are shared by every search.
  const n = nx * nz;
  const { g, from, closed } = scratchFor(n);
  g.fill(Infinity, 0, n);
  from.fill(-1, 0, n);
  closed.fill(0, 0, n);
  const est = (i, j) => {
    const dx = Math.abs(i - e[0]), dy = Math.abs(j - e[1]);
    return Math.max(dx, dy) + 0.4142 * Math.min(dx, dy);
  };
  let hf = heap.f, hk = heap.k, hn = 0;
  const pushH = (f, k) => {
    if (hn === hf.length) {
      heap.f = new Float64Array(hn * 2); heap.f.set(hf); hf = heap.f;
      heap.k = new Int32Array(hn * 2); heap.k.set(hk); hk = heap.k;
    }
    let c = hn++;
    hf[c] = f;
    hk[c] = k;
    while (c > 0) {
      const p = (c - 1) >> 1;
      if (hf[p] <= hf[c]) break;
      const pf = hf[p], pk = hk[p];
      hf[p] = hf[c]; hk[p] = hk[c];
      hf[c] = pf; hk[c] = pk;
      c = p;
    }
  };
  const popH = () => {
    const top = hk[0];
    hn -= 1;
    if (hn) {
      hf[0] = hf[hn];
      hk[0] = hk[hn];
      let c = 0;
      for (;;) {
        const l = 2 * c + 1, r = l + 1;
        let m = c;
        if (l < hn && hf[l] < hf[m]) m = l;
        if (r < hn && hf[r] < hf[m]) m = r;
        if (m === c) break;
        const mf = hf[m], mk = hk[m];
        hf[m] = hf[c]; hk[m] = hk[c];
        hf[c] = mf; hk[c] = mk;
        c = m;
      }
    }
    return top;
  };
  // The tiles round each cell, worked out once a column and once a row; a
  // tile already noted for this search is not added again.
  let tiles = null;
  if (seen) {
    const tx = new Int32Array(2 * nx), tz = new Int32Array(2 * nz);
    for (let i = 0; i < nx; i++) { tx[2 * i] = tileOf(cx(i) - cell); tx[2 * i + 1] = tileOf(cx(i) + cell); }
    for (let j = 0; j < nz; j++) { tz[2 * j] = tileOf(cz(j) - cell); tz[2 * j + 1] = tileOf(cz(j) + cell); }
    const ti0 = tx[0], tj0 = tz[0], tw = tx[2 * nx - 1] - ti0 + 1;
    tiles = { tx, tz, ti0, tj0, tw, noted: new Uint8Array(tw * (tz[2 * nz - 1] - tj0 + 1)) };
    seen.grid = { gx0, gz0, cell, nx, state, free };
  }
  const note = (ti, tj) => {
    const m = (tj - tiles.tj0) * tiles.tw + (ti - tiles.ti0);
    if (tiles.noted[m]) return;
    tiles.noted[m] = 1;
    seen.tiles.add(tileKey(ti, tj));
  };
  const sk = idx(...s), ek = idx(...e);
  g[sk] = 0;
  pushH(est(...s), sk);
  let found = false;
  while (hn) {
    const k = popH();
    if (closed[k]) continue;
    closed[k] = 1;
    if (k === ek) { found = true; break; }
    const i = k % nx, j = (k - i) / nx;
    if (tiles) {
      // the search reads the walls of the cells round this one
      const { tx, tz } = tiles;
      note(tx[2 * i], tz[2 * j]); note(tx[2 * i + 1], tz[2 * j]); note(tx[2 * i], tz[2 * j + 1]); note(tx[2 * i + 1], tz[2 * j + 1]);
    }
    for (let dj = -1; dj <= 1; dj++) for (let di = -1; di <= 1; di++) {
      if (!di && !dj) continue;
      const ni = i + di, nj = j + dj;
      if (ni < 0 || nj < 0 || ni >= nx || nj >= nz) continue;
      const nk = idx(ni, nj);
      if (closed[nk] || isWall(ni, nj)) continue;
      if (di && dj && (isWall(i + di, j) || isWall(i, j + dj))) continue;
      const cost = g[k] + (di && dj ? Math.SQRT2 : 1);
      if (cost < g[nk]) {
        g[nk] = cost;
        from[nk] = k;
        pushH(cost + est(ni, nj), nk);
      }
    }
  }
  if (!found) return straight;
  const cells = [];
  for (let k = ek; k !== -1; k = from[k]) cells.push([cx(k % nx), cz((k - (k % nx)) / nx)]);
  cells.reverse();
  const pts = [start, ...cells.slice(1, -1), end];

  // Shorten: from each point jump to the farthest later point in clear sight.
  const ends = [[start[0], start[1], cell * 1.5], [end[0], end[1], cell * 1.5]];
  const filedGrid = { gx0, gz0, cell, bx, bz, blocks };
  const kept = [];
  let i = 0;
  while (i < pts.length - 1) {
    let j = pts.length - 1;
    while (j > i + 1 && !segmentClear(obs, pts[i], pts[j], cell / 2, margin, ends, seen, filedGrid)) j--;
    if (j < pts.length - 1) kept.push(pts[j]);
    i = j;
  }
  return wrap(kept);
}

// Extra points so that no step is longer than `step`; works for [x, z] and
// [x, y, z] points alike.
export function densify(points, step) {
  if (points.length < 2 || !(step > 0)) return points.map((p) => [...p]);
  const out = [[...points[0]]];
  for (let k = 1; k < points.length; k++) {
    const a = points[k - 1], b = points[k];
    const len = Math.hypot(...b.map((v, i) => v - a[i]));
    const n = Math.max(1, Math.ceil(len / step - 1e-9));
    for (let i = 1; i <= n; i++) out.push(a.map((v, c) => v + ((b[c] - v) * i) / n));
  }
  return out;
}

// The footprints a ground route goes round: [{uid, poly}] of the things that
// stand on the ground and are not people.
export function groundFootprints(lot) {
  const out = [];
  for (const p of lot.all()) {
    if (p.mount || lot.get?.(p.uid)?.mounted) continue;
    if (['man', 'woman', 'kid'].includes(p.item?.builder ?? p.id)) continue;
    out.push({ uid: p.uid, poly: footprintOf(p, lot.shapeOf(p)) });
  }
  return out;
}

// 3D points [x, y, z] from one 3D point to another along the ground, round
// the footprints of the unmounted things that are not skipped nor people.
// lot: {all(), get(uid) → {p, y, mounted}, ground(x, z), half, shapeOf(p),
// footprints?() (groundFootprints, kept by a caller that routes many runs)}.
// `seen`: a trace, as for routeAround.
export function groundRoute(from, to, lot, lift, skipUids = [], step = 0.5, seen = null) {
  const polys = routePolys(lot, skipUids);
  const flat = routeAround([from[0], from[2]], [to[0], to[2]], polys, lot.half, undefined, undefined, seen);
  const pts = densify(flat, step).map(([x, z]) => [x, lot.ground(x, z) + lift, z]);
  pts[0] = [...from];
  pts[pts.length - 1] = [...to];
  if (pts.length > 2) {
    pts[1][1] = Math.min(pts[1][1] + 0.04, from[1]);
    const k = pts.length - 2;
    pts[k][1] = Math.min(pts[k][1] + 0.04, to[1]);
  }
  return pts;
}

// traceHolds for a ground route: the footprints as groundRoute takes them.
export function groundRouteHolds(trace, lot, skipUids, moved, pad) {
  return traceHolds(trace, routePolys(lot, skipUids), moved, pad);
}

// The footprints a ground route goes round: every one but the skipped.
function routePolys(lot, skipUids) {
  const skip = new Set(skipUids);
  return (lot.footprints?.() ?? groundFootprints(lot)).filter((f) => !skip.has(f.uid)).map((f) => f.poly);
}

// Where a join meets a thing: the nearest point of its footprint to the other
// end moved 8% toward its centre, and the height above its base.
// end: 'from' or 'to'; height: the thing's height.
export function attachPoint(poly, toward, kind, end, height, builder) {
  const [cx, cz] = centroid(poly);
  const [x, z] = insidePoly(poly, toward[0], toward[1]) ? toward : nearestOnOutline(poly, toward[0], toward[1]).p;
  let h = Math.min(0.6, Math.max(0.15, 0.3 * height));
  if (kind === 'hose' && end === 'from') h = builder === 'wellpump' ? 0.55 : 0.14;
  else if (kind === 'gasline' && end === 'from') h = 0.93 * height;
  else if (kind === 'pv' && end === 'from') h = Math.min(0.5, 0.35 * height);
  else if (kind === 'drain') h = 0.05;
  return { x: x + (cx - x) * 0.08, z: z + (cz - z) * 0.08, h };
}
