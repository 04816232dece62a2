// The drawn builds on the ground: path ribbons (or stepping stones), drip
// lines and fences with their posts, mesh and gates. One object per build.
import * as THREE from 'three';
import { surfaceOf, widthOf, fenceOf, gatePlaces, M_PER_FT, GATE_FT } from './takeoff.js';
import { lineLength } from './route.js';

const LIFT = 0.025;
const SELECTED = 0xe8b64c;
const WOOD = 0x8a6a48;
const STEEL = 0x5b6e5a;
const DRIP = 0x1b1b1b;
const STONE = 0.41;
const STONE_EVERY = 0.61;
const FADE = 1.2;

// Points every `step` metres along a line, each {x, z, dx, dz, s}.
export function along(line, step) {
  const out = [];
  const total = lineLength(line);
  let s = 0;
  for (let i = 1; i < line.length; i++) {
    const [a, b] = [line[i - 1], line[i]];
    const len = Math.hypot(b[0] - a[0], b[1] - a[1]);
    if (!len) continue;
    const dx = (b[0] - a[0]) / len, dz = (b[1] - a[1]) / len;
    const n = Math.max(1, Math.ceil(len / step));
    for (let k = i === 1 ? 0 : 1; k <= n; k++) out.push({ x: a[0] + dx * (len * k) / n, z: a[1] + dz * (len * k) / n, dx, dz, s: s + (len * k) / n, total });
    s += len;
  }
  return out;
}

// A ribbon along a line: positions, rgba colours and indices, two vertices
// for each sample, and each sample's distance along the line (at). soft:
// [start, end] ends that fade out over min(FADE, a third of the length).
export function ribbon(line, width, color, heightAt, soft = [false, false], seed = 1) {
  const pts = along(line, 0.4);
  const total = pts.length ? pts[pts.length - 1].s : 0;
  const fade = Math.min(FADE, total / 3);
  const pos = [], col = [], idx = [];
  const c = new THREE.Color(color);
  let r = seed;
  const noise = () => { r = (r * 16807) % 2147483647; return (r / 2147483647 - 0.5) * 0.12; };
  pts.forEach((p, k) => {
    // the corner's normal: average of the runs either side
    const q = pts[k + 1] ?? p;
    let nx = -(p.dz + q.dz), nz = p.dx + q.dx;
    const nl = Math.hypot(nx, nz) || 1;
    nx /= nl; nz /= nl;
    let a = 1;
    if (soft[0] && fade > 0) a = Math.min(a, p.s / fade);
    if (soft[1] && fade > 0) a = Math.min(a, (total - p.s) / fade);
    for (const side of [-1, 1]) {
      const x = p.x + (nx * side * width) / 2, z = p.z + (nz * side * width) / 2;
      pos.push(x, heightAt(x, z) + LIFT, z);
      const k2 = 1 + noise();
      col.push(c.r * k2, c.g * k2, c.b * k2, Math.max(0, a));
    }
    if (k > 0) {
      const i = 2 * k;
      idx.push(i - 2, i - 1, i, i - 1, i + 1, i);
    }
  });
  return { pos, col, idx, at: pts.map((p) => p.s) };
}

function ribbonMesh(lines, soft, width, color, heightAt, lift = 0) {
  const pos = [], col = [], idx = [];
  lines.forEach((l, n) => {
    const r = ribbon(l, width, color, heightAt, soft?.[n] ?? [false, false], n + 7);
    const base = pos.length / 3;
    pos.push(...r.pos.map((v, i) => (i % 3 === 1 ? v + lift : v)));
    col.push(...r.col);
    idx.push(...r.idx.map((i) => i + base));
  });
  const g = ribbonGeometry(pos, col, idx);
  g.computeVertexNormals();
  return ribbonObject(g);
}

function ribbonGeometry(pos, col, idx) {
  const g = new THREE.BufferGeometry();
  g.setAttribute('position', new THREE.Float32BufferAttribute(pos, 3));
  g.setAttribute('color', new THREE.Float32BufferAttribute(col, 4));
  g.setIndex(idx);
  return g;
}

function ribbonObject(g) {
  const m = shared('ribbon', () => new THREE.MeshLambertMaterial({ vertexColors: true, transparent: true, depthWrite: false, polygonOffset: true, polygonOffsetFactor: -2 }));
  const mesh = new THREE.Mesh(g, m);
  mesh.receiveShadow = true;
  mesh.renderOrder = 1;
  return mesh;
}

