// The simulator's application object: owns the design, its undo and autosave,
// the 3D objects of the placed things, the screen and the render loop.
import * as THREE from 'three';
import { h, clearChildren } from '../../kit/dom.js';
import { store, rawGet, rawSet } from '../../kit/store.js';
import {
  byId, CATALOG, PRESETS, fromPackSystem, registerItem, customItems, deliveryContext, enclosedToilets, septicItems,
} from '../catalog/catalog.js';
import { pictureName, outsideAddress } from './files.js';
import { applyPriceMode, readPriceMode, storePriceMode, setBasePrice, extrasInMode } from '../catalog/pricemode.js';
import { WATER_LEVELS } from '../needs/ondrel.js';
import { BIOMES, REGIONS, isBiome, biomeOf } from '../world/biomes.js';
import { matchBiome } from '../world/match.js';
import { FirstFrames, QUALITY, QUALITY_KEY, detectQuality, lowerLevel, steppedDownText } from '../world/quality.js';
import { SimWorld } from '../world/world.js';
import { buildModel, disposeModel, modelSize, modelTemplate } from '../models/model.js';
import { scaleOf } from '../models/shape.js';
import { DETAILED, attachDetailed } from '../models/detailed.js';
import {
  readDesign, designObject, snapshotText, autosaveObject, parseDesign, heldToast, newUid, LOT_ACRES, PEOPLE_IDS,
} from './design.js';
import { UndoHistory } from './undo.js';
import { freeSpot, clampXZ, householdSize, peopleChange, isPersonId, copySpot } from './place.js';
import { summaryLines, designSummary, overrideChecks } from './summary.js';
import { FramePacer } from './pacing.js';
import { LandPin } from './pin.js';
import { RealGround } from './ground.js';
import { LandPinSection } from '../panels/landpin.js';
import { DesignPanel } from '../panels/design/panel.js';
import { designHost, defensibleFlags } from '../panels/design/host.js';
import {
  readWarnOff, ruleContext, checkThing, GUARDS, WATERING, guardTotal, money, hoseLengths,
} from '../rules/rules.js';
import { shortName, upperFirst } from '../rules/words.js';
import { findClearSpot } from '../rules/move.js';
import { WarningCard } from '../rules/card.js';
import { predatorsNear, countyPoint } from '../rules/wildlife.js';
import { LivestockNotices } from '../rules/livestock.js';
import { FireZoneLayer } from '../rules/firezones.js';
import { feedFor } from '../rules/feed.js';
import { footprintOf, planPush } from '../edit/geometry.js';
import { Placer } from '../edit/place.js';
import { dockSpot } from '../edit/dock.js';
import { septicSpot } from '../edit/septic.js';
import { failRulesAt } from '../edit/spot.js';
import {
  Pointer, riders, toLocal, fromLocal, PANEL_TOAST_MS,
} from '../edit/pointer.js';
import { Motions } from '../edit/motion.js';
import { deploy as deployPlan } from '../edit/deploy.js';
import { deployCore, furnishOnLot } from '../edit/furnishing.js';
import { furnishedItem } from '../interior/effective.js';
import { interiorHost } from '../interior/host.js';
import { registerLargerHomes, landscapingItems } from '../homes/items.js';
import { SmartFill } from '../edit/smartfill.js';
import { DustLayer } from '../edit/dust.js';
import { CameraGlide, frameAllView, frameLotView } from '../edit/frame.js';
import { showXrays } from '../edit/xray.js';
import { liveObjects } from '../edit/live.js';
import { hingeAt } from '../models/movable.js';
import { SystemsPane } from '../panels/systems.js';
import { BuildPanel, buildHost } from '../panels/build.js';
import { openSavedDesigns } from '../saved/dialog.js';
import { designsHost } from '../saved/host.js';
import { connectionBlock } from '../panels/connection.js';
import { registerConfigs } from '../catalog/build/register.js';
import { configId } from '../catalog/build/rules.js';
import { renderThumbnails, startSpin, stopSpin } from '../models/thumbs.js';
import { ShoppingList } from '../panels/shopping.js';
import { MathPanel } from '../panels/math.js';
import { Inspector } from '../panels/inspector.js';
import { designBalance } from '../flows/index.js';
import { FlowStage } from '../flows/stage.js';
import { Joining } from '../joins/control.js';
import { keyAction, isTextTarget, isMac, undoLabel, redoLabel, editHint } from './keys.js';
import { ClockView } from './clockview.js';
import { sweepClock } from './clock.js';
import { SeasonPanel, paintBadge } from '../seasons/panel.js';
import { withDone } from '../seasons/jobs.js';
import { iconElement } from '../../kit/icons.js';
import { GardenPreview } from './garden.js';
import { rememberCounty } from './lastcounty.js';
import { foodPlan, gardenCrops } from '../food/plan.js';
import { Survey } from '../panels/survey.js';
import { surveyHost } from '../panels/survey-host.js';
import { LotSunTools } from '../sun/onlot.js';
import { isPanelBuilder } from '../sun/panels.js';
import { registerVendorModels } from '../models/vendors/index.js';
import { showroomDesign, vendorByText, VENDOR_PLACE_MS } from '../models/vendors/lots.js';
import { classesOf } from '../rules/classes.js';
import { DrawTools } from '../draw/tools.js';
import { drawHost } from '../draw/host.js';
import { PeopleAtWork } from '../people/host.js';
import { choresOn } from '../people/workers.js';
import { WalkThrough } from './walk.js';
import { watchBarRoom } from './barroom.js';
import { soundOn, setSoundOn, chime } from '../sound/chimes.js';

export const KEYS = Object.freeze({
  autosave: 'quorvel.sim.autosave',
  view: 'quorvel.sim.view',
  chores: 'quorvel.sim.chores',
  warnOff: 'quorvel.sim.warnOff',
  summary: 'quorvel.sim.summary',
});

export const START_PRESET = 'zdop-stage5';

registerVendorModels();
const TIMES = [['Sunrise', 6.6], ['Noon', 12.5], ['Dusk', 17.6], ['Night', 22]];
// The drawer's tabs; the plan tabs open the design panel on their view.
const TABS = [
  { id: 'systems', label: 'Systems', plan: false },
  { id: 'build', label: 'Build', plan: false },
  { id: 'roadmap', label: 'Roadmap', plan: true },
  { id: 'location', label: 'Location', plan: true },
  { id: 'plan', label: 'Plan', plan: true },
];
const CHECK_AFTER_MS = 750;
const ACRE_LABEL = { 0.25: '¼ acre', 1: '1 acre', 5: '5 acres', 10: '10 acres' };

export function countyKey(county) {
  return county ? `${county.name}|${county.state}` : '';
}


export class SimulatorApp {
  constructor(host, options = {}) {
    this.host = host;
    this.options = options;
    this.county = options.county ?? null;
    this.mac = isMac();
    this.history = new UndoHistory();
    this.objects = new Map();
    this.selected = null;
    this.group = new Set();
    this.view = 'flow' === rawGet(KEYS.view) ? 'flow' : '3d';
    this.warnOff = readWarnOff(store.get(KEYS.warnOff, []));
    this.cfgs = new Map();
    this.cleanups = [];
    this.timers = new Set();
    this.pacer = new FramePacer();
    this.disposed = false;
    this.state = { acres: 1, people: 2, items: [], extras: [], level: 'frugal' };

    const query = new URLSearchParams(host.getAttribute('preset') ?? '');
    this.review = ['showcase', 'props', 'vendors', 'vendor'].some((k) => query.has(k));
    if (!this.review) rememberCounty(this.county);
    this.query = query;

    // 1. Items that depend on the county: custom builds priced for its state, toilets in enclosures.
    this.priceMode = readPriceMode();
    this.registerCountyItems();
    // 2. The landscape that matches the county.
    this.key = countyKey(this.county);
    this.match = matchBiome(this.county);

    // 3. Screen and world.
    this.buildScreen();
    let quality = rawGet(QUALITY_KEY);
    if (!QUALITY[quality]) {
      // A guess, kept once the first seconds of drawing have shown it holds
      // (Low has no step below it, so it is kept at once).
      quality = detectQuality();
      if (lowerLevel(quality)) this.firstFrames = new FirstFrames();
      else rawSet(QUALITY_KEY, quality);
    }
    this.world = new SimWorld(this.stage, this.match.id, quality);
    this.world.climate = this.county ?? null;
    this.world.setSeason(null, Number.isFinite(this.county?.lat) ? this.county.lat : 37);
    this.watchSize();
    this.dust = new DustLayer(this.world.scene);
    this.motions = new Motions({ onDust: (x, y, z, r) => this.dust.burst(x, y, z, r) });
    this.glide = new CameraGlide();
    this.world.controls.addEventListener('start', () => this.glide.stop());
    this.later(() => this.dust.warm(this.world.renderer, this.world.camera), 2600);
    this.placer = new Placer(this);
    this.card = new WarningCard(this);
    this.livestock = new LivestockNotices(this);
    this.fireZones = new FireZoneLayer(this);
    this.shopping = new ShoppingList(this);
    this.smartFill = new SmartFill(this, { balance: () => this.balanceNow().rows });
    this.skips = new Map();
    this.checks = new Map();
    this.buildDrawer();
    this.flow = new FlowStage(this);
    this.listen();
    this.pointer = new Pointer(this);
    this.inspector = new Inspector(this);
    this.inspector.hooks.feed = (p) => feedFor(this.effective(p) ?? byId.get(p.id));
    this.workers = new PeopleAtWork(this, { key: KEYS.chores });
    this.inspector.hooks.doing = (p) => this.workers.doing(p);
    this.inspector.hooks.pose = (p) => this.workers.poseSelect(p);
    this.joining = new Joining(this);
    this.inspector.hooks.editBuild = (p) => {
      const config = this.state.cfgs?.[p.id];
      if (!config || !this.buildPanel) return;
      this.openTab('build', false);
      this.buildPanel.edit(config, p.uid);
    };
    this.inspector.hooks.joinList = (p) => connectionBlock(this, p, { narrow: this.root.clientWidth < 720, thumb: (b) => this.inspector.thumbs?.get(b) });
    interiorHost(this);
    this.sunTools = new LotSunTools(this);
    this.inspector.hooks.panelSun = (p) => this.panelLabel(p.uid);
    this.inspector.hooks.gardenSun = (p) => (classesOf(byId.get(p.id)).has('garden') ? this.sunTools.gardenSentence(p) : null);
    this.root.append(this.placer.bar, this.placer.label, this.pointer.marquee, this.inspector.el, this.card.el);
    this.draw = new DrawTools(drawHost(this));
    this.seasonCard = new SeasonPanel({
      root: this.root, placed: () => this.placedItems().map((p) => ({ ...p, item: this.effective(p) })),
      season: () => this.world.season, climate: () => this.county ?? {}, isToday: () => !this.world.doyFixed,
      spot: () => this.landPin?.pin ?? countyPoint(this.county),
      done: (key) => (this.state.seasonDone ?? []).includes(key),
      setDone: (key, on) => this.mutate((s) => { s.seasonDone = withDone(s.seasonDone, key, on); }),
      badge: (count, urgent) => {
        paintBadge(this.seasonBadge, count, urgent);
        if (urgent && !this.seasonToasted) { this.seasonToasted = true; this.toast(`${urgent.text}: see Season for what to do`); }
      },
      ico: (name) => iconElement(name, 18), openUrl: (url) => this.open(url),
    });

    this.garden = new GardenPreview(this);
    this.loadPredators();
    // 4. The design, and the land pin and real ground it stands on.
    this.realGround = new RealGround(this);
    this.landPin = new LandPin(this);
    this.loadStart();
    if (!this.review) this.landPin.restore();
    this.offPinGround = this.landPin.onChange(() => this.realGround.refresh());
    if (!this.review) this.realGround.start();
    this.seasonCard.fetchWeather();
    this.offPinWeather = this.landPin.onChange(() => this.seasonCard.fetchWeather());
    this.pinSection = new LandPinSection(this, { fields: false });
    // The design panel; its Location view holds the land pin.
    this.design = new DesignPanel(designHost(this));
    this.design.mount(this.root);
    this.offPinDesign = this.landPin.onChange(() => this.design.refresh());
    this.walk = new WalkThrough(this);
    // ?tour plays the loaded design's tour; else the walk-through starts when
    // no plan is deployed or the address asks for the questionnaire
    const tourNow = this.query.has('tour') && !this.review;
    const walkNow = !tourNow && !this.review && (this.query.has('survey') || !this.design.deployed);
    if (tourNow) this.later(() => this.playTour(), 300);
    else if (!walkNow && this.design.deployed && !this.review) this.design.showCard();
    // 5. Frame it.
    this.frameAll(true);
    this.updateHead();
    this.mergePackSystems();
    this.startLoop();
    this.setView(this.view);
    if (walkNow) this.walk.start();
  }

