// The core's sun tools: panel shade and its label, garden sun, the ground
// rack spot, the sun map, the "Trees & sun" tool, clearing the brush and the
// ground cover. Everything is asked of the pure sun modules with the scene as
// it stands; answers are kept per scene signature, which grows whenever the
// design, the plants, the buildings or the brush change.
import { byId } from '../catalog/catalog.js';
import { isPersonId } from '../core/place.js';
import { measuredPlants, isBrush } from '../world/cover.js';
import { coverCell } from '../lot/photo.js';
import { GroundCover } from '../models/groundcover.js';
import { pathMowing } from '../world/mow.js';
import { drawThing } from '../draw/host.js';
import { QUALITY } from '../world/quality.js';
import { ShadeCasters } from './shade.js';
import { compass } from './model.js';
import { sunCells, withHours } from './hours.js';
import { panelShade, panelLabelText, panelFactor, gardenSun, gardenSentence, rackSpot as findRack, thingPrism } from './lot.js';
import { scanCrown, plantCrown, buildingPrism, roofTop, roofFaces } from './casters.js';
import { guessTreeKind, kindsFromMix, photoNeedleAt } from './kinds.js';
import { loadSentinelPair } from './sentinel.js';
import { runSunJob } from './work.js';
import { sunMapMesh, fillKey, SUN_MAP_NAME } from './sunmap.js';
import { rotFacing, isPanelBuilder } from './panels.js';
import { TreesSunPanel } from '../panels/treessun.js';
import { buildingKey, cleanOutline } from '../lot/outline.js';
import { roofOf } from '../world/context.js';
import { insidePoly, footprintOf, pointSegment } from '../edit/geometry.js';
import { meanPoint } from '../lot/geo.js';
import { toWorld } from '../joins/frame.js';
import { lengthText } from '../rules/words.js';

const SUN_MAP_AFTER_MS = 600;
const COVER_AFTER_MS = 160;
const CACHE_MAX = 400;
const ARRAY_ID = 'array';
const ARRAY_FACE = '+z';
const TRUNK_R = 0.3;

const r2 = (v) => Math.round(v * 100) / 100;
// A bed tried away from its place gets back the trees it cleared there,
// within this far of where it stood.
const CLEARED_BACK = 1.2;

const holds = (b, x, z) => x >= b.x0 && x <= b.x1 && z >= b.z0 && z <= b.z1;

// The uid of the first block holding (x, z), or null. A loop: the ground
// cover asks it for every blade.
function clearedBy(blocks, x, z) {
  for (const b of blocks) if (holds(b, x, z)) return b.uid;
  return null;
}

// Every block holding (x, z).
const allClearing = (blocks, x, z) => blocks.filter((b) => holds(b, x, z)).map((b) => b.uid);

export class LotSunTools {
  constructor(app) {
    this.app = app;
    this.sig = 0;
    this.sceneKey = null;
    this.caches = { shade: new Map(), by: new Map(), garden: new Map() };
    this.guesses = new Map();
    this.mapOn = false;
    this.mapToken = 0;
    this.mesh = null;
    this.key = null;
    this.pair = null;
    this.appliedKinds = '';
    this.clearShown = false;
    const w = app.world;
    if (!GroundCover.group.parent) w.scene.add(GroundCover.group);
    // New plants, land cover or neighbours change the shade and the cover.
    for (const hook of ['onPlants', 'onContext']) {
      const before = w[hook];
      w[hook] = (...args) => { before?.(...args); this.sceneChanged(); };
    }
  }

  sceneChanged() {
    if (this.app.disposed) return;
    this.sceneKey = null;
    this.stale();
    this.markCleared();
    this.panel?.stale();
    this.scheduleCover();
    this.redrawMapSoon();
  }

  redrawMapSoon() {
    if (!this.mapOn) return;
    clearTimeout(this.mapTimer);
    this.mapTimer = setTimeout(() => { if (this.mapOn && !this.app.disposed) this.drawMap(); }, SUN_MAP_AFTER_MS);
  }

