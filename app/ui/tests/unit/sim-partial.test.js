import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as THREE from 'three';
import { boxRect, unionRect, LiveRects, outsideRect, FULL } from '../../src/sim/world/partial.js';
import { liveObjects } from '../../src/sim/edit/live.js';

const W = 800;
const H = 600;

// A camera at (0, 10, 20) looking at the origin, as the stage's.
function stage() {
  const camera = new THREE.PerspectiveCamera(38, W / H, 0.2, 6000);
  camera.position.set(0, 10, 20);
  camera.lookAt(0, 0, 0);
  camera.updateMatrixWorld();
  const scene = new THREE.Scene();
  return { camera, scene };
}

const cube = (x, y, z, s = 1) => {
  const m = new THREE.Mesh(new THREE.BoxGeometry(s, s, s), new THREE.MeshBasicMaterial());
  m.position.set(x, y, z);
  return m;
};

const toPixels = (v, camera) => {
  const p = v.clone().project(camera);
  return [(p.x * 0.5 + 0.5) * W, (p.y * 0.5 + 0.5) * H];
};

test('a box covers the pixels its corners project to, with a margin; off screen none; behind the camera all', () => {
  const { camera } = stage();
  const b = new THREE.Box3(new THREE.Vector3(-1, 0, -1), new THREE.Vector3(1, 2, 1));
  const r = boxRect(b, camera, W, H);
  for (let i = 0; i < 8; i++) {
    const [x, y] = toPixels(new THREE.Vector3(i & 1 ? 1 : -1, i & 2 ? 2 : 0, i & 4 ? 1 : -1), camera);
    assert.ok(x > r.x0 && x < r.x1 && y > r.y0 && y < r.y1, `corner ${i}`);
  }
  assert.ok(r.x1 - r.x0 < W / 4 && r.y1 - r.y0 < H / 4);

  const aside = new THREE.Box3(new THREE.Vector3(400, 0, 0), new THREE.Vector3(401, 1, 1));
  assert.equal(boxRect(aside, camera, W, H), null);
  const behind = new THREE.Box3(new THREE.Vector3(-1, 9, 19), new THREE.Vector3(1, 11, 25));
  assert.equal(boxRect(behind, camera, W, H), FULL);
  // partly off the edge: held on the canvas
  const edge = boxRect(new THREE.Box3(new THREE.Vector3(-100, 0, -1), new THREE.Vector3(0, 1, 1)), camera, W, H);
  assert.equal(edge.x0, 0);
});

test('union of rectangles: empty sides drop out, the whole frame wins', () => {
  const a = { x0: 10, y0: 20, x1: 30, y1: 40 };
  const b = { x0: 25, y0: 5, x1: 50, y1: 35 };
  assert.deepEqual(unionRect(a, b), { x0: 10, y0: 5, x1: 50, y1: 40 });
  assert.equal(unionRect(null, a), a);
  assert.equal(unionRect(a, null), a);
  assert.equal(unionRect(a, FULL), FULL);
});

test('a live object is drawn again where it was and where it is, until it is gone', () => {
  const { camera, scene } = stage();
  const ghost = cube(-4, 0.5, 0);
  scene.add(ghost);
  scene.updateMatrixWorld();
  const rects = new LiveRects();
  // nothing known yet: the whole frame
  assert.equal(rects.update([ghost], camera, W, H), FULL);
  const first = boxRect(new THREE.Box3().setFromObject(ghost), camera, W, H);
  ghost.position.x = 4;
  scene.updateMatrixWorld();
  const both = rects.update([ghost], camera, W, H);
  const now = boxRect(new THREE.Box3().setFromObject(ghost), camera, W, H);
  assert.deepEqual(both, unionRect(first, now));
  assert.ok(both.x0 < W / 2 && both.x1 > W / 2, 'spans the move');

  // hidden: only where it was; then nothing
  ghost.visible = false;
  assert.deepEqual(rects.update([ghost], camera, W, H), now);
  assert.equal(rects.update([ghost], camera, W, H), null);

  // taken out of the scene while live: its last place is drawn again once
  ghost.visible = true;
  rects.update([ghost], camera, W, H);
  ghost.removeFromParent();
  assert.deepEqual(rects.update([ghost], camera, W, H), now);
  assert.equal(rects.update([], camera, W, H), null);

  // a frame drawn by other code: where things are is unknown once
  scene.add(ghost);
  rects.update([ghost], camera, W, H);
  rects.update(null, camera, W, H);
  assert.equal(rects.update([ghost], camera, W, H), FULL);
  assert.deepEqual(rects.update([ghost], camera, W, H), now);
});

