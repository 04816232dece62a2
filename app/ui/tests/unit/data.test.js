import { test } from 'node:test';
import assert from 'node:assert/strict';

// Desktop mode: a bridge on the global object before the layer loads.
const sent = [];
let answer = () => null;
globalThis.__QUORVEL__ = { invoke: async (cmd, args) => { sent.push([cmd, args]); return answer(cmd, args); } };
const data = await import('../../src/data/index.js');
const { platformFromAgent } = await import('../../src/data/shell.js');

test('the no-pack rule', () => {
  assert.equal(data.isNoPackError('No data pack is open'), true);
  assert.equal(data.isNoPackError(new Error('failed: NO DATA PACK IS OPEN now')), true);
  assert.equal(data.isNoPackError('No data pack'), false);
  assert.equal(data.isNoPackError(null), false);
});

test('wrappers send their arguments under the command names', async () => {
  sent.length = 0;
  answer = () => ({});
  await data.libraryStatus();
  await data.openPack(2025);
  await data.importPackFile('/tmp/x.qvpack');
  await data.getCounty('47001');
  await data.getState('TN');
  await data.searchPlaces('tx');
  await data.countyMetrics('score_overall');
  await data.exportGuide('guide:state:TX', '/tmp/g.pdf');
  await data.exportPlan('{}', '/tmp/p.pdf');
  await data.systemsGuide('solar');
  await data.openExportedPlan();
  await data.listStates();
  await data.listSystems();
  assert.deepEqual(sent, [
    ['library_status', {}], ['open_pack', { year: 2025 }], ['import_pack_file', { packPath: '/tmp/x.qvpack' }],
    ['get_county', { fips: '47001' }], ['get_state', { abbr: 'TN' }], ['search', { q: 'tx' }],
    ['county_metrics', { metric: 'score_overall' }], ['export_guide', { sku: 'guide:state:TX', path: '/tmp/g.pdf' }],
    ['export_plan', { planJson: '{}', path: '/tmp/p.pdf' }], ['systems_guide', { slug: 'solar' }],
    ['open_exported_plan', {}], ['list_states', {}], ['list_systems', {}],
  ]);
});

test('countyCategories falls back to the metric unless the pack is missing', async () => {
  answer = (cmd) => {
    if (cmd === 'county_categories') throw 'no such column: politics';
    return { metric: 'lean', values: { '01001': 12.5, '01003': null }, min: 12.5, max: 12.5 };
  };
  sent.length = 0;
  assert.deepEqual(await data.countyCategories('politics'), { field: 'politics', values: { '01001': '12.5', '01003': null } });
  assert.deepEqual(sent.map((s) => s[1]), [{ field: 'politics' }, { metric: 'lean' }]);
  answer = () => { throw 'No data pack is open'; };
  await assert.rejects(data.countyCategories('politics'), (e) => e === 'No data pack is open');
});

test('openPack drops registered pack caches first', async () => {
  const order = [];
  const off = data.onOpenPack(() => order.push('drop'));
  answer = () => { order.push('open'); return {}; };
  await data.openPack(2026);
  off();
  await data.openPack(2026);
  assert.deepEqual(order, ['drop', 'open', 'open']);
});

test('bytes never travel as a Blob', async () => {
  answer = () => null;
  sent.length = 0;
  await data.call('raw', new Blob([new Uint8Array([1, 2, 3])]));
  assert.ok(sent[0][1] instanceof ArrayBuffer);
  assert.equal(sent[0][1].byteLength, 3);
});

test('platform names from the user agent', () => {
  assert.equal(platformFromAgent('Mozilla/5.0 (Windows NT 10.0; Win64; x64; like Mac OS X)'), 'windows');
  assert.equal(platformFromAgent('Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)'), 'mac');
  assert.equal(platformFromAgent('Mozilla/5.0 (Linux; Android 14)'), 'mobile');
  assert.equal(platformFromAgent('Mozilla/5.0 (iPhone; CPU iPhone OS 17_0)'), 'mobile');
  assert.equal(platformFromAgent('Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15'), 'linux');
});
