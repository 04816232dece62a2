import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  activeTabTap, backTarget, decideGesture, dismisses, initialOf, matchMobile, packLine, sheetOffset, showsBack,
  TABS, transitionDirection,
} from '../../src/mobile/model.js';
import { ROUTE_TABLE, matchRoute } from '../../src/app/routes.js';

test('phone routes pick the view, tab, title, keep and full of an address', () => {
  const cases = [
    // hash, view, tab, title, keep, full, params
    ['', 'Plan', 'plan', 'Plan', false, false, []],
    ['#/', 'Plan', 'plan', 'Plan', false, false, []],
    ['#/unknown', 'Plan', 'plan', 'Plan', false, false, []],
    ['#/thinkers', 'Thinkers', 'plan', 'Thinkers', false, false, []],
    ['#/journey', 'Plan', 'plan', 'Plan', false, false, []],
    ['#/brain-trust/some_one-2', 'BrainTrust', 'more', 'Brain Trust', false, false, ['some_one-2']],
    ['#/map', 'OndrelMap', 'map', 'Ondrel Map', true, true, []],
    ['#/explore?tab=compare', 'Explore', 'explore', 'Explore', true, false, []],
    ['#/state/TX', 'StatePage', 'explore', 'State', false, false, ['TX']],
    ['#/state/tx', 'Plan', 'plan', 'Plan', false, false, []],
    ['#/connect/market', 'Connect', 'connect', 'Connect', false, false, ['market']],
    ['#/connect/person/12', 'Connect', 'connect', 'Connect', false, false, ['person', '12']],
    ['#/connect/person/x', 'Plan', 'plan', 'Plan', false, false, []],
    ['#/community/a/b', 'Connect', 'connect', 'Connect', false, false, []],
    ['#/places/saved', 'Places', 'more', 'Places', false, false, ['saved']],
    ['#/listings/c/dry-creek', 'CommunityPage', 'more', 'Places', false, false, ['dry-creek']],
    ['#/places/abc/d_1', 'Listings', 'more', 'Places', false, false, ['abc', 'd_1']],
    ['#/sim', 'Simulator', 'more', 'Simulator', false, true, []],
    ['#/guides?sku=guide:county:47001', 'Guides', 'more', 'Guides', false, false, []],
    ['#/library', 'Library', 'more', 'Library', false, false, []],
    ['#/more', 'More', 'more', 'More', true, false, []],
    ['#/account', 'Account', 'more', 'Account', false, false, []],
    ['#/help', 'Help', 'more', 'Help', false, false, []],
    ['#/wren', 'Orrin', 'more', 'Ask Wren', false, true, []],
  ];
  for (const [hash, view, tab, title, keep, full, params] of cases) {
    const m = matchMobile(hash);
    assert.deepEqual([m.route.view, m.route.tab, m.route.title, m.route.keep, m.route.full, m.params],
      [view, tab, title, keep, full, params], hash);
  }
});

test('every page the desktop routes to opens the same view on the phone', () => {
  const paths = ['/plan', '/thinkers', '/journey', '/brain-trust/x', '/map', '/explore', '/state/VT', '/sim', '/places/homes',
    '/places/c/x', '/listings/7/edit', '/connect/chats', '/community/x', '/guides', '/library', '/account', '/help', '/wren', '/orrin'];
  const views = new Set(ROUTE_TABLE.map((r) => r.view));
  for (const path of paths) {
    assert.equal(matchMobile(`#${path}`).route.view, matchRoute(ROUTE_TABLE, `#${path}`).route.view, path);
  }
  // Each desktop view is among the paths tried.
  assert.deepEqual([...views].filter((v) => !paths.some((p) => matchRoute(ROUTE_TABLE, `#${p}`).route.view === v)), []);
});

test('a kept page is remembered by its path and query', () => {
  assert.equal(matchMobile('#/explore').address, '/explore');
  assert.equal(matchMobile('#/explore?tab=compare').address, '/explore?tab=compare');
  assert.notEqual(matchMobile('#/explore?tab=compare').address, matchMobile('#/explore?tab=states').address);
  assert.equal(matchMobile('').address, '/plan');
});

