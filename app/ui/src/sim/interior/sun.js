// Monthly sun-hours at a spot from the NASA POWER climatology point service,
// kept in local storage per spot (two decimals of latitude and longitude).
// Calls for a spot while one is on its way share it; a failure is not kept,
// so the next call asks again.
import { boundedCache } from '../../kit/store.js';
import { serviceAddress } from '../lot/services.js';

export const SUN_SOURCE = 'NASA POWER climatology (long-term monthly averages)';
export const SUN_CACHE_PREFIX = 'quorvel.sim.sun.v1:';
export const SUN_TIMEOUT_MS = 10_000;
// What is asked for, and the series read back as tilted and flat. The tilted
// series asked for and the one read differ in name; the service's answer
// could not be checked from here, so both names live only here.
export const SUN_KEYS = Object.freeze({
  request: 'ALLSKY_SFC_SW_DWN,SI_EF_TILTED_SURFACE',
  tilted: 'SI_TILTED_AVG_LATITUDE',
  flat: 'ALLSKY_SFC_SW_DWN',
});

const cache = boundedCache(SUN_CACHE_PREFIX, 48);
const running = new Map();

export const spotKey = (lat, lon) => `${lat.toFixed(2)},${lon.toFixed(2)}`;

const series = (v) => (v && typeof v === 'object' && Object.values(v).some(Number.isFinite) ? { ...v } : null);

async function request(lat, lon, { fetch: fetchFn, base, timeoutMs }) {
  const address = base ?? await serviceAddress('sun');
  if (!address) throw new Error('the sun service is off');
  const params = new URLSearchParams({
    parameters: SUN_KEYS.request, community: 'RE', longitude: lon.toFixed(4), latitude: lat.toFixed(4), format: 'JSON',
  });
  const ctrl = new AbortController();
  const timer = setTimeout(() => ctrl.abort(), timeoutMs);
  let res;
  try {
    res = await fetchFn(`${address}/api/temporal/climatology/point?${params}`, { signal: ctrl.signal });
    if (!res.ok) throw new Error(`NASA POWER ${res.status}`);
    const body = await res.json();
    const p = body?.properties?.parameter;
    const tilted = series(p?.[SUN_KEYS.tilted]), flat = series(p?.[SUN_KEYS.flat]);
    if (!tilted || !flat) throw new Error('NASA POWER: no data for this spot');
    return { lat, lon, tilted, flat, source: SUN_SOURCE };
  } catch (err) {
    if (ctrl.signal.aborted) throw new Error(`NASA POWER didn't answer in ${Math.round(timeoutMs / 1000)} s`);
    throw err;
  } finally {
    clearTimeout(timer);
  }
}

// A promise of the spot's SunData; rejects with a message fit to show.
export function loadSun(lat, lon, { fetch: fetchFn = globalThis.fetch, base, timeoutMs = SUN_TIMEOUT_MS } = {}) {
  if (!Number.isFinite(lat) || !Number.isFinite(lon)) return Promise.reject(new Error('no spot'));
  const key = spotKey(lat, lon);
  const held = cache.get(key);
  if (held?.tilted && held?.flat) return Promise.resolve(held);
  if (running.has(key)) return running.get(key);
  const work = request(Number(lat.toFixed(2)), Number(lon.toFixed(2)), { fetch: fetchFn, base, timeoutMs })
    .then((sun) => { cache.set(key, sun); return sun; })
    .finally(() => running.delete(key));
  running.set(key, work);
  return work;
}

// Forgets the stored spots (tests).
export function forgetSun() { cache.clear(); running.clear(); }
