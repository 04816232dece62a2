import test from 'node:test';
import assert from 'node:assert/strict';
import { CATALOG, byId, tilePriceText } from '../../src/sim/catalog/catalog.js';
import { vendorItem, vendorFlows, vendorShowroom, recordFaults, powerText } from '../../src/sim/models/vendors/rules.js';
import { libraryTiles, BRANDS } from '../../src/sim/panels/library.js';
import { registerBuilder, builderOf, buildParts, BUILDERS } from '../../src/sim/models/builders.js';
import { partsBounds } from '../../src/sim/models/kit.js';
import { vendorBuilder } from '../../src/sim/models/vendors/builders.js';
import { panelFaces, registerPanelFace } from '../../src/sim/sun/panels.js';
import { panelSpot } from '../../src/sim/sun/lot.js';

const SRC = 'https://maker.example/p';
// A sound record of a group, with every figure sourced.
function rec(cat, rank, over = {}) {
  const s = over.s ?? {};
  const src = { dims: SRC, kg: SRC, ...Object.fromEntries(Object.keys(s).filter((k) => typeof s[k] === 'number').map((k) => [k, SRC])) };
  return {
    id: `v-acme-${cat}-${rank}`, cat, rank, brand: 'Acme', model: `M${rank}`, product: `Acme ${cat} ${rank}`, url: SRC, price: 0,
    dims: [0.4, 0.3, 0.5], kg: 10, colors: {}, f: {}, rev: 'why it is listed', verify: false, ...over, s, src: { ...src, ...(over.src ?? {}) },
  };
}

test('vendorItem: a listed price is the whole range and is verified; an estimate asks for a quote; the note gives our list position', () => {
  const listed = rec('power-station', 2, { price: 999, src: { price: 'https://shop.example/p' } });
  const estimated = rec('power-station', 1);
  const records = [estimated, listed, rec('power-station', 3)];
  const estimates = { [estimated.id]: { lo: 1100, hi: 1500, basis: 'inverter only', url: 'https://quote.example/' } };
  const a = vendorItem(listed, { estimates, records });
  assert.deepEqual([a.price, a.priceHigh, a.priceVerified, a.priceCheckedAt], [999, 999, true, '2026-10']);
  assert.deepEqual(a.priceSources, [{ retailer: 'Acme', price: 999, url: 'https://shop.example/p' }]);
  assert.equal(a.note, 'Power stations: 2 of 3 in our list. 40 × 30 × 50 cm, 10 kg.');
  assert.equal(a.position, 'Power stations: 2 of 3');
  assert.equal(tilePriceText(a), '$999 · 2 of 3');

  const b = vendorItem(estimated, { estimates, records, names: { [estimated.id]: 'Acme Big Box' } });
  assert.deepEqual([b.name, b.price, b.priceHigh, b.priceVerified, b.priceCheckedAt], ['Acme Big Box', 1100, 1500, false, undefined]);
  assert.match(b.note, /in our list\. 40 × 30 × 50 cm, 10 kg\. Price is an estimate \(inverter only\); get a quote\.$/);
  assert.equal(b.affiliate_url, 'https://quote.example/');
  assert.equal(b.priceSources[0].retailer, 'estimate');

  // an estimate without a spread keeps priceHigh at the price; a price without a source is not verified
  const flat = vendorItem(estimated, { estimates: { [estimated.id]: { lo: 500, hi: 500, basis: 'b' } }, records });
  assert.deepEqual([flat.price, flat.priceHigh], [500, 500]);
  const unsourced = vendorItem(rec('fridge', 1, { price: 700 }), {});
  assert.deepEqual([unsourced.price, unsourced.priceVerified, unsourced.priceCheckedAt], [700, false, undefined]);
  // no price at all: nothing invented, and the size words when the maker gave no size
  const none = vendorItem(rec('generator', 1, { verify: true, kg: undefined }), {});
  assert.equal(none.price, 0);
  assert.equal(tilePriceText(none), 'no published price');
  assert.equal(none.note, 'Generators: 1 of 1 in our list. 40 × 30 × 50 cm (size not confirmed by the maker). No published price found; get a quote.');
});

