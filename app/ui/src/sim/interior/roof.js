// How many panels of a product a dwelling's roof takes, and where they lie.
// A model with a roof plan takes a grid on its solar side; any other model is
// searched for flat upward faces of its own mesh. Results are kept per model,
// scale, turn, panel size and flue set.
import * as THREE from 'three';

const EDGE = 0.18;
const GAP = 0.02;
const RIDGE_GAP = 0.2;
const FLUE_CLEAR = 0.15;
const SOFT = /awning|canvas|fly|turf|sod|grass|hay|tarp/i;
// Shelters whose roof takes no panels.
export const NO_ROOF = new Set(['rvtrailer', 'walltent', 'belltent', 'canvasouthouse', 'yurt']);

const long = (p) => Math.max(p.w, p.d);
const short = (p) => Math.min(p.w, p.d);

// ---- roof plan: a grid on the solar side ----

// roof {length, slope_len, pitch_deg, solar_side, ridge_z, rib_top};
// flues: [{along, down}] metres along the ridge and down the slope from it.
// Answers {capacity, landscape, cols, rows, cells: [{along, down}]}.
export function roofGrid(roof, panel, flues = []) {
  if (!(panel?.pvW > 0) || !roof) return { capacity: 0, cells: [] };
  const L = roof.length - 0.3, S = roof.slope_len - 0.3;
  const fit = (a, b) => ({ cols: Math.max(0, Math.floor((L + GAP) / (a + GAP))), rows: Math.max(0, Math.floor((S - RIDGE_GAP + GAP) / (b + GAP))) });
  const land = fit(long(panel), short(panel)), port = fit(short(panel), long(panel));
  const landscape = land.cols * land.rows >= port.cols * port.rows;
  const { cols, rows } = landscape ? land : port;
  const pw = landscape ? long(panel) : short(panel), ph = landscape ? short(panel) : long(panel);
  const start = -((cols * (pw + GAP) - GAP) / 2) + pw / 2;
  const cells = [];
  for (let r = 0; r < rows; r++) {
    for (let c = 0; c < cols; c++) {
      const cell = { along: start + c * (pw + GAP), down: RIDGE_GAP + ph / 2 + r * (ph + GAP) };
      if (flues.some((f) => Math.abs(f.along - cell.along) < pw / 2 + FLUE_CLEAR && Math.abs(f.down - cell.down) < ph / 2 + FLUE_CLEAR)) continue;
      cells.push(cell);
    }
  }
  return { capacity: cells.length, landscape, cols, rows, cells, pw, ph };
}

// The cells a count of panels takes: centred in the first row when they fit
// in one row, else the first free cells in order.
export function gridCells(grid, count) {
  const n = Math.min(count, grid.capacity);
  const first = grid.cells.filter((c) => c.down === grid.cells[0]?.down);
  if (n <= first.length && first.length) {
    const off = Math.floor((first.length - n) / 2);
    return first.slice(off, off + n);
  }
  return grid.cells.slice(0, n);
}

// ---- face search ----

const v3 = (a) => new THREE.Vector3(...a);

// Triangles [{a, b, c, soft}] (object-local metres, scaled) of the parts
// that show: the detailed model when it is up, else the procedural one.
export function trianglesOf(object) {
  object.updateMatrixWorld(true);
  const inv = object.matrixWorld.clone().invert();
  const scale = new THREE.Matrix4().makeScale(object.scale.x, object.scale.y, object.scale.z);
  const out = [];
  const root = object.getObjectByName('detailed') ?? object.getObjectByName('procedural') ?? object;
  root.traverse((m) => {
    if (!m.isMesh || !m.geometry?.attributes?.position) return;
    const rel = scale.clone().multiply(inv.clone().multiply(m.matrixWorld));
    const pos = m.geometry.attributes.position;
    const idx = m.geometry.index;
    const n = idx ? idx.count : pos.count;
    const soft = SOFT.test(m.name) || SOFT.test([].concat(m.material).map((x) => x?.name ?? '').join(' '));
    const at = (i) => new THREE.Vector3().fromBufferAttribute(pos, idx ? idx.getX(i) : i).applyMatrix4(rel).toArray();
    for (let i = 0; i + 2 < n; i += 3) out.push({ a: at(i), b: at(i + 1), c: at(i + 2), soft });
  });
  return out;
}

