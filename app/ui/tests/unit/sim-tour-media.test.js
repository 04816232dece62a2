import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as THREE from 'three';
import { renderEntry } from '../../src/sim/tour/entry.js';
import { TOUR_SCENES, parkMiller, rotateScene, sceneLayout, popShares, sceneCamera, cameraPose, frameAddress } from '../../src/sim/tour/scenes.js';
import { renderScenes, renderMatchedScenes } from '../../src/sim/tour/media.js';

// A render entry that records what it was asked.
function fakeEntry({ countyOk = true } = {}) {
  const calls = [];
  const log = (name) => (...args) => { calls.push([name, ...args]); };
  return {
    calls,
    setPlace: async (fips) => { calls.push(['setPlace', fips]); return countyOk; },
    setSpot: log('setSpot'), look: log('look'), water: log('water'), lakes: log('lakes'), flora: log('flora'), gray: log('gray'),
    pops: log('pops'), settle: log('settle'), begin: log('begin'), pose: log('pose'), end: log('end'), sunVec: log('sunVec'),
    // Like the program's entry, it cannot read a recorded height grid.
    terrainFrom: async (...args) => { calls.push(['terrainFrom', ...args]); return false; },
    peakBearing: async () => 90, sunBearing: async () => 180, groundY: () => 0,
    layout: async (scene) => { calls.push(['layout', scene]); return scene.items.map((_, i) => `u${i}`); },
    frame: async (pos, target, w, h, up) => { calls.push(['frame', pos, target, up]); return new Uint8Array([1, 2, 3]); },
  };
}
function fakeFetch(files = {}) {
  const posts = [];
  const fn = async (url, init = {}) => {
    if (init.method === 'POST') { posts.push(url); return { ok: true, status: 200 }; }
    const key = Object.keys(files).find((k) => url.startsWith(k));
    return key ? { ok: true, status: 200, json: async () => files[key] } : { ok: false, status: 404 };
  };
  fn.posts = posts;
  return fn;
}

test('scenes: all eight are staged in their county and landscape, on their day and hour', async () => {
  const entry = fakeEntry();
  const report = await renderScenes(entry, [], 1, 64, 36, '', { base: 'http://127.0.0.1:9/frames', fetch: fakeFetch() });
  assert.equal(report.length, TOUR_SCENES.length);
  // What the entry was asked for each scene: the county, then the day and hour, then the layout.
  const staged = [];
  let fips = null;
  let look = null;
  for (const [name, ...args] of entry.calls) {
    if (name === 'setPlace') fips = args[0];
    else if (name === 'look') look = args;
    else if (name === 'layout') staged.push([args[0].id, fips, args[0].biome, look[0], look[2]]);
  }
  assert.deepEqual(staged, [
    ['aframe-mtn', '08111', 'rocky', 175, 18.3], ['solar-cabin', '30029', 'northwoods', 95, 16.6], ['desert-cabin', '06071', 'desert', 130, 17.9],
    ['snow-valley', '08117', 'rocky', 25, 12.5], ['alpine-cabins', '08111', 'newengland', 185, 10.5], ['forest-dome', '41039', 'pnw', 165, 13.5],
    ['earth-house', '53009', 'pnw', 200, 15.5], ['garden-top', '15001', 'canyon', 175, 16.6]]);
});

test('scatter: the Park–Miller sequence repeats, keeps off items, rows and the camera path', () => {
  const a = parkMiller(7);
  const b = parkMiller(7);
  const xs = Array.from({ length: 5 }, () => a());
  assert.deepEqual(xs, Array.from({ length: 5 }, () => b()));
  assert.ok(xs.every((u) => u > 0 && u < 1));
  // The first state is 7 × 2654435761 mod 2^31 − 1, then × 48271.
  assert.equal(xs[0], Number((7n * 2654435761n % 2147483647n) * 48271n % 2147483647n) / 2147483647);

  const scene = {
    items: [{ id: 'cabin', x: 0, z: 0 }, { id: 'marketrow', x: 20, z: 0 }],
    scatter: [{ ids: ['pine'], n: 120, r: [3, 40], c: [0, 0], seed: 3 }],
    from: { p: [0, 2, 30], t: [0, 1, 0] }, to: { p: [0, 2, 28], t: [0, 1, 0] },
  };
  const layout = sceneLayout(scene);
  assert.deepEqual(layout, sceneLayout(scene), 'the same every time');
  const trees = layout.filter((t) => t.scatter);
  assert.ok(trees.length > 20 && trees.length <= 120);
  for (const t of trees) {
    assert.ok(Math.hypot(t.x, t.z) >= 7.2 - 1e-9, 'clear of the cabin');
    assert.ok(!(Math.abs(t.x - 20) <= 15.3 && Math.abs(t.z) <= 1), 'off the market row');
    assert.ok(!(Math.abs(t.x) < 3.5 && t.z > 0 && t.z < 30), 'not across the line of sight');
  }
});

