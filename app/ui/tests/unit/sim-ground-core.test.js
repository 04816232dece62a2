import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as THREE from 'three';
import { RealGround, GROUND_FAILED, baseBox } from '../../src/sim/core/ground.js';
import { loadTerrain, forgetTiles } from '../../src/sim/lot/ground.js';
import { setSimServices } from '../../src/sim/lot/services.js';
import { terrainTile, TERRAIN_CENTRE } from '../../../../tools/sim-fakes/fixtures/terrain.mjs';

const getTile = async (z, x, y) => terrainTile(z, x, y);
// The real loader with the fixture's tiles in place of the network.
const load = (lat, lon, half) => loadTerrain(lat, lon, half, { getTile });

// Just what the ground reads of the core and the world.
function fakeApp({ pin = TERRAIN_CENTRE, county = null, items = [] } = {}) {
  const calls = { terrain: [], pads: [], contours: [], toasts: [], commits: 0, season: [] };
  const world = {
    half: 31.8, scene: new THREE.Scene(), context: null, landcover: null, doyFixed: false,
    setTerrain: (t) => calls.terrain.push(t), setPads: (p) => calls.pads.push(p), setContours: (s) => calls.contours.push(s),
    setSeason: (doy, lat) => calls.season.push(lat), refreshContext() {},
  };
  const app = {
    world, county, calls, state: { items }, objects: new Map(), landPin: { pin },
    mutate(fn) { fn(this.state); calls.commits++; },
    toast: (t) => calls.toasts.push(t), undoKey: () => 'Ctrl+Z', renderMath() {},
  };
  return app;
}

test('the pin loads its ground; a failure leaves the flat lot with its line', async () => {
  forgetTiles();
  setSimServices({ terrain: 'https://tiles.test', elevation: '' });
  const app = fakeApp({ items: [{ uid: 'c', id: 'cabin', x: 0, z: 0, rot: 90 }] });
  const g = new RealGround(app, { load });
  await g.refresh();
  assert.equal(app.calls.terrain.length, 0, 'nothing loads before the start');
  // What the walk-through waits on: settled with nothing loading, unsettled while a load runs.
  assert.equal(g.appliedToken, g.token);
  const loading = g.start();
  assert.notEqual(g.appliedToken, g.token);
  await loading;
  assert.equal(g.appliedToken, g.token);
  assert.equal(app.calls.terrain.length, 1);
  assert.equal(g.terrain.source, 'tiles');
  assert.deepEqual(app.calls.season, [TERRAIN_CENTRE.lat]);
  assert.equal(app.calls.pads.at(-1).length, 1);
  // the cabin stands on its pad, its footprint's mean ground
  assert.ok(Math.abs(g.restY(app.state.items[0])) < 0.05);
  const info = g.info();
  assert.equal(info.word, '5.0 % fall');
  assert.match(info.text, /^Real elevation your land pin, about 6,890 ft above sea level\. The lot falls 5\.0 % toward the south/);
  assert.deepEqual(info.sources, ['Elevation: tiles.test']);
  // The same point and a lot the near grid still holds: nothing is loaded again.
  app.world.half = 35;
  await g.refresh();
  assert.equal(app.calls.terrain.length, 1);

  const lines = [];
  const warn = console.warn;
  console.warn = (...a) => lines.push(a.join(' '));
  try {
    const failing = new RealGround(fakeApp(), { load: async () => { throw new Error('terrain tiles unavailable'); } });
    await failing.start();
    assert.equal(failing.terrain, null);
    assert.equal(failing.info(), null);
    assert.ok(lines.some((l) => l.startsWith(GROUND_FAILED)));
  } finally {
    console.warn = warn;
    setSimServices(null);
  }
});

test('a sloping tiny house is offered its foundation; the choice lifts it and prices it', async () => {
  forgetTiles();
  setSimServices({ terrain: 'https://tiles.test', elevation: '' });
  // The tiny house's 9 m run up the 5 % slope; turned across it, it is flat.
  const app = fakeApp({ items: [{ uid: 't', id: 'tinyhouse', x: 10, z: 0, rot: 0 }, { uid: 'a', id: 'tinyhouse', x: -10, z: 0, rot: 90 }] });
  const g = new RealGround(app, { load });
  try {
    await g.start();
    const issue = g.slopeIssue({ uid: 't' });
    assert.ok(issue, 'the tiny house is not flat');
    assert.equal(g.slopeIssue({ uid: 'a' }), null);
    assert.equal(issue.acts[0].label, 'Level it on blocks');
    assert.equal(g.choose('t', 'found'), 'blocks');
    assert.equal(app.calls.toasts.at(-1), 'Built on its foundation · the parts are on the shopping list · Ctrl+Z undoes it');
    g.relevel();
    // on its blocks it stands at the highest ground under it (its uphill end, 5 m north)
    assert.ok(Math.abs(g.restY(app.state.items[0]) - 0.05 * 5.05) < 0.03);
    const [line] = g.lines();
    assert.match(line.name, /^Tumbleweed Elm 26 tiny house: Leveling: \d+ block stacks on pads, 4 stabilizer jacks \(estimate\)$/);
    assert.equal(line.system, 'Foundations');
    assert.equal(g.mesh?.name, 'foundations');
    assert.equal(g.slopeIssue({ uid: 't' }), null);
    // levelled instead: no foundation, no line, no mesh
    g.choose('t', 'grade');
    g.relevel();
    assert.deepEqual(g.lines(), []);
    assert.equal(g.mesh, null);
  } finally {
    setSimServices(null);
  }
});

test("a model's base outline: its low parts, or 90 % of its box", () => {
  const cabin = baseBox('cabin');
  assert.ok(cabin.maxX > cabin.minX && cabin.maxZ > cabin.minZ);
  const crate = baseBox('crate');
  assert.ok(crate.maxX - crate.minX > 0);
});
