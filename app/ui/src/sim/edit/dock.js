// Docking while placing or carrying: the joins' snap rule asked for a better
// spot near the pointer.
// Pure: the core passes its placed things.
import { byId } from '../catalog/catalog.js';
import { snapSpot, SNAP_REACH } from '../joins/index.js';
import { withItem } from '../joins/roles.js';
import { shapeOf } from '../models/shape.js';
import { panelFace } from '../sun/panels.js';

// The uid a ghost stands under while it is only a preview.
export const GHOST_UID = 'ghost:placing';

// A roof-mountable panel's size lying on a roof, with the side it faces, or null.
export function roofPanelOf(item) {
  const f = panelFace(item?.builder);
  return f?.roof ? { w: f.roof.w, d: f.roof.d, face: f.face } : null;
}

// The dock for a thing at a ground point: {x, z, rot, to, label, mount?} or
// null. moving: {uid, id, rot?, stretch?}; skip: uids that do not count (the
// carried followers).
export function dockSpot(items, moving, x, z, skip = null) {
  const item = byId.get(moving.id);
  if (!item) return null;
  const me = { ...moving, item, x, z, rot: moving.rot ?? 0 };
  const others = [];
  for (const p of items) {
    if (p.uid === moving.uid || skip?.has(p.uid)) continue;
    const t = withItem(p);
    if (t?.item) others.push(t);
  }
  return snapSpot(me, others, shapeOf, x, z, SNAP_REACH, roofPanelOf(item));
}
