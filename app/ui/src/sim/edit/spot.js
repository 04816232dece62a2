// Where Smart fill sets a thing near a home: a ring band and preferences by
// kind, candidates scored nearest-and-best first. Pure.
import { classesOf } from '../rules/classes.js';
import { ruleContext, checkThing } from '../rules/rules.js';
import { footprintOf } from './geometry.js';

const WATER_STORES = new Set(['ibc', 'barrel', 'cistern', 'firstflush']);
// Directions in the home's own frame: front is +z, left is +x.
const FRONT_LEFT = [Math.SQRT1_2, Math.SQRT1_2];
const BACK_LEFT = [Math.SQRT1_2, -Math.SQRT1_2];
const LEFT = [1, 0];
const RIGHT = [-1, 0];

// The band {inner, outer} in metres beyond the home's half size, the
// preferred direction, whether the sunny side counts and the weight of
// ground height (positive: lower ground first).
export function bandOf(item) {
  const c = classesOf(item);
  const b = item?.builder ?? '';
  const text = `${item?.id ?? ''} ${item?.name ?? ''}`.toLowerCase();
  const band = (inner, outer, more = {}) => ({ inner, outer, dir: null, sunny: false, weight: 0, ...more });
  if (WATER_STORES.has(b)) return band(0.4, 3);
  if (item?.specs?.watts > 0) return band(5, 16, { sunny: true });
  if (c.has('privy') || b === 'biotoilet' || b === 'humanureBins') return band(15, 40, { dir: BACK_LEFT, weight: 2 });
  if (c.has('compost') || b === 'bsf' || text.includes('worm')) return band(4, 12, { dir: FRONT_LEFT });
  if (item?.category === 'Waste' || c.has('toilet')) return band(9, 20, { weight: 1 });
  if (c.has('poultry') || /duck|quail|turkey/.test(text)) return band(7.6, 15, { dir: FRONT_LEFT, weight: -1 });
  if (['goats', 'pigs'].includes(b) || /\b(goat|pig|sheep|cow|cattle)s?\b/.test(text)) return band(30, 60, { dir: LEFT, weight: 1.5 });
  if (c.has('fruitTree')) return band(9, 30, { dir: RIGHT });
  if (c.has('beehive')) return band(8, 25, { dir: FRONT_LEFT });
  if (item?.category === 'Food') return band(4, 14, { sunny: true });
  if ((c.has('anyFire') || /oven|smoker|stove/.test(text)) && item?.category !== 'Shelter') return band(8, 15);
  if (c.has('person')) return band(1, 4);
  return band(1.8, 6);
}

const snap = (v) => Math.round(v * 2) / 2;

// home: {x, z, rot, half}; others: [{x, z, r}] with r a half size. Answers the
// best 40 candidates {x, z, score}, lowest score first.
export function spotCandidates(home, item, { thingHalf, others = [], lotHalf, heightAt = () => 0, lat = 37, random = Math.random }) {
  const bandInfo = bandOf(item);
  const a = ((home.rot ?? 0) * Math.PI) / 180;
  const toWorld = ([lx, lz]) => [lx * Math.cos(a) + lz * Math.sin(a), -lx * Math.sin(a) + lz * Math.cos(a)];
  const pref = bandInfo.dir ? toWorld(bandInfo.dir) : null;
  const sun = lat >= 0 ? [0, -1] : [0, 1];
  const base = heightAt(home.x, home.z);
  const limit = lotHalf - thingHalf;
  const inner = home.half + bandInfo.inner;
  const outer = home.half + bandInfo.outer;
  const out = [];
  for (let d = inner; d <= outer + 1e-9; d += 0.8) {
    for (let deg = 0; deg < 360; deg += 12) {
      const ux = Math.cos((deg * Math.PI) / 180);
      const uz = Math.sin((deg * Math.PI) / 180);
      const x = snap(home.x + ux * d);
      const z = snap(home.z + uz * d);
      if (Math.abs(x) > limit || Math.abs(z) > limit) continue;
      if (others.some((o) => Math.hypot(o.x - x, o.z - z) < o.r + thingHalf + 0.5)) continue;
      const sunny = bandInfo.sunny ? Math.max(0, ux * sun[0] + uz * sun[1]) : 0;
      const toward = pref ? Math.max(0, ux * pref[0] + uz * pref[1]) : 0;
      const score = 0.6 * (d - inner) - 4 * sunny - 3 * toward + bandInfo.weight * (heightAt(x, z) - base) + random() * 0.2;
      out.push({ x, z, score });
    }
  }
  out.sort((p, q) => p.score - q.score);
  return out.slice(0, 40);
}

// The spot for a thing Smart fill adds near a home: of the best candidates the
// first that breaks no fail rule there (a panel's shade counts only for the
// first six tries), else the best candidate, else freeSpot(). failsAt(spot)
// answers the rule ids of the fail issues the thing would have at the spot.
export function spotNear(home, item, { failsAt = () => [], freeSpot = () => ({ x: 0, z: 0 }), ...opts }) {
  const list = spotCandidates(home, item, opts);
  for (let i = 0; i < list.length; i++) {
    const fails = failsAt(list[i]).filter((rule) => !(rule === 'solar-shade' && i >= 6));
    if (!fails.length) return { x: list[i].x, z: list[i].z };
  }
  if (list.length) return { x: list[0].x, z: list[0].z };
  const free = freeSpot();
  return { x: free.x, z: free.z };
}

// The rule ids of the fail issues a thing of this shape would have at a spot
// ({x, z, rot}) among the things of a rule context; off: rules turned off.
export function failRulesAt(ctx, item, shape, spot, off) {
  const probe = { uid: '__probe', item, x: spot.x, z: spot.z, rot: spot.rot ?? 0, poly: footprintOf(spot, shape), height: shape.maxY };
  const full = ruleContext({ ...ctx, things: [...ctx.things, probe] });
  return checkThing(full, '__probe', { off }).filter((i) => i.level === 'fail').map((i) => i.rule);
}
