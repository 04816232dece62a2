// Where a septic system goes for a flush toilet: near the home, pointing away
// from it, downhill first, clear of everything and of the fail rules. Pure.
import { footprintOf, footprintDistance } from './geometry.js';

// origin: {x, z, half} (the home, or the toilet); shape: the system's
// footprint bounds; others: polygons of the placed things; passes(spot)
// tells whether the spot breaks no fail rule. Answers {x, z, rot} or null.
export function septicSpot(origin, shape, others, half, { heightAt = () => 0, random = Math.random, passes = () => true } = {}) {
  const base = heightAt(origin.x, origin.z);
  const out = [];
  for (let step = 0; step <= 10; step += 2) {
    const d = origin.half + 0.6 + 4 + step;
    for (let deg = 0; deg < 360; deg += 10) {
      const a = (deg * Math.PI) / 180;
      const ux = Math.cos(a);
      const uz = Math.sin(a);
      const spot = { x: origin.x + ux * d, z: origin.z + uz * d, rot: ((Math.round((Math.atan2(-uz, ux) * 180) / Math.PI) % 360) + 360) % 360 };
      const poly = footprintOf(spot, shape);
      if (!poly.every(([x, z]) => Math.abs(x) <= half && Math.abs(z) <= half)) continue;
      if (others.some((o) => footprintDistance(poly, o) < 0.6)) continue;
      const fall = base - heightAt(origin.x + ux * (d + 11), origin.z + uz * (d + 11));
      out.push({ spot, score: -3 * fall + 0.8 * step + random() * 0.1 });
    }
  }
  out.sort((a, b) => a.score - b.score);
  return out.find((c) => passes(c.spot))?.spot ?? null;
}
