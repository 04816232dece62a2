// The real ground as the world draws it: a fine mesh around the lot, rings
// out to the horizon, a sea plane where the far ground meets the sea, and
// the lines laid on the ground (the lot grid, its boundary, contours), all
// following the terrain. Pads flatten the mesh; a change of pads re-shapes it
// only near the pads that changed.
import * as THREE from 'three';
import { seasonShading } from '../models/season.js';
import { valueNoise, smoothstep } from './noise.js';
import { biomeSeed } from './biomes.js';
import { coverCell } from '../lot/photo.js';
import { changedPads } from '../lot/pads.js';
import { coverVegetation } from './vegetation.js';

// Two triangles per lattice cell of the range, in the ground's own winding.
export function patchIndex(n, { i0, i1, j0, j1 }, Type = Uint32Array) {
  const out = new Type(Math.max(0, (i1 - i0) * (j1 - j0) * 6));
  let k = 0;
  for (let j = j0; j < j1; j++) {
    for (let i = i0; i < i1; i++) {
      const a = j * (n + 1) + i;
      out[k++] = a; out[k++] = a + n + 1; out[k++] = a + 1;
      out[k++] = a + 1; out[k++] = a + n + 1; out[k++] = a + n + 2;
    }
  }
  return out;
}

// Two triangles per cell of an (n + 1) × (n + 1) vertex grid laid out row by
// row, as an index attribute: 16-bit while every index stays under 65535,
// which WebGL 2 keeps for restarting strips.
export const gridIndex = (n) => new THREE.BufferAttribute(patchIndex(n, { i0: 0, i1: n, j0: 0, j1: n }, (n + 1) ** 2 - 1 >= 65535 ? Uint32Array : Uint16Array), 1);

const FAR_EDGE = 29000;
const RING_POINTS_FULL = 256;
const RING_POINTS_LOW = 128;
const PAD_COLOUR = new THREE.Color('#a39478');
const SNOW = new THREE.Color('#f1f4f7');
const PAVED = new THREE.Color('#8d8a84');
const PLAIN = new THREE.Color('#a6a6a6');
const ACCENT = 0xe0863a;
const LINE_LIFT = 0.06;

// The near mesh's reach and spacing for a lot of half h.
export function nearMeshPlan(terrain, lotHalf, nearDensity) {
  const reach = Math.min(terrain.near.half - 30, lotHalf + 70);
  const spacing = (lotHalf > 60 ? 1.6 : 1.1) / Math.max(0.5, nearDensity);
  return { reach, spacing };
}

// Radii of the far rings from the near mesh's edge to the horizon; Low
// steps out faster (software drawing pays for every triangle).
export function ringRadii(from, low = false) {
  const out = [from];
  for (let r = from; r < FAR_EDGE;) {
    r = Math.min(FAR_EDGE, r + (low ? Math.max(4, r * 0.08) : Math.max(2.5, r * 0.05)));
    out.push(r);
  }
  return out;
}

// Contour segments of a height function over a square (marching squares on a
// grid of `cell` metres): {thin, bold} flat [x, y, z, …] arrays, bold every
// fifth step.
export function contourSegments(heightFn, half, step, cell = 2, lift = LINE_LIFT) {
  const n = Math.max(2, Math.round((2 * half) / cell));
  const d = (2 * half) / n;
  const h = new Float32Array((n + 1) * (n + 1));
  for (let j = 0; j <= n; j++) for (let i = 0; i <= n; i++) h[j * (n + 1) + i] = heightFn(-half + i * d, -half + j * d);
  const thin = [];
  const bold = [];
  const at = (i, j) => h[j * (n + 1) + i];
  for (let j = 0; j < n; j++) {
    for (let i = 0; i < n; i++) {
      const c = [at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)];
      const lo = Math.min(...c);
      const hi = Math.max(...c);
      const x0 = -half + i * d;
      const z0 = -half + j * d;
      const corners = [[x0, z0], [x0 + d, z0], [x0 + d, z0 + d], [x0, z0 + d]];
      for (let k = Math.ceil(lo / step); k * step <= hi; k++) {
        const level = k * step;
        const pts = [];
        for (let e = 0; e < 4; e++) {
          const a = c[e];
          const b = c[(e + 1) % 4];
          if ((a < level) === (b < level)) continue;
          const t = (level - a) / (b - a);
          const [ax, az] = corners[e];
          const [bx, bz] = corners[(e + 1) % 4];
          pts.push([ax + (bx - ax) * t, az + (bz - az) * t]);
        }
        const out = k % 5 === 0 ? bold : thin;
        for (let p = 0; p + 1 < pts.length; p += 2) {
          const [p0, p1] = [pts[p], pts[p + 1]];
          out.push(p0[0], level + lift, p0[1], p1[0], level + lift, p1[1]);
        }
      }
    }
  }
  return { thin, bold };
}