function instanced(geometry, color, mats) {
  const mesh = new THREE.InstancedMesh(geometry, solid(color), mats.length);
  mats.forEach((m, i) => mesh.setMatrixAt(i, m));
  mesh.castShadow = true;
  mesh.receiveShadow = true;
  return mesh;
}

const at = (x, y, z, rotY = 0, sx = 1, sy = 1, sz = 1) => new THREE.Matrix4().compose(
  new THREE.Vector3(x, y, z), new THREE.Quaternion().setFromAxisAngle(new THREE.Vector3(0, 1, 0), rotY), new THREE.Vector3(sx, sy, sz));

function pathObject(b, heightAt, selectedLine) {
  const group = new THREE.Group();
  const width = widthOf(b.width).m;
  const surface = surfaceOf(b.type);
  if (surface.id === 'stones') {
    const mats = [];
    for (const l of b.lines) {
      for (const p of along(l, STONE_EVERY)) {
        const rot = Math.atan2(p.dx, p.dz);
        const sides = width >= 1.2 ? [-0.25, 0.25] : [0];
        for (const o of sides) {
          const x = p.x - p.dz * o, z = p.z + p.dx * o;
          mats.push(at(x, heightAt(x, z) + 0.02, z, rot));
        }
      }
    }
    if (mats.length) group.add(instanced(new THREE.BoxGeometry(STONE, 0.04, STONE), surface.color, mats));
  } else {
    group.add(ribbonMesh(b.lines, b.soft, width, surface.color, heightAt));
  }
  if (selectedLine !== null && b.lines[selectedLine]) {
    const sel = ribbonMesh([b.lines[selectedLine]], null, width + 0.12, SELECTED, heightAt, 0.005);
    sel.renderOrder = 2;
    group.add(sel);
  }
  return group;
}

function dripObject(b, heightAt) {
  return ribbonMesh(b.lines, null, 0.05, DRIP, heightAt, 0.01);
}

// Fence posts, mesh panels and gates. part: the runs [from, to) and the
// corner posts [from, to) to take, all of them by default.
export function fenceParts(b, door, { runs = [0, Infinity], posts = [0, Infinity] } = {}) {
  const type = fenceOf(b.type);
  const pts = b.pts;
  const n = pts.length;
  const gates = gatePlaces(pts, b.gates, door);
  const half = (GATE_FT * M_PER_FT) / 2;
  const wood = pts.slice(posts[0], posts[1]).map((p) => [p[0], p[1]]);
  const steel = [];
  const panels = [];
  const spacing = type.spacing * M_PER_FT;
  for (let i = runs[0]; i < Math.min(runs[1], n >= 3 ? n : n - 1); i++) {
    const a = pts[i], c = pts[(i + 1) % n];
    const len = Math.hypot(c[0] - a[0], c[1] - a[1]);
    if (!len) continue;
    const dx = (c[0] - a[0]) / len, dz = (c[1] - a[1]) / len;
    const cuts = gates.filter((g) => g.run === i).map((g) => ((g.x - a[0]) * dx + (g.z - a[1]) * dz)).sort((x, y) => x - y);
    let t0 = 0;
    const spans = [];
    for (const t of cuts) { spans.push([t0, t - half]); wood.push([a[0] + dx * (t - half), a[1] + dz * (t - half)], [a[0] + dx * (t + half), a[1] + dz * (t + half)]); t0 = t + half; }
    spans.push([t0, len]);
    for (const [s0, s1] of spans) {
      if (s1 - s0 <= 0.01) continue;
      panels.push([[a[0] + dx * s0, a[1] + dz * s0], [a[0] + dx * s1, a[1] + dz * s1]]);
      const k = Math.ceil((s1 - s0) / spacing);
      for (let j = 1; j < k; j++) { const t = s0 + ((s1 - s0) * j) / k; steel.push([a[0] + dx * t, a[1] + dz * t]); }
    }
  }
  return { wood, steel, panels, gates, height: type.height };
}

// The posts of fence parts: wood corners and steel line posts.
function fencePosts(f, heightAt, group = new THREE.Group()) {
  const h = f.height;
  if (f.wood.length) group.add(instanced(new THREE.BoxGeometry(0.12, h + 0.3, 0.12), WOOD, f.wood.map(([x, z]) => at(x, heightAt(x, z) + (h + 0.3) / 2, z))));
  if (f.steel.length) group.add(instanced(new THREE.BoxGeometry(0.04, h + 0.05, 0.05), STEEL, f.steel.map(([x, z]) => at(x, heightAt(x, z) + (h + 0.05) / 2, z))));
  return group;
}

