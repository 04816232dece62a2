// The food plan: which crops, how much of each and where (raised beds, market
// rows or grow bags), dated from the place's frost dates, and hens when the
// protein falls short. Pure.
import { frostOf, YEAR_DAYS } from '../seasons/frost.js';
import { CROPS, cropOf, isTender } from './crops.js';
import { householdNeeds } from './needs.js';

export const SHARE = Object.freeze({ min: 0.05, max: 0.6, step: 0.05, fallback: 0.2 });
export const METHODS = Object.freeze(['auto', 'beds', 'rows', 'bags']);
export const WHY_LABEL = Object.freeze({ fresh: 'fresh eating', flavor: 'flavor', staple: 'keeping crop', protein: 'protein', added: 'you added it' });
export const BED_FT2 = 32;
const G_PER_LB = 453.6;
const PER_LB = 4.536; // 100 g servings in a pound
const EGG_PROTEIN_DAY = 4.41; // 0.7 eggs a day at 6.3 g each
const BAG_WARNING = 40;
const ROWS_AFTER_FT2 = 320;
export const NO_BAGS = 'Not suited to grow bags or pots.';

const FRESH = [
  ['tomato', 'plants', 4, 'fresh'], ['pepper', 'plants', 3, 'fresh'], ['kale', 'ft2', 4, 'fresh'], ['lettuce', 'ft2', 3, 'fresh'],
  ['spinach', 'ft2', 3, 'fresh'], ['carrot', 'ft2', 10, 'fresh'], ['snapbean', 'ft2', 10, 'fresh'], ['onion', 'ft2', 10, 'flavor'],
  ['garlic', 'ft2', 5, 'flavor'], ['basil', 'plants', 2, 'flavor'],
];

export const readShare = (v) => {
  const n = Number(v);
  if (v === null || v === undefined || v === '' || !Number.isFinite(n)) return SHARE.fallback;
  return Math.min(SHARE.max, Math.max(SHARE.min, n));
};

// ---- dates ----

// {sow, harvest [from, to], fallSow, no}: days of the year (harvest and fall
// days may run past 365 into the next year). Without frost dates all are null.
export function cropDates(crop, frost) {
  const out = { sow: null, harvest: null, fallSow: null, no: null };
  if (!crop || !frost) return out;
  const last = frost.last;
  // South of the equator the first fall frost comes after the new year.
  const first = frost.first <= last ? frost.first + YEAR_DAYS : frost.first;
  const [d0, d1] = crop.days;
  let fall = null;
  if (crop.fall === 'count') fall = Math.round(first - (d1 + 14 + (isTender(crop) ? 14 : 0)));
  else if (Array.isArray(crop.fall)) fall = Math.round(first - ((crop.fall[0] + crop.fall[1]) / 2) * 7);
  if (!crop.spring) {
    out.fallSow = fall;
    if (fall !== null) out.harvest = [fall + d0, fall + d1];
    return out;
  }
  out.sow = Math.round(last + crop.spring[0] * 7);
  out.harvest = [out.sow + d0, out.sow + d1];
  if (isTender(crop) && frost.ffd < YEAR_DAYS && out.harvest[0] > first) {
    out.no = `Season too short: it needs about ${d0 + Math.max(0, crop.spring[0] * 7)} frost-free days after the last frost, and this place has about ${frost.ffd}.`;
  }
  if (fall !== null && fall > out.sow + d0) out.fallSow = fall;
  return out;
}

// ---- amounts ----

export const rowSpacing = (crop) => (crop.rows ?? crop.inRow)[0];
export const yieldLb = (crop) => (crop.yield?.lb ?? (crop.yield?.count ? (crop.yield.count * crop.yield.g) / G_PER_LB : 0));
export const lbPerFt2 = (crop) => yieldLb(crop) / ((100 * rowSpacing(crop)) / 12);
const plantFt2 = (crop) => (crop.inRow[0] * rowSpacing(crop)) / 144;
export const plantsIn = (crop, ft2) => Math.max(1, Math.round(ft2 / plantFt2(crop)));
export const areaOf = (crop, plants) => plants * plantFt2(crop);

// Grow bags for an area of a crop, or null when it does not grow in one.
export function bagsFor(crop, ft2) {
  const pot = crop.pot;
  if (!pot || pot === 'no') return null;
  const gal = Number.isFinite(pot.gal) ? pot.gal : 5;
  if (crop.inRow[0] >= 12 && gal >= 5) return plantsIn(crop, ft2);
  const d = 12 * Math.cbrt(gal / 5); // inches across
  const bagFt2 = Math.PI * (d / 24) ** 2;
  return Math.max(1, Math.ceil(ft2 / bagFt2));
}

