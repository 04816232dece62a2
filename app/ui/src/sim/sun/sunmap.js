// The sun map on the lot: coloured squares over the ground, and its key.
import * as THREE from 'three';
import { h, clearChildren } from '../../kit/dom.js';
import { SUN_CLASSES, hourText } from './hours.js';
import { seasonWords } from './model.js';
import { flatShading } from '../world/shading.js';

export const SUN_MAP_NAME = 'sun-map';

const SIDE = 0.94;
const LIFT = 0.07;
const OPACITY = 0.58;

// The squares: SIDE of a cell wide, LIFT above the ground at the cell's
// centre, at OPACITY, all in one geometry with a colour per corner. They
// cover much of the screen, so software rendering pays twice: it sets up
// every instance as a draw of its own, and it runs the pixel shader for every
// pixel covered. Hence one draw, and the colour finished per vertex.
export function sunMapMesh(map) {
  const cells = map.cells;
  const r = (map.cell * SIDE) / 2;
  const pos = new Float32Array(cells.length * 12);
  const col = new Float32Array(cells.length * 12);
  const index = new (cells.length * 4 > 65535 ? Uint32Array : Uint16Array)(cells.length * 6);
  const colours = SUN_CLASSES.map((c) => new THREE.Color(c.colour));
  cells.forEach((cell, i) => {
    const y = cell.y + LIFT;
    pos.set([cell.x - r, y, cell.z - r, cell.x - r, y, cell.z + r, cell.x + r, y, cell.z + r, cell.x + r, y, cell.z - r], i * 12);
    const c = colours[cell.cls];
    for (let k = 0; k < 4; k++) col.set([c.r, c.g, c.b], i * 12 + k * 3);
    const v = i * 4;
    // Counter-clockwise seen from above.
    index.set([v, v + 1, v + 2, v, v + 2, v + 3], i * 6);
  });
  const geo = new THREE.BufferGeometry();
  geo.setAttribute('position', new THREE.BufferAttribute(pos, 3));
  geo.setAttribute('color', new THREE.BufferAttribute(col, 3));
  geo.setIndex(new THREE.BufferAttribute(index, 1));
  geo.computeBoundingSphere();
  const mat = flatShading(new THREE.MeshBasicMaterial({ vertexColors: true, transparent: true, opacity: OPACITY, depthWrite: false }));
  const mesh = new THREE.Mesh(geo, mat);
  mesh.name = SUN_MAP_NAME;
  mesh.renderOrder = 2;
  mesh.raycast = () => {};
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
