// Footprints on the lot: rotated rectangles, the distance between them, their
// overlap and the push planner that moves things out of the way of a drop.
// Pure: no DOM, no three.js.

// shape: {minX, maxX, minZ, maxZ} in the model's own frame (scaled);
// thing: {x, z, rot (degrees)}. The turn matches three.js rotation.y.
export function footprintOf(thing, shape, dx = 0, dz = 0) {
  const a = ((thing.rot ?? 0) * Math.PI) / 180;
  const c = Math.cos(a);
  const s = Math.sin(a);
  const x0 = thing.x + dx;
  const z0 = thing.z + dz;
  return [[shape.minX, shape.minZ], [shape.maxX, shape.minZ], [shape.maxX, shape.maxZ], [shape.minX, shape.maxZ]]
    .map(([lx, lz]) => [x0 + lx * c + lz * s, z0 - lx * s + lz * c]);
}

export const shiftPoly = (poly, dx, dz) => poly.map(([x, z]) => [x + dx, z + dz]);

export function polyArea(poly) {
  let a = 0;
  for (let i = 0, j = poly.length - 1; i < poly.length; j = i++) a += poly[j][0] * poly[i][1] - poly[i][0] * poly[j][1];
  return Math.abs(a) / 2;
}

export function centroid(poly) {
  let x = 0;
  let z = 0;
  for (const p of poly) { x += p[0]; z += p[1]; }
  return [x / poly.length, z / poly.length];
}

function project(poly, nx, nz) {
  let lo = Infinity;
  let hi = -Infinity;
  for (const [x, z] of poly) {
    const d = x * nx + z * nz;
    if (d < lo) lo = d;
    if (d > hi) hi = d;
  }
  return [lo, hi];
}

// The smallest overlap over every edge normal of both convex polygons and its
// direction from A's centroid toward B's; null when they do not overlap.
export function satOverlap(a, b) {
  let best = null;
  for (const poly of [a, b]) {
    for (let i = 0, j = poly.length - 1; i < poly.length; j = i++) {
      let nx = -(poly[i][1] - poly[j][1]);
      let nz = poly[i][0] - poly[j][0];
      const len = Math.hypot(nx, nz);
      if (len < 1e-12) continue;
      nx /= len;
      nz /= len;
      const [a0, a1] = project(a, nx, nz);
      const [b0, b1] = project(b, nx, nz);
      const depth = Math.min(a1, b1) - Math.max(a0, b0);
      if (depth <= 0) return null;
      if (!best || depth < best.depth) best = { depth, ax: nx, az: nz };
    }
  }
  if (!best) return null;
  const [ca, cz] = centroid(a);
  const [cb, cbz] = centroid(b);
  if ((cb - ca) * best.ax + (cbz - cz) * best.az < 0) { best.ax = -best.ax; best.az = -best.az; }
  best.ax += 0; // no negative zero
  best.az += 0;
  return best;
}

// The distance from a point to a segment.
export function pointSegment(px, pz, [ax, az], [bx, bz]) {
  const dx = bx - ax;
  const dz = bz - az;
  const len = dx * dx + dz * dz;
  const t = len ? Math.max(0, Math.min(1, ((px - ax) * dx + (pz - az) * dz) / len)) : 0;
  const ex = px - ax - t * dx;
  const ez = pz - az - t * dz;
  return Math.sqrt(ex * ex + ez * ez);
}

// Whether (x, z) lies inside a polygon (even-odd rule).
export function insidePoly(poly, x, z) {
  let hit = false;
  for (let i = 0, j = poly.length - 1; i < poly.length; j = i++) {
    const xi = poly[i][0], zi = poly[i][1], xj = poly[j][0], zj = poly[j][1];
    if ((zi > z) !== (zj > z) && x < ((xj - xi) * (z - zi)) / (zj - zi) + xi) hit = !hit;
  }
  return hit;
}

// A footprint's bounds, and the gap between two bounds: never more than the
// footprints' own distance, so a cheap test for pairs surely far apart.
export function boundsOf(poly) {
  let minX = Infinity, maxX = -Infinity, minZ = Infinity, maxZ = -Infinity;
  for (const [x, z] of poly) {
    if (x < minX) minX = x;
    if (x > maxX) maxX = x;
    if (z < minZ) minZ = z;
    if (z > maxZ) maxZ = z;
  }
  return { minX, maxX, minZ, maxZ };
}

export function boundsGap(a, b) {
  const dx = Math.max(0, b.minX - a.maxX, a.minX - b.maxX);
  const dz = Math.max(0, b.minZ - a.maxZ, a.minZ - b.maxZ);
  return Math.sqrt(dx * dx + dz * dz);
}

// The shortest distance between two footprints; 0 when they overlap or cross.
export function footprintDistance(a, b) {
  if (satOverlap(a, b)) return 0;
  let d = Infinity;
  for (const [p, q] of [[a, b], [b, a]]) {
    for (const [x, z] of p) {
      for (let i = 0, j = q.length - 1; i < q.length; j = i++) d = Math.min(d, pointSegment(x, z, q[j], q[i]));
    }
  }
  return d;
}

// Push planner ------------------------------------------------------------

const OVERLAP = 0.06;
const STEP = 0.25;
const REACH = 14;

