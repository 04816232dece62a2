// County geography in the fixed 975 x 610 map frame: shapes, borders, the grid
// hit test, and the two small maps used everywhere (mini outline, state locator).
import { geoPath } from 'd3-geo';
import { feature, mesh } from 'topojson-client';
import { scoreColor } from './scale.js';
import { h } from '../kit/dom.js';
import { bus, navigate } from '../kit/bus.js';
import { store } from '../kit/store.js';

export const MAP_W = 975;
export const MAP_H = 610;

export const STATE_FIPS = Object.freeze({
  '01': 'AL', '02': 'AK', '04': 'AZ', '05': 'AR', '06': 'CA', '08': 'CO', '09': 'CT', '10': 'DE',
  '11': 'DC', '12': 'FL', '13': 'GA', '15': 'HI', '16': 'ID', '17': 'IL', '18': 'IN', '19': 'IA',
  '20': 'KS', '21': 'KY', '22': 'LA', '23': 'ME', '24': 'MD', '25': 'MA', '26': 'MI', '27': 'MN',
  '28': 'MS', '29': 'MO', '30': 'MT', '31': 'NE', '32': 'NV', '33': 'NH', '34': 'NJ', '35': 'NM',
  '36': 'NY', '37': 'NC', '38': 'ND', '39': 'OH', '40': 'OK', '41': 'OR', '42': 'PA', '44': 'RI',
  '45': 'SC', '46': 'SD', '47': 'TN', '48': 'TX', '49': 'UT', '50': 'VT', '51': 'VA', '53': 'WA',
  '54': 'WV', '55': 'WI', '56': 'WY', '60': 'AS', '66': 'GU', '69': 'MP', '72': 'PR', '78': 'VI',
});
export const ABBR_TO_FIPS = Object.freeze(Object.fromEntries(Object.entries(STATE_FIPS).map(([f, a]) => [a, f])));

// Atlas shapes whose pack county has another code: Connecticut's former counties
// (now planning regions, covering them only roughly) and Alaska's Valdez-Cordova.
export const FIPS_ALIAS = Object.freeze({
  '09001': '09190', '09003': '09110', '09005': '09160', '09007': '09130',
  '09009': '09170', '09011': '09180', '09013': '09110', '09015': '09150',
  '02261': '02066',
});
export const APPROX_ALIAS = new Set(Object.keys(FIPS_ALIAS));

const own = (obj, key) => Object.prototype.hasOwnProperty.call(obj, key);

// ---- shapes ----

function ringsOf(geometry) {
  if (!geometry) return [];
  if (geometry.type === 'Polygon') return geometry.coordinates;
  if (geometry.type === 'MultiPolygon') return geometry.coordinates.flat();
  return [];
}

// Non-zero winding over every ring of a shape, as a canvas path fill would count it.
export function windingContains(rings, x, y) {
  let wn = 0;
  for (const ring of rings) {
    for (let i = 0, n = ring.length; i < n; i++) {
      const [x1, y1] = ring[i];
      const [x2, y2] = ring[(i + 1) % n];
      const cross = (x2 - x1) * (y - y1) - (x - x1) * (y2 - y1);
      if (y1 <= y) {
        if (y2 > y && cross > 0) wn++;
      } else if (y2 <= y && cross < 0) {
        wn--;
      }
    }
  }
  return wn !== 0;
}

const makePath2D = (d) => (typeof Path2D === 'function' && d ? new Path2D(d) : null);

const CELL = 16;
const COLS = Math.ceil(MAP_W / CELL) + 1;
const ROWS = Math.ceil(MAP_H / CELL) + 1;

export function gridHitTest(shapes) {
  const cells = Array.from({ length: COLS * ROWS }, () => []);
  const col = (x) => Math.min(COLS - 1, Math.max(0, Math.floor(x / CELL)));
  const row = (y) => Math.min(ROWS - 1, Math.max(0, Math.floor(y / CELL)));
  for (const shape of shapes) {
    const [x0, y0, x1, y1] = shape.bbox;
    if (!(x1 >= 0 && y1 >= 0 && x0 <= MAP_W && y0 <= MAP_H)) continue;
    for (let r = row(y0); r <= row(y1); r++) {
      for (let c = col(x0); c <= col(x1); c++) cells[r * COLS + c].push(shape);
    }
  }
  return (x, y) => {
    if (!(x >= 0 && x <= MAP_W && y >= 0 && y <= MAP_H)) return null;
    let best = null;
    for (const shape of cells[row(y) * COLS + col(x)]) {
      const [x0, y0, x1, y1] = shape.bbox;
      if (x < x0 || x > x1 || y < y0 || y > y1) continue;
      if (best && shape.area >= best.area) continue;
      if (windingContains(shape.rings, x, y)) best = shape;
    }
    return best;
  };
}

