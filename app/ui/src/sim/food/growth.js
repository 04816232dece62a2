// How far a planting has grown on a day of the year: {s (size 0.06..1),
// fruit, dead}, or null when nothing stands. Pure.
import { YEAR_DAYS } from '../seasons/frost.js';
import { cropOf, isTender, SET_OUT } from './crops.js';

// Crops that go on bearing once grown, rather than being cleared after harvest.
export const KEEPS_BEARING = new Set(['tomato', 'pepper', 'hotpepper', 'eggplant', 'okra', 'zucchini', 'cucumber', 'kale', 'collards', 'chard', 'basil', 'snapbean', 'strawberry']);
// Crops that stand through the winter rather than being cleared 45 days after the first frost.
export const OUTLIVE_FROST = new Set(['kale', 'collards', 'garlic', 'spinach', 'strawberry']);
export const DEAD_DAYS = 12;
export const CLEAR_AFTER_FROST = 45;

const grow = (u, transplanted) => ({ s: Math.min(1, Math.max(0.06, transplanted ? 0.25 + 0.75 * u : u)), fruit: u > 0.78, dead: false });
const FULL = Object.freeze({ s: 1, fruit: true, dead: false });

function stand(p, crop, day) {
  const D = (crop.days[0] + crop.days[1]) / 2;
  const transplanted = SET_OUT.has(crop.from);
  if (crop.id === 'garlic' && Number.isFinite(p.fallSow)) {
    const u = (day - (p.fallSow - YEAR_DAYS)) / D;
    if (u >= 0 && u <= 1.03) return grow(u, false);
    if (day >= p.fallSow) return grow((day - p.fallSow) / D, false);
    return null;
  }
  if (!Number.isFinite(p.sow)) return null;
  if (crop.perennial) return day >= p.sow ? { s: Math.min(1, 0.35 + (day - p.sow) / 150), fruit: false, dead: false } : null;
  if (day < p.sow) return null;
  const u = (day - p.sow) / D;
  if (u <= 1) return grow(u, transplanted);
  const ends = Array.isArray(p.harvest) ? p.harvest[1] : p.sow + crop.days[1];
  if (KEEPS_BEARING.has(crop.id) || day <= ends + 7) return { ...FULL };
  if (Number.isFinite(p.fallSow) && day >= p.fallSow) {
    const v = (day - p.fallSow) / D;
    return v <= 1 ? grow(v, transplanted) : { ...FULL };
  }
  return null;
}

// planting: a `Planting` of the food plan; frost: the plan's frost dates.
export function growthStage(planting, day, frost = null) {
  const crop = cropOf(planting?.crop);
  if (!crop || !Number.isFinite(day)) return null;
  const st = stand(planting, crop, day);
  if (!st || !frost || !(frost.ffd < YEAR_DAYS) || frost.first <= frost.last) return st;
  // A frost kill only within the year the frost falls in (north of the equator).
  const since = day - frost.first;
  if (since < 0) return st;
  if (isTender(crop)) return since < DEAD_DAYS ? { s: 0.8, fruit: false, dead: true } : null;
  if (!OUTLIVE_FROST.has(crop.id) && since >= CLEAR_AFTER_FROST) return null;
  return st;
}
