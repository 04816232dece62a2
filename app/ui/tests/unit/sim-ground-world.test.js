import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as THREE from 'three';
import { GroundLayer, contourSegments, ringRadii, drape } from '../../src/sim/world/ground.js';
import { coverVegetation, treeMixAt } from '../../src/sim/world/vegetation.js';
import { Terrain, makeGrid } from '../../src/sim/lot/ground.js';
import { biomeOf } from '../../src/sim/world/biomes.js';

// Terrain rising 5 % northward; the far grid's south lies at `low` m.
function slope(low = 500) {
  const grid = (n, d, f) => {
    const g = makeGrid(n, d);
    for (let r = 0; r < n; r++) for (let c = 0; c < n; c++) g.heights[r * n + c] = f(-g.half + c * d, -g.half + r * d);
    return g;
  };
  const plane = (x, z) => 1000 + 0.05 * z;
  return new Terrain({
    lat: 35, lon: -111, near: grid(161, 2, plane), mid: grid(101, 40, plane),
    far: grid(51, 240, (x, z) => (z < -3000 ? low : plane(x, z))), elev0: 1000, source: 'tiles',
  });
}

// Just what the ground layer reads of the world.
function fakeWorld() {
  const lotGroup = new THREE.Group();
  const lawn = new THREE.Mesh(new THREE.PlaneGeometry(1, 1), new THREE.MeshBasicMaterial());
  lawn.name = 'lawn';
  lotGroup.add(lawn);
  const line = (pts) => new THREE.LineSegments(new THREE.BufferGeometry().setAttribute('position', new THREE.Float32BufferAttribute(pts, 3)));
  const w = {
    scene: new THREE.Scene(), biome: biomeOf('rocky'), half: 32, q: { near: 0.45 }, lat: 35, lotGroup,
    gridLines: [line([-32, 0, 0, 32, 0, 0])], boundary: line([-32, 0, -32, 32, 0, -32]), stakes: [], landcover: null,
  };
  w.heightAt = (x, z) => w.terrain?.heightAt(x, z) ?? 0;
  return w;
}

test('the ground follows the terrain, and a sea shows only where the far ground reaches it', () => {
  const w = fakeWorld();
  const g = new GroundLayer(w);
  w.terrain = slope();
  g.setTerrain(w.terrain);
  const names = g.group.children.map((o) => o.name);
  assert.ok(names.includes('ground-near') && names.includes('ground-far'));
  assert.ok(!names.includes('sea'));
  const pos = g.near.geometry.attributes.position;
  for (let i = 0; i < pos.count; i += 997) assert.ok(Math.abs(pos.getY(i) - 0.05 * pos.getZ(i)) < 0.05);
  assert.equal(w.lotGroup.getObjectByName('lawn').visible, false);
  // the lot's boundary lies on the ground
  const edge = w.lotGroup.getObjectByName('ground-boundary').geometry.attributes.position;
  assert.ok(Math.abs(edge.getY(0) - (0.05 * -32 + 0.08)) < 0.01);
  const coast = slope(-20);
  w.terrain = coast;
  g.setTerrain(coast);
  const sea = g.group.getObjectByName('sea');
  assert.ok(sea && Math.abs(sea.position.y - (-1000 + 0.3)) < 1e-9);
  g.setTerrain(null);
  assert.equal(g.group.children.length, 0);
  assert.equal(w.lotGroup.getObjectByName('ground-boundary'), undefined);
});

test('a new pad re-shapes the ground near it only', () => {
  const w = fakeWorld();
  const g = new GroundLayer(w);
  w.terrain = slope();
  g.setTerrain(w.terrain);
  const pos = g.near.geometry.attributes.position;
  const before = Float32Array.from(pos.array);
  g.setPads([{ uid: 'a', x: 10, z: 10, hw: 3, hd: 3, rot: 0, y: 0.5, skirt: 1.5 }]);
  let onPad = 0;
  for (let i = 0; i < pos.count; i++) {
    const x = pos.getX(i);
    const z = pos.getZ(i);
    const far = Math.hypot(x - 10, z - 10) > Math.hypot(3, 3) + 1.5 + 0.5;
    if (far) assert.equal(pos.getY(i), before[i * 3 + 1]);
    if (Math.abs(x - 10) < 3 && Math.abs(z - 10) < 3) { assert.ok(Math.abs(pos.getY(i) - 0.5) < 1e-6); onPad++; }
  }
  assert.ok(onPad > 4);
});

test('contours fall on their levels, bold every fifth; rings reach the horizon', () => {
  const { thin, bold } = contourSegments((x, z) => 0.05 * z, 40, 0.5, 2, 0);
  assert.ok(thin.length && bold.length);
  for (let i = 0; i < thin.length; i += 3) assert.ok(Math.abs(0.05 * thin[i + 2] - thin[i + 1]) < 1e-6);
  for (let i = 1; i < bold.length; i += 3) assert.ok(Math.abs(Math.round(bold[i] / 2.5) * 2.5 - bold[i]) < 1e-6);
  const radii = ringRadii(100);
  assert.equal(radii[0], 100);
  assert.equal(radii[radii.length - 1], 29000);
  const d = drape([[0, 0], [3, 0]], (x) => x, 1, 0);
  assert.deepEqual(d.filter((_, i) => i % 3 === 1), [0, 1, 1, 2, 2, 3]);
});

test('vegetation from land cover: trees where the photo shows them, kinds from elevation and latitude', () => {
  // Flagstaff-like pine country; a Montana point at the same height is colder.
  assert.deepEqual(treeMixAt('rocky', 2100, 35).map((e) => e.id), ['vegPonderosa', 'vegOak', 'vegJuniper']);
  assert.deepEqual(treeMixAt('rocky', 2800, 47).map((e) => e.id), ['vegJuniper', 'vegPinyon']);
  assert.deepEqual(treeMixAt('desert', 600, 33).map((e) => e.id), ['vegSaguaro', 'vegJuniper']);
  assert.deepEqual(treeMixAt('appalachian', 600, 37).map((e) => e.id), ['vegOak', 'vegMaple', 'vegFir']);
  // A land cover of 150 m half: the west half forest, the east half bare, a wet hollow in the south.
  const n = 75;
  const cover = { half: 150, n, d: 4, tree: new Float32Array(n * n), green: new Float32Array(n * n), bare: new Float32Array(n * n), water: new Float32Array(n * n) };
  for (let r = 0; r < n; r++) for (let c = 0; c < n; c++) { const west = c < n / 2; cover.tree[r * n + c] = west ? 0.9 : 0; cover.bare[r * n + c] = west ? 0 : 0.6; }
  const veg = coverVegetation({
    cover, lotHalf: 32, density: 1, heightAt: (x, z) => (z < -100 ? -2000 : 0), slope: () => 0.05, elev0: 1000, lat: 35, landscape: 'appalachian',
  });
  const trees = veg.list.filter((p) => !p.under);
  assert.ok(trees.length > 100);
  for (const p of veg.list) {
    assert.ok(Math.max(Math.abs(p.x), Math.abs(p.z)) > 35, 'nothing on the lot');
    assert.ok(p.z >= -100, 'nothing below the sea');
  }
  assert.ok(trees.every((p) => p.x > -2));
  assert.ok(veg.list.some((p) => p.model === 'vegBoulders' && p.x < 0));
  assert.ok(veg.list.some((p) => p.model === 'vegLog'));
  assert.equal(coverVegetation({ cover: null, lotHalf: 32, heightAt: () => 0, slope: () => 0 }), null);
});
