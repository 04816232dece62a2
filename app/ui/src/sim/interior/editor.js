// The interior editor: a dwelling opened from above with its roof off, the
// products placed on its floor, the fit checked, the power sized for what is
// inside and the panels fitted to its roof or a ground rack.
//
// The core creates one with a host:
//   world (renderer, camera, controls), stage (the canvas's element), root
//   (where the side panel goes), home(uid) → {object, state, loading, fill,
//   name} or null, county() → {name, state, lat, lng} or null, save(uid, fill),
//   toast(text), open(url), render(), inside(on), toiletOnLot() → name or
//   null, rackSpot(uid, n, product) → {x, y, z, rot} or null.
import * as THREE from 'three';
import { h, clearChildren } from '../../kit/dom.js';
import { fmtInt } from '../needs/ondrel.js';
import { attachDetailed } from '../models/detailed.js';
import { PRODUCTS, NEEDS, product as libraryProduct, productName, productFor, allows, notForText, fillCost } from './products.js';
import { fitCheck, usable, boxAt, clampItem, pushToWall, needsFor } from './fit.js';
import { findSpot, autoFill, autoFillText, copyFill, emptyFill, keepRack, reseat } from './fill.js';
import { sizePower } from './power.js';
import { roofLayout } from './roof.js';
import { loadSun } from './sun.js';
import { geocodePlace } from '../lot/places.js';
import { countyPoint } from '../rules/wildlife.js';
import { drawFill, planOverlay, disposeGroup, rackMesh, toLocal } from './draw.js';
import { followDesign, fillText } from './follow.js';
import {
  STILL_LOADING, NO_PLAN, NOT_HERE, FOOT_LINE, titleLine, criticalNeeds, floorUsedLine, sunLines, loadLines, powerLines, costLines,
  needNote, cardLines,
} from './texts.js';

const SINGLE = new Set(['sleep', 'cold', 'kitchen', 'cook', 'heat', 'toilet', 'hotwater', 'inverter']);
const DRAG_START_PX = 4;
const GRID = 0.05;
const SNAP = 0.08;

const isText = (t) => t instanceof HTMLElement && (t.isContentEditable || ['INPUT', 'TEXTAREA', 'SELECT'].includes(t.tagName));

export class InteriorEditor {
  constructor(host) {
    this.host = host;
    this.uid = null;
    this.fill = null;
    this.selected = -1;
    this.issues = [];
    this.sun = null;
    this.sunMsg = '';
    this.sizing = null;
    this.drag = null;
    this.outside = new Map();
    this.panel = h('aside', { class: 'sim-interior', hidden: true, 'aria-label': 'Interior' });
    this.bar = h('div', { class: 'sim-interior-bar', hidden: true });
    host.root.append(this.bar, this.panel);
    this.raycaster = new THREE.Raycaster();
    const stage = host.stage;
    this.offs = [];
    const on = (t, type, fn, opts) => { t.addEventListener(type, fn, opts); this.offs.push(() => t.removeEventListener(type, fn, opts)); };
    on(stage, 'pointerdown', (e) => this.down(e), true);
    on(window, 'pointermove', (e) => this.move(e));
    on(window, 'pointerup', (e) => this.up(e));
    on(window, 'keydown', (e) => this.key(e));
  }

  get active() { return this.uid !== null; }

  dispose() {
    if (this.active) this.exit();
    for (const off of this.offs) off();
    for (const uid of [...this.outside.keys()]) this.removeOutside(uid);
    this.panel.remove();
    this.bar.remove();
  }

  // ---- entering and leaving ----

