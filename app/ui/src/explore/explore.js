// Explore: every county of the open pack in one sortable, filterable list, the
// states ranked, and up to four counties side by side.
import './explore.css';
import { accent, clearChildren, fig, h } from '../kit/dom.js';
import { iconElement } from '../kit/icons.js';
import { bus, debounce, navigate, openCounty } from '../kit/bus.js';
import { loadingMark, toast } from '../kit/layers.js';
import { store } from '../kit/store.js';
import { getCounty, listStates } from '../data/commands.js';
import { errorText, isNoPackError } from '../data/call.js';
import { noPackPanel } from '../search/palette.js';
import { geoReady, miniOutlineElement } from '../county/geo.js';
import { loadAllCounties } from '../county/loaders.js';
import {
  MISSING, formatCompact, formatDecimal, formatInt, formatMoney, formatPercent, formatScore,
} from '../county/format.js';
import {
  isAllowedStatus, leanBucket, normalizeSettlement, scoreChip, scoreRing, settlementBadgeElement, settlementIcon,
  SETTLEMENTS, zoningChip,
} from '../county/layers.js';
import { COMPARE_MAX, addToCompare, readCompare, removeFromCompare, writeCompare } from '../county/compare.js';
import {
  DEFAULT_FILTERS, DENSITY_STEPS, FILTER_KEY, LAND_STEPS, LEANS, activeFilters, bestIndexes, filterRows, mergeFilters,
  settlementRank, slidersWithoutData, stateSummaries, thowRank,
} from './filters.js';
import { sortableTable } from './table.js';

const TABS = [['counties', 'Counties'], ['states', 'States'], ['compare', 'Compare ']];
const APPLY_MS = 120;

const finite = (v) => typeof v === 'number' && Number.isFinite(v);
const orMissing = (v, f) => (finite(v) ? f(v) : MISSING);
const hatchedBox = (...children) => h('div', { class: 'hatched-box' }, ...children);

export function readFilters() {
  return mergeFilters(store.get(FILTER_KEY, null));
}

function nameCell(primary, secondary) {
  return h('div', { class: 'cell-name' }, h('b', null, primary), secondary ? h('small', null, secondary) : null);
}

// ---- counties tab ----

