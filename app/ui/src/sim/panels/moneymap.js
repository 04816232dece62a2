// The village money map as SVG nodes: families on the left, shared costs on
// the right, a curve for each share as thick as its part of the largest
// share. Built from nodes (names are text, never markup).
import { moneyMapLayout } from '../road/village.js';

const NS = 'http://www.w3.org/2000/svg';
const money = (n) => `$${Math.round(n).toLocaleString('en-US')}`;

export function moneyMapSvg(village, doc = globalThis.document) {
  const map = moneyMapLayout(village);
  const el = (tag, attrs = {}, text = null) => {
    const node = doc.createElementNS(NS, tag);
    for (const [k, v] of Object.entries(attrs)) node.setAttribute(k, String(v));
    if (text !== null) node.textContent = text;
    return node;
  };
  const svg = el('svg', { viewBox: `0 0 ${map.width} ${map.height}`, width: map.width, height: map.height, class: 'sim-money-map', role: 'img' });
  svg.appendChild(el('title', {}, 'Who pays for what'));
  for (const c of map.curves) {
    const mid = (c.x1 + c.x2) / 2;
    const path = el('path', {
      d: `M${c.x1} ${c.y1} C${mid} ${c.y1} ${mid} ${c.y2} ${c.x2} ${c.y2}`,
      fill: 'none', stroke: c.color, 'stroke-width': c.width.toFixed(2), 'stroke-opacity': 0.55,
    });
    path.appendChild(el('title', {}, c.tip));
    svg.appendChild(path);
  }
  for (const f of map.families) {
    const g = el('g', { transform: `translate(${f.x} ${f.y})` });
    g.appendChild(el('rect', { width: f.w, height: f.h, rx: 6, fill: f.color }));
    g.appendChild(el('text', { x: 8, y: 13, fill: '#fff', 'font-size': 11 }, f.name));
    g.appendChild(el('text', { x: 8, y: 26, fill: '#fff', 'font-size': 10 }, money(f.amount)));
    svg.appendChild(g);
  }
  for (const c of map.costs) {
    const g = el('g', { transform: `translate(${c.x} ${c.y})` });
    g.appendChild(el('rect', { width: c.w, height: c.h, rx: 6, fill: '#f3efe6', stroke: '#c9c1ad' }));
    g.appendChild(el('text', { x: 8, y: 12, fill: '#1f3b2a', 'font-size': 10.5 }, c.title));
    g.appendChild(el('text', { x: 8, y: 23, fill: '#555', 'font-size': 9.5 }, `${money(c.cost)} · ${c.rule}`));
    svg.appendChild(g);
  }
  return svg;
}
