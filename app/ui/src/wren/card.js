// A 3D card in an answer: loads when first seen, spins the model until the
// user takes over, and lets go of its renderer once it leaves the page.
import { h } from '../kit/dom.js';
import { loadGuideModel } from './models.js';

export const NO_MODEL = "Couldn't load this model.";

export function modelCard(media) {
  const status = h('div', { class: 'wren-card-status' }, 'Loading 3D model…');
  const stage = h('div', { class: 'wren-card-stage' }, status);
  const card = h('figure', { class: 'wren-card' }, stage,
    h('figcaption', null, h('strong', null, String(media.title ?? '')), h('span', null, 'Drag to spin · scroll to zoom')));
  const seen = new IntersectionObserver((entries) => {
    if (!entries.some((e) => e.isIntersecting)) return;
    seen.disconnect();
    show(media.id, stage, status).catch((err) => {
      console.warn('[wren] model', media.id, err);
      status.textContent = NO_MODEL;
    });
  });
  seen.observe(card);
  return card;
}

async function show(id, stage, status) {
  const [THREE, { OrbitControls }] = await Promise.all([
    import('three'), import('three/examples/jsm/controls/OrbitControls.js'),
  ]);
  const model = await loadGuideModel(id, 'near');
  if (!model) throw new Error(`no model ${id}`);
  const width = stage.clientWidth || 420;
  const height = stage.clientHeight || 280;
  const renderer = new THREE.WebGLRenderer({ antialias: true, alpha: true });
  renderer.setPixelRatio(Math.min(2, window.devicePixelRatio || 1));
  renderer.setSize(width, height);
  const scene = new THREE.Scene();
  scene.add(new THREE.HemisphereLight(0xfff6e8, 0x5a5040, 1.6));
  const sun = new THREE.DirectionalLight(0xffffff, 2.2);
  sun.position.set(6, 10, 7);
  scene.add(sun);
  const box = new THREE.Box3().setFromObject(model);
  const centre = box.getCenter(new THREE.Vector3());
  model.position.x -= centre.x;
  model.position.z -= centre.z;
  model.position.y -= box.min.y;
  scene.add(model);
  const dims = box.getSize(new THREE.Vector3());
  const size = Math.max(dims.x, dims.y, dims.z) || 1;
  const camera = new THREE.PerspectiveCamera(35, width / height, size / 100, size * 50);
  camera.position.set(1.5 * size, 0.95 * size, 1.7 * size);
  const controls = new OrbitControls(camera, renderer.domElement);
  controls.target.set(0, 0.4 * dims.y, 0);
  controls.enableDamping = true;
  controls.autoRotate = true;
  controls.autoRotateSpeed = 1.6;
  controls.minDistance = 0.6 * size;
  controls.maxDistance = 6 * size;
  controls.addEventListener('start', () => { controls.autoRotate = false; });
  controls.update();
  status.remove();
  stage.appendChild(renderer.domElement);
  const resize = new ResizeObserver(() => {
    const w = stage.clientWidth || width;
    const hgt = stage.clientHeight || height;
    renderer.setSize(w, hgt);
    camera.aspect = w / hgt;
    camera.updateProjectionMatrix();
  });
  resize.observe(stage);
  const frame = () => {
    if (!stage.isConnected) {
      resize.disconnect();
      controls.dispose();
      renderer.dispose();
      return;
    }
    controls.update();
    renderer.render(scene, camera);
    requestAnimationFrame(frame);
  };
  frame();
}
