import { test } from 'node:test';
import assert from 'node:assert/strict';
import { toLocal, fromLocal, toMercator, signedArea, M2_PER_ACRE } from '../../src/sim/lot/geo.js';
import { lotSide } from '../../src/sim/core/design.js';
import {
  overpassQuery, raceOverpass, buildingFrom, infraFrom, lineFrom, roadFrom, readOverpass, neighbourhood, forgetNeighbourhoods,
  contextKey, blockedTest,
} from '../../src/sim/lot/neighbourhood.js';
import { parseAddress, parcelQueryUrl, lookupParcel, forgetParcels, parcelRingLocal, fetchParcel } from '../../src/sim/lot/parcel.js';

const near_ = (a, b, eps, msg) => assert.ok(Math.abs(a - b) <= eps, `${msg}: ${a} vs ${b}`);

test('local frame: x grows west, z north, and back again', () => {
  const cases = [
    // lat0, lon0, lat, lon, x, z
    [45, -100, 45.001, -100, 0, 110.574],
    [45, -100, 45, -99.999, -78.715, 0],
    [45, -100, 45, -100.002, 157.43, 0],
    [0, 10, -0.01, 10.01, -1113.2, -1105.74],
  ];
  for (const [lat0, lon0, lat, lon, x, z] of cases) {
    const p = toLocal(lat0, lon0, lat, lon);
    near_(p.x, x, 0.01, `x of ${lat},${lon}`);
    near_(p.z, z, 0.01, `z of ${lat},${lon}`);
    const back = fromLocal(lat0, lon0, p.x, p.z);
    near_(back.lat, lat, 1e-9, 'lat back');
    near_(back.lon, lon, 1e-9, 'lon back');
  }
});

test('Web Mercator and acres use the shared constants', () => {
  near_(toMercator(0, 180).x, 20037508.34, 0.01, 'x at the antimeridian');
  near_(toMercator(0, 0).y, 0, 1e-6, 'y at the equator');
  near_(toMercator(45, 0).y, 5621521.49, 0.01, 'y at 45°');
  near_(lotSide(1) ** 2, M2_PER_ACRE, 1e-9, 'one acre');
  assert.equal(lotSide(5).toFixed(2), '142.25');
});

// A fake fetch: answers each request with the first handler that takes its
// address, and notes every address asked.
function fakeFetch(handler) {
  const asked = [];
  const fn = async (url, init = {}) => {
    asked.push(String(url));
    if (init.signal?.aborted) throw init.signal.reason;
    const got = await handler(String(url), init);
    const { status = 200, body = {} } = got ?? { status: 404 };
    return { ok: status >= 200 && status < 300, status, json: async () => body, text: async () => JSON.stringify(body) };
  };
  fn.asked = asked;
  return fn;
}

const COUNTY = {
  name: 'Sample County',
  box: { south: 33, west: -84, north: 34, east: -83 },
  parcels: 'MapServer/0',
  fields: { number: 'ST_NUM', street: 'ST_NAME', address: 'SITUS', acres: 'ACRES', id: 'PIN', record: 'TAX_URL' },
};
const BASE = 'https://gis.example.test/arcgis/rest/services/Parcels';
const square = (lat, lon, d) => [[lon - d, lat - d], [lon + d, lat - d], [lon + d, lat + d], [lon - d, lat + d], [lon - d, lat - d]];
const where = (url) => new URL(url).searchParams.get('where');

test('a street address becomes a house number and the first street word, and nothing else', () => {
  const cases = [
    ['12B North Oak Street, Springfield', { number: '12B', word: 'OAK' }],
    ['400 W. Main St.', { number: '400', word: 'MAIN' }],
    ["7 O'Neil Rd", { number: '7', word: 'ONEIL' }],
    ['31 Saint-Denis Way', { number: '31', word: 'SAINT-DENIS' }],
    ["12 Oak' OR '1'='1", { number: '12', word: 'OAK' }],
    ["5 x%_'); DROP TABLE parcels;--", { number: '5', word: 'X' }],
    ["9 %';-- Road", null],
    ['12 North Street', null],
    ['Oak Street', null],
    ['', null],
  ];
  for (const [text, want] of cases) assert.deepEqual(parseAddress(text), want, text);
});

