import { test } from 'node:test';
import assert from 'node:assert/strict';

// A small pack behind a fake desktop bridge; every command is counted.
const sent = [];
let pack;
const fail = (text) => { throw new Error(text); };
function answer(cmd, args) {
  switch (cmd) {
    case 'library_status': return pack.status;
    case 'list_states': return pack.states.map((abbr) => ({ abbr, fips: abbr === 'TN' ? '47' : '48' }));
    case 'get_state': return pack.stateCounties[args.abbr] ? { abbr: args.abbr, counties: pack.stateCounties[args.abbr] } : fail('not found');
    case 'county_metrics':
      if (!(args.metric in pack.columns)) fail(`unknown metric ${args.metric}`);
      return { metric: args.metric, values: pack.columns[args.metric], min: null, max: null };
    case 'county_categories':
      if (pack.brokenCategories) fail('categories broke');
      if (!(args.field in pack.columns)) fail(`unknown field ${args.field}`);
      return { field: args.field, values: Object.fromEntries(Object.entries(pack.columns[args.field]).map(([k, v]) => [k, v === null ? null : String(v)])) };
    case 'open_pack': return { year: args.year };
    case 'get_county': return { fips: args.fips, ...Object.fromEntries(Object.keys(pack.columns).map((c) => [c, pack.columns[c][args.fips] ?? null])), zoning: [], rank: null };
    default: return fail(`Command ${cmd} not found`);
  }
}
globalThis.__QUORVEL__ = { invoke: async (cmd, args) => { sent.push(cmd); return answer(cmd, args); } };
const loaders = await import('../../src/county/loaders.js');
const { bus } = await import('../../src/kit/bus.js');
const { openPack } = await import('../../src/data/commands.js');
const { layerById, layerHasData } = await import('../../src/county/layers.js');
const { packHasColumn } = await import('../../src/data/coverage.js');
const { simulatorOptions } = await import('../../src/sim/host/options.js');

function freshPack() {
  return {
    status: { active_year: 2026, free: false },
    states: ['TN', 'TX', 'AK'],
    stateCounties: {
      TN: [
        { fips: '47001', name: 'Anderson', full_name: 'Anderson County', rucc: 2, terrain: 'Hills', lean: 'R+30' },
        { fips: '47003', name: 'Bedford', full_name: null, rucc: 6 },
      ],
      TX: [{ fips: '48001', name: 'Anderson', full_name: 'Anderson County', rucc: 7 }],
    },
    columns: {
      population: { 47001: 77000, 47003: 50000, 48001: 58000, 99999: 1 },
      score_overall: { 47001: 6.1, 47003: 5.2, 48001: 4 },
      rucc: { 47001: null, 47003: 3 },
      rainfall_in: { 47001: 52, 47003: 55, 48001: 44 },
      temp_min_f: { 47001: 28, 47003: 27, 48001: 36 },
      lat: { 47001: 36.1, 47003: 35.5, 48001: 31.8 },
      lean: { 47001: 'R+4', 47003: 'R+40', 48001: null },
      thow_status: { 47001: 'conditional', 47003: 'unknown' },
      settlement: { 47001: 'Peri-urban', 47003: 'rural', 48001: 'bogus' },
      terrain: { 47001: 'Hills', 47003: 'Gently rolling', 48001: 'Plains' },
    },
  };
}

test('all counties: one call per state, metric and category field, every county once', async () => {
  pack = freshPack();
  sent.length = 0;
  const rows = await loaders.loadAllCounties();
  // library_status + list_states + 3 states + 21 metrics + 6 categories; the unknown
  // category columns each fall back to one county_metrics call that fails too.
  const unknownCategories = ['composting_status', 'hazards'].length;
  assert.equal(sent.length, 2 + 3 + 21 + 6 + unknownCategories);
  assert.deepEqual(rows.map((r) => r.fips), ['47001', '47003', '48001']);
  const [anderson, bedford, texas] = rows;
  assert.equal(anderson.state, 'TN');
  assert.equal(anderson.population, 77000);
  assert.equal(anderson.home_value, null);
  assert.equal(anderson.rucc, 2, 'rucc falls back to the state answer when the metric has none');
  assert.equal(bedford.rucc, 3);
  assert.equal(bedford.full_name, 'Bedford');
  assert.equal(anderson.lean, 'R+4');
  assert.equal(anderson.politics, 'Moderate');
  assert.equal(bedford.politics, 'Conservative');
  assert.equal(texas.politics, null);
  assert.equal(anderson.settlement, 'Peri-urban');
  assert.equal(texas.thow_status, null);
  assert.equal(anderson.composting_status, null);
  assert.deepEqual([anderson.lat, anderson.lng], [null, null]);
  assert.equal(texas.state, 'TX');
});

test('all counties: no pack open fails; the free pack proceeds', async () => {
  pack = freshPack();
  pack.status = { active_year: null, free: false };
  await assert.rejects(loaders.loadAllCounties(), /^Error: No data pack is open$/);
  pack.status = { active_year: null, free: true };
  assert.equal((await loaders.loadAllCounties()).length, 3);
});

