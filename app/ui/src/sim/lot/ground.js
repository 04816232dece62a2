// The real ground under a lot: elevation grids from the national elevation
// service or from public terrain tiles, the terrain they make (natural ground,
// pads, slope, rays, the lot's fall), the building spot near a county's point,
// footprint statistics and contour steps. Pure apart from the two fetchers,
// which take their fetch function from the caller.
import { fromLocal } from './geo.js';
import { compass } from '../sun/model.js';

const RAD = Math.PI / 180;
export const FT_PER_M = 3.28084;

// ------------------------------------------------------------------ grids

// n points a side, d metres apart; heights row-major, rows northward, columns
// westward, centred on the origin of the local frame.
export function makeGrid(n, d, heights = new Float32Array(n * n).fill(NaN)) {
  return { n, d, half: ((n - 1) * d) / 2, heights };
}

// Bilinear height at (x, z); NaN outside the grid or next to a gap.
export function sampleGrid(g, x, z) {
  const fc = (x + g.half) / g.d;
  const fr = (z + g.half) / g.d;
  if (!(fc >= 0 && fr >= 0 && fc <= g.n - 1 && fr <= g.n - 1)) return NaN;
  const c0 = Math.min(g.n - 2, Math.floor(fc));
  const r0 = Math.min(g.n - 2, Math.floor(fr));
  const tc = fc - c0;
  const tr = fr - r0;
  const h = g.heights;
  const i = r0 * g.n + c0;
  const a = h[i] + (h[i + 1] - h[i]) * tc;
  const b = h[i + g.n] + (h[i + g.n + 1] - h[i + g.n]) * tc;
  return a + (b - a) * tr;
}

// The grid's height at (x, z) with the point clamped onto the grid.
export function sampleClamped(g, x, z) {
  const c = (v) => Math.max(-g.half, Math.min(g.half, v));
  return sampleGrid(g, c(x), c(z));
}

// Fills gaps (NaN) by repeatedly averaging their known four neighbours, at most
// 2n passes; throws when the grid holds no known point.
export function fillGaps(g, what = 'terrain tiles unavailable') {
  const { n, heights: h } = g;
  let known = 0;
  for (let i = 0; i < h.length; i++) if (!Number.isNaN(h[i])) known++;
  if (!known) throw new Error(what);
  if (known === h.length) return g;
  for (let pass = 0; pass < 2 * n; pass++) {
    const next = h.slice();
    let changed = false;
    for (let r = 0; r < n; r++) {
      for (let c = 0; c < n; c++) {
        const i = r * n + c;
        if (!Number.isNaN(h[i])) continue;
        let s = 0;
        let k = 0;
        if (c > 0 && !Number.isNaN(h[i - 1])) { s += h[i - 1]; k++; }
        if (c < n - 1 && !Number.isNaN(h[i + 1])) { s += h[i + 1]; k++; }
        if (r > 0 && !Number.isNaN(h[i - n])) { s += h[i - n]; k++; }
        if (r < n - 1 && !Number.isNaN(h[i + n])) { s += h[i + n]; k++; }
        if (k) { next[i] = s / k; changed = true; }
      }
    }
    h.set(next);
    if (!changed) break;
  }
  return g;
}

// One pass of a 3 × 3 kernel whose centre weighs 2 and the others 1.
export function smoothGrid(g, passes = 1) {
  const { n } = g;
  for (let p = 0; p < passes; p++) {
    const h = g.heights;
    const out = new Float32Array(h.length);
    for (let r = 0; r < n; r++) {
      for (let c = 0; c < n; c++) {
        let s = 0;
        let w = 0;
        for (let dr = -1; dr <= 1; dr++) {
          const rr = r + dr;
          if (rr < 0 || rr >= n) continue;
          for (let dc = -1; dc <= 1; dc++) {
            const cc = c + dc;
            if (cc < 0 || cc >= n) continue;
            const v = h[rr * n + cc];
            if (Number.isNaN(v)) continue;
            const k = dr === 0 && dc === 0 ? 2 : 1;
            s += v * k;
            w += k;
          }
        }
        out[r * n + c] = w ? s / w : NaN;
      }
    }
    g.heights = out;
  }
  return g;
}

