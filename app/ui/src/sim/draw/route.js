// The path router: paths between placed things over an occupancy grid of the
// lot, round everything in the way, sharing their way where they can. Also
// routes drip lines. Pure: no DOM, no three.js.

// A placed thing covers (x, z), grown by `grow`: a circle of radius r, or a
// rectangle of half sizes hw, hd turned by rot degrees.
export function covers(o, x, z, grow = 0) {
  const dx = x - o.x, dz = z - o.z;
  if (!(o.hw > 0 || o.hd > 0)) return Math.hypot(dx, dz) <= (o.r ?? 0) + grow;
  const a = ((o.rot ?? 0) * Math.PI) / 180, c = Math.cos(a), s = Math.sin(a);
  const lx = dx * c - dz * s, lz = dx * s + dz * c;
  return Math.abs(lx) <= (o.hw ?? 0) + grow && Math.abs(lz) <= (o.hd ?? 0) + grow;
}

const pt = (p) => (Array.isArray(p) ? [p[0], p[1]] : p && Number.isFinite(p.x) ? [p.x, p.z] : null);
const dist = (a, b) => Math.hypot(b[0] - a[0], b[1] - a[1]);
export const lineLength = (line) => line.reduce((s, p, i) => (i ? s + dist(line[i - 1], p) : 0), 0);

// The grid: cells over the bounds, each counting the obstacles that cover it.
export function makeGrid(obstacles, bounds, width, cell) {
  const nx = Math.max(1, Math.ceil((bounds.maxX - bounds.minX) / cell));
  const nz = Math.max(1, Math.ceil((bounds.maxZ - bounds.minZ) / cell));
  const count = new Uint16Array(nx * nz);
  const used = new Uint8Array(nx * nz);
  const grow = width / 2 + 0.05;
  const cellsOf = new Map();
  for (const o of obstacles) {
    const reach = Math.max(o.r ?? 0, Math.hypot(o.hw ?? 0, o.hd ?? 0)) + grow;
    const i0 = Math.max(0, Math.floor((o.x - reach - bounds.minX) / cell));
    const i1 = Math.min(nx - 1, Math.floor((o.x + reach - bounds.minX) / cell));
    const j0 = Math.max(0, Math.floor((o.z - reach - bounds.minZ) / cell));
    const j1 = Math.min(nz - 1, Math.floor((o.z + reach - bounds.minZ) / cell));
    const mine = [];
    for (let j = j0; j <= j1; j++) {
      for (let i = i0; i <= i1; i++) {
        if (covers(o, bounds.minX + (i + 0.5) * cell, bounds.minZ + (j + 0.5) * cell, grow)) {
          count[j * nx + i]++;
          mine.push(j * nx + i);
        }
      }
    }
    cellsOf.set(o.uid, mine);
  }
  return { nx, nz, cell, bounds, count, used, cellsOf, free: new Set() };
}

const cellAt = (g, x, z) => {
  const i = Math.min(g.nx - 1, Math.max(0, Math.floor((x - g.bounds.minX) / g.cell)));
  const j = Math.min(g.nz - 1, Math.max(0, Math.floor((z - g.bounds.minZ) / g.cell)));
  return j * g.nx + i;
};
const centreOf = (g, c) => [g.bounds.minX + ((c % g.nx) + 0.5) * g.cell, g.bounds.minZ + (Math.floor(c / g.nx) + 0.5) * g.cell];
const isCovered = (g, c) => g.count[c] > 0 && !g.free.has(c);

// A minimal binary heap of [priority, value].
class Heap {
  constructor() { this.a = []; }
  get size() { return this.a.length; }
  push(p, v) {
    const a = this.a;
    a.push([p, v]);
    let i = a.length - 1;
    while (i > 0) {
      const up = (i - 1) >> 1;
      if (a[up][0] <= a[i][0]) break;
      [a[up], a[i]] = [a[i], a[up]];
      i = up;
    }
  }
  pop() {
    const a = this.a;
    const top = a[0];
    const last = a.pop();
    if (a.length) {
      a[0] = last;
      let i = 0;
      for (;;) {
        const l = 2 * i + 1, r = l + 1;
        let m = i;
        if (l < a.length && a[l][0] < a[m][0]) m = l;
        if (r < a.length && a[r][0] < a[m][0]) m = r;
        if (m === i) break;
        [a[m], a[i]] = [a[i], a[m]];
        i = m;
      }
    }
    return top[1];
  }
}