test('tabs in order, transitions between and within them, the back button', () => {
  assert.deepEqual(TABS.map((t) => [t.id, t.label, t.icon, t.path]), [
    ['plan', 'Plan', 'plan', '/plan'], ['map', 'Map', 'map', '/map'], ['explore', 'Explore', 'explore', '/explore'],
    ['connect', 'Connect', 'connect', '/connect'], ['more', 'More', 'grid', '/more'],
  ]);
  assert.equal(transitionDirection('explore', 'connect', '/connect'), 'right');
  assert.equal(transitionDirection('connect', 'plan', '/plan'), 'left');
  assert.equal(transitionDirection('more', 'more', '/guides'), 'push');
  assert.equal(transitionDirection('more', 'more', '/more'), 'pop');
  assert.equal(transitionDirection('plan', 'plan', '/'), 'pop');
  assert.equal(transitionDirection(null, 'explore', '/state/TX'), 'push');

  for (const path of ['/', '/plan', '/map', '/explore', '/connect', '/more']) assert.equal(showsBack(path), false, path);
  for (const path of ['/state/TX', '/guides', '/thinkers', '/connect/market']) assert.equal(showsBack(path), true, path);
  assert.equal(backTarget('explore'), '/explore');
  assert.equal(backTarget(null), '/plan');
});

test('tapping the active tab goes to its own path, or scrolls up when already there', () => {
  assert.deepEqual(activeTabTap('explore', '/state/TX'), { go: '/explore' });
  assert.deepEqual(activeTabTap('explore', '/explore'), { scrollTop: true });
  assert.deepEqual(activeTabTap('plan', '/'), { scrollTop: true });
  assert.deepEqual(activeTabTap('plan', '/thinkers'), { go: '/plan' });
  assert.deepEqual(activeTabTap('more', '/guides'), { go: '/more' });
});

test('the sheet gesture: decided after 6 pixels, downward and at the top only', () => {
  const free = { atTop: true, blocked: false };
  assert.equal(decideGesture(3, 5, free), null);
  assert.equal(decideGesture(0, 6, free), 'drag');
  assert.equal(decideGesture(2, 12, free), 'drag');
  assert.equal(decideGesture(0, -12, free), 'pass');
  assert.equal(decideGesture(10, 8, free), 'pass');
  assert.equal(decideGesture(0, 12, { atTop: false, blocked: false }), 'pass');
  assert.equal(decideGesture(0, 12, { atTop: true, blocked: true }), 'pass');
});

test('the sheet follows the finger with resistance at first and closes far or fast', () => {
  assert.equal(sheetOffset(-20), 0);
  assert.equal(sheetOffset(20), 16);
  assert.equal(sheetOffset(40), 32);
  assert.equal(sheetOffset(100), 92);

  const height = 700;
  assert.equal(dismisses(0.3 * height, height, 2000), true);
  assert.equal(dismisses(0.2 * height, height, 2000), false);
  assert.equal(dismisses(50, height, 60), true);
  assert.equal(dismisses(40, height, 20), false);
  assert.equal(dismisses(50, height, 120), false);
});

test('the More page\'s pack line and the account badge\'s letter', () => {
  const packs = [{ year: 2026, installed: true }, { year: 2025, installed: false }];
  assert.equal(packLine({ packs, active_year: 2026, free: false }, true), '2026 pack active · works offline');
  assert.equal(packLine({ packs, active_year: 2025, free: true }, true), 'Free 2026 data');
  assert.equal(packLine({ packs, active_year: 2025, free: false }, true), 'No pack installed');
  assert.equal(packLine({ packs: [], active_year: null }, false), 'Sample data preview');
  assert.equal(packLine(null, true), 'Offline');
  assert.equal(initialOf(' ada lovelace'), 'A');
  assert.equal(initialOf('élodie'), 'É');
  assert.equal(initialOf(''), '');
  assert.equal(initialOf(undefined), '');
});
