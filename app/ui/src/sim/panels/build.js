// The Build tab: pick a kind of build, size it, choose what each part is made
// of, read the parts list and place it on the lot.
import { h, clearChildren } from '../../kit/dom.js';
import { CATEGORIES, customBuildCost } from '../catalog/catalog.js';
import {
  BUILD_TYPES, buildType, defaultConfig, normalConfig, activeSlots, eligibleOptions, fitsExactly, chosenOption, slotCost,
  supplyLines, sumCost, billOfMaterials, presetPicks, matchingPreset, sizeText, customBuild, dimKeys, pricedInFull, PRESETS, PRESET_LABELS,
} from '../catalog/build/rules.js';
import { fromPrice } from '../catalog/build/register.js';
import { money } from '../rules/rules.js';

const TIER_NAMES = ['Budget', 'Mid-range', 'Premium'];
const DIM_LABELS = { l: 'Length', w: 'Width', h: 'Height', d: 'Across', gal: 'Holds' };

// Whole dollars with US separators.
export const dollars = (n) => `$${Math.round(Number.isFinite(n) ? n : 0).toLocaleString('en-US')}`;

// Card amounts: $17k from 10,000, $2.2k from 1,000.
export function cardMoney(n) {
  const v = Math.round(Number.isFinite(n) ? n : 0);
  if (v >= 10000) return `$${Math.round(v / 1000)}k`;
  if (v >= 1000) return `$${String(Math.round(v / 100) / 10)}k`;
  return dollars(v);
}

export function dimLabel(type, key) {
  if (key !== 'n') return DIM_LABELS[key] ?? key;
  const n = type.size.nLabel ?? '';
  if (!n) return 'How many';
  if (n.startsWith('ft')) return 'Depth';
  return n.charAt(0).toUpperCase() + n.slice(1);
}

const dimUnit = (key) => (key === 'gal' ? 'gal' : key === 'n' ? '' : 'ft');

// Types and recipes matching a search, grouped by category in table order.
export function buildGroups(text, recipes = []) {
  const q = String(text ?? '').trim().toLowerCase();
  const has = (...parts) => !q || parts.some((p) => String(p ?? '').toLowerCase().includes(q));
  const groups = [];
  for (const cat of CATEGORIES) {
    const types = BUILD_TYPES.filter((t) => t.category === cat && has(t.name, t.about, t.category));
    if (types.length) groups.push({ category: cat, types });
  }
  const ready = recipes.filter((r) => has(r.name, r.category));
  return { groups, recipes: ready };
}

export class BuildPanel {
  constructor(el, host) {
    this.el = el;
    this.host = host;
    this.query = '';
    this.current = null;
    this.editing = null;
    this.preset = null;
    this.openSlot = null;
    this.showParts = false;
    this.fromCache = new Map();
    this.listScroll = 0;
  }

  get cfgOpen() { return Boolean(this.current); }

  sizeText() { return this.current ? sizeText(buildType(this.current.b), this.current.dims) : ''; }

  edit(config, editingUid = null) {
    const type = buildType(config?.b);
    if (!type) return;
    this.listScroll = this.scroller?.scrollTop ?? 0;
    this.current = normalConfig(type, config);
    this.editing = editingUid;
    this.preset = null;
    this.openSlot = null;
    this.render();
  }

  back() {
    const b = this.current?.b;
    this.current = null;
    this.editing = null;
    this.render();
    if (this.scroller) this.scroller.scrollTop = this.listScroll;
    this.el.querySelector(`.sim-build-card[data-type="${CSS.escape(b ?? '')}"]`)?.focus();
  }

  repriced() {
    this.fromCache.clear();
    this.render();
  }

  from(type) {
    const mode = this.host.mode();
    const key = `${type.id}|${mode}`;
    if (!this.fromCache.has(key)) this.fromCache.set(key, fromPrice(type, this.host.ctx(), mode));
    return this.fromCache.get(key);
  }

  render() {
    clearChildren(this.el);
    if (this.current) this.renderConfig();
    else this.renderList();
  }

  renderList() {
    this.host.loadThumbs?.(this, BUILD_TYPES.map((t) => t.builder));
    const search = h('input', {
      type: 'search', class: 'sim-search', placeholder: 'What do you want to build?', 'aria-label': 'Search builds', value: this.query,
      onInput: (e) => { this.query = e.target.value; this.fillList(); },
    });
    this.list = h('div', { class: 'sim-build-list' });
    this.scroller = h('div', { class: 'sim-tiles-scroll' }, this.list);
    this.el.append(h('div', { class: 'sim-pane-top' }, search), this.scroller);
    this.fillList();
  }