function inTri(p, a, b, c) {
  const s = (p1, p2, p3) => (p1[0] - p3[0]) * (p2[1] - p3[1]) - (p2[0] - p3[0]) * (p1[1] - p3[1]);
  const d1 = s(p, a, b), d2 = s(p, b, c), d3 = s(p, c, a);
  const neg = d1 < -1e-9 || d2 < -1e-9 || d3 < -1e-9, pos = d1 > 1e-9 || d2 > 1e-9 || d3 > 1e-9;
  return !(neg && pos);
}

function facesOf(tris) {
  let minY = Infinity, maxY = -Infinity;
  for (const t of tris) for (const p of [t.a, t.b, t.c]) { minY = Math.min(minY, p[1]); maxY = Math.max(maxY, p[1]); }
  const floorY = minY + 0.55 * (maxY - minY);
  const up = [];
  for (const t of tris) {
    if (t.soft) continue;
    const a = v3(t.a), b = v3(t.b), c = v3(t.c);
    const n = b.clone().sub(a).cross(c.clone().sub(a));
    const area = n.length() / 2;
    if (area < 1e-6) continue;
    n.normalize();
    if (n.y < 0.3 || n.y > 0.995) continue;
    if ((a.y + b.y + c.y) / 3 <= floorY) continue;
    up.push({ t, n, area, box: new THREE.Box3().setFromPoints([a, b, c]).expandByScalar(0.125), d: n.dot(a) });
  }
  // Same direction, same plane, within 0.25 m of each other.
  const parent = up.map((_, i) => i);
  const find = (i) => (parent[i] === i ? i : (parent[i] = find(parent[i])));
  for (let i = 0; i < up.length; i++) {
    for (let j = i + 1; j < up.length; j++) {
      if (up[i].n.dot(up[j].n) < 0.996 || Math.abs(up[i].d - up[j].d) > 0.05) continue;
      if (up[i].box.intersectsBox(up[j].box)) parent[find(j)] = find(i);
    }
  }
  const groups = new Map();
  up.forEach((f, i) => {
    const g = groups.get(find(i)) ?? { tris: [], area: 0, n: new THREE.Vector3() };
    g.tris.push(f.t);
    g.area += f.area;
    g.n.addScaledVector(f.n, f.area);
    groups.set(find(i), g);
  });
  return [...groups.values()].map((g) => ({ ...g, n: g.n.normalize() }));
}