// The mesh: one translucent wall per span, following the ground at its ends.
function panelGeometry(panels, h, heightAt) {
  const pos = [], idx = [];
  for (const [a, c] of panels) {
    const ya = heightAt(a[0], a[1]), yc = heightAt(c[0], c[1]);
    const base = pos.length / 3;
    pos.push(a[0], ya + 0.05, a[1], c[0], yc + 0.05, c[1], c[0], yc + h, c[1], a[0], ya + h, a[1]);
    idx.push(base, base + 1, base + 2, base, base + 2, base + 3);
  }
  const g = new THREE.BufferGeometry();
  g.setAttribute('position', new THREE.Float32BufferAttribute(pos, 3));
  g.setIndex(idx);
  g.computeVertexNormals();
  return g;
}

const meshMaterial = () => shared('mesh', () => new THREE.MeshLambertMaterial({ color: 0x9aa39a, transparent: true, opacity: 0.35, side: THREE.DoubleSide, depthWrite: false }));

function fenceObject(b, heightAt, door) {
  const f = fenceParts(b, door);
  const group = fencePosts(f, heightAt);
  group.add(new THREE.Mesh(panelGeometry(f.panels, f.height, heightAt), meshMaterial()));
  // gates: four rails, two stiles and a brace
  const gateLen = GATE_FT * M_PER_FT;
  const railGeo = new THREE.BoxGeometry(gateLen, 0.04, 0.04);
  const stileGeo = new THREE.BoxGeometry(0.04, 1.2, 0.04);
  const braceLen = Math.hypot(gateLen, 1.0);
  const braceGeo = new THREE.BoxGeometry(braceLen, 0.035, 0.035);
  const gateMat = solid(0x9c9c94);
  for (const gt of f.gates) {
    const y = heightAt(gt.x, gt.z);
    const gate = new THREE.Group();
    for (const ry of [0.15, 0.5, 0.85, 1.15]) { const m = new THREE.Mesh(railGeo, gateMat); m.position.y = ry; gate.add(m); }
    for (const sx of [-gateLen / 2, gateLen / 2]) { const m = new THREE.Mesh(stileGeo, gateMat); m.position.set(sx, 0.65, 0); gate.add(m); }
    const brace = new THREE.Mesh(braceGeo, gateMat);
    brace.position.y = 0.65;
    brace.rotation.z = Math.atan2(1.0, gateLen);
    gate.add(brace);
    gate.position.set(gt.x, y, gt.z);
    gate.rotation.y = -Math.atan2(gt.dz, gt.dx);
    group.add(gate);
  }
  return group;
}

// The builds' few materials are shared and never disposed: a draft redrawn on
// every pointer move would otherwise free its materials' programs and have the
// renderer compile them again for the next frame, which software rendering
// takes hundreds of milliseconds to do.
const MATERIALS = new Map();
function shared(key, make) {
  let m = MATERIALS.get(key);
  if (!m) MATERIALS.set(key, (m = make()));
  return m;
}

const solid = (color) => shared(`solid:${color}`, () => new THREE.MeshLambertMaterial({ color }));

export function disposeTree(obj) {
  obj.traverse((o) => {
    o.geometry?.dispose();
    // the posts' matrices are the mesh's own buffer, not the geometry's
    if (o.isInstancedMesh) o.dispose();
  });
}

// One object of each kind the builds draw (a ribbon, posts, a mesh wall, a
// gate and a fence being drawn by hand, before and after its first run), to
// build their shaders before the first build needs them.
export function buildsProbe() {
  const flat = () => 0;
  const probe = new THREE.Group();
  probe.add(ribbonMesh([[[0, 0], [1, 0]]], null, 0.5, 0xffffff, flat));
  probe.add(fenceObject({ type: 'garden', pts: [[0, 0], [10, 0], [10, 10], [0, 10]], gates: 1 }, flat, null));
  for (const posts of [[[0, 0]], [[0, 0], [4, 0]]]) new DraftFence(probe).update({ type: 'garden', posts, post: [4, 4] }, flat);
  return probe;
}

// The fence being drawn by hand: its placed posts and the runs between them
// stay while the pointer moves; the post at the pointer and the runs to it and
// back to the first post (the tail) follow it. The mesh stays one wall in run
// order, as the fence draws it once closed. The tail carries, hidden, the
// extent of its spans and of a post just dropped with its run, so a partial
// frame round the tail, where it was and where it is, covers all that changed.
class DraftFence {
  constructor(parent) {
    this.group = new THREE.Group();
    this.group.userData.build = '__draft';
    parent.add(this.group);
    this.fixedKey = null;
    this.fixedParts = null;
    this.fixed = null;
    this.mesh = null;
    this.tail = null;
  }