test('turning a scene turns items, arcs, water and cameras; pop-in order', () => {
  const scene = {
    items: [{ id: 'cabin', x: 10, z: 0, rot: 0 }], scatter: [{ ids: ['pine'], n: 1, r: [1, 2], arc: [0, 90], c: [0, 5] }],
    water: [{ x: 0, z: 20, w: 100, d: 10 }], from: { t: [0, 0, 0], yaw: 0, pitch: 10, dist: 20 }, to: { s: [0, 1, 0], at: [0.5, 0.5], dist: 10, h: 2, b: 0 },
  };
  const r = rotateScene(scene, 90);
  // Bearings turn like yaw: east (90°) becomes south (180°).
  assert.ok(Math.abs(r.items[0].x) < 1e-9 && Math.abs(r.items[0].z + 10) < 1e-9);
  assert.equal(r.items[0].rot, 90);
  assert.deepEqual(r.scatter[0].arc, [90, 180]);
  assert.deepEqual([r.water[0].w, r.water[0].d], [10, 100]);
  assert.ok(Math.abs(r.water[0].x - 20) < 1e-9);
  assert.equal(r.from.yaw, 90);
  assert.equal(r.to.b, 90);
  // A framed camera centred on its subject looks straight at it.
  const { pos, target } = cameraPose(r.to);
  const toS = { x: -pos.x, y: 1 - pos.y, z: -pos.z };
  const dir = { x: target.x - pos.x, y: target.y - pos.y, z: target.z - pos.z };
  const cos = (toS.x * dir.x + toS.y * dir.y + toS.z * dir.z) / Math.hypot(toS.x, toS.y, toS.z) / Math.hypot(dir.x, dir.y, dir.z);
  assert.ok(cos > 0.9999);

  const layout = [{ id: 'pine', x: 30, z: 0, scatter: true }, { id: 'cabin', x: 0, z: 0 }, { id: 'rocks', x: 5, z: 0, scatter: true }, { id: 'bed', x: 2, z: 2 }];
  const shares = popShares(layout);
  assert.deepEqual(shares, [0.52, 0.06, 0.22, 0.56]);
});

test('scene cameras: through mid by the quadratic weights, never under the ground', () => {
  const scene = { from: { p: [0, 5, 0], t: [0, 0, 10] }, mid: { p: [10, 5, 0], t: [0, 0, 10] }, to: { p: [20, 5, 0], t: [0, 0, 10] } };
  assert.deepEqual(sceneCamera(scene, 1, 3).pos, { x: 10, y: 5, z: 0 });
  const hill = (x) => (x > 15 ? 9 : 0);
  assert.equal(sceneCamera(scene, 2, 3, hill).pos.y, 9.8);
});

test('renderScenes: each scene placed, laid out and sent frame by frame; a county that fails is reported', async () => {
  const entry = fakeEntry({ countyOk: false });
  const fetch = fakeFetch();
  const report = await renderScenes(entry, ['aframe-mtn', 'nope'], 3, 64, 36, 'take 1/', { base: 'http://127.0.0.1:9/frames', fetch });
  assert.deepEqual(report, ['nope: no such scene', "aframe-mtn: 3 frames (county didn't load)"]);
  assert.deepEqual(fetch.posts, [0, 1, 2].map((i) => `http://127.0.0.1:9/frames/api/frame?shot=take%201%2Faframe-mtn&i=${i}`));
  const names = entry.calls.map((c) => c[0]);
  assert.deepEqual(names.slice(0, 3), ['setPlace', 'look', 'layout']);
  assert.equal(names.at(-1), 'end');
  // Facing the peaks (at bearing 90) turns the scene: the first camera looks east.
  const frame = entry.calls.find((c) => c[0] === 'frame');
  assert.ok(frame[2].x - frame[1].x > 0 && Math.abs(frame[2].z - frame[1].z) < 1e-6);
  assert.deepEqual(await renderScenes(entry, [], 3, 64, 36, '', { base: '', fetch }), ['No frame service is set: nothing was rendered.']);
});

