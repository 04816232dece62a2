// The interior library's pure parts: the needs a home is furnished for, the
// built-in floor plans of the shelters and the fit rules (ceiling height,
// inside the floor, clamping, scaling a plan by a stretch). No DOM, no three.
//
// Plan coordinates: x across the width, y along the depth (+Y is the front,
// where the door is), z up from the ground; metres.

export const NEEDS = Object.freeze([
  { id: 'sleep', label: 'Bed', critical: true, placed: true },
  { id: 'cold', label: 'Fridge', critical: true, placed: true },
  { id: 'kitchen', label: 'Counter', critical: true, placed: true },
  { id: 'cook', label: 'Cooktop', critical: true, placed: true },
  { id: 'heat', label: 'Heat', critical: true, placed: true },
  { id: 'toilet', label: 'Toilet', critical: true, placed: true },
  { id: 'hotwater', label: 'Hot water', critical: false, placed: true },
  { id: 'water', label: 'Water pump', critical: true, placed: false },
  { id: 'light', label: 'Lighting', critical: true, placed: false },
  { id: 'battery', label: 'Battery', critical: true, placed: true },
  { id: 'inverter', label: 'Inverter', critical: false, placed: true },
  { id: 'charger', label: 'Solar charge controller', critical: true, placed: false },
  { id: 'solar', label: 'Solar panels', critical: true, placed: false },
  { id: 'cool', label: 'Cooling', critical: false, placed: true },
  { id: 'co', label: 'CO alarm', critical: false, placed: false },
  { id: 'stovekit', label: 'Stove jack + floor mat', critical: false, placed: false },
]);

// [id, width, depth, floor z, wall, ridge, profile, kind, door width, round]
// sized to the procedural models of the same builders.
const ROWS = [
  ['cabin', 3.5, 4.4, 0.3, 2.5, 3.8, 'gable', 'hard', 0.9],
  ['vtcottage', 4.7, 5.9, 0.3, 2.6, 4.6, 'gable', 'hard', 0.9],
  ['modular', 8.3, 13.8, 0.6, 2.7, 4.2, 'gable', 'hard', 0.9],
  ['aframe', 5.0, 7.8, 0.4, 1.0, 6.3, 'gable', 'hard', 0.9],
  ['containerCabin', 2.3, 11.9, 0.3, 2.4, 2.4, 'flat', 'hard', 0.9],
  ['hobbit', 5.6, 5.6, 0.0, 2.0, 2.6, 'dome', 'hard', 1.2, 2.8],
  ['treehouse', 2.8, 2.8, 3.15, 2.1, 3.1, 'gable', 'hard', 0.9],
  ['shed', 2.9, 3.5, 0.15, 2.1, 3.0, 'gable', 'hard', 1.5],
  ['bathhouse', 2.3, 2.9, 0.15, 2.2, 3.0, 'flat', 'hard', 0.9],
  ['outhouse', 1.2, 1.2, 0.1, 2.1, 2.1, 'flat', 'hard', 0.7],
  ['canvasouthouse', 1.1, 1.1, 0.0, 2.0, 2.4, 'flat', 'canvas', 0.7],
  ['barnhouse', 8.8, 11.8, 0.4, 3.0, 6.2, 'gable', 'hard', 1.8],
  ['barndo', 11.8, 14.8, 0.3, 4.2, 5.7, 'gable', 'hard', 3],
  ['farmhouse1', 7.8, 9.8, 0.6, 2.6, 2.6, 'flat', 'hard', 0.9],
  ['farmhouse2', 7.8, 9.8, 0.5, 3.0, 5.4, 'gable', 'hard', 0.9],
  ['turfhouse', 4.8, 7.8, 0.0, 1.6, 3.6, 'gable', 'hard', 0.9],
  ['rvtrailer', 2.3, 7.2, 0.55, 2.0, 2.0, 'arch', 'vehicle', 0.7],
  ['van', 1.7, 3.2, 0.6, 1.5, 1.7, 'arch', 'vehicle', 1.2],
  ['skoolie', 2.2, 8.5, 0.9, 1.8, 2.0, 'arch', 'vehicle', 0.8],
  ['walltent', 3.6, 4.2, 0.15, 1.5, 2.6, 'gable', 'canvas', 1.2],
  // Homes whose model file does not ship: plans sized to their procedural models.
  ['tinyhouse', 2.4, 7.7, 0.65, 2.8, 3.7, 'gable', 'hard', 0.8],
  ['tinyshell', 2.35, 7.1, 0.65, 2.7, 3.55, 'gable', 'hard', 0.8],
  ['yurt', 5.9, 5.9, 0.3, 1.9, 3.5, 'cone', 'yurt', 0.9, 2.95],
  ['belltent', 4.8, 4.8, 0.0, 0.6, 3.0, 'cone', 'canvas', 1.0, 2.4],
  ['roundhouse', 6.8, 6.8, 0.0, 2.2, 5.0, 'cone', 'hard', 0.9, 3.4],
];

// What a shelter is for: toilet houses and bath houses are furnished only for
// that; a yurt's stove pipe leaves through the wall.
const USE = { outhouse: 'toilet', canvasouthouse: 'toilet', bathhouse: 'bath' };
const FLUE = { yurt: 'wall' };