  // The chimes: a join starting (the default), money added, a step ready, a warning.
  playChime(name = 'tick') {
    chime(name);
  }

  // Wren's questionnaire over the scene; the lot changes only when it finishes.
  openSurvey() {
    this.survey ??= new Survey(surveyHost(this), this.root);
    this.survey.start();
    return true;
  }

  // The guided tour of the design on the lot; resolves when it has ended
  // (played, skipped or aborted). opts: {beats, signal, duck(level, ms), onBegin}.
  async playTour(opts = {}) {
    const stop = new AbortController();
    const abort = () => stop.abort();
    try {
      const { playDesignTour } = await import('../tour/cinema.js');
      if (opts.signal?.aborted) return;
      opts.signal?.addEventListener('abort', abort, { once: true });
      this.tourStop = abort;
      if (!this.disposed) await playDesignTour(this, { ...opts, signal: stop.signal });
    } catch (err) {
      console.error('[tour]', err);
    } finally {
      opts.signal?.removeEventListener('abort', abort);
      if (this.tourStop === abort) this.tourStop = null;
    }
  }

  // The tour-media tools on this simulator's frame-render entry (developer
  // use): {renderScenes(ids, frames, width, height, prefix), renderMatchedScenes(names, …)}.
  async tourMedia() {
    const [{ renderEntry }, media] = await Promise.all([import('../tour/entry.js'), import('../tour/media.js')]);
    const entry = renderEntry(this);
    return {
      entry,
      renderScenes: (...args) => media.renderScenes(entry, ...args),
      renderMatchedScenes: (...args) => media.renderMatchedScenes(entry, ...args),
    };
  }

  // The four time buttons: the clock runs the shorter way round, then autosaves.
  sweepTo(hour) {
    this.stopSweep?.();
    this.stopSweep = sweepClock(this.world.time, hour, (h) => this.setTime(h, false), { ms: 900, done: () => { this.stopSweep = null; this.afterChangeViewOnly(); } });
  }

  // A tint of the scene for the answer being given (null: none).
  mood(word) {
    if (word) this.stage.dataset.mood = String(word);
    else delete this.stage.dataset.mood;
  }

  // The food plan of plan inputs for this county.
  foodPlan(inputs) { return foodPlan(inputs, this.county); }

  // The deployed plan's crops with the sun they want, for the garden-sun
  // sentence; kept while the plan's inputs and county stay the same.
  cropList() {
    if (!this.design?.deployed) return [];
    const inputs = this.design.inputs;
    if (this.crops?.inputs !== inputs || this.crops.county !== this.county) {
      this.crops = { inputs, county: this.county, list: gardenCrops(this.foodPlan(inputs)) };
    }
    return this.crops.list;
  }

  // ---- design record ----

  snapshot() { return snapshotText(this.state); }

  commit(before) {
    // paths and drip lines follow what moved, joining this undo step
    const mark = this.history.mark();
    this.draw?.refresh(mark);
    this.history.commit(before, this.snapshot());
    this.afterChange();
  }

  mutate(change) {
    const before = this.snapshot();
    change(this.state);
    this.sync();
    this.commit(before);
  }

  // The drawn builds, as one undo step, or joined to the steps since mark.
  saveBuilds(builds, mark = null) {
    this.mutate((s) => { s.builds = builds; });
    if (mark !== null) this.history.fold(mark);
  }

  undo() {
    if (this.smartFill.running) return;
    const text = this.history.undo(this.snapshot());
    if (text !== null) this.restore(text);
  }

  redo() {
    if (this.smartFill.running) return;
    const text = this.history.redo(this.snapshot());
    if (text !== null) this.restore(text);
  }

  restore(text) {
    const raw = parseDesign(text);
    if (!raw) return;
    this.registerDesignCfgs(raw);
    const { state, cfgs } = readDesign(raw, { known: (id) => byId.has(id), isBiome, current: {} });
    for (const [id, c] of Object.entries(cfgs)) this.cfgs.set(id, c);
    const acresChanged = state.acres !== this.state.acres;
    // a thing still hopping or landing would finish where the old design had it
    this.motions.stopAll();
    this.joining.drop();
    this.state = state;
    if (acresChanged) this.world.setAcres(this.lotAcres());
    this.world.setBiome(this.biomeId(), false);
    if (this.selected && !state.items.some((p) => p.uid === this.selected)) this.selected = null;
    for (const uid of [...this.group]) if (!state.items.some((p) => p.uid === uid)) this.group.delete(uid);
    this.sync();
    this.afterChange();
  }

  biomeId() {
    return this.state.biome && isBiome(this.state.biome) ? this.state.biome : this.match.id;
  }

  applyLayout(design, recordUndo = true) {
    const before = this.snapshot();
    this.registerDesignCfgs(design);
    const { state, keptBack, cfgs } = readDesign(design, {
      known: (id) => byId.has(id), isBiome, current: { level: this.state.level, biome: this.state.biome, biomeFor: this.state.biomeFor },
    });
    for (const [id, c] of Object.entries(cfgs)) this.cfgs.set(id, c);
    if (keptBack.length) {
      console.warn('[sim] kept back', keptBack);
      this.later(() => this.toast(heldToast(keptBack.length)), 1500);
    }
    this.motions.stopAll();
    this.state = state;
    this.world.setAcres(this.lotAcres());
    this.world.setBiome(this.biomeId(), false);
    if (Number.isFinite(design?.time)) this.setTime(design.time, false);
    const doy = Number(design?.doy);
    this.world.setSeason(Number.isFinite(design?.doy) && doy >= 1 && doy <= 366 ? Math.round(doy) : null);
    this.selected = null;
    this.group.clear();
    this.sync();
    if (recordUndo) this.commit(before);
    else this.afterChange();
  }

  applyPreset(id, recordUndo = true) {
    if (id === '__clear') {
      this.applyLayout({ v: 1, acres: this.state.acres, people: this.state.people, items: [], extras: [] }, recordUndo);
      return;
    }
    const p = PRESETS.find((x) => x.id === id);
    if (!p) return;
    const design = {
      v: 1, acres: p.acres, people: p.people, preset: p.id,
      items: p.items.map((it) => {
        const o = { uid: newUid(), id: it.id, x: it.x, z: it.z, rot: it.rot ?? 0 };
        if (it.clip) o.clip = it.clip;
        if (it.interior) o.interior = JSON.parse(JSON.stringify(it.interior));
        return o;
      }),
      extras: JSON.parse(JSON.stringify(p.extras ?? [])),
    };
    if (p.biome && isBiome(p.biome)) {
      design.biome = p.biome;
      design.biomeFor = this.key;
    }
    this.applyLayout(design, recordUndo);
    this.frameAll();
    this.flow.refit();
    this.toast(`${p.name} · ${p.total}`);
  }

  // The design panel's deploy: the plan's site layout with its families,
  // laid out and furnished as one undo step.
  deploy(plan) { return deployPlan(deployCore(this), plan); }

  // Furnishes one placed home for people (options: place, sun, people, direct).
  furnishHome(uid, options) { return furnishOnLot(this, uid, options); }

  loadStart() {
    if (this.review) {
      if (this.query.has('vendors')) return this.applyLayout(showroomDesign(this.state.people), false);
      this.applyPreset(this.query.has('showcase') ? 'showcase' : START_PRESET, false);
      if (this.query.has('vendor')) this.later(() => this.placeVendor(this.query.get('vendor')), VENDOR_PLACE_MS);
      return;
    }
    const raw = parseDesign(rawGet(KEYS.autosave));
    if (raw) {
      if ((raw.biomeFor ?? '') !== this.key) {
        delete raw.biome;
        delete raw.biomeFor;
      }
      this.applyLayout(raw, false);
    } else {
      this.applyPreset(START_PRESET, false);
    }
  }

  // ---- 3D objects ----