test("a live object's children count, and most of the canvas means the whole frame", () => {
  const { camera, scene } = stage();
  const carried = cube(0, 0.5, 0);
  const lid = cube(3, 0.5, 0);
  carried.add(lid);
  scene.add(carried);
  scene.updateMatrixWorld();
  const rects = new LiveRects();
  rects.update([carried], camera, W, H);
  const r = rects.update([carried], camera, W, H);
  const [lidX] = toPixels(new THREE.Vector3(3.5, 0.5, 0), camera);
  assert.ok(r.x1 > lidX);

  const huge = cube(0, 0, 0, 30);
  scene.add(huge);
  scene.updateMatrixWorld();
  rects.update([huge], camera, W, H);
  assert.equal(rects.update([huge], camera, W, H), FULL);
});

test('what lies wholly outside the rectangle is skipped; parents, unculled and hidden objects are kept', () => {
  const { camera, scene } = stage();
  const inside = cube(0, 0.5, 0);
  const outside = cube(8, 0.5, 0);
  const sky = cube(-8, 0.5, 0);
  sky.frustumCulled = false;
  const parent = cube(8, 0.5, 4);
  parent.add(cube(0, 0, 0, 0.2));
  const hidden = cube(-8, 0.5, 4);
  hidden.visible = false;
  const line = new THREE.Line(new THREE.BufferGeometry().setFromPoints([new THREE.Vector3(8, 0, -4), new THREE.Vector3(9, 0, -4)]));
  scene.add(inside, outside, sky, parent, hidden, line);
  scene.updateMatrixWorld();
  const rect = boxRect(new THREE.Box3().setFromObject(inside), camera, W, H);
  const out = outsideRect(scene, camera, rect, W, H);
  assert.ok(out.includes(outside) && out.includes(line) && out.includes(parent.children[0]));
  for (const kept of [inside, sky, parent, hidden]) assert.ok(!out.includes(kept));
});

test('live objects: the ghost, pads, ground marks, rings and things in motion; a swinging part draws the whole frame', () => {
  const ghost = {}, pad = {}, glow = {}, marks = {}, ring = {}, carried = {};
  const app = {
    placer: { ghost, pad, glows: [glow] }, world: { marks: { patch: marks } },
    ring, handle: null, stem: undefined, groupRings: [],
    motions: { list: new Map([[carried, { mode: 'carry' }]]) },
  };
  assert.deepEqual(liveObjects(app), [ghost, pad, glow, marks, ring, carried]);
  app.motions.list.set({}, { mode: 'swing' });
  assert.equal(liveObjects(app), null);
});

