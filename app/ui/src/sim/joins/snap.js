// Where a thing dragged near a partner would join it: a panel laid on a roof,
// a tank under an eave or beside its twin, a small propane tank by a gas user,
// a first-flush diverter by a tank. Also the roof's pose under a point. Pure.
import { rolesOf } from './roles.js';
import { toWorld, toLocal, dirToWorld } from './frame.js';

const DEG = 180 / Math.PI;
const roles = (t) => rolesOf(t.item);

const alongAcross = (ridge, lx, lz) => (ridge.axis === 'x' ? [lx, lz] : [lz, lx]);
const fromAlongAcross = (ridge, along, across) => (ridge.axis === 'x' ? [along, across] : [across, along]);

function eaveOnSide(shape, side) {
  return (shape.eaves ?? []).find((e) => e.axis === shape.ridge.axis && Math.sign(e.off - shape.ridge.c) === side) ?? null;
}

// The roof's height (own frame, above the thing's base) at an across position.
function heightAcross(shape, u) {
  const r = shape.ridge;
  if (u < r.lo - 1e-9 || u > r.hi + 1e-9) return null;
  if (Array.isArray(r.prof) && r.prof.length > 1) {
    const n = r.prof.length;
    const step = (r.hi - r.lo) / n;
    const f = Math.min(n - 1, Math.max(0, (u - r.lo) / step - 0.5));
    const i = Math.floor(f);
    const j = Math.min(n - 1, i + 1);
    return r.prof[i] + (r.prof[j] - r.prof[i]) * (f - i);
  }
  const side = u >= r.c ? 1 : -1;
  const eave = eaveOnSide(shape, side);
  if (!eave || Math.abs(eave.off - r.c) < 1e-9) return r.y;
  return r.y + ((eave.y - r.y) * (u - r.c)) / (eave.off - r.c);
}

// The least-squares slope of the heights every 0.05 m within 0.55 m either side.
function slopeAt(shape, u) {
  const pts = [];
  for (let k = -11; k <= 11; k++) {
    const v = u + k * 0.05;
    const h = heightAcross(shape, v);
    if (h !== null) pts.push([v, h]);
  }
  if (pts.length < 2) return 0;
  const mv = pts.reduce((s, p) => s + p[0], 0) / pts.length;
  const mh = pts.reduce((s, p) => s + p[1], 0) / pts.length;
  let num = 0, den = 0;
  for (const [v, h] of pts) { num += (v - mv) * (h - mh); den += (v - mv) ** 2; }
  return den ? num / den : 0;
}

// {y (on the lot's height scale), tilt (degrees), dir ([dx, dz] downslope),
// side (-1 or 1), eave (or null)} of the roof under (x, z), or null.
export function roofPose(placed, shape, x, z) {
  const r = shape?.ridge;
  if (!r) return null;
  const [along, u] = alongAcross(r, ...toLocal(placed, x, z));
  if (along < r.a0 || along > r.a1) return null;
  const h = heightAcross(shape, u);
  if (h === null) return null;
  const side = u >= r.c ? 1 : -1;
  const tilt = Math.atan(Math.abs(slopeAt(shape, u))) * DEG;
  const dir = dirToWorld(placed, ...fromAlongAcross(r, 0, side));
  return { y: h + (placed.y ?? 0), tilt, dir, side, eave: eaveOnSide(shape, side) };
}

const FACE = { '+x': [1, 0], '-x': [-1, 0], '+z': [0, 1], '-z': [0, -1] };

// The turn (whole degrees, 0-359) that points a local face along a lot direction.
export function facing(face, [dx, dz]) {
  const [fx, fz] = FACE[face] ?? FACE['+x'];
  const deg = (Math.atan2(-dz, dx) - Math.atan2(-fz, fx)) * DEG;
  return ((Math.round(deg) % 360) + 360) % 360;
}

function panelOnRoof(roof, shape, x, z, panel) {
  const r = shape.ridge;
  const pose = roofPose(roof, shape, x, z);
  if (!pose) return null;
  const hd = panel.d / 2, hw = panel.w / 2;
  const side = pose.side;
  const edge = pose.eave ? pose.eave.off : side > 0 ? r.hi : r.lo;
  const run = Math.abs(edge - r.c);
  if (run < 2 * hd + 0.22 || r.a1 - r.a0 < 2 * hw + 0.2) return null;
  const near = hd + 0.12, far = run - hd - 0.1;
  const lo = r.a0 + hw + 0.1, hi = r.a1 - hw - 0.1;
  const usable = (along, u) => {
    const hs = [];
    for (let k = -4; k <= 4; k++) {
      const h = heightAcross(shape, u + (k / 4) * hd);
      if (h === null) return false;
      hs.push(h);
    }
    const a = hs[0], b = hs[8];
    if (hs.some((h, k) => Math.abs(h - (a + ((b - a) * k) / 8)) > 0.05)) return false;
    const lineTilt = Math.atan(Math.abs(b - a) / (2 * hd)) * DEG;
    const centreTilt = Math.atan(Math.abs(slopeAt(shape, u))) * DEG;
    return Math.abs(lineTilt - centreTilt) <= 8 && along >= lo - 1e-9 && along <= hi + 1e-9;
  };
  const [pAlong, pU] = alongAcross(r, ...toLocal(roof, x, z));
  const dist0 = Math.abs(pU - r.c);
  const tries = [];
  if (dist0 >= near && dist0 <= far && pAlong >= lo && pAlong <= hi) tries.push([pAlong, pU, 0]);
  for (let d = near; d <= far + 1e-9; d += 0.1) {
    for (let a = lo; a <= hi + 1e-9; a += 0.1) {
      const u = r.c + side * d;
      tries.push([a, u, Math.hypot(a - pAlong, u - pU)]);
    }
  }
  tries.sort((p, q) => p[2] - q[2]);
  for (const [along, u] of tries) {
    if (!usable(along, u)) continue;
    const [wx, wz] = toWorld(roof, ...fromAlongAcross(r, along, u));
    const at = roofPose(roof, shape, wx, wz);
    const tilt = Math.round(at.tilt);
    return {
      x: wx, z: wz, rot: facing(panel.face, at.dir), to: roof.uid, label: `On the roof: tilted ${tilt}°`,
      mount: { on: roof.uid, y: at.y + 0.02, tilt: at.tilt },
    };
  }
  return null;
}