  get world() { return this.app.world; }

  // The county's latitude, else the pin's, else 37.
  lat() {
    const c = this.app.county?.lat;
    if (Number.isFinite(c)) return c;
    const p = this.app.landPin?.pin?.lat;
    return Number.isFinite(p) ? p : 37;
  }

  // ---- scene and caches ----

  // A change of the design, the plants, the buildings or the brush: every
  // kept answer goes, the ground the placed things keep clear with them.
  stale() {
    this.sig++;
    this.scene = null;
    this.blocks = null;
    for (const c of Object.values(this.caches)) c.clear();
  }

  checkScene() {
    const w = this.world;
    const key = [w.plants, w.context, w.land, w.treeMix, this.app.state.clear === true];
    if (!this.sceneKey || key.some((v, i) => v !== this.sceneKey[i])) {
      this.sceneKey = key;
      this.guesses.clear();
      this.stale();
    }
  }

  things() {
    const app = this.app;
    return app.state.items.map((p) => {
      const item = byId.get(p.id);
      const shape = app.shapeOf(p);
      const ground = app.world.heightAt(p.x, p.z);
      return {
        uid: p.uid, id: p.id, builder: item?.builder ?? 'crate', category: item?.category, x: p.x, z: p.z, rot: p.rot, mount: p.mount,
        ground, base: this.baseOf(p), height: shape.maxY, poly: app.polyOf(p), shape,
        person: isPersonId(p.id), mounted: Boolean(p.mount), flat: shape.maxY < 0.3,
      };
    });
  }

  // The height a thing's shade prism starts at: where the core seats it (on
  // its mount, pad or foundation), the ground without a core that says.
  baseOf(p) {
    if (p.mount) return p.mount.y;
    return typeof this.app.restY === 'function' ? this.app.restY(p) : this.world.heightAt(p.x, p.z);
  }

  scanTrees() {
    const scan = this.world.plants?.scan;
    return (scan?.trees ?? scan?.list?.filter((t) => !t.shrub) ?? []).filter((t) => Number.isFinite(t.x) && Number.isFinite(t.h));
  }

  kindOf(t) { return this.app.state.trees?.[t.id] ?? this.guess(t).kind; }

  // Crowns of every drawn tree: scanned trees (3 m and more, not gone), the
  // photo's plants and the landscape's outside the measured areas, as
  // {crowns, cleared}: measured plants under a placed thing are cleared, kept
  // aside as [{crown, by (the uids of the things that cleared it)}].
  crowns() {
    const w = this.world;
    const h = (x, z) => w.heightAt(x, z);
    const out = [];
    const scan = this.scanTrees();
    const brushGone = this.app.state.clear === true;
    const blocks = this.clearBlocks();
    const cleared = [];
    const keep = (c) => {
      const by = allClearing(blocks, c.x, c.z);
      if (by.length) cleared.push({ crown: c, by });
      else out.push(c);
    };
    for (const t of scan) {
      if (t.h < 3 || this.kindOf(t) === 'gone') continue;
      keep(scanCrown(t, h(t.x, t.z), this.kindOf(t)));
    }
    const measured = w.look === 'plain' ? { list: [], areas: [] } : measuredPlants(w.plants);
    const scanBox = w.plants?.scan?.box;
    const inScan = (p) => scanBox && p.x >= scanBox.minX && p.x <= scanBox.maxX && p.z >= scanBox.minZ && p.z <= scanBox.maxZ;
    for (const p of measured.list) {
      if (p.shrub || !(p.r > 0) || (scan.length && inScan(p))) continue;
      if (brushGone && isBrush(p) && w.onProperty(p.x, p.z, 0)) continue;
      keep(plantCrown(p, h(p.x, p.z)));
    }
    const inAreas = (c) => measured.areas.some((a) => c.x >= a.minX && c.x <= a.maxX && c.z >= a.minZ && c.z <= a.maxZ);
    for (const c of w.vegAll ?? []) {
      if (inAreas(c)) continue;
      if (brushGone && isBrush(c) && w.onProperty(c.x, c.z, 0)) continue;
      out.push({ id: null, ...c });
    }
    return { crowns: out, cleared };
  }

