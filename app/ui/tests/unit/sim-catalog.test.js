import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  CATALOG, byId, CATEGORIES, PRESETS, FLOWS, FLOW_IDS, flowLabel, flowQty, flowIcon, ioOf, parseFlowWords,
  fromPackSystem, PACK_SYSTEMS, registerItem, inLibrary, setCustomShown, customShown, productUrl, gearUrl,
  withAffiliate, referralAddress, AFFILIATE_DISCLOSURE, GEAR_BASE_URL, deliveryContext, deliveredCost, deliveredTotal,
  STATE_SALES_TAX, LOCAL_SALES_TAX, SOLAR_EXEMPTION, TAX_SOURCE, FREIGHT_SOURCE, SHIP_CLASS_TEXT, CUSTOM_BUILDS,
  customBuildCost, customItem, customItems, RETIRED_TO_CUSTOM, CUSTOM_FLOWS_FROM, PRICE_PAIRS, enclosedToilets,
  tilePriceText,
} from '../../src/sim/catalog/catalog.js';
import { FLOWS_TABLE } from '../../src/sim/catalog/items.js';

const MAIN = {
  Shelter: 'wombat coolcamp rouser cabin tinyhouse tinyshell yurt belltent vtcottage modular hobbit shed walltent rvtrailer deck bathhouse',
  Power: 'river3plus delta3classic delta3plus renogy100flex ecoflow220 panel200 array wind400 solar400 powerwall microhydro',
  Water: 'waterkit aquatainer ibc barrel wellpump camplux camplux-pump shower cistern firstflush gravityfilter campsink solarwaterheater hottub pond',
  Food: 'marketrow bed greenhouse coop fridge chestfreezer fruitguild jlf bsf pigs goats',
  Waste: 'luggableloo trelino natureshead outhouse greywater homebiogas biotoilet canvasouthouse compostbays biochar',
  'Heat & Cooking': 'gosungo gosunsport gosunfusion gasone littlebuddy woodstove tinystove rmh windowac firewood firepit propane500 propane20 campkitchen',
  Vehicles: 'car van ebike',
  Landscape: 'pine pinetall rocks fence chair table crate kid man woman',
};

const pick = (o, keys) => Object.fromEntries(keys.filter((k) => k in o).map((k) => [k, o[k]]));

test('the built-in list: the main items by category, then the digester and the gear', () => {
  assert.deepEqual(CATEGORIES, Object.keys(MAIN));
  const main = Object.entries(MAIN).flatMap(([cat, ids]) => ids.split(' ').map((id) => [id, cat]));
  assert.equal(main.length, 90);
  assert.deepEqual(CATALOG.slice(0, 90).map((i) => [i.id, i.category]), main);
  assert.equal(CATALOG[90].id, 'puxin');
  assert.equal(CATALOG[90].category, 'Waste');
  const gear = CATALOG.slice(91);
  assert.equal(gear.length, 95);
  assert.ok(gear.every((g) => g.id.startsWith('gear:') && g.source === 'homestead' && g.builder === g.id.slice(5)));
  assert.equal(new Set(CATALOG.map((i) => i.id)).size, CATALOG.length);
  for (const item of CATALOG) {
    assert.equal(byId.get(item.id), item);
    assert.ok(item.name && CATEGORIES.includes(item.category) && item.builder, item.id);
    assert.ok(Number.isFinite(item.price) && item.priceHigh >= item.price, item.id);
  }
  assert.equal(Object.keys(FLOWS_TABLE).length, 58);
  for (const id of Object.keys(FLOWS_TABLE)) assert.deepEqual(byId.get(id).io, FLOWS_TABLE[id], id);
});

