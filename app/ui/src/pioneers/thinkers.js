// The Pioneers page: the people who lived the simple, self-reliant life first,
// filtered by theme. Opening it marks the plan's "met the pioneers".
import { accent, clearChildren, fig, h } from '../kit/dom.js';
import { iconElement } from '../kit/icons.js';
import { navigate } from '../kit/bus.js';
import { openExternal } from '../data/shell.js';
import { loadPlan, savePlan } from '../plan/model.js';
import { PIONEERS, PIONEER_THEMES, pioneerPortrait } from './pioneers.js';
import './thinkers.css';

export const themeLabel = (id) => PIONEER_THEMES.find((t) => t.id === id)?.label ?? id;

export function pioneersFor(theme) {
  return theme === 'all' ? [...PIONEERS] : PIONEERS.filter((p) => p.themes.includes(theme));
}

function outside(link) {
  const wiki = /wikipedia/i.test(link.label);
  return h('a', {
    class: wiki ? 'th-link th-wiki' : 'th-link', href: link.url, rel: 'noopener noreferrer',
    onClick: (e) => { e.preventDefault(); openExternal(link.url).catch(() => {}); },
  }, iconElement(wiki ? 'wikipedia' : 'external', 13), h('span', null, link.label));
}

function caption(p) {
  if (!p.photo) return h('small', { class: 'th-cap muted' }, 'Illustration · no free portrait');
  const author = p.photo.source ? outside({ label: `Photo: ${p.photo.author}`, url: p.photo.source }) : `Photo: ${p.photo.author}`;
  const licence = p.photo.licenseUrl ? outside({ label: p.photo.license, url: p.photo.licenseUrl }) : p.photo.license;
  return h('small', { class: 'th-cap muted' }, author, ' · ', licence);
}

function card(p, focused) {
  return h('article', { class: focused ? 'th-card focus' : 'th-card', id: `th-${p.id}` },
    h('div', { class: 'th-side' }, pioneerPortrait(p, 112), caption(p)),
    h('div', { class: 'th-body' },
      h('h3', null, p.name),
      h('div', { class: 'th-meta muted' }, h('span', null, p.dates), ' · ', h('span', null, p.role)),
      h('div', { class: 'th-tags' }, p.themes.map((t) => h('span', { class: 'th-tag' }, themeLabel(t)))),
      h('p', { class: 'th-idea' }, p.idea),
      h('p', { class: 'th-summary' }, p.summary),
      p.works?.length ? h('div', { class: 'th-works' }, h('b', null, 'Key works'),
        h('ul', null, p.works.map((w) => h('li', null, h('i', null, w.title), ` · ${w.year}`)))) : null,
      p.links?.length ? h('div', { class: 'th-links' }, p.links.map(outside)) : null));
}

export function Thinkers(el, { query } = {}) {
  const plan = loadPlan();
  if (!plan.why.metThinkers) {
    plan.why.metThinkers = true;
    savePlan(plan);
  }
  const focus = query?.get('focus') ?? null;
  let theme = 'all';
  const grid = h('div', { class: 'th-grid' });
  const count = h('span', { class: 'th-count muted' });
  const tabs = h('div', { class: 'th-tabs', role: 'tablist', 'aria-label': 'Filter by theme' });

  function draw() {
    clearChildren(tabs);
    for (const t of [{ id: 'all', label: 'All' }, ...PIONEER_THEMES]) {
      tabs.append(h('button', { class: t.id === theme ? 'th-tab on' : 'th-tab', type: 'button', role: 'tab',
        'aria-selected': String(t.id === theme), dataset: { theme: t.id }, onClick: () => { theme = t.id; draw(); } }, t.label));
    }
    const shown = pioneersFor(theme);
    count.textContent = `${shown.length} people`;
    clearChildren(grid);
    for (const p of shown) grid.append(card(p, p.id === focus));
  }
  draw();

  el.append(h('section', { class: 'thinkers' },
    h('button', { class: 'link th-back', type: 'button', onClick: () => navigate('/brain-trust') }, iconElement('back', 14), h('span', null, 'Brain Trust')),
    fig('❦', 'Brain Trust · Pioneers'),
    h('h1', { class: 'th-h1' }, accent('People who *lived it first.*')),
    h('p', { class: 'lede' }, "Builders, farmers, nomads and writers who showed that a small, simple, self-reliant life is not a sacrifice. A lot of what Quorvel believes comes from them: here's a short piece on each, what they're known for and where to start reading."),
    h('div', { class: 'th-bar' }, tabs, count),
    grid,
    h('p', { class: 'th-fine muted' }, 'Portraits are free-licensed files from Wikimedia Commons, cropped and resized; author and licence are on each card. Where no free portrait exists we show an illustrated monogram. Summaries are written by Quorvel.')));

  requestAnimationFrame(() => {
    const target = focus ? el.querySelector(`#th-${CSS.escape(focus)}`) : null;
    if (target) target.scrollIntoView({ behavior: 'smooth', block: 'center' });
    else (el.closest('.view') ?? window).scrollTo?.(0, 0);
  });
}
