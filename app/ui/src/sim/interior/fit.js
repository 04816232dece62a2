// The fit check of a furnished floor. Fills keep their own frame: x along
// the depth (+x is the front, where the door is), y across the width. The
// floor plans (models/interior.js) have x across and y along the depth; this
// file is the one place that turns one into the other (frameOf).
//
// Rotation of an item: the wall its back is toward. 0: +y, 180: -y, 90: -x,
// 270: +x. Its width runs along that wall, its depth out from it.
import { ceilingAt, clampToFloor } from '../models/interior.js';
import { product as libraryProduct, productName, notForText, needOf } from './products.js';

const TOL = 0.002;
const WALL_SNAP = 0.08;
const DOOR_DEPTH = 0.3;
const fin = Number.isFinite;

const frames = new WeakMap();

// The plan in the fill's frame.
export function frameOf(plan) {
  if (frames.has(plan)) return frames.get(plan);
  const f = plan.floor;
  const faceOf = { '+Y': '+x', '-Y': '-x', '+X': '+y', '-X': '-y' };
  const frame = {
    plan,
    floor: { x0: f.y0, x1: f.y1, y0: f.x0, y1: f.x1, z: f.z ?? 0 },
    round: plan.round ?? 0,
    cx: (f.y0 + f.y1) / 2,
    cy: (f.x0 + f.x1) / 2,
    kind: plan.kind ?? 'hard',
    use: plan.use ?? 'home',
    doors: (plan.openings ?? []).filter((o) => !(o.z > 0.3)).map((o) => ({ face: faceOf[o.face] ?? '+x', at: o.u ?? 0, w: o.w ?? 0.9 })),
    windows: (plan.openings ?? []).filter((o) => o.z > 0.3).map((o) => ({ face: faceOf[o.face] ?? '+x', at: o.u ?? 0, w: o.w ?? 0.6 })),
    posts: (plan.posts ?? []).map((p) => ({ x: p.y, y: p.x, r: p.r ?? 0.08, name: p.name ?? 'Post' })),
    keepClear: (plan.keepClear ?? []).map((k) => ({ x0: k.y0, x1: k.y1, y0: k.x0, y1: k.x1, name: k.name ?? 'Doorway' })),
    ceiling: (x, y) => ceilingAt(plan, y, x),
  };
  frames.set(plan, frame);
  return frame;
}

export const widthOf = (fr) => fr.floor.y1 - fr.floor.y0;
export const depthOf = (fr) => fr.floor.x1 - fr.floor.x0;

const normRot = (r) => (((Math.round((r ?? 0) / 90) * 90) % 360) + 360) % 360;

// The footprint of a product at x, y, rot: {x0, x1, y0, y1}.
export function boxAt(p, x, y, rot) {
  const r = normRot(rot);
  const along = r === 0 || r === 180;
  const hx = (along ? p.w : p.d) / 2, hy = (along ? p.d : p.w) / 2;
  return { x0: x - hx, x1: x + hx, y0: y - hy, y1: y + hy };
}

// Unit vector toward the product's back.
export function backOf(rot) {
  return { 0: [0, 1], 180: [0, -1], 90: [-1, 0], 270: [1, 0] }[normRot(rot)];
}

const corners = (b) => [[b.x0, b.y0], [b.x1, b.y0], [b.x0, b.y1], [b.x1, b.y1]];
const overlapArea = (a, b) => Math.max(0, Math.min(a.x1, b.x1) - Math.max(a.x0, b.x0)) * Math.max(0, Math.min(a.y1, b.y1) - Math.max(a.y0, b.y0));
const inside = (inner, outer) => inner.x0 >= outer.x0 - TOL && inner.x1 <= outer.x1 + TOL && inner.y0 >= outer.y0 - TOL && inner.y1 <= outer.y1 + TOL;

export function onFloor(fr, b) {
  const f = fr.floor;
  if (!inside(b, f)) return false;
  if (!fr.round) return true;
  return corners(b).every(([x, y]) => Math.hypot(x - fr.cx, y - fr.cy) <= fr.round + TOL);
}

export function lowestAt(fr, b) {
  return Math.min(...corners(b).map(([x, y]) => fr.ceiling(x, y)));
}