test('renderMatchedScenes: a recorded path on a fixture drives the camera', async () => {
  const rec = {
    fips: '41005', terrain: 'grid 1.bin', lat: 45.3, lon: -122.6, elev: 120, doy: 100, snow: 0, time: 15, sun: [0.3, 0.8, 0.5], biome: 'pnw',
    items: [{ id: 'cabin', x: 0, z: 0, rot: 0, scale: 1.5, y: 0.2 }, { id: 'ibc', x: 3, z: 1, rot: 0, scale: 1 }], fov: 50,
    cams: [{ p: [0, 2, 10], f: [0, 0, -1], u: [0, 1, 0] }, { p: [1, 2, 9], f: [0, 0, -1], u: [0, 1, 0] }, { p: [2, 2, 8], f: [-1, 0, 0], u: [0, 1, 0] }],
  };
  const base = 'http://127.0.0.1:9/dev';
  const fetch = fakeFetch({ [`${base}/survey/media/_mm/a%20b%23c.json?`]: rec });
  const entry = fakeEntry();
  const report = await renderMatchedScenes(entry, ['a b#c', 'missing'], 5, 64, 36, 'mm/', { base, fetch, now: () => 42 });
  assert.deepEqual(report, ['a b#c: 5 frames (matched)', 'missing: no recording (answered 404)']);
  assert.deepEqual(entry.calls.find((c) => c[0] === 'terrainFrom'), ['terrainFrom', `${base}/survey/media/_mm/grid%201.bin`, 45.3, -122.6, 120]);
  assert.deepEqual(entry.calls.find((c) => c[0] === 'setSpot'), ['setSpot', 45.3, -122.6], 'an unread grid leaves the recorded spot to place the lot');
  assert.deepEqual(entry.calls.find((c) => c[0] === 'layout')[1].items.map((i) => [i.id, i.scale]), [['cabin', 1.5], ['ibc', 1]]);
  assert.deepEqual(entry.calls.find((c) => c[0] === 'flora'), ['flora', false]);
  const frames = entry.calls.filter((c) => c[0] === 'frame');
  // Five frames over three recorded cameras: 0, 1 (0.5 rounds up), 1, 2 (1.5), 2.
  assert.deepEqual(frames.map((f) => f[1].x), [0, 1, 1, 2, 2]);
  assert.deepEqual(frames[4][2], { x: 1, y: 2, z: 8 });
  assert.equal(fetch.posts[0], `${base}/api/frame?shot=mm%2Fa%20b%23c&i=0`);
  assert.equal(frameAddress('x', undefined, 'id&i=9', 1), 'x/api/frame?shot=id%26i%3D9&i=1');
});

test('renderEntry.layout: a recorded scale sizes the model on top of its catalogue scale', () => {
  const objects = new Map();
  const app = {
    world: {}, key: 'k', state: { items: [] }, objects,
    applyLayout(layout) {
      // The catalogue knows every id but 'nope'.
      app.state.items = layout.items.filter((p) => p.id !== 'nope');
      for (const p of app.state.items) objects.set(p.uid, { id: p.id, scale: new THREE.Vector3(2, 2, 2) });
    },
  };
  const uids = renderEntry(app).layout({
    biome: 'pnw',
    items: [{ id: 'cabin', x: 0, z: 0, scale: 1.5 }, { id: 'a@b', x: 1, z: 0 }, { id: 'ibc', x: 2, z: 0, scale: 0 }, { id: 'shed', x: 3, z: 0, scale: 'x' }, { id: 'nope', x: 4, z: 0, scale: 3 }],
  });
  assert.equal(uids[4], null, 'an unknown id gets no uid');
  const scales = uids.slice(0, 4).map((uid) => [objects.get(uid).id, objects.get(uid).scale.x]);
  assert.deepEqual(scales, [['cabin', 3], ['a@b', 2], ['ibc', 2], ['shed', 2]]);
});
