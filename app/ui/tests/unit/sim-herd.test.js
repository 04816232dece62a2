import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createHerd, setHerdWorld, crossesFence, insideFence } from '../../src/sim/models/herd.js';

const GOATS = { kind: 'livestock', animals: [{ kind: 'goat', size: 1, home: [0, 0] }, { kind: 'goat', size: 1, home: [1, 0.5] }, { kind: 'goat', size: 0.8, home: [-1, 0.4] }] };
const square = (cx, cz, r) => [[cx - r, cz - r], [cx + r, cz - r], [cx + r, cz + r], [cx - r, cz + r]];

function run(herd, seconds, dt = 0.1) {
  for (let t = 0; t < seconds; t += dt) herd.tick(dt);
}

test('fence geometry: crossing and inside', () => {
  const f = [square(0, 0, 5)];
  assert.equal(crossesFence(0, 0, 6, 0, f), true);
  assert.equal(crossesFence(0, 0, 4, 4, f), false);
  assert.equal(insideFence(1, 1, f), true);
  assert.equal(insideFence(7, 1, f), false);
});

test('goats without a fence wander off the lot and report once that they are loose', () => {
  const loose = [];
  setHerdWorld({ half: 12, fences: [], gardens: [], obstacles: [], time: 12, onLoose: (uid, kind) => loose.push([uid, kind]), onGarden: null, reducedMotion: false });
  const herd = createHerd(GOATS, { uid: 'g1', x: 8, z: 2 });
  run(herd, 1800);
  assert.deepEqual(loose, [['g1', 'goat']]);
  assert.ok(herd.animals.some((a) => Math.abs(a.x) > 12 || Math.abs(a.z) > 12), 'past the lot edge');
  assert.ok(herd.animals.every((a) => Math.max(Math.abs(a.x), Math.abs(a.z)) <= 12 + 70), 'not further than the wander limit');
});

test('a fence drawn round the goats keeps them in and nothing is reported', () => {
  const loose = [];
  const fence = square(8, 2, 3.5);
  setHerdWorld({ half: 12, fences: [fence], gardens: [], obstacles: [], time: 12, onLoose: (uid, kind) => loose.push([uid, kind]) });
  const herd = createHerd(GOATS, { uid: 'g2', x: 8, z: 2 });
  run(herd, 1800);
  assert.deepEqual(loose, []);
  assert.ok(herd.animals.every((a) => insideFence(a.x, a.z, [fence])), 'every goat inside');
  assert.ok(herd.animals.some((a) => Math.hypot(a.x - a.home.x, a.z - a.home.z) > 0.5), 'they do move');
});

test('hens in a garden are reported at most every 40 s; tethered animals stay put', () => {
  const seen = [];
  setHerdWorld({ half: 30, fences: [], obstacles: [], time: 12, gardens: [{ uid: 'bed1', x: 0, z: 0, hw: 3, hd: 3 }], onGarden: (uid, g, kind) => seen.push([uid, g, kind]), onLoose: null });
  const hens = createHerd({ kind: 'birds', animals: [{ kind: 'hen', size: 1, home: [0, 0] }] }, { uid: 'h1', x: 0, z: 0 });
  run(hens, 100);
  assert.ok(seen.length >= 1 && seen.length <= 3, `reports ${seen.length}`);
  assert.deepEqual(seen[0], ['h1', 'bed1', 'hen']);
  const cow = createHerd({ kind: 'livestock', tethered: true, animals: [{ kind: 'cow', size: 1.4, home: [0, 0] }] }, { uid: 'c1', x: 10, z: 10 });
  run(cow, 300);
  assert.deepEqual([cow.animals[0].x, cow.animals[0].z], [10, 10]);
});
