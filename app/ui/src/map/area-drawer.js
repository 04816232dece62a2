// The profile of one local area of a further country, in a drawer beside the map.
import { clearChildren, fig, h } from '../kit/dom.js';
import { iconElement } from '../kit/icons.js';
import { formatCompact, formatDecimal, formatInt, formatScore, MISSING } from '../county/format.js';
import { scoreBar, scoreRing } from '../county/layers.js';
import { statTile, temperatureBar, zoningRuleRow } from '../county/profile.js';
import { formatCountryMoney } from './countries.js';

let drawer = null;
let body = null;
let onClose = null;

const ok = (v) => typeof v === 'number' && Number.isFinite(v);

function section(title, extra, ...children) {
  return h('section', { class: 'cp-section' },
    h('div', { class: 'cp-section-head' }, h('h3', null, title), extra ? h('span', null, extra) : null),
    ...children);
}

function ensureDrawer() {
  if (drawer) return;
  body = h('div', { class: 'county-profile intl-profile' });
  drawer = h('aside', { class: 'drawer intl-drawer', 'aria-label': 'Area profile' },
    h('button', { class: 'drawer-close', type: 'button', 'aria-label': 'Close profile', title: 'Close profile', onClick: closeAreaDrawer },
      iconElement('close', 16)),
    body);
  (document.querySelector('.main') || document.body).appendChild(drawer);
  document.addEventListener('keydown', (e) => {
    if (e.key === 'Escape' && drawer.classList.contains('open')) closeAreaDrawer();
  });
}

export function closeAreaDrawer() {
  if (!drawer || !drawer.classList.contains('open')) return;
  drawer.classList.remove('open');
  const fn = onClose;
  onClose = null;
  fn?.();
}

export function areaProfile(country, area) {
  const region = country.regionByAbbr.get(String(area.state)) || null;
  const regionName = region?.name || area.state || '';
  const has = (field) => country.cols.has(field);
  const money = (v, compact) => formatCountryMoney(country, v, compact);
  const parts = [];

  const chips = [];
  if (area.settlement) chips.push(h('span', { class: 'chip' }, String(area.settlement).replace(/_/g, ' ')));
  chips.push(h('span', { class: 'chip num' },
    `${formatCompact(area.population)} people${country.pop_year ? ` (${country.pop_year})` : ''}`));
  chips.push(h('span', { class: 'chip num' }, `${ok(area.area_sq_mi) ? formatInt(Math.round(area.area_sq_mi)) : MISSING} sq mi`));
  parts.push(h('header', { class: 'cp-hero' },
    h('div', { class: 'cp-hero-text' },
      fig(area.fips, `${country.local.one} profile`),
      h('h2', null, area.full_name || area.name || area.fips),
      h('div', { class: 'cp-where' }, `${regionName}, ${country.name}`),
      h('div', { class: 'cp-chips' }, chips)),
    scoreRing(area.score_overall ?? null)));

  const tiles = [];
  if (has('land_cost_per_acre')) tiles.push(statTile('Land / acre', money(area.land_cost_per_acre)));
  if (has('home_value')) tiles.push(statTile('Home value', money(area.home_value, true)));
  if (has('rent_median')) tiles.push(statTile('Median rent', ok(area.rent_median) ? `${money(area.rent_median)}/mo` : MISSING));
  if (has('income_median')) tiles.push(statTile('Household income', money(area.income_median, true)));
  tiles.push(statTile('Density', ok(area.pop_density) ? `${formatCompact(area.pop_density)}/mi²` : MISSING));
  if (has('age_median')) tiles.push(statTile('Median age', formatDecimal(area.age_median)));
  tiles.push(statTile('Rainfall', ok(area.rainfall_in) ? `${formatDecimal(area.rainfall_in)} in` : MISSING));
  tiles.push(statTile('Sun', ok(area.solar_kwh_m2_day) ? `${formatDecimal(area.solar_kwh_m2_day)} kWh/m²/day` : MISSING));
  parts.push(h('div', { class: 'stat-grid' }, tiles));

  parts.push(section('Score breakdown', `${regionName} average`,
    scoreBar('Rules', area.score_zoning ?? null), scoreBar('Water', area.score_water ?? null),
    scoreBar('Solar', area.score_solar ?? null), scoreBar('Community', area.score_community ?? null)));

  const rules = Array.isArray(country.zoning[area.state]) ? country.zoning[area.state] : [];
  parts.push(section('Can I live here?', `Rules across ${regionName}`,
    region?.summary ? h('p', null, region.summary) : null,
    rules.length ? h('div', { class: 'zr-list' }, rules.map(zoningRuleRow))
      : h('p', { class: 'muted' }, `No ${country.region.one.toLowerCase()}-wide rules in the guide data.`),
    region?.local_note ? h('p', { class: 'muted' }, region.local_note) : null));

  parts.push(section('Climate', null,
    temperatureBar(area.temp_min_f, area.temp_max_f),
    h('div', { class: 'cp-line' }, h('span', null, 'Months below freezing'), h('b', { class: 'num' }, formatDecimal(area.freeze_months)))));

  const towns = (Array.isArray(country.towns[area.state]) ? country.towns[area.state] : [])
    .filter((t) => Array.isArray(t) && String(t[1]) === area.fips);
  if (towns.length) {
    parts.push(section('Towns', null, h('ul', { class: 'cp-towns' },
      towns.map(([name, , population]) => h('li', null, h('span', null, name), h('span', { class: 'num' }, formatCompact(population)))))));
  }

  if (region) {
    parts.push(section(region.name || regionName, `Ondrel Score ${formatScore(region.ondrel_score ?? null)}`,
      h('div', { class: 'cp-line' }, h('span', null, 'People'), h('b', { class: 'num' }, formatCompact(region.population ?? null))),
      region.capital ? h('div', { class: 'cp-line' }, h('span', null, 'Main town'), h('b', null, region.capital)) : null,
      region.rules_checked_at ? h('p', { class: 'muted' }, `Rules checked ${region.rules_checked_at}.`) : null));
  }
  return parts;
}

export function openAreaDrawer(country, code, close) {
  ensureDrawer();
  const previous = onClose;
  onClose = null;
  previous?.();
  const area = country.byFips.get(String(code));
  if (!area) return;
  onClose = close || null;
  clearChildren(body).append(...areaProfile(country, area));
  drawer.dataset.area = area.fips;
  body.scrollTop = 0;
  drawer.classList.add('open');
}
