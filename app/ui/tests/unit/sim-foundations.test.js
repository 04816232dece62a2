import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Terrain, makeGrid } from '../../src/sim/lot/ground.js';
import { padsFor, restingY, footprintFrame, changedPads } from '../../src/sim/lot/pads.js';
import {
  defaultKind, foundationJob, foundationLayout, foundationEstimate, foundationLines, notFlatIssue, chooseFoundation, kindText, feetText,
} from '../../src/sim/lot/foundations.js';

// A plane rising `grade` toward the north (z), 400 m a side at 1 m.
function plane(grade) {
  const g = makeGrid(401, 1);
  for (let r = 0; r < 401; r++) for (let c = 0; c < 401; c++) g.heights[r * 401 + c] = 50 + grade * (r - 200);
  return new Terrain({ lat: 35, lon: -111, near: g, mid: null, far: null, elev0: 50, source: 'tiles' });
}
const box = (w, d) => ({ minX: -w / 2, maxX: w / 2, minZ: -d / 2, maxZ: d / 2 });

test('default kinds per builder, aliases included', () => {
  for (const [b, k] of [['tinyhouse', 'blocks'], ['teardrop', 'blocks'], ['squaredrop', 'blocks'], ['yurt', 'platform'], ['rabbitHutch', 'skids'],
    ['rabbits', 'skids'], ['modular', 'stem'], ['cabin', 'piers'], ['chickenTractor', null], ['eggMobile', null], ['bed', null]]) {
    assert.equal(defaultKind(b), k, b);
  }
});

test('a 6 × 4 m cabin on piers gets 4 × 3 footings; blocks and skids two rows', () => {
  const job = { uid: 'a', name: 'Cabin', kind: 'piers', cx: 0, cz: 0, hw: 3, hd: 2, yaw: 0.4, floorY: 1, tallest: 1 };
  const l = foundationLayout(job);
  assert.deepEqual([l.along, l.across, l.points.length], [4, 3, 12]);
  // every support lies inside the turned footprint
  for (const p of l.points) {
    const u = (p.x - job.cx) * Math.cos(job.yaw) - (p.z - job.cz) * Math.sin(job.yaw);
    const v = (p.x - job.cx) * Math.sin(job.yaw) + (p.z - job.cz) * Math.cos(job.yaw);
    assert.ok(Math.abs(u) <= 3 && Math.abs(v) <= 2);
  }
  assert.equal(foundationLayout({ ...job, kind: 'blocks' }).across, 2);
  const skids = foundationLayout({ ...job, kind: 'skids', hw: 1.5, hd: 1 });
  assert.equal(skids.spacing, 1.5);
  assert.deepEqual(skids.rows, [-0.7, 0.7]);
});

test('estimates per kind; grade costs nothing', () => {
  assert.deepEqual(foundationEstimate('blocks', 8, 1.0, 20), { name: 'Leveling: 8 block stacks on pads, 4 stabilizer jacks', price: Math.round(8 * (12 + 16) + 160) });
  assert.deepEqual(foundationEstimate('skids', 6, 0.5, 12), { name: 'Skids on 6 block stacks', price: 252 });
  assert.deepEqual(foundationEstimate('stem', 0, 1, 20), { name: 'Stepped stem wall, 66 ft around, to 3.3 ft tall', price: Math.round(65.6168 * (28 + 22 * 3.28084)) });
  assert.deepEqual(foundationEstimate('piers', 12, 1, 20), { name: 'Pier and beam: 12 footings, 6x6 posts to 3.3 ft, beams', price: Math.round(12 * (55 + 6 * 3.28084) + 180) });
  assert.match(foundationEstimate('platform', 12, 1, 20).name, /^Post platform: 12 footings/);
  assert.equal(foundationEstimate('grade', 4, 1, 10), null);
  const [line] = foundationLines([{ uid: 'a', name: 'Cabin', kind: 'piers', cx: 0, cz: 0, hw: 3, hd: 2, yaw: 0, floorY: 1, tallest: 1 }]);
  assert.equal(line.name, 'Cabin: Pier and beam: 12 footings, 6x6 posts to 3.3 ft, beams (estimate)');
  assert.equal(line.priceHigh, Math.round(1.5 * line.price));
  assert.deepEqual([line.vendor, line.system], ['Lumber yard / home center', 'Foundations']);
  assert.deepEqual(foundationLines([{ uid: 'b', name: 'Shed', kind: 'grade', cx: 0, cz: 0, hw: 1, hd: 1, yaw: 0, floorY: 0, tallest: 0 }]), []);
});

