import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  countyPick, defaultPick, estimateText, filterStates, guideFileName, guideSku, parseSku, sortStates,
} from '../../src/guides/model.js';
import { findSystemsGuide, SYSTEMS_GUIDES } from '../../src/guides/systems.js';
import { SYSTEMS } from '../../src/fit/fit.js';

const STATES = sortStates([
  { abbr: 'TX', name: 'Texas' }, { abbr: 'TN', name: 'Tennessee' }, { abbr: 'AL', name: 'Alabama' },
  { abbr: 'MT', name: 'Montana' }, { abbr: 'VT', name: 'Vermont' },
]);

test('file names: every run of other characters becomes one hyphen', () => {
  for (const [label, name] of [
    ['St. Louis city', 'Quorvel-St-Louis-city-2026.pdf'],
    ['Travis County, TX', 'Quorvel-Travis-County-TX-2026.pdf'],
    ['Doña Ana County, NM', 'Quorvel-Doña-Ana-County-NM-2026.pdf'],
    ['a/../b_c', 'Quorvel-a-b_c-2026.pdf'],
  ]) assert.equal(guideFileName(label), name);
});

test('product codes and the address preselection', () => {
  assert.equal(guideSku({ kind: 'county', id: '47001' }), 'guide:county:47001');
  assert.equal(guideSku({ kind: 'state', id: 'TX' }), 'guide:state:TX');
  assert.deepEqual(parseSku('guide:county:47001'), { kind: 'county', id: '47001' });
  assert.deepEqual(parseSku('guide:state:TX'), { kind: 'state', id: 'TX' });
  for (const bad of [null, '', 'guide:town:x', 'guide:state:', 'county:47001']) assert.equal(parseSku(bad), null);
});

test('default pick: the journey state, else the first state, else Tennessee', () => {
  assert.deepEqual(defaultPick(STATES, { state: 'TX' }), { kind: 'state', id: 'TX', label: 'Texas', sub: 'State guide' });
  assert.equal(defaultPick(STATES, { state: 'tx' }).id, 'AL');
  assert.equal(defaultPick(STATES, { state: 'Texas' }).id, 'AL');
  assert.equal(defaultPick(STATES, null).id, 'AL');
  assert.deepEqual(defaultPick([], null), { kind: 'state', id: 'TN', label: 'TN', sub: 'State guide' });
  // A journey state the pack lacks keeps its abbreviation as the label.
  assert.equal(defaultPick(STATES, { state: 'OR' }).label, 'OR');
});

test('county pick: the full name and the state name, or the code without an answer', () => {
  assert.deepEqual(countyPick(STATES, '48453', { full_name: 'Travis County, TX', state: 'TX' }),
    { kind: 'county', id: '48453', label: 'Travis County, TX', sub: 'Texas · county guide' });
  assert.deepEqual(countyPick(STATES, '99999', null), { kind: 'county', id: '99999', label: '99999', sub: 'County guide' });
});

test('state filter: the name contains the query or the abbreviation equals it', () => {
  assert.deepEqual(filterStates(STATES, 'tn').map((s) => s.abbr), ['TN']);
  assert.deepEqual(filterStates(STATES, 'ON').map((s) => s.abbr), ['MT', 'VT']);
  assert.deepEqual(filterStates(STATES, 'TX').map((s) => s.abbr), ['TX']);
  assert.deepEqual(filterStates(STATES, '  ').map((s) => s.abbr), ['AL', 'MT', 'TN', 'TX', 'VT']);
  assert.deepEqual(filterStates(STATES, 'x').map((s) => s.abbr), ['TX']);
});

test('page estimates', () => {
  assert.equal(estimateText('county', 254), 'About 8 pages, focused on one county.');
  assert.equal(estimateText('state', null), 'About 10 pages plus one per county.');
  assert.equal(estimateText('state', 254), 'About 264 pages (254 counties). Prints well on Letter or A4.');
});

test('systems guides: unique slugs, fit ids the rule set knows, lookups by slug, fit and model', () => {
  assert.equal(SYSTEMS_GUIDES.length, 50);
  assert.equal(new Set(SYSTEMS_GUIDES.map((g) => g.slug)).size, 50);
  const rules = new Set(SYSTEMS.map((r) => r.id));
  for (const g of SYSTEMS_GUIDES) {
    assert.match(g.slug, /^[a-z0-9-]+$/);
    if (g.fit !== null) assert.ok(rules.has(g.fit), `${g.slug}: ${g.fit}`);
    assert.ok(g.models.length > 0);
  }
  assert.equal(findSystemsGuide('solar-power').title, 'Off-grid solar');
  assert.equal(findSystemsGuide('rain_catchment').slug, 'rainwater-catchment');
  // A model several guides draw belongs to the first of them.
  assert.equal(findSystemsGuide('shed').slug, 'micro-cabin');
  assert.equal(findSystemsGuide('nothing'), null);
  assert.equal(findSystemsGuide(null), null);
  assert.deepEqual(SYSTEMS_GUIDES.map((g) => g.tier_name).filter((v, i, a) => a.indexOf(v) === i).sort(),
    ['Build Guide', 'Field Guide', 'Primer']);
});