  buildingPrisms() {
    const w = this.world;
    return (w.context?.buildings ?? []).filter((b) => Array.isArray(b.ring) && b.ring.length >= 3).map((b) => {
      const c = meanPoint(b.ring);
      const roof = roofOf(b, w.context?.roofs ?? null, cleanOutline(b.ring));
      return buildingPrism(b, w.heightAt(c[0], c[1]), roof ? roofTop(roof) : null);
    });
  }

  sceneNow() {
    this.checkScene();
    if (this.scene) return this.scene;
    const { crowns, cleared } = this.crowns();
    const prisms = this.buildingPrisms();
    this.scene = {
      lat: this.lat(), things: this.things(), crowns, cleared, prisms, cast: new ShadeCasters(crowns, prisms),
      heightAt: (x, z) => this.world.heightAt(x, z),
    };
    return this.scene;
  }

  remember(cache, key, make) {
    if (cache.has(key)) return cache.get(key);
    const v = make();
    if (cache.size >= CACHE_MAX) cache.delete(cache.keys().next().value);
    cache.set(key, v);
    return v;
  }

  thingKey(p, extra = '') {
    return `${p.uid}|${r2(p.x)}|${r2(p.z)}|${p.rot}|${p.mount?.y ?? ''}|${this.app.state.items.length}|${this.sig}|${extra}`;
  }

  // The scene and the placed thing as the sun sees it, where the caller
  // has it: the rules try things at other spots than the design's.
  at(placed) {
    const s = this.sceneNow();
    const t = placed && s.things.find((x) => x.uid === placed.uid);
    if (!t) return null;
    const x = Number.isFinite(placed.x) ? placed.x : t.x;
    const z = Number.isFinite(placed.z) ? placed.z : t.z;
    const rot = Number.isFinite(placed.rot) ? placed.rot : t.rot;
    if (x === t.x && z === t.z && rot === t.rot) return { s, t };
    const ground = this.world.heightAt(x, z);
    const mount = placed.mount ?? t.mount;
    const poly = Array.isArray(placed.poly) ? placed.poly : footprintOf({ x, z, rot }, t.shape);
    const own = this.app.state.items.find((q) => q.uid === t.uid);
    const base = this.baseOf({ ...own, x, z, rot, mount });
    return { s, t: { ...t, x, z, rot, poly, ground, mount, base } };
  }

  panelThing(placed) {
    const got = this.at(placed);
    return got && isPanelBuilder(got.t.builder) ? got : null;
  }

  // The core's panel shade {loss, by}.
  shadeOf(placed) {
    const got = this.panelThing(placed);
    if (!got) return null;
    return this.remember(this.caches.shade, this.thingKey(got.t), () => panelShade(got.t, got.s));
  }

  // The placement rule's shade-by: people and mounted things do not count.
  shadeBy(placed, precise = true) {
    const got = this.at(placed);
    if (!got || !(byId.get(got.t.id)?.specs?.watts > 0)) return null;
    return this.remember(this.caches.by, this.thingKey(got.t, precise ? 'p' : 'q'),
      () => panelShade(got.t, got.s, { every: precise ? 5 : 2, byVariant: true }));
  }

  gardenSunOf(placed) {
    const got = this.at(placed);
    if (!got) return null;
    return this.remember(this.caches.garden, this.thingKey(got.t), () => gardenSun(got.t, this.movedBedScene(got)));
  }

