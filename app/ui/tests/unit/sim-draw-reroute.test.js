import { test } from 'node:test';
import assert from 'node:assert/strict';
import { LotRerouter } from '../../src/sim/draw/reroute.js';
import { UndoHistory } from '../../src/sim/core/undo.js';

const B = { minX: -20, maxX: 20, minZ: -20, maxZ: 20 };
const flush = () => new Promise((r) => setImmediate(r));

// A router stand-in: every build runs to thing a; null when they already do.
function route(items, builds) {
  const a = items.find((t) => t.uid === 'a');
  const fits = (b) => b.lines[0][0] === a.x && b.lines[0][1] === a.z;
  return builds.every(fits) ? null : builds.map((b) => ({ ...b, lines: [[a.x, a.z]] }));
}

// The core's order of calls: a commit re-routes before the step is recorded
// and tells the builds after it; undo, redo and load only tell.
function core() {
  const history = new UndoHistory();
  const jobs = [];
  const c = { state: { items: [{ uid: 'a', x: 0, z: 0 }], builds: [{ id: 'p', lines: [[0, 0]] }] }, history, jobs };
  const snap = () => JSON.stringify(c.state);
  const host = {
    items: () => c.state.items, builds: () => c.state.builds, bounds: () => B,
    amend: (builds, mark) => c.saveBuilds(builds, history.mark() - mark <= 1 ? mark : null),
    mark: () => history.mark(), canRedo: () => history.canRedo,
  };
  const r = new LotRerouter(host, (items, builds) => new Promise((resolve) => jobs.push(() => resolve(route(items, builds)))));
  c.commit = (before) => { const mark = history.mark(); r.refresh(mark); history.commit(before, snap()); r.changed(); };
  c.mutate = (fn) => { const before = snap(); fn(c.state); c.commit(before); };
  c.saveBuilds = (builds, mark = null) => { c.mutate((s) => { s.builds = builds; }); if (mark !== null) history.fold(mark); };
  c.restore = (text) => { c.state = JSON.parse(text); r.changed(); };
  c.undo = () => { const t = history.undo(snap()); if (t !== null) c.restore(t); };
  c.redo = () => { const t = history.redo(snap()); if (t !== null) c.restore(t); };
  c.move = (x) => c.mutate((s) => { s.items[0].x = x; });
  c.land = async () => { while (jobs.length) { jobs.shift()(); await flush(); } };
  c.routed = () => c.state.builds.every((b) => b.lines[0][0] === c.state.items[0].x);
  return c;
}

test('LotRerouter: a build saved while a re-route is out is routed for the moved lot', async () => {
  const c = core();
  c.move(5);
  assert.equal(c.jobs.length, 1);
  c.saveBuilds([...c.state.builds, { id: 'q', lines: [[0, 0]] }]);
  await c.land();
  assert.deepEqual(c.state.builds.map((b) => [b.id, ...b.lines[0]]), [['p', 5, 0], ['q', 5, 0]]);
  // Settled: saving a build on a routed lot sends nothing.
  c.saveBuilds([...c.state.builds, { id: 'r', lines: [[5, 0]] }]);
  assert.equal(c.jobs.length, 0);
});

test('LotRerouter: an undo drops a running re-route; redo brings the move back and routes it', async () => {
  const c = core();
  c.move(5);
  c.undo();
  await c.land();
  // Back where it was routed: nothing recorded, so the move can be redone.
  assert.equal(c.state.items[0].x, 0);
  assert.ok(c.routed());
  assert.equal(c.history.canRedo, true);
  c.redo();
  assert.equal(c.state.items[0].x, 5);
  await c.land();
  assert.ok(c.routed(), 'the redone move is routed');
  // The route is its own step: undo shows the move as it was redone, then the start.
  c.undo();
  assert.equal(c.state.items[0].x, 5);
  assert.equal(c.jobs.length, 0, 'a redo ahead keeps an unrouted step as it is');
  c.undo();
  assert.equal(c.state.items[0].x, 0);
  c.redo();
  c.redo();
  assert.ok(c.routed() && c.state.items[0].x === 5);
  assert.equal(c.jobs.length, 0);
});

test('LotRerouter: an undo to an unrouted step with steps to redo records nothing', async () => {
  const c = core();
  c.move(5);
  // A second move supersedes the first's route; undo lands on the first move.
  c.move(7);
  c.undo();
  await c.land();
  assert.equal(c.state.items[0].x, 5);
  assert.equal(c.history.canRedo, true, 'the second move can still be redone');
  c.redo();
  await c.land();
  assert.equal(c.state.items[0].x, 7);
  assert.ok(c.routed());
});