const stepCost = (g, c, len) => len * (isCovered(g, c) ? 30 : g.used[c] ? 0.55 : 1);

// A* from cell a to cell b; the cells of the way, or null.
function search(g, a, b, style) {
  const { nx, nz } = g;
  const bi = b % nx, bj = Math.floor(b / nx);
  const grid = style === 'grid';
  const dirs = grid ? [[1, 0], [-1, 0], [0, 1], [0, -1]]
    : [[1, 0], [-1, 0], [0, 1], [0, -1], [1, 1], [1, -1], [-1, 1], [-1, -1]];
  const nd = grid ? 4 : 1;
  const est = (c) => {
    const di = Math.abs((c % nx) - bi), dj = Math.abs(Math.floor(c / nx) - bj);
    return grid ? (di + dj) * 0.55 : Math.hypot(di, dj) * 0.6;
  };
  const cost = new Float64Array(nx * nz * nd).fill(Infinity);
  const from = new Int32Array(nx * nz * nd).fill(-1);
  const heap = new Heap();
  const s0 = a * nd;
  cost[s0] = 0;
  heap.push(est(a), s0);
  if (grid) for (let d = 1; d < 4; d++) { cost[a * 4 + d] = 0; heap.push(est(a), a * 4 + d); }
  const done = new Uint8Array(nx * nz * nd);
  let end = -1;
  while (heap.size) {
    const s = heap.pop();
    if (done[s]) continue;
    done[s] = 1;
    const c = Math.floor(s / nd), dir = s % nd;
    if (c === b) { end = s; break; }
    const ci = c % nx, cj = Math.floor(c / nx);
    for (let d = 0; d < dirs.length; d++) {
      const ni = ci + dirs[d][0], nj = cj + dirs[d][1];
      if (ni < 0 || nj < 0 || ni >= nx || nj >= nz) continue;
      const n = nj * nx + ni;
      const diag = dirs[d][0] !== 0 && dirs[d][1] !== 0;
      let step;
      if (diag) {
        const squeezed = isCovered(g, cj * nx + ni) && isCovered(g, nj * nx + ci);
        step = Math.SQRT2 * (squeezed || isCovered(g, n) ? 30 : g.used[n] ? 0.55 : 1);
      } else step = stepCost(g, n, 1);
      if (grid && d !== dir && s !== s0) step += 3;
      const ns = n * nd + (grid ? d : 0);
      const nc = cost[s] + step;
      if (nc < cost[ns]) {
        cost[ns] = nc;
        from[ns] = s;
        heap.push(nc + est(n), ns);
      }
    }
  }
  if (end < 0) return null;
  const cells = [];
  for (let s = end; s >= 0; s = from[s]) {
    const c = Math.floor(s / nd);
    if (cells[cells.length - 1] !== c) cells.push(c);
  }
  return cells.reverse();
}

// Whether the straight run a→b crosses no covered cell, checked every half cell.
function clear(g, a, b) {
  const n = Math.max(1, Math.ceil(dist(a, b) / (g.cell / 2)));
  for (let k = 0; k <= n; k++) {
    if (isCovered(g, cellAt(g, a[0] + ((b[0] - a[0]) * k) / n, a[1] + ((b[1] - a[1]) * k) / n))) return false;
  }
  return true;
}

