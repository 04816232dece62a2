// A saved design checked before it is loaded: only a version-1 design with a
// list of things opens, lists are bounded, and the numbers that place things
// are brought onto the lot, so a damaged or hostile design can neither break
// the scene nor take the current design's place. The core's own reading
// (catalogue ids, builds, landscapes) runs after this. Pure.
import { clampAcres, lotSide } from '../core/design.js';
import { clampXZ } from '../core/place.js';
import { MAX_BUILDS } from '../draw/builds.js';

export const MAX_ITEMS = 2000;
export const MAX_EXTRAS = 500;
export const MAX_INTERIOR = 400;
export const MAX_TEXTS = 4000;
export const MAX_KEYS = 2000;
// A coordinate this far out (metres) was never written by the simulator.
export const FAR = 10000;
export const MAX_MOUNT_Y = 60;

const isObj = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const finite = (v) => typeof v === 'number' && Number.isFinite(v);
const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));
const listOf = (v) => (Array.isArray(v) ? v : []);
const TURN = 2 * Math.PI;

// The same angle within one turn either way.
const wrapRot = (r) => (finite(r) ? r % TURN : 0);

function tooLong(v, max) {
  return Array.isArray(v) && v.length > max;
}

// A coordinate beyond any lot marks the design as damaged.
const far = (v) => typeof v === 'number' && !(Math.abs(v) <= FAR);

function placed(raw, half) {
  const p = { ...raw };
  if (finite(p.x)) p.x = clampXZ(p.x, half);
  if (finite(p.z)) p.z = clampXZ(p.z, half);
  if ('rot' in p) p.rot = wrapRot(p.rot);
  if (isObj(p.mount)) {
    const m = { ...p.mount };
    if (finite(m.y)) m.y = clamp(m.y, 0, MAX_MOUNT_Y);
    if ('tilt' in m) m.tilt = finite(m.tilt) ? clamp(m.tilt, -90, 90) : 0;
    p.mount = m;
  }
  if (isObj(p.interior)) {
    const spot = (s) => {
      const o = { ...s };
      for (const k of ['x', 'z']) if (k in o) o[k] = finite(o[k]) ? clamp(o[k], -half, half) : 0;
      if ('rot' in o) o.rot = wrapRot(o.rot);
      return o;
    };
    p.interior = {
      ...p.interior,
      items: listOf(p.interior.items).filter(isObj).map(spot),
      fixtures: listOf(p.interior.fixtures).filter((f) => typeof f === 'string'),
    };
  }
  return p;
}

function itemsFarOrLong(list) {
  for (const it of list) {
    if (!isObj(it)) continue;
    if (far(it.x) || far(it.z)) return true;
    if (isObj(it.interior) && (tooLong(it.interior.items, MAX_INTERIOR) || tooLong(it.interior.fixtures, MAX_INTERIOR))) return true;
  }
  return false;
}

// The layout, cleaned, or null when it cannot be opened.
export function openableDesign(layout) {
  if (!isObj(layout) || layout.v !== 1 || !Array.isArray(layout.items)) return null;
  const held = isObj(layout.held) ? layout.held : {};
  const heldItems = listOf(held.items);
  if (layout.items.length + heldItems.length > MAX_ITEMS) return null;
  if (tooLong(layout.extras, MAX_EXTRAS) || tooLong(layout.builds, MAX_BUILDS)
    || tooLong(layout.joined, MAX_TEXTS) || tooLong(layout.unjoined, MAX_TEXTS) || tooLong(layout.seasonDone, MAX_TEXTS)) return null;
  for (const map of [layout.trees, layout.cfgs, held.cfgs]) {
    if (isObj(map) && Object.keys(map).length > MAX_KEYS) return null;
  }
  if (itemsFarOrLong(layout.items) || itemsFarOrLong(heldItems)) return null;

  let copy;
  try { copy = JSON.parse(JSON.stringify(layout)); } catch { return null; }
  const half = lotSide(clampAcres(copy.acres ?? 1)) / 2;
  copy.items = copy.items.filter(isObj).map((it) => placed(it, half));
  if (isObj(copy.held) && Array.isArray(copy.held.items)) copy.held.items = copy.held.items.filter(isObj).map((it) => placed(it, half));
  if ('time' in copy) {
    if (finite(copy.time)) copy.time = clamp(copy.time, 0, 24);
    else delete copy.time;
  }
  if ('doy' in copy) {
    if (finite(copy.doy)) copy.doy = clamp(Math.round(copy.doy), 1, 366);
    else delete copy.doy;
  }
  return copy;
}
