// The Places page (communities and members' homes and land, as cards and
// pins) and a community's own page. Everything shown comes from the service.
import { select } from 'd3-selection';
import { zoom, zoomIdentity } from 'd3-zoom';
import { accent, clearChildren, h } from '../kit/dom.js';
import { toast } from '../kit/layers.js';
import { navigate } from '../kit/bus.js';
import { store } from '../kit/store.js';
import { errorText } from '../data/call.js';
import { openExternal } from '../data/shell.js';
import { communityImage } from '../art/figures.js';
import { geoReady } from '../county/geo.js';
import { apiRequest, pathPart } from '../online/client.js';
import { requireSignIn } from '../online/signin.js';
import {
  DWELLINGS, OFFERS, PAGE_SIZE, POWER_LABELS, communityCard, dwellingLabel, filterCards, filtersFromQuery, filtersSet,
  homeFiltersApply, homesQuery, listingCard, modeOf, placesHash, planFit, sortCards, sourceCards, stateFromSearch,
} from './shared.js';
import {
  gradeChip, loadCommunities, outsideLink, picture, pinProjection, readSaved, saveButton, shareLink,
  smallUsMap, stateScores, statesList, underThisPin,
} from './pieces.js';
import { gradeOf } from './shared.js';
import './places.css';

const TABS = [
  ['', 'Everything'], ['communities', 'Communities'], ['homes', 'Homes and land'], ['stays', 'Try it out: stays'], ['saved', 'Saved'],
];
const HOW = [['', 'Buy, rent, join or stay'], ['buy', 'For sale'], ['rent', 'For rent'], ['split', 'Subdividing'], ['join', 'Join a community'], ['stay', 'Stay a few nights']];
const TYPE_GROUPS = [
  ['Communities', [['c:agrihood', 'Agrihoods'], ['c:tiny_home', 'Tiny home villages'], ['c:ecovillage', 'Ecovillages'], ['c:earthship', 'Earthship communities'], ['c:intentional', 'Intentional communities'], ['c:cohousing', 'Cohousing']]],
  ['Homes and land', [['h:land', 'Land'], ['h:cabin', 'Cabins and A-frames'], ['h:tiny_home', 'Tiny homes'], ['h:yurt', 'Yurts and domes'], ['h:rv', 'RVs, campers and skoolies']]],
  ['Homes allowed', DWELLINGS.map((d) => [`d:${d.id}`, d.label])],
];
const SORTS = [['fit', 'Best fit for my plan'], ['newest', 'Newest'], ['price_asc', 'Price, low to high'], ['price_desc', 'Price, high to low']];
const QUICK = [['Tiny home villages', { type: 'c:tiny_home' }], ['Agrihoods', { type: 'c:agrihood' }], ['Ecovillages', { type: 'c:ecovillage' }], ['Land', { type: 'h:land' }], ['Yurts and domes', { type: 'd:yurt' }], ['Stay a few nights', { how: 'stay', mode: '' }]];
const W = 975;
const H = 610;

const journey = () => store.get('quorvel.journey', null);
const plural = (n, one, many) => `${n} ${n === 1 ? one : many}`;

function select_(label, options, value, onChange) {
  const el = h('select', { 'aria-label': label, onChange: () => onChange(el.value) },
    options.map(([v, t]) => h('option', { value: v }, t)));
  el.value = value;
  return el;
}

function cardArt(card) {
  const box = h('div', { class: 'plc-art' });
  if (card.type === 'community') {
    const img = h('img', { src: communityImage(card.slug), alt: '', loading: 'lazy' });
    img.addEventListener('error', () => { img.remove(); box.classList.add('no-art'); });
    box.append(img);
  } else {
    box.append(picture(card.source.photos?.[0], card.source.kind || 'land').el);
  }
  return box;
}