// A polyline laid on the ground: every segment cut into pieces of about
// `piece` metres, each point at the ground height plus lift.
export function drape(points, heightFn, piece = 1, lift = LINE_LIFT) {
  const out = [];
  for (let i = 0; i + 1 < points.length; i++) {
    const [ax, az] = points[i];
    const [bx, bz] = points[i + 1];
    const k = Math.max(1, Math.ceil(Math.hypot(bx - ax, bz - az) / piece));
    for (let s = 0; s < k; s++) {
      const x0 = ax + ((bx - ax) * s) / k;
      const z0 = az + ((bz - az) * s) / k;
      const x1 = ax + ((bx - ax) * (s + 1)) / k;
      const z1 = az + ((bz - az) * (s + 1)) / k;
      out.push(x0, heightFn(x0, z0) + lift, z0, x1, heightFn(x1, z1) + lift, z1);
    }
  }
  return out;
}

function lineMesh(positions, colour, opacity, name) {
  const geo = new THREE.BufferGeometry();
  geo.setAttribute('position', new THREE.Float32BufferAttribute(positions, 3));
  const mesh = new THREE.LineSegments(geo, new THREE.LineBasicMaterial({ color: colour, transparent: true, opacity, depthWrite: false }));
  mesh.name = name;
  return mesh;
}

export class GroundLayer {
  constructor(world) {
    this.world = world;
    this.group = new THREE.Group();
    this.group.name = 'real-ground';
    world.scene.add(this.group);
    this.terrain = null;
    this.pads = [];
    this.contourStep = 0;
    this.gridOn = true;
    this.material = seasonShading(new THREE.MeshLambertMaterial({ vertexColors: true, polygonOffset: true, polygonOffsetFactor: 1, polygonOffsetUnits: 1 }));
  }

  get on() { return Boolean(this.terrain); }

  setTerrain(terrain) {
    this.terrain = terrain ?? null;
    this.pads = [];
    this.rebuild();
  }

  // Rebuilds everything (terrain, lot size, quality or landscape changed).
  rebuild() {
    this.clear();
    const w = this.world;
    const t = this.terrain;
    if (!t) { this.applyLot(); return; }
    t.setPads(this.pads);
    this.noise = valueNoise(biomeSeed(w.biome.id) + 17);
    this.buildNear();
    this.buildRings();
    this.buildSea();
    this.applyLot();
    this.drawContours();
    this.shade = this.shadeKey();
    w.marks?.applySurvey();
  }

  clear() {
    for (const o of [...this.group.children]) {
      o.geometry?.dispose();
      if (o.material !== this.material) o.material?.dispose?.();
      o.removeFromParent();
    }
    this.near = null;
    this.far = null;
    this.contours = null;
  }

  // The ground's own surfaces: the near lattice and the far rings.
  surfaces() { return [this.near, this.far].filter(Boolean); }

  // The landscape's ground colours, made once per landscape (colourAt runs
  // for every vertex).
  palette() {
    const b = this.world.biome;
    if (this.pal?.biome !== b) {
      this.pal = {
        biome: b, ground: new THREE.Color(b.ground), far: new THREE.Color(b.far), bare: new THREE.Color(b.bare.color),
        rock: new THREE.Color(b.rock), lot: new THREE.Color(b.lot),
      };
    }
    return this.pal;
  }

