import { test } from 'node:test';
import assert from 'node:assert/strict';
import { dockSpot, roofPanelOf, GHOST_UID } from '../../src/sim/edit/dock.js';
import { joinsTouching } from '../../src/sim/joins/index.js';
import { shapeOf } from '../../src/sim/models/shape.js';
import { byId } from '../../src/sim/catalog/catalog.js';

const cabin = { uid: 'cab', id: 'cabin', x: 0, z: 0, rot: 0 };

test('a barrel docks under the cabin\'s gutter and previews the gutter join', () => {
  const eave = shapeOf(byId.get('cabin')).eaves[0];
  const out = eave.off + eave.side * 1.2; // a little out from the eave
  const [x, z] = eave.axis === 'x' ? [0.3, out] : [out, 0.3];
  const dock = dockSpot([cabin], { uid: GHOST_UID, id: 'barrel' }, x, z);
  assert.equal(dock?.label, 'Joins the gutter: downspout, leaf eater, barrel diverter');
  assert.equal(dock.to, 'cab');
  const ghost = { uid: GHOST_UID, id: 'barrel', x: dock.x, z: dock.z, rot: dock.rot };
  const joins = joinsTouching([cabin], [GHOST_UID], { shapeOf, ghost });
  assert.ok(joins.some((j) => j.kind === 'gutter' && j.from === 'cab' && j.to === GHOST_UID), JSON.stringify(joins.map((j) => j.id)));
  // an unjoined key keeps the preview away, as the real join would be
  assert.equal(joinsTouching([cabin], [GHOST_UID], { shapeOf, ghost, unjoined: [`item:${GHOST_UID}`] }).length, 0);
  // far from anything, or with the cabin carried along: no dock
  assert.equal(dockSpot([cabin], { uid: GHOST_UID, id: 'barrel' }, 20, 20), null);
  assert.equal(dockSpot([cabin], { uid: GHOST_UID, id: 'barrel' }, x, z, new Set(['cab'])), null);
});

test('a roof panel docks on the roof, mounted and facing down the slope', () => {
  assert.deepEqual(roofPanelOf(byId.get('solar400')), { w: 1.72, d: 1.13, face: '+x' });
  assert.equal(roofPanelOf(byId.get('barrel')), null);
  const r = shapeOf(byId.get('cabin')).ridge;
  // halfway between the ridge and an eave, mid-ridge
  const u = r.c + (r.hi - r.c) / 2;
  const mid = (r.a0 + r.a1) / 2;
  const [x, z] = r.axis === 'x' ? [mid, u] : [u, mid];
  const dock = dockSpot([cabin], { uid: GHOST_UID, id: 'solar400' }, x, z);
  assert.match(dock?.label ?? '', /^On the roof: tilted \d+°$/);
  assert.equal(dock.mount.on, 'cab');
  assert.ok(dock.mount.y > 1, 'up on the roof');
});
