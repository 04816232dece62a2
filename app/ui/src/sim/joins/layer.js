// The joins drawn on the lot: gutters with downspouts and diverters, tank
// links, solar cable, cords, gas hoses and lines, water hoses, overflows and
// drains, each built up part by part when it is new, with a glowing bead
// running along it. A join's drawing is kept while its signature holds.
import * as THREE from 'three';
import { footprintOf, boundsOf } from '../edit/geometry.js';
import { FLOWS } from '../catalog/flows.js';
import { JOIN_LOOK } from '../models/model.js';
import { groundRoute, groundRouteHolds, groundFootprints, densify, attachPoint, tilesOf, newTrace } from './route.js';
import { eavePoint, valveOffset } from './rules.js';
import { toWorld } from './frame.js';
import { withItem } from './roles.js';

export const RADIUS = Object.freeze({
  gutter: 0.04, link: 0.03, pv: 0.011, cord: 0.009, gas: 0.012, gasline: 0.02, hose: 0.014, drain: 0.03, overflow: 0.05,
});
const FLOW_OF = {
  gutter: 'water', link: 'water', hose: 'water', overflow: 'water', pv: 'electricity', cord: 'electricity',
  gas: 'gas', gasline: 'gas', drain: 'greywater',
};
export const GHOST = Object.freeze({ color: '#C8553D', opacity: 0.55 });

const COLOURS = {
  pvc: 0xeeeeea, rubber: 0x2b2b2b, hose: 0x3f8f3a, corrugated: 0x1d1d1d, cord: 0xe8c21c, black: 0x161616, red: 0xb3261e,
  vinyl: 0xf1efe8, trench: 0x3a2e22, riser: 0x6f6a5e, brass: 0xb58a3a, post: 0x8a6a45, diverter: 0xdedad0, stake: 0x5a5a5a,
  junction: 0x505860,
};
const TUBE_MAT = { gutter: 'vinyl', link: 'pvc', gas: 'rubber', gasline: 'riser', hose: 'hose', overflow: 'corrugated', drain: 'pvc', cord: 'cord' };

const ease = (u) => 1 - (1 - u) ** 3;
const clamp01 = (u) => Math.max(0, Math.min(1, u));
const r2 = (v) => Math.round(v * 100) / 100;
const r1 = (v) => Math.round(v * 10) / 10;

function seededWiggle(id) {
  let h = 2166136261;
  for (const c of String(id)) h = Math.imul(h ^ c.charCodeAt(0), 16777619);
  return ((h >>> 0) % 1000) / 1000;
}

// A flat strip along a path, indexed in quads so it reveals like a tube.
function ribbon(points, width, lift) {
  const pos = [];
  const idx = [];
  for (let i = 0; i < points.length; i++) {
    const a = points[Math.max(0, i - 1)], b = points[Math.min(points.length - 1, i + 1)];
    let dx = b.x - a.x, dz = b.z - a.z;
    const len = Math.hypot(dx, dz) || 1;
    dx /= len; dz /= len;
    const p = points[i];
    pos.push(p.x - dz * width / 2, p.y + lift, p.z + dx * width / 2, p.x + dz * width / 2, p.y + lift, p.z - dx * width / 2);
    if (i) {
      const k = (i - 1) * 2;
      idx.push(k, k + 1, k + 2, k + 1, k + 3, k + 2);
    }
  }
  const g = new THREE.BufferGeometry();
  g.setAttribute('position', new THREE.Float32BufferAttribute(pos, 3));
  g.setIndex(idx);
  g.computeVertexNormals();
  return g;
}

// The K-style gutter's section: 12.8 cm wide, 10 cm deep, open on top.
function gutterSection() {
  const s = new THREE.Shape();
  s.moveTo(0, 0);
  s.lineTo(0.128, 0);
  s.lineTo(0.128, 0.1);
  s.lineTo(0.118, 0.1);
  s.lineTo(0.118, 0.012);
  s.lineTo(0.014, 0.012);
  s.lineTo(0.02, 0.05);
  s.lineTo(0.006, 0.07);
  s.lineTo(0, 0.07);
  s.lineTo(0, 0);
  return s;
}

// `JoinDrawing`: {g, steps: [{obj, axis, at, dur}], tubes: [{geo, at, dur}],
// path, end}.
class Drawing {
  constructor(join, materials, ghost) {
    this.g = new THREE.Group();
    this.g.name = `join:${join.id}`;
    this.steps = [];
    this.tubes = [];
    this.path = null;
    this.end = 0;
    this.mat = materials;
    this.ghost = ghost;
    this.clock = 0;
    this.geos = [];
    this.merged = false;
  }

  material(kind) {
    return this.mat(kind);
  }

  mesh(geo, matKey) {
    const m = new THREE.Mesh(geo, this.material(matKey));
    m.castShadow = !this.ghost;
    m.receiveShadow = !this.ghost;
    this.geos.push(geo);
    return m;
  }

  // A part that grows along one axis from its origin.
  part(geo, matKey, pos, axis, dur = 0.3, rot = null) {
    const m = this.mesh(geo, matKey);
    m.position.copy(pos);
    if (rot) m.quaternion.copy(rot);
    this.g.add(m);
    this.steps.push({ obj: m, axis, at: this.clock, dur });
    this.clock += dur * 0.6;
    this.end = Math.max(this.end, this.steps.at(-1).at + dur);
    return m;
  }