  async enter(uid) {
    if (this.active) this.exit();
    const home = this.host.home(uid);
    if (!home?.object) { this.host.toast(STILL_LOADING); return false; }
    let state = home.state;
    if (!state) {
      // The model is still on its way: say so, and learn whether a plan comes.
      if (home.loading) { this.host.toast(STILL_LOADING); return false; }
      state = await attachDetailed(home.object, home.object.userData.builder);
    }
    if (!state?.interior) { this.host.toast(NO_PLAN); return false; }
    this.uid = uid;
    this.object = home.object;
    this.state = state;
    this.plan = state.interior;
    this.name = home.name;
    this.fill = copyFill(home.fill);
    this.base = fillText(home.fill);
    this.selected = -1;
    this.hidden = [];
    // A detailed model is opened by taking its roof off; a procedural one is
    // solid, so it goes and the plan's own walls stand for it.
    const proc = home.object.getObjectByName('procedural');
    const hide = state.lod ? state.roof ?? [] : [proc ?? home.object];
    for (const m of hide) { if (m.visible) { m.visible = false; this.hidden.push(m); } }
    this.removeOutside(uid);
    this.wrap = new THREE.Group();
    this.wrap.name = 'interior-editor';
    this.copyPose(this.wrap, this.object);
    this.object.parent?.add(this.wrap);
    this.overlay = planOverlay(this.plan);
    this.wrap.add(this.overlay);
    const cam = this.host.world.camera;
    this.camera = { pos: cam.position.clone(), target: this.host.world.controls.target.clone() };
    this.frameCamera();
    this.host.inside(true);
    this.panel.hidden = false;
    this.bar.hidden = false;
    this.refresh(false);
    this.loadSunData();
    return true;
  }

  exit() {
    if (!this.active) return;
    const uid = this.uid;
    for (const m of this.hidden) m.visible = true;
    disposeGroup(this.wrap);
    this.wrap = null;
    const { world } = this.host;
    world.camera.position.copy(this.camera.pos);
    world.controls.target.copy(this.camera.target);
    world.controls.update?.();
    this.uid = null;
    this.endDrag();
    this.panel.hidden = true;
    this.bar.hidden = true;
    clearChildren(this.panel);
    clearChildren(this.bar);
    this.host.inside(false);
    this.drawOutside(uid);
    this.host.render();
  }

  endDrag() {
    if (this.drag) this.host.world.controls.enabled = true;
    this.drag = null;
  }

  // After any change to the design: when it was not the editor's own (Undo,
  // Redo, a loaded design), the working copy takes the design's fill, or the
  // editor closes when the dwelling is gone.
  follow() {
    if (!this.active) return;
    const r = followDesign(this, this.host.home(this.uid));
    if (r.act === 'exit') { this.exit(); return; }
    if (r.act === 'reopen') {
      const uid = this.uid;
      this.exit();
      this.enter(uid);
      return;
    }
    // an undone move of the dwelling itself
    if (!this.wrap.position.equals(this.object.position) || !this.wrap.quaternion.equals(this.object.quaternion)) {
      this.copyPose(this.wrap, this.object);
      this.frameCamera();
    }
    if (r.act !== 'reload') return;
    this.endDrag();
    this.fill = r.fill;
    this.base = r.base;
    this.selected = r.selected;
    this.refresh(false);
    if (r.sun) this.loadSunData();
  }

  copyPose(g, obj) {
    g.position.copy(obj.position);
    g.quaternion.copy(obj.quaternion);
  }

  frameCamera() {
    const { world } = this.host;
    const cam = world.camera;
    const canvas = world.renderer.domElement;
    const width = canvas.clientWidth || canvas.width || 1200;
    const height = canvas.clientHeight || canvas.height || 800;
    const side = width <= 1100 ? 520 : 640;
    const p = Math.max(0.25, (width - side) / width);
    const f = this.plan.floor;
    const floorW = this.plan.round ? this.plan.round * 2 : f.x1 - f.x0;
    const aspect = width / height;
    const half = THREE.MathUtils.degToRad(cam.fov / 2);
    const dist = Math.min(40, Math.max(9, (floorW + 1.2) / (2 * Math.tan(half) * aspect * p)));
    const centre = this.wrap.localToWorld(toLocal(0, 0, f.z));
    const front = new THREE.Vector3(0, 0, 1).applyQuaternion(this.wrap.quaternion);
    const right = new THREE.Vector3(1, 0, 0).applyQuaternion(this.wrap.quaternion);
    // The floor sits in the middle of what the side panel leaves free.
    const visibleW = 2 * dist * Math.tan(half) * aspect;
    const target = centre.clone().addScaledVector(right, ((side / width) * visibleW) / 2 * (p > 0.25 ? 1 : 0));
    cam.position.copy(target).addScaledVector(front, 0.22 * dist).add(new THREE.Vector3(0, dist, 0));
    world.controls.target.copy(target);
    cam.lookAt(target);
    world.controls.update?.();
  }