  // The vertex colour of the ground at (x, y, z).
  colourAt(x, y, z, c) {
    const w = this.world;
    const b = w.biome;
    const t = this.terrain;
    const half = w.half;
    const d = Math.hypot(x, z);
    const m = Math.max(Math.abs(x), Math.abs(z));
    const pal = this.palette();
    c.copy(pal.ground).lerp(pal.far, smoothstep(half + 80, 2500, d));
    const inLot = 1 - smoothstep(half - 2, half + 18, m);
    const pn = this.noise(x / 37 + 11, z / 37 - 7);
    if (inLot < 1 && b.bare.share > 0 && pn > 1 - b.bare.share * 0.6) c.lerp(pal.bare, 0.6 * (1 - inLot));
    const slope = d < 3000 ? t.slope(x, z) : 0;
    c.lerp(pal.rock, smoothstep(0.32, 0.7, slope));
    const elev = y + t.elev0;
    if (b.snow > 0) c.lerp(SNOW, 0.8 * smoothstep(3200, 3500, elev));
    if (b.groundSnow > 0 && pn < b.groundSnow) c.lerp(SNOW, 0.7);
    const cover = w.landcover;
    const tinted = cover?.near ? this.tintAt(cover.near, x, z, 0.82, 40) : 0;
    if (tinted) c.lerp(this.tint, tinted * (1 - 0.35 * inLot));
    else if (cover?.wide) {
      const k = this.tintAt(cover.wide, x, z, 0.75, 400);
      if (k) c.lerp(this.tint, k);
    }
    if (inLot > 0) c.lerp(pal.lot, 0.75 * inLot);
    const paved = w.look === 'plain' ? 0 : this.pavedAt(x, z);
    if (paved > 0) c.lerp(PAVED, 0.25 + 0.5 * paved);
    for (const p of this.pads) {
      const dx = x - p.x;
      const dz = z - p.z;
      const u = dx * Math.cos(p.rot) - dz * Math.sin(p.rot);
      const v = dx * Math.sin(p.rot) + dz * Math.cos(p.rot);
      if (Math.abs(u) <= p.hw && Math.abs(v) <= p.hd) { c.lerp(PAD_COLOUR, 0.75); break; }
    }
    c.multiplyScalar(0.94 + 0.12 * this.noise(x / 3.1, z / 3.1));
    if (w.look === 'plain') {
      const l = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
      c.setRGB(l, l, l).lerp(PLAIN, 0.6);
    }
    return c;
  }

  // The strength (0..1) of the aerial photo's paved map at (x, z); 0 where
  // it says nothing.
  pavedAt(x, z) {
    const plants = this.world.plants;
    const map = plants?.paved;
    if (!map?.data || !(map.n > 0) || !(plants.half > 0)) return 0;
    const cell = coverCell({ half: plants.half, n: map.n }, x, z);
    return cell < 0 ? 0 : map.data[cell] / 255;
  }

  // What the vertex colours depend on besides the terrain and the lot.
  shadeKey() { return [this.world.look === 'plain', this.world.plants?.paved ?? null]; }

  // The look or the paved map changed: the ground is coloured again where it
  // stands (its shape stays).
  recolour() {
    if (!this.terrain) return;
    const key = this.shadeKey();
    if (this.shade && key.every((v, i) => v === this.shade[i])) return;
    this.shade = key;
    const c = new THREE.Color();
    for (const mesh of this.surfaces()) {
      const pos = mesh.geometry.attributes.position;
      const col = mesh.geometry.attributes.color;
      for (let i = 0; i < pos.count; i++) {
        this.colourAt(pos.getX(i), pos.getY(i), pos.getZ(i), c);
        col.setXYZ(i, c.r, c.g, c.b);
      }
      col.needsUpdate = true;
    }
    this.world.changed = true;
  }

  // How much of a land cover's tint colours (x, z) (the tint left in
  // this.tint), fading over the last `fade` metres of its square.
  tintAt(cover, x, z, most, fade) {
    const cell = coverCell(cover, x, z);
    if (cell < 0) return 0;
    const r = cover.tint[cell * 3];
    const g = cover.tint[cell * 3 + 1];
    const bl = cover.tint[cell * 3 + 2];
    if (!(r + g + bl > 0)) return 0;
    this.tint = (this.tint ?? new THREE.Color()).setRGB(r * 1.25 + 0.01, g * 1.22 + 0.01, bl * 1.15 + 0.01, THREE.LinearSRGBColorSpace);
    const edge = cover.half - Math.max(Math.abs(x), Math.abs(z));
    return most * smoothstep(0, fade, edge);
  }

