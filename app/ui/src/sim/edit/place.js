// Placing a catalogue thing: a translucent ghost follows the pointer over the
// lot, snapped to the half-metre grid, and a click (or the end of a drag)
// puts the thing there.
import * as THREE from 'three';
import { h } from '../../kit/dom.js';
import { byId } from '../catalog/catalog.js';
import { buildModel } from '../models/model.js';
import { scaleOf } from '../models/shape.js';
import { footprintOf, satOverlap, boundsOf, boundsGap } from './geometry.js';
import { clampXZ } from '../core/place.js';
import { setVertexShaded } from '../world/shading.js';
import { warmShaders } from './warm.js';
import { GHOST_UID } from './dock.js';

export const GHOST_LIFT = 0.18;
export const CLICK_PX = 4;
export const DOUBLE_GUARD_MS = 600;

const snap = (v) => Math.round(v * 2) / 2;

// The ghost's spot for a ground point: snapped and held on the lot.
export function ghostSpot(point, half) {
  return { x: clampXZ(snap(point.x), half), z: clampXZ(snap(point.z), half) };
}

// The unmounted things a footprint would land on, which the drop pushes out
// of the way; skip: uids that do not count (the carried ones). Runs on every
// ghost move: bounds apart settle most pairs before the full overlap test.
export function landsOn(poly, items, polyOf, skip = null) {
  const bounds = boundsOf(poly);
  return items.filter((p) => {
    if (p.mount || skip?.has(p.uid)) return false;
    const other = polyOf(p);
    return boundsGap(bounds, boundsOf(other)) === 0 && satOverlap(poly, other)?.depth > 0.06;
  });
}

// Lays a flat pad over a footprint at a spot, a margin wider all round.
function fitPad(pad, spot, shape, y, margin) {
  const a = ((spot.rot ?? 0) * Math.PI) / 180;
  const cx = (shape.maxX + shape.minX) / 2;
  const cz = (shape.maxZ + shape.minZ) / 2;
  pad.scale.set(shape.maxX - shape.minX + 2 * margin, 1, shape.maxZ - shape.minZ + 2 * margin);
  pad.rotation.y = a;
  pad.position.set(spot.x + cx * Math.cos(a) + cz * Math.sin(a), y + 0.03, spot.z - cx * Math.sin(a) + cz * Math.cos(a));
  pad.visible = true;
}

export function placingText(name, fromDrag) {
  return fromDrag ? `Placing ${name} · click the lot` : `Placing ${name} · click the lot · Shift-click to place more · Esc to stop`;
}

export class Placer {
  constructor(app) {
    this.app = app;
    this.placing = null;
    this.ghost = null;
    this.spot = null;
    this.lastPlaced = -Infinity;
    this.bar = h('div', { class: 'sim-placing', hidden: true, role: 'status' });
    this.label = h('div', { class: 'sim-dock-label', hidden: true });
    const mat = new THREE.MeshBasicMaterial({ color: 0xffffff, transparent: true, opacity: 0.22, depthWrite: false });
    this.pad = new THREE.Mesh(new THREE.PlaneGeometry(1, 1).rotateX(-Math.PI / 2), mat);
    this.pad.renderOrder = 4;
    this.pad.visible = false;
    app.world.scene.add(this.pad);
    // Things the drop would push glow on the ground under them.
    this.glowMat = new THREE.MeshBasicMaterial({ color: 0xffc14d, transparent: true, opacity: 0.45, depthWrite: false });
    this.glows = [];
    // The ghost's, the pad's and the ground marks' shaders, built while
    // nothing is being placed.
    this.warm = setTimeout(() => {
      // shaded as the level will draw it, or the first move builds it again
      setVertexShaded(app.world.ghostMaterial, app.world.quality === 'low');
      const probe = new THREE.Group();
      probe.add(new THREE.Mesh(new THREE.BoxGeometry(), app.world.ghostMaterial), new THREE.Mesh(this.pad.geometry, mat));
      if (app.world.marks) probe.add(new THREE.Mesh(this.pad.geometry, app.world.marks.material));
      warmShaders(app.world.renderer, probe, app.world.camera, app.world.scene)
        .then(() => { if (!app.disposed) app.world.drawUnseen(probe); })
        .catch((err) => console.warn('[sim] ghost shaders', err))
        .finally(() => probe.children[0].geometry.dispose());
    }, 2500);
  }

  start(id, fromDrag = false) {
    const item = byId.get(id);
    if (!item) return;
    this.cancel();
    this.placing = { id, fromDrag: Boolean(fromDrag) };
    this.ghost = buildModel(item.builder ?? 'crate', { shadows: false });
    setVertexShaded(this.app.world.ghostMaterial, this.app.world.quality === 'low');
    const sc = scaleOf(item);
    this.ghost.scale.set(sc.x, sc.y, sc.z);
    this.ghost.traverse((o) => { if (o.isMesh) { o.material = this.app.world.ghostMaterial; o.castShadow = false; o.receiveShadow = false; } });
    this.ghost.visible = false;
    this.app.world.scene.add(this.ghost);
    this.bar.textContent = placingText(item.name ?? id, fromDrag);
    this.bar.hidden = false;
    this.app.root.classList.toggle('is-dragging', this.placing.fromDrag);
    this.app.root.classList.add('is-placing');
    this.app.systems?.markArmed();
    this.app.pacer.request();
  }