  sync() {
    const live = new Set();
    for (const p of this.state.items) {
      live.add(p.uid);
      const item = byId.get(p.id);
      const builder = item?.builder ?? 'crate';
      const sc = scaleOf(item);
      const scaleKey = `${sc.x}|${sc.y}|${sc.z}`;
      let obj = this.objects.get(p.uid);
      if (obj && (obj.userData.builder !== builder || obj.userData.scaleKey !== scaleKey)) {
        this.removeObject(p.uid);
        obj = null;
      }
      if (!obj) {
        obj = buildModel(builder);
        obj.userData = { ...obj.userData, uid: p.uid, builder, scaleKey };
        obj.scale.set(sc.x, sc.y, sc.z);
        if (DETAILED[obj.userData.builder]) attachDetailed(obj, builder).then(() => { if (!this.disposed) { this.joining.refresh(); this.garden?.refresh(); this.pacer.request(); } });
        this.world.items.add(obj);
        this.objects.set(p.uid, obj);
      }
      const host = p.mount ? this.objects.get(p.mount.on) : null;
      if (!this.motions?.busy(obj)) obj.position.set(p.x, host ? p.mount.y : this.restY(p), p.z);
      obj.rotation.y = (p.rot * Math.PI) / 180;
    }
    for (const uid of [...this.objects.keys()]) if (!live.has(uid)) this.removeObject(uid);
    if (this.selected && !live.has(this.selected)) this.selected = null;
    if (this.card?.issue && !live.has(this.card.issue.uid)) this.card.hide();
    for (const uid of [...this.group]) if (!live.has(uid)) this.group.delete(uid);
    this.interiorSync?.();
    this.world.fitShadow(new THREE.Box3().setFromObject(this.world.items));
    this.updateRing();
    this.pacer.request();
  }

  removeObject(uid) {
    const obj = this.objects.get(uid);
    if (!obj) return;
    this.motions?.forget(obj);
    obj.removeFromParent();
    disposeModel(obj);
    this.objects.delete(uid);
  }

  footprint(p) {
    const obj = this.objects.get(p.uid);
    if (obj) return obj.userData.footprint * Math.max(obj.scale.x, obj.scale.z);
    const [w, , d] = modelSize(byId.get(p.id)?.builder ?? 'crate');
    return Math.max(w, d) / 2;
  }

  // Where a placed thing rests: on its pad, foundation or the ground.
  restY(p) { return this.realGround?.terrain ? this.realGround.restY(p) : this.world.heightAt(p.x, p.z); }
  ground() { return this.realGround?.terrain ?? null; }
  groundInfo() { return this.realGround?.info() ?? null; }
  groundLines() { return this.realGround?.lines() ?? []; }

  afterChange() {
    this.afterChangeViewOnly();
    this.realGround?.afterChange();
    this.landPin?.relot();
    // before the maths and the inspector: both ask the sun about the new design
    this.sunTools?.afterChange();
    this.joining.refresh();
    this.draw?.changed();
    this.undoBtn.disabled = !this.history.canUndo;
    this.redoBtn.disabled = !this.history.canRedo;
    this.fireZones.refresh();
    this.garden?.refresh();
    this.pacer.request();
    this.panelsSoon();
  }

  // The maths, the design panel and the inspector follow a change in a task
  // of their own, once however many changes one task made: a large change (a
  // routed path network, a preset) then does not hold the page for both.
  panelsSoon() {
    if (this.panelsTimer) return;
    this.panelsTimer = setTimeout(() => {
      this.panelsTimer = 0;
      if (this.disposed) return;
      this.renderMath();
      this.design?.refresh();
      this.renderInspector();
    }, 0);
  }

  // ---- items ----

  placedItems() { return this.state.items.filter((p) => !isPersonId(p.id)); }
  placedPeople() { return this.state.items.filter((p) => isPersonId(p.id)); }
  householdSize() { return householdSize(this.state); }
  level() { return this.state.level === 'typical' ? 'typical' : 'frugal'; }

  effective(placed) {
    const item = byId.get(placed.id);
    if (!item) return null;
    const watts = this.sunTools?.panelWatts(placed);
    if (Number.isFinite(watts)) return { ...item, specs: { ...item.specs, watts } };
    if (['bed', 'marketrow'].includes(item.builder) && this.state.garden) {
      const kcal = item.builder === 'bed' ? this.state.garden.bedKcal : this.state.garden.rowKcal;
      return { ...item, specs: { ...item.specs, kcalDay: kcal }, harvest: { perDay: kcal, unit: 'kcal/day', label: 'Harvest' } };
    }
    return furnishedItem(item, placed.interior);
  }

  clampXZ(v) { return clampXZ(v, this.world.half); }

  freeSpot(item) {
    const [w, , d] = modelSize(item?.builder ?? 'crate');
    const r = Math.max(w, d) / 2;
    const others = this.state.items.map((p) => ({ x: p.x, z: p.z, r: this.footprint(p) }));
    return freeSpot(r, others, this.world.half);
  }

  addItem(id, x, z, rot = 0, exact = false, mount, push = false, pushTarget) {
    if (!byId.has(id) && !String(id).startsWith('pack:')) return null;
    const p = {
      uid: newUid(), id, x: exact ? x : Math.round(this.clampXZ(x) * 2) / 2, z: exact ? z : Math.round(this.clampXZ(z) * 2) / 2, rot,
    };
    if (mount) p.mount = mount;
    const before = this.snapshot();
    this.state.items.push(p);
    const pushed = push && !mount ? this.applyPush([p.uid], pushTarget) : null;
    this.syncKeepMotion();
    this.commit(before);
    this.afterPush(pushed);
    this.select(p.uid);
    this.scheduleCheck(p.uid);
    return p.uid;
  }

  // A review lot's vendor product, by id or by a word of its name.
  placeVendor(text) {
    const item = vendorByText(text);
    if (!item) return this.toast(`No brand product matches “${text}”`);
    return this.addItemAuto(item.id);
  }

  addItemAuto(id) {
    const spot = this.freeSpot(byId.get(id));
    return this.addItem(id, spot.x, spot.z, 0, true);
  }

  select(uid, keepGroup = false) {
    this.selected = uid && this.objects.has(uid) ? uid : null;
    if (!keepGroup) this.group.clear();
    if (this.selected) this.root.dataset.selected = this.selected;
    else delete this.root.dataset.selected;
    this.flow?.mark(this.selected);
    this.updateRing();
    this.renderInspector();
    this.pacer.request();
  }

  rotateSelected(deg) {
    const sel = this.selectedSet();
    if (!sel.size) return;
    this.mutate((s) => {
      for (const p of s.items) if (sel.has(p.uid) && !(p.mount && sel.has(p.mount.on))) this.turnWithRiders(p, deg);
    });
    for (const uid of sel) this.scheduleCheck(uid);
  }

  selectedSet() {
    const sel = new Set(this.group);
    if (this.selected) sel.add(this.selected);
    return sel;
  }

  deleteSelected() {
    const sel = this.selectedSet();
    if (!sel.size) return;
    this.mutate((s) => {
      s.items = s.items.filter((p) => !sel.has(p.uid));
      for (const p of s.items) if (p.mount && sel.has(p.mount.on)) delete p.mount;
      s.extras = s.extras.filter((e) => !e.for || !sel.has(e.for));
    });
    this.selected = null;
    this.group.clear();
    this.hideWarning();
    this.updateRing();
    if (sel.size > 1) this.toast(`Removed ${sel.size} things`);
  }

  duplicateSelected() {
    const p = this.state.items.find((x) => x.uid === this.selected);
    if (!p) return;
    const copy = { ...JSON.parse(JSON.stringify(p)), uid: newUid(), ...copySpot(p, this.footprint(p), this.world.half) };
    delete copy.mount;
    this.mutate((s) => { s.items.push(copy); });
    this.select(copy.uid);
  }

  changePeople(step) {
    const plan = peopleChange(this.state, step);
    if (!plan) return;
    const spot = plan.add ? this.freeSpot(byId.get(plan.add)) : null;
    this.mutate((s) => {
      s.people = plan.people;
      if (plan.add) s.items.push({ uid: newUid(), id: plan.add, x: spot.x, z: spot.z, rot: 0 });
      if (plan.remove) s.items = s.items.filter((p) => p.uid !== plan.remove);
    });
  }

  // The world's lot size: a parcel's while the pin has one, else the design's.
  lotAcres() { return this.landPin?.lotAcres(this.state.acres) ?? this.state.acres; }

  // ---- land pin ----

  setPin(pin, parcel = null) { return this.landPin.set(pin, parcel); }
  forgetPin() { this.landPin.forget(); }
  setLook(look) { this.landPin.setLook(look); this.sunTools?.scheduleCover(true); }
  neighbourhood() { return this.landPin.summary(); }
  scanState() { return this.landPin.scanState(); }

  setAcres(acres) {
    if (this.landPin?.parcel) return;
    if (!LOT_ACRES.includes(acres) || acres === this.state.acres) return;
    const before = this.snapshot();
    this.state.acres = acres;
    this.world.setAcres(acres);
    for (const p of this.state.items) {
      p.x = this.clampXZ(p.x);
      p.z = this.clampXZ(p.z);
    }
    this.sync();
    this.commit(before);
    this.paintSettingsRows();
    if (acres >= 5) this.frameLot(); else this.frameAll();
  }

  setBiome(id) {
    const before = this.snapshot();
    if (id === this.match.id) {
      delete this.state.biome;
      delete this.state.biomeFor;
    } else {
      this.state.biome = id;
      this.state.biomeFor = this.key;
    }
    this.world.setBiome(this.biomeId());
    this.commit(before);
    this.toast(biomeOf(this.biomeId()).name);
  }

  setQuality(level) {
    if (!QUALITY[level]) return;
    this.firstFrames = null;
    rawSet(QUALITY_KEY, level);
    this.world.setQuality(level);
    this.sunTools?.scheduleCover(true);
    const note = QUALITY[level].antialias && !this.world.antialias ? ' (smooth edges after a reload)' : '';
    this.toast(`Graphics: ${QUALITY[level].label}${note}`);
    this.paintSettingsRows();
  }

  registerCountyItems() {
    const upsert = (item) => {
      const have = byId.get(item.id);
      if (have) { Object.assign(have, item); setBasePrice(have, item.price, item.priceHigh); }
      else registerItem(item);
    };
    for (const item of customItems(deliveryContext(null, this.county))) upsert(item);
    for (const item of septicItems()) upsert(item);
    for (const item of enclosedToilets(CATALOG)) upsert(item);
    registerLargerHomes(upsert, this.county?.state);
    for (const item of landscapingItems(this.county)) upsert(item);
    registerConfigs(this.state?.cfgs, deliveryContext(null, this.county));
    applyPriceMode(this.priceMode, [], true);
    this.buildPanel?.repriced();
  }

  // A design's build configurations become catalogue items before it is read.
  registerDesignCfgs(raw) {
    const ids = registerConfigs({ ...(raw?.held?.cfgs ?? {}), ...(raw?.cfgs ?? {}) }, deliveryContext(null, this.county));
    if (ids.length) applyPriceMode(this.priceMode, [], false, ids.map((id) => byId.get(id)));
  }

  // The design's extra lines priced for the mode (copies: the stored figures stay).
  pricedExtras() { return extrasInMode(this.state.extras, this.priceMode); }