export function placeCard(card, grades, { onSaved } = {}) {
  const grade = card.state ? gradeOf(grades[card.state]) : null;
  return h('a', { class: card.closed ? 'plc-card plc-closed' : 'plc-card', href: `#${card.href}`, dataset: { key: card.key } },
    cardArt(card),
    saveButton(card, onSaved),
    h('div', { class: 'plc-body' },
      h('div', { class: 'plc-kicker' }, h('span', null, card.kindLabel, card.source.sample === true ? ' · Sample' : ''),
        card.fit.length ? h('span', { class: 'plc-fits', title: card.fit.join(' · ') }, 'Fits your plan') : null),
      h('div', { class: 'plc-price' }, card.closed ? h('span', { class: 'chip chip-soft plc-closed-mark' }, card.closed) : null,
        card.priceMain, card.type === 'home' && card.priceSub ? h('small', null, ` ${card.priceSub}`) : null),
      h('h3', { class: 'plc-title' }, card.title),
      h('div', { class: 'plc-place' }, card.place),
      card.facts.length ? h('div', { class: 'plc-facts-line' }, card.facts.join(' · ')) : null,
      grade ? h('div', { class: 'plc-grade' }, gradeChip(grade, 'State Ondrel Score'), ` ${card.state} Ondrel Score`) : null));
}

// ---- the map ----

function placesMap({ onPin }) {
  const svg = select(document.createElementNS('http://www.w3.org/2000/svg', 'svg'))
    .attr('viewBox', `0 0 ${W} ${H}`).attr('class', 'plc-map-svg');
  const root = svg.append('g');
  const outlines = root.append('g').attr('class', 'plc-states');
  const pins = root.append('g').attr('class', 'plc-pins');
  let k = 1;
  let geo = null;
  const z = zoom().scaleExtent([1, 14]).translateExtent([[-100, -100], [1075, 710]])
    .on('zoom', (e) => {
      k = e.transform.k;
      root.attr('transform', e.transform);
      pins.selectAll('circle').attr('r', function r() { return (this.classList.contains('on') ? 9 : 5.5) / Math.sqrt(k); })
        .attr('stroke-width', 1.6 / Math.sqrt(k));
    });
  svg.call(z).on('dblclick.zoom', null);
  const ease = (t) => (t < 0.5 ? 2 * t * t : -1 + (4 - 2 * t) * t);
  const go = (transform, ms = 450) => svg.transition().duration(ms).ease(ease).call(z.transform, transform);
  geoReady().then((g) => {
    geo = g;
    if (!g) return;
    outlines.selectAll('path').data([...g.statePaths]).join('path').attr('d', (d) => d[1]).attr('data-state', (d) => d[0]);
  });
  const el = h('div', { class: 'plc-map' }, svg.node(),
    h('div', { class: 'plc-map-buttons' },
      h('button', { class: 'btn', type: 'button', onClick: () => go(zoomIdentity.translate(W / 2, H / 2).scale(Math.min(14, k * 1.8)).translate(-W / 2, -H / 2), 300) }, 'Zoom in'),
      h('button', { class: 'btn', type: 'button', onClick: () => go(zoomIdentity.translate(W / 2, H / 2).scale(Math.max(1, k / 1.8)).translate(-W / 2, -H / 2), 300) }, 'Zoom out'),
      h('button', { class: 'btn', type: 'button', onClick: () => go(zoomIdentity) }, 'Whole country')),
    h('div', { class: 'plc-legend' }, h('span', { class: 'lg-c' }, 'Community'), h('span', { class: 'lg-s' }, 'Stay'), h('span', { class: 'lg-h' }, 'Home or land')));
  const project = pinProjection();
  return {
    el,
    draw(cards) {
      const placed = cards.map((c) => ({ c, p: c.lat !== null && c.lng !== null ? project([c.lng, c.lat]) : null }))
        .filter((x) => x.p)
        .sort((a, b) => (a.c.type === 'home' ? 1 : 0) - (b.c.type === 'home' ? 1 : 0));
      pins.selectAll('circle').data(placed, (d) => d.c.key).join('circle')
        .attr('cx', (d) => d.p[0]).attr('cy', (d) => d.p[1])
        .attr('r', 5.5 / Math.sqrt(k)).attr('stroke-width', 1.6 / Math.sqrt(k))
        .attr('data-key', (d) => d.c.key)
        .attr('class', (d) => (d.c.type === 'home' ? 'pin-h' : d.c.stays && String(d.c.kindLabel).startsWith('Try') ? 'pin-s' : 'pin-c'))
        .on('click', (e, d) => onPin(d.c, e))
        .selectAll('title').data((d) => [d]).join('title').text((d) => `${d.c.title} · ${d.c.place}`);
    },
    mark(key) {
      pins.selectAll('circle').classed('on', function on() { return this.dataset.key === key; })
        .attr('r', function r() { return (this.classList.contains('on') ? 9 : 5.5) / Math.sqrt(k); });
    },
    zoomTo(state) {
      outlines.selectAll('path').classed('on', (d) => d[0] === state);
      const shape = state && geo?.states.find((s) => s.abbr === state);
      if (!shape) { go(zoomIdentity); return; }
      const [x0, y0, x1, y1] = shape.bbox;
      const s = Math.max(1, Math.min(8, 0.85 / Math.max((x1 - x0) / W, (y1 - y0) / H)));
      go(zoomIdentity.translate(W / 2, H / 2).scale(s).translate(-(x0 + x1) / 2, -(y0 + y1) / 2), 600);
    },
  };
}

