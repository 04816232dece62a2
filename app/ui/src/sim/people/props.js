// What people carry at work: a watering can, a crate of greens, a pail, a
// basket of fruit, the basket with eggs, an armful of logs and a wheelbarrow.
// Each is built once from simple shapes (flat-shaded, one mesh) and copied.
// The sizes that placement relies on: the barrow is 1.25 m from grips to
// wheel, its wheel 0.17 m in radius; the pail hangs 0.38 m and the baskets
// 0.28 m below the hand.
// A prop's origin is where it is held: the can, pail and baskets hang from
// the hand, the crate and logs sit between the hands, the barrow's handles
// are at the hands with its wheel 1.25 m ahead along +z.
import * as THREE from 'three';
import { mergeGeometries } from 'three/examples/jsm/utils/BufferGeometryUtils.js';
import { kit } from '../models/kit.js';
import { partMaterial, plain } from '../models/model.js';

export const PROP_KINDS = Object.freeze(['can', 'crate', 'pail', 'basket', 'eggs', 'logs', 'barrow']);
export const BARROW_REACH = 1.25;
export const WHEEL_R = 0.17;
export const CAN_TIP = 0.45;
const PITCH = [-0.6, 0.9];

function basketParts(k) {
  k.cyl('basket', '#A8743A', 0.17, 0.13, 0.16, 0, -0.28, 0, 12);
  k.tube('handle', '#8A5A2A', [-0.15, -0.13, 0], [0, 0, 0], 0.012, 5);
  k.tube('handle', '#8A5A2A', [0, 0, 0], [0.15, -0.13, 0], 0.012, 5);
}

const BUILD = {
  can(k) {
    k.cyl('can', '#3E8A4A', 0.1, 0.11, 0.22, 0, -0.3, 0, 12);
    k.tube('handle', '#2F6E3A', [0, -0.08, -0.1], [0, 0, 0], 0.014, 5);
    k.tube('handle', '#2F6E3A', [0, 0, 0], [0, -0.08, 0.08], 0.014, 5);
    k.tube('spout', '#3E8A4A', [0, -0.24, 0.09], [0, -0.1, 0.34], 0.018, 6);
    k.cyl('rose', '#2F6E3A', 0.035, 0.025, 0.04, 0, -0.1, 0.35, 8, { rx: Math.PI / 3 });
  },
  pail(k) {
    k.cyl('pail', '#B8BEC4', 0.14, 0.11, 0.26, 0, -0.38, 0, 14);
    k.tube('handle', '#7D8388', [-0.14, -0.12, 0], [0, 0, 0], 0.01, 5);
    k.tube('handle', '#7D8388', [0, 0, 0], [0.14, -0.12, 0], 0.01, 5);
  },
  basket(k) {
    basketParts(k);
    for (let i = 0; i < 7; i++) k.ball('fruit', '#C0392B', 0.045, Math.cos(i * 0.9) * 0.08, -0.13, Math.sin(i * 0.9) * 0.08, 1, 1, 1, 6);
  },
  eggs(k) {
    basketParts(k);
    for (let i = 0; i < 4; i++) k.ball('egg', '#F2E6D0', 0.03, Math.cos(i * 1.6) * 0.06, -0.14, Math.sin(i * 1.6) * 0.06, 1, 1.3, 1, 6);
  },
  crate(k) {
    k.box('crate', '#B58A55', 0.42, 0.2, 0.3, 0, -0.12, 0.05);
    for (let i = 0; i < 5; i++) k.ball('greens', '#4E8A3A', 0.07, -0.14 + i * 0.07, 0.06, 0.05 + ((i % 2) - 0.5) * 0.08, 1, 0.7, 1, 6);
  },
  logs(k) {
    const at = [[-0.1, -0.06], [0, -0.06], [0.1, -0.06], [-0.05, 0.02], [0.05, 0.02]];
    for (const [x, y] of at) k.cyl('log', '#7A5634', 0.045, 0.045, 0.5, x, y, 0.08, 7, { rx: Math.PI / 2 });
  },
  barrow(k) {
    // handles from the grips (origin) forward to the tray and the wheel
    for (const side of [-1, 1]) k.tube('handles', '#6B4A2A', [side * 0.28, 0, 0], [side * 0.05, 0, BARROW_REACH], 0.02, 6);
    k.box('tray', '#2E6E8E', 0.56, 0.24, 0.62, 0, -0.02, 0.72);
    k.box('tray', '#2E6E8E', 0.6, 0.03, 0.78, 0, 0.22, 0.72);
    k.cyl('wheel', '#222222', WHEEL_R, WHEEL_R, 0.07, 0, 0, BARROW_REACH, 14, { rz: Math.PI / 2 });
    for (const side of [-1, 1]) k.bar('legs', '#6B4A2A', [side * 0.22, -0.12, 0.45], [side * 0.22, -0.45, 0.45], 0.03);
  },
};

const templates = new Map();
function template(kind) {
  let t = templates.get(kind);
  if (t) return t;
  const k = kit(() => 0.5);
  BUILD[kind](k);
  // flat-shaded: each face's own normal
  const geometries = k.parts.map((part) => {
    const g = plain(part.geometry, part.colour);
    g.computeVertexNormals();
    return g;
  });
  t = mergeGeometries(geometries);
  templates.set(kind, t);
  return t;
}

// A copy of a prop, sharing its geometry and material.
export function propMesh(kind) {
  if (!BUILD[kind]) return null;
  const m = new THREE.Mesh(template(kind), partMaterial('#ffffff'));
  m.name = `prop_${kind}`;
  m.castShadow = true;
  m.userData.prop = kind;
  return m;
}

const clamp = (v, [lo, hi]) => Math.min(hi, Math.max(lo, v));

// Where a prop goes, in the person's own frame (feet at the origin, facing
// +z, left toward +x): {at: [x, y, z], pitch (about x), roll (about z)} or
// null when it cannot be held (no hands). hands: [left, right] points;
// working: whether the job's clip is playing; job: the job's id.
export function propPlacement(kind, hands, { working = false, job = null } = {}) {
  if (working && job === 'milk' && kind === 'pail') return { at: [0, 0.38, 0.45], pitch: 0, roll: 0 };
  if (working && (kind === 'basket' || kind === 'eggs')) return { at: [-0.4, 0.28, 0.15], pitch: 0, roll: 0 };
  const [left, right] = hands ?? [];
  if (!left || !right) return null;
  const mid = [(left[0] + right[0]) / 2, (left[1] + right[1]) / 2, (left[2] + right[2]) / 2];
  if (kind === 'crate' || kind === 'logs') return { at: mid, pitch: 0, roll: 0 };
  if (kind === 'barrow') {
    const pitch = clamp(Math.asin(clamp((mid[1] - WHEEL_R) / BARROW_REACH, [-1, 1])), PITCH);
    return { at: mid, pitch, roll: 0 };
  }
  if (kind === 'can') return { at: [...right], pitch: working && job === 'water' ? CAN_TIP : 0, roll: 0 };
  return { at: [...right], pitch: 0, roll: 0 };
}
