// Turns a builder's parts into a three.js object. Colours ride on the
// vertices, so parts that share their shading are merged into one mesh (a few
// draw calls per placed thing); roofs, doors, join-look parts and spinning
// parts stay meshes of their own, named, because other code finds them by
// name. Geometry and materials are built once per builder and shared by every
// placed copy. Meshes draw indexed: a software renderer shades each corner of
// a triangle list on its own, and a part's corners repeat several times over.
import * as THREE from 'three';
import { mergeGeometries } from 'three/examples/jsm/utils/BufferGeometryUtils.js';
import { buildParts, builderOf } from './builders.js';
import { seasonShading, leafShading } from './season.js';
import { hingeOf, movableParts, linkHinge } from './movable.js';

const materials = new Map();

// Glowing parts need their colour in the material (emissive); every other
// material is white and takes its colours from the vertices.
function materialKey(colour, flags) {
  return `${flags.glow ? colour : ''}|${flags.glass ? 'g' : ''}${flags.transparent ? 't' : ''}${flags.glow ? 'e' : ''}${flags.shiny ? 's' : ''}${flags.autumn ? `a${flags.autumn}` : ''}`;
}

// One shared material per shading (and colour, for glowing parts).
export function partMaterial(colour, flags = {}) {
  const key = materialKey(colour, flags);
  let m = materials.get(key);
  if (m) return m;
  const opts = flags.glow ? { color: colour } : { color: 0xffffff, vertexColors: true };
  if (flags.glow) Object.assign(opts, { emissive: colour, emissiveIntensity: 0.8 });
  if (flags.glass || flags.transparent) Object.assign(opts, { transparent: true, opacity: flags.glass ? 0.55 : 0.7, depthWrite: false });
  m = flags.shiny || flags.glass ? new THREE.MeshPhongMaterial({ ...opts, shininess: 60, specular: 0x333333 }) : new THREE.MeshLambertMaterial(opts);
  m.name = flags.glow ? `${colour}_glow` : `model${key}`;
  if (flags.autumn && !flags.glow && !opts.transparent) leafShading(m, flags.autumn);
  else if (!flags.glow && !opts.transparent) seasonShading(m);
  materials.set(key, m);
  return m;
}

// A part's geometry with only position, normal and its colour per vertex.
// An indexed geometry is copied; any other has its other attributes dropped.
export function plain(g, colour) {
  const out = g.index ? g.toNonIndexed() : g;
  for (const name of Object.keys(out.attributes)) if (name !== 'position' && name !== 'normal') out.deleteAttribute(name);
  const c = new THREE.Color(colour);
  const n = out.attributes.position.count;
  const rgb = new Float32Array(n * 3);
  for (let i = 0; i < n; i++) { rgb[i * 3] = c.r; rgb[i * 3 + 1] = c.g; rgb[i * 3 + 2] = c.b; }
  out.setAttribute('color', new THREE.BufferAttribute(rgb, 3));
  return out;
}

const WELD = 1e4; // float values equal to 1e-4 (0.1 mm of a corner) are one

// An indexed copy of a triangle list: one vertex for each set of equal values
// of all its attributes (floats to 1e-4, integers exactly), each keeping the
// first one's values exactly. Its bounds are the list's own. Any other
// geometry is kept as it is.
export function welded(g) {
  g.computeBoundingBox();
  g.computeBoundingSphere();
  const n = g.attributes.position?.count ?? 0;
  const attrs = Object.values(g.attributes);
  if (g.index || !n || attrs.some((a) => a.isInterleavedBufferAttribute || a.count !== n)) return g;
  const names = Object.keys(g.attributes);
  const width = attrs.reduce((w, a) => w + a.itemSize, 0);
  const value = attrs.map((a) => (a.array instanceof Float32Array || a.array instanceof Float64Array
    ? (i, k) => Math.round(a.array[i * a.itemSize + k] * WELD) : (i, k) => a.array[i * a.itemSize + k]));
  const size = 2 ** Math.ceil(Math.log2(2 * n + 2));
  const table = new Int32Array(size).fill(-1);
  const first = new Int32Array(n);
  const index = new (n > 65535 ? Uint32Array : Uint16Array)(n);
  const q = new Float64Array(width);
  const same = (j) => {
    let c = 0;
    for (let a = 0; a < attrs.length; a++) for (let k = 0; k < attrs[a].itemSize; k++) if (value[a](j, k) !== q[c++]) return false;
    return true;
  };
  let count = 0;
  for (let i = 0; i < n; i++) {
    let h = 0, c = 0;
    for (let a = 0; a < attrs.length; a++) {
      for (let k = 0; k < attrs[a].itemSize; k++) {
        const v = value[a](i, k);
        q[c++] = v;
        h = Math.imul(h ^ v, 0x9e3779b1) ^ (h >>> 15);
      }
    }
    let slot = h & (size - 1);
    while (table[slot] !== -1 && !same(first[table[slot]])) slot = (slot + 1) & (size - 1);
    if (table[slot] === -1) {
      table[slot] = count;
      first[count++] = i;
    }
    index[i] = table[slot];
  }
  const out = new THREE.BufferGeometry();
  attrs.forEach((a, k) => {
    const w = a.itemSize;
    const to = new a.array.constructor(count * w);
    for (let v = 0; v < count; v++) to.set(a.array.subarray(first[v] * w, first[v] * w + w), v * w);
    out.setAttribute(names[k], new THREE.BufferAttribute(to, w, a.normalized));
  });
  out.setIndex(new THREE.BufferAttribute(index, 1));
  out.boundingBox = g.boundingBox.clone();
  out.boundingSphere = g.boundingSphere.clone();
  return out;
}