  fillList() {
    clearChildren(this.list);
    const { groups, recipes } = buildGroups(this.query, this.host.recipes?.() ?? []);
    if (!groups.length && !recipes.length) {
      this.list.appendChild(h('p', { class: 'sim-empty' }, `Nothing matches “${this.query.trim()}”.`));
      return;
    }
    for (const g of groups) {
      this.list.appendChild(h('div', { class: 'sim-tiles-head' }, g.category));
      const cards = h('div', { class: 'sim-tiles' });
      for (const t of g.types) cards.appendChild(this.card(t.builder, t.name, (this.from(t) === null ? 'parts list to come' : `from ${cardMoney(this.from(t))}`), t.about ?? t.name, () => this.edit(defaultConfig(t)), t.id));
      this.list.appendChild(cards);
    }
    if (recipes.length) {
      this.list.appendChild(h('div', { class: 'sim-tiles-head' }, 'Ready recipes ', h('span', { class: 'sim-mark-n' }, 'fixed parts lists')));
      const cards = h('div', { class: 'sim-tiles' });
      for (const r of recipes) {
        const name = String(r.name ?? r.id).replace(/\s*\([^)]*\)\s*$/, '');
        cards.appendChild(this.card(r.builder, name, cardMoney(r.price), name, () => this.host.placeItem(r.id)));
      }
      this.list.appendChild(cards);
    }
  }

  card(builder, name, price, title, onClick, typeId = null) {
    const pic = h('div', { class: 'sim-tile-pic' });
    const src = this.host.thumb?.(builder);
    if (src) pic.appendChild(h('img', { src, alt: '', width: 84, height: 84, draggable: 'false' }));
    return h('button', {
      type: 'button', class: 'sim-tile sim-build-card', title, dataset: typeId ? { type: typeId, builder: builder ?? '' } : { builder: builder ?? '' },
      onClick, onPointerenter: () => this.host.spin?.(pic, builder), onPointerleave: () => this.host.stopSpin?.(),
    }, pic, h('span', { class: 'sim-tile-name' }, name), h('span', { class: 'sim-tile-price' }, price));
  }

  cost() {
    const type = buildType(this.current.b);
    return customBuildCost(customBuild(type, this.current), this.host.ctx());
  }

  renderConfig() {
    const type = buildType(this.current.b);
    const pic = h('div', { class: 'sim-tile-pic sim-build-pic' });
    const src = this.host.thumb?.(type.builder);
    if (src) pic.appendChild(h('img', { src, alt: '', width: 84, height: 84 }));
    const head = h('div', { class: 'sim-build-head' },
      h('button', { type: 'button', class: 'sim-btn', title: 'All builds', 'aria-label': 'All builds', onClick: () => this.back() }, '‹'),
      pic, h('div', null, h('div', { class: 'sim-build-name' }, type.name), type.about ? h('div', { class: 'sim-build-about' }, type.about) : null));
    this.dynamic = h('div', { class: 'sim-build-body' });
    this.scroller = h('div', { class: 'sim-tiles-scroll' }, this.dynamic);
    this.el.append(head, this.scroller);
    this.host.spin?.(pic, type.builder);
    this.fillConfig();
  }

  change(fn) {
    fn(this.current);
    this.fillConfig();
  }

  fillConfig() {
    const type = buildType(this.current.b);
    const c = this.current;
    clearChildren(this.dynamic);
    for (const key of dimKeys(type)) {
      const [lo, hi, , step] = type.size[key];
      if (!(lo < hi)) continue;
      const unit = dimUnit(key);
      const value = h('span', { class: 'sim-build-val' }, `${c.dims[key]}${unit ? ` ${unit}` : ''}`);
      this.dynamic.appendChild(h('label', { class: 'sim-build-dim' }, h('span', null, dimLabel(type, key)),
        h('input', {
          type: 'range', min: String(lo), max: String(hi), step: String(step || 1), value: String(c.dims[key]), dataset: { dim: key },
          onInput: (e) => {
            const was = matchingPreset(type, c);
            c.dims[key] = Number(e.target.value);
            if (was) c.pick = presetPicks(type, c, was);
            value.textContent = `${c.dims[key]}${unit ? ` ${unit}` : ''}`;
            this.fillRest();
          },
        }), value));
    }
    for (const t of type.toggles) {
      this.dynamic.appendChild(h('label', { class: 'sim-build-toggle' },
        h('input', { type: 'checkbox', checked: c.on[t.id] === true, onChange: (e) => this.change((x) => { x.on[t.id] = e.target.checked; }) }), t.label));
    }
    this.rest = h('div');
    this.dynamic.appendChild(this.rest);
    this.fillRest();
  }

  fillRest() {
    const type = buildType(this.current.b);
    const c = this.current;
    clearChildren(this.rest);
    const match = matchingPreset(type, c);
    const shown = this.preset && this.preset === match ? this.preset : match;
    this.rest.appendChild(h('div', { class: 'sim-build-presets', role: 'group', 'aria-label': 'Pick everything at once' },
      ...PRESETS.map((p) => h('button', {
        type: 'button', class: `sim-mark${shown === p ? ' is-on' : ''}`, 'aria-pressed': String(shown === p), dataset: { preset: p },
        onClick: () => { this.preset = p; c.pick = presetPicks(type, c, p); this.fillRest(); },
      }, PRESET_LABELS[p]))));
    for (const slot of activeSlots(type, c)) this.rest.appendChild(this.slotRow(type, slot));
    const supplies = supplyLines(type, c.dims);
    if (supplies.length) {
      this.rest.appendChild(h('div', { class: 'sim-build-row', title: 'Fixings and supplies every build of this kind needs (in the parts list)' },
        h('span', null, 'Hardware and supplies'), h('span', { class: 'sim-build-opt' }, `${supplies.length} ${supplies.length === 1 ? 'item' : 'items'}`),
        h('span', { class: 'sim-build-cost' }, dollars(sumCost(supplies)))));
    }
    this.rest.appendChild(this.footer(type));
    if (this.showParts) this.rest.appendChild(this.partsList(type));
  }

  slotRow(type, slot) {
    const c = this.current;
    const chosen = chosenOption(type, slot, c);
    const open = this.openSlot === slot.id;
    const row = h('button', {
      type: 'button', class: 'sim-build-row', 'aria-expanded': String(open), dataset: { slot: slot.id },
      onClick: () => { this.openSlot = open ? null : slot.id; this.fillRest(); },
    }, h('span', null, slot.label),
    h('span', { class: 'sim-build-opt' }, chosen ? `${chosen.label}${chosen.natural ? ' 🌿' : ''}` : (slot.options.length ? 'None' : 'Not yet in the table')),
    h('span', { class: 'sim-build-cost' }, chosen ? dollars(slotCost(type, slot, chosen, c.dims)) : '—'));
    if (!open) return row;
    const list = h('div', { class: 'sim-build-options', role: 'radiogroup', 'aria-label': slot.label });
    const pick = (id) => { c.pick[slot.id] = id; this.preset = null; this.openSlot = null; this.fillRest(); };
    for (const o of eligibleOptions(type, slot, c.dims)) {
      list.appendChild(h('label', { class: 'sim-build-option' },
        h('input', { type: 'radio', name: `slot-${slot.id}`, checked: chosen?.id === o.id, onChange: () => pick(o.id) }),
        h('span', null, `${o.label}${o.natural ? ' 🌿' : ''}`, o.note ? h('small', null, ` ${o.note}`) : null),
        h('span', { class: 'sim-build-tier', title: TIER_NAMES[o.tier - 1] }, '●'.repeat(o.tier)),
        h('span', { class: 'sim-build-cost' }, dollars(slotCost(type, slot, o, c.dims)))));
    }
    if (slot.optional) {
      list.appendChild(h('label', { class: 'sim-build-option' },
        h('input', { type: 'radio', name: `slot-${slot.id}`, checked: !chosen, onChange: () => pick(null) }), h('span', null, 'None'), h('span'), h('span', { class: 'sim-build-cost' }, '$0')));
    }
    if (slot.options.length && !fitsExactly(type, slot, c.dims)) {
      list.appendChild(h('p', { class: 'sim-build-fine' }, `None is made at ${sizeText(type, c.dims)}; these are the closest sizes.`));
    }
    return h('div', null, row, list);
  }

  footer(type) {
    const cost = this.cost();
    const direct = this.host.mode() === 'direct';
    return h('div', { class: 'sim-build-foot' },
      h('div', { class: 'sim-build-price' }, h('span', null, 'DIY ', h('strong', null, dollars(cost.diy))), h('span', null, ` · Pro built ${dollars(cost.direct)}`),
        h('span', { class: 'sim-build-fine' }, ` · ${cost.hours} h of work${direct ? ' (paid)' : ''}`),
        pricedInFull(type, this.current) ? null : h('span', { class: 'sim-build-fine', dataset: { partial: '' } }, ' · not every part is priced yet, so the total is short')),
      h('div', { class: 'sim-build-actions' },
        h('button', { type: 'button', class: 'sim-btn', 'aria-pressed': String(this.showParts), onClick: () => { this.showParts = !this.showParts; this.fillRest(); } }, 'Parts'),
        h('button', { type: 'button', class: 'sim-btn sim-btn-primary', dataset: { action: 'place' }, onClick: () => this.host.place(type, JSON.parse(JSON.stringify(this.current))) },
          this.editing ? 'Update on lot' : 'Place on lot')));
  }

  partsList(type) {
    const lines = billOfMaterials(type, this.current);
    const cost = this.cost();
    const ctx = this.host.ctx();
    let fine;
    if (ctx) {
      const bits = [cost.ship ? `${dollars(cost.ship)} shipping` : null, cost.tax ? `${dollars(cost.tax)} sales tax` : null].filter(Boolean);
      fine = bits.length ? `${bits.join(' and ')} included in the total. ` : 'No shipping or sales tax here. ';
    } else {
      fine = 'Shipping and sales tax are added once a place is picked. ';
    }
    fine += 'Quantities come from the size; check them against your plan before you order.';
    const seen = type.checked ? `prices seen ${type.checked}` : 'prices are planning estimates';
    return h('div', { class: 'sim-build-parts' },
      h('div', { class: 'sim-tiles-head' }, `Parts list · ${lines.length} lines · ${seen}`),
      ...lines.map((l) => h('div', { class: 'sim-build-line' },
        h('span', null, `${l.qty}×`),
        l.url ? h('a', { href: '#', onClick: (e) => { e.preventDefault(); this.host.open(l.url); } }, l.name) : h('span', null, l.name),
        h('span', { class: 'sim-build-fine' }, `${l.store ?? ''} · ${l.each === null ? 'price to be seen' : `${money(l.each)} / ${l.unit}`}`),
        h('span', { class: 'sim-build-cost' }, l.cost === null ? '—' : dollars(l.cost)))),
      h('p', { class: 'sim-build-fine' }, fine),
      h('details', null, h('summary', null, 'Where the numbers come from'), h('p', { class: 'sim-build-fine' }, type.basis)));
  }
}

