// The procedural landscape around the lot: ground rings with relief, water,
// field and street patches, backdrops and flora, all seeded by the landscape
// id so a landscape always looks the same.
import * as THREE from 'three';
import { seeded } from '../models/kit.js';
import { seasonShading, leafShading, AUTUMN, DECIDUOUS_KINDS } from '../models/season.js';
import { biomeSeed } from './biomes.js';
import { valueNoise, smoothstep } from './noise.js';

const FAVOURED = Math.atan2(-26, -22); // bearing of the default view, in the x-z plane
const TREE_KINDS = new Set(['aspen', 'birch', 'cypress', 'fir', 'hardwood', 'liveoak', 'loblolly', 'maple', 'oak', 'palm', 'redwood', 'spruce', 'joshua']);
const EVERGREEN = new Set(['cypress', 'fir', 'loblolly', 'redwood', 'spruce', 'palm', 'joshua']);
// Crown radius and nominal height of the tree shapes, metres.
const TREE_SIZE = {
  fir: [2.8, 12.5], spruce: [2.6, 12.5], redwood: [2.6 * 1.6, 12.5 * 1.6], hardwood: [4.6, 9.7], maple: [4, 11], birch: [2.4, 10],
  aspen: [2.2, 10], oak: [4.6, 9.7], liveoak: [4.6 * 1.1, 9.7 * 0.7], cypress: [2.6 * 0.8, 12.5 * 0.8], palm: [3, 9],
  loblolly: [3.2 * 1.05, 14 * 1.05], joshua: [1.5, 5],
};

const col = (hex) => new THREE.Color(hex);
const angleGap = (a, b) => Math.abs(Math.atan2(Math.sin(a - b), Math.cos(a - b)));

export class Landscape {
  // terrain: the real ground, when loaded; the landscape then keeps to its
  // flora and distant backdrops and draws no ground or water of its own.
  constructor(biome, half, quality, { withRiver = false, terrain = null } = {}) {
    this.biome = biome;
    this.terrain = terrain;
    this.half = half;
    this.q = quality;
    this.group = new THREE.Group();
    this.group.name = 'landscape';
    this.rand = seeded(biomeSeed(biome.id));
    this.noise = valueNoise(biomeSeed(biome.id));
    this.withRiver = withRiver;
    this.crownList = [];
    this.water = [];
    if (!terrain) this.planWater();
    if (!terrain) {
      this.buildGround();
      this.buildWater();
      this.buildPatches();
    }
    this.buildBackdrops();
    this.buildFlora();
  }

  // Where water lies: the ocean's shore line along x, lake and pool circles.
  planWater() {
    const w = this.biome.water;
    this.oceanSide = 0;
    if (w?.kind === 'ocean') {
      this.oceanSide = this.biome.id === 'hawaii' ? 1 : -1; // +x is west
      this.shoreX = this.oceanSide * (this.half + 70);
    }
    if (w?.kind === 'lakes' || w?.kind === 'marsh') {
      const n = w.kind === 'lakes' ? 5 : 16;
      for (let i = 0, tries = 0; i < n && tries < 400; tries++) {
        const r = w.kind === 'lakes' ? 40 + this.rand() * 90 : 8 + this.rand() * 18;
        const d = this.half + r + 25 + this.rand() * (w.kind === 'lakes' ? 700 : 300);
        const a = this.rand() * Math.PI * 2;
        const c = { x: Math.cos(a) * d, z: Math.sin(a) * d, r };
        if (this.water.some((o) => Math.hypot(o.x - c.x, o.z - c.z) < o.r + c.r + 30)) continue;
        this.water.push(c);
        i++;
      }
    }
  }

  // Distance to water: negative inside it.
  waterDist(x, z) {
    let d = Infinity;
    if (this.oceanSide) d = Math.min(d, this.oceanSide > 0 ? this.shoreX - x : x - this.shoreX);
    for (const c of this.water) d = Math.min(d, Math.hypot(x - c.x, z - c.z) - c.r);
    return d;
  }

