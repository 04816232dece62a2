// Checks the Build table: unique ids, known builders, measures and toggles,
// sound ranges and parts; counts what is there against the full table.
import { BUILD_TYPES, UNPLACED } from './types.js';
import { builderOf } from '../../models/builders.js';
import { CATEGORIES } from '../catalog.js';

export const FULL_TABLE = Object.freeze({
  types: 38, slots: 241, options: 767, withFits: 58, withHours: 148, natural: 147,
  tiers: [293, 295, 179], parts: 1350, ship: { local: 674, parcel: 570, freight: 106 }, supplies: 82,
});

const MEASURES = new Set(['floor', 'wall', 'roof', 'perim', 'vol', 'openings', 'gal', 'n', 'one']);
const SHAPE_DIMS = { box: ['l', 'w', 'h'], round: ['d', 'h'], area: ['l', 'w'], tank: ['gal'], count: ['n'] };
const SHIPS = new Set(['local', 'parcel', 'freight']);

const knownBuilder = (b) => Boolean(builderOf(b));

function checkPart(p, where, errors, priced) {
  if (!p.name) errors.push(`${where}: a part has no name`);
  if (!p.unit) errors.push(`${where}: ${p.name} has no unit`);
  if (!p.store) errors.push(`${where}: ${p.name} has no store`);
  if (p.url !== null && p.url !== undefined && !/^https:\/\/\S+$/.test(p.url)) errors.push(`${where}: ${p.name} has a bad address`);
  if (!(p.covers > 0)) errors.push(`${where}: ${p.name} covers nothing`);
  if (!SHIPS.has(p.ship)) errors.push(`${where}: ${p.name} ships "${p.ship}"`);
  if (p.each === null) priced.unpriced++;
  else if (!(Number.isFinite(p.each) && p.each >= 0)) errors.push(`${where}: ${p.name} has a bad price`);
}

