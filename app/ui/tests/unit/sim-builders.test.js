import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { BUILDERS, ALIASES, builderOf, buildParts } from '../../src/sim/models/builders.js';
import { partsBounds } from '../../src/sim/models/kit.js';
import { PALETTE } from '../../src/sim/models/palette.js';
import { modelTemplate, welded } from '../../src/sim/models/model.js';
import { buildRig } from '../../src/sim/people/rig.js';
import * as THREE from 'three';
import { CATALOG, CUSTOM_BUILDS, PACK_SYSTEMS, PRESETS, BUILDER_SHIP_CLASS, byId } from '../../src/sim/catalog/catalog.js';

// Builder ids other modules name: the model library's own list, the shelters
// with built-in floor plans, the foundation defaults, the thing classes of the
// rules, the provisional builders of pack rows and the vegetation models.
const NAMED = `cabin vtcottage modular tinyhouse yurt belltent hobbit earthship rampump rootcellar tomato corn potato squash
beans greens pepper garlic sweetpotato okra apple peach citrus blueberry grain hens ducks sheep cattle rabbits beehives wombat
squaredrop van shed flexpanel array ovenFusion burner kit table chair fridge jug waterkit ibc barrel wellpump shower toilet
bucket naturesHead outhouse biogas puxin heater woodstove firewood firepit propane20 bed marketrow coop greenhouse rocks fence
crate walltent rvtrailer deck bathhouse canvasouthouse septic barnhouse barndo roundhouse domehome farmhouse1 farmhouse2
campsink cistern firstflush gravityfilter solarwaterheater hottub biotoilet powerwall solar400 microhydro tinystove rmh
windowac chestfreezer fruitguild jlf compostbays bsf biochar pigs goats pond ebike greywater man woman kid wind
aframe containerCabin treehouse turfhouse skoolie teardrop utilityTrailer geodome tipi smokehouse woodshed rabbitHutch sauna
cattlePanelHoop batteryShed summerKitchen barn chickenTractor eggMobile humanureBins rocketStove cobOven propane panel panel200
battery batteryBig batterySmall oven pine pineTall car
vegPonderosa vegSpruce vegFir vegPinyon vegJuniper vegOak vegMaple vegCottonwood vegBirch vegAspen vegPalm vegSaguaro vegShrub
vegSage vegLog vegBoulders`.split(/\s+/);

function referencedIds() {
  const ids = new Map();
  const note = (id, from) => { if (id && !ids.has(id)) ids.set(id, from); };
  for (const item of CATALOG) note(item.builder, `catalogue ${item.id}`);
  for (const build of CUSTOM_BUILDS) note(build.builder, `custom build ${build.id}`);
  for (const system of Object.values(PACK_SYSTEMS)) note(system.builder, 'pack system');
  for (const id of Object.keys(BUILDER_SHIP_CLASS)) note(id, 'shipping class');
  for (const preset of PRESETS) {
    for (const placed of preset.items) note(byId.get(placed.id)?.builder ?? (placed.id.includes(':') ? null : placed.id), `preset ${preset.id}`);
  }
  const fit = JSON.parse(readFileSync(new URL('../../src/fit/systems-fit.json', import.meta.url), 'utf8'));
  for (const system of fit.systems) note(system.model, `fit ${system.id}`);
  for (const id of NAMED) note(id, 'named');
  return ids;
}

test('every referenced builder id has a builder, directly or through one alias', () => {
  const missing = [...referencedIds()].filter(([id]) => !builderOf(id)).map(([id, from]) => `${id} (${from})`);
  assert.deepEqual(missing, []);
  for (const [alias, target] of Object.entries(ALIASES)) {
    assert.ok(BUILDERS[target], `alias ${alias} points at a builder`);
    assert.ok(!BUILDERS[alias], `alias ${alias} is not also a builder of its own`);
  }
  assert.equal(builderOf('no-such-builder'), null);
});