  // ---- sun data ----

  spot() {
    if (this.fill.loc && Number.isFinite(this.fill.loc.lat)) return this.fill.loc;
    const c = this.host.county();
    const at = countyPoint(c);
    return at ? { name: `${c.name}, ${c.state}`, ...at } : null;
  }

  loadSunData() {
    const spot = this.spot();
    this.sun = null;
    if (!spot) { this.sunMsg = 'Enter where the home will be to size the solar.'; this.refresh(false); return null; }
    this.sunMsg = 'Loading sun data from NASA…';
    this.refresh(false);
    const seq = (this.sunSeq = (this.sunSeq ?? 0) + 1);
    const stale = () => this.sunSeq !== seq || !this.active;
    const load = (this.host.loadSun ?? loadSun)(spot.lat, spot.lon).then((sun) => {
      if (stale()) return;
      this.sun = sun;
      this.sunMsg = '';
      this.refresh(false);
    }, (err) => {
      if (stale()) return;
      this.sunMsg = `Couldn't load sun data (${err?.message ?? err}).`;
      this.refresh(false);
    });
    this.sunLoad = load;
    return load;
  }

  async findLocation(text) {
    const q = String(text ?? '').trim();
    if (!q) return;
    this.sunMsg = 'Looking up the location…';
    this.refresh(false);
    let hit;
    try {
      hit = await (this.host.findPlace ?? geocodePlace)(q);
    } catch {
      this.sunMsg = 'Location lookup failed (offline?).';
      this.refresh(false);
      return;
    }
    if (!this.active) return;
    if (!hit) {
      this.sunMsg = `Couldn't find "${q}". Try a town and state, or a ZIP code.`;
      this.refresh(false);
      return;
    }
    this.fill.loc = { name: hit.name, lat: hit.lat, lon: hit.lon };
    this.commit();
    this.loadSunData();
  }

  useCounty() {
    delete this.fill.loc;
    this.commit();
    this.loadSunData();
  }

  // ---- the fill ----

  roofFor(panel) {
    if (!panel) return null;
    return roofLayout(this.object, this.state, panel, this.flues ?? []);
  }

  roofMaxW() {
    const panel = libraryProduct(this.fill.solar?.pid) ?? libraryProduct('renogy-200w');
    const layout = this.roofFor(panel);
    return layout ? layout.capacity * panel.pvW : 0;
  }

  // Redraws and re-sizes; with save, the change is committed.
  refresh(save = true) {
    if (!this.active) return;
    this.issues = fitCheck(this.plan, this.fill.items);
    if (this.drawn) disposeGroup(this.drawn.group);
    const panel = libraryProduct(this.fill.solar?.pid);
    this.drawn = drawFill(this.plan, this.fill, { issues: this.issues, selected: this.selected });
    this.flues = this.drawn.flues;
    const roof = panel ? this.roofFor(panel) : null;
    if (roof?.slots && this.fill.solar?.count) {
      disposeGroup(this.drawn.group);
      this.drawn = drawFill(this.plan, this.fill, { issues: this.issues, selected: this.selected, roof });
    }
    this.wrap.add(this.drawn.group);
    this.sizing = sizePower(this.fill, this.sun, { product: libraryProduct, roofMaxW: this.roofMaxW() });
    this.drawRack();
    this.render();
    if (save) this.commit();
    this.host.render();
  }

  drawRack() {
    if (this.rack) disposeGroup(this.rack);
    this.rack = null;
    const g = this.fill.solar?.ground;
    const panel = libraryProduct(this.fill.solar?.pid);
    if (!g || !panel || !this.object.parent) return;
    this.rack = rackMesh(g.n, panel);
    this.rack.position.set(g.x, g.y ?? 0, g.z);
    this.rack.rotation.y = ((g.rot ?? 0) * Math.PI) / 180;
    this.object.parent.add(this.rack);
  }

