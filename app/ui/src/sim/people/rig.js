// Procedural people with limbs: no rigged people ship, so each person figure
// (man, woman, kid) is one skinned mesh over a small skeleton whose bones
// carry the names an animated file's rig uses, playing keyframed clips for
// every person animation plus the carrying and barrow walks. One draw call a
// person; a later `_anim.glb` file takes over through the same mixer and clip
// map (see models/detailed.js).
import * as THREE from 'three';
import { mergeGeometries } from 'three/examples/jsm/utils/BufferGeometryUtils.js';
import * as SkeletonUtils from 'three/examples/jsm/utils/SkeletonUtils.js';
import { kit } from '../models/kit.js';
import { PERSON_CLIPS } from '../models/detailed.js';
import { PALETTE as P } from '../models/palette.js';
import { partMaterial, plain, welded } from '../models/model.js';

// The walks a job may carry its prop with, besides the person animations.
export const WORK_CLIPS = Object.freeze(['CarryWalk', 'BarrowWalk', 'BarrowDump']);
export const RIG_CLIPS = Object.freeze([...PERSON_CLIPS, ...WORK_CLIPS]);

export const BONES = Object.freeze(['Hips', 'Spine', 'Head', 'LeftArm', 'LeftForeArm', 'RightArm', 'RightForeArm',
  'LeftUpLeg', 'LeftLeg', 'RightUpLeg', 'RightLeg']);
export const BONE_PREFIX = 'mixamorig';
export const HAND_ALONG = 0.3;

// The figures, drawn at 1.75 m and scaled to their height.
export const FIGURES = Object.freeze({
  man: { height: 1.78, shirt: '#3F6E8E', legs: '#4A4A3A', hair: '#3B2A1E' },
  woman: { height: 1.66, shirt: '#9B4D5C', legs: P.denim, hair: '#6B3E22', long: true },
  kid: { height: 1.2, shirt: '#D08A3A', legs: '#3D5A80', hair: '#8A5A2E', skin: '#E8BE98' },
});

// The skeleton at 1.75 m, standing on y = 0 facing +z (the figure's left is
// +x). Limb bones are turned half a turn about x so their local up runs along
// the limb toward the hand or foot, as in an animated file's rig.
const HIP_Y = 0.85, UPPER_ARM = 0.3, THIGH = 0.43, SHOULDER_Y = 1.43, SHOULDER_X = 0.25, HIP_X = 0.1;
const DOWN = Math.PI;
const REST = {
  Hips: { at: [0, HIP_Y, 0] },
  Spine: { parent: 'Hips', at: [0, 0.05, 0] },
  Head: { parent: 'Spine', at: [0, 0.57, 0] },
  LeftArm: { parent: 'Spine', at: [SHOULDER_X, SHOULDER_Y - HIP_Y - 0.05, 0], down: true },
  LeftForeArm: { parent: 'LeftArm', at: [0, UPPER_ARM, 0] },
  RightArm: { parent: 'Spine', at: [-SHOULDER_X, SHOULDER_Y - HIP_Y - 0.05, 0], down: true },
  RightForeArm: { parent: 'RightArm', at: [0, UPPER_ARM, 0] },
  LeftUpLeg: { parent: 'Hips', at: [HIP_X, 0, 0], down: true },
  LeftLeg: { parent: 'LeftUpLeg', at: [0, THIGH, 0] },
  RightUpLeg: { parent: 'Hips', at: [-HIP_X, 0, 0], down: true },
  RightLeg: { parent: 'RightUpLeg', at: [0, THIGH, 0] },
};
const restQuat = (name) => new THREE.Quaternion().setFromEuler(new THREE.Euler(REST[name].down ? DOWN : 0, 0, 0));

