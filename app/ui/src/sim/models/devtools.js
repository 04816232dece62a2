// Console helpers of the developer page, for screenshots: place a row of
// builders on a fresh lot, dispose the simulator, and set a view and report
// what the renderer drew.
import { CATALOG } from '../catalog/catalog.js';
import { builderOf } from './builders.js';
import { KEYS } from '../core/app.js';

export function installConsoleHelpers(dispose) {
  const app = dispose.app;
  // simPlaceRow(['cabin', 'yurt', ...]): a fresh autosaved lot with one of
  // each builder's catalogue items in a row, then a reload.
  window.simPlaceRow = (builders, spacing = 6) => {
    const ids = builders.map((b) => CATALOG.find((i) => builderOf(i.builder) === (builderOf(b) ?? b))?.id).filter(Boolean);
    const items = ids.map((id, i) => ({ uid: `row${i}`, id, x: (i - (ids.length - 1) / 2) * spacing, z: 0, rot: 0 }));
    localStorage.setItem(KEYS.autosave, JSON.stringify({ v: 1, acres: 1, people: 2, items, extras: [] }));
    location.reload();
    return ids;
  };
  window.simDispose = () => dispose();
  // simDeploy(plan): deploys a site layout (with its families) as the design
  // panel does; a promise of {design, homes}.
  window.simDeploy = (plan) => app.deploy(plan);
  // simTourMedia(): the tour-media tools on this simulator, e.g.
  // (await simTourMedia()).renderScenes(['aframe-mtn'], 136, 1920, 1080).
  window.simTourMedia = () => app.tourMedia();
  // simView({biome, hour, camera: [x, y, z], target: [x, y, z]}) → counts
  window.simView = ({ biome, hour, camera, target } = {}) => {
    if (biome) app.setBiome(biome);
    if (Number.isFinite(hour)) app.setTime(hour);
    const w = app.world;
    if (Array.isArray(target)) w.controls.target.set(...target);
    if (Array.isArray(camera)) w.camera.position.set(...camera);
    w.camera.lookAt(w.controls.target);
    w.renderer.info.reset();
    const auto = w.renderer.info.autoReset;
    w.renderer.info.autoReset = false;
    w.render();
    const { triangles, calls } = w.renderer.info.render;
    w.renderer.info.autoReset = auto;
    return { triangles, calls };
  };
}