// → {counts, errors, missing, complete, differs}. errors are faults in what
// is there; missing lists slots with fewer options than the full table and
// types with fewer fixed supplies; complete when nothing is missing.
export function validateBuildTable(types = BUILD_TYPES, unplaced = types === BUILD_TYPES ? UNPLACED : []) {
  const errors = unplaced.map((k) => `${k}: names no slot or type`);
  const missing = [];
  const counts = {
    types: types.length, slots: 0, options: 0, withFits: 0, withHours: 0, natural: 0,
    tiers: [0, 0, 0], parts: 0, ship: { local: 0, parcel: 0, freight: 0 }, supplies: 0, unpriced: 0,
  };
  const priced = { unpriced: 0 };
  // one product, one price: the same name and unit priced twice is a slip
  const seen = new Map();
  const prices = (p, where) => {
    if (!p.name || p.each === null) return;
    const key = `${p.name}|${p.unit}`;
    const had = seen.get(key);
    if (!had) seen.set(key, { each: p.each, where });
    else if (had.each !== p.each) errors.push(`${where}: ${p.name} costs ${p.each}, but ${had.each} at ${had.where}`);
  };
  const ids = new Set();
  for (const t of types) {
    if (ids.has(t.id)) errors.push(`duplicate type ${t.id}`);
    ids.add(t.id);
    if (!knownBuilder(t.builder)) errors.push(`${t.id}: unknown builder ${t.builder}`);
    if (!CATEGORIES.includes(t.category)) errors.push(`${t.id}: unknown category ${t.category}`);
    if (!MEASURES.has(t.hours?.measure)) errors.push(`${t.id}: hours use an unknown measure`);
    if (!(t.rate > 0)) errors.push(`${t.id}: no labour rate`);
    for (const k of SHAPE_DIMS[t.size?.shape] ?? []) {
      const r = t.size[k];
      if (!Array.isArray(r) || r.length !== 4 || !(r[0] <= r[2] && r[2] <= r[1]) || !(r[3] > 0)) errors.push(`${t.id}: bad ${k} range`);
    }
    if (!SHAPE_DIMS[t.size?.shape]) errors.push(`${t.id}: unknown shape`);
    if (t.size?.shape === 'count' && !t.size.nLabel) errors.push(`${t.id}: count without nLabel`);
    const toggles = new Set((t.toggles ?? []).map((x) => x.id));
    const slotIds = new Set();
    for (const s of t.slots) {
      counts.slots++;
      if (slotIds.has(s.id)) errors.push(`${t.id}: duplicate slot ${s.id}`);
      slotIds.add(s.id);
      if (!MEASURES.has(s.measure)) errors.push(`${t.id}.${s.id}: unknown measure ${s.measure}`);
      if (s.when && !toggles.has(s.when.replace(/^!/, ''))) errors.push(`${t.id}.${s.id}: unknown toggle ${s.when}`);
      const optIds = new Set();
      for (const o of s.options) {
        counts.options++;
        if (optIds.has(o.id)) errors.push(`${t.id}.${s.id}: duplicate option ${o.id}`);
        optIds.add(o.id);
        if (![1, 2, 3].includes(o.tier)) errors.push(`${t.id}.${s.id}.${o.id}: tier ${o.tier}`);
        else counts.tiers[o.tier - 1]++;
        if (o.fits) { counts.withFits++; if (!(o.fits[0] <= o.fits[1])) errors.push(`${t.id}.${s.id}.${o.id}: fits backwards`); }
        if (o.hours !== undefined && !(o.hours > 0)) errors.push(`${t.id}.${s.id}.${o.id}: bad hours`);
        if (o.hours) counts.withHours++;
        if (!o.note) errors.push(`${t.id}.${s.id}.${o.id}: no note`);
        if (o.natural) counts.natural++;
        for (const p of o.parts) {
          counts.parts++;
          if (SHIPS.has(p.ship)) counts.ship[p.ship]++;
          checkPart(p, `${t.id}.${s.id}.${o.id}`, errors, priced);
          prices(p, `${t.id}.${s.id}.${o.id}`);
        }
      }
      if (Number.isFinite(s.expect) && s.options.length < s.expect) missing.push(`${t.id}.${s.id}: ${s.options.length} of ${s.expect} options`);
      if (Number.isFinite(s.expect) && s.options.length > s.expect) errors.push(`${t.id}.${s.id}: ${s.options.length} options, more than ${s.expect}`);
    }
    for (const p of t.always ?? []) {
      counts.supplies++;
      if (!MEASURES.has(p.measure)) errors.push(`${t.id}: supply ${p.name} has an unknown measure`);
      checkPart(p, `${t.id} supplies`, errors, priced);
      prices(p, `${t.id} supplies`);
    }
    if (Number.isFinite(t.expectSupplies) && (t.always ?? []).length < t.expectSupplies) {
      missing.push(`${t.id}: ${(t.always ?? []).length} of ${t.expectSupplies} fixed supplies`);
    }
  }
  counts.unpriced = priced.unpriced;
  const F = FULL_TABLE;
  const complete = !missing.length && counts.types === F.types && counts.slots === F.slots && counts.options === F.options
    && counts.supplies === F.supplies;
  return { counts, errors, missing, complete, differs: profileDiffers(counts) };
}

// How the table's make-up (fits, extra hours, natural choices, tiers, parts
// and shipping) differs from the reference sizes: not faults, since options
// are this table's own, but worth seeing when the data changes.
function profileDiffers(counts) {
  const F = FULL_TABLE;
  const out = [];
  for (const k of ['withFits', 'withHours', 'natural', 'parts', 'supplies']) if (counts[k] !== F[k]) out.push(`${k}: ${counts[k]} of ${F[k]}`);
  if (counts.tiers.join('/') !== F.tiers.join('/')) out.push(`tiers: ${counts.tiers.join('/')} of ${F.tiers.join('/')}`);
  const ship = (x) => `${x.local}/${x.parcel}/${x.freight}`;
  if (ship(counts.ship) !== ship(F.ship)) out.push(`ship: ${ship(counts.ship)} of ${ship(F.ship)}`);
  return out;
}
