// The position web: the SVG drawing of web-model.js's graph, its camera
// (d3 zoom), the lens tabs, crumbs and the side panel that explains the
// selected node.
import { select } from 'd3-selection';
import { zoom, zoomIdentity, zoomTransform } from 'd3-zoom';
import { appendChildren, clearChildren, h } from '../kit/dom.js';
import { icon } from '../kit/icons.js';
import { pioneerMonogram } from '../pioneers/pioneers.js';
import { firstName } from './model.js';
import { kindTag, portrait, themeDot, themeTag } from './cards.js';
import {
  activate, canOpen, createWeb, focusTransform, isDim, isShown, labelWidth, pathTo, step, wrapLabel,
} from './web-model.js';

const NS = 'http://www.w3.org/2000/svg';
const LENS_TEXT = {
  positions: 'Each branch is one of our positions. Open one to see the thinkers who stand behind it, then open a face to read their claims in their own words.',
  buckets: 'Each branch is a bucket of the thinkers\' claims: energy, agriculture, politics, family and gender dynamics and more. Open a bucket to see whose claims fall in it.',
};
const CHILD_HEADS = { position: 'Inside this position', bucket: 'Thinkers in this bucket', thinker: 'Their claims here', claim: 'Supported by' };

function svgEl(tag, attrs = {}) {
  const el = document.createElementNS(NS, tag);
  for (const [k, v] of Object.entries(attrs)) if (v !== null && v !== undefined) el.setAttribute(k, String(v));
  return el;
}

const easeOutCubic = (t) => 1 - (1 - t) ** 3;
const plainTitle = (t) => String(t ?? '').replace(/\*/g, '');

function portraitHref(row, id, name) {
  if (row?.portrait?.file) return `/${row.portrait.file}`;
  // Drawn as an image, the monogram needs its own namespace.
  const svg = pioneerMonogram({ id: row?.id ?? id, name }, 200).replace('<svg ', '<svg xmlns="http://www.w3.org/2000/svg" ');
  return `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`;
}