  // A bed tried away from its place: the trees only it cleared there, within
  // 1.2 m of where it stood, stand again.
  movedBedScene({ s, t }) {
    const own = s.things.find((x) => x.uid === t.uid);
    if (!own || (own.x === t.x && own.z === t.z && own.rot === t.rot)) return s;
    const back = s.cleared.filter(({ crown, by }) => by.length === 1 && by[0] === t.uid
      && (insidePoly(own.poly, crown.x, crown.z) || own.poly.some((q, i) => pointSegment(crown.x, crown.z, own.poly[(i + own.poly.length - 1) % own.poly.length], q) <= CLEARED_BACK)));
    if (!back.length) return s;
    const crowns = [...s.crowns, ...back.map((c) => c.crown)];
    return { ...s, crowns, cast: new ShadeCasters(crowns, s.prisms) };
  }

  panelLabel(uid) {
    const p = this.app.itemOf(uid);
    const got = p && this.panelThing(p);
    if (!got) return null;
    return panelLabelText(got.t, this.lat(), this.shadeOf(p)?.loss ?? 0);
  }

  // A panel's facing and sun where it would stand (the placing ghost), or null.
  panelLabelFor(thing) {
    const builder = byId.get(thing?.id)?.builder;
    return isPanelBuilder(builder) ? panelLabelText({ ...thing, builder }, this.lat()) : null;
  }

  // A panel's watts as they count in the maths: rated watts by the same
  // factor as its label. Null for anything that is not a panel.
  panelWatts(placed) {
    const item = byId.get(placed?.id);
    // before the scene: effective() asks for every rated thing on every change
    if (!isPanelBuilder(item?.builder)) return null;
    const watts = item.specs?.watts;
    const got = Number.isFinite(watts) ? this.panelThing(placed) : null;
    if (!got) return null;
    return Math.round(watts * panelFactor(got.t, this.lat(), this.shadeOf(placed)?.loss ?? 0));
  }

  gardenSentence(placed) {
    const sun = this.gardenSunOf(placed);
    return sun ? gardenSentence(sun, this.lat(), this.crops()) : null;
  }

  // The garden planner's crops with their sun needs, when a crop list is
  // attached to the core.
  crops() {
    const list = typeof this.app.cropList === 'function' ? this.app.cropList() : [];
    return (Array.isArray(list) ? list : []).filter((c) => c && typeof c.name === 'string' && Number.isFinite(c.need));
  }

  // ---- ground rack ----

  rackSpot(uid, n, product) {
    const app = this.app;
    const home = app.itemOf(uid);
    if (!home || !(n > 0)) return null;
    const w = app.world;
    const box = (poly) => {
      const xs = poly.map((q) => q[0]);
      const zs = poly.map((q) => q[1]);
      return { x0: Math.min(...xs), x1: Math.max(...xs), z0: Math.min(...zs), z1: Math.max(...zs) };
    };
    const others = app.state.items.filter((p) => p.uid !== uid && !p.mount).map((p) => box(app.polyOf(p)));
    const racks = app.state.items.filter((p) => p.uid !== uid && p.interior?.solar?.ground).map((p) => {
      const [x, z] = toWorld(p, p.interior.solar.ground.x, p.interior.solar.ground.z);
      return { x0: x - 2, x1: x + 2, z0: z - 2, z1: z + 2 };
    });
    return findRack({ x: home.x, z: home.z, rot: home.rot, base: w.heightAt(home.x, home.z), shape: app.shapeOf(home) }, n, product, {
      heightAt: (x, z) => w.heightAt(x, z), onProperty: (x, z) => w.onProperty(x, z, 0), blocked: (x, z) => w.blocked(x, z), others, racks,
    });
  }

  // ---- the sun map ----

