import { test } from 'node:test';
import assert from 'node:assert/strict';
import { RAMPS, buildScale, scoreColor, scoreTextColor, quantile } from '../../src/county/scale.js';
import {
  formatCompact, formatMoney, formatPercent, formatInt, formatDecimal, formatScore, formatAgo,
} from '../../src/county/format.js';
import {
  LAYERS, LAYER_GROUPS, layerById, leanBucket, normalizeSettlement, settlementOf, settlementBadge,
  settlementIcon, zoningStatusLabel, statusClass, isVerifiedStatus, isAllowedStatus, categoryColors,
  resolveThemeColor, RUCC_LABELS, ZONING_TOPICS,
} from '../../src/county/layers.js';

test('ramps hold 256 entries with the worked colours', () => {
  for (const r of Object.values(RAMPS)) assert.equal(r.length, 256);
  assert.equal(RAMPS.good[0], 'rgb(158, 63, 51)');
  assert.equal(RAMPS.good[128], 'rgb(216, 164, 65)');
  assert.equal(RAMPS.good[255], 'rgb(47, 93, 58)');
  assert.equal(RAMPS.neutral[0], 'rgb(44, 62, 72)');
  assert.equal(RAMPS.neutral[255], 'rgb(211, 220, 212)');
  assert.equal(RAMPS.diverging[0], 'rgb(59, 90, 135)');
  assert.equal(RAMPS.diverging[255], 'rgb(142, 59, 53)');
});

const plain = { id: 'x', kind: 'numeric', direction: 'higher' };
const lower = { ...plain, direction: 'lower' };
const range = (a, b) => Array.from({ length: b - a + 1 }, (_, i) => a + i);

test('quantile scale over 1..100: seven bins, a value on a break falls into the lower bin', () => {
  const s = buildScale(plain, range(1, 100), 'quantile');
  assert.equal(s.breaks.length, 6);
  assert.equal(s.breaks[0], quantile(range(1, 100), 1 / 7));
  assert.ok(Math.abs(s.breaks[0] - (1 + 99 / 7)) < 1e-9);
  assert.equal(s.t(s.breaks[0]), 0.5 / 7);
  assert.equal(s.t(s.breaks[0] + 1e-9), 1.5 / 7);
  assert.equal(s.t(1000), 6.5 / 7);
  assert.equal(s.lo, 1);
  assert.equal(s.hi, 100);
  assert.equal(s.color(s.breaks[0]), RAMPS.good[Math.round((0.5 / 7) * 255)]);
});

test('linear scale spans the 2nd to 98th percentile and saturates beyond', () => {
  const s = buildScale(plain, range(0, 100));
  assert.equal(s.lo, 2);
  assert.equal(s.hi, 98);
  assert.equal(s.t(50), 0.5);
  assert.equal(s.t(-5), 0);
  assert.equal(s.t(500), 1);
  assert.equal(s.color(500), RAMPS.good[255]);
  assert.equal(s.color(null), null);
  assert.equal(s.color(NaN), null);
  const r = buildScale(lower, range(0, 100));
  assert.equal(r.reversed, true);
  assert.equal(r.color(0), RAMPS.good[255], 'lowest value paints the good end when lower is better');
});

test('all values alike: lo/hi become min and min + 1', () => {
  const s = buildScale(plain, [7, 7, 7]);
  assert.equal(s.lo, 7);
  assert.equal(s.hi, 8);
  assert.equal(s.color(7), RAMPS.good[0]);
  assert.equal(buildScale(lower, [7, 7]).color(7), RAMPS.good[255]);
});

test('skewed layers use a logarithm unless the 2nd percentile is negative', () => {
  const skewed = { ...plain, skewed: true };
  const s = buildScale(skewed, [0, 9, 99, 999]);
  const g = (v) => Math.log10(v + 1);
  const lo = s.lo;
  const hi = s.hi;
  assert.ok(Math.abs(s.t(99) - (g(99) - g(lo)) / (g(hi) - g(lo))) < 1e-12);
  const neg = buildScale(skewed, [-100, -50, 0, 50, 100]);
  assert.ok(neg.lo < 0);
  assert.ok(Math.abs(neg.t(0) - (0 - neg.lo) / (neg.hi - neg.lo)) < 1e-12);
});