test('a failing categories command falls back to the metric column', async () => {
  pack = freshPack();
  pack.brokenCategories = true;
  const rows = await loaders.loadAllCounties();
  assert.equal(rows[0].terrain, 'Hills');
  assert.equal(rows[0].politics, 'Moderate');
  assert.equal(rows[1].terrain, 'Gently rolling');
});

test('fit inputs: twelve calls shared by all callers; each fit layer after that costs none', async () => {
  pack = freshPack();
  bus.emit('library');
  sent.length = 0;
  const [a, b] = await Promise.all([loaders.loadFitInputs(), loaders.loadFitInputs()]);
  assert.equal(a, b);
  const direct = sent.length;
  assert.equal(sent.filter((c) => c === 'county_metrics' || c === 'county_categories').length, direct);
  // 8 metrics and 4 categories; soil_type is no column here, so its categories call
  // falls back to one metric call.
  assert.equal(direct, 12 + 1);
  assert.deepEqual(a.get('47001'), {
    lat: 36.1, rainfall_in: 52, temp_min_f: 28, terrain: 'Hills', settlement: 'Peri-urban', thow_status: 'conditional',
  });
  assert.equal('snowfall_in' in a.get('48001'), false, 'a field no answer carried stays absent');

  const wind = await loaders.loadCategoryLayer('fit:wind');
  assert.deepEqual(wind, { field: 'fit:wind', values: { 47001: 'possible', 47003: 'possible', 48001: 'good' } });
  const tiny = await loaders.fitLayerValues('fit:tiny_home');
  assert.equal(tiny.values['47001'], 'good');
  assert.equal(tiny.values['47003'], 'great', 'an unknown county rule is skipped: only the winter counts');
  assert.deepEqual(Object.values((await loaders.fitLayerValues('fit:nothing')).values), [null, null, null]);
  assert.equal(sent.length, direct, 'fit layers reuse the loaded inputs');
});

test('opening a pack or the library event reloads the fit inputs and settlements', async () => {
  pack = freshPack();
  bus.emit('library');
  const before = await loaders.fitLayerValues('fit:wind');
  assert.equal(before.values['48001'], 'good');
  pack.columns.terrain['48001'] = 'Swamp';
  assert.equal((await loaders.fitLayerValues('fit:wind')).values['48001'], 'good', 'still cached');
  await openPack(2025);
  assert.equal((await loaders.fitLayerValues('fit:wind')).values['48001'], 'poor');
  pack.columns.terrain['48001'] = 'Grassland';
  bus.emit('library');
  assert.equal((await loaders.fitLayerValues('fit:wind')).values['48001'], 'good');

  const s1 = await loaders.loadSettlements();
  assert.deepEqual([...s1], [['47001', 'peri_urban'], ['47003', 'rural'], ['48001', null]]);
  pack.columns.settlement['48001'] = 'Remote';
  assert.equal(await loaders.loadSettlements(), s1);
  bus.emit('library');
  assert.equal((await loaders.loadSettlements()).get('48001'), 'remote');
});

test('a failed settlement load is forgotten; no-pack errors pass through', async () => {
  pack = freshPack();
  bus.emit('library');
  pack.brokenCategories = true;
  delete pack.columns.settlement;
  await assert.rejects(loaders.loadSettlements(), /unknown metric settlement/);
  pack = freshPack();
  assert.equal((await loaders.loadSettlements()).get('47003'), 'rural');
});

test('which layers have data is learned from the answers already loaded, and forgotten with the pack', async () => {
  pack = freshPack();
  pack.columns.income_median = { 47001: null, 47003: null, 48001: null };
  bus.emit('library');
  assert.equal(layerHasData(layerById('population')), undefined, 'nothing asked yet');
  sent.length = 0;
  await loaders.loadAllCounties();
  const asked = sent.length;
  const has = (id) => layerHasData(layerById(id));
  assert.deepEqual(['population', 'income_median', 'home_value', 'politics', 'thow_status', 'composting_status', 'pres_rep_pct'].map(has),
    [true, false, false, undefined, true, false, undefined], 'all-null and absent columns have no data; unasked layers are unknown');
  assert.equal(has('settlement'), true);
  assert.equal(packHasColumn('home_value'), false);
  assert.equal(packHasColumn('income_median'), true);
  assert.equal(sent.length, asked, 'no call of its own');
  // A text-only column is no numeric layer.
  pack.columns.pop_density = { 47001: 'n/a' };
  await loaders.loadCategoryLayer('pop_density');
  assert.equal(has('pop_density'), false);
  await loaders.loadCategoryLayer('fit:wind');
  assert.equal(has('fit:wind'), true);
  bus.emit('library');
  assert.equal(has('population'), undefined);
  await openPack(2025);
});

test('the simulator asks only for the county columns the pack has', async () => {
  pack = freshPack();
  bus.emit('library');
  await openPack(2026);
  sent.length = 0;
  const rows = await simulatorOptions(null).counties();
  const extra = sent.slice(sent.lastIndexOf('get_state') + 1 + 21 + 6 + 2);
  // One county record tells the columns; of the eight filled fields only lat is a column here.
  assert.deepEqual(extra.filter((c) => c !== 'get_county'), ['county_metrics']);
  assert.ok(sent.includes('get_county'));
  assert.equal(rows.find((r) => r.fips === '47001').lat, 36.1);
  assert.equal(rows[0].has_zoning, null);
});
