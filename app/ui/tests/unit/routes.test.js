import { test } from 'node:test';
import assert from 'node:assert/strict';
import { buildRoutes, matchRoute, parseHash, RAIL_ITEMS, sectionTitle, shortcutAction } from '../../src/app/routes.js';

const all = buildRoutes({ orrin: true });

test('routes pick the view, section and params of the address', () => {
  const cases = [
    ['', 'Plan', []],
    ['#/', 'Plan', []],
    ['#/plan', 'Plan', []],
    ['#/unknown', 'Plan', []],
    ['#/state/tx', 'Plan', []],
    ['#/state/TX', 'StatePage', ['TX']],
    ['#/journey', 'Plan', []],
    ['#/thinkers', 'Thinkers', []],
    ['#/brain-trust', 'BrainTrust', []],
    ['#/brain-trust/some_one-2', 'BrainTrust', ['some_one-2']],
    ['#/places', 'Places', []],
    ['#/places/saved', 'Places', ['saved']],
    ['#/listings/agrihoods', 'Places', ['agrihoods']],
    ['#/places/c/dry-creek', 'CommunityPage', ['dry-creek']],
    ['#/places/abc', 'Listings', ['abc']],
    ['#/listings/abc/d_1', 'Listings', ['abc', 'd_1']],
    ['#/places/a/b/c', 'Plan', []],
    ['#/connect', 'Connect', []],
    ['#/connect/person/12', 'Connect', ['person', '12']],
    ['#/connect/person/x', 'Plan', []],
    ['#/connect/12', 'Connect', ['12']],
    ['#/community', 'Connect', []],
    ['#/community/anything/below', 'Connect', []],
    ['#/guides?sku=guide:state:TX', 'Guides', []],
    ['#/library', 'Library', []],
    ['#/account', 'Account', []],
    ['#/help', 'Help', []],
    ['#/wren', 'Orrin', []],
    ['#/orrin', 'Orrin', []],
    ['#/map/', 'Plan', []],
  ];
  for (const [hash, view, params] of cases) {
    const m = matchRoute(all, hash);
    assert.equal(m.route.view, view, hash);
    assert.deepEqual(m.params, params, hash);
  }
});

test('the AI guide route exists only while its feature is on', () => {
  const off = buildRoutes({ orrin: false });
  assert.equal(matchRoute(off, '#/wren').route.view, 'Plan');
  assert.equal(off.length, all.length - 1);
});

test('the query is what follows the first question mark of the fragment', () => {
  const { path, query } = parseHash('#/explore?tab=compare&x=a?b');
  assert.equal(path, '/explore');
  assert.equal(query.get('tab'), 'compare');
  assert.equal(query.get('x'), 'a?b');
  assert.equal(matchRoute(all, '#?tab=1').route.view, 'Plan');
});

test('the top bar title is the section label, else the route title', () => {
  assert.equal(sectionTitle(matchRoute(all, '#/state/TX').route), 'Explore');
  assert.equal(sectionTitle(matchRoute(all, '#/thinkers').route), 'Brain Trust');
  assert.equal(sectionTitle(matchRoute(all, '#/help').route), 'Help');
  assert.equal(sectionTitle(matchRoute(all, '#/wren').route), 'Ask Wren');
  assert.equal(sectionTitle(matchRoute(all, '#/nope').route), 'Plan');
});

test('shortcuts: Ctrl or Cmd with k or a rail position', () => {
  const key = (k, mods = { ctrlKey: true }) => shortcutAction({ key: k, ctrlKey: false, metaKey: false, altKey: false, ...mods });
  assert.deepEqual(key('k'), { kind: 'search' });
  assert.deepEqual(key('K', { metaKey: true }), { kind: 'search' });
  assert.deepEqual(key('5'), { kind: 'go', path: '/guides' });
  assert.deepEqual(key('9'), { kind: 'go', path: '/brain-trust' });
  assert.equal(key('0'), null);
  assert.equal(key('5', {}), null);
  assert.equal(RAIL_ITEMS.length, 9);
});
