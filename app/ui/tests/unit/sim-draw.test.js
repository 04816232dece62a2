import { test } from 'node:test';
import assert from 'node:assert/strict';
import { routePaths, pathArea, lineLength, covers } from '../../src/sim/draw/route.js';
import { takeoff, gatePlaces, cornerCount, M_PER_FT } from '../../src/sim/draw/takeoff.js';
import { nextPost, closeFence, firstPost, fenceKey, freeAngle } from '../../src/sim/draw/fence.js';
import { selfCrossing } from '../../src/sim/lot/outline.js';
import { fillOutline, fillToast } from '../../src/sim/draw/fill.js';
import { readBuild, newBuildId } from '../../src/sim/draw/builds.js';
import { readDesign } from '../../src/sim/core/design.js';

const B = { minX: -30, maxX: 30, minZ: -30, maxZ: 30 };
const box = (uid, x, z, hw, hd, extra = {}) => ({ uid, name: uid, builder: 'shed', x, z, hw, hd, rot: 0, ...extra });
// a building facing +z with its door on that side
const withDoor = (uid, x, z) => box(uid, x, z, 2, 2, { door: [x, z + 2], doorIn: [x, z + 1.7] });
const blocked = (line, o, grow = 0) => {
  for (let i = 1; i < line.length; i++) {
    const [a, b] = [line[i - 1], line[i]];
    for (let k = 0; k <= 40; k++) if (covers(o, a[0] + ((b[0] - a[0]) * k) / 40, a[1] + ((b[1] - a[1]) * k) / 40, grow)) return true;
  }
  return false;
};

test('routes: door to door round a building between them', () => {
  for (const style of ['natural', 'grid']) {
    const a = withDoor('a', -12, 0), b = withDoor('b', 12, 0);
    const wall = box('wall', 0, 3, 2, 6);
    const r = routePaths([a, b], [a, b, wall], B, 0.91, 0.5, true, { style });
    assert.equal(r.lines.length, 1, style);
    assert.deepEqual(r.failed, []);
    const line = r.lines[0];
    const ends = [line[0], line[line.length - 1]];
    assert.ok(ends.some((p) => p[0] === -12 && p[1] === 1.7) && ends.some((p) => p[0] === 12 && p[1] === 1.7), style);
    assert.equal(blocked(line, wall), false, `${style} path crosses the wall`);
    assert.deepEqual(r.soft, [[false, false]]);
    if (style === 'grid') {
      for (let i = 2; i < line.length - 1; i++) {
        const [p, q] = [line[i - 1], line[i]];
        assert.ok(Math.abs(p[0] - q[0]) < 1e-9 || Math.abs(p[1] - q[1]) < 1e-9, 'grid runs are axis-aligned');
      }
    }
  }
});

test('routes: a second path shares the first one\'s cells; output is deterministic', () => {
  const a = box('a', -20, -10, 1.5, 1.5), b = box('b', 20, -10, 1.5, 1.5), c = box('c', 0, 15, 1.5, 1.5);
  const run = () => routePaths([a, b, c], [a, b, c], B, 0.91, 0.5, true, { style: 'natural' });
  const r = run();
  assert.equal(r.lines.length, 2);
  assert.deepEqual(run(), r);
  // without a door the ends are soft and stop at the outline
  assert.deepEqual(r.soft, [[true, true], [true, true]]);
  for (const line of r.lines) for (const o of [a, b, c]) {
    for (const p of [line[0], line[line.length - 1]]) assert.equal(covers(o, p[0], p[1], 0.05), false);
  }
  const area = pathArea(r.lines, 0.91);
  const sum = r.lines.reduce((s, l) => s + lineLength(l), 0) * 0.91;
  assert.ok(area > 0 && area <= sum * 1.02);
  assert.equal(pathArea(r.lines, 0.91), area);
});

test('routes: four buildings, plentiful, make the square and the X; cut links are left out', () => {
  const things = [box('n', 0, -15, 2, 2), box('e', 15, 0, 2, 2), box('s', 0, 15, 2, 2), box('w', -15, 0, 2, 2)];
  const r = routePaths(things, things, B, 0.91, 0.5, true, { net: 'plentiful' });
  assert.equal(r.lines.length, 8);
  assert.equal(r.ends.filter((e) => e.includes('hub')).length, 4);
  const ring = r.ends.filter((e) => !e.includes('hub')).map((e) => e.slice().sort().join());
  assert.deepEqual(ring.sort(), ['e,n', 'e,s', 'n,w', 's,w']);
  const simple = routePaths(things, things, B, 0.91, 0.5, true, { net: 'simple' });
  assert.equal(simple.lines.length, 3);
  const cut = routePaths(things, things, B, 0.91, 0.5, true, { net: 'plentiful', cut: [['hub', 'n'], ['e', 'n']] });
  assert.equal(cut.lines.length, 6);
  assert.ok(!cut.ends.some((e) => e.includes('n') && (e.includes('hub') || e.includes('e'))));
});