test('the telling rows, corrections and retirements', () => {
  const rows = ['price', 'priceHigh', 'builder', 'specs', 'inputs', 'outputs', 'source', 'name', 'owned'];
  const expect = {
    wombat: { price: 1990, priceHigh: 1990, builder: 'wombat', specs: { loadWhDay: 100, floorFt2: 32, sleeps: 2 }, inputs: ['power'], outputs: ['shelter'], source: 'zdop', name: 'DIY Wombat teardrop' },
    cabin: { price: 7000, priceHigh: 10500, builder: 'cabin', specs: { loadWhDay: 900, roofM2: 19, floorFt2: 168, sleeps: 2 }, inputs: ['wood', 'water'], outputs: ['shelter', 'catchment'] },
    array: { price: 2300, priceHigh: 2680, builder: 'array', specs: { watts: 1600 }, inputs: ['sun'], outputs: ['solar'], source: 'homestead', name: 'Ground-mount array 1.6 kW' },
    delta3plus: { price: 649, priceHigh: 719, builder: 'batteryBig', specs: { wh: 1024 }, inputs: ['solar'], outputs: ['power'], source: 'zdop' },
    ibc: { price: 66, priceHigh: 331, builder: 'ibc', specs: { gallons: 275 }, inputs: ['rain'], outputs: ['water'], name: 'IBC rain tote 275 gal' },
    wellpump: { price: 1540, priceHigh: 1900, specs: { waterSource: true }, inputs: ['well'], outputs: ['water'], name: 'Hand well pump' },
    natureshead: { price: 965, builder: 'naturesHead', specs: { toilet: true, loadWhDay: 25 }, inputs: ['power', 'peat'], outputs: ['compost'] },
    woodstove: { price: 870, priceHigh: 1140, specs: { btu: 40000, cooking: true }, inputs: ['firewood'], outputs: ['heat', 'meals'] },
    bed: { price: 87, priceHigh: 153, specs: { food: true }, inputs: ['water', 'compost'], outputs: ['vegetables'], name: 'Raised bed 4×8' },
    marketrow: { price: 0, specs: { food: true }, name: 'Market row, 100 ft' },
    car: { price: 0, builder: 'car', owned: true, name: 'Your crossover (tow car)' },
    crate: { price: 0, owned: true, name: 'Supply crate' },
  };
  for (const [id, want] of Object.entries(expect)) assert.deepEqual(pick(byId.get(id), rows.filter((k) => k in want)), want, id);
  for (const id of ['tinyhouse', 'van']) assert.equal(byId.get(id).specs.watts, undefined, id);
  for (const [id, name] of [['kid', 'Person (kid)'], ['man', 'Person (him)'], ['woman', 'Person (her)']]) {
    assert.deepEqual(pick(byId.get(id), ['name', 'price', 'owned', 'category']), { name, price: 0, owned: true, category: 'Landscape' });
  }
  const cabinIo = byId.get('cabin').io;
  assert.deepEqual(cabinIo.inputs, [
    { flow: 'sunlight' }, { flow: 'fuel', perDay: 30, unit: 'lb/day', label: 'Firewood', note: 'heating season' }, { flow: 'water', perDay: 10 },
  ]);
  assert.deepEqual(cabinIo.outputs, [
    { flow: 'shelter', perDay: 2, label: 'Sleeps' },
    { flow: 'electricity', perDay: 1800, unit: 'Wh/day', label: 'Solar power' },
    { flow: 'water', perDay: 11, unit: 'gal/day', label: 'Rain catchment', note: 'at 40 in/yr rain' },
    { flow: 'heat', perDay: 25000, unit: 'BTU/h', label: 'Wood stove heat' },
  ]);
  assert.deepEqual(byId.get('panel200').io, { inputs: [{ flow: 'sunlight', perDay: 4 }], outputs: [{ flow: 'electricity', perDay: 600, unit: 'Wh/day', label: 'Solar power' }] });
  assert.deepEqual(byId.get('delta3classic').io.inputs, [{ flow: 'electricity', label: 'Solar / AC charge' }]);
  assert.deepEqual(byId.get('delta3plus').io.outputs, [{ flow: 'electricity', perDay: 1024, unit: 'Wh stored', label: 'AC/DC power' }]);
  const retired = Object.fromEntries(CATALOG.filter((i) => i.retired).map((i) => [i.id, i.retired]));
  assert.deepEqual(retired, {
    wombat: 'plans plus a trailer: now a custom build (parts list)',
    hobbit: 'an owner-built design: now a custom build (earth-bermed cabin)',
    bathhouse: 'a shed kit plus a stock tank: now a custom build (parts list)',
    waterkit: 'two products sold separately: the Aqua-Tainer is in; a Sawyer filter is too small to place',
    outhouse: 'an owner build: now a custom build (parts list)',
    greywater: 'an owner build: now a custom build (laundry-to-landscape parts list)',
    canvasouthouse: 'a toilet, a sink and a canopy: now a custom build (parts list)',
    rmh: 'an owner build: now a custom build (parts list)',
    crate: 'not a product',
  });
  assert.deepEqual(PRICE_PAIRS.tinyhouse, {
    diy: 117959, direct: 117959,
    diyWhat: 'Tumbleweed Elm 26, built to order; you get the site and hookups ready',
    directWhat: 'Same house, delivered by Tumbleweed (delivery is charged by the mile, extra)',
  });
  assert.ok(Object.entries(PRICE_PAIRS).every(([id, p]) => id === 'tinyhouse' || p.estimate === true));
});

test('prices nobody checked stay estimates, with no address we were not given', () => {
  const everything = [...CATALOG, ...customItems(deliveryContext('TX')), ...enclosedToilets(CATALOG)];
  for (const item of everything) {
    assert.equal(item.priceVerified, false, item.id);
    for (const key of ['priceSources', 'priceCheckedAt', 'productUrl', 'affiliate_url', 'links']) assert.equal(item[key], undefined, `${item.id}.${key}`);
    assert.equal(productUrl(item), null, item.id);
    assert.equal(gearUrl(item), '', item.id);
  }
  for (const b of CUSTOM_BUILDS) {
    assert.equal(b.checked, null, b.id);
    assert.match(b.basis, /Planning estimate/);
    for (const p of b.parts) {
      assert.equal(p.url, '', `${b.id}: ${p.name}`);
      assert.ok(['local', 'parcel', 'freight'].includes(p.ship) && p.each > 0 && p.qty > 0 && p.store, `${b.id}: ${p.name}`);
    }
  }
  for (const p of PRESETS) for (const x of p.extras) assert.equal(x.affiliate_url, undefined);
  assert.equal(GEAR_BASE_URL, '');
  assert.deepEqual(TAX_SOURCE, { label: 'Tax Foundation, state and average local sales tax (July 2026)', url: '' });
  assert.deepEqual(FREIGHT_SOURCE, { label: 'Warp, LTL accessorial charges (April 2026)', url: '' });
});

