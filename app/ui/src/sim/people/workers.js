// The people at work, drawn: each tick the planner (work.js) moves everyone,
// then each person's animated model is put where the planner has them inside
// its placed object, turned, playing the job's clip with the prop in hand.
// Only the model moves: the design record (and so undo and autosave) never
// sees it. A person posed by hand, or all of them with work off, goes back to
// the object's origin playing their own clip.
import * as THREE from 'three';
import { createWorkPlanner } from './work.js';
import { propMesh, propPlacement } from './props.js';
import { handAt } from './rig.js';
import { playClip } from '../models/detailed.js';

export const CHORES_OFF = '0';
// The stored People setting: "0" stops the chores; anything else or nothing
// lets them work.
export const choresOn = (raw) => raw !== CHORES_OFF;

// A clip still settling after a crossfade keeps frames coming this long.
const SETTLE = 0.5;

const point = new THREE.Vector3();
const handL = new THREE.Vector3();
const handR = new THREE.Vector3();

// Plays a clip; a change keeps frames coming while it settles.
function play(state, name, fade) {
  if (!playClip(state, name, fade)) return false;
  state.settle = Math.max(fade, 0) + SETTLE;
  return true;
}

// Clips that hold one pose: once settled nothing moves.
const STILL = new Set(['Idle', 'Barrow']);

export class LotWorkers {
  // site: as createWorkPlanner's, plus ground(x, z) → height.
  constructor(site) {
    this.site = site;
    this.planner = createWorkPlanner(site);
    this.held = new Map();
  }

  get on() { return this.planner.on; }
  set on(v) { this.planner.on = !!v; }

  doing(uid) { return this.planner.doing(uid); }
  pose(uid) { return this.planner.pose(uid); }

  // people: [{uid, kid, manual, object (the placed group), model (its
  // animated model's state: {model, mixer, clips, action, hands}), clip (its
  // own clip)}]. Answers whether anything was seen to move.
  tick(dt, people = []) {
    const list = people.filter((p) => p.object && p.model);
    const planned = this.planner.tick(dt, list.map((p) => ({ uid: p.uid, kid: p.kid, manual: p.manual, x: p.object.position.x, z: p.object.position.z })));
    let moved = planned;
    const present = new Set();
    for (const p of list) {
      present.add(p.uid);
      const pose = this.planner.pose(p.uid);
      if (pose) this.place(p, pose);
      else if (this.release(p)) moved = true;
      if (this.animate(p.model, dt)) moved = true;
    }
    for (const uid of [...this.held.keys()]) if (!present.has(uid)) this.drop(uid);
    return moved;
  }

  // Back at the object's origin, visible, playing its own clip or Idle.
  release(p) {
    const m = p.model;
    let changed = this.drop(p.uid);
    if (m.model.position.lengthSq() > 0 || m.model.rotation.y !== 0 || !m.model.visible) {
      m.model.position.set(0, 0, 0);
      m.model.rotation.y = 0;
      m.model.visible = true;
      changed = true;
    }
    m.mixer.timeScale = 1;
    if (play(m, p.clip || 'Idle', 0.3)) changed = true;
    return changed;
  }

  place(p, pose) {
    const m = p.model, obj = p.object;
    obj.updateMatrixWorld();
    const y = this.site.ground?.(pose.x, pose.z) ?? obj.position.y;
    obj.worldToLocal(point.set(pose.x, y, pose.z));
    m.model.position.copy(point);
    m.model.rotation.y = pose.yaw - obj.rotation.y;
    m.model.visible = pose.visible;
    m.mixer.timeScale = pose.rate ?? 1;
    play(m, pose.clip, pose.blend ?? 0.3);
    this.hold(p, pose.visible ? pose.prop : null, pose);
  }

  // Puts the person's prop in hand (or on the ground beside them).
  hold(p, kind, pose) {
    const m = p.model;
    let held = this.held.get(p.uid);
    if (held && held.kind !== kind) { this.drop(p.uid); held = null; }
    if (!kind || !m.hands?.[0] || !m.hands?.[1]) return;
    if (!held) {
      const mesh = propMesh(kind);
      if (!mesh) return;
      m.model.add(mesh);
      held = { kind, mesh, model: m, working: false, job: null };
      this.held.set(p.uid, held);
    }
    held.working = pose.phase === 'work';
    held.job = pose.job;
  }

  drop(uid) {
    const held = this.held.get(uid);
    if (!held) return false;
    held.mesh.removeFromParent();
    this.held.delete(uid);
    return true;
  }

  // Steps the model's animation and puts its prop where the pose has the
  // hands; true when something moved.
  animate(m, dt) {
    const clip = m.action?.getClip().name;
    const settling = (m.settle ?? 0) > 0;
    if (!m.model.visible || (STILL.has(clip) && !settling)) return false;
    m.settle = Math.max(0, (m.settle ?? 0) - dt);
    m.mixer.update(dt);
    for (const held of this.held.values()) if (held.model === m) this.placeProp(held);
    return true;
  }

  placeProp(held) {
    const m = held.model;
    m.model.updateMatrixWorld(true);
    const hands = [handAt(m.hands[0], m.model, handL).toArray(), handAt(m.hands[1], m.model, handR).toArray()];
    const at = propPlacement(held.kind, hands, held);
    held.mesh.visible = Boolean(at);
    if (!at) return;
    held.mesh.position.fromArray(at.at);
    held.mesh.rotation.set(at.pitch, 0, at.roll);
  }

  // Where a person stands now, in world coordinates (for the selection ring).
  at(uid) {
    const pose = this.planner.pose(uid);
    return pose ? [pose.x, pose.z] : null;
  }

  dispose() {
    for (const uid of [...this.held.keys()]) this.drop(uid);
  }
}