// The core's side of the panel: thumbnails, the price context, and placing
// or updating a configuration on the lot.
export function buildHost(app, deps) {
  const { byId, registerConfigs, configId, deliveryContext, applyPriceMode, renderThumbnails, startSpin, stopSpin } = deps;
  const thumbs = new Map();
  let shownIn = null;
  const show = (builder, address) => {
    thumbs.set(builder, address);
    for (const pic of shownIn?.el.querySelectorAll(`.sim-build-card[data-builder="${CSS.escape(builder)}"] .sim-tile-pic`) ?? []) {
      const img = pic.querySelector('img');
      if (img) img.src = address;
      else pic.prepend(h('img', { src: address, alt: '', width: 84, height: 84, draggable: 'false' }));
    }
  };
  const host = {
    thumb: (builder) => thumbs.get(builder) ?? null,
    spin: (el, builder) => startSpin(el, builder, 84),
    stopSpin: () => stopSpin(),
    mode: () => app.priceMode ?? 'diy',
    ctx: () => (app.county ? deliveryContext(null, app.county) : null),
    recipes: () => catalogRecipes(byId),
    open: (url) => app.open(url),
    placeItem: (id) => app.startPlacing(id, false),
    place(type, config) {
      const id = configId(config);
      registerConfigs({ [id]: config }, host.ctx());
      const item = byId.get(id);
      if (!item) return;
      applyPriceMode(host.mode(), [], false, [item]);
      const uid = app.buildPanel?.editing;
      const placed = uid ? app.state.items.find((p) => p.uid === uid) : null;
      if (placed) {
        app.mutate((s) => {
          const p = s.items.find((x) => x.uid === uid);
          if (p) p.id = id;
          s.cfgs = { ...(s.cfgs ?? {}), [id]: config };
        });
        app.buildPanel.editing = null;
        app.buildPanel.back();
        app.toast(`${item.name} updated`);
        return;
      }
      // Kept with the design once a thing of this id is on the lot.
      app.state.cfgs = { ...(app.state.cfgs ?? {}), [id]: config };
      if (app.view === 'flow') { if (app.addItemAuto(id)) app.toast(`Added ${item.name}`); return; }
      app.startPlacing(id, false);
    },
    // Pictures are asked for whenever the list shows, for the builders still
    // without one: a picture that never came is asked for again (one still
    // being drawn is drawn once).
    loadThumbs(panel, builders) {
      shownIn = panel;
      const missing = [...new Set(builders)].filter((b) => b && !thumbs.has(b));
      if (missing.length) renderThumbnails(missing, 84, show);
    },
  };
  return host;
}

// Ready recipes: custom builds in the catalogue, not retired.
function catalogRecipes(byId) {
  return [...byId.values()].filter((i) => i?.custom && String(i.id).startsWith('custom:') && !i.retired);
}
