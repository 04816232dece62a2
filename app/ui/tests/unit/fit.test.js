import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import {
  SYSTEMS, CROPS, LIVESTOCK, LEVELS, SCORES, RULESET, solarEstimate, evaluate, systemsFit, cropsFit,
  livestockFit, factorScore,
} from '../../src/fit/fit.js';

const rule = (id) => [...SYSTEMS, ...CROPS, ...LIVESTOCK].find((r) => r.id === id);
const one = (id, county) => evaluate(county, [rule(id)])[0];

test('the shared rule document: 34 rules, levels, scores, CRLF line ends', () => {
  assert.deepEqual([SYSTEMS.length, CROPS.length, LIVESTOCK.length], [11, 15, 8]);
  assert.deepEqual(Object.keys(RULESET), ['_about', 'derived', 'levels', 'systems', 'crops', 'livestock', 'scores']);
  assert.deepEqual(LEVELS.map((l) => [l.id, l.min, l.label]),
    [['great', 0.85, 'Great fit'], ['good', 0.58, 'Good fit'], ['possible', 0.3, 'Possible'], ['poor', 0, 'Poor fit']]);
  assert.deepEqual(SCORES, { good: 1, ok: 0.6, fair: 0.3 });
  const all = [...SYSTEMS, ...CROPS, ...LIVESTOCK];
  assert.equal(new Set(all.map((r) => r.id)).size, 34);
  assert.equal(new Set(all.map((r) => r.model)).size, 34);
  assert.deepEqual(all.filter((r) => 'cap' in r).map((r) => [r.id, r.cap]), [['wind', 0.8], ['ram_pump', 0.8]]);
  for (const r of all) {
    assert.ok(r.factors.length > 0 && r.what && r.label, r.id);
    for (const f of r.factors) assert.ok([1, 2, 3].includes(f.weight) && f.say, `${r.id}.${f.field}`);
  }
  const vetoes = all.flatMap((r) => r.factors.filter((f) => f.veto).map((f) => `${r.id}.${f.field}`));
  assert.deepEqual(vetoes, ['earthship.rainfall_in']);
  const text = readFileSync(new URL('../../src/fit/systems-fit.json', import.meta.url), 'latin1');
  assert.equal(text.split('\r\n').length, text.split('\n').length, 'every line ends in CRLF');
});

test('sun estimate', () => {
  assert.equal(solarEstimate(36, 48), 4.7);
  assert.equal(solarEstimate(40, 20), 5);
  assert.equal(solarEstimate(70, 50), 3);
  assert.equal(solarEstimate(18, 10), 6.5);
  assert.equal(solarEstimate(null, 20), null);
  assert.equal(solarEstimate(40, undefined), null);
});

test('solar panels at lat 36, 48 in rain: sun factor scores ok; a stored solar_est is replaced', () => {
  const r = one('solar_panels', { lat: 36, rainfall_in: 48, solar_est: 6.4 });
  assert.equal(r.score, 0.6);
  assert.equal(r.level, 'good');
  assert.deepEqual(r.reasons, ['sun 4.7 kWh/m²/day']);
  const snow = one('solar_panels', { lat: 36, rainfall_in: 48, snowfall_in: 50 });
  assert.equal(snow.score, (0.6 * 3 + 0.6) / 4);
  assert.deepEqual(snow.reasons, ['sun 4.7 kWh/m²/day', '50 in snow']);
});

test('no figures: no score, "No data", no reasons, sorted last', () => {
  const results = evaluate({ temp_max_f: 60 }, [rule('solar_panels'), rule('rabbits'), rule('citrus')]);
  assert.deepEqual(results.map((r) => r.system.id), ['rabbits', 'solar_panels', 'citrus']);
  for (const r of results.slice(1)) {
    assert.deepEqual([r.score, r.level, r.levelLabel, r.reasons], [null, null, 'No data', []]);
  }
  assert.equal(results[0].levelLabel, 'Great fit');
});

test('word factors: containment, caps, exact words and vetoes left alone', () => {
  const wind = (terrain) => one('wind', { terrain });
  assert.equal(wind('Gently rolling').score, 0.3);
  assert.equal(wind('Plains').score, 0.8);
  assert.equal(wind('Plains').level, 'good');
  assert.equal(wind('Plains').levelLabel, 'Good fit');
  assert.deepEqual(wind('Plains').reasons, ['Plains (terrain only)']);
  assert.equal(wind('Swamp').score, 0);
  const cellarTerrain = rule('root_cellar').factors[2];
  assert.equal(factorScore(cellarTerrain, 'Mountains'), 1);
  assert.equal(factorScore(cellarTerrain, 'Coastal plain'), 0);
  assert.equal(factorScore(cellarTerrain, 'tropical lowlands'), 0);
  assert.equal(factorScore(rule('grain').factors[1], 'Gently rolling'), 1);
  const tiny = rule('tiny_home').factors[0];
  assert.equal(factorScore(tiny, 'sometimes'), 0);
  assert.equal(factorScore(tiny, 'conditional'), 0.6);
  assert.equal(factorScore(tiny, 'Allowed'), 0, 'exact words are case-sensitive');
  assert.equal(factorScore(tiny, 'unknown'), null);
  assert.equal(factorScore(tiny, ''), null);
  // The interface does not act on the earthship's veto: 45 in of rain only scores 0.
  const earthship = one('earthship', { lat: 32, rainfall_in: 45, temp_max_f: 95, freeze_months: 0 });
  assert.ok(earthship.score > 0);
});

