import test from 'node:test';
import assert from 'node:assert/strict';
import {
  buildType, defaultConfig, measuresOf, activeSlots, eligibleOptions, fitsExactly, chosenOption, slotLines, billOfMaterials,
  buildHours, presetPicks, matchingPreset, configId, sizeText, configName, buildSpecs, customBuild, normalConfig, energyWh, BUILD_TYPES,
} from '../../src/sim/catalog/build/rules.js';
import { validateBuildTable, FULL_TABLE } from '../../src/sim/catalog/build/validate.js';
import { customBuildCost } from '../../src/sim/catalog/customs.js';

const tiny = buildType('tinyhome');
const cfg = (over = {}) => ({ ...defaultConfig(tiny), ...over });
const ids = (opts) => opts.map((o) => o.id);
const slot = (type, id) => type.slots.find((s) => s.id === id);

// A kit type whose only options fit 16–24 and 12–15 ft, for the closest-size rules.
const kitType = {
  id: 'kitfix', name: 'Kit shelter', category: 'Shelter', builder: 'shed', size: { shape: 'box', l: [8, 24, 12, 2], w: [8, 14, 10, 1], h: [7, 9, 8, 0.5] },
  toggles: [{ id: 'kit', label: 'Kit', def: true }], hours: { measure: 'floor', base: 20, per: 21 }, rate: 40, outputs: [], always: [],
  slots: [
    { id: 'kit', label: 'Kit', measure: 'one', when: 'kit', options: [
      { id: 'small', label: 'Small kit', tier: 1, fits: [12, 15], parts: [{ name: 'Kit S', each: 100, unit: 'kit', covers: 1, ship: 'freight' }] },
      { id: 'big', label: 'Big kit', tier: 2, fits: [16, 24], parts: [{ name: 'Kit B', each: 300, unit: 'kit', covers: 1, ship: 'freight' }] },
      { id: 'big2', label: 'Big kit 2', tier: 3, fits: [16, 24], parts: [{ name: 'Kit B2', each: 500, unit: 'kit', covers: 1, ship: 'freight' }] },
    ] },
    { id: 'floor', label: 'Floor', measure: 'floor', optional: true, options: [
      { id: 'gravel', label: 'Gravel', tier: 1, natural: true, parts: [{ name: 'Gravel', each: 40, unit: 'yd³', covers: 50, ship: 'local' }] },
      { id: 'mats', label: 'Mats', tier: 2, hours: 5, parts: [{ name: 'Mat', each: 60, unit: 'mat', covers: 16, ship: 'parcel' }] },
    ] },
  ],
};

test('trailers by deck length, the wheels toggle, and part quantities', () => {
  for (const l of [20, 18]) assert.deepEqual(ids(eligibleOptions(tiny, slot(tiny, 'trailer'), { l, w: 8.5, h: 9 })), ['lonestar20', 'arc20'], `l ${l}`);
  const off = cfg({ on: { wheels: false } });
  assert.deepEqual(activeSlots(tiny, off).map((s) => s.id).slice(0, 2), ['foundation', 'framing']);
  assert.equal(activeSlots(tiny, cfg()).map((s) => s.id)[0], 'trailer');
  const lines = slotLines(tiny, slot(tiny, 'trailer'), slot(tiny, 'trailer').options.find((o) => o.id === 'lonestar20'), { l: 20, w: 8.5, h: 9 });
  assert.deepEqual(lines.map((l) => [l.unit, l.qty]), [['trailer', 1], ['board', 20], ['sheet', 6]]);
  assert.deepEqual(lines.map((l) => l.each), [7499, 12.28, 22.53], 'the 20 ft trailer within the table\'s span; boards and sheets at the table\'s prices');
});

test('closest sizes when nothing fits exactly', () => {
  const at = (l) => ({ l, w: 10, h: 8 });
  const k = kitType.slots[0];
  assert.deepEqual([ids(eligibleOptions(kitType, k, at(12))), fitsExactly(kitType, k, at(12))], [['small'], true]);
  assert.deepEqual([ids(eligibleOptions(kitType, k, at(8))), fitsExactly(kitType, k, at(8))], [['small'], false]);
  const past = { ...kitType, slots: [{ ...k, options: k.options.slice(1) }] };
  assert.deepEqual(ids(eligibleOptions(past, past.slots[0], at(12))), ['big', 'big2'], 'ties kept in table order');
});

