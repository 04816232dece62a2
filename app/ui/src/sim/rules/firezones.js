// Defensible-space zones on the lot, shown by the design panel's switch:
// rings at the outer edges of zones 0 (0 to 5 ft), 1 (5 to 30 ft) and 2 (30
// to 100 ft) around every dwelling, and a ring just outside every thing the
// defensible-space check flags.
import * as THREE from 'three';
import { byId } from '../catalog/catalog.js';
import { classesOf } from './classes.js';
import { ft } from './words.js';

export const ZONES = Object.freeze([
  { zone: 0, edgeFt: 5, colour: 0xd64541 },
  { zone: 1, edgeFt: 30, colour: 0xe8943b },
  { zone: 2, edgeFt: 100, colour: 0xe3c45a },
]);
export const ZONE_LINE_M = 0.09;
export const FLAG_GAP_M = 0.35;
const FAIL_COLOUR = 0xd64541;

// things: [{uid, item, x, z, half (half size in m)}]; flags: [{uid, level}].
// Answers the rings: {uid, x, z, radius, width, colour, kind}.
export function fireZoneRings(things, flags = []) {
  const out = [];
  for (const t of things ?? []) {
    if (!classesOf(t.item).has('home')) continue;
    for (const z of ZONES) {
      out.push({ uid: t.uid, x: t.x, z: t.z, radius: t.half + ft(z.edgeFt), width: ZONE_LINE_M, colour: z.colour, kind: `zone${z.zone}` });
    }
  }
  const byUid = new Map((things ?? []).map((t) => [t.uid, t]));
  for (const f of Array.isArray(flags) ? flags : []) {
    const t = byUid.get(f?.uid);
    if (!t) continue;
    out.push({
      uid: t.uid, x: t.x, z: t.z, radius: t.half + FLAG_GAP_M, width: ZONE_LINE_M,
      colour: f.level === 'fail' ? FAIL_COLOUR : ZONES[1].colour, kind: 'flag',
    });
  }
  return out;
}

// The drawn rings. app gives state.items, footprint(p), world (scene,
// heightAt), pacer, and defensibleFlags() once the defensible-space check
// exists (none until then).
export class FireZoneLayer {
  constructor(app) {
    this.app = app;
    this.on = false;
    this.group = new THREE.Group();
    this.group.name = 'fire-zones';
  }

  setOn(on) {
    this.on = Boolean(on);
    this.refresh();
  }

  refresh() {
    const had = this.clear();
    if (!this.on) {
      if (had) this.app.pacer.request();
      return;
    }
    const app = this.app;
    const things = app.state.items.map((p) => ({ uid: p.uid, item: byId.get(p.id), x: p.x, z: p.z, half: app.footprint(p) }));
    const flags = typeof app.defensibleFlags === 'function' ? app.defensibleFlags() : [];
    for (const r of fireZoneRings(things, flags)) {
      const m = new THREE.Mesh(
        new THREE.RingGeometry(Math.max(0.01, r.radius - r.width), r.radius, 144).rotateX(-Math.PI / 2),
        new THREE.MeshBasicMaterial({ color: r.colour, transparent: true, opacity: 0.85, depthWrite: false }),
      );
      m.position.set(r.x, app.world.heightAt(r.x, r.z) + 0.1, r.z);
      m.renderOrder = 2;
      this.group.add(m);
    }
    if (!this.group.parent) app.world.scene.add(this.group);
    app.pacer.request();
  }

  // Answers how many rings went.
  clear() {
    const gone = [...this.group.children];
    for (const m of gone) {
      m.removeFromParent();
      m.geometry.dispose();
      m.material.dispose();
    }
    return gone.length;
  }

  dispose() {
    this.clear();
    this.group.removeFromParent();
  }
}