  toggleMap(on = !this.mapOn) {
    this.mapOn = Boolean(on);
    if (this.mapOn) {
      if (!this.key) {
        this.key = document.createElement('div');
        this.key.className = 'sim-sunkey';
        this.app.root.appendChild(this.key);
      }
      this.key.hidden = false;
      fillKey(this.key, null, this.lat(), () => this.toggleMap(false));
      this.drawMap();
    } else {
      this.mapToken++;
      clearTimeout(this.mapTimer);
      this.dropMesh();
      if (this.key) this.key.hidden = true;
      this.app.pacer.request();
    }
    this.app.root.dataset.sunMap = this.mapOn ? '1' : '';
  }

  dropMesh() {
    if (!this.mesh) return;
    this.mesh.removeFromParent();
    this.mesh.geometry.dispose();
    this.mesh.material.dispose();
    this.mesh = null;
    this.world.changed = true;
  }

  async drawMap() {
    const token = ++this.mapToken;
    const started = performance.now();
    const w = this.world;
    const s = this.sceneNow();
    const outline = w.context?.outline ?? null;
    const keep = (x, z) => (outline ? w.onProperty(x, z, 0) : true) && !w.inBuilding(x, z);
    const items = s.things.filter((t) => !t.person).map(thingPrism);
    const grid = sunCells({ half: w.half, heightAt: (x, z) => w.heightAt(x, z), keep, items });
    let hours;
    try {
      hours = await runSunJob({ kind: 'hours', cells: grid.cells, lat: s.lat, crowns: s.crowns, prisms: s.prisms, items });
    } catch (err) {
      console.warn('[sim] sun map failed', err?.message ?? err);
      return;
    }
    if (token !== this.mapToken || !this.mapOn || this.app.disposed) return;
    const map = withHours(grid, hours);
    this.dropMesh();
    this.mesh = sunMapMesh(map);
    w.scene.add(this.mesh);
    this.lastMap = map;
    fillKey(this.key, map, s.lat, () => this.toggleMap(false));
    w.changed = true;
    this.app.pacer.request();
    console.info(`[sim] sun map in ${Math.round(performance.now() - started)} ms`);
  }

  // ---- trees and solar spots ----

  guess(t) {
    const mix = this.world.treeMix;
    const key = `${t.id}|${this.pair ? 1 : 0}|${mix?.records ?? 0}`;
    if (this.guesses.has(key)) return this.guesses.get(key);
    const g = guessTreeKind(t, this.pair, photoNeedleAt(t, this.world.plants?.list), kindsFromMix(mix));
    this.guesses.set(key, g);
    return g;
  }

  treesOnLot() {
    return this.scanTrees().filter((t) => this.world.onProperty(t.x, t.z, 0)).sort((a, b) => b.h - a.h);
  }

  setKind(id, kind) {
    const app = this.app;
    const now = app.state.trees?.[id] ?? null;
    if ((kind ?? null) === now) return;
    app.mutate((s) => {
      const trees = { ...(s.trees ?? {}) };
      if (kind) trees[id] = kind;
      else delete trees[id];
      if (Object.keys(trees).length) s.trees = trees;
      else delete s.trees;
    });
  }

  // The world draws each measured tree by its kind; gone trees leave it.
  applyKinds() {
    const kinds = this.app.state.trees ?? {};
    const text = JSON.stringify(kinds);
    if (text === this.appliedKinds) return;
    this.appliedKinds = text;
    this.world.treeKinds = new Map(Object.entries(kinds));
    this.world.refreshPlants();
  }

  loadPair() {
    const pin = this.app.landPin?.pin;
    const box = this.world.plants?.scan?.box;
    if (!pin || this.pairFor === `${pin.lat},${pin.lon}`) return;
    this.pairFor = `${pin.lat},${pin.lon}`;
    const half = box ? Math.max(Math.abs(box.minX), Math.abs(box.maxX), Math.abs(box.minZ), Math.abs(box.maxZ)) : this.world.half + 25;
    loadSentinelPair(pin.lat, pin.lon, half).then((pair) => {
      if (!pair || this.app.disposed) return;
      this.pair = pair;
      this.guesses.clear();
      this.panel?.stale();
    });
  }

