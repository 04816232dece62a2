// The flow view: the laid-out flow graph drawn as SVG cards and curves, with
// the legend and footer beneath, panned and zoomed by one transform. Names of
// things come from packs, custom builds and saved designs, so every text goes
// in as a text node.
import { FLOWS, FLOW_IDS } from '../catalog/catalog.js';
import { COLUMNS } from './graph.js';
import { portOffset, portPoint, HEAD_H, ROW_H } from './layout.js';
import { fmtAmount } from './format.js';
import { fmtInt } from '../needs/ondrel.js';

const NS = 'http://www.w3.org/2000/svg';
const MIN_ZOOM = 0.2;
const MAX_ZOOM = 3;
const FIT_MAX = 1.15;
const FIT_READABLE = 0.68;
const FAR = 0.55;
const DRAG_PX = 4;
const DOUBLE_MS = 380;
const LINE_PX = 33;
const STUB = 34;
// A zoom gesture is written into the drawing once it rests this long, or at
// once when its picture would leave more than BARE_MAX of the view bare or be
// enlarged past BLUR_MAX.
const SETTLE_MS = 160;
const BARE_MAX = 0.25;
const BLUR_MAX = 3;

// Icons for the glyphs that are not flow kinds (24 x 24 strokes).
const GLYPHS = {
  market: '<path d="M4 9l1.5-5h13L20 9"/><path d="M4 9h16v2a3 3 0 0 1-5.3 1.9A3 3 0 0 1 12 14a3 3 0 0 1-2.7-1.1A3 3 0 0 1 4 11z"/><path d="M6 14v6h12v-6"/>',
  person: '<circle cx="12" cy="8" r="4"/><path d="M4 21c0-4.4 3.6-7 8-7s8 2.6 8 7"/>',
};

const cut = (text, n) => {
  const s = String(text ?? '');
  return s.length > n ? `${s.slice(0, n - 1)}…` : s;
};

// A drawing has thousands of elements: the attributes are read in place,
// without a list of pairs for each.
function el(tag, attrs = {}, ...kids) {
  const node = document.createElementNS(NS, tag);
  for (const k in attrs) {
    const v = attrs[k];
    if (v !== null && v !== undefined && v !== false) node.setAttribute(k, typeof v === 'string' ? v : String(v));
  }
  for (const kid of kids) if (kid) node.append(kid);
  return node;
}

// An SVG text element whose content is a text node.
const text = (attrs, content) => {
  const t = el('text', attrs);
  t.textContent = String(content ?? '');
  return t;
};

// The cards, edges, dangles and labels are first written down as what el()
// and text() would make of them: where the last drawing has such a piece,
// its element stays (in its place, while the view shows) instead of being
// made anew. Switching back to the flow view, a thumbnail's arrival or a
// small change to the design leave most of the diagram's thousands of
// elements as they were.
const h = (tag, attrs, ...kids) => ({ tag, attrs, kids });
const ht = (attrs, content) => ({ tag: 'text', attrs, kids: [], text: String(content ?? '') });
const htitle = (content) => ({ tag: 'title', attrs: {}, kids: [], text: content });

function make(s) {
  const node = el(s.tag, s.attrs);
  if (s.text !== undefined) node.textContent = s.text;
  for (const kid of s.kids) if (kid) node.append(make(kid));
  return node;
}

// Whether two pieces make the same element: the same attributes written
// in the same order, the same texts, the same children.
function same(a, b) {
  if (!a || !b) return a === b;
  if (a.tag !== b.tag || a.text !== b.text || a.kids.length !== b.kids.length) return false;
  const ka = Object.keys(a.attrs), kb = Object.keys(b.attrs);
  if (ka.length !== kb.length) return false;
  for (let i = 0; i < ka.length; i++) if (ka[i] !== kb[i] || a.attrs[ka[i]] !== b.attrs[ka[i]]) return false;
  for (let i = 0; i < a.kids.length; i++) if (!same(a.kids[i], b.kids[i])) return false;
  return true;
}

// The name each kept element is filed under.
const NAMES = new WeakMap();

// Puts a layer's elements in the order of list, moving only those out of
// place; what is left after them goes.
function place(layer, list) {
  let at = layer.firstChild;
  for (const node of list) {
    if (node === at) at = at.nextSibling;
    else layer.insertBefore(node, at);
  }
  while (at) {
    const next = at.nextSibling;
    at.remove();
    at = next;
  }
}

// Our own stroke icons, drawn once into the defs as symbols and placed with
// <use>; the colour comes in as currentColor.
function iconSymbols() {
  const group = el('g');
  const all = { ...Object.fromEntries(Object.entries(FLOWS).map(([k, f]) => [k, f.icon])), ...GLYPHS };
  for (const [name, drawing] of Object.entries(all)) {
    const symbol = el('symbol', {
      id: `fv-i-${name}`, viewBox: '0 0 24 24', fill: 'none', stroke: 'currentColor', 'stroke-width': 1.7, 'stroke-linecap': 'round', 'stroke-linejoin': 'round',
    });
    symbol.innerHTML = drawing; // our own constant drawings, never user text
    group.append(symbol);
  }
  return group;
}

