// The Draw panel's view of the simulator core: the placed things as circles
// or turned rectangles with their doors, the lot's usable bounds and the
// core's undoable save.
import { byId } from '../catalog/catalog.js';
import { doorOnLot } from '../models/shape.js';

// The doorstep stands this far out of the door, the point inside this far in.
const STEP_OUT = 0.4;
const STEP_IN = 0.3;
const EDGE = 0.25;

export function drawThing(p, item, shape) {
  const cx = (shape.minX + shape.maxX) / 2, cz = (shape.minZ + shape.maxZ) / 2;
  const a = ((p.rot ?? 0) * Math.PI) / 180, c = Math.cos(a), s = Math.sin(a);
  const t = {
    uid: p.uid, name: item?.name ?? p.id, builder: item?.builder ?? 'crate', rot: p.rot ?? 0,
    x: p.x + cx * c + cz * s, z: p.z - cx * s + cz * c,
    hw: (shape.maxX - shape.minX) / 2, hd: (shape.maxZ - shape.minZ) / 2,
  };
  let d = null;
  try { d = doorOnLot({ ...p, item }); } catch { d = null; }
  if (d) {
    t.door = [d.x + d.nx * STEP_OUT, d.z + d.nz * STEP_OUT];
    t.doorIn = [d.x - d.nx * STEP_IN, d.z - d.nz * STEP_IN];
  }
  return t;
}

export function drawHost(app) {
  return {
    root: app.root,
    world: app.world,
    items: () => app.state.items.filter((p) => !p.mount).map((p) => drawThing(p, byId.get(p.id), app.shapeOf(p))),
    builds: () => app.state.builds ?? [],
    save: (builds) => app.saveBuilds(builds),
    // joins the lot change's step unless other steps came between
    amend: (builds, mark) => app.saveBuilds(builds, app.history.mark() - mark <= 1 ? mark : null),
    mark: () => app.history.mark(),
    canRedo: () => app.history.canRedo,
    bounds: () => {
      const half = app.world.half - EDGE;
      return { minX: -half, maxX: half, minZ: -half, maxZ: half };
    },
    pick: (cx, cy) => app.pickAt(cx, cy)?.uid ?? null,
    groundAt: (cx, cy) => app.groundAt(cx, cy),
    toast: (text) => app.toast(text),
    open: (url) => app.open(url),
    render: () => app.pacer.request(),
    renderLive: () => { app.world.liveChanged = true; },
    onShow: (open) => app.drawBtn?.setAttribute('aria-pressed', String(open)),
  };
}
