import { test } from 'node:test';
import assert from 'node:assert/strict';
import { NEEDS, FLOOR_PLANS, ceilingAt, lowestCeiling, fitsFloor, clampToFloor, scalePlan } from '../../src/sim/models/interior.js';
import { BUILDERS } from '../../src/sim/models/builders.js';

const near = (a, b, msg) => assert.ok(Math.abs(a - b) < 1e-9, `${msg}: ${a} vs ${b}`);

const plan = (profile, extra = {}) => ({
  floor: { x0: -2, x1: 2, y0: -3, y1: 3, z: 0 }, ceiling_at_wall: 2, ceiling_at_ridge: 4, profile, openings: [], posts: [], keepClear: [], ...extra,
});

test('the needs list: sixteen needs in order, with their critical and placed marks', () => {
  assert.deepEqual(NEEDS.map((n) => n.id), ['sleep', 'cold', 'kitchen', 'cook', 'heat', 'toilet', 'hotwater', 'water', 'light',
    'battery', 'inverter', 'charger', 'solar', 'cool', 'co', 'stovekit']);
  assert.deepEqual(NEEDS.filter((n) => n.critical).map((n) => n.id),
    ['sleep', 'cold', 'kitchen', 'cook', 'heat', 'toilet', 'water', 'light', 'battery', 'charger', 'solar']);
  assert.deepEqual(NEEDS.filter((n) => !n.placed).map((n) => n.id), ['water', 'light', 'charger', 'solar', 'co', 'stovekit']);
  for (const id of Object.keys(FLOOR_PLANS)) assert.ok(BUILDERS[id], `${id} plan belongs to a builder`);
});

test('ceiling height follows the profile', () => {
  const cases = [
    ['flat', 0, 0, 2], ['flat', 1.9, 2, 2],
    ['gable', 0, 0, 4], ['gable', 2, 0, 2], ['gable', -1, 2, 3],
    ['arch', 0, 0, 4], ['arch', 2, 0, 2], ['arch', 1, 0, 2 + 2 * Math.sqrt(0.75)],
  ];
  for (const [profile, x, y, want] of cases) near(ceilingAt(plan(profile), x, y), want, `${profile} at ${x},${y}`);
  const round = { ...plan('cone'), round: 2 };
  near(ceilingAt(round, 0, 0), 4, 'cone centre');
  near(ceilingAt(round, 1, 0), 3, 'cone half way');
  near(ceilingAt({ ...round, profile: 'dome' }, 1, 0), 2 + 2 * Math.sqrt(0.75), 'dome half way');
  // a product's lowest ceiling is at its lowest corner
  near(lowestCeiling(plan('gable'), { x0: 0, x1: 1, y0: 0, y1: 1 }), 3, 'box under a gable');
});

test('fit and clamp: bounds with 2 mm to spare, round floors pull toward the centre', () => {
  const p = plan('flat');
  assert.equal(fitsFloor(p, { x0: -2.001, x1: 0, y0: 0, y1: 3.0015 }), true);
  assert.equal(fitsFloor(p, { x0: -2.01, x1: 0, y0: 0, y1: 1 }), false);
  assert.deepEqual(clampToFloor(p, { x0: 1.5, x1: 2.5, y0: -4, y1: -3 }), { x0: 1, x1: 2, y0: -3, y1: -2 });
  const round = { ...plan('dome'), floor: { x0: -2, x1: 2, y0: -2, y1: 2, z: 0 }, round: 2 };
  const corner = { x0: 1.2, x1: 2, y0: 1.2, y1: 2 };
  assert.equal(fitsFloor(round, corner), false, 'inside the bounds but outside the circle');
  const moved = clampToFloor(round, corner);
  assert.equal(fitsFloor(round, moved), true);
  near(moved.x1 - moved.x0, 0.8, 'size kept');
});

test('scaling a plan by a stretch scales floor, ceilings, openings along their face, the radius by the smaller factor', () => {
  const p = { ...plan('gable'), round: 2, openings: [{ face: '+Y', u: 1, w: 0.9, h: 2, z: 0 }, { face: '-X', u: 1, w: 0.6, h: 1, z: 1 }],
    posts: [{ x: 1, y: 1 }], keepClear: [{ x0: 0, x1: 1, y0: 0, y1: 1 }] };
  const s = scalePlan(p, 2, 1.5, 1.1);
  assert.deepEqual(s.floor, { x0: -4, x1: 4, y0: -4.5, y1: 4.5, z: 0 });
  near(s.ceiling_at_ridge, 4.4, 'ridge');
  near(s.round, 3, 'round');
  assert.deepEqual([s.openings[0].u, s.openings[0].w], [2, 1.8]);
  near(s.openings[1].w, 0.9, 'side opening along the depth');
  assert.deepEqual(s.posts, [{ x: 2, y: 1.5 }]);
  assert.deepEqual(s.keepClear, [{ x0: 0, x1: 2, y0: 0, y1: 1.5 }]);
  assert.equal(scalePlan(null, 2, 2), null);
});
