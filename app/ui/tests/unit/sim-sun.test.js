import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  sunSamples, sunYear, bestTilt, annualShare, compass, planeYear, panelIrradiance, planeIrradiance, openHours, inLeaf,
} from '../../src/sim/sun/model.js';
import { shadeOf, shadedShare, findSolarSpots, prism, ShadeCasters, BARE_PASS } from '../../src/sim/sun/shade.js';
import { sunHoursMap, SUN_CLASSES, sunClass } from '../../src/sim/sun/hours.js';
import { sunMapMesh, SUN_MAP_NAME } from '../../src/sim/sun/sunmap.js';
import { guessTreeKind, kindsFromMix, photoNeedleAt, TREE_KINDS } from '../../src/sim/sun/kinds.js';
import {
  windows, searchBody, indexUrl, ndviRef, loadSentinelPair, forgetSentinel, pixelsFor,
} from '../../src/sim/sun/sentinel.js';
import { panelShade, panelLabelText, gardenSun, gardenSentence, rackSpot, rackSize, sunNeed } from '../../src/sim/sun/lot.js';
import { panelAzimuth, panelFaces } from '../../src/sim/sun/panels.js';

const box = (cx, cz, hw, hd) => [[cx - hw, cz - hd], [cx + hw, cz - hd], [cx + hw, cz + hd], [cx - hw, cz + hd]];

test('the year of sun: samples above the horizon, best tilt faces the equator, compass words', () => {
  const s = sunSamples(37);
  assert.ok(s.length > 200 && s.every((x) => x.altitude > 1 && x.dni > 0 && x.w > 15));
  assert.equal(sunSamples(37.04), s, 'cached per 0.1°');
  assert.deepEqual(Object.keys(sunYear(37)[0]).sort(), ['altitude', 'az', 'dhi', 'dni', 'w']);
  const north = bestTilt(37);
  assert.equal(north.az, 180);
  assert.ok(north.tilt >= 20 && north.tilt <= 40, `tilt ${north.tilt}`);
  const south = bestTilt(-30);
  assert.equal(south.az, 0, 'arrays face north at −30');
  assert.ok(Math.abs(annualShare(37, north.tilt, 180) - 1) < 1e-9);
  assert.ok(annualShare(37, north.tilt, 0) < 0.8, 'facing away loses');
  assert.ok(planeYear(37, 30, 90) < planeYear(37, 30, 180));
  assert.equal(planeIrradiance, panelIrradiance);
  assert.deepEqual([0, 44, 46, 135, 180, 225, 292, 330].map(compass),
    ['north', 'north-east', 'north-east', 'south-east', 'south', 'south-west', 'west', 'north-west']);
  assert.equal(inLeaf(0, 40), false);
  assert.equal(inLeaf(6, 40), true);
  assert.equal(inLeaf(6, -30), false);
});

// The year's samples written out from the declination and hour angle, to
// hold the samples taken from the sky's sun positions to the same sun.
function samplesByFormula(lat) {
  const R = Math.PI / 180;
  const out = [];
  for (let m = 0; m < 12; m++) {
    const day = 15 + 30.4 * m;
    const decl = 23.45 * Math.sin((360 / 365) * (284 + day) * R) * R;
    for (let hour = 4; hour <= 20; hour += 0.5) {
      const H = 15 * (hour - 12) * R;
      const sinAlt = Math.sin(lat * R) * Math.sin(decl) + Math.cos(lat * R) * Math.cos(decl) * Math.cos(H);
      if (sinAlt <= 0.02) continue;
      const alt = Math.asin(sinAlt);
      let az = Math.acos(Math.max(-1, Math.min(1, (Math.sin(decl) - sinAlt * Math.sin(lat * R)) / (Math.cos(alt) * Math.cos(lat * R))))) / R;
      if (H > 0) az = 360 - az;
      const am = Math.min(38, 1 / sinAlt);
      const dni = 1353 * 0.7 ** (am ** 0.678);
      out.push({ altitude: alt / R, az, dni, dhi: 0.12 * dni + 40 * sinAlt, m });
    }
  }
  return out;
}