function iconAt(glyph, x, y, size, color) {
  const name = FLOWS[glyph] || GLYPHS[glyph] ? glyph : 'shelter';
  return h('use', { href: `#fv-i-${name}`, x, y, width: size, height: size, color: color ?? 'currentColor', class: 'fv-ico' });
}

const colorOf = (flow) => FLOWS[flow]?.color ?? '#999';
const labelOf = (flow) => FLOWS[flow]?.label ?? flow;

const bezierAt = (a, c1, c2, b, t) => {
  const u = 1 - t;
  return {
    x: u * u * u * a.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * b.x,
    y: u * u * u * a.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * b.y,
  };
};

// Where along a curve its label may sit, best first: the middle, then
// further out either way.
const LABEL_AT = [0.5, 0.4, 0.6, 0.3, 0.7, 0.22, 0.78];

// The curve of an edge, and the spots its label may sit on (the middle first).
export function edgePath(e, from, to, lowest) {
  const a = portPoint(from, 'out', e.flow);
  const b = portPoint(to, 'in', e.flow);
  if (e.back) {
    const y = lowest + 30 + 9 * (e.lane ?? 0);
    const d = `M${a.x},${a.y} C${a.x + 52},${a.y} ${a.x + 52},${y} ${a.x},${y} L${b.x},${y} C${b.x - 52},${y} ${b.x - 52},${b.y} ${b.x},${b.y}`;
    const mid = { x: (a.x + b.x) / 2, y };
    return { d, mid, spots: [mid] };
  }
  const c = Math.max(40, Math.abs(b.x - a.x) / 2);
  const c1 = { x: a.x + c, y: a.y }, c2 = { x: b.x - c, y: b.y };
  const spots = LABEL_AT.map((t) => bezierAt(a, c1, c2, b, t));
  return { d: `M${a.x},${a.y} C${c1.x},${c1.y} ${c2.x},${c2.y} ${b.x},${b.y}`, mid: spots[0], spots };
}

const LABEL_H = 17;

// The cards filed by the squares of CARD_CELL px their boxes touch, each
// square's list in the cards' order.
const CARD_CELL = 256;
function cardIndex(cards) {
  const cells = new Map();
  cards.forEach((c, k) => {
    for (let i = Math.floor(c.x / CARD_CELL); i <= Math.floor((c.x + c.w) / CARD_CELL); i++) {
      for (let j = Math.floor(c.y / CARD_CELL); j <= Math.floor((c.y + c.h) / CARD_CELL); j++) {
        const key = `${i},${j}`;
        if (!cells.has(key)) cells.set(key, []);
        cells.get(key).push(k);
      }
    }
  });
  return { cards, cells, mark: new Uint32Array(cards.length), stamp: 0 };
}

// How much of a label at (x, y) lies on the cards (their area in common),
// summed over the cards near it in the cards' order.
function onCards(index, x, y, w) {
  const x0 = x - w / 2 - 2, x1 = x + w / 2 + 2, y0 = y - LABEL_H / 2 - 2, y1 = y + LABEL_H / 2 + 2;
  const near = [];
  const stamp = ++index.stamp;
  for (let i = Math.floor(x0 / CARD_CELL); i <= Math.floor(x1 / CARD_CELL); i++) {
    for (let j = Math.floor(y0 / CARD_CELL); j <= Math.floor(y1 / CARD_CELL); j++) {
      for (const k of index.cells.get(`${i},${j}`) ?? []) {
        if (index.mark[k] === stamp) continue;
        index.mark[k] = stamp;
        near.push(k);
      }
    }
  }
  near.sort((a, b) => a - b);
  let area = 0;
  for (const k of near) {
    const c = index.cards[k];
    const ox = Math.min(x1, c.x + c.w) - Math.max(x0, c.x);
    if (ox <= 0) continue;
    const oy = Math.min(y1, c.y + c.h) - Math.max(y0, c.y);
    if (oy > 0) area += ox * oy;
  }
  return area;
}

const LABEL_CELL_X = 128;
const LABEL_CELL_Y = 32;

