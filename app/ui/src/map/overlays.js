// Satellite, road and park overlays of the United States map, their stored
// switches and the panel that sets them.
import { geoAlbersUsa, geoArea, geoPath } from 'd3-geo';
import { feature } from 'topojson-client';
import { h } from '../kit/dom.js';
import { iconElement } from '../kit/icons.js';
import { store } from '../kit/store.js';
import { MAP_H, MAP_W } from '../county/geo.js';

export const LAYERS_KEY = 'quorvel.map.layers';
const DEFAULTS = Object.freeze({ satellite: false, roads: false, np: false, nf: false, sp: false });
export const PARK_CLASSES = Object.freeze({ np: 'National Park Service', nf: 'National forest / grassland', sp: 'State park' });
// The satellite pictures cover this rectangle of the map frame.
export const SATELLITE_EXTENT = Object.freeze([-64, 0, 976, 610]);

export function readOverlayRecord() {
  const stored = store.get(LAYERS_KEY, null);
  const rec = { ...DEFAULTS };
  if (stored && typeof stored === 'object') {
    for (const key of Object.keys(DEFAULTS)) if (typeof stored[key] === 'boolean') rec[key] = stored[key];
  }
  return rec;
}

export function overlayCredits(rec) {
  const credits = [];
  if (rec.satellite) credits.push('Imagery: NASA Blue Marble');
  if (rec.roads) credits.push('Roads: US Census TIGER/Line');
  if (rec.np || rec.nf || rec.sp) credits.push('Parks: USGS PAD-US 4.1');
  return credits;
}

const projection = () => geoAlbersUsa().scale(1300).translate([MAP_W / 2, MAP_H / 2]);

// ---- loaders: each loads once; a failure is forgotten so the next switch-on retries ----

const satellite = new Map();

export function loadSatellite(resolution) {
  const res = resolution === 4 ? 4 : 2;
  if (!satellite.has(res)) {
    const p = (async () => {
      const image = new Image();
      image.decoding = 'async';
      image.src = `/layers/satellite@${res}x.jpg`;
      try {
        await image.decode();
      } catch {
        throw new Error(`satellite@${res}x.jpg failed to load`);
      }
      return { image, res, extent: SATELLITE_EXTENT };
    })();
    satellite.set(res, p);
    p.catch(() => { if (satellite.get(res) === p) satellite.delete(res); });
  }
  return satellite.get(res);
}

function once(load) {
  let promise = null;
  return () => {
    if (!promise) {
      const p = load();
      promise = p;
      p.catch(() => { if (promise === p) promise = null; });
    }
    return promise;
  };
}

async function fetchTopology(url, what) {
  const res = await fetch(url);
  if (!res.ok) throw new Error(`${what}: HTTP ${res.status}`);
  return res.json();
}

export function roadPaths(topology) {
  const object = topology?.objects?.roads;
  if (!object) throw new Error('roads: no roads object');
  const path = geoPath(projection());
  const parts = { interstate: '', us: '', minor: '' };
  for (const f of feature(topology, object).features) {
    const k = f.properties?.k;
    const key = k === 'I' ? 'interstate' : k === 'U' ? 'us' : 'minor';
    parts[key] += path(f) || '';
  }
  const make = (d) => (d && typeof Path2D === 'function' ? new Path2D(d) : null);
  return { interstate: make(parts.interstate), us: make(parts.us), minor: make(parts.minor), svg: parts };
}

export const loadRoads = once(async () => roadPaths(await fetchTopology('/layers/roads.topo.json', 'roads')));

const PARK_ORDER = ['np', 'sp', 'nf'];
const CELL = 16;
const GRID_X0 = -80;
const COLS = Math.ceil((MAP_W - GRID_X0) / CELL) + 1;
const ROWS = Math.ceil(MAP_H / CELL) + 1;

// Rings enclosing more than half the sphere are reversed, so every polygon
// winds the way the projection expects.
function rewound(geometry) {
  const fix = (polygon) => polygon.map((ring) => (geoArea({ type: 'Polygon', coordinates: [ring] }) > 2 * Math.PI ? [...ring].reverse() : ring));
  if (geometry.type === 'Polygon') return { ...geometry, coordinates: fix(geometry.coordinates) };
  if (geometry.type === 'MultiPolygon') return { ...geometry, coordinates: geometry.coordinates.map(fix) };
  return geometry;
}