  setPriceMode(mode) {
    this.priceMode = mode === 'direct' ? 'direct' : 'diy';
    storePriceMode(this.priceMode);
    applyPriceMode(this.priceMode);
    this.systems?.render();
    this.buildPanel?.repriced();
    this.renderMath();
    this.renderInspector();
    this.toast(this.priceMode === 'direct' ? 'Buy Direct prices: bought finished or installed for you' : 'DIY prices: parts and kits, you build and install');
  }

  setCounty(county) {
    this.county = county ?? null;
    if (!this.review) rememberCounty(this.county);
    this.registerCountyItems();
    this.key = countyKey(this.county);
    this.match = matchBiome(this.county);
    if (this.state.biomeFor && this.state.biomeFor !== this.key) {
      delete this.state.biome;
      delete this.state.biomeFor;
    }
    this.world.setBiome(this.biomeId());
    this.world.climate = this.county ?? null;
    this.world.setSeason(this.world.doyFixed ? this.world.doy : null, Number.isFinite(this.county?.lat) ? this.county.lat : 37);
    this.loadPredators();
    this.seasonCard.fetchWeather();
    this.realGround?.refresh();
    this.updateHead();
    this.renderMath();
  }

  setView(view) {
    this.view = view === 'flow' ? 'flow' : '3d';
    rawSet(KEYS.view, this.view);
    this.flow.show(this.view);
  }

  setTime(hour, save = true) {
    this.world.setTime(hour);
    if (this.timeSlider) this.timeSlider.value = String(this.world.time);
    if (save) this.afterChangeViewOnly();
  }

  afterChangeViewOnly() {
    this.seasonCard?.stale();
    if (!this.review) store.set(KEYS.autosave, this.designWithView());
  }

  // The design as autosaved: with the hour, and the day when one is fixed.
  designWithView() {
    return autosaveObject(this.state, { time: this.world.time, doy: this.world.doyFixed ? this.world.doy : undefined });
  }

  // ---- camera ----

  // The sphere round every placed model, or null on an empty lot.
  itemsSphere() {
    const box = new THREE.Box3().setFromObject(this.world.items);
    return box.isEmpty() ? null : box.getBoundingSphere(new THREE.Sphere());
  }

  // Glides over 700 ms to a view of every placed model (at once at start-up).
  frameAll(immediate = false) {
    const s = this.itemsSphere();
    const view = frameAllView(s && { x: s.center.x, y: s.center.y, z: s.center.z, radius: s.radius }, this.world.half);
    if (immediate) {
      this.glide.stop();
      this.showView(view);
    } else this.glide.start({ target: this.world.controls.target, position: this.world.camera.position }, view);
    this.pacer.request();
  }

  frameLot() {
    this.glide.stop();
    this.showView(frameLotView(this.world.half));
  }

  showView({ target, position }) {
    this.world.controls.target.set(target.x, target.y, target.z);
    this.world.camera.position.set(position.x, position.y, position.z);
    this.world.controls.update();
    this.world.changed = true;
    this.pacer.request();
  }

  // ---- drawer ----

  buildDrawer() {
    this.systems = new SystemsPane(this);
    this.buildPanel = new BuildPanel(h('div', { class: 'sim-pane sim-pane-build', hidden: true }), buildHost(this, {
      byId, registerConfigs, configId, deliveryContext, applyPriceMode, renderThumbnails, startSpin, stopSpin,
    }));
    this.drawer = h('aside', { class: 'sim-drawer', 'aria-label': 'Systems' }, this.systems.el, this.buildPanel.el);
    this.root.appendChild(this.drawer);
    this.tab = 'systems';
    this.mathPanel = new MathPanel(this);
    this.root.append(this.mathPanel.el, this.mathPanel.reopen);
  }

  openTab(tab, toggle = true) {
    const t = TABS.find((x) => x.id === tab);
    if (!t) return;
    if (t.plan) {
      const d = this.design;
      if (toggle && !d.card.hidden && d.view === tab) d.hideCard();
      else d.showView(tab);
      return;
    }
    const open = !this.root.classList.contains('hide-left');
    if (toggle && open && this.tab === tab) { this.togglePanel('left', false); return; }
    this.tab = tab;
    this.togglePanel('left', true);
  }

  togglePanel(side, open) {
    const cls = side === 'right' ? 'hide-right' : 'hide-left';
    const show = open ?? this.root.classList.contains(cls);
    this.root.classList.toggle(cls, !show);
    if (side !== 'right') {
      for (const b of this.tabBar.children) b.setAttribute('aria-pressed', String(show && b.dataset.tab === this.tab));
      if (show && this.tab === 'systems') this.systems.show();
      this.systems.el.hidden = this.tab !== 'systems';
      this.buildPanel.el.hidden = this.tab !== 'build';
      if (show && this.tab === 'build' && !this.buildPanel.el.childElementCount) this.buildPanel.render();
    }
    this.world.resize();
    this.pacer.request();
  }

  drawerWidth() {
    return this.root.classList.contains('hide-left') ? 0 : this.drawer.offsetWidth;
  }

  topClear() {
    const bar = this.root.querySelector('.sim-bar');
    const rootTop = this.root.getBoundingClientRect().top;
    return bar ? bar.getBoundingClientRect().bottom - rootTop + 8 : 12;
  }

  // ---- shapes and screen points ----

  itemOf(uid) { return uid ? this.state.items.find((p) => p.uid === uid) ?? null : null; }

  shapeOfId(id) {
    const item = byId.get(id);
    const box = modelTemplate(item?.builder ?? 'crate').box;
    const k = scaleOf(item);
    return { minX: box.min.x * k.x, maxX: box.max.x * k.x, minZ: box.min.z * k.z, maxZ: box.max.z * k.z, maxY: box.max.y * k.y };
  }

  shapeOf(p) { return this.shapeOfId(p.id); }
  polyOf(p, dx = 0, dz = 0) { return footprintOf(p, this.shapeOf(p), dx, dz); }

  overStage(cx, cy) {
    return document.elementFromPoint(cx, cy) === this.world.renderer.domElement;
  }

  // One raycaster for every pointer move; callers use it before the next.
  rayAt(cx, cy) {
    const rect = this.world.renderer.domElement.getBoundingClientRect();
    this.raycaster ??= new THREE.Raycaster();
    this.ndc ??= new THREE.Vector2();
    this.ndc.set(((cx - rect.left) / rect.width) * 2 - 1, -((cy - rect.top) / rect.height) * 2 + 1);
    this.raycaster.setFromCamera(this.ndc, this.world.camera);
    return this.raycaster;
  }

  groundAt(cx, cy) { return this.world.rayGround(this.rayAt(cx, cy).ray); }

  // {handle}, {uid} or null for a screen point.
  pickAt(cx, cy) {
    const ray = this.rayAt(cx, cy);
    if (this.handle?.visible && ray.intersectObject(this.handle, false).length) return { handle: true };
    const hit = ray.intersectObjects(this.world.items.children, true)[0];
    let o = hit?.object;
    while (o && !o.userData?.uid) o = o.parent;
    return o ? { uid: o.userData.uid } : null;
  }

  // The thing's box on the screen, relative to the root.
  screenBox(uid) {
    const obj = this.objects.get(uid);
    if (!obj) return null;
    const box = new THREE.Box3().setFromObject(obj);
    if (box.isEmpty()) return null;
    const rect = this.world.renderer.domElement.getBoundingClientRect();
    const rootRect = this.root.getBoundingClientRect();
    let left = Infinity, right = -Infinity, top = Infinity, bottom = -Infinity;
    for (const x of [box.min.x, box.max.x]) for (const y of [box.min.y, box.max.y]) for (const z of [box.min.z, box.max.z]) {
      const v = new THREE.Vector3(x, y, z).project(this.world.camera);
      const sx = rect.left - rootRect.left + ((v.x + 1) / 2) * rect.width;
      const sy = rect.top - rootRect.top + ((1 - v.y) / 2) * rect.height;
      left = Math.min(left, sx); right = Math.max(right, sx); top = Math.min(top, sy); bottom = Math.max(bottom, sy);
    }
    return { left, right, top, bottom };
  }

  // ---- placing ----

  startPlacing(id, fromDrag = false) {
    this.hideWarning();
    this.placer.start(id, fromDrag);
  }

  cancelPlacing() { return this.placer.cancel(); }
  moveGhost(cx, cy) { this.placer.move(cx, cy); }

  // The docking rule's spot near a ground point, or null; skip: carried uids.
  dockSpot(moving, x, z, skip = null) { return dockSpot(this.state.items, moving, x, z, skip); }

  // Beside the pointer: a panel's facing and sun, else the dock's words.
  dockLabel(thing, dock) {
    return this.sunTools?.panelLabelFor?.(thing) ?? dock?.label ?? null;
  }

  // Adds the thing at the spot exactly, pushing what is under it aside.
  placeAt(id, spot) {
    this.joining.animateNext({ delay: 0.6 });
    const uid = this.addItem(id, spot.x, spot.z, spot.rot ?? 0, true, spot.mount, true, spot.to);
    if (!uid) return null;
    const obj = this.objects.get(uid);
    if (obj) this.motions.land(obj, this.footprint({ uid }));
    if (id === 'flushtoilet') this.placeSeptic(uid);
    return uid;
  }

  // A flush toilet brings its septic system, downhill of it, when none exists.
  placeSeptic(fromUid) {
    if (this.state.items.some((p) => byId.get(p.id)?.builder === 'septic')) return;
    const from = this.itemOf(fromUid);
    if (!from) return;
    const shape = this.shapeOfId('septic');
    const others = this.state.items.map((p) => this.polyOf(p));
    const ctx = this.ruleCtx();
    const passes = (spot) => !failRulesAt(ctx, byId.get('septic'), shape, spot, this.warnOff).length;
    const spot = septicSpot({ x: from.x, z: from.z, half: this.footprint(from) }, shape, others, this.world.half,
      { heightAt: (x, z) => this.world.heightAt(x, z), passes });
    if (!spot) {
      this.toast("A flush toilet needs a septic system, but there's no room on the lot for its drain field (about 72 × 15 ft)");
      return;
    }
    this.mutate((s) => { s.items.push({ uid: newUid(), id: 'septic', x: spot.x, z: spot.z, rot: spot.rot }); });
    this.toast('Added a septic system for the flush toilet: a 1,000 gal tank and drain field, downhill of the home · select it to see what\'s buried');
  }

  // ---- selection ----

  toggleGroup(uid) {
    if (uid === this.selected) {
      const next = [...this.group][0] ?? null;
      if (next) this.group.delete(next);
      this.selected = next;
    } else if (this.group.has(uid)) this.group.delete(uid);
    else this.group.add(uid);
    this.refreshRings();
    this.renderInspector();
  }

  refreshRings() { this.updateRing(); this.pacer.request(); }