// Gap between the product's back and the wall behind it (Infinity when the
// back faces open floor further than the snap distance plus its clearance).
export function gapBehind(fr, p, it) {
  const b = boxAt(p, it.x, it.y, it.rot);
  const [bx, by] = backOf(it.rot);
  if (fr.round) {
    // Measured at the back corners, which meet the curved wall first.
    const bx0 = bx > 0 ? b.x1 : bx < 0 ? b.x0 : null, by0 = by > 0 ? b.y1 : by < 0 ? b.y0 : null;
    const pts = bx0 !== null ? [[bx0, b.y0], [bx0, b.y1]] : [[b.x0, by0], [b.x1, by0]];
    const mid = [(pts[0][0] + pts[1][0]) / 2 - fr.cx, (pts[0][1] + pts[1][1]) / 2 - fr.cy];
    if (mid[0] * bx + mid[1] * by < 0.5 * Math.hypot(...mid)) return Infinity;
    return fr.round - Math.max(...pts.map(([x, y]) => Math.hypot(x - fr.cx, y - fr.cy)));
  }
  const f = fr.floor;
  if (bx > 0) return f.x1 - b.x1;
  if (bx < 0) return b.x0 - f.x0;
  if (by > 0) return f.y1 - b.y1;
  return b.y0 - f.y0;
}

function doorZone(fr, d) {
  const f = fr.floor, h = d.w / 2;
  switch (d.face) {
    case '+x': return { x0: f.x1 - DOOR_DEPTH, x1: f.x1, y0: d.at - h, y1: d.at + h };
    case '-x': return { x0: f.x0, x1: f.x0 + DOOR_DEPTH, y0: d.at - h, y1: d.at + h };
    case '+y': return { x0: d.at - h, x1: d.at + h, y0: f.y1 - DOOR_DEPTH, y1: f.y1 };
    default: return { x0: d.at - h, x1: d.at + h, y0: f.y0, y1: f.y0 + DOOR_DEPTH };
  }
}

function roundDoorZone(fr, d) {
  // A round shelter's door is at the front of the circle.
  const x = fr.cx + fr.round, h = d.w / 2;
  return { x0: x - DOOR_DEPTH - 0.3, x1: x, y0: fr.cy + d.at - h, y1: fr.cy + d.at + h };
}

export const usable = (it) => !!it && typeof it.pid === 'string' && [it.x, it.y].every(fin) && (it.rot === undefined || fin(it.rot));

// The host an "on" product sits on: an item of that need whose box holds it.
export function hostOf(items, i, lookup = libraryProduct) {
  const it = items[i], p = lookup(it.pid);
  if (!p?.on) return -1;
  const b = boxAt(p, it.x, it.y, it.rot);
  return items.findIndex((o, j) => {
    if (j === i || !usable(o)) return false;
    const q = lookup(o.pid);
    return q?.need === p.on && inside(b, boxAt(q, o.x, o.y, o.rot));
  });
}

// Issues of one item against the floor and the others: [{level, msg}].
export function issuesOf(plan, items, i, lookup = libraryProduct) {
  const fr = frameOf(plan);
  const it = items[i];
  if (!usable(it)) return [];
  const p = lookup(it.pid);
  if (!p) return [];
  const name = productName(p);
  const out = [];
  const fail = (msg) => out.push({ level: 'fail', msg });
  const warn = (msg) => out.push({ level: 'warn', msg });
  const why = notForText(plan, p);
  if (why) fail(why);
  const b = boxAt(p, it.x, it.y, it.rot);
  let base = 0;
  let host = -1;
  if (p.on) {
    host = hostOf(items, i, lookup);
    if (host < 0) fail(`The ${name} must sit on a ${needOf(p.on)?.label.toLowerCase() ?? p.on}.`);
    else base = lookup(items[host].pid)?.h ?? 0;
  }
  if (host < 0 && !p.on && !onFloor(fr, b)) fail(`The ${name} doesn't fit on the floor there.`);
  const ceiling = lowestAt(fr, b);
  if (fin(p.h) && base + p.h > ceiling + TOL) fail(`The ${name} is taller than the ceiling there (${Math.round(ceiling * 100)} cm).`);
  for (let j = 0; j < items.length; j++) {
    if (j === i || !usable(items[j])) continue;
    const q = lookup(items[j].pid);
    if (!q || j === host) continue;
    if (q.on && hostOf(items, j, lookup) === i) continue;
    if (!!p.on !== !!q.on) continue;
    if (overlapArea(b, boxAt(q, items[j].x, items[j].y, items[j].rot)) > 1e-4) fail(`The ${name} overlaps the ${productName(q)}.`);
  }
  if (!p.on) {
    for (const post of fr.posts) {
      const dx = Math.max(b.x0 - post.x, 0, post.x - b.x1), dy = Math.max(b.y0 - post.y, 0, post.y - b.y1);
      if (Math.hypot(dx, dy) < post.r) fail(`The ${name} stands on the ${post.name.toLowerCase()}.`);
    }
    for (const d of fr.doors) {
      if (overlapArea(b, fr.round ? roundDoorZone(fr, d) : doorZone(fr, d)) > 1e-4) fail(`The ${name} blocks the door.`);
    }
    for (const k of fr.keepClear) {
      if (overlapArea(b, k) > 1e-4) warn(`The ${name} is in the ${k.name.toLowerCase()}: keep it clear.`);
    }
    const gap = gapBehind(fr, p, it);
    const back = p.clear?.back ?? 0;
    if (p.againstWall && !(gap <= WALL_SNAP + back + TOL)) warn(`The ${name} should stand against a wall.`);
    else if (back > 0 && gap < back - TOL) warn(`The ${name} needs ${Math.round(back * 100)} cm clear behind it.`);
  }
  return out;
}