// Drops repeated points and points in line with their neighbours.
export function tidy(line) {
  const out = [];
  for (const p of line) {
    const last = out[out.length - 1];
    if (last && dist(last, p) < 1e-6) continue;
    if (out.length >= 2) {
      const a = out[out.length - 2];
      const cross = (last[0] - a[0]) * (p[1] - a[1]) - (last[1] - a[1]) * (p[0] - a[0]);
      const dot = (last[0] - a[0]) * (p[0] - last[0]) + (last[1] - a[1]) * (p[1] - last[1]);
      if (Math.abs(cross) < 1e-6 && dot >= 0) out.pop();
    }
    out.push(p);
  }
  return out;
}

// Rounds a line: each segment replaced by its points at 1/4 and 3/4, ends kept.
export function cutCorners(line, rounds) {
  let cur = line;
  for (let r = 0; r < rounds && cur.length > 2; r++) {
    const out = [cur[0]];
    for (let i = 0; i + 1 < cur.length; i++) {
      const [a, b] = [cur[i], cur[i + 1]];
      if (i > 0) out.push([a[0] * 0.75 + b[0] * 0.25, a[1] * 0.75 + b[1] * 0.25]);
      if (i + 2 < cur.length) out.push([a[0] * 0.25 + b[0] * 0.75, a[1] * 0.25 + b[1] * 0.75]);
    }
    out.push(cur[cur.length - 1]);
    cur = out;
  }
  return cur;
}

function shape(g, pts, style) {
  const out = [pts[0]];
  let i = 0;
  while (i < pts.length - 1) {
    let next = i + 1;
    for (let j = pts.length - 1; j > i + 1; j--) {
      const a = pts[i], b = pts[j];
      let ok;
      if (style === 'grid') {
        const straight = Math.abs(a[0] - b[0]) < 1e-9 || Math.abs(a[1] - b[1]) < 1e-9;
        if (straight) ok = clear(g, a, b) ? [] : null;
        else {
          const c1 = [b[0], a[1]], c2 = [a[0], b[1]];
          ok = clear(g, a, c1) && clear(g, c1, b) ? [c1] : clear(g, a, c2) && clear(g, c2, b) ? [c2] : null;
        }
      } else ok = clear(g, a, b) ? [] : null;
      if (ok) { out.push(...ok); next = j; break; }
    }
    if (next === i + 1 && style === 'grid') {
      const a = pts[i], b = pts[next];
      if (Math.abs(a[0] - b[0]) > 1e-9 && Math.abs(a[1] - b[1]) > 1e-9) out.push([b[0], a[1]]);
    }
    out.push(pts[next]);
    i = next;
  }
  return tidy(style === 'grid' ? out : cutCorners(tidy(out), 2));
}

// Cuts a line's start where it enters the stop's outline (0.1 m margin).
export function cutAtOutline(line, stop) {
  const inside = (p) => covers(stop, p[0], p[1], 0.1);
  let k = 0;
  while (k < line.length - 1 && inside(line[k + 1])) k++;
  if (k >= line.length - 1) return line;
  let a = line[k], b = line[k + 1];
  if (!inside(a)) return line.slice(k);
  for (let n = 0; n < 20; n++) {
    const m = [(a[0] + b[0]) / 2, (a[1] + b[1]) / 2];
    if (inside(m)) a = m; else b = m;
  }
  return [b, ...line.slice(k + 1)];
}

function stopPoint(s) { return pt(s.door) ?? [s.x, s.z]; }