  heightAt(x, z) {
    if (this.terrain) return this.terrain.heightAt(x, z);
    const b = this.biome;
    const out = Math.max(Math.abs(x), Math.abs(z)) - this.half;
    if (out <= 0 || b.relief === 0) return 0;
    const dist = Math.hypot(x, z);
    const n = this.noise(x / b.reliefScale, z / b.reliefScale);
    let h = b.relief * smoothstep(4, 70, out) * (1 + Math.min(2.6, dist / 450)) * (n - 0.35) * 2;
    const wd = this.waterDist(x, z);
    if (wd < 60) h = h * smoothstep(-10, 60, wd) - 1.5 * (1 - smoothstep(-20, 20, wd));
    return h;
  }

  buildGround() {
    const b = this.biome;
    // The lawn covers the lot, so the ground starts at its edge.
    const radii = [0.97 * this.half, this.half, 1.45 * this.half];
    for (let r = radii[radii.length - 1]; r < 4300;) {
      r += Math.max(7, r * 0.085);
      radii.push(Math.min(r, 4300));
    }
    const seg = this.withRiver ? 360 : 160;
    const pos = [];
    const colors = [];
    const ground = col(b.ground);
    const far = col(b.far);
    const rock = col(b.rock);
    const sand = col(b.water ? '#cbbd95' : b.ground);
    const bare = col(b.bare.color);
    const snow = col('#f1f4f7');
    const c = new THREE.Color();
    for (const r of radii) {
      for (let i = 0; i < seg; i++) {
        const a = (i / seg) * Math.PI * 2;
        // Square corners near the lot, circles further out.
        const sq = r <= this.half * 1.45 ? 1 / Math.max(Math.abs(Math.cos(a)), Math.abs(Math.sin(a))) : 1;
        const rr = r * Math.min(sq, 1.42);
        const x = Math.cos(a) * rr;
        const z = Math.sin(a) * rr;
        const y = this.heightAt(x, z);
        pos.push(x, y, z);
        const d = Math.hypot(x, z);
        c.copy(ground).lerp(far, smoothstep(60, 900, d));
        const slope = Math.abs(this.heightAt(x + 3, z) - y) + Math.abs(this.heightAt(x, z + 3) - y);
        c.lerp(rock, smoothstep(1.2, 3.5, slope));
        const wd = this.waterDist(x, z);
        if (wd < 25) c.lerp(sand, 1 - smoothstep(0, 25, wd));
        const pn = this.noise(x / 37 + 11, z / 37 - 7);
        if (b.bare.share > 0 && pn > 1 - b.bare.share * 0.6) c.lerp(bare, 0.6);
        if (b.groundSnow > 0 && pn < b.groundSnow) c.lerp(snow, 0.7);
        if (b.snow > 0 && b.relief > 0 && y > b.relief * 2.2 * (1 - b.snow)) c.lerp(snow, 0.8);
        if (d < this.half * 1.02) c.copy(col(b.lot));
        colors.push(c.r, c.g, c.b);
      }
    }
    const index = [];
    for (let k = 0; k + 1 < radii.length; k++) {
      for (let i = 0; i < seg; i++) {
        const a = k * seg + i;
        const b2 = k * seg + ((i + 1) % seg);
        const c2 = (k + 1) * seg + i;
        const d2 = (k + 1) * seg + ((i + 1) % seg);
        index.push(a, b2, c2, b2, d2, c2);
      }
    }
    const geo = new THREE.BufferGeometry();
    geo.setAttribute('position', new THREE.Float32BufferAttribute(pos, 3));
    geo.setAttribute('color', new THREE.Float32BufferAttribute(colors, 3));
    geo.setIndex(index);
    geo.computeVertexNormals();
    const mat = seasonShading(new THREE.MeshLambertMaterial({ vertexColors: true }));
    const mesh = new THREE.Mesh(geo, mat);
    mesh.position.y = -0.02;
    mesh.receiveShadow = true;
    mesh.name = 'ground';
    this.ground = mesh;
    this.add(mesh);
  }

  buildWater() {
    const w = this.biome.water;
    if (!w) return;
    const mat = new THREE.MeshLambertMaterial({ color: w.color, transparent: true, opacity: 0.92 });
    if (this.oceanSide) {
      const geo = new THREE.PlaneGeometry(6000, 12000);
      geo.rotateX(-Math.PI / 2);
      const sea = new THREE.Mesh(geo, mat);
      sea.position.set(this.shoreX + this.oceanSide * 3000, -0.6, 0);
      this.add(sea);
    }
    for (const c of this.water) {
      const geo = new THREE.CircleGeometry(c.r, 32);
      geo.rotateX(-Math.PI / 2);
      const m = new THREE.Mesh(geo, mat);
      m.position.set(c.x, -0.5, c.z);
      this.add(m);
    }
  }

