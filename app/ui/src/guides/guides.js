// The Guides page: export the printed guide of a state or a county, and read
// the off-grid systems guides.
import { accent, clearChildren, fig, h } from '../kit/dom.js';
import { iconElement } from '../kit/icons.js';
import { loadingMark, toast } from '../kit/layers.js';
import { store } from '../kit/store.js';
import { errorText, isNoPackError } from '../data/call.js';
import { dropPrepared, exportGuide, getCounty, getState, listStates, prepareGuide, searchPlaces, systemsGuide, warmGuides } from '../data/commands.js';
import { DESKTOP_ONLY, isDesktop } from '../data/mode.js';
import { openPath, pickSavePath, revealPath } from '../data/shell.js';
import { figure } from '../art/figures.js';
import { miniOutline } from '../county/geo.js';
import { noPackPanel } from '../search/palette.js';
import {
  CONTENTS, EDITION_YEAR, countyHitPick, countyPick, defaultPick, estimateText, filterStates, guideFileName,
  guideSku, parseSku, pickKey, sortStates, statePick,
} from './model.js';
import { SYSTEMS_GUIDES, TIER_LABELS } from './systems.js';
import { loadModelThumbnails } from '../county/profile.js';
import './guides.css';

const SEARCH_MS = 120;
const RESULT_MS = 5000;
const JOURNEY_KEY = 'quorvel.journey';
// Longest a timer may wait; the waiting toast is removed when the export ends.
const UNTIL_DONE = 2 ** 31 - 1;

async function loadStates() {
  try {
    return { states: sortStates(await listStates()), noPack: false };
  } catch (err) {
    return { states: [], noPack: isNoPackError(err) };
  }
}

// A toast with a spinner in place of its icon, until the work ends.
function waitingToast(text) {
  const el = toast(text, 'info', UNTIL_DONE);
  el.classList.add('toast-wait');
  el.querySelector('.ico')?.replaceWith(h('span', { class: 'toast-spin', 'aria-hidden': 'true' }));
  return () => el.remove();
}

function cover(pick) {
  return h('div', { class: 'guide-cover' },
    fig(pick.id, 'Field guide'),
    h('h3', { class: 'guide-cover-title' }, pick.label),
    h('div', { class: 'guide-cover-art', html: figure(pick.kind === 'county' ? 'cabin' : 'land') }),
    h('div', { class: 'guide-cover-foot' }, `QUORVEL · ${EDITION_YEAR} EDITION`));
}

// The guide cards' pictures: 3D pictures of their first model.
const loadGuideThumbnails = (root) => loadModelThumbnails(root, '.sg-thumb[data-model]', 96);

function systemsSection() {
  const cards = SYSTEMS_GUIDES.map((g) => {
    const read = h('button', { class: 'btn sg-read', type: 'button', disabled: !isDesktop, title: isDesktop ? null : DESKTOP_ONLY },
      iconElement('guides', 14), h('span', null, 'Read'));
    read.addEventListener('click', async () => {
      read.disabled = true;
      read.setAttribute('aria-busy', 'true');
      try {
        const { path } = await systemsGuide(g.slug);
        await openPath(path);
      } catch (err) {
        toast(errorText(err), 'error', RESULT_MS);
      } finally {
        read.disabled = false;
        read.removeAttribute('aria-busy');
      }
    });
    return h('article', { class: 'sg-card', dataset: { slug: g.slug } },
      h('div', { class: 'sg-thumb', dataset: { model: g.models[0] ?? '' }, html: figure(g.fit) }),
      h('div', { class: 'sg-tier' }, TIER_LABELS[g.tier]),
      h('h4', { class: 'sg-title' }, g.title),
      read);
  });
  return h('section', { class: 'panel sg' },
    fig('8b', 'Off-grid systems guides'),
    h('h3', { class: 'sg-head' }, 'How to build each system'),
    h('p', { class: 'sg-lede' }, 'Step-by-step guides with the same low-poly drawings: sizing, parts lists, builds and costs.'),
    h('div', { class: 'sg-grid' }, cards));
}

