import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  buildGeo, US_OPTIONS, STATE_FIPS, ABBR_TO_FIPS, FIPS_ALIAS, APPROX_ALIAS, rebasePath, loadGeo, currentGeo,
  geoReady, miniOutline, stateLocator, normalizeStateCode, loadCountryGeo, hasCountryGeo, windingContains,
  showOnMap, joinGeo,
} from '../../src/county/geo.js';
import { bus } from '../../src/kit/bus.js';

// Two neighbours sharing the edge x = 900, one reaching past the frame's right
// edge, and a small county drawn inside the first (no hole cut for it).
const FIXTURE = {
  type: 'Topology',
  objects: {
    counties: {
      type: 'GeometryCollection',
      geometries: [
        { type: 'Polygon', id: '47001', arcs: [[0, 1]], properties: { name: 'Edge' } },
        { type: 'Polygon', id: 47003, arcs: [[2, 0]] },
        { type: 'Polygon', id: '47005', arcs: [[3]], properties: { name: 'Enclave' } },
      ],
    },
    states: { type: 'GeometryCollection', geometries: [{ type: 'Polygon', id: 47, arcs: [[1, -3]] }] },
    nation: { type: 'GeometryCollection', geometries: [{ type: 'Polygon', arcs: [[1, -3]] }] },
  },
  arcs: [
    [[900, 610], [900, 500]],
    [[900, 500], [980, 500], [980, 610], [900, 610]],
    [[900, 500], [850, 500], [850, 610], [900, 610]],
    [[920, 520], [940, 520], [940, 540], [920, 540], [920, 520]],
  ],
};

test('state codes and aliases', () => {
  assert.equal(Object.keys(STATE_FIPS).length, 56);
  assert.equal(STATE_FIPS['47'], 'TN');
  assert.equal(ABBR_TO_FIPS.PR, '72');
  assert.equal(FIPS_ALIAS['09013'], '09110');
  assert.equal(APPROX_ALIAS.size, 9);
  for (const s of ['tn', 'TN', '47', ' Tn ']) assert.equal(normalizeStateCode(s), '47');
  assert.equal(normalizeStateCode('6'), '06');
  assert.equal(normalizeStateCode('XX'), 'XX');
});

test('buildGeo on a small topology: shapes, meshes and names', () => {
  const geo = buildGeo(FIXTURE, US_OPTIONS);
  assert.deepEqual(geo.counties.map((c) => [c.id, c.fips, c.name, c.state]),
    [['47001', '47001', 'Edge', 'TN'], ['47003', '47003', '47003', 'TN'], ['47005', '47005', 'Enclave', 'TN']]);
  const edge = geo.counties[0];
  assert.deepEqual(edge.bbox, [900, 500, 980, 610]);
  assert.deepEqual(edge.centroid, [940, 555]);
  assert.equal(edge.area, 80 * 110);
  assert.deepEqual(geo.states.map((s) => [s.fips, s.abbr, s.name]), [['47', 'TN', 'TN']]);
  assert.equal(geo.countyMesh, 'M900,610L900,500');
  assert.equal(geo.stateCountyMesh('47'), 'M900,610L900,500');
  assert.equal(geo.stateCountyMesh('01'), '');
  assert.equal(geo.stateMesh, '');
  assert.ok(geo.nation.startsWith('M'));
  assert.ok(geo.statePaths.get('TN').startsWith('M'));
});

test('grid hit test: enclaves, shared edges and the frame edge', () => {
  const { hitTest } = buildGeo(FIXTURE, US_OPTIONS);
  const at = (x, y) => (hitTest(x, y) || { id: null }).id;
  assert.equal(at(930, 530), '47005', 'the enclave wins over the shape around it');
  assert.equal(at(950, 530), '47001');
  assert.equal(at(860, 600), '47003');
  assert.equal(at(975, 600), '47001', 'a point on the frame edge is still tested');
  assert.equal(at(975.01, 600), null, 'beyond the frame there is nothing');
  assert.equal(at(840, 600), null);
  assert.equal(at(-1, 0), null);
  assert.equal(at(0, 610), null);
});

