// The county profile and its building blocks (zoning rule rows, temperature
// bar, stat tiles, text chips, outside links), drawn from a get_county answer.
// Pack text is only ever placed as text; addresses from the pack open through
// the opener only when they are plain http or https addresses.
import './profile.css';
import { fig, h } from '../kit/dom.js';
import { iconElement } from '../kit/icons.js';
import { navigate } from '../kit/bus.js';
import { toast } from '../kit/layers.js';
import { isDesktop } from '../data/mode.js';
import { listSources, prepareGuide, warmGuides } from '../data/commands.js';
import { httpAddress, openExternal } from '../data/shell.js';
import { SITES } from '../data/settings.js';
import { figure } from '../art/figures.js';
import { slot } from '../app/slots.js';
import { locatorButton, showOnMap } from './geo.js';
import { addToCompare } from './compare.js';
import { countyLinks } from './links.js';
import {
  MISSING, formatCompact, formatDecimal, formatInt, formatMoney, formatPercent,
} from './format.js';
import {
  isVerifiedStatus, leanBucket, RUCC_LABELS, scoreBar, scoreRing, settlementBadgeElement, settlementOf,
  statusClass, ZONING_TOPICS, zoningChip,
} from './layers.js';
import {
  climateSourceLine, disasterSummary, finite, isStateRule, leanPosition, mergeZoning, partyShares, present, shareText,
  temperatureSpan, topCities,
} from './profile-data.js';

const TOPICS = new Map(ZONING_TOPICS.map((t) => [t.topic, t]));
const NOT_IN_PACK = 'Not in this pack yet';

// ---- building blocks ----

export function statTile(label, value) {
  return h('div', { class: 'stat' },
    h('div', { class: 'stat-label' }, label),
    h('div', { class: 'stat-value num' }, value));
}

export function textChips(text) {
  const items = present(text) ? String(text).split(',').map((s) => s.trim()).filter(Boolean) : [];
  if (!items.length) return h('div', { class: 'chips' }, h('span', { class: 'muted' }, MISSING));
  return h('div', { class: 'chips' }, items.map((item) => h('span', { class: 'chip chip-soft' }, item)));
}

export function temperatureBar(low, high) {
  const span = temperatureSpan(low, high);
  if (!span) return null;
  return h('div', { class: 'tbar', role: 'img', 'aria-label': `${Math.round(low)}° to ${Math.round(high)}°` },
    h('div', { class: 'tbar-track' },
      h('span', { class: 'tbar-fill', style: `left:${span.left}%;width:${span.width}%` })),
    h('span', { class: 'tbar-val', style: `left:${span.lowAt}%` }, `${Math.round(low)}°`),
    h('span', { class: 'tbar-val', style: `left:${span.highAt}%` }, `${Math.round(high)}°`));
}

// A link that opens an outside address through the opener; a text that is no
// plain http(s) address stays text.
export function outsideLink(address, children, attrs = {}) {
  const url = httpAddress(address);
  if (!url) return h('span', { class: `${attrs.class ?? ''} ext-text`.trim() }, children);
  return h('a', {
    ...attrs,
    href: url,
    rel: 'noopener noreferrer',
    onClick: (e) => {
      e.preventDefault();
      e.stopPropagation();
      openExternal(url).catch((err) => toast(err?.message ?? String(err), 'error', 5000));
    },
  }, children);
}

function verifiedDate(text) {
  const d = new Date(String(text));
  if (Number.isNaN(d.getTime())) return null;
  return d.toLocaleDateString('en-US', { month: 'short', year: 'numeric', timeZone: 'UTC' });
}

const VERIFIERS = { human: 'Checked by a person', phone: 'Confirmed by phone' };