function countiesTab(host, rows, states, cleanups) {
  const stateName = new Map(states.map((s) => [s.abbr, s.name ?? s.abbr]));
  const f = readFilters();
  const thowCount = rows.filter((r) => isAllowedStatus(r.thow_status)).length;
  const compostCount = rows.filter((r) => isAllowedStatus(r.composting_status)).length;
  if (!thowCount) f.thow = false;
  if (!compostCount) f.composting = false;
  const classesPresent = new Set(rows.map((r) => normalizeSettlement(r.settlement)).filter(Boolean));
  const noData = slidersWithoutData(rows);

  const listed = () => new Set(readCompare());
  const toggleCompare = (code) => {
    const list = readCompare();
    if (list.includes(code)) removeFromCompare(code);
    else if (list.length >= COMPARE_MAX) toast(`You can compare up to ${COMPARE_MAX} counties.`, 'info');
    else addToCompare(code);
  };

  const table = sortableTable({
    label: 'Counties',
    columns: [
      {
        key: 'cmp', label: '', width: '24px',
        render: (r) => h('span', {
          class: listed().has(r.fips) ? 'cmp-check on' : 'cmp-check', title: 'Compare', role: 'checkbox',
          'aria-checked': String(listed().has(r.fips)), 'aria-label': 'Compare',
          onClick: (e) => {
            e.stopPropagation();
            toggleCompare(r.fips);
          },
        }, iconElement('check', 12)),
      },
      { key: 'thumb', label: '', width: '34px', render: (r) => miniOutlineElement(r.fips, 32, { score: r.score_overall }) },
      {
        key: 'name', label: 'County', width: 'minmax(160px,1.4fr)', sort: (r) => r.full_name, desc: false,
        render: (r) => nameCell(r.full_name ?? r.fips, stateName.get(r.state) ?? r.state),
      },
      {
        key: 'settlement', label: 'Place', width: '112px', sort: (r) => settlementRank(r.settlement), desc: false,
        render: (r) => settlementBadgeElement(r.settlement, { size: 'sm' }),
      },
      { key: 'score', label: 'Ondrel', width: '76px', align: 'right', sort: (r) => r.score_overall, render: (r) => scoreChip(r.score_overall) },
      {
        key: 'land', label: 'Land / acre', width: '96px', align: 'right', sort: (r) => r.land_cost_per_acre, desc: false,
        render: (r) => formatMoney(r.land_cost_per_acre, { compact: true }),
      },
      { key: 'rain', label: 'Rain', width: '64px', align: 'right', sort: (r) => r.rainfall_in, render: (r) => orMissing(r.rainfall_in, (v) => `${Math.round(v)} in`) },
      {
        key: 'density', label: 'Density', width: '72px', align: 'right', sort: (r) => r.pop_density, desc: false,
        render: (r) => orMissing(r.pop_density, (v) => `${formatCompact(v)}/mi²`),
      },
      { key: 'winter', label: 'Winter low', width: '74px', align: 'right', sort: (r) => r.temp_min_f, render: (r) => orMissing(r.temp_min_f, (v) => `${formatInt(v)}°F`) },
      { key: 'thow', label: 'Tiny home', width: '132px', sort: (r) => thowRank(r.thow_status), render: (r) => zoningChip(r.thow_status, 'thow') },
      {
        key: 'politics', label: 'Lean', width: '92px', sort: (r) => r.politics, desc: false,
        render: (r) => h('span', { class: 'muted' }, r.politics ?? MISSING),
      },
    ],
    sortKey: 'score',
    height: 'calc(100vh - 330px)',
    onRow: (r) => openCounty(r.fips),
    empty: 'No counties match all of these filters. Try loosening one.',
  });

  const count = h('div', { class: 'ex-count num' });
  function apply() {
    store.set(FILTER_KEY, f);
    const kept = filterRows(rows, activeFilters(f, noData));
    count.textContent = `${formatInt(kept.length)} of ${formatInt(rows.length)} counties`;
    table.setRows(kept);
  }
  const applySoon = debounce(apply, APPLY_MS);

  // Controls.
  const search = h('input', {
    class: 'ex-search', type: 'search', placeholder: 'Search counties…', value: f.q, 'aria-label': 'Search counties',
    onInput: () => { f.q = search.value; applySoon(); },
  });
  const stateSelect = h('select', {
    class: 'ex-state', 'aria-label': 'State',
    onChange: () => { f.state = stateSelect.value; apply(); },
  }, h('option', { value: '' }, 'All states'),
  [...states].sort((a, b) => String(a.name).localeCompare(String(b.name)))
    .map((s) => h('option', { value: s.abbr }, s.name ?? s.abbr)));
  stateSelect.value = f.state;

  const toggle = (key, label, note) => {
    const input = h('input', { type: 'checkbox', checked: f[key], onChange: () => { f[key] = input.checked; apply(); } });
    return h('div', { class: 'ex-toggle' },
      h('label', null, input, h('span', null, label)),
      note ? h('p', { class: 'ex-note' }, note) : null);
  };

  const slider = (key, label, attrs, show) => {
    if (noData.has(key)) {
      return h('label', { class: 'ex-slider off', dataset: { key } },
        h('span', { class: 'ex-slider-head' }, h('span', null, label), h('b', null, '—')),
        h('input', { type: 'range', ...attrs, value: String(DEFAULT_FILTERS[key]), 'aria-label': label, disabled: true }),
        h('small', { class: 'ex-nodata' }, 'No data in this pack'));
    }
    const value = h('b', { class: 'num' });
    const input = h('input', {
      type: 'range', ...attrs, value: String(f[key]), 'aria-label': label,
      onInput: () => {
        f[key] = Number(input.value);
        value.textContent = show(f[key]);
        applySoon();
      },
    });
    value.textContent = show(f[key]);
    return h('label', { class: 'ex-slider', dataset: { key } }, h('span', { class: 'ex-slider-head' }, h('span', null, label), value), input);
  };

  const chipGroup = (key, items) => h('div', { class: 'ex-chips' }, items.map((item) => {
    const btn = h('button', {
      class: `ex-chip${item.faded ? ' faded' : ''}`, type: 'button', title: item.hint ?? null,
      style: item.color ? `--st:${item.color}` : null, dataset: { value: item.value },
      'aria-pressed': String(f[key].includes(item.value)),
      onClick: () => {
        const on = f[key].includes(item.value);
        f[key] = on ? f[key].filter((v) => v !== item.value) : [...f[key], item.value];
        btn.setAttribute('aria-pressed', String(!on));
        apply();
      },
    }, item.icon ? h('span', { class: 'ex-chip-ico', html: item.icon }) : null, item.label);
    return btn;
  }));

  const landText = (i) => (i >= LAND_STEPS.length - 1 ? 'Any' : `${formatMoney(LAND_STEPS[i], { compact: true })}/ac`);
  const densityText = (i) => (i >= DENSITY_STEPS.length - 1 ? 'Any' : `${formatCompact(DENSITY_STEPS[i])}/mi²`);

  const heading = h('button', { class: 'ex-filters-head', type: 'button', onClick: () => panel.classList.toggle('m-open') },
    iconElement('filter', 16), h('span', null, 'Filters'));
  const panel = h('aside', { class: 'panel filters' },
    heading,
    h('div', { class: 'ex-filters-body' },
      search,
      stateSelect,
      thowCount ? toggle('thow', 'Tiny homes on wheels allowed',
        `${formatInt(thowCount)} counties verified so far, so this filter is strict. Unverified counties are hidden while it's on.`) : null,
      compostCount ? toggle('composting', 'Composting toilets allowed') : null,
      slider('minRain', 'Rainfall at least', { min: 0, max: 60, step: 5 }, (v) => (v > 0 ? `${v} in` : 'Any')),
      slider('maxLand', 'Land under', { min: 0, max: LAND_STEPS.length - 1, step: 1 }, landText),
      slider('maxDensity', 'Density under', { min: 0, max: DENSITY_STEPS.length - 1, step: 1 }, densityText),
      slider('minScore', 'Ondrel Score at least', { min: 0, max: 9, step: 0.5 }, (v) => (v > 0 ? formatScore(v) : 'Any')),
      h('div', { class: 'ex-group' }, h('div', { class: 'ex-group-head' }, 'Settlement type'),
        chipGroup('settlement', SETTLEMENTS.map((s) => ({
          value: s.id, label: s.label, hint: s.hint, color: s.color, icon: settlementIcon(s.id, 16), faded: !classesPresent.has(s.id),
        })))),
      h('div', { class: 'ex-group' }, h('div', { class: 'ex-group-head' }, 'Political lean'),
        chipGroup('politics', LEANS.map((l) => ({ value: l, label: l })))),
      h('button', {
        class: 'btn btn-quiet ex-reset', type: 'button',
        onClick: () => {
          store.set(FILTER_KEY, { ...DEFAULT_FILTERS });
          navigate('/explore?tab=counties');
          bus.emit('route:refresh');
        },
      }, iconElement('reset', 14), 'Reset filters')));

  // The compare tray.
  const tray = h('div', { class: 'panel-float compare-tray' });
  function drawTray() {
    const list = readCompare();
    tray.hidden = list.length === 0;
    clearChildren(tray);
    if (!list.length) return;
    const byCode = new Map(rows.map((r) => [r.fips, r]));
    tray.append(
      h('b', { class: 'tray-title' }, 'Compare'),
      h('div', { class: 'tray-chips' }, list.map((code) => h('span', { class: 'tray-chip' },
        byCode.get(code)?.full_name || code,
        h('button', { class: 'tray-x', type: 'button', 'aria-label': 'Remove', onClick: () => removeFromCompare(code) },
          iconElement('close', 12))))),
      h('button', { class: 'btn btn-quiet', type: 'button', onClick: () => writeCompare([]) }, 'Clear'),
      h('button', { class: 'btn btn-primary', type: 'button', onClick: () => navigate('/explore?tab=compare') },
        `Compare ${list.length}`));
  }
  cleanups.push(bus.on('compare', () => {
    drawTray();
    table.refresh();
  }));

  host.append(h('div', { class: 'ex-layout' },
    panel,
    h('div', { class: 'ex-main' },
      h('div', { class: 'ex-count-line' }, count, h('span', { class: 'muted' }, 'Click a row for the full profile')),
      table.el,
      tray)));
  drawTray();
  apply();
}