// ------------------------------------------------------------ terrain tiles

// Height of a terrarium-encoded pixel.
export const terrarium = (r, g, b) => r * 256 + g + b / 256 - 32768;

// The pixel of a height in the terrarium encoding (the fakes and tests).
export function encodeTerrarium(h) {
  const v = Math.max(0, Math.min(16777215 / 256, h + 32768));
  const r = Math.floor(v / 256);
  const g = Math.floor(v - r * 256);
  const b = Math.round((v - r * 256 - g) * 256);
  return b > 255 ? [r, g, 255] : [r, g, b];
}

// Web Mercator world pixel (256 a tile) of a point at zoom z.
export function worldPixel(lat, lon, z) {
  const s = 256 * 2 ** z;
  const y = Math.log(Math.tan(Math.PI / 4 + (lat * RAD) / 2));
  return { px: ((lon + 180) / 360) * s, py: ((1 - y / Math.PI) / 2) * s };
}

const tileCache = new Map();

// Forgets the kept tiles (tests).
export function forgetTiles() { tileCache.clear(); }

// A tile's decoded heights (Float32Array 256 × 256) or null when it failed;
// kept per z/x/y while the program runs, a failure forgotten. getTile(z, x, y)
// → {data (RGBA bytes), width, height} or null.
export function tileHeights(z, x, y, getTile) {
  const key = `${z}/${x}/${y}`;
  if (tileCache.has(key)) return tileCache.get(key);
  const p = Promise.resolve()
    .then(() => getTile(z, x, y))
    .then((img) => {
      if (!img || img.width !== 256 || img.height !== 256 || img.data.length < 256 * 256 * 4) throw new Error('not a terrain tile');
      const out = new Float32Array(256 * 256);
      const d = img.data;
      for (let i = 0; i < out.length; i++) out[i] = terrarium(d[i * 4], d[i * 4 + 1], d[i * 4 + 2]);
      return out;
    })
    .catch(() => {
      tileCache.delete(key);
      return null;
    });
  tileCache.set(key, p);
  return p;
}

// A grid from terrain tiles: half h, spacing d, zoom z, centred on (lat0, lon0).
// Missing tiles leave gaps, which are filled; no known point at all fails.
export async function gridFromTiles(lat0, lon0, h, d, z, getTile) {
  const n = Math.round((2 * h) / d) + 1;
  const g = makeGrid(n, d);
  const tiles = 2 ** z;
  const px = new Float64Array(n * n);
  const py = new Float64Array(n * n);
  const need = new Set();
  for (let r = 0; r < n; r++) {
    for (let c = 0; c < n; c++) {
      const p = fromLocal(lat0, lon0, -g.half + c * d, -g.half + r * d);
      const w = worldPixel(p.lat, p.lon, z);
      const i = r * n + c;
      px[i] = w.px - 0.5;
      py[i] = w.py - 0.5;
      const x0 = Math.floor(px[i]);
      const y0 = Math.floor(py[i]);
      for (const yy of [y0, y0 + 1]) for (const xx of [x0, x0 + 1]) need.add(`${Math.floor(xx / 256)},${Math.floor(yy / 256)}`);
    }
  }
  const got = new Map();
  await Promise.all([...need].map(async (k) => {
    const [tx, ty] = k.split(',').map(Number);
    if (ty < 0 || ty >= tiles) { got.set(k, null); return; }
    got.set(k, await tileHeights(z, ((tx % tiles) + tiles) % tiles, ty, getTile));
  }));
  const pixel = (x, y) => {
    const t = got.get(`${Math.floor(x / 256)},${Math.floor(y / 256)}`);
    if (!t) return NaN;
    return t[(y - Math.floor(y / 256) * 256) * 256 + (x - Math.floor(x / 256) * 256)];
  };
  for (let i = 0; i < n * n; i++) {
    const x0 = Math.floor(px[i]);
    const y0 = Math.floor(py[i]);
    const tx = px[i] - x0;
    const ty = py[i] - y0;
    const a = pixel(x0, y0) * (1 - tx) + pixel(x0 + 1, y0) * tx;
    const b = pixel(x0, y0 + 1) * (1 - tx) + pixel(x0 + 1, y0 + 1) * tx;
    g.heights[i] = a * (1 - ty) + b * ty;
  }
  return fillGaps(g);
}

