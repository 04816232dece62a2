// The growing garden: the food plan's crops drawn in the placed beds, market
// rows and grow bags at their stage on a day of the year. Five shared shapes,
// one instanced mesh each; the beds' and rows' own sample plants are hidden
// while it shows and come back on clear.
import * as THREE from 'three';
import { cropOf } from '../food/crops.js';
import { growthStage } from '../food/growth.js';
import { seasonShading } from '../models/season.js';

const M_PER_IN = 0.0254;
const M_PER_FT = 0.3048;
const ROW_M = 100 * M_PER_FT;
const MAX_BAGS = 40;
const MAX_STRIPS = 40;
const SLOT_PLANTS = 24;
const DEAD = '#7A5A3A';
const SOIL = '#5B4632';
const BAG = '#2E2E2E';
const STAKE = '#9A7A52';
// Material names of the detailed beds' and rows' plants.
const BED_PLANTS = new Set(['wood', 'leaf', 'leaf2', 'tomato', 'kale', 'pepper', 'lettuce']);
const ROW_PLANTS = new Set(['potatoLeaf', 'potatoBloom', 'squashLeaf', 'squashLeaf2', 'squash', 'butternut', 'sweetLeaf', 'sweetLeaf2', 'beanLeaf', 'beanLeaf2']);
const FRUIT_SIZE = { pumpkin: 0.34, watermelon: 0.3, cantaloupe: 0.15 };
const HEADS = new Set(['cabbage', 'broccoli']);

// Park–Miller minimal standard generator.
export function parkMiller(seed = 1) {
  let x = seed % 2147483647 || 1;
  return () => {
    x = (x * 16807) % 2147483647;
    return (x - 1) / 2147483646;
  };
}

let shapeCache = null;
// blob, cone, cylinder, ball and box, each of unit size standing on y = 0
// (the ball and blob centred).
function shapes() {
  if (shapeCache) return shapeCache;
  shapeCache = {
    blob: new THREE.IcosahedronGeometry(0.5, 0),
    cone: new THREE.ConeGeometry(0.5, 1, 5).translate(0, 0.5, 0),
    cylinder: new THREE.CylinderGeometry(0.5, 0.5, 1, 6).translate(0, 0.5, 0),
    ball: new THREE.SphereGeometry(0.5, 7, 5),
    box: new THREE.BoxGeometry(1, 1, 1).translate(0, 0.5, 0),
  };
  return shapeCache;
}
const SHAPES = ['blob', 'cone', 'cylinder', 'ball', 'box'];

// Plants on a regular grid in a w × h area: in-row and row spacing from the
// crop, the counts cut to 80 % until they fit the maximum.
export function gridOf(crop, w, h, max) {
  const along = Math.max(0.12, crop.inRow[0] * M_PER_IN);
  const across = Math.max(0.15, (crop.rows ?? crop.inRow)[0] * M_PER_IN);
  let nx = Math.max(1, Math.floor(w / along));
  let nz = Math.max(1, Math.floor(h / across));
  while (nx * nz > max) {
    if (nx >= nz) nx = Math.max(1, Math.floor(nx * 0.8));
    else nz = Math.max(1, Math.floor(nz * 0.8));
  }
  const out = [];
  for (let i = 0; i < nx; i++) for (let j = 0; j < nz; j++) out.push([(-w / 2) + ((i + 0.5) * w) / nx, (-h / 2) + ((j + 0.5) * h) / nz]);
  return out;
}

export class GardenGrowth {
  constructor(parent) {
    this.group = new THREE.Group();
    this.group.name = 'garden-growth';
    parent.add(this.group);
    this.material = seasonShading(new THREE.MeshLambertMaterial({ color: 0xffffff }));
    this.material.name = 'garden';
    this.hidden = [];
    this.ground = () => 0;
  }

  // Hides the sample plants of a bed or row (procedural or detailed).
  hidePlants(obj, names) {
    obj.traverse((o) => {
      if (!o.isMesh || !o.visible) return;
      const mats = Array.isArray(o.material) ? o.material : [o.material];
      if (o.name === 'plants' || mats.some((m) => names.has(m?.name))) {
        o.visible = false;
        this.hidden.push(o);
      }
    });
  }