test('routes: a stop walled in is reached through its thinnest wall', () => {
  const a = box('a', 0, 0, 1, 1), b = box('b', 20, 0, 1, 1);
  const walls = [box('w1', 0, 5, 6, 1), box('w2', 0, -5, 6, 1), box('w3', 5, 0, 0.3, 6), box('w4', -5, 0, 1, 6)];
  const r = routePaths([a, b], [a, b, ...walls], B, 0.91);
  assert.equal(r.lines.length, 1);
  assert.deepEqual(walls.filter((w) => blocked(r.lines[0], w)).map((w) => w.uid), ['w3']);
});

// 100 × 50 ft outline, posts at the corners
const rect = (w, d, x0 = 0, z0 = 0) => [[x0, z0], [x0 + w * M_PER_FT, z0], [x0 + w * M_PER_FT, z0 + d * M_PER_FT], [x0, z0 + d * M_PER_FT]];

test('takeoffs: fences', () => {
  const garden = takeoff({ kind: 'fence', type: 'garden', pts: rect(100, 50), gates: 1 }, { door: [15, -10] });
  const qty = Object.fromEntries(garden.lines.map((l) => [l.name, l.qty]));
  assert.deepEqual(qty, {
    'Welded wire garden fence, 4 ft, rolls of 100 ft': 3, 'Steel T-posts, 6 ft': 32,
    'Treated wood posts, 8 ft (corners, braces, gate posts)': 10, 'Tube gate, 12 ft': 1,
  });
  assert.equal(garden.total, 901.94);
  assert.equal(garden.hours, 30);
  assert.equal(garden.facts[0], '300 ft around, 4 corners, 1 gate');
  assert.deepEqual(garden.warnings, []);
  // a 13 ft run takes no gate, and the gate is not priced
  const small = takeoff({ kind: 'fence', type: 'field', pts: rect(13, 10), gates: 1 });
  assert.ok(!small.lines.some((l) => l.name === 'Tube gate, 12 ft'));
  assert.equal(small.lines.find((l) => l.name.startsWith('Treated')).qty, 8);
  assert.deepEqual(small.warnings, ["1 gate didn't fit: a 12 ft gate needs a straight run of 14 ft or more."]);
  assert.equal(small.facts[0], '46 ft around, 4 corners, 0 gates');
  const two = takeoff({ kind: 'fence', type: 'garden', pts: [[0, 0], [5, 0]], gates: 0 });
  assert.deepEqual(two.warnings, ['Click at least 3 corners to close a fence.']);
});

test('gate places: first by the door, kept off the corners; then the longest runs', () => {
  const pts = rect(100, 50);
  const [g] = gatePlaces(pts, 1, [-5, 0.5]);
  assert.equal(g.run, 3);
  assert.ok(Math.abs(g.x) < 1e-9 && Math.abs(g.z - (6 * M_PER_FT + 0.3)) < 1e-9);
  const three = gatePlaces(pts, 3, [10, -5]);
  assert.deepEqual(three.map((p) => p.run), [0, 2, 1]);
  assert.equal(gatePlaces(pts, 6).length, 4);
  assert.equal(cornerCount([[0, 0], [10, 0], [20, 0.5], [20, 10], [0, 10]]), 4);
});

test('takeoffs: drip at lift 0 and on a stand', () => {
  const low = takeoff({ kind: 'drip', source: 't', beds: ['a', 'b', 'c'], lines: [[[0, 0], [0, 40 * M_PER_FT]]], lift: 0 });
  assert.deepEqual(low.lines.map((l) => l.qty), [1, 1, 1]);
  assert.equal(low.hours, 2.5);
  assert.equal(low.total, 101.92);
  assert.deepEqual(low.warnings, ['Only 0.6 psi: set the tank on a stand about 4 ft high, or add a small pump.']);
  const high = takeoff({ kind: 'drip', source: 't', beds: ['a'], lines: [], lift: 4 });
  assert.deepEqual(high.warnings, []);
  assert.match(high.facts[1], /^2\.4 psi/);
});