// Issues of every item: [{index, level, msg}].
export function fitCheck(plan, items, lookup = libraryProduct) {
  const out = [];
  for (let i = 0; i < items.length; i++) for (const x of issuesOf(plan, items, i, lookup)) out.push({ index: i, ...x });
  return out;
}

export const mustSitIssue = (issue) => /must sit on/.test(issue.msg);

// Needs a shelter is furnished for.
export function needsFor(plan) {
  const fr = frameOf(plan);
  if (fr.use === 'toilet') return ['toilet'];
  if (fr.use === 'bath') return ['toilet', 'hotwater'];
  const all = ['sleep', 'heat', 'kitchen', 'cold', 'cook', 'toilet', 'hotwater'];
  return fr.kind === 'canvas' ? all.filter((n) => n !== 'toilet') : all;
}

// Whether a fill covers a need (an item, a fixture or the panels).
export function covers(fill, need, lookup = libraryProduct) {
  if (need === 'solar') return !!(fill?.solar && lookup(fill.solar.pid) && fill.solar.count > 0);
  const items = (fill?.items ?? []).filter(usable).map((it) => lookup(it.pid));
  const fixtures = (fill?.fixtures ?? []).map((pid) => (typeof pid === 'string' ? lookup(pid) : null));
  return [...items, ...fixtures].some((p) => p?.need === need);
}

// The critical needs of a shelter: its own needs for a toilet or bath house,
// else every critical need (no toilet in a canvas tent).
export function criticalFor(plan, needs) {
  const fr = frameOf(plan);
  if (fr.use !== 'home') return needsFor(plan).filter((id) => needs.find((n) => n.id === id)?.critical);
  return needs.filter((n) => n.critical && !(n.id === 'toilet' && fr.kind === 'canvas')).map((n) => n.id);
}

// Moves an item onto the floor (the plan's own clamp, in its frame) and, on
// a rectangular floor, against a wall it is within snap of. Answers the item.
export function clampItem(plan, p, it, snap = 0) {
  const fr = frameOf(plan);
  const b = boxAt(p, it.x, it.y, it.rot);
  const pb = clampToFloor(plan, { x0: b.y0, x1: b.y1, y0: b.x0, y1: b.x1 });
  let x = (pb.y0 + pb.y1) / 2, y = (pb.x0 + pb.x1) / 2;
  if (snap > 0 && !fr.round) {
    const c = boxAt(p, x, y, it.rot), f = fr.floor;
    if (c.x0 - f.x0 < snap) x += f.x0 - c.x0;
    else if (f.x1 - c.x1 < snap) x += f.x1 - c.x1;
    if (c.y0 - f.y0 < snap) y += f.y0 - c.y0;
    else if (f.y1 - c.y1 < snap) y += f.y1 - c.y1;
  }
  return { ...it, x: Math.round(x * 1000) / 1000, y: Math.round(y * 1000) / 1000 };
}

// On a round floor a turned item goes back to the wall behind it.
export function pushToWall(plan, p, it) {
  const fr = frameOf(plan);
  if (!fr.round) return clampItem(plan, p, it);
  const [bx, by] = backOf(it.rot);
  const s = bx ? it.y - fr.cy : it.x - fr.cx;
  const reach = fr.round ** 2 - (Math.abs(s) + p.w / 2) ** 2;
  if (reach <= 0) return clampItem(plan, p, it);
  const t = Math.sqrt(reach) - p.d / 2 - (p.clear?.back ?? 0);
  return bx ? { ...it, x: Math.round((fr.cx + bx * t) * 1000) / 1000 } : { ...it, y: Math.round((fr.cy + by * t) * 1000) / 1000 };
}
