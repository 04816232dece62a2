// A clear winter and a clear summer Sentinel-2 scene around a pin, read as
// greenness (NDVI) grids through the imagery service's scene search and its
// rendered index pictures.
import { serviceAddress } from '../lot/services.js';
import { M_PER_DEG_LAT, M_PER_DEG_LON } from '../lot/geo.js';

const EXPRESSION = '(B08-B04)/(B08+B04)';

// The winter and summer windows of a year ([from, to] dates): December to
// February north of the equator, June to August south of it, and the reverse.
export function windows(year, lat) {
  const dec = [`${year - 1}-12-01`, `${year}-02-28`];
  const jun = [`${year}-06-01`, `${year}-08-31`];
  return lat >= 0 ? { winter: dec, summer: jun } : { winter: jun, summer: dec };
}

export function searchBody(lat, lon, [from, to]) {
  return {
    collections: ['sentinel-2-l2a'],
    intersects: { type: 'Point', coordinates: [lon, lat] },
    datetime: `${from}T00:00:00Z/${to}T23:59:59Z`,
    query: { 'eo:cloud_cover': { lt: 5 } },
    sortby: [{ field: 'eo:cloud_cover', direction: 'asc' }],
    limit: 1,
  };
}

export const pixelsFor = (half) => Math.max(8, Math.min(128, Math.round((2 * half) / 10)));

// The index picture's address for a scene over the pin ± half metres.
export function indexUrl(base, id, lat, lon, half, n) {
  const dLat = half / M_PER_DEG_LAT;
  const dLon = half / (M_PER_DEG_LON * Math.cos((lat * Math.PI) / 180));
  const box = [lon - dLon, lat - dLat, lon + dLon, lat + dLat].join(',');
  const q = `collection=sentinel-2-l2a&item=${encodeURIComponent(id)}&expression=${encodeURIComponent(EXPRESSION)}&rescale=-1,1&asset_as_band=true`;
  return `${base}/api/data/v1/item/bbox/${box}/${n}x${n}.png?${q}`;
}

// NDVI per pixel from RGBA bytes: red / 255 × 2 − 1, NaN where alpha < 128.
export function ndviGrid(rgba, n) {
  const out = new Float32Array(n * n);
  for (let i = 0; i < n * n; i++) out[i] = rgba[i * 4 + 3] < 128 ? NaN : (rgba[i * 4] / 255) * 2 - 1;
  return out;
}

// The median winter / summer ratio of strongly green pixels; 0.7 with fewer
// than five.
export function ndviRef(winter, summer) {
  const ratios = [];
  for (let i = 0; i < summer.length; i++) {
    if (summer[i] > 0.55 && Number.isFinite(winter[i])) ratios.push(winter[i] / summer[i]);
  }
  if (ratios.length < 5) return 0.7;
  ratios.sort((a, b) => a - b);
  return ratios[Math.floor(ratios.length / 2)];
}

// Reads a picture's pixels without colour conversion (the values live in
// the channels), in the page.
export async function readPicture(url, n) {
  const img = new Image();
  img.crossOrigin = 'anonymous';
  img.decoding = 'async';
  await new Promise((resolve, reject) => {
    img.onload = resolve;
    img.onerror = () => reject(new Error('Sentinel-2 image failed'));
    img.src = url;
  });
  const bitmap = await createImageBitmap(img, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
  const canvas = new OffscreenCanvas(n, n);
  const ctx = canvas.getContext('2d', { colorSpace: 'srgb', willReadFrequently: true });
  ctx.drawImage(bitmap, 0, 0, n, n);
  bitmap.close?.();
  return ctx.getImageData(0, 0, n, n).data;
}

async function scene(fetchFn, base, lat, lon, window, signal) {
  const res = await fetchFn(`${base}/api/stac/v1/search`, {
    method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(searchBody(lat, lon, window)), signal,
  });
  if (!res.ok) throw new Error(`scene search ${res.status}`);
  const answer = await res.json();
  const f = Array.isArray(answer?.features) ? answer.features[0] : null;
  if (!f || typeof f.id !== 'string' || typeof f.properties?.datetime !== 'string') return null;
  return { id: f.id, date: f.properties.datetime.slice(0, 10) };
}

const memo = new Map();

export function forgetSentinel() { memo.clear(); }

// loadSentinelPair(lat, lon, half) → SentinelPair or null. Remembered per
// point (4 decimals) and rounded half; failures are forgotten. deps: base,
// fetch, read(url, n) → RGBA bytes, year.
export function loadSentinelPair(lat, lon, half, deps = {}) {
  if (![lat, lon, half].every(Number.isFinite)) return Promise.resolve(null);
  const key = `${lat.toFixed(4)},${lon.toFixed(4)},${Math.round(half)}`;
  if (memo.has(key)) return memo.get(key);
  const job = (async () => {
    const base = deps.base ?? (await serviceAddress('treekinds'));
    if (!base) return null;
    const fetchFn = deps.fetch ?? globalThis.fetch;
    const read = deps.read ?? readPicture;
    const year = deps.year ?? new Date().getFullYear();
    let found = null;
    for (const y of [year, year - 1, year - 2]) {
      const w = windows(y, lat);
      const [winter, summer] = await Promise.all([scene(fetchFn, base, lat, lon, w.winter, deps.signal), scene(fetchFn, base, lat, lon, w.summer, deps.signal)]);
      if (winter && summer) { found = { winter, summer }; break; }
    }
    if (!found) return null;
    const n = pixelsFor(half);
    const [wPx, sPx] = await Promise.all([found.winter, found.summer].map((s) => read(indexUrl(base, s.id, lat, lon, half, n), n)));
    const winter = ndviGrid(wPx, n);
    const summer = ndviGrid(sPx, n);
    return { half, n, winter, summer, wDate: found.winter.date, sDate: found.summer.date, ref: ndviRef(winter, summer) };
  })().catch((err) => {
    console.warn('[sim] Sentinel-2 unavailable', err?.message ?? err);
    memo.delete(key);
    return null;
  });
  memo.set(key, job);
  return job;
}