test('flows by group: specs, input and output words and flow lines', () => {
  const io = (r) => { const f = vendorFlows(r); return [f.specs, f.inputs, f.outputs, f.io.inputs, f.io.outputs]; };
  const cases = [
    [rec('power-station', 1, { s: { wh: 1024, w: 1800, surge_w: 2700, solar_w: 500 } }),
      [{ wh: 1024 }, ['solar'], ['power'], [{ flow: 'electricity', label: 'Solar or wall charge', note: 'up to 500 W of solar' }],
        [{ flow: 'electricity', perDay: 1024, unit: 'Wh stored', label: '120 V AC', note: '1.8 kW continuous, 2.7 kW surge' }]]],
    [rec('home-battery', 1, { s: { wh: 13500, ac_v: 230 } }),
      [{ wh: 13500 }, ['solar'], ['power'], [{ flow: 'electricity', label: 'Solar or wall charge' }],
        [{ flow: 'electricity', perDay: 13500, unit: 'Wh stored', label: '230 V AC' }]]],
    [rec('solar-panel', 1, { s: { w: 400, efficiency: 21.3 } }),
      [{ watts: 400 }, ['sun'], ['solar'], [{ flow: 'sunlight', perDay: 4, unit: 'peak sun h' }],
        [{ flow: 'electricity', perDay: 1200, unit: 'Wh/day', label: 'Solar power', note: '21.3 % efficient' }]]],
    [rec('inverter', 1, { s: { w: 999, pv_w: 6000 } }),
      [{}, ['solar'], ['power'], [{ flow: 'electricity', label: 'DC from panels and batteries', note: 'up to 6.0 kW of panels' }],
        [{ flow: 'electricity', label: '120/240 V AC', note: '999 W continuous' }]]],
    [rec('generator', 1, { s: { w: 3000, fuel: 'dual fuel (gasoline or LP)' } }),
      [{}, ['propane'], ['power'], [{ flow: 'gas', label: 'Dual fuel' }], [{ flow: 'electricity', label: 'Backup power', note: '3.0 kW running' }]]],
    [rec('generator', 2, { s: { w: 1800 } }),
      [{}, ['fuel'], ['power'], [{ flow: 'fuel', label: 'Gasoline' }], [{ flow: 'electricity', label: 'Backup power', note: '1.8 kW running' }]]],
    [rec('fridge', 1, { s: { draw_w: 45, litres: 46 } }),
      [{ loadWhDay: 356 }, ['power'], ['cold storage'], [{ flow: 'electricity', perDay: 356, unit: 'Wh/day', note: '≈ a third of the day running' }],
        [{ flow: 'food', label: 'Cold storage (46 L)' }]]],
    [rec('fridge', 2), [{ loadWhDay: 350 }, ['power'], ['cold storage'], [{ flow: 'electricity', perDay: 350, unit: 'Wh/day', note: '≈ a third of the day running' }],
      [{ flow: 'food', label: 'Cold storage' }]]],
    [rec('wood-stove', 1, { s: { btu: 28000, sqft: 800 } }),
      [{ btu: 28000, cooking: true }, ['firewood'], ['heat'], [{ flow: 'fuel', perDay: 30, unit: 'lb/day', label: 'Firewood', note: 'heating season' }],
        [{ flow: 'heat', perDay: 28000, unit: 'BTU/h', note: 'heats up to 800 sq ft' }, { flow: 'food', label: 'Stovetop cooking' }]]],
    [rec('compost-toilet', 1, { s: { fan_w: 1.2 } }),
      [{ toilet: true, loadWhDay: 29 }, ['power', 'peat'], ['compost'],
        [{ flow: 'blackwater', perDay: 1, unit: 'lb/day', label: 'Humanure', note: 'per person' }, { flow: 'electricity', perDay: 29, unit: 'Wh/day', label: 'Vent fan' },
          { flow: 'compost', perDay: 0.1, unit: 'lb/day', label: 'Coco coir / peat' }],
        [{ flow: 'compost', perDay: 1, unit: 'lb/day', label: 'Compost feedstock' }]]],
    [rec('compost-toilet', 2), [{ toilet: true }, ['peat'], ['compost'],
      [{ flow: 'blackwater', perDay: 1, unit: 'lb/day', label: 'Humanure', note: 'per person' }, { flow: 'compost', perDay: 0.1, unit: 'lb/day', label: 'Coco coir / peat' }],
      [{ flow: 'compost', perDay: 1, unit: 'lb/day', label: 'Compost feedstock' }]]],
    [rec('water-filter', 1, { f: { wholeHouse: true }, s: { w: 40, gpm: 12 } }),
      [{ loadWhDay: 960 }, ['well', 'power'], ['water'], [{ flow: 'water', label: 'Well water' }, { flow: 'electricity', perDay: 960, unit: 'Wh/day', label: 'UV lamp or valve' }],
        [{ flow: 'water', label: 'Filtered water', note: '12 gal/min' }]]],
    [rec('water-filter', 2, { s: { gph: 1 } }),
      [{ gallons: 2.25 }, ['rain', 'well'], ['drinking water'], [{ flow: 'water', perDay: 3, unit: 'gal/day', label: 'Rain or well water' }],
        [{ flow: 'water', perDay: 3, unit: 'gal/day', label: 'Drinking water', note: 'filters ≈1 gal/h' }]]],
    [rec('water-pump', 1, { product: '4-inch submersible well pump', s: { w: 750, gpm: 10, head_ft: 200 } }),
      [{ waterSource: true }, ['power', 'water'], ['water'],
        [{ flow: 'electricity', perDay: 188, unit: 'Wh/day', note: '≈15 min of pumping a day' }, { flow: 'water', label: 'Groundwater (drilled well)' }],
        [{ flow: 'water', label: 'Well water', note: 'up to 10 gal/min, 200 ft of head' }]]],
    [rec('water-pump', 2, { product: 'RV water pump', f: { solar: true }, s: { gpm: 3 } }),
      [{}, ['sun', 'water'], ['water'], [{ flow: 'sunlight', perDay: 4, unit: 'peak sun h', label: 'Its own solar panels' }, { flow: 'water', label: 'Water from a tank' }],
        [{ flow: 'water', label: 'Pressurised water', note: 'up to 3 gal/min' }]]],
  ];
  for (const [r, want] of cases) assert.deepEqual(io(r), want, r.id);
  assert.deepEqual([powerText(999), powerText(1000), powerText(13500)], ['999 W', '1.0 kW', '13.5 kW']);
});

