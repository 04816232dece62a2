// Page pieces shared by Places, the community page and the listing pages:
// grade chips, state medians, the pin projection, "Under this pin", the
// save button, pictures and shared links.
import { geoAlbersUsa } from 'd3-geo';
import { h } from '../kit/dom.js';
import { toast } from '../kit/layers.js';
import { store } from '../kit/store.js';
import { openCounty } from '../kit/bus.js';
import { countyMetrics, getCounty, listStates } from '../data/commands.js';
import { isDesktop } from '../data/mode.js';
import { httpAddress } from '../data/shell.js';
import { figureFile, figureLabel } from '../art/figures.js';
import { geoReady, STATE_FIPS } from '../county/geo.js';
import { formatMoney } from '../county/format.js';
import { apiRequest } from '../online/client.js';
import { servicePicture } from '../online/pictures.js';
import { PUBLIC_WEB_EDITION } from '../online/settings.js';
import { gradeOf, savedSet, stateMedians } from './shared.js';

export const SAVED_KEY = 'quorvel.places.saved';

export function gradeChip(grade, title = 'Ondrel Score') {
  if (!grade) return null;
  return h('span', { class: `grade-chip grade-${grade.toLowerCase()}`, title }, grade);
}

let medians = null;
// State letters to the median county score; a failure answers {} and asks again next time.
export function stateScores() {
  if (!medians) {
    medians = countyMetrics('score_overall')
      .then((m) => stateMedians(m?.values ?? {}, (code) => STATE_FIPS[code] ?? null))
      .catch(() => { medians = null; return {}; });
  }
  return medians;
}

let states = null;
export function statesList() {
  if (!states) {
    states = listStates().then((list) => (Array.isArray(list) ? list : [])
      .filter((s) => s && typeof s.abbr === 'string')
      .map((s) => ({ abbr: s.abbr, name: typeof s.name === 'string' && s.name ? s.name : s.abbr })))
      .catch(() => { states = null; return []; });
  }
  return states;
}

export const pinProjection = () => geoAlbersUsa().scale(1300).translate([487.5, 305]);

// ---- saved places ----

export const readSaved = () => savedSet(store.get(SAVED_KEY, []));

export function toggleSaved(key) {
  const saved = readSaved();
  if (saved.has(key)) saved.delete(key); else saved.add(key);
  store.set(SAVED_KEY, [...saved]);
  return saved.has(key);
}

export function saveButton(card, onChange) {
  const btn = h('button', { class: 'plc-save', type: 'button' });
  const paint = () => {
    const on = readSaved().has(card.key);
    btn.classList.toggle('on', on);
    btn.setAttribute('aria-pressed', String(on));
    btn.title = on ? `Saved. Remove ${card.title}` : `Save ${card.title}`;
    btn.setAttribute('aria-label', btn.title);
    btn.textContent = on ? '♥' : '♡';
  };
  btn.addEventListener('click', (e) => {
    e.preventDefault();
    e.stopPropagation();
    const on = toggleSaved(card.key);
    paint();
    toast(on ? 'Saved. Find it under Saved in Places.' : 'Removed from Saved.', 'ok', 1800);
    if (onChange) onChange(on);
  });
  paint();
  return btn;
}

// ---- pictures ----

// A picture from the service (its own origin only), or a drawn figure
// ("fig:yurt"); the kind's drawing without one or for an address elsewhere.
export function picture(ref, fallbackFigure = 'default', alt = '') {
  const text = typeof ref === 'string' ? ref : '';
  if (text.startsWith('fig:') || !text) {
    const key = text ? text.slice(4) : fallbackFigure;
    return { el: h('img', { class: 'figure figure-3d', src: figureFile(key), alt: '', draggable: 'false', loading: 'lazy' }), figure: key, caption: figureLabel(key) };
  }
  return { el: servicePicture(text, alt, '', () => picture('', fallbackFigure).el), figure: null, caption: null };
}

// ---- outside links ----

// Opens the service's addresses only when they are http or https.
export function outsideLink(label, address, open) {
  const href = httpAddress(address);
  if (!href) return null;
  return h('button', { class: 'btn', type: 'button', onClick: () => open(href) }, label);
}

// Addresses members typed open only on the secure scheme.
export function secureLink(label, address, open) {
  const href = httpAddress(address);
  if (!href || !href.startsWith('https:')) return null;
  return h('button', { class: 'btn', type: 'button', onClick: () => open(href) }, label);
}

// ---- sharing ----

