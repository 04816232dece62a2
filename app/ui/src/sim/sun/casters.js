// The lot's shade casters from what the world knows: tree crowns from the
// scan, the photo and the landscape, the neighbours' buildings as prisms, and
// the measured roof faces an array could lie on. Pure.
import { prism } from './shade.js';
import { EVERGREEN_KINDS } from './kinds.js';
import { buildingKey, fromRotated } from '../lot/outline.js';

const RAD = Math.PI / 180;

// A scanned tree's crown: from its base + height × crown-base share (0.1 to
// 0.8, 0.35 unknown) to its top; evergreen by the kind it was given.
export function scanCrown(t, ground, kind) {
  const cb = Number.isFinite(t.cb) ? Math.min(0.8, Math.max(0.1, t.cb)) : 0.35;
  return { id: t.id, x: t.x, z: t.z, r: t.r, y0: ground + t.h * cb, y1: ground + t.h, ever: EVERGREEN_KINDS.has(kind) };
}

// A photo plant's crown (height from its crown when not measured).
export function plantCrown(p, ground) {
  const h = Number.isFinite(p.h) && p.h > 0 ? p.h : Math.max(3, p.r * 2.2);
  return { id: null, x: p.x, z: p.z, r: p.r, y0: ground + h * 0.35, y1: ground + h, ever: p.conifer === true };
}

// A neighbour's building as a prism: its measured roof height, else wall +
// 0.3 for a flat roof, else wall + 0.13 × √area.
export function buildingPrism(b, ground, roofTop = null) {
  const wall = Number.isFinite(b.wall) ? b.wall : 5;
  const top = Number.isFinite(roofTop) ? roofTop : b.roof === 'flat' ? wall + 0.3 : wall + 0.13 * Math.sqrt(Math.max(0, b.area ?? 0));
  return prism(b.ring, ground + top, { key: buildingKey(b.ring) });
}

// The highest point of a roof model (its segments' ends).
export function roofTop(model) {
  let top = -Infinity;
  for (const part of model?.parts ?? []) for (const s of part.segs ?? []) top = Math.max(top, s.h0, s.h1);
  return Number.isFinite(top) ? top : null;
}

// Measured roof faces: segments at least 1.5 m long with a pitch of at
// least 0.12, not porches; hip faces count 0.75 of their area.
// [{x, y, z, tilt, az, area, roof}] with y the face's middle height.
export function roofFaces(roof, heightAt) {
  const out = [];
  for (const part of roof.parts ?? []) {
    const alongU = part.along === 'u';
    const across = alongU ? part.W : part.L;
    for (const s of part.segs ?? []) {
      const len = s.t1 - s.t0;
      if (s.porch || len < 1.5) continue;
      const pitch = Math.abs(s.h1 - s.h0) / len;
      if (pitch < 0.12) continue;
      const t = (s.t0 + s.t1) / 2;
      const [u, v] = alongU ? [t, part.cv] : [part.cu, t];
      const [x, z] = fromRotated(roof.th, u, v);
      const [o0, o1] = [fromRotated(roof.th, 0, 0), fromRotated(roof.th, alongU ? 1 : 0, alongU ? 0 : 1)];
      // The face looks down its slope.
      const down = s.h1 > s.h0 ? -1 : 1;
      const dx = (o1[0] - o0[0]) * down;
      const dz = (o1[1] - o0[1]) * down;
      const az = ((Math.atan2(-dx, dz) / RAD) % 360 + 360) % 360;
      const tilt = Math.atan(pitch) / RAD;
      const area = ((len * across) / Math.cos(tilt * RAD)) * (part.hip ? 0.75 : 1);
      out.push({ x, z, y: heightAt(x, z) + (s.h0 + s.h1) / 2, tilt: Math.round(tilt), az: Math.round(az), area: Math.round(area), roof: roof.key });
    }
  }
  return out;
}