test('the parcel query asks by number and street word, or by the point, with everything URL-encoded', () => {
  const byAddress = parcelQueryUrl(BASE, COUNTY, 33.5, -83.5, parseAddress('12B North Oak Street'));
  assert.equal(where(byAddress), "ST_NUM = '12B' AND ST_NAME LIKE 'OAK%'");
  assert.ok(byAddress.startsWith(`${BASE}/MapServer/0/query?`));
  assert.doesNotMatch(byAddress.split('?')[1], /['\s]/);
  const injected = parcelQueryUrl(BASE, COUNTY, 33.5, -83.5, parseAddress("12 Oak%' OR ST_NUM LIKE '%"));
  assert.equal(where(injected), "ST_NUM = '12' AND ST_NAME LIKE 'OAK%'");
  const byPoint = new URL(parcelQueryUrl(BASE, COUNTY, 33.5, -83.5, null)).searchParams;
  assert.equal(byPoint.get('where'), null);
  assert.deepEqual([byPoint.get('geometry'), byPoint.get('outSR'), byPoint.get('f')], ['-83.5,33.5', '4326', 'json']);
  assert.equal(byPoint.get('outFields'), 'ST_NUM,ST_NAME,SITUS,ACRES,PIN,TAX_URL');
});

test('parcel lookup: only inside the county box, nearest feature, a far address match falls back to the point', async (t) => {
  t.mock.method(console, 'warn', () => {});
  forgetParcels();
  const near = { attributes: { PIN: 'P-1', SITUS: ' 12B N OAK ST ', ACRES: 2.345, TAX_URL: 'javascript:alert(1)' }, geometry: { rings: [square(33.5001, -83.5001, 0.0005)] } };
  const far = { attributes: { PIN: 'FAR' }, geometry: { rings: [square(33.6, -83.5, 0.0005)] } };
  const fetch = fakeFetch((url) => ({ body: { features: where(url) ? [far] : [far, near] } }));
  assert.equal(await lookupParcel(35, -83.5, '12B North Oak Street', { fetch, county: COUNTY, base: BASE }), null);
  assert.equal(await lookupParcel(33.5, -83.5, '', { fetch, county: null, base: BASE }), null);
  assert.equal(fetch.asked.length, 0, 'no request outside the box');

  const p = await lookupParcel(33.5, -83.5, '12B North Oak Street', { fetch, county: COUNTY, base: BASE });
  assert.equal(fetch.asked.length, 2);
  assert.deepEqual([p.id, p.address, p.acres, p.record], ['P-1', '12B N OAK ST', 2.35, undefined]);
  assert.deepEqual(p.center, { lat: 33.5001, lon: -83.5001 });
  assert.deepEqual(p.src, { label: 'Sample County GIS, tax parcels', url: `${BASE}/MapServer/0` });
  const ring = parcelRingLocal(p);
  assert.equal(ring.length, 4, 'closing point dropped');
  for (const [x, z] of ring) {
    near_(Math.abs(x), 0.0005 * 111320 * Math.cos((33.5001 * Math.PI) / 180), 0.01, 'x half');
    near_(Math.abs(z), 0.0005 * 110574, 0.01, 'z half');
  }
  // The first corner is the south-west one: west is +x, south is -z.
  assert.ok(ring[0][0] > 0 && ring[0][1] < 0);

  await lookupParcel(33.5, -83.5, '12B North Oak Street', { fetch, county: COUNTY, base: BASE });
  assert.equal(fetch.asked.length, 2, 'a found parcel is kept');
});

test('parcel lookup: acres from the outline when the field is empty, a tax record only as https', async () => {
  forgetParcels();
  const f = { attributes: { PIN: 7, ACRES: null, TAX_URL: 'https://tax.example.test/r?id=7' }, geometry: { rings: [square(33.5, -83.5, 0.0003), square(33.5, -83.5, 0.001)] } };
  const fetch = fakeFetch(() => ({ body: { features: [f] } }));
  const p = await lookupParcel(33.5, -83.5, '', { fetch, county: COUNTY, base: BASE });
  assert.equal(fetch.asked.length, 1, 'no address: the point query alone');
  assert.equal(p.id, '7');
  assert.equal(p.record, 'https://tax.example.test/r?id=7');
  assert.equal(p.ring.length, 5, 'the longest ring');
  const side = (m) => 0.002 * m;
  assert.equal(p.acres, Math.round((side(111320 * Math.cos((33.5 * Math.PI) / 180)) * side(110574)) / M2_PER_ACRE * 100) / 100);
});

test('a failed parcel lookup logs, yields null and is asked again; a blank service asks nothing', async (t) => {
  const warn = t.mock.method(console, 'warn', () => {});
  forgetParcels();
  const answers = [{ status: 503 }, { body: { error: { code: 400, message: 'Invalid query' } } }, { body: { error: {} } }, { body: { features: [] } }];
  const fetch = fakeFetch(() => answers.shift());
  const ask = () => lookupParcel(33.5, -83.5, '', { fetch, county: COUNTY, base: BASE });
  assert.equal(await ask(), null);
  assert.equal(await ask(), null);
  assert.equal(await ask(), null);
  assert.deepEqual(warn.mock.calls.map((c) => c.arguments[0]), [
    '[sim] parcel lookup failed: parcel service 503',
    '[sim] parcel lookup failed: Invalid query',
    '[sim] parcel lookup failed: parcel service error',
  ]);
  assert.equal(await ask(), null, 'nothing there');
  assert.equal(await ask(), null);
  assert.equal(fetch.asked.length, 4, 'an empty answer is kept, failures are not');
  assert.equal(warn.mock.calls.length, 3);

  forgetParcels();
  const none = fakeFetch(() => ({ body: { features: [] } }));
  assert.equal(await lookupParcel(33.5, -83.5, '', { fetch: none, county: COUNTY, base: '' }), null);
  assert.equal(none.asked.length, 0);
});

// A rectangle of w × d metres centred at (x, z), in local metres.
const rect = (x, z, w, d) => [[x - w / 2, z - d / 2], [x + w / 2, z - d / 2], [x + w / 2, z + d / 2], [x - w / 2, z + d / 2]];

test('the map features query asks for each kind within its distance of the point', () => {
  assert.equal(overpassQuery(35.1983, -111.6513, 305),
    '[out:json][timeout:50];('
    + 'way["building"](around:305,35.1983,-111.6513);'
    + 'way["highway"](around:425,35.1983,-111.6513);'
    + 'way["power"~"^(line|minor_line)$"](around:455,35.1983,-111.6513);'
    + 'way["power"="substation"](around:305,35.1983,-111.6513);'
    + 'node["power"~"^(pole|tower|transformer|portal)$"](around:305,35.1983,-111.6513);'
    + 'node["man_made"~"^(utility_pole|mast|tower|water_tower|street_cabinet)$"](around:305,35.1983,-111.6513);'
    + 'node["highway"="street_lamp"](around:305,35.1983,-111.6513);'
    + 'node["emergency"="fire_hydrant"](around:305,35.1983,-111.6513);'
    + ');out tags geom qt;');
});

test('buildings: size, wall height and roof from the tags, rings counter-clockwise', () => {
  const cases = [
    // ring, tags, [area, wall, roof] or null
    [rect(0, 0, 2.5, 2), {}, null],
    [rect(0, 0, 25, 20), {}, [500, 4.6, 'flat']],
    [rect(0, 0, 10, 10), { height: '10 m' }, [100, 8]],
    [rect(0, 0, 10, 10), { height: '2' }, [100, 2.2]],
    [rect(0, 0, 10, 10), { 'building:levels': '2' }, [100, 6.2]],
    [rect(0, 0, 4, 4), {}, [16, 2.3]],
    [rect(0, 0, 8, 8), {}, [64, 2.7]],
    [rect(0, 0, 20, 20), { 'roof:shape': 'hipped' }, [400, 3, 'hip']],
    [rect(0, 0, 20, 20), { 'roof:shape': 'gabled' }, [400, 3, 'gable']],
    [rect(0, 0, 10, 10), { 'roof:shape': 'flat' }, [100, 3, 'flat']],
    [rect(0, 0, 50, 50), { 'roof:shape': 'gabled' }, [2500, 6.5, 'flat']],
  ];
  for (const [ring, tags, want] of cases) {
    const b = buildingFrom(ring, tags);
    const label = JSON.stringify(tags) + ring[2];
    if (!want) { assert.equal(b, null, label); continue; }
    assert.deepEqual([b.area, b.wall, ...(want[2] ? [b.roof] : [])], want, label);
    assert.ok(['flat', 'gable', 'hip'].includes(b.roof));
  }
  // Clockwise and closed in, counter-clockwise and open out; a point 0.2 m off
  // a straight wall goes, one 1 m off stays.
  const cw = [[0, 0], [0, 10], [5, 10.2], [10, 10], [10, 0], [5, -1], [0, 0]];
  const b = buildingFrom(cw, {});
  assert.deepEqual(b.ring, [[5, -1], [10, 0], [10, 10], [0, 10], [0, 0]]);
  assert.ok(signedArea(b.ring) > 0);
  const sub = buildingFrom(rect(0, 0, 10, 6), { power: 'substation' }, { substation: true });
  assert.deepEqual([sub.wall, sub.roof], [2.4, 'flat']);
});

test('nodes, power lines and roads follow their tags', () => {
  const nodes = [
    [{ power: 'pole' }, { kind: 'pole' }],
    [{ man_made: 'utility_pole', height: '12' }, { kind: 'pole', h: 12 }],
    [{ power: 'portal' }, { kind: 'tower' }],
    [{ power: 'transformer', 'transformer:location': 'pad' }, { kind: 'transformer', pad: true }],
    [{ power: 'transformer', location: 'ground' }, { kind: 'transformer', pad: true }],
    [{ power: 'transformer' }, { kind: 'transformer' }],
    [{ highway: 'street_lamp' }, { kind: 'lamp' }],
    [{ emergency: 'fire_hydrant' }, { kind: 'hydrant' }],
    [{ man_made: 'water_tower' }, { kind: 'watertower' }],
    [{ man_made: 'street_cabinet' }, { kind: 'cabinet' }],
    [{ man_made: 'tower' }, { kind: 'mast' }],
    [{ man_made: 'tower', 'tower:type': 'telecommunication' }, { kind: 'mast' }],
    [{ man_made: 'tower', 'tower:type': 'observation' }, null],
    [{ amenity: 'bench' }, null],
  ];
  for (const [tags, want] of nodes) assert.deepEqual(infraFrom(1.234, -5, tags), want && { x: 1.23, z: -5, ...want }, JSON.stringify(tags));

  const two = [[0, 0], [50, 0]];
  const lines = [
    [{ power: 'line' }, two, { big: true, wires: 3 }],
    [{ power: 'minor_line' }, two, { big: false, wires: 2 }],
    [{ power: 'line', cables: '9' }, two, { big: true, wires: 6 }],
    [{ power: 'minor_line', cables: '0' }, two, { big: false, wires: 1 }],
    [{ power: 'line', location: 'underground' }, two, null],
    [{ power: 'minor_line', line: 'underground' }, two, null],
    [{ power: 'line' }, [[0, 0]], null],
  ];
  for (const [tags, pts, want] of lines) {
    const l = lineFrom(pts, tags);
    assert.deepEqual(l && { big: l.big, wires: l.wires }, want, JSON.stringify(tags));
  }

  const roads = [
    [{ highway: 'primary' }, ['major', 10, false]],
    [{ highway: 'trunk_link', lanes: '4' }, ['major', 13.6, false]],
    [{ highway: 'secondary', lanes: '1' }, ['major', 7, false]],
    [{ highway: 'residential', width: '6.5', name: 'Oak Street' }, ['street', 6.5, false]],
    [{ highway: 'service', service: 'driveway', surface: 'gravel' }, ['driveway', 3.2, true]],
    [{ highway: 'service', service: 'parking_aisle' }, ['service', 5.5, false]],
    [{ highway: 'track' }, ['track', 3, true]],
    [{ highway: 'track', surface: 'asphalt' }, ['track', 3, false]],
    [{ highway: 'track', surface: 'dirt' }, ['track', 3, true]],
    [{ highway: 'footway', surface: 'unpaved' }, ['path', 1.5, true]],
    [{ highway: 'pedestrian', area: 'yes' }, null],
    [{ highway: 'construction' }, null],
  ];
  for (const [tags, want] of roads) {
    const r = roadFrom(two, tags);
    assert.deepEqual(r && [r.kind, r.w, r.dirt], want, JSON.stringify(tags));
  }
  assert.equal(roadFrom(two, { highway: 'residential', name: 'Oak Street' }).name, 'Oak Street');
});

test('a parcel service that does not answer is given up at the time limit', async () => {
  const hang = (url, { signal }) => new Promise((_, reject) => signal.addEventListener('abort', () => reject(signal.reason)));
  await assert.rejects(fetchParcel(BASE, COUNTY, 33.5, -83.5, '', { fetch: hang, timeoutMs: 10 }), /parcel service timed out/);
});

// Overpass elements at local positions around (LAT, LON).
const LAT = 33.5;
const LON = -83.5;
const geom = (pts) => pts.map(([x, z]) => fromLocal(LAT, LON, x, z));
const way = (pts, tags) => ({ type: 'way', tags, geometry: geom(pts) });
const node = (x, z, tags) => ({ type: 'node', tags, ...fromLocal(LAT, LON, x, z) });
const OSM = {
  elements: [
    way(rect(30, 40, 12, 10), { building: 'house' }),
    way(rect(-80, 10, 10, 8), { building: 'yes' }),
    way(rect(0, -60, 2, 2), { building: 'shed' }),
    way([[-300, -20], [300, -20]], { highway: 'residential' }),
    way([[-300, 100], [0, 100], [300, 120]], { power: 'minor_line' }),
    way([[-300, 150], [300, 150]], { power: 'line', location: 'underground' }),
    way(rect(100, -100, 10, 10), { power: 'substation' }),
    node(0, 100, { power: 'pole' }),
    node(10, -14, { highway: 'street_lamp' }),
  ],
};

test('the open map answer becomes buildings, roads, lines and nodes in local metres', () => {
  const got = readOverpass(OSM, LAT, LON);
  assert.equal(got.buildings.length, 3, 'the 4 m² shed is dropped');
  assert.deepEqual(got.buildings.map((b) => b.area), [120, 80, 100]);
  const house = got.buildings[0];
  const [x, z] = house.ring.reduce(([a, b], [px, pz]) => [a + px / 4, b + pz / 4], [0, 0]);
  assert.ok(Math.abs(x - 30) < 0.01 && Math.abs(z - 40) < 0.01, 'x west, z north of the pin');
  assert.deepEqual(got.roads.map((r) => [r.kind, r.pts.length]), [['street', 2]]);
  assert.deepEqual(got.lines.map((l) => [l.big, l.wires, l.pts.length]), [[false, 2, 3]]);
  assert.deepEqual(got.infra.map((n) => [n.kind, Math.round(n.x) + 0, Math.round(n.z)]), [['pole', 0, 100], ['lamp', 10, -14]]);
});

test('Overpass instances race: the first good answer wins and the others are cancelled', async () => {
  const seen = [];
  const fetch = (url, init) => {
    seen.push({ url, body: init.body, method: init.method, signal: init.signal });
    if (url === 'https://a.test') return Promise.resolve({ ok: false, status: 504 });
    if (url === 'https://b.test') return new Promise(() => {});
    return new Promise((resolve) => setTimeout(() => resolve({ ok: true, status: 200, json: async () => ({ elements: [] }) }), 5));
  };
  const body = await raceOverpass(['https://a.test', 'https://b.test', 'https://c.test'], 'Q;', { fetch, delays: [0, 1, 2] });
  assert.deepEqual(body, { elements: [] });
  assert.deepEqual(seen.map((s) => s.url), ['https://a.test', 'https://b.test', 'https://c.test']);
  assert.equal(new URLSearchParams(seen[0].body).get('data'), 'Q;');
  assert.equal(seen[0].method, 'POST');
  assert.equal(seen[1].signal.aborted, true, 'the slow one is cancelled');

  // A winner before the later instances' turn means they are never asked.
  const once = [];
  await raceOverpass(['https://c.test', 'https://b.test'], 'Q;', { fetch: (u, i) => { once.push(u); return fetch(u, i); }, delays: [0, 200] });
  assert.deepEqual(once, ['https://c.test']);

  await assert.rejects(raceOverpass(['https://a.test', 'https://a.test'], 'Q;', { fetch, delays: [0, 1] }), /Overpass 504/);
  await assert.rejects(raceOverpass(['https://b.test'], 'Q;', { fetch, limitMs: 10 }), /timed out/);
});

// A fake local storage for the context cache.
function memoryStorage() {
  const m = new Map();
  return {
    get length() { return m.size; },
    key: (i) => [...m.keys()][i] ?? null,
    getItem: (k) => (m.has(k) ? m.get(k) : null),
    setItem: (k, v) => { m.set(k, String(v)); },
    removeItem: (k) => { m.delete(k); },
  };
}

const COUNTY_LAYERS = { ...COUNTY, structures: 'MapServer/1', pavement: 'MapServer/2' };
const envelopeOf = (url) => new URL(url).searchParams.get('geometry').split(',').map(Number);

test('neighbourhood: county buildings first, an open-map one on top of them skipped, a transfer limit split', async (t) => {
  t.mock.method(console, 'warn', () => {});
  forgetNeighbourhoods();
  const county = rect(30, 40, 12.5, 10.5).concat([rect(30, 40, 12.5, 10.5)[0]]);
  const ring = geom(county).map((p) => [p.lon, p.lat]);
  const fetch = fakeFetch((url) => {
    if (url.includes('/MapServer/1/')) {
      const [w, s, e, n] = envelopeOf(url);
      // Every square says it held features back; each answers the one it sees.
      const inside = ring[0][0] >= w && ring[0][0] <= e && ring[0][1] >= s && ring[0][1] <= n;
      return { body: { objectIdFieldName: 'OID', exceededTransferLimit: true, features: inside ? [{ attributes: { OID: 1 }, geometry: { rings: [ring] } }] : [] } };
    }
    if (url.includes('/MapServer/2/')) return { body: { features: [{ attributes: { OBJECTID: 5 }, geometry: { paths: [geom([[-20, -14], [20, -14]]).map((p) => [p.lon, p.lat])] } }] } };
    return { body: OSM };
  });
  const cache = { get: () => null, set: () => {} };
  const rec = await neighbourhood(LAT, LON, 305, { fetch, county: COUNTY_LAYERS, countyBase: BASE, features: ['https://osm.test'], cache, now: () => 1000 });
  const countyAsks = fetch.asked.filter((u) => u.includes('/MapServer/1/'));
  assert.equal(countyAsks.length, 1 + 4 + 16, 'split two levels deep');
  const half = envelopeOf(countyAsks[0]);
  assert.ok(Math.abs((half[3] - half[1]) * 110574 - 2 * 345) < 0.01, 'a square of the radius + 40 m');
  assert.equal(rec.bsrc, 'county');
  assert.deepEqual(rec.buildings.map((b) => b.area), [131, 80, 100], 'one county building, the house on it skipped');
  assert.equal(rec.edges.length, 1);
  assert.deepEqual(rec.county, { label: 'Sample County GIS', url: BASE });
  assert.deepEqual([rec.lat, rec.lon, rec.r, rec.at, rec.roads.length, rec.lines.length, rec.infra.length], [LAT, LON, 305, 1000, 1, 1, 2]);
});

test('neighbourhood: nothing asked of the county outside its box, a dead map service with no county gives null and is retried', async (t) => {
  const warn = t.mock.method(console, 'warn', () => {});
  forgetNeighbourhoods();
  const cache = { get: () => null, set: () => {} };
  const osm = fakeFetch(() => ({ body: OSM }));
  const rec = await neighbourhood(40, -100, 305, { fetch: osm, county: COUNTY_LAYERS, countyBase: BASE, features: ['https://osm.test'], cache });
  assert.deepEqual(osm.asked, ['https://osm.test']);
  assert.equal(rec.bsrc, 'osm');
  assert.equal(rec.county, undefined);

  const dead = fakeFetch(() => ({ status: 502 }));
  const opts = { fetch: dead, county: null, features: ['https://osm.test'], cache, delays: [0] };
  assert.equal(await neighbourhood(41, -100, 305, opts), null);
  assert.equal(await neighbourhood(41, -100, 305, opts), null);
  assert.equal(dead.asked.length, 2, 'a failure is not kept');
  assert.match(warn.mock.calls.at(-1).arguments[0], /^\[sim\] neighbourhood unavailable: Overpass 502/);

  // The county failing alone still draws the map's answer, but it is not kept.
  const countyDown = fakeFetch((url) => (url.includes('MapServer') ? { status: 500 } : { body: OSM }));
  const stored = [];
  const part = await neighbourhood(LAT, LON, 305, { fetch: countyDown, county: COUNTY_LAYERS, countyBase: BASE, features: ['https://osm.test'], cache: { get: () => null, set: (k) => stored.push(k) } });
  assert.equal(part.bsrc, 'osm');
  assert.deepEqual(stored, []);
  assert.ok(warn.mock.calls.some((c) => c.arguments[0] === '[sim] county map layers unavailable: county service 500'));
});

test('the kept neighbourhood: reused at 29 days, fetched again at 31, a fourth place pushes out the oldest', async (t) => {
  t.mock.method(console, 'warn', () => {});
  const saved = Object.getOwnPropertyDescriptor(globalThis, 'localStorage');
  Object.defineProperty(globalThis, 'localStorage', { value: memoryStorage(), configurable: true });
  t.after(() => {
    if (saved) Object.defineProperty(globalThis, 'localStorage', saved);
    else delete globalThis.localStorage;
  });
  const DAY = 86400000;
  let clock = 100 * DAY;
  const fetch = fakeFetch(() => ({ body: OSM }));
  const ask = (lat) => { forgetNeighbourhoods(); return neighbourhood(lat, LON, 305, { fetch, county: null, features: ['https://osm.test'], now: () => clock }); };
  await ask(30);
  clock += 29 * DAY;
  assert.equal((await ask(30)).at, 100 * DAY);
  assert.equal(fetch.asked.length, 1, 'reused at 29 days');
  clock += 2 * DAY;
  assert.equal((await ask(30)).at, clock);
  assert.equal(fetch.asked.length, 2, 'fetched again at 31 days');
  for (const lat of [31, 32, 33]) { clock += 1000; await ask(lat); }
  const keys = [...Array(localStorage.length).keys()].map((i) => localStorage.key(i)).sort();
  assert.deepEqual(keys, [31, 32, 33].map((lat) => `quorvel.sim.context.v4:${contextKey(lat, LON)}`));
});

test('the blocked test covers buildings with their margin, nodes and road corridors, nothing past its reach', () => {
  const blocked = blockedTest({
    r: 305,
    buildings: [{ ring: rect(0, 0, 10, 10) }],
    infra: [{ kind: 'pole', x: 50, z: 50 }],
    roads: [{ pts: [[-200, -100], [200, -100]], w: 6 }],
  });
  const cases = [
    [0, 0, true], [5.3, 0, true], [6.2, 0, false],
    [51.2, 48.8, true], [52.2, 50, false],
    [0, -103.4, true], [0, -96.6, true], [0, -95.5, false], [0, -104.5, false],
    [300, 300, false], [-500, 0, false],
  ];
  for (const [x, z, want] of cases) assert.equal(blocked(x, z), want, `${x},${z}`);
  assert.equal(blockedTest({ r: 305, buildings: [], roads: [{ pts: [[-500, 420], [500, 420]], w: 4 }] })(0, 420), true, '130 m beyond the radius');
});