test('every builder makes labelled, finite, ground-standing parts in named palette-style colours', () => {
  for (const [id, builder] of Object.entries(BUILDERS)) {
    assert.equal(typeof builder.label, 'string', id);
    const parts = buildParts(id);
    assert.ok(parts.length > 0, `${id} has parts`);
    for (const part of parts) {
      assert.match(part.colour, /^#[0-9A-Fa-f]{6}$/, `${id} ${part.name}`);
      assert.ok(part.geometry.attributes.position.array.every(Number.isFinite), `${id} ${part.name} finite`);
    }
    const { min, max } = partsBounds(parts);
    assert.ok(min[1] > -0.3 && max[1] > 0.005, `${id} stands on the ground (y ${min[1]}..${max[1]})`);
    assert.ok(max[0] - min[0] < 40 && max[2] - min[2] < 40, `${id} is lot-sized`);
  }
});

test('a builder is a function of its seed: the same seed gives the same geometry, another seed may move jittered parts', () => {
  const signature = (parts) => parts.map((p) => `${p.name}:${p.colour}:${Array.from(p.geometry.attributes.position.array, (v) => v.toFixed(4)).join(',')}`).join('|');
  for (const id of Object.keys(BUILDERS)) assert.equal(signature(buildParts(id, 42)), signature(buildParts(id, 42)), id);
  // rocks and herds draw from the random source, so their seed shows
  assert.notEqual(signature(buildParts('rocks', 1)), signature(buildParts('rocks', 2)));
  assert.equal(signature(buildParts('pinetall')), signature(buildParts('pineTall')));
});

test('models carry the pieces other code looks for by name', () => {
  const names = (id) => new Set(buildParts(id).map((p) => p.name));
  for (const id of ['cabin', 'vtcottage', 'shed', 'farmhouse1', 'tinyhouse', 'barnhouse']) {
    const n = names(id);
    for (const piece of ['walls', 'roof', 'door', 'window']) assert.ok(n.has(piece), `${id} has ${piece}`);
  }
  assert.ok(names('array').has('panel') && names('array').has('rack'));
  for (const id of ['goats', 'sheep', 'pigs', 'hens', 'cattle', 'ducks', 'coop']) assert.ok(names(id).has('animal'), `${id} has animals`);
  for (const id of ['man', 'woman', 'kid']) assert.ok(names(id).has('head') && names(id).has('legs'));
  assert.ok(buildParts('wind').some((p) => p.flags.spin), 'turbine blades spin');
  assert.ok(PALETTE.ground === '#6F9E50' && PALETTE.timber === '#B98A57' && PALETTE.roof === '#3F6B4E');
});

test('every model draws its parts indexed: the same corners, normals and colours, within the same bounds', () => {
  const corners = { flat: 0, drawn: 0 };
  for (const id of Object.keys(BUILDERS)) {
    for (const m of modelTemplate(id).meshes) {
      const g = m.geometry, f = m.flat;
      assert.ok(g.index && g.index.count === f.attributes.position.count, `${id} ${m.name}: one index per corner`);
      for (const name of ['position', 'normal', 'color']) {
        const A = g.attributes[name].array, F = f.attributes[name].array;
        for (let i = 0; i < g.index.count; i++) {
          for (let k = 0; k < 3; k++) {
            const off = Math.abs(A[g.index.getX(i) * 3 + k] - F[i * 3 + k]);
            if (!(off <= 1e-4)) assert.fail(`${id} ${m.name}: ${name} of corner ${i} off by ${off}`);
          }
        }
      }
      assert.deepEqual(g.boundingBox, f.boundingBox, `${id} ${m.name}`);
      if (m.open) assert.ok(m.open.index, `${id} ${m.name}: the open geometry is indexed too`);
      corners.flat += f.attributes.position.count;
      corners.drawn += g.attributes.position.count;
    }
  }
  // about 3 corners of a triangle list in 10 are new
  assert.ok(corners.drawn < corners.flat / 2, `the models shade ${corners.drawn} of ${corners.flat} corners`);
});

test('welding joins corners equal in every attribute, integers exactly; the figures are skinned indexed', () => {
  // two triangles sharing an edge; one shared corner differs only in its bone
  const g = new THREE.BufferGeometry();
  g.setAttribute('position', new THREE.BufferAttribute(new Float32Array([0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0.00002, 1, 1, 0, 0, 1, 0]), 3));
  g.setAttribute('skinIndex', new THREE.BufferAttribute(new Uint16Array([0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 3, 0, 0, 0]), 4));
  const w = welded(g);
  // corner 3 is corner 1 (the same bone, 0.02 mm apart); corner 5 has another bone than corner 2
  assert.deepEqual([...w.index.array], [0, 1, 2, 1, 3, 4]);
  assert.equal(w.attributes.skinIndex.array.constructor, Uint16Array);
  assert.deepEqual([...w.attributes.skinIndex.array].filter((_, i) => i % 4 === 0), [0, 1, 2, 4, 3]);
  assert.deepEqual(w.boundingBox, g.boundingBox);
  for (const who of ['man', 'woman', 'kid']) {
    let figure = null;
    buildRig(who).model.traverse((o) => { if (o.isSkinnedMesh) figure = o; });
    const geo = figure.geometry;
    assert.ok(geo.index && geo.attributes.position.count < geo.index.count / 3, `${who}: ${geo.attributes.position.count} corners for ${geo.index.count}`);
  }
});
