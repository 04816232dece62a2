import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as THREE from 'three';
import { JoinLayer, joinSignature, setJoinLook, GHOST } from '../../src/sim/joins/layer.js';
import { autoJoins } from '../../src/sim/joins/index.js';
import { shapeOf } from '../../src/sim/models/shape.js';
import { byId } from '../../src/sim/catalog/catalog.js';

const at = (uid, id, x, z, more = {}) => ({ uid, item: byId.get(id), x, z, rot: 0, ...more });
const lotOf = (things) => ({
  get: (u) => { const p = things.find((q) => q.uid === u); return p && { p, y: 0, mounted: false }; },
  all: () => things, ground: () => 0, half: 40,
});
const named = (root, name) => {
  const out = [];
  root.traverse((o) => { if (o.isMesh && o.material?.name === name) out.push(o); });
  return out;
};
// What the shown meshes under root draw: each triangle's corners in root's
// space (to the millimetre) with their normals, and its material.
const shownTriangles = (root) => {
  root.updateMatrixWorld(true);
  const out = [];
  const v = new THREE.Vector3(), n = new THREE.Vector3(), turn = new THREE.Matrix3();
  root.traverseVisible((o) => {
    if (!o.isMesh) return;
    const g = o.geometry, P = g.attributes.position, N = g.attributes.normal;
    turn.getNormalMatrix(o.matrixWorld);
    const end = Math.min(g.index ? g.index.count : P.count, g.drawRange.start + g.drawRange.count);
    const corner = (t) => {
      const i = g.index ? g.index.getX(t) : t;
      return [...v.fromBufferAttribute(P, i).applyMatrix4(o.matrixWorld).toArray().map((x) => x.toFixed(3)),
        ...n.fromBufferAttribute(N, i).applyMatrix3(turn).normalize().toArray().map((x) => x.toFixed(2))].join();
    };
    for (let t = g.drawRange.start; t + 2 < end; t += 3) out.push(`${o.material.name}|${[corner(t), corner(t + 1), corner(t + 2)].join('|')}`);
  });
  return out.sort();
};
const shownMeshes = (root) => { let n = 0; root.traverseVisible((o) => { if (o.isMesh) n++; }); return n; };
const layerWith = (things) => {
  const scene = new THREE.Scene();
  const layer = new JoinLayer(scene, shapeOf);
  const lot = lotOf(things);
  const joins = autoJoins(things, { shapeOf });
  return { scene, layer, lot, joins };
};

test('links: barrels share a rubber hose, totes a PVC pipe with a valve at each end', () => {
  for (const [id, rubber, valves] of [['barrel', 1, 0], ['ibc', 0, 2]]) {
    const { layer, lot, joins } = layerWith([at('a', id, 0, 0), at('b', id, id === 'ibc' ? 1.2 : 0.7, 0)]);
    const link = joins.find((j) => j.kind === 'link');
    layer.sync([link], lot);
    const g = layer.live.get(link.id).drawing.g;
    assert.equal(g.name, `join:${link.id}`);
    assert.equal(named(g, 'join_rubber').length, rubber, id);
    assert.equal(named(g, 'join_brass').filter((m) => m.geometry.type === 'SphereGeometry').length, valves, id);
    assert.equal(named(g, 'join_pvc').length > 0, !rubber, id);
  }
});

test('a long gutter run stands on its posts; a hung gutter has its hangers', () => {
  const things = [at('cab', 'cabin', 0, 0), at('t', 'cistern', 7.4, 0)];
  const { layer, lot, joins } = layerWith(things);
  const [g] = joins;
  assert.ok(g.posts >= 1 && g.hang);
  layer.sync(joins, lot);
  const d = layer.live.get(g.id).drawing;
  const posts = named(d.g, 'join_post').filter((m) => m.geometry.parameters?.width === 0.09);
  assert.equal(posts.length, g.posts);
  assert.ok(named(d.g, 'join_vinyl').filter((m) => m.geometry.parameters?.depth === 0.03).length >= 4);
});

test('sync answers the new joins, keeps unchanged drawings and rebuilds only what moved', () => {
  const things = [at('cab', 'cabin', 0, 0), at('t', 'ibc', 3.2, 0, { rot: 90 }), at('bat', 'delta3plus', 10, 10), at('fr', 'fridge', 12, 10)];
  const { layer, lot, joins } = layerWith(things);
  const gutter = joins.find((j) => j.kind === 'gutter');
  assert.deepEqual(layer.sync([gutter], lot).map((j) => j.id), [gutter.id]);
  const first = layer.live.get(gutter.id).drawing;
  // adding a join elsewhere leaves the gutter's drawing alone
  assert.deepEqual(layer.sync(joins, lot).map((j) => j.kind), ['cord']);
  assert.equal(layer.live.get(gutter.id).drawing, first);
  // moving the fridge rebuilds the cord only
  const cord = layer.live.get('cord:bat>fr').drawing;
  things[3].x = 13;
  const moved = autoJoins(things, { shapeOf });
  assert.deepEqual(layer.sync(moved, lot), []);
  assert.equal(layer.live.get(gutter.id).drawing, first);
  assert.notEqual(layer.live.get('cord:bat>fr').drawing, cord);
  // a join that went away is removed from the scene
  layer.sync([gutter], lot);
  assert.equal(layer.root.getObjectByName('join:cord:bat>fr'), undefined);
});

