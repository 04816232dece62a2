import { test } from 'node:test';
import assert from 'node:assert/strict';
import { toLocal, fromLocal, toMercator, M2_PER_ACRE } from '../../src/sim/lot/geo.js';
import { lotSide } from '../../src/sim/core/design.js';

const near = (a, b, eps, msg) => assert.ok(Math.abs(a - b) <= eps, `${msg}: ${a} vs ${b}`);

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
    near(p.x, x, 0.01, `x of ${lat},${lon}`);
    near(p.z, z, 0.01, `z of ${lat},${lon}`);
    const back = fromLocal(lat0, lon0, p.x, p.z);
    near(back.lat, lat, 1e-9, 'lat back');
    near(back.lon, lon, 1e-9, 'lon back');
  }
});

test('Web Mercator and acres use the shared constants', () => {
  near(toMercator(0, 180).x, 20037508.34, 0.01, 'x at the antimeridian');
  near(toMercator(0, 0).y, 0, 1e-6, 'y at the equator');
  near(toMercator(45, 0).y, 5621521.49, 0.01, 'y at 45°');
  near(lotSide(1) ** 2, M2_PER_ACRE, 1e-9, 'one acre');
  assert.equal(lotSide(5).toFixed(2), '142.25');
});