  // d: {type, posts, post}; answers whether more than the tail changed.
  update(d, heightAt) {
    const pts = d.post ? [...d.posts, d.post] : d.posts;
    const b = { type: d.type, pts, gates: 0 };
    const m = d.posts.length;
    const fixedKey = JSON.stringify([d.type, d.posts]);
    let whole = false, dropped = null;
    if (fixedKey !== this.fixedKey) {
      if (this.fixedKey !== null && JSON.stringify([d.type, d.posts.slice(0, -1)]) === this.fixedKey) {
        dropped = fenceParts(b, null, { runs: [m - 2, m - 1], posts: [m - 1, m] });
      } else whole = true;
      this.drop('fixed');
      this.fixedKey = fixedKey;
      this.fixedParts = fenceParts(b, null, { runs: [0, m - 1], posts: [0, m] });
      this.fixed = fencePosts(this.fixedParts, heightAt);
      this.group.add(this.fixed);
    }
    const tail = fenceParts(b, null, { runs: [Math.max(0, m - 1), Infinity], posts: [m, Infinity] });
    this.drop('tail');
    this.tail = fencePosts(tail, heightAt);
    const extent = new THREE.Group();
    extent.visible = false;
    if (dropped) fencePosts(dropped, heightAt, extent);
    const spans = [...(dropped?.panels ?? []), ...tail.panels];
    if (spans.length) extent.add(new THREE.Mesh(panelGeometry(spans, tail.height, heightAt), meshMaterial()));
    if (extent.children.length) this.tail.add(extent);
    this.group.add(this.tail);
    this.drop('mesh');
    this.mesh = new THREE.Mesh(panelGeometry([...this.fixedParts.panels, ...tail.panels], tail.height, heightAt), meshMaterial());
    this.group.add(this.mesh);
    return whole;
  }

  drop(part) {
    const o = this[part];
    if (!o) return;
    o.removeFromParent();
    disposeTree(o);
    this[part] = null;
  }

  dispose() {
    for (const part of ['fixed', 'mesh', 'tail']) this.drop(part);
    this.group.removeFromParent();
  }
}

// A path ribbon being sketched. Each sample adds to the end, so all but the
// last samples are settled: their place, shading and colour no longer change
// once the fading end has passed them. Settled runs of CHUNK samples become
// meshes of their own that stay; only the rest (the tail) is built again on
// each move, so a partial frame redraws round the tail, not the whole sketch.
// The pieces are cut from the whole ribbon, so they draw what it would.
const CHUNK = 32;

class SketchRibbon {
  constructor(parent) {
    this.group = new THREE.Group();
    this.group.userData.build = '__sketch';
    parent.add(this.group);
    this.key = null;
    this.line = [];
    this.chunks = [];
    this.end = 0;
    this.tail = null;
  }

  // s: the sketch, a path build of one line. Answers whether more than the
  // tail changed (the line no longer extends the last one).
  update(s, heightAt) {
    const line = s.lines[0];
    const key = `${s.type}|${s.width}`;
    const grows = key === this.key && line.length >= this.line.length
      && this.line.every((p, i) => p[0] === line[i][0] && p[1] === line[i][1]);
    let whole = false;
    if (!grows) {
      whole = this.chunks.length > 0;
      for (const c of this.chunks) { c.removeFromParent(); c.geometry.dispose(); }
      this.chunks = [];
      this.end = 0;
      this.key = key;
    }
    this.line = line.map((p) => [p[0], p[1]]);
    const r = ribbon(line, widthOf(s.width).m, surfaceOf(s.type).color, heightAt, s.soft?.[0] ?? [false, false], 7);
    const all = ribbonGeometry(r.pos, r.col, r.idx);
    all.computeVertexNormals();
    const n = r.at.length;
    const total = n ? r.at[n - 1] : 0;
    // a sample is settled when its neighbours' places are (the last one's
    // turns with the next) and the fades have their full length, the end's
    // a whole FADE beyond it
    let settled = -1;
    if (total >= 3 * FADE) while (settled + 1 <= n - 3 && total - r.at[settled + 1] >= FADE) settled++;
    while (settled - this.end >= CHUNK) {
      const c = ribbonObject(piece(all, this.end, this.end + CHUNK));
      this.group.add(c);
      this.chunks.push(c);
      this.end += CHUNK;
    }
    if (this.tail) { this.tail.removeFromParent(); this.tail.geometry.dispose(); }
    this.tail = n - 1 > this.end ? ribbonObject(piece(all, this.end, n - 1)) : null;
    if (this.tail) {
      this.tail.userData.build = '__sketch';
      this.group.add(this.tail);
    }
    all.dispose();
    return whole;
  }