export async function shareLink(title, route) {
  const base = isDesktop ? PUBLIC_WEB_EDITION : `${location.origin}${location.pathname}`;
  const url = `${base}#${route}`;
  if (!isDesktop && typeof navigator.share === 'function') {
    try {
      await navigator.share({ title, url });
      return 'shared';
    } catch { /* fall back to the clipboard */ }
  }
  try {
    await navigator.clipboard.writeText(url);
    return 'copied';
  } catch {
    return 'failed';
  }
}

// ---- Under this pin ----

const PIN_STATUS = {
  allowed: ['Allowed', 'allowed'], conditional: ['With conditions', 'sometimes'], sometimes: ['With conditions', 'sometimes'],
  prohibited: ['Not allowed', 'prohibited'], no_regulation: ['No rules found', 'soft'],
};

function statusChip(status) {
  if (status === null || status === undefined || status === '' || status === 'unknown') {
    return h('span', { class: 'chip chip-unknown' }, 'Not confirmed yet');
  }
  const known = Object.hasOwn(PIN_STATUS, status) ? PIN_STATUS[status] : [String(status).replaceAll('_', ' '), 'soft'];
  return h('span', { class: `chip chip-${known[1]}` }, known[0]);
}

const finite = (n) => typeof n === 'number' && Number.isFinite(n);

export function underThisPin({ fips, lat, lng }) {
  const panel = h('section', { class: 'plc-pin panel' }, h('h3', null, 'Under this pin'), h('p', { class: 'muted' }, 'Reading the county…'));
  (async () => {
    let code = typeof fips === 'string' && /^\d{5}$/.test(fips) ? fips : null;
    if (!code && finite(lat) && finite(lng)) {
      const point = pinProjection()([lng, lat]);
      const geo = point ? await geoReady() : null;
      code = geo?.hitTest(point[0], point[1])?.fips ?? null;
    }
    if (!code) throw new Error('no county');
    const c = await getCounty(code);
    if (!c || typeof c !== 'object') throw new Error('no county');
    const grade = gradeOf(c.score_overall);
    const rows = [
      ['Tiny homes on wheels', statusChip(c.thow_status)],
      ['Composting toilets', statusChip(c.composting_status)],
      ['Land cost', finite(c.land_cost_per_acre) ? `${formatMoney(c.land_cost_per_acre)} an acre` : null],
      ['Rain a year', finite(c.rainfall_in) ? `${Math.round(c.rainfall_in)} in` : null],
      ['Temperatures', finite(c.temp_min_f) && finite(c.temp_max_f) ? `${Math.round(c.temp_min_f)}° to ${Math.round(c.temp_max_f)}°F` : null],
      ['Politics', c.lean || c.politics || null],
    ].filter(([, v]) => v);
    panel.replaceChildren(
      h('h3', null, 'Under this pin'),
      h('div', { class: 'plc-pin-head' }, gradeChip(grade), h('b', null, c.full_name || c.name || code),
        h('span', { class: 'muted' }, grade ? `Ondrel Score ${grade}` : 'Ondrel Score not rated yet')),
      h('dl', { class: 'plc-facts' }, rows.map(([k, v]) => [h('dt', null, k), h('dd', null, v)])),
      h('button', { class: 'btn', type: 'button', onClick: () => openCounty(code) }, 'Open the county profile'));
  })().catch(() => panel.remove());
  return panel;
}

// ---- the service ----

export async function loadCommunities(state) {
  const q = state ? `?state=${encodeURIComponent(state)}` : '';
  const answer = await apiRequest('GET', `/agrihoods${q}`);
  return Array.isArray(answer?.agrihoods) ? answer.agrihoods.filter((c) => c && typeof c === 'object' && c.slug) : [];
}

// A small map of the US with one state lit and a pin; removed when the map shapes fail.
export function smallUsMap(state, lat, lng) {
  const box = h('div', { class: 'plc-small-map' });
  geoReady().then((geo) => {
    if (!geo) throw new Error('no map');
    const NS = 'http://www.w3.org/2000/svg';
    const svg = document.createElementNS(NS, 'svg');
    svg.setAttribute('viewBox', '0 0 975 610');
    svg.setAttribute('role', 'img');
    svg.setAttribute('aria-label', state ? `Location in ${state}` : 'Location');
    for (const [abbr, d] of geo.statePaths) {
      const path = document.createElementNS(NS, 'path');
      path.setAttribute('d', d);
      if (abbr === state) path.setAttribute('class', 'on');
      svg.append(path);
    }
    const point = finite(lat) && finite(lng) ? pinProjection()([lng, lat]) : null;
    if (point) {
      const pin = document.createElementNS(NS, 'circle');
      pin.setAttribute('cx', String(point[0]));
      pin.setAttribute('cy', String(point[1]));
      pin.setAttribute('r', '12');
      svg.append(pin);
    }
    box.append(svg);
  }).catch(() => box.remove());
  return box;
}
