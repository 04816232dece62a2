// Small product pictures of the models (catalogue, Build tab, gallery, fit
// tiles) from one shared off-screen renderer, and the live spin over a
// picture. Pictures are cached for the session; rendering runs in short
// slices per animation frame so the page keeps painting.
import * as THREE from 'three';
import { buildModel } from './model.js';
import { builderOf } from './builders.js';
import { byId } from '../catalog/catalog.js';
import { detailedThumbSource, detailedThumbLoaded } from './detailed.js';
import { thumbQueue } from './thumbqueue.js';

const SLICE_MS = 12;
const TURNED = new Set(['yurt', 'hobbit', 'rootcellar']);
const PEOPLE = new Set(['man', 'woman', 'kid']);

let shared = null; // {renderer, scene, camera, key, fill, holder} or false without WebGL
let renders = 0;

function setup() {
  // a context the browser took back (too many at once) draws nothing: start again
  if (shared && shared.renderer.getContext().isContextLost()) {
    shared.renderer.dispose();
    shared = null;
  }
  if (shared !== null) return shared;
  try {
    const canvas = document.createElement('canvas');
    const renderer = new THREE.WebGLRenderer({ canvas, antialias: true, alpha: true, preserveDrawingBuffer: true });
    renderer.setClearColor(0x000000, 0);
    renderer.outputColorSpace = THREE.SRGBColorSpace;
    const scene = new THREE.Scene();
    const camera = new THREE.PerspectiveCamera(30, 1, 0.05, 500);
    const key = new THREE.DirectionalLight(0xfff4e2, 2.4);
    const az = THREE.MathUtils.degToRad(-30), el = THREE.MathUtils.degToRad(50);
    key.position.set(Math.sin(az) * Math.cos(el), Math.sin(el), Math.cos(az) * Math.cos(el)).multiplyScalar(50);
    scene.add(key, new THREE.HemisphereLight(0xdfe9f3, 0x6b5a45, 1.3));
    const holder = new THREE.Group();
    scene.add(holder);
    shared = { renderer, scene, camera, holder };
  } catch {
    shared = false;
  }
  return shared;
}

// Frames the camera on the object from azimuth 35° and elevation 28°.
function frame(camera, object) {
  const box = new THREE.Box3().setFromObject(object);
  const sphere = box.getBoundingSphere(new THREE.Sphere());
  const r = Math.max(sphere.radius, 0.05);
  const dist = (r / Math.sin(THREE.MathUtils.degToRad(camera.fov / 2))) * 1.02;
  const az = THREE.MathUtils.degToRad(35), el = THREE.MathUtils.degToRad(28);
  camera.position.set(
    sphere.center.x + Math.sin(az) * Math.cos(el) * dist,
    sphere.center.y + Math.sin(el) * dist,
    sphere.center.z + Math.cos(az) * Math.cos(el) * dist);
  camera.near = dist / 50;
  camera.far = dist * 4;
  camera.lookAt(sphere.center);
  camera.updateProjectionMatrix();
}

// The picture's finish: soft vignette, a little more saturation and
// contrast, and a warm tint. Answers how many pixels the model covers.
export function finishPixels(data, w, h) {
  const cx = w / 2, cy = h / 2, R = Math.hypot(cx, cy);
  let covered = 0;
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      const i = (y * w + x) * 4;
      if (data[i + 3] === 0) continue;
      covered += 1;
      let r = data[i] / 255, g = data[i + 1] / 255, b = data[i + 2] / 255;
      const d = Math.hypot(x - cx, y - cy) / R;
      const v = d > 0.45 ? 1 - 0.1 * Math.min(1, (d - 0.45) / 0.55) : 1;
      const l = 0.2126 * r + 0.7152 * g + 0.0722 * b;
      r = l + (r - l) * 1.1; g = l + (g - l) * 1.1; b = l + (b - l) * 1.1;
      r = (r - 0.5) * 1.07 + 0.5; g = (g - 0.5) * 1.07 + 0.5; b = (b - 0.5) * 1.07 + 0.5;
      r = r * 1.03 + 0.006; g = g * 1.006 + 0.003; b *= 0.955;
      data[i] = Math.max(0, Math.min(255, r * v * 255));
      data[i + 1] = Math.max(0, Math.min(255, g * v * 255));
      data[i + 2] = Math.max(0, Math.min(255, b * v * 255));
    }
  }
  return covered;
}

// A catalogue item id stands for its item's builder.
const resolve = (id) => builderOf(id) ?? builderOf(byId.get(id)?.builder) ?? id;

// The model a picture shows: the detailed one once loaded, else the
// procedural one; later is set while the detailed one still loads.
function modelFor(asked) {
  const builder = resolve(asked);
  const src = detailedThumbSource(builder);
  const object = src && src !== 'wait' ? src : buildModel(builder, { shadows: false });
  if (TURNED.has(builderOf(builder))) object.rotation.y = -Math.PI / 2;
  return { object, later: src === 'wait' ? detailedThumbLoaded(builder) : null };
}

