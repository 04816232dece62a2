// Where placed things show on the simulator's canvas right after start-up.
import * as THREE from 'three';
import { modelTemplate } from '../../src/sim/models/model.js';
import { byId } from '../../src/sim/catalog/catalog.js';

// Screen points of the placed things, as the start-up framing shows them:
// the camera keeps its first direction and frames every model's bounds.
export async function findThings(page, design) {
  const box = await page.locator('.sim-stage canvas').boundingBox();
  const all = new THREE.Box3();
  for (const p of design.items) {
    const t = modelTemplate(byId.get(p.id).builder).box;
    all.union(t.clone().translate(new THREE.Vector3(p.x, 0, p.z)));
  }
  const sphere = all.getBoundingSphere(new THREE.Sphere());
  const camera = new THREE.PerspectiveCamera(38, box.width / box.height, 0.2, 6000);
  const target = new THREE.Vector3(sphere.center.x, 0.5, sphere.center.z);
  const dir = new THREE.Vector3(22, 16.5, 26).normalize();
  const dist = Math.max(4, sphere.radius) / Math.sin((19 * Math.PI) / 180) * 1.05;
  camera.position.copy(target).addScaledVector(dir, dist);
  camera.lookAt(target);
  camera.updateMatrixWorld();
  const found = {};
  for (const p of design.items) {
    const h = modelTemplate(byId.get(p.id).builder).box.max.y;
    const v = new THREE.Vector3(p.x, Math.min(0.4, h / 2), p.z).project(camera);
    found[p.uid] = { x: box.x + ((v.x + 1) / 2) * box.width, y: box.y + ((1 - v.y) / 2) * box.height };
  }
  return found;
}
