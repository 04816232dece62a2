// Framing the camera on the whole homestead or the whole lot, and the eased
// glide between two views on the core's frame loop. Pure apart from the
// plain {x, y, z} objects it is handed.

export const FRAME_MS = 700;
const ALL_DIR = [0.62, 0.27, 0.72];
const LOT_DIR = [0.62, 0.7, 0.72];

export const easeOutCubic = (t) => 1 - (1 - Math.min(1, Math.max(0, t))) ** 3;

function along(target, dir, dist) {
  const len = Math.hypot(...dir);
  return { x: target.x + (dir[0] / len) * dist, y: target.y + (dir[1] / len) * dist, z: target.z + (dir[2] / len) * dist };
}

// sphere: {x, y, z, radius} around every placed model, or null on an empty
// lot. Answers {target, position}.
export function frameAllView(sphere, half) {
  const s = sphere ?? { x: 0, y: 0, z: 0, radius: Math.min(half, 14) };
  const radius = Math.max(6, s.radius);
  const target = { x: s.x, y: Math.min(1.2, s.y), z: s.z };
  return { target, position: along(target, ALL_DIR, 2.9 * radius) };
}

export function frameLotView(half) {
  const target = { x: 0, y: 0, z: 0 };
  return { target, position: along(target, LOT_DIR, 2.1 * half) };
}

// Glides the orbit target and the camera from where they are to a view.
export class CameraGlide {
  constructor() { this.run = null; }

  get busy() { return Boolean(this.run); }

  start(from, to, ms = FRAME_MS) {
    this.run = { from: { target: { ...from.target }, position: { ...from.position } }, to, time: 0, duration: ms / 1000 };
  }

  stop() { this.run = null; }

  // Advances by step seconds; answers the view to show now, or null when idle.
  tick(step) {
    const r = this.run;
    if (!r) return null;
    r.time += step;
    const k = easeOutCubic(r.time / r.duration);
    const mix = (a, b) => ({ x: a.x + (b.x - a.x) * k, y: a.y + (b.y - a.y) * k, z: a.z + (b.z - a.z) * k });
    const view = { target: mix(r.from.target, r.to.target), position: mix(r.from.position, r.to.position) };
    if (r.time >= r.duration) this.run = null;
    return view;
  }
}
