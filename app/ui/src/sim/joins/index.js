// Joins between things on the lot: which exist, what they cost, where a
// dragged thing snaps to join, and the routes they take. Pure; the 3D drawing
// is layer.js.
//
// autoJoins(things, {shapeOf, unjoined, joined}) → [Join]
//   things: [{uid, item, x, z, rot, y?}]; shapeOf(thing) → the scaled shape.
//   Join: {id ("<kind>:<from>><to>"), kind, from, to (uids), lenM, parts
//   ([PartLine]), label, hours, manual?, eave?, at?, hang?, via?, posts?, buried?}
// mergeParts(joins, extra = []) → [PartLine], one per part key, qty > 0:
//   {key, name, qty, unit, price, priceHigh, url, store, priceVerified}
export { autoJoins, joinsTouching, joinKindBetween, joinId, itemKey, AUTO_REACH, DRAWN_REACH, eavePoint, valvePoint } from './rules.js';
export { JOIN_PARTS, JOIN_CATEGORY, partLine, wholeQty, mergeParts, partsCost, FT, ft } from './parts.js';
export { rolesOf, joinIdOf, ROOFLESS } from './roles.js';
export { snapSpot, roofPose, facing, SNAP_REACH } from './snap.js';
export { extraPvParts } from './pv.js';
export { routeAround, densify, groundRoute, groundFootprints, attachPoint, nearestOnOutline } from './route.js';
