// The Brain Trust's pure rules: quote links and times, attributions, settings,
// index filtering and the claim map's selection and layout.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  attribution, buildClaimTree, copyText, filterRows, formatTime, initialOpen, layoutClaimMap, quoteLink,
  readFilter, readView, selectedNodeId, themeCounts,
} from '../../src/braintrust/model.js';

const video = { kind: 'youtube', url: 'https://video.example/watch', title: 'A talk', channel: 'Some channel', date: '2019-05-02' };

test('a timed video quote links two seconds early, joining the time with ? or &', () => {
  const q = { text: 'x', source: 'v', at: 125 };
  assert.equal(quoteLink(video, q), 'https://video.example/watch?t=123s');
  assert.equal(quoteLink({ ...video, url: 'https://video.example/watch?v=abc' }, q), 'https://video.example/watch?v=abc&t=123s');
  assert.equal(quoteLink(video, { ...q, at: 1 }), 'https://video.example/watch?t=0s');
  // Untimed quotes and documents keep the plain address; no source, no link.
  assert.equal(quoteLink(video, { text: 'x' }), 'https://video.example/watch');
  assert.equal(quoteLink({ kind: 'web', url: 'https://text.example/a?b=1' }, q), 'https://text.example/a?b=1');
  assert.equal(quoteLink(null, q), null);
});

test('times read m:ss below an hour and h:mm:ss from an hour', () => {
  for (const [s, text] of [[125, '2:05'], [0, '0:00'], [59.9, '0:59'], [3600, '1:00:00'], [3725, '1:02:05']]) {
    assert.equal(formatTime(s), text);
  }
});

test('attribution and the copied text name the source, its year and the moment', () => {
  const q = { text: 'Grow food.', source: 'v', at: 125 };
  assert.equal(attribution('Ann Lee', video, q), 'Ann Lee, A talk, Some channel (2019) at 2:05');
  assert.equal(copyText('Ann Lee', video, q, q.text), '“Grow food.” (Ann Lee, A talk, Some channel (2019) at 2:05) https://video.example/watch?t=123s');
  const book = { kind: 'web', url: 'https://b.example/1', title: 'Walden', site: 'Project Gutenberg', date: '1854' };
  assert.equal(copyText('H. D. Thoreau', book, { text: 'x' }, 'x'), '“x” (H. D. Thoreau, Walden, Project Gutenberg (1854)) https://b.example/1');
  assert.equal(copyText('H. D. Thoreau', null, { text: 'x' }, 'x'), '“x” (H. D. Thoreau)');
});

test('stored settings: a narrow window without a stored view opens the outline', () => {
  assert.equal(readView(null, 700), 'outline');
  assert.equal(readView(null, 1024), 'map');
  assert.equal(readView('map', 700), 'map');
  assert.equal(readView('sideways', 1024), 'map');
  assert.deepEqual(readFilter(null), { q: '', theme: '', only: false });
  assert.deepEqual(readFilter({ q: 'x', theme: 'nope', only: 'yes' }), { q: 'x', theme: '', only: false });
});

test('index filter: search text, theme and mapped-only combine', () => {
  const rows = [
    { id: 'a', name: 'Ann', work: 'Permaculture One', root: 'r', category: ['Farmer'], role: 'grower', status: 'researched', themes: ['food'] },
    { id: 'b', name: 'Bo', work: 'W', root: 'Design with PERMACULTURE', category: ['Designer'], role: 'x', status: 'queued', themes: ['ecology'] },
    { id: 'c', name: 'Cy', work: 'W', root: 'r', category: ['Economist'], role: 'permaculture teacher', status: 'researched', themes: [] },
    { id: 'd', name: 'Di', work: 'Other', root: 'r', category: ['Writer'], role: 'y', status: 'researched', themes: ['food'] },
  ];
  const ids = (f) => filterRows(rows, { q: '', theme: '', only: false, ...f }).map((r) => r.id);
  assert.deepEqual(ids({ q: '  Permaculture ' }), ['a', 'b', 'c']);
  assert.deepEqual(ids({ q: 'economist' }), ['c']);
  assert.deepEqual(ids({ only: true }), ['a', 'c', 'd']);
  assert.deepEqual(ids({ theme: 'food' }), ['a', 'd']);
  assert.deepEqual(ids({ theme: 'food', q: 'permaculture', only: true }), ['a']);
});