test('the showroom: rows in the showroom order, items by rank and centred, rows spaced by their deepest item', () => {
  const records = [
    rec('solar-panel', 2, { dims: [1.7, 1.1, 0.04] }), rec('power-station', 2, { dims: [0.6, 0.5, 0.4] }),
    rec('solar-panel', 1, { dims: [1.7, 1.1, 0.04] }), rec('power-station', 1, { dims: [0.4, 0.3, 0.3] }), rec('solar-panel', 3, { dims: [1.7, 1.1, 0.04] }),
  ];
  // power stations step by width + 1 m and are 0.5 + 1.8 m deep; panels step 1.8 m
  assert.deepEqual(vendorShowroom(records), [
    { id: 'v-acme-power-station-1', x: -0.7, z: -1.15, rot: 270 }, { id: 'v-acme-power-station-2', x: 0.7, z: -1.15, rot: 270 },
    { id: 'v-acme-solar-panel-1', x: -1.8, z: 1.15, rot: 270 }, { id: 'v-acme-solar-panel-2', x: 0, z: 1.15, rot: 270 },
    { id: 'v-acme-solar-panel-3', x: 1.8, z: 1.15, rot: 270 },
  ]);
  assert.ok(vendorShowroom(records, 90).every((p) => p.rot === 90));
  // panels wider than the 1.8 m step stand their width and 0.1 m apart rather than overlap
  const wide = vendorShowroom([rec('solar-panel', 1, { dims: [2.4, 1.1, 0.03] }), rec('solar-panel', 2, { dims: [2.4, 1.1, 0.03] })]);
  assert.deepEqual(wide.map((p) => p.x), [-1.25, 1.25]);
  assert.deepEqual(vendorShowroom([]), []);
});