  // The site for the solar-spot search, as plain data for the worker.
  solarSite() {
    const w = this.world;
    const s = this.sceneNow();
    const scan = this.scanTrees().filter((t) => t.h >= 3 && this.kindOf(t) !== 'gone');
    const placed = s.things.filter((t) => !t.person);
    const prisms = [...s.prisms, ...placed.map(thingPrism)];
    const half = w.half;
    const step = 2;
    const x0 = -half, z0 = -half;
    const nx = Math.floor((2 * half) / step) + 1;
    const nz = nx;
    const fit = new Uint8Array(nx * nz);
    const y = new Float32Array(nx * nz);
    const [hw, hd] = [3, 1.75];
    const polys = placed.map((t) => t.poly);
    for (let i = 0; i < nx; i++) {
      for (let j = 0; j < nz; j++) {
        const x = x0 + i * step;
        const z = z0 + j * step;
        const k = i * nz + j;
        y[k] = w.heightAt(x, z);
        const pts = [[x - hw, z - hd], [x + hw, z - hd], [x + hw, z + hd], [x - hw, z + hd], [x, z]];
        if (!pts.every(([px, pz]) => w.onProperty(px, pz, 0) && !w.blocked(px, pz))) continue;
        const rect = { x0: x - hw, x1: x + hw, z0: z - hd, z1: z + hd };
        if (polys.some((poly) => poly.some(([px, pz]) => px >= rect.x0 && px <= rect.x1 && pz >= rect.z0 && pz <= rect.z1)
          || pts.some(([px, pz]) => insidePoly(poly, px, pz)))) continue;
        if (scan.some((t) => {
          const dx = Math.max(rect.x0 - t.x, 0, t.x - rect.x1);
          const dz = Math.max(rect.z0 - t.z, 0, t.z - rect.z1);
          return Math.hypot(dx, dz) < TRUNK_R + 1;
        })) continue;
        fit[k] = 1;
      }
    }
    const roofs = [];
    for (const b of w.context?.buildings ?? []) {
      if (!Array.isArray(b.ring) || b.ring.length < 3 || !(b.area >= 40)) continue;
      const c = meanPoint(b.ring);
      const r = w.onProperty(c[0], c[1], 0) ? roofOf(b, w.context?.roofs ?? null, cleanOutline(b.ring)) : null;
      if (r) roofs.push(...roofFaces({ ...r, key: buildingKey(b.ring) }, (x, z) => w.heightAt(x, z)));
    }
    return {
      lat: s.lat, trees: [...scan.map((t) => scanCrown(t, w.heightAt(t.x, t.z), this.kindOf(t))), ...s.crowns.filter((c) => c.id === null)],
      prisms, box: [x0, x0 + (nx - 1) * step, z0, z0 + (nz - 1) * step], roofs, grid: { x0, z0, step, nx, nz, fit, y },
    };
  }

  async solarSpots() {
    const started = performance.now();
    await new Promise((r) => setTimeout(r, 30));
    const list = await runSunJob({ kind: 'spots', site: this.solarSite(), count: 3, step: 2 });
    console.info(`[sim] solar spots in ${Math.round(performance.now() - started)} ms`);
    return list;
  }

  placeArray(spot) {
    const app = this.app;
    const rot = rotFacing(ARRAY_FACE, spot.az);
    const uid = app.placeAt(ARRAY_ID, { x: spot.x, z: spot.z, rot });
    if (!uid) return;
    app.toast(`A 1.6 kW array where it gets ${Math.round(spot.share * 100)}% of full sun, facing ${compass(spot.az)} · ${app.undoKey()} undoes it`);
  }