  buildNear() {
    const w = this.world;
    const t = this.terrain;
    const { reach, spacing } = nearMeshPlan(t, w.half, w.q.near);
    const n = Math.max(2, Math.ceil((2 * reach) / spacing));
    const pos = new Float32Array((n + 1) * (n + 1) * 3);
    const col = new Float32Array((n + 1) * (n + 1) * 3);
    const c = new THREE.Color();
    for (let j = 0; j <= n; j++) {
      for (let i = 0; i <= n; i++) {
        let x = -reach + (2 * reach * i) / n;
        let z = -reach + (2 * reach * j) / n;
        // Points beyond the circle are pulled onto it.
        const d = Math.hypot(x, z);
        if (d > reach) { x *= reach / d; z *= reach / d; }
        const y = t.heightAt(x, z);
        const k = (j * (n + 1) + i) * 3;
        pos[k] = x; pos[k + 1] = y; pos[k + 2] = z;
        this.colourAt(x, y, z, c);
        col[k] = c.r; col[k + 1] = c.g; col[k + 2] = c.b;
      }
    }
    const geo = new THREE.BufferGeometry();
    geo.setAttribute('position', new THREE.BufferAttribute(pos, 3));
    geo.setAttribute('color', new THREE.BufferAttribute(col, 3));
    geo.setIndex(gridIndex(n));
    geo.computeVertexNormals();
    geo.computeBoundingSphere();
    const mesh = new THREE.Mesh(geo, this.material);
    mesh.name = 'ground-near';
    mesh.receiveShadow = true;
    this.near = mesh;
    this.reach = reach;
    this.lattice = { n, reach };
    this.group.add(mesh);
  }

  buildRings() {
    const t = this.terrain;
    const low = this.world.quality === 'low';
    const points = low ? RING_POINTS_LOW : RING_POINTS_FULL;
    const radii = ringRadii(this.reach, low);
    const pos = new Float32Array(radii.length * points * 3);
    const col = new Float32Array(radii.length * points * 3);
    const c = new THREE.Color();
    radii.forEach((r, k) => {
      for (let i = 0; i < points; i++) {
        const a = (i / points) * Math.PI * 2;
        const x = Math.cos(a) * r;
        const z = Math.sin(a) * r;
        // The first ring tucks under the near mesh's edge.
        const y = t.natural(x, z) - (k === 0 ? 0.04 : 0);
        const o = (k * points + i) * 3;
        pos[o] = x; pos[o + 1] = y; pos[o + 2] = z;
        this.colourAt(x, y, z, c);
        col[o] = c.r; col[o + 1] = c.g; col[o + 2] = c.b;
      }
    });
    const index = [];
    for (let k = 0; k + 1 < radii.length; k++) {
      for (let i = 0; i < points; i++) {
        const a = k * points + i;
        const b = k * points + ((i + 1) % points);
        const cc = a + points;
        const dd = b + points;
        index.push(a, b, cc, b, dd, cc);
      }
    }
    const geo = new THREE.BufferGeometry();
    geo.setAttribute('position', new THREE.BufferAttribute(pos, 3));
    geo.setAttribute('color', new THREE.BufferAttribute(col, 3));
    geo.setIndex(index);
    geo.computeVertexNormals();
    geo.computeBoundingSphere();
    const mesh = new THREE.Mesh(geo, this.material);
    mesh.name = 'ground-far';
    mesh.receiveShadow = false;
    this.far = mesh;
    this.group.add(mesh);
  }

  // A sea at sea level + 0.3 m where the far grid reaches down to it.
  buildSea() {
    const t = this.terrain;
    const far = t.far ?? t.mid;
    if (!far) return;
    let low = Infinity;
    for (const v of far.heights) low = Math.min(low, v);
    if (!(low <= 1.5)) return;
    const geo = new THREE.CircleGeometry(30000, 96).rotateX(-Math.PI / 2);
    const mesh = new THREE.Mesh(geo, new THREE.MeshLambertMaterial({ color: this.world.biome.water?.color ?? '#3d5f7a' }));
    mesh.position.y = t.sea + 0.3;
    mesh.name = 'sea';
    this.group.add(mesh);
  }

  // New pads: the ground is re-shaped and re-coloured only near the pads
  // that changed.
  setPads(pads) {
    const before = this.pads;
    this.pads = Array.isArray(pads) ? pads : [];
    if (!this.terrain) return;
    this.terrain.setPads(this.pads);
    const changed = changedPads(before, this.pads);
    if (!changed.length || !this.near) return;
    const geo = this.near.geometry;
    const pos = geo.attributes.position;
    const col = geo.attributes.color;
    const c = new THREE.Color();
    const zones = changed.map((p) => ({ x: p.x, z: p.z, r: Math.hypot(p.hw, p.hd) + p.skirt + 0.5 }));
    let touched = false;
    for (let i = 0; i < pos.count; i++) {
      const x = pos.getX(i);
      const z = pos.getZ(i);
      if (!zones.some((q) => Math.abs(x - q.x) <= q.r && Math.abs(z - q.z) <= q.r && Math.hypot(x - q.x, z - q.z) <= q.r)) continue;
      const y = this.terrain.heightAt(x, z);
      pos.setY(i, y);
      this.colourAt(x, y, z, c);
      col.setXYZ(i, c.r, c.g, c.b);
      touched = true;
    }
    if (!touched) return;
    pos.needsUpdate = true;
    col.needsUpdate = true;
    geo.computeVertexNormals();
    this.applyLot();
    this.world.shadowsDirty = true;
    this.world.changed = true;
  }

