// Keeping the tour's camera out of the ground and out of things: failing
// shots are turned about their target, flights between shots are raised,
// and the sight lines are cleared of vegetation. Pure.
import { cameraPoint } from './shots.js';

const TURNS = [20, -20, 40, -40, 65, -65, 90, -90, 130, -130, 180];
const LIFTS = [0, 1, 2];
const GROUND_CAMERA = 0.45;
const GROUND_LINE = 0.2;
const BOX_MARGIN = 0.9;
const TALL = 0.8;
const NEAR_TARGET = 2;
const RISE_STEP = 2;
const RISE_MAX = 40;

export const lerp = (a, b, t) => ({ x: a.x + (b.x - a.x) * t, y: a.y + (b.y - a.y) * t, z: a.z + (b.z - a.z) * t });
const dist = (a, b) => Math.hypot(a.x - b.x, a.y - b.y, a.z - b.z);

function inBox(p, b, m) {
  return p.x >= b.min.x - m && p.x <= b.max.x + m && p.y >= b.min.y - m && p.y <= b.max.y + m && p.z >= b.min.z - m && p.z <= b.max.z + m;
}

// Whether the segment a→b passes through the box (slab test).
export function segmentHitsBox(a, b, box) {
  let t0 = 0;
  let t1 = 1;
  for (const k of ['x', 'y', 'z']) {
    const d = b[k] - a[k];
    if (Math.abs(d) < 1e-9) {
      if (a[k] < box.min[k] || a[k] > box.max[k]) return false;
      continue;
    }
    let ta = (box.min[k] - a[k]) / d;
    let tb = (box.max[k] - a[k]) / d;
    if (ta > tb) [ta, tb] = [tb, ta];
    t0 = Math.max(t0, ta);
    t1 = Math.min(t1, tb);
    if (t0 > t1) return false;
  }
  return true;
}

function boxDistance(p, b) {
  const dx = Math.max(b.min.x - p.x, 0, p.x - b.max.x);
  const dy = Math.max(b.min.y - p.y, 0, p.y - b.max.y);
  const dz = Math.max(b.min.z - p.z, 0, p.z - b.max.z);
  return Math.hypot(dx, dy, dz);
}

// Why a camera at `pos` looking at `target` fails, or null when it passes.
// scene: {ground(x, z), boxes [{min, max}]}.
export function cameraFault(pos, target, scene) {
  const g = scene.ground;
  if (pos.y - g(pos.x, pos.z) < GROUND_CAMERA) return 'ground';
  for (let i = 1; i < 10; i++) {
    const p = lerp(pos, target, i / 10);
    if (p.y - g(p.x, p.z) < GROUND_LINE) return 'line';
  }
  for (const b of scene.boxes) {
    if (inBox(pos, b, BOX_MARGIN)) return 'inside';
    if (b.max.y - b.min.y > TALL && boxDistance(target, b) > NEAR_TARGET && segmentHitsBox(pos, target, b)) return 'through';
  }
  return null;
}

function specTarget(spec) { return spec.target; }

function shotFault(shot, scene) {
  for (const spec of [shot.from, shot.to]) {
    const fault = cameraFault(cameraPoint(spec), specTarget(spec), scene);
    if (fault) return fault;
  }
  return null;
}

// A camera spec turned about its target by `deg` and lifted `lift` steps
// (1.6 m, 9° of pitch and 12 % of the distance each).
export function turnSpec(spec, deg, lift) {
  if (!spec.pos) {
    return { ...spec, yaw: spec.yaw + deg, pitch: Math.min(85, spec.pitch + 9 * lift), dist: spec.dist * (1 + 0.12 * lift) };
  }
  const a = (deg * Math.PI) / 180;
  const t = spec.target;
  const dx = spec.pos.x - t.x;
  const dz = spec.pos.z - t.z;
  const k = 1 + 0.12 * lift;
  return {
    ...spec,
    pos: {
      x: t.x + k * (dx * Math.cos(a) + dz * Math.sin(a)),
      y: t.y + k * (spec.pos.y - t.y) + 1.6 * lift,
      z: t.z + k * (-dx * Math.sin(a) + dz * Math.cos(a)),
    },
  };
}

// The shot as it is when it passes, else turned until it does (kept when
// nothing passes). The home opened for an inside shot does not block it.
export function fixShot(shot, scene) {
  const own = shot.inside && scene.boxOf ? scene.boxOf(shot.inside) : null;
  const s = own ? { ...scene, boxes: scene.boxes.filter((b) => b !== own) } : scene;
  if (!shotFault(shot, s)) return shot;
  for (const lift of LIFTS) {
    for (const deg of lift === 0 ? TURNS : [0, ...TURNS]) {
      const turned = { ...shot, from: turnSpec(shot.from, deg, lift), to: turnSpec(shot.to, deg, lift) };
      if (!shotFault(turned, s)) return turned;
    }
  }
  return shot;
}

