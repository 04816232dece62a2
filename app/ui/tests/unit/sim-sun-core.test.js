import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as THREE from 'three';
import { LotSunTools } from '../../src/sim/sun/onlot.js';
import { byId } from '../../src/sim/catalog/catalog.js';
import { footprintOf } from '../../src/sim/edit/geometry.js';
import { bestTilt } from '../../src/sim/sun/model.js';
import { lotPlants } from '../../src/sim/world/cover.js';

const SHAPES = {
  panel200: { minX: -1, maxX: 1, minZ: -0.5, maxZ: 0.5, maxY: 1.5 },
  cabin: { minX: -3, maxX: 3, minZ: -2, maxZ: 2, maxY: 4.5 },
  bed: { minX: -1.2, maxX: 1.2, minZ: -0.6, maxZ: 0.6, maxY: 0.4 },
};

// What the sun tools read of the core and the world: flat open ground, no
// plants or neighbours; rest: the height the core seats each uid at.
function fakeApp(items, { rest = {}, plants = null, clear = false } = {}) {
  const world = {
    scene: new THREE.Scene(), half: 40, look: 'real', plants, context: null, land: null, treeMix: null, vegAll: [],
    heightAt: () => 0, onProperty: (x, z) => Math.abs(x) <= 40 && Math.abs(z) <= 40, inBuilding: () => false, blocked: () => false,
    setClearedBy(test) { this.clearedBy = test; },
  };
  const shapeOf = (p) => SHAPES[byId.get(p.id)?.builder] ?? SHAPES.cabin;
  return {
    world, county: { lat: 37 }, state: { items, ...(clear ? { clear: true } : {}) },
    shapeOf, polyOf: (p) => footprintOf(p, shapeOf(p)), itemOf: (uid) => items.find((p) => p.uid === uid),
    restY: (p) => rest[p.uid] ?? 0,
  };
}

test('a home raised on its foundation shades from where it stands, not from the ground', () => {
  const panel = { uid: 'p', id: 'panel200', x: 0, z: 0, rot: 90 };
  // Low and south of the panel: only its height above the ground decides.
  const cabin = { uid: 'c', id: 'cabin', x: 0, z: -9, rot: 0 };
  const onGround = new LotSunTools(fakeApp([panel, cabin]));
  const raised = new LotSunTools(fakeApp([panel, cabin], { rest: { c: 2.4 } }));
  assert.equal(raised.sceneNow().things.find((t) => t.uid === 'c').base, 2.4);
  const low = onGround.shadeOf(panel).loss;
  const high = raised.shadeOf(panel).loss;
  assert.ok(high > low + 0.03, `raised ${high} against ${low}`);
  assert.equal(raised.shadeOf(panel).by, 'c');
  // The same home tried at another spot is seated there by the core.
  const app = fakeApp([panel, cabin], { rest: { c: 2.4 } });
  app.restY = (p) => (p.z === -20 ? 5 : 2.4);
  const tools = new LotSunTools(app);
  assert.equal(tools.at({ uid: 'c', x: 0, z: -20 }).t.base, 5);
});

test("a panel's watts in the maths follow its label: orientation at the latitude, less its shade", () => {
  const best = bestTilt(37);
  // panel200 faces +x: turned 90° it faces south, 0° east, 270° north.
  const south = { uid: 'p', id: 'panel200', x: 0, z: 0, rot: 90 };
  const east = { uid: 'e', id: 'panel200', x: 10, z: 0, rot: 0 };
  const north = { uid: 'n', id: 'panel200', x: -10, z: 0, rot: 270 };
  // On a mount at the latitude's best tilt, facing the sun: the best spot.
  const ideal = { uid: 'i', id: 'panel200', x: 0, z: 12, rot: 90, mount: { on: 'roof', y: 3, tilt: best.tilt } };
  const tools = new LotSunTools(fakeApp([south, east, north, ideal]));
  const rated = byId.get('panel200').specs.watts;
  assert.equal(tools.panelWatts(ideal), rated, 'the best spot makes its rated watts');
  const watts = [south, east, north].map((p) => tools.panelWatts(p));
  assert.ok(watts[0] < rated && watts[0] > rated / 2, `its own steeper tilt costs a little: ${watts[0]}`);
  assert.ok(watts[0] > watts[1] && watts[1] > watts[2], `less as it turns from the sun: ${watts}`);
  for (const p of [south, east, north, ideal]) {
    const label = Number(tools.panelLabel(p.uid).match(/(\d+)% of the best spot/)[1]);
    assert.ok(Math.abs((100 * tools.panelWatts(p)) / rated - label) <= 1, `${p.uid}: the label says ${label}%`);
  }
  assert.equal(tools.panelWatts({ uid: 'x', id: 'cabin', x: 0, z: 0, rot: 0 }), null);
  // A cabin due south takes its share off the watts.
  const shaded = new LotSunTools(fakeApp([south, { uid: 'c', id: 'cabin', x: 0, z: -6, rot: 0 }]));
  const loss = shaded.shadeOf(south).loss;
  assert.ok(loss >= 0.1);
  assert.ok(Math.abs(shaded.panelWatts(south) - watts[0] * (1 - loss)) <= 1, `${shaded.panelWatts(south)} of ${watts[0]} at ${loss} lost`);
});

test('trees under placed things are cleared; a bed tried elsewhere gets back the ones only it cleared', () => {
  // A tall tree standing where the bed is, south of the spot the bed is tried at.
  const tree = { id: 't1', x: 0, z: 0.4, h: 12, r: 3, cb: 0.3 };
  const plants = { scan: { trees: [tree], box: { minX: -20, maxX: 20, minZ: -20, maxZ: 20 } } };
  const bed = { uid: 'b', id: 'bed', x: 0, z: 0, rot: 0 };
  const app = fakeApp([bed], { plants });
  const tools = new LotSunTools(app);
  tools.markCleared();
  assert.equal(app.world.clearedBy(0, 0.4), true, 'the world is told');
  assert.equal(app.world.clearedBy(0, 5), false);
  assert.deepEqual(lotPlants([tree, { ...tree, id: 't2', z: 6 }], { clearedBy: app.world.clearedBy }).list.map((p) => p.id), ['t2']);
  const s = tools.sceneNow();
  assert.equal(s.crowns.length, 0);
  assert.deepEqual(s.cleared.map((c) => c.by), [['b']]);
  const here = tools.gardenSunOf(bed);
  assert.ok(Math.abs(here.hours - here.open) < 1e-9, 'nothing shades it where it stands');
  const moved = tools.gardenSunOf({ uid: 'b', x: 0, z: 4.5 });
  assert.ok(moved.hours < moved.open - 1, `the tree stands again: ${moved.hours} of ${moved.open}`);
  assert.equal(moved.by, 'trees');

  // Cleared by a shed as well, the tree stays cleared wherever the bed goes.
  const both = new LotSunTools(fakeApp([bed, { uid: 's', id: 'shed', x: 0, z: 1, rot: 0 }], { plants }));
  const still = both.gardenSunOf({ uid: 'b', x: 0, z: 4.5 });
  assert.ok(still.by !== 'trees', `only the shed may shade it: ${still.by}`);

  // Moved away, nothing is cleared and the world gets its tree back.
  bed.z = 15;
  tools.stale();
  tools.markCleared();
  assert.equal(app.world.clearedBy, null);
});