// ------------------------------------------------- national elevation service

// Where the national service has bare-earth elevation: the contiguous states,
// Alaska, Hawaii and Puerto Rico.
export const NATIONAL_BOXES = Object.freeze([
  [24, 49.6, -125.5, -66],
  [51, 71.6, -170, -129],
  [18.5, 22.5, -160.5, -154.5],
  [17.8, 18.6, -67.5, -65.2],
]);

export const inNationalBoxes = (lat, lon) => NATIONAL_BOXES.some(([s, n, w, e]) => lat >= s && lat <= n && lon >= w && lon <= e);

export const NATIONAL_TIMEOUT_MS = 15000;

// The export of an n × n float raster over the grid's box widened by half a cell.
export function rasterUrl(base, lat0, lon0, half, d) {
  const n = Math.round((2 * half) / d) + 1;
  const e = half + d / 2;
  const sw = fromLocal(lat0, lon0, e, -e);
  const ne = fromLocal(lat0, lon0, -e, e);
  const q = new URLSearchParams({
    bbox: [sw.lon, sw.lat, ne.lon, ne.lat].map((v) => v.toFixed(7)).join(','),
    bboxSR: '4326',
    imageSR: '4326',
    size: `${n},${n}`,
    format: 'bsq',
    pixelType: 'F32',
    interpolation: 'RSP_BilinearInterpolation',
    noDataInterpretation: 'esriNoDataMatchAny',
    f: 'image',
  });
  return { url: `${base}/exportImage?${q}`, n };
}

// The raster's bytes read into a grid (both axes reversed: the raster's rows
// run southward and its columns eastward); null when it is short or has more
// than 4 % gaps.
export function gridFromRaster(bytes, n, d) {
  if (!bytes || bytes.byteLength < n * n * 4) return null;
  const view = new DataView(bytes.buffer ?? bytes, bytes.byteOffset ?? 0, n * n * 4);
  const g = makeGrid(n, d);
  let gaps = 0;
  for (let r = 0; r < n; r++) {
    for (let c = 0; c < n; c++) {
      const v = view.getFloat32(((n - 1 - r) * n + (n - 1 - c)) * 4, true);
      const ok = v >= -450 && v <= 9000;
      if (!ok) gaps++;
      g.heights[r * n + c] = ok ? v : NaN;
    }
  }
  if (gaps > 0.04 * n * n) return null;
  return fillGaps(g, 'elevation raster empty');
}

// The national service's grid, or null for any refusal: outside its boxes, no
// answer within 15 s, a status other than OK, a JSON or HTML body, or too few
// bytes.
export async function gridFromNational(lat0, lon0, half, d, { base, fetch: fetchFn = globalThis.fetch, signal, timeoutMs = NATIONAL_TIMEOUT_MS } = {}) {
  if (!base || !inNationalBoxes(lat0, lon0)) return null;
  const { url, n } = rasterUrl(base, lat0, lon0, half, d);
  const timer = AbortSignal.timeout(timeoutMs);
  const both = signal ? AbortSignal.any([signal, timer]) : timer;
  try {
    const res = await fetchFn(url, { signal: both });
    if (!res.ok) return null;
    const type = (res.headers?.get?.('content-type') ?? '').toLowerCase();
    if (type.includes('json') || type.includes('html')) return null;
    const bytes = new Uint8Array(await res.arrayBuffer());
    const first = bytes.length ? String.fromCharCode(bytes[0]) : '';
    if (first === '{' || first === '<') return null;
    return gridFromRaster(bytes, n, d);
  } catch (err) {
    if (signal?.aborted) throw err;
    return null;
  }
}