export function zoningRuleRow(rule) {
  const status = rule?.status ?? null;
  const cls = statusClass(status ?? 'unknown');
  const verified = isVerifiedStatus(status);
  const topic = String(rule?.topic ?? '');
  const known = TOPICS.get(topic);
  let mark;
  if (status === 'prohibited') mark = iconElement('close', 14);
  else if (verified) mark = iconElement('check', 14);
  else mark = '?';

  let size = null;
  if (topic === 'min_sq_ft' && finite(rule.value_num)) {
    size = verified
      ? `${formatInt(rule.value_num)} sq ft minimum`
      : `Legacy default ${formatInt(rule.value_num)} sq ft — unconfirmed`;
  }

  const foot = [];
  const address = present(rule?.source_url) ? String(rule.source_url) : null;
  if (present(rule?.citation) || address) {
    const label = present(rule?.citation) ? String(rule.citation) : 'Source';
    if (httpAddress(address)) {
      foot.push(outsideLink(address, label, { class: 'zr-src', title: httpAddress(address) }));
    } else {
      // No address we may open: the citation, else the address itself, as text.
      foot.push(h('span', { class: 'zr-src ext-text', title: address ?? null },
        present(rule?.citation) ? label : address));
    }
  }
  if (finite(rule?.confidence)) {
    const pct = Math.round(100 * rule.confidence);
    foot.push(h('span', { class: 'zr-conf', title: `Extraction confidence ${pct}%` },
      h('span', { class: 'zr-conf-bar' }, h('span', { style: `width:${Math.min(100, Math.max(0, pct))}%` })),
      `${pct}% confidence`));
  }
  if (isStateRule(rule)) {
    foot.push(h('span', { class: 'zr-tag', title: 'No county rule found; this is the state-wide rule.' },
      `State law · ${String(rule.jurisdiction).slice('state:'.length)}`));
  }
  if (present(rule?.verified_by)) {
    foot.push(h('span', { class: 'zr-by' }, VERIFIERS[rule.verified_by] ?? 'Extracted by AI'));
  }
  const when = present(rule?.verified_at) ? verifiedDate(rule.verified_at) : null;
  if (when) foot.push(h('span', { class: 'zr-when' }, `Verified ${when}`));

  return h('div', { class: 'zr', dataset: { topic } },
    h('span', { class: `zr-mark zr-${cls}`, 'aria-hidden': 'true' }, mark),
    h('div', { class: 'zr-body' },
      h('div', { class: 'zr-head' },
        h('div', { class: 'zr-topic' },
          h('b', null, known ? known.label : topic.replace(/_/g, ' ')),
          known ? h('small', null, known.hint) : null),
        zoningChip(status, topic)),
      size ? h('div', { class: 'zr-size num' }, size) : null,
      present(rule?.summary) ? h('p', { class: 'zr-summary' }, String(rule.summary)) : null,
      present(rule?.quote) ? h('blockquote', { class: 'zr-quote' }, `“${rule.quote}”`) : null,
      foot.length ? h('div', { class: 'zr-foot' }, foot) : null));
}

export function countyLinksSection(county, stateName) {
  const links = countyLinks(county, stateName).filter((l) => httpAddress(l.url));
  if (!links.length) return null;
  return h('section', { class: 'cp-sec cp-links', 'aria-label': 'Explore this county online' },
    h('h3', null, 'Explore this county'),
    h('div', { class: 'cp-link-list' }, links.map((l) =>
      outsideLink(l.url, [iconElement(l.id, 16), h('span', null, l.label)],
        { class: 'cp-link', title: `${l.label}: ${l.url}`, dataset: { link: l.id } }))));
}

// ---- profile ----

const section = (cls, title, aside, ...children) => h('section', { class: `cp-sec ${cls}` },
  h('div', { class: 'cp-sec-head' }, h('h3', null, title), aside ? h('span', { class: 'cp-sec-aside' }, aside) : null),
  ...children);
const small = (...children) => h('p', { class: 'cp-small' }, ...children);
const emptyLine = (text) => h('p', { class: 'cp-empty' }, text);
const unit = (f, suffix) => (v) => (finite(v) ? f(v) + suffix : MISSING);

function hero(d, stateName) {
  const code = String(d.fips ?? '');
  const full = d.full_name || d.name || code;
  const chips = [settlementBadgeElement(d.settlement)];
  if (finite(d.population)) chips.push(h('span', { class: 'chip chip-soft num' }, `${formatCompact(d.population)} people`));
  if (finite(d.area_sq_mi)) chips.push(h('span', { class: 'chip chip-soft num' }, `${formatInt(d.area_sq_mi)} sq mi`));
  if (present(d.terrain)) chips.push(h('span', { class: 'chip chip-soft' }, String(d.terrain)));
  if (finite(d.rank)) chips.push(h('span', { class: 'chip chip-allowed num' }, `#${d.rank} in ${d.state ?? ''}`));
  return h('header', { class: 'cp-hero' },
    h('div', { class: 'cp-hero-text' },
      fig(code, 'County profile'),
      h('h2', { class: 'cp-name' }, full),
      present(d.state)
        ? h('a', { class: 'cp-state', href: `#/state/${encodeURIComponent(String(d.state))}` }, stateName, iconElement('chevron', 14))
        : null,
      h('div', { class: 'chips' }, chips)),
    scoreRing(d.score_overall));
}