export function parkSet(topology, contains) {
  const object = topology?.objects?.parks;
  if (!object) throw new Error('parks: no parks object');
  const path = geoPath(projection());
  const combined = { np: '', nf: '', sp: '' };
  const list = [];
  for (const f of feature(topology, object).features) {
    const p = f.properties;
    if (!f.geometry || !p || !Object.hasOwn(combined, p.c)) continue;
    const g = { ...f, geometry: rewound(f.geometry) };
    const d = path(g);
    if (!d) continue;
    const [[x0, y0], [x1, y1]] = path.bounds(g);
    combined[p.c] += d;
    list.push({ c: p.c, name: p.n || null, state: p.s || null, d, bbox: [x0, y0, x1, y1], path: null });
  }
  list.sort((a, b) => PARK_ORDER.indexOf(a.c) - PARK_ORDER.indexOf(b.c));
  const cells = Array.from({ length: COLS * ROWS }, () => []);
  const col = (x) => Math.min(COLS - 1, Math.max(0, Math.floor((x - GRID_X0) / CELL)));
  const row = (y) => Math.min(ROWS - 1, Math.max(0, Math.floor(y / CELL)));
  for (const park of list) {
    const [x0, y0, x1, y1] = park.bbox;
    for (let r = row(y0); r <= row(y1); r++) for (let c = col(x0); c <= col(x1); c++) cells[r * COLS + c].push(park);
  }
  const make = (d) => (d && typeof Path2D === 'function' ? new Path2D(d) : null);
  const hitTest = (x, y, filter) => {
    if (!(x >= GRID_X0 && x <= MAP_W && y >= 0 && y <= MAP_H)) return null;
    for (const park of cells[row(y) * COLS + col(x)]) {
      if (filter && !filter[park.c]) continue;
      const [x0, y0, x1, y1] = park.bbox;
      if (x < x0 || x > x1 || y < y0 || y > y1) continue;
      if (contains(park, x, y)) return park;
    }
    return null;
  };
  return { np: make(combined.np), nf: make(combined.nf), sp: make(combined.sp), list, hitTest };
}

let probe = null;
function pathContains(park, x, y) {
  probe ??= document.createElement('canvas').getContext('2d');
  park.path ??= new Path2D(park.d);
  return probe.isPointInPath(park.path, x, y, 'nonzero');
}

export const loadParks = once(async () => parkSet(await fetchTopology('/layers/parks.topo.json', 'parks'), pathContains));

// ---- the panel ----