test('chosen options: none stays none, null on a mandatory slot, a pick that stops fitting keeps its tier', () => {
  const k = kitType.slots[0], f = kitType.slots[1];
  const c = { b: 'kitfix', dims: { l: 20, w: 10, h: 8 }, on: { kit: true }, pick: { floor: null, kit: null } };
  assert.equal(chosenOption(kitType, f, c), null);
  assert.equal(chosenOption(kitType, k, c).id, 'big');
  assert.equal(chosenOption(kitType, f, { ...c, pick: {} }), null, 'an optional slot never set is empty');
  const t = cfg({ pick: { trailer: 'arc20' }, dims: { l: 24, w: 8.5, h: 9 } });
  assert.equal(chosenOption(tiny, slot(tiny, 'trailer'), t).id, 'pjf824');
  assert.equal(chosenOption(tiny, slot(tiny, 'trailer'), { ...t, pick: { trailer: 'lonestar20' } }).id, 'lonestar24');
  assert.equal(chosenOption(tiny, slot(tiny, 'trailer'), { ...t, pick: { trailer: 'nope' } }).id, 'lonestar24');
});

test('presets and the matching one', () => {
  const base = { b: 'kitfix', dims: { l: 20, w: 10, h: 8 }, on: { kit: true }, pick: {} };
  const cheap = { ...base, pick: presetPicks(kitType, base, 'cheap') };
  assert.deepEqual(cheap.pick, { kit: 'big', floor: null });
  assert.equal(matchingPreset(kitType, cheap), 'cheap');
  assert.deepEqual(presetPicks(kitType, base, 'premium'), { kit: 'big2', floor: 'mats' });
  assert.deepEqual(presetPicks(kitType, base, 'natural'), { kit: 'big', floor: 'gravel' });
  assert.equal(matchingPreset(kitType, { ...base, pick: { kit: 'big2', floor: 'gravel' } }), null);
});

test('measures, hours and the bill of materials', () => {
  const m = measuresOf(tiny, { l: 20, w: 8.5, h: 9 });
  assert.deepEqual([m.floor, m.wall, m.perim, m.openings, m.one], [170, 513, 57, 6, 1]);
  assert.ok(Math.abs(m.roof - 22 * 10.5 * 1.15) < 1e-9);
  assert.deepEqual(measuresOf(buildType('rainwater'), { gal: 1100, run: 40 }).perim, 40);
  assert.equal(measuresOf(buildType('firepit'), { l: 12, w: 12 }).roof, 0);
  const c = { b: 'kitfix', dims: { l: 0, w: 0, h: 0 }, on: { kit: false }, pick: { floor: 'mats' } };
  assert.equal(buildHours(kitType, c), 20, 'a zero measure keeps the base hours');
  assert.equal(buildHours({ ...kitType, hours: { measure: 'floor', base: 0, per: 0 } }, c), 1);
  const full = { b: 'kitfix', dims: { l: 20, w: 10, h: 8 }, on: { kit: true }, pick: { kit: 'big', floor: 'mats' } };
  assert.equal(buildHours(kitType, full), Math.round(20 + 21 * 2 + 5 * 2));
  assert.deepEqual(billOfMaterials(kitType, full).map((l) => [l.name, l.qty, l.cost]), [['Kit B', 1, 300], ['Mat', 13, 780]]);
  const sup = billOfMaterials(tiny, cfg()).filter((l) => l.slot === 'always');
  assert.deepEqual(sup.map((l) => l.qty), [15, 9, 1, 30, 4, 6]);
});

test('configuration ids are stable and follow every change', () => {
  const fixed = { b: 'tinyhome', dims: { l: 20, w: 8.5, h: 9 }, on: { wheels: true }, pick: {} };
  assert.equal(configId(fixed), 'cfg:tinyhome:3jk84n');
  const d = cfg();
  const reordered = { ...d, pick: Object.fromEntries(Object.entries(d.pick).reverse()) };
  assert.equal(configId(reordered), configId(d));
  for (const changed of [{ dims: { ...d.dims, l: 22 } }, { on: { wheels: false } }, { pick: { ...d.pick, trailer: 'lonestar20' } }]) {
    assert.notEqual(configId({ ...d, ...changed }), configId(d));
  }
});

