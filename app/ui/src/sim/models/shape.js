// The shape of each model as the joins and placing need it: footprint
// bounds, height, the eaves a gutter hangs from, the ridge a panel lies on and
// the door. Measured from the procedural model's meshes (the roof and door
// stay meshes of their own); the maths works on plain point lists.
import { modelTemplate } from './model.js';
import { builderOf } from './builders.js';
import { onModelAxes } from '../catalog/build/scale.js';

const BINS = 48;

// Points of one mesh: every vertex, at most about `cap` of them.
function sampleVertices(pos, cap, out) {
  const n = pos.length / 3;
  const stride = Math.max(1, Math.ceil(n / cap));
  for (let i = 0; i < n; i += stride) out.push(pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2]);
}

// Vertices and points filling the triangles (0.25 m apart, at most 16 a side)
// of a non-indexed triangle list.
function sampleTriangles(pos, out) {
  sampleVertices(pos, 8000, out);
  const tris = pos.length / 9;
  const stride = Math.max(1, Math.ceil(tris / 20000));
  for (let t = 0; t < tris; t += stride) {
    const o = t * 9;
    const a = [pos[o], pos[o + 1], pos[o + 2]], b = [pos[o + 3], pos[o + 4], pos[o + 5]], c = [pos[o + 6], pos[o + 7], pos[o + 8]];
    const edge = Math.max(Math.hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]), Math.hypot(c[0] - a[0], c[1] - a[1], c[2] - a[2]),
      Math.hypot(c[0] - b[0], c[1] - b[1], c[2] - b[2]));
    const n = Math.min(16, Math.ceil(edge / 0.25));
    if (n < 2) continue;
    for (let i = 0; i <= n; i++) {
      for (let j = 0; j <= n - i; j++) {
        const u = i / n, v = j / n, w = 1 - u - v;
        out.push(a[0] * w + b[0] * u + c[0] * v, a[1] * w + b[1] * u + c[1] * v, a[2] * w + b[2] * u + c[2] * v);
      }
    }
  }
}

const coord = (axis) => (axis === 'x' ? 0 : 2);
const other = (axis) => (axis === 'x' ? 'z' : 'x');

// Top heights in 48 bins across `acrossAxis` (empty bins filled from their
// neighbours) over [lo, hi].
function topProfile(roof, acrossAxis, lo, hi) {
  const k = coord(acrossAxis);
  const prof = new Array(BINS).fill(-Infinity);
  const span = hi - lo || 1;
  for (let i = 0; i < roof.length; i += 3) {
    const b = Math.min(BINS - 1, Math.max(0, Math.floor(((roof[i + k] - lo) / span) * BINS)));
    if (roof[i + 1] > prof[b]) prof[b] = roof[i + 1];
  }
  const known = prof.map((h, i) => (h > -Infinity ? i : -1)).filter((i) => i >= 0);
  for (let i = 0; i < BINS; i++) {
    if (prof[i] > -Infinity) continue;
    const prev = known.filter((j) => j < i).pop();
    const next = known.find((j) => j > i);
    if (prev === undefined) prof[i] = prof[next];
    else if (next === undefined) prof[i] = prof[prev];
    else prof[i] = prof[prev] + ((prof[next] - prof[prev]) * (i - prev)) / (next - prev);
  }
  return prof;
}

function extent(pts, k) {
  let lo = Infinity, hi = -Infinity;
  for (let i = 0; i < pts.length; i += 3) {
    if (pts[i + k] < lo) lo = pts[i + k];
    if (pts[i + k] > hi) hi = pts[i + k];
  }
  return [lo, hi];
}

function roofShape(roof) {
  const profiles = ['x', 'z'].map((axis) => {
    const across = other(axis);
    const [lo, hi] = extent(roof, coord(across));
    const prof = topProfile(roof, across, lo, hi);
    return { axis, lo, hi, prof, range: Math.max(...prof) - Math.min(...prof) };
  });
  const { axis, lo, hi, prof } = profiles[0].range >= profiles[1].range ? profiles[0] : profiles[1];
  const ka = coord(axis), kc = coord(other(axis));
  const [a0, a1] = extent(roof, ka);
  let top = 0;
  prof.forEach((h, i) => { if (h > prof[top]) top = i; });
  const c = lo + ((top + 0.5) * (hi - lo)) / BINS;
  const y = prof[top];
  const eaves = [];
  for (const side of [-1, 1]) {
    const off = side < 0 ? lo : hi;
    if (Math.abs(off - c) <= 0.3) continue;
    let s0 = Infinity, s1 = -Infinity, low = Infinity;
    for (let i = 0; i < roof.length; i += 3) {
      if (Math.abs(roof[i + kc] - off) > 0.15) continue;
      s0 = Math.min(s0, roof[i + ka]);
      s1 = Math.max(s1, roof[i + ka]);
      low = Math.min(low, roof[i + 1]);
    }
    if (s1 - s0 > 0.6 && y - low > 0.3) eaves.push({ axis, side, off, y: low, a0: s0, a1: s1 });
  }
  return { eaves, ridge: { axis, c, y, lo, hi, a0, a1, prof } };
}

