import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as THREE from 'three';
import { handleAngle, riders, toLocal, fromLocal, DRAG_PX, MARQUEE_MIN_PX, DESELECT_MEMORY_MS } from '../../src/sim/edit/pointer.js';
import { ghostSpot, placingText, landsOn, CLICK_PX, DOUBLE_GUARD_MS } from '../../src/sim/edit/place.js';
import { footprintOf } from '../../src/sim/edit/geometry.js';
import { bounce, dropDuration, Motions } from '../../src/sim/edit/motion.js';
import { copySpot } from '../../src/sim/core/place.js';
import { libraryMarks, libraryTiles } from '../../src/sim/panels/library.js';
import { CATALOG } from '../../src/sim/catalog/catalog.js';
import { TILE_DRAG_PX } from '../../src/sim/panels/systems.js';

test('gesture thresholds: a 5 px press is a click, 7 px drags; the guards last 600 and 700 ms', () => {
  const drags = (px, limit) => px > limit;
  assert.deepEqual([5, 7].map((px) => drags(px, TILE_DRAG_PX)), [false, true], 'tiles drag past 6 px');
  assert.deepEqual([3, 5].map((px) => drags(px, DRAG_PX)), [false, true], 'things carry past 4 px');
  assert.deepEqual([CLICK_PX, MARQUEE_MIN_PX, DOUBLE_GUARD_MS, DESELECT_MEMORY_MS], [4, 6, 600, 700]);
});

test('the handle turns in 15° steps unless Alt is held', () => {
  const cases = [
    [1, 0, false, 0], [0, -1, false, 90], [-1, 0, false, 180], [0, 1, false, 270],
    [1, -0.12, false, 0], [1, -0.2, false, 15], [1, -0.2, true, 11],
  ];
  for (const [x, z, free, want] of cases) assert.equal(handleAngle(0, 0, x, z, free), want, `${x},${z}`);
});

test('followers keep their place in the leader frame; riders ride along', () => {
  const leader = { x: 2, z: 3, rot: 90 };
  const off = toLocal(leader, 4, 3);
  const turned = fromLocal({ ...leader, rot: 180 }, off);
  assert.ok(Math.abs(turned.x - 2) < 1e-9 && Math.abs(turned.z - 1) < 1e-9, 'a quarter turn more swings it round');
  const items = [
    { uid: 'roof' }, { uid: 'p1', mount: { on: 'roof' } }, { uid: 'p2', mount: { on: 'roof' } }, { uid: 'box', mount: { on: 'p1' } },
    { uid: 'tank' }, { uid: 'tank2' }, { uid: 'spout' },
  ];
  assert.deepEqual(riders(items, ['roof']).sort(), ['box', 'p1', 'p2']);
  const links = (uid) => ({ tank: ['tank2', 'spout'] }[uid] ?? []);
  assert.deepEqual(riders(items, ['tank'], links).sort(), ['spout', 'tank2'], 'a linked tank and the downspout travel');
});

test('placing: the ghost snaps to half metres inside the lot; the bar says how', () => {
  assert.deepEqual(ghostSpot({ x: 1.26, z: -3.74 }, 20), { x: 1.5, z: -3.5 });
  assert.deepEqual(ghostSpot({ x: 40, z: -40 }, 20), { x: 19.5, z: -19.5 });
  assert.equal(placingText('Raised bed 4×8', false), 'Placing Raised bed 4×8 · click the lot · Shift-click to place more · Esc to stop');
  assert.equal(placingText('Raised bed 4×8', true), 'Placing Raised bed 4×8 · click the lot');
  assert.deepEqual(copySpot({ x: 0, z: 0 }, 1, 20), { x: 2, z: 0.5 });
  assert.deepEqual(copySpot({ x: 19, z: 19.4 }, 2, 20), { x: 19.5, z: 19.5 }, 'the copy stays on the lot');
});

test('the things a footprint lands on, which glow and get pushed: not mounted ones, carried ones or a graze', () => {
  const square = { minX: -1, maxX: 1, minZ: -1, maxZ: 1 };
  const items = [
    { uid: 'table', x: 0.5, z: 0 },
    { uid: 'panel', x: 0, z: 0, mount: { on: 'table', y: 1 } },
    { uid: 'grazed', x: 1.97, z: 0 },
    { uid: 'carried', x: -0.5, z: 0 },
    { uid: 'far', x: 6, z: 6 },
    // unturned it would stand clear; turned, a corner reaches in
    { uid: 'turned', x: 0, z: 2.2, rot: 45 },
  ];
  const polyOf = (p) => footprintOf(p, square);
  const under = landsOn(footprintOf({ x: 0, z: 0, rot: 0 }, square), items, polyOf, new Set(['carried']));
  assert.deepEqual(under.map((p) => p.uid), ['table', 'turned']);
});

test('a dropped thing bounces down and comes to rest at its height and scale', () => {
  assert.equal(bounce(0), 0);
  assert.ok(Math.abs(bounce(1) - 1) < 1e-9);
  assert.ok(Math.abs(bounce(1 / 2.75) - 1) < 1e-9, 'the first impact');
  assert.ok(bounce(0.5) < 1, 'then up again');
  assert.equal(dropDuration(0), 0.55);
  assert.equal(dropDuration(10), 0.8);
  const obj = new THREE.Object3D();
  const m = new Motions();
  obj.position.set(1, 0, 2);
  m.land(obj, 2);
  assert.ok(Math.abs(obj.position.y - 1.6) < 1e-9, 'from 1.1 + 0.25 × footprint');
  let dust = 0;
  m.onDust = () => dust++;
  for (let i = 0; i < 60 && m.busy(obj); i++) m.tick(1 / 30);
  assert.ok(!m.busy(obj));
  assert.deepEqual([obj.position.x, obj.position.y, obj.position.z, obj.scale.y], [1, 0, 2, 1]);
  assert.equal(dust, 1);
});

test('the Systems pane: marks with counts, a search over name, vendor and outputs, nothing found', () => {
  const marks = libraryMarks(CATALOG);
  assert.deepEqual(marks.slice(0, 9).map((m) => m.label), ['All', 'Shelter', 'Power', 'Water', 'Food', 'Waste', 'Heat', 'Vehicles', 'Land']);
  assert.equal(marks[0].count, marks.slice(1, 9).reduce((s, m) => s + m.count, 0));
  const barrel = libraryTiles(CATALOG, 'Power', 'BARREL');
  assert.equal(barrel.heading, 'Results');
  assert.ok(barrel.items.some((i) => i.id === 'barrel'));
  assert.ok(libraryTiles(CATALOG, 'All', 'stored water').items.some((i) => i.id === 'ibc'), 'outputs count');
  assert.ok(libraryTiles(CATALOG, 'All', 'home improvement').items.some((i) => i.id === 'barrel'), 'vendors count');
  assert.deepEqual(libraryTiles(CATALOG, 'All', 'zzzz').items, []);
  const heat = libraryTiles(CATALOG, 'Heat & Cooking');
  assert.equal(heat.heading, 'Heat & Cooking');
  assert.ok(heat.items.every((i) => i.category === 'Heat & Cooking' && !i.retired));
});