  commit() {
    keepRack(this.fill, this.roofMaxW(), (n, panel) => this.host.rackSpot(this.uid, n, panel));
    this.drawRack();
    // set first: the save comes straight back through follow()
    this.base = fillText(this.fill);
    this.host.save(this.uid, copyFill(this.fill));
  }

  autoFill() {
    const r = autoFill(this.plan, this.fill, this.sun, this.roofMaxW());
    this.fill = r.fill;
    this.host.toast(autoFillText(r));
    this.refresh();
    return r;
  }

  empty() {
    const loc = this.fill.loc;
    this.fill = emptyFill();
    if (loc) this.fill.loc = loc;
    this.selected = -1;
    this.refresh();
  }

  add(p) {
    if (!allows(this.plan, p)) { this.host.toast(notForText(this.plan, p) || NOT_HERE); return false; }
    const need = NEEDS.find((n) => n.id === p.need);
    if (!need?.placed) {
      if (p.need === 'solar') {
        const count = sizePower({ ...this.fill, solar: { pid: p.id, count: 0 } }, this.sun, { product: libraryProduct, roofMaxW: this.roofMaxW() }).solar.recommend;
        this.fill.solar = { pid: p.id, count: Math.max(1, count) };
      } else if (p.need === 'charger') {
        this.fill.fixtures.push(p.id);
      } else {
        this.fill.fixtures = this.fill.fixtures.filter((pid) => libraryProduct(pid)?.need !== p.need);
        this.fill.fixtures.push(p.id);
      }
      this.refresh();
      return true;
    }
    const items = this.fill.items;
    if (SINGLE.has(p.need)) {
      const old = items.findIndex((it) => usable(it) && libraryProduct(it.pid)?.need === p.need);
      if (old >= 0) {
        const others = items.filter((_, i) => i !== old);
        const here = { pid: p.id, x: items[old].x, y: items[old].y, rot: items[old].rot ?? 0 };
        const fits = !fitCheck(this.plan, [...others, here]).some((x) => x.index === others.length && x.level === 'fail');
        const spot = fits ? here : findSpot(this.plan, others, p);
        if (!spot) { this.host.toast(`No room for the ${productName(p)}`); return false; }
        this.fill.items = [...others, spot];
      } else {
        const spot = findSpot(this.plan, items, p);
        if (!spot) { this.host.toast(`No room for the ${productName(p)}`); return false; }
        items.push(spot);
      }
    } else {
      const spot = findSpot(this.plan, items, p);
      if (!spot) { this.host.toast(`No room left for the ${productName(p)}. Move something or pick a smaller one.`); return false; }
      items.push(spot);
    }
    this.fill.items = reseat(this.plan, this.fill.items);
    this.selected = this.fill.items.length - 1;
    this.refresh();
    return true;
  }

  remove(i = this.selected) {
    if (i < 0 || i >= this.fill.items.length) return;
    this.fill.items.splice(i, 1);
    this.fill.items = reseat(this.plan, this.fill.items);
    this.selected = -1;
    this.refresh();
  }

  rotate(i = this.selected) {
    const it = this.fill.items[i];
    const p = it && libraryProduct(it.pid);
    if (!p) return;
    let next = { ...it, rot: ((it.rot ?? 0) + 90) % 360 };
    next = this.plan.round ? pushToWall(this.plan, p, next) : clampItem(this.plan, p, next);
    this.fill.items[i] = next;
    this.fill.items = reseat(this.plan, this.fill.items);
    this.refresh();
  }

  setPanels(count) {
    const pid = this.fill.solar?.pid ?? 'renogy-200w';
    if (count <= 0) delete this.fill.solar;
    else this.fill.solar = { ...(this.fill.solar ?? {}), pid, count };
    this.refresh();
  }