// Round homes: an eave each way round at the outermost point above 40% height.
function roundEaves(points, maxY) {
  const eaves = [];
  for (const axis of ['x', 'z']) {
    const kc = coord(other(axis));
    for (const side of [-1, 1]) {
      let off = 0;
      for (let i = 0; i < points.length; i += 3) {
        if (points[i + 1] > 0.4 * maxY && points[i + kc] * side > off * side) off = points[i + kc];
      }
      let low = Infinity;
      for (let i = 0; i < points.length; i += 3) {
        if (points[i + 1] > 0.4 * maxY && Math.abs(points[i + kc] - off) <= 0.25) low = Math.min(low, points[i + 1]);
      }
      const half = Math.abs(off) * Math.tan(Math.PI / 16) * 0.92;
      if (Math.abs(off) > 1) eaves.push({ axis, side, off, y: low, a0: -half, a1: half });
    }
  }
  return eaves;
}

// Without roof meshes: the upper edges along the longer side.
function edgeEaves(points, b) {
  const axis = b.maxX - b.minX >= b.maxZ - b.minZ ? 'x' : 'z';
  const ka = coord(axis), kc = coord(other(axis));
  const found = [];
  for (const side of [-1, 1]) {
    let off = null;
    for (let i = 0; i < points.length; i += 3) {
      if (points[i + 1] <= 0.45 * b.maxY) continue;
      if (off === null || points[i + kc] * side > off * side) off = points[i + kc];
    }
    if (off === null) continue;
    let y = -Infinity, s0 = Infinity, s1 = -Infinity;
    for (let i = 0; i < points.length; i += 3) {
      if (points[i + 1] <= 0.45 * b.maxY || Math.abs(points[i + kc] - off) > 0.12) continue;
      y = Math.max(y, points[i + 1]);
      s0 = Math.min(s0, points[i + ka]);
      s1 = Math.max(s1, points[i + ka]);
    }
    if (s1 - s0 > 0.6) found.push({ axis, side, off, y, a0: s0, a1: s1 });
  }
  if (found.length === 2 && Math.abs(found[0].y - found[1].y) > 0.25) return [found[0].y < found[1].y ? found[0] : found[1]];
  return found;
}

// `ModelShape` from flat point lists [x, y, z, …]: all of the model's points
// and those of its roof.
export function shapeFromPoints(points, roofPoints = [], builder = '') {
  if (!points.length) return { minX: -0.5, maxX: 0.5, minZ: -0.5, maxZ: 0.5, maxY: 1, eaves: [] };
  const [minX, maxX] = extent(points, 0);
  const [minZ, maxZ] = extent(points, 2);
  const [, maxY] = extent(points, 1);
  const b = { minX, maxX, minZ, maxZ, maxY };
  if (builder === 'roundhouse') return { ...b, eaves: roundEaves(points, maxY) };
  if (roofPoints.length) return { ...b, ...roofShape(roofPoints) };
  return { ...b, eaves: edgeEaves(points, b) };
}

const HIDDEN_NODE = /_(feed|tank)(_\d+)?$/i;
const isRoof = (mesh) => /_roof$/i.test(mesh.name) || /roof|shingle/i.test(mesh.material?.name ?? '');
export const isDoorName = (name) => /^mv_door/i.test(name) || /(^|_)door(_|$)/i.test(name);

// Measured on the parts' own triangle lists (the drawn geometry is indexed).
const positions = (m) => m.flat.attributes.position.array;

const shapes = new Map();
export function modelShape(builder) {
  const key = builderOf(builder) ?? 'crate';
  let s = shapes.get(key);
  if (s) return s;
  const points = [];
  const roof = [];
  for (const m of modelTemplate(key).meshes) {
    if (/_glow$/i.test(m.name) || HIDDEN_NODE.test(m.name)) continue;
    const pos = positions(m);
    sampleVertices(pos, 6000, points);
    if (isRoof(m)) sampleTriangles(pos, roof);
  }
  s = shapeFromPoints(points, roof, key);
  shapes.set(key, s);
  return s;
}

// A detailed model arrived: measure again next time.
export function forgetShape(builder) {
  const key = builderOf(builder) ?? builder;
  shapes.delete(key);
  for (const k of stretched.keys()) if (k.startsWith(`${key}|`)) stretched.delete(k);
}