test('the year of sun follows the sky\'s sun: the same samples as the formula, north and south', () => {
  for (const lat of [37, -30, 64.2]) {
    const want = samplesByFormula(lat);
    const got = sunSamples(lat);
    assert.equal(got.length, want.length, `samples at ${lat}`);
    got.forEach((s, i) => {
      for (const k of ['altitude', 'az', 'dni', 'dhi']) assert.ok(Math.abs(s[k] - want[i][k]) < 1e-6, `${k} at ${lat}, sample ${i}`);
      assert.equal(s.m, want[i].m);
      const R = Math.PI / 180;
      const d = [-Math.sin(s.az * R) * Math.cos(s.altitude * R), Math.sin(s.altitude * R), Math.cos(s.az * R) * Math.cos(s.altitude * R)];
      assert.ok(d.every((v, j) => Math.abs(v - s.d[j]) < 1e-9), 'direction toward the sun');
    });
  }
});

test('a broadleaf crown passes 55% in January and nothing in July; an evergreen never', () => {
  const dir = [0, Math.sin(Math.PI / 6), -Math.cos(Math.PI / 6)];
  const crown = { id: 't1', x: 0, z: -6, r: 2.5, y0: 1, y1: 8, ever: false };
  assert.deepEqual(shadeOf([0, 1, 0], dir, 0, 40, [crown]).t, BARE_PASS);
  assert.equal(shadeOf([0, 1, 0], dir, 6, 40, [crown]).t, 0);
  assert.equal(shadeOf([0, 1, 0], dir, 0, 40, [{ ...crown, ever: true }]).t, 0);
  const r = shadeOf([0, 1, 0], dir, 6, 40, [crown]);
  assert.equal(r.by, 't1');
  // Pointing away from the crown misses it.
  assert.equal(shadeOf([0, 1, 0], [0, 0.5, Math.sqrt(0.75)], 6, 40, [crown]).t, 1);
});

test('behind a building only the diffuse light is left, charged to the building', () => {
  const lat = 37;
  const { tilt, az } = bestTilt(lat);
  const walls = [prism(box(0, 0, 30, 30), 400)];
  const r = shadedShare([[0, 1, 0]], tilt, az, lat, [], walls);
  let ref = 0;
  let diffuse = 0;
  for (const s of sunSamples(lat)) {
    ref += panelIrradiance(s, tilt, az) * s.w;
    const direct = panelIrradiance(s, tilt, az) - (s.dhi * (1 + Math.cos(tilt * Math.PI / 180)) / 2
      + (s.dni * Math.sin(s.altitude * Math.PI / 180) + s.dhi) * 0.2 * (1 - Math.cos(tilt * Math.PI / 180)) / 2);
    diffuse += (panelIrradiance(s, tilt, az) - direct) * s.w;
  }
  assert.ok(Math.abs(r.share - diffuse / ref) < 1e-9);
  assert.equal(r.by, 'building');
  assert.ok(r.byShare > 0.5);
  assert.equal(shadedShare([[0, 1, 0]], tilt, az, lat, [], []).share, 1);
});

test('solar spots: two candidates 8 m apart give one; roofs are scored too', () => {
  const site = {
    lat: 37, heightAt: () => 0, trees: [], prisms: [], box: [-20, 20, -20, 20], roofs: [{ x: 30, y: 4, z: 0, tilt: 20, az: 90, area: 20, roof: 'b1' }],
    fits: (x, z) => (x === 0 && z === 0) || (x === 8 && z === 0),
  };
  const spots = findSolarSpots(site, 3, 2);
  const ground = spots.filter((s) => s.kind === 'ground');
  assert.equal(ground.length, 1);
  assert.equal(ground[0].az, 180);
  const roof = spots.find((s) => s.kind === 'roof');
  assert.equal(roof.roof, 'b1');
  assert.ok(roof.share < ground[0].share, 'an east face gets less than the open best tilt');
  assert.deepEqual(spots.map((s) => s.share), [...spots.map((s) => s.share)].sort((a, b) => b - a));
  // A crown just south of one spot sends the search to the other.
  const shaded = findSolarSpots({ ...site, roofs: [], trees: [{ id: 'oak', x: 0, z: -5, r: 3, y0: 2, y1: 14, ever: true }] });
  assert.equal(shaded[0].x, 8);
});

