import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  modelShape, shapeOf, shapeFromPoints, stretchShape, doorOf, doorFromBox,
} from '../../src/sim/models/shape.js';
import { routeAround, densify, groundRoute, attachPoint, nearestOnOutline, newTrace, traceHolds } from '../../src/sim/joins/route.js';
import { footprintOf, boundsOf } from '../../src/sim/edit/geometry.js';
import { roofModuleMesh } from '../../src/sim/models/roofmodule.js';
import { byId } from '../../src/sim/catalog/catalog.js';

const near = (a, b, eps = 1e-6) => Math.abs(a - b) < eps;

test('a gable cabin has two eaves at one height along its length and a ridge between; a shed roof one eave', () => {
  const cabin = modelShape('cabin');
  assert.equal(cabin.eaves.length, 2);
  const [a, b] = cabin.eaves;
  // the cabin is deeper (z) than wide: the eaves run along z, on either side
  assert.deepEqual([a.axis, b.axis, a.side, b.side], ['z', 'z', -1, 1]);
  assert.ok(near(a.y, b.y, 0.01) && a.a1 - a.a0 > 4.5);
  assert.ok(cabin.ridge.axis === 'z' && cabin.ridge.c > a.off && cabin.ridge.c < b.off && Math.abs(cabin.ridge.c) < 0.2);
  assert.ok(cabin.ridge.y > a.y + 1 && cabin.ridge.prof.length === 48);
  const shed = modelShape('outhouse');
  assert.equal(shed.eaves.length, 1);
  assert.ok(shed.eaves[0].y < shed.ridge.y - 0.3);
  const round = modelShape('roundhouse');
  assert.equal(round.eaves.length, 4);
});

test('without roof meshes the upper edges make the eaves, and of two far apart in height the lower stays', () => {
  // a box 4 m along x, 2 m across; the -z edge tops out at 2.0 m, the +z edge at 2.5 m
  const pts = [];
  for (let x = -2; x <= 2; x += 0.5) pts.push(x, 0, -1, x, 2.0, -1, x, 0, 1, x, 2.5, 1);
  const s = shapeFromPoints(pts);
  assert.deepEqual(s.eaves.map((e) => [e.axis, e.side, e.y]), [['x', -1, 2.0]]);
  const level = [];
  for (let x = -2; x <= 2; x += 0.5) level.push(x, 0, -1, x, 2.0, -1, x, 0, 1, x, 2.1, 1);
  assert.equal(shapeFromPoints(level).eaves.length, 2);
  assert.deepEqual(shapeFromPoints([]), { minX: -0.5, maxX: 0.5, minZ: -0.5, maxZ: 0.5, maxY: 1, eaves: [] });
});

test('stretch and scale carry into bounds, eaves, ridge and door', () => {
  const base = modelShape('cabin');
  const s = stretchShape(base, 2, 1, 1);
  assert.ok(near(s.maxX, base.maxX * 2) && near(s.maxZ, base.maxZ));
  // eaves run along z: their offset is across (x), their span along (z)
  assert.ok(near(s.eaves[0].off, base.eaves[0].off * 2) && near(s.eaves[0].a1, base.eaves[0].a1));
  assert.ok(near(s.ridge.c, base.ridge.c * 2) && near(s.ridge.a1, base.ridge.a1));
  const rouser = byId.get('rouser');
  assert.ok(near(shapeOf(rouser).maxY, modelShape(rouser.builder).maxY * rouser.scale));
  const door = doorOf({ item: byId.get('cabin'), stretch: [1, 2] });
  assert.deepEqual([door.nx, door.nz], [0, 1]);
  assert.ok(near(door.z, doorOf(byId.get('cabin')).z * 2));
  assert.equal(doorOf(byId.get('ibc')), null);
  // a door level with the centre faces +1 along its thin axis
  assert.deepEqual(doorFromBox([-0.05, 0, -0.5], [0.05, 2, 0.5], { minX: -1, maxX: 1, minZ: -1, maxZ: 1 }), { x: 0, z: 0, nx: 1, nz: 0 });
});

const house = footprintOf({ x: 0, z: 0, rot: 0 }, { minX: -3, maxX: 3, minZ: -2, maxZ: 2 });
const clearance = (pts, poly) => {
  let least = Infinity;
  for (const [x, z] of densify(pts, 0.05)) least = Math.min(least, nearestOnOutline(poly, x, z).d);
  return least;
};