test('size text and names', () => {
  const cases = [
    ['tinyhome', { l: 20, w: 8.5 }, '20 × 8.5 ft'], ['yurt', { d: 16 }, '16 ft round'], ['rainwater', { gal: 1100 }, '1,100 gal'],
    ['composttoilet', { n: 1 }, '1 person'], ['composttoilet', { n: 3 }, '3 people'], ['coop', { n: 1 }, '1 hen'], ['well', { n: 25 }, '25 ft deep'],
  ];
  for (const [id, dims, text] of cases) assert.equal(sizeText(buildType(id), dims), text, id);
  assert.equal(configName(tiny, cfg()), 'Tiny home, 20 × 8.5 ft · on wheels');
});

test('opened configurations are normalised', () => {
  const c = normalConfig(tiny, { dims: { l: 99, w: 'x', h: NaN }, on: { wheels: 'yes' }, pick: { trailer: 'bogus', insulation: null } });
  assert.deepEqual(c.dims, { l: 32, w: 8.5, h: 9 });
  assert.equal(c.on.wheels, true);
  assert.equal(c.pick.insulation, null);
  assert.equal(c.pick.trailer, presetPicks(tiny, c, 'balanced').trailer);
});

test('specs and the custom build record', () => {
  const s = buildSpecs(tiny, cfg());
  assert.deepEqual([s.floorFt2, s.sleeps, s.roofM2, s.loadWhDay], [170, 2, 15.8, 1500]);
  assert.equal(buildSpecs(tiny, cfg({ pick: { ...cfg().pick, wiring: null } })).loadWhDay, undefined, 'no wiring chosen: no load');
  assert.equal(buildSpecs(buildType('composttoilet'), { b: 'composttoilet', dims: { n: 3 }, on: {}, pick: {} }).serves, 3);
  assert.equal(buildSpecs(buildType('coop'), { b: 'coop', dims: { n: 6 }, on: {}, pick: {} }).kcalDay, 300);
  assert.equal(buildSpecs(buildType('rmh'), { b: 'rmh', dims: { l: 10, w: 2.5, h: 1.5 }, on: {}, pick: {} }).btu, 15000);
  for (const [text, wh] of [['LiFePO4 5.12 kWh', 5120], ['1,280 Wh pack', 1280], ['100Ah 12V battery', 1200], ['200 Ah 51.2 V', 10240], ['panel 400W', 0]]) {
    assert.equal(energyWh(text), wh, text);
  }
  const rec = customBuild(kitType, { b: 'kitfix', dims: { l: 20, w: 10, h: 8 }, on: { kit: true }, pick: { kit: 'big', floor: 'mats' } });
  const cost = customBuildCost(rec, null);
  assert.deepEqual([cost.diy, cost.direct], [1080, 1080 + rec.hours * 40]);
});