function place(d, stateName) {
  const code = String(d.fips ?? '');
  const full = d.full_name || d.name || code;
  const st = settlementOf(d.settlement);
  const rucc = finite(d.rucc) ? d.rucc : null;
  const ruccLabel = rucc !== null && Object.hasOwn(RUCC_LABELS, rucc) ? RUCC_LABELS[rucc] : null;
  return h('section', { class: 'cp-sec cp-place' },
    locatorButton(d.state, code, { width: 160, label: `Show ${full} on the Ondrel Map` }),
    h('div', { class: 'cp-place-text' },
      h('div', { class: 'cp-kicker' }, `Locator · ${stateName}`),
      h('p', null, st ? st.hint : 'Settlement type comes with the full United States data pack.'),
      rucc !== null
        ? h('p', { class: 'cp-rucc', title: 'USDA Rural-Urban Continuum Code (1 = big metro, 9 = remote rural)' },
          `RUCC ${rucc}${ruccLabel ? ` · ${ruccLabel}` : ''}`)
        : null,
      h('button', { class: 'btn btn-quiet cp-show', type: 'button', onClick: () => showOnMap(code) },
        'Show on Ondrel Map', iconElement('chevron', 14))));
}

function actions(d) {
  warmGuides();
  const code = String(d.fips ?? '');
  const full = d.full_name || d.name || code;
  return h('div', { class: 'cp-actions' },
    h('button', { class: 'btn btn-primary', type: 'button', onClick: () => navigate(`/sim?county=${encodeURIComponent(code)}`) },
      iconElement('sim', 16), 'Open in Simulator'),
    isDesktop
      ? h('button', { class: 'btn', type: 'button', onClick: () => {
          prepareGuide(`guide:county:${code}`);
          navigate(`/guides?sku=guide:county:${encodeURIComponent(code)}`);
        } },
        iconElement('download', 16), 'Export PDF')
      : null,
    h('button', { class: 'btn icon-btn', type: 'button', title: 'Show on map', 'aria-label': 'Show on map', onClick: () => showOnMap(code) },
      iconElement('map', 16)),
    h('button', {
      class: 'btn icon-btn', type: 'button', title: 'Add to compare', 'aria-label': 'Add to compare',
      onClick: () => {
        addToCompare(code);
        toast(`${full} added to Compare`, 'ok');
      },
    }, iconElement('compare', 16)));
}

function figures(d) {
  return h('div', { class: 'cp-stats' },
    statTile('Land / acre', formatMoney(d.land_cost_per_acre)),
    statTile('Home value', formatMoney(d.home_value, { compact: true })),
    statTile('Median rent', unit(formatMoney, '/mo')(d.rent_median)),
    statTile('Household income', formatMoney(d.income_median, { compact: true })),
    statTile('Density', unit(formatCompact, '/mi²')(d.pop_density)),
    statTile('Median age', formatDecimal(d.age_median)),
    statTile('Poverty', formatPercent(d.poverty)),
    statTile('Unemployment', formatPercent(d.unemployment)));
}

function zoning(d) {
  const full = d.full_name || d.name || String(d.fips ?? '');
  const rules = mergeZoning(d.zoning);
  const verified = rules.filter((r) => isVerifiedStatus(r.status)).length;
  const unverified = rules.length - verified;
  return section('cp-zoning', 'Can I live here?', `${verified} of ${rules.length} verified`,
    unverified > 0
      ? h('p', { class: 'cp-note hatched' },
        `${unverified} of these rules haven't been verified for ${full} yet. We're researching the county code; until then, check with the planning office.`)
      : null,
    rules.length ? h('div', { class: 'zr-list' }, rules.map(zoningRuleRow)) : emptyLine("Zoning research for this county hasn't started yet."),
    small('Rules are extracted from county codes with a quoted source. Always confirm with the planning office before you buy.'));
}

const FIT_GROUPS = [
  ['Works well here', ['great', 'good']],
  ['Possible with care', ['possible']],
  ["Won't work well", ['poor']],
];

function fitTile(result) {
  const rule = result.system;
  return h('div', { class: `sf-tile sf-${result.level}`, title: rule.what },
    h('span', { class: 'sf-pic', dataset: { model: rule.model ?? '' }, html: figure(rule.id) }),
    h('b', { class: 'sf-label' }, rule.label),
    h('span', { class: 'sf-level' }, result.levelLabel),
    result.reasons.length ? h('span', { class: 'sf-why' }, result.reasons.join(' · ')) : null);
}