test('a route is straight when nothing is in the way and bends round a house 0.3 m clear of it', () => {
  assert.deepEqual(routeAround([-8, 5], [8, 5], [house], 30), [[-8, 5], [8, 5]]);
  const pts = routeAround([-8, 0], [8, 0], [house], 30);
  assert.ok(pts.length > 2);
  assert.deepEqual(pts[0], [-8, 0]);
  assert.deepEqual(pts.at(-1), [8, 0]);
  assert.ok(clearance(pts, house) >= 0.3 - 1e-6, `${clearance(pts, house)}`);
  // not a wide detour: shorter than going 3 m out round the house
  const len = pts.slice(1).reduce((s, p, i) => s + Math.hypot(p[0] - pts[i][0], p[1] - pts[i][1]), 0);
  assert.ok(len < 16 + 2 * 2.5, `${len}`);
  // starting inside a footprint, the run first leaves it
  const out = routeAround([0, 0], [8, 5], [house], 30);
  assert.deepEqual(out[0], [0, 0]);
  assert.ok(nearestOnOutline(house, ...out[1]).d >= 0.42 - 1e-6);
  // a wall across the whole lot leaves no way round: the straight line
  assert.equal(routeAround([0, 0], [0, 20], [[[-40, 10], [40, 10], [40, 12], [-40, 12]]], 40).length, 2);
});

test('a route\'s trace tells whether moved footprints can have changed it', () => {
  const shed = (x, z) => footprintOf({ x, z, rot: 0 }, { minX: -1, maxX: 1, minZ: -1, maxZ: 1 });
  for (const polys of [[house], []]) {
    const trace = newTrace();
    const pts = routeAround([-8, 0], [8, 0], polys, 30, undefined, undefined, trace);
    assert.deepEqual(pts, routeAround([-8, 0], [8, 0], polys, 30), 'tracing changes nothing');
    // a shed set down far off, or (with the house) inside it where every cell
    // is a wall already, leaves the route; one on the route, or by its end, may not
    const inside = polys.length ? [[0, 0, true]] : [];
    for (const [x, z, holds] of [[0, 12, true], [-20, 0, true], ...inside, [...pts[1], false], [8, 1.2, false]]) {
      const moved = shed(x, z);
      const after = [...polys, moved];
      assert.equal(traceHolds(trace, after, [boundsOf(moved)], 0.31), holds, `shed at ${x}, ${z} with ${polys.length} houses`);
      if (holds) assert.deepEqual(routeAround([-8, 0], [8, 0], after, 30), pts, 'and routing agrees');
    }
  }
});

test('on seeded crowded lots, a route the trace says still holds comes out the same when routed again', () => {
  let seed = 5;
  const rand = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
  const box = (x, z, w, h, a) => footprintOf({ x, z, rot: (a * 180) / Math.PI }, { minX: -w, maxX: w, minZ: -h, maxZ: h });
  let held = 0;
  for (let t = 0; t < 120; t++) {
    const spec = Array.from({ length: 10 + Math.floor(rand() * 100) }, () => [rand() * 60 - 30, rand() * 40 - 20, 0.3 + rand() * 3, 0.3 + rand() * 3, rand() * 3]);
    const polys = spec.map((q) => box(...q));
    const a = [rand() * 60 - 30, rand() * 40 - 20], b = [rand() * 60 - 30, rand() * 40 - 20];
    const trace = newTrace();
    const pts = routeAround(a, b, polys, 40, undefined, undefined, trace);
    const k = Math.floor(rand() * polys.length);
    const q = [...spec[k]];
    q[0] += (rand() - 0.5) * 3;
    q[1] += (rand() - 0.5) * 3;
    const after = [...polys];
    after[k] = box(...q);
    if (!traceHolds(trace, after, [boundsOf(polys[k]), boundsOf(after[k])], 0.31)) continue;
    held += 1;
    assert.deepEqual(routeAround(a, b, after, 40), pts, `lot ${t}`);
  }
  assert.ok(held > 60, `${held} of 120 held`);
});

