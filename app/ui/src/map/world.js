// The world view of the map: every country outline, those with guides in green,
// and a click on one opens its map.
import { accent, clearChildren, fig, h } from '../kit/dom.js';
import { iconElement } from '../kit/icons.js';
import { bus } from '../kit/bus.js';
import { loadingMark } from '../kit/layers.js';
import { listStates } from '../data/commands.js';
import { errorText } from '../data/call.js';
import { formatInt, formatScore } from '../county/format.js';
import { gridHitTest } from '../county/geo.js';
import { resolveThemeColor } from '../county/layers.js';
import { scoreColor } from '../county/scale.js';
import { countrySelect, listCountries, selectCountry } from './countries.js';
import { MapCanvas, showTipAt } from './canvas.js';

let worldPromise = null;

// The world outlines, loaded once; a failure is forgotten.
export function loadWorld() {
  if (!worldPromise) {
    const p = (async () => {
      const res = await fetch('/geo/world.json');
      if (!res.ok) throw new Error(`world map ${res.status}`);
      return res.json();
    })();
    worldPromise = p;
    p.catch(() => { if (worldPromise === p) worldPromise = null; });
  }
  return worldPromise;
}

// The rings of an SVG path made of M, L and Z commands.
export function pathRings(d) {
  const rings = [];
  let ring = null;
  const re = /([MLZ])([^MLZ]*)/gi;
  let m;
  while ((m = re.exec(String(d)))) {
    const cmd = m[1].toUpperCase();
    if (cmd === 'Z') { ring = null; continue; }
    const nums = m[2].split(/[\s,]+/).filter(Boolean).map(Number);
    for (let i = 0; i + 1 < nums.length; i += 2) {
      if (cmd === 'M' && i === 0) {
        ring = [];
        rings.push(ring);
      }
      ring?.push([nums[i], nums[i + 1]]);
    }
  }
  return rings;
}

// A shape set like the county geography's: one shape per country, no states.
export function worldGeo(world) {
  const counties = (world?.countries || []).filter((c) => c && c.d).map((c) => ({
    id: String(c.id), fips: String(c.id), name: c.name || String(c.id), stateFips: '', state: '',
    path: typeof Path2D === 'function' ? new Path2D(c.d) : null,
    bbox: c.bbox, centroid: c.centroid, area: c.area, rings: pathRings(c.d),
  }));
  const byFips = new Map(counties.map((s) => [s.fips, [s]]));
  const outlines = world.countries.filter((c) => c && c.d);
  return {
    counties, states: [], stateMesh: outlines.map((c) => c.d).join(''), countyMesh: '', nation: '',
    svgPaths: new Map(outlines.map((c) => [String(c.id), c.d])),
    statePaths: new Map(), byFips, stateCountyMesh: () => '', hitTest: gridHitTest(counties),
  };
}

// The median of the states' scores: the upper middle of an even count.
export function medianScore(states) {
  const scores = (states || []).map((s) => s?.ondrel_score).filter((v) => typeof v === 'number' && Number.isFinite(v)).sort((a, b) => a - b);
  return scores.length ? scores[Math.floor(scores.length / 2)] : null;
}

export function worldEntries(countries, usScore) {
  const entries = new Map();
  entries.set('840', { code: 'us', name: 'USA', score: usScore, sub: '50 states and DC · 3,235 counties' });
  for (const c of countries) {
    if (!c.iso) continue;
    entries.set(String(c.iso), {
      code: c.code, name: c.name, score: typeof c.score === 'number' ? c.score : null,
      sub: `${c.regions} ${String(c.region?.many || '').toLowerCase()} · ${formatInt(c.locals)} ${String(c.local?.many || '').toLowerCase()}`,
    });
  }
  return entries;
}