// The figure's parts in its rest pose, each with the bone it rides on.
function figureParts(s) {
  const k = kit(() => 0.5);
  const parts = [];
  const on = (bone, draw) => { const from = k.parts.length; draw(); for (let i = from; i < k.parts.length; i++) parts.push({ ...k.parts[i], bone }); };
  const skin = s.skin ?? P.skin;
  for (const [side, up, low] of [[1, 'LeftUpLeg', 'LeftLeg'], [-1, 'RightUpLeg', 'RightLeg']]) {
    on(up, () => k.cyl('legs', s.legs, 0.075, 0.068, THIGH, side * HIP_X, HIP_Y - THIGH, 0, 8));
    on(low, () => {
      k.cyl('legs', s.legs, 0.066, 0.058, HIP_Y - THIGH, side * HIP_X, 0, 0, 8);
      k.rbox('shoes', P.black, 0.11, 0.07, 0.24, side * HIP_X, 0, 0.04, 0.03);
    });
  }
  on('Hips', () => k.rbox('legs', s.legs, 0.36, 0.16, 0.21, 0, HIP_Y - 0.1, 0, 0.06));
  on('Spine', () => {
    k.rbox('torso', s.shirt, 0.4, 0.56, 0.22, 0, HIP_Y + 0.02, 0, 0.08);
    k.cyl('neck', skin, 0.05, 0.05, 0.08, 0, SHOULDER_Y + 0.02, 0, 7);
  });
  const headY = SHOULDER_Y + 0.2;
  on('Head', () => {
    k.ball('head', skin, 0.11, 0, headY, 0, 0.92, 1.08, 1, 12);
    k.ball('hair', s.hair, 0.115, 0, headY + 0.03, -0.015, 0.95, 0.95, 1, 12);
    if (s.long) k.rbox('hair', s.hair, 0.22, 0.3, 0.1, 0, headY - 0.28, -0.07, 0.04);
  });
  for (const [side, up, low] of [[1, 'LeftArm', 'LeftForeArm'], [-1, 'RightArm', 'RightForeArm']]) {
    on(up, () => k.cyl('arms', s.shirt, 0.05, 0.048, UPPER_ARM + 0.02, side * SHOULDER_X, SHOULDER_Y - UPPER_ARM, 0, 7));
    on(low, () => {
      k.cyl('arms', skin, 0.045, 0.04, 0.26, side * SHOULDER_X, SHOULDER_Y - UPPER_ARM - 0.26, 0, 7);
      k.ball('hands', skin, 0.045, side * SHOULDER_X, SHOULDER_Y - UPPER_ARM - HAND_ALONG, 0.01, 1, 1.2, 1, 6);
    });
  }
  return parts;
}

function skinnedGeometry(parts) {
  const list = parts.map((part) => {
    const g = plain(part.geometry, part.colour);
    const n = g.attributes.position.count;
    const idx = new Uint16Array(n * 4), wt = new Float32Array(n * 4);
    const b = BONES.indexOf(part.bone);
    for (let i = 0; i < n; i++) {
      idx[i * 4] = b;
      wt[i * 4] = 1;
    }
    g.setAttribute('skinIndex', new THREE.BufferAttribute(idx, 4));
    g.setAttribute('skinWeight', new THREE.BufferAttribute(wt, 4));
    return g;
  });
  // indexed: each corner is skinned and shaded once
  return welded(mergeGeometries(list));
}

function skeleton() {
  const bones = new Map();
  for (const name of BONES) {
    const bone = new THREE.Bone();
    bone.name = BONE_PREFIX + name;
    const r = REST[name];
    bone.position.fromArray(r.at);
    bone.quaternion.copy(restQuat(name));
    bones.set(name, bone);
  }
  for (const name of BONES) if (REST[name].parent) bones.get(REST[name].parent).add(bones.get(name));
  return bones;
}

// ---- clips ----

// A pose: turns in degrees from the rest pose, as {bone: [x, y, z]}, and the
// hips' drop in metres. The helpers below name the turns the way a body moves:
// arm(forward, out, elbow) and leg(forward, knee) for one side.
const arm = (side, fwd = 0, out = 0, elbow = 0) => ({
  [`${side}Arm`]: [-fwd, 0, side === 'Left' ? -out : out], [`${side}ForeArm`]: [-elbow, 0, 0],
});
const leg = (side, fwd = 0, knee = 0) => ({ [`${side}UpLeg`]: [-fwd, 0, 0], [`${side}Leg`]: [knee, 0, 0] });
const pose = (...parts) => {
  const out = { drop: 0 };
  for (const p of parts) Object.assign(out, p);
  return out;
};
const lean = (deg, head = 0) => ({ Spine: [deg, 0, 0], Head: [head, 0, 0] });
const drop = (m) => ({ drop: m });