test('the five presets as given', () => {
  const head = (p) => [p.id, p.name, p.total, p.acres, p.people, p.biome];
  assert.deepEqual(PRESETS.map(head), [
    ['showcase', 'Homestead showcase (all detailed models)', 'Vendor demo', 1, 2, 'appalachian'],
    ['zdop-bare', 'Zero Dollar Ondrel Plan — Bare Bones', '≈ $3,600', 0.25, 1, undefined],
    ['zdop-standard', 'Zero Dollar Ondrel Plan — Standard', '≈ $8,650', 0.25, 1, undefined],
    ['zdop-comfort', 'Zero Dollar Ondrel Plan — Comfort', '≈ $13,800', 0.25, 2, undefined],
    ['zdop-stage5', 'Stage 5: Land + Cabin', '$12.5k – $35k', 1, 2, undefined],
  ]);
  const [showcase, bare, standard, comfort, stage5] = PRESETS;
  const ids = (p) => p.items.map((i) => i.id);
  const scenery = [{ id: 'pinetall', x: -8, z: -5 }, { id: 'pine', x: -5.5, z: -6.5 }, { id: 'pine', x: 9, z: -5 }, { id: 'rocks', x: 8, z: 3.5, rot: 40 }];
  assert.deepEqual(ids(bare), [
    'car', 'wombat', 'renogy100flex', 'river3plus', 'gosungo', 'gasone', 'waterkit', 'privy:canvas:luggableloo', 'littlebuddy', 'camplux', 'chair', 'man',
    'pinetall', 'pine', 'pine', 'rocks',
  ]);
  assert.deepEqual(ids(standard), [
    'car', 'coolcamp', 'ecoflow220', 'delta3classic', 'gosunsport', 'gasone', 'waterkit', 'privy:canvas:trelino', 'littlebuddy', 'camplux', 'chair', 'woman',
    'pinetall', 'pine', 'pine', 'rocks',
  ]);
  assert.deepEqual(ids(comfort), [
    'car', 'rouser', 'ecoflow220', 'panel200', 'delta3plus', 'gosunfusion', 'gasone', 'fridge', 'waterkit', 'privy:canvas:natureshead', 'littlebuddy',
    'camplux-pump', 'chair', 'chair', 'man', 'woman', 'pinetall', 'pine', 'pine', 'rocks',
  ]);
  for (const p of [bare, standard, comfort]) assert.deepEqual(p.items.slice(-4), scenery, p.id);
  assert.deepEqual(stage5.items, [
    { id: 'cabin', x: 0, z: 0, interior: { items: [{ pid: 'natures-head', x: 1.904, y: 1.1, rot: 270 }], fixtures: [] } },
    { id: 'ibc', x: -3.1, z: -0.9, rot: 90 }, { id: 'barrel', x: 2.6, z: -1.1 }, { id: 'puxin', x: -5.2, z: 3.4, rot: 20 },
    { id: 'delta3plus', x: 1.5, z: 2.6 }, { id: 'firepit', x: -2.2, z: 6.8 }, { id: 'chair', x: 1.2, z: 2.8, rot: 210 },
    { id: 'man', x: 0.4, z: 4.6 }, { id: 'woman', x: -1, z: 5 }, { id: 'pinetall', x: -6.5, z: -3.5 }, { id: 'pine', x: -8, z: 0.5 },
    { id: 'pine', x: 6.5, z: -4 }, { id: 'rocks', x: 5, z: 1.8, rot: 20 },
  ]);
  assert.equal(stage5.blurb, "Raw land plus a shed cabin with roof solar, rain catchment, a Nature's Head and HomeBiogas.");
  assert.deepEqual(PRESETS.map((p) => p.extras), [
    [],
    [{ name: 'Odds & ends (hoses, straps, tarps)', price: 250, system: 'Camping' }, { name: 'Campground membership', price: 169, system: 'Camping' }],
    [{ name: 'Odds & ends', price: 300, system: 'Camping' }, { name: 'Campground membership', price: 169, system: 'Camping' }],
    [{ name: 'Odds & ends', price: 400, system: 'Camping' }, { name: 'Campground membership, all-access tier', price: 179, system: 'Camping' }],
    [{ name: 'Raw land (owner-financed)', price: 2500, priceHigh: 20000, system: 'Land' }],
  ]);
  const count = (p, id) => p.items.filter((i) => i.id === id).length;
  assert.deepEqual(['chair', 'bed', 'fence', 'array', 'ibc', 'man', 'woman', 'kid'].map((id) => count(showcase, id)), [2, 6, 6, 2, 2, 1, 2, 1]);
  for (const p of PRESETS) assert.ok(p.blurb && p.items.every((i) => Number.isFinite(i.x) && Number.isFinite(i.z)), p.id);
});

