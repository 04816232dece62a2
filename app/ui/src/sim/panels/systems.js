// The Systems pane of the left drawer: search, category marks and the tiles
// that place things on the lot (click to arm, or drag onto the lot).
import { h, clearChildren } from '../../kit/dom.js';
import { svgMarkup } from '../../kit/icons.js';
import { CATALOG, tilePriceText } from '../catalog/catalog.js';
import { renderThumbnails, startSpin, stopSpin } from '../models/thumbs.js';
import { libraryMarks, libraryTiles } from './library.js';

export const TILE_PX = 84;
export const TILE_DRAG_PX = 6;
const WAND = '<path d="M4 20L15 9"/><path d="M13.5 7.5l3 3"/><path d="M18 3v3M16.5 4.5h3M20 10v2M19 11h2M10 3v2M9 4h2"/>';

export class SystemsPane {
  constructor(app) {
    this.app = app;
    this.mark = 'All';
    this.text = '';
    this.thumbs = new Map();
    this.cancelThumbs = null;
    this.search = h('input', {
      type: 'search', class: 'sim-search', placeholder: 'Search systems', 'aria-label': 'Search systems',
      onInput: (e) => { this.text = e.target.value; this.renderTiles(); },
    });
    this.marks = h('div', { class: 'sim-marks', role: 'tablist' });
    this.heading = h('div', { class: 'sim-tiles-head' });
    this.tiles = h('div', { class: 'sim-tiles' });
    this.scroller = h('div', { class: 'sim-tiles-scroll' }, this.heading, this.tiles);
    const wand = h('button', {
      type: 'button', class: 'sim-btn sim-wand', title: "Smart fill: fit out the home and add what's missing around it", onClick: () => app.openSmartFill(),
    }, 'Smart fill');
    wand.insertAdjacentHTML('afterbegin', svgMarkup(WAND, 16));
    this.modeButtons = ['diy', 'direct'].map((mode) => h('button', {
      type: 'button', class: 'sim-mode-btn', dataset: { mode },
      title: mode === 'diy' ? 'Prices of parts and kits: you build and install' : 'Prices bought finished or installed for you',
      onClick: () => { if (app.priceMode !== mode) app.setPriceMode(mode); },
    }, mode === 'diy' ? 'DIY' : 'Direct'));
    this.modeSwitch = h('div', { class: 'sim-mode', role: 'group', 'aria-label': 'Price mode' }, ...this.modeButtons);
    this.el = h('div', { class: 'sim-pane sim-pane-systems' }, h('div', { class: 'sim-pane-top' }, this.search, this.modeSwitch, wand), this.marks, this.scroller);
    this.shown = false;
    this.render();
  }

  // The tiles and their pictures are made the first time the pane opens, not
  // while the lot's first frames are drawn behind a closed drawer.
  show() {
    if (this.shown) return;
    this.shown = true;
    this.render();
  }

  render() {
    for (const b of this.modeButtons) {
      const on = b.dataset.mode === (this.app.priceMode ?? 'diy');
      b.classList.toggle('is-on', on);
      b.setAttribute('aria-pressed', String(on));
    }
    if (!this.shown) return;
    clearChildren(this.marks);
    for (const m of libraryMarks(CATALOG)) {
      this.marks.appendChild(h('button', {
        type: 'button', class: `sim-mark${m.id === this.mark && !this.text ? ' is-on' : ''}`, title: m.title ?? `${m.count} systems`,
        dataset: { mark: m.id },
        onClick: () => {
          this.mark = m.id;
          this.text = '';
          this.search.value = '';
          this.render();
          this.scroller.scrollTop = 0;
        },
      }, m.label, h('span', { class: 'sim-mark-n' }, String(m.count))));
    }
    this.renderTiles();
  }

  renderTiles() {
    for (const b of this.marks.children) b.classList.toggle('is-on', !this.text && b.dataset.mark === this.mark);
    const { heading, items } = libraryTiles(CATALOG, this.mark, this.text);
    this.heading.textContent = `${heading} · ${items.length}`;
    clearChildren(this.tiles);
    if (!items.length && this.text.trim()) {
      this.tiles.appendChild(h('p', { class: 'sim-empty' }, `Nothing matches “${this.text.trim()}”.`));
      return;
    }
    for (const item of items) this.tiles.appendChild(this.tile(item));
    this.loadThumbs(items);
  }

