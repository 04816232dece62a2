// Levelled pads under the placed things and the height each thing rests at on
// the real ground. Pure.
//
// A thing here: {uid, x, z, rot (degrees), mount?, found?, category, person,
// box: {minX, maxX, minZ, maxZ}} with box the footprint in the model's own
// frame, scaled.
import { outOfRect } from './ground.js';
import { CLEARANCE } from './foundations.js';

export const PAD_MARGIN = 0.15;

// The footprint's centre, half sizes and yaw in the lot.
export function footprintFrame(t) {
  const yaw = ((t.rot ?? 0) * Math.PI) / 180;
  const b = t.box;
  const c = outOfRect((b.minX + b.maxX) / 2, (b.minZ + b.maxZ) / 2, t.x, t.z, yaw);
  return { cx: c.x, cz: c.z, hw: (b.maxX - b.minX) / 2, hd: (b.maxZ - b.minZ) / 2, yaw };
}

export const onFoundation = (t) => Boolean(t.found) && t.found !== 'grade';
export const isPadded = (t) => t.category !== 'Landscape' && !t.person && !t.mount && !onFoundation(t);

// The pads of the things that stand on one.
export function padsFor(things, terrain) {
  if (!terrain) return [];
  const out = [];
  for (const t of things) {
    if (!isPadded(t) || !t.box) continue;
    const f = footprintFrame(t);
    const hw = f.hw + PAD_MARGIN;
    const hd = f.hd + PAD_MARGIN;
    const y = terrain.restY(f.cx, f.cz, hw, hd, f.yaw);
    const skirt = 0.8 + Math.min(3, 4 * Math.abs(terrain.natural(f.cx, f.cz) - y) + 20 * terrain.slope(f.cx, f.cz));
    out.push({ uid: t.uid, x: f.cx, z: f.cz, hw, hd, rot: f.yaw, y, skirt });
  }
  return out;
}

// Highest and lowest natural ground under a footprint (sampled on a grid of
// about a metre).
export function groundUnder(terrain, f) {
  const nu = Math.max(2, Math.ceil(2 * f.hw));
  const nv = Math.max(2, Math.ceil(2 * f.hd));
  let lo = Infinity;
  let hi = -Infinity;
  for (let i = 0; i <= nu; i++) {
    for (let j = 0; j <= nv; j++) {
      const p = outOfRect(-f.hw + (2 * f.hw * i) / nu, -f.hd + (2 * f.hd * j) / nv, f.cx, f.cz, f.yaw);
      const y = terrain.natural(p.x, p.z);
      lo = Math.min(lo, y);
      hi = Math.max(hi, y);
    }
  }
  return { gMin: lo, gMax: hi };
}

// The height a thing rests at: mounted on its host; on a foundation at the
// highest ground under it plus the kind's clearance; padded on its pad;
// otherwise on the natural ground. Without terrain everything stands at 0.
export function restingY(t, terrain, mountY = null) {
  if (t.mount) return mountY ?? t.mount.y ?? 0;
  if (!terrain) return 0;
  if (!t.box) return terrain.heightAt(t.x, t.z);
  const f = footprintFrame(t);
  if (onFoundation(t)) return groundUnder(terrain, f).gMax + (CLEARANCE[t.found] ?? 0);
  if (isPadded(t)) return terrain.restY(f.cx, f.cz, f.hw + PAD_MARGIN, f.hd + PAD_MARGIN, f.yaw);
  return terrain.natural(t.x, t.z);
}

// Pads that differ between two lists (by uid and shape), for re-shaping the
// ground only near them.
export function changedPads(before = [], after = []) {
  const key = (p) => [p.x, p.z, p.hw, p.hd, p.rot, p.y, p.skirt].map((v) => v.toFixed(3)).join(',');
  const was = new Map(before.map((p) => [p.uid, key(p)]));
  const now = new Map(after.map((p) => [p.uid, key(p)]));
  const out = [];
  for (const p of after) if (was.get(p.uid) !== now.get(p.uid)) out.push(p);
  for (const p of before) if (now.get(p.uid) !== was.get(p.uid)) out.push(p);
  return out;
}