test('every catalogue id that a preset or another part of the simulator names resolves', () => {
  for (const item of customItems(null)) registerItem(item);
  for (const item of enclosedToilets(CATALOG)) registerItem(item);
  const resolves = (id) => byId.has(id) || Object.hasOwn(PACK_SYSTEMS, id);
  const named = {
    presets: PRESETS.flatMap((p) => p.items.map((i) => i.id)),
    // Suggestions of the needs balance.
    balance: ['ibc', 'aquatainer', 'wellpump', 'barrel', 'coop', 'bed', 'greenhouse', 'gosunsport', 'gasone', 'panel200', 'delta3classic',
      'array', 'littlebuddy', 'woodstove', 'firewood', 'propane20', 'belltent', 'cabin', 'luggableloo', 'natureshead', 'greywater', 'puxin', 'homebiogas'],
    // The build road's own-work hours by id and its fallback prices.
    road: ['tinyhouse', 'tinyshell', 'vtcottage', 'modular', 'cabin', 'rvtrailer', 'coolcamp', 'rouser', 'wombat', 'delta3plus', 'barrel', 'ibc',
      'firstflush', 'natureshead', 'bed'],
    // Both tables of DIY / direct price pairs.
    pairs: [...Object.keys(PRICE_PAIRS), 'pack:dome', 'pack:jackery', 'pack:woodstove', 'pack:coldframe', 'pack:berrypatch', 'pack:rabbit',
      'pack:logsplit', 'pack:recyclestation', 'pack:signpost', 'pack:fireext', 'pack:cargotrl', 'cabin', 'compostbays', 'coolcamp', 'rouser',
      'tinyshell', 'yurt', 'belltent', 'vtcottage', 'modular', 'shed', 'walltent', 'rvtrailer', 'deck', 'river3plus', 'delta3classic', 'renogy100flex',
      'ecoflow220', 'solar400', 'microhydro', 'aquatainer', 'camplux', 'camplux-pump', 'shower', 'cistern', 'gravityfilter', 'campsink',
      'solarwaterheater', 'hottub', 'pond', 'chestfreezer', 'fruitguild', 'jlf', 'bsf', 'pigs', 'goats', 'trelino', 'biotoilet', 'biochar', 'gosungo',
      'gosunfusion', 'tinystove', 'windowac', 'propane500', 'van', 'ebike', 'pine', 'fence', 'pack:aframe', 'pack:tipi', 'pack:barn', 'pack:wind',
      'pack:generator', 'pack:watertank', 'pack:beehive', 'pack:wormfarm', 'pack:smoker', 'pack:tractor', 'pack:sawmill', 'pack:welder',
      'pack:drivegate', 'pack:weatherstation', 'pack:solarfencing', 'pack:starlink', 'pack:sauna', 'pack:atv'],
    // Recipes the core keeps out of the Build tab.
    recipes: ['rootcellar', 'smokehouse', 'summerkitchen', 'outhouse', 'cobOven', 'rmh', 'greywater', 'chickentractor', 'humanure'].map((id) => `custom:${id}`),
    // Vendor models that duplicate catalogue things.
    vendors: ['natureshead', 'pack:generator'],
    retired: Object.values(RETIRED_TO_CUSTOM),
  };
  for (const [where, ids] of Object.entries(named)) {
    const missing = ids.filter((id) => !resolves(id));
    assert.deepEqual(missing, [], where);
  }
  assert.equal(Object.keys(PACK_SYSTEMS).length, 29);
  for (const from of Object.values(CUSTOM_FLOWS_FROM)) assert.ok(byId.has(from), from);
  assert.deepEqual(byId.get('privy:canvas:luggableloo').name, 'Bucket toilet with seat lid in a canvas privy');
  assert.equal(byId.get('privy:canvas:natureshead').price, 965 + 199.95);
  assert.equal(byId.get('privy:wood:natureshead').name, "Nature's Head in a 4×4 A-frame outhouse");
  assert.equal(byId.get('privy:wood:natureshead').price, 965 + 1511);
  assert.ok(!byId.has('privy:wood:outhouse') && !byId.has('privy:canvas:biotoilet'));
});