test('ram pump: only rainfall counts without the sloping share, capped at 0.8', () => {
  const r = one('ram_pump', { rainfall_in: 50 });
  assert.equal(r.score, 0.8);
  assert.deepEqual(r.reasons, ['50 in rain keeps creeks running']);
});

test('numeric bands are inclusive at both ends', () => {
  const freeze = rule('citrus').factors[1];
  assert.deepEqual([0, 0.5, 0.6].map((v) => factorScore(freeze, v)), [1, 0.6, 0]);
  const rain = rule('earthship').factors[1];
  assert.deepEqual([5, 25, 25.1, 38, 40, 40.5].map((v) => factorScore(rain, v)), [1, 1, 0.6, 0.6, 0.3, 0]);
});

test('reason texts and their order', () => {
  const cattle = one('cattle', { rainfall_in: 30, land_cost_per_acre: 12000, settlement: 'peri_urban' });
  // (2 + 0 + 1.2) / 5 = 0.64: strong, so best first; equal scores put the heavier first.
  assert.equal(cattle.score, 0.64);
  assert.deepEqual(cattle.reasons, ['30 in rain', 'peri urban county']);
  const weak = one('cattle', { rainfall_in: 10, land_cost_per_acre: 12000, settlement: 'urban' });
  assert.equal(weak.score, 0);
  assert.deepEqual(weak.reasons, ['10 in rain', 'urban county']);
  const land = one('cattle', { land_cost_per_acre: 12000 });
  assert.deepEqual(land.reasons, ['$12,000 an acre']);
  const tiny = one('tiny_home', { thow_status: 'no_regulation', temp_min_f: -5.44 });
  assert.deepEqual(tiny.reasons, ['county rule: no rule', '-5.4°F winter nights']);
  const hens = one('hens', { temp_min_f: 12, temp_max_f: 96.25 });
  assert.deepEqual(hens.reasons, ['12°F winter nights', '96.3°F summers']);
});

test('results sort best first, ties keep rule order; the three lists', () => {
  const county = {
    lat: 36, rainfall_in: 48, snowfall_in: 8, temp_min_f: 28, temp_max_f: 89, temp_mean_f: 58,
    freeze_months: 2, land_cost_per_acre: 4200, terrain: 'Hills', soil_type: 'Silt loam',
    settlement: 'rural', thow_status: 'conditional',
  };
  for (const [fit, list] of [[systemsFit, SYSTEMS], [cropsFit, CROPS], [livestockFit, LIVESTOCK]]) {
    const results = fit(county);
    assert.equal(results.length, list.length);
    for (let i = 1; i < results.length; i++) {
      const a = results[i - 1];
      const b = results[i];
      assert.ok(a.score >= b.score);
      if (a.score === b.score) assert.ok(list.indexOf(a.system) < list.indexOf(b.system));
    }
  }
  const levels = Object.fromEntries(systemsFit(county).map((r) => [r.system.id, r.level]));
  assert.equal(levels.wind, 'possible');
  assert.equal(levels.ram_pump, 'good');
  assert.equal(levels.rain_catchment, 'great');
});

test('level boundaries and reason order at exactly 0.58', () => {
  const capped = (cap) => ({
    id: 'probe', label: 'Probe', model: 'probe', what: '', cap,
    factors: [
      { field: 'a', weight: 1, good: [1, 1], say: 'a {v}' },
      { field: 'b', weight: 1, good: [null, null], say: 'b {v}' },
      { field: 'c', weight: 2, good: [5, 5], say: 'c {v}' },
    ],
  });
  const county = { a: 1, b: 2, c: 0 };
  // Uncapped (1 + 1 + 0) / 4 = 0.5: weakest first, then the heavier of the equals.
  assert.deepEqual(evaluate(county, [capped(undefined)])[0].reasons, ['c 0', 'a 1']);
  const at = (cap) => evaluate({ a: 1, b: 2 }, [capped(cap)])[0];
  assert.deepEqual([0.85, 0.58, 0.3, 0.2999].map((c) => at(c).level), ['great', 'good', 'possible', 'poor']);
  const strong = evaluate({ a: 1, b: 2, c: 5 }, [capped(0.58)])[0];
  assert.equal(strong.score, 0.58);
  assert.deepEqual(strong.reasons, ['c 5', 'a 1']);
  const weak = evaluate({ a: 1, b: 2, c: 0 }, [capped(0.57)])[0];
  assert.deepEqual(weak.reasons, ['c 0', 'a 1']);
});