test('takeoffs: chips in bags against bulk, gravel, stones', () => {
  // 10 m × 0.91 m: 0.18 cu yd -> 3 bags beat the 3 yd bulk minimum
  const short = takeoff({ kind: 'path', type: 'chips', width: 'barrow', lines: [[[0, 0], [10, 0]]] });
  assert.deepEqual(short.lines.map((l) => l.name), ['Wood mulch, 2 cu ft bags']);
  const long = takeoff({ kind: 'path', type: 'chips', width: 'vehicle', lines: [[[0, 0], [60, 0]]] });
  assert.deepEqual(long.lines.map((l) => l.name), ['Hardwood mulch, bulk', 'Bulk delivery']);
  const bags = long.facts[1].match(/or (\d+) bags/)[1];
  assert.ok(Number(bags) * 3.33 > long.total);
  const gravel = takeoff({ kind: 'path', type: 'gravel', width: 'vehicle', lines: [[[0, 0], [60, 0]]] });
  assert.ok(gravel.warnings[0].includes('bulk delivery may be easier'));
  const stones = takeoff({ kind: 'path', type: 'stones', width: 'cart', lines: [[[0, 0], [10 * M_PER_FT, 0]]] });
  assert.equal(stones.lines[0].qty, 10);
  const wheel = takeoff({ kind: 'path', type: 'grass', width: 'wheelchair', lines: [[[0, 0], [5, 0]]] });
  assert.equal(wheel.total, 0);
  assert.equal(wheel.sources.length, 1);
});

test('fence drawing: square turns, whole feet, lining up and closing square', () => {
  const b = { minX: -50, maxX: 50, minZ: -50, maxZ: 50 };
  assert.deepEqual(firstPost([1.0, 2.0], b), [3 * M_PER_FT, 7 * M_PER_FT]);
  assert.equal(nextPost([], [0, 0], b).label, 'First post');
  const p0 = [0, 0];
  const n1 = nextPost([p0], [10.1, 1.5], b);
  assert.deepEqual(n1.post, [33 * M_PER_FT, 0]);
  assert.equal(n1.label, '33 ft');
  const free = nextPost([p0], [10, 10], b, true);
  assert.match(free.label, / · free angle$/);
  // the lot edge stops the run
  assert.deepEqual(nextPost([[45, 0]], [80, 0], b).post, [50, 0]);
  const posts = [p0, [10, 0], [10, 8]];
  // heading back along -x, the first post's line is 10 m ahead
  const up = nextPost(posts, [0.3, 8.4], b);
  assert.equal(up.linesUp, true);
  assert.deepEqual(up.post, [0, 8]);
  assert.equal(up.label, '33 ft · lines up');
  assert.equal(nextPost([...posts, [0, 8]], [0.5, 0.5], b).label, 'Close the fence');
  // closing from a post out of line adds a square corner
  assert.deepEqual(closeFence([p0, [10, 0], [10, 8], [2, 8]]), [p0, [10, 0], [10, 8], [2, 8], [0, 8]]);
  assert.deepEqual(closeFence([p0, [10, 0], [10, 8], [0, 8]]).length, 4);
  assert.deepEqual(closeFence([p0, [10, 0], [10, 8], [2, 8]], true).length, 4);
  assert.equal(selfCrossing([[0, 0], [10, 10], [10, 0], [0, 10]]), true);
  assert.equal(selfCrossing(rect(10, 10)), false);
  assert.deepEqual(['Enter', 'Escape', 'Backspace', 'x'].map((key) => fenceKey({ key })), ['close', 'cancel', 'undo', null]);
  assert.equal(fenceKey({ key: 'z', ctrlKey: true }), 'undo');
  assert.equal(freeAngle({ shiftKey: true }), true);
});

const lot = { minX: -31.5, maxX: 31.5, minZ: -31.5, maxZ: 31.5 };
const area = (pts) => Math.abs(pts.reduce((s, p, k) => s + p[0] * pts[(k + 1) % pts.length][1] - pts[(k + 1) % pts.length][0] * p[1], 0)) / 2;

