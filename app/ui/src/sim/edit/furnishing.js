// The lot's side of deploying and furnishing: floor plans and roofs from the
// placed models, fills saved into the design, the county's place and sun.
// The interior engine is the core's `interiorEngine` when one is attached
// ({product, autoFill, sizePower, findSpot, loadSun, roofCapacity}); the
// ground rack's spot is the core's `rackSpot(uid, n, product)` when the lot
// offers one. Until an engine is attached, homes are not furnished inside and
// only the household's power is set outside (standInPower).
import { byId } from '../catalog/catalog.js';
import { attachDetailed, loadModelFile } from '../models/detailed.js';
import { scalePlan } from '../models/interior.js';
import { QUALITY } from '../world/quality.js';
import { newUid } from '../core/design.js';
import { freeSpot } from '../core/place.js';
import { spotNear } from './spot.js';
import { furnishHome, standInPower } from './furnish.js';

// Writes to the design: inside the caller's undo step, or as a step of its own.
function write(app, direct, change) {
  if (direct) {
    change(app.state);
    app.sync();
    app.afterChange();
  } else {
    app.mutate(change);
  }
}

function host(app) {
  const engine = app.interiorEngine;
  const loaded = async (uid) => {
    const obj = app.objects.get(uid);
    return obj ? { obj, state: await attachDetailed(obj, obj.userData.builder) } : null;
  };
  // A home without a floor plan of its own (a tiny house) takes the detailed
  // tiny-house model's, scaled like the home.
  const tinyPlan = async (obj) => {
    const textures = QUALITY[app.world.quality]?.textures !== false;
    const model = await loadModelFile('tinyhouse', 'near', textures);
    const plan = model?.userData?.interior;
    return plan ? scalePlan(plan, obj.scale.x, obj.scale.z, obj.scale.y) : null;
  };
  return {
    floorPlan: async (uid) => {
      const got = await loaded(uid);
      if (!got) return null;
      return got.state?.interior ?? tinyPlan(got.obj);
    },
    roofWatts: async (uid, panelId) => {
      const got = await loaded(uid);
      const panel = engine.product(panelId);
      if (!got || !panel || typeof engine.roofCapacity !== 'function') return 0;
      return (Number(engine.roofCapacity(got.obj, got.state, panel, [])) || 0) * (panel.pvW || 0);
    },
    fillOf: (uid) => app.itemOf(uid)?.interior ?? null,
    rackSpot: (uid, n, product) => (typeof app.rackSpot === 'function' ? app.rackSpot(uid, n, product) : null),
    saveFill: (uid, fill, direct) => {
      if (!app.itemOf(uid)) return;
      write(app, direct, (s) => {
        const p = s.items.find((q) => q.uid === uid);
        if (p) p.interior = fill;
      });
    },
    toast: (text) => app.toast(text),
  };
}

// The household's panels and battery beside the home, on its sunny side when
// there is room there, else wherever the lot has room.
function placeStandIn(app, uid, { people, direct }) {
  const home = app.itemOf(uid);
  if (!home) return null;
  const list = standInPower({
    homeWh: byId.get(home.id)?.specs?.loadWhDay, people, psh: app.county?.solar_kwh_m2_day, item: (id) => byId.get(id),
  });
  if (!list.length) return null;
  const others = app.state.items.map((p) => ({ x: p.x, z: p.z, r: app.footprint(p) }));
  const around = { x: home.x, z: home.z, rot: home.rot, half: app.footprint(home) };
  const added = [];
  for (const { id, count } of list) {
    const item = byId.get(id);
    const r = app.footprint({ id });
    for (let i = 0; i < count; i++) {
      const best = spotNear(around, item, {
        thingHalf: r, others, lotHalf: app.world.half, heightAt: (x, z) => app.world.heightAt(x, z),
        lat: Number.isFinite(app.county?.lat) ? app.county.lat : 37,
        freeSpot: () => freeSpot(r, others, app.world.half),
      });
      added.push({ uid: newUid(), id, x: best.x, z: best.z, rot: 0 });
      others.push({ x: best.x, z: best.z, r });
    }
  }
  write(app, typeof direct === 'function' ? direct() : direct, (s) => { s.items.push(...added); });
  return { standIn: true, added: added.map((p) => p.uid) };
}

// Furnishes one placed home (options: place, sun, people, direct).
export function furnishOnLot(app, uid, options) {
  if (!app.interiorEngine) return Promise.resolve(placeStandIn(app, uid, options));
  return furnishHome(host(app), app.interiorEngine, { uid, ...options });
}

// The operations deploy() works through.
export function deployCore(app) {
  return {
    snapshot: () => app.snapshot(),
    applyLayout: (design, undoable) => app.applyLayout(design, undoable),
    frameAll: () => app.frameAll(),
    itemOf: (uid) => app.itemOf(uid),
    place: () => {
      const c = app.county;
      return c && Number.isFinite(c.lat) && Number.isFinite(c.lng) ? { name: `${c.name}, ${c.state}`, lat: c.lat, lon: c.lng } : null;
    },
    sunData: (place) => (typeof app.interiorEngine?.loadSun === 'function' ? app.interiorEngine.loadSun(place.lat, place.lon) : null),
    furnish: (uid, options) => furnishOnLot(app, uid, options),
  };
}