test('custom builds: the four groups, their items and their delivered cost', () => {
  assert.deepEqual(CUSTOM_BUILDS.map((b) => b.id), [
    'earthship', 'earthberm', 'rootcellar', 'treehouse', 'containercabin', 'bathhouse', 'outdoorloo',
    'smokehouse', 'summerkitchen', 'cattlehoop', 'chickentractor', 'wombat', 'outhouse', 'solardehydrator',
    'rampump', 'swale', 'hugelmound', 'keyhole', 'herbspiral', 'reedbed', 'springbox', 'sandfilter',
    'cobOven', 'rmh', 'rocketstove', 'zeerpot', 'haybox', 'solarstill', 'humanure', 'greywater',
  ]);
  const b = {
    id: 'test', hours: 10, rate: 50,
    parts: [
      { each: 1000, qty: 1, ship: 'freight' }, { each: 200, qty: 2, ship: 'freight' },
      { each: 10, qty: 1, ship: 'parcel' }, { each: 20, qty: 1, ship: 'local' }, { each: 'oops', qty: 3, ship: 'parcel' },
    ],
  };
  // Without a place only the sticker adds up.
  assert.deepEqual(customBuildCost(b, null), { sticker: 1430, ship: 0, tax: 0, diy: 1430, direct: 1930, hours: 10, rate: 50 });
  // The first freight part pays 385, the next 60; the small parcel 8, the local part nothing;
  // a part without a usable price is left out.
  const ctx = deliveryContext('OR');
  ctx.seen.shed = 5;
  const c = customBuildCost(b, ctx);
  assert.deepEqual(pick(c, ['sticker', 'ship', 'tax', 'diy', 'direct']), { sticker: 1430, ship: 385 + 60 + 8, tax: 0, diy: 1883, direct: 2383 });
  assert.equal(ctx.seen.shed, 5, 'the build counts its freight apart from the design');
  const tx = customBuildCost(b, deliveryContext('TX'));
  // Each part's tax is rounded on its own line.
  assert.equal(tx.tax, 82 + 33 + 1 + 2);
  const item = customItem(CUSTOM_BUILDS.find((x) => x.id === 'earthberm'), null);
  assert.deepEqual(pick(item, ['id', 'builder', 'vendor', 'source', 'diyHours']), { id: 'custom:earthberm', builder: 'hobbit', vendor: 'Custom build (parts list)', source: 'custom', diyHours: 1200 });
  assert.equal(item.io, FLOWS_TABLE.hobbit);
  assert.equal(item.priceHigh, item.price + 1200 * 50);
  const tab = customItem(CUSTOM_BUILDS[0], null, { id: 'cfg:x:1', vendor: 'Custom build (Build tab)', io: { inputs: [], outputs: [] } });
  assert.deepEqual(pick(tab, ['id', 'vendor', 'io']), { id: 'cfg:x:1', vendor: 'Custom build (Build tab)', io: { inputs: [], outputs: [] } });
  assert.equal(customItem(CUSTOM_BUILDS.find((x) => x.id === 'swale'), null).io, undefined);
});

