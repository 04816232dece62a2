// How things move on the lot: carried with a lift and a bob, dropped with a
// bounce, shoved with a hop. Each motion eases an object's position and scale
// on the core's frame loop; the design itself is already where it ends.
import { showOpen, shutIfClosed } from '../models/movable.js';
import { easeInOut } from '../core/clock.js';

// The standard bounce ease-out: four arcs.
export function bounce(t) {
  const n = 7.5625;
  const d = 2.75;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) { t -= 1.5 / d; return n * t * t + 0.75; }
  if (t < 2.5 / d) { t -= 2.25 / d; return n * t * t + 0.9375; }
  t -= 2.625 / d;
  return n * t * t + 0.984375;
}

export const dropDuration = (height) => 0.55 + Math.min(0.25, 0.15 * Math.max(0, height));
export const shoveDuration = (distance) => 0.42 + Math.min(0.3, 0.05 * distance);
export const hopHeight = (distance, t) => (0.18 + Math.min(0.5, 0.08 * distance)) * 4 * t * (1 - t);
const SWING_S = 0.45;

export class Motions {
  constructor({ onDust } = {}) {
    this.list = new Map();
    this.onDust = onDust ?? (() => {});
  }

  base(obj) {
    if (!obj.userData.baseScale) obj.userData.baseScale = obj.scale.x;
    return obj.userData.baseScale;
  }

  // Picked up where it stands: the carry starts lifting it.
  pick(obj) {
    const { x, y, z } = obj.position;
    this.carry(obj, x, y, z);
  }

  // A carried thing jumps most of the way to a docking spot at once.
  snapTo(obj, x, y, z) { this.carry(obj, x, y, z, true); }

  // Carried: eases toward the target, lifted 0.42 m with a small bob.
  carry(obj, x, y, z, snap = false) {
    const m = this.list.get(obj);
    const state = m?.mode === 'carry' ? m : { mode: 'carry', lift: 0, time: 0, scale: this.base(obj) };
    state.target = { x, y, z };
    if (snap) {
      obj.position.x += (x - obj.position.x) * 0.75;
      obj.position.z += (z - obj.position.z) * 0.75;
    }
    this.list.set(obj, state);
  }

  // Falls from its lifted height to y with a bounce and a squash.
  drop(obj, x, y, z, radius = 1) {
    const from = obj.position.y;
    this.list.set(obj, {
      mode: 'drop', target: { x, y, z }, from, time: 0, duration: dropDuration(from - y), dust: true, radius, scale: this.base(obj),
    });
  }

  // A new thing lands from 1.1 + 0.25 × footprint metres.
  land(obj, radius = 1) {
    const { x, y, z } = obj.position;
    obj.position.y = y + 1.1 + 0.25 * radius;
    this.drop(obj, x, y, z, radius);
  }

  // Hops out of the way to (x, y, z) after delay seconds.
  shove(obj, x, y, z, delay = 0, radius = 1) {
    const start = obj.position.clone();
    const distance = Math.hypot(x - start.x, z - start.z);
    this.list.set(obj, {
      mode: 'shove', start, target: { x, y, z }, time: -delay, duration: shoveDuration(distance), distance, dust: true, radius, scale: this.base(obj),
    });
  }

  // Opens a hinged part (a door, a lid) that is shut, shuts one that is open.
  swing(pivot) {
    const hinge = pivot.userData.hinge;
    const m = this.list.get(pivot);
    const open = m ? !m.open : Math.abs(pivot.rotation[hinge.axis]) < Math.abs(hinge.open) / 2;
    if (open) showOpen(pivot);
    this.list.set(pivot, { mode: 'swing', open, from: pivot.rotation[hinge.axis], to: open ? hinge.open : 0, time: 0, duration: SWING_S });
    return open;
  }

  busy(obj) { return this.list.has(obj); }

  forget(obj) {
    const m = this.list.get(obj);
    if (m) this.finish(obj, m, false);
    this.list.delete(obj);
  }

  finish(obj, m, place) {
    if (m.mode === 'swing') {
      obj.rotation[obj.userData.hinge.axis] = m.to;
      if (!m.open) shutIfClosed(obj);
      return;
    }
    obj.scale.setScalar(m.scale);
    if (place && m.mode !== 'carry') obj.position.set(m.target.x, m.target.y, m.target.z);
  }

  stopAll() {
    for (const [obj, m] of this.list) this.finish(obj, m, true);
    this.list.clear();
  }

  // Advances every motion by step seconds; answers whether anything moved.
  tick(step) {
    if (!this.list.size) return false;
    for (const [obj, m] of [...this.list]) {
      m.time += step;
      const p = obj.position;
      if (m.mode === 'swing') {
        const t = Math.min(1, m.time / m.duration);
        obj.rotation[obj.userData.hinge.axis] = m.from + (m.to - m.from) * easeInOut(t);
        if (t >= 1) { this.finish(obj, m, true); this.list.delete(obj); }
      } else if (m.mode === 'carry') {
        const k = 1 - Math.exp(-16 * step);
        p.x += (m.target.x - p.x) * k;
        p.z += (m.target.z - p.z) * k;
        m.lift += (0.42 - m.lift) * (1 - Math.exp(-12 * step));
        p.y = m.target.y + m.lift + 0.025 * Math.sin((m.time * 1000) / 260);
        obj.scale.setScalar(m.scale * (1 + 0.03 * Math.min(1, m.lift / 0.42)));
      } else if (m.mode === 'drop') {
        const t = Math.min(1, m.time / m.duration);
        const k = 1 - Math.exp(-22 * step);
        p.x += (m.target.x - p.x) * k;
        p.z += (m.target.z - p.z) * k;
        p.y = m.from + (m.target.y - m.from) * bounce(t);
        const hit = t > 0.36 && t < 0.5 ? 1 - Math.abs(t - 0.43) / 0.07 : t > 0.72 && t < 0.82 ? 0.5 * (1 - Math.abs(t - 0.77) / 0.05) : 0;
        obj.scale.set(m.scale * (1 + 0.045 * hit), m.scale * (1 - 0.09 * hit), m.scale * (1 + 0.045 * hit));
        if (m.dust && t >= 0.36) { m.dust = false; this.onDust(p.x, m.target.y, p.z, m.radius); }
        if (t >= 1) { p.set(m.target.x, m.target.y, m.target.z); obj.scale.setScalar(m.scale); this.list.delete(obj); }
      } else if (m.mode === 'shove') {
        if (m.time < 0) continue;
        const t = Math.min(1, m.time / m.duration);
        const e = easeInOut(t);
        p.x = m.start.x + (m.target.x - m.start.x) * e;
        p.z = m.start.z + (m.target.z - m.start.z) * e;
        p.y = m.start.y + (m.target.y - m.start.y) * e + hopHeight(m.distance, t);
        const squash = t > 0.86 && t < 0.98 ? 1 - Math.abs(t - 0.92) / 0.06 : 0;
        obj.scale.set(m.scale * (1 + 0.04 * squash), m.scale * (1 - 0.08 * squash), m.scale * (1 + 0.04 * squash));
        if (m.dust && t >= 0.9) { m.dust = false; this.onDust(p.x, m.target.y, p.z, m.radius); }
        if (t >= 1) { p.set(m.target.x, m.target.y, m.target.z); obj.scale.setScalar(m.scale); this.list.delete(obj); }
      }
    }
    return true;
  }
}
