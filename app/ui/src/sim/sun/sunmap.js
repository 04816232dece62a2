// The sun map on the lot: one instanced set of coloured squares over the
// ground, and its key.
import * as THREE from 'three';
import { h, clearChildren } from '../../kit/dom.js';
import { SUN_CLASSES, hourText } from './hours.js';
import { seasonWords } from './model.js';

export const SUN_MAP_NAME = 'sun-map';

// The squares: 0.94 of a cell wide, 0.07 m above the ground, opacity 0.58.
export function sunMapMesh(map) {
  const geo = new THREE.PlaneGeometry(map.cell * 0.94, map.cell * 0.94).rotateX(-Math.PI / 2);
  const mat = new THREE.MeshBasicMaterial({ color: 0xffffff, transparent: true, opacity: 0.58, depthWrite: false });
  const mesh = new THREE.InstancedMesh(geo, mat, Math.max(1, map.cells.length));
  const m = new THREE.Matrix4();
  const c = new THREE.Color();
  map.cells.forEach((cell, i) => {
    mesh.setMatrixAt(i, m.makeTranslation(cell.x, cell.y + 0.07, cell.z));
    mesh.setColorAt(i, c.set(SUN_CLASSES[cell.cls].colour));
  });
  mesh.count = map.cells.length;
  mesh.name = SUN_MAP_NAME;
  mesh.renderOrder = 2;
  mesh.raycast = () => {};
  mesh.computeBoundingSphere();
  return mesh;
}

// The key's line of hours: "<worst> to <best> here".
export function keyRange(map, lat) {
  const range = map.cells.length ? `${hourText(map.worst)} h to ${hourText(map.best)} h here` : 'no open ground here';
  return `hours of direct sun a day, ${seasonWords(lat, true)}: ${range}`;
}

export function fillKey(el, map, lat, onClose) {
  clearChildren(el);
  el.append(
    h('div', { class: 'sim-sunkey-head' }, h('strong', null, 'Sun map'),
      h('button', { type: 'button', class: 'sim-sunkey-close', 'aria-label': 'Close the sun map', onClick: onClose }, '×')),
    h('div', { class: 'sim-sunkey-range' }, map ? keyRange(map, lat) : 'Working out the sun…'),
    h('ul', null, SUN_CLASSES.map((c) => h('li', null, h('i', { style: { background: c.colour } }), c.label))),
    h('p', { class: 'sim-fine' }, "Trees from the aerial photo, the houses next door and what's on the lot. Estimates and advice, not a guarantee."),
  );
}