// Places the labels (sorted by x, then y): each takes the first of its spots
// (`spots`, else where it is) that keeps it off the cards, moving below any
// placed label it would overlap; where every spot lands on a card, the one
// that covers the least.
export function placeLabels(labels, cards = []) {
  const sorted = [...labels].sort((p, q) => p.x - q.x || p.y - q.y);
  const index = cardIndex(cards);
  const placed = [];
  let widest = 0;
  let shift = 0; // the most a placed label went right of its middle
  // Placed labels filed by the LABEL_CELL_X x LABEL_CELL_Y squares of their
  // middles, each list in the order placed.
  const filed = new Map(); // column → row → list
  // a spot moved below the placed labels it would overlap: of those it
  // overlaps, the one placed last
  const stack = (x, y, w) => {
    // placed labels come by their middles' x; only those right of `from`
    // are within reach
    const reach = (widest + w) / 2 + 2;
    let lo = 0, hi = placed.length;
    while (lo < hi) {
      const m = (lo + hi) >> 1;
      if (x - (placed[m].mx + shift) >= reach) lo = m + 1;
      else hi = m;
    }
    const from = lo;
    if (from === placed.length) return y;
    const i0 = Math.floor((x - reach) / LABEL_CELL_X), i1 = Math.floor((x + reach) / LABEL_CELL_X);
    for (let n = 0; n < 40; n++) {
      let hit = -1;
      for (let i = i0; i <= i1; i++) {
        const column = filed.get(i);
        if (!column) continue;
        for (let j = Math.floor((y - 18) / LABEL_CELL_Y); j <= Math.floor((y + 18) / LABEL_CELL_Y); j++) {
          const list = column.get(j);
          if (!list) continue;
          for (let m = list.length - 1; m >= 0 && list[m] > hit; m--) {
            const k = list[m];
            if (k < from) break;
            const o = placed[k];
            if (Math.abs(o.x - x) < (o.w + w) / 2 + 2 && Math.abs(o.y - y) < 18) { hit = k; break; }
          }
        }
      }
      if (hit < 0) break;
      y = placed[hit].y + 18.5;
    }
    return y;
  };
  for (const l of sorted) {
    const spots = l.spots?.length ? l.spots : [{ x: l.x, y: l.y }];
    let best = null;
    for (const spot of spots) {
      const y = stack(spot.x, spot.y, l.w);
      const cover = onCards(index, spot.x, y, l.w);
      if (!best || cover < best.cover) best = { x: spot.x, y, cover };
      if (!cover) break;
    }
    l.mx = l.x;
    l.x = best.x;
    l.y = best.y;
    const i = Math.floor(l.x / LABEL_CELL_X), j = Math.floor(l.y / LABEL_CELL_Y);
    if (!filed.has(i)) filed.set(i, new Map());
    const column = filed.get(i);
    if (!column.has(j)) column.set(j, []);
    column.get(j).push(placed.length);
    placed.push(l);
    widest = Math.max(widest, l.w);
    shift = Math.max(shift, l.x - l.mx);
  }
  return sorted;
}

// The view's transform that fits the graph into the free area.
export function fitTransform(graph, view, insets, force) {
  const b = graph.bounds;
  const l = insets?.l ?? 0, r = insets?.r ?? 0, t = insets?.t ?? 0, bt = insets?.b ?? 0;
  const fw = Math.max(120, view.w - l - r), fh = Math.max(120, view.h - t - bt);
  const bw = Math.max(1, b.x1 - b.x0), bh = Math.max(1, b.y1 - b.y0);
  let k = Math.max(MIN_ZOOM, Math.min(FIT_MAX, fw / bw, fh / bh));
  let cx = (b.x0 + b.x1) / 2;
  if (k < FIT_READABLE && !force) {
    k = FIT_READABLE;
    const p = graph.people?.[0];
    if (p) cx = p.x + p.w / 2;
    const half = fw / 2 / k;
    cx = Math.max(b.x0 + half, Math.min(b.x1 - half, cx));
    if (bw <= fw / k) cx = (b.x0 + b.x1) / 2;
  }
  const x = l + fw / 2 - cx * k;
  const y = bh * k <= fh ? t + fh / 2 - ((b.y0 + b.y1) / 2) * k : t - b.y0 * k;
  return { k, x, y };
}

export class FlowView {
  // hooks: {select(uid|null), open3d(uid), thumb(builder) → address|null, insets() → {l, r, t, b}}
  constructor(host, hooks = {}) {
    this.host = host;
    this.hooks = hooks;
    this.graph = null;
    this.selected = null;
    this.k = 1;
    this.tx = 0;
    this.ty = 0;
    this.moved = false;
    this.hover = null;
    this.pinned = null;
    this.pointers = new Map();
    this.lastClick = { at: 0, uid: null };
    this.selectTimer = 0;

    this.svg = el('svg', { class: 'fv-svg', width: '100%', height: '100%' });
    const defs = el('defs', {},
      el('pattern', { id: 'fv-dots', width: 24, height: 24, patternUnits: 'userSpaceOnUse' }, el('circle', { cx: 1, cy: 1, r: 1, class: 'fv-dot' })),
      el('clipPath', { id: 'fv-round', clipPathUnits: 'objectBoundingBox' }, el('circle', { cx: 0.5, cy: 0.5, r: 0.5 })),
      iconSymbols());
    this.world = el('g', { class: 'fv-world' });
    this.svg.append(defs, this.world);
    this.chips = document.createElement('div');
    this.chips.className = 'sim-fv-legend';
    this.foot = document.createElement('div');
    this.foot.className = 'sim-fv-foot';
    const btn = (label, name, fn) => {
      const b = document.createElement('button');
      b.type = 'button';
      b.className = 'sim-btn';
      b.textContent = label;
      b.title = name;
      b.setAttribute('aria-label', name);
      b.addEventListener('click', fn);
      return b;
    };
    this.zoomBar = document.createElement('div');
    this.zoomBar.className = 'sim-fv-zoom';
    this.zoomBar.append(btn('+', 'Zoom in', () => this.zoomCentre(1.25)), btn('−', 'Zoom out', () => this.zoomCentre(0.8)), btn('Fit', 'Fit the diagram', () => this.refit(true)));
    this.el = document.createElement('div');
    this.el.className = 'sim-fv';
    const bottom = document.createElement('div');
    bottom.className = 'sim-fv-bottom';
    bottom.append(this.chips, this.foot);
    this.el.append(this.svg, bottom, this.zoomBar);
    host.append(this.el);
    this.listen();
  }

