import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  applyHousehold, checkLabel, dwellingsFor, exportFileName, nextStep, packFigures, recommendDwelling, suggestCounties,
  suggestionRank,
} from '../../src/plan/logic.js';

test('export file names', () => {
  assert.equal(exportFileName('Our Plan: 2027!'), 'Quorvel-Our-Plan-2027.pdf');
  assert.equal(exportFileName('   '), 'Quorvel-My-Ondrel-Plan.pdf');
  assert.equal(exportFileName('Café_à la carte'), 'Quorvel-Caf-_-la-carte.pdf');
  // A title of symbols only keeps a usable name.
  assert.equal(exportFileName('!!!'), 'Quorvel-My-Ondrel-Plan.pdf');
});

test('households set the counters', () => {
  const who = { household: 'family', adults: 2, children: 3 };
  assert.deepEqual(applyHousehold(who, 'couple'), { household: 'couple', adults: 2, children: 0 });
  assert.deepEqual(applyHousehold({ adults: 1, children: 0 }, 'family'), { household: 'family', adults: 2, children: 1 });
  assert.deepEqual(applyHousehold(who, 'family'), { household: 'family', adults: 2, children: 3 });
  assert.deepEqual(applyHousehold(who, 'friends'), { household: 'friends', adults: 2, children: 3 });
});

test('dwelling recommendation', () => {
  const cases = [
    [{ move: 'road', adults: 2, children: 1 }, 'rv'],
    [{ move: 'unsure', motives: ['Travel slowly', 'Spend less'] }, 'rv'],
    [{ move: 'road' }, 'van'],
    [{ move: 'stay', motives: ['Travel slowly'], adults: 1, children: 1, }, 'house'],
    [{ move: 'stay', motives: ['Build something real'], adults: 4 }, 'cabin'],
    [{ move: 'stay', savings: 2000, mustHaves: ['mild'] }, 'tent'],
    [{ move: 'stay', savings: 2000 }, 'yurt'],
    [{ move: 'stay', motives: ['Build something real'] }, 'cabin'],
    [{}, 'tiny_home'],
  ];
  for (const [input, id] of cases) assert.equal(recommendDwelling(input).id, id, JSON.stringify(input));
  assert.deepEqual(dwellingsFor('road').map((d) => d.id), ['tiny_home', 'rv', 'van']);
  assert.equal(dwellingsFor(undefined).length, 8);
});

test('suggestions: one per state, no territories, ranked by fit', () => {
  const rows = [
    { fips: '01', state: 'AL', temp_min_f: 45, score_solar: 9, score_overall: 5 },
    { fips: '02', state: 'AL', temp_min_f: 44, score_solar: 9, score_overall: 9 },
    { fips: '03', state: 'PR', temp_min_f: 70, score_solar: 9, score_overall: 9 },
    { fips: '04', state: 'MN', temp_min_f: -5, score_solar: 3, score_overall: 9 },
    { fips: '05', state: 'TX', temp_min_f: 40, score_solar: 8 },
    { fips: '06', state: 'OR', temp_min_f: 30 },
    { fips: '07', state: 'WA', temp_min_f: 20 },
  ];
  assert.deepEqual(suggestCounties(rows, ['warm'], []).map((c) => c.fips), ['02', '05', '06', '07']);
  assert.deepEqual(suggestCounties(rows, ['warm'], ['02']).map((c) => c.fips), ['01', '05', '06', '07']);
  // Without must-haves every county fits 0.5 and score, land and density decide.
  assert.equal(suggestionRank({}, []), 0.65 * 0.5 + 0.2 * 0.5 + 0.1 * 0.7 + 0.05 * 0.5);
  assert.deepEqual(suggestCounties(rows, [], []).map((c) => c.fips).slice(0, 2), ['02', '04']);
});

test('suggestion figures a pack lacks are named once', () => {
  const cases = [
    [[{ score_overall: 6, land_cost_per_acre: 3000 }, {}], true, true, null],
    [[{ score_overall: null }, { land_cost_per_acre: 2500 }], false, true, 'Ondrel Scores come with a data pack.'],
    [[{ score_overall: 7 }], true, false, 'Land prices come with a data pack.'],
    [[{ pop_density: 3 }], false, false, 'Land prices and Ondrel Scores come with a data pack.'],
  ];
  for (const [rows, scores, landPrices, note] of cases) assert.deepEqual(packFigures(rows), { scores, landPrices, note });
});

test('needs-check labels', () => {
  assert.equal(checkLabel({ status: 'warn', detail: 'Tight: 2 days' }), 'Tight');
  assert.equal(checkLabel({ status: 'fail', detail: 'Add a toilet' }), 'Missing');
  assert.equal(checkLabel({ status: 'pass', detail: 'Short: x' }), 'Covered');
});

test('next step prefers core items, then optional ones', () => {
  const list = (items) => ({ why: items, where: [], what: [], who: [], how: [] });
  const rules = { id: 'rules', done: false, extra: true, manual: true };
  const short = { id: 'short', done: false, extra: true };
  assert.equal(nextStep(list([{ id: 'a', done: true }, rules, short])).item.id, 'short');
  assert.equal(nextStep(list([rules])).item.id, 'rules');
  assert.equal(nextStep(list([{ id: 'a', done: true }])), null);
});
