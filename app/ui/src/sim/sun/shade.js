// What stands between a point and the sun: tree crowns (ellipsoids) and
// buildings (prisms over a footprint), the shaded share of a solar array and
// the search for the sunniest array spots. Pure.
import { sunSamples, bestTilt, panelIrradiance, planeDirect, inLeaf } from './model.js';
import { boundsOf } from '../edit/geometry.js';

export const BARE_PASS = 0.55;

// A prism from a footprint ring [[x, z], …] and a top height (absolute);
// extra fields (uid, key) ride along.
export function prism(ring, top, extra = {}) {
  const b = boundsOf(ring);
  return { ...extra, ring, top, x0: b.minX, x1: b.maxX, z0: b.minZ, z1: b.maxZ };
}

// Whether a prism blocks the ray from p along unit d (within maxDist of
// ground track when given).
export function prismBlocks(pr, p, d, maxDist = Infinity) {
  if (p[1] >= pr.top) return false;
  // Rising rays leave the top behind after this horizontal distance.
  const hor = Math.sqrt(d[0] * d[0] + d[2] * d[2]);
  if (hor < 1e-9) return false;
  const ring = pr.ring;
  for (let i = 0, j = ring.length - 1; i < ring.length; j = i++) {
    const ax = ring[j][0], az = ring[j][1];
    const ex = ring[i][0] - ax, ez = ring[i][1] - az;
    const den = d[0] * ez - d[2] * ex;
    if (Math.abs(den) < 1e-12) continue;
    const wx = ax - p[0], wz = az - p[2];
    const s = (wx * ez - wz * ex) / den;
    if (s < 0) continue;
    const u = (wx * d[2] - wz * d[0]) / den;
    if (u < 0 || u > 1) continue;
    if (s * hor > maxDist) continue;
    if (p[1] + s * d[1] < pr.top) return true;
  }
  return false;
}

// Whether the ray meets a crown: the point inside it, or heading toward its
// centre with a real root.
export function crownMeets(c, p, d, maxDist = Infinity) {
  const ry = Math.max(0.05, (c.y1 - c.y0) / 2);
  const cy = (c.y0 + c.y1) / 2;
  const k = c.r / ry;
  const ox = p[0] - c.x, oy = (p[1] - cy) * k, oz = p[2] - c.z;
  const rr = c.r * c.r;
  if (ox * ox + oy * oy + oz * oz <= rr) return true;
  const dx = d[0], dy = d[1] * k, dz = d[2];
  const b = ox * dx + oy * dy + oz * dz;
  if (b >= 0) return false;
  const a = dx * dx + dy * dy + dz * dz;
  const disc = b * b - a * (ox * ox + oy * oy + oz * oz - rr);
  if (disc < 0) return false;
  if (maxDist < Infinity) {
    const t = (-b - Math.sqrt(disc)) / a;
    if (t * Math.sqrt(d[0] * d[0] + d[2] * d[2]) > maxDist) return false;
  }
  return true;
}

// The crowns seen from a point, for the quick test below: offsets and
// horizontal distance of each.
export function crownsFrom(crowns, p) {
  return crowns.map((c) => {
    const dx = c.x - p[0];
    const dz = c.z - p[2];
    return { c, dx, dz, dist: Math.sqrt(dx * dx + dz * dz) };
  });
}

// Whether a ray (unit d, cot of its altitude) could reach the crown at all:
// the crown lies on the sun's side, and the ray is still below its top when
// it gets there. Cheaper than the exact test, which follows when it passes.
export function mayReach(e, d, cot, py) {
  if (e.dx * d[0] + e.dz * d[2] < -e.c.r) return false;
  return e.dist - e.c.r <= (e.c.y1 - py) * cot || e.dist <= e.c.r;
}

// The tree crowns and buildings that cast shade on the lot.
export class ShadeCasters {
  // crowns: [{id, x, z, r, y0, y1, ever}]; prisms: [{ring, top, x0, x1, z0, z1}].
  constructor(crowns = [], prisms = []) {
    this.crowns = crowns;
    this.prisms = prisms;
  }

  near(x, z, reach = 70) {
    const crowns = this.crowns.filter((c) => Math.abs(c.x - x) <= reach + c.r && Math.abs(c.z - z) <= reach + c.r);
    const prisms = this.prisms.filter((p) => p.x1 >= x - reach && p.x0 <= x + reach && p.z1 >= z - reach && p.z0 <= z + reach);
    return { crowns, prisms };
  }

  // "trees", "houses" or null: any crown blocks fully here.
  hit(point, dir, nearSet = this, maxDist = Infinity) {
    for (const c of nearSet.crowns) if (crownMeets(c, point, dir, maxDist)) return 'trees';
    for (const p of nearSet.prisms) if (prismBlocks(p, point, dir, maxDist)) return 'houses';
    return null;
  }
}

// One ray toward the sun: {t (transmission 0..1), by (crown id, "building"
// or null), caster (the crown or prism)}. Broadleaf crowns out of leaf let
// 55% through.
export function shadeOf(point, dir, month, lat, crowns = [], prisms = [], maxDist = Infinity) {
  for (const pr of prisms) if (prismBlocks(pr, point, dir, maxDist)) return { t: 0, by: 'building', caster: pr };
  let t = 1;
  let worst = null;
  let worstF = 2;
  const leaf = inLeaf(month, lat);
  for (const c of crowns) {
    if (!crownMeets(c, point, dir, maxDist)) continue;
    const f = c.ever || leaf ? 0 : BARE_PASS;
    t *= f;
    if (f < worstF) { worstF = f; worst = c; }
    if (t === 0) break;
  }
  return worst ? { t, by: worst.id ?? null, caster: worst } : { t: 1, by: null, caster: null };
}