  // ---- drawing ----

  update(graph, selectedUid = null) {
    const first = !this.graph;
    // measured before the drawing changes, so the page lays out only once
    this.frame = { view: this.size(), insets: this.hooks.insets?.() };
    this.graph = graph;
    this.selected = selectedUid ?? null;
    const world = this.world;
    // the last drawing's pieces, filed by what they draw (a card's id, an
    // edge's ends and flow …), each with its element
    const had = this.parts ?? new Map();
    const parts = new Map();
    const take = (name, piece) => {
      const kept = had.get(name);
      let node = null;
      for (let i = 0; kept && i < kept.length; i++) {
        if (!same(kept[i].piece, piece)) continue;
        node = kept[i].node;
        kept.splice(i, 1);
        break;
      }
      if (!node) {
        node = make(piece);
        NAMES.set(node, name);
      }
      const list = parts.get(name);
      if (list) list.push({ piece, node });
      else parts.set(name, [{ piece, node }]);
      return node;
    };
    const byId = new Map(graph.nodes.map((n) => [n.id, n]));
    const b = graph.bounds;
    const pad = Math.max(b.x1 - b.x0, b.y1 - b.y0, 2000) * 4;
    const bg = el('rect', { x: b.x0 - pad, y: b.y0 - pad, width: b.x1 - b.x0 + 2 * pad, height: b.y1 - b.y0 + 2 * pad, fill: 'url(#fv-dots)', class: 'fv-bg' });

    // headings over the columns that have cards
    const heads = el('g', { class: 'fv-heads' });
    let fig = 0;
    COLUMNS.forEach((name, c) => {
      if (graph.colX[c] === undefined) return;
      fig += 1;
      const top = Math.min(...graph.nodes.filter((n) => n.col === c).map((n) => n.y));
      heads.append(text({ x: graph.colX[c], y: top - 26, class: 'fv-colhead' }, `FIG. ${fig} · ${name.toUpperCase()}`));
    });

    // edges, thicker for more
    const most = new Map();
    for (const e of graph.edges) if (Number.isFinite(e.qty)) most.set(e.flow, Math.max(most.get(e.flow) ?? 0, e.qty));
    const lowest = Math.max(0, ...graph.nodes.map((n) => n.y + n.h));
    // the layers stay from drawing to drawing with the elements that stay
    const layers = this.layers ??= {
      edges: el('g', { class: 'fv-edges' }), dangles: el('g', { class: 'fv-dangles' }), nodes: el('g', { class: 'fv-nodes' }), labels: el('g', { class: 'fv-labels' }),
    };
    const edges = [];
    const labels = [];
    this.edgeEls = [];
    for (const e of graph.edges) {
      const from = byId.get(e.from), to = byId.get(e.to);
      if (!from || !to) continue;
      const { d, mid, spots } = edgePath(e, from, to, lowest);
      const known = Number.isFinite(e.qty);
      const width = known && most.get(e.flow) > 0 ? 1.6 + 3.6 * Math.sqrt(e.qty / most.get(e.flow)) : 1.4;
      const cls = ['fv-edge', `flow-${e.flow}`, e.hauled ? 'is-hauled' : '', known ? '' : 'is-unknown', e.back ? 'is-back' : ''].filter(Boolean).join(' ');
      const path = take(`e ${e.from} ${e.to} ${e.flow}`, h('path', { d, class: cls, stroke: colorOf(e.flow), 'stroke-width': width.toFixed(2), fill: 'none', 'data-flow': e.flow, 'data-from': e.from, 'data-to': e.to },
        htitle(`${labelOf(e.flow)}: ${from.name} → ${to.name}${known ? ` · ${fmtAmount(e.qty, e.unit)}` : ''}${e.hauled ? ' (bought / hauled)' : ''}`)));
      edges.push(path);
      this.edgeEls.push(path);
      if (known || e.flow === 'sunlight' || e.hauled) {
        const words = e.flow === 'sunlight' && !known ? e.label ?? '' : [known ? fmtAmount(e.qty, e.unit) : '', e.hauled ? e.label : ''].filter(Boolean).join(' · ');
        if (words) labels.push({ x: mid.x, y: mid.y, spots, w: 10.5 * 0.56 * words.length + 14, words, flow: e.flow, edge: e });
      }
    }

    const dangles = [];
    for (const dg of graph.dangles) {
      const n = byId.get(dg.node);
      if (!n) continue;
      const list = dg.side === 'in' ? n.ins : n.outs;
      const i = Math.max(0, list.findIndex((p) => p.flow === dg.flow));
      const y = n.y + portOffset(n, dg.side, i);
      const x0 = dg.side === 'in' ? n.x : n.x + n.w;
      const x1 = dg.side === 'in' ? x0 - STUB : x0 + STUB;
      const w = 11 * 0.56 * dg.text.length + 22;
      const px = dg.side === 'in' ? x1 - 6 - w : x1 + 6;
      const what = dg.kind === 'short' ? 'unmet need' : dg.kind === 'spare' ? 'surplus' : 'has nowhere to go';
      dangles.push(take(`d ${dg.node} ${dg.flow}`, h('g', { class: `fv-dangle is-${dg.kind}`, 'data-flow': dg.flow, 'data-node': dg.node },
        htitle(`${labelOf(dg.flow)} at ${n.name}: ${what} — ${dg.text}. See the Basic needs balance for what to add.`),
        h('line', { x1: x0, y1: y, x2: x1, y2: y, stroke: colorOf(dg.flow) }),
        h('circle', { cx: x1, cy: y, r: 3.5, fill: colorOf(dg.flow) }),
        h('rect', { x: px, y: y - 9, width: w, height: 18, rx: 9, class: 'fv-pill' }),
        ht({ x: px + w / 2, y: y + 4, 'text-anchor': 'middle' }, dg.text))));
    }

    const nodes = graph.nodes.map((n) => take(`n ${n.id}`, this.card(n)));

    const pills = [];
    for (const l of placeLabels(labels, graph.nodes)) {
      pills.push(take(`l ${l.words}`, h('g', { class: `fv-elabel flow-${l.flow}${l.edge.hauled ? ' is-hauled' : ''}`, 'data-flow': l.flow },
        h('rect', { x: l.x - l.w / 2, y: l.y - 8.5, width: l.w, height: 17, rx: 8.5, stroke: colorOf(l.flow) }),
        ht({ x: l.x, y: l.y + 3.6, 'text-anchor': 'middle' }, l.words))));
    }
    // what the last drawing had and this one has not goes first: the rest
    // keep their places, and only new pieces go in
    for (const kept of had.values()) for (const p of kept) p.node.remove();
    place(layers.edges, edges);
    place(layers.dangles, dangles);
    place(layers.nodes, nodes);
    place(layers.labels, pills);
    if (layers.edges.parentNode === world) {
      world.replaceChild(bg, world.firstChild);
      world.replaceChild(heads, bg.nextSibling);
    } else world.replaceChildren(bg, heads, layers.edges, layers.dangles, layers.nodes, layers.labels);
    this.parts = parts;
    this.legend(graph);
    this.footer(graph);
    this.highlight();
    if (first || !this.moved) this.fit();
    else this.apply();
    this.frame = null;
  }