  // plan: a FoodPlan; beds and rows: [{x, z, rot, object}]; rowPlace {x, z,
  // maxLen}; bagPlace {x, z}. Answers the number of shapes drawn.
  show(plan, day, beds = [], rows = [], rowPlace = null, bagPlace = null) {
    this.clear();
    const rand = parkMiller(1);
    const lists = Object.fromEntries(SHAPES.map((s) => [s, []]));
    const m = new THREE.Matrix4();
    const q = new THREE.Quaternion();
    const e = new THREE.Euler();
    const v = new THREE.Vector3();
    const sv = new THREE.Vector3();
    const put = (shape, x, y, z, sx, sy, sz, colour, turn = 0, tilt = 0) => {
      q.setFromEuler(e.set(tilt, turn, 0, 'YXZ'));
      m.compose(v.set(x, y, z), q, sv.set(sx, sy, sz));
      lists[shape].push({ m: m.clone(), c: colour });
    };
    const frost = plan?.frost ?? null;
    const byZ = (a, b) => (a.z - b.z) || (a.x - b.x);
    const toWorld = (obj, lx, ly, lz) => { obj.updateMatrixWorld(); return obj.localToWorld(new THREE.Vector3(lx, ly, lz)); };

    // One plant of a crop at a stage; (x, y, z) is its foot in world space.
    const plantAt = (crop, st, x, y, z) => {
      const dead = st.dead;
      const H = crop.hM * st.s * (dead ? 0.5 : 1);
      const leaf = dead ? DEAD : crop.leaf;
      const fruit = crop.fruit;
      const j = () => (rand() - 0.5) * 0.06;
      const turn = rand() * Math.PI * 2;
      const r = Math.max(0.05, H * 0.45);
      switch (crop.look) {
        case 'staked':
          put('box', x, y, z, 0.03, crop.hM * 1.05, 0.03, STAKE);
          for (let i = 0; i < 3; i++) put('blob', x + j(), y + H * (0.3 + i * 0.28), z + j(), r * 0.9, r * 0.9, r * 0.9, leaf, turn + i);
          if (st.fruit && !dead) for (let i = 0; i < 6; i++) put('ball', x + (rand() - 0.5) * r, y + H * (0.25 + rand() * 0.5), z + (rand() - 0.5) * r, 0.07, 0.07, 0.07, fruit);
          break;
        case 'bush': {
          put('blob', x, y + H * 0.5, z, r * 2, H, r * 2, leaf, turn);
          if (st.fruit && !dead) {
            for (let i = 0; i < 4; i++) {
              const a = turn + i * 1.6;
              const fx = x + Math.cos(a) * r * 0.9, fz = z + Math.sin(a) * r * 0.9, fy = y + H * (0.25 + 0.4 * rand());
              if (crop.id === 'eggplant' || crop.id === 'zucchini') put('ball', fx, fy, fz, 0.07, 0.16, 0.07, fruit, a, 0.5);
              else if (crop.id === 'snapbean' || crop.id === 'drybean') put('box', fx, fy - 0.05, fz, 0.015, 0.1, 0.015, fruit, a);
              else put('ball', fx, fy, fz, 0.06, 0.07, 0.06, fruit);
            }
          }
          break;
        }
        case 'vine': {
          for (let i = 0; i < 4; i++) {
            const a = turn + (i * Math.PI) / 2;
            put('blob', x + Math.cos(a) * r * 1.3, y + H * 0.3, z + Math.sin(a) * r * 1.3, r * 1.6, H * 0.6, r * 1.6, leaf, a);
          }
          const size = FRUIT_SIZE[crop.id] ?? 0.2;
          if (st.fruit && !dead && crop.id !== 'sweetpotato') put('ball', x + r, y + size * 0.4, z, size, size * 0.8, crop.id === 'watermelon' ? size * 1.3 : size, fruit, turn);
          break;
        }
        case 'trellis':
          put('blob', x, y + H * 0.5, z, r * 1.2, H, r * 1.2, leaf, turn);
          if (st.fruit && !dead) for (let i = 0; i < 3; i++) put('box', x + j() * 3, y + H * (0.3 + i * 0.2), z + j() * 3, 0.02, 0.1, 0.02, fruit, turn + i);
          break;
        case 'rosette':
        case 'head': {
          put('blob', x, y + H * 0.35, z, r, H * 0.7, r, leaf, turn);
          for (let i = 0; i < 4; i++) {
            const a = turn + (i * Math.PI) / 2;
            if (crop.id === 'chard' && !dead) put('cylinder', x + Math.cos(a) * r * 0.4, y, z + Math.sin(a) * r * 0.4, 0.02, H * 0.6, 0.02, fruit, a, 0.3);
            put('blob', x + Math.cos(a) * r * 0.7, y + H * 0.3, z + Math.sin(a) * r * 0.7, r * 1.2, H * 0.35, r * 0.7, leaf, a);
          }
          if (crop.look === 'head' && st.s > 0.5 && !dead) {
            const hs = (crop.id === 'cabbage' ? 0.22 : 0.14) * st.s;
            put('ball', x, y + H * 0.55, z, hs, hs * (HEADS.has(crop.id) ? 0.85 : 1), hs, fruit);
          }
          break;
        }
        case 'root':
          for (let i = 0; i < 3; i++) put('cone', x + j(), y, z + j(), r * 0.45, H, r * 0.45, leaf, turn + i * 2.1, (i - 1) * 0.3);
          if (st.s > 0.5 && !dead) put('ball', x, y + 0.01, z, 0.06 * st.s, 0.04, 0.06 * st.s, fruit);
          break;
        case 'stalk':
          put('cylinder', x, y, z, 0.03, H, 0.03, leaf);
          for (let i = 0; i < 4; i++) put('cone', x, y + H * (0.25 + i * 0.15), z, 0.05, H * 0.35, 0.05, leaf, turn + i * 1.6, 1.0);
          if (st.fruit && !dead) {
            if (crop.id === 'corn') {
              put('cone', x, y + H, z, 0.04, 0.25, 0.04, '#D9C27A');
              put('ball', x + 0.05, y + H * 0.55, z, 0.05, 0.16, 0.05, fruit);
            } else {
              for (let i = 0; i < 3; i++) put('cone', x + 0.05, y + H * (0.5 + i * 0.12), z, 0.03, 0.12, 0.03, fruit, i * 2, Math.PI);
            }
          }
          break;
        case 'allium':
          for (let i = 0; i < 4; i++) put('cone', x + j() * 0.5, y, z + j() * 0.5, 0.025, H, 0.025, leaf, turn + i * 1.6, (rand() - 0.5) * 0.4);
          if (st.s > 0.6 && !dead) put('ball', x, y + 0.02, z, 0.08 * st.s, 0.06 * st.s, 0.08 * st.s, fruit);
          break;
        case 'berry':
          for (let i = 0; i < 2; i++) put('blob', x + (i - 0.5) * r, y + H * 0.4, z + j(), r * 1.4, H * 0.8, r * 1.4, leaf, turn + i);
          break;
        default: // herb
          put('blob', x, y + H * 0.45, z, r * 1.2, H * 0.9, r * 1.2, leaf, turn);
      }
    };

    const plantings = (plan?.plantings ?? []).map((p) => ({ p, crop: cropOf(p.crop) })).filter((x) => x.crop);
    const stageOf = (p) => growthStage(p, day, frost);

    // Beds: four quarter slots each, in turn.
    const slots = [];
    for (const bed of [...beds].sort(byZ)) {
      if (!bed.object) continue;
      this.hidePlants(bed.object, BED_PLANTS);
      const top = bed.object.getObjectByName('detailed') ? 0.39 : 0.26;
      for (let i = 0; i < 4; i++) slots.push({ bed, z: -0.87 + i * 0.58, top });
    }
    let slot = 0;
    for (const { p, crop } of plantings.filter((x) => x.p.where === 'bed')) {
      const st = stageOf(p);
      const need = Math.ceil(p.ft2 / 8);
      for (let k = 0; k < need && slot < slots.length; k++, slot++) {
        if (!st) continue;
        const s = slots[slot];
        for (const [gx, gz] of gridOf(crop, 1.1, 0.56, SLOT_PLANTS)) {
          const w = toWorld(s.bed.object, gx, s.top, s.z + gz);
          plantAt(crop, st, w.x, w.y, w.z);
        }
      }
    }

    // Rows: the placed market rows, 100 ft each, filled in turn; else strips at rowPlace.
    const rowPlantings = plantings.filter((x) => x.p.where === 'row');
    const sortedRows = [...rows].filter((r) => r.object).sort(byZ);
    const linePlants = (crop, st, lenM, at) => {
      const n = Math.max(4, Math.round((70 * (lenM / M_PER_FT)) / 100));
      for (let i = 0; i < n; i++) {
        const w = at((i + 0.5) / n, (rand() - 0.5) * 0.08);
        plantAt(crop, st, w.x, w.y, w.z);
      }
    };
    if (sortedRows.length) {
      let ri = 0;
      let used = 0; // ft of the current row taken
      for (const row of sortedRows) {
        this.hidePlants(row.object, ROW_PLANTS);
        if (!row.object.getObjectByName('detailed')) put('box', ...toWorld(row.object, 0, 0, 0).toArray(), 0.55, 0.1, ROW_M, SOIL, row.object.rotation.y);
      }
      for (const { p, crop } of rowPlantings) {
        const st = stageOf(p);
        let left = p.rowFt;
        while (left > 0.01 && ri < sortedRows.length) {
          const piece = Math.min(left, 100 - used);
          const obj = sortedRows[ri].object;
          const z0 = -ROW_M / 2 + used * M_PER_FT;
          const len = piece * M_PER_FT;
          if (st) linePlants(crop, st, len, (f, dx) => toWorld(obj, dx, 0.1, z0 + f * len));
          used += piece;
          left -= piece;
          if (used >= 100 - 0.01) { ri += 1; used = 0; }
        }
      }
    } else if (rowPlace && rowPlantings.length) {
      const len = Math.min(Math.max(4, rowPlace.maxLen ?? 30), 30);
      const dir = rowPlace.z >= 0 ? 1 : -1;
      let z = rowPlace.z;
      for (const { p, crop } of rowPlantings) {
        const st = stageOf(p);
        const gap = Math.max(0.45, (crop.rows ?? crop.inRow)[0] * M_PER_IN);
        const strips = Math.min(MAX_STRIPS, Math.max(1, Math.ceil((p.rowFt * M_PER_FT) / len)));
        for (let i = 0; i < strips; i++) {
          const y = this.ground(rowPlace.x, z);
          put('box', rowPlace.x, y - 0.02, z, len, 0.08, 0.55, SOIL);
          if (st) linePlants(crop, st, len, (f, dx) => { const x = rowPlace.x - len / 2 + f * len; return new THREE.Vector3(x, this.ground(x, z + dx) + 0.06, z + dx); });
          z += dir * gap;
        }
        z += dir * 0.6;
      }
    }

    // Grow bags in rows of 16 from bagPlace.
    if (bagPlace) {
      let n = 0;
      for (const { p, crop } of plantings.filter((x) => x.p.where === 'bag')) {
        const st = stageOf(p);
        for (let i = 0; i < Math.min(p.bags, MAX_BAGS); i++, n++) {
          const x = bagPlace.x + (n % 16) * 0.5;
          const z = bagPlace.z + Math.floor(n / 16) * 0.55;
          const y = this.ground(x, z);
          put('cylinder', x, y, z, 0.34, 0.3, 0.34, BAG);
          if (st) plantAt(crop, st, x, y + 0.3, z);
        }
      }
    }

    let drawn = 0;
    const c = new THREE.Color();
    const geo = shapes();
    for (const s of SHAPES) {
      const list = lists[s];
      if (!list.length) continue;
      const mesh = new THREE.InstancedMesh(geo[s], this.material, list.length);
      list.forEach((it, i) => { mesh.setMatrixAt(i, it.m); mesh.setColorAt(i, c.set(it.c)); });
      mesh.name = `garden-${s}`;
      mesh.castShadow = true;
      mesh.receiveShadow = true;
      mesh.computeBoundingSphere();
      this.group.add(mesh);
      drawn += list.length;
    }
    return drawn;
  }

  // Removes the drawn crops and brings the sample plants back.
  clear() {
    for (const o of [...this.group.children]) {
      o.removeFromParent();
      o.dispose();
    }
    for (const o of this.hidden) o.visible = true;
    this.hidden = [];
  }

  dispose() {
    this.clear();
    this.material.dispose();
    this.group.removeFromParent();
  }
}
