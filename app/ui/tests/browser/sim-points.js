// Where placed things show on the simulator's canvas right after start-up.
import * as THREE from 'three';
import { modelTemplate } from '../../src/sim/models/model.js';
import { byId } from '../../src/sim/catalog/catalog.js';
import { frameAllView } from '../../src/sim/edit/frame.js';
import { lotGrid } from '../../src/sim/world/lot.js';

// Screen points of the placed things of shown (the design by default), as
// the start-up framing of design shows them: the view of every model's
// bounds that frameAll takes.
export async function findThings(page, design, shown = design) {
  const box = await page.locator('.sim-stage canvas').boundingBox();
  const all = new THREE.Box3();
  for (const p of design.items) {
    const t = modelTemplate(byId.get(p.id).builder).box;
    all.union(t.clone().translate(new THREE.Vector3(p.x, 0, p.z)));
  }
  const sphere = all.getBoundingSphere(new THREE.Sphere());
  const view = frameAllView({ x: sphere.center.x, y: sphere.center.y, z: sphere.center.z, radius: sphere.radius }, lotGrid(design.acres).half);
  const camera = new THREE.PerspectiveCamera(38, box.width / box.height, 0.2, 6000);
  camera.position.set(view.position.x, view.position.y, view.position.z);
  camera.lookAt(view.target.x, view.target.y, view.target.z);
  camera.updateMatrixWorld();
  const found = {};
  for (const p of shown.items) {
    const h = modelTemplate(byId.get(p.id).builder).box.max.y;
    const v = new THREE.Vector3(p.x, Math.min(0.4, h / 2), p.z).project(camera);
    found[p.uid] = { x: box.x + ((v.x + 1) / 2) * box.width, y: box.y + ((1 - v.y) / 2) * box.height };
  }
  return found;
}