  // Drops the drawing while the view is hidden; update draws it again, with
  // the elements it keeps.
  clear() {
    this.world.replaceChildren();
    this.edgeEls = [];
  }

  // A card as a piece of the drawing.
  card(n) {
    const clickable = Boolean(n.uid) && n.kind !== 'env';
    const short = [...n.ins, ...n.outs].some((p) => p.status === 'short');
    const cls = ['fv-node', `is-${n.kind}`, n.ghost ? 'is-ghost' : '', clickable && n.uid === this.selected ? 'is-selected' : '',
      short ? 'is-short' : '', clickable ? 'is-click' : ''].filter(Boolean).join(' ');
    const g = h('g', { class: cls, 'data-id': n.id, 'data-uid': n.uid ?? null });
    const add = (...kids) => g.kids.push(...kids);
    const tip = `${n.name}${n.sub ? ` · ${n.sub}` : ''}${clickable ? ' — click to inspect, double-click to see it in 3D' : ''}`;
    add(htitle(tip), h('rect', { x: n.x, y: n.y, width: n.w, height: n.h, rx: 12, class: 'fv-card' }));
    const ax = n.x + 24, ay = n.y + 23;
    add(h('circle', { cx: ax, cy: ay, r: 17, class: 'fv-avatar' }));
    const pic = n.builder && !n.id.endsWith(':pv') ? this.hooks.thumb?.(n.builder) : null;
    if (pic) add(h('image', { href: pic, x: ax - 17, y: ay - 17, width: 34, height: 34, 'clip-path': 'url(#fv-round)', preserveAspectRatio: 'xMidYMid slice' }));
    else add(iconAt(n.glyph, ax - 10, ay - 10, 20, FLOWS[n.glyph]?.color));
    add(ht({ x: n.x + 48, y: n.y + 20, class: 'fv-name' }, cut(n.name, 17)), ht({ x: n.x + 48, y: n.y + 35, class: 'fv-sub' }, cut(n.sub, 21)));
    const row = (p, side, i) => {
      const y = n.y + portOffset(n, side, i);
      const amount = Number.isFinite(p.qty) ? fmtAmount(p.qty, p.unit) : '';
      const label = cut(p.label, amount.length > 9 ? 12 : 15);
      const r = h('g', { class: `fv-port${p.status ? ` is-${p.status}` : ''}`, 'data-flow': p.flow },
        iconAt(p.flow, n.x + 10, y - 6.5, 13, colorOf(p.flow)),
        ht({ x: n.x + 28, y: y + 4, class: 'fv-plabel' }, label),
        ht({ x: n.x + n.w - 10, y: y + 4, 'text-anchor': 'end', class: 'fv-pq' }, amount),
        h('circle', { cx: side === 'in' ? n.x : n.x + n.w, cy: y, r: 3.5, fill: colorOf(p.flow), class: 'fv-pdot' }));
      add(r);
    };
    n.ins.forEach((p, i) => row(p, 'in', i));
    if (n.ins.length && n.outs.length) {
      const y = n.y + HEAD_H + ROW_H * n.ins.length + 3;
      add(h('line', { x1: n.x + 10, x2: n.x + n.w - 10, y1: y, y2: y, class: 'fv-div' }));
    }
    n.outs.forEach((p, i) => row(p, 'out', i));
    return g;
  }