  buildPatches() {
    const kind = this.biome.patches;
    if (!kind) return;
    const boxes = [];
    const colors = [];
    if (kind === 'fields') {
      const crops = ['#b9a45a', '#7f9c4a', '#a68e52', '#6d8f45', '#c8b677', '#8da556', '#9a7b4f'].map(col);
      const size = 96;
      const lane = 5;
      for (let gx = -16; gx <= 15; gx++) {
        for (let gz = -16; gz <= 15; gz++) {
          const x = (gx + 0.5) * size;
          const z = (gz + 0.5) * size;
          const d = Math.hypot(x, z);
          if (d > 1500 || Math.max(Math.abs(x), Math.abs(z)) < this.half + size * 0.6) continue;
          if (this.rand() < 0.14) continue;
          if (angleGap(Math.atan2(z, x), Math.atan2(26, 22)) < 0.35 && d < 600) continue; // toward the camera
          boxes.push([x, z, size - lane, size - lane, 0]);
          colors.push(crops[Math.floor(this.rand() * crops.length)]);
        }
      }
      boxes.push([0, -this.half - 12, 6, 3000, 0]);
      colors.push(col('#9c9282'));
    } else {
      const road = col('#55575a');
      const kerb = col('#a7a49c');
      const step = kind === 'streets' ? 110 : 160;
      for (let k = -8; k <= 8; k++) {
        const off = k * step + (k >= 0 ? this.half + 14 : -this.half - 14) - (k >= 0 ? 0 : 0);
        if (Math.abs(off) > 1400) continue;
        boxes.push([off, 0, 10, 2800, 0]); colors.push(road);
        boxes.push([0, off, 2800, 10, 0]); colors.push(road);
        if (Math.abs(k) <= 1) {
          boxes.push([off, 0, 13, 2800, -0.01]); colors.push(kerb);
          boxes.push([0, off, 2800, 13, -0.01]); colors.push(kerb);
        }
        if (kind === 'mainstreet') break;
      }
    }
    const geo = new THREE.PlaneGeometry(1, 1);
    geo.rotateX(-Math.PI / 2);
    const mat = new THREE.MeshLambertMaterial({ color: 0xffffff });
    const mesh = new THREE.InstancedMesh(geo, mat, boxes.length);
    const m = new THREE.Matrix4();
    boxes.forEach(([x, z, sx, sz, dy], i) => {
      m.makeScale(sx, 1, sz).setPosition(x, this.heightAt(x, z) + 0.05 + dy, z);
      mesh.setMatrixAt(i, m);
      mesh.setColorAt(i, colors[i]);
    });
    mesh.receiveShadow = true;
    this.patchBoxes = boxes;
    this.add(mesh);
  }

  inPatch(x, z) {
    return (this.patchBoxes ?? []).some(([px, pz, sx, sz]) => Math.abs(x - px) < sx / 2 && Math.abs(z - pz) < sz / 2);
  }

