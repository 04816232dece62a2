import { test } from 'node:test';
import assert from 'node:assert/strict';
import { placeGrass, grassKind, GRASS, MAX_BLADES } from '../../src/sim/models/groundcover.js';

test('grass kind: canyon, desert and basin sites greener than 45% get the rocky grass', () => {
  assert.equal(grassKind('desert', { greenShare: 0.6 }), GRASS.rocky);
  assert.notEqual(grassKind('desert', { greenShare: 0.3 }), GRASS.rocky);
  assert.notEqual(grassKind('prairie', { greenShare: 0.9 }), GRASS.rocky);
  assert.notEqual(grassKind('desert'), GRASS.rocky);
});

test('blade count follows area, density and level, and never passes the cap', () => {
  const small = placeGrass('prairie', 10, {}, 0.5).blades.length;
  const full = placeGrass('prairie', 10, {}, 1).blades.length;
  assert.ok(full > small * 1.7 && full < small * 2.3, `${small} → ${full}`);
  const green = placeGrass('prairie', 10, { greenShare: 1 }, 1).blades.length;
  assert.ok(green > full, 'known green land cover grows more');
  assert.ok(placeGrass('pnw', 100, { greenShare: 1 }, 1).blades.length <= MAX_BLADES);
});

test('the same site grows the same grass; blocked spots, steep slopes and ground near the sea stay bare', () => {
  const a = placeGrass('meadow-test', 8, {}, 0.3), b = placeGrass('meadow-test', 8, {}, 0.3);
  assert.deepEqual(a.blades.slice(0, 50), b.blades.slice(0, 50));
  const site = { blocked: (x) => x > 0, slope: (x, z) => (z > 20 ? 1 : 0), heightAt: (x, z) => (z < -20 ? 0.2 : 5), sea: 0 };
  const { blades } = placeGrass('meadow-test', 8, site, 0.3);
  assert.ok(blades.length > 0);
  assert.ok(blades.every((bl) => bl.x <= 0 && bl.z <= 20 && bl.z >= -20));
  const mowed = placeGrass('meadow-test', 8, { mow: () => 0.2 }, 0.3).blades;
  assert.ok(Math.max(...mowed.map((bl) => bl.h)) < Math.max(...a.blades.map((bl) => bl.h)) * 0.3);
});

test('flowers only above half detail and in kinds that have them', () => {
  assert.ok(placeGrass('prairie', 10, {}, 1).flowers.length > 0);
  assert.equal(placeGrass('prairie', 10, {}, 0.5).flowers.length, 0);
  assert.equal(placeGrass('desert', 10, {}, 1).flowers.length, 0);
});