test('joined shapes: the territories join the counties, states, hit test and borders', () => {
  const main = buildGeo(FIXTURE, US_OPTIONS);
  const inset = {
    type: 'Topology',
    objects: {
      counties: { type: 'GeometryCollection', geometries: [
        { type: 'Polygon', id: '72001', arcs: [[0, 1]], properties: { name: 'Adjuntas' } },
        { type: 'Polygon', id: '72003', arcs: [[2, 0]], properties: { name: 'Aguada' } }] },
      states: { type: 'GeometryCollection', geometries: [{ type: 'Polygon', id: '72', arcs: [[1, -3]], properties: { name: 'Puerto Rico' } }] },
    },
    arcs: [[[100, 20], [100, 10]], [[100, 10], [120, 10], [120, 20], [100, 20]], [[100, 10], [80, 10], [80, 20], [100, 20]]],
  };
  const geo = joinGeo(main, buildGeo(inset, US_OPTIONS));
  assert.deepEqual(geo.states.map((s) => s.abbr), ['TN', 'PR']);
  assert.equal(geo.counties.length, 5);
  assert.equal(geo.byFips.get('72001')[0].state, 'PR');
  assert.equal(geo.hitTest(110, 15).fips, '72001');
  assert.equal(geo.hitTest(930, 530).fips, '47005');
  assert.equal(geo.stateCountyMesh('72'), 'M100,20L100,10');
  assert.equal(geo.stateCountyMesh('47'), 'M900,610L900,500');
  assert.equal(geo.countyMesh, 'M900,610L900,500M100,20L100,10');
  assert.ok(geo.statePaths.get('PR').startsWith('M'));
  assert.equal(joinGeo(main, null), main);
});

test('non-zero winding counts a hole drawn the other way round as outside', () => {
  const outer = [[0, 0], [10, 0], [10, 10], [0, 10], [0, 0]];
  const hole = [[3, 3], [3, 7], [7, 7], [7, 3], [3, 3]];
  assert.equal(windingContains([outer, hole], 5, 5), false);
  assert.equal(windingContains([outer, [...hole].reverse()], 5, 5), true);
  assert.equal(windingContains([outer, hole], 1, 1), true);
});

test('path re-basing rounds to one decimal and drops repeated points', () => {
  assert.equal(rebasePath('M10,10L10.02,10L20,30Z', 10, 10, 2, 5, 1), 'M5,1L25,41Z');
  assert.equal(rebasePath('M0,0L1,1ZM5,5L5.01,5.01L6,6', 0, 0, 1, 0, 0), 'M0,0L1,1ZM5,5L6,6');
});