  // Backdrops: shapes far out, taller toward the default view.
  buildBackdrops() {
    const b = this.biome;
    const rock = col(b.rock);
    const hue = col(b.hue);
    const snowC = col(b.hue2);
    const parts = { cone: [], box: [], cyl: [] };
    const put = (kind, x, z, w, h, d, color, rot = 0, y0 = 0) => {
      if (this.waterDist(x, z) < 20 + w / 2) return;
      parts[kind].push({ x, z, w, h, d, color, rot, y0 });
    };
    const near = (a) => (angleGap(a, FAVOURED) < 0.72 ? 1.25 : 1);
    const band = (radius, lo, hi, color, count = 48) => {
      for (let i = 0; i < count; i++) {
        const a = (i / count) * Math.PI * 2 + this.rand() * 0.1;
        const h = lo + this.rand() * (hi - lo);
        put('cone', Math.cos(a) * radius, Math.sin(a) * radius, h * 5, h, h * 5, color);
      }
    };
    // On real ground the hills are the ground's own: only the built backdrops stay.
    for (const kind of this.terrain ? b.backdrop.filter((k) => ['skyline', 'town', 'farmsteads'].includes(k)) : b.backdrop) {
      if (kind === 'peaks') {
        for (let i = 0; i < 26; i++) {
          const a = this.rand() * Math.PI * 2;
          const r = 1050 + this.rand() * 700;
          const w = 230 + this.rand() * 210;
          const h = (170 + this.rand() * 190) * near(a);
          const x = Math.cos(a) * r;
          const z = Math.sin(a) * r;
          put('cone', x, z, w, h, w, rock);
          if (b.snow > 0) put('cone', x, z, w * b.snow * 0.95, h * b.snow, w * b.snow * 0.95, snowC, 0, (1 - b.snow) * h);
          if (this.rand() < 0.7) put('cone', x + w * 0.35, z + w * 0.2, w * 0.7, h * 0.7, w * 0.7, rock);
        }
      } else if (kind === 'coastrange') {
        band(520, 50, 110, hue.clone().lerp(col(b.far), 0.4));
        band(820, 80, 170, hue);
        put('cone', Math.cos(FAVOURED) * 1350, Math.sin(FAVOURED) * 1350, 900, 470, 900, rock);
        put('cone', Math.cos(FAVOURED) * 1350, Math.sin(FAVOURED) * 1350, 300, 160, 300, snowC);
      } else if (kind === 'ridges') {
        const fade = col('#9aaabb');
        [[430, 30, 70], [640, 55, 105], [900, 80, 150], [1250, 110, 200]].forEach(([r, lo, hi], i) => band(r, lo, hi, hue.clone().lerp(fade, i / 3)));
      } else if (kind === 'hills') {
        band(520, 14, 42, hue.clone().lerp(col(b.far), 0.5));
        band(900, 26, 70, hue);
      } else if (kind === 'lowsnow') {
        band(600, 10, 30, hue);
        band(1000, 20, 50, hue.clone().lerp(snowC, 0.4));
        for (let i = 0; i < 10; i++) {
          const a = FAVOURED + (this.rand() - 0.5) * 2.4;
          const r = 1350 + this.rand() * 300;
          put('cone', Math.cos(a) * r, Math.sin(a) * r, 400, 160 + this.rand() * 120, 400, snowC);
        }
      } else if (kind === 'ranges') {
        const k = b.id === 'desert' ? 1.25 : 1;
        for (let i = 0; i < 14; i++) {
          const a = (i / 14) * Math.PI * 2 + this.rand() * 0.2;
          const r = 950 + this.rand() * 500;
          put('cone', Math.cos(a) * r, Math.sin(a) * r, 700 + this.rand() * 500, (60 + this.rand() * 110) * k, 260, hue, -a);
        }
      } else if (kind === 'mesas') {
        const n = b.id === 'desert' ? 6 : 24;
        for (let i = 0; i < n; i++) {
          const a = this.rand() * Math.PI * 2;
          const r = 500 + this.rand() * 1000;
          const w = 120 + this.rand() * 260;
          put('cyl', Math.cos(a) * r, Math.sin(a) * r, w, 40 + this.rand() * 90, w, rock.clone().lerp(hue, 0.3));
        }
      } else if (kind === 'volcano') {
        const x = Math.cos(FAVOURED) * 900;
        const z = Math.sin(FAVOURED) * 900;
        put('cone', x * 1.7, z * 1.7, 3200, 1650, 3200, hue);
        for (let i = 0; i < 4; i++) put('cone', x + (this.rand() - 0.5) * 500, z + (this.rand() - 0.5) * 500, 140, 50, 140, col('#4a3a34'));
        band(520, 10, 30, col(b.ground));
      } else if (kind === 'skyline' || kind === 'town' || kind === 'farmsteads') {
        const n = kind === 'skyline' ? 90 : kind === 'town' ? 60 : 24;
        for (let i = 0; i < n; i++) {
          const a = kind === 'farmsteads' ? this.rand() * Math.PI * 2 : FAVOURED + (this.rand() - 0.5) * (kind === 'skyline' ? 2.6 : 1.8);
          const r = kind === 'skyline' ? 700 + this.rand() * 600 : kind === 'town' ? 200 + this.rand() * 300 : 300 + this.rand() * 900;
          const tall = kind === 'skyline' ? 30 + this.rand() * 160 : kind === 'town' ? 5 + this.rand() * 7 : 5 + this.rand() * 4;
          const w = kind === 'skyline' ? 20 + this.rand() * 30 : 8 + this.rand() * 10;
          const tone = col(['#b7b2a8', '#8f9aa4', '#a9745e', '#c9c2b3', '#7d8794'][i % 5]);
          const x = Math.cos(a) * r;
          const z = Math.sin(a) * r;
          if (this.inPatch(x, z)) continue;
          put('box', x, z, w, tall, w * (0.7 + this.rand() * 0.6), tone, this.rand());
          if (kind === 'farmsteads' && i % 3 === 0) put('cyl', x + w, z, 4, 14, 4, col('#c7c9c9'));
        }
      } else if (kind === 'dunes' && this.oceanSide) {
        for (let i = 0; i < 40; i++) {
          const z = (this.rand() - 0.5) * 2400;
          put('cone', this.shoreX - this.oceanSide * (30 + this.rand() * 40), z, 60, 4 + this.rand() * 5, 40, col('#d8c9a0'));
        }
      } else if (kind === 'lighthouse' && this.oceanSide) {
        const z = -500;
        parts.cyl.push({ x: this.shoreX - this.oceanSide * 15, z, w: 5, h: 24, d: 5, color: col('#f2efe8'), rot: 0 });
      }
    }
    const geos = {
      cone: new THREE.ConeGeometry(0.5, 1, 9, 1).translate(0, 0.5, 0),
      box: new THREE.BoxGeometry(1, 1, 1).translate(0, 0.5, 0),
      cyl: new THREE.CylinderGeometry(0.45, 0.5, 1, 14).translate(0, 0.5, 0),
    };
    for (const [k, list] of Object.entries(parts)) {
      if (!list.length) continue;
      const mesh = new THREE.InstancedMesh(geos[k], new THREE.MeshLambertMaterial({ color: 0xffffff, flatShading: true }), list.length);
      const m = new THREE.Matrix4();
      const qn = new THREE.Quaternion();
      list.forEach((p, i) => {
        qn.setFromAxisAngle(new THREE.Object3D().up, p.rot ?? 0);
        const y = this.heightAt(p.x, p.z) - 1 + (p.y0 ?? 0);
        m.compose(new THREE.Vector3(p.x, y, p.z), qn, new THREE.Vector3(p.w, p.h, p.d));
        mesh.setMatrixAt(i, m);
        mesh.setColorAt(i, p.color);
      });
      mesh.name = `backdrop-${k}`;
      this.add(mesh);
    }
  }