export async function Guides(el, { query } = {}) {
  warmGuides();
  let live = true;
  let timer = 0;
  let searchRequest = 0;
  let estimateRequest = 0;
  let mode = 'state';
  let exporting = false;

  el.append(loadingMark());
  const { states, noPack } = await loadStates();
  let pick = defaultPick(states, store.get(JOURNEY_KEY, null));
  const wanted = parseSku(query?.get('sku'));
  if (wanted?.kind === 'state') pick = statePick(states, wanted.id);
  else if (wanted?.kind === 'county') {
    let county = null;
    try { county = await getCounty(wanted.id); } catch { county = null; }
    pick = countyPick(states, wanted.id, county);
    mode = 'county';
  }

  const preview = h('section', { class: 'panel guide-preview' });
  const list = h('div', { class: 'pick-list' });
  const search = h('input', { class: 'pick-search', type: 'search', placeholder: 'Search…', 'aria-label': 'Search', autocomplete: 'off', spellcheck: 'false' });
  const tabs = {
    state: h('button', { class: 'pick-tab', type: 'button' }, 'States'),
    county: h('button', { class: 'pick-tab', type: 'button' }, 'Counties'),
  };
  const chosen = h('div', { class: 'guide-chosen' });
  const exportBtn = h('button', { class: 'btn btn-primary btn-lg guide-export', type: 'button' },
    iconElement('download', 16), h('span', null, 'Export PDF'));
  const saved = h('div', { class: 'guide-saved', hidden: true });

  function drawPreview() {
    clearChildren(preview);
    const mine = ++estimateRequest;
    const estimate = h('p', { class: 'guide-estimate' }, estimateText(pick.kind, null));
    preview.append(
      cover(pick),
      h('div', { class: 'guide-about' },
        h('h3', { class: 'guide-label' }, pick.label),
        estimate,
        h('ul', { class: 'guide-contents' }, CONTENTS[pick.kind].map((line) =>
          h('li', null, iconElement('check', 14), h('span', null, line))))));
    if (pick.kind !== 'state') return;
    const asked = pick;
    getState(asked.id).then((detail) => {
      if (!live || mine !== estimateRequest || asked !== pick) return;
      const n = Array.isArray(detail?.counties) ? detail.counties.length : null;
      if (n !== null) estimate.textContent = estimateText('state', n);
    }, () => {});
  }

  function drawChosen() {
    clearChildren(chosen);
    chosen.append(h('div', { class: 'guide-chosen-label' }, pick.label), h('div', { class: 'guide-chosen-sub' }, pick.sub));
  }

  function pickItem(item, outline) {
    return h('button', {
      class: pickKey(item) === pickKey(pick) ? 'pick-item on' : 'pick-item', type: 'button',
      dataset: { key: pickKey(item) },
      onClick: () => {
        // The saved line names the last export; it belongs to the guide that was picked then.
        if (pickKey(item) !== pickKey(pick)) clearSaved();
        pick = item;
        for (const b of list.querySelectorAll('.pick-item')) b.classList.toggle('on', b.dataset.key === pickKey(pick));
        drawPreview();
        drawChosen();
      },
    },
    outline ? h('span', { class: 'pick-outline', html: miniOutline(item.id, 26) }) : null,
    h('span', { class: 'pick-text' }, h('span', { class: 'pick-label' }, item.label), h('span', { class: 'pick-sub' }, item.sub)));
  }

  function showList(children) {
    clearChildren(list);
    list.append(...children);
  }

  async function drawList() {
    const mine = ++searchRequest;
    const q = search.value;
    if (mode === 'state') {
      if (noPack && !states.length) return showList([noPackPanel({ compact: true })]);
      const items = filterStates(states, q).map((s) => pickItem(statePick(states, s.abbr), false));
      return showList(items.length ? items : [h('p', { class: 'pick-empty' }, 'No state matches.')]);
    }
    if (q.trim().length < 2) return showList([h('p', { class: 'pick-empty' }, 'Type a county name, e.g. “Ozark”.')]);
    let hits = [];
    let missing = false;
    try {
      const answer = await searchPlaces(q.trim());
      hits = Array.isArray(answer) ? answer.filter((x) => x && x.kind === 'county') : [];
    } catch (err) {
      missing = isNoPackError(err);
    }
    if (!live || mine !== searchRequest) return undefined;
    if (missing) return showList([noPackPanel({ compact: true })]);
    return showList(hits.length ? hits.map((hit) => pickItem(countyHitPick(hit), true))
      : [h('p', { class: 'pick-empty' }, 'No county matches.')]);
  }

  function setMode(next) {
    mode = next;
    for (const [k, b] of Object.entries(tabs)) {
      b.classList.toggle('on', k === mode);
      b.setAttribute('aria-pressed', String(k === mode));
    }
    search.value = '';
    clearTimeout(timer);
    drawList();
  }
  tabs.state.addEventListener('click', () => { if (mode !== 'state') setMode('state'); });
  tabs.county.addEventListener('click', () => { if (mode !== 'county') setMode('county'); });
  search.addEventListener('input', () => {
    clearTimeout(timer);
    timer = setTimeout(drawList, SEARCH_MS);
  });

  function clearSaved() {
    clearChildren(saved);
    saved.hidden = true;
  }

  function showSaved(result) {
    clearChildren(saved);
    const text = `Saved ${result.pages} pages to ${result.path}`;
    const action = (label, icon, run) => h('button', {
      class: 'btn', type: 'button', disabled: !isDesktop, title: isDesktop ? null : DESKTOP_ONLY,
      onClick: async () => {
        try { await run(result.path); } catch (err) { toast(errorText(err), 'error', RESULT_MS); }
      },
    }, iconElement(icon, 14), h('span', null, label));
    saved.append(h('p', { class: 'guide-saved-text' }, text),
      h('div', { class: 'guide-saved-actions' }, action('Open', 'external', openPath), action('Show in folder', 'library', revealPath)));
    saved.hidden = false;
  }

  exportBtn.addEventListener('click', async () => {
    if (exporting) return;
    const target = pick;
    prepareGuide(guideSku(target));
    let path;
    try {
      path = await pickSavePath(guideFileName(target.label));
    } catch (err) {
      dropPrepared();
      toast(errorText(err), 'error', RESULT_MS);
      return;
    }
    if (!path) {
      dropPrepared();
      return;
    }
    exporting = true;
    exportBtn.disabled = true;
    exportBtn.setAttribute('aria-busy', 'true');
    const done = waitingToast(`Rendering ${target.label}…`);
    try {
      const result = await exportGuide(guideSku(target), path);
      done();
      toast(`Saved ${result.pages} pages to ${result.path}`, 'ok', RESULT_MS);
      if (pickKey(target) === pickKey(pick)) showSaved(result);
    } catch (err) {
      done();
      toast(errorText(err), 'error', RESULT_MS);
    } finally {
      exporting = false;
      exportBtn.disabled = false;
      exportBtn.removeAttribute('aria-busy');
    }
  });

  clearChildren(el);
  el.append(h('div', { class: 'guides' },
    h('header', { class: 'view-head' },
      fig(8, 'Guides'),
      h('h2', { class: 'view-title' }, accent('Field guides, *ready to print.*'))),
    h('div', { class: 'guides-cols' },
      h('div', { class: 'guides-main' },
        preview,
        h('section', { class: 'panel guide-picker' },
          h('div', { class: 'pick-head' }, h('div', { class: 'pick-tabs', role: 'group', 'aria-label': 'Guide kind' }, tabs.state, tabs.county), search),
          list)),
      h('aside', { class: 'card guide-side' }, chosen, exportBtn, saved)),
    systemsSection()));

  drawPreview();
  drawChosen();
  setMode(mode);
  const stopThumbs = loadGuideThumbnails(el);

  return () => {
    live = false;
    clearTimeout(timer);
    stopThumbs();
  };
}