  // A tube along 3D points, revealed along its length.
  tube(points, radius, matKey, dur) {
    if (points.length < 2) return null;
    const curve = points.length === 2 ? new THREE.LineCurve3(points[0], points[1]) : new THREE.CatmullRomCurve3(points, false, 'centripetal');
    const segs = Math.min(400, Math.max(8, points.length * 3));
    const geo = new THREE.TubeGeometry(curve, segs, radius, 6, false);
    const m = this.mesh(geo, matKey);
    this.g.add(m);
    const d = dur ?? Math.min(1.2, 0.3 + curve.getLength() / 12);
    this.tubes.push({ geo, at: this.clock, dur: d });
    this.clock += d * 0.8;
    this.end = Math.max(this.end, this.tubes.at(-1).at + d);
    if (!this.path) this.path = curve;
    return m;
  }

  strip(points, width, matKey, dur) {
    const geo = ribbon(points, width, 0.015);
    const m = this.mesh(geo, matKey);
    m.castShadow = false;
    this.g.add(m);
    const d = dur ?? 0.6;
    this.tubes.push({ geo, at: this.clock, dur: d });
    this.clock += d * 0.8;
    this.end = Math.max(this.end, this.tubes.at(-1).at + d);
    return m;
  }

  // Shown as at time t of its build-up. A merged drawing stays as built.
  show(t) {
    if (this.merged) return;
    for (const s of this.steps) {
      const u = (t - s.at) / s.dur;
      s.obj.visible = u >= 0;
      s.obj.scale[s.axis] = Math.max(1e-3, ease(clamp01(u)));
    }
    for (const tb of this.tubes) {
      const count = tb.geo.index ? tb.geo.index.count : tb.geo.attributes.position.count;
      const u = clamp01((t - tb.at) / tb.dur);
      tb.geo.setDrawRange(0, u >= 1 ? count : Math.floor((count * ease(u)) / 6) * 6);
    }
  }

  // Once built up, its opaque parts are merged into one mesh for each
  // material and shadow setting: a software renderer pays for every draw, and
  // a join is many small parts. The parts stay, hidden, as what was drawn.
  merge() {
    if (this.merged || this.ghost) return;
    this.merged = true;
    const sets = new Map();
    for (const m of this.g.children) {
      if (!m.isMesh || !m.visible || m.material.transparent || !m.geometry.attributes.normal) continue;
      // a mirrored part's triangles face the other way once merged
      m.updateMatrix();
      if (m.matrix.determinant() < 0) continue;
      const key = `${m.material.uuid}|${m.castShadow}|${m.receiveShadow}`;
      if (!sets.has(key)) sets.set(key, []);
      sets.get(key).push(m);
    }
    for (const parts of sets.values()) {
      if (parts.length < 2) continue;
      const one = new THREE.Mesh(mergedGeometry(parts), parts[0].material);
      one.name = 'joinMerged';
      one.castShadow = parts[0].castShadow;
      one.receiveShadow = parts[0].receiveShadow;
      this.geos.push(one.geometry);
      for (const m of parts) m.visible = false;
      this.g.add(one);
    }
  }

  dispose() {
    for (const g of this.geos) g.dispose();
    this.g.removeFromParent();
  }
}

// One indexed geometry (places and normals) holding meshes' drawn triangles
// where the meshes place them in their parent.
function mergedGeometry(meshes) {
  // (merge brought each part's matrix up to date)
  const pieces = meshes.map((m) => {
    const g = m.geometry;
    const count = g.index ? g.index.count : g.attributes.position.count;
    const from = Math.min(count, g.drawRange.start);
    const to = Math.min(count, g.drawRange.start + g.drawRange.count);
    return { m, g, from, to };
  });
  const verts = pieces.reduce((n, p) => n + p.g.attributes.position.count, 0);
  const pos = new Float32Array(verts * 3);
  const nor = new Float32Array(verts * 3);
  const idx = new (verts > 65535 ? Uint32Array : Uint16Array)(pieces.reduce((n, p) => n + p.to - p.from, 0));
  const v = new THREE.Vector3();
  const normalMatrix = new THREE.Matrix3();
  let base = 0, k = 0;
  for (const { m, g, from, to } of pieces) {
    const P = g.attributes.position, N = g.attributes.normal;
    normalMatrix.getNormalMatrix(m.matrix);
    for (let i = 0; i < P.count; i++) {
      v.fromBufferAttribute(P, i).applyMatrix4(m.matrix).toArray(pos, (base + i) * 3);
      v.fromBufferAttribute(N, i).applyMatrix3(normalMatrix).normalize().toArray(nor, (base + i) * 3);
    }
    for (let i = from; i < to; i++) idx[k++] = base + (g.index ? g.index.getX(i) : i);
    base += P.count;
  }
  const out = new THREE.BufferGeometry();
  out.setAttribute('position', new THREE.BufferAttribute(pos, 3));
  out.setAttribute('normal', new THREE.BufferAttribute(nor, 3));
  out.setIndex(new THREE.BufferAttribute(idx, 1));
  out.computeBoundingSphere();
  return out;
}

const V = (x, y, z) => new THREE.Vector3(x, y, z);