const SOLO = new Set(['roof', 'door', 'plants']);
// Parts a join hides or shows (a feed pipe, a tank a gutter runs through).
export const JOIN_LOOK = /_(feed|tank)(_\d+)?$/i;

// The shared template of one builder: [{name, material, geometry, flat,
// spin, open}] and its bounds, and the parts that open. flat is the drawn
// geometry as a plain triangle list, for measuring. A mesh holding a door or a
// lid also has an open geometry without them (null when nothing is left),
// shown while one of them stands open: shut, a model costs no extra draws.
const templates = new Map();
export function modelTemplate(id) {
  const key = builderOf(id) ?? 'crate';
  let t = templates.get(key);
  if (t) return t;
  const groups = new Map();
  const parts = buildParts(key);
  const opening = movableParts(parts);
  const movable = [];
  parts.forEach((part, i) => {
    const flags = part.flags ?? {};
    const solo = SOLO.has(part.name) || JOIN_LOOK.test(part.name) ? part.name : flags.spin ? `spin_${flags.spin}` : '';
    const gk = `${solo}|${materialKey(part.colour, flags)}`;
    if (!groups.has(gk)) groups.set(gk, { name: solo || 'body', colour: part.colour, flags, spin: flags.spin ?? null, list: [], rest: [], opens: false });
    const g = groups.get(gk);
    const geometry = plain(part.geometry, part.colour);
    g.list.push(geometry);
    if (opening.has(i)) {
      g.opens = true;
      movable.push({ group: gk, geometry, material: partMaterial(part.colour, flags) });
    } else {
      g.rest.push(geometry);
    }
  });
  const meshes = [];
  const box = new THREE.Box3();
  const merged = (list) => (list.length === 1 ? list[0] : mergeGeometries(list, false));
  const keys = [...groups.keys()];
  for (const g of groups.values()) {
    const flat = merged(g.list);
    const geometry = welded(flat);
    box.union(geometry.boundingBox);
    const name = g.flags.glow ? `${g.name}_glow` : g.name === 'roof' ? 'model_roof' : g.name;
    // A crown turning with the season draws in toward its own centre.
    if (g.flags.autumn) partMaterial(g.colour, g.flags).userData.crown?.value.copy(geometry.boundingBox.getCenter(new THREE.Vector3()));
    const open = g.opens ? (g.rest.length ? welded(merged(g.rest)) : null) : undefined;
    meshes.push({ name, material: partMaterial(g.colour, g.flags), geometry, flat, spin: g.spin, glow: !!g.flags.glow, open });
  }
  for (const m of movable) {
    m.geometry.computeBoundingBox();
    m.geometry.computeBoundingSphere();
    m.hinge = hingeOf(m.geometry.boundingBox);
    m.mesh = keys.indexOf(m.group);
  }
  t = { id: key, meshes, box, movable };
  templates.set(key, t);
  return t;
}

// A new object for a builder id (unknown ids draw the supply crate). The
// object's userData carries the footprint radius and the model's size.
export function buildModel(id, options = {}) {
  const t = modelTemplate(id);
  const group = new THREE.Group();
  group.name = 'model';
  const proc = new THREE.Group();
  proc.name = 'procedural';
  group.add(proc);
  const spinners = [];
  const made = [];
  for (const m of t.meshes) {
    const mesh = new THREE.Mesh(m.geometry, m.material);
    mesh.name = m.name;
    mesh.castShadow = options.shadows !== false && !m.glow && !m.material.transparent;
    mesh.receiveShadow = true;
    made.push(mesh);
    if (m.spin) {
      // turn about the parts' own centre line
      const c = m.geometry.boundingBox.getCenter(new THREE.Vector3());
      const pivot = new THREE.Group();
      pivot.name = 'spinner';
      pivot.position.copy(c);
      pivot.userData.axis = m.spin;
      mesh.position.copy(c).negate();
      pivot.add(mesh);
      proc.add(pivot);
      spinners.push(pivot);
    } else {
      proc.add(mesh);
    }
  }
  const hinges = t.movable.map((m) => {
    const body = made[m.mesh];
    const pivot = new THREE.Group();
    pivot.name = 'hinge';
    pivot.visible = false;
    pivot.position.fromArray(m.hinge.at);
    pivot.userData = { hinge: m.hinge, box: m.geometry.boundingBox };
    const part = new THREE.Mesh(m.geometry, m.material);
    part.name = body.name;
    part.castShadow = body.castShadow;
    part.receiveShadow = true;
    part.position.fromArray(m.hinge.at).negate();
    pivot.add(part);
    proc.add(pivot);
    linkHinge(pivot, body, t.meshes[m.mesh].open);
    return pivot;
  });
  const size = t.box.getSize(new THREE.Vector3());
  group.userData = {
    builder: t.id,
    footprint: Math.max(0.2, Math.max(size.x, size.z) / 2),
    size: size.toArray(),
    spinners,
    hinges,
  };
  return group;
}

// Shared geometry and materials outlive a placed copy: only what the copy
// made for itself goes.
export function disposeModel(group) {
  group.traverse((o) => {
    if (o.userData?.ownMaterial) o.material.dispose();
  });
}

// Turns the spinning parts (turbine blades, anemometer cups) by dt seconds.
export function spinModel(group, dt, rate = 2.2) {
  for (const pivot of group.userData.spinners ?? []) pivot.rotation[pivot.userData.axis] += rate * dt;
}

// The model's size along x, y and z in metres (for placement and fitting).
export function modelSize(id) {
  return modelTemplate(id).box.getSize(new THREE.Vector3()).toArray();
}