// A value built on its first use and kept.
const lazy = (build) => {
  let value = null;
  return () => (value === null ? (value = build()) : value);
};

export function buildGeo(topology, options) {
  const { countyId, stateOfCounty, stateAbbr, alias, countyName } = options;
  const path = geoPath();
  const counties = [];
  const svgPaths = new Map();
  const byFips = new Map();
  const regionOf = new Map();

  for (const f of feature(topology, topology.objects.counties).features) {
    const d = path(f);
    if (!d) continue;
    const id = countyId(String(f.id));
    const fips = alias && own(alias, id) ? alias[id] : id;
    const stateFips = stateOfCounty(id);
    const named = countyName ? countyName(id) : null;
    const [[x0, y0], [x1, y1]] = path.bounds(f);
    const shape = {
      id, fips,
      name: named || (f.properties && f.properties.name) || id,
      stateFips,
      state: stateAbbr(stateFips),
      path: makePath2D(d),
      bbox: [x0, y0, x1, y1],
      centroid: path.centroid(f),
      area: path.area(f),
      rings: ringsOf(f.geometry),
    };
    counties.push(shape);
    svgPaths.set(id, d);
    if (!byFips.has(fips)) byFips.set(fips, []);
    byFips.get(fips).push(shape);
  }

  const states = [];
  const statePaths = new Map();
  for (const f of feature(topology, topology.objects.states).features) {
    const d = path(f);
    if (!d) continue;
    let code = String(f.id);
    if (alias) code = code.padStart(2, '0');
    const abbr = stateAbbr(code);
    const [[x0, y0], [x1, y1]] = path.bounds(f);
    states.push({
      fips: code, abbr,
      name: (f.properties && f.properties.name) || abbr,
      path: makePath2D(d),
      bbox: [x0, y0, x1, y1],
    });
    statePaths.set(abbr, d);
  }

  const regionOfGeom = (g) => {
    const key = String(g.id);
    if (!regionOf.has(key)) regionOf.set(key, stateOfCounty(countyId(key)));
    return regionOf.get(key);
  };
  const countyObject = topology.objects.counties;
  const svg = (geojson) => path(geojson) || '';
  // The border meshes are only needed once a map draws them; build them on first use.
  const stateMesh = lazy(() => svg(mesh(topology, topology.objects.states, (a, b) => a !== b)));
  const countyMesh = lazy(() => svg(mesh(topology, countyObject,
    (a, b) => a !== b && regionOfGeom(a) === regionOfGeom(b))));
  const nation = lazy(() => (topology.objects.nation ? svg(mesh(topology, topology.objects.nation)) : ''));

  // Each region's inner borders come from a collection of its own counties only.
  const byRegion = lazy(() => {
    const groups = new Map();
    for (const g of countyObject.geometries) {
      const region = regionOfGeom(g);
      if (!groups.has(region)) groups.set(region, []);
      groups.get(region).push(g);
    }
    return groups;
  });
  const perState = new Map();
  const stateCountyMesh = (region) => {
    const key = String(region);
    if (!perState.has(key)) {
      const geometries = byRegion().get(key) || [];
      perState.set(key, geometries.length
        ? svg(mesh(topology, { type: 'GeometryCollection', geometries }, (a, b) => a !== b))
        : '');
    }
    return perState.get(key);
  };

  const geo = {
    counties, states, svgPaths, statePaths, byFips, stateCountyMesh, hitTest: gridHitTest(counties),
  };
  for (const [key, get] of Object.entries({ stateMesh, countyMesh, nation })) {
    Object.defineProperty(geo, key, { get, enumerable: true });
  }
  return geo;
}

