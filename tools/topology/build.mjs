#!/usr/bin/env node
// Builds the topologies that the guides embed, already projected onto the
// 975 x 610 map canvas, and a manifest of what each one holds.
//
//   node build.mjs OUT_DIR [EDITION...]
//
// writes OUT_DIR/<edition>.json for every edition with a source and
// OUT_DIR/manifest.json.

import { readFileSync, writeFileSync, mkdirSync, renameSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { projectUs, usRegionOfState } from './projection.mjs';
import { buildNational, EDITIONS, WORLD_MAP } from './national.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(join(here, 'package.json'));

// Quantization of the canvas coordinates: about a hundredth of a canvas unit.
const QUANTUM = 1e5;

function fail(message) {
  console.error(`topology: ${message}`);
  process.exit(1);
}

function readJson(path) {
  try {
    return JSON.parse(readFileSync(path, 'utf8'));
  } catch (e) {
    fail(`cannot read ${path}: ${e.message}`);
  }
}

// Absolute positions of every arc of a (quantized or not) topology.
function absoluteArcs(topology) {
  const t = topology.transform;
  return topology.arcs.map((arc) => {
    let x = 0;
    let y = 0;
    return arc.map(([dx, dy]) => {
      if (!t) return [dx, dy];
      x += dx;
      y += dy;
      return [x * t.scale[0] + t.translate[0], y * t.scale[1] + t.translate[1]];
    });
  });
}

function* arcRefs(geometry) {
  const walk = function* (value) {
    if (Array.isArray(value)) for (const v of value) yield* walk(v);
    else if (typeof value === 'number') yield value < 0 ? ~value : value;
  };
  yield* walk(geometry.arcs);
}

// Quantizes canvas points into a delta-encoded topology with a positive scale.
function quantize(arcs) {
  let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
  for (const arc of arcs) {
    for (const [x, y] of arc) {
      x0 = Math.min(x0, x); x1 = Math.max(x1, x);
      y0 = Math.min(y0, y); y1 = Math.max(y1, y);
    }
  }
  const kx = (x1 - x0) / (QUANTUM - 1);
  const ky = (y1 - y0) / (QUANTUM - 1);
  const encoded = arcs.map((arc) => {
    let px = 0;
    let py = 0;
    return arc.map(([x, y]) => {
      const qx = Math.round((x - x0) / kx);
      const qy = Math.round((y - y0) / ky);
      const step = [qx - px, qy - py];
      px = qx;
      py = qy;
      return step;
    });
  });
  return { bbox: [x0, y0, x1, y1], transform: { scale: [kx, ky], translate: [x0, y0] }, arcs: encoded };
}

function buildUs() {
  let path;
  try {
    path = require.resolve('us-atlas/counties-10m.json');
  } catch {
    fail('us-atlas is not installed here: run scripts/setup');
  }
  const source = readJson(path);
  const lonLat = absoluteArcs(source);

  // Each arc takes the projection of the state whose shapes use it, so a whole
  // state lands in one inset.
  const region = new Array(lonLat.length).fill(null);
  const assign = (geometry, stateId) => {
    const r = usRegionOfState(stateId);
    for (const i of arcRefs(geometry)) {
      if (region[i] !== null && region[i] !== r) fail(`arc ${i} is shared by two insets`);
      region[i] = r;
    }
  };
  for (const g of source.objects.states.geometries) assign(g, g.id);
  for (const g of source.objects.counties.geometries) assign(g, g.id.slice(0, 2));

  const projected = lonLat.map((arc, i) =>
    arc.map(([lon, lat]) => projectUs(lon, lat, region[i] ?? undefined)));
  const q = quantize(projected);

  const keep = (collection) => ({
    type: 'GeometryCollection',
    geometries: collection.geometries.map((g) => {
      const out = { type: g.type };
      if (g.id !== undefined) out.id = String(g.id);
      if (g.properties) out.properties = g.properties;
      out.arcs = g.arcs;
      return out;
    }),
  });
  return {
    type: 'Topology',
    bbox: q.bbox,
    transform: q.transform,
    objects: {
      counties: keep(source.objects.counties),
      states: keep(source.objects.states),
      nation: keep(source.objects.nation),
    },
    arcs: q.arcs,
  };
}

// What a document holds once decoded, counted the way the reader decodes it.
function describe(text) {
  const topology = JSON.parse(text);
  const arcs = absoluteArcs(topology);
  const ring = (refs) => {
    const points = [];
    if (!Array.isArray(refs)) return points;
    for (const r of refs) {
      const i = Number.isInteger(r) ? r : 0;
      const arc = i < 0 ? [...arcs[~i]].reverse() : arcs[i];
      points.push(...(points.length ? arc.slice(1) : arc));
    }
    return points;
  };
  const rings = (g) => {
    const polygons = g.type === 'Polygon' ? [g.arcs] : g.type === 'MultiPolygon' ? g.arcs : null;
    if (!Array.isArray(polygons)) return [];
    return polygons.filter(Array.isArray).flatMap((polygon) => polygon.map(ring));
  };
  const geometries = (name) => topology.objects[name]?.geometries ?? [];
  const areas = (name) => {
    const map = new Map();
    for (const g of geometries(name)) if (typeof g.id === 'string') map.set(g.id, rings(g));
    return map;
  };
  const nation = geometries('nation').flatMap(rings);
  const states = areas('states');
  const counties = areas('counties');
  const all = [nation, ...states.values(), ...counties.values()].flat();
  const extent = { x: [Infinity, -Infinity], y: [Infinity, -Infinity] };
  let points = 0;
  for (const r of all) {
    points += r.length;
    for (const [x, y] of r) {
      extent.x[0] = Math.min(extent.x[0], x); extent.x[1] = Math.max(extent.x[1], x);
      extent.y[0] = Math.min(extent.y[0], y); extent.y[1] = Math.max(extent.y[1], y);
    }
  }
  const count = (map) => [...map.values()].reduce((a, b) => a + b.length, 0);
  return {
    bytes: Buffer.byteLength(text),
    arcs: topology.arcs.length,
    geometries: { nation: geometries('nation').length, states: geometries('states').length, counties: geometries('counties').length },
    areas: { states: states.size, counties: counties.size },
    rings: { nation: nation.length, states: count(states), counties: count(counties) },
    points,
    extent,
  };
}

const outDir = process.argv[2];
if (!outDir) fail('usage: build.mjs OUT_DIR');
mkdirSync(outDir, { recursive: true });

const sources = {
  US: 'us-atlas 3.0.1 counties-10m.json (U.S. Census Bureau cartographic boundaries)',
};
const builders = { US: () => ({ document: buildUs(), dropped: [] }) };
for (const edition of Object.keys(EDITIONS)) {
  builders[edition] = () => buildNational(edition, QUANTUM);
  sources[edition] = `Natural Earth 1:10m admin-1 v4.1.0 as generalized in ${WORLD_MAP} (Debian qgis-common)`;
}
// Editions to build: all by default, or those named after the output folder.
const wanted = process.argv.length > 3 ? process.argv.slice(3) : Object.keys(builders);
const manifest = {};
for (const edition of wanted) {
  if (!builders[edition]) fail(`no source for edition ${edition}`);
  let built;
  try {
    built = builders[edition]();
  } catch (e) {
    fail(`${edition}: ${e.message}`);
  }
  const text = JSON.stringify(built.document);
  const target = join(outDir, `${edition.toLowerCase()}.json`);
  writeFileSync(`${target}.tmp`, text);
  renameSync(`${target}.tmp`, target);
  manifest[edition] = { source: sources[edition], ...describe(text) };
  if (built.dropped.length) manifest[edition].dropped = built.dropped;
}
const manifestPath = join(outDir, 'manifest.json');
writeFileSync(`${manifestPath}.tmp`, JSON.stringify(manifest, null, 2) + '\n');
renameSync(`${manifestPath}.tmp`, manifestPath);
