// The topologies of the editions other than the United States, from the
// Natural Earth 1:10m admin-1 boundaries that Debian's qgis-common package
// ships (world_map.gpkg, layer states_provinces). Natural Earth has no level
// finer than admin-1, so most editions carry states only; their counties
// object is left empty rather than invented.

import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import { projectNational, FRAMES } from './projection.mjs';

const require = createRequire(import.meta.url);
const { topology } = require('topojson-server');
const { mergeArcs } = require('topojson-client');

export const WORLD_MAP = process.env.QV_WORLD_MAP_GPKG || '/usr/share/qgis/resources/data/world_map.gpkg';

// Official area codes by Natural Earth name.
const CANADA = {
  'Newfoundland and Labrador': '10', 'Prince Edward Island': '11', 'Nova Scotia': '12', 'New Brunswick': '13',
  'Québec': '24', 'Ontario': '35', 'Manitoba': '46', 'Saskatchewan': '47', 'Alberta': '48',
  'British Columbia': '59', 'Yukon': '60', 'Northwest Territories': '61', 'Nunavut': '62',
};
const AUSTRALIA = {
  'New South Wales': '1', 'Lord Howe Island': '1', 'Victoria': '2', 'Queensland': '3', 'South Australia': '4',
  'Western Australia': '5', 'Tasmania': '6', 'Macquarie Island': '6', 'Northern Territory': '7', 'Australian Capital Territory': '8',
};
const UK_NATIONS = { ENG: 'E', NIR: 'N', SCT: 'S', WLS: 'W' };
// Districts (01-18) and the autonomous regions of Madeira (3) and the Azores (4).
const PORTUGAL = {
  'Aveiro': '01', 'Beja': '02', 'Braga': '03', 'Bragança': '04', 'Castelo Branco': '05', 'Coimbra': '06',
  'Évora': '07', 'Faro': '08', 'Guarda': '09', 'Leiria': '10', 'Lisboa': '11', 'Portalegre': '12', 'Porto': '13',
  'Santarém': '14', 'Setúbal': '15', 'Viana do Castelo': '16', 'Vila Real': '17', 'Viseu': '18',
  'Madeira': '3', 'Azores': '4',
};
const SOUTH_AFRICA = {
  'Western Cape': '1', 'Eastern Cape': '2', 'Northern Cape': '3', 'Free State': '4', 'KwaZulu-Natal': '5',
  'North West': '6', 'Gauteng': '7', 'Mpumalanga': '8', 'Limpopo': '9',
};
// Prefecture codes (JIS X 0401).
const JAPAN = {
  'Hokkaidō': '01', 'Aomori': '02', 'Iwate': '03', 'Miyagi': '04', 'Akita': '05', 'Yamagata': '06',
  'Fukushima': '07', 'Ibaraki': '08', 'Tochigi': '09', 'Gunma': '10', 'Saitama': '11', 'Chiba': '12',
  'Tokyo': '13', 'Kanagawa': '14', 'Niigata': '15', 'Toyama': '16', 'Ishikawa': '17', 'Fukui': '18',
  'Yamanashi': '19', 'Nagano': '20', 'Gifu': '21', 'Shizuoka': '22', 'Aichi': '23', 'Mie': '24',
  'Shiga': '25', 'Kyōto': '26', 'Ōsaka': '27', 'Hyōgo': '28', 'Nara': '29', 'Wakayama': '30',
  'Tottori': '31', 'Shimane': '32', 'Okayama': '33', 'Hiroshima': '34', 'Yamaguchi': '35',
  'Tokushima': '36', 'Kagawa': '37', 'Ehime': '38', 'Kōchi': '39', 'Fukuoka': '40', 'Saga': '41',
  'Nagasaki': '42', 'Kumamoto': '43', 'Ōita': '44', 'Miyazaki': '45', 'Kagoshima': '46', 'Okinawa': '47',
};
// The eight regions, numbered north to south, by their first prefecture code.
function japanRegion(jis) {
  const n = Number(jis);
  if (n === 1) return '1';   // Hokkaido
  if (n <= 7) return '2';    // Tohoku
  if (n <= 14) return '3';   // Kanto
  if (n <= 23) return '4';   // Chubu
  if (n <= 30) return '5';   // Kinki
  if (n <= 35) return '6';   // Chugoku
  if (n <= 39) return '7';   // Shikoku
  return '8';                // Kyushu and Okinawa
}
// Regional councils (Stats NZ codes); the outlying islands, the Chatham
// Islands (beyond the antimeridian) and Tokelau belong to none of them.
const NEW_ZEALAND = {
  'Northland': '01', 'Auckland': '02', 'Waikato': '03', 'Bay of Plenty': '04', 'Gisborne District': '05',
  "Hawke's Bay": '06', 'Taranaki': '07', 'Manawatu-Wanganui': '08', 'Wellington': '09', 'West Coast': '12',
  'Canterbury': '13', 'Otago': '14', 'Southland': '15', 'Tasman District': '16', 'Nelson City': '17',
  'Marlborough District': '18',
};
// The four provinces, numbered in alphabetical order (they have no official
// codes), by the county that Natural Earth names for each local authority.
const IRELAND = {
  Galway: '1', Leitrim: '1', Mayo: '1', Roscommon: '1', Sligo: '1',
  Carlow: '2', Dublin: '2', Kildare: '2', Kilkenny: '2', Laoighis: '2', Longford: '2', Louth: '2', Meath: '2',
  Offaly: '2', Westmeath: '2', Wexford: '2', Wicklow: '2',
  Clare: '3', Cork: '3', Kerry: '3', Limerick: '3', Tipperary: '3', Waterford: '3',
  Cavan: '4', Donegal: '4', Monaghan: '4',
};
// Regions (ISTAT codes) by Natural Earth's FIPS region code of each province;
// Natural Earth files Liguria's four provinces under Piedmont's code.
const ITALY_REGIONS = {
  IT01: '13', IT02: '17', IT03: '18', IT04: '15', IT05: '08', IT06: '06', IT07: '12', IT08: '07', IT09: '03',
  IT10: '11', IT11: '14', IT12: '01', IT13: '16', IT14: '20', IT15: '19', IT16: '09', IT17: '04', IT18: '10',
  IT19: '02', IT20: '05',
};
const LIGURIA = new Set(['Genova', 'Imperia', 'La Spezia', 'Savona']);
// Natural Earth groups the départements by the regions before 2016 (FIPS
// codes); each of those lies whole in one of today's thirteen (INSEE codes).
const FRANCE_REGIONS = {
  FR14: '94', FR96: '44', FR97: '75', FR98: '84', FR99: '28', FRA1: '27', FRA2: '53', FRA3: '24', FRA4: '44',
  FRA5: '52', FRA6: '27', FRA7: '28', FRA8: '11', FRA9: '76', FRB1: '75', FRB2: '44', FRB3: '76', FRB4: '32',
  FRB6: '32', FRB7: '75', FRB8: '93', FRB9: '84',
};

