// Which landscape fits a county: by state, coast distance, climate and place.
import { biomeOf, DEFAULT_BIOME } from './biomes.js';

const ATLANTIC = [[44.9, -67], [44.3, -68.2], [43.65, -70.25], [43.07, -70.75], [42.6, -70.65], [42.35, -71], [41.95, -70.6],
  [41.77, -70.5], [42.05, -70.2], [41.67, -69.95], [41.53, -70.67], [41.47, -71.33], [41.32, -72.1], [41.25, -72.9], [41, -73.65],
  [40.8, -73.75], [40.57, -74], [40.6, -73.6], [40.65, -73.2], [40.85, -72.5], [41.07, -71.86], [40.85, -72.5], [40.6, -73.6],
  [40.45, -74], [39.36, -74.42], [38.93, -74.9], [38.7, -75.08], [38.33, -75.08], [37.93, -75.38], [37.1, -75.95], [36.85, -75.98],
  [35.9, -75.6], [35.23, -75.53], [34.6, -76.53], [34.2, -77.8], [33.7, -78.88], [32.75, -79.88], [32.03, -80.85], [31.15, -81.4],
  [30.33, -81.4], [29.2, -81], [28.4, -80.6], [26.7, -80.03], [25.77, -80.13], [25.2, -80.4], [24.55, -81.8]];
const GULF = [[24.55, -81.8], [25.3, -81.1], [25.9, -81.7], [26.15, -81.8], [27, -82.4], [27.95, -82.75], [29.13, -83.03],
  [29.9, -84.3], [29.7, -84.98], [30.15, -85.7], [30.35, -87.2], [30.25, -88.1], [30.38, -88.9], [30.2, -89.6], [29.15, -89.25],
  [29.23, -90], [29.1, -90.7], [29.5, -91.6], [29.77, -93.3], [29.3, -94.8], [28.95, -95.35], [28.6, -96], [27.8, -97.3], [26, -97.2]];
const PACIFIC = [[48.38, -124.7], [47.9, -124.6], [46.97, -124.1], [46.2, -123.95], [45.5, -123.95], [44.63, -124.07],
  [43.37, -124.3], [42, -124.25], [41.75, -124.2], [40.8, -124.17], [40.44, -124.4], [39.45, -123.8], [38.3, -123.05], [38, -123],
  [37.78, -122.5], [37.3, -122.4], [36.96, -122.02], [36.6, -121.9], [36, -121.5], [35.37, -120.86], [34.45, -120.47],
  [34.4, -119.7], [34, -118.8], [33.9, -118.4], [33.6, -117.9], [33.2, -117.4], [32.7, -117.2]];
const PUGET = [[48.4, -122.6], [47.6, -122.4], [47.1, -122.9]];

export const COASTS = Object.freeze({ ATLANTIC, GULF, PACIFIC, PUGET });

// Shortest distance in km from a point to a polyline on a flat projection.
export function coastKm(lat, lng, line) {
  const kx = 111.32 * Math.cos((lat * Math.PI) / 180);
  const ky = 110.57;
  const P = (p) => [p[1] * kx, p[0] * ky];
  const [px, py] = [lng * kx, lat * ky];
  let best = Infinity;
  for (let i = 0; i + 1 < line.length; i++) {
    const [ax, ay] = P(line[i]);
    const [bx, by] = P(line[i + 1]);
    const dx = bx - ax;
    const dy = by - ay;
    const len = dx * dx + dy * dy;
    const t = len === 0 ? 0 : Math.max(0, Math.min(1, ((px - ax) * dx + (py - ay) * dy) / len));
    best = Math.min(best, Math.hypot(px - (ax + t * dx), py - (ay + t * dy)));
  }
  return best;
}

const num = (v) => (typeof v === 'number' && Number.isFinite(v) ? v : null);
const between = (v, lo, hi) => v >= lo && v <= hi;

function meanTemp(c) {
  const m = num(c.temp_mean_f);
  if (m !== null) return m;
  const lo = num(c.temp_min_f);
  const hi = num(c.temp_max_f);
  return lo !== null && hi !== null ? (lo + hi) / 2 : null;
}

function climateRule(c, mean, withLocation) {
  const rain = num(c.rainfall_in);
  if (rain !== null && rain < 12 && (mean ?? 60) >= 58) return { id: 'desert', reason: 'Dry and hot' };
  if (rain !== null && rain < 16) return { id: 'basin', reason: 'Dry climate' };
  if (!withLocation) return { id: DEFAULT_BIOME, reason: 'no location' };
  if (mean !== null && mean < 28) return { id: 'boreal', reason: 'Cold climate' };
  if (num(c.lng) < -104.5) return { id: 'basin', reason: 'Interior West' };
  return { id: 'prairie', reason: 'Plains / Corn Belt' };
}

