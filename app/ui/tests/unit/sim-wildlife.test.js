import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSimFakes } from '../../../../tools/sim-fakes/server.mjs';
import { setSimServices, resolveServices, usableAddress } from '../../src/sim/lot/services.js';
import { SIM_SERVICES } from '../../src/data/settings.js';
import {
  wildlifeNear, predatorsNear, predatorOrder, speciesName, isDomestic, occurrenceQuery,
} from '../../src/sim/rules/wildlife.js';
import { predatorNames } from '../../src/sim/rules/words.js';
import { ruleContext, checkThing } from '../../src/sim/rules/rules.js';
import { footprintOf } from '../../src/sim/edit/geometry.js';
import { byId } from '../../src/sim/catalog/catalog.js';

let fakes;
before(async () => { fakes = await startSimFakes(); setSimServices(fakes.services); });
after(async () => { setSimServices(null); await fakes.close(); });

// Each test its own county, so the kept lookups of one do not answer another.
const county = (fips, lat = 45.52, lng = -122.68) => ({ name: `County ${fips}`, state: 'OR', fips, lat, lng });
const quietly = async (fn) => {
  const warn = console.warn;
  const lines = [];
  console.warn = (line) => lines.push(String(line));
  try { return { value: await fn(), lines }; } finally { console.warn = warn; }
};