function renderOne(s, builder, px) {
  const { object, later } = modelFor(builder);
  s.renderer.setPixelRatio(1);
  s.renderer.setSize(px, px, false);
  s.camera.aspect = 1;
  s.holder.add(object);
  frame(s.camera, object);
  s.renderer.render(s.scene, s.camera);
  s.holder.remove(object);
  renders += 1;
  const out = document.createElement('canvas');
  out.width = px;
  out.height = px;
  const ctx = out.getContext('2d');
  ctx.drawImage(s.renderer.domElement, 0, 0);
  const img = ctx.getImageData(0, 0, px, px);
  // every model covers some pixels: an empty picture is a failed draw, not kept
  if (!finishPixels(img.data, px, px)) throw new Error(`nothing drawn for ${builder}`);
  ctx.putImageData(img, 0, 0);
  return { address: out.toDataURL('image/png'), later };
}

const queue = thumbQueue({
  draw: (job) => {
    const s = setup();
    return s ? renderOne(s, job.builder, job.px) : null;
  },
  frame: (run) => requestAnimationFrame(run),
  sliceMs: SLICE_MS,
});

// Renders one picture per builder at size CSS pixels (twice that in device
// pixels) and calls done(builder, address) for each (a catalogue item id
// draws its item's builder); answers a cancel function. Cached pictures are
// answered at once. A builder whose detailed model is still loading gets its
// procedural picture first and done is called again with the detailed one.
// Without WebGL no pictures are made.
export function renderThumbnails(builders, size, done) {
  return queue.ask(builders, Math.round(size * 2), done);
}

// How many pictures have been rendered this session (the gallery shows it;
// tests read it to see the cache at work).
export function thumbnailRenders() {
  return renders;
}

// ---- spin ----

let spin = null;

const prefersReducedMotion = () => typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches;

// Lays a turning live model over the picture in host. Not for people, and
// not when the user prefers reduced motion. Starting another spin stops the
// last. Answers whether a spin started.
export function startSpin(host, asked, size) {
  stopSpin();
  const builder = resolve(asked);
  if (!host || PEOPLE.has(builderOf(builder)) || prefersReducedMotion()) return false;
  const s = setup();
  if (!s) return false;
  const css = Math.max(32, Math.min(256, Math.round(size || host.clientWidth || 120)));
  const px = css * 2;
  const canvas = document.createElement('canvas');
  canvas.width = px;
  canvas.height = px;
  canvas.className = 'model-spin';
  Object.assign(canvas.style, { position: 'absolute', inset: '0', width: `${css}px`, height: `${css}px`, pointerEvents: 'none' });
  if (getComputedStyle(host).position === 'static') host.style.position = 'relative';
  host.append(canvas);
  const object = buildModel(builder, { shadows: false });
  const base = TURNED.has(builderOf(builder)) ? -Math.PI / 2 : 0;
  const pivot = new THREE.Group();
  pivot.add(object);
  const box = new THREE.Box3().setFromObject(object);
  const c = box.getCenter(new THREE.Vector3());
  object.position.set(-c.x, 0, -c.z);
  // framed once on the turning model's widest extent, so it does not breathe
  const ext = box.getSize(new THREE.Vector3());
  const reach = Math.hypot(ext.x, ext.z) / 2;
  const view = { pos: null, quat: null, near: 0, far: 0 };
  s.holder.add(pivot);
  frame(s.camera, pivot);
  s.holder.remove(pivot);
  const grow = reach / Math.max(0.05, new THREE.Box3().setFromObject(pivot).getBoundingSphere(new THREE.Sphere()).radius);
  const centre = new THREE.Box3().setFromObject(pivot).getCenter(new THREE.Vector3());
  view.pos = centre.clone().add(s.camera.position.clone().sub(centre).multiplyScalar(Math.max(1, grow)));
  view.quat = s.camera.quaternion.clone();
  view.near = s.camera.near;
  view.far = s.camera.far * Math.max(1, grow);
  const ctx = canvas.getContext('2d');
  const t0 = performance.now();
  const maxRate = (Math.PI * 2) / 8;
  const state = { canvas, handle: 0, angle: 0, last: t0 };
  const tick = (now) => {
    state.handle = 0;
    if (spin !== state) return;
    if (!host.isConnected) { stopSpin(); return; }
    const dt = Math.min(0.1, (now - state.last) / 1000);
    state.last = now;
    const e = Math.min(1, (now - t0) / 900);
    state.angle += maxRate * e * e * (3 - 2 * e) * dt;
    if (state.angle >= Math.PI * 4) { stopSpin(); return; }
    pivot.rotation.y = base + state.angle;
    s.holder.add(pivot);
    s.renderer.setSize(px, px, false);
    s.camera.position.copy(view.pos);
    s.camera.quaternion.copy(view.quat);
    s.camera.near = view.near;
    s.camera.far = view.far;
    s.camera.aspect = 1;
    s.camera.updateProjectionMatrix();
    s.renderer.render(s.scene, s.camera);
    s.holder.remove(pivot);
    ctx.clearRect(0, 0, px, px);
    ctx.drawImage(s.renderer.domElement, 0, 0);
    state.handle = requestAnimationFrame(tick);
  };
  spin = state;
  state.handle = requestAnimationFrame(tick);
  return true;
}

export function stopSpin() {
  const s = spin;
  spin = null;
  if (!s) return;
  if (s.handle) cancelAnimationFrame(s.handle);
  s.canvas.remove();
}