// State rules; answers an id or null.
function stateRule(st, lat, lng, terrain) {
  const r = (id, reason) => ({ id, reason });
  switch (st) {
    case 'CA':
      if (lat > 40 && lng < -122.4) return r('pnw', 'north coast ranges');
      if (lat < 35.8 && lng > -118.4) return r('desert', 'California desert');
      if (lng > -121.2 && between(lat, 36, 40.5) && terrain.includes('mountain') && lng > -120.8) return r('rocky', 'Sierra Nevada');
      return r('chaparral', 'California foothills');
    case 'AZ':
      if (lat > 35 && lng > -112.2) return r('canyon', 'Colorado Plateau');
      if (lat > 34.3 && lng > -111.9) return r('rocky', 'Mogollon Rim');
      return r('desert', 'Sonoran desert');
    case 'NV': return lat < 37 ? r('desert', 'Mojave desert') : r('basin', 'Great Basin');
    case 'NM':
      if (lat > 35 && lng < -107.4) return r('canyon', 'Colorado Plateau');
      if (lat > 35 && lng < -105) return r('rocky', 'Southern Rockies');
      if (lat < 33.6 && lng < -103.5) return r('desert', 'Chihuahuan desert');
      if (lng < -105) return r('basin', 'high desert');
      return r('prairie', 'High Plains');
    case 'TX':
      if (lng < -102.5) return r('desert', 'Chihuahuan desert');
      if (between(lat, 29.3, 31.4) && between(lng, -100.5, -97.5)) return r('chaparral', 'Hill Country');
      if (lng > -95.6 && lat > 30.4) return r('piedmont', 'Piney Woods');
      return r('prairie', 'Plains');
    case 'UT':
      if (lat < 38.6 && lng > -113) return r('canyon', 'canyon country');
      if (lng > -110.6 && lat < 39.6) return r('canyon', 'canyon country');
      if (between(lng, -112.2, -110) && lat > 38.6) return r('rocky', 'Wasatch and Uintas');
      return r('basin', 'Great Basin');
    case 'CO':
      if (lng < -107.6 && lat < 38.6) return r('canyon', 'Colorado Plateau');
      if (lng < -104.9) return r('rocky', 'Colorado Rockies');
      return r('prairie', 'High Plains');
    case 'WY':
      if (lng < -109.2 || (lat > 41 && between(lng, -106.6, -105.4)) || (lat > 43.5 && between(lng, -110, -107))) return r('rocky', 'Wyoming ranges');
      if (lng < -105.3) return r('basin', 'Wyoming basins');
      return r('prairie', 'High Plains');
    case 'MT': return lng < -110.8 ? r('rocky', 'Northern Rockies') : r('prairie', 'High Plains');
    case 'ID': return lat > 44 ? r('rocky', 'Northern Rockies') : r('basin', 'Snake River plain');
    case 'WA': case 'OR':
      if (lng < -120.9) return r('rocky', 'Cascades');
      if (st === 'OR' && between(lat, 44, 45.3) && lng > -119.3) return r('rocky', 'Blue Mountains');
      if (st === 'WA' && lat > 48 && lng > -118.6) return r('rocky', 'Selkirks');
      return r('basin', 'Columbia Plateau');
    default: break;
  }
  if ((st === 'MN' && lat > 46 && lng > -96) || (st === 'WI' && lat > 44.9) || (st === 'MI' && lat > 44)
    || (st === 'NY' && lat > 43.2 && between(lng, -75.6, -73.5)) || (st === 'ME' && lat > 45)) return r('northwoods', 'North woods');
  if (['ME', 'NH', 'VT', 'MA', 'CT', 'RI'].includes(st)) return r('newengland', 'New England');
  const app = r('appalachian', 'Appalachian ridges');
  const pied = r('piedmont', 'Piedmont');
  switch (st) {
    case 'NY': return lat < 42.3 && between(lng, -76.2, -74.3) ? app : r('newengland', 'Northeast woods');
    case 'MO': if (lat < 38.3 && between(lng, -94.6, -90.4)) return r('appalachian', 'Ozarks'); break;
    case 'AR': return lat > 35 || lng < -93 ? r('appalachian', 'Ozarks') : pied;
    case 'OK': if (lng > -95.6 && lat > 33.9) return r('appalachian', 'Ozarks'); break;
    case 'WV': return app;
    case 'PA': return lng > -77.4 && lat < 40.6 ? pied : app;
    case 'KY': return lng > -85 ? app : pied;
    case 'TN': return lng > -86 ? app : pied;
    case 'VA': return lng < -79 ? app : pied;
    case 'NC': return lng < -81.3 ? app : pied;
    case 'SC': return lat > 34.8 && lng < -82.3 ? app : pied;
    case 'GA': return lat > 34.3 ? app : pied;
    case 'AL': return lat > 33.8 && lng > -86.9 ? app : pied;
    case 'MD': return lng < -77.8 ? app : pied;
    case 'OH': if (lng > -83 && lat < 40.3) return app; break;
    default: break;
  }
  if (['NJ', 'DE', 'DC', 'MS', 'LA', 'FL'].includes(st)) return pied;
  if (['ND', 'SD', 'NE', 'KS', 'OK', 'IA', 'IL', 'IN', 'OH', 'MO', 'MN', 'WI', 'MI'].includes(st)) return r('prairie', 'Plains / Corn Belt');
  return null;
}