test('densify keeps the ends and caps the step; a ground route follows the ground and keeps its ends', () => {
  const d = densify([[0, 0], [1, 0], [1, 1.05]], 0.5);
  assert.deepEqual(d[0], [0, 0]);
  assert.deepEqual(d.at(-1), [1, 1.05]);
  for (let i = 1; i < d.length; i++) assert.ok(Math.hypot(d[i][0] - d[i - 1][0], d[i][1] - d[i - 1][1]) <= 0.5 + 1e-9);
  const cabin = { uid: 'c', item: byId.get('cabin'), x: 0, z: 0, rot: 0 };
  const lot = {
    all: () => [cabin], get: () => ({ mounted: false }), ground: (x) => x * 0.1, half: 30,
    shapeOf: () => ({ minX: -3, maxX: 3, minZ: -2, maxZ: 2 }),
  };
  const pts = groundRoute([-8, 0.2, 0], [8, 1.2, 0], lot, 0.03);
  assert.deepEqual(pts[0], [-8, 0.2, 0]);
  assert.deepEqual(pts.at(-1), [8, 1.2, 0]);
  for (const [x, y, z] of pts.slice(2, -2)) {
    assert.ok(near(y, x * 0.1 + 0.03));
    assert.ok(!(Math.abs(x) < 3 && Math.abs(z) < 2));
  }
  // skipping the cabin lets the run go straight through
  assert.ok(groundRoute([-8, 0.2, 0], [8, 1.2, 0], lot, 0.03, ['c']).every(([, , z]) => z === 0));
});

test('attachment points sit at the footprint edge toward the other end, at each kind\'s height', () => {
  const poly = footprintOf({ x: 0, z: 0, rot: 0 }, { minX: -1, maxX: 1, minZ: -1, maxZ: 1 });
  const p = attachPoint(poly, [5, 0], 'cord', 'to', 1.5);
  assert.ok(near(p.x, 0.92) && near(p.z, 0) && near(p.h, 0.45));
  const cases = [
    ['hose', 'from', 2, 'wellpump', 0.55], ['hose', 'from', 2, 'ibc', 0.14], ['gasline', 'from', 1.2, 'propane', 1.116],
    ['pv', 'from', 2, 'panel', 0.5], ['drain', 'to', 2, 'greywater', 0.05], ['cord', 'from', 0.2, 'batteryBig', 0.15],
  ];
  for (const [kind, end, h, b, want] of cases) assert.ok(near(attachPoint(poly, [5, 0], kind, end, h, b).h, want), kind);
});

test('a roof module is the given size, tilted, and turned for a -z face', () => {
  const m = roofModuleMesh(1.72, 1.13, 30, '+x');
  const cells = m.getObjectByName('cells');
  cells.geometry.computeBoundingBox();
  const size = cells.geometry.boundingBox.max.clone().sub(cells.geometry.boundingBox.min);
  assert.ok(near(size.x, 1.13 - 0.06) && near(size.z, 1.72 - 0.06));
  assert.ok(near(m.getObjectByName('tilt').rotation.z, -Math.PI / 6));
  assert.equal(m.children.filter((c) => c.name === 'tilt').length, 1);
  assert.equal(m.getObjectByName('tilt').children.filter((c) => c.name === 'rail').length, 2);
  assert.ok(near(roofModuleMesh(1.22, 0.54, 18, '-z').rotation.y, Math.PI / 2));
});

test('panel azimuth: the face turned by the rotation, as a compass bearing', async () => {
  const { panelAzimuth, panelFaces } = await import('../../src/sim/sun/panels.js');
  // x grows westward: a +x face looks west; turned 90° it looks south
  assert.deepEqual([panelAzimuth('solar400', 0), panelAzimuth('solar400', 90), panelAzimuth('flexpanel', 0), panelAzimuth('crate', 30)],
    [270, 180, 180, 180]);
  assert.deepEqual(panelFaces.solar400.roof, { w: 1.72, d: 1.13 });
});

test('a door on the lot turns with its thing', async () => {
  const { doorOnLot } = await import('../../src/sim/models/shape.js');
  const item = byId.get('cabin');
  const local = doorOf(item);
  const d = doorOnLot({ item, x: 10, z: 5, rot: 90 });
  // turned 90°: local +z becomes +x on the lot
  assert.ok(near(d.x, 10 + local.z) && near(d.z, 5 - local.x) && near(d.nx, 1) && near(d.nz, 0));
});
