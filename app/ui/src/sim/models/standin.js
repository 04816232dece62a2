// Plain stand-in shapes for placed things until the model library draws each
// builder: a body sized and coloured by kind, so a design reads on the lot.
import * as THREE from 'three';
import { PALETTE } from './palette.js';

// builder → [width, height, depth, colour, shape]
const SHAPES = {
  cabin: [3.7, 3.2, 4.3, PALETTE.timber, 'house'],
  tinyhouse: [2.6, 4, 7.9, PALETTE.timber, 'house'],
  shed: [2.4, 2.4, 3, PALETTE.timber, 'house'],
  ibc: [1, 1.15, 1.2, '#e9ecef', 'box'],
  barrel: [0.6, 0.9, 0.6, PALETTE.water, 'cyl'],
  cistern: [2.4, 2, 2.4, '#6f7a74', 'cyl'],
  puxin: [1.6, 1.2, 1.6, '#6a7f6a', 'dome'],
  firepit: [1.1, 0.35, 1.1, '#6c625a', 'cyl'],
  chair: [0.6, 0.9, 0.6, PALETTE.timber, 'box'],
  pine: [2.4, 7, 2.4, '#2f5a35', 'cone'],
  pinetall: [3, 11, 3, '#2b4f37', 'cone'],
  rocks: [1.6, 0.7, 1.2, '#8a8780', 'rock'],
  man: [0.5, 1.78, 0.3, '#3d5a80', 'person'],
  woman: [0.48, 1.66, 0.3, '#9b4d5c', 'person'],
  kid: [0.4, 1.2, 0.25, '#d08a3a', 'person'],
  crate: [0.8, 0.6, 0.6, '#b98a57', 'box'],
};

const BY_CATEGORY = {
  Shelter: [3, 2.6, 4, PALETTE.timber, 'house'],
  Power: [0.9, 0.7, 0.5, '#2f4b63', 'box'],
  Water: [1, 1.1, 1, PALETTE.water, 'cyl'],
  Food: [1.2, 0.5, 2.4, PALETTE.veg, 'box'],
  Waste: [1.2, 2.1, 1.2, '#8c7b62', 'box'],
  'Heat & Cooking': [0.8, 0.9, 0.6, '#5f5650', 'box'],
  Vehicles: [1.9, 1.5, 4.6, '#6c7a86', 'box'],
  Landscape: [1, 1, 1, '#7f9b5b', 'box'],
};

const geometryCache = new Map();
function geo(shape) {
  if (geometryCache.has(shape)) return geometryCache.get(shape);
  let g;
  switch (shape) {
    case 'cyl': g = new THREE.CylinderGeometry(0.5, 0.5, 1, 16).translate(0, 0.5, 0); break;
    case 'cone': g = new THREE.ConeGeometry(0.5, 1, 8).translate(0, 0.5, 0); break;
    case 'dome': g = new THREE.SphereGeometry(0.5, 16, 8, 0, Math.PI * 2, 0, Math.PI / 2).scale(1, 2, 1); break;
    case 'rock': g = new THREE.DodecahedronGeometry(0.5, 0).translate(0, 0.35, 0); break;
    case 'person': g = new THREE.CapsuleGeometry(0.5, 1, 4, 8).scale(1, 0.5, 1).translate(0, 1, 0); break;
    default: g = new THREE.BoxGeometry(1, 1, 1).translate(0, 0.5, 0);
  }
  geometryCache.set(shape, g);
  return g;
}

const roofGeo = new THREE.ConeGeometry(0.75, 0.5, 4).rotateY(Math.PI / 4).translate(0, 0.25, 0);

export function standinShape(item) {
  return SHAPES[item?.builder] ?? SHAPES[item?.id] ?? BY_CATEGORY[item?.category] ?? SHAPES.crate;
}

// A group for one placed thing; materials are its own so a selection tint
// never leaks into others.
export function buildStandin(item) {
  const [w, h, d, color, shape] = standinShape(item);
  const group = new THREE.Group();
  const mat = new THREE.MeshLambertMaterial({ color });
  const body = new THREE.Mesh(geo(shape), mat);
  const bodyH = shape === 'house' ? h * 0.7 : h;
  body.scale.set(w, bodyH, d);
  body.castShadow = true;
  body.receiveShadow = true;
  group.add(body);
  if (shape === 'house') {
    const roof = new THREE.Mesh(roofGeo, new THREE.MeshLambertMaterial({ color: PALETTE.roof }));
    roof.scale.set(w * 1.02, (h - bodyH) * 2, d * 1.02);
    roof.position.y = bodyH;
    roof.castShadow = true;
    group.add(roof);
  }
  group.userData.footprint = Math.max(w, d) / 2;
  return group;
}

export function disposeStandin(group) {
  group.traverse((o) => {
    if (o.material) o.material.dispose();
  });
}