  legend(graph) {
    const present = new Set(graph.edges.map((e) => e.flow));
    const chips = FLOW_IDS.filter((f) => present.has(f)).map((flow) => {
      const b = document.createElement('button');
      b.type = 'button';
      b.className = 'sim-fv-chip';
      b.dataset.flow = flow;
      b.title = `Highlight ${labelOf(flow)} flows`;
      const dot = document.createElement('span');
      dot.className = 'sim-fv-dot';
      dot.style.background = colorOf(flow);
      b.append(dot, document.createTextNode(labelOf(flow)));
      b.addEventListener('click', (e) => {
        e.stopPropagation();
        this.pinned = this.pinned === flow ? null : flow;
        this.highlight();
      });
      b.addEventListener('pointerenter', () => { this.hover = { flow }; this.highlight(); });
      b.addEventListener('pointerleave', () => { this.hover = null; this.highlight(); });
      return b;
    });
    const unmet = graph.dangles.filter((d) => d.kind === 'short').length;
    const count = document.createElement('span');
    count.className = `sim-fv-count${unmet ? ' is-short' : ''}`;
    count.textContent = unmet ? `${fmtInt(unmet)} unmet` : 'All needs met';
    const key = document.createElement('span');
    key.className = 'sim-fv-key';
    key.textContent = 'bought / hauled';
    this.chips.replaceChildren(...chips, count, key);
  }

  footer(graph) {
    const parts = [];
    const hidden = graph.hidden.length;
    if (hidden) parts.push(`${fmtInt(hidden)} scenery ${hidden === 1 ? 'item' : 'items'} not shown`);
    const ghosts = graph.people.filter((p) => p.ghost).length;
    if (ghosts) parts.push(ghosts === 1 ? "1 person isn't placed in 3D yet" : `${fmtInt(ghosts)} people aren't placed in 3D yet`);
    const c = graph.climate;
    parts.push(`Peak sun ${graph.psh.toFixed(1)} h · winter low ${fmtInt(c.tmin)}°F${c.assumed ? ' (assumed)' : ''} · ≈${fmtInt(c.hdd)} heating degree days`);
    this.foot.replaceChildren(...parts.map((p) => {
      const s = document.createElement('span');
      s.textContent = p;
      return s;
    }));
  }

  // Lights the hovered or pinned flow's edges and chips, or a hovered card's edges.
  highlight() {
    const h = this.hover ?? (this.pinned ? { flow: this.pinned } : null);
    this.svg.classList.toggle('is-tracing', Boolean(h));
    for (const p of this.edgeEls ?? []) {
      const on = h && (h.flow ? p.dataset.flow === h.flow : p.dataset.from === h.node || p.dataset.to === h.node);
      p.classList.toggle('is-on', Boolean(on));
    }
    for (const l of this.world.querySelectorAll('.fv-elabel, .fv-dangle')) l.classList.toggle('is-on', Boolean(h?.flow && l.dataset.flow === h.flow));
    for (const c of this.chips.querySelectorAll('.sim-fv-chip')) {
      c.classList.toggle('is-on', Boolean(h?.flow && c.dataset.flow === h.flow));
      c.classList.toggle('is-pinned', c.dataset.flow === this.pinned);
    }
  }

  // ---- view transform ----

  // The view's size, as last seen by the size observer (measured when unknown).
  size() {
    if (this.frame?.view) return this.frame.view;
    if (this.box?.w > 0 && this.box?.h > 0) return this.box;
    const r = this.el.getBoundingClientRect();
    this.box = { w: r.width, h: r.height };
    return { w: r.width || this.host.clientWidth || 800, h: r.height || this.host.clientHeight || 600 };
  }

  insets() {
    return this.frame?.insets ?? this.hooks.insets?.();
  }