// Draws one join (or, for solar cable, the bundle it owns) into a drawing.
function draw(join, ctx, ghost) {
  const d = new Drawing(join, ctx.material, ghost);
  const kind = join.kind;
  if (kind === 'gutter') drawGutter(d, join, ctx);
  else if (kind === 'link') drawLink(d, join, ctx);
  else if (kind === 'pv') drawSolar(d, join, ctx);
  else drawRun(d, join, ctx);
  d.show(Infinity);
  return d;
}

function thingOf(ctx, uid) {
  const e = ctx.lot.get(uid);
  if (!e?.p) return null;
  const p = withItem(e.p);
  const shape = ctx.shapeOf(p);
  return { ...e, p, shape, poly: footprintOf(p, shape), top: (e.y ?? 0) + shape.maxY };
}

function attach(ctx, t, toward, kind, end) {
  const a = attachPoint(t.poly, toward, kind, end, t.shape.maxY, t.p.item?.builder);
  return V(a.x, (t.y ?? 0) + a.h, a.z);
}

// A thing on a roof first runs to the roof's edge nearest the target, at the
// eave less 0.15 m, and down the wall.
function offRoof(ctx, t, toward) {
  const roofUid = t.mount?.on ?? t.p.mount?.on;
  const roof = roofUid ? thingOf(ctx, roofUid) : null;
  const eaves = roof?.shape.eaves ?? [];
  if (!eaves.length) return [];
  let best = null;
  for (const e of eaves) {
    const [x, z] = eavePoint(roof.p, e, toward[0], toward[1]);
    const dd = Math.hypot(x - toward[0], z - toward[1]);
    if (!best || dd < best.dd) best = { x, z, y: (roof.y ?? 0) + e.y - 0.15, dd };
  }
  return [V(best.x, best.y, best.z), V(best.x, ctx.lot.ground(best.x, best.z) + 0.05, best.z)];
}

function route(ctx, a, b, lift, skip) {
  if (!ctx.lot.all) {
    // without the lot's things: a gently wiggling line
    const w = seededWiggle(ctx.id) - 0.5;
    const n = Math.max(2, Math.ceil(a.distanceTo(b) / 0.5));
    const dx = b.x - a.x, dz = b.z - a.z;
    const len = Math.hypot(dx, dz) || 1;
    const pts = [];
    for (let i = 0; i <= n; i++) {
      const u = i / n;
      const side = Math.sin(u * Math.PI * 2) * 0.15 * w;
      const x = a.x + dx * u - (dz / len) * side, z = a.z + dz * u + (dx / len) * side;
      pts.push(i === 0 ? a.clone() : i === n ? b.clone() : V(x, ctx.lot.ground(x, z) + lift, z));
    }
    return pts;
  }
  const from = [a.x, a.y, a.z], to = [b.x, b.y, b.z];
  const cached = ctx.routed?.(from, to, lift, skip) ?? null;
  const pts = cached ? cached.pts : groundRoute(from, to, ctx.routeLot(), lift, skip);
  ctx.routes?.push({ from, to, lift, skip, pts, cached });
  return pts.map(([x, y, z]) => V(x, y, z));
}

function drawRun(d, join, ctx) {
  const from = thingOf(ctx, join.from), to = thingOf(ctx, join.to);
  if (!from || !to) return;
  const mounted = (t) => t.mounted || t.p.mount;
  const head = [];
  let a = attach(ctx, from, [to.p.x, to.p.z], join.kind, 'from');
  if (mounted(from)) {
    head.push(a, ...offRoof(ctx, from, [to.p.x, to.p.z]));
    a = head.pop();
  }
  const tail = [];
  let b = attach(ctx, to, [from.p.x, from.p.z], join.kind, 'to');
  if (mounted(to)) {
    tail.unshift(...offRoof(ctx, to, [from.p.x, from.p.z]).reverse(), b);
    b = tail.shift();
  }
  const skip = [join.from, join.to, from.p.mount?.on, to.p.mount?.on].filter(Boolean);
  const buried = Boolean(join.buried);
  const lift = buried ? -0.05 : 0.03;
  const mid = route(ctx, a, b, lift, skip);
  if (buried) {
    const width = join.kind === 'drain' ? 0.3 : 0.2;
    const riser = join.kind === 'gasline' ? 'riser' : 'pvc';
    const rise = (p) => {
      const g = ctx.lot.ground(p.x, p.z);
      const h = Math.max(0.05, p.y - g);
      d.part(new THREE.CylinderGeometry(RADIUS[join.kind] * 1.3, RADIUS[join.kind] * 1.3, h, 8).translate(0, h / 2, 0), riser, V(p.x, g, p.z), 'y', 0.25);
    };
    if (head.length) d.tube([...head, a], RADIUS[join.kind], TUBE_MAT[join.kind]);
    rise(a);
    d.strip(mid.map((p) => V(p.x, ctx.lot.ground(p.x, p.z), p.z)), width, 'trench');
    rise(b);
    if (tail.length) d.tube([b, ...tail], RADIUS[join.kind], TUBE_MAT[join.kind]);
    d.path = new THREE.CatmullRomCurve3([...head, ...mid, ...tail].map((p) => p.clone()), false, 'centripetal');
    return;
  }
  if (join.kind === 'hose') {
    d.part(new THREE.CylinderGeometry(0.022, 0.022, 0.06, 8).rotateX(Math.PI / 2), 'brass', a.clone(), 'z', 0.15);
  }
  const mat = TUBE_MAT[join.kind] ?? 'pvc';
  d.tube([...head, ...mid, ...tail], RADIUS[join.kind], mat);
}