test('Brands: vendor products by group order, then rank, after the other results of a search', () => {
  const items = [rec('water-pump', 1), rec('power-station', 2), rec('inverter', 1), rec('power-station', 1), rec('fridge', 1)]
    .map((r) => vendorItem(r, {}));
  const plain = { id: 'pump-plain', name: 'Acme hand pump', category: 'Water', price: 10, inputs: [], outputs: [] };
  const catalog = [plain, ...items];
  const want = ['v-acme-power-station-1', 'v-acme-power-station-2', 'v-acme-inverter-1', 'v-acme-fridge-1', 'v-acme-water-pump-1'];
  assert.deepEqual(libraryTiles(catalog, BRANDS).items.map((i) => i.id), want);
  assert.deepEqual(libraryTiles(catalog, 'All').items.map((i) => i.id), ['pump-plain']);
  assert.deepEqual(libraryTiles(catalog, 'All', 'acme').items.map((i) => i.id), ['pump-plain', ...want]);
});

test('the real records pass every check, register once and draw at their size with a front plate', async () => {
  const before = new Set(CATALOG.map((i) => i.id));
  const { VENDOR_RECORDS, DISPLAY_NAMES, ESTIMATES, registerVendorModels, brandItems } = await import('../../src/sim/models/vendors/index.js');
  assert.deepEqual(recordFaults(VENDOR_RECORDS, before, { names: DISPLAY_NAMES, estimates: ESTIMATES }), []);
  registerVendorModels();
  registerVendorModels();
  const vendors = CATALOG.filter((i) => i.source === 'vendor');
  assert.equal(vendors.length, VENDOR_RECORDS.length);
  assert.deepEqual(brandItems().map((i) => i.id), libraryTiles(CATALOG, BRANDS).items.map((i) => i.id));
  // groups with no listed product yet are drawn from a record of our own, so every group's builder is checked
  const { GROUPS } = await import('../../src/sim/models/vendors/groups.js');
  const missing = GROUPS.filter((g) => !VENDOR_RECORDS.some((r) => r.cat === g.id))
    .map((g) => rec(g.id, 1, g.id === 'water-filter' ? { dims: [0.3, 0.3, 0.5] } : {})); // a gravity filter is round
  const drawn = [...VENDOR_RECORDS.map((r) => [r, buildParts(r.id)]), ...missing.map((r) => [r, vendorBuilder(r, r.id).build(() => 0.5)])];
  for (const r of VENDOR_RECORDS) {
    assert.equal(byId.get(r.id).builder, r.id);
    assert.equal(builderOf(r.id), r.id);
  }
  for (const [r, parts] of drawn) {
    const { min, max } = partsBounds(parts);
    // a panel lies tilted 30° with its width along z, so its depth down the slope spans d·cos 30° of x
    const [x, z] = r.cat === 'solar-panel' ? [r.dims[1] * Math.cos(Math.PI / 6), r.dims[0]] : [r.dims[0], r.dims[1]];
    assert.ok(max[0] - min[0] >= x * 0.95 && max[2] - min[2] >= z * 0.95, `${r.id} is drawn smaller than its size`);
    assert.ok(max[1] >= r.dims[2] * 0.95, `${r.id} is drawn lower than its height`);
    assert.ok(parts.some((p) => p.name === 'plate' && partsBounds([p]).min[2] > 0), `${r.id} has a front plate`);
  }
});

test('validator: each kind of fault in a record is named', () => {
  const good = rec('fridge', 1);
  const cases = [
    [[good, { ...rec('fridge', 2), id: good.id }], /id used twice/],
    [[{ ...good, id: 'cabin' }], /id is not "v-"/],
    [[good], /already in the catalogue/, new Set([good.id])],
    [[{ ...good, url: 'http://maker.example/p' }], /maker page is not an https address/],
    [[{ ...good, src: { ...good.src, kg: 'http://shop.example/' } }], /source of kg is not an https address/],
    [[{ ...good, s: { litres: 46 } }], /litres has no source/],
    [[{ ...good, price: 650 }], /price has no source/],
    [[{ ...good, src: {} }], /brand has no source/],
    [[{ ...good, cat: 'boats' }], /unknown group boats/],
    [[good, { ...rec('fridge', 2), rank: 1 }], /rank 1 already taken/],
    [[{ ...good, dims: [0.4, 0.3] }], /dims must be three sizes/],
  ];
  assert.deepEqual(recordFaults([good, rec('fridge', 2)]), []);
  for (const [records, fault, ids] of cases) assert.match(recordFaults(records, ids).join('\n'), fault);
  const tables = (estimates, names = {}) => recordFaults([good], new Set(), { estimates, names }).join('\n');
  assert.match(tables({ [good.id]: { lo: 900, hi: 500, basis: 'b' } }), /estimate needs lo ≤ hi/);
  assert.match(tables({ [good.id]: { lo: 500, hi: 900, basis: '' } }), /estimate has no basis/);
  assert.match(tables({ [good.id]: { lo: 500, hi: 900, basis: 'b', url: 'http://x.example/' } }), /estimate address is not https/);
  assert.match(tables({ 'v-ghost': { lo: 1, hi: 2, basis: 'b' } }), /v-ghost: estimate without a record/);
  assert.match(tables({}, { 'v-ghost': 'Ghost' }), /display name without a record/);
});