// Offsets by ±15° either side of the wanted direction, nearest first.
function directions(ax, az) {
  const out = [];
  const base = Math.atan2(az, ax);
  for (let k = 0; k < 24; k++) {
    const turn = k === 0 ? 0 : (k % 2 ? 1 : -1) * Math.ceil(k / 2) * (Math.PI / 12);
    out.push([Math.cos(base + turn), Math.sin(base + turn)]);
  }
  return out;
}

const onLot = (polys, half) => polys.every((p) => p.every(([x, z]) => Math.abs(x) <= half + 1e-9 && Math.abs(z) <= half + 1e-9));

function clear(polys, against) {
  for (const p of polys) for (const q of against) {
    const o = satOverlap(p, q);
    if (o && o.depth > OVERLAP) return false;
  }
  return true;
}

// The first offset from start along (ax, az) where the group fits on the lot
// and overlaps nothing; null when none does within reach.
export function searchSpot(polys, against, ax, az, start, half) {
  const dirs = directions(ax, az);
  for (let d = start; d <= REACH + 1e-9; d += STEP) {
    for (const [ux, uz] of dirs) {
      const moved = polys.map((p) => shiftPoly(p, ux * d, uz * d));
      if (onLot(moved, half) && clear(moved, against)) return { dx: ux * d, dz: uz * d };
    }
  }
  return null;
}

// An offset held back so the moved group's footprints stay within ±half.
function keepOnLot(polys, dx, dz, half) {
  const b = boundsOf(polys.flat());
  const fit = (d, lo, hi) => {
    if (hi - lo > 2 * half) return d;
    if (lo + d < -half) return -half - lo;
    if (hi + d > half) return half - hi;
    return d;
  };
  return { dx: fit(dx, b.minX, b.maxX), dz: fit(dz, b.minZ, b.maxZ) };
}

// moved: the things just dropped; others: every other thing that may push or
// be pushed (mounted things left out by the caller). Each thing is {uid, x, z,
// rot, category, builder}; shapeOf(thing) gives its footprint bounds;
// companions(uid) the uids that travel with a pushed thing. Answers
// {pushes: [{uid, x, z}], under: [uid], self?: {dx, dz, onto}}.
export function planPush(moved, others, shapeOf, half, companions = () => []) {
  if (!moved.length) return { pushes: [], under: [] };
  const movedIds = new Set(moved.map((t) => t.uid));
  const byUid = new Map(others.map((t) => [t.uid, t]));
  let movedPolys = moved.map((t) => footprintOf(t, shapeOf(t)));
  const noShelter = moved.every((t) => t.category !== 'Shelter');
  const tiny = noShelter && Math.max(...movedPolys.map(polyArea)) <= 1;
  const obstacles = others.filter((t) => !movedIds.has(t.uid)
    && !(noShelter && t.builder === 'deck') && !(tiny && t.category === 'Shelter'));
  const polyOf = new Map(obstacles.map((t) => [t.uid, footprintOf(t, shapeOf(t))]));

  const overlapsNow = () => {
    const out = [];
    for (const t of obstacles) {
      let deepest = null;
      for (const mp of movedPolys) {
        const o = satOverlap(mp, polyOf.get(t.uid));
        if (o && o.depth > OVERLAP && (!deepest || o.depth > deepest.depth)) deepest = o;
      }
      if (deepest) out.push({ uid: t.uid, ...deepest });
    }
    return out;
  };

  let overlaps = overlapsNow();
  const under = overlaps.map((o) => o.uid);
  if (!overlaps.length) return { pushes: [], under };

  const result = { pushes: [], under };
  const largest = Math.max(...movedPolys.map(polyArea));
  const big = overlaps.filter((o) => polyArea(polyOf.get(o.uid)) >= 0.8 * largest);
  if (big.length) {
    const deep = big.reduce((a, b) => (b.depth > a.depth ? b : a));
    const against = obstacles.filter((t) => polyArea(polyOf.get(t.uid)) >= 0.8 * largest).map((t) => polyOf.get(t.uid));
    const off = searchSpot(movedPolys, against, -deep.ax, -deep.az, deep.depth / 2, half);
    if (off) {
      result.self = { dx: off.dx, dz: off.dz, onto: deep.uid };
      movedPolys = movedPolys.map((p) => shiftPoly(p, off.dx, off.dz));
      overlaps = overlapsNow();
    }
  }

  overlaps.sort((a, b) => b.depth - a.depth);
  const pushing = new Set(overlaps.map((o) => o.uid));
  const done = new Set();
  const placed = [];
  for (const o of overlaps) {
    if (done.has(o.uid)) continue;
    const group = [o.uid, ...companions(o.uid).filter((u) => !movedIds.has(u) && !done.has(u) && byUid.has(u))];
    for (const u of group) done.add(u);
    const polys = group.map((u) => polyOf.get(u) ?? footprintOf(byUid.get(u), shapeOf(byUid.get(u))));
    const against = [...movedPolys, ...placed,
      ...obstacles.filter((t) => !pushing.has(t.uid) && !group.includes(t.uid)).map((t) => polyOf.get(t.uid))];
    const off = searchSpot(polys, against, o.ax, o.az, o.depth + 0.3, half)
      ?? keepOnLot(polys, o.ax * (o.depth + 0.3), o.az * (o.depth + 0.3), half);
    for (let i = 0; i < group.length; i++) {
      const t = byUid.get(group[i]);
      result.pushes.push({ uid: t.uid, x: t.x + off.dx, z: t.z + off.dz });
      placed.push(shiftPoly(polys[i], off.dx, off.dz));
    }
  }
  return result;
}