export const FLOOR_PLANS = Object.freeze(Object.fromEntries(ROWS.map(([id, w, d, z, wall, ridge, profile, kind, doorW, round]) => [id, Object.freeze({
  floor: { x0: -w / 2, x1: w / 2, y0: -d / 2, y1: d / 2, z },
  ceiling_at_wall: wall,
  ceiling_at_ridge: ridge,
  profile,
  ...(round ? { round } : {}),
  openings: [{ face: '+Y', u: 0, w: doorW, h: Math.min(2, wall + 0.4), z: 0 }],
  posts: [],
  keepClear: [{ x0: -doorW / 2 - 0.1, x1: doorW / 2 + 0.1, y0: d / 2 - 0.9, y1: d / 2 }],
  kind,
  use: USE[id] ?? 'home',
  flue: FLUE[id] ?? 'roof',
})])));

const clamp01 = (v) => Math.max(0, Math.min(1, v));

// Ceiling height above the floor at (x, y).
export function ceilingAt(plan, x, y) {
  const { floor, ceiling_at_wall: wall, ceiling_at_ridge: ridge } = plan;
  const cx = (floor.x0 + floor.x1) / 2, cy = (floor.y0 + floor.y1) / 2;
  switch (plan.profile) {
    case 'gable': {
      const half = (floor.x1 - floor.x0) / 2;
      return ridge - (ridge - wall) * clamp01(Math.abs(x - cx) / half);
    }
    case 'arch': {
      const half = (floor.x1 - floor.x0) / 2;
      const c = clamp01(Math.abs(x - cx) / half);
      return wall + (ridge - wall) * Math.sqrt(1 - c * c);
    }
    case 'cone':
    case 'dome': {
      const r = plan.round ?? Math.min(floor.x1 - floor.x0, floor.y1 - floor.y0) / 2;
      const c = clamp01(Math.hypot(x - cx, y - cy) / r);
      return plan.profile === 'cone' ? ridge - (ridge - wall) * c : wall + (ridge - wall) * Math.sqrt(1 - c * c);
    }
    default:
      return wall;
  }
}

const corners = (b) => [[b.x0, b.y0], [b.x1, b.y0], [b.x0, b.y1], [b.x1, b.y1]];

// The lowest ceiling over a product's box {x0, x1, y0, y1}: the lowest of its
// four corners.
export function lowestCeiling(plan, box) {
  return Math.min(...corners(box).map(([x, y]) => ceilingAt(plan, x, y)));
}

const TOL = 0.002;

function insideRound(plan, box) {
  if (!plan.round) return true;
  const cx = (plan.floor.x0 + plan.floor.x1) / 2, cy = (plan.floor.y0 + plan.floor.y1) / 2;
  return corners(box).every(([x, y]) => Math.hypot(x - cx, y - cy) <= plan.round + TOL);
}

// Whether a product's box lies on the floor.
export function fitsFloor(plan, box) {
  const f = plan.floor;
  return box.x0 >= f.x0 - TOL && box.x1 <= f.x1 + TOL && box.y0 >= f.y0 - TOL && box.y1 <= f.y1 + TOL && insideRound(plan, box);
}

// Moves a box inside the floor bounds and, on a round floor, toward the
// centre until its corners are inside (at most 40 steps).
export function clampToFloor(plan, box) {
  const f = plan.floor;
  const w = box.x1 - box.x0, d = box.y1 - box.y0;
  let x0 = Math.min(Math.max(box.x0, f.x0), f.x1 - w);
  let y0 = Math.min(Math.max(box.y0, f.y0), f.y1 - d);
  let out = { x0, x1: x0 + w, y0, y1: y0 + d };
  if (plan.round) {
    const cx = (f.x0 + f.x1) / 2, cy = (f.y0 + f.y1) / 2;
    for (let i = 0; i < 40 && !insideRound(plan, out); i++) {
      const mx = (out.x0 + out.x1) / 2, my = (out.y0 + out.y1) / 2;
      x0 = out.x0 + (cx - mx) * 0.1;
      y0 = out.y0 + (cy - my) * 0.1;
      out = { x0, x1: x0 + w, y0, y1: y0 + d };
    }
  }
  return out;
}

const scaleBox = (b, sx, sy) => ({ ...b, x0: b.x0 * sx, x1: b.x1 * sx, y0: b.y0 * sy, y1: b.y1 * sy });

// A plan scaled by a stretch (sx across, sy along, sz up): floor, ceilings,
// openings (along their face), round radius (the smaller factor), posts and
// keep-clear areas.
export function scalePlan(plan, sx = 1, sy = 1, sz = 1) {
  if (!plan) return null;
  return {
    ...plan,
    floor: { ...scaleBox(plan.floor, sx, sy), z: plan.floor.z * sz },
    ceiling_at_wall: plan.ceiling_at_wall * sz,
    ceiling_at_ridge: plan.ceiling_at_ridge * sz,
    ...(plan.round ? { round: plan.round * Math.min(sx, sy) } : {}),
    openings: (plan.openings ?? []).map((o) => {
      const f = o.face === '-Y' || o.face === '+Y' ? sx : sy;
      return { ...o, u: o.u * f, w: o.w * f, h: o.h * sz, z: o.z * sz };
    }),
    posts: (plan.posts ?? []).map((p) => ({ ...p, x: p.x * sx, y: p.y * sy })),
    keepClear: (plan.keepClear ?? []).map((k) => scaleBox(k, sx, sy)),
  };
}