  setBatteries(count) {
    const bat = this.sizing?.battery?.product ?? libraryProduct('litime-12v200');
    let have = this.fill.items.filter((it) => it.pid === bat.id).length;
    while (count < have) {
      this.fill.items.splice(this.fill.items.map((it) => it.pid).lastIndexOf(bat.id), 1);
      have--;
    }
    while (count > have) {
      const spot = findSpot(this.plan, this.fill.items, bat);
      if (!spot) { this.host.toast('No floor space for another battery'); break; }
      this.fill.items.push(spot);
      have++;
    }
    this.selected = -1;
    this.refresh();
  }

  setChargers(count) {
    const isCharger = (pid) => libraryProduct(pid)?.need === 'charger';
    const have = this.fill.fixtures.filter(isCharger).length;
    if (count < have) this.fill.fixtures.splice(this.fill.fixtures.findLastIndex(isCharger), 1);
    else if (count > have) this.fill.fixtures.push(this.fill.fixtures.find(isCharger) ?? 'victron-mppt-100-50');
    this.refresh();
  }

  // ---- pointer ----

  pick(e) {
    const canvas = this.host.world.renderer.domElement;
    const r = canvas.getBoundingClientRect();
    const ndc = new THREE.Vector2(((e.clientX - r.left) / r.width) * 2 - 1, -((e.clientY - r.top) / r.height) * 2 + 1);
    this.raycaster.setFromCamera(ndc, this.host.world.camera);
    return this.raycaster;
  }

  floorPoint(e) {
    const ray = this.pick(e).ray;
    const y = this.wrap.localToWorld(new THREE.Vector3(0, this.plan.floor.z, 0)).y;
    const hit = ray.intersectPlane(new THREE.Plane(new THREE.Vector3(0, 1, 0), -y), new THREE.Vector3());
    if (!hit) return null;
    const local = this.wrap.worldToLocal(hit);
    return { x: local.z, y: local.x };
  }

  down(e) {
    if (!this.active || e.button !== 0 || e.target !== this.host.world.renderer.domElement) return;
    const hits = this.pick(e).intersectObjects(this.drawn.group.children, true);
    const hit = hits.find((x) => Number.isInteger(x.object.userData.index));
    if (!hit) { if (this.selected >= 0) { this.selected = -1; this.refresh(false); } return; }
    const i = hit.object.userData.index;
    const at = this.floorPoint(e);
    const it = this.fill.items[i];
    this.drag = { i, sx: e.clientX, sy: e.clientY, moving: false, dx: at ? it.x - at.x : 0, dy: at ? it.y - at.y : 0 };
    this.host.world.controls.enabled = false;
    e.stopPropagation();
    if (this.selected !== i) { this.selected = i; this.refresh(false); }
  }

  move(e) {
    const d = this.drag;
    if (!d || !this.active) return;
    if (!d.moving && Math.hypot(e.clientX - d.sx, e.clientY - d.sy) < DRAG_START_PX) return;
    d.moving = true;
    const at = this.floorPoint(e);
    const it = this.fill.items[d.i];
    const p = it && libraryProduct(it.pid);
    if (!at || !p) return;
    const snapGrid = (v) => Math.round(v / GRID) * GRID;
    const next = clampItem(this.plan, p, { ...it, x: snapGrid(at.x + d.dx), y: snapGrid(at.y + d.dy) }, this.plan.round ? 0 : SNAP);
    if (next.x === it.x && next.y === it.y) return;
    this.fill.items[d.i] = next;
    this.moveFrame();
  }

  // One drag frame: only the moved product's place and the fit colours.
  moveFrame() {
    const t0 = performance.now();
    this.issues = fitCheck(this.plan, this.fill.items);
    disposeGroup(this.drawn.group);
    this.drawn = drawFill(this.plan, this.fill, { issues: this.issues, selected: this.selected });
    this.wrap.add(this.drawn.group);
    this.host.render();
    this.lastDragMs = performance.now() - t0;
  }

  up() {
    const d = this.drag;
    if (!d) return;
    this.drag = null;
    this.host.world.controls.enabled = true;
    if (d.moving) {
      this.fill.items = reseat(this.plan, this.fill.items);
      this.refresh();
    }
  }