  cancel() {
    if (!this.placing) return false;
    this.placing = null;
    this.spot = null;
    if (this.ghost) this.ghost.removeFromParent();
    this.ghost = null;
    this.hidePad();
    this.label.hidden = true;
    this.clearPreview();
    this.bar.hidden = true;
    this.app.root.classList.remove('is-dragging', 'is-placing');
    this.app.systems?.markArmed();
    this.app.pacer.request();
    return true;
  }

  // Pointer moves come faster than frames: the ghost follows the last one,
  // once a frame.
  move(cx, cy) {
    this.pending = [cx, cy];
    if (this.frame) return;
    this.frame = requestAnimationFrame(() => {
      this.frame = 0;
      if (this.pending) this.moveNow(...this.pending);
    });
  }

  // The ghost follows the ground point under the pointer when it is over the
  // canvas itself.
  moveNow(cx, cy) {
    this.pending = null;
    if (!this.placing || !this.ghost) return;
    const point = this.app.overStage(cx, cy) ? this.app.groundAt(cx, cy) : null;
    if (!point) {
      this.ghost.visible = false;
      this.hidePad();
      this.spot = null;
      this.label.hidden = true;
      this.clearPreview();
      this.app.world.liveChanged = true;
      return;
    }
    const ground = ghostSpot(point, this.app.world.half);
    const { id } = this.placing;
    const dock = this.app.dockSpot({ uid: GHOST_UID, id }, ground.x, ground.z);
    this.spot = dock ? { x: dock.x, z: dock.z, rot: dock.rot ?? 0, to: dock.to, ...(dock.mount ? { mount: dock.mount } : {}) } : { ...ground, rot: 0 };
    const { x, z, rot } = this.spot;
    const y = dock?.mount ? dock.mount.y : this.app.restY({ id, x, z, rot });
    this.ghost.position.set(x, y + GHOST_LIFT, z);
    this.ghost.rotation.y = (rot * Math.PI) / 180;
    this.ghost.visible = true;
    this.showPad(this.spot, this.app.shapeOfId(id), y);
    this.showLabel(cx, cy, this.app.dockLabel({ id, ...this.spot }, dock));
    this.app.joining.previewMoving([GHOST_UID], { uid: GHOST_UID, id, x, z, rot, ...(this.spot.mount ? { mount: this.spot.mount } : {}) });
    this.app.world.liveChanged = true;
  }

  // The dock's words beside the pointer; null hides them.
  showLabel(cx, cy, text) {
    if (!text) { this.label.hidden = true; return; }
    const r = this.app.root.getBoundingClientRect();
    this.label.textContent = text;
    this.label.style.left = `${Math.round(cx - r.left + 18)}px`;
    this.label.style.top = `${Math.round(cy - r.top + 14)}px`;
    this.label.hidden = false;
  }

  // The ground under a footprint lights up as whole tiles, red where it would
  // sit on other (unmounted) things; skip: uids that do not count (the
  // carried ones). A thing carried on its mount keeps a pad at its height.
  showPad(spot, shape, y, skip = null) {
    const app = this.app;
    const poly = footprintOf(spot, shape);
    const under = landsOn(poly, app.state.items, (p) => app.polyOf(p), skip);
    const marks = app.world.marks;
    // a mounted spot (on a roof, a carried rider) keeps a pad at its height
    const onGround = !spot.mount;
    if (marks && onGround) {
      this.pad.visible = false;
      marks.showFootprint(poly, under.map((p) => app.polyOf(p)), spot);
    } else {
      marks?.hideFootprint();
      fitPad(this.pad, spot, shape, y, 0.1);
      this.pad.material.color.set(under.length ? 0xe0503a : 0xffffff);
    }
    under.forEach((p, i) => {
      if (!this.glows[i]) {
        this.glows[i] = new THREE.Mesh(this.pad.geometry, this.glowMat);
        this.glows[i].renderOrder = 4;
        app.world.scene.add(this.glows[i]);
      }
      fitPad(this.glows[i], p, app.shapeOf(p), app.world.heightAt(p.x, p.z), 0.2);
    });
    for (let i = under.length; i < this.glows.length; i++) this.glows[i].visible = false;
  }

  // Only a shown preview is cleared: an open join question would be drawn
  // again on every pointer move off the lot.
  clearPreview() {
    if (!this.app.joining.previewKey) return;
    this.app.joining.previewMoving([]);
  }

  hidePad() {
    this.pad.visible = false;
    for (const g of this.glows) g.visible = false;
    this.app.world.marks?.hideFootprint();
  }

  // A click on the lot places it; with Shift placing goes on.
  click(cx, cy, shift) {
    if (!this.placing) return;
    this.moveNow(cx, cy);
    if (!this.spot) return;
    const { id } = this.placing;
    this.app.placeAt(id, this.spot);
    this.lastPlaced = performance.now();
    if (!shift) this.cancel();
  }

  dropDragged(cx, cy) {
    this.moveNow(cx, cy);
    const spot = this.spot;
    const id = this.placing?.id;
    this.cancel();
    if (id && spot) {
      this.app.placeAt(id, spot);
      this.lastPlaced = performance.now();
    }
  }

  // A click just after placing is not half of a double-click.
  recentlyPlaced(now = performance.now()) {
    return now - this.lastPlaced < DOUBLE_GUARD_MS;
  }

  dispose() {
    clearTimeout(this.warm);
    cancelAnimationFrame(this.frame);
    this.cancel();
    for (const g of this.glows) g.removeFromParent();
    this.glowMat.dispose();
    this.label.remove();
    this.pad.removeFromParent();
    this.pad.geometry.dispose();
    this.pad.material.dispose();
  }
}