// --------------------------------------------------------------- the terrain

export const nearHalfFor = (lotHalf) => Math.max(160, lotHalf + 120);
export const nearSpacingFor = (o) => (o > 260 ? 2 : 1);
export const MID = Object.freeze({ half: 6500, d: 40, z: 12 });
export const FAR = Object.freeze({ half: 30000, d: 240, z: 9 });
export const NEAR_TILES = Object.freeze({ d: 2, z: 15 });

// A pad: {x, z, hw, hd, rot, y, skirt}. Local coordinates of a point in a
// rotated rectangle (the yaw a thing is turned by about the vertical).
export function intoRect(x, z, cx, cz, yaw) {
  const dx = x - cx;
  const dz = z - cz;
  const c = Math.cos(yaw);
  const s = Math.sin(yaw);
  return { u: dx * c - dz * s, v: dx * s + dz * c };
}

// The world point of (u, v) in a rectangle centred on (cx, cz) turned by yaw.
export function outOfRect(u, v, cx, cz, yaw) {
  const c = Math.cos(yaw);
  const s = Math.sin(yaw);
  return { x: cx + u * c + v * s, z: cz - u * s + v * c };
}

export class Terrain {
  // near, mid, far: grids; elev0 subtracted from every height.
  constructor({ lat, lon, near, mid, far, elev0, source, lotHalf = null }) {
    Object.assign(this, { lat, lon, near, mid, far, elev0, source });
    this.lotHalf = lotHalf;
    this.pads = [];
  }

  get sea() { return -this.elev0; }

  natural(x, z) {
    const m = Math.max(Math.abs(x), Math.abs(z));
    const nearEdge = this.near.half - 1;
    const midEdge = this.mid ? this.mid.half - 1 : -Infinity;
    let h;
    if (m < nearEdge) {
      h = sampleGrid(this.near, x, z);
      if (m > nearEdge - 25 && this.mid) {
        const t = (m - (nearEdge - 25)) / 25;
        h += (this.midHeight(x, z, m, midEdge) - h) * t;
      }
    } else if (this.mid) {
      h = this.midHeight(x, z, m, midEdge);
    } else {
      h = sampleClamped(this.near, x, z);
    }
    return h - this.elev0;
  }

  midHeight(x, z, m, midEdge) {
    if (m >= midEdge) return this.far ? sampleClamped(this.far, x, z) : sampleClamped(this.mid, x, z);
    const h = sampleGrid(this.mid, x, z);
    if (m > midEdge - 300 && this.far) {
      const t = (m - (midEdge - 300)) / 300;
      return h + (sampleClamped(this.far, x, z) - h) * t;
    }
    return h;
  }

  heightAt(x, z) {
    const n = this.natural(x, z);
    if (!this.pads.length) return n;
    let sw = 0;
    let sy = 0;
    for (const p of this.pads) {
      const { u, v } = intoRect(x, z, p.x, p.z, p.rot);
      const ou = Math.max(0, Math.abs(u) - p.hw);
      const ov = Math.max(0, Math.abs(v) - p.hd);
      if (ou === 0 && ov === 0) return p.y;
      const dist = Math.hypot(ou, ov);
      if (dist >= p.skirt) continue;
      const s = 1 - dist / p.skirt;
      const w = s * s * (3 - 2 * s);
      sw += w;
      sy += w * p.y;
    }
    if (!sw) return n;
    return n + (sy / sw - n) * Math.min(1, sw);
  }