// The 32 federal entities (INEGI codes), by Natural Earth name.
const MEXICO = {
  'Aguascalientes': '01', 'Baja California': '02', 'Baja California Sur': '03', 'Campeche': '04',
  'Coahuila': '05', 'Colima': '06', 'Chiapas': '07', 'Chihuahua': '08', 'Distrito Federal': '09',
  'Durango': '10', 'Guanajuato': '11', 'Guerrero': '12', 'Hidalgo': '13', 'Jalisco': '14', 'México': '15',
  'Michoacán': '16', 'Morelos': '17', 'Nayarit': '18', 'Nuevo León': '19', 'Oaxaca': '20', 'Puebla': '21',
  'Querétaro': '22', 'Quintana Roo': '23', 'San Luis Potosí': '24', 'Sinaloa': '25', 'Sonora': '26',
  'Tabasco': '27', 'Tamaulipas': '28', 'Tlaxcala': '29', 'Veracruz': '30', 'Yucatán': '31', 'Zacatecas': '32',
};

// Each edition: the Natural Earth country and, per feature, its state id and
// (where Natural Earth has the county level) its county id; null drops it.
export const EDITIONS = {
  CA: { country: 'CAN', area: (f) => ({ state: CANADA[f.name] ?? null }) },
  AU: { country: 'AUS', area: (f) => ({ state: AUSTRALIA[f.name] ?? null }) },
  UK: { country: 'GBR', area: (f) => ({ state: UK_NATIONS[f.gu_a3] ?? null }) },
  PT: { country: 'PRT', area: (f) => ({ state: PORTUGAL[f.name] ?? null }) },
  JP: {
    country: 'JPN',
    area: (f) => {
      const jis = JAPAN[f.name];
      return jis ? { state: japanRegion(jis), county: `${japanRegion(jis)}0${jis}` } : { state: null };
    },
  },
  ZA: { country: 'ZAF', area: (f) => ({ state: SOUTH_AFRICA[f.name] ?? null }) },
  NZ: { country: 'NZL', area: (f) => ({ state: NEW_ZEALAND[f.name] ?? null }) },
  IE: { country: 'IRL', area: (f) => ({ state: IRELAND[f.woe_name] ?? null }) },
  IT: { country: 'ITA', area: (f) => ({ state: LIGURIA.has(f.name) ? '07' : ITALY_REGIONS[f.fips] ?? null }) },
  FR: { country: 'FRA', area: (f) => ({ state: f.gu_a3 === 'FXX' ? FRANCE_REGIONS[f.fips] ?? null : null }) },
  MX: { country: 'MEX', area: (f) => ({ state: MEXICO[f.name] ?? null }) },
};

