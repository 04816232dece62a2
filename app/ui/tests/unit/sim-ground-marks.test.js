import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as THREE from 'three';
import { footprintTiles, latticeRange, GroundMarks, MAX_BLOCKERS } from '../../src/sim/world/marks.js';
import { GroundLayer, gridIndex, patchIndex } from '../../src/sim/world/ground.js';
import { Terrain, makeGrid } from '../../src/sim/lot/ground.js';
import { biomeOf } from '../../src/sim/world/biomes.js';

const rect = (x0, z0, x1, z1) => [[x0, z0], [x1, z0], [x1, z1], [x0, z1]];
const tileAt = (t, i, j) => t.data[(j - t.j0) * t.w + (i - t.i0)];

test('the footprint as whole tiles of the lot grid: covered centres, red where it lands on something', () => {
  // A 2.6 × 1.6 m footprint on a grid whose lines fall on .3 (the lot's half is 31.7).
  const t = footprintTiles(rect(0.5, 0.5, 3.1, 2.1), [rect(2, 1.5, 5, 4)], -31.7, -31.7);
  const covered = [];
  for (let j = t.j0; j < t.j0 + t.h; j++) for (let i = t.i0; i < t.i0 + t.w; i++) if (tileAt(t, i, j)) covered.push([i, j, tileAt(t, i, j)]);
  // Tiles from .3 to 1.3, 1.3 to 2.3 … along x: centres at 0.8, 1.8, 2.8 are covered; along z 0.8, 1.8.
  assert.deepEqual(covered.map(([i, j]) => [i - 31.7 + 0.5, j - 31.7 + 0.5].map((v) => Math.round(v * 10) / 10)),
    [[0.8, 0.8], [1.8, 0.8], [2.8, 0.8], [0.8, 1.8], [1.8, 1.8], [2.8, 1.8]]);
  // The blocker reaches into the tiles of the far row from x 1.3 on: two tiles red.
  assert.deepEqual(covered.filter((c) => c[2] === 2).length, 2);

  // A footprint smaller than a tile still shows the tile under it.
  const tiny = footprintTiles(rect(0.1, 0.1, 0.4, 0.4), [], 0, 0);
  assert.deepEqual([tiny.w, tiny.h, [...tiny.data]], [1, 1, [1]]);
  // Only the first blockers count; tiles merely touching one stay green.
  const many = Array.from({ length: MAX_BLOCKERS }, () => rect(10, 10, 11, 11)).concat([rect(0, 0, 1, 1)]);
  assert.deepEqual([...footprintTiles(rect(0, 0, 2, 1), many, 0, 0).data], [1, 1]);
  assert.deepEqual([...footprintTiles(rect(0, 0, 2, 1), [rect(2, 0, 3, 1)], 0, 0).data], [1, 1]);
});

test('the patch under the pointer is the ground mesh\'s own triangles of those cells', () => {
  const n = 20;
  const range = latticeRange(n, 10, 3, -2, 2.5);
  assert.deepEqual(range, { i0: 10, i1: 16, j0: 5, j1: 11 });
  const patch = patchIndex(n, range);
  assert.equal(patch.length, (range.i1 - range.i0) * (range.j1 - range.j0) * 6);
  // The first and last cells, (10, 5) and (15, 10), as the ground winds them.
  assert.deepEqual([...patch.slice(0, 6)], [115, 136, 116, 116, 136, 137]);
  assert.deepEqual([...patch.slice(-6)], [225, 246, 226, 226, 246, 247]);
  const grid = gridIndex(1);
  assert.ok(grid.array instanceof Uint16Array);
  assert.deepEqual([...grid.array], [0, 2, 1, 1, 2, 3]);
  // 65535 itself restarts strips in WebGL 2: from there the index takes 32 bits.
  assert.ok(gridIndex(254).array instanceof Uint16Array);
  const big = gridIndex(255);
  assert.ok(big.array instanceof Uint32Array);
  assert.equal(big.array.at(-1), 256 * 256 - 1);
  // Held to the lattice at its edges.
  assert.deepEqual(latticeRange(n, 10, 9.5, -9.5, 3), { i0: 16, i1: 20, j0: 0, j1: 4 });
});

// Terrain rising 5 % northward, and a world with just what the ground and the marks read.
function world() {
  const grid = (n, d) => {
    const g = makeGrid(n, d);
    for (let r = 0; r < n; r++) for (let c = 0; c < n; c++) g.heights[r * n + c] = 1000 + 0.05 * (-g.half + r * d);
    return g;
  };
  const terrain = new Terrain({ lat: 35, lon: -111, near: grid(161, 2), mid: grid(101, 40), far: grid(51, 240), elev0: 1000, source: 'tiles' });
  const w = {
    scene: new THREE.Scene(), biome: biomeOf('rocky'), half: 32, q: { near: 0.45 }, lat: 35, lotGroup: new THREE.Group(),
    gridLines: [], stakes: [], landcover: null, look: 'real', plants: null, camera: new THREE.PerspectiveCamera(), terrain,
  };
  w.heightAt = (x, z) => w.terrain.heightAt(x, z);
  w.ground = new GroundLayer(w);
  w.marks = new GroundMarks(w);
  w.ground.setTerrain(terrain);
  return w;
}