test('smart fill: rectangle, L, far group, empty lot, no room', () => {
  const home = box('h', 0, 0, 4, 3, { home: true, builder: 'cabin' });
  const one = fillOutline([home, box('s', 8, 0, 1, 1), { uid: 'p', builder: 'man', x: 25, z: 25, r: 0.3 }], lot);
  assert.equal(one.rect, true);
  assert.equal(one.pts.length, 4);
  const xs = one.pts.map((p) => p[0]);
  assert.ok(Math.min(...xs) <= -4 - 10 * M_PER_FT + 1e-9 && Math.max(...xs) >= 9 + 10 * M_PER_FT - 1e-9);
  assert.equal(one.leftOut, 0);
  // things along two sides of a big square leave an L
  const ell = [home, box('a', -18, -18, 2, 2), box('b', 18, -18, 2, 2), box('c', -18, 18, 2, 2)];
  const L = fillOutline(ell, lot);
  assert.equal(L.rect, false);
  assert.ok(L.corners >= 6 && L.corners <= 12 && L.pts.length === L.corners);
  assert.ok(L.emptyOut > 25);
  for (const t of ell) assert.ok(L.pts.length && insidePoly(L.pts, t.x, t.z), t.uid);
  // a shed far from the rest stays outside
  const big = { minX: -100, maxX: 100, minZ: -100, maxZ: 100 };
  const far = fillOutline([home, box('far', 90, 90, 1, 1)], big);
  assert.equal(far.leftOut, 1);
  assert.ok(area(far.pts) < 400);
  assert.deepEqual(fillOutline([{ uid: 't', builder: 'pine', x: 0, z: 0, r: 1 }], lot), { error: 'empty' });
  assert.deepEqual(fillOutline([box('x', 0, 0, 1, 1)], { minX: 0, maxX: 0.2, minZ: 0, maxZ: 0.2 }), { error: 'room' });
  assert.equal(fillToast({ feet: 300, rect: true, gates: 1, total: 901.94, leftOut: 0 }), 'Fenced in your area: 300 ft, 1 gate · $902');
  assert.equal(fillToast({ feet: 420, rect: false, corners: 6, emptyOut: 500, gates: 2, total: 1200, leftOut: 1 }),
    'Fenced in your area: 420 ft · 6 corners, 0.12 acres of empty ground left out, 2 gates · $1,200 · 1 thing far from the rest left outside');
});

function insidePoly(poly, x, z) {
  let c = false;
  for (let i = 0, j = poly.length - 1; i < poly.length; j = i++) {
    const [xi, zi] = poly[i], [xj, zj] = poly[j];
    if ((zi > z) !== (zj > z) && x < ((xj - xi) * (z - zi)) / (zj - zi) + xi) c = !c;
  }
  return c;
}

test('builds are read clean with the design', () => {
  assert.match(newBuildId(36 ** 3, () => 0.5), /^b1000[0-9a-z]+$/);
  const half = 31.8;
  const design = {
    acres: 0.25,
    builds: [
      { kind: 'path', id: 'b1', type: 'chips', width: 'barrow', stops: ['a', 3], lines: [[[0, 0], [500, 2]]], style: 'odd', net: 'pair' },
      { kind: 'fence', id: 'b2', type: 'garden', pts: [[0, 0], [10, 0], [10, 10]], gates: 40, auto: 'yes' },
      { kind: 'drip', id: 'b3', source: 't', beds: ['a'], lines: [], lift: 30 },
      { kind: 'fence', id: 'b4', type: 'razor', pts: [] },
      { kind: 'path', id: 'b5', type: 'chips', width: 'barrow', lines: [[[0, NaN]]] },
      { kind: 'moat', id: 'b6' },
    ],
  };
  const { state } = readDesign(design);
  assert.deepEqual(state.builds.map((b) => b.id), ['b1', 'b2', 'b3']);
  const [path, fence, drip] = state.builds;
  assert.ok(path.lines[0][1][0] <= half);
  assert.deepEqual(path.stops, ['a']);
  assert.equal(path.style, 'natural');
  assert.equal(fence.gates, 6);
  assert.equal(fence.auto, undefined);
  assert.equal(drip.lift, 12);
  assert.equal(readBuild({ kind: 'path', id: 'x', type: 'chips', width: 'barrow', lines: 'no' }, 10).lines.length, 0);
});

import { togglePathStop, deleteSegment, refreshBuilds, connectAll, waterBeds, smartFence } from '../../src/sim/draw/ops.js';

