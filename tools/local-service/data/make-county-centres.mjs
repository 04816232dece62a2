#!/usr/bin/env node
// Writes county-centres.json: each county's rough centre (the middle of its
// bounding box), name and state, and each state's name, read from the US
// atlas the interface installs (app/ui/node_modules/us-atlas, lon/lat files).
// The service reads the written file, so it runs without the interface's
// packages. Run again after the atlas changes:
//
//   node tools/local-service/data/make-county-centres.mjs
import { readFileSync, writeFileSync } from 'node:fs';
import { fileURLToPath, pathToFileURL } from 'node:url';

const ATLAS = new URL('../../../app/ui/node_modules/us-atlas/', import.meta.url);
const OUT = fileURLToPath(new URL('./county-centres.json', import.meta.url));

export const STATE_FIPS = {
  '01': 'AL', '02': 'AK', '04': 'AZ', '05': 'AR', '06': 'CA', '08': 'CO', '09': 'CT', '10': 'DE',
  '11': 'DC', '12': 'FL', '13': 'GA', '15': 'HI', '16': 'ID', '17': 'IL', '18': 'IN', '19': 'IA',
  '20': 'KS', '21': 'KY', '22': 'LA', '23': 'ME', '24': 'MD', '25': 'MA', '26': 'MI', '27': 'MN',
  '28': 'MS', '29': 'MO', '30': 'MT', '31': 'NE', '32': 'NV', '33': 'NH', '34': 'NJ', '35': 'NM',
  '36': 'NY', '37': 'NC', '38': 'ND', '39': 'OH', '40': 'OK', '41': 'OR', '42': 'PA', '44': 'RI',
  '45': 'SC', '46': 'SD', '47': 'TN', '48': 'TX', '49': 'UT', '50': 'VT', '51': 'VA', '53': 'WA',
  '54': 'WV', '55': 'WI', '56': 'WY',
};

const round = (x) => Math.round(x * 1e4) / 1e4;

// The atlas's topology as {version, counties: [[fips, name, state, lat, lng]], states: {code: name}}.
export function countyCentres(atlasDir = ATLAS) {
  const topo = JSON.parse(readFileSync(new URL('counties-10m.json', atlasDir), 'utf8'));
  const { version } = JSON.parse(readFileSync(new URL('package.json', atlasDir), 'utf8'));
  const [sx, sy] = topo.transform.scale;
  const [tx, ty] = topo.transform.translate;
  const arcs = topo.arcs.map((arc) => {
    let x = 0;
    let y = 0;
    return arc.map(([dx, dy]) => { x += dx; y += dy; return [x * sx + tx, y * sy + ty]; });
  });
  const counties = [];
  for (const g of topo.objects.counties.geometries) {
    const state = STATE_FIPS[String(g.id).slice(0, 2)];
    if (!state) continue;
    let minX = Infinity; let minY = Infinity; let maxX = -Infinity; let maxY = -Infinity;
    const rings = g.type === 'Polygon' ? g.arcs : g.type === 'MultiPolygon' ? g.arcs.flat() : [];
    for (const ring of rings) {
      for (const i of ring) {
        for (const [x, y] of arcs[i < 0 ? ~i : i]) {
          if (x < minX) minX = x; if (x > maxX) maxX = x;
          if (y < minY) minY = y; if (y > maxY) maxY = y;
        }
      }
    }
    if (!Number.isFinite(minX)) continue;
    counties.push([g.id, g.properties.name, state, round((minY + maxY) / 2), round((minX + maxX) / 2)]);
  }
  counties.sort((a, b) => a[0].localeCompare(b[0]));
  const states = {};
  for (const g of topo.objects.states.geometries) {
    const code = STATE_FIPS[String(g.id)];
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