// A shape stretched by sx along x, sz along z and k overall.
export function stretchShape(s, sx = 1, sz = 1, k = 1) {
  const fx = sx * k, fz = sz * k;
  const along = (axis) => (axis === 'x' ? fx : fz);
  const across = (axis) => (axis === 'x' ? fz : fx);
  const out = {
    minX: s.minX * fx, maxX: s.maxX * fx, minZ: s.minZ * fz, maxZ: s.maxZ * fz, maxY: s.maxY * k,
    eaves: s.eaves.map((e) => ({ ...e, off: e.off * across(e.axis), a0: e.a0 * along(e.axis), a1: e.a1 * along(e.axis), y: e.y * k })),
  };
  if (s.ridge) {
    const r = s.ridge;
    const f = across(r.axis);
    out.ridge = { ...r, c: r.c * f, lo: r.lo * f, hi: r.hi * f, a0: r.a0 * along(r.axis), a1: r.a1 * along(r.axis), y: r.y * k, prof: r.prof?.map((h) => h * k) };
  }
  return out;
}

const itemOf = (x) => x?.item ?? x;
const stretchOf = (x) => (Array.isArray(x?.stretch) ? x.stretch : [1, 1]);

// A catalogue item's model scale {x, y, z}: its overall scale, times the
// per-axis size of a Build-table configuration.
export function scaleOf(item) {
  const k = typeof item?.scale === 'number' && Number.isFinite(item.scale) ? item.scale : 1;
  if (!item?.sizeScale) return { x: k, y: k, z: k };
  const box = modelTemplate(builderOf(item.builder) ?? 'crate').box;
  const s = onModelAxes(item.sizeScale, [box.max.x - box.min.x, box.max.z - box.min.z]);
  return { x: s.x * k, y: s.y * k, z: s.z * k };
}

// The shape of a catalogue item or a placed thing, with its scale and stretch.
const stretched = new Map();
export function shapeOf(thing) {
  const item = itemOf(thing);
  const key = builderOf(item?.builder) ?? 'crate';
  const sc = scaleOf(item);
  const [px, pz] = stretchOf(thing);
  const k = sc.y, sx = (px * sc.x) / k, sz = (pz * sc.z) / k;
  const ck = `${key}|${sx}|${sz}|${k}`;
  let s = stretched.get(ck);
  if (!s) { s = stretchShape(modelShape(key), sx, sz, k); stretched.set(ck, s); }
  return s;
}

// `DoorSpot` {x, z, nx, nz} of a box [min, max] within a model's bounds.
export function doorFromBox(min, max, bounds) {
  const x = (min[0] + max[0]) / 2, z = (min[2] + max[2]) / 2;
  const cx = (bounds.minX + bounds.maxX) / 2, cz = (bounds.minZ + bounds.maxZ) / 2;
  const sign = (v) => (Math.abs(v) < 1e-6 ? 1 : Math.sign(v));
  if (max[0] - min[0] <= max[2] - min[2]) return { x, z, nx: sign(x - cx), nz: 0 };
  return { x, z, nx: 0, nz: sign(z - cz) };
}

const doors = new Map();
function modelDoor(key) {
  if (doors.has(key)) return doors.get(key);
  const min = [Infinity, Infinity, Infinity], max = [-Infinity, -Infinity, -Infinity];
  for (const m of modelTemplate(key).meshes) {
    if (!isDoorName(m.name)) continue;
    const pos = positions(m);
    for (let i = 0; i < pos.length; i += 3) {
      for (let k = 0; k < 3; k++) {
        if (pos[i + k] < min[k]) min[k] = pos[i + k];
        if (pos[i + k] > max[k]) max[k] = pos[i + k];
      }
    }
  }
  const door = min[0] === Infinity ? null : doorFromBox(min, max, modelShape(key));
  doors.set(key, door);
  return door;
}

export function doorOf(thing) {
  const item = itemOf(thing);
  const key = builderOf(item?.builder);
  if (!key) return null;
  const d = modelDoor(key);
  if (!d) return null;
  const [sx, sz] = stretchOf(thing);
  const sc = scaleOf(item);
  return { x: d.x * sx * sc.x, z: d.z * sz * sc.z, nx: d.nx, nz: d.nz };
}

export function forgetDoor(builder) {
  doors.delete(builderOf(builder) ?? builder);
}

// The door of a placed thing as a plane on the lot {x, z, nx, nz}, or null.
export function doorOnLot(thing) {
  const d = doorOf(thing);
  if (!d) return null;
  const a = ((thing.rot ?? 0) * Math.PI) / 180;
  const c = Math.cos(a), s = Math.sin(a);
  return {
    x: thing.x + d.x * c + d.z * s, z: thing.z - d.x * s + d.z * c,
    nx: d.nx * c + d.nz * s, nz: -d.nx * s + d.nz * c,
  };
}
