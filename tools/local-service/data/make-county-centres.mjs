#!/usr/bin/env node
// Writes county-centres.json: each county's rough centre (the middle of its
// bounding box), name and state, and each state's name, read from the US
// atlas the interface installs (app/ui/node_modules/us-atlas, lon/lat files).
// The service reads the written file, so it runs without the interface's
// packages. Run again after the atlas changes:
//
//   node tools/local-service/data/make-county-centres.mjs
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { STATE_FIPS } from '../../../app/ui/src/county/geo.js';

const UI = new URL('../../../app/ui/', import.meta.url);
const ATLAS = new URL('node_modules/us-atlas/', UI);
const OUT = fileURLToPath(new URL('./county-centres.json', import.meta.url));
const { feature } = createRequire(new URL('package.json', UI))('topojson-client');

// The states and DC: the territories' codes are 60 and up.
const stateOf = (fips) => (fips < '60' ? STATE_FIPS[fips] : undefined);

const round = (x) => Math.round(x * 1e4) / 1e4;

// The atlas's topology as {source, counties: [[fips, name, state, lat, lng]], states: {code: name}}.
export function countyCentres(atlasDir = ATLAS) {
  const topo = JSON.parse(readFileSync(new URL('counties-10m.json', atlasDir), 'utf8'));
  const { version } = JSON.parse(readFileSync(new URL('package.json', atlasDir), 'utf8'));
  const counties = [];
  for (const f of feature(topo, topo.objects.counties).features) {
    const state = stateOf(String(f.id).slice(0, 2));
    if (!state || !f.geometry) continue;
    const points = f.geometry.coordinates.flat(f.geometry.type === 'MultiPolygon' ? 2 : 1);
    let minX = Infinity; let minY = Infinity; let maxX = -Infinity; let maxY = -Infinity;
    for (const [x, y] of points) {
      if (x < minX) minX = x; if (x > maxX) maxX = x;
      if (y < minY) minY = y; if (y > maxY) maxY = y;
    }
    if (!Number.isFinite(minX)) continue;
    counties.push([f.id, f.properties.name, state, round((minY + maxY) / 2), round((minX + maxX) / 2)]);
  }
  counties.sort((a, b) => a[0].localeCompare(b[0]));
  const states = {};
  for (const g of topo.objects.states.geometries) {
    const code = stateOf(String(g.id));
    if (code) states[code] = g.properties.name;
  }
  const sortedStates = Object.fromEntries(Object.entries(states).sort(([a], [b]) => a.localeCompare(b)));
  return {
    source: `us-atlas ${version}, counties-10m.json (US Census Bureau cartographic boundaries), `
      + 'as installed under app/ui/node_modules; centre = middle of the county\'s bounding box',
    counties,
    states: sortedStates,
  };
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) {
  const data = countyCentres();
  writeFileSync(OUT, `{"source":${JSON.stringify(data.source)},\n"states":${JSON.stringify(data.states)},\n"counties":[\n${
    data.counties.map((c) => JSON.stringify(c)).join(',\n')}\n]}\n`);
  console.log(`wrote ${data.counties.length} counties to ${OUT}`);
}