// A stride: four keys over one cycle (right leg forward first), arms given.
function stride(dur, swing, knee, arms = null, extra = {}) {
  const k = (r, l, rk, lk, a) => [pose(leg('Right', r, rk), leg('Left', l, lk), arms ?? arm('Right', -a, 5, 12), arms ? {} : arm('Left', a, 5, 12), extra)];
  return {
    dur,
    keys: [
      [0, ...k(swing, -swing, 5, 8, swing * 0.8)],
      [0.25, ...k(0, 0, 8, knee, 0)],
      [0.5, ...k(-swing, swing, 8, 5, -swing * 0.8)],
      [0.75, ...k(0, 0, knee, 8, 0)],
      [1, ...k(swing, -swing, 5, 8, swing * 0.8)],
    ],
  };
}
const hold = (p) => ({ dur: 1, keys: [[0, p], [1, p]] });
// A loop between poses, back to the first.
const cycle = (dur, ...poses) => ({ dur, keys: [...poses.map((p, i) => [i / poses.length, p]), [1, poses[0]]] });

const KNEEL = [leg('Left', 80, 80), leg('Right', 5, 95), drop(0.37)];
const CARRY = { ...arm('Left', 35, 6, 75), ...arm('Right', 35, 6, 75) };
const BARROW_ARMS = { ...arm('Left', 12, 10, 8), ...arm('Right', 12, 10, 8) };

export const CLIP_POSES = Object.freeze({
  Idle: hold(pose(arm('Left', 0, 6, 6), arm('Right', 0, 6, 6))),
  Wave: cycle(1.2, pose(arm('Left', 0, 6, 6), arm('Right', 10, 150, 20)), pose(arm('Left', 0, 6, 6), arm('Right', 10, 150, 60))),
  Walk: stride(1, 24, 38),
  CarryWalk: stride(1, 18, 30, CARRY, lean(-3)),
  BarrowWalk: stride(1.05, 18, 30, BARROW_ARMS, lean(10)),
  Barrow: hold(pose(BARROW_ARMS, lean(10), leg('Left', 10, 10), leg('Right', -5, 5))),
  BarrowDump: cycle(3.1, pose(BARROW_ARMS, lean(10), leg('Left', 10, 10)),
    pose(arm('Left', 55, 10, 10), arm('Right', 55, 10, 10), lean(18), leg('Left', 15, 20), leg('Right', -5, 15), drop(0.03))),
  DigPlant: cycle(1.6, pose(lean(35, 10), arm('Left', 60, 5, 15), arm('Right', 50, 5, 25), leg('Left', 20, 25), leg('Right', 5, 20), drop(0.05)),
    pose(lean(45, 15), arm('Left', 85, 5, 10), arm('Right', 75, 5, 15), leg('Left', 20, 25), leg('Right', 5, 20), drop(0.05))),
  PlantTree: cycle(2, pose(lean(25, 10), arm('Left', 45, 8, 30), arm('Right', 45, 8, 30), leg('Left', 25, 35), leg('Right', 0, 25), drop(0.08)),
    pose(lean(40, 15), arm('Left', 70, 8, 15), arm('Right', 70, 8, 15), leg('Left', 25, 35), leg('Right', 0, 25), drop(0.08))),
  Water: cycle(2, pose(lean(8, 10), arm('Right', 40, 8, 20), arm('Left', 5, 8, 10)), pose(lean(10, 12), arm('Right', 48, 8, 15), arm('Left', 5, 8, 10))),
  PickFruit: cycle(1.6, pose(lean(-6, -15), arm('Right', 150, 10, 20), arm('Left', 60, 5, 60)),
    pose(lean(-6, -15), arm('Right', 125, 15, 40), arm('Left', 60, 5, 50))),
  PullPlant: cycle(1.4, pose(lean(65, 10), arm('Left', 90, 5, 20), arm('Right', 80, 5, 20), leg('Left', 20, 30), leg('Right', 20, 30), drop(0.1)),
    pose(lean(55, 10), arm('Left', 70, 5, 60), arm('Right', 95, 5, 15), leg('Left', 20, 30), leg('Right', 20, 30), drop(0.1))),
  Plant: cycle(1.6, pose(...KNEEL, lean(30, 10), arm('Left', 60, 5, 20), arm('Right', 45, 5, 30)),
    pose(...KNEEL, lean(38, 15), arm('Left', 75, 5, 10), arm('Right', 65, 5, 15))),
  Kneel: cycle(2.2, pose(...KNEEL, lean(18, 10), arm('Left', 40, 8, 35), arm('Right', 45, 8, 30)),
    pose(...KNEEL, lean(24, 15), arm('Left', 50, 8, 25), arm('Right', 55, 8, 25))),
  HoldBox: cycle(2, pose(CARRY, lean(-2)), pose({ ...arm('Left', 40, 6, 70), ...arm('Right', 40, 6, 70) }, lean(2), drop(0.02))),
  Hold: cycle(2.4, pose(arm('Left', 0, 8, 8), arm('Right', 4, 12, 6)), pose(arm('Left', 2, 8, 10), arm('Right', 4, 12, 10), lean(2))),
  Milk: cycle(0.8, pose(leg('Left', 90, 95), leg('Right', 90, 95), drop(0.38), lean(25, 10), arm('Left', 60, 5, 25), arm('Right', 60, 5, 40)),
    pose(leg('Left', 90, 95), leg('Right', 90, 95), drop(0.38), lean(25, 10), arm('Left', 60, 5, 40), arm('Right', 60, 5, 25))),
});

