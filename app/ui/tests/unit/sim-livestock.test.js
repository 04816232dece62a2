import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as THREE from 'three';
import { animalsWord, looseIssue, gardenToast, LivestockNotices, LOOSE_RULE, GARDEN_TOAST_MS } from '../../src/sim/rules/livestock.js';
import { fireZoneRings, FireZoneLayer, ZONE_LINE_M } from '../../src/sim/rules/firezones.js';
import { setHerdWorld, createHerd } from '../../src/sim/models/herd.js';
import { byId } from '../../src/sim/catalog/catalog.js';
import { M_PER_FT } from '../../src/sim/draw/takeoff.js';

test('animal words and the notices texts', () => {
  const words = [['Dairy goats (pair)', 'goats'], ['Feeder pigs (pair)', 'pigs'], ['Sheep (small flock)', 'sheep'], ['Family dairy cow', 'cow'],
    ['Heritage turkeys', 'turkeys'], ['Runner ducks', 'ducks'], ['Chicken coop for 6 hens', 'hens'], ['Alpacas', 'animals']];
  for (const [name, want] of words) assert.equal(animalsWord(name), want, name);
  const i = looseIssue('g', 'Dairy goats (pair)');
  assert.equal(i.title, 'The goats got out');
  assert.equal(i.rule, LOOSE_RULE);
  assert.equal(i.level, 'fail');
  assert.deepEqual(i.acts.map((a) => a.label), ['Fence them in', 'Not now']);
  assert.equal(gardenToast('Chicken coop for 6 hens', 'Raised garden bed (4 × 8 ft)'),
    'The hens are scratching in the raised garden bed: fence the garden if you want the seedlings');
  assert.equal(gardenToast('Family dairy cow', 'Raised garden bed'), 'The cow is eating the raised garden bed: a fence between them keeps the garden');
  assert.equal(gardenToast('Dairy goats (pair)', 'Market row'), 'The goats are eating the market row: a fence between them keeps the garden');
});

function fakeApp(items) {
  const shown = [];
  const toasts = [];
  return {
    shown, toasts, view: '3d', review: false, warnOff: new Set(), noticesHeld: false, disposed: false,
    state: { items },
    itemOf: (uid) => items.find((p) => p.uid === uid),
    card: { show: (issues) => shown.push(...issues) },
    toast: (t) => toasts.push(t),
  };
}

test('a loose herd is told once until it is fenced or gone; quiet while held, off or outside the 3D view', () => {
  const items = [{ uid: 'g', id: 'goats', x: 0, z: 0 }, { uid: 'b', id: 'bed', x: 5, z: 0 }];
  const app = fakeApp(items);
  let clock = 0;
  const notices = new LivestockNotices(app, () => clock);
  try {
    // The tracker reports a herd that walks off an unfenced lot.
    setHerdWorld({ half: 3, fences: [], gardens: [], obstacles: [], time: 12 });
    const herd = createHerd({ kind: 'livestock', animals: [{ kind: 'goat', size: 1, home: [0, 0] }] }, { uid: 'g', x: 0, z: 0 });
    herd.animals[0].x = 10;
    herd.tick(0.1);
    assert.deepEqual(app.shown.map((i) => i.title), ['The goats got out']);
    assert.equal(notices.loose('g'), null, 'once');

    // Fenced in, then loose again: told again.
    setHerdWorld({ fences: [[[-2, -2], [2, -2], [2, 2], [-2, 2]]] });
    notices.forgetSettled();
    setHerdWorld({ fences: [] });
    assert.equal(notices.loose('g')?.title, 'The goats got out');

    for (const [what, set, unset] of [
      ['held', () => { app.noticesHeld = true; }, () => { app.noticesHeld = false; }],
      ['flow view', () => { app.view = 'flow'; }, () => { app.view = '3d'; }],
      ['review lot', () => { app.review = true; }, () => { app.review = false; }],
      ['switched off', () => app.warnOff.add(LOOSE_RULE), () => app.warnOff.delete(LOOSE_RULE)],
    ]) {
      notices.told.clear();
      set();
      assert.equal(notices.loose('g'), null, what);
      unset();
    }
    assert.equal(notices.loose('gone'), null, 'a removed thing');

    // Garden toasts at most every 90 s.
    assert.equal(notices.garden('g', 'b'), 'The goats are eating the raised bed: a fence between them keeps the garden');
    clock += GARDEN_TOAST_MS - 1;
    assert.equal(notices.garden('g', 'b'), null);
    clock += 1;
    assert.ok(notices.garden('g', 'b'));
    assert.equal(app.toasts.length, 2);
  } finally {
    notices.dispose();
    setHerdWorld({ half: 50, fences: [], gardens: [] });
  }
});

test('fire zones: three rings round every dwelling, flagged things ringed by level', () => {
  const things = [
    { uid: 'h', item: byId.get('cabin'), x: 0, z: 0, half: 3 },
    { uid: 'p', item: byId.get('firepit'), x: 10, z: 0, half: 0.6 },
    { uid: 's', item: byId.get('shed'), x: -8, z: 0, half: 1.5 },
  ];
  const rings = fireZoneRings(things, [{ uid: 'p', level: 'fail' }, { uid: 's', level: 'check' }, { uid: 'nope', level: 'fail' }]);
  const zones = rings.filter((r) => r.kind.startsWith('zone'));
  assert.deepEqual(zones.map((r) => [r.uid, r.kind]), [['h', 'zone0'], ['h', 'zone1'], ['h', 'zone2']]);
  assert.deepEqual(zones.map((r) => Math.round(r.radius * 1000) / 1000), [3 + 5 * M_PER_FT, 3 + 30 * M_PER_FT, 3 + 100 * M_PER_FT].map((m) => Math.round(m * 1000) / 1000));
  assert.ok(zones.every((r) => r.width === ZONE_LINE_M));
  assert.equal(new Set(zones.map((r) => r.colour)).size, 3);
  const flags = rings.filter((r) => r.kind === 'flag');
  assert.deepEqual(flags.map((r) => [r.uid, r.radius]), [['p', 0.95], ['s', 1.85]]);
  assert.equal(flags[1].colour, zones[1].colour);
  assert.notEqual(flags[0].colour, flags[1].colour);
  assert.deepEqual(fireZoneRings(things, 'not a list').length, 3);
});

test('the fire-zone layer draws only while switched on', () => {
  const scene = new THREE.Scene();
  const app = {
    state: { items: [{ uid: 'h', id: 'cabin', x: 0, z: 0 }] }, footprint: () => 3,
    world: { scene, heightAt: () => 1 }, pacer: { request() {} },
  };
  const layer = new FireZoneLayer(app);
  layer.refresh();
  assert.equal(layer.group.children.length, 0);
  layer.setOn(true);
  assert.equal(layer.group.children.length, 3);
  assert.equal(layer.group.parent, scene);
  assert.equal(layer.group.children[0].position.y, 1.1);
  app.defensibleFlags = () => [{ uid: 'h', level: 'fail' }];
  layer.refresh();
  assert.equal(layer.group.children.length, 4);
  layer.setOn(false);
  assert.equal(layer.group.children.length, 0);
  layer.dispose();
  assert.equal(layer.group.parent, null);
});
