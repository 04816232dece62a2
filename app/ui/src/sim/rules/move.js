// "Move it for me": the nearest clear spot that breaks none of the card's
// movable rules. Pure but for the clock it is given.
import { checkThing } from './rules.js';
import { satOverlap, footprintDistance, shiftPoly } from '../edit/geometry.js';

const SUN_RULES = new Set(['solar-shade', 'garden-sun']);

// rules: the ids the spot must not break. Answers {x, z} or null.
export function findClearSpot(ctx, uid, rules, { half, now = () => Date.now(), budgetMs = 1500 } = {}) {
  const t = ctx.byUid.get(uid);
  if (!t) return null;
  const sun = [...rules].some((r) => SUN_RULES.has(r));
  const step = sun ? 1 : 0.5;
  const reach = sun ? 24 : 40;
  const points = sun ? 16 : 32;
  const limit = half - 0.6;
  const want = new Set(rules);
  const others = ctx.things.filter((o) => o.uid !== uid && !o.mount && o.mount?.on !== uid);
  const start = now();
  for (let r = step; r <= reach + 1e-9; r += step) {
    for (let k = 0; k < points; k++) {
      if (now() - start > budgetMs) return null;
      const a = (k / points) * 2 * Math.PI + 0.21 * r;
      const x = Math.round((t.x + Math.cos(a) * r) * 100) / 100;
      const z = Math.round((t.z + Math.sin(a) * r) * 100) / 100;
      if (Math.abs(x) > limit || Math.abs(z) > limit) continue;
      const poly = shiftPoly(t.poly, x - t.x, z - t.z);
      if (others.some((o) => {
        const ov = satOverlap(poly, o.poly);
        return ov ? ov.depth > 0.02 : footprintDistance(poly, o.poly) < 0.3;
      })) continue;
      const left = checkThing(ctx, uid, { at: { x, z } });
      if (!left.some((i) => want.has(i.rule))) return { x, z };
    }
  }
  return null;
}
