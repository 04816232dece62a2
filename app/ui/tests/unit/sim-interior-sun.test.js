import test, { after, before } from 'node:test';
import assert from 'node:assert/strict';
import { startSimFakes } from '../../../../tools/sim-fakes/server.mjs';
import { SUN_POINTS } from '../../../../tools/sim-fakes/fixtures/power.mjs';
import { setSimServices } from '../../src/sim/lot/services.js';
import { loadSun, forgetSun, SUN_SOURCE, spotKey } from '../../src/sim/interior/sun.js';
import { geocodePlace } from '../../src/sim/lot/places.js';
import { buildModel } from '../../src/sim/models/model.js';
import { roofCapacity, roofGrid, gridCells } from '../../src/sim/interior/roof.js';
import { product } from '../../src/sim/interior/products.js';

// The browser's local storage, for the stored spots.
const stored = new Map();
globalThis.localStorage ??= {
  getItem: (k) => (stored.has(k) ? stored.get(k) : null), setItem: (k, v) => stored.set(k, String(v)), removeItem: (k) => stored.delete(k),
  key: (i) => [...stored.keys()][i] ?? null, get length() { return stored.size; }, clear: () => stored.clear(),
};

let fakes;
before(async () => {
  fakes = await startSimFakes();
  setSimServices({ sun: fakes.services.sun, places: fakes.services.places });
});
after(async () => { setSimServices(null); await fakes.close(); });

const sunAsked = () => fakes.requests.filter((r) => r.path.startsWith('/power/')).length;
const rejects = (promise, message) => assert.rejects(promise, (err) => { assert.equal(err.message, message); return true; });

test('sun data: the query, one request for two quick calls, a stored hit after', async () => {
  forgetSun();
  const before = sunAsked();
  const [a, b] = await Promise.all([loadSun(44.0512, -121.3049), loadSun(44.0549, -121.2951)]);
  assert.equal(a, b, 'the same spot to two decimals shares the request');
  assert.equal(sunAsked() - before, 1);
  const q = new URLSearchParams(fakes.requests.at(-1).query);
  assert.deepEqual(Object.fromEntries(q), {
    parameters: 'ALLSKY_SFC_SW_DWN,SI_EF_TILTED_SURFACE', community: 'RE', longitude: '-121.3000', latitude: '44.0500', format: 'JSON',
  });
  assert.equal(fakes.requests.at(-1).path, '/power/api/temporal/climatology/point');
  assert.deepEqual([a.lat, a.lon, a.source, typeof a.tilted.DEC, typeof a.flat.ANN], [44.05, -121.3, SUN_SOURCE, 'number', 'number']);
  assert.equal(spotKey(44.0549, -121.2951), '44.05,-121.30');
  await loadSun(44.05, -121.3);
  assert.equal(sunAsked() - before, 1, 'a later call is answered from the store');
});

test('sun data failures: the status, no data, a time-out; none is kept and the next call asks again', async () => {
  forgetSun();
  fakes.fail('sun', 503);
  await rejects(loadSun(40.1, -100.1), 'NASA POWER 503');
  fakes.fail('sun', null);
  const sun = await loadSun(40.1, -100.1);
  assert.ok(sun.tilted.JUN > 0, 'a failure is forgotten');
  await rejects(loadSun(SUN_POINTS.empty.lat, SUN_POINTS.empty.lon), 'NASA POWER: no data for this spot');
  await rejects(loadSun(SUN_POINTS.slow.lat, SUN_POINTS.slow.lon, { timeoutMs: 150 }), "NASA POWER didn't answer in 0 s");
  setSimServices({ sun: '' });
  try { await rejects(loadSun(41.2, -99.2), 'the sun service is off'); } finally { setSimServices({ sun: fakes.services.sun, places: fakes.services.places }); }
});

test('the place search sends the typed text whole and names the hit by its first three parts', async () => {
  const hit = await geocodePlace('A&B #1, Bend');
  assert.deepEqual(hit, { name: 'A&B #1, Bend, Sample County', lat: 44.0582, lon: -121.3153 });
  const q = new URLSearchParams(fakes.requests.at(-1).query);
  assert.deepEqual([q.get('q'), q.get('format'), q.get('limit')], ['A&B #1, Bend', 'json', '1']);
  assert.equal(await geocodePlace('nowhere'), null);
  assert.equal(await geocodePlace('   '), null);
  fakes.fail('places', 500);
  try { assert.equal(await geocodePlace('Bend'), null); } finally { fakes.fail('places', null); }
});

test('roof capacity: the procedural cabin takes panels on one slope; a flue there takes some away', () => {
  const panel = product('renogy-200w');
  const cabin = buildModel('cabin');
  const free = roofCapacity(cabin, null, panel);
  assert.ok(free >= 2, `cabin roof takes ${free}`);
  const withFlue = roofCapacity(cabin, null, panel, [[-1.2, 0]]);
  assert.ok(withFlue < free, `a flue on the slope: ${withFlue} of ${free}`);
  assert.equal(roofCapacity(cabin, null, { ...panel, pvW: 0 }), 0);
  assert.equal(roofCapacity(buildModel('yurt'), null, panel), 0);
  // A roof plan: landscape rows from the ridge; a flue blocks its cell.
  const roof = { length: 6, slope_len: 3, pitch_deg: 30 };
  const grid = roofGrid(roof, panel);
  assert.deepEqual([grid.landscape, grid.cols, grid.rows, grid.capacity], [true, 3, 3, 9]);
  assert.equal(roofGrid(roof, panel, [{ along: 0, down: 0.6 }]).capacity, 8);
  assert.deepEqual(gridCells(grid, 2).map((c) => c.along), [grid.cells[0].along, grid.cells[1].along]);
  assert.equal(gridCells(grid, 5).length, 5);
});
