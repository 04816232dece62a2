// The real ground of one simulator: loads the terrain for the land pin (or
// the building spot near the county's point), keeps the pads and
// foundations of the placed things in step with the design, and answers the
// ground's figures and words.
import * as THREE from 'three';
import { loadTerrain, buildingSpot, groundInfo, groundText, contourStep, creditFor, TILES_DEFAULT, TILES_CREDIT, NATIONAL_CREDIT } from '../lot/ground.js';
import { padsFor, restingY, footprintFrame, groundUnder } from '../lot/pads.js';
import { foundationJob, foundationLines, notFlatIssue, chooseFoundation } from '../lot/foundations.js';
import { foundationMesh } from '../world/foundations.js';
import { serviceAddress } from '../lot/services.js';
import { lotKey } from '../lot/context.js';
import { IMAGERY_CREDIT } from '../lot/cover.js';
import { SIM_SERVICES } from '../../data/settings.js';
import { countyPoint } from '../rules/wildlife.js';
import { modelTemplate } from '../models/model.js';
import { scaleOf } from '../models/shape.js';
import { byId } from '../catalog/catalog.js';
import { isPersonId } from './place.js';

export const GROUND_FAILED = '[sim] real ground unavailable; using the flat lot';

// A terrain tile's RGBA pixels, decoded without colour conversion or
// premultiplied alpha (the heights live in the channels); null when missing.
export function tileFetcher(base, fetchFn = globalThis.fetch) {
  return async (z, x, y) => {
    const res = await fetchFn(`${base}/${z}/${x}/${y}.png`);
    if (!res.ok) return null;
    if (!(res.headers.get('content-type') ?? '').startsWith('image/')) return null;
    const bitmap = await createImageBitmap(await res.blob(), { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    const ctx = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d', { willReadFrequently: true, colorSpace: 'srgb' });
    ctx.drawImage(bitmap, 0, 0);
    const img = { data: ctx.getImageData(0, 0, bitmap.width, bitmap.height).data, width: bitmap.width, height: bitmap.height };
    bitmap.close();
    return img;
  };
}

// The base outline of a model: the box of its vertices lower than 0.5 m when
// they span more than 40 % of the whole box both ways, else 90 % of the box.
const bases = new Map();
export function baseBox(builder) {
  if (bases.has(builder)) return bases.get(builder);
  const t = modelTemplate(builder);
  const low = new THREE.Box3();
  const v = new THREE.Vector3();
  for (const m of t.meshes) {
    const p = m.flat.attributes.position;
    for (let i = 0; i < p.count; i++) if (v.fromBufferAttribute(p, i).y < 0.5) low.expandByPoint(v);
  }
  const b = t.box;
  const spans = !low.isEmpty() && low.max.x - low.min.x > 0.4 * (b.max.x - b.min.x) && low.max.z - low.min.z > 0.4 * (b.max.z - b.min.z);
  const cx = (b.min.x + b.max.x) / 2;
  const cz = (b.min.z + b.max.z) / 2;
  const out = spans
    ? { minX: low.min.x, maxX: low.max.x, minZ: low.min.z, maxZ: low.max.z }
    : { minX: cx + 0.9 * (b.min.x - cx), maxX: cx + 0.9 * (b.max.x - cx), minZ: cz + 0.9 * (b.min.z - cz), maxZ: cz + 0.9 * (b.max.z - cz) };
  bases.set(builder, out);
  return out;
}

export class RealGround {
  constructor(app, { load = loadTerrain, spotNear = buildingSpot, fetch: fetchFn = globalThis.fetch } = {}) {
    this.app = app;
    this.load = load;
    this.spotNear = spotNear;
    this.fetch = fetchFn;
    this.terrain = null;
    this.key = null;
    this.where = null;
    this.token = 0;
    // The load last settled: equal to token when nothing is loading.
    this.appliedToken = 0;
    this.jobs = [];
    this.mesh = null;
    this.material = new THREE.MeshLambertMaterial({ vertexColors: true });
    this.addresses = { terrain: '', elevation: '' };
  }

  // The point the ground is loaded for: the pin, else the county's.
  point() {
    const pin = this.app.landPin?.pin;
    if (pin) return { lat: pin.lat, lon: pin.lon, exact: true };
    const c = countyPoint(this.app.county);
    return c ? { ...c, exact: false } : null;
  }

  // From now on the ground follows the pin, county and lot (not before the
  // design and the pin are read, so a start-up loads only what it shows).
  start() {
    this.started = true;
    return this.refresh();
  }

  // Loads the ground when the point or the lot changed; a lot that still fits
  // the loaded near grid keeps it.
  async refresh() {
    if (!this.started) return;
    const at = this.point();
    const half = this.app.world.half;
    const key = at ? `${at.exact ? 'pin' : 'county'}:${lotKey(at, half)}` : null;
    if (key === this.key) return;
    const place = at ? `${at.exact ? 'pin' : 'county'}:${at.lat.toFixed(5)},${at.lon.toFixed(5)}` : null;
    const samePlace = place !== null && place === this.place;
    this.key = key;
    this.place = place;
    if (samePlace && this.terrain && half + 120 <= this.terrain.near.half) { this.terrain.lotHalf = half; this.relevel(true); return; }
    const token = ++this.token;
    if (!at) { this.apply(null, null); return; }
    try {
      const [terrainBase, national] = await Promise.all([serviceAddress('terrain'), serviceAddress('elevation')]);
      this.addresses = { terrain: terrainBase, elevation: national };
      if (!terrainBase && !national) throw new Error('no elevation service');
      const getTile = terrainBase ? tileFetcher(terrainBase, this.fetch) : async () => null;
      let spot = { lat: at.lat, lon: at.lon };
      if (!at.exact) spot = await this.spotNear(at.lat, at.lon, getTile).catch(() => spot);
      if (token !== this.token) return;
      const started = performance.now();
      const terrain = await this.load(spot.lat, spot.lon, half, { getTile, national, fetch: this.fetch });
      if (token !== this.token) return;
      console.info(`[sim] real ground (${terrain.source}) in ${Math.round(performance.now() - started)} ms`);
      this.apply(terrain, { ...spot, exact: at.exact });
    } catch (err) {
      if (token !== this.token) return;
      console.warn(GROUND_FAILED, err?.message ?? err);
      this.apply(null, null);
    }
  }

  apply(terrain, where) {
    // A load that settled (with ground or without): the walk-through waits for it.
    this.appliedToken = this.token;
    const app = this.app;
    const w = app.world;
    const had = Boolean(this.terrain);
    this.terrain = terrain;
    this.where = where;
    if (!terrain && !had) return;
    w.setTerrain(terrain);
    if (where) w.setSeason(w.doyFixed ? w.doy : null, where.lat);
    // What was drawn before the ground came is laid on it again.
    if (w.context) w.refreshContext();
    this.relevel(true);
    w.setContours(this.contoursOn ? this.step() : 0);
    // New ground moves every shadow and blade of grass.
    app.sunTools?.sceneChanged();
    app.renderMath?.();
    this.notify();
  }

  notify() { for (const fn of this.listeners ?? []) fn(); }
  onChange(fn) { (this.listeners ??= new Set()).add(fn); return () => this.listeners.delete(fn); }

  // A placed thing as the pads and foundations see it.
  thing(p) {
    const item = byId.get(p.id);
    const builder = item?.builder ?? 'crate';
    const k = scaleOf(item);
    const b = baseBox(builder);
    return {
      uid: p.uid, x: p.x, z: p.z, rot: p.rot ?? 0, mount: p.mount ?? null, found: p.found ?? null,
      category: item?.category ?? '', person: isPersonId(p.id), builder, name: item?.name ?? p.id,
      box: { minX: b.minX * k.x, maxX: b.maxX * k.x, minZ: b.minZ * k.z, maxZ: b.maxZ * k.z },
    };
  }

  // The height a placed thing rests at (0 on the flat lot).
  restY(p) {
    if (p.mount) return p.mount.y;
    if (!this.terrain) return 0;
    return restingY(this.thing(p), this.terrain);
  }

  // The after-change tail's ground part: pads levelled again; when they
  // changed, every thing not in motion is re-seated; foundations rebuilt.
  relevel(force = false) {
    const app = this.app;
    const t = this.terrain;
    const things = t ? app.state.items.map((p) => this.thing(p)) : [];
    const pads = t ? padsFor(things, t) : [];
    const sig = JSON.stringify(pads.map((p) => [p.uid, p.x, p.z, p.hw, p.hd, p.rot, p.y, p.skirt].map((v) => (typeof v === 'number' ? Math.round(v * 1000) : v))));
    const changed = force || sig !== this.padSig;
    this.padSig = sig;
    if (changed) {
      app.world.setPads(pads);
      for (const p of app.state.items) {
        const obj = app.objects?.get(p.uid);
        if (!obj || p.mount || app.motions?.busy(obj)) continue;
        obj.position.y = this.restY(p);
      }
    }
    this.jobs = t ? things.map((th) => {
      if (!th.found || th.found === 'grade' || th.mount) return null;
      const f = footprintFrame(th);
      return foundationJob(th, f, groundUnder(t, f));
    }).filter(Boolean) : [];
    this.drawFoundations();
    app.pacer?.request();
  }

  // Every change: pads and foundations follow the design, and a new lot size
  // or point loads the ground it needs (the sun tools keep their own tail).
  afterChange() {
    this.relevel();
    this.refresh();
  }

  drawFoundations() {
    const w = this.app.world;
    // Unchanged jobs on the same ground keep their mesh.
    const sig = JSON.stringify(this.jobs.map((j) => [j.uid, j.kind, j.cx, j.cz, j.hw, j.hd, j.yaw, j.floorY].map((v) => (typeof v === 'number' ? Math.round(v * 1000) : v))));
    if (this.mesh && sig === this.jobSig && this.mesh.userData.terrain === this.terrain) return;
    this.jobSig = sig;
    if (this.mesh) { this.mesh.geometry.dispose(); this.mesh.removeFromParent(); this.mesh = null; }
    if (!this.terrain || !this.jobs.length) return;
    this.mesh = foundationMesh(this.jobs, (x, z) => this.terrain.natural(x, z), this.material);
    if (this.mesh) { this.mesh.userData.terrain = this.terrain; w.scene.add(this.mesh); }
    w.shadowsDirty = true;
    w.changed = true;
  }

  // The shopping list's foundation lines (derived, never stored).
  lines() { return this.terrain ? foundationLines(this.jobs) : []; }

  // The not-flat issue for a rule-context thing, or null.
  slopeIssue(t) {
    if (!this.terrain) return null;
    const p = this.app.state.items.find((x) => x.uid === t.uid);
    if (!p) return null;
    const th = this.thing(p);
    return notFlatIssue(th, footprintFrame(th), this.terrain);
  }

  choose(uid, kind) {
    const app = this.app;
    return chooseFoundation({
      state: app.state, mutate: (fn) => app.mutate(fn), toast: (text) => app.toast(text), undoKey: () => app.undoKey(),
      builderOf: (id) => byId.get(app.state.items.find((x) => x.uid === id)?.id)?.builder ?? null,
    }, uid, kind);
  }

  step() { return this.terrain ? contourStep((x, z) => this.terrain.natural(x, z), this.app.world.half) : 0; }

  setContours(on) {
    this.contoursOn = Boolean(on);
    this.app.world.setContours(this.contoursOn ? this.step() : 0);
    this.app.pacer?.request();
    this.notify();
  }

  // The credits, each with the address it was written for.
  credits() {
    const a = this.addresses;
    return {
      tiles: creditFor(a.terrain, TILES_DEFAULT, TILES_CREDIT, 'Elevation'),
      national: creditFor(a.elevation, SIM_SERVICES.elevation, NATIONAL_CREDIT, 'Lot elevation'),
      imagery: this.app.world.landcover ? IMAGERY_CREDIT : '',
    };
  }

  // The Ground section ({word, text, sources}) or null on the flat lot.
  info() {
    const t = this.terrain;
    if (!t || !this.where) return null;
    const near = this.app.world.landcover?.near;
    const cover = near ? { trees: 100 * near.treeShare, green: 100 * near.greenShare } : null;
    const info = groundInfo(t, { lotHalf: this.app.world.half, exact: this.where.exact, county: this.app.county?.name ?? '', cover });
    return { ...groundText(info, this.credits()), info };
  }

  dispose() {
    this.token++;
    if (this.mesh) { this.mesh.geometry.dispose(); this.mesh.removeFromParent(); }
    this.material.dispose();
    this.listeners?.clear();
  }
}
