// Parts of a model that open: a door swings on its hinge side, a lid lifts
// at its back edge. A builder's door and lid parts open when it has at most
// two of a kind (a row of bins keeps its lids shut, one mesh for them all).
// Pure apart from the pivots it is handed.

export const MOVABLE = new Set(['door', 'lid']);
const MOST = 2;
const OPEN = 1.75;

// Indices of the parts that open, from a builder's list of parts.
export function movableParts(parts) {
  const count = new Map();
  for (const p of parts) if (MOVABLE.has(p.name)) count.set(p.name, (count.get(p.name) ?? 0) + 1);
  const out = new Set();
  parts.forEach((p, i) => { if (MOVABLE.has(p.name) && count.get(p.name) <= MOST) out.add(i); });
  return out;
}

// The hinge of a part from its box ({min, max} with x, y, z): {at: [x, y, z],
// axis, open (radians)}. A flat part is a lid hinged along its back edge; an
// upright one a door hinged on one side, swinging out of the face it is in.
export function hingeOf(box) {
  const sx = box.max.x - box.min.x;
  const sy = box.max.y - box.min.y;
  const sz = box.max.z - box.min.z;
  const cx = (box.min.x + box.max.x) / 2;
  const cy = (box.min.y + box.max.y) / 2;
  const cz = (box.min.z + box.max.z) / 2;
  if (sy <= Math.min(sx, sz)) return { at: [cx, box.max.y, box.min.z], axis: 'x', open: OPEN };
  if (sz <= sx) return { at: [box.min.x, cy, cz], axis: 'y', open: cz < 0 ? OPEN : -OPEN };
  return { at: [cx, cy, box.min.z], axis: 'y', open: cx < 0 ? -OPEN : OPEN };
}

// The hinge pivot of a hit mesh inside a model, or null; hidden parts (a
// model drawn from a file instead) do not open.
export function hingeUnder(hit) {
  let o = hit;
  let pivot = null;
  while (o && !o.userData?.uid) {
    if (!o.visible) return null;
    if (o.userData?.hinge) pivot = o;
    o = o.parent;
  }
  return pivot;
}
