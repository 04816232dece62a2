import { test } from 'node:test';
import assert from 'node:assert/strict';
import { thumbQueue } from '../../src/sim/models/thumbqueue.js';
import { detailedThumbSource, detailedThumbLoaded } from '../../src/sim/models/detailed.js';

// A queue over a fake renderer: builders in loading get a promise the test
// settles; frames run when the test says so; every draw is counted.
function fixture({ loading = {} } = {}) {
  const frames = [];
  const drawn = [];
  const arrived = new Set();
  const q = thumbQueue({
    draw: (job) => {
      drawn.push(job.builder);
      const detailed = arrived.has(job.builder);
      const later = !detailed && loading[job.builder] ? loading[job.builder].promise : null;
      return { address: `${job.builder}@${job.px}${detailed ? ':detailed' : ''}`, later };
    },
    frame: (run) => { frames.push(run); return frames.length; },
    clock: () => 0,
  });
  const runFrames = async () => {
    await new Promise((ok) => setImmediate(ok));
    while (frames.length) { frames.shift()(); await new Promise((ok) => setImmediate(ok)); }
  };
  return { q, drawn, arrived, runFrames };
}

function deferred() {
  let settle;
  const promise = new Promise((ok) => { settle = ok; });
  return { promise, settle };
}

test('thumb queue: a model still loading is drawn at once, then again when its detailed model arrives', async () => {
  const tiny = deferred();
  const f = fixture({ loading: { tinyhouse: tiny } });
  const got = [];
  f.q.ask(['tinyhouse', 'cabin', 'yurt'], 168, (b, a) => got.push([b, a]));
  await f.runFrames();
  // the loading one is not held back behind the others
  assert.deepEqual(got, [['tinyhouse', 'tinyhouse@168'], ['cabin', 'cabin@168'], ['yurt', 'yurt@168']]);

  // asked again while the detailed model loads: the picture at hand now, the better one later
  const late = [];
  f.q.ask(['tinyhouse'], 168, (b, a) => late.push(a));
  assert.deepEqual(late, ['tinyhouse@168']);

  f.arrived.add('tinyhouse');
  tiny.settle(true);
  await f.runFrames();
  assert.deepEqual(got.at(-1), ['tinyhouse', 'tinyhouse@168:detailed']);
  assert.deepEqual(late, ['tinyhouse@168', 'tinyhouse@168:detailed']);
  assert.deepEqual(f.drawn, ['tinyhouse', 'cabin', 'yurt', 'tinyhouse']);

  // from then on the cache answers with the detailed picture and nothing is drawn
  const after = [];
  f.q.ask(['tinyhouse', 'cabin'], 168, (b, a) => after.push(a));
  await f.runFrames();
  assert.deepEqual(after, ['tinyhouse@168:detailed', 'cabin@168']);
  assert.equal(f.drawn.length, 4);
});

test('thumb queue: a detailed model that fails leaves the one procedural picture', async () => {
  const tiny = deferred();
  const f = fixture({ loading: { tinyhouse: tiny } });
  const got = [];
  f.q.ask(['tinyhouse'], 168, (b, a) => got.push(a));
  await f.runFrames();
  tiny.settle(false);
  await f.runFrames();
  assert.deepEqual(got, ['tinyhouse@168']);
  assert.deepEqual(f.drawn, ['tinyhouse']);
});

test('thumb queue: a cancelled asker hears nothing more, yet the cache still gets the detailed picture', async () => {
  const tiny = deferred();
  const f = fixture({ loading: { tinyhouse: tiny } });
  const got = [];
  const cancel = f.q.ask(['tinyhouse'], 168, (b, a) => got.push(a));
  await f.runFrames();
  cancel();
  f.arrived.add('tinyhouse');
  tiny.settle(true);
  await f.runFrames();
  assert.deepEqual(got, ['tinyhouse@168']);
  const next = [];
  f.q.ask(['tinyhouse'], 168, (b, a) => next.push(a));
  assert.deepEqual(next, ['tinyhouse@168:detailed']);
});

test('thumb queue: one draw per picture for several askers; a cancel before drawing drops the picture', async () => {
  const f = fixture();
  const a = [], b = [];
  f.q.ask(['cabin', 'yurt'], 168, (x, addr) => a.push(addr));
  f.q.ask(['cabin'], 168, (x, addr) => b.push(addr));
  const cancel = f.q.ask(['shed'], 168, () => assert.fail('cancelled'));
  f.q.ask(['cabin'], 240, () => {});
  cancel();
  await f.runFrames();
  assert.deepEqual(a, ['cabin@168', 'yurt@168']);
  assert.deepEqual(b, ['cabin@168']);
  assert.deepEqual(f.drawn, ['cabin', 'yurt', 'cabin']);
});

test('thumb queue: a picture that fails to draw, or an asker that fails, costs no other picture; the failed one is drawn when asked again', async () => {
  const frames = [];
  const broken = new Set(['hobbit']);
  const warned = [];
  const q = thumbQueue({
    draw: (job) => { if (broken.has(job.builder)) throw new Error(`no ${job.builder}`); return { address: `${job.builder}@${job.px}` }; },
    frame: (run) => { frames.push(run); return frames.length; },
    clock: () => 0,
    warn: (...a) => warned.push(a.join(' ')),
  });
  const run = () => { while (frames.length) frames.shift()(); };
  const got = [];
  q.ask(['cabin', 'hobbit', 'yurt', 'runInShed'], 168, (b, addr) => { got.push(addr); if (b === 'cabin') throw new Error('asker broke'); });
  q.ask(['cabin'], 168, (b, addr) => got.push(`other ${addr}`));
  run();
  assert.deepEqual(got, ['cabin@168', 'other cabin@168', 'yurt@168', 'runInShed@168']);
  assert.equal(warned.length, 2);
  assert.match(warned.join('|'), /hobbit/);
  broken.clear();
  q.ask(['hobbit', 'yurt'], 168, (b, addr) => got.push(addr));
  run();
  assert.deepEqual(got.slice(4), ['yurt@168', 'hobbit@168']);
});

test('thumb queue: without a renderer nothing is drawn and nothing waits', async () => {
  const frames = [];
  const q = thumbQueue({ draw: () => null, frame: (run) => { frames.push(run); return 1; }, clock: () => 0 });
  q.ask(['cabin', 'yurt'], 168, () => assert.fail('no picture without a renderer'));
  frames.shift()();
  assert.equal(frames.length, 0);
});

test('detailed thumb source: waits on one load, then the procedural model when the file never comes', async () => {
  // No file server here: the near model's load fails.
  assert.equal(detailedThumbSource('tinyhouse'), 'wait');
  assert.equal(detailedThumbSource('tinyhouse'), 'wait', 'asked again, the same load');
  assert.equal(await detailedThumbLoaded('tinyhouse'), false);
  assert.equal(detailedThumbSource('tinyhouse'), null);
  assert.equal(await detailedThumbLoaded('crate'), false, 'never asked for');
});