test('diverging scale centres its mid; all values at the mid give half-width 1', () => {
  const layer = layerById('pres_rep_pct');
  assert.equal(buildScale(layer, [50, 50, 50]).t(50), 0.5);
  const s = buildScale(layer, [50, 50, 50]);
  assert.equal(s.lo, 49);
  assert.equal(s.hi, 51);
  assert.equal(s.ramp, RAMPS.diverging);
  const wide = buildScale(layer, range(20, 70));
  assert.equal(wide.t(50), 0.5);
  assert.equal(buildScale(layerById('population'), [1, 2]).ramp, RAMPS.neutral);
});

test('an empty value list colours nothing and fails on nothing', () => {
  const s = buildScale(plain, []);
  assert.equal(s.min, 0);
  assert.equal(s.max, 1);
  assert.equal(s.color(null), null);
  assert.doesNotThrow(() => buildScale(plain, [], 'quantile').color(3));
});

test('score colours', () => {
  assert.equal(scoreColor(0), RAMPS.good[20]);
  assert.equal(scoreColor(5), RAMPS.good[138]);
  assert.equal(scoreColor(10), RAMPS.good[255]);
  assert.equal(scoreColor(12), RAMPS.good[255]);
  assert.equal(scoreColor(null), 'var(--muted)');
  assert.equal(scoreTextColor(2), '#fbf8f1');
  assert.equal(scoreTextColor(5), '#1d2a22');
  assert.equal(scoreTextColor(9), '#fbf8f1');
  assert.equal(scoreTextColor(undefined), 'var(--ink)');
});

test('formatters', () => {
  const cases = [
    [formatCompact(9999), '9,999'], [formatCompact(10000), '10k'], [formatCompact(2500000), '2.5M'],
    [formatCompact(12345), '12.3k'], [formatCompact(-1.5e9), '-1.5B'], [formatCompact(12000, 2), '12k'],
    [formatMoney(123456, { cents: true }), '$1,235'], [formatMoney(12345, { compact: true }), '$12.3k'],
    [formatMoney(9999, { compact: true }), '$9,999'], [formatMoney(12345), '$12,345'],
    [formatPercent(12), '12%'], [formatPercent(12.5), '12.5%'], [formatPercent(12.46, 0), '12%'],
    [formatInt(12345.6), '12,346'], [formatDecimal(1234.5), '1,234.5'], [formatDecimal(12), '12'],
    [formatDecimal(1234.5, 2), '1234.50'], [formatScore(7), '7.0'],
  ];
  for (const [got, want] of cases) assert.equal(got, want);
  for (const f of [formatCompact, formatMoney, formatPercent, formatInt, formatDecimal, formatScore]) {
    assert.equal(f(null), '—');
    assert.equal(f(Infinity), '—');
  }
});

test('formatAgo steps', () => {
  const now = Date.UTC(2026, 2, 10, 12, 0, 0);
  assert.equal(formatAgo(new Date(now - 59e3), now), 'just now');
  assert.equal(formatAgo(now - 5 * 60e3, now), '5m ago');
  assert.equal(formatAgo(now - 3 * 3600e3, now), '3h ago');
  assert.equal(formatAgo(now - 12 * 86400e3, now), '12d ago');
  assert.equal(formatAgo(new Date(2026, 2, 4, 12), now + 60 * 86400e3), 'Mar 4, 2026');
  assert.equal(formatAgo('not a date', now), '—');
});