// The main shapes with a second set drawn on the same canvas (the territories'
// insets): one list of counties and states, one hit test, joined borders.
export function joinGeo(main, extra) {
  if (!extra || !extra.counties.length) return main;
  const counties = [...main.counties, ...extra.counties];
  const states = [...main.states, ...extra.states];
  const svgPaths = new Map([...main.svgPaths, ...extra.svgPaths]);
  const statePaths = new Map([...main.statePaths, ...extra.statePaths]);
  const byFips = new Map(main.byFips);
  for (const [fips, shapes] of extra.byFips) byFips.set(fips, [...(byFips.get(fips) ?? []), ...shapes]);
  const extraRegions = new Set(extra.counties.map((c) => c.stateFips));
  const geo = {
    counties, states, svgPaths, statePaths, byFips, hitTest: gridHitTest(counties),
    stateCountyMesh: (region) => (extraRegions.has(String(region)) ? extra : main).stateCountyMesh(region),
  };
  const both = (key) => lazy(() => [main[key], extra[key]].filter(Boolean).join(''));
  for (const key of ['stateMesh', 'countyMesh', 'nation']) {
    Object.defineProperty(geo, key, { get: both(key), enumerable: true });
  }
  return geo;
}

export const US_OPTIONS = Object.freeze({
  countyId: (id) => String(id).padStart(5, '0'),
  stateOfCounty: (code) => code.slice(0, 2),
  stateAbbr: (code) => (own(STATE_FIPS, code) ? STATE_FIPS[code] : code),
  alias: FIPS_ALIAS,
});

// ---- loading ----

let usGeo = null;
let usPromise = null;

async function importAtlas() {
  const mod = await import('us-atlas/counties-albers-10m.json', { with: { type: 'json' } });
  return mod.default || mod;
}

// The territories' counties in their insets, built with the interface's
// static map data; without that file the map simply leaves them out.
async function importTerritories() {
  try {
    const res = await fetch(countryGeoUrl('us-territories'));
    return res.ok ? await res.json() : null;
  } catch {
    return null;
  }
}

// The United States shapes, loaded once; a failed load is not retried.
export function loadGeo() {
  if (!usPromise) {
    usPromise = Promise.all([importAtlas(), importTerritories()]).then(([topology, territories]) => {
      let extra = null;
      try { extra = territories ? buildGeo(territories, US_OPTIONS) : null; } catch { extra = null; }
      usGeo = joinGeo(buildGeo(topology, US_OPTIONS), extra);
      return usGeo;
    });
    usPromise.catch((err) => console.error('county map unavailable:', err));
  }
  return usPromise;
}

export const currentGeo = () => usGeo;

// Settles when loading ended: the Geo, or null after a failure.
export const geoReady = () => loadGeo().catch(() => null);

export const COUNTRY_GEO_CODES = Object.freeze(['ca', 'au', 'uk', 'nz', 'ie', 'mx', 'jp', 'pt', 'it', 'fr', 'za']);
// Country topologies are static files of the interface, fetched when that country is shown.
export const countryGeoUrl = (code) => `/geo/${code}.json`;

const countryCache = new Map();

export const hasCountryGeo = (code) => COUNTRY_GEO_CODES.includes(code);

export function loadCountryGeo(code, areas, regions) {
  if (!hasCountryGeo(code)) return Promise.reject(new Error(`no map for ${code}`));
  if (!countryCache.has(code)) {
    const regionByAbbr = new Map([...regions].map(([regionCode, abbr]) => [abbr, regionCode]));
    const promise = (async () => {
      let res;
      try {
        res = await fetch(countryGeoUrl(code));
      } catch (err) {
        throw new Error(`no map for ${code}: ${err.message || err}`);
      }
      if (!res.ok) throw new Error(`no map for ${code}: HTTP ${res.status}`);
      const topology = await res.json();
      return buildGeo(topology, {
        countyId: (id) => String(id),
        stateOfCounty: (area) => {
          const a = areas.get(area);
          return (a && regionByAbbr.get(a.state)) || '';
        },
        stateAbbr: (region) => (regions.has(region) ? regions.get(region) : region),
        countyName: (area) => (areas.has(area) ? areas.get(area).name : null),
      });
    })();
    countryCache.set(code, promise);
    promise.catch(() => countryCache.delete(code));
  }
  return countryCache.get(code);
}

// ---- outlines and locators ----