// Editions whose Natural Earth units are finer than their states: in the
// interface's maps each unit is a local area of its own. Elsewhere the units
// are the states themselves, and so are the local areas.
export const UNIT_AREAS = new Set(['UK', 'IE', 'JP', 'FR', 'IT']);

// GeoPackage geometry blob: "GP", version, flags, SRS id, envelope, WKB.
function parseGpkg(buf) {
  if (buf[0] !== 0x47 || buf[1] !== 0x50) throw new Error('not a GeoPackage geometry');
  const flags = buf[3];
  const envelope = [0, 32, 48, 48, 64][(flags >> 1) & 7];
  let pos = 8 + envelope;
  const readWkb = () => {
    const little = buf[pos] === 1;
    pos += 1;
    const u32 = () => { const v = little ? buf.readUInt32LE(pos) : buf.readUInt32BE(pos); pos += 4; return v; };
    const f64 = () => { const v = little ? buf.readDoubleLE(pos) : buf.readDoubleBE(pos); pos += 8; return v; };
    const type = u32() % 1000;
    const polygon = () => {
      const rings = [];
      for (let r = u32(); r > 0; r -= 1) {
        const ring = [];
        for (let p = u32(); p > 0; p -= 1) ring.push([f64(), f64()]);
        rings.push(ring);
      }
      return rings;
    };
    if (type === 3) return [polygon()];
    if (type === 6) {
      const polygons = [];
      for (let n = u32(); n > 0; n -= 1) polygons.push(...readWkb());
      return polygons;
    }
    throw new Error(`unexpected geometry type ${type}`);
  };
  return readWkb();
}

function features(country) {
  if (!existsSync(WORLD_MAP)) throw new Error(`${WORLD_MAP} is missing: run scripts/setup`);
  const out = execFileSync('sqlite3', ['-readonly', '-json', WORLD_MAP,
    `SELECT name, fips, gu_a3, woe_name, gn_name, hex(geom) AS geom FROM states_provinces WHERE adm0_a3 = '${country}' ORDER BY fid`],
  { maxBuffer: 1 << 28 }).toString();
  return JSON.parse(out || '[]').map((row) => ({ ...row, polygons: parseGpkg(Buffer.from(row.geom, 'hex')) }));
}

// Local-area ids of the interface for editions whose units are areas: the
// prefecture code where there is one (Japan), else the state id followed by
// the unit's place, in name order, within its state (our own numbering).
function unitAreaIds(units) {
  const ids = new Map();
  const byState = new Map();
  for (const u of units) {
    if (u.properties.county) ids.set(u, u.properties.county);
    else {
      if (!byState.has(u.properties.state)) byState.set(u.properties.state, []);
      byState.get(u.properties.state).push(u);
    }
  }
  for (const [state, members] of byState) {
    members.sort((a, b) => a.name.localeCompare(b.name, 'en'));
    members.forEach((u, i) => ids.set(u, `${state}${String(i + 1).padStart(3, '0')}`));
  }
  return ids;
}