test('layer table: order, groups and lookups', () => {
  assert.equal(LAYERS.length, 28 + 34);
  assert.equal(LAYERS[0].id, 'score_overall');
  assert.equal(LAYERS[27].id, 'politics');
  assert.deepEqual(LAYER_GROUPS, ['Ondrel', 'Land & Money', 'Climate', 'People', 'Risk', 'Zoning',
    'Politics', 'Off-grid systems', 'Crops', 'Livestock']);
  assert.equal(layerById('nope'), LAYERS[0]);
  const wind = layerById('fit:wind');
  assert.equal(wind.label, 'Wind turbine: fit');
  assert.equal(wind.group, 'Off-grid systems');
  assert.deepEqual(wind.categories.map((c) => c.value), ['great', 'good', 'possible', 'poor']);
  assert.equal(layerById('fit:hens').group, 'Livestock');
  assert.equal(layerById('land_cost_per_acre').fmt(12345), '$12.3k');
  assert.equal(layerById('rainfall_in').fmt(48.25), '48.3 in');
  assert.equal(layerById('temp_min_f').fmt(-4.6), '-5°F');
  assert.equal(layerById('pop_density').fmt(25000), '25k/mi²');
  assert.equal(layerById('min_sq_ft').fmt(400), '400 ft²');
  assert.equal(layerById('pres_rep_pct').fmt(61.7), '62%');
  assert.equal(layerById('rainfall_in').fmt(null), '—');
  assert.equal(layerById('thow_status').normalize('sometimes'), 'conditional');
  assert.equal(layerById('thow_status').normalize('allowed'), 'allowed');
});

test('categoryColors matches any letter case and resolves theme colours', () => {
  const colors = categoryColors(layerById('fit:garden'));
  assert.equal(colors('GOOD'), '#93a061');
  assert.equal(colors('great'), '#888', 'theme variables without a document resolve to #888');
  assert.equal(colors('other'), null);
  assert.equal(colors(null), null);
  assert.equal(resolveThemeColor('#123456'), '#123456');
});

test('leanBucket', () => {
  const cases = [
    ['R+9.9', 'Moderate'], ['R+10', 'Conservative'], ['d + 4.5', 'Moderate'], ['D+23', 'Liberal'],
    ['Even', 'Moderate'], [' even ', 'Moderate'], ['LIBERAL', 'Liberal'], ['conservative', 'Conservative'],
    ['toss-up', null], ['', null], [null, null], ['R+', null], ['X+12', null],
  ];
  for (const [input, want] of cases) assert.equal(leanBucket(input), want, String(input));
});

test('settlement classes', () => {
  for (const raw of ['Peri-urban', 'peri urban', 'PERI_URBAN', ' peri - urban ']) {
    assert.equal(normalizeSettlement(raw), 'peri_urban', raw);
  }
  assert.equal(normalizeSettlement('village'), null);
  assert.equal(normalizeSettlement(null), null);
  assert.equal(settlementOf('Remote').label, 'Remote');
  const badge = settlementBadge('rural', { size: 'sm' });
  assert.match(badge, /class="st-badge st-sm" style="--st:var\(--st-rural\)" title="Rural: 6–40 people/);
  assert.match(badge, /width="14"/);
  assert.doesNotMatch(settlementBadge('rural', { title: false }), /title=/);
  const none = settlementBadge('');
  assert.match(none, /class="st-badge st-none st-md" title="Settlement type not in this pack yet"/);
  assert.match(none, /stroke-dasharray/);
  assert.match(settlementIcon('megacity'), /^<svg class="st-ico" width="18" height="18" viewBox="0 0 20 20"/);
});

test('zoning statuses and labels', () => {
  assert.equal(zoningStatusLabel('allowed', 'septic'), 'Not required');
  assert.equal(zoningStatusLabel('sometimes', 'septic'), 'Conditional');
  assert.equal(zoningStatusLabel('no_regulation', 'zoning_exists'), 'No zoning');
  assert.equal(zoningStatusLabel('allowed', 'zoning_exists'), 'Allowed');
  assert.equal(zoningStatusLabel('prohibited', 'thow'), 'Not allowed');
  assert.equal(zoningStatusLabel(null, 'thow'), 'Not yet verified');
  assert.equal(zoningStatusLabel('toString', 'thow'), 'Not yet verified');
  assert.deepEqual(['allowed', 'no_regulation', 'conditional', 'sometimes', 'prohibited', 'unknown', null]
    .map(statusClass), ['allowed', 'allowed', 'sometimes', 'sometimes', 'prohibited', 'unknown', 'unknown']);
  assert.equal(isVerifiedStatus('sometimes'), true);
  assert.equal(isVerifiedStatus('unknown'), false);
  assert.equal(isAllowedStatus('conditional'), true);
  assert.equal(isAllowedStatus('prohibited'), false);
  assert.equal(ZONING_TOPICS.length, 14);
  assert.equal(RUCC_LABELS[9], 'Nonmetro, under 5,000 urban people, not next to a metro');
});