test('path operations: join and take off, delete a piece, follow a move', () => {
  const o = { bounds: B, surface: 'chips', width: 'barrow', style: 'natural', undoKeys: 'Ctrl+Z' };
  const items = [box('a', -15, -10, 2, 2, { builder: 'cabin' }), box('b', 15, -10, 2, 2), box('c', 0, 15, 2, 2), { uid: 'p', builder: 'man', x: 0, z: 0, r: 0.3 }];
  assert.equal(connectAll(items.slice(0, 1), [], 'simple', o).toast, 'Place at least two buildings first');
  const first = togglePathStop(items, [], 'b', o);
  assert.equal(first.toast, 'Joined the path to it · Ctrl+Z undoes it');
  assert.deepEqual(first.builds[0].stops, ['a', 'b']);
  const joined = togglePathStop(items, first.builds, 'c', o);
  assert.equal(joined.builds.length, 1);
  assert.deepEqual(joined.builds[0].stops, ['a', 'b', 'c']);
  assert.equal(joined.builds[0].lines.length, 2);
  assert.equal(togglePathStop(items, joined.builds, 'p', o).builds, null);
  // deleting one of two lines cuts its link; deleting the last removes the path
  const one = deleteSegment(items, joined.builds, { id: joined.builds[0].id, line: 0 }, o);
  assert.equal(one.toast, 'Took that piece of path out · Ctrl+Z puts it back');
  assert.equal(one.builds[0].cut.length, 1);
  assert.equal(one.builds[0].lines.length, 1);
  assert.deepEqual(deleteSegment(items, one.builds, { id: one.builds[0].id, line: 0 }, o).builds, []);
  // taking c off leaves a path of two; taking b off then removes it
  const off = togglePathStop(items, joined.builds, 'c', o);
  assert.equal(off.toast, 'Took the path off it');
  assert.deepEqual(off.builds[0].stops, ['a', 'b']);
  assert.deepEqual(togglePathStop(items, off.builds, 'b', o).builds, []);
  // moving c re-routes the line to it; unchanged things change nothing
  assert.equal(refreshBuilds(items, joined.builds, B), null);
  const moved = items.map((t) => (t.uid === 'c' ? { ...t, x: 10, z: 20 } : t));
  const again = refreshBuilds(moved, joined.builds, B);
  assert.notDeepEqual(again[0].lines, joined.builds[0].lines);
  assert.equal(again[0].id, joined.builds[0].id);
});

test('drip and smart fill toasts', () => {
  const bed = (uid, x) => ({ uid, builder: 'bed', x, z: 8, hw: 0.6, hd: 1.2, rot: 0 });
  assert.equal(waterBeds([box('t', 0, 0, 0.6, 0.6)], [], 0, B).toast, 'Place some raised beds first');
  assert.equal(waterBeds([bed('b1', 0)], [], 0, B).toast, 'Place a rain tank (IBC, barrel or cistern) first');
  const tanks = [box('far', 25, 25, 0.6, 0.6, { builder: 'barrel' }), box('near', 0, 0, 0.6, 0.6, { builder: 'ibc' })];
  const drip = waterBeds([...tanks, bed('b1', -3), bed('b2', 3)], [{ kind: 'drip', id: 'old' }], 2, B).builds;
  assert.equal(drip.length, 1);
  assert.equal(drip[0].source, 'near');
  assert.equal(drip[0].lines.length, 2);
  assert.equal(drip[0].lift, 2);
  assert.equal(smartFence([], [], { type: 'garden', gates: 1, bounds: B }).toast, 'Put a few things on the lot first');
  const fenced = smartFence([box('h', 0, 0, 4, 3, { builder: 'cabin' })], [{ kind: 'fence', id: 'x', auto: true, pts: [] }], { type: 'garden', gates: 0, bounds: B });
  assert.equal(fenced.builds.length, 1);
  assert.equal(fenced.builds[0].gates, 1);
  assert.match(fenced.toast, /^Fenced in your area: \d+ ft, 1 gate · \$/);
});

import { sketchPath } from '../../src/sim/draw/ops.js';
import { sketchBends, addSample } from '../../src/sim/draw/sketch.js';