function ruleResult(c) {
  const st = String(c.state ?? '').toUpperCase();
  const lat = num(c.lat);
  const lng = num(c.lng);
  const terrain = String(c.terrain ?? '').toLowerCase();
  const mean = meanTemp(c);
  if (lat === null || lng === null) return climateRule(c, mean, false);
  const reach = terrain.includes('coastal') ? 70 : 30;
  const km = (d) => Math.round(d);

  if (st === 'FL' && lat < 29.4) return { id: 'florida', reason: 'South Florida' };
  const gulf = coastKm(lat, lng, GULF);
  if (gulf <= reach + 10 && lng < -81.5) return { id: 'gulf', reason: `Gulf shore (${km(gulf)} km)` };
  if (['LA', 'MS', 'AL', 'FL'].includes(st) && lat < 31.2) return { id: 'gulf', reason: 'Gulf lowlands' };
  if (st === 'TX' && lat < 30.6 && lng > -97.2) return { id: 'gulf', reason: 'Gulf lowlands' };

  const pacific = Math.min(coastKm(lat, lng, PACIFIC), coastKm(lat, lng, PUGET) + 15);
  if (pacific <= reach) return { id: lat >= 39 ? 'pnw' : 'chaparral', reason: `Pacific shore (${km(pacific)} km)` };
  const atlantic = coastKm(lat, lng, ATLANTIC);
  if (atlantic <= reach) return { id: 'atlantic', reason: `Atlantic shore (${km(atlantic)} km)` };

  const elev = num(c.elevation);
  if (lng < -104.5 && elev !== null && elev >= 2000) return { id: 'rocky', reason: `high country (${Math.round(elev)} m)` };
  if ((st === 'WA' || st === 'OR') && lng < -121.6) return { id: 'pnw', reason: 'west of the Cascade crest' };

  return stateRule(st, lat, lng, terrain) ?? climateRule(c, mean, true);
}

const TOWN_FROM = new Set(['prairie', 'piedmont', 'gulf', 'northwoods', 'newengland']);

export function matchBiome(county) {
  if (!county) return { id: DEFAULT_BIOME, reason: 'no county' };
  const st = String(county.state ?? '').toUpperCase();
  const lat = num(county.lat);
  const lng = num(county.lng);
  const density = num(county.pop_density);
  const settlement = String(county.settlement ?? '').toLowerCase();
  if (st === 'HI') return { id: 'hawaii', reason: 'Hawaii' };
  if (st === 'AK') {
    const tundra = (lat !== null && lat >= 66)
      || (String(county.terrain ?? '').toLowerCase().includes('tundra') && lng !== null && lng < -157);
    return tundra ? { id: 'tundra', reason: 'Arctic Alaska' } : { id: 'boreal', reason: 'Interior Alaska' };
  }
  if (density !== null && (density >= 1500 || (settlement === 'megacity' && density >= 800))) {
    return { id: 'urban', reason: `dense ${settlement || 'city'} (${Math.round(density)}/mi²)` };
  }
  const res = ruleResult(county);
  if (TOWN_FROM.has(res.id) && (settlement === 'urban' || (settlement === 'suburban' && density !== null && density >= 1000))) {
    return { id: 'smalltown', reason: `${settlement} edge of town in ${biomeOf(res.id).name}` };
  }
  return res;
}