// ---- Places ----

export async function Places(el, route) {
  let alive = true;
  let typing = null;
  const mode0 = modeOf(route.params[0]);
  const f = filtersFromQuery(route.query);
  const fit = planFit(journey());
  const state = { mode: mode0, shown: PAGE_SIZE, homes: [], nextPage: null, homesError: null, lastHomes: null, communities: [], extraSaved: [] };
  if (!f.sort) f.sort = fit.state || fit.dwelling ? 'fit' : 'newest';
  document.title = 'Places · Quorvel';

  const search = h('input', { type: 'search', class: 'plc-search', placeholder: 'Town, county, state or community name', value: f.q, 'aria-label': 'Search places' });
  const tabs = h('div', { class: 'plc-tabs', role: 'tablist' });
  const controls = h('div', { class: 'plc-filters' });
  const count = h('div', { class: 'plc-count', role: 'status' });
  const chips = h('div', { class: 'plc-chips' });
  const list = h('div', { class: 'plc-list' });
  const more = h('div', { class: 'plc-more' });
  const popup = h('div', { class: 'plc-popup', hidden: true });
  const map = placesMap({ onPin: (card) => showPin(card) });
  let lastState = null;

  el.append(h('div', { class: 'places-page' },
    h('header', { class: 'view-head plc-hero' },
      h('div', { class: 'kicker' }, 'Places'),
      h('h2', { class: 'view-title' }, accent('Find the life you *want.*')),
      h('p', { class: 'lede' }, 'Buy, rent or join land for cabins, yurts, tiny homes, domes and more, across the USA. Agrihoods, tiny home villages, ecovillages and stays where you can try the life first. Every pin shows what its county allows.'),
      h('form', { class: 'plc-search-row', onSubmit: (e) => { e.preventDefault(); submitSearch(); } }, search, h('button', { class: 'btn btn-primary', type: 'submit' }, 'Search')),
      h('div', { class: 'plc-quick' }, QUICK.map(([label, change]) => h('button', {
        class: 'btn btn-quiet', type: 'button',
        onClick: () => {
          if (change.type) f.type = change.type;
          if (change.how) f.how = change.how;
          if ('mode' in change) state.mode = change.mode;
          else if (change.type?.startsWith('h:') && state.mode !== 'homes' && state.mode !== '') state.mode = '';
          else if (change.type?.startsWith('c:') && state.mode === 'homes') state.mode = '';
          state.shown = PAGE_SIZE;
          refresh();
        },
      }, label)))),
    h('div', { class: 'plc-bar' }, tabs,
      h('div', { class: 'plc-actions' },
        h('a', { class: 'btn', href: '#/listings/wanted' }, 'Looking for'),
        h('button', { class: 'btn', type: 'button', onClick: () => requireSignIn('Sign in to see your listings and notes.', () => navigate('/listings/mine')) }, 'Your listings and notes'),
        h('button', { class: 'btn btn-primary', type: 'button', onClick: () => requireSignIn('Sign in to list your property.', () => navigate('/listings/new')) }, 'List your place'))),
    controls,
    h('button', {
      class: 'btn plc-switch', type: 'button',
      onClick: (e) => {
        const main = el.querySelector('.plc-main');
        const onMap = main.classList.toggle('show-map');
        e.currentTarget.textContent = onMap ? 'List' : 'Map';
      },
    }, 'Map'),
    h('div', { class: 'plc-main' },
      h('div', { class: 'plc-results' }, count, chips, list, more),
      h('div', { class: 'plc-map-col' }, map.el, popup))));

  const [stateList, grades] = await Promise.all([statesList(), stateScores()]);
  if (!alive) return () => {};
  try { state.communities = (await loadCommunities()).map((c) => communityCard(c, fit)); } catch { state.communities = []; }
  if (!alive) return () => {};

  function setFilter(key, value) {
    f[key] = value;
    if (key === 'how' && state.mode === 'homes' && ['split', 'join', 'stay'].includes(value)) state.mode = '';
    if (key === 'type' && value.startsWith('h:') && ['communities', 'stays', 'saved'].includes(state.mode)) state.mode = '';
    if (key === 'type' && value.startsWith('c:') && state.mode === 'homes') state.mode = '';
    if (['state', 'how', 'type'].includes(key)) state.shown = PAGE_SIZE;
    if (key === 'sort') draw(); else refresh();
  }

  function buildControls() {
    const num = (key, label, step) => {
      const input = h('input', { type: 'number', min: '0', step: String(step), placeholder: label, 'aria-label': label, value: f[key] ?? '' });
      input.addEventListener('change', () => {
        const n = input.value.trim() === '' ? null : Number(input.value);
        setFilter(key, Number.isFinite(n) ? n : null);
      });
      return input;
    };
    const typeSelect = h('select', { 'aria-label': 'Type', onChange: () => setFilter('type', typeSelect.value) },
      h('option', { value: '' }, 'Any type'),
      TYPE_GROUPS.map(([label, opts]) => h('optgroup', { label }, opts.map(([v, t]) => h('option', { value: v }, t)))));
    typeSelect.value = f.type;
    const homeOnly = !['communities', 'stays', 'saved'].includes(state.mode) ? null : true;
    const power = select_('Power', [['', 'Any power'], ...Object.entries(POWER_LABELS)], f.power, (v) => setFilter('power', v));
    const max = num('max', 'Max price', 1000);
    const acres = num('acres', 'Min acres', 1);
    for (const c of [power, max, acres]) c.disabled = Boolean(homeOnly);
    controls.replaceChildren(
      select_('How to live there', HOW, f.how, (v) => setFilter('how', v)),
      typeSelect, power, max, acres,
      select_('State', [['', 'Any state'], ...stateList.map((s) => [s.abbr, s.name])], f.state, (v) => setFilter('state', v)),
      select_('Sort', SORTS, f.sort, (v) => setFilter('sort', v)));
  }

  function buildTabs() {
    tabs.replaceChildren(...TABS.map(([mode, label]) => h('button', {
      class: `plc-tab${state.mode === mode ? ' on' : ''}`, type: 'button', role: 'tab', 'aria-selected': String(state.mode === mode),
      onClick: () => { state.mode = mode; state.shown = PAGE_SIZE; refresh(); },
    }, label)));
  }

  async function fetchHomes(page) {
    const answer = await apiRequest('GET', `/listings?${homesQuery(f, page)}`);
    const rows = Array.isArray(answer?.listings) ? answer.listings.filter((l) => l && typeof l === 'object') : [];
    return { cards: rows.map((l) => listingCard(l, fit)), next: Number.isInteger(answer?.next_page) ? answer.next_page : null };
  }

  // Saved homes that the loaded pages do not hold are read one by one, so a
  // saved place stays shown however far down the list it was.
  async function loadSavedHomes() {
    const have = new Set(state.homes.map((c) => c.key));
    const missing = [...readSaved()].filter((k) => k.startsWith('l-') && !have.has(k) && !state.extraSaved.some((c) => c.key === k));
    const found = await Promise.all(missing.map((k) => apiRequest('GET', `/listings/${pathPart(k.slice(2))}`).then((l) => listingCard(l, fit), () => null)));
    state.extraSaved.push(...found.filter(Boolean));
  }

  async function refresh() {
    search.value = f.q;
    buildTabs();
    buildControls();
    const hash = placesHash(state.mode, f);
    if (location.hash !== hash) history.replaceState(history.state, '', hash);
    if (state.mode !== 'communities' && state.mode !== 'stays') {
      const key = homesQuery(f, 1);
      if (key !== state.lastHomes) {
        state.lastHomes = key;
        try {
          const r = await fetchHomes(1);
          state.homes = r.cards;
          state.nextPage = r.next;
          state.homesError = null;
        } catch (err) {
          state.homes = [];
          state.nextPage = null;
          state.homesError = errorText(err);
        }
      }
    }
    if (state.mode === 'saved') await loadSavedHomes();
    if (!alive) return;
    draw();
    if (f.state !== lastState) {
      lastState = f.state;
      map.zoomTo(f.state || null);
    }
  }

  function matching() {
    const have = new Set(state.homes.map((c) => c.key));
    const homes = state.mode === 'saved' ? [...state.homes, ...state.extraSaved.filter((c) => !have.has(c.key))] : state.homes;
    return sortCards(filterCards(sourceCards(state.mode, homes, state.communities, readSaved()), f, state.mode), f.sort, grades);
  }

  function draw() {
    const cards = matching();
    const nC = cards.filter((c) => c.type === 'community').length;
    const nH = cards.length - nC;
    count.textContent = plural(cards.length, 'place', 'places')
      + (state.mode === '' && cards.length ? ` · ${nC} ${nC === 1 ? 'community or stay' : 'communities and stays'}, ${nH} ${nH === 1 ? 'home or piece of land' : 'homes and land'}` : '');
    const st = stateList.find((s) => s.abbr === f.state);
    chips.replaceChildren(
      cards.some((c) => c.source.sample === true) ? h('p', { class: 'ls-sample' }, 'Preview: these places are samples, not real listings or communities.') : '',
      f.state ? h('button', { class: 'chip chip-soft', type: 'button', onClick: () => setFilter('state', '') }, `${st?.name ?? f.state} ×`) : '',
      !fit.state && !fit.dwelling ? h('p', { class: 'plc-note' }, 'Make a Plan and Places flags the ones that fit you: your state, your kind of home. ', h('a', { href: '#/plan' }, 'Start your Plan')) : '');
    map.draw(cards);
    clearChildren(list);
    clearChildren(more);
    if (!cards.length) {
      // With no filter set there is nothing to clear: the list is simply empty.
      const filtered = filtersSet(f);
      const text = state.mode === 'saved' ? 'Tap the heart on any place to keep it here. Saved places stay on this device.'
        : state.mode === 'homes' || !filtered ? 'Members are only starting to list homes and land. Post what you\'re looking for and sellers can reach you, or list your own.'
          : 'Try another state, fewer filters or a broader search.';
      list.append(h('div', { class: 'empty-state' },
        h('h3', null, filtered || state.mode === 'saved' ? 'Nothing matches yet' : 'Nothing listed yet'), h('p', null, text),
        filtered ? h('button', { class: 'btn', type: 'button', onClick: () => { Object.assign(f, { q: '', state: '', how: '', type: '', power: '', max: null, acres: null }); state.shown = PAGE_SIZE; refresh(); } }, 'Clear filters') : null,
        h('a', { class: 'btn', href: '#/listings/wanted/new' }, 'Post what you\'re looking for'),
        !filtered && state.mode !== 'saved' ? h('button', { class: 'btn btn-primary', type: 'button', onClick: () => requireSignIn('Sign in to list your property.', () => navigate('/listings/new')) }, 'List your place') : null));
    }
    for (const card of cards.slice(0, state.shown)) {
      const node = placeCard(card, grades, { onSaved: () => { if (state.mode === 'saved') draw(); } });
      node.addEventListener('mouseenter', () => map.mark(card.key));
      list.append(node);
    }
    if (cards.length > state.shown) {
      more.append(h('button', { class: 'btn', type: 'button', onClick: () => { state.shown += PAGE_SIZE; draw(); } }, `Show more (${cards.length - state.shown} left)`));
    }
    if (state.nextPage && state.mode !== 'communities' && state.mode !== 'stays') {
      more.append(h('button', {
        class: 'btn', type: 'button',
        onClick: async (e) => {
          e.currentTarget.disabled = true;
          try {
            const r = await fetchHomes(state.nextPage);
            const have = new Set(state.homes.map((c) => c.key));
            state.homes.push(...r.cards.filter((c) => !have.has(c.key)));
            state.nextPage = r.next;
          } catch (err) {
            toast(errorText(err), 'error');
          }
          if (alive) draw();
        },
      }, 'Load more homes and land'));
    }
    if (state.mode === 'homes' && state.homesError) more.append(h('p', { class: 'plc-error', role: 'alert' }, `Couldn't load homes and land. ${state.homesError}`));
  }

  function showPin(card) {
    map.mark(card.key);
    popup.hidden = false;
    popup.replaceChildren(
      h('button', { class: 'modal-close', type: 'button', 'aria-label': 'Close', onClick: () => { popup.hidden = true; } }, '×'),
      h('a', { class: 'plc-popup-card', href: `#${card.href}` }, cardArt(card), h('small', null, card.kindLabel), h('b', null, card.title), h('div', null, card.priceMain), h('div', { class: 'muted' }, card.place)));
    const node = list.querySelector(`[data-key="${CSS.escape(card.key)}"]`);
    if (node) {
      node.scrollIntoView({ block: 'nearest', behavior: 'smooth' });
      node.classList.add('flash');
      setTimeout(() => node.classList.remove('flash'), 1500);
    }
  }

  function submitSearch() {
    clearTimeout(typing);
    const st = stateFromSearch(search.value, stateList);
    if (st) {
      f.state = st;
      f.q = '';
    } else {
      f.q = search.value.trim();
    }
    state.shown = PAGE_SIZE;
    refresh();
  }

  search.addEventListener('input', () => {
    clearTimeout(typing);
    typing = setTimeout(() => {
      if (stateList.some((s) => s.name.toLowerCase() === search.value.trim().toLowerCase())) return;
      f.q = search.value.trim();
      state.shown = PAGE_SIZE;
      refresh();
    }, 220);
  });

  if (f.q) submitSearch(); else await refresh();
  return () => { alive = false; clearTimeout(typing); };
}

