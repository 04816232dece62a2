// The simulator's application object: owns the design, its undo and autosave,
// the 3D objects of the placed things, the screen and the render loop.
import * as THREE from 'three';
import { h, clearChildren } from '../../kit/dom.js';
import { store, rawGet, rawSet } from '../../kit/store.js';
import {
  byId, CATALOG, PRESETS, fromPackSystem, registerItem, customItems, deliveryContext, enclosedToilets,
} from '../catalog/catalog.js';
import { pictureName, outsideAddress } from './files.js';
import { computeOndrel, WATER_LEVELS } from '../needs/ondrel.js';
import { BIOMES, REGIONS, isBiome, biomeOf } from '../world/biomes.js';
import { matchBiome } from '../world/match.js';
import { FirstFrames, QUALITY, QUALITY_KEY, detectQuality, lowerLevel, steppedDownText } from '../world/quality.js';
import { SimWorld } from '../world/world.js';
import { buildModel, disposeModel, modelSize } from '../models/model.js';
import { DETAILED, attachDetailed } from '../models/detailed.js';
import {
  readDesign, designObject, snapshotText, autosaveObject, parseDesign, heldToast, newUid, LOT_ACRES, PEOPLE_IDS,
} from './design.js';
import { UndoHistory } from './undo.js';
import { freeSpot, clampXZ, householdSize, peopleChange, isPersonId } from './place.js';
import { summaryLines, designSummary } from './summary.js';
import { FramePacer } from './pacing.js';
import { keyAction, isTextTarget, isMac, undoLabel, redoLabel, editHint } from './keys.js';

export const KEYS = Object.freeze({
  autosave: 'quorvel.sim.autosave',
  view: 'quorvel.sim.view',
  chores: 'quorvel.sim.chores',
  warnOff: 'quorvel.sim.warnOff',
  summary: 'quorvel.sim.summary',
});

