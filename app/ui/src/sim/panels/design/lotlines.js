// What the design panel reads off the lot and the county: the main home,
// the wildfire spacing, the animals' feed, the rain catch and food lines,
// the ground's slope tiles and the county's scores. Pure.
import { FIRE_ZONES } from '../../homes/fire.js';
import { isFireProne } from '../../homes/hazards.js';
import { waterSizing, roofAreaOf } from '../../homes/water.js';
import { feedBill, FEED } from '../../rules/feed.js';
import { fmtInt } from '../../needs/ondrel.js';
import { FT_PER_M } from '../../lot/ground.js';

const fin = (v) => typeof v === 'number' && Number.isFinite(v);

// The home the plan is built around ({uid, hw, hd, rot}), or null. uid: the
// main home's uid; shapeOf(p) → its footprint shape as placed (scale and
// stretch in), or null.
export function lotHome(items, uid, shapeOf) {
  const p = uid ? (items ?? []).find((x) => x.uid === uid) : null;
  const shape = p ? shapeOf(p) : null;
  if (!shape) return null;
  return { uid: p.uid, hw: (shape.maxX - shape.minX) / 2, hd: (shape.maxZ - shape.minZ) / 2, rot: fin(p.rot) ? p.rot : 0 };
}

// The placed things as the wildfire spacing reads them. radiusOf(p): the
// thing's footprint radius in metres.
export function fireThings(items, itemOf, radiusOf) {
  return (items ?? []).map((p) => {
    const item = itemOf(p);
    return item ? { uid: p.uid, name: item.name ?? item.id, builder: item.builder ?? '', x: p.x, z: p.z, r: radiusOf(p) } : null;
  }).filter(Boolean);
}

export const ZONE_TEXT = FIRE_ZONES.map((z) => z.label).join(' · ');
export const NOTHING_WRONG = 'Nothing in the wrong zone right now.';

// The land checklist's wildfire block, or null when the county is not
// fire-prone and nothing stands in the wrong zone. flags: the spacing
// findings of the lot (fireSpacing).
export function wildfireBlock(county, flags) {
  if (!Array.isArray(flags)) flags = [];
  if (!isFireProne(county) && !flags.length) return null;
  return { title: 'Wildfire: defensible space', zones: ZONE_TEXT, findings: flags.length ? flags : null, empty: NOTHING_WRONG };
}

const NAMES = (list) => (list.length <= 1 ? list.join('') : `${list.slice(0, -1).join(', ')} and ${list[list.length - 1]}`);

// The animals' feed a month, from the lot: {month, what}, or null when
// nothing on the lot eats feed we price.
export function lotFeed(things) {
  const bill = feedBill(things);
  if (!bill.lines.length) return null;
  const heads = new Map();
  for (const l of bill.lines) heads.set(l.kind, (heads.get(l.kind) ?? 0) + l.head);
  const parts = [...heads].map(([kind, n]) => `${n} ${FEED[kind].who[n === 1 ? 1 : 0]}`);
  return { month: bill.month, what: `Feed for ${NAMES(parts)}` };
}

// "<what>, from your lot".
export const feedRowText = (feed) => `${feed.what}, from your lot`;

// "Rain catch": the household's storage and whether the roof fills it.
export function rainCatchLine(inputs, county) {
  const adults = Math.max(1, Math.round(Number(inputs?.adults) || 1));
  const kids = Math.max(0, Math.round(Number(inputs?.kids) || 0));
  const rain = fin(county?.rainfall_in) ? county.rainfall_in : null;
  const s = waterSizing(adults, kids, rain, roofAreaOf(inputs ?? {}));
  return { level: s.status, title: 'Rain catch', text: `Storage: ${fmtInt(s.storageGal)} gallons, ${s.days} days of use. ${s.note}` };
}

// "Food": the food plan's note and its keeping crops.
export function foodLine(plan) {
  if (!plan?.note) return null;
  const seen = new Set();
  const keeping = [];
  for (const p of plan.plantings ?? []) {
    const name = String(p.name ?? '').toLowerCase();
    if (p.why !== 'staple' || !name || seen.has(name)) continue;
    seen.add(name);
    keeping.push(name);
  }
  const level = (plan.warnings ?? []).length ? 'warn' : 'pass';
  return { level, title: 'Food', text: keeping.length ? `${plan.note} Mostly ${NAMES(keeping)}.` : plan.note };
}

// The fall's word: under 2 % "Nearly flat", under 5 "Gentle", under 10
// "Moderate", under 15 "Steep", else "Very steep".
export function slopeWord(pct) {
  if (!fin(pct)) return null;
  if (pct < 2) return 'Nearly flat';
  if (pct < 5) return 'Gentle';
  if (pct < 10) return 'Moderate';
  if (pct < 15) return 'Steep';
  return 'Very steep';
}

// The slope tiles of the ground under the lot: [{label, value}]. ground:
// {elev, pct, toward, drop} in metres and percent.
export function slopeTiles(ground) {
  if (!ground || !fin(ground.elev)) return [];
  const out = [{ label: 'Elevation', value: `${Math.round(ground.elev * FT_PER_M).toLocaleString('en-US')} ft` }];
  if (fin(ground.pct)) {
    out.push({ label: 'Fall', value: `${ground.pct.toFixed(1)} % · ${slopeWord(ground.pct)}${ground.toward ? `, toward the ${ground.toward}` : ''}` });
  }
  if (fin(ground.drop)) out.push({ label: 'Drop', value: `${(ground.drop * FT_PER_M).toFixed(1)} ft corner to corner` });
  return out;
}

export const NO_SCORES = "Quorvel's scores for this county aren't in the open data pack.";
export const SCORE_TITLE = "Quorvel's overall score for living off-grid here, 0 to 10";
export const SCORE_BARS = Object.freeze([
  ['score_land', 'Land'], ['score_water', 'Water'], ['score_solar', 'Sun'], ['score_zoning', 'Rules'], ['score_tax', 'Taxes'],
  ['score_pollution', 'Clean air & water'], ['score_hazard', 'Hazards'], ['score_community', 'Community'],
]);
const within10 = (v) => (fin(Number(v)) && v !== null && v !== '' ? Math.min(10, Math.max(0, Number(v))) : null);

// The county card's score ring and bars: {overall (0-10 or null), bars
// [{key, label, value (0-10 or null)}]}; a score not on file is null.
export function countyScores(county) {
  return {
    overall: within10(county?.score_overall),
    bars: SCORE_BARS.map(([key, label]) => ({ key, label, value: within10(county?.[key]) })),
  };
}
