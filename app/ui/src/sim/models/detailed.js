// Detailed models: an optional glTF model per builder (near and far levels of
// detail) laid over the procedural one. A builder without a file, or whose
// file fails to load, keeps its procedural model. The Draco decoder is the
// program's own copy under "/draco/"; nothing is fetched from elsewhere.
import * as THREE from 'three';
import { GLTFLoader } from 'three/examples/jsm/loaders/GLTFLoader.js';
import { DRACOLoader } from 'three/examples/jsm/loaders/DRACOLoader.js';
import * as SkeletonUtils from 'three/examples/jsm/utils/SkeletonUtils.js';
import { buildModel } from './model.js';
import { builderOf } from './builders.js';
import { seasonShading } from './season.js';
import { FLOOR_PLANS, scalePlan } from './interior.js';

export const PERSON_CLIPS = Object.freeze(['Idle', 'Wave', 'Walk', 'DigPlant', 'Water', 'PickFruit', 'PullPlant', 'Plant',
  'PlantTree', 'Kneel', 'HoldBox', 'Hold', 'Milk', 'Barrow']);

// Prop models shipped under models/props/ (none are shipped yet: every prop
// draws its procedural model).
const PROP_MODELS = [];

const people = ['kid', 'man', 'woman'];
export const DETAILED = Object.freeze({
  tinyhouse: { near: 'models/tiny_house_shell.glb', far: 'models/tiny_house_shell_lod1.glb', interior: true },
  ...Object.fromEntries(PROP_MODELS.map((id) => [id, { near: `models/props/${id}.glb`, far: `models/props/${id}_lod1.glb` }])),
  ...Object.fromEntries(people.map((id) => [id, { near: `models/props/${id}_anim.glb`, far: `models/props/${id}_anim.glb`, animated: true }])),
});

export const VEGETATION = Object.freeze(['pine', 'pineTall', 'vegPonderosa', 'vegSpruce', 'vegFir', 'vegPinyon', 'vegJuniper',
  'vegOak', 'vegMaple', 'vegCottonwood', 'vegBirch', 'vegAspen']);

let loader = null;
function gltfLoader() {
  if (loader) return loader;
  const draco = new DRACOLoader();
  draco.setDecoderPath('/draco/');
  loader = new GLTFLoader();
  loader.setDRACOLoader(draco);
  return loader;
}

// Loaded files by path and textures flag: a promise of {scene, animations}
// or null when the file is missing or unreadable.
const files = new Map();
export const loadedNear = new Map();

function prepare(gltf, textures) {
  const scene = gltf.scene;
  scene.traverse((o) => {
    if (!o.isMesh) return;
    let glow = false;
    for (let p = o; p; p = p.parent) if (/_glow/.test(p.name)) glow = true;
    o.castShadow = !glow;
    o.receiveShadow = true;
    const mats = Array.isArray(o.material) ? o.material : [o.material];
    for (const m of mats) {
      if (!textures && m.map) { m.map = null; m.needsUpdate = true; }
      if (m.transparent) m.depthWrite = false;
      else if (!glow) seasonShading(m);
    }
  });
  for (const clip of gltf.animations ?? []) removeRootMotion(clip);
  return { scene, animations: gltf.animations ?? [] };
}

// A clip whose hips drift more than 5 cm is held in place so it loops.
export function removeRootMotion(clip) {
  const track = clip.tracks.find((t) => /hips\.position$/i.test(t.name));
  if (!track) return false;
  const v = track.values, n = v.length / 3;
  if (n < 2) return false;
  const drift = Math.hypot(v[(n - 1) * 3] - v[0], v[(n - 1) * 3 + 2] - v[2]);
  if (drift <= 0.05) return false;
  for (let i = 0; i < n; i++) { v[i * 3] = v[0]; v[i * 3 + 2] = v[2]; }
  return true;
}

function loadFile(path, textures = true) {
  const key = `${path}|${textures ? 1 : 0}`;
  if (!files.has(key)) {
    files.set(key, gltfLoader().loadAsync(`/${path}`).then((g) => prepare(g, textures), () => null));
  }
  return files.get(key);
}

