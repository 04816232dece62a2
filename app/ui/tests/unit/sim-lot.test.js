import { test } from 'node:test';
import assert from 'node:assert/strict';
import { toLocal, fromLocal, toMercator, M2_PER_ACRE } from '../../src/sim/lot/geo.js';
import { lotSide } from '../../src/sim/core/design.js';
import { parseAddress, parcelQueryUrl, lookupParcel, forgetParcels, parcelRingLocal } from '../../src/sim/lot/parcel.js';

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