  key(e) {
    if (!this.active || isText(e.target)) return;
    if (e.key === 'Escape') { e.preventDefault(); this.exit(); } else if ((e.key === 'r' || e.key === 'R') && this.selected >= 0) {
      e.preventDefault();
      this.rotate();
    } else if ((e.key === 'Delete' || e.key === 'Backspace') && this.selected >= 0) {
      e.preventDefault();
      this.remove();
    }
  }

  // ---- outside view ----

  removeOutside(uid) {
    const g = this.outside.get(uid);
    // the ground rack stands apart from the dwelling's group
    if (g?.userData.rack) disposeGroup(g.userData.rack);
    if (g) disposeGroup(g);
    this.outside.delete(uid);
  }

  // The products, flues, roof panels and rack of a dwelling seen from outside.
  drawOutside(uid, home = this.host.home(uid)) {
    this.removeOutside(uid);
    const fill = home?.fill;
    const plan = home?.state?.interior;
    if (!home?.object?.parent || !plan || !fill || !(fill.items?.length || fill.solar)) return;
    const wrap = new THREE.Group();
    wrap.name = 'interior-outside';
    this.copyPose(wrap, home.object);
    const first = drawFill(plan, fill, {});
    const panel = libraryProduct(fill.solar?.pid);
    const roof = panel ? roofLayout(home.object, home.state, panel, first.flues) : null;
    if (roof?.slots) { disposeGroup(first.group); wrap.add(drawFill(plan, fill, { roof }).group); } else wrap.add(first.group);
    const g = fill.solar?.ground;
    if (g && panel) {
      const rack = rackMesh(g.n, panel);
      // The rack stands in lot coordinates: undo the dwelling's pose.
      const holder = new THREE.Group();
      holder.position.set(g.x, g.y ?? 0, g.z);
      holder.rotation.y = ((g.rot ?? 0) * Math.PI) / 180;
      holder.add(rack);
      wrap.userData.rack = holder;
      home.object.parent.add(holder);
    }
    home.object.parent.add(wrap);
    this.outside.set(uid, wrap);
  }

  // After the design changed: redraw every furnished dwelling's outside.
  syncOutside(homes) {
    this.follow();
    const live = new Set();
    for (const [uid, home] of homes) {
      if (uid === this.uid) continue;
      live.add(uid);
      const key = JSON.stringify(home.fill ?? null) + (home.state ? '1' : '0') + home.object.position.toArray().join() + home.object.rotation.y;
      if (this.outside.get(uid)?.userData.key === key) continue;
      this.drawOutside(uid, home);
      const g = this.outside.get(uid);
      if (g) g.userData.key = key;
    }
    for (const uid of [...this.outside.keys()]) {
      if (!live.has(uid) && uid !== this.uid) this.removeOutside(uid);
    }
  }

  // ---- the side panel ----

  render() {
    if (!this.active) return;
    const plan = this.plan, fill = this.fill, lookup = libraryProduct;
    const btn = (label, onClick, extra = {}) => h('button', { type: 'button', class: 'sim-btn', onClick, ...extra }, label);
    const top = titleLine(this.name, plan);
    clearChildren(this.bar);
    this.bar.append(
      h('div', { class: 'sim-interior-title' }, h('strong', null, top.title), h('span', { class: 'sim-fine' }, top.floor)),
      h('div', { class: 'sim-interior-acts' },
        btn('✦ Auto-fill', () => this.autoFill(), { class: 'sim-btn is-primary', dataset: { act: 'autofill' } }),
        btn('Empty it', () => this.empty(), { dataset: { act: 'empty' } }),
        btn('Done', () => this.exit(), { dataset: { act: 'done' } })),
    );
    const crit = criticalNeeds(plan, fill, lookup);
    const blocks = [
      h('div', { class: 'sim-interior-needs' },
        h('strong', null, crit.line), h('p', { class: 'sim-fine' }, crit.still),
        h('p', { class: 'sim-fine', dataset: { floorUsed: '' } }, floorUsedLine(plan, fill, this.issues, lookup)),
        h('p', { class: 'sim-fine' }, FOOT_LINE)),
    ];
    // Every placed product, with its fit problems, rotate and remove.
    const placed = fill.items.map((it, i) => [it, i, usable(it) ? lookup(it.pid) : null]).filter(([, , p]) => p);
    if (placed.length) {
      blocks.push(h('div', { class: 'sim-interior-placed' }, placed.map(([, i, p]) => {
        const own = this.issues.filter((x) => x.index === i);
        const pick = () => { this.selected = i; this.refresh(false); };
        return h('div', { class: `sim-interior-item${i === this.selected ? ' is-selected' : ''}` },
          h('div', { class: 'sim-interior-row' },
            h('button', { type: 'button', class: 'sim-link', onClick: pick }, productName(p)),
            btn('Rotate 90° (R)', () => { this.selected = i; this.rotate(i); }),
            btn('Remove (Del)', () => this.remove(i))),
          own.map((x) => h('p', { class: `sim-fine is-${x.level}` }, x.msg)));
      })));
    }
    blocks.push(this.powerBlock());
    blocks.push(this.productBlock());
    clearChildren(this.panel);
    this.panel.append(...blocks);
  }