// The overlays of one United States map: `onCredits` gets the credit texts
// whenever they change. Answers the panel element, the park under a frame
// point, the zoom hook and the clean-up.
export function mapOverlays(canvas, { onCredits }) {
  let rec = readOverlayRecord();
  let satShown = 0;
  let parks = null;
  let roadsShown = false;
  let destroyed = false;
  // Only overlays that are drawn are credited: a switch whose data could not
  // be loaded names no source.
  const credit = () => onCredits(overlayCredits({
    satellite: rec.satellite && satShown > 0, roads: rec.roads && roadsShown,
    np: rec.np && !!parks, nf: rec.nf && !!parks, sp: rec.sp && !!parks,
  }));
  const rows = {};
  const status = (keys, state, text) => {
    for (const key of keys) {
      const row = rows[key];
      if (!row) continue;
      row.el.classList.toggle('busy', state === 'busy');
      row.el.classList.toggle('error', state === 'error');
      row.status.textContent = text || '';
    }
  };

  const wantedRes = () => (canvas.unitPx() > 2.4 ? 4 : 2);
  function applySatellite() {
    if (!rec.satellite) {
      satShown = 0;
      canvas.setLayers({ satellite: null });
      status(['satellite'], null);
      return;
    }
    const res = wantedRes();
    if (satShown >= res) return;
    status(['satellite'], 'busy', 'Loading…');
    loadSatellite(res).then((sat) => {
      if (destroyed || !rec.satellite) return;
      status(['satellite'], null);
      if (sat.res > satShown) {
        satShown = sat.res;
        canvas.setLayers({ satellite: sat });
        credit();
      }
    }, () => { if (!destroyed && rec.satellite) status(['satellite'], 'error', 'Unavailable'); });
  }
  function applyRoads() {
    if (!rec.roads) {
      roadsShown = false;
      canvas.setLayers({ roads: null });
      status(['roads'], null);
      return;
    }
    status(['roads'], 'busy', 'Loading…');
    loadRoads().then((roads) => {
      if (destroyed || !rec.roads) return;
      status(['roads'], null);
      roadsShown = true;
      canvas.setLayers({ roads });
      credit();
    }, () => { if (!destroyed && rec.roads) status(['roads'], 'error', 'Unavailable'); });
  }
  function applyParks() {
    const on = ['np', 'nf', 'sp'].filter((k) => rec[k]);
    const off = ['np', 'nf', 'sp'].filter((k) => !rec[k]);
    status(off, null);
    if (!on.length) {
      parks = null;
      canvas.setLayers({ parks: null });
      return;
    }
    status(on, 'busy', 'Loading…');
    loadParks().then((set) => {
      if (destroyed) return;
      const still = ['np', 'nf', 'sp'].filter((k) => rec[k]);
      if (!still.length) return;
      status(still, null);
      parks = set;
      canvas.setLayers({ parks: set, parkOn: { np: rec.np, nf: rec.nf, sp: rec.sp } });
      credit();
    }, () => {
      if (destroyed) return;
      status(['np', 'nf', 'sp'].filter((k) => rec[k]), 'error', 'Unavailable');
    });
  }
  function apply() {
    applySatellite();
    applyRoads();
    applyParks();
    credit();
  }

  const toggle = (key, label, swatch) => {
    const input = h('input', { type: 'checkbox', checked: rec[key] || null, dataset: { layer: key } });
    const stat = h('span', { class: 'ml-status' });
    const el = h('label', { class: 'ml-row', dataset: { layer: key } }, input,
      swatch ? h('span', { class: 'sw', style: { background: `var(--park-${key})`, borderColor: `var(--park-${key}-line)` } }) : null,
      h('span', { class: 'ml-label' }, label), stat);
    input.addEventListener('change', () => {
      rec = { ...rec, [key]: input.checked };
      store.set(LAYERS_KEY, rec);
      apply();
    });
    rows[key] = { el, status: stat };
    return el;
  };

  const panel = h('div', { class: 'map-layers-panel', hidden: true },
    h('div', { class: 'ml-section' }, h('div', { class: 'ml-title' }, 'Layers'),
      toggle('satellite', 'Satellite'), toggle('roads', 'Roads & Interstates')),
    h('div', { class: 'ml-section' }, h('div', { class: 'ml-title' }, 'Parks & public land'),
      toggle('np', 'National parks', true), toggle('nf', 'National forests', true), toggle('sp', 'State parks', true)),
    h('p', { class: 'ml-credit' }, 'Imagery: NASA Blue Marble · Roads: US Census TIGER/Line · Parks: USGS PAD-US. All public domain.'));
  const button = h('button', { class: 'map-layers-btn', type: 'button', 'aria-expanded': 'false', onClick: () => {
    panel.hidden = !panel.hidden;
    button.setAttribute('aria-expanded', String(!panel.hidden));
  } }, iconElement('layers', 14), 'Map layers');
  const el = h('div', { class: 'map-layers' }, button, panel);
  const outside = (e) => {
    if (!panel.hidden && !el.contains(e.target)) {
      panel.hidden = true;
      button.setAttribute('aria-expanded', 'false');
    }
  };
  document.addEventListener('pointerdown', outside);

  return {
    el,
    apply,
    // Every zoom re-checks the picture's resolution.
    zoomed: () => { if (rec.satellite) applySatellite(); },
    parkAt: (x, y) => (parks ? parks.hitTest(x, y, { np: rec.np, nf: rec.nf, sp: rec.sp }) : null),
    destroy: () => {
      destroyed = true;
      document.removeEventListener('pointerdown', outside);
    },
  };
}