  selectBox(x0, y0, x1, y1) {
    if (Math.abs(x1 - x0) < 6 || Math.abs(y1 - y0) < 6) return;
    const rect = this.world.renderer.domElement.getBoundingClientRect();
    const [l, r] = [Math.min(x0, x1), Math.max(x0, x1)];
    const [t, b] = [Math.min(y0, y1), Math.max(y0, y1)];
    const found = [];
    for (const p of this.state.items) {
      const obj = this.objects.get(p.uid);
      if (!obj) continue;
      const v = new THREE.Vector3(p.x, obj.position.y + 0.5, p.z).project(this.world.camera);
      if (v.z > 1 || v.z < -1) continue;
      const sx = rect.left + ((v.x + 1) / 2) * rect.width;
      const sy = rect.top + ((1 - v.y) / 2) * rect.height;
      if (sx >= l && sx <= r && sy >= t && sy <= b) found.push(p.uid);
    }
    if (!found.length) { this.toast('Nothing in that box'); return; }
    if (!this.selected) this.selected = found.shift();
    for (const u of found) if (u !== this.selected) this.group.add(u);
    this.refreshRings();
    this.renderInspector();
    this.toast(`${this.selectedSet().size} selected · drag one to move them together · Del removes them`);
  }

  // Every thing reachable through joins.
  selectSystem(uid) {
    const p = this.itemOf(uid);
    if (!p) return;
    const system = this.joining.systemOf(uid).filter((u) => this.objects.has(u));
    this.select(uid);
    for (const u of system) if (u !== uid) this.group.add(u);
    this.refreshRings();
    this.renderInspector();
    this.toast(system.length > 1 ? `Selected its whole system: ${system.length} parts · drag to move them together`
      : `${upperFirst(shortName(byId.get(p.id)?.name ?? p.id))} isn't joined to anything yet`);
    this.frameSelected();
  }

  frameSelected() {
    const p = this.itemOf(this.selected);
    const obj = p && this.objects.get(p.uid);
    if (!obj) return;
    this.glide.stop();
    const controls = this.world.controls;
    const cam = this.world.camera;
    const dir = cam.position.clone().sub(controls.target).normalize();
    controls.target.set(p.x, obj.position.y + 0.8, p.z);
    cam.position.copy(controls.target).addScaledVector(dir, Math.max(6, 4 * this.footprint(p)));
    controls.update();
    this.pacer.request();
  }

  // ---- carrying ----

  beginCarry(uid) {
    const leader = this.itemOf(uid);
    if (!leader) return;
    this.hideWarning();
    this.joining.accept();
    const carried = [uid, ...[...this.selectedSet()].filter((u) => u !== uid && !this.itemOf(u)?.mount)];
    const followers = [...carried.slice(1), ...riders(this.state.items, carried, this.joining.links())];
    this.joining.hideFor([uid, ...followers]);
    this.carry = {
      uid,
      rot: leader.rot ?? 0,
      skip: new Set([uid, ...followers]),
      followers: followers.map((f) => {
        const p = this.itemOf(f);
        return { uid: f, ...toLocal(leader, p.x, p.z), turn: p.rot - leader.rot };
      }),
    };
    for (const u of [uid, ...followers]) {
      const obj = this.objects.get(u);
      const p = this.itemOf(u);
      if (obj) this.motions.pick(obj);
      if (obj && p) obj.userData.carryBase = p.mount ? p.mount.y : this.world.heightAt(p.x, p.z);
    }
    this.root.classList.add('is-carrying');
  }

  carryTo(x, z) {
    if (!this.carry) return;
    const leader = this.itemOf(this.carry.uid);
    if (!leader) return;
    leader.x = this.clampXZ(Math.round(x * 2) / 2);
    leader.z = this.clampXZ(Math.round(z * 2) / 2);
    const dock = this.dockSpot(leader, leader.x, leader.z, this.carry.skip);
    this.carry.dockedTo = dock?.to ?? null;
    if (dock) Object.assign(leader, { x: dock.x, z: dock.z, rot: dock.rot ?? leader.rot });
    else leader.rot = this.carry.rot;
    if (dock?.mount) leader.mount = dock.mount;
    else delete leader.mount;
    const move = (p) => {
      const obj = this.objects.get(p.uid);
      if (!obj) return;
      const host = p.mount ? this.itemOf(p.mount.on) : null;
      const y = host ? p.mount.y : this.world.heightAt(p.x, p.z);
      obj.rotation.y = (p.rot * Math.PI) / 180;
      this.motions.carry(obj, p.x, y, p.z);
    };
    move(leader);
    this.placer.showPad(leader, this.shapeOf(leader), leader.mount ? leader.mount.y : this.world.heightAt(leader.x, leader.z), this.carry.skip);
    for (const f of this.carry.followers) {
      const p = this.itemOf(f.uid);
      if (!p) continue;
      const at = fromLocal(leader, f);
      p.x = this.clampXZ(at.x);
      p.z = this.clampXZ(at.z);
      p.rot = (((leader.rot + f.turn) % 360) + 360) % 360;
      move(p);
    }
    this.joining.previewMoving([...this.carry.skip]);
    this.updateRing();
    this.world.liveChanged = true;
  }

  endCarry(before) {
    const carry = this.carry;
    this.carry = null;
    this.placer.hidePad();
    this.root.classList.remove('is-carrying');
    if (!carry) return;
    const moved = [carry.uid, ...carry.followers.map((f) => f.uid)];
    for (const u of moved) {
      const p = this.itemOf(u);
      const obj = this.objects.get(u);
      if (!p || !obj) continue;
      const y = p.mount ? p.mount.y : this.world.heightAt(p.x, p.z);
      this.motions.drop(obj, p.x, y, p.z, this.footprint(p));
    }
    const unmountedMoved = moved.filter((u) => !this.itemOf(u)?.mount);
    this.joining.previewMoving([]);
    const pushed = this.applyPush(unmountedMoved, carry.dockedTo ?? undefined);
    if (this.state.unjoined) this.state.unjoined = this.state.unjoined.filter((k) => !moved.some((u) => k.includes(u)));
    this.syncKeepMotion();
    this.joining.hideFor([]);
    this.joining.animateNext({ delay: 0.35, moved });
    this.commit(before);
    this.afterPush(pushed);
    this.scheduleCheck(carry.uid);
    const lead = this.itemOf(carry.uid);
    if (lead && isPanelBuilder(byId.get(lead.id)?.builder)) {
      this.later(() => { const text = this.panelLabel(lead.uid); if (text) this.toast(text); }, PANEL_TOAST_MS);
    }
  }

  // How a panel faces and how much sun it keeps.
  panelLabel(uid) { return this.sunTools?.panelLabel(uid) ?? null; }
  shadeOf(placed) { return this.sunTools?.shadeOf(placed) ?? null; }
  gardenSun(placed) { return this.sunTools?.gardenSunOf(placed) ?? null; }
  // Where a home's ground rack of n panels stands (home-relative), or null.
  rackSpot(uid, n, product) { return this.sunTools?.rackSpot(uid, n, product) ?? null; }

  // A click on a thing opens or shuts the door or lid under the pointer.
  swingPartAt(cx, cy, uid) {
    const obj = this.objects.get(uid);
    if (!obj) return false;
    const hit = this.rayAt(cx, cy).intersectObject(obj, true)[0];
    const pivot = hit && hingeAt(obj, obj.worldToLocal(hit.point.clone()));
    if (!pivot) return false;
    this.motions.swing(pivot);
    this.pacer.request();
    return true;
  }

  turnLive(uid, deg) {
    const p = this.itemOf(uid);
    if (!p || p.rot === deg) return;
    this.turnWithRiders(p, deg - p.rot);
    this.syncKeepMotion();
  }

  endTurn(before) {
    this.commit(before);
    if (this.selected) this.scheduleCheck(this.selected);
  }

  // Turns a thing and carries what is mounted on it around it.
  turnWithRiders(p, delta) {
    const norm = (d) => ((Math.round(d) % 360) + 360) % 360;
    const a = (delta * Math.PI) / 180;
    for (const u of riders(this.state.items, [p.uid])) {
      const r = this.itemOf(u);
      const dx = r.x - p.x;
      const dz = r.z - p.z;
      r.x = p.x + dx * Math.cos(a) + dz * Math.sin(a);
      r.z = p.z - dx * Math.sin(a) + dz * Math.cos(a);
      r.rot = norm(r.rot + delta);
    }
    p.rot = norm(p.rot + delta);
  }

  // Moves what lies under the dropped things out of the way (or slides the
  // dropped things off what they landed on), in the state; answers what moved
  // for the animation and the toast.
  applyPush(uids, ignore) {
    const things = (list) => list.map((p) => ({ ...p, category: byId.get(p.id)?.category, builder: byId.get(p.id)?.builder }));
    const moved = things(this.state.items.filter((p) => uids.includes(p.uid) && !p.mount));
    if (!moved.length) return null;
    const others = things(this.state.items.filter((p) => !uids.includes(p.uid) && !p.mount && p.uid !== ignore));
    const plan = planPush(moved, others, (t) => this.shapeOf(t), this.world.half,
      (uid) => riders(this.state.items, [uid]));
    const out = { slid: null, pushed: [] };
    if (plan.self) {
      for (const u of [...uids, ...riders(this.state.items, uids)]) {
        const p = this.itemOf(u);
        p.x = this.clampXZ(p.x + plan.self.dx);
        p.z = this.clampXZ(p.z + plan.self.dz);
      }
      out.slid = plan.self.onto;
    }
    for (const push of plan.pushes) {
      const p = this.itemOf(push.uid);
      if (!p) continue;
      const dx = push.x - p.x;
      const dz = push.z - p.z;
      p.x = push.x;
      p.z = push.z;
      for (const u of riders(this.state.items, [p.uid])) {
        const r = this.itemOf(u);
        if (plan.pushes.some((q) => q.uid === u)) continue;
        r.x += dx;
        r.z += dz;
      }
      out.pushed.push(p.uid);
    }
    return out.slid || out.pushed.length ? out : null;
  }

  afterPush(out) {
    if (!out) return;
    const name = (u) => shortName(byId.get(this.itemOf(u)?.id)?.name ?? 'thing');
    out.pushed.forEach((u, i) => {
      const obj = this.objects.get(u);
      const p = this.itemOf(u);
      if (!obj || !p) return;
      if (obj.userData.pushedFrom) obj.position.copy(obj.userData.pushedFrom);
      delete obj.userData.pushedFrom;
      this.motions.shove(obj, p.x, this.world.heightAt(p.x, p.z), p.z, 0.12 + 0.07 * i, this.footprint(p));
    });
    const names = out.pushed.map(name);
    const list = names.length > 2 ? `${names.length} things` : names.join(' and ');
    if (out.slid) {
      this.toast(`Slid off ${name(out.slid)} · ${this.undoKey()} undoes it${names.length ? `; moved out of the way: ${list}` : ''}`);
    } else {
      this.toast(`Moved out of the way: ${list} · ${this.undoKey()} puts ${names.length === 1 ? 'it' : 'them'} back`);
    }
  }