// The links between stops: a ring and spokes to a hub (plentiful), else a
// minimum spanning tree; shortest first, cut links left out.
export function linksOf(stops, net, cut = [], hubAt = null) {
  const cutSet = new Set(cut.flatMap(([a, b]) => [`${a}|${b}`, `${b}|${a}`]));
  const P = stops.map(stopPoint);
  let links = [];
  if (net === 'plentiful' && stops.length >= 3) {
    const hub = hubAt ?? [P.reduce((s, p) => s + p[0], 0) / P.length, P.reduce((s, p) => s + p[1], 0) / P.length];
    const order = stops.map((s, k) => k).sort((a, b) => Math.atan2(P[a][1] - hub[1], P[a][0] - hub[0]) - Math.atan2(P[b][1] - hub[1], P[b][0] - hub[0]));
    const ring = order.map((k, n) => [k, order[(n + 1) % order.length]]).map(([a, b]) => ({ a, b, d: dist(P[a], P[b]) }));
    const lens = ring.map((l) => l.d).sort((x, y) => x - y);
    const median = lens.length % 2 ? lens[(lens.length - 1) / 2] : (lens[lens.length / 2 - 1] + lens[lens.length / 2]) / 2;
    links = ring.filter((l) => l.d <= 2.2 * median).sort((x, y) => x.d - y.d);
    for (let k = 0; k < stops.length; k++) links.push({ a: k, b: 'hub', d: dist(P[k], hub) });
  } else {
    const inTree = [0];
    const rest = new Set(stops.map((s, k) => k).slice(1));
    while (rest.size) {
      let best = null;
      for (const a of inTree) for (const b of rest) {
        const d = dist(P[a], P[b]);
        if (!best || d < best.d) best = { a, b, d };
      }
      inTree.push(best.b);
      rest.delete(best.b);
      links.push(best);
    }
    links.sort((x, y) => x.d - y.d);
  }
  const id = (k) => (k === 'hub' ? 'hub' : stops[k].uid);
  return links.filter((l) => !cutSet.has(`${id(l.a)}|${id(l.b)}`));
}

// Frees the cells of a stop's own footprint for the search: for a stop with
// a door only the cells in front of the door.
function freeStop(g, s) {
  const cells = g.cellsOf.get(s.uid) ?? [];
  const door = pt(s.door), inn = pt(s.doorIn);
  for (const c of cells) {
    if (!door) { g.free.add(c); continue; }
    const p = centreOf(g, c);
    if (dist(p, door) <= 1.5 * g.cell) { g.free.add(c); continue; }
    if (!inn) continue;
    const len = dist(inn, door) || 1;
    const ux = (door[0] - inn[0]) / len, uz = (door[1] - inn[1]) / len;
    const ahead = (p[0] - door[0]) * ux + (p[1] - door[1]) * uz;
    const side = Math.abs((p[0] - door[0]) * uz - (p[1] - door[1]) * ux);
    if (ahead >= -g.cell && side <= 1.2 * g.cell) g.free.add(c);
  }
}

function nearestFree(g, c) {
  if (!isCovered(g, c)) return c;
  const ci = c % g.nx, cj = Math.floor(c / g.nx);
  for (let r = 1; r < Math.max(g.nx, g.nz); r++) {
    let best = -1, bd = Infinity;
    for (let j = cj - r; j <= cj + r; j++) for (let i = ci - r; i <= ci + r; i++) {
      if (i < 0 || j < 0 || i >= g.nx || j >= g.nz || (Math.abs(i - ci) !== r && Math.abs(j - cj) !== r)) continue;
      const n = j * g.nx + i, d = Math.hypot(i - ci, j - cj);
      if (!isCovered(g, n) && d < bd) { best = n; bd = d; }
    }
    if (best >= 0) return best;
  }
  return c;
}