test('sketched paths: styled through the bends, ends on the doors, crossings named, follow a move', () => {
  // what a drag leaves: a point every 0.25 m along the given corners
  const drag = (...corners) => {
    const pts = [];
    for (let i = 1; i < corners.length; i++) {
      const [a, b] = [corners[i - 1], corners[i]];
      const n = Math.ceil(Math.hypot(b[0] - a[0], b[1] - a[1]) / 0.1);
      for (let k = 0; k <= n; k++) addSample(pts, [a[0] + ((b[0] - a[0]) * k) / n + (k % 2) * 0.02, a[1] + ((b[1] - a[1]) * k) / n]);
    }
    return pts;
  };
  const a = withDoor('a', -12, 0), b = withDoor('b', 12, 0), mid = box('mid', 0, 6, 2, 2, { name: 'Shed' });
  const items = [a, b, mid];
  const round = drag([-12, 0], [-12, 14], [12, 14], [12, 0]);
  assert.ok(round.every((p, k) => !k || Math.hypot(p[0] - round[k - 1][0], p[1] - round[k - 1][1]) >= 0.25));
  // the drag starts and ends inside the buildings: those points are no bends
  const bends = sketchBends(round, a, b);
  assert.ok(bends.length >= 2 && bends.length < 8);
  assert.ok(bends.every((p) => !covers(a, p[0], p[1]) && !covers(b, p[0], p[1])));

  for (const style of ['natural', 'grid']) {
    const o = { bounds: B, surface: 'gravel', width: 'barrow', style };
    const r = sketchPath(items, [], 'a', 'b', round, o);
    assert.equal(r.toast, 'Path drawn. Draw another, or move things: it follows them.', style);
    const p = r.builds[0];
    assert.deepEqual([p.net, p.stops, p.lines.length, p.soft], ['pair', ['a', 'b'], 1, [[false, false]]]);
    const line = p.lines[0];
    assert.deepEqual([line[0], line[line.length - 1]], [[-12, 1.7], [12, 1.7]], style);
    assert.equal(blocked(line, mid), false);
    assert.ok(Math.max(...line.map((q) => q[1])) > 11, `${style} keeps to the sketch`);
    if (style === 'grid') {
      for (let i = 2; i < line.length - 1; i++) {
        const [q, s] = [line[i - 1], line[i]];
        assert.ok(Math.abs(q[0] - s[0]) < 1e-9 || Math.abs(q[1] - s[1]) < 1e-9, 'grid runs are axis-aligned');
        // on whole feet, or in line with a door it turns to
        for (const v of s) assert.ok(Math.abs(v / M_PER_FT - Math.round(v / M_PER_FT)) < 1e-6 || [-12, 12, 2].includes(v), 'inner corners on whole feet');
      }
    }
    // b moves: the line's end goes with its door, the bends stay
    const moved = items.map((t) => (t.uid === 'b' ? withDoor('b', 14, -4) : t));
    const again = refreshBuilds(moved, r.builds, B)[0];
    assert.deepEqual(again.lines[0][again.lines[0].length - 1], [14, -2.3]);
    assert.deepEqual(again.sketch, p.sketch);
  }

  const o = { bounds: B, surface: 'chips', width: 'barrow', style: 'natural' };
  const through = sketchPath(items, [], 'a', 'b', drag([-12, 3], [0, 6], [12, 3]), o);
  assert.equal(through.toast, 'Path drawn, but it runs through the Shed. Undo and draw it round, or move the Shed.');
  // no bends: the automatic route between the two
  const auto = sketchPath(items, [], 'a', 'b', [], o);
  assert.equal(auto.builds[0].sketch, undefined);
  assert.equal(blocked(auto.builds[0].lines[0], mid), false);
  assert.equal(sketchPath(items, [], 'a', 'gone', round, o).toast, "Couldn't draw that path. Try again.");
});

test('routing jobs: answered here without workers, and here again when the worker dies', async () => {
  const { runDrawJob, work, workWithAreas, stopDrawWorker } = await import('../../src/sim/draw/work.js');
  const o = { bounds: B, surface: 'chips', width: 'barrow', style: 'natural' };
  const items = [withDoor('a', -12, 0), withDoor('b', 12, 0), box('c', 0, 12, 2, 2, { builder: 'cabin' })];
  const strip = (r) => r.builds.map(({ id, ...b }) => b);
  const want = strip(work({ op: 'connectAll', args: [items, [], 'plentiful', o] }));
  assert.deepEqual(strip(await runDrawJob('connectAll', [items, [], 'plentiful', o])), want);
  assert.throws(() => work({ op: 'constructor', args: [] }), /unknown draw job/);
  const had = globalThis.Worker;
  // a worker that answers: the areas it sends are taken for the takeoffs
  globalThis.Worker = class {
    postMessage(job) {
      const { value } = workWithAreas(job);
      setTimeout(() => this.onmessage({ data: { id: job.id, value: { value, areas: value.builds.map(() => 1234.5) } } }));
    }
    terminate() {}
  };
  const sent = await runDrawJob('connectAll', [items, [], 'simple', o]);
  assert.equal(pathArea(sent.builds[0].lines, 0.91), 1234.5);
  stopDrawWorker();
  // a worker that fails as soon as it is asked
  let started = 0;
  globalThis.Worker = class {
    constructor() { started++; }
    postMessage() { setTimeout(() => this.onerror({ message: 'failed to load' })); }
    terminate() {}
  };
  const warn = console.warn;
  console.warn = () => {};
  try {
    assert.deepEqual(strip(await runDrawJob('connectAll', [items, [], 'plentiful', o])), want);
    assert.deepEqual(strip(await runDrawJob('connectAll', [items, [], 'plentiful', o])), want);
    assert.equal(started, 1, 'a failed worker is not started again');
  } finally {
    console.warn = warn;
    if (had) globalThis.Worker = had; else delete globalThis.Worker;
  }
});