// The model scene of a builder at a level ("near" or "far"): generated for
// vegetation, null for animated or unknown builders and for files that fail.
export async function loadModelFile(builder, level = 'far', textures = true) {
  const id = builderOf(builder) ?? builder;
  if (VEGETATION.includes(id)) return buildModel(id);
  const spec = DETAILED[id];
  if (!spec || spec.animated) return null;
  const loaded = await loadFile(level === 'near' ? spec.near : spec.far, textures);
  if (!loaded) return null;
  if (level === 'near') loadedNear.set(id, loaded.scene);
  return loaded.scene.clone(true);
}

// For thumbnails: a copy of the near model once loaded, 'wait' while it
// loads, null when there is none (the procedural model is drawn). One entry
// a builder: {file: 'wait', the loaded file or null, load: its promise}.
const thumbs = new Map();
export function detailedThumbSource(builder) {
  const id = builderOf(builder) ?? builder;
  const spec = DETAILED[id];
  if (!spec || spec.animated) return null;
  if (!thumbs.has(id)) {
    const t = { file: 'wait' };
    t.load = loadFile(spec.near).then((f) => { t.file = f ?? null; return !!f; });
    thumbs.set(id, t);
  }
  const { file } = thumbs.get(id);
  return file === 'wait' ? 'wait' : file ? file.scene.clone(true) : null;
}

// A promise of whether the near model detailedThumbSource started loading
// arrived (false when it failed or was never asked for).
export function detailedThumbLoaded(builder) {
  return thumbs.get(builderOf(builder) ?? builder)?.load ?? Promise.resolve(false);
}

// ---- per object ----

const states = new WeakMap();
const pending = new WeakMap();

function lodDistance(object, options) {
  const sphere = new THREE.Box3().setFromObject(object).getBoundingSphere(new THREE.Sphere());
  const px = options.lodPx ?? 24;
  const byPixels = (2 * sphere.radius * 900) / (2 * Math.tan(THREE.MathUtils.degToRad(19))) / px;
  return Math.max(options.lodFar ?? 60, byPixels);
}

function emptyState(builder) {
  return { builder, lod: null, roof: [], interior: null, roofPlan: null, spinners: [], mixer: null, clips: new Map(), movers: [], animals: null, action: null };
}

function stretchOf(object) {
  const s = object.userData.stretch;
  return Array.isArray(s) ? { x: s[0], y: s[2] ?? s[1], z: s[1] ?? 1 } : { x: object.scale.x, y: object.scale.z, z: object.scale.y };
}

function collect(state, model, hasInterior) {
  model.traverse((o) => {
    if (o.isMesh && /_roof$/.test(o.name)) state.roof.push(o);
    if (/_spin/.test(o.name)) state.spinners.push({ node: o, axis: o.userData.axis ?? (/_spinz/.test(o.name) ? 'z' : 'y') });
    const m = /_(hinge|slide)/.exec(o.name);
    if (m) {
      const u = o.userData;
      state.movers.push({ node: o, kind: m[1], axis: u.axis ?? 'y', min: u.min ?? 0, max: u.max ?? (m[1] === 'hinge' ? 90 : 0.8), t: 0, target: 0, rest: o.rotation.clone(), restPos: o.position.clone() });
    }
  });
  if (hasInterior && !state.roof.length) state.roof.push(model);
}