  powerBlock() {
    const s = this.sizing;
    const btn = (label, onClick, title) => h('button', { type: 'button', class: 'sim-btn', onClick, title }, label);
    const spot = this.spot();
    const input = h('input', { type: 'text', class: 'sim-interior-place', placeholder: 'Town and state, or ZIP code', 'aria-label': 'Location' });
    const find = () => this.findLocation(input.value);
    input.addEventListener('keydown', (e) => { if (e.key === 'Enter') find(); });
    const sun = sunLines(s);
    const loads = loadLines(s);
    const lines = powerLines(s);
    const cost = costLines(fillCost(this.fill), PRODUCTS);
    const bat = s.battery, sol = s.solar, ch = s.charger;
    const batteryCount = bat.count;
    const chargerCount = this.fill.fixtures.filter((pid) => libraryProduct(pid)?.need === 'charger').length;
    const panelPick = h('select', { 'aria-label': 'Pick a panel', onChange: (e) => { if (e.target.value) { this.fill.solar = { ...(this.fill.solar ?? {}), pid: e.target.value, count: this.fill.solar?.count || 1 }; this.refresh(); } } },
      h('option', { value: '' }, 'Pick a panel'),
      PRODUCTS.filter((p) => p.need === 'solar').map((p) => h('option', { value: p.id, selected: this.fill.solar?.pid === p.id }, `${productName(p)} (${fmtInt(p.pvW)} W)`)));
    return h('section', { class: 'sim-interior-power' },
      h('h3', null, 'Power & solar'),
      h('div', { class: 'sim-interior-loc' }, h('span', null, 'Location'), h('strong', null, this.fill.loc?.name ?? (spot ? spot.name : 'Not set'))),
      h('div', { class: 'sim-interior-row' }, input, btn('Find', find), this.fill.loc ? btn('Use county', () => this.useCounty()) : null),
      this.sunMsg ? h('p', { class: 'sim-fine', dataset: { sunMsg: '' } }, this.sunMsg) : null,
      sun ? h('div', null, h('p', null, sun.line),
        h('div', { class: 'sim-interior-bars' }, s.months.map((m, i) => {
          const max = Math.max(...Object.values(this.sun.tilted).filter(Number.isFinite), 1);
          const psh = this.sun.tilted[m.m];
          return h('span', { class: sun.bars[i].red ? 'is-short' : '', title: `${m.m}: ${psh} h/day`, style: { height: `${Math.round((psh / max) * 40) + 2}px` } });
        })),
        h('p', { class: 'sim-fine' }, sun.note)) : null,
      h('strong', null, loads.head),
      loads.empty ? h('p', { class: 'sim-fine' }, loads.empty)
        : h('table', { class: 'sim-interior-loads' }, loads.rows.map((r) => h('tr', { title: r.basis }, h('td', null, r.name), h('td', null, r.supply), h('td', null, r.wh)))),
      h('p', { class: 'sim-fine' }, loads.inverterNote),
      h('div', null, h('strong', null, lines.battery), h('p', null, lines.batteryHave),
        h('div', { class: 'sim-interior-row' }, btn('−', () => this.setBatteries(batteryCount - 1), 'One battery less'), h('span', null, fmtInt(batteryCount)),
          btn('+', () => this.setBatteries(batteryCount + 1), 'One battery more'),
          bat.recommend && bat.recommend !== batteryCount ? btn(`Use ${fmtInt(bat.recommend)}`, () => this.setBatteries(bat.recommend)) : null)),
      lines.inverter ? h('div', null, h('strong', null, lines.inverter), lines.inverterIncluded ? h('p', null, lines.inverterIncluded) : null) : null,
      h('div', null, h('strong', null, lines.solar), h('p', null, lines.solarHave), lines.roof ? h('p', { class: 'sim-fine' }, lines.roof) : null,
        h('div', { class: 'sim-interior-row' }, btn('−', () => this.setPanels((this.fill.solar?.count ?? 0) - 1), 'One panel less'), h('span', null, fmtInt(sol.count)),
          btn('+', () => this.setPanels((this.fill.solar?.count ?? 0) + 1), 'One panel more'),
          sol.recommend && sol.recommend !== sol.count ? btn(`Use ${fmtInt(sol.recommend)}`, () => this.setPanels(sol.recommend)) : null, panelPick)),
      h('div', null, h('strong', null, lines.charger), lines.chargerLine ? h('p', null, lines.chargerLine) : null,
        ch.included ? null : h('div', { class: 'sim-interior-row' }, btn('−', () => this.setChargers(chargerCount - 1), 'One controller less'), h('span', null, fmtInt(chargerCount)),
          btn('+', () => this.setChargers(chargerCount + 1), 'One controller more'))),
      s.notes.length ? h('ul', { class: 'sim-interior-notes', dataset: { status: s.status } }, s.notes.map((n) => h('li', null, n))) : null,
      h('div', { class: 'sim-interior-cost' }, h('strong', { dataset: { cost: String(fillCost(this.fill)) } }, cost.line), h('p', { class: 'sim-fine' }, cost.note)),
    );
  }