test('the sun-hours map: open cells get open-ground hours, a crown shades the cells north of it', () => {
  const lat = 40;
  const open = sunHoursMap({ half: 10, lat, heightAt: () => 0 });
  assert.equal(open.cell, 2);
  assert.equal(open.n, 10);
  assert.ok(open.cells.every((c) => Math.abs(c.hours - openHours(lat)) < 1e-6));
  assert.equal(SUN_CLASSES[open.cells[0].cls].colour, '#f4a23c');
  const crown = { id: 'a', x: 0, z: -4, r: 3, y0: 2, y1: 12, ever: false };
  const shaded = sunHoursMap({ half: 10, lat, heightAt: () => 0, cast: new ShadeCasters([crown], []) });
  const north = shaded.cells.find((c) => c.x === 1 && c.z === 1);
  const south = shaded.cells.find((c) => c.x === 1 && c.z === -9);
  assert.ok(north.hours < south.hours);
  assert.ok(shaded.worst < shaded.best);
  const kept = sunHoursMap({ half: 50, lat, keep: (x) => x > 0, items: [prism(box(10, 10, 3, 3), 3)] });
  assert.equal(kept.cell, 3);
  assert.ok(kept.cells.every((c) => c.x > 0 && !(Math.abs(c.x - 10) < 3 && Math.abs(c.z - 10) < 3)));
  assert.deepEqual([3.9, 4, 7.9, 8, 12].map(sunClass), [0, 1, 2, 3, 3]);
});

