// The position web's graph and simulation: growing and closing branches,
// buckets, unresolved supports, coincident nodes and the cooling schedule.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  activate, closeNode, createWeb, focusTransform, heat, isDim, spacing, step, wrapLabel,
} from '../../src/braintrust/web-model.js';

// A repeatable random source.
function seeded(seed = 7) {
  let s = seed;
  return () => {
    s = (s * 1103515245 + 12345) % 2147483648;
    return s / 2147483648;
  };
}

const ann = {
  id: 'ann', name: 'Ann Lee', claims: [
    { id: 'c1', title: 'Grow food', theme: 'food', children: [{ id: 'c1.1', title: 'Save seed', children: [] }] },
    { id: 'c2', title: 'Spend less', theme: 'economy', children: [] },
  ],
};
const bo = { id: 'bo', name: 'Bo Ray', claims: [{ id: 'c1', title: 'Build small', theme: 'household', children: [] }] };
const profile = {
  positions: [
    { id: 'p1', title: 'Grow your own', theme: 'food', supports: [
      { thinker: 'ann', claim: 'c1' }, { thinker: 'bo', claim: 'c9' }, { thinker: 'ann', claim: 'c1.1' }, { thinker: 'ghost', claim: 'c1' },
    ], children: [{ id: 'p1.1', title: 'Keep seed', theme: 'food', supports: [], children: [] }] },
    { id: 'p2', title: 'Build small', theme: 'household', supports: [{ thinker: 'bo', claim: 'c1' }], children: [] },
  ],
};
const rows = new Map([['ann', { id: 'ann', name: 'Ann Lee', rank: 2 }], ['bo', { id: 'bo', name: 'Bo Ray', rank: 1 }]]);
const thinkers = new Map([['ann', ann], ['bo', bo]]);
const make = (lens) => createWeb({ profile, rows, thinkers, lens, random: seeded() });
const labels = (nodes) => nodes.map((n) => `${n.kind}:${n.label}`);

test('the root opens onto the positions; a position onto its sub-positions and supporters', () => {
  const web = make('positions');
  assert.deepEqual(labels(web.nodes), ['root:Quorvel', 'position:Grow your own', 'position:Build small']);
  const p1 = web.nodes[1];
  assert.equal(p1.glyph, '1');
  assert.equal(p1.r, 30);
  activate(web, p1);
  // The support naming a claim Bo lacks adds nothing, and an unknown thinker gives no node.
  assert.deepEqual(labels(p1.children), ['position:Keep seed', 'thinker:Ann Lee']);
  assert.equal(p1.children[0].glyph, '1.1');
  assert.equal(p1.children[0].r, 23);
  const annNode = p1.children[1];
  assert.deepEqual(annNode.held.map((c) => c.id), ['c1', 'c1.1']);
  assert.equal(annNode.theme, 'food');
  activate(web, annNode);
  assert.deepEqual(labels(annNode.children), ['claim:Grow food', 'claim:Save seed']);
  assert.equal(isDim(web, annNode.children[0]), false);
  // Selecting the position again dims the claims below its children.
  activate(web, p1);
  assert.equal(isDim(web, annNode.children[0]), true);
  assert.equal(isDim(web, annNode), false);
  assert.equal(isDim(web, web.nodes.find((n) => n.label === 'Build small')), false);
});

test('clicking the selected open position again closes it and its whole subtree', () => {
  const web = make('positions');
  const p1 = web.nodes[1];
  activate(web, p1);
  const annNode = p1.children[1];
  activate(web, annNode);
  activate(web, annNode.children[0]);
  assert.equal(web.nodes.length, 3 + 2 + 2 + 1);
  activate(web, p1);
  assert.equal(web.selected, p1);
  activate(web, p1);
  assert.equal(p1.open, false);
  assert.deepEqual(labels(web.nodes), ['root:Quorvel', 'position:Grow your own', 'position:Build small']);
  assert.equal(annNode.open, false);
  // Opening a sibling closes the open one; closing an ancestor of the selection selects it.
  activate(web, p1);
  activate(web, web.nodes[2]);
  assert.equal(p1.open, false);
  activate(web, p1);
  activate(web, p1.children[1]);
  closeNode(web, p1);
  assert.equal(web.selected, p1);
});

test('buckets: only themes with primary claims, thinkers by rank with their claims of that theme', () => {
  const web = make('buckets');
  assert.deepEqual(labels(web.nodes.slice(1)), ['bucket:Money, debt & work', 'bucket:Agriculture & land', 'bucket:Household & self-reliance']);
  const food = web.nodes.find((n) => n.label === 'Agriculture & land');
  assert.equal(food.glyph, '1');
  activate(web, food);
  assert.deepEqual(labels(food.children), ['thinker:Ann Lee']);
  assert.deepEqual(food.children[0].held.map((c) => c.id), ['c1']);
  const both = createWeb({
    profile, rows, random: seeded(),
    thinkers: new Map([['ann', ann], ['bo', { ...bo, claims: [{ id: 'c1', title: 'Gardens', theme: 'food', children: [] }] }]]),
    lens: 'buckets',
  });
  const bucket = both.nodes.find((n) => n.label === 'Agriculture & land');
  activate(both, bucket);
  assert.deepEqual(labels(bucket.children), ['thinker:Bo Ray', 'thinker:Ann Lee']);
});

test('coincident nodes are pushed apart without NaN', () => {
  const web = make('positions');
  const [, a, b] = web.nodes;
  a.x = 40; a.y = 40; b.x = 40; b.y = 40;
  web.f = 1;
  step(web);
  for (const n of web.nodes) {
    assert.ok(Number.isFinite(n.x) && Number.isFinite(n.y) && Number.isFinite(n.vx) && Number.isFinite(n.vy));
  }
  assert.ok(Math.hypot(a.x - b.x, a.y - b.y) > 0);
  // The root stays pinned at the origin.
  assert.deepEqual([web.nodes[0].x, web.nodes[0].y], [0, 0]);
});

test('after a full heat the simulation runs 219 steps and stops; positions stay finite', () => {
  const web = make('positions');
  web.f = 0;
  heat(web, 1);
  let steps = 0;
  for (let more = true; more; steps += 1) more = step(web);
  assert.equal(steps, 219);
  assert.ok(web.f <= 0.004);
  assert.ok(web.nodes.every((n) => Number.isFinite(n.x) && Number.isFinite(n.y)));
  // Settled positions keep their distance from the root.
  const p = web.nodes[1];
  assert.ok(Math.hypot(p.x, p.y) > spacing(web.nodes[0]));
  // Heating never lowers the temperature.
  web.f = 0.8;
  heat(web, 0.6);
  assert.equal(web.f, 0.8);
});

test('labels wrap into three lines with an ellipsis; the camera scale stays within 0.3..1.5', () => {
  assert.deepEqual(wrapLabel('Count every cost in hours of life', 20), ['Count every cost in', 'hours of life']);
  assert.deepEqual(wrapLabel('one two three four five six seven eight', 9), ['one two', 'three', 'four…']);
  const web = make('positions');
  const near = focusTransform(web, web.nodes[1], { width: 4000, height: 4000, panelOpen: false });
  assert.equal(near.k, 1.5);
  const far = focusTransform(web, web.root, { width: 200, height: 100, panelOpen: true });
  assert.equal(far.k, 0.3);
});