test('the table as it stands: no faults, the full size known, what is missing listed', () => {
  const r = validateBuildTable();
  assert.deepEqual(r.errors, []);
  assert.equal(r.counts.types, FULL_TABLE.types);
  assert.equal(r.counts.slots, FULL_TABLE.slots);
  assert.equal(BUILD_TYPES.reduce((s, t) => s + t.slots.reduce((a, x) => a + x.expect, 0), 0), FULL_TABLE.options);
  assert.equal(BUILD_TYPES.reduce((s, t) => s + t.expectSupplies, 0), FULL_TABLE.supplies);
  assert.deepEqual(r.missing, []);
  assert.equal(r.complete, true);
  assert.deepEqual([r.counts.options, r.counts.supplies, r.counts.unpriced], [FULL_TABLE.options, FULL_TABLE.supplies, 0]);
  const short = validateBuildTable(BUILD_TYPES.map((t) => (t.id === 'yurt' ? { ...t, always: [], slots: t.slots.map((x) => (x.id === 'crown' ? { ...x, options: x.options.slice(1) } : x)) } : t)));
  assert.deepEqual([short.complete, short.missing], [false, ['yurt.crown: 2 of 3 options', 'yurt: 0 of 2 fixed supplies']]);
  assert.ok(short.differs.includes(`supplies: ${FULL_TABLE.supplies - 2} of ${FULL_TABLE.supplies}`));
  const withNotes = (s) => ({ ...s, options: s.options.map((o) => ({ ...o, note: 'n' })) });
  const k = withNotes(kitType.slots[0]);
  const off = (over, partOver = {}) => ({ ...k, options: [{ ...k.options[0], ...over, parts: [{ ...k.options[0].parts[0], store: 'S', ...partOver }] }] });
  const bad = validateBuildTable([kitType, { ...kitType, builder: 'nothing', slots: [
    { ...k, when: 'gone' }, { ...off({}, { url: 'javascript:alert(1)' }), id: 'a' }, { ...off({ hours: -2 }), id: 'b' },
    { ...off({}, { unit: '' }), id: 'c' }, { ...k, id: 'd', expect: 1 }, { ...off({}, { each: 101 }), id: 'e' },
  ] }], ['tinyhome.nothing']);
  for (const fault of ['duplicate type', 'unknown builder', 'unknown toggle', 'bad address', 'bad hours', 'no unit', 'more than 1', 'tinyhome.nothing: names no slot', 'Kit S costs 101, but 100']) {
    assert.ok(bad.errors.some((e) => e.includes(fault)), fault);
  }
  assert.ok(!validateBuildTable([{ ...kitType, slots: kitType.slots.map(withNotes).map((s) => ({ ...s, options: s.options.map((o) => ({ ...o, parts: o.parts.map((p) => ({ ...p, store: 'S' })) })) })) }]).errors.length, 'a sound table has no faults');
});

test('card money and the from price in each mode', async () => {
  const { cardMoney, dimLabel, buildGroups } = await import('../../src/sim/panels/build.js');
  assert.deepEqual([17055, 2200, 2249, 999.6, 999.4, 10000].map(cardMoney), ['$17k', '$2.2k', '$2.2k', '$1k', '$999', '$10k']);
  assert.deepEqual(['composttoilet', 'well', 'coop'].map((id) => dimLabel(buildType(id), 'n')), ['People', 'Depth', 'Hens']);
  assert.equal(buildGroups('zzz').groups.length, 0);
  assert.deepEqual(buildGroups('yurt').groups.map((g) => g.types.map((t) => t.id)), [['yurt']]);
});

test('from prices only for a whole bill; direct above diy; the bill tells when it is short', async () => {
  const { fromPrice } = await import('../../src/sim/catalog/build/register.js');
  const { pricedInFull } = await import('../../src/sim/catalog/build/rules.js');
  const empty = { ...kitType, slots: [{ ...kitType.slots[0], options: [] }, kitType.slots[1]] };
  assert.equal(fromPrice(empty, null, 'diy'), null, 'a slot with no options yet: no from price');
  assert.equal(pricedInFull(empty, defaultConfig(empty)), false);
  const bed = buildType('raisedbed');
  const cheap = { ...defaultConfig(bed), pick: presetPicks(bed, defaultConfig(bed), 'cheap') };
  assert.equal(pricedInFull(bed, cheap), true);
  const diy = fromPrice(bed, null, 'diy');
  assert.equal(diy, customBuildCost(customBuild(bed, cheap), null).diy);
  assert.ok(fromPrice(bed, null, 'direct') > diy);
  const unpriced = { ...kitType, slots: [{ ...kitType.slots[0], options: [{ ...kitType.slots[0].options[1], parts: [{ name: 'Kit', each: null, unit: 'kit', covers: 1, ship: 'freight' }] }] }] };
  assert.equal(pricedInFull(unpriced, { b: 'kitfix', dims: { l: 20, w: 10, h: 8 }, on: { kit: true }, pick: {} }), false);
  assert.equal(pricedInFull(unpriced, { b: 'kitfix', dims: { l: 20, w: 10, h: 8 }, on: { kit: false }, pick: {} }), true, 'an inactive slot does not count');
});