const TANK_WORD = { barrel: 'barrel', ibc: 'tote' };

// Spots 'gap' metres out from each side of a thing's footprint in its own
// frame, for a mover of half extents (hx, hz) kept square to it.
function besideSides(host, shape, hx, hz, gap, sides = ['+x', '-x', '+z', '-z']) {
  const cx = (shape.minX + shape.maxX) / 2, cz = (shape.minZ + shape.maxZ) / 2;
  const at = {
    '+x': [shape.maxX + gap + hx, cz], '-x': [shape.minX - gap - hx, cz],
    '+z': [cx, shape.maxZ + gap + hz], '-z': [cx, shape.minZ - gap - hz],
  };
  return sides.map((s) => toWorld(host, ...at[s]));
}

// A snap proposal {x, z, rot, to, label, mount?} or null. roofPanel: {w, d,
// face} of a panel that may lie on a roof.
// How far from the pointer a snap spot may be, metres.
export const SNAP_REACH = 2.6;

export function snapSpot(moving, others, shapeOf, x, z, radius = SNAP_REACH, roofPanel = null) {
  const mine = roles(moving);
  if (roofPanel) {
    for (const o of others) {
      if (o.uid === moving.uid) continue;
      const shape = shapeOf(o);
      if (!shape?.ridge || !roles(o).roof) continue;
      const hit = panelOnRoof(o, shape, x, z, roofPanel);
      if (hit) return hit;
    }
  }
  const own = shapeOf(moving);
  const hx = (own.maxX - own.minX) / 2, hz = (own.maxZ - own.minZ) / 2;
  let best = null;
  const offer = (sx, sz, rot, to, label) => {
    const d = Math.hypot(sx - x, sz - z);
    if (d <= radius && (!best || d < best.d)) best = { d, spot: { x: sx, z: sz, rot, to, label } };
  };
  const b = moving.item?.builder;
  for (const o of others) {
    if (o.uid === moving.uid) continue;
    const r = roles(o);
    const shape = shapeOf(o);
    if (mine.tank && r.roof) {
      for (const eave of shape.eaves ?? []) {
        const along = eave.axis === 'x' ? toLocal(o, x, z)[0] : toLocal(o, x, z)[1];
        const a = Math.min(eave.a1, Math.max(eave.a0, along));
        const out = own.maxZ + 0.12;
        const local = eave.axis === 'x' ? [a, eave.off + eave.side * out] : [eave.off + eave.side * out, a];
        const [sx, sz] = toWorld(o, ...local);
        const inward = dirToWorld(o, ...(eave.axis === 'x' ? [0, -eave.side] : [-eave.side, 0]));
        const rot = ((Math.round(Math.atan2(inward[0], inward[1]) * DEG) % 360) + 360) % 360;
        offer(sx, sz, rot, o.uid, b === 'barrel' ? 'Joins the gutter: downspout, leaf eater, barrel diverter'
          : 'Joins the gutter: downspout, leaf eater, first flush');
      }
    }
    if (b === 'propane20' && r.gasUse) {
      for (const [sx, sz] of besideSides(o, shape, hx, hz, 0.25)) offer(sx, sz, o.rot ?? 0, o.uid, 'Joins with a propane hose');
    }
    if (mine.tank && r.tank && o.item.builder === b) {
      const long = shape.maxX - shape.minX >= shape.maxZ - shape.minZ ? ['+z', '-z'] : ['+x', '-x'];
      const word = TANK_WORD[b] ?? 'tank';
      for (const [sx, sz] of besideSides(o, shape, hx, hz, 0.12, long)) {
        offer(sx, sz, o.rot ?? 0, o.uid, `Links to the ${word} beside it: valve to valve, they fill together`);
      }
    }
    if (mine.flush && r.tank) {
      for (const [sx, sz] of besideSides(o, shape, hx, hz, 0.15)) offer(sx, sz, o.rot ?? 0, o.uid, 'Joins the tank: the gutter runs through it');
    }
  }
  return best ? best.spot : null;
}