// The share of an open, ideally tilted array's sun that an array at points
// (tilt, az) gets, and what takes most of the rest.
export function shadedShare(points, tilt, az, lat, crowns = [], prisms = [], every = 1) {
  const samples = sunSamples(lat);
  const table = planeTable(lat, tilt, az, every);
  const charge = new Map();
  const seen = points.map((p) => crownsFrom(crowns, p));
  const near = [];
  let got = 0;
  for (let k = 0; k < table.rows.length; k++) {
    const { i, total, direct, cot } = table.rows[k];
    const s = samples[i];
    let pass = 0;
    for (let q = 0; q < points.length; q++) {
      const p = points[q];
      if (direct <= 0) { pass += 1; continue; }
      near.length = 0;
      for (const e of seen[q]) if (mayReach(e, s.d, cot, p[1])) near.push(e.c);
      const r = shadeOf(p, s.d, s.m, lat, near, prisms);
      pass += r.t;
      if (r.t < 1 && r.by !== null) {
        charge.set(r.by, (charge.get(r.by) ?? 0) + (direct * (1 - r.t) * s.w) / points.length);
      }
    }
    got += (total - direct) * s.w + direct * (pass / points.length) * s.w;
  }
  const ref = table.ref;
  let by = null;
  let top = 0;
  for (const [k, v] of charge) if (v > top) { top = v; by = k; }
  return {
    share: ref > 0 ? Math.min(1, got / ref) : 0,
    by,
    byShare: ref > 0 ? top / ref : 0,
  };
}

const tables = new Map();

// Per sample (every n-th) the plane's total and direct light and the sun's
// cotangent, and the open reference; kept per latitude, plane and step.
function planeTable(lat, tilt, az, every) {
  const key = `${Math.round(lat * 10)}|${tilt}|${az}|${every}`;
  let t = tables.get(key);
  if (t) return t;
  const best = bestTilt(lat);
  const samples = sunSamples(lat);
  const rows = [];
  let ref = 0;
  for (let i = 0; i < samples.length; i += every) {
    const s = samples[i];
    ref += panelIrradiance(s, best.tilt, best.az) * s.w;
    rows.push({ i, total: panelIrradiance(s, tilt, az), direct: planeDirect(s, tilt, az), cot: 1 / Math.tan((s.altitude * Math.PI) / 180) });
  }
  t = { rows, ref };
  if (tables.size > 200) tables.clear();
  tables.set(key, t);
  return t;
}

export const ARRAY_W = 6;
export const ARRAY_D = 3.5;
const ARRAY_LIFT = 1.2;
const SPOT_GAP = 9;
const RESCORE = 25;
const CROWN_REACH = 70;

const nearCrowns = (crowns, x, z) => crowns.filter((c) => Math.abs(c.x - x) <= CROWN_REACH && Math.abs(c.z - z) <= CROWN_REACH);

// The sunniest ground spots for a 6 × 3.5 m array, and every measured roof
// face, best first. site: {lat, heightAt, trees, prisms, fits, box, roofs}.
export function findSolarSpots(site, count = 3, gridStep = 2) {
  const lat = Number.isFinite(site.lat) ? site.lat : 37;
  const { tilt, az } = bestTilt(lat);
  const trees = site.trees ?? [];
  const prisms = site.prisms ?? [];
  const [x0, x1, z0, z1] = site.box;
  const scored = [];
  for (let x = x0; x <= x1 + 1e-9; x += gridStep) {
    for (let z = z0; z <= z1 + 1e-9; z += gridStep) {
      if (!site.fits(x, z, ARRAY_W, ARRAY_D)) continue;
      const y = site.heightAt(x, z);
      const r = shadedShare([[x, y + ARRAY_LIFT, z]], tilt, az, lat, nearCrowns(trees, x, z), prisms, 4);
      scored.push({ x, z, y, ...r });
    }
  }
  scored.sort((a, b) => b.share - a.share);
  const fine = scored.slice(0, RESCORE).map((s) => {
    const pts = [-2.5, 0, 2.5].map((dx) => [s.x + dx, site.heightAt(s.x + dx, s.z) + ARRAY_LIFT, s.z]);
    return { ...s, ...shadedShare(pts, tilt, az, lat, nearCrowns(trees, s.x, s.z), prisms, 1) };
  });
  fine.sort((a, b) => b.share - a.share);
  const kept = [];
  for (const s of fine) {
    if (kept.length >= count) break;
    if (kept.some((k) => Math.hypot(k.x - s.x, k.z - s.z) <= SPOT_GAP)) continue;
    kept.push({ x: s.x, y: s.y, z: s.z, share: s.share, az, tilt, by: s.by, byShare: s.byShare, kind: 'ground' });
  }
  for (const f of site.roofs ?? []) {
    const others = prisms.filter((p) => p.key === undefined || p.key !== f.roof);
    const r = shadedShare([[f.x, f.y + 0.3, f.z]], f.tilt, f.az, lat, nearCrowns(trees, f.x, f.z), others, 1);
    kept.push({ x: f.x, y: f.y, z: f.z, share: r.share, az: f.az, tilt: f.tilt, by: r.by, byShare: r.byShare, kind: 'roof', area: f.area, roof: f.roof });
  }
  return kept.sort((a, b) => b.share - a.share);
}