test('configurations register as catalogue items; bad records are dropped', async () => {
  const { registerConfigs, configItem } = await import('../../src/sim/catalog/build/register.js');
  const { byId } = await import('../../src/sim/catalog/catalog.js');
  const config = cfg();
  const id = configId(config);
  const item = configItem(config, null);
  const priced = billOfMaterials(tiny, config).reduce((s, l) => s + l.cost, 0);
  assert.ok(priced > 7499 + 20 * 12.28 + 6 * 22.53);
  assert.deepEqual([item.id, item.vendor, item.name, item.price], [id, 'Custom build (Build tab)', 'Tiny home, 20 × 8.5 ft · on wheels', Math.round(priced)]);
  assert.equal(item.priceHigh, Math.round(priced) + buildHours(tiny, config) * tiny.rate);
  const warn = console.warn;
  const warned = [];
  console.warn = (...a) => warned.push(a.join(' '));
  try {
    const ids = registerConfigs({ [id]: config, 'cfg:nope:1': { b: 'nope', dims: {}, on: {}, pick: {} }, 'other': config }, null);
    assert.deepEqual(ids, [id]);
  } finally { console.warn = warn; }
  assert.equal(warned.length, 1);
  assert.equal(byId.get(id).name, item.name);
});

test('a configuration scales its model by its size against the reference size', async () => {
  const { configScale, onModelAxes } = await import('../../src/sim/catalog/build/scale.js');
  const cases = [
    ['tinyhome', { l: 20, w: 8.5, h: 9 }, [0.83, 1, 1]],
    ['tinyhome', { l: 32, w: 7, h: 9 }, [1.33, 0.82, 1]],
    ['cabin', { l: 24, w: 16, h: 8 }, [1.71, 1.33, 1]],
    // sides given the other way round still stretch the longer axis by the longer side
    ['cabin', { l: 12, w: 16, h: 8 }, [1.14, 1, 1]],
    ['greenhouse', { l: 8, w: 8, h: 7 }, [0.5, 0.64, 1]],
    ['raisedbed', { l: 16, w: 4, h: 1 }, [2, 1, 1]],
    ['yurt', { d: 30, h: 6.5 }, [1.5, 1.5, 1]],
    ['dome', { d: 16, h: 13 }, [0.8, 0.8, 1]],
    ['rainwater', { gal: 5000 }, [1.66, 1.66, 1.66]],
    ['vanbuild', { l: 14, w: 6, h: 6.5 }, [1, 1, 1]],
    ['coop', { n: 30 }, [1, 1, 1]],
  ];
  for (const [id, dims, want] of cases) {
    const s = configScale(buildType(id), dims);
    assert.deepEqual([s.long, s.short, s.y], want, id);
  }
  assert.deepEqual(onModelAxes({ long: 2, short: 0.5, y: 1 }, [1, 3]), { x: 0.5, y: 1, z: 2 });
  assert.deepEqual(onModelAxes({ long: 2, short: 0.5, y: 1 }, [3, 1]), { x: 2, y: 1, z: 0.5 });

  const { configItem } = await import('../../src/sim/catalog/build/register.js');
  assert.deepEqual(configItem({ ...cfg(), dims: { l: 32, w: 7, h: 9 } }, null).sizeScale, { long: 1.33, short: 0.82, y: 1 });
  assert.equal(configItem(defaultConfig(buildType('vanbuild')), null).sizeScale, undefined);
});

test('filled types: every preset at the smallest, default and largest size is a whole, sane bill', () => {
  const full = BUILD_TYPES.filter((t) => t.slots.every((s) => s.options.length === s.expect) && (t.always ?? []).length === t.expectSupplies);
  assert.equal(full.length, BUILD_TYPES.length, 'every type is filled');
  for (const t of full) {
    const dimsAt = (i) => Object.fromEntries(Object.keys(defaultConfig(t).dims).map((k) => [k, t.size[k] ? t.size[k][i] : defaultConfig(t).dims[k]]));
    for (const [i, toggles] of [[0, false], [2, false], [1, true]]) {
      const on = Object.fromEntries(t.toggles.map((x) => [x.id, toggles]));
      for (const preset of ['cheap', 'balanced', 'premium', 'natural']) {
        const base = { b: t.id, dims: dimsAt(i), on, pick: {} };
        const c = { ...base, pick: presetPicks(t, base, preset) };
        const where = `${t.id} ${preset} at ${JSON.stringify(c.dims)} ${JSON.stringify(on)}`;
        const lines = billOfMaterials(t, c);
        assert.ok(lines.length > 0, where);
        for (const l of lines) assert.ok(l.qty >= 1 && Number.isFinite(l.cost) && l.cost >= 0, `${where}: ${l.name}`);
        for (const slot of activeSlots(t, c)) if (!slot.optional) assert.ok(chosenOption(t, slot, c), `${where}: ${slot.id} is empty`);
        const cost = customBuildCost(customBuild(t, c), null);
        assert.ok(cost.diy > 0 && cost.direct > cost.diy, where);
      }
    }
  }
});