export function WorldView(el) {
  const cleanups = [];
  let destroyed = false;
  let canvas = null;
  let entries = new Map();
  let tipKey = null;
  let tipSize = [220, 80];

  el.classList.add('view-map', 'view-world');
  const loading = h('div', { class: 'map-loading' }, loadingMark('Loading the world'));
  const legend = h('div', { class: 'legend world-legend' });
  const tip = h('div', { class: 'map-tip', hidden: true });
  const zoomBtn = (label, name, fn) => h('button', { class: 'map-zoom-btn', type: 'button', title: label, 'aria-label': label, onClick: fn }, iconElement(name, 16));
  const stage = h('div', { class: 'map-stage' },
    h('header', { class: 'map-head' }, fig('Ondrel Map', 'Figure'), h('h2', null, accent('Where in the world could you *live freely?*'))),
    h('div', { class: 'map-toolbar' }, countrySelect('world')),
    legend, tip,
    h('div', { class: 'map-zoom' },
      zoomBtn('Zoom in', 'plus', () => canvas?.zoomBy(1.8)),
      zoomBtn('Zoom out', 'minus', () => canvas?.zoomBy(1 / 1.8)),
      zoomBtn('Reset view', 'reset', () => canvas?.reset())),
    h('div', { class: 'map-note' }, 'Borders: Natural Earth (public domain)'),
    loading);
  el.appendChild(stage);

  const fills = () => {
    const good = resolveThemeColor('var(--cat-good)');
    const other = resolveThemeColor('var(--line)');
    return new Map(canvas.geo.counties.map((s) => [s.id, entries.has(s.id) ? good : other]));
  };

  function drawLegend() {
    const list = [...entries.values()];
    const ordered = [list[0], ...list.slice(1).sort((a, b) => a.name.localeCompare(b.name, 'en'))];
    clearChildren(legend).append(
      h('div', { class: 'legend-head' }, h('b', null, 'Countries with Quorvel guides'), h('span', null, String(list.length))),
      h('p', { class: 'legend-blurb' }, 'Green: we have guides and map data. Click a country to open its map; the number is its median Ondrel Score.'),
      h('div', { class: 'world-list' }, ordered.map((e) => h('button', {
        type: 'button', class: 'world-entry', dataset: { country: e.code },
        onClick: () => selectCountry(e.code),
      }, h('span', { class: 'sw', style: { background: 'var(--cat-good)' } }),
      h('span', { class: 'we-name' }, e.name === 'United Kingdom' ? 'UK' : e.name),
      h('span', { class: 'we-score num' }, formatScore(e.score))))));
  }

  function showTip(shape, e) {
    if (!shape || (e && e.buttons)) {
      tip.hidden = true;
      tipKey = null;
      return;
    }
    if (tipKey !== shape.id) {
      tipKey = shape.id;
      const entry = entries.get(shape.id);
      clearChildren(tip).append(h('div', { class: 'tip-name' }, entry ? entry.name : shape.name),
        ...(entry ? [
          h('div', { class: 'tip-value' }, h('span', { class: 'sw', style: { background: scoreColor(entry.score) } }),
            h('span', null, 'Ondrel Score'), h('b', null, formatScore(entry.score))),
          h('div', { class: 'tip-rank' }, entry.sub),
          h('div', { class: 'tip-hint' }, 'Click to open this country'),
        ] : [h('div', { class: 'tip-value' }, h('span', { class: 'sw sw-hatch' }), 'No guides yet')]));
      tip.hidden = false;
      tip.dataset.country = entry ? entry.code : '';
      tipSize = [tip.offsetWidth || 220, tip.offsetHeight || 80];
    }
    showTipAt(tip, stage, e, tipSize);
  }

  const pick = (shape) => {
    const entry = shape && entries.get(shape.id);
    if (entry) selectCountry(entry.code);
  };

  const usScore = listStates().then(medianScore, () => null);
  Promise.all([loadWorld(), listCountries(), usScore]).then(([world, countries, score]) => {
    if (destroyed) return;
    entries = worldEntries(countries, score);
    canvas = new MapCanvas(stage, worldGeo(world), { onHover: showTip, onClick: pick, onDblClick: pick });
    stage.insertBefore(canvas.el, stage.firstChild);
    canvas.setFills(fills(), false);
    drawLegend();
    loading.classList.add('out');
    setTimeout(() => loading.remove(), 400);
    stage.classList.add('ready');
  }, (err) => {
    if (destroyed) return;
    clearChildren(loading).append(h('p', { class: 'map-error' }, `Couldn't load the world map: ${errorText(err)}`));
  });

  cleanups.push(bus.on('theme', () => {
    if (!canvas) return;
    canvas.refreshTheme();
    canvas.setFills(fills(), false);
  }));

  return () => {
    destroyed = true;
    for (const fn of cleanups) fn();
    canvas?.destroy();
    el.classList.remove('view-map', 'view-world');
  };
}