const colourNear = (w, x, z) => {
  const pos = w.ground.near.geometry.attributes.position;
  const col = w.ground.near.geometry.attributes.color;
  let best = 0;
  for (let i = 0; i < pos.count; i++) if (Math.hypot(pos.getX(i) - x, pos.getZ(i) - z) < Math.hypot(pos.getX(best) - x, pos.getZ(best) - z)) best = i;
  return [col.getX(best), col.getY(best), col.getZ(best)];
};

test('the plain look greys the ground and shows the survey grid outside the lot; the paved map greys the roads', () => {
  const w = world();
  const green = colourNear(w, 50, 50);
  assert.ok(green[1] > green[2] + 0.02, 'the landscape is green');
  // A paved strip along x = 50 in a 100 m square map of 10 m pixels.
  const data = new Uint8Array(100);
  for (let row = 0; row < 10; row++) data[row * 10 + 0] = 250;
  w.plants = { half: 50, list: [], paved: { n: 10, data } };
  w.ground.recolour();
  const road = colourNear(w, 46, 0);
  const beside = colourNear(w, 25, 0);
  assert.ok(Math.abs(road[1] - road[2]) < Math.abs(beside[1] - beside[2]) * 0.6, `road ${road} beside ${beside}`);
  w.look = 'plain';
  w.ground.recolour();
  w.marks.setPlain(true);
  const grey = colourNear(w, 25, 0);
  assert.ok(Math.abs(grey[0] - grey[1]) < 1e-6 && Math.abs(grey[1] - grey[2]) < 1e-6, 'plain is grey');
  assert.equal(w.marks.u.uSurveyOutside.value, 1);
  assert.ok(w.marks.whole.length === 2 && w.marks.whole.every((o) => o.visible && o.geometry.index), 'over the near and far ground');
  // The tour's survey grid covers the lot too; off, nothing is drawn.
  w.marks.setSurvey(1);
  assert.equal(w.marks.u.uSurveyOutside.value, 0);
  w.marks.setSurvey(0);
  w.marks.setPlain(false);
  assert.equal(w.marks.whole.length, 0);
  // A new ground carries the grid over.
  w.marks.setPlain(true);
  w.ground.setTerrain(w.terrain);
  assert.ok(w.marks.whole.every((o) => w.ground.group.children.includes(o.userData.of)));
});

test('placing shows tiles and glow on a patch of the ground round the pointer, and hides them after', () => {
  const w = world();
  w.marks.showFootprint(rect(-1, -1, 2, 1), [], { x: 0.5, z: 0 });
  const patch = w.marks.patch;
  assert.equal(patch.visible, true);
  assert.equal(patch.geometry.attributes.position, w.ground.near.geometry.attributes.position, 'the ground\'s own vertices');
  assert.ok(patch.geometry.index.count < w.ground.near.geometry.index.count / 4);
  assert.ok(patch.geometry.boundingBox.max.x - patch.geometry.boundingBox.min.x < 60, 'bounds of the patch, not the mesh');
  assert.equal(w.marks.u.uTilesOn.value, 1);
  assert.equal(w.marks.u.uOutline.value.getHex(), 0x1f6b2e);
  // The grid glows 7 m past the footprint's diagonal, on Low only just round it.
  assert.ok(Math.abs(w.marks.u.uPointer.value.z - (7 + Math.hypot(3, 2))) < 1e-9);
  w.quality = 'low';
  w.marks.showFootprint(rect(-1, -1, 2, 1), [], { x: 0.5, z: 0 });
  assert.ok(Math.abs(w.marks.u.uPointer.value.z - (Math.hypot(3, 2) / 2 + 1)) < 1e-9);
  delete w.quality;
  // A small move keeps the patch; a long one cuts a new one.
  w.marks.showFootprint(rect(0, -1, 3, 1), [rect(2, 0, 4, 2)], { x: 1.5, z: 0 });
  assert.equal(w.marks.patch, patch);
  assert.equal(w.marks.u.uOutline.value.getHex(), 0xd8402e);
  w.marks.showFootprint(rect(19, -1, 22, 1), [], { x: 20.5, z: 0 });
  assert.notEqual(w.marks.patch, patch);
  w.marks.hideFootprint();
  assert.equal(w.marks.patch.visible, false);
  assert.equal(w.marks.u.uTilesOn.value + w.marks.u.uGlow.value, 0);
});