function drawLink(d, join, ctx) {
  const a = thingOf(ctx, join.from), b = thingOf(ctx, join.to);
  if (!a || !b) return;
  const barrel = a.p.item?.builder === 'barrel';
  const out = barrel ? 0.06 : 0.16;
  const up = a.p.item?.builder === 'cistern' ? 0.34 : 0.3;
  const outlet = (t, extra) => {
    const [x, z] = toWorld(t.p, 0, valveOffset(t.p) + extra);
    return V(x, (t.y ?? 0) + up, z);
  };
  const pa = outlet(a, 0), pb = outlet(b, 0);
  const qa = outlet(a, out), qb = outlet(b, out);
  if (barrel) {
    const mid = qa.clone().lerp(qb, 0.5);
    mid.y -= Math.min(0.2, 0.1 + qa.distanceTo(qb) * 0.1);
    d.tube([pa, qa, mid, qb, pb], RADIUS.link, 'rubber');
    return;
  }
  for (const [p, q] of [[pa, qa], [pb, qb]]) {
    d.part(new THREE.SphereGeometry(0.045, 10, 8), 'brass', q.clone(), 'y', 0.15);
    d.part(new THREE.BoxGeometry(0.03, 0.08, 0.03).translate(0, 0.04, 0), 'brass', q.clone().add(V(0, 0.04, 0)), 'y', 0.15);
    d.tube([p, q], RADIUS.link, 'pvc', 0.15);
  }
  d.tube([qa, qb], RADIUS.link, 'pvc');
}

function drawGutter(d, join, ctx) {
  const roof = thingOf(ctx, join.from), tank = thingOf(ctx, join.to);
  if (!roof || !tank) return;
  const eave = roof.shape.eaves?.[join.eave];
  if (!eave) return;
  const base = roof.y ?? 0;
  const y = base + eave.y - 0.11;
  const out = eave.side * 0.07;
  const local = (along) => (eave.axis === 'x' ? [along, eave.off + out] : [eave.off + out, along]);
  const [x0, z0] = toWorld(roof.p, ...local(eave.a0));
  const [x1, z1] = toWorld(roof.p, ...local(eave.a1));
  const len = Math.hypot(x1 - x0, z1 - z0);
  const dir = V(x1 - x0, 0, z1 - z0).normalize();
  const across = V(-dir.z, 0, dir.x);
  const [ox, oz] = toWorld(roof.p, ...(eave.axis === 'x' ? [0, eave.off + 2 * out] : [eave.off + 2 * out, 0]));
  const [cx, cz] = toWorld(roof.p, ...(eave.axis === 'x' ? [0, eave.off] : [eave.off, 0]));
  if (across.x * (ox - cx) + across.z * (oz - cz) < 0) across.negate();
  const turn = new THREE.Quaternion().setFromRotationMatrix(new THREE.Matrix4().makeBasis(across, V(0, 1, 0), dir));
  if (join.hang) {
    const geo = new THREE.ExtrudeGeometry(gutterSection(), { depth: len, bevelEnabled: false }).translate(-0.064, -0.1, 0);
    d.part(geo, 'vinyl', V(x0, y, z0), 'z', 0.5, turn);
    for (let s = 0.4; s < len - 0.05; s += 0.75) {
      const p = V(x0, y, z0).addScaledVector(dir, s);
      d.part(new THREE.BoxGeometry(0.13, 0.012, 0.03), 'vinyl', p, 'x', 0.1, turn);
    }
    for (const s of [0, len]) d.part(new THREE.BoxGeometry(0.13, 0.1, 0.01).translate(0, -0.05, 0), 'vinyl', V(x0, y, z0).addScaledVector(dir, s), 'y', 0.1, turn);
  }
  const [ax, az] = join.at ?? [(x0 + x1) / 2, (z0 + z1) / 2];
  // the outlet sits on the gutter line nearest the join's point
  const s = Math.max(0, Math.min(len, (ax - x0) * dir.x + (az - z0) * dir.z));
  const top = V(x0, y - 0.1, z0).addScaledVector(dir, s);
  d.part(new THREE.CylinderGeometry(0.045, 0.035, 0.08, 10).translate(0, -0.04, 0), 'vinyl', top.clone(), 'y', 0.15);
  const ground = ctx.lot.ground(top.x, top.z);
  const tankTop = tank.top;
  const divY = Math.min(ground + 1.8, tankTop + 0.34);
  const spoutLen = Math.max(0.05, top.y - 0.08 - (divY + 0.3));
  d.part(new THREE.BoxGeometry(0.076, spoutLen, 0.05).translate(0, -spoutLen / 2, 0), 'vinyl', V(top.x, top.y - 0.08, top.z), 'y', 0.4, turn);
  // first-flush diverter: funnel, screen, box and cap
  const dv = V(top.x, divY, top.z);
  d.part(new THREE.ConeGeometry(0.09, 0.12, 12, 1, true).rotateX(Math.PI).translate(0, 0.24, 0), 'diverter', dv.clone(), 'y', 0.15);
  d.part(new THREE.CylinderGeometry(0.085, 0.085, 0.01, 12).translate(0, 0.28, 0), 'black', dv.clone(), 'y', 0.1);
  d.part(new THREE.BoxGeometry(0.12, 0.22, 0.12).translate(0, 0.07, 0), 'diverter', dv.clone(), 'y', 0.2);
  const riserDown = Math.max(0.1, divY - 0.05 - (ground + 0.28));
  const tankAt = V(tank.p.x, tankTop + 0.02, tank.p.z);
  const side = dv.clone().add(V(0, 0.05, 0));
  const barrel = tank.p.item?.builder === 'barrel';
  if (join.via) {
    const via = thingOf(ctx, join.via);
    if (via) {
      const vt = V(via.p.x, via.top + 0.05, via.p.z);
      d.tube([side, vt], 0.025, 'pvc');
      d.tube([vt, V(vt.x, Math.max(vt.y, tankAt.y) + 0.05, vt.z), V(tankAt.x, Math.max(vt.y, tankAt.y) + 0.05, tankAt.z), tankAt], 0.025, 'pvc');
    }
  } else if (barrel && !join.posts) {
    const midP = side.clone().lerp(tankAt, 0.5);
    midP.y = Math.max(tankAt.y, side.y) + 0.05;
    d.tube([side, midP, tankAt], 0.016, 'rubber');
  } else {
    d.part(new THREE.CylinderGeometry(0.026, 0.026, riserDown, 10).translate(0, -riserDown / 2, 0), 'pvc', dv.clone().add(V(0, -0.05, 0)), 'y', 0.3);
    const low = V(dv.x, ground + 0.28, dv.z);
    d.part(new THREE.CylinderGeometry(0.034, 0.034, 0.05, 10).translate(0, -0.05, 0), 'pvc', low.clone(), 'y', 0.1);
    const run = V(tankAt.x - low.x, 0, tankAt.z - low.z);
    const runLen = run.length();
    const pts = [low];
    const posts = join.posts ?? 0;
    for (let i = 1; i <= posts; i++) {
      const u = i / (posts + 1);
      const p = low.clone().addScaledVector(run, u);
      p.y = Math.max(ctx.lot.ground(p.x, p.z) + 0.28, low.y - 0.01 * runLen * u);
      pts.push(p);
      const g = ctx.lot.ground(p.x, p.z);
      const h = Math.max(0.1, p.y - 0.03 - g);
      d.part(new THREE.BoxGeometry(0.09, h, 0.09).translate(0, h / 2, 0), 'post', V(p.x, g, p.z), 'y', 0.2);
      d.part(new THREE.BoxGeometry(0.11, 0.02, 0.11), 'post', V(p.x, g + h, p.z), 'y', 0.08);
      d.part(new THREE.TorusGeometry(0.03, 0.006, 6, 10, Math.PI).rotateY(Math.atan2(run.x, run.z) + Math.PI / 2), 'stake', V(p.x, p.y, p.z), 'y', 0.08);
    }
    const near = V(tankAt.x, Math.max(tankAt.y, low.y - 0.01 * runLen), tankAt.z).addScaledVector(run.clone().normalize(), -0.15);
    pts.push(near, tankAt);
    d.tube(densify(pts.map((p) => [p.x, p.y, p.z]), 0.5).map(([x, yy, z]) => V(x, yy, z)), 0.026, 'pvc');
  }
  d.path = new THREE.CatmullRomCurve3([V(ax, y, az), V(ax, divY, az), tankAt], false, 'centripetal');
}

