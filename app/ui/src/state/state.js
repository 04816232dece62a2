// The state page: one state of the open pack with its counties on a small map
// and ranked in the sortable table.
import './state.css';
import { clearChildren, fig, h } from '../kit/dom.js';
import { iconElement } from '../kit/icons.js';
import { navigate, openCounty } from '../kit/bus.js';
import { loadingMark } from '../kit/layers.js';
import { getState, prepareGuide, warmGuides } from '../data/commands.js';
import { errorText, isNoPackError } from '../data/call.js';
import { isDesktop } from '../data/mode.js';
import { noPackPanel } from '../search/palette.js';
import { geoReady, miniOutlineElement } from '../county/geo.js';
import { MISSING, formatCompact, formatInt, formatMoney, formatScore } from '../county/format.js';
import { isVerifiedStatus, scoreChip, scoreRing, settlementBadgeElement, zoningChip } from '../county/layers.js';
import { scoreColor } from '../county/scale.js';
import { statTile } from '../county/profile.js';
import { mapPreset } from '../map/map.js';
import { mean, median, populationSum, settlementRank } from '../explore/filters.js';
import { sortableTable } from '../explore/table.js';

export { scoreChip };

const SVG = 'http://www.w3.org/2000/svg';
const finite = (v) => typeof v === 'number' && Number.isFinite(v);

function svg(tag, attrs, ...children) {
  const el = document.createElementNS(SVG, tag);
  for (const [k, v] of Object.entries(attrs ?? {})) if (v !== null && v !== undefined) el.setAttribute(k, String(v));
  for (const c of children) if (c) el.appendChild(c);
  return el;
}

// Every county of the state from its shape's path, filled with its score colour.
function stateMap(geo, abbr, counties) {
  const state = geo?.states.find((s) => s.abbr === abbr);
  if (!state) return null;
  const shapes = geo.counties.filter((c) => c.state === abbr);
  if (!shapes.length) return null;
  const [x0, y0, x1, y1] = state.bbox;
  const pad = 0.04 * Math.max(x1 - x0, y1 - y0);
  const byCode = new Map(counties.map((c) => [String(c.fips), c]));
  const paths = shapes.map((shape) => {
    const county = byCode.get(shape.fips);
    const score = county?.score_overall;
    const scored = finite(score);
    const name = county?.full_name || county?.name || shape.name;
    const path = svg('path', {
      d: geo.svgPaths.get(shape.id), 'data-fips': shape.fips,
      fill: scored ? scoreColor(score) : null, class: scored ? null : 'missing',
    });
    const title = svg('title');
    title.textContent = `${name} · ${scored ? formatScore(score) : MISSING}`;
    path.appendChild(title);
    path.addEventListener('click', () => openCounty(shape.fips));
    return path;
  });
  return svg('svg', {
    class: 'state-map', width: '100%', height: '100%', role: 'img', 'aria-label': `Counties of ${abbr}`,
    viewBox: `${x0 - pad} ${y0 - pad} ${x1 - x0 + 2 * pad} ${y1 - y0 + 2 * pad}`,
  }, ...paths);
}

// A row's place among the scored rows of the current order (1 for the first).
const scoredCounts = new WeakMap();
function scoredPosition(order, i) {
  if (!scoredCounts.has(order)) {
    let n = 0;
    scoredCounts.set(order, order.map((c) => (finite(c.score_overall) ? ++n : n)));
  }
  return scoredCounts.get(order)[i];
}

export function paragraphs(text) {
  return String(text ?? '').split(/\n\s*\n/).map((p) => p.trim()).filter(Boolean);
}

function description(text) {
  const parts = paragraphs(text);
  if (!parts.length) return null;
  const box = h('div', { class: 'st-desc' });
  const show = (all) => {
    clearChildren(box);
    for (const p of all ? parts : parts.slice(0, 2)) box.append(h('p', null, p));
    if (!all && parts.length > 2) {
      box.append(h('button', { class: 'link st-more', type: 'button', onClick: () => show(true) }, 'Read more'));
    }
  };
  show(false);
  return box;
}

