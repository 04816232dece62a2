// The core's frame-render entry for the tour-media tools: stages a scene on
// the simulator's own world and renders single frames of it at a given
// size. Developer use only.
import * as THREE from 'three';
import { newUid } from '../core/design.js';

const wait = (ms) => new Promise((r) => setTimeout(r, ms));
// A scene item's size over the catalogue's: a positive number, else 1.
const sizeOf = (it) => (Number.isFinite(it.scale) && it.scale > 0 ? it.scale : 1);

export function renderEntry(app) {
  const world = app.world;
  let pops = [];
  let popIn = true;
  let sun = null;
  let saved = null;
  // The scene's water, made when a scene asks for some and gone at its end.
  let extras = null;
  let waterMat = null;
  const addWater = (geometry, x, z, lift) => {
    if (!extras) {
      extras = new THREE.Group();
      extras.name = 'tour-media-water';
      world.scene.add(extras);
      waterMat = new THREE.MeshLambertMaterial({ color: 0x3f6e86, transparent: true, opacity: 0.92 });
    }
    const m = new THREE.Mesh(geometry, waterMat);
    m.rotation.x = -Math.PI / 2;
    m.position.set(x, world.heightAt(x, z) + lift, z);
    extras.add(m);
  };
  const dropWater = () => {
    if (!extras) return;
    for (const m of extras.children) m.geometry.dispose();
    extras.removeFromParent();
    waterMat.dispose();
    extras = null;
    waterMat = null;
  };

  const place = (pos, target, up) => {
    world.camera.position.set(pos.x, pos.y, pos.z);
    world.camera.up.set(up?.x ?? 0, up?.y ?? 1, up?.z ?? 0);
    world.controls.target.set(target.x, target.y, target.z);
    world.camera.lookAt(world.controls.target);
  };

  return {
    async setPlace(fips) {
      const county = await Promise.resolve(app.options.getPlace?.(String(fips))).catch(() => null);
      if (!county) return false;
      app.setCounty(county);
      return true;
    },
    setSpot(lat, lon) { app.landPin?.set({ lat, lon }, null, { store: false, frame: false }); },
    look(doy, snow, time) {
      world.forcedSnow = snow ? Number(snow) : null;
      world.setSeason(doy);
      world.setTime(time);
    },
    peakBearing() { return Number.isFinite(world.land?.peakBearing) ? world.land.peakBearing : null; },
    sunBearing() {
      const d = world.li?.sun?.dir;
      return d ? (Math.atan2(d[0], d[2]) * 180) / Math.PI : null;
    },
    layout(scene) {
      const items = scene.items.map((it) => ({ uid: newUid(), id: it.id, x: it.x, z: it.z, rot: it.rot ?? 0 }));
      app.applyLayout({ v: 1, acres: 10, people: 0, items, extras: [], biome: scene.biome, biomeFor: app.key }, false);
      // A recorded size scales the model on top of its catalogue scale.
      items.forEach((it, i) => { const k = sizeOf(scene.items[i]); if (k !== 1) app.objects.get(it.uid)?.scale.multiplyScalar(k); });
      const have = new Set(app.state.items.map((p) => p.uid));
      // Ids the catalogue does not know were kept back: no uid for them.
      return items.map((it) => (have.has(it.uid) ? it.uid : null));
    },
    water(list) {
      for (const w of list ?? []) addWater(new THREE.PlaneGeometry(w.w, w.d), w.x, w.z, 0.05);
    },
    lakes(list) {
      for (const l of list ?? []) addWater(new THREE.CircleGeometry(l.r, 48), l.x, l.z, 0.04);
    },
    flora(on) { world.setFlora(on); },
    gray(on) { popIn = Boolean(on); },
    pops(list) { pops = Array.isArray(list) ? list : []; },
    settle(ms) { return wait(ms); },
    begin(width, height, fov) {
      saved = { fov: world.camera.fov, up: world.camera.up.clone() };
      world.setCinema(true);
      world.holdScenery(true);
      world.renderer.setSize(width, height, false);
      world.camera.fov = fov;
      world.camera.aspect = width / height;
      world.camera.updateProjectionMatrix();
    },
    groundY(x, z) { return world.heightAt(x, z); },
    pose(progress) {
      if (!popIn) return;
      for (const p of pops) {
        const o = app.objects.get(p.uid);
        if (!o) continue;
        o.visible = progress >= p.at;
        if (Number.isFinite(p.y)) o.position.y = p.y;
      }
    },
    async frame(pos, target, width, height, up) {
      place(pos, target, up);
      if (sun) {
        world.sun.position.set(target.x + sun[0] * 300, target.y + sun[1] * 300, target.z + sun[2] * 300);
        world.sun.target.position.set(target.x, target.y, target.z);
      }
      world.changed = true;
      world.render();
      const canvas = world.renderer.domElement;
      const blob = await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
      return blob ? new Uint8Array(await blob.arrayBuffer()) : new Uint8Array(0);
    },
    end() {
      for (const p of pops) { const o = app.objects.get(p.uid); if (o) o.visible = true; }
      dropWater();
      // The recorded sun goes; the world's own comes back.
      sun = null;
      world.placeSun();
      world.forcedSnow = null;
      world.setSeason(null);
      if (saved) {
        world.camera.fov = saved.fov;
        world.camera.up.copy(saved.up);
        saved = null;
      }
      world.holdScenery(false);
      world.setCinema(false);
      world.resize();
    },
    // A recorded height grid's format belongs to the development server:
    // answered false, and the scene stands on the county's own ground.
    terrainFrom() { return false; },
    sunVec(v) { sun = Array.isArray(v) && v.length === 3 ? v : null; },
  };
}