test('draft fence and sketch: the fence drawn as it would be once placed; a pointer move rebuilds only the live tail, whose extent covers all that moved', async () => {
  const THREE = await import('three');
  const { BuildLayer } = await import('../../src/sim/draw/scene.js');
  const ground = (x, z) => 0.02 * x - 0.01 * z;
  const visible = (o) => { for (let p = o; p; p = p.parent) if (!p.visible) return false; return true; };
  // what a layer draws: each colour's post places, and the mesh's corners in order
  const drawn = (layer) => {
    const posts = {}, mesh = [];
    layer.group.updateMatrixWorld(true);
    layer.group.traverse((o) => {
      if (!visible(o) || !o.isMesh) return;
      if (o.isInstancedMesh) {
        const key = o.material.color.getHexString();
        for (let i = 0; i < o.count; i++) {
          const m = new THREE.Matrix4();
          o.getMatrixAt(i, m);
          (posts[key] ??= []).push(m.elements.map((v) => v.toFixed(6)).join());
        }
      } else mesh.push(...o.geometry.attributes.position.array);
    });
    for (const k of Object.keys(posts)) posts[k].sort();
    return { posts, mesh };
  };
  const square = [[0, 0], [10, 0], [10, 8]];
  for (const [posts, post] of [[[[0, 0]], null], [[[0, 0]], [6, 0]], [square.slice(0, 2), [10, 7]], [square, null], [square, [0, 8]], [[...square, [0, 8], [0, 4]], [-3, 4]]]) {
    const draft = new BuildLayer(new THREE.Scene());
    draft.update([], ground, { draft: { type: 'field', posts, post } });
    const whole = new BuildLayer(new THREE.Scene());
    whole.update([{ kind: 'fence', id: 'f', type: 'field', pts: post ? [...posts, post] : posts, gates: 0 }], ground);
    assert.deepEqual(drawn(draft), drawn(whole), `${posts.length} posts, pointer ${post}`);
  }

  const layer = new BuildLayer(new THREE.Scene());
  const path = { kind: 'path', id: 'p', type: 'chips', width: 'barrow', stops: [], lines: [[[-5, -5], [-5, 5]]], style: 'natural' };
  assert.equal(layer.update([path], ground, { draft: { type: 'field', posts: square, post: [2, 8] } }), true);
  const fixed = layer.draft.fixed, pathObj = layer.group.children.find((o) => o.userData.build === 'p');
  const tailBox = () => new THREE.Box3().setFromObject(layer.live[0]);
  const before = tailBox();
  const oldPosts = [];
  layer.live[0].traverse((o) => { if (o.isInstancedMesh) { oldPosts.push(o); o.addEventListener('dispose', () => { o.userData.freed = true; }); } });
  assert.equal(layer.update([{ ...path }], ground, { draft: { type: 'field', posts: square, post: [0, 8] } }), false, 'only the tail moved');
  // the old tail's post matrices go with it, not when the collector gets round to them
  assert.ok(oldPosts.length && oldPosts.every((o) => o.userData.freed), 'the old tail\'s posts are freed');
  assert.equal(layer.draft.fixed, fixed);
  assert.equal(layer.group.children.find((o) => o.userData.build === 'p'), pathObj, 'an equal build is not drawn again');
  // the mesh changed only where the old or the new tail reaches
  const meshBox = new THREE.Box3().setFromObject(layer.draft.mesh);
  const fixedMesh = new THREE.Box3().setFromObject(layer.draft.fixed);
  assert.ok(before.union(tailBox()).union(fixedMesh).containsBox(meshBox));
  assert.ok(tailBox().max.y >= layer.draft.mesh.geometry.boundingBox.max.y);
  // a post dropped at the pointer: only what the tail drew there is new, and the tail's extent holds it
  const tailThen = tailBox();
  // (and the pointer gone on before a frame showed it)
  assert.equal(layer.update([path], ground, { draft: { type: 'field', posts: [...square, [0, 8]], post: [0, 4] } }), false, 'a post dropped at the pointer');
  assert.notEqual(layer.draft.fixed, fixed);
  assert.ok(tailBox().containsBox(tailThen), 'the new tail covers the post and run it left behind');
  assert.equal(layer.update([path], ground, { draft: { type: 'field', posts: square, post: [0, 8] } }), true, 'a post taken back');
  assert.equal(layer.update([path], ground, { draft: { type: 'garden', posts: square, post: [0, 8] } }), true, 'another fence type');
  assert.equal(layer.update([path], ground), true, 'the draft goes');
  assert.deepEqual(layer.live, []);
  assert.equal(layer.group.children.length, 1);
  // a path being sketched is live too: its samples redraw only round it
  const sketch = (n) => ({ ...path, id: '__sketch', lines: [[[0, 0], ...Array.from({ length: n }, (_, k) => [k * 0.3, 1])]] });
  assert.equal(layer.update([path], ground, { sketch: sketch(3) }), false);
  assert.equal(layer.update([path], ground, { sketch: sketch(4) }), false);
  assert.deepEqual(layer.live.map((o) => o.userData.build), ['__sketch']);
  assert.equal(layer.update([path], ground), false, 'a sketch let go');
  assert.deepEqual(layer.live, []);
  assert.equal(layer.group.children.length, 1);
});