  dispose() {
    this.group.traverse((o) => o.geometry?.dispose());
    this.group.removeFromParent();
  }
}

// The ribbon between samples a and b (both included) of a whole ribbon's
// geometry: its vertices as they are, the triangles between them.
function piece(g, a, b) {
  const attr = (name, k) => new THREE.Float32BufferAttribute(g.attributes[name].array.slice(2 * a * k, 2 * (b + 1) * k), k);
  const out = new THREE.BufferGeometry();
  out.setAttribute('position', attr('position', 3));
  out.setAttribute('color', attr('color', 4));
  out.setAttribute('normal', attr('normal', 3));
  const idx = [];
  for (let i = 2; i <= 2 * (b - a); i += 2) idx.push(i - 2, i - 1, i, i - 1, i + 1, i);
  out.setIndex(idx);
  return out;
}

// The builds in the scene, rebuilt only where a build (or the selection) changed.
export class BuildLayer {
  constructor(scene) {
    this.group = new THREE.Group();
    this.group.name = 'builds';
    scene.add(this.group);
    this.objects = new Map();
    this.draft = null;
    this.sketch = null;
    this.sketchId = null;
  }

  // draft: the fence being drawn, {type, posts, post}; sketch: the path being
  // sketched. Answers whether more than the live objects (the sketch and the
  // draft's tail) changed: the frame is then drawn whole.
  update(builds, heightAt, { selected = null, door = null, draft = null, sketch = null } = {}) {
    let whole = false;
    const seen = new Set();
    const doorKey = JSON.stringify(door);
    // a ribbon sketch is drawn in pieces (see SketchRibbon), stepping stones whole
    const ribbonSketch = sketch && surfaceOf(sketch.type).id !== 'stones' ? sketch : null;
    for (const b of sketch && !ribbonSketch ? [...builds, sketch] : builds) {
      const sel = selected && selected.id === b.id ? selected.line : null;
      seen.add(b.id);
      const old = this.objects.get(b.id);
      // builds are replaced, never changed in place: the object drawn last is this one
      if (old && old.build === b && old.sel === sel && old.door === doorKey) continue;
      const key = `${JSON.stringify(b)}|${sel}|${doorKey}`;
      if (old && old.key === key) { Object.assign(old, { build: b, sel, door: doorKey }); continue; }
      if (old) { old.obj.removeFromParent(); disposeTree(old.obj); }
      const obj = b.kind === 'path' ? pathObject(b, heightAt, sel) : b.kind === 'drip' ? dripObject(b, heightAt) : fenceObject(b, heightAt, door);
      obj.userData.build = b.id;
      this.group.add(obj);
      this.objects.set(b.id, { key, obj, build: b, sel, door: doorKey });
      if (b !== sketch) whole = true;
    }
    for (const [id, o] of this.objects) {
      if (seen.has(id)) continue;
      o.obj.removeFromParent();
      disposeTree(o.obj);
      this.objects.delete(id);
      if (id !== this.sketchId) whole = true;
    }
    this.sketchId = sketch && !ribbonSketch ? sketch.id : null;
    if (ribbonSketch) {
      this.sketch ??= new SketchRibbon(this.group);
      if (this.sketch.update(ribbonSketch, heightAt)) whole = true;
    } else if (this.sketch) {
      // its settled pieces were drawn in earlier frames, outside the tail's
      if (this.sketch.chunks.length) whole = true;
      this.sketch.dispose();
      this.sketch = null;
    }
    if (draft?.posts.length) {
      this.draft ??= new DraftFence(this.group);
      if (this.draft.update(draft, heightAt)) whole = true;
    } else if (this.draft) {
      this.draft.dispose();
      this.draft = null;
      whole = true;
    }
    return whole;
  }

  // What a partial frame draws again: the sketch and the draft fence's tail.
  get live() {
    const sketch = this.sketchId ? this.objects.get(this.sketchId)?.obj : this.sketch?.tail;
    return [...(sketch ? [sketch] : []), ...(this.draft?.tail ? [this.draft.tail] : [])];
  }

  dispose() {
    for (const o of this.objects.values()) disposeTree(o.obj);
    this.objects.clear();
    this.draft?.dispose();
    this.draft = null;
    this.sketch?.dispose();
    this.sketch = null;
    this.group.removeFromParent();
  }
}
