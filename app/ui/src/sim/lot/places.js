// Looking up a typed place (a town, an address, a ZIP code) on the places
// service (OpenStreetMap Nominatim's search): its first hit, or null when
// nothing was found, the service is off or it answered with an error.
import { serviceAddress } from './services.js';

// The hit's name: the first three comma-separated parts of its display name.
export const shortName = (display) => String(display ?? '').split(',').map((s) => s.trim()).filter(Boolean).slice(0, 3).join(', ');

export async function geocodePlace(text, { signal, fetch: fetchFn = globalThis.fetch, base } = {}) {
  const q = String(text ?? '').trim();
  if (!q) return null;
  const address = base ?? await serviceAddress('places');
  if (!address) return null;
  const params = new URLSearchParams({ format: 'json', limit: '1', q });
  const res = await fetchFn(`${address}/search?${params}`, { headers: { Accept: 'application/json' }, signal });
  if (!res.ok) return null;
  const hits = await res.json();
  const hit = Array.isArray(hits) ? hits[0] : null;
  const lat = Number(hit?.lat), lon = Number(hit?.lon);
  if (!hit || !Number.isFinite(lat) || !Number.isFinite(lon)) return null;
  return { name: shortName(hit.display_name) || q, lat, lon };
}
