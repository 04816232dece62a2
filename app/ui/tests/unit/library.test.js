import { test } from 'node:test';
import assert from 'node:assert/strict';
import { NOT_DOWNLOADED, countsText, openFailureText, packCards } from '../../src/library/model.js';
import { failureText, progressText } from '../../src/library/updater.js';

test('pack cards: newest first, the installed pack of the active year is active', () => {
  const cards = packCards({
    packs: [{ year: 2025, pack_id: 'us-2025', installed: false }, { year: 2026, pack_id: 'us-2026', installed: true }],
    active_year: 2026,
  });
  assert.deepEqual(cards.map((c) => [c.year, c.installed, c.active]), [[2026, true, true], [2025, false, false]]);
  assert.equal(packCards({ packs: [{ year: 2026, installed: false }], active_year: 2026 })[0].active, false);
  // The free pack in use leads the list.
  const free = packCards({ packs: [{ year: 2026, pack_id: 'us-2026', installed: false }], active_year: null, free: true });
  assert.deepEqual(free.map((c) => [c.free === true, c.year, c.active]), [[true, 2026, true], [false, 2026, false]]);
});

test('a pack that is not downloaded says why and what to do; other failures keep their words', () => {
  const text = openFailureText(2026, NOT_DOWNLOADED);
  assert.match(text, /^The 2026 pack isn't on this device, and it can't be downloaded: the Quorvel service isn't reachable from here\./);
  assert.match(text, /Install from file…/);
  assert.equal(openFailureText(2026, 'bad pack header'), 'bad pack header');
});

test('counts are written as whole numbers in US English', () => {
  assert.equal(countsText({ counts: { counties: 3144, cities: 31120 } }), '3,144 counties, 31,120 cities');
  assert.equal(countsText({}), '— counties, — cities');
});

test('update progress and failure texts', () => {
  assert.equal(progressText(0, 0), 'Downloading…');
  assert.equal(progressText(500, 0), 'Downloading…');
  assert.equal(progressText(1, 3), 'Downloading 33%');
  assert.equal(progressText(2, 3), 'Downloading 67%');
  const long = 'x'.repeat(200);
  assert.ok(failureText(long).startsWith(`The update didn't finish (${'x'.repeat(120)}).`));
});