const thinker = {
  id: 't',
  name: 'Test Person',
  root: { claim: 'root' },
  claims: [
    { id: 'c1', title: 'One', theme: 'food', children: [
      { id: 'c1.1', title: 'One one', children: [] },
      { id: 'c1.2', title: 'One two', theme: 'meaning', children: [{ id: 'c1.2.1', title: 'Deep', children: [] }] },
    ] },
    { id: 'c2', title: 'Two', theme: 'economy', children: [] },
  ],
};

test('claim map: an unknown claim selects the first primary claim; its ancestors and itself open', () => {
  const tree = buildClaimTree(thinker);
  assert.equal(selectedNodeId(tree, 'c9'), 'c1');
  assert.equal(selectedNodeId(tree, null), 'c1');
  assert.equal(selectedNodeId(tree, 'c1.2.1'), 'c1.2.1');
  assert.equal(selectedNodeId(buildClaimTree({ claims: [] }), 'c1'), 'root');
  assert.deepEqual([...initialOpen(tree, 'c1.2.1')].sort(), ['c1', 'c1.2', 'root']);
  assert.deepEqual([...initialOpen(tree, 'c1')].sort(), ['c1', 'root']);
});

test('claim map layout: leaves take rows, parents sit between their first and last shown child', () => {
  const tree = buildClaimTree(thinker);
  const layout = layoutClaimMap(tree, new Set(['root', 'c1', 'c1.2']));
  const at = Object.fromEntries(layout.nodes.map((n) => [n.node.id, [n.x, n.y]]));
  assert.deepEqual(at, {
    root: [0, 72.5], c1: [250, 29], 'c1.1': [500, 0], 'c1.2': [500, 58], 'c1.2.1': [750, 58], c2: [250, 116],
  });
  assert.equal(layout.width, 3 * 250 + 230);
  assert.equal(layout.height, 3 * 58 + 8);
  // Links run from the parent's right edge to the child's left edge at mid-height.
  assert.equal(layout.links.find((l) => l.to === 'c1.1').d, 'M460,51 C480,51 480,22 500,22');
  const closed = layoutClaimMap(tree, new Set(['root']));
  assert.equal(closed.nodes.length, 3);
  assert.equal(closed.height, 2 * 58 + 8);
  assert.equal(layoutClaimMap(buildClaimTree({ claims: [] }), new Set(['root'])).height, 58 + 8);
});

test('a claim without a theme counts under its primary claim', () => {
  assert.deepEqual(Object.fromEntries(themeCounts(thinker.claims)), { food: 3, meaning: 1, economy: 1 });
});

test('files are fetched once; a failed fetch is retried on the next visit; a missing sources file is empty', async () => {
  const { forgetAll, loadIndex, loadSources } = await import('../../src/braintrust/data.js');
  const calls = [];
  let answer = () => ({ ok: false, status: 404, text: async () => '' });
  const realFetch = globalThis.fetch;
  globalThis.fetch = async (path) => { calls.push(path); return answer(path); };
  try {
    forgetAll();
    await assert.rejects(loadIndex(), /Could not read \/braintrust\/index\.json \(HTTP 404\)/);
    assert.deepEqual(await loadSources(), {});
    // A path without an asset answers the page, which is not JSON.
    answer = () => ({ ok: true, status: 200, text: async () => '<!doctype html>' });
    await assert.rejects(loadIndex(), /\/braintrust\/index\.json is not in this build/);
    answer = () => ({ ok: true, status: 200, text: async () => '{"thinkers": []}' });
    const [a, b] = await Promise.all([loadIndex(), loadIndex()]);
    assert.equal(a, b);
    await loadIndex();
    assert.equal(calls.filter((p) => p === '/braintrust/index.json').length, 3);
  } finally {
    globalThis.fetch = realFetch;
    forgetAll();
  }
});