test('a large ground mesh is drawn in part: every triangle that reaches into the rectangle, in its own order', () => {
  const { camera, scene } = stage();
  // 80 x 80 quads on the ground, lifted a little as the landscape lifts its own
  const ground = new THREE.Mesh(new THREE.PlaneGeometry(100, 100, 80, 80).rotateX(-Math.PI / 2), new THREE.MeshBasicMaterial());
  ground.position.y = -0.02;
  const small = cube(0, 0.5, 0);
  scene.add(ground, small);
  scene.updateMatrixWorld();
  const index = ground.geometry.index.array;
  const pos = ground.geometry.attributes.position;
  const world = (i) => new THREE.Vector3().fromBufferAttribute(pos, i).applyMatrix4(ground.matrixWorld);
  const screen = (i) => toPixels(world(i), camera);
  const inFront = (i) => world(i).applyMatrix4(camera.matrixWorldInverse).z < -camera.near;
  for (const rect of [{ x0: 380, y0: 280, x1: 420, y1: 330 }, { x0: 0, y0: 0, x1: 120, y1: 90 }, { x0: 700, y0: 500, x1: 800, y1: 600 }]) {
    const narrowed = [];
    const out = outsideRect(scene, camera, rect, W, H, narrowed);
    const entry = narrowed.find(([o]) => o === ground);
    assert.ok(entry && !out.includes(ground));
    const part = entry[1];
    const kept = part.index.array.subarray(0, part.drawRange.count);
    assert.ok(kept.length < index.length / 4, `${kept.length} of ${index.length}`);
    // whole triangles, a run of the index in the same order
    const triangles = new Set();
    let at = -1;
    for (let k = 0; k < kept.length; k += 3) {
      let t = at + 1;
      while (t * 3 < index.length && !(index[t * 3] === kept[k] && index[t * 3 + 1] === kept[k + 1] && index[t * 3 + 2] === kept[k + 2])) t++;
      assert.ok(t * 3 < index.length, 'a triangle of the mesh, after the one before');
      triangles.add(t);
      at = t;
    }
    // no triangle with a corner inside the rectangle is left out
    let inside = 0;
    for (let t = 0; t * 3 < index.length; t++) {
      const corners = [0, 1, 2].map((c) => index[t * 3 + c]);
      if (corners.some((i) => inFront(i) === false)) continue;
      const reaches = corners.map(screen).some(([x, y]) => x >= rect.x0 && x <= rect.x1 && y >= rect.y0 && y <= rect.y1);
      if (!reaches) continue;
      inside++;
      assert.ok(triangles.has(t), `triangle ${t} reaches into the rectangle`);
    }
    assert.ok(inside > 0);
    // the shared vertices and the whole mesh's bounds
    assert.equal(part.attributes.position, pos);
    assert.equal(part.boundingSphere, ground.geometry.boundingSphere);
  }
  // a small mesh is never split
  const narrowed = [];
  outsideRect(scene, camera, { x0: 380, y0: 280, x1: 420, y1: 330 }, W, H, narrowed);
  assert.ok(!narrowed.some(([o]) => o === small));
});

test('a ground mesh wholly outside the rectangle is skipped, and moved vertices are grouped again', () => {
  const { camera, scene } = stage();
  const ground = new THREE.Mesh(new THREE.PlaneGeometry(40, 40, 60, 60).rotateX(-Math.PI / 2), new THREE.MeshBasicMaterial());
  ground.position.set(-200, 0, 0);
  scene.add(ground);
  scene.updateMatrixWorld();
  const rect = { x0: 380, y0: 280, x1: 420, y1: 330 };
  const narrowed = [];
  assert.ok(outsideRect(scene, camera, rect, W, H, narrowed).includes(ground));
  // the vertices move under the rectangle: the old bounds must not hold
  ground.position.set(0, 0, 0);
  scene.updateMatrixWorld();
  const before = [];
  outsideRect(scene, camera, rect, W, H, before);
  const counted = before[0][1].drawRange.count;
  ground.geometry.attributes.position.array.fill(0);
  ground.geometry.attributes.position.needsUpdate = true;
  const after = [];
  outsideRect(scene, camera, rect, W, H, after);
  // every vertex at the origin, under the rectangle: all triangles reach into it
  assert.equal(after[0][1].drawRange.count, ground.geometry.index.count);
  assert.ok(counted < ground.geometry.index.count);
});

test('copies sharing one large geometry: the first is drawn in part, the others whole', () => {
  const { camera, scene } = stage();
  const geo = new THREE.PlaneGeometry(40, 40, 60, 60).rotateX(-Math.PI / 2);
  const a = new THREE.Mesh(geo, new THREE.MeshBasicMaterial());
  const b = new THREE.Mesh(geo, a.material);
  b.position.set(1, 0, 1);
  scene.add(a, b);
  scene.updateMatrixWorld();
  const narrowed = [];
  const out = outsideRect(scene, camera, { x0: 380, y0: 280, x1: 420, y1: 330 }, W, H, narrowed);
  // one narrowed geometry cannot hold two copies' triangles at once
  assert.deepEqual(narrowed.map(([o]) => o), [a]);
  assert.ok(!out.includes(b));
});