  undoKey() { return this.mac ? '⌘Z' : 'Ctrl+Z'; }

  // sync() while objects that are moving keep their animated heights.
  syncKeepMotion() {
    for (const [uid, obj] of this.objects) {
      const p = this.itemOf(uid);
      if (p && !this.motions.busy(obj) && (obj.position.x !== p.x || obj.position.z !== p.z)) obj.userData.pushedFrom = obj.position.clone();
    }
    this.sync();
  }

  // ---- warnings ----

  // The coop rule's predators come from the wildlife recorded near the county.
  loadPredators() {
    const county = this.county;
    this.predators = [];
    predatorsNear(county).then((names) => { if (!this.disposed && this.county === county) this.predators = names; });
  }

  ruleCtx() {
    const things = this.state.items.map((p) => {
      const item = byId.get(p.id) ?? { id: p.id, name: p.id, builder: 'crate' };
      const shape = this.shapeOf(p);
      return { uid: p.uid, item, x: p.x, z: p.z, rot: p.rot, mount: p.mount, poly: footprintOf(p, shape), height: shape.maxY };
    });
    return ruleContext({
      things, joins: this.joining?.ruleJoins() ?? [], lat: Number.isFinite(this.county?.lat) ? this.county.lat : 37, extras: this.state.extras, predators: this.predators ?? [],
      shade: (t) => this.sunTools?.shadeBy(t) ?? null, gardenSun: (t) => this.gardenSun(t),
      land: this.world.context ? { inBuilding: (x, z) => this.world.inBuilding(x, z), outline: this.world.context.outline ?? null } : null,
      slope: (t) => this.realGround?.slopeIssue(t) ?? null,
    });
  }

  scheduleCheck(uid) {
    if (this.review || this.view !== '3d' || this.smartFill.running) return;
    clearTimeout(this.checks.get(uid));
    const t = setTimeout(() => { this.checks.delete(uid); if (!this.disposed) this.checkNow(uid); }, CHECK_AFTER_MS);
    this.checks.set(uid, t);
  }

  checkNow(uid, clearSkips = true) {
    if (!this.itemOf(uid)) return [];
    if (clearSkips) this.skips.delete(uid);
    const issues = checkThing(this.ruleCtx(), uid, { off: this.warnOff, skipped: this.skips.get(uid) ?? new Set() });
    if (!issues.length) {
      if (this.card.issue?.uid === uid) this.card.hide();
      return issues;
    }
    this.card.show(issues);
    return issues;
  }

  hideWarning() { this.card.hide(); }

  // Actions whose work exists on this lot.
  canAct(id) {
    return ['keep', 'off', 'move', 'connect', 'pump', 'privywood', 'privycanvas', 'coopdoor', 'hcloth', 'netting', 'cancel', 'found', 'grade'].includes(id);
  }

  warningAction(id, issue) {
    const p = this.itemOf(issue.uid);
    const name = p ? upperFirst(shortName(byId.get(p.id)?.name ?? p.id)) : '';
    switch (id) {
      case 'keep': {
        const set = this.skips.get(issue.uid) ?? new Set();
        for (const i of this.card.all) if (i.uid === issue.uid) set.add(i.rule);
        this.skips.set(issue.uid, set);
        this.card.hide();
        break;
      }
      case 'off': {
        this.warnOff.add(issue.rule);
        store.set(KEYS.warnOff, [...this.warnOff]);
        this.card.hide();
        this.toast('Won\'t warn about that again');
        break;
      }
      case 'cancel': this.card.hide(); this.undo(); break;
      case 'found': case 'grade': this.card.hide(); this.realGround.choose(issue.uid, id); break;
      case 'move': this.moveForMe(issue); break;
      case 'connect': this.card.hide(); this.joining.start(issue.uid); break;
      case 'pump': {
        if (!p) break;
        const n = issue.hose ?? 1;
        const system = `Watering: ${byId.get(p.id)?.name ?? p.id}`;
        const total = WATERING.pump.price + n * WATERING.hose.price;
        this.mutate((s) => {
          s.extras.push({ name: WATERING.pump.name, price: WATERING.pump.price, system, for: p.uid });
          s.extras.push({ name: `${WATERING.hose.name} × ${n}`, price: n * WATERING.hose.price, system, for: p.uid });
        });
        this.card.hide();
        this.toast(`Added a 12 V pump and ${n * 50} ft of hose · ${money(total)} · ${this.undoKey()} undoes it`);
        break;
      }
      case 'coopdoor': case 'hcloth': case 'netting': {
        if (!p) break;
        const guard = GUARDS[id];
        const system = `Predators: ${byId.get(p.id)?.name ?? p.id}`;
        this.mutate((s) => {
          for (const part of guard.parts) s.extras.push({ name: part.name, price: part.price, system, for: p.uid, guard: id });
        });
        this.card.hide();
        this.toast(`Added ${guard.label.toLowerCase()} · ${money(guardTotal(id))} · ${this.undoKey()} undoes it`);
        break;
      }
      case 'privywood': case 'privycanvas': {
        if (!p) break;
        const kind = id === 'privywood' ? 'wood' : 'canvas';
        const variant = byId.get(`privy:${kind}:${p.id}`);
        if (!variant) { this.toast("That toilet can't go in an enclosure"); break; }
        const extra = variant.price - (byId.get(p.id)?.price ?? 0);
        this.mutate((s) => { const q = s.items.find((x) => x.uid === p.uid); if (q) q.id = variant.id; });
        this.card.hide();
        this.toast(`${name} is in ${kind === 'wood' ? 'a wood outhouse' : 'a canvas privy'} now · +${money(extra)} · ${this.undoKey()} undoes it`);
        this.scheduleCheck(p.uid);
        break;
      }
      default: break;
    }
  }

  moveForMe(issue) {
    const p = this.itemOf(issue.uid);
    if (!p) return;
    const rules = this.card.all.filter((i) => i.uid === issue.uid && i.acts.some((a) => a.id === 'move')).map((i) => i.rule);
    const spot = findClearSpot(this.ruleCtx(), p.uid, rules, { half: this.world.half, now: () => performance.now() });
    if (!spot) { this.toast('No clear spot nearby passes: drag it yourself, or keep it here'); return; }
    const dist = Math.hypot(spot.x - p.x, spot.z - p.z);
    const from = this.objects.get(p.uid)?.position.clone();
    const before = this.snapshot();
    const dx = spot.x - p.x;
    const dz = spot.z - p.z;
    for (const u of [p.uid, ...riders(this.state.items, [p.uid])]) {
      const q = this.itemOf(u);
      q.x += dx;
      q.z += dz;
    }
    this.card.hide();
    this.sync();
    this.commit(before);
    const obj = this.objects.get(p.uid);
    if (obj && from) {
      obj.position.copy(from);
      this.motions.shove(obj, p.x, this.world.heightAt(p.x, p.z), p.z, 0, this.footprint(p));
    }
    this.toast(`Moved ${Math.round(dist / 0.3048)} ft (${dist.toFixed(1)} m) · ${this.undoKey()} puts it back`);
    this.scheduleCheck(p.uid);
  }

  // ---- smart fill ----

  openSmartFill(uid) { return this.smartFill.open(uid); }
  // Livestock notices wait while a fill is placing things (the interior editor joins this later).
  get noticesHeld() { return Boolean(this.smartFill?.running); }
  runSmartFill(uid, people, inside, outside) { return this.smartFill.run(uid, people, inside, outside); }
  refreshJoins() { return this.joining.recompute(); }
  animateJoins() { this.joining.animateNext({ ask: false }); }
  cancelJoin() { return this.joining.cancel(); }

  // The Design button is marked while the card shows a view (null: none).
  designShown(view) {
    this.designBtn?.setAttribute('aria-pressed', String(Boolean(view)));
    if (this.designBtn) this.designBtn.dataset.view = view ?? '';
  }

  // The wildfire spacing flags the fire zones ring.
  defensibleFlags() { return defensibleFlags(this); }

  toggleDesign() {
    if (!this.design.card.hidden) this.design.hideCard();
    else this.design.showCard();
  }

  // ---- shopping list ----

  openShopping() { this.shopping.open(); }
  shoppingText() { return this.shopping.text(); }
  copyShopping() { return this.shopping.copy(); }
  saveCsv() { return this.shopping.saveCsv(); }
  joinParts() { return this.joining?.partLines() ?? []; }

  // ---- maths and summary ----

  // The needs maths, the flow graph and the household balance of the design
  // as it stands; the gutters' roofs count for the rain once joins are known.
  balanceNow() {
    const placed = this.state.items.map((p) => ({ uid: p.uid, item: this.effective(p) }));
    return designBalance(placed, {
      county: this.county, level: this.level(), people: this.householdSize(), extras: [...this.pricedExtras(), ...(this.joining?.costLines() ?? []), ...this.groundLines()],
      roofM2: this.joining ? this.joining.roofM2() : null,
    });
  }

  renderMath() {
    const placed = this.state.items;
    const people = this.householdSize();
    const { math, graph, rows } = this.balanceNow();
    const extras = this.pricedExtras().map((e) => ({
      name: e.name, price: e.price, priceHigh: Number.isFinite(e.priceHigh) ? e.priceHigh : e.price, vendor: e.vendor ?? null, system: e.system,
    }));
    const summary = designSummary({
      at: Date.now(), items: placed.length, people, acres: this.state.acres, preset: this.state.preset,
      lines: summaryLines(placed, (p) => this.effective(p)), extras: [...extras, ...(this.joining?.costLines() ?? []), ...this.groundLines()], math: overrideChecks(math, rows),
    });
    store.set(KEYS.summary, summary);
    this.lastMath = math;
    this.flowGraph = graph;
    this.mathPanel?.render({
      math, rows, things: placed.length, extras, people, level: this.level(), county: this.county,
      planTotal: this.state.preset ? PRESETS.find((x) => x.id === this.state.preset)?.total : null,
      ground: this.groundInfo?.() ?? null, joins: this.joining?.rows() ?? [],
    });
    this.renderFlow();
  }

  setLevel(level) {
    if (!WATER_LEVELS[level] || level === this.state.level) return;
    this.mutate((s) => { s.level = level; });
  }

  removeExtra(index) {
    if (!this.state.extras[index]) return;
    this.mutate((s) => { s.extras.splice(index, 1); });
  }

  renderInspector() { this.inspector?.render(); }
  renderFlow() { this.flow?.schedule(); }