// Paths between the stops round the obstacles (placed things, stops among
// them by uid) inside bounds. Answers {lines, failed, soft, ends}.
export function routePaths(stops, obstacles, bounds, width, cell = 0.5, attach = true, { style = 'natural', net, cut = [] } = {}) {
  const out = { lines: [], failed: [], soft: [], ends: [] };
  if (!Array.isArray(stops) || stops.length < 2) return out;
  const extent = Math.max(bounds.maxX - bounds.minX, bounds.maxZ - bounds.minZ);
  const size = style === 'grid' ? Math.max(0.5, extent / 220) : cell;
  const g = makeGrid(obstacles, bounds, width, size);
  let hubAt = null;
  if (net === 'plentiful' && stops.length >= 3) {
    const P = stops.map(stopPoint);
    const mean = [P.reduce((s, p) => s + p[0], 0) / P.length, P.reduce((s, p) => s + p[1], 0) / P.length];
    hubAt = centreOf(g, nearestFree(g, cellAt(g, mean[0], mean[1])));
    if (!isCovered(g, cellAt(g, mean[0], mean[1]))) hubAt = mean;
  }
  const hub = hubAt ? { uid: 'hub', x: hubAt[0], z: hubAt[1], hub: true } : null;
  const node = (k) => (k === 'hub' ? hub : stops[k]);
  for (const link of linksOf(stops, net, cut, hubAt)) {
    const A = node(link.a), B = node(link.b);
    g.free.clear();
    if (!A.hub) freeStop(g, A);
    if (!B.hub) freeStop(g, B);
    const pa = A.hub ? hubAt : stopPoint(A), pb = B.hub ? hubAt : stopPoint(B);
    const cells = search(g, cellAt(g, pa[0], pa[1]), cellAt(g, pb[0], pb[1]), style);
    const ids = [A.uid, B.uid];
    if (!cells) { g.free.clear(); out.failed.push(ids); continue; }
    const pts = [pa, ...cells.slice(1, -1).map((c) => centreOf(g, c)), pb];
    let line = shape(g, pts, style);
    g.free.clear();
    for (const c of cells) g.used[c] = 1;
    if (attach) {
      if (!A.hub) line = pt(A.doorIn) ? [pt(A.doorIn), ...line] : pt(A.door) ? line : cutAtOutline(line, A);
      if (!B.hub) line = pt(B.doorIn) ? [...line, pt(B.doorIn)] : pt(B.door) ? line : cutAtOutline(line.slice().reverse(), B).reverse();
      line = tidy(line);
    }
    if (line.length < 2 || lineLength(line) <= 0.05) { out.failed.push(ids); continue; }
    out.lines.push(line);
    out.soft.push([!A.hub && !pt(A.door), !B.hub && !pt(B.door)]);
    out.ends.push(ids);
  }
  return out;
}

// The distance from (x, z) to the nearest run of a line.
export function distToLine(line, x, z) {
  let best = Infinity;
  for (let i = 1; i < line.length; i++) {
    const [ax, az] = line[i - 1], [bx, bz] = line[i];
    const dx = bx - ax, dz = bz - az, l2 = dx * dx + dz * dz;
    const t = l2 ? Math.max(0, Math.min(1, ((x - ax) * dx + (z - az) * dz) / l2)) : 0;
    best = Math.min(best, Math.hypot(x - ax - t * dx, z - az - t * dz));
  }
  return best;
}

// Areas kept per line set and width, at most about 200.
const areaCache = new Map();
const areaKey = (lines, width) => `${width}|${JSON.stringify(lines)}`;
function keepArea(key, area) {
  if (areaCache.size > 200) areaCache.clear();
  areaCache.set(key, area);
}

// Takes an area worked out elsewhere (the routing worker) into the cache.
export function rememberArea(lines, width, area) {
  if (Number.isFinite(area)) keepArea(areaKey(lines, width), area);
}

// The area covered by the lines drawn at their width, measured on a fine
// grid so overlaps count once.
export function pathArea(lines, width) {
  const key = areaKey(lines, width);
  if (areaCache.has(key)) return areaCache.get(key);
  const total = lines.reduce((s, l) => s + lineLength(l), 0);
  let area = 0;
  if (total > 0 && width > 0) {
    const step = Math.min(0.2, width / 6), half = width / 2;
    const union = new Set();
    let each = 0;
    for (const line of lines) {
      const xs = line.map((p) => p[0]), zs = line.map((p) => p[1]);
      const i0 = Math.floor((Math.min(...xs) - half) / step), i1 = Math.ceil((Math.max(...xs) + half) / step);
      const j0 = Math.floor((Math.min(...zs) - half) / step), j1 = Math.ceil((Math.max(...zs) + half) / step);
      for (let j = j0; j <= j1; j++) for (let i = i0; i <= i1; i++) {
        if (distToLine(line, (i + 0.5) * step, (j + 0.5) * step) <= half) { each++; union.add(`${i},${j}`); }
      }
    }
    area = each ? total * width * (union.size / each) : 0;
  }
  keepArea(key, area);
  return area;
}