// The guides' document of an edition; with `areas`, the interface's document
// instead, whose counties are its local areas (UNIT_AREAS), and the areas'
// names and shapes in longitude and latitude for the figures computed from them.
export function buildNational(edition, quantum, { areas = false } = {}) {
  const config = EDITIONS[edition];
  const units = [];
  const dropped = [];
  for (const f of features(config.country)) {
    const area = config.area(f);
    if (!area.state) {
      dropped.push(f.name || '(unnamed)');
      continue;
    }
    // Remote islands that the edition's frame puts wholly off the canvas
    // (Marion Island, the Selvagens, Minami-Tori-shima) would only stretch
    // every map of their state; they are left out.
    const onCanvas = f.polygons.filter((polygon) => polygon.some((ring) => ring.some(([lon, lat]) => {
      const [x, y] = projectNational(edition, lon, lat);
      return x >= 0 && x <= 975 && y >= 0 && y <= 610;
    })));
    if (onCanvas.length < f.polygons.length) dropped.push(`${f.name}: ${f.polygons.length - onCanvas.length} island polygons off the canvas`);
    if (!onCanvas.length) continue;
    units.push({ type: 'Feature', name: f.name, fullName: f.gn_name || null, properties: area, geometry: { type: 'MultiPolygon', coordinates: onCanvas } });
  }
  if (areas) {
    const ids = UNIT_AREAS.has(edition) ? unitAreaIds(units) : null;
    for (const u of units) u.properties = { ...u.properties, county: ids ? ids.get(u) : u.properties.state };
  }
  const topo = topology({ units: { type: 'FeatureCollection', features: units } });
  const geometries = topo.objects.units.geometries.map((g, i) => ({ ...g, properties: units[i].properties }));

  const merged = (members) => mergeArcs(topo, members);
  const group = (key) => {
    const ids = [...new Set(geometries.map((g) => g.properties[key]).filter((id) => id))].sort();
    return ids.map((id) => ({
      type: 'MultiPolygon',
      id,
      arcs: merged(geometries.filter((g) => g.properties[key] === id)).arcs,
    }));
  };
  const nation = { type: 'MultiPolygon', arcs: merged(geometries).arcs };

  // Project every arc onto the canvas, then quantize with a y scale of the x
  // scale's size, negative, counted up from the lowest point.
  const absolute = topo.arcs.map((arc) => arc.map(([lon, lat]) => projectNational(edition, lon, lat)));
  let x0 = Infinity, x1 = -Infinity, y0 = Infinity, y1 = -Infinity;
  for (const arc of absolute) {
    for (const [x, y] of arc) {
      x0 = Math.min(x0, x); x1 = Math.max(x1, x);
      y0 = Math.min(y0, y); y1 = Math.max(y1, y);
    }
  }
  const k = Math.max(x1 - x0, y1 - y0) / (quantum - 1);
  const arcs = absolute.map((arc) => {
    let px = 0;
    let py = 0;
    return arc.map(([x, y]) => {
      const qx = Math.round((x - x0) / k);
      const qy = Math.round((y1 - y) / k);
      const step = [qx - px, qy - py];
      px = qx;
      py = qy;
      return step;
    });
  });
  const counties = group('county');
  const lonLat = areas ? units.map((u) => ({ name: u.name, fullName: u.fullName, ...u.properties, polygons: u.geometry.coordinates })) : undefined;
  return {
    units: lonLat,
    document: {
      type: 'Topology',
      frame: FRAMES[edition],
      transform: { scale: [k, -k], translate: [x0, y1] },
      objects: {
        nation: { type: 'GeometryCollection', geometries: [nation] },
        states: { type: 'GeometryCollection', geometries: group('state') },
        counties: { type: 'GeometryCollection', geometries: counties },
      },
      arcs,
    },
    dropped,
  };
}