  // ---- screen ----

  buildScreen() {
    const mk = (label, title, onClick, cls = 'sim-btn') => h('button', { type: 'button', class: cls, title, 'aria-label': title, onClick }, label);
    this.stage = h('div', { class: 'sim-stage' });
    this.flowStage = h('div', { class: 'sim-flow', hidden: true });
    this.nameField = h('input', {
      class: 'sim-name', type: 'text', maxlength: 48, placeholder: 'My homestead', 'aria-label': 'Homestead name',
      onKeydown: (e) => { if (e.key === 'Enter' || e.key === 'Escape') e.target.blur(); },
    });
    this.countyLine = h('div', { class: 'sim-county' });
    this.tabBar = h('nav', { class: 'sim-tabs', 'aria-label': 'Panels' },
      TABS.map((t) => h('button', {
        type: 'button', class: 'sim-tab', dataset: { tab: t.id }, 'aria-pressed': 'false', onClick: () => this.openTab(t.id),
      }, t.label)));
    const head = h('header', { class: 'sim-head' }, h('div', { class: 'sim-title' }, this.nameField, this.countyLine), this.tabBar);

    this.undoBtn = mk('Undo', undoLabel(this.mac), () => this.undo());
    this.redoBtn = mk('Redo', redoLabel(this.mac), () => this.redo());
    this.timePop = this.buildTimePop();
    this.settingsPop = this.buildSettingsPop();
    const popBtn = (label, pop) => mk(label, label, (e) => { e.stopPropagation(); this.togglePop(pop); });
    const bar = h('div', { class: 'sim-bar' },
      this.undoBtn, this.redoBtn,
      h('span', { class: 'sim-sep' }),
      h('span', { class: 'sim-pop-wrap' }, mk(this.clockView.time, 'Time of day', (e) => { e.stopPropagation(); this.togglePop(this.timePop); }), this.timePop),
      h('span', { class: 'sim-pop-wrap' }, popBtn('Settings', this.settingsPop), this.settingsPop),
      this.designBtn = mk('Design', 'Design panel: plan, location and road', () => this.toggleDesign()),
      this.clearBtn = mk('Clear', 'Clear the brush off the property: bushes, saplings and small trees go, the big trees stay', () => this.sunTools.toggleClear()),
      this.drawBtn = mk('Draw', 'Draw paths, fences and drip lines', () => this.draw.toggle()),
      mk('Shopping list', 'Shopping list', () => this.openShopping()),
      mk(['Season', this.seasonBadge = h('span', { class: 'sim-badge', hidden: true })], 'Season', () => this.seasonCard.toggle()));
    this.hint = h('div', { class: 'sim-hint' },
      h('span', null, 'Drag to orbit · right-drag to pan · scroll to zoom'), h('span', null, editHint(this.mac)));
    this.toastEl = h('div', { class: 'sim-toast', role: 'status', 'aria-live': 'polite', hidden: true });
    this.modalEl = h('div', { class: 'sim-modal', hidden: true });
    this.root = h('div', { class: 'sim-root hide-left hide-right' }, this.stage, this.flowStage, head, bar, this.hint, this.modalEl, this.toastEl);
    this.host.appendChild(this.root);
    this.unwatchBars = watchBarRoom(this.root, head, bar);
    this.updateHead();
  }

  buildTimePop() {
    this.clockView = new ClockView();
    this.timeSlider = h('input', { type: 'range', min: 0, max: 24, step: 0.05, value: 12.5, 'aria-label': 'Hour of the day', onInput: (e) => { this.stopSweep?.(); this.stopSweep = null; this.setTime(Number(e.target.value), false); }, onChange: () => this.afterChangeViewOnly() });
    this.daySlider = h('input', {
      type: 'range', min: 1, max: 365, step: 1, value: 172, 'aria-label': 'Day of the year',
      onInput: (e) => { this.world.setSeason(Number(e.target.value)); },
      onChange: () => this.afterChangeViewOnly(),
    });
    const today = h('button', { type: 'button', class: 'sim-btn', onClick: () => {
      this.world.setSeason(null);
      this.daySlider.value = String(this.world.doy);
      this.afterChangeViewOnly();
    } }, 'Today');
    return h('div', { class: 'sim-pop', hidden: true, onClick: (e) => e.stopPropagation() },
      h('div', { class: 'sim-pop-row' }, TIMES.map(([label, hour]) => h('button', { type: 'button', class: 'sim-btn', onClick: () => this.sweepTo(hour) }, label))),
      h('label', { class: 'sim-pop-field' }, 'Hour', this.timeSlider),
      h('label', { class: 'sim-pop-field' }, 'Day of the year', this.daySlider, today),
      this.clockView.date, this.clockView.note,
      h('button', { type: 'button', class: 'sim-choice', dataset: { sun: 'map' }, onClick: () => { this.closePops(); this.sunTools.toggleMap(); } }, 'Sun map: where a garden gets the most sun'),
      h('button', { type: 'button', class: 'sim-choice', dataset: { sun: 'trees' }, onClick: () => { this.closePops(); this.sunTools.openTrees(); } }, 'Trees & sun: your trees and the best spot for solar'));
  }

  buildSettingsPop() {
    const section = (title, ...rows) => h('div', { class: 'sim-pop-section' }, h('div', { class: 'sim-pop-title' }, title), ...rows);
    const choice = (label, onClick, extra = {}) => h('button', { type: 'button', class: 'sim-choice', onClick, ...extra }, label);
    const presetRows = [...PRESETS.map((p) => choice(`${p.name} (${p.total})`, () => { this.closePops(); this.applyPreset(p.id); })),
      choice('Empty lot', () => { this.closePops(); this.applyPreset('__clear'); })];
    this.acreRow = h('div', { class: 'sim-pop-row' }, LOT_ACRES.map((a) => choice(ACRE_LABEL[a], () => this.setAcres(a), { dataset: { acres: String(a) } })));
    this.biomeSelect = h('select', { 'aria-label': 'Landscape', onChange: (e) => this.setBiome(e.target.value) });
    this.qualityRow = h('div', { class: 'sim-pop-row' }, Object.entries(QUALITY).map(([id, q]) => choice(q.label, () => this.setQuality(id), { dataset: { quality: id } })));
    const files = [
      choice('Save or open a design', () => { this.closePops(); openSavedDesigns(designsHost(this)); }),
      choice('Save a picture of the lot', () => { this.closePops(); this.savePicture(); })];
    if (typeof this.options.profileBanner === 'function') {
      files.push(choice('Use as my profile banner', () => { this.closePops(); this.useAsBanner(); }));
    }
    return h('div', { class: 'sim-pop sim-settings', hidden: true, onClick: (e) => e.stopPropagation() },
      section('Start from a plan', ...presetRows),
      section('Lot size', this.acreRow),
      section('Landscape', this.biomeSelect),
      section('Graphics', this.qualityRow),
      section('People', this.peopleRow()),
      section('Sounds', this.soundRow = h('div', { class: 'sim-pop-row' }, [['On', true], ['Off', false]].map(([label, on]) => choice(label, () => { setSoundOn(on); this.paintSoundRow(); }, { dataset: { sound: on ? 'on' : 'off' } })))),
      section('Files', ...files));
  }

  // "Do chores" / "Stand still": the people's work, stored.
  peopleRow() {
    const row = h('div', { class: 'sim-pop-row' });
    const paint = (now) => { for (const b of row.children) b.setAttribute('aria-pressed', String((b.dataset.chores === '1') === now)); };
    for (const [label, on] of [['Do chores', true], ['Stand still', false]]) {
      row.append(h('button', { type: 'button', class: 'sim-choice', dataset: { chores: on ? '1' : '0' }, onClick: () => { this.workers.setOn(on); paint(on); } }, label));
    }
    paint(choresOn(rawGet(KEYS.chores)));
    return row;
  }

  fillBiomeSelect() {
    clearChildren(this.biomeSelect);
    const countyName = this.county?.name;
    for (const region of REGIONS) {
      const og = h('optgroup', { label: region });
      for (const b of BIOMES.filter((x) => x.region === region)) {
        const label = b.id === this.match.id && countyName ? `${b.name} (matches ${countyName})` : b.name;
        og.appendChild(h('option', { value: b.id }, label));
      }
      this.biomeSelect.appendChild(og);
    }
    this.biomeSelect.value = this.biomeId();
  }

  paintSoundRow() {
    const on = soundOn();
    for (const b of this.soundRow.children) b.setAttribute('aria-pressed', String((b.dataset.sound === 'on') === on));
  }

  // The lot size and graphics level in force, marked as chosen.
  paintSettingsRows() {
    for (const b of this.acreRow.children) b.setAttribute('aria-pressed', String(Number(b.dataset.acres) === this.state.acres));
    for (const b of this.qualityRow.children) b.setAttribute('aria-pressed', String(b.dataset.quality === this.world.quality));
  }

  togglePop(pop) {
    const open = pop.hidden;
    this.closePops();
    if (open) {
      if (pop === this.settingsPop) { this.fillBiomeSelect(); this.paintSoundRow(); this.paintSettingsRows(); }
      pop.hidden = false;
    }
  }

  closePops() {
    this.timePop.hidden = true;
    this.settingsPop.hidden = true;
  }

  updateHead() {
    if (!this.countyLine) return;
    this.countyLine.textContent = this.county ? `${this.county.name}, ${this.county.state}` : 'No county selected';
  }

  toast(text) {
    this.toastEl.textContent = String(text);
    this.toastEl.hidden = false;
    clearTimeout(this.toastTimer);
    this.toastTimer = setTimeout(() => { this.toastEl.hidden = true; }, 2600);
  }

  // Only absolute web addresses leave the program.
  open(url) {
    const address = outsideAddress(url);
    if (!address) return false;
    if (typeof this.options.openExternal === 'function') this.options.openExternal(address);
    else globalThis.open?.(address, '_blank', 'noopener,noreferrer');
    return true;
  }

  // Modal content is built from nodes, never from HTML text.
  openModal(content) {
    clearChildren(this.modalEl);
    const close = h('button', { type: 'button', class: 'sim-modal-close', 'aria-label': 'Close', onClick: () => this.closeModal() }, '×');
    this.modalEl.appendChild(h('div', { class: 'sim-modal-box', role: 'dialog', 'aria-modal': 'true' }, close,
      content instanceof Node ? content : h('p', null, String(content ?? ''))));
    this.modalEl.hidden = false;
  }

  closeModal() {
    this.modalEl.hidden = true;
    clearChildren(this.modalEl);
  }

  // ---- picture ----

  drawFrame() {
    this.world.render();
    return this.world.renderer.domElement;
  }