test('service settings: defaults, overrides, blank and unsafe addresses', () => {
  const d = resolveServices();
  assert.deepEqual(Object.keys(d), ['features', 'parcel', 'imagery', 'elevation', 'terrain', 'landcover', 'lidar', 'species', 'treekinds',
    'sun', 'places', 'photon', 'weather', 'vehicles', 'fuel', 'soil', 'tts', 'frames']);
  assert.deepEqual(d.species, ['https://api.gbif.org/v1']);
  assert.equal(d.features.length, 3);
  assert.deepEqual(d.parcel, []);
  for (const list of Object.values(d)) for (const a of list) assert.match(a, /^https:\/\//);
  const warn = console.warn;
  const lines = [];
  console.warn = (line) => lines.push(line);
  let o;
  try {
    o = resolveServices(SIM_SERVICES, { species: 'http://127.0.0.1:9/v1/', sun: '', soil: 'http://soil.example.org', bogus: 'https://x.org' });
  } finally { console.warn = warn; }
  assert.deepEqual(o.species, ['http://127.0.0.1:9/v1']);
  assert.deepEqual(o.sun, []);
  assert.deepEqual(o.soil, [], 'plain http elsewhere turns it off, never back to the default');
  assert.deepEqual(o.weather, ['https://api.weather.gov']);
  assert.equal(o.bogus, undefined);
  assert.equal(lines.length, 1);
  assert.equal(usableAddress('https://user:pw@x.org'), '');
  assert.equal(usableAddress('javascript:alert(1)'), '');
  assert.equal(usableAddress('http://[::1]:8/a'), 'http://[::1]:8/a');
});

test('names from the service: common names, elk, venomous kinds, domestic animals', () => {
  const cases = [
    [{ canonicalName: 'Procyon lotor', vernacularName: 'Raccoon' }, [], null, 'Raccoon'],
    [{ canonicalName: 'Didelphis virginiana', vernacularName: 'Didelphis virginiana' }, ['Virginia Opossum'], null, 'Virginia Opossum'],
    [{ canonicalName: 'Cervus elaphus', vernacularName: 'Red Deer' }, [], null, 'elk'],
    [{ canonicalName: 'Crotalus oreganus' }, [], { flag: 'venom', kind: 'a rattlesnake' }, 'Crotalus oreganus (a rattlesnake)'],
    [{ canonicalName: 'Micrurus tener' }, ['Micrurus tener'], { flag: 'venom', kind: 'a coral snake' }, 'Micrurus tener (a coral snake)'],
    [{ canonicalName: 'Pseudacris regilla' }, [], null, 'Pseudacris regilla'],
  ];
  for (const [rec, english, taxon, want] of cases) assert.equal(speciesName(rec, english, taxon), want, rec.canonicalName);
  for (const [name, sci] of [['Domestic Cat', 'Felis catus'], ['Horse', ''], ['Rock Dove', ''], ['x', 'Gallus gallus'], ['Dog', '']]) {
    assert.equal(isDomestic(name, sci), true, name);
  }
  assert.equal(isDomestic('Wild Boar', 'Sus scrofa'), false);
  assert.equal(isDomestic('Bobcat', 'Lynx rufus'), false);
});

test('the occurrence query: 40 km, ten years, present records with clean coordinates, open licences', () => {
  const q = new URLSearchParams(occurrenceQuery({ lat: 45.52, lon: -122.68, from: 2016, to: 2026, taxonKeys: [1, 2], limit: 60 }));
  assert.equal(q.get('geoDistance'), '45.52,-122.68,40km');
  assert.equal(q.get('year'), '2016,2026');
  assert.deepEqual(q.getAll('license'), ['CC0_1_0', 'CC_BY_4_0']);
  assert.deepEqual(q.getAll('taxonKey'), ['1', '2']);
  assert.equal(q.get('hasGeospatialIssue'), 'false');
  assert.equal(q.get('facetLimit'), '60');
});

test('wildlife near a county from the service: flagged species, groups, predator order, names', async () => {
  const rec = await wildlifeNear(county('41001'), { year: 2026 });
  assert.ok(rec, 'a record');
  assert.deepEqual(rec.years, { from: 2016, to: 2026 });
  assert.equal(rec.radius, 40);
  assert.equal(rec.total, 1715 + 1650 + 61 + 47);
  const flags = Object.fromEntries(rec.flagged.map((s) => [s.name, s.flag]));
  assert.equal(flags.elk, 'raider');
  assert.equal(flags['White-tailed Deer'], 'raider');
  assert.equal(flags['Crotalus oreganus (a rattlesnake)'], 'venom');
  assert.equal(flags['Prairie Rattlesnake'], 'venom');
  assert.equal(flags['Virginia Opossum'], 'predator');
  // Domestic animals never show; flagged ones stay out of the groups.
  const grouped = Object.values(rec.groups).flat().map((s) => s.name);
  for (const n of ['Domestic Cat', 'Rock Dove', 'Horse', 'Raccoon', 'Red-tailed Hawk']) assert.ok(!grouped.includes(n), n);
  assert.deepEqual(rec.groups.mammals.map((s) => s.name), ['Western Gray Squirrel']);
  assert.deepEqual(rec.groups.birds.map((s) => s.name), ['American Robin']);
  assert.deepEqual(rec.groups.amphibians.map((s) => s.name), ['Western Toad', 'Pseudacris regilla']);

  // By records: three mammals first, then two others, then the rest.
  assert.deepEqual(predatorOrder(rec), ['Raccoon', 'Coyote', 'Virginia Opossum', 'Red-tailed Hawk', "Cooper's Hawk",
    'Red Fox', 'Bobcat', 'Great Horned Owl']);
  assert.equal(predatorNames(predatorOrder(rec)), "Raccoons, coyotes, Virginia opossums, red-tailed hawks and Cooper's hawks");
});

test('a lookup is kept per county and rounded point: no second round of requests', async () => {
  const first = await wildlifeNear(county('41003', 44.5612, -123.2611), { year: 2026 });
  const asked = fakes.requests.length;
  const again = await wildlifeNear(county('41003', 44.5649, -123.2589), { year: 2026 });
  assert.equal(again, first);
  assert.equal(fakes.requests.length, asked);
  await wildlifeNear(county('41005', 45.1, -122.1), { year: 2026 });
  assert.ok(fakes.requests.length > asked, 'another county asks');
});

test('a failing service gives no predators and no throw, and is asked again later', async () => {
  fakes.fail('species', 503);
  const c = county('41007', 46.0, -123.8);
  const { value, lines } = await quietly(() => predatorsNear(c));
  assert.deepEqual(value, []);
  assert.ok(lines.some((l) => l.startsWith('[sim] wildlife records unavailable')), lines.join('\n'));
  fakes.fail('species', null);
  assert.equal((await predatorsNear(c))[0], 'Raccoon');
});

test('no point, or the service turned off, asks nothing', async () => {
  const asked = fakes.requests.length;
  assert.equal(await wildlifeNear(null), null);
  assert.equal(await wildlifeNear({ name: 'X', fips: '1', lat: null, lng: null }), null);
  setSimServices({ species: '' });
  try {
    assert.equal(await wildlifeNear(county('41009')), null);
  } finally { setSimServices(fakes.services); }
  assert.equal(fakes.requests.length, asked);
});

test('the coop rule names the predators from the lookup', async () => {
  const names = await predatorsNear(county('41011', 45.3, -122.9));
  const box = { minX: -1, maxX: 1, minZ: -1, maxZ: 1 };
  const coop = { uid: 'c', item: byId.get('coop'), x: 0, z: 0, rot: 0, poly: footprintOf({ x: 0, z: 0, rot: 0 }, box), height: 2 };
  const [issue] = checkThing(ruleContext({ things: [coop], predators: names }), 'c').filter((i) => i.rule === 'predators');
  assert.ok(issue.text.startsWith("Raccoons, coyotes, Virginia opossums, red-tailed hawks and Cooper's hawks are recorded within 40 km"));
  assert.equal(checkThing(ruleContext({ things: [coop], predators: [] }), 'c').some((i) => i.rule === 'predators'), false);
});