// ---- states tab ----

function statesTab(host, rows, states) {
  const table = sortableTable({
    label: 'States',
    columns: [
      { key: 'n', label: '#', width: '40px', render: (_, i) => h('span', { class: 'num muted' }, String(i + 1)) },
      {
        key: 'name', label: 'State', width: 'minmax(160px,1fr)', sort: (s) => s.name, desc: false,
        render: (s) => nameCell(s.name, `${formatInt(s.count)} ${s.count === 1 ? 'county' : 'counties'}`),
      },
      { key: 'avg', label: 'Avg Ondrel', width: '100px', align: 'right', sort: (s) => s.avg, render: (s) => scoreChip(s.avg) },
      { key: 'land', label: 'Median land / ac', width: '130px', align: 'right', sort: (s) => s.land, desc: false, render: (s) => formatMoney(s.land) },
      { key: 'rain', label: 'Median rain', width: '100px', align: 'right', sort: (s) => s.rain, render: (s) => orMissing(s.rain, (v) => `${formatDecimal(v)} in`) },
      { key: 'pop', label: 'Population', width: '100px', align: 'right', sort: (s) => s.population, render: (s) => formatCompact(s.population) },
      {
        key: 'thow', label: 'THOW verified', width: '110px', align: 'right', sort: (s) => s.thowVerified,
        render: (s) => (s.thowVerified ? formatInt(s.thowVerified) : 'none yet'),
      },
    ],
    rows: stateSummaries(rows, states),
    sortKey: 'avg',
    height: 'calc(100vh - 290px)',
    onRow: (s) => navigate(`/state/${s.abbr}`),
  });
  host.append(table.el);
}