// ---- a community's page ----

export async function CommunityPage(el, route) {
  const id = route.params[0];
  const page = h('div', { class: 'places-page community-page' });
  el.append(page);
  let all = [];
  try { all = await loadCommunities(); } catch { all = []; }
  const c = all.find((x) => x.slug === id || String(x.id) === id || String(x.id) === `ah-${id}`);
  if (!c) {
    page.append(h('div', { class: 'empty-state' }, h('h2', null, 'We couldn\'t find that community'), h('p', null, 'It may have moved or closed.'), h('a', { class: 'btn', href: '#/places' }, 'Browse Places')));
    return;
  }
  const fit = planFit(journey());
  const card = communityCard(c, fit);
  const states = await statesList();
  const stateName = states.find((s) => s.abbr === c.state)?.name ?? c.state ?? '';
  document.title = `${c.name}, ${c.place} · Places · Quorvel`;
  const ways = OFFERS.filter((o) => c[o.id]).map((o) => o.label);
  const dwellings = Array.isArray(c.dwellings) ? c.dwellings : [];
  const statusClass = c.status === 'selling' ? 'allowed' : c.status === 'planned' ? 'sometimes' : 'soft';
  const facts = [
    ['How to live there', ways.length ? ways.join(' · ') : 'Ask the community'],
    ['Homes allowed', dwellings.length ? dwellings.map(dwellingLabel).join(' · ') : 'Not stated'],
    ['Homes', typeof c.homes === 'number' ? c.homes.toLocaleString('en-US') : null],
    ['Since', c.opened ?? null], ['Built by', c.developer ?? null], ['Prices', c.price_note ?? null], ['Status', c.status_label ?? null],
  ].filter(([, v]) => v !== null && v !== undefined && v !== '');
  const hero = h('div', { class: 'plc-art plc-hero-art' });
  const img = h('img', { src: communityImage(c.slug), alt: c.name ?? '' });
  img.addEventListener('error', () => hero.remove());
  hero.append(img);
  const share = async () => {
    const r = await shareLink(c.name, `/places/c/${c.slug}`);
    if (r === 'copied') toast('Link copied. Paste it anywhere.', 'ok');
    else if (r === 'failed') toast("Couldn't copy the link.", 'error');
  };
  const side = h('aside', { class: 'panel plc-side' },
    h('h3', null, c.kind === 'stay' ? 'Book a few nights' : ways.length ? 'Ask about living there' : 'Learn more'),
    h('p', null, 'Quorvel doesn\'t take bookings or deposits. You deal with the community directly, on its own website.'),
    outsideLink('Visit their website', c.website, openExternal),
    h('button', { class: 'btn', type: 'button', onClick: share }, 'Share'),
    saveButton(card),
    outsideLink(c.source_name ? `Source: ${c.source_name}` : 'Source', c.source_url, openExternal),
    h('p', { class: 'muted' }, c.verified_on ? `Checked ${c.verified_on}. Nobody pays to be listed.` : 'Nobody pays to be listed.'),
    smallUsMap(c.state, c.lat, c.lng),
    c.state ? h('a', { href: `#/places?state=${encodeURIComponent(c.state)}` }, `Everything in ${stateName} on the map`) : null);
  const moreBox = h('section', { class: 'plc-more-state' });
  page.append(
    h('nav', { class: 'crumbs' }, h('a', { href: '#/places' }, 'Places'), ' / ',
      c.state ? h('a', { href: `#/places?state=${encodeURIComponent(c.state)}` }, stateName) : null, ' / ', h('span', null, c.name)),
    hero,
    h('div', { class: 'plc-community' },
      h('div', { class: 'plc-community-main' },
        h('div', { class: 'plc-chips' }, h('span', { class: 'chip chip-soft' }, c.kind_label ?? ''),
          h('span', { class: `chip chip-${statusClass}` }, c.kind === 'stay' ? 'Book a stay' : c.status_label ?? ''),
          card.fit.length ? h('span', { class: 'chip chip-allowed' }, `Fits your plan: ${card.fit.join(', ').toLowerCase()}`) : null),
        h('h2', { class: 'view-title' }, c.name),
        h('div', { class: 'plc-place' }, c.place),
        c.farm ? h('p', { class: 'plc-farm' }, c.farm) : null,
        c.summary ? h('p', null, c.summary) : null,
        h('dl', { class: 'plc-facts' }, facts.map(([k, v]) => [h('dt', null, k), h('dd', null, String(v))])),
        underThisPin({ lat: c.lat, lng: c.lng, state: c.state })),
      side),
    moreBox);
  if (c.state) {
    loadCommunities(c.state).then(async (others) => {
      const grades = await stateScores();
      const rest = others.filter((o) => o.slug !== c.slug).slice(0, 6);
      if (!rest.length) { moreBox.remove(); return; }
      moreBox.append(h('h3', null, `More in ${stateName}`), h('div', { class: 'plc-list' }, rest.map((o) => placeCard(communityCard(o, fit), grades))));
    }).catch(() => moreBox.remove());
  } else moreBox.remove();
}