test('block stacks count the 0.5 m to the floor: 0.5 m of drop doubles them, 0.8 m wants piers', () => {
  const cases = [[0.3, /tallest about 2\.6 ft\. Corner/], [0.5, /\(double stacks\)/], [0.8, /use engineered piers there/]];
  for (const [drop, re] of cases) {
    const job = foundationJob({ uid: 'x', name: 'Tiny house', found: 'blocks' }, { cx: 0, cz: 0, hw: 4, hd: 1.2, yaw: 0 }, { gMin: 0, gMax: drop });
    assert.ok(Math.abs(job.tallest - (drop + 0.5)) < 1e-9);
    assert.match(kindText('blocks', job.tallest, 0.1), re);
  }
  assert.match(kindText('piers', 1.5, 0.1), /about 4\.9 ft, with knee braces\. Wood within 18 in/);
  assert.match(kindText('piers', 4.5, 0.1), /\(past 14 ft an engineer designs it\)/);
  assert.match(kindText('platform', 1.5, 0.1), / with knee braces\.$|with knee braces\. This/);
  assert.match(kindText('stem', 1, 0.4), /At 40% the ground is steeper than 1:3.*decides the real foundation\.$/);
  assert.equal(feetText(3.2), '10');
  assert.equal(feetText(1), '3.3');
});

test('the not-flat offer on a 5 % slope, and the choice as one undo step', () => {
  const t = plane(0.05);
  // 6 m up the slope: 0.3 m of drop
  const f = { cx: 0, cz: 0, hw: 2, hd: 3, yaw: 0 };
  const issue = notFlatIssue({ uid: 'c', builder: 'cabin' }, f, t);
  assert.equal(issue.title, 'Not flat: 1.0 ft of drop across it (5%)');
  assert.deepEqual(issue.acts.map((a) => a.label), ['Build it on piers', 'Cancel', 'Level the ground']);
  assert.equal(issue.icon, 'mountain');
  assert.match(issue.src.label, /R507/);
  // a 10 m shed turned up the slope has 0.5 m of drop
  assert.equal(notFlatIssue({ uid: 's', builder: 'shed' }, { ...f, hw: 1, hd: 2 }, t), null);
  assert.ok(notFlatIssue({ uid: 's', builder: 'shed' }, { ...f, hw: 1, hd: 5 }, t));
  assert.equal(notFlatIssue({ uid: 'c', builder: 'cabin', found: 'grade' }, f, t), null);
  assert.equal(notFlatIssue({ uid: 'b', builder: 'bed' }, f, t), null);
  assert.equal(notFlatIssue({ uid: 'c', builder: 'cabin' }, f, plane(0.01)), null);

  const steps = [];
  const app = {
    state: { items: [{ uid: 'c', id: 'cabin' }] },
    mutate(fn) { fn(this.state); steps.push(JSON.stringify(this.state)); },
    toast(text) { this.last = text; },
    undoKey: () => 'Ctrl+Z',
    builderOf: () => 'cabin',
  };
  assert.equal(chooseFoundation(app, 'c', 'found'), 'piers');
  assert.equal(app.last, 'Built on its foundation · the parts are on the shopping list · Ctrl+Z undoes it');
  assert.equal(chooseFoundation(app, 'c', 'grade'), 'grade');
  assert.equal(app.last, 'Leveled the ground under it (cut and fill)');
  assert.equal(steps.length, 2);
  assert.equal(chooseFoundation(app, 'gone', 'grade'), null);
  assert.equal(steps.length, 2);
});

test('pads level things into the slope; foundations lift the floor; "Level the ground" leaves no job', () => {
  const t = plane(0.05);
  const shed = { uid: 's', x: 10, z: 20, rot: 30, category: 'Shelter', box: box(2, 3) };
  const bed = { uid: 'b', x: -10, z: 0, rot: 0, category: 'Landscape', box: box(1, 2) };
  const tent = { uid: 'p', x: 0, z: 0, rot: 0, category: 'Shelter', person: true, box: box(1, 1) };
  const cabin = { uid: 'c', x: 0, z: -20, rot: 0, category: 'Shelter', found: 'piers', box: box(6, 4) };
  const graded = { ...cabin, uid: 'g', x: 30, found: 'grade' };
  const pads = padsFor([shed, bed, tent, cabin, graded], t);
  assert.deepEqual(pads.map((p) => p.uid), ['s', 'g']);
  const [pad] = pads;
  assert.ok(Math.abs(pad.y - 1) < 1e-4);
  assert.ok(Math.abs(pad.skirt - (0.8 + 20 * 0.05)) < 1e-3);
  t.setPads(pads);
  // the shed's pad is level, and the shed rests on it
  assert.ok(Math.abs(t.heightAt(10, 21) - pad.y) < 1e-9 && Math.abs(t.heightAt(10, 19) - pad.y) < 1e-9);
  assert.ok(Math.abs(restingY(shed, t) - pad.y) < 1e-6);
  // on piers: the highest ground under it plus 0.46 m
  assert.ok(Math.abs(restingY(cabin, t) - (-20 + 2) * 0.05 - 0.46) < 1e-4);
  assert.ok(Math.abs(restingY(bed, t) - t.natural(-10, 0)) < 1e-9);
  assert.equal(restingY({ ...shed, mount: { on: 'x', y: 2.5 } }, t), 2.5);
  assert.equal(restingY(shed, null), 0);
  assert.deepEqual(padsFor([shed], null), []);
  assert.equal(foundationJob(graded, footprintFrame(graded), { gMin: 0, gMax: 1 }), null);
  assert.deepEqual(changedPads(pads, pads), []);
  assert.deepEqual(changedPads(pads, [{ ...pads[0], y: 2 }, pads[1]]).map((p) => p.uid), ['s', 's']);
});