// ---- compare tab ----

const COMPARE_ROWS = [
  ['Ondrel Score', 'score_overall', 'higher', formatScore],
  ['Land / acre', 'land_cost_per_acre', 'lower', (v) => formatMoney(v)],
  ['Home value', 'home_value', 'lower', (v) => formatMoney(v, { compact: true })],
  ['Median rent', 'rent_median', 'lower', (v) => formatMoney(v)],
  ['Household income', 'income_median', 'higher', (v) => formatMoney(v, { compact: true })],
  ['Rainfall', 'rainfall_in', 'higher', (v) => orMissing(v, (x) => `${formatDecimal(x)} in`)],
  ['Winter low', 'temp_min_f', 'higher', (v) => orMissing(v, (x) => `${formatInt(x)}°F`)],
  ['Summer high', 'temp_max_f', 'lower', (v) => orMissing(v, (x) => `${formatInt(x)}°F`)],
  ['Solar', 'score_solar', 'higher', formatScore],
  ['Zoning score', 'score_zoning', 'higher', formatScore],
  ['Tax score', 'score_tax', 'higher', formatScore],
  ['Clean environment', 'score_pollution', 'higher', formatScore],
  ['Population', 'population', null, (v) => formatCompact(v)],
  ['Density', 'pop_density', 'lower', (v) => orMissing(v, (x) => `${formatCompact(x)}/mi²`)],
  ['Poverty', 'poverty', 'lower', (v) => formatPercent(v)],
];