function fitPanel(title, sub, results) {
  const groups = FIT_GROUPS.map(([label, levels]) => [label, results.filter((r) => levels.includes(r.level))])
    .filter(([, list]) => list.length);
  return h('div', { class: 'sf-panel' },
    h('div', { class: 'sf-head' }, h('h4', null, title), h('span', null, sub)),
    groups.length
      ? groups.map(([label, list]) => h('div', { class: 'sf-group' },
        h('div', { class: 'sf-group-head' }, label, h('span', { class: 'num' }, String(list.length))),
        h('div', { class: 'sf-grid' }, list.map(fitTile))))
      : emptyLine(NOT_IN_PACK));
}

// The fit rules load on first use.
let fitModule = null;
export function loadFit() {
  if (!fitModule) {
    fitModule = import('../fit/fit.js');
    fitModule.catch(() => { fitModule = null; });
  }
  return fitModule;
}

function fit(d) {
  const box = h('section', { class: 'cp-sec cp-fit' });
  loadFit().then(({ evaluate, SYSTEMS, CROPS, LIVESTOCK }) => {
    box.append(
      fitPanel('Off-grid systems', 'From climate, soil and terrain', evaluate(d, SYSTEMS)),
      fitPanel('What grows here', 'Crops and fruit for this climate', evaluate(d, CROPS)),
      fitPanel('Livestock', 'Animals that suit this county', evaluate(d, LIVESTOCK)),
      small("Sun is estimated from latitude and rainfall, and wind from terrain, until measured data is in the pack. A ram pump also needs a year-round creek with a few feet of fall. Crop fits use frost months and summer heat; microclimates, irrigation and season-extenders change what's possible."));
  }, (err) => box.append(emptyLine(`Couldn't load the fit rules: ${err?.message ?? err}`)));
  return box;
}

function scores(d) {
  return section('cp-scores', 'Score breakdown', null,
    scoreBar('Zoning', d.score_zoning), scoreBar('Land', d.score_land), scoreBar('Tax', d.score_tax),
    scoreBar('Water', d.score_water), scoreBar('Solar', d.score_solar), scoreBar('Clean air & water', d.score_pollution));
}

function weatherTile(iconName, label, value, hint) {
  return h('div', { class: 'wx' }, iconElement(iconName, 18),
    h('div', { class: 'wx-text' },
      h('span', { class: 'wx-label' }, label),
      h('b', { class: 'wx-value num' }, value),
      h('small', null, hint)));
}

// Who publishes the climate figures and which years they average, as the
// open pack's sources say; filled in when the sources arrive.
function climateSource(d, stateName) {
  const el = h('span', { class: 'cp-climate-source' });
  listSources().then((rows) => { el.textContent = climateSourceLine(rows, d, stateName) ?? ''; }, () => {});
  return el;
}

function climate(d, stateName) {
  const deg = unit((v) => formatInt(Math.round(v)), '°F');
  return section('cp-climate', 'Climate & weather', climateSource(d, stateName),
    h('div', { class: 'wx-grid' },
      weatherTile('thermo', 'Summer high', deg(d.temp_max_f), 'warmest month, avg'),
      weatherTile('thermoLow', 'Winter low', deg(d.temp_min_f), 'coldest month, avg'),
      weatherTile('thermo', 'Year mean', deg(d.temp_mean_f), 'annual average'),
      weatherTile('drop', 'Precipitation', unit(formatDecimal, ' in')(d.rainfall_in), 'rain + snowmelt / yr'),
      finite(d.snowfall_in) ? weatherTile('cloudSnow', 'Snowfall', `${formatDecimal(d.snowfall_in)} in`, 'per year') : null,
      weatherTile('snow', 'Freezing months', formatDecimal(d.freeze_months), 'avg low below 32°F'),
      weatherTile('alert', 'Disasters', formatInt(d.disasters_10y), 'FEMA declarations, 10 yrs')),
    temperatureBar(d.temp_min_f, d.temp_max_f),
    h('div', { class: 'cp-row' }, h('span', { class: 'cp-row-label' }, 'Soil'), textChips(d.soil_type)));
}

