// The X-ray of a septic system: what lies buried under its lids and drain
// field (the tank, its risers, the outlet to the distribution box, the header
// and three chamber trenches), drawn through the ground while it is selected.
import * as THREE from 'three';
import { mergeGeometries } from 'three/examples/jsm/utils/BufferGeometryUtils.js';

export const XRAY_BUILDERS = new Set(['septic']);

// Trench centres and their run, in the model's frame, under the drain field
// strips of the septic model: 45 ft trenches 6 ft apart.
const TRENCH_X = [-3, -4.8, -6.6];
const TRENCH_Z = 4;
const TRENCH_LEN = 13;
const DBOX = [-1.8, -0.55, 2.2];

const box = (w, h, d, x, y, z) => new THREE.BoxGeometry(w, h, d).translate(x, y, z);

function pipe(a, b, r = 0.05) {
  const va = new THREE.Vector3(...a);
  const vb = new THREE.Vector3(...b);
  const g = new THREE.CylinderGeometry(r, r, va.distanceTo(vb), 8);
  g.applyQuaternion(new THREE.Quaternion().setFromUnitVectors(new THREE.Vector3(0, 1, 0), vb.clone().sub(va).normalize()));
  const mid = va.add(vb).multiplyScalar(0.5);
  return g.translate(mid.x, mid.y, mid.z);
}

// An arched plastic chamber lying along z, its open side down.
function chamber(x) {
  const g = new THREE.CylinderGeometry(0.38, 0.38, TRENCH_LEN, 12, 1, true, -Math.PI / 2, Math.PI);
  g.rotateX(-Math.PI / 2);
  return g.translate(x, -0.95, TRENCH_Z);
}

// [name, colour, geometries] of the buried parts.
export function xrayParts() {
  return [
    ['tank', '#9AA3A8', [box(1.5, 1.3, 2.9, 0, -0.95, 0)]],
    ['risers', '#4F5B52', [-0.9, 0.9].map((z) => new THREE.CylinderGeometry(0.24, 0.24, 0.35, 14).translate(0, -0.12, z))],
    ['dbox', '#B9BDB7', [box(0.45, 0.4, 0.45, ...DBOX)]],
    ['pipes', '#F2F2F2', [
      pipe([0, -0.5, 1.45], [DBOX[0] + 0.22, DBOX[1], DBOX[2]]),
      pipe([DBOX[0] - 0.22, DBOX[1], DBOX[2]], [TRENCH_X[2], -0.62, DBOX[2]]),
      ...TRENCH_X.map((x) => pipe([x, -0.62, TRENCH_Z - TRENCH_LEN / 2], [x, -0.62, TRENCH_Z + TRENCH_LEN / 2], 0.045)),
    ]],
    ['chambers', '#2F3B33', TRENCH_X.map(chamber)],
    ['gravel', '#8C8A7E', TRENCH_X.map((x) => box(0.9, 0.12, TRENCH_LEN, x, -1.02, TRENCH_Z))],
  ];
}

let shared = null;
function meshes() {
  shared ??= xrayParts().map(([name, colour, list], i) => ({
    name,
    geometry: mergeGeometries(list.map((g) => (g.index ? g.toNonIndexed() : g)), false),
    // Seen through the ground: no depth test, drawn after the lot in a fixed order.
    material: new THREE.MeshBasicMaterial({ color: colour, transparent: true, opacity: 0.62, depthTest: false, depthWrite: false, side: THREE.DoubleSide }),
    order: 7 + i,
  }));
  return shared;
}

function buildXray() {
  const group = new THREE.Group();
  group.name = 'xray';
  for (const m of meshes()) {
    const mesh = new THREE.Mesh(m.geometry, m.material);
    mesh.name = `xray-${m.name}`;
    mesh.renderOrder = m.order;
    mesh.raycast = () => {};
    group.add(mesh);
  }
  return group;
}

// Shows the X-ray of every septic model that is selected and hides the rest;
// objects: uid → model; selected: a set of uids.
export function showXrays(objects, selected) {
  for (const [uid, obj] of objects) {
    if (!XRAY_BUILDERS.has(obj.userData.builder)) continue;
    const on = selected.has(uid);
    let xray = obj.children.find((c) => c.name === 'xray');
    if (!xray && !on) continue;
    if (!xray) {
      xray = buildXray();
      obj.add(xray);
    }
    xray.visible = on;
  }
}
