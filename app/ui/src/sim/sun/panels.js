// Which way each solar panel model faces and how it tilts, and the compass
// bearing it faces once placed. Pure.

const FACE = { '+x': [1, 0], '-x': [-1, 0], '+z': [0, 1], '-z': [0, -1] };

// builder → {tilt (degrees), face (the model's facing side), roof?: {w, d}
// (its size lying on a roof, metres: w along the ridge, d down the slope)}.
// Further panels (vendor products) are added at start by registerPanelFace.
export const panelFaces = {
  solar400: Object.freeze({ tilt: 36, face: '+x', roof: Object.freeze({ w: 1.72, d: 1.13 }) }),
  flexpanel: Object.freeze({ tilt: 18, face: '-z', roof: Object.freeze({ w: 1.22, d: 0.54 }) }),
  panel: Object.freeze({ tilt: 57, face: '+x' }),
  panel200: Object.freeze({ tilt: 57, face: '+x' }),
};

// Adds the face of a new panel builder; a builder with a face keeps it.
export function registerPanelFace(builder, { tilt, face, roof } = {}) {
  if (typeof builder !== 'string' || !builder || Object.hasOwn(panelFaces, builder)) return false;
  if (!Number.isFinite(tilt) || !FACE[face]) return false;
  const entry = { tilt, face };
  if (roof && Number.isFinite(roof.w) && Number.isFinite(roof.d) && roof.w > 0 && roof.d > 0) entry.roof = Object.freeze({ w: roof.w, d: roof.d });
  panelFaces[builder] = Object.freeze(entry);
  return true;
}

// Whether a builder draws a solar panel (it has a face entry).
export const isPanelBuilder = (builder) => typeof builder === 'string' && Object.hasOwn(panelFaces, builder);

// A panel builder's face entry, or null for anything that is not a panel.
export const panelFace = (builder) => (isPanelBuilder(builder) ? panelFaces[builder] : null);

// The bearing (degrees from north, clockwise) a placed panel faces; the lot's
// x grows westward and z northward. 180 for a builder without a face.
export function panelAzimuth(builder, rot = 0) {
  const f = panelFace(builder);
  if (!f) return 180;
  return faceBearing(f.face, rot);
}

// The bearing a model's side (a FACE key) points to once turned by rot.
export function faceBearing(face, rot = 0) {
  const [lx, lz] = FACE[face];
  const a = (rot * Math.PI) / 180;
  const wx = lx * Math.cos(a) + lz * Math.sin(a);
  const wz = -lx * Math.sin(a) + lz * Math.cos(a);
  const deg = (Math.atan2(-wx, wz) * 180) / Math.PI;
  return Math.round(((deg % 360) + 360) % 360 * 1e6) / 1e6;
}

// The whole-degree turn that points a model's side toward a bearing.
export function rotFacing(face, az) {
  const [lx, lz] = FACE[face];
  const rot = Math.round((Math.atan2(-lx, lz) * 180) / Math.PI - az);
  return ((rot % 360) + 360) % 360;
}