  // Flora: near instances from just past the lot to half + 180 m, far ones out to 1,150 m.
  buildFlora() {
    const shapes = floraShapes();
    const placed = new Map();
    const push = (key, entry) => {
      if (!placed.has(key)) placed.set(key, []);
      placed.get(key).push(entry);
    };
    for (const fl of this.biome.flora) {
      const gap = fl.minGap ?? 6;
      const r0 = 1.1 * this.half + gap;
      const r1 = this.half + 180;
      for (const [band, count, lo, hi, pow] of [['near', fl.near * this.q.near, r0, r1, 1.25], ['far', fl.far * this.q.far, r1, 1150, 1.1]]) {
        let made = 0;
        for (let tries = 0; made < Math.round(count) && tries < count * 6; tries++) {
          const a = this.rand() * Math.PI * 2;
          const d = lo + (hi - lo) * Math.pow(this.rand(), pow);
          const x = Math.cos(a) * d;
          const z = Math.sin(a) * d;
          if (Math.max(Math.abs(x), Math.abs(z)) < this.half + 2) continue;
          if (angleGap(Math.atan2(z, x), Math.atan2(26, 22)) < 0.18 && d < 260) continue; // keep the default view open
          if (this.inPatch(x, z)) continue;
          const wd = this.waterDist(x, z);
          if (fl.zone === 'land' && wd < 4) continue;
          if (fl.zone === 'shore' && (wd < -2 || wd > 18)) continue;
          if (fl.zone === 'water' && wd > 0) continue;
          const y = this.heightAt(x, z);
          if (Math.abs(this.heightAt(x + 2, z) - y) > 1.6) continue;
          const s = fl.scale[0] + this.rand() * (fl.scale[1] - fl.scale[0]);
          const tint = 0.88 + this.rand() * 0.22;
          const rot = this.rand() * Math.PI * 2;
          made++;
          // Trees near the lot belong to its vegetation, which Low draws only on the property.
          const vegetation = band === 'near' && TREE_KINDS.has(fl.kind);
          if (!vegetation || this.q.outerVegetation !== false) push(`${fl.kind}-${band}`, { kind: fl.kind, x, y, z, s, tint, rot });
          if (band === 'near' && TREE_KINDS.has(fl.kind)) {
            const [cr, h] = TREE_SIZE[fl.kind] ?? [1.5, 8];
            this.crownList.push({ x, z, r: cr * s, y0: y + h * s * 0.3, y1: y + h * s, ever: EVERGREEN.has(fl.kind) });
          }
        }
      }
    }
    const m = new THREE.Matrix4();
    const qn = new THREE.Quaternion();
    const up = new THREE.Vector3(0, 1, 0);
    const c = new THREE.Color();
    for (const [key, list] of placed) {
      const kind = key.replace(/-(near|far)$/, '');
      const shape = shapes[kind] ?? shapes.shrub;
      for (const part of shape) {
        const mesh = new THREE.InstancedMesh(part.geo, part.mat, list.length);
        list.forEach((p, i) => {
          qn.setFromAxisAngle(up, p.rot);
          m.compose(new THREE.Vector3(p.x, p.y, p.z), qn, new THREE.Vector3(p.s, p.s, p.s));
          mesh.setMatrixAt(i, m);
          mesh.setColorAt(i, c.set(part.color).multiplyScalar(p.tint));
        });
        mesh.castShadow = key.endsWith('-near') && this.q.shadows;
        mesh.receiveShadow = key.endsWith('-near');
        mesh.name = key;
        this.add(mesh);
      }
    }
  }