test('the sun map: one draw of squares 0.94 of a cell wide, 0.07 m over the ground, in its cells\' colours, finished per vertex', async () => {
  const THREE = await import('three');
  const crown = { id: 'a', x: 0, z: -4, r: 3, y0: 2, y1: 12, ever: true };
  const map = sunHoursMap({ half: 10, lat: 40, heightAt: (x, z) => 0.05 * x + 1, cast: new ShadeCasters([crown], []) });
  assert.ok(new Set(map.cells.map((c) => c.cls)).size > 1, 'the fixture has more than one class');
  const mesh = sunMapMesh(map);
  assert.equal(mesh.name, SUN_MAP_NAME);
  assert.ok(mesh.isMesh && !mesh.isInstancedMesh);
  assert.equal(mesh.geometry.index.count, map.cells.length * 6);
  const pos = mesh.geometry.attributes.position;
  const col = mesh.geometry.attributes.color;
  const a = new THREE.Vector3();
  const b = new THREE.Vector3();
  const c = new THREE.Vector3();
  map.cells.forEach((cell, i) => {
    const xs = [0, 1, 2, 3].map((k) => pos.getX(i * 4 + k));
    const zs = [0, 1, 2, 3].map((k) => pos.getZ(i * 4 + k));
    assert.ok(Math.abs(Math.max(...xs) - Math.min(...xs) - 1.88) < 1e-5 && Math.abs(Math.max(...zs) - Math.min(...zs) - 1.88) < 1e-5);
    assert.ok(Math.abs((Math.max(...xs) + Math.min(...xs)) / 2 - cell.x) < 1e-5 && Math.abs((Math.max(...zs) + Math.min(...zs)) / 2 - cell.z) < 1e-5);
    const want = new THREE.Color(SUN_CLASSES[cell.cls].colour);
    for (let k = 0; k < 4; k++) {
      assert.ok(Math.abs(pos.getY(i * 4 + k) - (cell.y + 0.07)) < 1e-5);
      assert.ok(Math.abs(col.getX(i * 4 + k) - want.r) < 1e-6 && Math.abs(col.getY(i * 4 + k) - want.g) < 1e-6 && Math.abs(col.getZ(i * 4 + k) - want.b) < 1e-6);
    }
  });
  // Every triangle faces up, so the squares are seen from above.
  const idx = mesh.geometry.index;
  for (let t = 0; t < idx.count; t += 3) {
    a.fromBufferAttribute(pos, idx.getX(t));
    b.fromBufferAttribute(pos, idx.getX(t + 1)).sub(a);
    c.fromBufferAttribute(pos, idx.getX(t + 2)).sub(a);
    assert.ok(b.cross(c).y > 0);
  }
  const m = mesh.material;
  assert.ok(m.transparent && m.opacity === 0.58 && !m.depthWrite && m.vertexColors);
  // The pixel only fills in the colour worked out at the corners.
  const lib = THREE.ShaderLib.basic;
  const shader = { vertexShader: lib.vertexShader, fragmentShader: lib.fragmentShader, toneMapping: THREE.CustomToneMapping, outputColorSpace: THREE.SRGBColorSpace };
  m.onBeforeCompile(shader, null);
  assert.match(shader.vertexShader, /#define VL_TONE[\s\S]*#define VL_SRGB[\s\S]*lit \*= vColor\.rgb;[\s\S]*vLit = lit;/);
  assert.match(shader.fragmentShader, /gl_FragColor = vec4\( vLit, diffuseColor\.a \)/);
  assert.doesNotMatch(shader.fragmentShader, /tonemapping_fragment|colorspace_fragment|fog_fragment|color_fragment/);
  assert.equal(sunMapMesh({ cell: 2, n: 2, cells: [], best: null, worst: null }).geometry.index.count, 0);
});

test('kind guesses: crown base, tall enough; no data is an unsure broadleaf', () => {
  const kinds = { needle: 'pine', broad: 'oak' };
  const pine = guessTreeKind({ id: 1, x: 0, z: 0, r: 3, h: 20, cb: 0.7 }, null, undefined, kinds);
  assert.ok(pine.p > 0.5);
  assert.equal(pine.kind, 'pine');
  assert.match(pine.why[0], /^Leaves start 70% of the way up its 20 m: high/);
  const short = guessTreeKind({ id: 2, x: 0, z: 0, r: 2, h: 5, cb: 0.7 }, null, undefined, kinds);
  assert.deepEqual(short, { p: 0.5, kind: 'oak', sure: 'unsure', why: [] });
  const photo = guessTreeKind({ id: 3, x: 0, z: 0, r: 2, h: 12, stop: 0.4 }, null, false, kinds);
  assert.equal(photo.kind, 'oak');
  assert.equal(photo.sure, 'likely');
  assert.equal(photo.why.length, 2);
  // The satellite: greener in winter than the square's reference.
  const n = 4;
  const pair = { half: 20, n, winter: new Float32Array(n * n).fill(0.75), summer: new Float32Array(n * n).fill(0.8), ref: 0.5, wDate: '2025-01-10', sDate: '2025-07-02' };
  const sat = guessTreeKind({ id: 4, x: 0, z: 0, r: 3, h: 15 }, pair, undefined, kinds);
  assert.equal(sat.kind, 'pine');
  assert.equal(sat.why[0], 'Greener than the trees around it in the 2025-01-10 winter satellite photo, against summer (2025-07-02): evergreen');
  const mixed = guessTreeKind({ id: 5, x: 0, z: 0, r: 3, h: 15 }, { ...pair, summer: new Float32Array(n * n).fill(0.47) }, undefined, kinds);
  assert.equal(mixed.p, 0.5);
  assert.match(mixed.why[0], /can't say$/);
  assert.equal(TREE_KINDS.length, 8);
});

test('kinds from the tree mix and the photo plant nearest a tree', () => {
  assert.deepEqual(kindsFromMix(null), { needle: 'pine', broad: 'oak' });
  assert.deepEqual(kindsFromMix({ conifer: [{ name: 'juniper' }], broad: [{ name: 'ash' }, { name: 'tulip poplar' }] }), { needle: 'cedar', broad: 'poplar' });
  const plants = [{ x: 10, z: 0, conifer: true }, { x: 2, z: 0, conifer: false }, { x: 0.5, z: 0, shrub: true }];
  assert.equal(photoNeedleAt({ x: 0, z: 0, r: 2 }, plants), false);
  assert.equal(photoNeedleAt({ x: 0, z: 0, r: 12 }, [plants[0]]), true);
  assert.equal(photoNeedleAt({ x: 0, z: 0, r: 2 }, [{ x: 1, z: 0 }]), undefined);
});

test('Sentinel-2 pair: windows by hemisphere, the search and picture requests, the reference ratio', async () => {
  assert.deepEqual(windows(2026, 40), { winter: ['2025-12-01', '2026-02-28'], summer: ['2026-06-01', '2026-08-31'] });
  assert.deepEqual(windows(2026, -30).winter, ['2026-06-01', '2026-08-31']);
  assert.equal(searchBody(40, -105, ['a', 'b']).datetime, 'aT00:00:00Z/bT23:59:59Z');
  assert.equal(pixelsFor(30), 8);
  assert.equal(pixelsFor(5000), 128);
  const url = indexUrl('https://pc', 'S2 x', 0, 0, 110574, 16);
  assert.ok(url.startsWith('https://pc/api/data/v1/item/bbox/-0.99329'), url);
  assert.ok(url.includes('/16x16.png?collection=sentinel-2-l2a&item=S2%20x&expression=(B08-B04)%2F(B08%2BB04)&rescale=-1,1&asset_as_band=true'));
  assert.equal(ndviRef(new Float32Array([0.1]), new Float32Array([0.9])), 0.7);
  assert.ok(Math.abs(ndviRef(new Float32Array([0.8, 0.4, 0.4, 0.4, 0.8, 0.8]), new Float32Array(6).fill(0.8)) - 1) < 1e-6);

  forgetSentinel();
  const asked = [];
  const fetch = async (u, init) => {
    const body = JSON.parse(init.body);
    asked.push(body.datetime.slice(0, 4));
    // Only 2024's summer and the winter ending in 2024 have clear scenes.
    const clear = body.datetime.startsWith('2023-12') || body.datetime.startsWith('2024-06');
    return { ok: true, json: async () => ({ features: clear ? [{ id: `s-${body.datetime.slice(0, 7)}`, properties: { datetime: `${body.datetime.slice(0, 10)}T10:00:00Z` } }] : [] }) };
  };
  const read = async (u, n) => {
    const winter = u.includes('s-2023-12');
    const px = new Uint8ClampedArray(n * n * 4);
    for (let i = 0; i < n * n; i++) { px[i * 4] = winter ? 200 : 230; px[i * 4 + 3] = i === 0 ? 0 : 255; }
    return px;
  };
  const pair = await loadSentinelPair(40, -105, 40, { base: 'http://x', fetch, read, year: 2026 });
  assert.deepEqual([pair.wDate, pair.sDate, pair.n], ['2023-12-01', '2024-06-01', 8]);
  assert.ok(Number.isNaN(pair.winter[0]));
  assert.ok(Math.abs(pair.summer[1] - (230 / 255 * 2 - 1)) < 1e-6);
  assert.ok(Math.abs(pair.ref - (200 / 255 * 2 - 1) / (230 / 255 * 2 - 1)) < 1e-6);
  assert.equal(await loadSentinelPair(40, -105, 40.2, { base: 'http://x', fetch: () => { throw new Error('asked again'); } }), pair);
  const failing = await loadSentinelPair(41, -105, 40, { base: 'http://x', fetch: async () => ({ ok: false, status: 503 }) });
  assert.equal(failing, null);
  const again = await loadSentinelPair(41, -105, 40, { base: 'http://x', fetch, read, year: 2026 });
  assert.ok(again, 'a failure is forgotten');
  const none = await loadSentinelPair(42, -105, 40, { base: 'http://x', fetch: async () => ({ ok: true, json: async () => ({ features: [] }) }), read });
  assert.equal(none, null);
});

const thing = (uid, x, z, hw, hd, height, extra = {}) => ({
  uid, x, z, rot: 0, ground: 0, base: 0, height, poly: box(x, z, hw, hd), ...extra,
});

test('panel shade: a cabin due south costs a panel 10% or more and is named', () => {
  const panel = { ...thing('p', 0, 0, 1, 0.5, 1.5), builder: 'panel200', rot: 90 };
  assert.equal(panelAzimuth('panel200', 90), 180);
  const cabin = thing('cabin', 0, -6, 4, 3, 4.5);
  const scene = { lat: 37, things: [panel, cabin], crowns: [], prisms: [] };
  const s = panelShade(panel, scene);
  assert.ok(s.loss >= 0.1, `loss ${s.loss}`);
  assert.equal(s.by, 'cabin');
  const north = panelShade(panel, { ...scene, things: [panel, thing('cabin', 0, 8, 4, 3, 4.5)] });
  assert.ok(north.loss < 0.02);
  assert.equal(panelShade(panel, { ...scene, things: [panel, { ...cabin, person: true }] }, { every: 5, byVariant: true }).loss, 0);
  assert.equal(panelLabelText(panel, 37, 0), `On its stand, faces south at 57°: ${Math.round(annualShare(37, 57, 180) * 100)}% of the best spot`);
  assert.match(panelLabelText({ ...panel, mount: { on: 'h', y: 3, tilt: 30 } }, 37, 0.2), /^On the roof, faces south at 30°: \d+% of the best spot \(20% shaded\)$/);
  assert.equal(panelFaces.solar400.tilt, 36);
});

test('garden sun: a bed under a crown, its sentence, and crops by sun need', () => {
  const bed = { ...thing('bed', 0, 0, 1.2, 0.6, 0.4), shape: { minX: -1.2, maxX: 1.2, minZ: -0.6, maxZ: 0.6 } };
  const scene = (crowns) => ({ lat: 37, things: [bed], cast: new ShadeCasters(crowns, []), heightAt: () => 0 });
  const open = gardenSun(bed, scene([]));
  assert.ok(Math.abs(open.hours - open.open) < 1e-9);
  assert.equal(open.by, null);
  const under = gardenSun(bed, scene([{ id: 'big', x: 0, z: -4, r: 5, y0: 1.5, y1: 14, ever: true }]));
  assert.ok(under.hours < open.hours - 2);
  assert.equal(under.by, 'trees');
  const crops = [{ name: 'lettuce', need: 4 }, { name: 'tomatoes', need: 8 }];
  assert.equal(gardenSentence({ hours: 3, open: 12 }, 37, crops),
    'Sun: about 3 hours a day, April to September (open ground here: about 12 hours). Too shady for most vegetables.');
  assert.equal(gardenSentence({ hours: 5, open: 12 }, -33, crops),
    'Sun: about 5 hours a day, October to March (open ground here: about 12 hours). Good for lettuce; tomatoes want more.');
  assert.deepEqual([sunNeed({ sun: 'full' }), sunNeed({ sun: 'part' }), sunNeed({ sun: 'full', sunNote: 'At least 8 hours' })], [6, 4, 8]);
});

test('the ground rack goes left when the right side is the lot edge', () => {
  const home = { x: 0, z: 0, rot: 0, base: 0, shape: { minX: -3, maxX: 3, minZ: -2, maxZ: 2 } };
  const panel = { w: 1, d: 1.7 };
  assert.ok(Math.abs(rackSize(4, panel).w - 2.24) < 1e-9);
  const lot = (maxX) => ({
    heightAt: () => 0, onProperty: (x, z) => Math.abs(z) <= 30 && x >= -30 && x <= maxX, blocked: () => false, others: [], racks: [],
  });
  const open = rackSpot(home, 4, panel, lot(30));
  assert.ok(open.x > 3, 'the right first');
  const left = rackSpot(home, 4, panel, lot(4));
  assert.ok(left.x < -3, `went left: ${JSON.stringify(left)}`);
  assert.deepEqual(Object.keys(left).sort(), ['n', 'rot', 'x', 'y', 'z']);
  const steep = rackSpot(home, 4, panel, { ...lot(30), heightAt: (x) => x * 0.5 });
  assert.equal(steep, null, 'no spot whose corners differ by more than 0.45 m');
  const turned = rackSpot({ ...home, rot: 180 }, 4, panel, lot(4));
  assert.ok(turned.x > 3, 'in the home frame: its right is the world left once turned');
});

test('the lot draws each measured tree by its kind: gone trees leave, cleared brush goes and is counted', async () => {
  const { lotPlants, plantModel, isBrush } = await import('../../src/sim/world/cover.js');
  const list = [
    { id: '1,2', x: 1, z: 2, r: 3, h: 14 }, { id: '5,5', x: 5, z: 5, r: 2.5, h: 12 }, { id: '9,9', x: 9, z: 9, r: 0.6, h: 2 },
    { id: 'b1,1', x: 1, z: 1, r: 0.8, shrub: true }, { x: 80, z: 0, r: 0.7 },
  ];
  const kinds = new Map([['1,2', 'gone'], ['5,5', 'cedar']]);
  const onProperty = (x) => Math.abs(x) < 50;
  const shown = lotPlants(list, { kinds, clear: true, onProperty });
  assert.deepEqual(shown.list.map((p) => p.id ?? 'far'), ['5,5', 'far']);
  assert.equal(shown.cleared, 2);
  assert.equal(lotPlants(list, { kinds }).list.length, 4);
  assert.equal(plantModel(shown.list[0], null).id, 'vegJuniper');
  assert.equal(isBrush({ r: 2 }), false);
});

test('the trees panel: big trees, badge colours, spot rows and only web links', async () => {
  const { bigTrees, badgeColour, webLink, spotText, COLOURS } = await import('../../src/sim/panels/treessun.js');
  const trees = Array.from({ length: 20 }, (_, i) => ({ id: String(i), h: 30 - i }));
  assert.equal(bigTrees(trees).length, 14);
  assert.ok(bigTrees([{ h: 7.9 }]).length === 0);
  assert.equal(badgeColour('gone', { kind: 'oak', sure: 'likely' }), COLOURS.gone);
  assert.equal(badgeColour(null, { kind: 'oak', sure: 'unsure' }), COLOURS.unsure);
  assert.equal(badgeColour('oak', { kind: 'pine', sure: 'unsure' }), COLOURS.broad);
  assert.equal(badgeColour(null, { kind: 'pine', sure: 'maybe' }), COLOURS.evergreen);
  assert.equal(webLink('javascript:alert(1)'), null);
  assert.equal(webLink('file:///etc/passwd'), null);
  assert.equal(webLink('https://usgs.example/scan'), 'https://usgs.example/scan');
  const ground = { kind: 'ground', share: 0.914, az: 180, tilt: 34, x: 0, z: 0, by: 't1', byShare: 0.05 };
  assert.equal(spotText(ground, 0, { treeNumber: () => 2, treeKind: () => 'oak', fromHouse: () => 12, dist: () => '39 ft (12 m)' }),
    'A: 91% of full sun, on the ground, 39 ft (12 m) from the house. Tree 2 (oak) takes 5% of its sun');
  assert.equal(spotText({ kind: 'roof', share: 0.8, az: 200, tilt: 27, area: 21, by: 'building', byShare: 0.01 }, 1),
    'B: 80% of full sun, roof face, 27° facing south, about 10 panels');
});

test('roof faces of a measured gable roof: two faces, down each slope, with tilt and area', async () => {
  const { roofFaces, buildingPrism } = await import('../../src/sim/sun/casters.js');
  const roof = { key: 'h', th: 0, parts: [{ cu: 0, cv: 0, L: 12, W: 8, along: 'v', segs: [{ t0: -4, t1: 0, h0: 3, h1: 6 }, { t0: 0, t1: 4, h0: 6, h1: 3 }, { t0: 4, t1: 5, h0: 3, h1: 3, porch: true }] }] };
  const faces = roofFaces(roof, () => 100);
  assert.deepEqual(faces.map((f) => [f.az, f.tilt, f.area, f.y, f.roof]), [[180, 37, 60, 104.5, 'h'], [0, 37, 60, 104.5, 'h']]);
  assert.equal(buildingPrism({ ring: box(0, 0, 5, 5), wall: 3, roof: 'flat', area: 100 }, 10).top, 13.3);
  assert.equal(buildingPrism({ ring: box(0, 0, 5, 5), wall: 3, roof: 'gable', area: 100 }, 10).top, 14.3);
  assert.equal(buildingPrism({ ring: box(0, 0, 5, 5), wall: 3, roof: 'gable', area: 100 }, 10, 6.2).top, 16.2);
});
