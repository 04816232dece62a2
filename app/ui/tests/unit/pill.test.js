import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pillState } from '../../src/app/pill.js';

const packs = (installed) => [{ year: 2026, pack_id: 'us-2026', installed }];

test('pack pill texts', () => {
  const cases = [
    ['free pack open', { packs: packs(false), active_year: null, free: true }, true,
      { dot: 'sun', label: 'Free 2026 data', title: "Population, income, poverty, unemployment, rainfall and the 2020 vote are each county's own; other figures come with a data pack." }],
    ['installed pack open', { packs: packs(true), active_year: 2026, free: false }, true, { dot: 'leaf', label: '2026 pack' }],
    ['no pack, desktop', { packs: packs(false), active_year: null, free: false }, true, { dot: 'sun', label: 'No pack installed' }],
    ['no pack, web', { packs: packs(false), active_year: null, free: false }, false, { dot: 'sun', label: 'Sample data' }],
    ['active year not installed', { packs: packs(false), active_year: 2026, free: false }, true, { dot: 'sun', label: 'No pack installed' }],
    ['active year not listed', { packs: packs(true), active_year: 2027, free: false }, true, { dot: 'sun', label: 'No pack installed' }],
    ['active year not listed, free', { packs: packs(true), active_year: 2027, free: true }, true,
      { dot: 'sun', label: 'Free 2026 data', title: "Population, income, poverty, unemployment, rainfall and the 2020 vote are each county's own; other figures come with a data pack." }],
    ['failed status', null, true, { dot: 'plain', label: 'Offline' }],
  ];
  for (const [name, status, desktop, want] of cases) assert.deepEqual(pillState(status, desktop), want, name);
});