  // Writes the view's transform into the drawing.
  apply() {
    if (this.raf) cancelAnimationFrame(this.raf);
    this.raf = 0;
    clearTimeout(this.settleTimer);
    this.settleTimer = 0;
    this.world.setAttribute('transform', `translate(${this.tx.toFixed(2)},${this.ty.toFixed(2)}) scale(${this.k.toFixed(4)})`);
    this.drawn = { k: this.k, tx: this.tx, ty: this.ty };
    if (this.svg.style.transform) this.svg.style.transform = '';
    const far = this.k < FAR;
    if (far !== this.far) this.el.classList.toggle('is-far', (this.far = far));
    if (this.hoverLater) {
      this.hoverAt(this.hoverLater);
      this.hoverLater = null;
    }
  }

  // Wheel, drag and pinch can come several times a frame: the transform is
  // written once, on the next frame.
  schedule() {
    if (this.raf && this.live) {
      cancelAnimationFrame(this.raf);
      this.raf = 0;
    }
    this.live = false;
    if (!this.raf) this.raf = requestAnimationFrame(() => { this.raf = 0; this.apply(); });
  }

  // During a zoom gesture the drawing as last written is moved by a CSS
  // transform, which the compositor applies without painting the diagram
  // again; the drawing takes the transform once the gesture has rested for
  // SETTLE_MS, or sooner when the moved picture would leave too much of the
  // view empty or grow too blurred.
  gesture() {
    clearTimeout(this.settleTimer);
    this.settleTimer = setTimeout(() => this.apply(), SETTLE_MS);
    if (this.raf) return;
    this.live = true;
    this.raf = requestAnimationFrame(() => {
      this.raf = 0;
      this.live = false;
      this.preview();
    });
  }

  preview() {
    const d = this.drawn;
    if (!d) {
      this.apply();
      return;
    }
    const s = this.k / d.k;
    const dx = this.tx - s * d.tx, dy = this.ty - s * d.ty;
    const { w, h } = this.size();
    const bare = Math.max(dx / w, dy / h, (w - dx - s * w) / w, (h - dy - s * h) / h);
    if (bare > BARE_MAX || s > BLUR_MAX) {
      this.apply();
      return;
    }
    this.svg.style.transform = `translate(${dx.toFixed(2)}px,${dy.toFixed(2)}px) scale(${s.toFixed(5)})`;
  }

  fit(force = false) {
    if (!this.graph) return;
    const t = fitTransform(this.graph, this.size(), this.insets(), force);
    this.k = t.k;
    this.tx = t.x;
    this.ty = t.y;
    this.apply();
  }

  // Fits again and follows the window's size until the user moves the view.
  refit(force = false) {
    this.moved = false;
    this.fit(force);
  }

  zoomAt(x, y, factor, gesture = false) {
    const k = Math.max(MIN_ZOOM, Math.min(MAX_ZOOM, this.k * factor));
    const f = k / this.k;
    this.tx = x - (x - this.tx) * f;
    this.ty = y - (y - this.ty) * f;
    this.k = k;
    this.moved = true;
    if (gesture) this.gesture();
    else this.schedule();
  }

  zoomCentre(factor) {
    const { w, h } = this.size();
    const i = this.insets() ?? {};
    const l = i.l ?? 0, r = i.r ?? 0, t = i.t ?? 0, b = i.b ?? 0;
    this.zoomAt(l + Math.max(120, w - l - r) / 2, t + Math.max(120, h - t - b) / 2, factor);
  }

  panBy(dx, dy, gesture = false) {
    this.tx += dx;
    this.ty += dy;
    this.moved = true;
    if (gesture) this.gesture();
    else this.schedule();
  }

  // Pans so a card that is not fully in view sits in the middle.
  reveal(uid) {
    const n = this.graph?.nodes.find((m) => m.uid === uid);
    if (!n) return;
    const { w, h } = this.size();
    const x0 = this.tx + n.x * this.k, y0 = this.ty + n.y * this.k;
    if (x0 >= 0 && y0 >= 0 && x0 + n.w * this.k <= w && y0 + n.h * this.k <= h) return;
    this.tx = w / 2 - (n.x + n.w / 2) * this.k;
    this.ty = h / 2 - (n.y + n.h / 2) * this.k;
    this.apply();
  }

  // ---- input ----

  // The view's corner on the page, kept from the size observer and the
  // pointer's arrival: measuring it on every wheel step, just after the
  // transform changed, would lay the page out again each time.
  measure() {
    // the view's box: the drawing itself may be moved by a gesture
    const r = this.el.getBoundingClientRect();
    this.corner = { left: r.left, top: r.top };
  }

  local(e) {
    if (!this.corner) this.measure();
    return { x: e.clientX - this.corner.left, y: e.clientY - this.corner.top };
  }

