// Wires the interior editor and engine into the simulator core: the
// inspector's interior button, the editor's host callbacks, the outside view
// of furnished homes after every change.
import { byId } from '../catalog/catalog.js';
import { DETAILED, detailedOf, facetDetail, hasInterior } from '../models/detailed.js';
import { freeSpot } from '../core/place.js';
import { InteriorEditor } from './editor.js';
import { INTERIOR_ENGINE } from './engine.js';
import { hasFill } from './effective.js';
import { rackSize } from './fill.js';
import { product } from './products.js';

const nameOf = (p) => byId.get(p.id)?.name ?? p.id;

export function interiorHost(app) {
  app.interiorEngine = INTERIOR_ENGINE;
  const world = app.world;
  const builderOf = (p) => byId.get(p.id)?.builder ?? null;
  const home = (uid) => {
    const p = app.itemOf(uid);
    const object = app.objects.get(uid);
    if (!p || !object) return null;
    const state = detailedOf(object);
    return {
      object, fill: p.interior ?? null, name: nameOf(p),
      state: state?.interior ? state : (state ?? null),
      loading: !state && !!DETAILED[object.userData.builder],
    };
  };
  // A spot for a ground rack: the lot's rack spot when it offers one, else a
  // free spot on the lot big enough for the rack.
  const rackSpot = (uid, n, panel) => {
    const spot = typeof app.rackSpot === 'function' ? app.rackSpot(uid, n, panel) : null;
    if (spot) return { x: spot.x, y: spot.y ?? world.heightAt(spot.x, spot.z), z: spot.z, rot: spot.rot ?? 0 };
    const size = rackSize(n, panel);
    const others = app.state.items.map((p) => ({ x: p.x, z: p.z, r: app.footprint(p) }));
    const free = freeSpot(Math.hypot(size.w, size.d) / 2, others, world.half);
    return free ? { x: free.x, y: world.heightAt(free.x, free.z), z: free.z, rot: 0 } : null;
  };
  const editor = new InteriorEditor({
    world, stage: app.stage, root: app.root,
    home,
    county: () => app.county ?? null,
    save: (uid, fill) => {
      if (!app.itemOf(uid)) return;
      app.mutate((s) => {
        const p = s.items.find((q) => q.uid === uid);
        if (p) p.interior = fill;
      });
      if (fill.items.some((it) => product(it.pid)?.septic)) app.placeSeptic(uid);
    },
    toast: (text) => app.toast(text),
    open: (url) => app.open(url),
    render: () => app.pacer.request(),
    inside: (on) => {
      if (on) app.select(null);
      if (world.land?.group) world.land.group.visible = !on;
      app.root.classList.toggle('is-inside', on);
      app.pacer.request();
    },
    toiletOnLot: () => {
      const t = app.state.items.find((p) => byId.get(p.id)?.specs?.toilet && !hasInterior(builderOf(p)));
      return t ? nameOf(t) : null;
    },
    rackSpot,
  });
  app.interior = editor;
  app.inspector.hooks.interior = {
    state: (p) => (hasInterior(builderOf(p)) ? (hasFill(p.interior) ? 'edit' : 'fill') : null),
    open: (p) => editor.enter(p.uid),
  };
  app.interiorSync = () => {
    const homes = [];
    for (const p of app.state.items) {
      if (!hasFill(p.interior)) continue;
      const object = app.objects.get(p.uid);
      if (!object) continue;
      const state = detailedOf(object);
      homes.push([p.uid, { object, fill: p.interior, state: state?.interior ? state : facetDetail(object) }]);
    }
    editor.syncOutside(homes);
  };
  return editor;
}