function risk(d) {
  const pfas = Array.isArray(d.pfas) ? d.pfas.filter(Boolean) : [];
  let pfasText;
  if (pfas.length) {
    const max = pfas[0].max_ppt;
    pfasText = `${formatInt(pfas.length)}${finite(max) ? ` · max ${formatDecimal(max)} ppt` : ''}`;
  } else {
    pfasText = finite(d.pfas_sites) ? formatInt(d.pfas_sites) : NOT_IN_PACK;
  }
  const disasters = disasterSummary(d);
  const disasterView = disasters
    ? h('div', null,
      h('b', { class: 'num' }, formatInt(disasters.total)),
      h('ul', { class: 'cp-disasters' }, disasters.entries.map((e) =>
        h('li', null, h('span', null, e.kind), h('span', { class: 'num muted' }, e.when)))))
    : h('b', { class: 'num' }, finite(d.disasters_10y) ? formatInt(d.disasters_10y) : NOT_IN_PACK);
  return section('cp-risk', 'Risk', null,
    h('div', { class: 'cp-row' }, h('span', { class: 'cp-row-label' }, 'Natural hazards'), textChips(d.hazards)),
    h('div', { class: 'cp-row' }, h('span', { class: 'cp-row-label' }, 'PFAS sites'), h('b', { class: 'num' }, pfasText)),
    h('div', { class: 'cp-row' }, h('span', { class: 'cp-row-label' }, 'Disasters, last 10 yrs'), disasterView));
}

function shareBar(title, parts) {
  const shown = parts.filter(([, v]) => finite(v) && v > 0);
  const presentText = parts.filter(([, v]) => finite(v)).map(([label, v]) => `${label} ${shareText(v)}`).join(', ');
  return h('div', { class: 'dbar-wrap' },
    h('div', { class: 'cp-row-label' }, title),
    h('div', { class: 'dbar', role: 'img', 'aria-label': `${title}: ${presentText}` },
      shown.map(([label, v, cls]) => h('span', { class: `dseg ${cls}`, style: `width:${Math.min(100, v)}%`, title: `${label} ${shareText(v)}` }))),
    h('div', { class: 'dlegend' },
      parts.filter(([, v]) => finite(v) && v >= 0.5).map(([label, v, cls]) =>
        h('span', null, h('i', { class: `dsw ${cls}` }), `${label} ${shareText(v)}`))));
}

function people(d) {
  const hasRace = finite(d.race_white) || finite(d.race_hispanic);
  const body = hasRace
    ? [
      shareBar('Race & ethnicity', [
        ['Hispanic/Latino', d.race_hispanic, 'd-hisp'], ['White', d.race_white, 'd-white'], ['Black', d.race_black, 'd-black'],
        ['Asian', d.race_asian, 'd-asian'], ['Native American', d.race_native, 'd-native'],
        ['Pacific Islander', d.race_pacific, 'd-pac'], ['Two+ / other', d.race_other, 'd-other'],
      ]),
      shareBar('Age', [['Under 18', d.age_under18, 'd-young'], ['18–64', d.age_18_64, 'd-adult'], ['65+', d.age_65plus, 'd-old']]),
      small(`Census ACS 5-year estimates${finite(d.demo_year) ? ` ${d.demo_year - 4}–${d.demo_year}` : ''}. Race groups are non-Hispanic; Hispanic/Latino people can be of any race.`),
    ]
    : [emptyLine('No ACS breakdown in this data pack.')];
  return section('cp-people', 'Who lives here', finite(d.age_median) ? `Median age ${formatDecimal(d.age_median)}` : null, ...body);
}

function safety(d) {
  const parts = [];
  if (finite(d.crime_violent)) {
    parts.push(h('p', { class: 'cp-big' }, h('b', { class: 'num' }, formatInt(d.crime_violent)), ' violent crimes per 100,000 people a year'));
    if (finite(d.crime_violent_pctile)) {
      const p = d.crime_violent_pctile;
      parts.push(h('p', null, p < 50 ? `Lower than ${Math.round(100 - p)}% of US counties` : `Higher than ${Math.round(p)}% of US counties`));
      parts.push(h('div', { class: 'gauge', title: `${Math.round(p)}% of US counties have a lower rate` },
        h('span', { class: 'gauge-mark', style: `left:${Math.min(99, Math.max(1, p))}%` })));
    }
    parts.push(h('p', { class: 'cp-compare num' },
      h('span', null, `State ${formatInt(d.crime_violent_state)}`), h('span', null, `US ${formatInt(d.crime_violent_us)}`)));
  } else {
    parts.push(emptyLine('No violent crime figure for this county in the source data (too few agencies reported to the FBI, or the county is newer than the data).'));
  }
  parts.push(h('div', { class: 'cp-row' }, h('span', { class: 'cp-row-label' }, 'Homicides per 100,000'),
    h('b', { class: 'num' }, finite(d.crime_homicide)
      ? `${formatDecimal(d.crime_homicide)} · state ${formatDecimal(d.crime_homicide_state)} · US ${formatDecimal(d.crime_homicide_us)}`
      : 'Too few to report')));
  parts.push(small('Source: ',
    outsideLink(SITES.countyHealthRankings, 'County Health Rankings & Roadmaps', { class: 'cp-src' }),
    ` (FBI Uniform Crime Reporting violent crime${present(d.crime_violent_years) ? `, ${d.crime_violent_years}` : ''}; CDC NCHS homicides${present(d.crime_homicide_years) ? `, ${d.crime_homicide_years}` : ''}). No county-level property crime series is available.`));
  return section('cp-safety', 'Safety', present(d.crime_violent_years) ? String(d.crime_violent_years) : null, ...parts);
}

