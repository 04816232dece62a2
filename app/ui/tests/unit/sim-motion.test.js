import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as THREE from 'three';
import { easeOutCubic, frameAllView, frameLotView, CameraGlide, FRAME_MS } from '../../src/sim/edit/frame.js';
import { ringAt, puffAt, makePuff, puffCount, RING_S } from '../../src/sim/edit/dust.js';
import { hingeOf, movableParts, hingeAt } from '../../src/sim/models/movable.js';
import { buildModel } from '../../src/sim/models/model.js';
import { xrayParts } from '../../src/sim/edit/xray.js';
import { Motions } from '../../src/sim/edit/motion.js';

const near = (a, b, eps = 1e-6) => Math.abs(a - b) < eps;
const dist = (a, b) => Math.hypot(a.x - b.x, a.y - b.y, a.z - b.z);
const unit = (v) => { const l = Math.hypot(...v); return v.map((x) => x / l); };

test('framing everything: the bounding sphere at 2.9 × radius along (0.62, 0.27, 0.72), at least 6 m, target no higher than 1.2 m', () => {
  const cases = [
    // [sphere, half, target, distance]
    [{ x: 3, y: 2.5, z: -4, radius: 10 }, 31.8, { x: 3, y: 1.2, z: -4 }, 29],
    [{ x: 0, y: 0.4, z: 0, radius: 2 }, 31.8, { x: 0, y: 0.4, z: 0 }, 17.4],
    [null, 31.8, { x: 0, y: 0, z: 0 }, 2.9 * 14],
    [null, 10, { x: 0, y: 0, z: 0 }, 2.9 * 10],
  ];
  for (const [sphere, half, target, d] of cases) {
    const v = frameAllView(sphere, half);
    assert.deepEqual(v.target, target);
    assert.ok(near(dist(v.position, v.target), d), `distance ${d}`);
    const dir = unit([v.position.x - target.x, v.position.y - target.y, v.position.z - target.z]);
    unit([0.62, 0.27, 0.72]).forEach((c, i) => assert.ok(near(dir[i], c), 'direction'));
  }
  const lot = frameLotView(100);
  assert.deepEqual(lot.target, { x: 0, y: 0, z: 0 });
  assert.ok(near(dist(lot.position, lot.target), 210));
  unit([0.62, 0.7, 0.72]).forEach((c, i) => assert.ok(near(unit([lot.position.x, lot.position.y, lot.position.z])[i], c)));
});

test('the frame glide eases out over 700 ms and ends exactly on the view', () => {
  assert.deepEqual([0, 0.5, 1, 2].map(easeOutCubic), [0, 0.875, 1, 1]);
  const glide = new CameraGlide();
  const from = { target: { x: 0, y: 0, z: 0 }, position: { x: 10, y: 10, z: 10 } };
  const to = { target: { x: 4, y: 1, z: -2 }, position: { x: 30, y: 12, z: 34 } };
  glide.start(from, to);
  assert.equal(FRAME_MS, 700);
  const half = glide.tick(0.35);
  assert.ok(near(half.target.x, 4 * 0.875), 'half the time, most of the way');
  assert.ok(glide.busy);
  const end = glide.tick(0.4);
  assert.deepEqual(end, to);
  assert.ok(!glide.busy);
  assert.equal(glide.tick(0.1), null);
  glide.start(from, to);
  glide.stop();
  assert.equal(glide.tick(0.1), null, 'a user orbit stops it');
});

test('dust: the ring grows from 0.7 to 1.5 × 0.7 r and fades from 0.55 in 0.6 s; puffs slow, sink, grow 2.6 times and fade', () => {
  assert.deepEqual(ringAt(0, 2), { scale: 0.7 * 2 * 0.7, opacity: 0.55 });
  const late = ringAt(RING_S - 1e-9, 2);
  assert.ok(near(late.scale, 0.7 * 2 * 1.5, 1e-6) && late.opacity < 1e-6);
  assert.equal(ringAt(0.6, 2), null);
  assert.deepEqual([0, 1, 2.5].map(puffCount), [8, 12, 18]);
  const low = makePuff(1, () => 0);
  const high = makePuff(1, () => 0.999999);
  assert.deepEqual([low.speed, low.up, low.life], [0.8, 0.5, 0.7]);
  assert.ok(near(high.speed, 2, 1e-5) && near(high.up, 1.1, 1e-5) && near(high.life, 1.1, 1e-5));
  const p = { ux: 1, uz: 0, from: 0.45, speed: 2, up: 1, life: 1 };
  const a = puffAt(p, 0);
  assert.deepEqual([a.x, a.size, a.opacity], [0.45, 0.5, 0.7]);
  const b = puffAt(p, 0.5);
  const c = puffAt(p, 0.9);
  assert.ok(b.x > a.x && c.x > b.x && c.x - b.x < b.x - a.x, 'thrown outward and slowing');
  assert.ok(near(b.size, 0.5 * 1.8) && near(b.opacity, 0.35), 'half way through its life');
  assert.ok(puffAt({ ...p, up: 0 }, 0.9).y >= 0.05, 'never under the ground');
  assert.equal(puffAt(p, 1), null);
});

