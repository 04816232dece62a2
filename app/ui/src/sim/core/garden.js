// The garden preview: the food plan's crops shown on the lot on a chosen
// day, redrawn shortly after the lot changes and when detailed models
// arrive. The core holds one; the food plan's "Watch it grow" drives it.
import { byId } from '../catalog/catalog.js';
import { modelSize } from '../models/model.js';
import { isHomeId } from '../homes/types.js';
import { GardenGrowth } from '../world/garden.js';

const REDRAW_MS = 60;
const BEDS = new Set(['bed', 'hoopbed']);
const ROWS = new Set(['marketrow']);

export class GardenPreview {
  constructor(app) {
    this.app = app;
    this.layer = null;
    this.plan = null;
    this.day = null;
    this.timer = 0;
    this.drawn = 0;
  }

  get showing() { return !!this.plan && Number.isFinite(this.day); }

  // A plan and a day show the garden; no plan or no day clears it.
  show(plan, day) {
    this.plan = plan ?? null;
    this.day = Number.isFinite(day) ? Math.round(day) : null;
    if (this.showing) this.refresh();
    else this.clear();
  }

  refresh() {
    if (!this.showing || this.timer) return;
    this.timer = setTimeout(() => { this.timer = 0; if (!this.app.disposed && this.showing) this.draw(); }, REDRAW_MS);
  }

  clear() {
    clearTimeout(this.timer);
    this.timer = 0;
    this.plan = null;
    this.day = null;
    if (this.layer) {
      this.layer.clear();
      this.redrawn();
    }
    this.drawn = 0;
    delete this.app.stage?.dataset.garden;
  }

  // Where free rows and grow bags go: beyond the farthest bed (else in front
  // of the main home) and at the main home's front.
  places(beds) {
    const app = this.app;
    const home = app.state.items.find((p) => isHomeId(p.id));
    const homeZ = home?.z ?? 0;
    const [, , depth] = home ? modelSize(byId.get(home.id)?.builder ?? 'crate') : [0, 0, 0];
    const maxLen = Math.max(6, app.world.half * 2 - 6);
    let rowPlace;
    if (beds.length) {
      const far = beds.reduce((a, b) => (Math.abs(b.z - homeZ) > Math.abs(a.z - homeZ) ? b : a));
      const dir = far.z >= homeZ ? 1 : -1;
      rowPlace = { x: beds.reduce((s, b) => s + b.x, 0) / beds.length, z: far.z + dir * 2.2, maxLen };
    } else {
      rowPlace = { x: home?.x ?? 0, z: homeZ + 6.5, maxLen };
    }
    return { rowPlace, bagPlace: { x: home?.x ?? 0, z: homeZ + depth / 2 + 1.6 } };
  }

  draw() {
    const app = this.app;
    if (!this.layer) {
      this.layer = new GardenGrowth(app.world.scene);
      this.layer.ground = (x, z) => app.world.heightAt(x, z);
    }
    const of = (set) => app.state.items
      .filter((p) => set.has(byId.get(p.id)?.builder) && app.objects.has(p.uid))
      .map((p) => ({ x: p.x, z: p.z, rot: p.rot, object: app.objects.get(p.uid) }));
    const beds = of(BEDS);
    const { rowPlace, bagPlace } = this.places(beds);
    this.drawn = this.layer.show(this.plan, this.day, beds, of(ROWS), rowPlace, bagPlace);
    // The stage says how many plant shapes the garden shows.
    app.stage.dataset.garden = String(this.drawn);
    this.redrawn();
  }

  redrawn() {
    const world = this.app.world;
    world.applyShading();
    world.shadowsDirty = true;
    world.changed = true;
    this.app.pacer.request();
  }

  dispose() {
    clearTimeout(this.timer);
    this.layer?.dispose();
    this.layer = null;
  }
}

// What the design panel's food and chores sections ask of the core.
export function sectionHost(app, { setInputs = () => {}, rebuild = null } = {}) {
  return {
    county: app.county,
    setInputs,
    rebuild,
    addItemAuto: (id) => app.addItemAuto(id),
    open: (url) => app.open(url),
    toast: (text) => app.toast(text),
    showGarden: (plan, day) => app.garden.show(plan, day),
    placed: () => app.placedItems().map((p) => ({ item: app.effective(p) ?? byId.get(p.id), owner: p.owner })),
  };
}