  savePicture() {
    const canvas = this.drawFrame();
    const url = canvas.toDataURL('image/png');
    const a = h('a', { href: url, download: pictureName() });
    document.body.appendChild(a);
    a.click();
    a.remove();
    this.toast('Saved a PNG snapshot');
  }

  useAsBanner() {
    const canvas = this.drawFrame();
    this.options.profileBanner(canvas, JSON.parse(this.snapshot()));
  }

  // The pack's systems join the catalogue; a design holding them can then draw them.
  async mergePackSystems() {
    if (typeof this.options.loadSystems !== 'function') return;
    try {
      const rows = await this.options.loadSystems();
      let added = 0;
      for (const row of Array.isArray(rows) ? rows : []) if (registerItem(fromPackSystem(row))) added++;
      if (added) applyPriceMode(this.priceMode);
      if (added && !this.disposed) this.sync();
    } catch (err) {
      console.warn('[sim] loadSystems failed', err);
    }
  }

  // ---- selection ring ----

  updateRing() {
    showXrays(this.objects, this.selectedSet());
    const scene = this.world.scene;
    const ringMat = (opacity) => new THREE.MeshBasicMaterial({ color: 0xe0863a, transparent: true, opacity, depthTest: false });
    if (!this.ring) {
      this.ring = new THREE.Mesh(new THREE.RingGeometry(0.92, 1, 48).rotateX(-Math.PI / 2), ringMat(0.95));
      this.handle = new THREE.Mesh(new THREE.SphereGeometry(0.22, 16, 12), ringMat(0.95));
      this.stem = new THREE.Mesh(new THREE.BoxGeometry(1, 0.04, 0.06), ringMat(0.8));
      for (const m of [this.ring, this.handle, this.stem]) { m.renderOrder = 5; scene.add(m); }
      this.groupRings = [];
    }
    const obj = this.selected ? this.objects.get(this.selected) : null;
    const p = this.itemOf(this.selected);
    const show = Boolean(obj && p);
    this.ring.visible = show;
    this.handle.visible = show;
    this.stem.visible = show;
    if (show) {
      const r = this.footprint(p) + 0.35;
      // a person at work is followed where they walk
      const [cx, cz] = this.workers?.ringAt(p.uid) ?? [obj.position.x, obj.position.z];
      const y = (cx === obj.position.x && cz === obj.position.z ? obj.position.y : this.world.heightAt(cx, cz)) + 0.03;
      this.ring.scale.setScalar(r);
      this.ring.position.set(cx, y, cz);
      const a = (p.rot * Math.PI) / 180;
      const [ux, uz] = [Math.cos(a), -Math.sin(a)];
      this.handle.position.set(cx + ux * (r + 0.5), y + 0.2, cz + uz * (r + 0.5));
      this.stem.position.set(cx + ux * (r + 0.25), y + 0.1, cz + uz * (r + 0.25));
      this.stem.scale.set(0.5, 1, 1);
      this.stem.rotation.y = a;
    }
    const members = [...this.group].filter((u) => u !== this.selected && this.objects.has(u));
    while (this.groupRings.length < members.length) {
      const m = new THREE.Mesh(new THREE.RingGeometry(0.9, 1, 48).rotateX(-Math.PI / 2), ringMat(0.8));
      m.renderOrder = 5;
      scene.add(m);
      this.groupRings.push(m);
    }
    this.groupRings.forEach((m, i) => {
      const u = members[i];
      m.visible = Boolean(u);
      if (!u) return;
      const o = this.objects.get(u);
      m.scale.setScalar(this.footprint({ uid: u }) + 0.3);
      m.position.set(o.position.x, o.position.y + 0.03, o.position.z);
    });
  }

  // ---- input, loop, teardown ----

  later(fn, ms) {
    const t = setTimeout(() => { this.timers.delete(t); if (!this.disposed) fn(); }, ms);
    this.timers.add(t);
  }

  watchSize() {
    const ro = new ResizeObserver(() => { this.world.resize(); this.pacer.request(); });
    ro.observe(this.stage);
    this.cleanups.push(() => ro.disconnect());
  }

  listen() {
    const on = (target, type, fn, opts) => {
      target.addEventListener(type, fn, opts);
      this.cleanups.push(() => target.removeEventListener(type, fn, opts));
    };
    const stageInput = () => this.pacer.input(performance.now());
    for (const type of ['pointermove', 'pointerdown', 'wheel']) on(this.stage, type, stageInput, { passive: true });
    on(document, 'pointerdown', (e) => { if (!e.target?.closest?.('.sim-pop-wrap')) this.closePops(); });
    on(window, 'keydown', (e) => this.onKey(e));
  }

  onKey(e) {
    if (this.interior?.active) return;
    if (this.disposed || !this.root.isConnected || this.root.offsetParent === null && this.root.getClientRects().length === 0) return;
    if (this.smartFill.running || this.survey?.open || this.touring || this.walk?.active) return;
    if (e.key === 'Escape' && (!this.timePop.hidden || !this.settingsPop.hidden)) {
      this.closePops();
      return;
    }
    if (isTextTarget(e.target)) return;
    if (!this.modalEl.hidden) {
      if (e.key === 'Escape') this.closeModal();
      return;
    }
    if (e.key === 'Escape' && this.design?.shownNow()) { this.design.hide(); return; }
    if (e.key !== 'Shift' && e.key !== 'Control' && e.key !== 'Meta' && e.key !== 'Alt') this.pacer.input(performance.now());
    if (this.draw.key(e)) { e.preventDefault(); return; }
    const action = keyAction(e, { selected: Boolean(this.selected) });
    if (!action) return;
    e.preventDefault();
    switch (action) {
      case 'undo': this.undo(); break;
      case 'redo': this.redo(); break;
      case 'duplicate': this.duplicateSelected(); break;
      case 'escape':
        this.closePops();
        if (this.cancelPlacing()) break;
        if (this.joining.cancel()) break;
        if (this.card.open) { this.hideWarning(); break; }
        this.select(null);
        break;
      case 'rotate': this.rotateSelected(45); break;
      case 'rotateBack': this.rotateSelected(-45); break;
      case 'delete': this.deleteSelected(); break;
      case 'frame': this.frameSelected(); break;
      default: break;
    }
  }

  startLoop() {
    let last = performance.now();
    let lastTick = null;
    let drawnAt = -1;
    this.frames = 0;
    const tick = (now) => {
      if (this.disposed) return;
      this.raf = requestAnimationFrame(tick);
      const dt = (now - last) / 1000;
      lastTick = last;
      last = now;
      // the hour and day change the world, which redraws then
      if (this.world.changed) this.clockView.refresh(this.world, this.root);
      const orbited = this.world.controls.update();
      const moved = this.world.keepCameraAboveGround() || orbited;
      const effects = this.motions.list.size > 0 || this.dust.busy || this.glide.busy || this.joining.busy;
      // Joins building up or pulsing are not among the live things: whole frames.
      const whole = this.pacer.redraw || this.world.changed || moved || this.joining.busy;
      const wanted = whole || this.world.liveChanged || effects;
      const step = this.pacer.frame(dt, now, { moved: moved || this.world.changed || this.world.liveChanged, effects, focused: document.hasFocus() });
      if (step === 0) return;
      this.clock = (this.clock ?? 0) + step;
      const view = this.glide.tick(step);
      if (view) this.showView(view);
      if (this.dust.tick(step)) {
        this.dust.setView(this.world.camera, this.world.renderer.domElement.height);
        this.world.changed = true;
      }
      const animating = this.motions.tick(step);
      if (this.joining.tick(step)) this.world.changed = true;
      const working = this.view === '3d' && this.workers.tick(step);
      const pulsing = this.card.tick(this.clock);
      if (animating) { this.updateRing(); this.world.liveChanged = true; }
      if (this.card.open && (animating || moved)) this.card.follow();
      if (pulsing) this.pacer.request();
      this.world.updateLamps(this.world.items.children);
      if (this.view === '3d' && (wanted || working || this.forceDraw)) {
        const live = liveObjects(this);
        const over = live && this.draw?.overObjects();
        if (whole || pulsing || this.forceDraw || this.dust.busy || view || !live) this.world.render(live, over);
        else this.world.renderLive(live, over);
        this.frames++;
        if (this.firstFrames) this.judgeFirstFrames(now, drawnAt === lastTick ? now - drawnAt : null);
        drawnAt = now;
        if (!this.firstFrameAt) {
          this.firstFrameAt = performance.now();
          this.root.dataset.ready = '1';
        }
      }
    };
    this.raf = requestAnimationFrame(tick);
  }

  // A guessed level whose first seconds run over the frame budget steps down
  // once and is stored; a level the user chose is never changed.
  judgeFirstFrames(now, interval) {
    const verdict = this.firstFrames.frame(now, interval);
    if (!verdict) return;
    this.firstFrames = null;
    if (QUALITY[rawGet(QUALITY_KEY)]) return;
    const lower = verdict === 'slow' ? lowerLevel(this.world.quality) : null;
    rawSet(QUALITY_KEY, lower ?? this.world.quality);
    if (!lower) return;
    this.world.setQuality(lower);
    this.toast(steppedDownText(lower));
  }

  dispose() {
    if (this.disposed) return;
    this.disposed = true;
    cancelAnimationFrame(this.raf);
    this.unwatchBars?.();
    this.tourStop?.();
    this.stopSweep?.();
    this.draw?.dispose();
    for (const t of this.timers) clearTimeout(t);
    clearTimeout(this.panelsTimer);
    clearTimeout(this.toastTimer);
    for (const fn of this.cleanups.splice(0)) {
      try { fn(); } catch (err) { console.error('[sim] cleanup failed', err); }
    }
    for (const t of this.checks.values()) clearTimeout(t);
    this.survey?.dispose();
    this.walk?.dispose();
    this.placer.dispose();
    this.interior?.dispose();
    this.flow.dispose();
    this.inspector.dispose();
    this.offPinWeather?.();
    this.seasonCard.dispose();
    this.systems.dispose();
    this.card.dispose();
    this.livestock.dispose();
    this.fireZones.dispose();
    this.sunTools.dispose();
    this.pinSection.dispose();
    this.offPinGround?.();
    this.realGround.dispose();
    this.offPinDesign?.();
    this.design?.dispose();
    this.landPin.dispose();
    this.joining.dispose();
    this.garden.dispose();
    this.workers.dispose();
    this.motions.stopAll();
    this.dust.dispose();
    for (const uid of [...this.objects.keys()]) this.removeObject(uid);
    for (const m of [this.ring, this.handle, this.stem, ...(this.groupRings ?? [])]) {
      m?.geometry.dispose();
      m?.material.dispose();
    }
    this.world.dispose();
    this.root.remove();
  }
}

export { PEOPLE_IDS, designObject };