// Lays the detailed model over a placed object. Runs once per object; calls
// made while it loads share the one load. Answers the object's state; with no
// file (or a failing one) the state has no "detailed" group and the
// procedural model stays.
export function attachDetailed(object, builder, options = {}) {
  if (states.has(object)) return Promise.resolve(states.get(object));
  if (pending.has(object)) return pending.get(object);
  const id = builderOf(builder) ?? builder;
  const work = (async () => {
    const state = emptyState(id);
    const spec = DETAILED[id];
    if (spec && !spec.animated) {
      const [near, far] = await Promise.all([loadModelFile(id, 'near', options.textures !== false), loadModelFile(id, 'far', options.textures !== false)]);
      const top = near ?? far;
      if (top) {
        const lod = new THREE.LOD();
        lod.name = 'detailed';
        lod.addLevel(top, 0);
        if (far && near) lod.addLevel(far, lodDistance(top, options));
        object.add(lod);
        state.lod = lod;
        hideProcedural(object);
        collect(state, top, !!spec.interior);
        const plan = top.userData?.interior ?? FLOOR_PLANS[id];
        if (plan) { const s = stretchOf(object); state.interior = scalePlan(plan, s.x, s.y, s.z); }
        if (top.userData?.roof) state.roofPlan = scaleRoof(top.userData.roof, stretchOf(object));
      }
    } else if (spec?.animated) {
      const loaded = await loadFile(spec.near, options.textures !== false);
      if (loaded) {
        const model = SkeletonUtils.clone(loaded.scene);
        model.name = 'detailed';
        object.add(model);
        hideProcedural(object);
        state.lod = model;
        state.mixer = new THREE.AnimationMixer(model);
        for (const clip of loaded.animations) state.clips.set(clip.name, state.mixer.clipAction(clip));
        playClip(state, 'Idle', 0);
      }
    }
    if (!state.lod) {
      const facet = facetDetail(object, id);
      if (facet) Object.assign(state, { roof: facet.roof, interior: facet.interior });
    }
    states.set(object, state);
    pending.delete(object);
    return state;
  })();
  pending.set(object, work);
  return work;
}

function scaleRoof(roof, { x, y }) {
  return { ...roof, w: (roof.w ?? 0) * x, d: (roof.d ?? 0) * y };
}

function hideProcedural(object) {
  const proc = object.getObjectByName('procedural');
  if (proc) proc.visible = false;
  object.traverse((o) => { if (o.isSprite) o.visible = false; });
}

export function detailedOf(object) {
  return states.get(object) ?? null;
}

// The state of a model without a file but with a built-in floor plan: its
// procedural roof pieces and the plan, scaled by the object's stretch.
export function facetDetail(object, builder = object.userData.builder) {
  const id = builderOf(builder) ?? builder;
  const plan = FLOOR_PLANS[id];
  if (!plan) return null;
  const state = emptyState(id);
  object.traverse((o) => { if (o.isMesh && /roof$/.test(o.name)) state.roof.push(o); });
  const s = stretchOf(object);
  state.interior = scalePlan(plan, s.x, s.y, s.z);
  return state;
}

export function hasInterior(builder) {
  const id = builderOf(builder) ?? builder;
  return !!(FLOOR_PLANS[id] || DETAILED[id]?.interior);
}

// Crossfades an animated model's state to a clip (its Idle when it has none
// of that name) over `fade` seconds; answers whether the clip changed.
export function playClip(state, name, fade = 0.4) {
  if (!state?.mixer) return false;
  const next = state.clips.get(name) ?? state.clips.get('Idle');
  if (!next || next === state.action) return false;
  next.reset().play();
  if (state.action && fade > 0) state.action.crossFadeTo(next, fade, false);
  else if (state.action) state.action.stop();
  state.action = next;
  return true;
}

export function toggleMover(mover) {
  mover.target = mover.target > 0.5 ? 0 : 1;
}

export function moverOf(state, object) {
  if (!state) return null;
  for (let o = object; o; o = o.parent) {
    const m = state.movers.find((mv) => mv.node === o);
    if (m) return m;
  }
  return null;
}

const smooth = (t) => t * t * (3 - 2 * t);

export function stepMovers(state, dt) {
  for (const m of state.movers) {
    if (m.t === m.target) continue;
    const step = 1.6 * dt;
    m.t = m.target > m.t ? Math.min(m.target, m.t + step) : Math.max(m.target, m.t - step);
    const v = m.min + (m.max - m.min) * smooth(m.t);
    if (m.kind === 'hinge') {
      m.node.rotation.copy(m.rest);
      m.node.rotation[m.axis] += THREE.MathUtils.degToRad(v);
    } else {
      m.node.position.copy(m.restPos);
      m.node.position[m.axis] += v;
    }
  }
}

export function spinDetailed(state, dt, rate = 2.2) {
  for (const s of state.spinners) s.node.rotation[s.axis] += rate * dt;
}

export function tickDetailed(state, dt, spin = 2.2) {
  if (!state) return;
  spinDetailed(state, dt, spin);
  state.animals?.tick?.(dt);
  state.mixer?.update(dt);
  stepMovers(state, dt);
}