  listen() {
    const svg = this.svg;
    const on = (type, fn, opts) => svg.addEventListener(type, fn, opts);
    on('wheel', (e) => {
      e.preventDefault();
      const unit = e.deltaMode === 1 ? LINE_PX : 1;
      if (e.shiftKey) {
        this.panBy(-(e.deltaX || e.deltaY) * unit, 0);
        return;
      }
      const p = this.local(e);
      this.zoomAt(p.x, p.y, Math.exp(-e.deltaY * unit * (e.ctrlKey ? 0.01 : 0.0022)), true);
    }, { passive: false });
    on('pointerenter', () => this.measure());
    on('pointerdown', (e) => {
      if (e.button !== 0 && e.pointerType === 'mouse') return;
      this.measure();
      svg.setPointerCapture?.(e.pointerId);
      const p = this.local(e);
      this.pointers.set(e.pointerId, { x: p.x, y: p.y, sx: p.x, sy: p.y, target: e.target });
      this.dragging = this.pointers.size > 1;
      if (this.pointers.size === 2) this.pinch = this.spread();
    });
    on('pointermove', (e) => {
      const ptr = this.pointers.get(e.pointerId);
      if (!ptr) {
        // lighting a flow paints the whole diagram: not while a zoom moves it
        if (this.settleTimer) this.hoverLater = e.target;
        else this.hoverAt(e.target);
        return;
      }
      const p = this.local(e);
      if (this.pointers.size >= 2) {
        ptr.x = p.x;
        ptr.y = p.y;
        const s = this.spread();
        if (this.pinch && s.d > 0) {
          this.zoomAt(s.x, s.y, s.d / this.pinch.d, true);
          this.panBy(s.x - this.pinch.x, s.y - this.pinch.y, true);
        }
        this.pinch = s;
        return;
      }
      if (!this.dragging && Math.hypot(p.x - ptr.sx, p.y - ptr.sy) > DRAG_PX) this.dragging = true;
      if (this.dragging) this.panBy(p.x - ptr.x, p.y - ptr.y);
      ptr.x = p.x;
      ptr.y = p.y;
    });
    const end = (e) => {
      const ptr = this.pointers.get(e.pointerId);
      if (!ptr) return;
      this.pointers.delete(e.pointerId);
      if (this.pointers.size < 2 && this.pinch) {
        this.pinch = null;
        this.schedule();
      }
      if (this.pointers.size) return;
      const dragged = this.dragging;
      this.dragging = false;
      // the pointer is captured: the card is where it went down. A double
      // click is timed by when the presses happened, not by when a busy page
      // got round to them.
      if (!dragged && e.type === 'pointerup') this.clickAt(ptr.target, e.timeStamp);
    };
    on('pointerup', end);
    on('pointercancel', end);
    on('pointerleave', () => {
      this.hoverLater = null;
      if (!this.pointers.size && this.hover) { this.hover = null; this.highlight(); }
    });
    this.resize = new ResizeObserver((entries) => {
      const r = entries.at(-1)?.contentRect;
      if (r) this.box = { w: r.width, h: r.height };
      this.measure();
      if (!this.moved) this.fit();
    });
    this.resize.observe(this.el);
  }

  spread() {
    const [a, b] = [...this.pointers.values()];
    return { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2, d: Math.hypot(a.x - b.x, a.y - b.y) };
  }

  hoverAt(target) {
    const edge = target?.closest?.('.fv-edge, .fv-elabel, .fv-dangle');
    const node = target?.closest?.('.fv-node');
    const h = edge ? { flow: edge.dataset.flow } : node ? { node: node.dataset.id } : null;
    if ((h?.flow ?? h?.node ?? null) === (this.hover?.flow ?? this.hover?.node ?? null)) return;
    this.hover = h;
    this.highlight();
  }

  // A click selects a card's thing (or clears the selection); a second click
  // on the same card soon after opens it in 3D. The card is marked at once but
  // its thing is selected only once no second click came: the inspector that
  // selecting opens may lie over the card and take the second click.
  clickAt(target, now) {
    const node = target?.closest?.('.fv-node.is-click');
    const uid = node?.dataset.uid ?? null;
    clearTimeout(this.selectTimer);
    this.selectTimer = 0;
    if (uid && this.lastClick.uid === uid && now - this.lastClick.at < DOUBLE_MS) {
      this.lastClick = { at: 0, uid: null };
      this.hooks.open3d?.(uid);
      return;
    }
    this.lastClick = { at: now, uid };
    this.mark(uid);
    if (!uid) {
      this.hooks.select?.(null);
      return;
    }
    this.selectTimer = setTimeout(() => {
      this.selectTimer = 0;
      this.hooks.select?.(uid);
    }, DOUBLE_MS);
  }

  // Marks the selected thing's cards without drawing the graph again.
  mark(uid) {
    this.selected = uid ?? null;
    for (const g of this.world.querySelectorAll('.fv-node.is-click')) {
      const on = Boolean(uid) && g.dataset.uid === uid;
      if (g.classList.contains('is-selected') === on) continue;
      // no longer the card its piece names: the next drawing makes it anew
      const kept = this.parts?.get(NAMES.get(g))?.find((p) => p.node === g);
      if (kept) kept.piece = null;
      g.classList.toggle('is-selected', on);
    }
  }

  dispose() {
    clearTimeout(this.selectTimer);
    clearTimeout(this.settleTimer);
    if (this.raf) cancelAnimationFrame(this.raf);
    this.raf = 0;
    this.resize?.disconnect();
    this.el.remove();
    this.graph = null;
    this.parts = null;
    this.layers = null;
  }
}