const toRad = (d) => (d * Math.PI) / 180;

// The local turn of a bone in a pose: its rest turn, then the pose's.
export function boneQuat(name, p) {
  const d = p[name] ?? [0, 0, 0];
  return restQuat(name).multiply(new THREE.Quaternion().setFromEuler(new THREE.Euler(toRad(d[0]), toRad(d[1]), toRad(d[2]))));
}

function makeClip(name, spec) {
  const times = spec.keys.map(([t]) => t * spec.dur);
  const tracks = BONES.map((b) => new THREE.QuaternionKeyframeTrack(`${BONE_PREFIX}${b}.quaternion`, times,
    spec.keys.flatMap(([, p]) => boneQuat(b, p).toArray())));
  tracks.push(new THREE.VectorKeyframeTrack(`${BONE_PREFIX}Hips.position`, times, spec.keys.flatMap(([, p]) => [0, HIP_Y - (p.drop ?? 0), 0])));
  return new THREE.AnimationClip(name, spec.dur, tracks);
}

let clips = null;
export function rigClips() {
  clips ??= RIG_CLIPS.map((name) => makeClip(name, CLIP_POSES[name]));
  return clips;
}

// ---- figures ----

const REACH_BOX = new THREE.Box3(new THREE.Vector3(-1, 0, -1), new THREE.Vector3(1, 2.4, 1));
const templates = new Map();
function template(builder) {
  let t = templates.get(builder);
  if (t) return t;
  const s = FIGURES[builder] ?? FIGURES.man;
  const bones = skeleton();
  const mesh = new THREE.SkinnedMesh(skinnedGeometry(figureParts(s)), partMaterial('#ffffff'));
  mesh.name = 'figure';
  mesh.castShadow = true;
  mesh.add(bones.get('Hips'));
  mesh.updateMatrixWorld(true);
  mesh.bind(new THREE.Skeleton(BONES.map((b) => bones.get(b))));
  t = { mesh, scale: s.height / 1.75 };
  templates.set(builder, t);
  return t;
}

// A person figure with limbs for a builder (man, woman or kid), as the state
// the animation code plays: {model (a group standing on its origin, facing
// +z), mixer, clips (name → action), action, hands: [left, right] forearm
// bones}. The skinned mesh is scaled to the figure's height; the group is not,
// so props keep their own size.
export function buildRig(builder) {
  const t = template(builder);
  const mesh = SkeletonUtils.clone(t.mesh);
  mesh.scale.setScalar(t.scale);
  // Bounds that hold every pose (a skinned mesh keeps the first pose's):
  // the partial frames and culling rely on them.
  mesh.boundingBox = REACH_BOX.clone();
  mesh.boundingSphere = REACH_BOX.getBoundingSphere(new THREE.Sphere());
  const model = new THREE.Group();
  model.name = 'worker';
  model.add(mesh);
  return rigState(model, mesh);
}

// The state of a rigged figure: its mixer, one action per clip and its hands.
function rigState(model, root = model) {
  const mixer = new THREE.AnimationMixer(root);
  const actions = new Map();
  for (const clip of rigClips()) actions.set(clip.name, mixer.clipAction(clip));
  return { model, mixer, clips: actions, action: null, hands: handsOf(root) };
}

// The forearm bones [left, right] of a model with the rig's names; a model
// without them carries nothing.
export function handsOf(root) {
  const hand = (side) => root.getObjectByName(`${BONE_PREFIX}${side}ForeArm`) ?? null;
  const hands = [hand('Left'), hand('Right')];
  return hands[0] && hands[1] ? hands : null;
}

const handPoint = new THREE.Vector3();
// Where a forearm's hand is, in the coordinates of `frame`: HAND_ALONG along
// the bone's local up. Matrices must be current.
export function handAt(bone, frame, out = new THREE.Vector3()) {
  handPoint.set(0, HAND_ALONG, 0);
  bone.localToWorld(handPoint);
  return frame.worldToLocal(out.copy(handPoint));
}