test('quantities follow the product sizes', () => {
  const qty = (id, dims, slotId, optionId) => {
    const t = buildType(id);
    const s = slot(t, slotId);
    return slotLines(t, s, s.options.find((o) => o.id === optionId), { ...defaultConfig(t).dims, ...dims }).map((l) => l.qty);
  };
  const cases = [
    // 8 x 4 ft bed, 1 ft high: 24 ft² of side at 2.75 ft² a picket
    ['raisedbed', { l: 8, w: 4, h: 1 }, 'sides', 'pickets', [9]],
    // 1.19 yd³ of fill in 1.5 ft³ bags
    ['raisedbed', { l: 8, w: 4, h: 1 }, 'fill', 'bagged', [22]],
    ['rainwater', { gal: 1100 }, 'storage', 'ibc', [4]],
    ['rainwater', { gal: 5000 }, 'storage', 'poly', [5000]],
    // 40 ft of gutter: four 10 ft lengths, a hanger every 2 ft
    ['rainwater', {}, 'gutters', 'aluminium', [4, 20]],
    // three bins: 2n + 1 = 7 pallets, rounded up from 2.5 a bin
    ['compostbins', { n: 3 }, 'walls', 'pallets', [8, 1]],
    // 12 x 12 ft deck: 144 ft² at 5.6 ft² a board
    ['deck', { l: 12, w: 12 }, 'decking', 'cedar', [26]],
    // two filter elements, one upper and one lower bucket
    ['waterfilter', { n: 2 }, 'containers', 'buckets', [2]],
    ['coop', { n: 6 }, 'framing', 'pt', [16, 1]],
  ];
  for (const [id, dims, s, o, want] of cases) assert.deepEqual(qty(id, dims, s, o), want, `${id}.${s}.${o}`);
  const kit = (l) => ids(eligibleOptions(buildType('pergola'), slot(buildType('pergola'), 'kit'), { l, w: 10, h: 8 }));
  assert.deepEqual([kit(8), kit(12), kit(18)], [['steel10'], ['steel12', 'louvred'], ['steel20']]);
});

test('Build tab pictures: a picture that never came is asked for again when the list shows; those shown are not', async () => {
  const { buildHost } = await import('../../src/sim/panels/build.js');
  globalThis.CSS ??= { escape: (s) => s };
  const asks = [];
  const host = buildHost({}, { renderThumbnails: (builders, size, done) => { asks.push({ builders, done }); return () => {}; } });
  const panel = { el: { querySelectorAll: () => [] } };
  host.loadThumbs(panel, ['cabin', 'hobbit', 'cabin', 'runInShed']);
  assert.deepEqual(asks[0].builders, ['cabin', 'hobbit', 'runInShed']);
  asks[0].done('cabin', 'data:cabin');
  asks[0].done('runInShed', 'data:runin');
  assert.equal(host.thumb('cabin'), 'data:cabin');
  assert.equal(host.thumb('hobbit'), null);
  host.loadThumbs(panel, ['cabin', 'hobbit', 'runInShed']);
  assert.deepEqual(asks[1].builders, ['hobbit']);
  assert.equal(asks[1].done, asks[0].done, 'one asker: a picture still queued is not drawn twice');
  asks[1].done('hobbit', 'data:hobbit');
  host.loadThumbs(panel, ['cabin', 'hobbit', 'runInShed']);
  assert.equal(asks.length, 2);
});