const round1 = (v) => {
  const r = Math.round(v * 10) / 10;
  return Object.is(r, -0) ? 0 : r;
};

// Moves every M/L point of an SVG path to ((x - x0) k + ox, (y - y0) k + oy),
// rounded to one decimal, dropping L points that round onto the point before.
export function rebasePath(d, x0, y0, k, ox, oy) {
  let out = '';
  let prev = null;
  const re = /([MLZmlz])([^MLZmlz]*)/g;
  let m;
  while ((m = re.exec(d))) {
    const cmd = m[1].toUpperCase();
    if (cmd === 'Z') {
      out += 'Z';
      prev = null;
      continue;
    }
    const nums = m[2].split(/[\s,]+/).filter(Boolean).map(Number);
    for (let i = 0; i + 1 < nums.length; i += 2) {
      const c = i === 0 ? cmd : 'L';
      const x = round1((nums[i] - x0) * k + ox);
      const y = round1((nums[i + 1] - y0) * k + oy);
      if (c === 'L' && prev && prev[0] === x && prev[1] === y) continue;
      out += `${c}${x},${y}`;
      prev = [x, y];
    }
  }
  return out;
}

const unionBox = (shapes) => shapes.reduce((b, s) => [
  Math.min(b[0], s.bbox[0]), Math.min(b[1], s.bbox[1]), Math.max(b[2], s.bbox[2]), Math.max(b[3], s.bbox[3]),
], [Infinity, Infinity, -Infinity, -Infinity]);

const MINI = 100;
const MINI_PAD = 7;
const outlineCache = new Map();

function miniOutlinePath(fips) {
  const geo = currentGeo();
  if (!geo) return null;
  const key = String(fips);
  if (outlineCache.has(key)) return outlineCache.get(key);
  const shapes = geo.byFips.get(key) || [];
  let outline = null;
  if (shapes.length) {
    const [x0, y0, x1, y1] = unionBox(shapes);
    const w = Math.max(1e-6, x1 - x0);
    const h = Math.max(1e-6, y1 - y0);
    const k = (MINI - 2 * MINI_PAD) / Math.max(w, h);
    const ox = (MINI - w * k) / 2;
    const oy = (MINI - h * k) / 2;
    outline = shapes.map((s) => rebasePath(geo.svgPaths.get(s.id), x0, y0, k, ox, oy)).join('');
  }
  outlineCache.set(key, outline);
  return outline;
}

export function miniOutline(fips, size = 36, options = {}) {
  const outline = miniOutlinePath(fips);
  const title = options.title ? `<title>${String(options.title).replace(/[<&]/g, '')}</title>` : '';
  const dims = `width="${size}" height="${size}" viewBox="0 0 ${MINI} ${MINI}" aria-hidden="true"`;
  if (!outline) {
    return `<svg class="mini-outline mini-empty" ${dims}>${title}` +
      '<rect x="14" y="14" width="72" height="72" rx="14"/></svg>';
  }
  const scored = typeof options.score === 'number' && Number.isFinite(options.score);
  const cls = scored ? 'mini-outline scored' : 'mini-outline';
  const style = scored ? ` style="--mo-fill:${scoreColor(options.score)}"` : '';
  return `<svg class="${cls}" ${dims}${style}>${title}<path d="${outline}"/></svg>`;
}

export function normalizeStateCode(state) {
  const text = String(state ?? '').trim();
  if (/^\d+$/.test(text)) return text.padStart(2, '0');
  const upper = text.toUpperCase();
  return own(ABBR_TO_FIPS, upper) ? ABBR_TO_FIPS[upper] : text;
}

const fmt2 = (v) => String(Math.round(v * 100) / 100);
const stateFrames = new Map();
const locatorCounties = new Map();

function stateFrame(geo, code) {
  if (stateFrames.has(code)) return stateFrames.get(code);
  const st = geo.states.find((s) => s.fips === code);
  let frame = null;
  if (st) {
    const [x0, y0, x1, y1] = st.bbox;
    const d = 0.06 * Math.max(x1 - x0, y1 - y0);
    const origin = [x0 - d, y0 - d];
    frame = {
      state: st,
      origin,
      vbW: x1 - x0 + 2 * d,
      vbH: y1 - y0 + 2 * d,
      outline: rebasePath(geo.statePaths.get(st.abbr) || '', origin[0], origin[1], 1, 0, 0),
      mesh: rebasePath(geo.stateCountyMesh(code), origin[0], origin[1], 1, 0, 0),
    };
  }
  stateFrames.set(code, frame);
  return frame;
}