  productBlock() {
    const plan = this.plan;
    const inHome = new Set([...this.fill.items.filter(usable).map((it) => it.pid), ...this.fill.fixtures, this.fill.solar?.pid].filter(Boolean));
    const wanted = new Set(needsFor(plan));
    return h('section', { class: 'sim-interior-products' }, NEEDS.map((need) => {
      const list = PRODUCTS.filter((p) => p.need === need.id);
      const note = needNote(need.id, plan, { toiletOnLot: this.host.toiletOnLot?.() ?? null, fill: this.fill, lookup: libraryProduct });
      const pick = productFor(need.id, plan);
      return h('details', { class: 'sim-interior-need', open: wanted.has(need.id) && !list.some((p) => inHome.has(p.id)) },
        h('summary', null, need.label, list.some((p) => inHome.has(p.id)) ? h('span', { class: 'sim-chip' }, 'In the home') : null),
        note ? h('p', { class: 'sim-fine' }, note) : null,
        list.map((p) => {
          const c = cardLines(p, plan);
          return h('div', { class: `sim-interior-card${p === pick ? ' is-default' : ''}` },
            h('strong', null, c.name), h('div', { class: 'sim-fine' }, c.meta),
            h('div', { class: 'sim-fine' }, [c.power, c.extra].filter(Boolean).join(' · ')),
            c.estimate ? h('div', { class: 'sim-fine' }, c.estimate) : null,
            c.note ? h('div', { class: 'sim-fine' }, c.note) : null,
            c.notFor ? h('div', { class: 'sim-fine is-warn' }, c.notFor) : null,
            h('div', { class: 'sim-interior-row' }, h('span', null, c.price),
              c.buy ? h('button', { type: 'button', class: 'sim-link', onClick: () => this.host.open(c.buy) }, 'Buy ↗') : null,
              inHome.has(p.id) && SINGLE.has(p.need) ? h('span', { class: 'sim-chip' }, 'In the home')
                : h('button', { type: 'button', class: 'sim-btn', onClick: () => this.add(p) }, need.placed ? 'Place' : 'Add')));
        }));
    }));
  }
}

// Used by the drag benchmark: a product's box in the fill frame.
export { boxAt };