  tile(item) {
    const name = item.name ?? item.id;
    const pic = h('div', { class: 'sim-tile-pic' });
    const src = this.thumbs.get(item.builder);
    if (src) pic.appendChild(h('img', { src, alt: '', width: TILE_PX, height: TILE_PX, draggable: 'false' }));
    const el = h('button', {
      type: 'button', class: 'sim-tile', title: item.note ? `${name} — ${item.note}` : name, dataset: { id: item.id, builder: item.builder ?? '' },
      onPointerenter: () => startSpin(pic, item.builder, TILE_PX),
      onPointerleave: () => stopSpin(),
    }, pic, h('span', { class: 'sim-tile-name' }, name), h('span', { class: 'sim-tile-price' }, tilePriceText(item)));
    el.classList.toggle('is-armed', this.app.placer?.placing?.id === item.id && !this.app.placer.placing.fromDrag);
    this.pressTile(el, item);
    return el;
  }

  // Press and move past 6 px: drag it onto the lot; a plain click arms it.
  pressTile(el, item) {
    el.addEventListener('pointerdown', (e) => {
      if (e.button !== 0) return;
      const start = { x: e.clientX, y: e.clientY };
      let dragging = false;
      const move = (ev) => {
        if (!dragging && Math.hypot(ev.clientX - start.x, ev.clientY - start.y) > TILE_DRAG_PX) {
          dragging = true;
          stopSpin();
          this.app.startPlacing(item.id, true);
        }
        if (dragging) this.app.moveGhost(ev.clientX, ev.clientY);
      };
      const up = (ev) => {
        window.removeEventListener('pointermove', move);
        window.removeEventListener('pointerup', up);
        window.removeEventListener('pointercancel', up);
        if (!dragging) return;
        el.dataset.dragged = '1';
        if (ev.type === 'pointerup' && this.app.overStage(ev.clientX, ev.clientY)) this.app.placer.dropDragged(ev.clientX, ev.clientY);
        else this.app.cancelPlacing();
      };
      window.addEventListener('pointermove', move);
      window.addEventListener('pointerup', up);
      window.addEventListener('pointercancel', up);
    });
    el.addEventListener('click', () => {
      if (el.dataset.dragged) { delete el.dataset.dragged; return; }
      if (this.app.view === 'flow') {
        if (this.app.addItemAuto(item.id)) this.app.toast(`Added ${item.name ?? item.id} — it's on the lot in 3D too`);
        return;
      }
      const p = this.app.placer.placing;
      if (p && p.id === item.id && !p.fromDrag) this.app.cancelPlacing();
      else this.app.startPlacing(item.id, false);
    });
  }

  markArmed() {
    const id = this.app.placer?.placing && !this.app.placer.placing.fromDrag ? this.app.placer.placing.id : null;
    for (const t of this.tiles.children) t.classList?.toggle('is-armed', t.dataset?.id === id);
  }

  loadThumbs(items) {
    this.cancelThumbs?.();
    // pictures already shown are asked again too: one drawn from the
    // procedural model while the detailed one loads comes a second time
    const wanted = [...new Set(items.map((i) => i.builder).filter(Boolean))];
    if (!wanted.length) return;
    this.cancelThumbs = renderThumbnails(wanted, TILE_PX, (builder, address) => {
      if (this.thumbs.get(builder) === address) return;
      this.thumbs.set(builder, address);
      for (const t of this.tiles.querySelectorAll(`.sim-tile[data-builder="${CSS.escape(builder)}"] .sim-tile-pic`)) {
        const img = t.querySelector('img');
        if (img) img.src = address;
        else t.prepend(h('img', { src: address, alt: '', width: TILE_PX, height: TILE_PX, draggable: 'false' }));
      }
    });
  }

  dispose() {
    this.cancelThumbs?.();
    stopSpin();
  }
}