  slope(x, z) {
    const gx = (this.natural(x + 1.5, z) - this.natural(x - 1.5, z)) / 3;
    const gz = (this.natural(x, z + 1.5) - this.natural(x, z - 1.5)) / 3;
    return Math.hypot(gx, gz);
  }

  // The mean natural height at the corners, edge middles and centre of a
  // rotated footprint.
  restY(x, z, hw, hd, yaw = 0) {
    let s = 0;
    for (const a of [-1, 0, 1]) {
      for (const b of [-1, 0, 1]) {
        const p = outOfRect(a * hw, b * hd, x, z, yaw);
        s += this.natural(p.x, p.z);
      }
    }
    return s / 9;
  }

  // The first point where a ray meets the ground, or null when it starts
  // below it or runs `limit` metres without meeting it.
  raycast(o, dir, limit = 3000) {
    const len = Math.hypot(dir.x, dir.y, dir.z) || 1;
    const d = { x: dir.x / len, y: dir.y / len, z: dir.z / len };
    const at = (t) => ({ x: o.x + d.x * t, y: o.y + d.y * t, z: o.z + d.z * t });
    const below = (p) => p.y < this.heightAt(p.x, p.z);
    if (below(o)) return null;
    let t0 = 0;
    let step = 0.5;
    let t1 = 0;
    for (;;) {
      t1 = Math.min(limit, t0 + step);
      if (below(at(t1))) break;
      if (t1 >= limit) return null;
      t0 = t1;
      step = Math.min(20, step * 1.08);
    }
    for (let i = 0; i < 24; i++) {
      const m = (t0 + t1) / 2;
      if (below(at(m))) t1 = m;
      else t0 = m;
    }
    return at((t0 + t1) / 2);
  }

  lotFall(h) {
    const n = (x, z) => this.natural(x, z);
    const gx = (n(-h, 0) - n(h, 0)) / (2 * h);
    const gz = (n(0, h) - n(0, -h)) / (2 * h);
    const pct = 100 * Math.hypot(gx, gz);
    const toward = compass(Math.atan2(-gx, -gz) / RAD);
    const drop = Math.max(Math.abs(n(-h, -h) - n(h, h)), Math.abs(n(h, -h) - n(-h, h)));
    return { pct, toward, drop };
  }

  setPads(pads) { this.pads = Array.isArray(pads) ? pads : []; }
}

// elev0: the mean of the near heights at 9 × 9 points spaced h / 4 across ±h.
export function centreElevation(near, h) {
  let s = 0;
  let k = 0;
  for (let i = -4; i <= 4; i++) {
    for (let j = -4; j <= 4; j++) {
      const v = sampleGrid(near, (i * h) / 4, (j * h) / 4);
      if (Number.isFinite(v)) { s += v; k++; }
    }
  }
  if (k) return s / k;
  const c = sampleGrid(near, 0, 0);
  return Number.isFinite(c) ? c : 0;
}

// Loads the terrain around (lat, lon) for a lot of half h. getTile(z, x, y)
// gives tile pictures; national: the elevation service's address ('' off) and
// fetch. Fails when no near grid can be had.
export async function loadTerrain(lat, lon, h, { getTile, national = '', fetch: fetchFn = globalThis.fetch, signal } = {}) {
  const o = nearHalfFor(h);
  const nearNational = national
    ? gridFromNational(lat, lon, o, nearSpacingFor(o), { base: national, fetch: fetchFn, signal })
    : Promise.resolve(null);
  const nearTiles = nearNational.then((g) => (g ? null : gridFromTiles(lat, lon, o, NEAR_TILES.d, NEAR_TILES.z, getTile)));
  const mid = gridFromTiles(lat, lon, MID.half, MID.d, MID.z, getTile).catch(() => null);
  const far = gridFromTiles(lat, lon, FAR.half, FAR.d, FAR.z, getTile).catch(() => null);
  const [nat, tiles, m, f] = await Promise.all([nearNational, nearTiles, mid, far]);
  if (signal?.aborted) throw signal.reason ?? new Error('aborted');
  const near = nat ? smoothGrid(nat, 1) : smoothGrid(tiles, 2);
  if (m) smoothGrid(m, 1);
  return new Terrain({ lat, lon, near, mid: m, far: f, elev0: centreElevation(near, h), source: nat ? '3dep' : 'tiles', lotHalf: h });
}

