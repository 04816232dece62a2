// The search palette (Ctrl+K) and the panel pages show when no data pack is open.
import './search.css';
import { accent, appendChildren, clearChildren, fig, h } from '../kit/dom.js';
import { icon, iconElement } from '../kit/icons.js';
import { bus, navigate, openCounty } from '../kit/bus.js';
import { searchPlaces } from '../data/commands.js';
import { figure, sceneArt } from '../art/figures.js';
import { PIONEERS } from '../pioneers/pioneers.js';
import { geoReady, locatorButton, miniOutline } from '../county/geo.js';
import { loadSettlements } from '../county/loaders.js';
import { settlementBadgeElement, settlementOf } from '../county/layers.js';

const DEBOUNCE_MS = 90;
const CLOSE_MS = 180;

const go = (path) => () => navigate(path);
export const QUICK_ACTIONS = Object.freeze([
  { icon: 'map', label: 'Ondrel Map', sub: 'Go to', run: go('/map') },
  { icon: 'explore', label: 'Explore counties', sub: 'Go to', run: go('/explore') },
  { icon: 'sim', label: 'Simulator', sub: 'Go to', run: go('/sim') },
  { icon: 'listings', label: 'Places', sub: 'Go to', run: go('/places') },
  { icon: 'connect', label: 'Connect', sub: 'Go to', run: go('/connect') },
  { icon: 'guides', label: 'Guides', sub: 'Go to', run: go('/guides') },
  { icon: 'library', label: 'Library', sub: 'Go to', run: go('/library') },
  { icon: 'sun', label: 'Toggle light / dark', sub: 'Appearance', run: () => bus.emit('theme:toggle') },
]);

// Systems guides are supplied by the guides page's module once it exists.
let systemsGuides = () => [];
export function provideSystemsGuides(fn) { systemsGuides = fn; }

function hitItem(hit) {
  if (hit.kind === 'state') return { icon: 'flag', label: hit.label, sub: hit.sub, run: go(`/state/${hit.id}`) };
  const item = { icon: hit.kind === 'city' ? 'pin' : 'map', label: hit.label, sub: hit.sub, run: () => openCounty(hit.id) };
  if (hit.kind === 'county') {
    item.fips = hit.id;
    item.state = hit.sub;
  }
  return item;
}

// Builds the palette's list for a query; search failures count as no results.
export async function paletteItems(query) {
  const q = String(query ?? '').trim().toLowerCase();
  if (!q) return QUICK_ACTIONS.slice();
  const quick = QUICK_ACTIONS.filter((a) => a.label.toLowerCase().includes(q));
  const systems = systemsGuides()
    .filter((g) => [g.title, g.subtitle, g.pillar].join(' ').toLowerCase().includes(q)).slice(0, 5)
    .map((g) => ({ icon: 'sim', label: g.title, sub: 'System · design it in the Simulator', run: go('/sim') }));
  const pioneers = PIONEERS.filter((p) => `${p.name} ${p.role}`.toLowerCase().includes(q)).slice(0, 4)
    .map((p) => ({ icon: 'journey', label: p.name, sub: `Thinker · ${p.role}`, run: go(`/thinkers?focus=${encodeURIComponent(p.id)}`) }));
  let hits = [];
  try {
    const answer = await searchPlaces(query.trim());
    hits = Array.isArray(answer) ? answer : [];
  } catch {
    hits = [];
  }
  return [...hits.map(hitItem), ...systems, ...pioneers, ...quick];
}

let open = null;

