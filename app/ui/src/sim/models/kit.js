// The part kit the procedural builders draw with. A part is
// {name, colour, geometry, flags}; positions are metres with y up, the model
// standing on y = 0 and its front facing +Z. Geometry only: no materials, no
// DOM, so builders run (and are tested) in Node.
import * as THREE from 'three';
import { RoundedBoxGeometry } from 'three/examples/jsm/geometries/RoundedBoxGeometry.js';

// A small fast seeded generator, so one seed always gives the same model.
export function seeded(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export function seedOf(text) {
  let h = 2166136261;
  for (const c of String(text)) h = Math.imul(h ^ c.charCodeAt(0), 16777619);
  return h >>> 0;
}

function place(g, x = 0, y = 0, z = 0, rot = {}) {
  if (rot.rx) g.rotateX(rot.rx);
  if (rot.rz) g.rotateZ(rot.rz);
  if (rot.ry) g.rotateY(rot.ry);
  g.translate(x, y, z);
  return g;
}

const deg = (d) => (d * Math.PI) / 180;

// kit(random) → drawing helpers over one list of parts. Every helper answers
// the geometry it added so a builder can adjust it further.
export function kit(random) {
  const parts = [];
  const add = (name, colour, geometry, flags = {}) => {
    parts.push({ name, colour, geometry, flags });
    return geometry;
  };
  const k = {
    parts,
    random,
    deg,
    rand: (a, b) => a + (b - a) * random(),
    pick: (list) => list[Math.floor(random() * list.length) % list.length],
    add,
    // A box standing on y (its base), centred on x and z.
    box(name, colour, w, h, d, x = 0, y = 0, z = 0, rot, flags) {
      return add(name, colour, place(new THREE.BoxGeometry(w, h, d).translate(0, h / 2, 0), x, y, z, rot), flags);
    },
    rbox(name, colour, w, h, d, x = 0, y = 0, z = 0, radius = 0.05, rot, flags) {
      const r = Math.min(radius, w / 2.01, h / 2.01, d / 2.01);
      return add(name, colour, place(new RoundedBoxGeometry(w, h, d, 2, r).translate(0, h / 2, 0), x, y, z, rot), flags);
    },
    // An upright cylinder (or frustum) standing on y; tipped over (rx or rz)
    // it is centred on (x, y, z) instead, like a wheel or a log.
    cyl(name, colour, rTop, rBottom, h, x = 0, y = 0, z = 0, seg = 16, rot, flags) {
      const lift = rot?.rx || rot?.rz ? 0 : h / 2;
      return add(name, colour, place(new THREE.CylinderGeometry(rTop, rBottom, h, seg).translate(0, lift, 0), x, y, z, rot), flags);
    },
    cone(name, colour, r, h, x = 0, y = 0, z = 0, seg = 16, rot, flags) {
      const lift = rot?.rx || rot?.rz ? 0 : h / 2;
      return add(name, colour, place(new THREE.ConeGeometry(r, h, seg).translate(0, lift, 0), x, y, z, rot), flags);
    },
    // A sphere centred at (x, y, z), stretched by sx, sy, sz.
    ball(name, colour, r, x = 0, y = 0, z = 0, sx = 1, sy = 1, sz = 1, seg = 10, flags) {
      return add(name, colour, new THREE.SphereGeometry(r, seg, Math.max(4, Math.round(seg * 0.6))).scale(sx, sy, sz).translate(x, y, z), flags);
    },
    dome(name, colour, r, x = 0, y = 0, z = 0, sy = 1, seg = 16, flags) {
      return add(name, colour, new THREE.SphereGeometry(r, seg, Math.max(4, seg >> 1), 0, Math.PI * 2, 0, Math.PI / 2).scale(1, sy, 1).translate(x, y, z), flags);
    },
    // A 2D outline in the XY plane extruded along Z by depth, centred on z.
    extrude(name, colour, outline, depth, x = 0, y = 0, z = 0, rot, flags) {
      const shape = new THREE.Shape(outline.map(([px, py]) => new THREE.Vector2(px, py)));
      const g = new THREE.ExtrudeGeometry(shape, { depth, bevelEnabled: false }).translate(0, 0, -depth / 2);
      return add(name, colour, place(g, x, y, z, rot), flags);
    },
    // A profile of [radius, height] points turned about the y axis.
    lathe(name, colour, profile, x = 0, y = 0, z = 0, seg = 16, flags) {
      const g = new THREE.LatheGeometry(profile.map(([r, h]) => new THREE.Vector2(r, h)), seg);
      return add(name, colour, g.translate(x, y, z), flags);
    },
    // A round tube between two points.
    tube(name, colour, a, b, r, seg = 8, flags) {
      const va = new THREE.Vector3(...a), vb = new THREE.Vector3(...b);
      const len = va.distanceTo(vb) || 1e-3;
      const g = new THREE.CylinderGeometry(r, r, len, seg);
      const q = new THREE.Quaternion().setFromUnitVectors(new THREE.Vector3(0, 1, 0), vb.clone().sub(va).normalize());
      g.applyQuaternion(q);
      const mid = va.add(vb).multiplyScalar(0.5);
      return add(name, colour, g.translate(mid.x, mid.y, mid.z), flags);
    },
    // A square bar between two points (rails, rafters, frames).
    bar(name, colour, a, b, t, flags) {
      const va = new THREE.Vector3(...a), vb = new THREE.Vector3(...b);
      const len = va.distanceTo(vb) || 1e-3;
      const g = new THREE.BoxGeometry(t, len, t);
      const q = new THREE.Quaternion().setFromUnitVectors(new THREE.Vector3(0, 1, 0), vb.clone().sub(va).normalize());
      g.applyQuaternion(q);
      const mid = va.add(vb).multiplyScalar(0.5);
      return add(name, colour, g.translate(mid.x, mid.y, mid.z), flags);
    },
    // A thin maker's plate on a face (facing +Z unless turned).
    plate(colour, w, h, x, y, z, ry = 0) {
      return add('plate', colour, place(new THREE.BoxGeometry(w, h, 0.01), x, y, z, { ry }), { flat: true });
    },
  };
  return k;
}

// The box around a list of parts: {min:[x,y,z], max:[x,y,z]}.
export function partsBounds(parts) {
  const box = new THREE.Box3();
  for (const p of parts) {
    p.geometry.computeBoundingBox();
    box.union(p.geometry.boundingBox);
  }
  return { min: box.min.toArray(), max: box.max.toArray() };
}