  add(obj) {
    this.group.add(obj);
  }

  crowns() { return this.crownList; }

  dispose() {
    const shared = new Set(Object.values(floraShapes()).flat().map((p) => p.geo));
    this.group.traverse((o) => {
      if (!shared.has(o.geometry)) o.geometry?.dispose?.();
      const mats = Array.isArray(o.material) ? o.material : o.material ? [o.material] : [];
      for (const mt of mats) mt.dispose?.();
      if (o.isInstancedMesh) o.dispose();
    });
    this.group.removeFromParent();
  }
}

let shapeCache = null;
// Low-poly shapes of the flora kinds, shared by every landscape.
function floraShapes() {
  if (shapeCache) return shapeCache;
  const mat = () => seasonShading(new THREE.MeshLambertMaterial({ color: 0xffffff, flatShading: true }));
  const trunk = new THREE.CylinderGeometry(0.14, 0.22, 1, 6).translate(0, 0.5, 0);
  const part = (geo, color) => ({ geo, mat: mat(), color });
  const conifer = (h, r, color) => [
    part(trunk.clone().scale(1, h * 0.25, 1), '#5a4330'),
    part(new THREE.ConeGeometry(r, h * 0.85, 7).translate(0, h * 0.55, 0), color),
  ];
  const broad = (h, r, color, squash = 0.8) => [
    part(trunk.clone().scale(1.3, h * 0.45, 1.3), '#5e4632'),
    part(new THREE.IcosahedronGeometry(r, 0).scale(1, squash, 1).translate(0, h * 0.62, 0), color),
  ];
  // The crown (last part) of a deciduous kind turns with the season.
  const deciduous = (kind, parts) => {
    const crown = parts.at(-1);
    crown.geo.computeBoundingBox();
    const centre = crown.geo.boundingBox.getCenter(new THREE.Vector3()).toArray();
    crown.mat = leafShading(new THREE.MeshLambertMaterial({ color: 0xffffff, flatShading: true }), AUTUMN[DECIDUOUS_KINDS[kind]], centre);
    return parts;
  };
  shapeCache = {
    fir: conifer(12.5, 2.8, '#2f5a35'),
    spruce: conifer(12.5, 2.6, '#2b4f37'),
    redwood: conifer(20, 4.2, '#34573a'),
    cypress: conifer(10, 2.1, '#4a6a3c'),
    loblolly: [part(trunk.clone().scale(1.1, 10, 1.1), '#6a4e37'), part(new THREE.IcosahedronGeometry(3.2, 0).scale(1, 0.6, 1).translate(0, 12, 0), '#3f6336')],
    hardwood: deciduous('hardwood', broad(9.7, 4.6, '#4d7a3a')),
    oak: deciduous('oak', broad(9.7, 4.6, '#4b7337')),
    liveoak: broad(6.8, 5, '#4a6b35', 0.55),
    maple: deciduous('maple', broad(11, 4, '#5a8a3c')),
    birch: deciduous('birch', [part(trunk.clone().scale(0.8, 5, 0.8), '#e8e4da'), part(new THREE.IcosahedronGeometry(2.4, 0).scale(1, 1.3, 1).translate(0, 7, 0), '#6d9a45')]),
    aspen: deciduous('aspen', [part(trunk.clone().scale(0.8, 5, 0.8), '#ddd8c8'), part(new THREE.IcosahedronGeometry(2.2, 0).scale(1, 1.4, 1).translate(0, 7, 0), '#7aa34a')]),
    palm: [part(trunk.clone().scale(0.9, 9, 0.9), '#8a7358'), part(new THREE.ConeGeometry(3, 1.2, 7).rotateX(Math.PI).translate(0, 9.2, 0), '#4f8a3c')],
    tropical: broad(3, 1.8, '#3f8a3f', 1),
    palmetto: [part(new THREE.ConeGeometry(1.4, 1.2, 7).rotateX(Math.PI).translate(0, 1, 0), '#5b8a43')],
    joshua: [part(trunk.clone().scale(1.2, 3, 1.2), '#7a6d55'), part(new THREE.IcosahedronGeometry(1.3, 0).translate(0, 4, 0), '#6d7f4a')],
    saguaro: [part(new THREE.CylinderGeometry(0.35, 0.4, 7, 8).translate(0, 3.5, 0), '#5d7a45'),
      part(new THREE.CylinderGeometry(0.25, 0.25, 2.4, 6).translate(1, 4, 0), '#5d7a45')],
    shrub: [part(new THREE.IcosahedronGeometry(1.1, 0).scale(1, 0.7, 1).translate(0, 0.6, 0), '#5f7f41')],
    sage: [part(new THREE.IcosahedronGeometry(0.8, 0).scale(1, 0.6, 1).translate(0, 0.4, 0), '#9aa58a')],
    grass: [part(new THREE.ConeGeometry(0.5, 0.9, 5).translate(0, 0.45, 0), '#8da45a')],
    reeds: [part(new THREE.ConeGeometry(0.5, 1.6, 5).translate(0, 0.8, 0), '#9a9a5e')],
    rock: [part(new THREE.DodecahedronGeometry(1, 0).scale(1, 0.6, 1).translate(0, 0.3, 0), '#8a8780')],
    boulder: [part(new THREE.DodecahedronGeometry(1.4, 0).scale(1, 0.7, 1).translate(0, 0.5, 0), '#8d8a84')],
    redrock: [part(new THREE.DodecahedronGeometry(1.6, 0).scale(1, 0.8, 1).translate(0, 0.6, 0), '#a5583a')],
    lava: [part(new THREE.DodecahedronGeometry(1.4, 0).scale(1.4, 0.35, 1).translate(0, 0.2, 0), '#2e2a28')],
    snowdrift: [part(new THREE.SphereGeometry(1.6, 8, 4, 0, Math.PI * 2, 0, Math.PI / 2).scale(1.6, 0.4, 1), '#f1f4f7')],
    haybale: [part(new THREE.CylinderGeometry(0.8, 0.8, 1.2, 10).rotateZ(Math.PI / 2).translate(0, 0.8, 0), '#c9b46a')],
    fence: [part(new THREE.BoxGeometry(6, 1.1, 0.1).translate(0, 0.55, 0), '#8b7355')],
    stonewall: [part(new THREE.BoxGeometry(8, 0.8, 0.7).translate(0, 0.4, 0), '#8e8b85')],
    house: [part(new THREE.BoxGeometry(9, 5, 7).translate(0, 2.5, 0), '#c8c0b0'),
      part(new THREE.ConeGeometry(6.3, 3, 4).rotateY(Math.PI / 4).scale(1, 1, 0.78).translate(0, 6.5, 0), '#6b4a3e')],
  };
  return shapeCache;
}