export function openPalette() {
  if (open) return;
  let items = [];
  let selected = 0;
  let request = 0;
  let timer = 0;
  let settlements = null;

  const input = h('input', { class: 'pal-input', type: 'text', placeholder: 'Search places, systems, thinkers, or jump to…',
    autocomplete: 'off', spellcheck: 'false', 'aria-label': 'Search' });
  const list = h('div', { class: 'pal-list', role: 'listbox' });
  const preview = h('div', { class: 'pal-preview' });
  const body = h('div', { class: 'pal-body' }, list);
  const box = h('div', { class: 'pal-box', role: 'dialog', 'aria-label': 'Search' },
    h('div', { class: 'pal-field' }, iconElement('search', 18), input, h('kbd', null, 'esc')),
    body,
    h('div', { class: 'pal-foot' },
      h('span', null, h('kbd', null, '↑'), h('kbd', null, '↓'), ' move'),
      h('span', null, h('kbd', null, '↵'), ' open')));
  const layer = h('div', { class: 'palette' }, box);

  function close() {
    if (open !== handle) return;
    open = null;
    clearTimeout(timer);
    layer.classList.remove('in');
    setTimeout(() => layer.remove(), CLOSE_MS);
  }
  function run(item) {
    if (!item) return;
    close();
    item.run();
  }

  function renderPreview() {
    const withCounty = items.some((i) => i.fips);
    body.classList.toggle('with-preview', withCounty);
    if (!withCounty) {
      preview.remove();
      return;
    }
    if (!preview.parentNode) body.append(preview);
    clearChildren(preview);
    const item = items[selected];
    if (!item || !item.fips) {
      preview.append(h('p', { class: 'pal-preview-empty' }, 'Highlight a county to see where it is.'));
      return;
    }
    const st = settlements ? settlementOf(settlements.get(item.fips)) : null;
    const loc = locatorButton(item.state, item.fips, { width: 90, label: 'Show on the Ondrel Map' });
    loc.addEventListener('click', close);
    appendChildren(preview, [fig(item.fips, 'Locator'), loc,
      h('div', { class: 'pal-preview-label' }, item.label), h('div', { class: 'pal-preview-sub' }, item.sub),
      st ? h('div', { class: 'pal-preview-st' }, settlementBadgeElement(st.id, { size: 'sm', title: false }), h('span', null, st.hint)) : null]);
  }

  function render() {
    clearChildren(list);
    if (!items.length) {
      list.append(h('p', { class: 'pal-empty' }, 'No matches. Try a place like “Ozark” or “TN”, a system like “solar”, or a thinker.'));
    }
    items.forEach((item, i) => {
      const st = item.fips && settlements ? settlements.get(item.fips) : null;
      list.append(h('button', {
        class: i === selected ? 'pal-item on' : 'pal-item', type: 'button', role: 'option', 'aria-selected': String(i === selected),
        onMousemove: () => { if (selected !== i) { selected = i; render(); } },
        onClick: () => run(item),
      },
      h('span', { class: 'pal-icon', html: item.fips ? miniOutline(item.fips, 26) : icon(item.icon, 16) }),
      h('span', { class: 'pal-label' }, item.label),
      st ? settlementBadgeElement(st, { size: 'sm', title: false }) : null,
      h('span', { class: 'pal-sub' }, item.sub)));
    });
    list.querySelector('.pal-item.on')?.scrollIntoView({ block: 'nearest' });
    renderPreview();
  }

  async function query() {
    const mine = ++request;
    const next = await paletteItems(input.value);
    if (mine !== request || open !== handle) return;
    items = next;
    selected = 0;
    render();
  }

  input.addEventListener('input', () => {
    clearTimeout(timer);
    timer = setTimeout(query, DEBOUNCE_MS);
  });
  input.addEventListener('keydown', (e) => {
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      selected = Math.max(0, Math.min(items.length - 1, selected + (e.key === 'ArrowDown' ? 1 : -1)));
      render();
    } else if (e.key === 'Enter') {
      e.preventDefault();
      run(items[selected]);
    } else if (e.key === 'Escape') {
      e.preventDefault();
      close();
    }
  });
  layer.addEventListener('pointerdown', (e) => { if (!box.contains(e.target)) close(); });

  const handle = { close };
  open = handle;
  items = QUICK_ACTIONS.slice();
  render();
  document.body.append(layer);
  requestAnimationFrame(() => layer.classList.add('in'));
  input.focus();

  const refresh = () => { if (open === handle && items.some((i) => i.fips)) render(); };
  loadSettlements().then((m) => { settlements = m; refresh(); }, () => {});
  geoReady().then(refresh);
}

export function noPackPanel(options = {}) {
  const compact = Boolean(options.compact);
  return h('div', { class: compact ? 'nopack nopack-compact' : 'empty-state nopack' },
    h('div', { class: 'nopack-art', html: compact ? figure('land') : sceneArt('explore') }),
    fig('2026', 'Data pack'),
    h('h2', null, accent("The county data isn't *on this device* yet.")),
    h('p', null, 'This page needs the 2026 data pack: every state, county and city, offline, with heat maps, zoning research, climate, risks and printable guides.'),
    h('button', { class: 'btn btn-primary btn-lg nopack-btn', type: 'button', onClick: () => navigate('/library') },
      iconElement('library', 18), h('span', null, 'Open the Library')));
}
