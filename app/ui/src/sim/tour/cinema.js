// The tour of the design on the lot: the core's playTour hook. Builds the
// tour's input from what is placed, keeps the camera's paths clear, puts the
// world in its cinematic mode, plays the shots, and afterwards gives the
// user the lot back as it was (clock, scenery, camera).
import * as THREE from 'three';
import { byId } from '../catalog/catalog.js';
import { tourShots, cameraPoint } from './shots.js';
import { fixTour, tourClearings, clearingTest } from './paths.js';
import { cutAway } from './cutaway.js';
import { playTour } from './play.js';
import { sweepClock } from '../core/clock.js';
import { isPersonId } from '../core/place.js';
import { serviceAddress } from '../lot/services.js';

const TOUR_AREA_MARGIN = 7;

const plainBox = (b) => ({ min: { x: b.min.x, y: b.min.y, z: b.min.z }, max: { x: b.max.x, y: b.max.y, z: b.max.z } });

// The solar set of a furnished home: panels on its roof (facing south, the
// way the roof layout sets them) and on its ground rack.
function pvOf(fill, box) {
  const solar = fill?.solar;
  if (!solar?.pid || !(solar.count > 0)) return null;
  const g = solar.ground;
  const rackN = g?.n > 0 ? g.n : 0;
  const roofN = Math.max(0, solar.count - rackN);
  const cx = (box.min.x + box.max.x) / 2;
  const cz = (box.min.z + box.max.z) / 2;
  const out = {};
  if (roofN) out.roof = { n: roofN, at: { x: cx, y: box.min.y + 0.85 * (box.max.y - box.min.y), z: cz - (box.max.z - box.min.z) / 4 }, normal: { x: 0, z: -1 } };
  if (rackN) {
    const r = ((g.rot ?? 0) * Math.PI) / 180;
    out.rack = { n: rackN, at: { x: g.x, y: (g.y ?? 0) + 1, z: g.z }, normal: { x: -Math.sin(r), z: -Math.cos(r) } };
  }
  return out;
}

// What the tour is made from: the plan's answers, the county, and every
// placed thing with its world box.
export function tourInput(app) {
  const county = app.county ? { name: app.county.name, state: app.county.state, rainfall_in: app.county.rainfall_in ?? app.county.rain_in ?? null } : null;
  const design = app.design;
  const items = [];
  for (const p of app.state.items) {
    const obj = app.objects.get(p.uid);
    if (!obj) continue;
    const box = new THREE.Box3().setFromObject(obj);
    if (box.isEmpty()) continue;
    const item = app.effective(p) ?? byId.get(p.id);
    const b = plainBox(box);
    const it = { uid: p.uid, id: p.id, builder: item?.builder, name: item?.name ?? p.id, box: b, hours: Number(item?.diyHours) || 0 };
    if (p.interior) {
      it.interior = p.interior;
      const pv = pvOf(p.interior, b);
      if (pv) it.pv = pv;
    }
    items.push(it);
  }
  // The plan's figures for the lot as it stands (the design panel's own);
  // only a single household's road counts the days to move-in.
  let road = null;
  try { road = design?.roadOf() ?? null; } catch (err) { console.warn('[tour] no plan figures', err); }
  return {
    inp: design?.inputs ?? {}, county, items, upfront: road?.upfront ?? 0, moveInMonth: road?.moveInMonth ?? null, days: road?.countdown?.days ?? null,
    people: app.state.people, acres: app.state.acres, ground: (x, z) => app.world.heightAt(x, z),
  };
}

// opts: {beats (music beat times in seconds from the call, for the cuts),
// signal, duck(level, ms), onBegin() (the first shot is on screen)}.
export async function playDesignTour(app, opts = {}) {
  if (app.touring) return;
  const input = tourInput(app);
  const raw = tourShots(input);
  if (!raw.length) return;
  // Claimed before the wait below, so a second call cannot start another.
  app.touring = true;
  const endpointBase = await serviceAddress('tts').catch(() => '');
  if (app.disposed || opts.signal?.aborted) {
    app.touring = false;
    return;
  }
  const world = app.world;
  const hour = world.time;
  const flora = world.floraOn;
  const redraw = () => { world.changed = true; app.pacer.request(); };
  const setHour = (h) => { app.setTime(h, false); redraw(); };
  let sweep = null;
  let cut = null;
  const endCut = () => {
    if (!cut) return;
    cut.end();
    cut = null;
    world.setFlora(flora !== false);
    redraw();
  };
  try {
    const boxes = new Map(input.items.filter((it) => !isPersonId(it.id)).map((it) => [it.uid, it.box]));
    const scene = { ground: input.ground, boxes: [...boxes.values()], boxOf: (uid) => boxes.get(uid) ?? null };
    const shots = fixTour(raw, scene);
    const sphere = app.itemsSphere();
    const area = sphere ? { x: sphere.center.x, z: sphere.center.z, r: sphere.radius + TOUR_AREA_MARGIN } : null;
    app.glide?.stop();
    app.stopSweep?.();
    app.closePops?.();
    app.select?.(null);
    app.root.classList.remove('sim-surveying');
    app.root.classList.add('sim-cine');
    world.setCamClear(clearingTest(tourClearings(shots, input.ground, area)));
    app.sunTools?.scheduleCover(true);
    world.setCinema(true);
    world.holdScenery(true);
    // The camera starts on the first shot, at its hour.
    const first = cameraPoint(shots[0].from);
    world.camera.position.set(first.x, first.y, first.z);
    world.controls.target.set(shots[0].from.target.x, shots[0].from.target.y, shots[0].from.target.z);
    world.camera.lookAt(world.controls.target);
    setHour(shots[0].time);
    await playTour(shots, {
      root: app.root,
      camera: world.camera,
      target: world.controls.target,
      controls: (on) => { world.controls.enabled = on; },
      update: redraw,
      setTime: (h, jump) => {
        sweep?.();
        sweep = null;
        if (jump) setHour(h);
        else sweep = sweepClock(world.time, h, setHour, { ms: 2000 });
      },
      enter: (shot) => {
        if (!shot.inside) return;
        const obj = app.objects.get(shot.inside);
        if (!obj) return;
        const b = boxes.get(shot.inside);
        endCut();
        cut = cutAway(obj, b ? b.min.y + 0.3 : 0, { hide: [world.cover?.plantGroup, world.scene.getObjectByName('joins')], renderer: world.renderer });
        world.setFlora(false);
        redraw();
      },
      leave: (shot) => { if (shot.inside) endCut(); },
      duck: (on) => opts.duck?.(on ? 0.08 : 0.35, on ? 250 : 700),
      begin: () => opts.onBegin?.(),
      signal: opts.signal,
      narrator: 'Wren',
      endpoint: endpointBase ? `${endpointBase}/api/tts` : '',
      beats: Array.isArray(opts.beats) ? opts.beats : null,
    });
  } catch (err) {
    console.error('[tour]', err);
  } finally {
    sweep?.();
    app.touring = false;
  }
  // Torn down meanwhile: the world went with it.
  if (app.disposed) return;
  try {
    endCut();
    world.holdScenery(false);
    world.setCamClear(null);
    app.sunTools?.scheduleCover(true);
    world.setCinema(false);
    app.root.classList.remove('sim-cine');
    app.sweepTo(hour);
    app.frameAll();
  } catch (err) {
    console.error('[tour] putting the lot back', err);
  }
}