test('the United States atlas: outlines and locators', async () => {
  assert.equal(currentGeo(), null);
  assert.match(miniOutline('47037'), /^<svg class="mini-outline mini-empty" width="36"/);
  assert.equal(stateLocator('TN', '47037'), '');
  const geo = await loadGeo();
  assert.equal(await geoReady(), geo);
  assert.equal(currentGeo(), geo);
  assert.equal(geo.counties.length, 3142);
  assert.ok(geo.states.some((s) => s.abbr === 'DC'));

  // Fairfax city sits inside Fairfax County.
  const city = geo.byFips.get('51600')[0];
  assert.equal(geo.hitTest(...city.centroid).fips, '51600');

  // Two former Connecticut counties make one planning region.
  const region = geo.byFips.get('09110');
  assert.deepEqual(region.map((s) => s.id).sort(), ['09003', '09013']);
  assert.equal(geo.byFips.has('09003'), false);
  const outline = miniOutline('09110', 48, { title: 'Capitol <region> & co', score: 6.2 });
  assert.match(outline, /^<svg class="mini-outline scored" width="48" height="48" viewBox="0 0 100 100" aria-hidden="true" style="--mo-fill:rgb\(/);
  assert.match(outline, /<title>Capitol region>  co<\/title>/);
  assert.equal((outline.match(/M/g) || []).length >= 2, true);
  assert.match(miniOutline('99999'), /mini-empty/);

  const tn = stateLocator('TN', '47037');
  assert.equal(stateLocator('tn', '47037'), tn);
  assert.equal(stateLocator('47', '47037'), tn);
  assert.match(tn, /^<svg class="locator" width="160" height="\d+" viewBox="0 0 [\d.]+ [\d.]+" role="img" aria-label="Location in TN">/);
  const order = ['loc-state', 'loc-mesh', 'loc-county', 'loc-edge', 'loc-halo', 'loc-dot'];
  const at = order.map((c) => tn.indexOf(`class="${c}`));
  assert.deepEqual([...at].sort((a, b) => a - b), at);
  assert.ok(at.every((i) => i > 0));
  assert.match(stateLocator('TN', '47037', { pulse: false }), /class="loc-halo still"/);
  assert.doesNotMatch(stateLocator('TN', '99999'), /loc-county|loc-dot/);
  assert.equal(stateLocator('ZZ', '47037'), '');

  // The marker of a two-shape county sits at the area-weighted mean of their centroids.
  const ct = stateLocator('CT', '09110', { width: 200 });
  const st = geo.states.find((s) => s.abbr === 'CT');
  const d = 0.06 * Math.max(st.bbox[2] - st.bbox[0], st.bbox[3] - st.bbox[1]);
  const total = region[0].area + region[1].area;
  const cx = (region[0].centroid[0] * region[0].area + region[1].centroid[0] * region[1].area) / total - (st.bbox[0] - d);
  const dot = /class="loc-dot" cx="([\d.]+)"/.exec(ct);
  assert.ok(Math.abs(Number(dot[1]) - cx) < 0.006);
});

test('country maps: unknown codes and missing files fail cleanly', async () => {
  assert.equal(hasCountryGeo('ca'), true);
  assert.equal(hasCountryGeo('us'), false);
  await assert.rejects(loadCountryGeo('zz', new Map(), new Map()), /^Error: no map for zz$/);
  const saved = globalThis.fetch;
  let calls = 0;
  globalThis.fetch = async () => { calls++; return { ok: false, status: 404 }; };
  try {
    await assert.rejects(loadCountryGeo('ca', new Map(), new Map()), /no map for ca: HTTP 404/);
    await assert.rejects(loadCountryGeo('ca', new Map(), new Map()), /HTTP 404/);
    assert.equal(calls, 2, 'a failed load is forgotten');
    const areas = new Map([['3501', { name: 'Ottawa', state: 'ON' }]]);
    const regions = new Map([['35', 'ON']]);
    const topo = structuredClone(FIXTURE);
    topo.objects.counties.geometries = [{ type: 'Polygon', id: '3501', arcs: [[0, 1]] }];
    topo.objects.states.geometries[0].id = '35';
    globalThis.fetch = async (url) => { calls++; assert.equal(url, '/geo/ca.json'); return { ok: true, json: async () => topo }; };
    const geo = await loadCountryGeo('ca', areas, regions);
    assert.deepEqual(geo.counties.map((c) => [c.id, c.fips, c.name, c.stateFips, c.state]), [['3501', '3501', 'Ottawa', '35', 'ON']]);
    assert.equal(geo.states[0].abbr, 'ON');
    assert.equal(await loadCountryGeo('ca', areas, regions), geo);
    assert.equal(calls, 3, 'a loaded country is cached');
  } finally {
    globalThis.fetch = saved;
  }
});

test('showOnMap switches the map back to the United States and focuses the county', (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const saved = new Map();
  globalThis.localStorage = { getItem: (k) => saved.get(k) ?? null, setItem: (k, v) => saved.set(k, String(v)) };
  const events = [];
  const offs = ['route:refresh', 'map:focus-county'].map((name) => bus.on(name, (...a) => events.push([name, ...a])));
  try {
    // The map shows Canada: the record goes back to the US, the map re-renders, focus waits.
    globalThis.location = { hash: '#/map' };
    saved.set('quorvel.map', JSON.stringify({ country: 'ca', state: 'ON', zoom: 3 }));
    showOnMap('47037');
    assert.deepEqual(JSON.parse(saved.get('quorvel.map')), { country: 'us', state: '', zoom: 3 });
    assert.deepEqual(events, [['route:refresh']]);
    t.mock.timers.tick(319);
    assert.equal(events.length, 1);
    t.mock.timers.tick(1);
    assert.deepEqual(events[1], ['map:focus-county', '47037']);

    // Another page: go to the map, then focus after it mounts.
    events.length = 0;
    globalThis.location = { hash: '#/explore?sort=score' };
    showOnMap('47001');
    assert.equal(globalThis.location.hash, '#/map');
    assert.deepEqual(events, []);
    t.mock.timers.tick(320);
    assert.deepEqual(events, [['map:focus-county', '47001']]);

    // The US map is showing: focus at once.
    events.length = 0;
    showOnMap('48001');
    assert.deepEqual(events, [['map:focus-county', '48001']]);
  } finally {
    offs.forEach((off) => off());
    delete globalThis.location;
    delete globalThis.localStorage;
  }
});