  // Distance from the nearest wall of a house of at least 40 m² on the property.
  fromHouse(x, z) {
    const w = this.world;
    let best = null;
    for (const b of w.context?.buildings ?? []) {
      if (!Array.isArray(b.ring) || !(b.area >= 40)) continue;
      const c = meanPoint(b.ring);
      if (!w.onProperty(c[0], c[1], 0)) continue;
      for (let i = 0, j = b.ring.length - 1; i < b.ring.length; j = i++) {
        const d = pointSegment(x, z, b.ring[j], b.ring[i]);
        if (best === null || d < best) best = d;
      }
    }
    return best;
  }

  openTrees() {
    const app = this.app;
    if (!this.panel) {
      this.panel = new TreesSunPanel({
        root: app.root, scene: app.world.scene,
        trees: () => this.treesOnLot(),
        scan: () => {
          const scan = this.world.plants?.scan;
          return scan ? { project: scan.project ?? null, year: scan.year ?? null, src: scan.url ?? scan.src ?? null } : null;
        },
        guess: (t) => this.guess(t), kind: (id) => app.state.trees?.[id] ?? null,
        setKind: (id, kind) => this.setKind(id, kind),
        focus: (x, z) => {
          const y = this.world.heightAt(x, z) + 2;
          app.glide.start({ target: app.world.controls.target, position: app.world.camera.position },
            { target: { x, y, z }, position: { x: x + 14, y: y + 10, z: z + 18 } });
          app.pacer.request();
        },
        groundY: (x, z) => this.world.heightAt(x, z),
        sunMap: (on) => this.toggleMap(on),
        rerender: () => { this.world.changed = true; app.pacer.request(); },
        solar: () => this.solarSpots(),
        placeArray: (spot) => this.placeArray(spot),
        fromHouse: (x, z) => this.fromHouse(x, z),
        dist: (m) => lengthText(m),
        openUrl: (url) => app.open(url),
      });
    }
    this.loadPair();
    this.panel.toggle(true);
  }

  // ---- clearing the brush ----

  clearTitle() {
    return this.app.state.clear === true ? 'The brush is cleared: click to put it back'
      : 'Clear the brush off the property: bushes, saplings and small trees go, the big trees stay';
  }

  toggleClear() {
    const app = this.app;
    const on = app.state.clear !== true;
    app.mutate((s) => { if (on) s.clear = true; else delete s.clear; });
    if (!on) { app.toast('The brush is back'); return; }
    const n = this.world.brushCleared ?? 0;
    if (!n) { app.toast('No brush on the lot to clear (it shows with the Real 3D look)'); return; }
    const where = this.world.context?.outline ? 'the parcel' : 'the lot';
    app.toast(`Cleared ${n} bush(es), sapling(s) and small tree(s) off ${where}; the big trees stay · ${app.undoKey()} undoes it`);
  }

  // ---- ground cover and cleared ground ----

  // The ground each placed thing keeps clear: its footprint's box and 0.6 m
  // round it (not people, not Landscape things), and a furnished home's
  // ground rack. [{x0, x1, z0, z1, uid}]. Kept until stale(): the cleared
  // plants, the crowns and the ground cover all ask for it.
  clearBlocks() {
    this.blocks ??= this.measureBlocks();
    return this.blocks;
  }

  measureBlocks() {
    const app = this.app;
    const blocks = [];
    for (const p of app.state.items) {
      if (isPersonId(p.id) || byId.get(p.id)?.category === 'Landscape') continue;
      const poly = app.polyOf(p);
      const xs = poly.map((q) => q[0]);
      const zs = poly.map((q) => q[1]);
      blocks.push({ x0: Math.min(...xs) - 0.6, x1: Math.max(...xs) + 0.6, z0: Math.min(...zs) - 0.6, z1: Math.max(...zs) + 0.6, uid: p.uid });
      const g = p.interior?.solar?.ground;
      if (g) {
        const [x, z] = toWorld(p, g.x, g.z);
        blocks.push({ x0: x - 2.5, x1: x + 2.5, z0: z - 2.5, z1: z + 2.5, uid: p.uid });
      }
    }
    return blocks;
  }