function slotsOn(face, panel, tris, flues) {
  const n = face.n;
  const v = new THREE.Vector3(0, 1, 0).addScaledVector(n, -n.y).normalize();
  const u = v.clone().cross(n).normalize();
  const o = v3(face.tris[0].a);
  const to2 = (p) => { const q = v3(p).sub(o); return [q.dot(u), q.dot(v), q.dot(n)]; };
  const flat = face.tris.map((t) => [to2(t.a), to2(t.b), to2(t.c)]);
  const onFace = (p) => flat.some(([a, b, c]) => inTri(p, a, b, c));
  let u0 = Infinity, u1 = -Infinity, w0 = Infinity, w1 = -Infinity;
  for (const tri of flat) for (const [x, y] of tri) { u0 = Math.min(u0, x); u1 = Math.max(u1, x); w0 = Math.min(w0, y); w1 = Math.max(w1, y); }
  const faceSet = new Set(face.tris);
  const above = [];
  for (const t of tris) {
    if (faceSet.has(t)) continue;
    for (const p of [t.a, t.b, t.c]) {
      const q = to2(p);
      if (q[2] >= 0.08 && q[2] <= 4) above.push(q);
    }
  }
  // A flue is a vertical line at (x, z): where it meets the face's plane.
  const flueAt = flues.map(([x, z]) => {
    const y = Math.abs(n.y) > 1e-6 ? (n.dot(o) - n.x * x - n.z * z) / n.y : o.y;
    return to2([x, y, z]);
  });
  const layout = (pw, ph) => {
    const out = [];
    for (let y = w0 + EDGE; y + ph <= w1 - EDGE + 1e-9; y += ph + GAP) {
      const row = [];
      for (let x = u0 + EDGE; x + pw <= u1 - EDGE + 1e-9; x += pw + GAP) {
        const r = { x0: x, x1: x + pw, y0: y, y1: y + ph };
        const probe = [[r.x0 - EDGE, r.y0 - EDGE], [r.x1 + EDGE, r.y0 - EDGE], [r.x0 - EDGE, r.y1 + EDGE], [r.x1 + EDGE, r.y1 + EDGE],
          [(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2], [(r.x0 + r.x1) / 2, r.y0 - EDGE], [(r.x0 + r.x1) / 2, r.y1 + EDGE]];
        if (!probe.every(onFace)) continue;
        if (above.some(([px, py]) => px > r.x0 && px < r.x1 && py > r.y0 && py < r.y1)) continue;
        if (flueAt.some(([px, py]) => px > r.x0 - FLUE_CLEAR && px < r.x1 + FLUE_CLEAR && py > r.y0 - FLUE_CLEAR && py < r.y1 + FLUE_CLEAR)) continue;
        row.push(r);
      }
      const mid = (u0 + u1) / 2;
      row.sort((a, b) => Math.abs((a.x0 + a.x1) / 2 - mid) - Math.abs((b.x0 + b.x1) / 2 - mid));
      out.push(...row);
    }
    return out;
  };
  const land = layout(long(panel), short(panel)), port = layout(short(panel), long(panel));
  const rects = land.length >= port.length ? land : port;
  return rects.map((r) => {
    const cu = (r.x0 + r.x1) / 2, cv = (r.y0 + r.y1) / 2;
    const at = o.clone().addScaledVector(u, cu).addScaledVector(v, cv).addScaledVector(n, 0.03);
    return { at: at.toArray(), n: n.toArray(), u: u.toArray(), w: r.x1 - r.x0, h: r.y1 - r.y0 };
  });
}

// Slots for panels over a model's own faces. tris: trianglesOf(object);
// south: the object-local direction of south [x, z]; flues: [[x, z]].
export function faceSlots(tris, panel, { south = [0, -1], flues = [] } = {}) {
  const faces = facesOf(tris).filter((f) => f.area >= 2);
  const sx = south[0], sz = south[1];
  for (const f of faces) {
    const h = Math.hypot(f.n.x, f.n.z) || 1;
    f.south = (f.n.x * sx + f.n.z * sz) / h;
    f.score = f.area * Math.max(0.15, 0.4 + 0.6 * f.south);
  }
  faces.sort((a, b) => b.score - a.score);
  let best = null;
  for (const f of faces.slice(0, 6)) {
    f.slots = slotsOn(f, panel, tris, flues);
    if (!best) { if (f.slots.length >= 2) best = f; } else if (f.slots.length >= 1.6 * best.slots.length) best = f;
  }
  if (!best) best = faces.slice(0, 6).reduce((a, f) => (!a || f.slots.length > a.slots.length ? f : a), null);
  if (!best) return [];
  const out = [...best.slots];
  for (const f of faces.slice(0, 16)) {
    if (f === best || f.south < 0.3 || Math.abs(f.n.dot(best.n)) > 0.99) continue;
    out.push(...(f.slots ?? slotsOn(f, panel, tris, flues)));
  }
  return out;
}

const cache = new Map();

// {capacity, slots | grid} for an object (its model state from
// attachDetailed, or null) and a panel; flues: [[x, z]] object-local.
export function roofLayout(object, state, panel, flues = []) {
  if (!(panel?.pvW > 0) || !object) return { capacity: 0, slots: [] };
  const builder = object.userData?.builder ?? state?.builder ?? '';
  if (NO_ROOF.has(builder)) return { capacity: 0, slots: [] };
  if (state?.roofPlan?.slope_len) {
    const grid = roofGrid(state.roofPlan, panel, flues.map(([x, z]) => ({ along: z, down: Math.abs(x) })));
    return { capacity: grid.capacity, grid };
  }
  const s = object.scale;
  const turn = Math.round((object.rotation?.y ?? 0) * 1000);
  const key = [builder, state?.lod ? 'd' : 'p', s.x.toFixed(3), s.y.toFixed(3), s.z.toFixed(3), turn, panel.w, panel.d,
    flues.map(([x, z]) => `${x.toFixed(2)},${z.toFixed(2)}`).join(';')].join('|');
  if (!cache.has(key)) {
    const yaw = object.rotation?.y ?? 0;
    // South is world -z; in the object's own frame it turns back by its yaw.
    const south = [Math.sin(yaw), -Math.cos(yaw)];
    const slots = faceSlots(trianglesOf(object), panel, { south, flues });
    cache.set(key, { capacity: slots.length, slots });
  }
  return cache.get(key);
}

export function roofCapacity(object, state, panel, obstacles = []) {
  return roofLayout(object, state, panel, obstacles).capacity;
}