const canBag = (crop) => !!crop.pot && crop.pot !== 'no';

// A year's food from an area: {lb, kcal, protein (g), vitA (µg), vitC (mg)}.
export function yieldOf(crop, ft2) {
  const lb = ft2 * lbPerFt2(crop);
  const per = (i) => lb * crop.n[i] * PER_LB;
  return { lb, kcal: per(0), protein: per(1), vitA: per(5), vitC: per(6) };
}

const plural = (n, one, many = `${one}s`) => `${n} ${n === 1 ? one : many}`;

// "<n> raised bed(s) (4×8 ft) and <n> ft of market rows and <n> grow bags and pots".
export function layoutText({ beds, rowFt, bags }) {
  const parts = [];
  if (beds) parts.push(`${plural(beds, 'raised bed')} (4×8 ft)`);
  if (rowFt) parts.push(`${rowFt} ft of market rows`);
  if (bags) parts.push(`${bags} grow bags and pots`);
  return parts.join(' and ') || 'no garden';
}

const idList = (v) => (Array.isArray(v) ? v.filter((x) => typeof x === 'string' && cropOf(x)) : []);
const pct = (got, target) => (target > 0 ? Math.round((got / target) * 100) : 0);

// The FoodPlan for the plan inputs in a county (see README of the section):
// {share, method, needs, target, got, plantings, skipped, beds, ft2, rowFt,
// bags, frost, hens, eggsWeek, warnings, mix, warm, needKcalYr, note}.
export function foodPlan(inputs = {}, county = null) {
  const t = readShare(inputs.foodShare);
  const method = METHODS.includes(inputs.growMethod) ? inputs.growMethod : 'auto';
  const whereOf = method === 'rows' ? 'row' : method === 'bags' ? 'bag' : 'bed';
  const needs = householdNeeds(inputs.adults, inputs.kids, inputs.people);
  const scale = (Math.max(1, needs.people.length) * t) / 0.25;
  const target = { kcal: needs.kcal * 365 * t, protein: needs.proteinG * 365 * t, vitA: needs.vitA * 365 * t, vitC: needs.vitC * 365 * t };
  const frost = frostOf(county);
  const skip = new Set(idList(inputs.cropsSkip));
  const skipped = [];
  const dates = new Map(CROPS.map((c) => [c.id, cropDates(c, frost)]));

  const usable = (crop) => {
    if (skip.has(crop.id)) return false;
    let why = null;
    if (method === 'bags' && !canBag(crop)) why = NO_BAGS;
    else if (dates.get(crop.id).no) why = dates.get(crop.id).no;
    if (why) {
      if (!skipped.some((s) => s.crop === crop.id)) skipped.push({ crop: crop.id, why });
      return false;
    }
    return true;
  };

  const plantings = [];
  const got = { kcal: 0, protein: 0, vitA: 0, vitC: 0 };
  const plant = (crop, ft2, why, where) => {
    const y = yieldOf(crop, ft2);
    const d = dates.get(crop.id);
    const plants = plantsIn(crop, ft2);
    const p = {
      crop: crop.id, name: crop.name, why, where, ft2, beds: ft2 / BED_FT2, rowFt: (ft2 * 12) / rowSpacing(crop), plants,
      bags: where === 'bag' ? bagsFor(crop, ft2) ?? 0 : 0,
      lb: y.lb, kcal: y.kcal, protein: y.protein, vitA: y.vitA, vitC: y.vitC,
      sow: d.sow, harvest: d.harvest, fallSow: d.fallSow,
    };
    plantings.push(p);
    for (const k of Object.keys(got)) got[k] += p[k];
    return p;
  };

  // 3. Fresh and flavour crops, then the crops the user added.
  for (const [id, unit, amount, why] of FRESH) {
    const crop = cropOf(id);
    if (!usable(crop)) continue;
    const ft2 = unit === 'plants' ? areaOf(crop, Math.max(1, Math.round(amount * scale))) : Math.max(2, amount * scale);
    plant(crop, ft2, why, whereOf);
  }
  for (const id of idList(inputs.cropsAdd)) {
    const crop = cropOf(id);
    if (plantings.some((p) => p.crop === id) || !usable(crop)) continue;
    plant(crop, method === 'rows' ? (25 * rowSpacing(crop)) / 12 : BED_FT2, 'added', whereOf);
  }

  // 4. Keeping crops cover the calories still missing.
  const warm = usable(cropOf('sweetpotato'));
  const weights = (warm ? [['potato', 0.5], ['sweetpotato', 0.3], ['wsquash', 0.2]] : [['potato', 0.75], ['wsquash', 0.25]])
    .filter(([id]) => id === 'sweetpotato' || usable(cropOf(id)));
  const total = weights.reduce((s, [, w]) => s + w, 0);
  const missing = Math.max(0, target.kcal - got.kcal);
  const keeping = weights.map(([id, w]) => {
    const crop = cropOf(id);
    const perFt2 = yieldOf(crop, 1).kcal;
    return { crop, ft2: perFt2 > 0 ? ((w / total) * missing) / perFt2 : 0 };
  }).filter((k) => k.ft2 > 0);
  const keepArea = keeping.reduce((s, k) => s + k.ft2, 0);
  const keepWhere = method === 'auto' ? (keepArea > ROWS_AFTER_FT2 ? 'row' : 'bed') : whereOf;
  const mix = keeping.map((k) => {
    const p = plant(k.crop, k.ft2, 'staple', keepWhere);
    return { crop: { id: k.crop.id, name: k.crop.name }, beds: p.beds, lb: p.lb };
  });

  // 5. Dry beans for up to a quarter of the protein.
  const beans = cropOf('drybean');
  if (got.protein < target.protein && !plantings.some((p) => p.crop === 'drybean') && usable(beans)) {
    const need = Math.min(target.protein - got.protein, 0.25 * target.protein);
    const perFt2 = yieldOf(beans, 1).protein;
    if (perFt2 > 0 && need > 0) plant(beans, need / perFt2, 'protein', keepWhere);
  }

  // 6. Hens for the protein still missing.
  const shortDay = Math.max(0, target.protein - got.protein) / 365;
  const hens = shortDay > 0 ? Math.ceil(shortDay / EGG_PROTEIN_DAY) : 0;
  const eggsWeek = Math.round(hens * 0.7 * 7);

  // 7. Totals.
  const of = (where) => plantings.filter((p) => p.where === where);
  const beds = Math.ceil(of('bed').reduce((s, p) => s + Math.ceil(p.ft2 / 8) / 4, 0));
  const rowFt = Math.ceil(of('row').reduce((s, p) => s + p.rowFt, 0));
  const bags = of('bag').reduce((s, p) => s + p.bags, 0);
  const ft2 = plantings.reduce((s, p) => s + p.ft2, 0);
  const layout = layoutText({ beds, rowFt, bags });

  // 8. Warnings.
  const warnings = [];
  if (bags > BAG_WARNING) {
    warnings.push(`That's ${bags} grow bags. Most patios hold far fewer: lower the share, or grow the keeping crops in beds or rows. Grow bags aren't on the lot, so Ondrel Math doesn't count them yet.`);
  }
  if (t > 0.25 + 1e-9) {
    warnings.push(`Past 25 percent: ${layout}, a lot more weeding, watering and harvest, freezer and pantry space for the winter, and more to lose if a crop fails. Most households start at 20 to 25 percent.`);
  }
  if (skipped.length) warnings.push(`Left out here: ${skipped.map((s) => cropOf(s.crop).name.toLowerCase()).join(', ')}.`);

  const share = Math.round(t * 100);
  return {
    share: t, method, needs, target, got, plantings, skipped, beds, ft2, rowFt, bags, frost, hens, eggsWeek, warnings, mix, warm,
    needKcalYr: needs.kcal * 365,
    note: `${share}% of the household's calories from ${layout}: ${pct(got.kcal, target.kcal)}% of that goal, ${pct(got.protein, target.protein)}% of the protein.`,
  };
}

// Hours of direct sun a crop wants: full-sun crops 6, part-shade crops 4.
export const sunNeed = (crop) => (crop?.sun === 'part' ? 4 : 6);

// The crops of a plan as the garden-sun rule reads them: [{name, need}],
// names in lower case, each crop once.
export function gardenCrops(plan) {
  const seen = new Set();
  const out = [];
  for (const p of plan?.plantings ?? []) {
    const crop = cropOf(p.crop);
    if (!crop || seen.has(crop.id)) continue;
    seen.add(crop.id);
    out.push({ name: crop.name.toLowerCase(), need: sunNeed(crop) });
  }
  return out;
}
