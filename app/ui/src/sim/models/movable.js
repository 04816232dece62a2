// Parts of a model that open: a door swings on its hinge side, a lid lifts
// at its back edge. A builder's door and lid parts open when it has at most
// two of a kind (a row of bins keeps its lids shut). Shut, a part is drawn
// inside the mesh it belongs to; while one stands open that mesh shows its
// geometry without them and the parts show on their hinges.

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

// pivot → the mesh that draws it while shut; mesh → {geometry, open, hinges}.
const bodies = new WeakMap();
const shutOf = new WeakMap();

export function linkHinge(pivot, body, open) {
  bodies.set(pivot, body);
  if (!shutOf.has(body)) shutOf.set(body, { geometry: body.geometry, open, hinges: [] });
  shutOf.get(body).hinges.push(pivot);
}

// The hinge of the part at a point in the model's own frame, or null; a
// model drawn from a file instead keeps its procedural parts shut.
export function hingeAt(model, point, margin = 0.03) {
  for (const pivot of model.userData.hinges ?? []) {
    if (!pivot.parent?.visible) return null;
    const { min, max } = pivot.userData.box;
    if (point.x >= min.x - margin && point.x <= max.x + margin && point.y >= min.y - margin && point.y <= max.y + margin
      && point.z >= min.z - margin && point.z <= max.z + margin) return pivot;
  }
  return null;
}

// The mesh lets go of its parts: they show on their hinges.
export function showOpen(pivot) {
  const body = bodies.get(pivot);
  const state = body && shutOf.get(body);
  if (!state) return;
  if (state.open) body.geometry = state.open;
  body.visible = Boolean(state.open);
  for (const p of state.hinges) p.visible = true;
}

// Once every part of the mesh is shut again it draws them itself.
export function shutIfClosed(pivot) {
  const body = bodies.get(pivot);
  const state = body && shutOf.get(body);
  if (!state || state.hinges.some((p) => p.rotation[p.userData.hinge.axis] !== 0)) return;
  body.geometry = state.geometry;
  body.visible = true;
  for (const p of state.hinges) p.visible = false;
}