function politics(d) {
  const shares = partyShares(d);
  let view;
  if (shares) {
    const { r, d: dem, year } = shares;
    view = [
      h('div', { class: 'pbar' },
        h('span', { class: 'pseg p-d', style: `width:${Math.max(0, Math.min(100, dem))}%` }),
        h('span', { class: 'pseg p-r', style: `width:${Math.max(0, Math.min(100, r))}%` })),
      h('div', { class: 'plegend num' },
        h('span', null, `D ${Math.round(dem)}%`),
        h('span', { class: 'muted' }, `${year ?? ''} presidential${present(d.lean) ? ` · ${d.lean}` : ''}`.trim()),
        h('span', null, `R ${Math.round(r)}%`)),
    ];
  } else {
    const at = leanPosition(d.lean, d.politics);
    const bucket = leanBucket(d.lean) ?? leanBucket(d.politics);
    const middle = present(d.lean) ? String(d.lean) : bucket ? `Leans ${bucket.toLowerCase()}` : 'Unknown';
    view = [
      h('div', { class: 'spectrum' }, at !== null ? h('span', { class: 'spectrum-dot', style: `left:${at}%` }) : null),
      h('div', { class: 'plegend' }, h('span', null, 'Liberal'), h('span', { class: 'muted' }, middle), h('span', null, 'Conservative')),
    ];
  }
  return section('cp-politics', 'Politics', null, ...view);
}

function cities(d) {
  const list = topCities(d.cities);
  return section('cp-cities', 'Cities & towns', null,
    list.length
      ? h('ul', { class: 'cp-cities-list' }, list.map((c) =>
        h('li', null, h('span', null, String(c.name)), h('span', { class: 'num muted' }, formatCompact(c.population)))))
      : emptyLine('City profiles arrive with the 2026 data pack.'));
}

export function countyProfile(detail, stateName) {
  const d = detail ?? {};
  const name = present(stateName) ? String(stateName) : String(d.state ?? '');
  return h('article', { class: 'cp', dataset: { fips: String(d.fips ?? '') } },
    hero(d, name),
    place(d, name),
    actions(d),
    countyLinksSection(d, name),
    figures(d),
    zoning(d),
    fit(d),
    scores(d),
    climate(d, name),
    risk(d),
    people(d),
    safety(d),
    politics(d),
    cities(d));
}

// Swaps the pictures matching selector (each naming its model in data-model)
// for 3D thumbnails of size pixels once a thumbnail renderer is registered
// (the simulator's model library); answers a cancel function.
export function loadModelThumbnails(root, selector, size) {
  const render = slot('renderThumbnails');
  const pics = [...root.querySelectorAll(selector)].filter((p) => p.dataset.model);
  if (!render || !pics.length) return () => {};
  let cancelled = false;
  let cancel = null;
  const models = [...new Set(pics.map((p) => p.dataset.model))];
  Promise.resolve(render(models, size, (model, address) => {
    if (cancelled || typeof address !== 'string') return;
    for (const pic of pics) {
      if (pic.dataset.model !== model) continue;
      const img = pic.querySelector('img');
      if (img) img.src = address;
    }
  })).then((c) => {
    cancel = typeof c === 'function' ? c : null;
    if (cancelled) cancel?.();
  }, () => {});
  return () => {
    cancelled = true;
    cancel?.();
  };
}

// The fit tiles' pictures.
export const loadFitThumbnails = (root) => loadModelThumbnails(root, '.sf-pic[data-model]', 120);