export async function StatePage(el, { params } = {}) {
  warmGuides();
  const abbr = String(params?.[0] ?? '');
  let alive = true;
  const page = h('div', { class: 'state-page', dataset: { state: abbr } }, loadingMark('Loading the state'));
  el.append(page);

  let detail;
  try {
    detail = await getState(abbr);
  } catch (err) {
    if (!alive) return () => {};
    clearChildren(page);
    page.append(isNoPackError(err)
      ? noPackPanel()
      : h('div', { class: 'empty-state st-missing' }, h('h2', null, 'State not found'), h('p', null, errorText(err))));
    return () => { alive = false; };
  }
  const geo = await geoReady();
  clearChildren(page);

  const counties = Array.isArray(detail?.counties) ? detail.counties : [];
  const name = detail?.name || abbr;
  const avg = mean(counties.map((c) => c.score_overall));
  const land = median(counties.map((c) => c.land_cost_per_acre));
  const population = populationSum(counties.map((c) => c.population));
  const verified = counties.filter((c) => isVerifiedStatus(c.thow_status)).length;
  const map = stateMap(geo, abbr, counties);
  // Shapes can be missing for a place (or all of them when the map data failed
  // to load): say so rather than draw empty frames.
  const hasShapes = Boolean(map);
  const anyOutline = counties.some((c) => (geo?.byFips.get(String(c.fips)) ?? []).length > 0);

  const back = h('button', {
    class: 'btn btn-quiet st-back', type: 'button',
    onClick: () => (history.length > 1 ? history.back() : navigate('/explore')),
  }, iconElement('back', 14), 'Back');

  const hero = h('section', { class: 'st-hero' },
    h('div', { class: 'st-hero-text' },
      back,
      fig(abbr, 'State profile'),
      h('div', { class: 'st-title' }, h('h2', { class: 'view-title' }, name), scoreRing(avg, 76, 'Average Ondrel Score')),
      description(detail?.description),
      h('div', { class: 'st-actions' },
        hasShapes ? h('button', {
          class: 'btn btn-primary', type: 'button',
          onClick: () => {
            mapPreset({ state: abbr });
            navigate('/map');
          },
        }, iconElement('map', 16), 'Open on Ondrel Map') : null,
        isDesktop
          ? h('button', { class: 'btn', type: 'button', onClick: () => {
            prepareGuide(`guide:state:${abbr}`);
            navigate(`/guides?sku=guide:state:${abbr}`);
          } },
            iconElement('guides', 16), 'State PDF guide')
          : null)),
    map ? h('div', { class: 'st-map' }, map)
      : h('p', { class: 'st-nomap muted' }, `Quorvel has no map shapes for ${name}, so it is not drawn here or on the Ondrel Map.`));

  const stats = h('div', { class: 'st-stats' },
    statTile('Counties', formatInt(counties.length)),
    statTile('Population', formatCompact(population)),
    statTile('Median land / acre', formatMoney(land)),
    statTile('THOW rules verified', `${formatInt(verified)} of ${formatInt(counties.length)}`));

  // Only a county with a score has a place in a ranking; with none scored they are listed by name.
  const anyScored = counties.some((c) => finite(c.score_overall));
  const table = sortableTable({
    label: 'Counties, ranked',
    columns: [
      {
        key: 'rank', label: '#', width: '40px',
        render: (c, i, order) => h('span', { class: 'num muted' }, finite(c.score_overall) ? String(scoredPosition(order, i)) : ''),
      },
      anyOutline ? { key: 'thumb', label: '', width: '34px', render: (c) => miniOutlineElement(String(c.fips), 32, { score: c.score_overall }) } : null,
      {
        key: 'name', label: 'County', width: 'minmax(160px,1fr)', sort: (c) => c.full_name || c.name, desc: false,
        render: (c) => h('b', null, c.full_name || c.name || String(c.fips)),
      },
      {
        key: 'settlement', label: 'Place', width: '112px', sort: (c) => settlementRank(c.settlement), desc: false,
        render: (c) => settlementBadgeElement(c.settlement, { size: 'sm' }),
      },
      { key: 'score', label: 'Ondrel', width: '84px', align: 'right', sort: (c) => c.score_overall, render: (c) => scoreChip(c.score_overall) },
      {
        key: 'land', label: 'Land / acre', width: '110px', align: 'right', sort: (c) => c.land_cost_per_acre, desc: false,
        render: (c) => formatMoney(c.land_cost_per_acre),
      },
      { key: 'pop', label: 'Population', width: '100px', align: 'right', sort: (c) => c.population, render: (c) => formatCompact(c.population) },
      {
        key: 'rain', label: 'Rain', width: '72px', align: 'right', sort: (c) => c.rainfall_in,
        render: (c) => (finite(c.rainfall_in) ? `${Math.round(c.rainfall_in)} in` : MISSING),
      },
      { key: 'thow', label: 'Tiny home', width: '140px', render: (c) => zoningChip(c.thow_status, 'thow') },
    ].filter(Boolean),
    rows: counties,
    sortKey: anyScored ? 'score' : 'name',
    sortDesc: anyScored,
    height: '64vh',
    onRow: (c) => openCounty(String(c.fips)),
  });

  page.append(hero, stats,
    h('div', { class: 'st-ranked-head' },
      h('h3', null, anyScored ? 'Counties, ranked' : 'Counties, listed by name'),
      h('span', { class: anyScored ? 'muted num' : 'muted' }, anyScored ? `Average score ${formatScore(avg)}`
        : `No county of ${name} has an Ondrel Score in this pack yet, so they are listed by name.`)),
    table.el);
  page.dataset.ready = 'true';
  return () => { alive = false; };
}