test('flow kinds, their icons and the word parser', () => {
  assert.deepEqual(FLOW_IDS, ['electricity', 'water', 'sunlight', 'wind', 'heat', 'gas', 'fuel', 'food', 'compost', 'greywater', 'blackwater', 'shelter', 'labor']);
  assert.deepEqual(FLOW_IDS.map((id) => [FLOWS[id].label, FLOWS[id].unit]), [
    ['Electricity', 'Wh/day'], ['Water', 'gal/day'], ['Sunlight', 'peak sun h'], ['Wind', 'mph'], ['Heat', 'BTU/h'], ['Gas', 'lb/day'],
    ['Wood / fuel', 'lb/day'], ['Food', 'kcal/day'], ['Compost', 'lb/day'], ['Greywater', 'gal/day'], ['Humanure', 'lb/day'],
    ['Shelter', 'people'], ['Labor', 'h/day'],
  ]);
  assert.deepEqual(['fuel', 'compost', 'blackwater', 'shelter'].map((k) => FLOWS[k].color), ['#C49A6C', '#A0794F', '#9A8F80', '#D98A64']);
  assert.ok(FLOW_IDS.every((k) => /^#[0-9A-F]{6}$/i.test(FLOWS[k].color) && FLOWS[k].icon.includes('<')));
  assert.match(flowIcon('water'), /^<svg[^>]*width="13"[^>]*viewBox="0 0 24 24"[^>]*stroke-linecap="round"/);
  assert.match(flowIcon('heat', 20), /width="20"/);
  assert.equal(flowIcon('nope'), '');

  const cases = [
    [['solar', 'solar'], [{ flow: 'sunlight', label: 'Solar' }]],
    [['Grey-water', 'gray_water'], [{ flow: 'greywater', label: 'Grey water' }, { flow: 'greywater', label: 'Gray water' }]],
    [['urine'], [{ flow: 'blackwater', label: 'Urine' }]],
    [['dc', 'AC charge', 'dock', 'cactus'], [{ flow: 'electricity', label: 'Dc' }, { flow: 'electricity', label: 'AC charge' }]],
    [['gas', 'gasket', 'biogas'], [{ flow: 'gas' }, { flow: 'gas', label: 'Biogas' }]],
    [['water', 'Water', 'rain'], [{ flow: 'water' }, { flow: 'water', label: 'Rain' }]],
    [['hot water', 'cold storage', 'firewood', 'cover material', 'eggs', 'workday'],
      [{ flow: 'water', label: 'Hot water' }, { flow: 'food', label: 'Cold storage' }, { flow: 'fuel', label: 'Firewood' },
        { flow: 'compost', label: 'Cover material' }, { flow: 'food', label: 'Eggs' }, { flow: 'labor', label: 'Workday' }]],
    [['xyzzy', 42, null], []],
  ];
  for (const [words, lines] of cases) assert.deepEqual(parseFlowWords(words), lines, words.join(','));

  const plain = { inputs: ['solar', 'solar'], outputs: ['power'] };
  const io = ioOf(plain);
  assert.equal(ioOf(plain), io, 'parsed once');
  assert.deepEqual(io, { inputs: [{ flow: 'sunlight', label: 'Solar' }], outputs: [{ flow: 'electricity', label: 'Power' }] });
  assert.deepEqual(ioOf({ inputs: ['power'], io: { inputs: [], outputs: [] } }), { inputs: [], outputs: [] });

  assert.deepEqual([
    flowQty({ flow: 'water' }), flowQty({ flow: 'water', perDay: 4 }), flowQty({ flow: 'water', perDay: 2.36 }),
    flowQty({ flow: 'heat', perDay: 25000 }), flowQty({ flow: 'electricity', perDay: 1024, unit: 'Wh stored' }), flowQty({ flow: 'water', perDay: 99.96 }),
  ], ['', '4 gal/day', '2.4 gal/day', '25,000 BTU/h', '1,024 Wh stored', '100 gal/day']);
  assert.deepEqual([flowLabel({ flow: 'fuel' }), flowLabel({ flow: 'fuel', label: 'Firewood' })], ['Wood / fuel', 'Firewood']);
});

test('pack systems: only the mapped rows, with specs read from their text', () => {
  const row = (over) => ({ id: 'wind', name: 'Small wind turbine', category: 'Energy', price_usd: 1200, link: 'https://www.example.com/p', ...over });
  for (const bad of [null, {}, { id: 'wind' }, { name: 'Wind' }, row({ id: 'windmill' }), row({ id: 'solar-power' })]) assert.equal(fromPackSystem(bad), null);
  const wind = fromPackSystem(row({ specs: 'Rated=6 kW; Tower=30 ft', inputs: 'wind|', outputs: ['power'], description: 'A turbine.' }));
  assert.deepEqual(wind, {
    id: 'pack:wind', name: 'Small wind turbine', category: 'Power', price: 1200, vendor: 'example.com', affiliate_url: 'https://www.example.com/p',
    builder: 'wind', specs: { windWhDay: 17280 }, inputs: ['wind'], outputs: ['power'], note: 'A turbine.', source: 'pack', scale: 1.8,
  });
  assert.equal(fromPackSystem(row({ specs: 'no figure' })).specs.windWhDay, 350);
  const specs = (over) => fromPackSystem(row(over)).specs;
  assert.deepEqual(specs({ id: 'jackery', name: 'Jackery power station', specs: 'Capacity=1,070 Wh' }), { wh: 1070 });
  assert.deepEqual(specs({ id: 'jackery', name: 'Power station', specs: '2 kWh LiFePO4' }), { wh: 2000 });
  assert.deepEqual(specs({ id: 'watertank', name: 'Water tank', category: 'Water', specs: 'Capacity=1,500 gal' }), { gallons: 1500 });
  assert.deepEqual(specs({ id: 'woodstove', name: 'Wood cookstove', category: 'Cooking', specs: 'Output=45,000 BTU' }), { btu: 45000, cooking: true });
  assert.deepEqual(specs({ id: 'woodstove', name: 'Wood cookstove', category: 'Cooking', specs: '' }), { btu: 20000, cooking: true });
  assert.deepEqual(specs({ id: 'sauna', name: 'Barrel sauna', category: 'Dwellings' }), { sleeps: 2, floorFt2: 200, loadWhDay: 600 });
  assert.deepEqual(specs({ id: 'barn', name: 'Pole barn', category: 'Dwellings' }), {});
  assert.deepEqual(specs({ id: 'rabbit', name: 'Rabbit hutch', category: 'Food' }), { food: true });
  const odd = fromPackSystem(row({ id: 'atv', name: 'ATV', category: 'Storage & Fuel', price_usd: 'call', link: 'javascript:alert(1)' }));
  assert.deepEqual(pick(odd, ['price', 'vendor', 'category', 'builder']), { price: 0, category: 'Heat & Cooking', builder: 'atv' });
  assert.equal(gearUrl(odd), '');
  assert.equal(fromPackSystem(row({ id: 'barn', name: 'Barn and shed', category: 'Storage & Fuel' })).category, 'Shelter');
  assert.equal(fromPackSystem(row({ id: 'tractor', category: 'Transportation' })).category, 'Vehicles');
  assert.equal(fromPackSystem(row({ id: 'drivegate', category: 'Fencing' })).category, 'Landscape');
});

test('delivered cost: shipping classes, freight once per key, tax, flags and fees', () => {
  const ny = deliveryContext({ state: 'ny' });
  assert.deepEqual(ny, { st: 'NY', rate: 0.04 + 0.0454, stateRate: 0.04, localRate: 0.0454, solarExempt: true, seen: {} });
  assert.deepEqual(deliveryContext(null, { state: 'TX' }).st, 'TX');
  assert.deepEqual(deliveryContext({ state: '' }, 'ga').st, 'GA');
  assert.deepEqual(deliveryContext('PR'), { st: 'PR', rate: 0, stateRate: 0, localRate: 0, solarExempt: false, seen: {} });
  assert.deepEqual(deliveryContext(null), { st: null, rate: 0, stateRate: 0, localRate: 0, solarExempt: false, seen: {} });
  assert.equal(Object.keys(STATE_SALES_TAX).length, 51);
  assert.deepEqual([STATE_SALES_TAX.MN, STATE_SALES_TAX.MO, LOCAL_SALES_TAX.AL, LOCAL_SALES_TAX.ID, LOCAL_SALES_TAX.OR], [6.875, 4.225, 5.46, 0.03, undefined]);
  assert.deepEqual(Object.entries(SOLAR_EXEMPTION).filter(([, e]) => e.status === 'maybe').map(([st]) => st), ['OH', 'TN', 'WA']);
  assert.equal(Object.values(SOLAR_EXEMPTION).filter((e) => e.status === 'likely').length, 14);

  const cost = (line, ctx) => deliveredCost(line, ctx);
  // Parcels: 30 a unit ships for 8, 35 a unit ships free.
  assert.deepEqual(cost({ id: 'x', price: 90, n: 3 }, deliveryContext('OR')), { sticker: 90, ship: 8, tax: 0, fee: 0, kind: 'parcel', flags: [] });
  assert.equal(cost({ id: 'x', price: 105, n: 3 }, deliveryContext('OR')).ship, 0);
  // Freight: the first unit of a key in a context pays 385, every further one 60.
  const ctx = deliveryContext('OR');
  assert.equal(cost({ id: 'ibc', price: 132, n: 2, builder: 'ibc' }, ctx).ship, 385 + 60);
  assert.equal(cost({ id: 'ibc', price: 66, n: 1, builder: 'ibc' }, ctx).ship, 60);
  assert.equal(cost({ id: 'cistern', price: 1200, n: 1, builder: 'cistern' }, ctx).ship, 385);
  assert.equal(cost({ id: 'x', price: 500, n: 1, builder: 'cabin' }, null).ship, 385);
  assert.deepEqual(ctx.seen, { ibc: 3, cistern: 1 });
  // Classes by id and builder.
  const kinds = [
    [{ id: 'tinyhouse', price: 117959, builder: 'tinyhouse' }, 'tow', 1000], [{ id: 'modular', price: 1, builder: 'modular' }, 'service', 0],
    [{ id: 'vtcottage', price: 1, builder: 'vtcottage' }, 'freight', 385], [{ id: 'build:path', price: 10 }, 'local', 0],
    [{ id: 'income:eggs', price: 10 }, 'service', 0], [{ id: 'car', price: 0, builder: 'car' }, 'service', 0],
    [{ id: 'rvtrailer', price: 1, n: 2, builder: 'rvtrailer' }, 'tow', 2000], [{ id: 'bed', price: 10, builder: 'bed' }, 'local', 0],
    [{ id: 'land', price: 5000 }, 'land', 0],
  ];
  for (const [line, kind, ship] of kinds) assert.deepEqual([cost(line, deliveryContext('OR')).kind, cost(line, deliveryContext('OR')).ship], [kind, ship], line.id);
  assert.deepEqual(Object.keys(SHIP_CLASS_TEXT), ['parcel', 'freight', 'tow', 'local', 'service', 'land']);
  // Tax: a panel in FL pays none, in NY only the local part; a barrel in TX none; a service line never.
  const tax = (line, st) => cost(line, deliveryContext(st)).tax;
  assert.equal(tax({ id: 'solar400', price: 1000, builder: 'solar400' }, 'FL'), 0);
  assert.equal(tax({ id: 'solar400', price: 1000, builder: 'solar400' }, 'NY'), 45);
  assert.equal(tax({ id: 'x', price: 1000, need: 'inverter' }, 'AZ'), 29);
  assert.equal(tax({ id: 'solar400', price: 1000, builder: 'solar400' }, 'OH'), 73, 'a maybe exemption is not taken');
  assert.equal(tax({ id: 'barrel', price: 1000, builder: 'barrel' }, 'TX'), 0);
  assert.equal(tax({ id: 'bed', price: 1000, builder: 'bed' }, 'TX'), 82);
  assert.equal(tax({ id: 'x', price: 1000 }, 'NY'), 85);
  assert.equal(tax({ id: 'propane500', price: 1000, builder: 'propane' }, 'NY'), 0);
  // No place: no tax and a flag (land lines excepted).
  assert.deepEqual(cost({ id: 'x', price: 1000 }, deliveryContext(null)), { sticker: 1000, ship: 0, tax: 0, fee: 0, kind: 'parcel', flags: ['Pick a place to add sales tax.'] });
  assert.deepEqual(cost({ id: 'land', price: 1000 }, deliveryContext(null)).flags, []);
  // Far states: a freight battery carries both notes; a parcel battery only the lithium one.
  assert.deepEqual(cost({ id: 'powerwall', price: 9000, builder: 'powerwall' }, deliveryContext('HI')).flags, [
    'Needs a shipping quote to here (barge or long freight); the estimate is for the lower 48.',
    "Lithium batteries over 100 Wh often can't ship here by mail; ask about ground freight or a local store.",
  ]);
  assert.equal(cost({ id: 'delta3plus', price: 649, builder: 'batteryBig' }, deliveryContext('AK')).flags.length, 1);
  // Mattress fee and notice.
  assert.equal(cost({ id: 'm', price: 400, n: 2, need: 'sleep' }, deliveryContext('CA')).fee, 36);
  assert.deepEqual(cost({ id: 'm', price: 400, need: 'sleep' }, deliveryContext('RI')).flags, ['A state mattress recycling fee is added at checkout.']);
  const ca = cost({ id: 'm', price: 400, need: 'sleep' }, deliveryContext('CA'));
  assert.equal(deliveredTotal(ca), 400 + 0 + Math.round(400 * 0.0903) + 18);
  // A price that is not a number counts as nothing.
  for (const price of [NaN, '250', undefined, Infinity]) {
    const c = cost({ id: 'x', price, n: 1 }, deliveryContext('NY'));
    assert.deepEqual([c.sticker, c.tax, deliveredTotal(c)], [0, 0, 8], String(price));
  }
});

test('outside addresses: only absolute web addresses are handed out', () => {
  assert.equal(AFFILIATE_DISCLOSURE, 'Quorvel may earn a commission from these links.');
  const cases = [
    ['https://Shop.Example.com/item?id=3', 'https://shop.example.com/item?id=3'],
    ['http://example.com', 'http://example.com/'],
    ['  https://example.com/a b ', 'https://example.com/a%20b'],
    ['', ''], [undefined, ''], ['example.com/x', ''], ['/gear/x', ''], ['javascript:alert(1)', ''], ['file:///etc/passwd', ''],
    ['ftp://example.com/x', ''], ['data:text/html,hi', ''], ['https://', ''],
  ];
  for (const [given, want] of cases) assert.equal(withAffiliate(given), want, String(given));
  const table = { 'example.com': { tag: 'qv-20', ref: '' } };
  const common = { utm_source: 'quorvel', utm_medium: '', utm_campaign: '' };
  assert.equal(referralAddress('https://www.example.com/p?x=1', table, common), 'https://www.example.com/p?x=1&tag=qv-20&utm_source=quorvel');
  assert.equal(referralAddress('https://shop.example.com/p', table, {}), 'https://shop.example.com/p?tag=qv-20');
  assert.equal(referralAddress('https://notexample.com/p', table, {}), 'https://notexample.com/p');

  const item = (over) => ({ id: 'x', source: 'homestead', ...over });
  assert.deepEqual(productUrl(item({
    productUrl: 'ftp://example.com/p',
    priceSources: [{ retailer: 'A', price: 1, url: 'https://www.shop.example/s?k=stove' }, { retailer: 'B', price: 1, url: 'https://www.reddit.com/r/x' }],
    affiliate_url: 'https://www.maker.example/stove',
  })), { url: 'https://www.maker.example/stove', host: 'maker.example' });
  assert.deepEqual(productUrl(item({ links: [{ label: 'a', url: 'https://example.com/search?q=a' }] })), { url: 'https://example.com/search?q=a', host: 'example.com' });
  assert.deepEqual(productUrl(item({ links: [{ label: 'a', url: 'https://example.com/p?searchTerm=a' }, { label: 'b', url: 'https://b.example/p' }] })).host, 'b.example');
  assert.equal(productUrl(item({ productUrl: 'not an address', links: [{ url: 'mailto:a@b.c' }] })), null);
  assert.equal(gearUrl(item({ source: 'pack', affiliate_url: 'https://maker.example/p' })), 'https://maker.example/p');
  assert.equal(gearUrl(item({ owned: true, affiliate_url: 'javascript:void(0)' })), '');
  assert.equal(gearUrl(item({ source: 'vendor' })), '');
});

test('registering items, product overrides and what the library offers', () => {
  const before = CATALOG.length;
  assert.equal(registerItem({ id: 'cabin', name: 'Another cabin' }), false);
  assert.equal(byId.get('cabin').name, 'Shed cabin, 12×14');
  assert.equal(registerItem(null), false);
  assert.equal(registerItem({ name: 'no id' }), false);
  const wind = fromPackSystem({ id: 'wind', name: 'Wind turbine', category: 'Energy' });
  assert.equal(registerItem(wind), true);
  assert.equal(byId.get('pack:wind').retired, 'no longer offered');
  const dome = fromPackSystem({ id: 'dome', name: 'Dome home kit', category: 'Dwellings', price_usd: 30000 });
  assert.equal(registerItem(dome), true);
  assert.equal(CATALOG.length, before + 2);
  assert.equal(CATALOG.at(-1), dome);

  const store = new Map();
  globalThis.localStorage = { getItem: (k) => store.get(k) ?? null, setItem: (k, v) => store.set(k, String(v)), removeItem: (k) => store.delete(k) };
  try {
    const custom = customItem(CUSTOM_BUILDS[0], null);
    assert.equal(customShown(), false);
    assert.deepEqual([inLibrary(dome), inLibrary(wind), inLibrary(byId.get('wombat')), inLibrary(custom), inLibrary(null)], [true, false, false, false, false]);
    setCustomShown(true);
    assert.equal(store.get('quorvel.sim.showCustom'), '1');
    assert.equal(inLibrary(custom), true);
    setCustomShown(false);
    assert.equal(store.get('quorvel.sim.showCustom'), '0');
    assert.equal(inLibrary(custom), false);
  } finally {
    delete globalThis.localStorage;
  }
  assert.deepEqual([
    tilePriceText(byId.get('car')), tilePriceText(byId.get('ibc')), tilePriceText(byId.get('natureshead')),
    tilePriceText(byId.get('delta3plus')), tilePriceText(dome), tilePriceText(customItem(CUSTOM_BUILDS.find((b) => b.id === 'swale'), null)),
    tilePriceText({ price: 100, priceHigh: 100, source: 'vendor', rank: 3 }),
  ], ['owned', '$66 – $331', '$965 · ZDOP', '$649 – $719 · ZDOP', '$30,000 · pack', '$520 – $2,320 · build · est.', '$100 · #3']);
});