// Solar cable: one bundle per battery and mount, drawn by its first join.
function drawSolar(d, join, ctx) {
  const bundle = ctx.bundleOf(join);
  if (bundle.owner !== join.id) return;
  const store = thingOf(ctx, join.to);
  if (!store) return;
  const heads = [];
  for (const j of bundle.joins) {
    const panel = thingOf(ctx, j.from);
    if (!panel) continue;
    const a = attach(ctx, panel, [store.p.x, store.p.z], 'pv', 'from');
    const path = [a];
    if (panel.mounted || panel.p.mount) {
      const down = offRoof(ctx, panel, [store.p.x, store.p.z]);
      // clipped every 0.4 m down the roof and wall
      path.push(...densify([a, ...down].map((p) => [p.x, p.y, p.z]), 0.4).slice(1).map(([x, y, z]) => V(x, y, z)));
      for (const p of path.slice(1, -1)) d.part(new THREE.BoxGeometry(0.03, 0.01, 0.03), 'stake', p.clone(), 'y', 0.05);
    }
    heads.push(path);
  }
  if (!heads.length) return;
  // the runs meet at the first one's foot, with a junction box when several do
  const meet = heads[0].at(-1).clone();
  meet.y = ctx.lot.ground(meet.x, meet.z) + 0.03;
  for (const path of heads) {
    const pts = [...path];
    if (pts.at(-1).distanceTo(meet) > 0.05) pts.push(...route(ctx, pts.at(-1), meet, 0.03, bundle.joins.map((j) => j.from)).slice(1));
    for (const [off, mat] of [[0.012, 'black'], [-0.012, 'red']]) d.tube(pts.map((p) => p.clone().add(V(off, 0, off))), RADIUS.pv, mat, 0.5);
  }
  if (heads.length > 1) d.part(new THREE.BoxGeometry(0.2, 0.15, 0.08), 'junction', meet.clone(), 'y', 0.2);
  const b = attach(ctx, store, [meet.x, meet.z], 'pv', 'to');
  const mid = route(ctx, meet, b, join.buried ? -0.05 : 0.03, [join.to, ...bundle.joins.map((j) => j.from)]);
  if (join.buried) {
    for (const p of [meet, b]) {
      const g = ctx.lot.ground(p.x, p.z);
      const h = Math.max(0.15, p.y - g);
      d.part(new THREE.CylinderGeometry(0.014, 0.014, h, 8).translate(0, h / 2, 0), 'pvc', V(p.x, g, p.z), 'y', 0.2);
    }
    d.strip(mid.map((p) => V(p.x, ctx.lot.ground(p.x, p.z), p.z)), 0.2, 'trench');
  } else {
    for (const [off, mat] of [[0.012, 'black'], [-0.012, 'red']]) d.tube(mid.map((p) => p.clone().add(V(off, 0, off))), RADIUS.pv, mat);
    const flat = densify(mid.map((p) => [p.x, p.y, p.z]), 1);
    for (const [x, , z] of flat.slice(1, -1)) {
      const g = ctx.lot.ground(x, z);
      d.part(new THREE.BoxGeometry(0.015, 0.12, 0.015).translate(0, 0.06, 0), 'stake', V(x, g, z), 'y', 0.05);
    }
  }
  d.path = new THREE.CatmullRomCurve3([...heads[0], ...mid].map((p) => p.clone()), false, 'centripetal');
}