  // The measured plants the placed things clear go from the lot: the world
  // is told when the cleared ones change.
  markCleared() {
    const w = this.world;
    const blocks = this.clearBlocks();
    const list = w.look === 'plain' ? [] : measuredPlants(w.plants).list;
    const gone = [];
    list.forEach((p, i) => { if (clearedBy(blocks, p.x, p.z) !== null) gone.push(i); });
    const key = `${list.length}:${gone.join(',')}`;
    if (key === this.clearedKey) return;
    this.clearedKey = key;
    // Exactly these plants leave: the test must not hold on to blocks that
    // move on while the same plants stay cleared.
    const at = new Set(gone.map((i) => `${list[i].x},${list[i].z}`));
    w.setClearedBy?.(at.size ? (x, z) => at.has(`${x},${z}`) : null);
  }

  coverSite() {
    const app = this.app;
    const w = this.world;
    const near = w.landcover?.near ?? null;
    const blocks = this.clearBlocks();
    const paths = (app.state.builds ?? []).filter((b) => b?.kind === 'path');
    const stopUids = new Set(paths.flatMap((b) => b.stops ?? []));
    const stops = app.state.items.filter((p) => stopUids.has(p.uid)).map((p) => drawThing(p, byId.get(p.id), app.shapeOf(p)));
    const mowing = pathMowing(paths, stops);
    const site = {
      heightAt: (x, z) => w.heightAt(x, z),
      blocked: (x, z) => clearedBy(blocks, x, z) !== null || w.inBuilding(x, z)
        || Boolean(mowing?.clear(x, z)) || Boolean(w.camClear?.(x, z)),
    };
    if (mowing) site.mow = mowing.mow;
    if (near) {
      site.greenShare = near.greenShare;
      site.density = (x, z) => {
        const c = coverCell(near, x, z);
        if (c < 0) return 1;
        return Math.max(0, Math.min(1, 0.12 + 1.4 * near.green[c] - 0.3 * near.bare[c] + 0.45 * near.tree[c]));
      };
    }
    return site;
  }

  buildCover() {
    const w = this.world;
    const q = QUALITY[w.quality] ?? {};
    const level = w.quality === 'low' ? 0 : (q.near ?? 1);
    if ((w.look ?? 'real') !== 'real' || !(level > 0)) {
      // none was drawn (Low, or another look): no frame to draw again
      if (!GroundCover.group.children.length) return;
      GroundCover.clear();
    } else {
      GroundCover.build(w.biome?.id ?? 'meadow', w.half, this.coverSite(), level);
      if (w.quality === 'low') w.applyShading?.();
    }
    w.shadowsDirty = true;
    w.changed = true;
    this.app.pacer.request();
  }

  scheduleCover(now = false) {
    clearTimeout(this.coverTimer);
    if (now) { this.buildCover(); return; }
    this.coverTimer = setTimeout(() => { if (!this.app.disposed) this.buildCover(); }, COVER_AFTER_MS);
  }

  // ---- the core's after-change tail ----

  afterChange() {
    const app = this.app;
    const clear = app.state.clear === true;
    if (this.world.brushClear !== clear) this.world.setClearBrush(clear);
    this.applyKinds();
    this.stale();
    this.markCleared();
    this.panel?.stale();
    if (app.clearBtn) {
      app.clearBtn.title = this.clearTitle();
      app.clearBtn.setAttribute('aria-pressed', String(clear));
    }
    this.scheduleCover();
    this.redrawMapSoon();
  }

  dispose() {
    clearTimeout(this.mapTimer);
    clearTimeout(this.coverTimer);
    this.mapToken++;
    this.dropMesh();
    this.key?.remove();
    this.panel?.dispose();
    GroundCover.clear();
    GroundCover.group.removeFromParent();
  }
}

export { SUN_MAP_NAME };