// ------------------------------------------------------------ building spot

export const SPOT = Object.freeze({ half: 4000, d: 60, z: 12 });

// The best place to build near (lat, lon) from a grid of heights (the tiles'
// 4 km grid): gentle, not rough, not water, near the centre.
export function buildingSpotIn(g, lat, lon, radius = SPOT.half) {
  const { n, d, heights: h } = g;
  let best = null;
  for (let r = 2; r < n - 2; r++) {
    for (let c = 2; c < n - 2; c++) {
      const i = r * n + c;
      const y = h[i];
      if (!(y > 1)) continue;
      let lo = Infinity;
      let hi = -Infinity;
      for (let a = -2; a <= 2; a++) for (let b = -2; b <= 2; b++) { const v = h[i + a * n + b]; lo = Math.min(lo, v); hi = Math.max(hi, v); }
      const rough = hi - lo;
      if (!(rough >= 0.05)) continue;
      const sx = (h[i + 1] - h[i - 1]) / (2 * d);
      const sz = (h[i + n] - h[i - n]) / (2 * d);
      const slope = Math.hypot(sx, sz);
      const x = -g.half + c * d;
      const z = -g.half + r * d;
      const score = Math.abs(slope - 0.025) * 100 + Math.max(0, slope - 0.08) * 400 + rough * 0.2 + (Math.hypot(x, z) / radius) * 6;
      if (!best || score < best.score) best = { score, x, z, slope };
    }
  }
  if (!best) return { lat, lon, slope: 0 };
  const p = fromLocal(lat, lon, best.x, best.z);
  return { lat: p.lat, lon: p.lon, slope: best.slope };
}

export async function buildingSpot(lat, lon, getTile, radius = SPOT.half) {
  const g = await gridFromTiles(lat, lon, radius, SPOT.d, SPOT.z, getTile);
  return buildingSpotIn(g, lat, lon, radius);
}

// ------------------------------------------------------- footprints, contours

// Ground statistics of a footprint given by three corners (p0, and the two
// corners next to it) under a height function.
export function footprintStats(corners, heightFn) {
  const [p0, p1, p2] = corners;
  const ux = p1[0] - p0[0];
  const uz = p1[1] - p0[1];
  const vx = p2[0] - p0[0];
  const vz = p2[1] - p0[1];
  const lu = Math.hypot(ux, uz);
  const lv = Math.hypot(vx, vz);
  const nu = Math.max(2, Math.ceil(lu));
  const nv = Math.max(2, Math.ceil(lv));
  let gMin = Infinity;
  let gMax = -Infinity;
  for (let i = 0; i <= nu; i++) {
    for (let j = 0; j <= nv; j++) {
      const y = heightFn(p0[0] + (ux * i) / nu + (vx * j) / nv, p0[1] + (uz * i) / nu + (vz * j) / nv);
      if (!Number.isFinite(y)) continue;
      gMin = Math.min(gMin, y);
      gMax = Math.max(gMax, y);
    }
  }
  if (gMin === Infinity) return { gMin: 0, gMax: 0, drop: 0, slope: 0 };
  const drop = gMax - gMin;
  return { gMin, gMax, drop, slope: drop / Math.max(1, lu, lv) };
}

export const notFlat = (stats) => Boolean(stats) && (stats.drop > 0.25 || stats.slope > 0.05);