test('a long sketch is drawn in settled pieces and a tail that together draw the finished ribbon; a move rebuilds only the tail', async () => {
  const THREE = await import('three');
  const { BuildLayer } = await import('../../src/sim/draw/scene.js');
  const ground = (x, z) => 0.3 * Math.sin(x / 3) + 0.02 * z;
  // each triangle's three vertices: place, colour and shading normal
  const triangles = (meshes) => meshes.flatMap((m) => {
    const g = m.geometry, out = [];
    const v = (i) => ['position', 'color', 'normal'].flatMap((a) => Array.from({ length: g.attributes[a].itemSize }, (_, k) => g.attributes[a].array[i * g.attributes[a].itemSize + k].toFixed(5))).join();
    for (let t = 0; t < g.index.count; t += 3) out.push([0, 1, 2].map((k) => v(g.index.array[t + k])).join('|'));
    return out;
  });
  const meshesOf = (o) => { const out = []; o.traverse((c) => { if (c.isMesh) out.push(c); }); return out; };
  // a serpentine of samples 0.26 m apart, as a hand sketch adds them
  const pts = [];
  for (let k = 0, x = 0, z = 0, dir = 1; k < 150; k++) { x += dir * 0.26; if (Math.abs(x) > 8) { x -= dir * 0.26; z += 0.26; dir = -dir; } pts.push([x, z]); }
  const sketch = (n) => ({ kind: 'path', id: '__sketch', type: 'chips', width: 'barrow', stops: [], lines: [pts.slice(0, n)], soft: [[false, true]], style: 'natural' });
  const layer = new BuildLayer(new THREE.Scene());
  let kept = [];
  for (let n = 2; n <= pts.length; n++) {
    const tailBefore = layer.live[0] && new THREE.Box3().setFromObject(layer.live[0]);
    assert.equal(layer.update([], ground, { sketch: sketch(n) }), false, `sample ${n} changes only round the tail`);
    const chunks = layer.sketch.chunks;
    assert.deepEqual(chunks.slice(0, kept.length), kept, 'settled pieces stay');
    for (const c of chunks.slice(kept.length)) assert.ok(tailBefore.containsBox(new THREE.Box3().setFromObject(c)), 'a new piece lies where the last tail was drawn');
    kept = [...chunks];
    if (n % 37 === 0 || n === pts.length) {
      const whole = new BuildLayer(new THREE.Scene());
      whole.update([{ ...sketch(n), id: 'p' }], ground);
      assert.deepEqual(triangles(meshesOf(layer.sketch.group)), triangles(meshesOf(whole.group)), `${n} samples`);
    }
  }
  assert.ok(kept.length >= 3, 'a long sketch settles in pieces');
  assert.deepEqual(layer.live, [layer.sketch.tail]);
  // a sample taken back, or the sketch let go, redraws the whole frame: the pieces lie outside the tail
  assert.equal(layer.update([], ground, { sketch: sketch(pts.length - 1) }), true);
  assert.equal(layer.update([], ground), true);
  assert.equal(layer.group.children.length, 0);
});