export const START_PRESET = 'zdop-stage5';
const TIMES = [['Sunrise', 6.6], ['Noon', 12.5], ['Dusk', 17.6], ['Night', 22]];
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
    this.warnOff = new Set(store.get(KEYS.warnOff, []) ?? []);
    this.cfgs = new Map();
    this.cleanups = [];
    this.timers = new Set();
    this.pacer = new FramePacer();
    this.disposed = false;
    this.state = { acres: 1, people: 2, items: [], extras: [], level: 'frugal' };

    const query = new URLSearchParams(host.getAttribute('preset') ?? '');
    this.review = ['showcase', 'props', 'vendors', 'vendor'].some((k) => query.has(k));
    this.query = query;

    // 1. Items that depend on the county: custom builds priced for its state, toilets in enclosures.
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
    this.world.setSeason(null, Number.isFinite(this.county?.lat) ? this.county.lat : 37);
    this.watchSize();
    this.listen();

    // 4. The design.
    this.loadStart();
    // 5. Frame it.
    this.frameAll(true);
    this.updateHead();
    this.mergePackSystems();
    this.startLoop();
  }

  // ---- design record ----

  snapshot() { return snapshotText(this.state); }

  commit(before) {
    this.history.commit(before, this.snapshot());
    this.afterChange();
  }

  mutate(change) {
    const before = this.snapshot();
    change(this.state);
    this.sync();
    this.commit(before);
  }

  undo() {
    const text = this.history.undo(this.snapshot());
    if (text !== null) this.restore(text);
  }

  redo() {
    const text = this.history.redo(this.snapshot());
    if (text !== null) this.restore(text);
  }

  restore(text) {
    const raw = parseDesign(text);
    if (!raw) return;
    const { state, cfgs } = readDesign(raw, { known: (id) => byId.has(id), isBiome, current: {} });
    for (const [id, c] of Object.entries(cfgs)) this.cfgs.set(id, c);
    const acresChanged = state.acres !== this.state.acres;
    this.state = state;
    if (acresChanged) this.world.setAcres(state.acres);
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
    const { state, keptBack, cfgs } = readDesign(design, {
      known: (id) => byId.has(id), isBiome, current: { level: this.state.level, biome: this.state.biome, biomeFor: this.state.biomeFor },
    });
    for (const [id, c] of Object.entries(cfgs)) this.cfgs.set(id, c);
    if (keptBack.length) {
      console.warn('[sim] kept back', keptBack);
      this.later(() => this.toast(heldToast(keptBack.length)), 1500);
    }
    this.state = state;
    this.world.setAcres(state.acres);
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
    this.toast(`${p.name} · ${p.total}`);
  }

  loadStart() {
    if (this.review) {
      this.applyPreset(this.query.has('showcase') ? 'showcase' : START_PRESET, false);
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
      const scaleKey = `${item?.scale ?? 1}`;
      let obj = this.objects.get(p.uid);
      if (obj && (obj.userData.builder !== builder || obj.userData.scaleKey !== scaleKey)) {
        this.removeObject(p.uid);
        obj = null;
      }
      if (!obj) {
        obj = buildModel(builder);
        obj.userData = { ...obj.userData, uid: p.uid, builder, scaleKey };
        obj.scale.setScalar(item?.scale ?? 1);
        if (DETAILED[obj.userData.builder]) attachDetailed(obj, builder).then(() => { if (!this.disposed) this.pacer.request(); });
        this.world.items.add(obj);
        this.objects.set(p.uid, obj);
      }
      const host = p.mount ? this.objects.get(p.mount.on) : null;
      obj.position.set(p.x, host ? p.mount.y : this.world.heightAt(p.x, p.z), p.z);
      obj.rotation.y = (p.rot * Math.PI) / 180;
    }
    for (const uid of [...this.objects.keys()]) if (!live.has(uid)) this.removeObject(uid);
    if (this.selected && !live.has(this.selected)) this.selected = null;
    for (const uid of [...this.group]) if (!live.has(uid)) this.group.delete(uid);
    this.world.fitShadow(new THREE.Box3().setFromObject(this.world.items));
    this.updateRing();
    this.pacer.request();
  }

  removeObject(uid) {
    const obj = this.objects.get(uid);
    if (!obj) return;
    obj.removeFromParent();
    disposeModel(obj);
    this.objects.delete(uid);
  }

  footprint(p) {
    const obj = this.objects.get(p.uid);
    if (obj) return obj.userData.footprint * obj.scale.x;
    const [w, , d] = modelSize(byId.get(p.id)?.builder ?? 'crate');
    return Math.max(w, d) / 2;
  }

  afterChange() {
    this.afterChangeViewOnly();
    this.undoBtn.disabled = !this.history.canUndo;
    this.redoBtn.disabled = !this.history.canRedo;
    this.renderMath();
    this.renderInspector();
    this.pacer.request();
  }

  // ---- items ----

  placedItems() { return this.state.items.filter((p) => !isPersonId(p.id)); }
  placedPeople() { return this.state.items.filter((p) => isPersonId(p.id)); }
  householdSize() { return householdSize(this.state); }
  level() { return this.state.level === 'typical' ? 'typical' : 'frugal'; }

  effective(placed) {
    const item = byId.get(placed.id);
    if (!item) return null;
    if (['bed', 'marketrow'].includes(item.builder) && this.state.garden) {
      const kcal = item.builder === 'bed' ? this.state.garden.bedKcal : this.state.garden.rowKcal;
      return { ...item, specs: { ...item.specs, kcalDay: kcal }, harvest: { perDay: kcal, unit: 'kcal/day', label: 'Harvest' } };
    }
    return item;
  }

  clampXZ(v) { return clampXZ(v, this.world.half); }

  freeSpot(item) {
    const [w, , d] = modelSize(item?.builder ?? 'crate');
    const r = Math.max(w, d) / 2;
    const others = this.state.items.map((p) => ({ x: p.x, z: p.z, r: this.footprint(p) }));
    return freeSpot(r, others, this.world.half);
  }

  addItem(id, x, z, rot = 0, exact = false, mount) {
    if (!byId.has(id) && !String(id).startsWith('pack:')) return null;
    const p = {
      uid: newUid(), id, x: exact ? x : Math.round(this.clampXZ(x) * 2) / 2, z: exact ? z : Math.round(this.clampXZ(z) * 2) / 2, rot,
    };
    if (mount) p.mount = mount;
    this.mutate((s) => { s.items.push(p); });
    this.select(p.uid);
    return p.uid;
  }

  addItemAuto(id) {
    const spot = this.freeSpot(byId.get(id));
    return this.addItem(id, spot.x, spot.z, 0, true);
  }

  select(uid, keepGroup = false) {
    this.selected = uid && this.objects.has(uid) ? uid : null;
    if (!keepGroup) this.group.clear();
    this.updateRing();
    this.renderInspector();
    this.pacer.request();
  }

  rotateSelected(deg) {
    const sel = this.selectedSet();
    if (!sel.size) return;
    this.mutate((s) => {
      for (const p of s.items) if (sel.has(p.uid)) p.rot = (((p.rot + deg) % 360) + 360) % 360;
    });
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
    this.updateRing();
  }

  duplicateSelected() {
    const p = this.state.items.find((x) => x.uid === this.selected);
    if (!p) return;
    const spot = this.freeSpot(byId.get(p.id));
    const copy = { ...JSON.parse(JSON.stringify(p)), uid: newUid(), x: spot.x, z: spot.z };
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

  setAcres(acres) {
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
    const note = QUALITY[level].antialias && !this.world.antialias ? ' (smooth edges after a reload)' : '';
    this.toast(`Graphics: ${QUALITY[level].label}${note}`);
  }

  registerCountyItems() {
    const upsert = (item) => {
      const have = byId.get(item.id);
      if (have) Object.assign(have, item);
      else registerItem(item);
    };
    for (const item of customItems(deliveryContext(null, this.county))) upsert(item);
    for (const item of enclosedToilets(CATALOG)) upsert(item);
  }

  setCounty(county) {
    this.county = county ?? null;
    this.registerCountyItems();
    this.key = countyKey(this.county);
    this.match = matchBiome(this.county);
    if (this.state.biomeFor && this.state.biomeFor !== this.key) {
      delete this.state.biome;
      delete this.state.biomeFor;
    }
    this.world.setBiome(this.biomeId());
    this.world.setSeason(this.world.doyFixed ? this.world.doy : null, Number.isFinite(this.county?.lat) ? this.county.lat : 37);
    this.updateHead();
    this.renderMath();
  }

  setView(view) {
    this.view = view === 'flow' ? 'flow' : '3d';
    rawSet(KEYS.view, this.view);
  }

  setTime(hour, save = true) {
    this.world.setTime(hour);
    if (this.timeSlider) this.timeSlider.value = String(this.world.time);
    if (save) this.afterChangeViewOnly();
  }

  afterChangeViewOnly() {
    if (!this.review) {
      store.set(KEYS.autosave, autosaveObject(this.state, { time: this.world.time, doy: this.world.doyFixed ? this.world.doy : undefined }));
    }
  }

  // ---- camera ----

  frameAll(immediate = false) {
    const box = new THREE.Box3().setFromObject(this.world.items);
    const sphere = box.isEmpty() ? new THREE.Sphere(new THREE.Vector3(), Math.min(this.world.half, 14)) : box.getBoundingSphere(new THREE.Sphere());
    this.frameSphere(sphere.center, Math.max(4, sphere.radius), immediate);
  }

  frameLot() {
    this.frameSphere(new THREE.Vector3(), this.world.half * 1.05, true);
  }

  frameSphere(centre, radius, _immediate) {
    const cam = this.world.camera;
    const dir = cam.position.clone().sub(this.world.controls.target).normalize();
    const dist = Math.min(this.world.controls.maxDistance, radius / Math.sin(((cam.fov / 2) * Math.PI) / 180) * 1.05);
    this.world.controls.target.set(centre.x, 0.5, centre.z);
    cam.position.copy(this.world.controls.target).addScaledVector(dir, Math.max(this.world.controls.minDistance, dist));
    this.world.controls.update();
    this.pacer.request();
  }

  // ---- maths and summary ----

  renderMath() {
    const placed = this.state.items;
    const items = placed.map((p) => this.effective(p)).filter(Boolean);
    const people = this.householdSize();
    const gal = WATER_LEVELS[this.level()]?.gal;
    const math = computeOndrel(items, this.state.extras, this.county, people, gal);
    const extras = this.state.extras.map((e) => ({
      name: e.name, price: e.price, priceHigh: Number.isFinite(e.priceHigh) ? e.priceHigh : e.price, vendor: e.vendor ?? null, system: e.system,
    }));
    const summary = designSummary({
      at: Date.now(), items: placed.length, people, acres: this.state.acres, preset: this.state.preset,
      lines: summaryLines(placed, (p) => this.effective(p)), extras, math,
    });
    store.set(KEYS.summary, summary);
    this.lastMath = math;
  }

  renderInspector() {}
  renderFlow() {}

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
    const head = h('header', { class: 'sim-head' }, h('div', { class: 'sim-title' }, this.nameField, this.countyLine));

    this.undoBtn = mk('Undo', undoLabel(this.mac), () => this.undo());
    this.redoBtn = mk('Redo', redoLabel(this.mac), () => this.redo());
    this.timePop = this.buildTimePop();
    this.settingsPop = this.buildSettingsPop();
    const popBtn = (label, pop) => mk(label, label, (e) => { e.stopPropagation(); this.togglePop(pop); });
    const bar = h('div', { class: 'sim-bar' },
      this.undoBtn, this.redoBtn,
      h('span', { class: 'sim-sep' }),
      h('span', { class: 'sim-pop-wrap' }, popBtn('Time of day', this.timePop), this.timePop),
      h('span', { class: 'sim-pop-wrap' }, popBtn('Settings', this.settingsPop), this.settingsPop));
    this.hint = h('div', { class: 'sim-hint' },
      h('span', null, 'Drag to orbit · right-drag to pan · scroll to zoom'), h('span', null, editHint(this.mac)));
    this.toastEl = h('div', { class: 'sim-toast', role: 'status', 'aria-live': 'polite', hidden: true });
    this.modalEl = h('div', { class: 'sim-modal', hidden: true });
    this.root = h('div', { class: 'sim-root hide-left hide-right' }, this.stage, this.flowStage, head, bar, this.hint, this.modalEl, this.toastEl);
    this.host.appendChild(this.root);
    this.updateHead();
  }

  buildTimePop() {
    this.timeSlider = h('input', { type: 'range', min: 0, max: 24, step: 0.05, value: 12.5, 'aria-label': 'Hour of the day', onInput: (e) => this.setTime(Number(e.target.value), false), onChange: () => this.afterChangeViewOnly() });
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
      h('div', { class: 'sim-pop-row' }, TIMES.map(([label, hour]) => h('button', { type: 'button', class: 'sim-btn', onClick: () => this.setTime(hour) }, label))),
      h('label', { class: 'sim-pop-field' }, 'Hour', this.timeSlider),
      h('label', { class: 'sim-pop-field' }, 'Day of the year', this.daySlider, today));
  }

  buildSettingsPop() {
    const section = (title, ...rows) => h('div', { class: 'sim-pop-section' }, h('div', { class: 'sim-pop-title' }, title), ...rows);
    const choice = (label, onClick, extra = {}) => h('button', { type: 'button', class: 'sim-choice', onClick, ...extra }, label);
    const presetRows = [...PRESETS.map((p) => choice(`${p.name} (${p.total})`, () => { this.closePops(); this.applyPreset(p.id); })),
      choice('Empty lot', () => { this.closePops(); this.applyPreset('__clear'); })];
    this.acreRow = h('div', { class: 'sim-pop-row' }, LOT_ACRES.map((a) => choice(ACRE_LABEL[a], () => this.setAcres(a), { dataset: { acres: String(a) } })));
    this.biomeSelect = h('select', { 'aria-label': 'Landscape', onChange: (e) => this.setBiome(e.target.value) });
    this.qualityRow = h('div', { class: 'sim-pop-row' }, Object.entries(QUALITY).map(([id, q]) => choice(q.label, () => this.setQuality(id), { dataset: { quality: id } })));
    const files = [choice('Save a picture of the lot', () => { this.closePops(); this.savePicture(); })];
    if (typeof this.options.profileBanner === 'function') {
      files.push(choice('Use as my profile banner', () => { this.closePops(); this.useAsBanner(); }));
    }
    return h('div', { class: 'sim-pop sim-settings', hidden: true, onClick: (e) => e.stopPropagation() },
      section('Start from a plan', ...presetRows),
      section('Lot size', this.acreRow),
      section('Landscape', this.biomeSelect),
      section('Graphics', this.qualityRow),
      section('Files', ...files));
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

  togglePop(pop) {
    const open = pop.hidden;
    this.closePops();
    if (open) {
      if (pop === this.settingsPop) this.fillBiomeSelect();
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
      if (added && !this.disposed) this.sync();
    } catch (err) {
      console.warn('[sim] loadSystems failed', err);
    }
  }

  // ---- selection ring ----

  updateRing() {
    if (!this.ring) {
      const geo = new THREE.RingGeometry(0.92, 1, 48).rotateX(-Math.PI / 2);
      this.ring = new THREE.Mesh(geo, new THREE.MeshBasicMaterial({ color: 0xe0863a, transparent: true, opacity: 0.95, depthTest: false }));
      this.ring.renderOrder = 5;
      this.world.scene.add(this.ring);
    }
    const obj = this.selected ? this.objects.get(this.selected) : null;
    const p = this.state.items.find((x) => x.uid === this.selected);
    this.ring.visible = Boolean(obj && p);
    if (obj && p) {
      const r = this.footprint(p) + 0.35;
      this.ring.scale.setScalar(r);
      this.ring.position.set(obj.position.x, obj.position.y + 0.03, obj.position.z);
    }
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
    let down = null;
    on(this.stage, 'pointerdown', (e) => { down = { x: e.clientX, y: e.clientY }; });
    on(this.stage, 'pointerup', (e) => {
      if (!down || Math.hypot(e.clientX - down.x, e.clientY - down.y) > 4 || e.button !== 0) return;
      this.select(this.pick(e.clientX, e.clientY));
    });
    on(document, 'pointerdown', (e) => { if (!e.target?.closest?.('.sim-pop-wrap')) this.closePops(); });
    on(window, 'keydown', (e) => this.onKey(e));
  }

  pick(cx, cy) {
    const rect = this.world.renderer.domElement.getBoundingClientRect();
    const ndc = new THREE.Vector2(((cx - rect.left) / rect.width) * 2 - 1, -((cy - rect.top) / rect.height) * 2 + 1);
    const ray = new THREE.Raycaster();
    ray.setFromCamera(ndc, this.world.camera);
    const hit = ray.intersectObjects(this.world.items.children, true)[0];
    let o = hit?.object;
    while (o && !o.userData?.uid) o = o.parent;
    return o?.userData.uid ?? null;
  }

  onKey(e) {
    if (this.disposed || !this.root.isConnected || this.root.offsetParent === null && this.root.getClientRects().length === 0) return;
    if (e.key === 'Escape' && (!this.timePop.hidden || !this.settingsPop.hidden)) {
      this.closePops();
      return;
    }
    if (isTextTarget(e.target)) return;
    if (!this.modalEl.hidden) {
      if (e.key === 'Escape') this.closeModal();
      return;
    }
    if (e.key !== 'Shift' && e.key !== 'Control' && e.key !== 'Meta' && e.key !== 'Alt') this.pacer.input(performance.now());
    const action = keyAction(e, { selected: Boolean(this.selected) });
    if (!action) return;
    e.preventDefault();
    switch (action) {
      case 'undo': this.undo(); break;
      case 'redo': this.redo(); break;
      case 'duplicate': this.duplicateSelected(); break;
      case 'escape': this.closePops(); this.select(null); break;
      case 'rotate': this.rotateSelected(45); break;
      case 'rotateBack': this.rotateSelected(-45); break;
      case 'delete': this.deleteSelected(); break;
      case 'frame': {
        const obj = this.objects.get(this.selected);
        if (obj) this.frameSphere(obj.position, Math.max(1.5, this.footprint({ uid: this.selected })), true);
        break;
      }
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
      const orbited = this.world.controls.update();
      const moved = this.world.keepCameraAboveGround() || orbited;
      const wanted = this.pacer.redraw || this.world.changed || moved;
      const step = this.pacer.frame(dt, now, { moved: moved || this.world.changed, focused: document.hasFocus() });
      if (step === 0) return;
      this.world.updateLamps(this.world.items.children);
      if (this.view === '3d' && (wanted || this.forceDraw)) {
        this.world.render();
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
    for (const t of this.timers) clearTimeout(t);
    clearTimeout(this.toastTimer);
    for (const fn of this.cleanups.splice(0)) {
      try { fn(); } catch (err) { console.error('[sim] cleanup failed', err); }
    }
    for (const uid of [...this.objects.keys()]) this.removeObject(uid);
    this.ring?.geometry.dispose();
    this.ring?.material.dispose();
    this.world.dispose();
    this.root.remove();
  }
}

export { PEOPLE_IDS, designObject };