test('a panel product lies on a roof at 30° with its own width and depth; known builders and faces stay', async () => {
  const { panelFaceOf } = await import('../../src/sim/models/vendors/index.js');
  const r = rec('solar-panel', 9, { dims: [1.72, 1.13, 0.035], s: { w: 400 } });
  assert.equal(panelSpot({ rot: 0 }, r.id).az, 180, 'no face before registration');
  assert.ok(registerPanelFace(r.id, panelFaceOf(r)));
  assert.deepEqual(panelFaces[r.id], { tilt: 30, face: '+x', roof: { w: 1.72, d: 1.13 } });
  assert.deepEqual(panelSpot({ rot: 0 }, r.id), { tilt: 30, az: 270 });
  assert.deepEqual(panelSpot({ rot: 0, mount: { on: 'h', y: 3, tilt: 22 } }, r.id).tilt, 22);
  // the drawn module faces +x as its face says: its low edge is toward +x and the cells lie on top of the frame
  const parts = vendorBuilder(r, 'panel').build(() => 0.5);
  const [frame, cells] = ['frame', 'cells'].map((n) => parts.find((p) => p.name === n));
  const pos = frame.geometry.attributes.position;
  let low = 0;
  for (let i = 1; i < pos.count; i++) if (pos.getY(i) < pos.getY(low)) low = i;
  assert.ok(pos.getX(low) > 0, 'the low edge is toward +x');
  // the cell layer's centre sits on the frame's top face: half the frame's thickness along the face's normal
  const centre = (g) => { const b = partsBounds([{ geometry: g }]); return [0, 1].map((i) => (b.min[i] + b.max[i]) / 2); };
  const [[fx, fy], [cx, cy]] = [centre(frame.geometry), centre(cells.geometry)];
  const up = (cx - fx) * Math.sin(Math.PI / 6) + (cy - fy) * Math.cos(Math.PI / 6);
  assert.ok(up >= r.dims[2] / 2, 'the cells are not buried in the frame');
  assert.equal(registerPanelFace('solar400', { tilt: 30, face: '+x' }), false);
  assert.equal(panelFaces.solar400.tilt, 36);
  assert.equal(registerBuilder('cabin', { label: 'x', build: () => [] }), false);
  assert.equal(BUILDERS.cabin.label, 'Shed cabin');
  assert.equal(registerBuilder('v-acme-test', { label: 'x' }), false);
});

test('review lots: the smallest lot that holds the showroom, and the product a review address names', async () => {
  const { lotFor, showroomDesign, vendorByText } = await import('../../src/sim/models/vendors/lots.js');
  assert.deepEqual([lotFor(10), lotFor(14), lotFor(20), lotFor(60), lotFor(500)], [0.25, 1, 1, 5, 10]);
  const design = showroomDesign(3);
  assert.deepEqual([design.v, design.people, design.acres], [1, 3, 0.25]);
  assert.ok(design.items.every((p) => byId.has(p.id) && p.rot === 270 && typeof p.uid === 'string'));
  const items = [{ id: 'v-a-one', name: 'Acme Big Box' }, { id: 'v-b-two', name: 'Bolt Box Mini' }];
  assert.equal(vendorByText('v-b-two', items).id, 'v-b-two');
  assert.equal(vendorByText('  box ', items).id, 'v-a-one');
  assert.equal(vendorByText('MINI', items).id, 'v-b-two');
  assert.equal(vendorByText('kettle', items), null);
  assert.equal(vendorByText('', items), null);
});