export function positionWeb({ profile, rows, thinkers, quoteCard }) {
  const rowsById = new Map((rows ?? []).map((r) => [r.id, r]));
  let web = null;
  let panelOpen = true;
  let pending = null;
  let anim = null;
  const timers = new Set();
  const drawn = new Map();

  const defs = svgEl('defs');
  const linkLayer = svgEl('g', { class: 'wl' });
  const nodeLayer = svgEl('g', { class: 'wn-layer' });
  const cam = svgEl('g', { class: 'cam' });
  cam.append(linkLayer, nodeLayer);
  const svg = svgEl('svg', { class: 'bt-web-svg', role: 'group', 'aria-label': 'Quorvel position web' });
  svg.append(defs, cam);

  const crumbs = h('nav', { class: 'bt-web-crumbs', 'aria-label': 'Path' });
  const lensTabs = h('div', { class: 'bt-tabs', role: 'tablist' });
  const panel = h('aside', { class: 'bt-web-panel' });
  const stage = h('div', { class: 'bt-web-stage' }, svg, panel);
  const root = h('div', { class: 'bt-web' },
    h('div', { class: 'bt-web-top' }, lensTabs, crumbs,
      h('button', { class: 'btn btn-quiet bt-web-reset', type: 'button', onClick: () => rebuild(web.lens) }, h('span', { html: icon('reset', 14) }), 'Reset')),
    stage,
    h('p', { class: 'bt-web-hint' }, 'Click a node to grow it · drag to pan · scroll to zoom'));

  const later = (fn, ms) => {
    const t = setTimeout(() => { timers.delete(t); fn(); }, ms);
    timers.add(t);
    return t;
  };

  // --- simulation scheduling: the next frame, or 50 ms when no frame comes
  function schedule() {
    if (pending) return;
    const run = () => {
      if (!pending) return;
      cancelAnimationFrame(pending.raf);
      clearTimeout(pending.timer);
      timers.delete(pending.timer);
      pending = null;
      const more = step(web);
      draw();
      if (more) schedule();
    };
    pending = { raf: requestAnimationFrame(run), timer: later(run, 50) };
  }

  // --- camera
  const zoomer = zoom().scaleExtent([0.2, 4]).on('zoom', (e) => cam.setAttribute('transform', e.transform.toString()));
  const sel = select(svg);
  sel.call(zoomer).on('dblclick.zoom', null);

  function setTransform(t) {
    zoomer.transform(sel, zoomIdentity.translate(t.x, t.y).scale(t.k));
  }

  // The target follows the node while the simulation still moves it.
  function bringIntoView(node, ms = 700) {
    if (!node) return;
    const target = () => {
      const width = svg.clientWidth || stage.clientWidth;
      const height = svg.clientHeight || stage.clientHeight;
      return width && height ? focusTransform(web, node, { width, height, panelOpen }) : null;
    };
    if (anim) cancelAnimationFrame(anim);
    anim = null;
    if (ms <= 0) {
      const t = target();
      if (t) setTransform(t);
      return;
    }
    const from = zoomTransform(svg);
    const start = performance.now();
    const frame = (now) => {
      const t = Math.min(1, (now - start) / ms);
      const e = easeOutCubic(t);
      const to = target();
      if (to) setTransform({ x: from.x + (to.x - from.x) * e, y: from.y + (to.y - from.y) * e, k: from.k + (to.k - from.k) * e });
      anim = t < 1 ? requestAnimationFrame(frame) : null;
    };
    anim = requestAnimationFrame(frame);
    // Land on the target even when no frames come (a hidden window).
    later(() => {
      if (anim) cancelAnimationFrame(anim);
      anim = null;
      const to = target();
      if (to) setTransform(to);
    }, ms + 120);
  }

  // --- drawing
  function nodeGroup(n) {
    const g = svgEl('g', { role: 'button', tabindex: '0', 'aria-label': n.label });
    g.dataset.key = n.key;
    g.dataset.kind = n.kind;
    if (n.kind === 'thinker') {
      const id = `btp-${n.key}`;
      const pattern = svgEl('pattern', { id, width: 1, height: 1, patternContentUnits: 'objectBoundingBox' });
      pattern.append(svgEl('image', { href: portraitHref(n.row, n.thinkerId, n.label), width: 1, height: 1, preserveAspectRatio: 'xMidYMid slice' }));
      defs.append(pattern);
      g.append(svgEl('circle', { class: 'halo', r: n.r + 5 }), svgEl('circle', { class: 'disc', r: n.r, fill: `url(#${id})` }));
    } else if (n.kind === 'root') {
      g.append(
        svgEl('circle', { class: 'halo', r: n.r + 10 }),
        svgEl('circle', { class: 'disc', r: n.r }),
        svgEl('path', { class: 'mark', d: 'M0 -16 L14 10 L-14 10 Z' }),
        svgEl('circle', { class: 'ring', r: 27 }));
    } else {
      // Longer glyphs ("1.2") shrink to stay inside the disc.
      const size = Math.min(0.9 * n.r, (2.2 * n.r) / Math.max(1, String(n.glyph ?? '').length));
      const glyph = svgEl('text', { class: 'glyph', y: (0.36 * n.r).toFixed(1), 'text-anchor': 'middle', 'font-size': size.toFixed(1) });
      glyph.textContent = n.glyph ?? '';
      g.append(svgEl('circle', { class: 'halo', r: n.r + 5 }), svgEl('circle', { class: 'disc', r: n.r }), glyph);
    }
    if (n.kind !== 'root') {
      const label = svgEl('text', { class: 'label', 'text-anchor': 'middle', y: n.kind === 'claim' ? n.r + 13 : n.r + 16 });
      wrapLabel(n.label, labelWidth(n)).forEach((line, i) => {
        const t = svgEl('tspan', { x: 0, dy: i === 0 ? 0 : '1.15em' });
        t.textContent = line;
        label.append(t);
      });
      g.append(label);
    }
    if (canOpen(web, n)) {
      const badge = svgEl('g', { class: 'badge', transform: `translate(${(0.72 * n.r).toFixed(1)},${(-0.72 * n.r).toFixed(1)})` });
      const plus = svgEl('text', { 'text-anchor': 'middle', y: 4 });
      plus.textContent = '+';
      badge.append(svgEl('circle', { r: 8 }), plus);
      g.append(badge);
    }
    const go = () => onActivate(n);
    g.addEventListener('click', go);
    g.addEventListener('keydown', (e) => { if (e.key === 'Enter') { e.preventDefault(); go(); } });
    const link = n.parent ? svgEl('path', { class: 'link' }) : null;
    if (link) linkLayer.append(link);
    nodeLayer.append(g);
    return { g, link };
  }

  function draw() {
    const shown = new Set(web.nodes);
    for (const [n, el] of drawn) {
      if (!shown.has(n)) {
        el.g.remove();
        el.link?.remove();
        defs.querySelector(`#btp-${n.key}`)?.remove();
        drawn.delete(n);
      }
    }
    const path = new Set(pathTo(web.selected));
    for (const n of web.nodes) {
      if (!drawn.has(n)) drawn.set(n, nodeGroup(n));
      const { g, link } = drawn.get(n);
      g.setAttribute('transform', `translate(${n.x.toFixed(1)},${n.y.toFixed(1)})`);
      const cls = ['wn', `k-${n.kind}`, `t-${n.theme ?? 'none'}`];
      if (n === web.selected) cls.push('sel');
      if (path.has(n)) cls.push('path');
      if (n.open) cls.push('open');
      if (isDim(web, n)) cls.push('dim');
      g.setAttribute('class', cls.join(' '));
      if (link) {
        const p = n.parent;
        const dx = n.x - p.x;
        const dy = n.y - p.y;
        const cx = (n.x + p.x) / 2 - 0.12 * dy;
        const cy = (n.y + p.y) / 2 + 0.12 * dx;
        link.setAttribute('d', `M${p.x.toFixed(1)},${p.y.toFixed(1)} Q${cx.toFixed(1)},${cy.toFixed(1)} ${n.x.toFixed(1)},${n.y.toFixed(1)}`);
        link.setAttribute('class', `link t-${n.theme ?? 'none'}${path.has(n) ? ' on' : ''}`);
      }
    }
  }

  // --- crumbs and panel
  function drawCrumbs() {
    clearChildren(crumbs);
    pathTo(web.selected).forEach((n, i) => {
      if (i) crumbs.append(h('span', { class: 'bt-crumb-sep', html: icon('chevron', 12) }));
      crumbs.append(h('button', {
        type: 'button', class: n === web.selected ? 'bt-crumb on' : 'bt-crumb',
        onClick: () => { if (n !== web.selected) onActivate(n); },
      }, n.kind === 'root' ? 'Quorvel' : n.label));
    });
  }

  function childList(n) {
    const kids = (n.children ?? []).filter((c) => isShown(web, c));
    if (!n.open || !kids.length) return null;
    return [
      h('h5', null, CHILD_HEADS[n.kind] ?? 'Inside'),
      h('div', { class: 'bt-child-list' }, kids.map((c) => h('button', { type: 'button', class: 'bt-child', onClick: () => onActivate(c) },
        c.kind === 'thinker' ? portrait(c.row ?? { id: c.thinkerId, name: c.label }, 24) : themeDot(c.theme),
        h('span', null, c.label),
        h('span', { html: icon('chevron', 14) })))),
    ];
  }

  function drawPanel() {
    clearChildren(panel);
    const put = (...parts) => appendChildren(panel, parts);
    panel.classList.toggle('closed', !panelOpen);
    const n = web.selected;
    if (!n || n.kind === 'root') {
      put(
        h('h5', null, 'The Quorvel position'),
        h('h4', null, plainTitle(profile?.root?.title)),
        h('p', null, profile?.root?.statement ?? ''),
        h('p', { class: 'muted' }, LENS_TEXT[web.lens]));
      return;
    }
    put(h('button', {
      class: 'bt-panel-close', type: 'button', 'aria-label': 'Close', html: icon('close', 14),
      onClick: () => { panelOpen = false; drawPanel(); },
    }));
    if (n.kind === 'position') {
      put(
        h('div', { class: 'bt-tags' }, kindTag(n.position.kind), themeTag(n.position.theme)),
        h('h4', null, n.position.title),
        h('p', null, n.position.statement ?? ''),
        childList(n) ?? (n.open ? h('p', { class: 'muted' }, 'Click the node again to close it.') : null));
    } else if (n.kind === 'bucket') {
      put(h('h5', null, 'Bucket'), h('h4', null, n.bucket.label), h('p', null, n.bucket.blurb), childList(n));
    } else if (n.kind === 'thinker') {
      const name = n.label;
      const face = portrait(n.row ?? { id: n.thinkerId, name }, 64, 'bt-panel-face');
      if (face.tagName === 'IMG') face.alt = `Portrait of ${name}`;
      else face.setAttribute('aria-label', `Portrait of ${name}`);
      const rootQuote = n.thinker?.root?.quotes?.[0];
      put(
        face,
        h('h4', null, name),
        h('p', { class: 'muted' }, n.row?.role || n.row?.work || n.thinker?.role || ''),
        h('p', null, n.thinker?.root?.claim || n.row?.root || ''),
        rootQuote ? quoteCard(n.thinker, rootQuote) : null,
        childList(n),
        h('a', { class: 'bt-panel-link', href: `#/brain-trust/${n.thinkerId}` }, `Open ${firstName(name)}'s full map`));
    } else if (n.kind === 'claim') {
      const owner = n.owner;
      put(
        h('div', { class: 'bt-tags' }, kindTag(n.claim.kind), h('span', { class: 'bt-owner' }, owner?.name ?? '')),
        h('h4', null, n.claim.title),
        h('p', null, n.claim.claim ?? ''),
        (n.claim.quotes ?? []).slice(0, 3).map((q) => quoteCard(owner, q)),
        childList(n),
        h('a', { class: 'bt-panel-link', href: `#/brain-trust/${owner?.id}?claim=${encodeURIComponent(n.claim.id)}` },
          `See it in ${firstName(owner?.name)}'s map`));
    }
  }

  function onActivate(n) {
    activate(web, n);
    panelOpen = true;
    draw();
    drawPanel();
    drawCrumbs();
    later(() => bringIntoView(n, 800), 380);
  }

  function drawLensTabs() {
    clearChildren(lensTabs);
    for (const [lens, label] of [['positions', 'Positions'], ['buckets', 'Buckets']]) {
      lensTabs.append(h('button', {
        type: 'button', role: 'tab', class: web.lens === lens ? 'bt-tab on' : 'bt-tab', 'aria-selected': String(web.lens === lens),
        onClick: () => rebuild(lens),
      }, label));
    }
  }

  function rebuild(lens) {
    for (const [, el] of drawn) { el.g.remove(); el.link?.remove(); }
    drawn.clear();
    clearChildren(defs);
    if (pending) { cancelAnimationFrame(pending.raf); clearTimeout(pending.timer); pending = null; }
    web = createWeb({ profile, rows: rowsById, thinkers, lens });
    web.onHeat = schedule;
    schedule();
    panelOpen = true;
    drawLensTabs();
    draw();
    drawPanel();
    drawCrumbs();
    bringIntoView(web.root, 900);
  }

  web = createWeb({ profile, rows: rowsById, thinkers, lens: 'positions' });
  web.onHeat = schedule;
  schedule();
  drawLensTabs();
  draw();
  drawPanel();
  drawCrumbs();

  let lastSize = '';
  const resize = new ResizeObserver(() => {
    const size = `${stage.clientWidth}x${stage.clientHeight}`;
    if (size === lastSize) return;
    lastSize = size;
    bringIntoView(web.selected ?? web.root, 0);
  });

  root.mounted = () => {
    resize.observe(stage);
    later(() => bringIntoView(web.root, 900), 450);
  };
  root.dispose = () => {
    resize.disconnect();
    for (const t of timers) clearTimeout(t);
    timers.clear();
    if (pending) cancelAnimationFrame(pending.raf);
    if (anim) cancelAnimationFrame(anim);
    pending = null;
    anim = null;
    sel.on('.zoom', null);
  };
  root.web = () => web;
  return root;
}
