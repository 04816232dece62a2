import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startSimFakes } from '../server.mjs';

const { addVehicle, decodeVin } = await import('../../../app/ui/src/sim/road/vehicles.js');
const { soilAt, forgetSoil } = await import('../../../app/ui/src/sim/road/soil.js');

test('the vehicle fakes answer the simulator\'s VIN and fuel-economy lookups', async (t) => {
  const fakes = await startSimFakes();
  t.after(() => fakes.close());
  const options = { base: fakes.services.vehicles, fuelBase: fakes.services.fuel };
  const { vehicle, toast } = await addVehicle('1FT SAMPLE0A000001', options);
  assert.equal(toast, null);
  assert.deepEqual([vehicle.name, vehicle.body, vehicle.mpg], ['2021 Ford F-150', 'Pickup', 20]);
  assert.equal(await decodeVin('2HGSAMPLE0C000003', { base: fakes.services.vehicles }), null);
  const typed = await addVehicle('2019 Toyota Tacoma', options);
  assert.equal(typed.vehicle.mpg, 19, 'the model is matched as a prefix');
  fakes.fail('fuel', 503);
  assert.equal((await addVehicle('2019 Toyota Tacoma', options)).vehicle.mpg, null);
  assert.ok(fakes.requests.some((r) => r.path === '/fueleconomy/ws/rest/vehicle/90002'));
});

test('the soil fake answers the tabular query for a point, and nothing at sea', async (t) => {
  const fakes = await startSimFakes();
  t.after(() => fakes.close());
  forgetSoil();
  const rows = await soilAt({ lat: 44.5, lon: -120.2 }, { base: fakes.services.soil });
  assert.deepEqual(rows.map((r) => r.compname), ['Samplecomp', 'Wetcomp']);
  assert.deepEqual(await soilAt({ lat: 10, lon: -30 }, { base: fakes.services.soil }), []);
  fakes.fail('soil', 500);
  await assert.rejects(soilAt({ lat: 40, lon: -100 }, { base: fakes.services.soil }), /Soil Data Access 500/);
});