// A point on a flight from a to b raised by an arc of height `lift`.
export function arcPoint(a, b, lift, t) {
  const p = lerp(a, b, t);
  p.y += lift * 4 * t * (1 - t);
  return p;
}

export const defaultLift = (a, b) => Math.min(10, 0.15 * dist(a, b));

function arcClear(a, b, lift, scene) {
  for (let i = 1; i < 16; i++) {
    const p = arcPoint(a, b, lift, i / 16);
    if (p.y - scene.ground(p.x, p.z) < GROUND_CAMERA) return false;
    if (scene.boxes.some((box) => inBox(p, box, BOX_MARGIN))) return false;
  }
  return true;
}

// The arc height for a flight from a to b: the default, raised 2 m at a
// time (up to 40 m) until the arc clears the ground and the boxes.
export function flightLift(a, b, scene) {
  let lift = defaultLift(a, b);
  while (!arcClear(a, b, lift, scene) && lift < RISE_MAX) lift = Math.min(RISE_MAX, lift + RISE_STEP);
  return lift;
}

// Fixes every shot and sets the lift of every flight between shots.
export function fixTour(shots, scene) {
  const out = shots.map((s) => fixShot(s, scene));
  for (let i = 1; i < out.length; i++) {
    if (out[i].cut) continue;
    const a = cameraPoint(out[i - 1].to);
    const b = cameraPoint(out[i].from);
    out[i] = { ...out[i], lift: flightLift(a, b, scene) };
  }
  return out;
}

// The spec between from and to at t (0..1): orbits blend their numbers,
// placed cameras their points.
export function specAt(from, to, t) {
  if (from.pos && to.pos) return { pos: lerp(from.pos, to.pos, t), target: lerp(from.target, to.target, t) };
  if (!from.pos && !to.pos) {
    return { target: lerp(from.target, to.target, t), yaw: from.yaw + (to.yaw - from.yaw) * t, pitch: from.pitch + (to.pitch - from.pitch) * t, dist: from.dist + (to.dist - from.dist) * t };
  }
  return { pos: lerp(cameraPoint(from), cameraPoint(to), t), target: lerp(from.target, to.target, t) };
}

// Where vegetation and ground cover give way during the tour: corridors 6 m
// wide along the sight lines wherever they run under 26 m above the ground,
// circles of 14 m round cameras under 32 m, and the tour area (a circle).
export function tourClearings(shots, ground, area = null) {
  const corridors = [];
  const circles = [];
  const look = (pos, target) => {
    const hp = pos.y - ground(pos.x, pos.z);
    if (hp < 32) circles.push({ x: pos.x, z: pos.z, r: 14 });
    const ht = target.y - ground(target.x, target.z);
    if (hp >= 26 && ht >= 26) return;
    // The stretch of the sight line below 26 m.
    const t = hp < 26 ? 0 : (hp - 26) / Math.max(1e-6, hp - ht);
    const a = lerp(pos, target, Math.min(1, t));
    corridors.push({ ax: a.x, az: a.z, bx: target.x, bz: target.z, half: 3 });
  };
  let prev = null;
  for (const s of shots) {
    const start = cameraPoint(s.from);
    if (prev && !s.cut) {
      for (let i = 1; i < 6; i++) {
        const p = arcPoint(prev.pos, start, s.lift ?? defaultLift(prev.pos, start), i / 6);
        look(p, lerp(prev.target, s.from.target, i / 6));
      }
    }
    for (let i = 0; i <= 6; i++) {
      const spec = specAt(s.from, s.to, i / 6);
      look(cameraPoint(spec), spec.target);
    }
    prev = { pos: cameraPoint(s.to), target: s.to.target };
  }
  if (area) circles.push(area);
  return { corridors, circles };
}

// A test (x, z) → true inside any clearing.
export function clearingTest({ corridors, circles }) {
  return (x, z) => {
    for (const c of circles) if ((x - c.x) ** 2 + (z - c.z) ** 2 <= c.r * c.r) return true;
    for (const s of corridors) {
      const dx = s.bx - s.ax;
      const dz = s.bz - s.az;
      const L = dx * dx + dz * dz;
      const t = L > 0 ? Math.max(0, Math.min(1, ((x - s.ax) * dx + (z - s.az) * dz) / L)) : 0;
      if ((x - s.ax - t * dx) ** 2 + (z - s.az - t * dz) ** 2 <= s.half * s.half) return true;
    }
    return false;
  };
}