  setContours(step) {
    this.contourStep = Number.isFinite(step) && step > 0 ? step : 0;
    this.drawContours();
  }

  drawContours() {
    if (this.contours) {
      for (const l of this.contours) { l.geometry.dispose(); l.material.dispose(); l.removeFromParent(); }
      this.contours = null;
    }
    const t = this.terrain;
    if (!t || !this.contourStep) { this.world.changed = true; return; }
    const half = this.world.half + 40;
    const { thin, bold } = contourSegments((x, z) => t.natural(x, z), half, this.contourStep, half > 120 ? 3 : 2);
    this.contours = [lineMesh(thin, 0x3a2f22, 0.35, 'contours'), lineMesh(bold, 0x3a2f22, 0.6, 'contours-bold')];
    for (const l of this.contours) this.group.add(l);
    this.world.changed = true;
  }

  // The lot's own drawing on real ground: the lawn gives way to the mesh,
  // the grid and boundary are laid on the ground, the stakes stand on it.
  applyLot() {
    const w = this.world;
    const g = w.lotGroup;
    if (!g) return;
    const lawn = g.getObjectByName('lawn');
    const on = this.on;
    if (lawn) lawn.userData.realGround = on;
    if (lawn && on) lawn.visible = false;
    for (const name of ['ground-grid', 'ground-boundary']) {
      const o = g.getObjectByName(name);
      if (o) { o.geometry.dispose(); o.material.dispose(); o.removeFromParent(); }
    }
    for (const l of w.gridLines ?? []) l.visible = !on && this.gridOn;
    if (w.boundary) w.boundary.visible = !on && !w.cinema;
    for (const s of w.stakes ?? []) s.position.y = w.heightAt(s.position.x, s.position.z);
    if (!on) return;
    const hf = (x, z) => w.heightAt(x, z);
    if (this.gridOn) {
      const segs = [];
      for (const l of w.gridLines ?? []) {
        const p = l.geometry.attributes.position;
        for (let i = 0; i + 1 < p.count; i += 2) segs.push(...drape([[p.getX(i), p.getZ(i)], [p.getX(i + 1), p.getZ(i + 1)]], hf, 2));
      }
      const grid = lineMesh(segs, 0xffffff, 0.14, 'ground-grid');
      grid.visible = !w.cinema;
      g.add(grid);
    }
    const b = w.boundary?.geometry.attributes.position;
    if (b) {
      const segs = [];
      for (let i = 0; i + 1 < b.count; i += 2) segs.push(...drape([[b.getX(i), b.getZ(i)], [b.getX(i + 1), b.getZ(i + 1)]], hf, 1, LINE_LIFT + 0.02));
      const edge = lineMesh(segs, ACCENT, 0.85, 'ground-boundary');
      edge.visible = !w.cinema;
      g.add(edge);
    }
  }

  // Trees and understorey sampled from the near land cover (kept until the
  // cover, terrain, lot, quality or landscape change); null without them.
  coverPlants() {
    const w = this.world;
    const cover = w.landcover?.near ?? null;
    if (!this.terrain || !cover) return null;
    const key = [cover, this.terrain, w.half, w.q.near, w.biome.id, w.lat];
    if (this.vegKey && key.every((v, i) => v === this.vegKey[i])) return this.veg;
    const t = this.terrain;
    this.vegKey = key;
    this.veg = coverVegetation({
      cover, lotHalf: w.half, density: w.q.near, heightAt: (x, z) => t.natural(x, z), slope: (x, z) => t.slope(x, z),
      elev0: t.elev0, lat: t.lat ?? w.lat, landscape: w.biome.id,
    });
    return this.veg;
  }

  setGrid(on) {
    this.gridOn = Boolean(on);
    this.applyLot();
  }

  dispose() {
    this.clear();
    this.material.dispose();
    this.group.removeFromParent();
  }
}