function locatorCounty(geo, frame, code, fips) {
  const key = `${code}|${fips}`;
  if (locatorCounties.has(key)) return locatorCounties.get(key);
  const shapes = (geo.byFips.get(String(fips)) || []).filter((s) => s.stateFips === code);
  let county = null;
  if (shapes.length) {
    const [ox, oy] = frame.origin;
    const total = shapes.reduce((a, s) => a + s.area, 0);
    const weight = (s) => (total > 0 ? s.area / total : 1 / shapes.length);
    county = {
      outline: shapes.map((s) => rebasePath(geo.svgPaths.get(s.id), ox, oy, 1, 0, 0)).join(''),
      cx: shapes.reduce((a, s) => a + s.centroid[0] * weight(s), 0) - ox,
      cy: shapes.reduce((a, s) => a + s.centroid[1] * weight(s), 0) - oy,
    };
  }
  locatorCounties.set(key, county);
  return county;
}

export function stateLocator(state, fips, options = {}) {
  const { width = 160, maxAspect = 1.1, pulse } = options;
  const geo = currentGeo();
  if (!geo) return '';
  const code = normalizeStateCode(state);
  const frame = stateFrame(geo, code);
  if (!frame) return '';
  const height = Math.round(Math.min(width * maxAspect, (width * frame.vbH) / frame.vbW));
  const p = Math.max(frame.vbW / width, frame.vbH / height);
  const county = fips === null || fips === undefined ? null : locatorCounty(geo, frame, code, fips);
  let marks = '';
  if (county) {
    const r = 3.6 * p;
    const at = `cx="${fmt2(county.cx)}" cy="${fmt2(county.cy)}"`;
    marks = `<path class="loc-county" d="${county.outline}"/>` +
      `<path class="loc-edge" d="${frame.outline}"/>` +
      `<circle class="loc-halo${pulse === false ? ' still' : ''}" ${at} r="${fmt2(r * 2.4)}"/>` +
      `<circle class="loc-dot" ${at} r="${fmt2(r)}"/>`;
  } else {
    marks = `<path class="loc-edge" d="${frame.outline}"/>`;
  }
  return `<svg class="locator" width="${width}" height="${height}" ` +
    `viewBox="0 0 ${fmt2(frame.vbW)} ${fmt2(frame.vbH)}" role="img" aria-label="Location in ${frame.state.abbr}">` +
    `<path class="loc-state" d="${frame.outline}"/><path class="loc-mesh" d="${frame.mesh}"/>${marks}</svg>`;
}

export function miniOutlineElement(fips, size = 36, options = {}) {
  return h('span', { class: 'mini-wrap', html: miniOutline(fips, size, options) });
}

export function locatorButton(state, fips, options = {}) {
  const width = options.width ?? 160;
  const svg = stateLocator(state, fips, options);
  const btn = h('button', {
    class: 'locator-btn', type: 'button', title: options.label || 'Show on the Ondrel Map',
    onClick: (e) => {
      e.stopPropagation();
      showOnMap(fips);
    },
  }, svg ? h('span', { html: svg }).firstChild : h('span', { class: 'locator-empty', style: `width:${width}px` }));
  return btn;
}

const MAP_RECORD = 'quorvel.map';
// Time for the map view to mount before it is asked to focus.
const MAP_MOUNT_MS = 320;

export function showOnMap(fips) {
  const hash = String(globalThis.location?.hash ?? '');
  let showing = hash.split('?')[0] === '#/map';
  const record = store.get(MAP_RECORD, null);
  if (record && typeof record === 'object' && record.country && record.country !== 'us') {
    store.set(MAP_RECORD, { ...record, country: 'us', state: '' });
    if (showing) bus.emit('route:refresh');
    showing = false;
  }
  if (!hash.startsWith('#/map')) navigate('/map');
  if (showing) bus.emit('map:focus-county', fips);
  else setTimeout(() => bus.emit('map:focus-county', fips), MAP_MOUNT_MS);
}