// The three corners of a footprint centred on (x, z) with half sizes hw, hd.
export function footprintCorners(x, z, hw, hd, yaw = 0) {
  const p = (u, v) => { const q = outOfRect(u, v, x, z, yaw); return [q.x, q.z]; };
  return [p(-hw, -hd), p(hw, -hd), p(-hw, hd)];
}

const CONTOUR_STEPS = [0.1, 0.2, 0.25, 0.5, 1, 2, 5];

// The contour step for a lot of half h: the first step giving at most 14
// lines over its height range (17 × 17 samples).
export function contourStep(heightFn, h) {
  let lo = Infinity;
  let hi = -Infinity;
  if (heightFn && h > 0) {
    for (let i = 0; i <= 16; i++) {
      for (let j = 0; j <= 16; j++) {
        const y = heightFn(-h + (i * h) / 8, -h + (j * h) / 8);
        if (Number.isFinite(y)) { lo = Math.min(lo, y); hi = Math.max(hi, y); }
      }
    }
  }
  const range = hi >= lo ? hi - lo : 3;
  return CONTOUR_STEPS.find((s) => range / s <= 14) ?? 5;
}

// --------------------------------------------------------------- the words

export const TILES_DEFAULT = 'https://s3.amazonaws.com/elevation-tiles-prod/terrarium';
export const TILES_CREDIT = 'Elevation: Terrain Tiles on AWS (Mapzen/Tilezen); 3DEP and SRTM data courtesy of the U.S. Geological Survey';
export const NATIONAL_CREDIT = 'Lot elevation: USGS 3D Elevation Program (3DEP), bare-earth lidar at 1 m where flown, about 10 m elsewhere (public domain)';

// A credit belongs to the address it was written for: a source set to another
// address is named by that address instead.
export function creditFor(address, defaultAddress, credit, what) {
  if (!address) return '';
  if (address === defaultAddress) return credit;
  let host = address;
  try { host = new URL(address).host; } catch { /* named as given */ }
  return `${what}: ${host}`;
}

const ft1 = (m) => (m * FT_PER_M).toFixed(1);

// The information the Ground section shows.
export function groundInfo(terrain, { lotHalf, exact, county = '', cover = null }) {
  const fall = terrain.lotFall(lotHalf);
  return {
    where: exact ? 'your land pin' : `near the middle of ${county || 'the county'}`,
    pct: fall.pct, toward: fall.toward, drop: fall.drop,
    elev: terrain.elev0, source: terrain.source, exact: Boolean(exact),
    trees: cover?.trees ?? null, green: cover?.green ?? null,
  };
}

export const fallWords = (pct) => (pct < 0.5 ? 'nearly flat' : `${pct.toFixed(1)} % fall`);

// The Ground section: {word, text, sources}. credits: {tiles, national,
// imagery} lines already matched to their addresses.
export function groundText(info, credits = {}) {
  let text = `Real elevation ${info.where}, about ${Math.round(info.elev * FT_PER_M).toLocaleString('en-US')} ft above sea level. `
    + `The lot falls ${info.pct.toFixed(1)} % toward the ${info.toward}, ${ft1(info.drop)} ft corner to corner. `
    + 'Each system sits on its own leveled pad.';
  const withCover = Number.isFinite(info.trees) && Number.isFinite(info.green);
  if (withCover) text += ` The aerial photo shows about ${Math.round(info.trees)} % tree cover and ${Math.round(info.green)} % grass and green ground here; the plants around the lot follow it.`;
  if (!info.exact) text += ' Drop your land pin in the plan to see your own ground.';
  const tiles = credits.tiles ?? TILES_CREDIT;
  const sources = [];
  if (info.source === '3dep') sources.push(`${credits.national ?? NATIONAL_CREDIT}; around it: ${tiles}`);
  else if (tiles) sources.push(tiles);
  if (withCover && credits.imagery) sources.push(credits.imagery);
  return { word: fallWords(info.pct), text, sources };
}