test('a new join builds up, runs its glow, then stops; without animation it is drawn at once', () => {
  const things = [at('cab', 'cabin', 0, 0), at('t', 'ibc', 3.2, 0, { rot: 90 })];
  const { layer, lot, joins } = layerWith(things);
  layer.sync(joins, lot, true, 0.5);
  const d = layer.live.get(joins[0].id).drawing;
  assert.ok(d.steps.every((s) => !s.obj.visible), 'hidden until its turn');
  assert.equal(layer.tick(0.6), true);
  let glowSeen = false;
  for (let i = 0; i < 200 && layer.tick(0.05); i++) {
    const glow = d.g.getObjectByName('joinGlow');
    if (glow?.visible) {
      glowSeen = true;
      assert.ok(glow.material.opacity <= 0.9 + 1e-9 && glow.material.blending === THREE.AdditiveBlending);
    }
  }
  assert.ok(glowSeen);
  assert.equal(layer.tick(0.05), false);
  assert.ok(d.steps.every((s) => s.obj.scale[s.axis] === 1));
  assert.ok(d.merged, 'built up, its parts are merged');
  assert.equal(d.g.getObjectByName('joinGlow'), undefined);
  const { layer: still, lot: lot2, joins: j2 } = layerWith(things);
  still.sync(j2, lot2, false);
  const sd = still.live.get(j2[0].id).drawing;
  const parts = shownTriangles(sd.g), meshes = shownMeshes(sd.g);
  assert.equal(still.tick(0.01), false);
  assert.deepEqual(shownTriangles(sd.g), parts, 'merged, it draws the same triangles');
  assert.ok(shownMeshes(sd.g) < meshes / 2, `${shownMeshes(sd.g)} meshes of ${meshes}`);
  assert.deepEqual(shownTriangles(d.g), parts, 'built up, it draws what a join drawn at once does');
});

test('ghosts preview joins not yet drawn, hideFor hides carried things\' joins, dispose clears the scene', () => {
  const things = [at('cab', 'cabin', 0, 0), at('t', 'ibc', 3.2, 0, { rot: 90 }), at('bat', 'delta3plus', 10, 10), at('fr', 'fridge', 12, 10)];
  const { scene, layer, lot, joins } = layerWith(things);
  const [gutter, cord] = [joins.find((j) => j.kind === 'gutter'), joins.find((j) => j.kind === 'cord')];
  layer.sync([gutter], lot);
  layer.preview(joins, lot);
  assert.deepEqual([...layer.preview_.keys()], [cord.id]);
  const ghostMeshes = [];
  layer.ghosts.traverse((o) => { if (o.isMesh) ghostMeshes.push(o); });
  assert.ok(ghostMeshes.length > 0);
  for (const m of ghostMeshes) {
    assert.equal(`#${m.material.color.getHexString().toUpperCase()}`, GHOST.color);
    assert.equal(m.material.opacity, 0.55);
    assert.ok(!m.castShadow);
  }
  layer.preview([], lot);
  assert.equal(layer.ghosts.children.length, 0);
  layer.sync(joins, lot);
  layer.hideFor(['fr'], joins);
  assert.deepEqual([layer.live.get(gutter.id).drawing.g.visible, layer.live.get(cord.id).drawing.g.visible], [true, false]);
  layer.hideFor([], joins);
  assert.ok(layer.live.get(cord.id).drawing.g.visible);
  layer.dispose();
  assert.equal(scene.children.length, 0);
});

test('three panel runs to one battery draw as one bundle; signatures watch the bundle', () => {
  const things = [at('bat', 'delta3plus', 0, 0), at('p1', 'panel200', 3, 3), at('p2', 'panel200', 0, 4), at('p3', 'panel200', -3, 3)];
  const { layer, lot, joins } = layerWith(things);
  layer.sync(joins, lot);
  const drawn = joins.map((j) => layer.live.get(j.id).drawing.g.children.length);
  assert.equal(drawn.filter((n) => n > 0).length, 1);
  const before = joinSignature(joins[0], lot, () => ({ owner: joins[0].id, joins }));
  things[2].x = 1;
  assert.notEqual(joinSignature(joins[0], lot, () => ({ owner: joins[0].id, joins })), before);
});

test('the join look hides feed parts and a via\'s tank', () => {
  const g = new THREE.Group();
  for (const name of ['body', 'pipe_feed', 'cover_tank_2']) {
    const m = new THREE.Mesh(new THREE.BoxGeometry());
    m.name = name;
    g.add(m);
  }
  setJoinLook(g, { via: true });
  assert.deepEqual(g.children.map((c) => c.visible), [true, false, false]);
  setJoinLook(g, { via: false });
  assert.deepEqual(g.children.map((c) => c.visible), [true, false, true]);
});

test('a routed run is drawn again only when what it went round changes its route', () => {
  const things = [at('bat', 'delta3plus', 0, 0), at('fr', 'fridge', 8, 0), at('b', 'barrel', 4, 6)];
  const { layer, lot, joins } = layerWith(things);
  const cord = joins.find((j) => j.kind === 'cord');
  layer.sync([cord], lot);
  const first = layer.live.get(cord.id).drawing;
  // the barrel moves about but stays clear of the straight run
  for (const z of [5, 1.2, 7]) {
    things[2].z = z;
    layer.sync([cord], lot);
    assert.equal(layer.live.get(cord.id).drawing, first, `barrel at z ${z}`);
  }
  // set on the run, it bends the cord round it
  things[2].z = 0;
  layer.sync([cord], lot);
  const bent = layer.live.get(cord.id);
  assert.notEqual(bent.drawing, first);
  assert.ok(bent.routes[0].pts.some(([, , z]) => Math.abs(z) > 0.3), 'goes round the barrel');
  // a ghost of the same join over the same lot is not drawn
  layer.preview([cord], lot);
  assert.equal(layer.preview_.size, 0);
});
