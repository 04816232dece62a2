// The foundations under things on sloping ground, drawn as one mesh named
// "foundations": footing pads, block stacks, posts, beams, knee braces, stem
// walls and a platform deck, each reaching from the ground to the floor.
import * as THREE from 'three';
import { mergeGeometries } from 'three/examples/jsm/utils/BufferGeometryUtils.js';
import { foundationLayout } from '../lot/foundations.js';

const CONCRETE = new THREE.Color('#9d9a93');
const BLOCK = new THREE.Color('#8c8a84');
const WOOD = new THREE.Color('#8a6a48');
const STEEL = new THREE.Color('#5d6166');
const BLOCK_H = 0.2;

// A box of size (w, h, d) whose base centre sits at (x, y, z), turned by yaw.
function box(out, colour, w, h, d, x, y, z, yaw) {
  if (!(h > 0.005)) return;
  const g = new THREE.BoxGeometry(w, h, d);
  g.translate(0, h / 2, 0);
  g.rotateY(yaw);
  g.translate(x, y, z);
  const n = g.attributes.position.count;
  const c = new Float32Array(n * 3);
  for (let i = 0; i < n; i++) { c[i * 3] = colour.r; c[i * 3 + 1] = colour.g; c[i * 3 + 2] = colour.b; }
  g.setAttribute('color', new THREE.BufferAttribute(c, 3));
  out.push(g);
}

// A beam from a to b ({x, y, z}) of square side s.
function beam(out, colour, a, b, s) {
  const len = Math.hypot(b.x - a.x, b.y - a.y, b.z - a.z);
  if (!(len > 0.01)) return;
  const g = new THREE.BoxGeometry(s, len, s).translate(0, len / 2, 0);
  const dir = new THREE.Vector3(b.x - a.x, b.y - a.y, b.z - a.z).normalize();
  g.applyQuaternion(new THREE.Quaternion().setFromUnitVectors(new THREE.Vector3(0, 1, 0), dir));
  g.translate(a.x, a.y, a.z);
  const n = g.attributes.position.count;
  const c = new Float32Array(n * 3);
  for (let i = 0; i < n; i++) { c[i * 3] = colour.r; c[i * 3 + 1] = colour.g; c[i * 3 + 2] = colour.b; }
  g.setAttribute('color', new THREE.BufferAttribute(c, 3));
  out.push(g);
}

function stack(out, x, ground, top, yaw) {
  const h = top - ground;
  const doubled = h > 0.91;
  for (let y = ground, k = 0; y < top - 1e-3; y += BLOCK_H, k++) {
    const hh = Math.min(BLOCK_H, top - y);
    const turn = yaw + (k % 2 ? Math.PI / 2 : 0);
    box(out, BLOCK, 0.4, hh, doubled ? 0.4 : 0.2, x.x, y, x.z, turn);
  }
}

function jobParts(job, heightFn, out) {
  const lay = foundationLayout(job, heightFn);
  const yaw = job.yaw;
  const top = job.floorY;
  if (job.kind === 'stem') {
    // Wall pieces of about 0.6 m round the footprint's edge.
    const corners = [[-job.hw, -job.hd], [job.hw, -job.hd], [job.hw, job.hd], [-job.hw, job.hd]];
    const c = Math.cos(yaw);
    const s = Math.sin(yaw);
    const at = (u, v) => ({ x: job.cx + u * c + v * s, z: job.cz - u * s + v * c });
    for (let e = 0; e < 4; e++) {
      const [u0, v0] = corners[e];
      const [u1, v1] = corners[(e + 1) % 4];
      const len = Math.hypot(u1 - u0, v1 - v0);
      const k = Math.max(1, Math.round(len / 0.6));
      const along = Math.atan2(-(v1 - v0), u1 - u0);
      for (let i = 0; i < k; i++) {
        const p = at(u0 + ((u1 - u0) * (i + 0.5)) / k, v0 + ((v1 - v0) * (i + 0.5)) / k);
        const g = heightFn(p.x, p.z) - 0.15;
        box(out, CONCRETE, len / k + 0.01, top - g, 0.2, p.x, g, p.z, yaw + along);
      }
    }
    return;
  }
  for (const p of lay.points) {
    const g = p.ground;
    box(out, CONCRETE, 0.41, 0.1, 0.41, p.x, g - 0.05, p.z, yaw);
    if (job.kind === 'blocks') stack(out, p, g + 0.05, top + 0.5, yaw);
    else if (job.kind === 'skids') stack(out, p, g + 0.05, top - 0.15, yaw);
    else {
      const postTop = top - 0.12;
      box(out, WOOD, 0.14, postTop - g - 0.05, 0.14, p.x, g + 0.05, p.z, yaw);
      if (postTop - g >= 1.22) {
        const c = Math.cos(yaw);
        const s = Math.sin(yaw);
        for (const dir of [-1, 1]) {
          const foot = { x: p.x + dir * 0.6 * (lay.longU ? c : s), y: postTop - 0.6, z: p.z + dir * 0.6 * (lay.longU ? -s : c) };
          beam(out, WOOD, { x: p.x, y: postTop - 0.7, z: p.z }, { ...foot, y: postTop - 0.05 }, 0.08);
        }
      }
    }
  }
  // Beams or skids along each row.
  if (job.kind !== 'blocks') {
    const byRow = new Map();
    for (const p of lay.points) {
      const key = p.v.toFixed(3);
      if (!byRow.has(key)) byRow.set(key, []);
      byRow.get(key).push(p);
    }
    const y = job.kind === 'skids' ? top - 0.15 : top - 0.12;
    for (const row of byRow.values()) {
      const a = row[0];
      const b = row[row.length - 1];
      const dx = b.x - a.x;
      const dz = b.z - a.z;
      const len = Math.hypot(dx, dz);
      box(out, WOOD, len + 0.3, 0.15, 0.14, (a.x + b.x) / 2, y, (a.z + b.z) / 2, Math.atan2(-dz, dx));
    }
  }
  if (job.kind === 'platform') box(out, WOOD, 2 * job.hw, 0.05, 2 * job.hd, job.cx, top - 0.05, job.cz, yaw);
  if (job.kind === 'blocks') {
    // Four corner jacks.
    for (const [u, v] of [[-1, -1], [1, -1], [1, 1], [-1, 1]]) {
      const lu = u * (job.hw - 0.2);
      const lv = v * (job.hd - 0.2);
      const x = job.cx + lu * Math.cos(yaw) + lv * Math.sin(yaw);
      const z = job.cz - lu * Math.sin(yaw) + lv * Math.cos(yaw);
      const g = heightFn(x, z);
      box(out, STEEL, 0.08, top + 0.5 - g, 0.08, x, g, z, yaw);
    }
  }
}

// One mesh for every job, or null when there is none.
export function foundationMesh(jobs, heightFn, material) {
  const parts = [];
  for (const job of jobs) jobParts(job, heightFn, parts);
  if (!parts.length) return null;
  const geo = mergeGeometries(parts, false);
  for (const p of parts) p.dispose();
  const mesh = new THREE.Mesh(geo, material);
  mesh.name = 'foundations';
  mesh.castShadow = true;
  mesh.receiveShadow = true;
  return mesh;
}