async function compareTab(host, states, alive) {
  const codes = readCompare();
  if (!codes.length) {
    host.append(hatchedBox('Tick up to four counties in the Counties tab (or use the compare button on a profile) to see them side by side.'));
    return;
  }
  host.append(loadingMark('Loading counties'));
  const answers = await Promise.all(codes.map((c) => getCounty(c).catch(() => null)));
  if (!alive()) return;
  clearChildren(host);
  const counties = answers.filter((a) => a && typeof a === 'object');
  if (!counties.length) {
    host.append(hatchedBox('Tick up to four counties in the Counties tab (or use the compare button on a profile) to see them side by side.'));
    return;
  }
  const stateName = new Map(states.map((s) => [s.abbr, s.name ?? s.abbr]));
  const cols = counties.length;
  const grid = h('div', { class: 'cmp-grid', style: `grid-template-columns:170px repeat(${cols}, minmax(0, 1fr))` });
  grid.append(h('div', { class: 'cmp-corner' }));
  for (const c of counties) {
    const code = String(c.fips);
    grid.append(h('div', { class: 'cmp-head', dataset: { fips: code } },
      miniOutlineElement(code, 44, { score: c.score_overall }),
      h('button', { class: 'link cmp-name', type: 'button', onClick: () => openCounty(code) }, c.full_name || c.name || code),
      h('span', { class: 'muted' }, stateName.get(c.state) ?? c.state ?? ''),
      scoreRing(c.score_overall, 52),
      h('button', {
        class: 'btn btn-quiet cmp-remove', type: 'button',
        onClick: () => {
          removeFromCompare(code);
          bus.emit('route:refresh');
        },
      }, 'Remove')));
  }
  const row = (label, cells) => {
    grid.append(h('div', { class: 'cmp-label' }, label));
    cells.forEach((cell) => grid.append(cell));
  };
  row('Settlement type', counties.map((c) => h('div', { class: 'cmp-cell' }, settlementBadgeElement(c.settlement, { size: 'sm' }))));
  for (const [label, key, better, fmt] of COMPARE_ROWS) {
    const values = counties.map((c) => c[key]);
    const best = new Set(bestIndexes(values, better));
    row(label, values.map((v, i) => h('div', { class: best.has(i) ? 'cmp-cell num best' : 'cmp-cell num', dataset: { key } }, fmt(v))));
  }
  row('Tiny home on wheels', counties.map((c) => h('div', { class: 'cmp-cell' }, zoningChip(c.thow_status, 'thow'))));
  row('Composting toilet', counties.map((c) => h('div', { class: 'cmp-cell' }, zoningChip(c.composting_status, 'composting_toilet'))));
  row('Hazards', counties.map((c) => h('div', { class: 'cmp-cell' }, c.hazards ? String(c.hazards) : MISSING)));
  row('Political lean', counties.map((c) => h('div', { class: 'cmp-cell' }, leanBucket(c.lean) ?? MISSING)));
  host.append(
    h('div', { class: 'cmp-scroll' }, grid),
    h('p', { class: 'cp-small' }, 'Best value in each row is highlighted. Zoning rows marked “Not yet verified” haven\'t been researched yet.'));
}

// ---- page ----

export function Explore(el, { query } = {}) {
  const wanted = query?.get?.('tab');
  const tab = TABS.some(([id]) => id === wanted) ? wanted : 'counties';
  const cleanups = [];
  let alive = true;

  const compareCount = h('span', { class: 'num' });
  const drawCount = () => {
    const n = readCompare().length;
    compareCount.textContent = n ? String(n) : '';
  };
  drawCount();
  cleanups.push(bus.on('compare', drawCount));

  const tabs = h('nav', { class: 'ex-tabs', role: 'tablist' }, TABS.map(([id, label]) => h('button', {
    class: id === tab ? 'ex-tab on' : 'ex-tab', type: 'button', role: 'tab', 'aria-selected': String(id === tab),
    dataset: { tab: id }, onClick: () => navigate(`/explore?tab=${id}`),
  }, label, id === 'compare' ? compareCount : null)));

  const content = h('div', { class: 'ex-content' }, loadingMark('Loading counties'));
  el.append(h('div', { class: 'explore', dataset: { tab } },
    tabs,
    h('header', { class: 'view-head' },
      fig(4, 'Explore'),
      h('h2', { class: 'view-title' }, accent('Find counties that *fit you.*')),
      h('p', { class: 'lede' }, 'Every county in one list you can sort and filter. Tick what matters to you, like tiny homes allowed, mild winters or cheap land, and the counties that fit rise to the top. Add up to four to Compare to see them side by side, then put your favourite in your Plan.')),
    content));

  (async () => {
    let rows;
    try {
      rows = await loadAllCounties();
    } catch (err) {
      if (!alive) return;
      clearChildren(content);
      content.append(isNoPackError(err) ? noPackPanel() : hatchedBox(`Couldn't load counties: ${errorText(err)}`));
      return;
    }
    const states = await listStates().catch(() => []);
    await geoReady();
    if (!alive) return;
    clearChildren(content);
    const list = Array.isArray(states) ? states : [];
    if (tab === 'states') statesTab(content, rows, list);
    else if (tab === 'compare') await compareTab(content, list, () => alive);
    else countiesTab(content, rows, list, cleanups);
    content.dataset.ready = 'true';
  })().catch((err) => {
    if (!alive) return;
    clearChildren(content);
    content.append(hatchedBox(errorText(err)));
  });

  return () => {
    alive = false;
    for (const off of cleanups) off();
  };
}