test('movable parts: a flat part is a lid on its back edge, an upright one a door swinging out of its face', () => {
  const xyz = ([x, y, z]) => ({ x, y, z });
  const cases = [
    // [label, min, max, hinge point, axis, opening angle]
    ['front door', [-0.45, 0, 2.3], [0.45, 2, 2.36], [-0.45, 1, 2.33], 'y', -1.75],
    ['back door', [-0.45, 0, -2.36], [0.45, 2, -2.3], [-0.45, 1, -2.33], 'y', 1.75],
    ['side door', [1.2, 0.6, 1.15], [1.25, 1.5, 1.85], [1.225, 1.05, 1.15], 'y', 1.75],
    ['barrel lid', [-0.15, 1.1, -0.15], [0.15, 1.15, 0.15], [0, 1.15, -0.15], 'x', 1.75],
  ];
  for (const [label, min, max, at, axis, open] of cases) {
    const h = hingeOf({ min: xyz(min), max: xyz(max) });
    assert.ok(h.at.every((v, i) => near(v, at[i])), label);
    assert.deepEqual([h.axis, h.open], [axis, open], label);
  }
  const parts = (names) => names.map((name) => ({ name }));
  assert.deepEqual([...movableParts(parts(['body', 'door', 'lid', 'lid']))], [1, 2, 3]);
  assert.deepEqual([...movableParts(parts(['lid', 'lid', 'lid', 'door']))], [3], 'a row of three lids stays shut');
  // A cabin's door opens and shuts on a click; shut, it costs no mesh of its own.
  const cabin = buildModel('cabin');
  const meshes = () => { const out = []; cabin.traverseVisible((o) => { if (o.isMesh) out.push(o); }); return out; };
  const shut = meshes().length;
  const [pivot] = cabin.userData.hinges;
  const { min, max } = pivot.userData.box;
  const onDoor = new THREE.Vector3((min.x + max.x) / 2, (min.y + max.y) / 2, max.z);
  assert.equal(hingeAt(cabin, onDoor), pivot);
  assert.equal(hingeAt(cabin, new THREE.Vector3(0, 1, -max.z)), null, 'the back wall has no door');
  const m = new Motions();
  assert.equal(m.swing(pivot), true);
  for (let i = 0; i < 20; i++) m.tick(0.05);
  assert.ok(near(pivot.rotation.y, pivot.userData.hinge.open));
  assert.ok(pivot.visible, 'the open door shows on its hinge');
  assert.equal(m.swing(pivot), false);
  for (let i = 0; i < 20; i++) m.tick(0.05);
  assert.equal(pivot.rotation.y, 0);
  assert.equal(meshes().length, shut, 'shut again, the model draws as before');
  cabin.getObjectByName('procedural').visible = false;
  assert.equal(hingeAt(cabin, onDoor), null, 'a model drawn from a file keeps its procedural door shut');
});

test('a carried thing is picked up where it stands and snaps most of the way to a dock', () => {
  const obj = new THREE.Object3D();
  obj.position.set(2, 0, 2);
  const m = new Motions();
  m.pick(obj);
  m.tick(0.5);
  assert.ok(near(obj.position.x, 2) && obj.position.y > 0.3, 'lifted in place');
  m.snapTo(obj, 6, 0, 2);
  assert.ok(near(obj.position.x, 5), '75 % of the way at once');
  m.stopAll();
  assert.equal(obj.scale.x, 1);
});

test('the septic X-ray holds the buried tank, risers, box, pipes and three chamber trenches, all under the lids', () => {
  const parts = xrayParts();
  assert.deepEqual(parts.map(([n]) => n), ['tank', 'risers', 'dbox', 'pipes', 'chambers', 'gravel']);
  const byName = Object.fromEntries(parts.map(([n, , list]) => [n, list]));
  assert.equal(byName.chambers.length, 3);
  assert.equal(byName.risers.length, 2);
  for (const [name, , list] of parts) {
    for (const g of list) {
      g.computeBoundingBox();
      assert.ok(g.boundingBox.max.y <= 0.06, `${name} stays below the surface model`);
    }
  }
  const septic = new THREE.Box3();
  for (const g of byName.chambers) septic.union(g.boundingBox);
  assert.ok(near(septic.max.z - septic.min.z, 13, 1e-6), 'trenches of 45 ft (13 m)');
});