// Solar runs grouped by battery and by the roof their panels stand on.
function bundles(joins, lot) {
  const groups = new Map();
  for (const j of joins) {
    if (j.kind !== 'pv') continue;
    const e = lot.get(j.from);
    const key = `${j.to}|${e?.mount?.on ?? e?.p?.mount?.on ?? ''}`;
    if (!groups.has(key)) groups.set(key, []);
    groups.get(key).push(j);
  }
  const of = new Map();
  for (const list of groups.values()) {
    const sorted = [...list].sort((a, b) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
    const b = { owner: sorted[0].id, joins: sorted };
    for (const j of list) of.set(j.id, b);
  }
  return (j) => of.get(j.id) ?? { owner: j.id, joins: [j] };
}

// What a join's drawing depends on, besides what its routes went round
// (`watched`); the drawing is kept while both hold.
export function joinSignature(join, lot, bundleOf = null) {
  const pose = (uid) => {
    const e = uid ? lot.get(uid) : null;
    if (!e?.p) return '-';
    return `${r2(e.p.x)},${r2(e.p.z)},${r2(e.p.rot ?? 0)},${r2(e.y ?? 0)},${(e.p.stretch ?? []).join('x')}`;
  };
  // a thing on a roof runs down that roof's wall
  const roof = (uid) => {
    const e = uid ? lot.get(uid) : null;
    const on = e?.mount?.on ?? e?.p?.mount?.on;
    return on ? `^${pose(on)}` : '';
  };
  const parts = [join.id, pose(join.from) + roof(join.from), pose(join.to) + roof(join.to), pose(join.via), (join.at ?? []).map(r2).join(','),
    join.hang ? 'h' : '', join.eave ?? '', join.buried ? 'b' : ''];
  if (join.kind === 'pv' && bundleOf) {
    const b = bundleOf(join);
    parts.push(`${b.owner}[${b.joins.map((j) => `${j.from}@${pose(j.from)}${roof(j.from)}`).join(';')}]`);
  }
  return parts.join('|');
}

// The footprints a routed join's drawing watches: those of the ground things
// within the router's margin of a tile its routes tested, with their
// positions (1 decimal) and turns. `near` is {list: [{uid, pose, box}], at:
// Map(tile → [index])} for the lot's ground footprints. The margin has room
// for what the rounding of positions hides.
const WATCH_MARGIN = 0.3 + 0.11;
export function nearIndex(footprints, poseOf) {
  const at = new Map();
  const list = footprints.map(({ uid, poly }, i) => {
    const box = boundsOf(poly);
    for (const t of tilesOf(box, WATCH_MARGIN)) {
      if (!at.has(t)) at.set(t, []);
      at.get(t).push(i);
    }
    return { uid, pose: poseOf(uid), box };
  });
  return { list, at };
}
function watchedOf(tiles, near) {
  const hit = new Set();
  for (const t of tiles) for (const i of near.at.get(t) ?? []) hit.add(i);
  return [...hit].sort((a, b) => a - b).map((i) => near.list[i]);
}
export const watched = (tiles, near) => watchedOf(tiles, near).map((f) => f.pose).join(';');

// The boxes of the footprints that moved, came or went among those a route
// watched: where they were and where they are.
function movedBoxes(route, now) {
  const before = new Map(route.watched.map((f) => [f.uid, f]));
  const same = (a, b) => a.minX === b.minX && a.maxX === b.maxX && a.minZ === b.minZ && a.maxZ === b.maxZ;
  const out = [];
  for (const f of now) {
    const o = before.get(f.uid);
    before.delete(f.uid);
    if (o && o.pose === f.pose && same(o.box, f.box)) continue;
    out.push(f.box);
    if (o) out.push(o.box);
  }
  for (const o of before.values()) out.push(o.box);
  return out;
}

// Hides a thing's feed parts and, while it serves as a join's via, its tank.
export function setJoinLook(object, { via = false } = {}) {
  object.traverse((o) => {
    if (!JOIN_LOOK.test(o.name ?? '')) return;
    o.visible = /_tank(_\d+)?$/i.test(o.name) ? !via : false;
  });
}

// The join layer: created with the scene it draws into and the shape function.
export class JoinLayer {
  constructor(scene, shapeOf) {
    this.scene = scene;
    this.shapeOf = shapeOf;
    this.root = new THREE.Group();
    this.root.name = 'joins';
    this.ghosts = new THREE.Group();
    this.ghosts.name = 'joinGhosts';
    scene.add(this.root, this.ghosts);
    this.live = new Map();
    this.routeCache = new Map();
    this.pass = 0;
    this.playing = new Map();
    this.preview_ = new Map();
    this.materials = new Map();
    this.ghostMaterial = null;
    this.glowGeo = new THREE.SphereGeometry(0.06, 12, 8);
    this.glowMats = new Map();
    // drawings built up and not yet merged (see Drawing.merge)
    this.settled = new Set();
  }

  material(key) {
    let m = this.materials.get(key);
    if (!m) {
      const color = COLOURS[key] ?? COLOURS.pvc;
      m = key === 'trench'
        ? new THREE.MeshLambertMaterial({ color, transparent: true, opacity: 0.7, depthWrite: false, side: THREE.DoubleSide })
        : key === 'brass' ? new THREE.MeshPhongMaterial({ color, shininess: 80, specular: 0x776644 })
          : new THREE.MeshLambertMaterial({ color, side: key === 'vinyl' ? THREE.DoubleSide : THREE.FrontSide });
      m.name = `join_${key}`;
      this.materials.set(key, m);
    }
    return m;
  }

  ghost() {
    if (!this.ghostMaterial) {
      this.ghostMaterial = new THREE.MeshBasicMaterial({ color: GHOST.color, transparent: true, opacity: GHOST.opacity, depthWrite: false, side: THREE.DoubleSide });
      this.ghostMaterial.name = 'join_ghost';
    }
    return this.ghostMaterial;
  }

  context(lot, joins, ghost = false) {
    let grounded = null;
    let near = null;
    let routeLot = null;
    const shapeOf = this.shapeOf;
    const ctx = {
      lot, shapeOf, bundleOf: bundles(joins, lot),
      material: ghost ? () => this.ghost() : (k) => this.material(k),
      // footprints measured once for every run routed in this pass
      footprints: () => (grounded ??= lot?.all ? groundFootprints({ ...lot, shapeOf }) : []),
      // the lot as groundRoute reads it
      routeLot: () => (routeLot ??= { ...lot, shapeOf, footprints: ctx.footprints }),
      near: () => (near ??= nearIndex(ctx.footprints(), (uid) => {
        const p = lot.get(uid)?.p ?? {};
        return `${uid}:${r1(p.x)},${r1(p.z)},${Math.round(p.rot ?? 0)},${(p.stretch ?? []).join('x')},${p.item?.id ?? p.id ?? ''}`;
      })),
    };
    return ctx;
  }

  // A ground route {pts, trace, watched, near}, kept from an earlier pass
  // (or `prior`) while the router's tests near the footprints that moved
  // answer as before (the panels of a solar bundle share most of their
  // routes); its tiles join `tiles`.
  routed(ctx, tiles, from, to, lift, skip, prior = null) {
    const key = `${from}|${to}|${lift}|${skip}`;
    const near = ctx.near();
    let r = this.routeCache.get(key) ?? prior;
    if (r) {
      const now = watchedOf(r.trace.tiles, near);
      const poses = now.map((f) => f.pose).join(';');
      if (poses !== r.near) {
        if (groundRouteHolds(r.trace, ctx.routeLot(), skip, movedBoxes(r, now), WATCH_MARGIN)) Object.assign(r, { watched: now, near: poses });
        else r = null;
      }
    }
    if (!r) {
      const trace = newTrace();
      const pts = groundRoute(from, to, ctx.routeLot(), lift, skip, undefined, trace);
      const now = watchedOf(trace.tiles, near);
      r = { pts, trace, watched: now, near: now.map((f) => f.pose).join(';') };
    }
    this.routeCache.set(key, r);
    r.pass = this.pass;
    for (const t of r.trace.tiles) tiles.add(t);
    return r;
  }

  // Draws one join, noting its routes and what they went round.
  build(join, ctx, ghost) {
    const tiles = new Set();
    const routes = [];
    const routed = ctx.lot?.all ? (from, to, lift, skip) => this.routed(ctx, tiles, from, to, lift, skip) : null;
    const drawing = draw(join, { ...ctx, id: join.id, routes, routed }, ghost);
    const watch = tiles.size ? tiles : null;
    return { sig: joinSignature(join, ctx.lot, ctx.bundleOf), watch, routes, near: watch ? watched(watch, ctx.near()) : '', drawing };
  }

  // Whether a drawing still shows the join as it now stands. When things its
  // routes went round moved, the routes are checked again: a drawing whose
  // routes come out the same is kept.
  holds(had, join, ctx, sig = joinSignature(join, ctx.lot, ctx.bundleOf)) {
    if (!had || had.sig !== sig) return false;
    if (!had.watch) return true;
    if (had.near === watched(had.watch, ctx.near())) {
      for (const r of had.routes) if (r.cached) r.cached.pass = this.pass;
      return true;
    }
    const tiles = new Set();
    for (const r of had.routes) {
      const c = this.routed(ctx, tiles, r.from, r.to, r.lift, r.skip, r.cached);
      if (c.pts !== r.pts && (c.pts.length !== r.pts.length || c.pts.some((p, i) => p[0] !== r.pts[i][0] || p[1] !== r.pts[i][1] || p[2] !== r.pts[i][2]))) return false;
      r.cached = c;
    }
    had.watch = tiles;
    had.near = watched(tiles, ctx.near());
    return true;
  }

  // Draws the joins; new ones build up when animating (after `stagger`
  // seconds). Answers the joins that were not drawn before.
  sync(joins, lot, animate = false, stagger = 0) {
    this.pass += 1;
    const ctx = this.context(lot, joins);
    const seen = new Set();
    const fresh = [];
    for (const j of joins) {
      seen.add(j.id);
      const had = this.live.get(j.id);
      if (this.holds(had, j, ctx)) continue;
      if (!had) fresh.push(j);
      if (had) this.drop(j.id);
      const built = this.build(j, ctx, false);
      this.root.add(built.drawing.g);
      this.live.set(j.id, { ...built, join: j });
      if (animate && !had) this.play(j, built.drawing, stagger);
      else this.settled.add(built.drawing);
    }
    for (const id of [...this.live.keys()]) if (!seen.has(id)) this.drop(id);
    // routes no drawing asked for in the last two passes are let go
    for (const [key, r] of this.routeCache) if (r.pass < this.pass - 1) this.routeCache.delete(key);
    this.preview([], lot);
    return fresh;
  }

  play(join, drawing, stagger) {
    drawing.show(-stagger);
    const mat = this.glowMat(FLOW_OF[join.kind]);
    const glow = drawing.path ? new THREE.Mesh(this.glowGeo, mat.clone()) : null;
    if (glow) {
      glow.name = 'joinGlow';
      glow.visible = false;
      glow.renderOrder = 10;
      drawing.g.add(glow);
    }
    this.playing.set(join.id, { drawing, t: -stagger, glow });
  }

  glowMat(flow) {
    let m = this.glowMats.get(flow);
    if (!m) {
      m = new THREE.MeshBasicMaterial({ color: FLOWS[flow]?.color ?? '#ffffff', transparent: true, opacity: 0, blending: THREE.AdditiveBlending, depthWrite: false });
      this.glowMats.set(flow, m);
    }
    return m;
  }

  drop(id) {
    const had = this.live.get(id);
    if (!had) return;
    this.stop(id);
    this.settled.delete(had.drawing);
    had.drawing.dispose();
    this.live.delete(id);
  }

  stop(id) {
    const p = this.playing.get(id);
    if (!p) return;
    if (p.glow) {
      p.glow.material.dispose();
      p.glow.removeFromParent();
    }
    p.drawing.show(Infinity);
    this.settled.add(p.drawing);
    this.playing.delete(id);
  }

  // Advances the build-ups and merges the drawings built up since the last
  // frame; answers whether anything is still animating.
  tick(dt) {
    for (const d of this.settled) d.merge();
    this.settled.clear();
    for (const [id, p] of this.playing) {
      p.t += dt;
      const { drawing, glow } = p;
      drawing.show(p.t);
      const start = drawing.end * 0.6;
      if (glow && drawing.path) {
        const u = (p.t - start) / 0.9;
        glow.visible = u >= 0 && u <= 1;
        if (glow.visible) {
          glow.position.copy(drawing.path.getPointAt(clamp01(u)));
          glow.material.opacity = 0.9 * Math.sin(Math.PI * u);
        }
      }
      if (p.t > Math.max(drawing.end, start + 0.9) + 1) this.stop(id);
    }
    return this.playing.size > 0;
  }

  // Ghosts of joins about to be made (or changed); [] clears them.
  preview(joins, lot) {
    const ctx = this.context(lot, joins, true);
    const keep = new Set();
    for (const j of joins) {
      const sig = joinSignature(j, ctx.lot, ctx.bundleOf);
      if (this.holds(this.live.get(j.id), j, ctx, sig)) continue;
      keep.add(j.id);
      if (this.holds(this.preview_.get(j.id), j, ctx, sig)) continue;
      this.preview_.get(j.id)?.drawing.dispose();
      const built = this.build(j, ctx, true);
      built.drawing.g.traverse((o) => { o.castShadow = false; o.receiveShadow = false; });
      this.ghosts.add(built.drawing.g);
      this.preview_.set(j.id, built);
    }
    for (const [id, g] of this.preview_) {
      if (keep.has(id)) continue;
      g.drawing.dispose();
      this.preview_.delete(id);
    }
  }

  // Hides the joins touching the things being carried; [] shows them all.
  hideFor(movingUids, joins) {
    const moving = new Set(movingUids);
    const hidden = new Set(joins.filter((j) => moving.has(j.from) || moving.has(j.to) || moving.has(j.via)).map((j) => j.id));
    for (const [id, { drawing }] of this.live) drawing.g.visible = !hidden.has(id);
  }

  dispose() {
    for (const id of [...this.live.keys()]) this.drop(id);
    this.preview([], null);
    for (const m of this.materials.values()) m.dispose();
    for (const m of this.glowMats.values()) m.dispose();
    this.ghostMaterial?.dispose();
    this.glowGeo.dispose();
    this.root.removeFromParent();
    this.ghosts.removeFromParent();
  }
}
