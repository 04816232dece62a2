// The Plan view: welcome screen, the thirteen-question flow, an editor per
// section, the dashboard and the master-plan export. Every answer is saved at
// once through the plan model; every figure comes from the model.
import { accent, clearChildren, fig, h } from '../kit/dom.js';
import { iconElement } from '../kit/icons.js';
import { modal, toast } from '../kit/layers.js';
import { debounce, navigate, openCounty } from '../kit/bus.js';
import { errorText, isNoPackError } from '../data/call.js';
import { dropPrepared, exportPlan, openExportedPlan, preparePlan, searchPlaces, warmGuides } from '../data/commands.js';
import { isDesktop } from '../data/mode.js';
import { openExternal, pickSavePath } from '../data/shell.js';
import { formatDecimal, formatMoney, formatScore } from '../county/format.js';
import { scoreRing, settlementBadgeElement, zoningChip } from '../county/layers.js';
import { scoreColor, scoreTextColor } from '../county/scale.js';
import { loadGeo, stateLocator } from '../county/geo.js';
import { loadAllCounties } from '../county/loaders.js';
import { figure, sceneArt } from '../art/figures.js';
import { noPackPanel } from '../search/palette.js';
import { mapPreset } from '../map/map.js';
import { pioneerById, pioneerPortrait } from '../pioneers/pioneers.js';
import {
  COMMUNITY_PATHS, HOUSEHOLDS, MOTIVES, RENTER_COST, SECTION_IDS, SHORTLIST_LIMIT, SKILLS, TIERS, buildPlanDocument,
  compareSuggestions, coreItems, countyOnce, dwellingLabel, householdLabel, householdSize, isRoadPlan, launchTasks,
  loadPlan, planChecklist, planMoney, planPhases, readDesignDigest, savePlan, tierById, UNPRICED_NOTES, zoningSummary,
} from './model.js';
import {
  ITEM_QUESTION, MOVES, MUST_HAVE_CARDS, QUESTIONS, SECTIONS, TIER_CARDS, ZONING_SHORT, applyHousehold, checkLabel,
  checkStatusClass, dwellingsFor, exportBaseName, exportFileName, firstQuestionOf, fittingTier, hoursOf, nextStep,
  packFigures, questionIndex, recommendDwelling, sectionById, suggestCounties,
} from './logic.js';
import './plan.css';

const TYPE_MS = 250;
const SEARCH_MS = 180;
// Where the browser edition sends people for the desktop program: a setting.
export const DOWNLOAD_PAGE = 'https://quorvel.com';
// How a developer typesets downloaded plan data without the window: a setting.
export const PLAN_PDF_COMMAND = 'quorvel --headless, command export_plan';

let allCounties = null;
function countiesOnce() {
  allCounties ??= loadAllCounties().catch((err) => { allCounties = null; throw err; });
  return allCounties;
}

const money = (n) => formatMoney(n);
const compactMoney = (n) => formatMoney(n, { compact: true });
const plural = (n, one, many) => `${n} ${n === 1 ? one : many}`;

function ring(done, total, size) {
  const pct = total ? Math.round((done / total) * 100) : 0;
  const r = size / 2 - 5;
  const len = 2 * Math.PI * r;
  const svg = `<svg width="${size}" height="${size}" viewBox="0 0 ${size} ${size}" aria-hidden="true">`
    + `<circle cx="${size / 2}" cy="${size / 2}" r="${r}" fill="none" stroke="var(--line-2)" stroke-width="4"/>`
    + `<circle cx="${size / 2}" cy="${size / 2}" r="${r}" fill="none" stroke="var(--leaf)" stroke-width="4" stroke-linecap="round" `
    + `stroke-dasharray="${len}" stroke-dashoffset="${len * (1 - pct / 100)}" transform="rotate(-90 ${size / 2} ${size / 2})"/></svg>`;
  return h('div', { class: 'pl-ring', style: `width:${size}px;height:${size}px`, title: `${done} of ${total}` },
    h('span', { html: svg }), h('b', { class: 'pl-ring-val' }, `${pct}%`));
}

function numberOrZero(text) {
  const n = Number(text);
  return Number.isFinite(n) && text !== '' ? Math.max(0, n) : 0;
}

export async function Plan(el, { query } = {}) {
  warmGuides();
  let live = true;
  const plan = loadPlan();
  let county = null;
  let digest = null;
  let view = { mode: 'welcome' };
  let exporting = false;
  const refreshers = new Set();

  const root = h('div', { class: 'plan' });
  el.append(root);

  async function loadFirst() {
    const first = plan.where.shortlist[0];
    let c = null;
    if (first) { try { c = await countyOnce(first); } catch { c = null; } }
    let d = null;
    try { d = await readDesignDigest(c, householdSize(plan)); } catch { d = null; }
    if (!live) return;
    county = c;
    digest = d;
  }

  await loadFirst();
  try { await loadGeo(); } catch { /* locators draw empty */ }
  if (!live) return () => {};

  const save = () => savePlan(plan);
  const checklist = () => planChecklist(plan, { sim: digest });
  const refresh = () => { for (const fn of [...refreshers]) fn(); };
  const answer = () => { save(); refresh(); };

  function go(next) {
    view = next;
    render();
    el.closest('.view')?.scrollTo?.(0, 0);
    window.scrollTo(0, 0);
  }

  async function reloadCounty() {
    await loadFirst();
    if (live) refresh();
  }

  function render() {
    refreshers.clear();
    clearChildren(root);
    if (view.mode === 'welcome') root.append(welcome());
    else if (view.mode === 'flow') root.append(flow(view.q));
    else if (view.mode === 'edit') root.append(editScreen(view.section));
    else root.append(dashboard());
  }

  // ---- welcome ----

  function welcome() {
    const nameInput = h('input', { class: 'pl-input', type: 'text', maxLength: 60, placeholder: 'Your name (for the cover)', value: plan.name, 'aria-label': 'Your name' });
    nameInput.addEventListener('input', () => { plan.name = nameInput.value.slice(0, 60); save(); });
    const start = () => { plan.started = true; save(); go({ mode: 'flow', q: 0 }); };
    nameInput.addEventListener('keydown', (e) => { if (e.key === 'Enter') start(); });
    const brought = plan.why.motives.length || plan.what.dwelling || plan.how.tier || plan.who.household;
    return h('section', { class: 'pl-welcome' },
      h('div', { class: 'pl-hero', html: sceneArt('plan-hero') }),
      fig('✦', 'Your master plan'),
      h('h1', { class: 'pl-h1' }, accent("Let's sketch your *freer life,* one question at a time.")),
      h('p', { class: 'lede' }, 'A few simple questions, one at a time, mostly tapping pictures. Not sure about something? Skip it, or let us choose for you. At the end you get a plan you can print.'),
      h('ol', { class: 'pl-steps' }, SECTIONS.map((s, i) => h('li', { class: 'pl-step' },
        h('span', { class: 'pl-step-n' }, String(i + 1).padStart(2, '0')),
        h('span', { class: 'pl-step-text' }, h('b', null, s.label.toUpperCase()), h('span', null, s.question), h('small', null, s.sub)),
        h('span', { class: 'pl-step-fig', html: figure(s.figure) })))),
      brought ? h('p', { class: 'pl-note' }, 'We brought over the answers you gave in the Journey.') : null,
      h('div', { class: 'pl-welcome-go' }, nameInput,
        h('button', { class: 'btn btn-primary btn-lg pl-start', type: 'button', onClick: start }, 'Start'),
        h('button', { class: 'btn btn-quiet pl-skip-dash', type: 'button', onClick: () => { plan.started = true; save(); go({ mode: 'dash' }); } },
          'Show me the dashboard')),
      h('p', { class: 'pl-foot muted' }, 'Everything stays on this device. Take it in any order and come back any time.'));
  }

  // ---- flow ----

  function flow(q) {
    const question = QUESTIONS[q];
    const sIndex = SECTION_IDS.indexOf(question.section);
    const parts = editorParts(question.section).filter((p) => p.key === question.key).map((p) => p.el);
    const last = q === QUESTIONS.length - 1;
    const toDash = () => go({ mode: 'dash' });
    const next = () => {
      if (last) {
        toDash();
        toast("Here's your plan. Your next step is always at the top.", 'ok', 4200);
      } else go({ mode: 'flow', q: q + 1 });
    };
    return h('section', { class: 'pl-flow', dataset: { q: String(q + 1) } },
      h('div', { class: 'pl-flow-head' },
        h('ol', { class: 'pl-strip' }, SECTIONS.map((s, i) => h('li', { class: i === sIndex ? 'on' : i < sIndex ? 'done' : '' }, s.label))),
        h('button', { class: 'btn btn-quiet', type: 'button', onClick: toDash }, 'See my plan')),
      h('div', { class: 'pl-bar' }, h('span', { style: `width:${((q + 1) / QUESTIONS.length) * 100}%` })),
      h('div', { class: 'pl-count' }, `Question ${q + 1} of ${QUESTIONS.length}`),
      h('h2', { class: 'pl-q' }, accent(question.title)),
      h('p', { class: 'pl-hint' }, question.hint),
      h('div', { class: 'pl-flow-body' }, parts),
      h('div', { class: 'pl-flow-nav' },
        h('button', { class: 'btn', type: 'button', onClick: () => go(q === 0 ? { mode: 'welcome' } : { mode: 'flow', q: q - 1 }) },
          iconElement('back', 14), h('span', null, 'Back')),
        h('span', { class: 'pl-gap' }),
        last ? null : h('button', { class: 'btn btn-quiet pl-skip', type: 'button', onClick: next }, 'Skip'),
        h('button', { class: 'btn btn-primary pl-next', type: 'button', onClick: next }, last ? 'See my plan' : 'Next')));
  }

  // ---- section editor ----

  function checklistEl(section, { compact = false, dash = false } = {}) {
    const box = h('ul', { class: compact ? 'pl-check pl-check-compact' : 'pl-check' });
    const draw = () => {
      clearChildren(box);
      for (const item of checklist()[section]) {
        const li = h('li', { class: item.done ? 'done' : '', dataset: { item: item.id } });
        if (item.manual) {
          const box2 = h('input', { type: 'checkbox', checked: item.done });
          box2.addEventListener('change', () => {
            if (item.id === 'rules') plan.where.checkedRules = box2.checked;
            else plan.who.introduced = box2.checked;
            answer();
          });
          li.append(h('label', { class: 'pl-check-row' }, box2, h('span', null, item.text)));
        } else {
          const row = h(dash ? 'button' : 'span', { class: 'pl-check-row', type: dash ? 'button' : null,
            onClick: dash ? () => go({ mode: 'edit', section }) : null },
          iconElement(item.done ? 'check' : 'minus', 14), h('span', null, item.text));
          li.append(row);
        }
        if (item.extra && !item.done) li.append(h('span', { class: 'pl-optional' }, 'Optional'));
        box.append(li);
      }
    };
    draw();
    refreshers.add(draw);
    return box;
  }

  function sectionCounts(section) {
    const core = coreItems(checklist()[section]);
    return { done: core.filter((i) => i.done).length, total: core.length };
  }

  function stepper(current) {
    const box = h('nav', { class: 'pl-stepper' });
    const draw = () => {
      clearChildren(box);
      SECTIONS.forEach((s, i) => {
        const { done, total } = sectionCounts(s.id);
        box.append(h('button', {
          class: `pl-stepper-item${s.id === current ? ' on' : ''}${done === total ? ' done' : ''}`, type: 'button',
          onClick: () => go({ mode: 'edit', section: s.id }),
        }, ring(done, total, 36), h('span', null, h('b', null, s.label), h('small', null, `Step ${i + 1}`))));
      });
    };
    draw();
    refreshers.add(draw);
    return box;
  }

  function editScreen(section) {
    const s = sectionById(section);
    const toDash = () => go({ mode: 'dash' });
    return h('section', { class: 'pl-edit', dataset: { section } },
      h('button', { class: 'link pl-back', type: 'button', onClick: toDash }, iconElement('back', 14), h('span', null, 'Master plan')),
      stepper(section),
      h('h2', { class: 'pl-h2' }, accent(s.title)),
      h('p', { class: 'lede' }, `${s.sub}.`),
      checklistEl(section, { compact: true }),
      h('div', { class: 'pl-editor' }, editorParts(section).map((p) => p.el)),
      h('div', { class: 'pl-edit-nav' },
        h('button', { class: 'btn', type: 'button', onClick: toDash }, 'Dashboard'),
        h('button', { class: 'btn btn-primary', type: 'button', onClick: toDash }, 'Done')));
  }

  function editorParts(section) {
    if (section === 'why') return whyParts();
    if (section === 'where') return whereParts();
    if (section === 'what') return whatParts();
    if (section === 'who') return whoParts();
    return howParts();
  }

  const part = (key, heading, hint, ...body) => ({
    key,
    el: h('div', { class: 'pl-part', dataset: { part: key } },
      heading ? h('h3', { class: 'pl-part-head' }, heading) : null,
      hint ? h('p', { class: 'pl-part-hint muted' }, hint) : null, body),
  });

  function chip(label, on, toggle) {
    const b = h('button', { class: on ? 'pl-chip on' : 'pl-chip', type: 'button', 'aria-pressed': String(on) }, label);
    b.addEventListener('click', () => {
      const now = toggle();
      b.classList.toggle('on', now);
      b.setAttribute('aria-pressed', String(now));
    });
    return b;
  }

  function toggleIn(list, value) {
    const i = list.indexOf(value);
    if (i >= 0) list.splice(i, 1);
    else list.push(value);
    answer();
    return i < 0;
  }

  function textBox(value, placeholder, rows, store) {
    const t = h('textarea', { class: 'pl-text', rows, placeholder });
    t.value = value;
    const later = debounce(() => { store(t.value); answer(); }, TYPE_MS);
    t.addEventListener('input', later);
    return t;
  }

  // ---- why ----

  function whyParts() {
    return [
      part('motives', 'What are you moving toward?', 'Tap any that feel true. There are no wrong answers, and you can change them later.',
        h('div', { class: 'pl-chips' }, MOTIVES.map((m) => chip(m, plan.why.motives.includes(m), () => toggleIn(plan.why.motives, m))))),
      part('statement', 'Say it in a sentence or two', 'This goes on the first page of your plan, for the hard days.',
        textBox(plan.why.statement, 'In your own words: what does a good ordinary day look like? What are you leaving behind?', 3,
          (v) => { plan.why.statement = v; })),
    ];
  }

  // ---- where ----

  function whereParts() {
    const suggestions = h('div', { class: 'pl-suggest' });
    const cards = h('div', { class: 'pl-cards' });
    const compare = h('div', { class: 'pl-compare' });
    const hits = h('ul', { class: 'pl-hits' });
    const search = h('input', { class: 'pl-input pl-search', type: 'search', placeholder: 'Search a county (e.g. Lewis, Coos, Taos)…', 'aria-label': 'Search a county', autocomplete: 'off' });
    let searchTurn = 0;

    function addCounty(code) {
      if (plan.where.shortlist.includes(code)) return;
      if (plan.where.shortlist.length >= SHORTLIST_LIMIT) {
        toast('Your shortlist holds 3. Remove one first.', 'error', 4000);
        return;
      }
      plan.where.shortlist.push(code);
      save();
      search.value = '';
      clearChildren(hits);
      drawAll();
      refresh();
      reloadCounty();
    }

    function removeCounty(code) {
      plan.where.shortlist = plan.where.shortlist.filter((c) => c !== code);
      save();
      drawAll();
      refresh();
      reloadCounty();
    }

    function makeFirst(code) {
      plan.where.shortlist = [code, ...plan.where.shortlist.filter((c) => c !== code)];
      save();
      drawAll();
      reloadCounty();
    }

    async function drawSuggestions() {
      clearChildren(suggestions);
      if (plan.where.shortlist.length >= SHORTLIST_LIMIT) return;
      suggestions.append(h('p', { class: 'muted' }, 'Finding places that fit…'));
      let rows;
      try { rows = await countiesOnce(); } catch { rows = null; }
      if (!live) return;
      clearChildren(suggestions);
      if (!rows) {
        suggestions.append(h('p', { class: 'pl-part-hint' }, 'Suggestions need the county data on this device. You can still type a county below.'));
        return;
      }
      const picked = plan.where.mustHaves;
      // A figure the whole pack lacks is said once, not shown as a dash on every suggestion.
      const { scores, landPrices, note } = packFigures(rows);
      suggestions.append(
        h('h3', { class: 'pl-part-head' }, picked.length ? 'Places that fit what you picked' : 'Popular places to start'),
        h('p', { class: 'pl-part-hint muted' }, 'Tap one to add it to your plan. You can swap it any time.'),
        note ? h('p', { class: 'pl-part-hint muted pl-sug-nodata' }, note) : null,
        h('div', { class: 'pl-suggest-list' }, suggestCounties(rows, picked, plan.where.shortlist).map((c) =>
          h('button', { class: 'pl-suggestion', type: 'button', dataset: { fips: c.fips }, onClick: () => addCounty(c.fips) },
            scores ? h('span', { class: 'pl-sug-score', style: `background:${scoreColor(c.score_overall)};color:${scoreTextColor(c.score_overall)}` },
              formatScore(c.score_overall)) : null,
            h('span', { class: 'pl-sug-text' }, h('b', null, c.full_name ?? c.name),
              h('small', null, [c.state, typeof c.temp_min_f === 'number' ? `${Math.round(c.temp_min_f)}°F winter low` : null,
                landPrices ? `${compactMoney(c.land_cost_per_acre)}/acre` : null].filter(Boolean).join(' · '))),
            h('span', { class: 'btn btn-quiet' }, iconElement('plus', 14), 'Add')))));
    }

    function drawCards() {
      clearChildren(cards);
      if (!plan.where.shortlist.length) {
        cards.append(h('p', { class: 'pl-empty' }, h('b', null, 'No counties yet.'),
          ' Tap a suggestion above, or type a county below. You can have up to three.'));
        return;
      }
      plan.where.shortlist.forEach((code, i) => cards.append(countyCard(code, i, { removeCounty, makeFirst })));
    }

    function drawCompare() {
      clearChildren(compare);
      if (plan.where.shortlist.length >= SHORTLIST_LIMIT) return;
      const codes = compareSuggestions(plan).slice(0, 4);
      if (!codes.length) return;
      compare.append(h('span', { class: 'muted' }, 'From your compare list:'));
      for (const code of codes) {
        const b = h('button', { class: 'pl-chip', type: 'button', onClick: () => addCounty(code) }, code);
        countyOnce(code).then((c) => { b.textContent = `${c.full_name}, ${c.state}`; }, () => {});
        compare.append(b);
      }
    }

    function drawAll() {
      drawSuggestions();
      drawCards();
      drawCompare();
      for (const b of hits.querySelectorAll('button')) {
        b.disabled = plan.where.shortlist.length >= SHORTLIST_LIMIT || plan.where.shortlist.includes(b.dataset.fips);
      }
    }

    const runSearch = debounce(async () => {
      const text = search.value.trim();
      const mine = ++searchTurn;
      if (text.length < 2) { clearChildren(hits); return; }
      let found = [];
      try { found = await searchPlaces(text); } catch { found = []; }
      if (!live || mine !== searchTurn) return;
      clearChildren(hits);
      const counties = (Array.isArray(found) ? found : []).filter((x) => x.kind === 'county').slice(0, 8);
      if (!counties.length) { hits.append(h('li', { class: 'muted' }, 'No counties match.')); return; }
      for (const hit of counties) {
        const added = plan.where.shortlist.includes(hit.id);
        hits.append(h('li', null, h('span', null, h('b', null, hit.label), h('small', null, hit.sub ?? '')),
          h('button', { class: 'btn btn-quiet', type: 'button', dataset: { fips: hit.id },
            disabled: added || plan.where.shortlist.length >= SHORTLIST_LIMIT, onClick: () => addCounty(hit.id) },
          added ? 'Added' : 'Add')));
      }
    }, SEARCH_MS);
    search.addEventListener('input', () => {
      if (search.value.trim().length < 2) { searchTurn++; clearChildren(hits); return; }
      runSearch();
    });

    const placeCards = h('div', { class: 'pl-musts' }, MUST_HAVE_CARDS.map((m) => {
      const on = plan.where.mustHaves.includes(m.id);
      const b = h('button', { class: on ? 'pl-must on' : 'pl-must', type: 'button', 'aria-pressed': String(on), dataset: { must: m.id } },
        h('span', { class: `pl-must-art pl-must-${m.id}` }), h('b', null, m.label), h('small', null, m.sub));
      b.addEventListener('click', () => {
        const now = toggleIn(plan.where.mustHaves, m.id);
        b.classList.toggle('on', now);
        b.setAttribute('aria-pressed', String(now));
        drawSuggestions();
      });
      return b;
    }));

    drawAll();
    return [
      part('place', 'What would you like in a place?', 'Pick as many as you like, or none.',
        h('p', { class: 'pl-context' }, "Every county in the US sets its own rules for tiny homes, composting toilets and building, and the weather and land prices change a lot from one to the next. So your plan picks a county. You don't need to know any yet: tell us what you'd like and we'll suggest some."),
        placeCards),
      part('county', null, null, suggestions,
        h('div', { class: 'pl-row' }, h('h3', { class: 'pl-part-head' }, 'Your counties (up to 3)'),
          h('button', { class: 'btn btn-quiet', type: 'button', onClick: () => { mapPreset({ metric: 'score_overall' }); navigate('/map'); } },
            iconElement('map', 14), 'See them on the map')),
        h('p', { class: 'pl-part-hint muted' }, 'Your first choice is the one the rest of the plan uses for weather, sun and rules. Add one or two more to compare.'),
        cards,
        h('details', { class: 'pl-fold' }, h('summary', null, 'Already know where you want to live? Type your county'), search, hits),
        compare),
    ];
  }

  function countyCard(code, i, { removeCounty, makeFirst }) {
    const card = h('article', { class: 'pl-county', dataset: { fips: code } }, h('div', { class: 'pl-county-wait muted' }, 'Loading…'));
    const remove = () => h('button', { class: 'btn btn-quiet', type: 'button', onClick: () => removeCounty(code) }, 'Remove');
    countyOnce(code).then((c) => {
      if (!live) return;
      clearChildren(card);
      const stat = (label, value) => h('div', { class: 'pl-stat' }, h('small', null, label), h('b', null, value));
      const deg = (n) => (typeof n === 'number' ? `${Math.round(n)}°F` : '—');
      card.append(
        h('div', { class: 'pl-county-head' }, scoreRing(c.score_overall, 62),
          h('div', { class: 'pl-county-id' },
            h('span', { class: 'pl-tag' }, i === 0 ? 'First choice' : `Option ${i + 1}`),
            settlementBadgeElement(c.settlement, { size: 'sm' }),
            h('h4', null, `${c.full_name}, ${c.state}`),
            h('small', { class: 'muted' }, typeof c.rank === 'number' ? `#${c.rank} in the state by Ondrel Score` : `Ondrel Score ${formatScore(c.score_overall)}`)),
          h('span', { class: 'pl-county-loc', html: stateLocator(c.state, c.fips, { width: 120 }) })),
        h('ul', { class: 'pl-zoning' }, zoningSummary(c).slice(0, 4).map((z) =>
          h('li', null, h('span', null, ZONING_SHORT[z.topic]), zoningChip(z.status, z.topic)))),
        h('div', { class: 'pl-stats' },
          stat('Land / acre', money(c.land_cost_per_acre)), stat('Home value', compactMoney(c.home_value)),
          stat('Rent / mo', money(c.rent_median)),
          stat('Rain', typeof c.rainfall_in === 'number' ? `${formatDecimal(c.rainfall_in)} in` : '—'),
          stat('Winter low', deg(c.temp_min_f)), stat('Summer high', deg(c.temp_max_f))),
        h('div', { class: 'pl-county-foot' },
          h('button', { class: 'btn', type: 'button', onClick: () => openCounty(code) }, 'Full profile'),
          i > 0 ? h('button', { class: 'btn btn-quiet', type: 'button', onClick: () => makeFirst(code) }, 'Make first choice') : null,
          remove()));
    }, (err) => {
      if (!live) return;
      clearChildren(card);
      if (isNoPackError(err)) card.append(noPackPanel({ compact: true }), remove());
      else card.append(h('p', null, `County ${code} isn't in this pack.`), remove());
    });
    return card;
  }

  // ---- what ----

  function openSimulator() {
    const q = new URLSearchParams();
    if (plan.where.shortlist[0]) q.set('county', plan.where.shortlist[0]);
    if (plan.what.dwelling) q.set('dwelling', plan.what.dwelling);
    if (plan.how.tier) q.set('tier', plan.how.tier);
    const s = q.toString();
    navigate(s ? `/sim?${s}` : '/sim');
  }

  function whatParts() {
    const dwellings = h('div', { class: 'pl-cards-grid' });
    const picked = h('p', { class: 'pl-picked', hidden: true });
    const drawDwellings = () => {
      clearChildren(dwellings);
      dwellings.append(h('button', { class: 'pl-card pl-choose', type: 'button', onClick: () => {
        const r = recommendDwelling({ move: plan.what.move, motives: plan.why.motives, adults: plan.who.adults,
          children: plan.who.children, savings: plan.how.savings, mustHaves: plan.where.mustHaves });
        plan.what.dwelling = r.id;
        answer();
        drawDwellings();
        picked.hidden = false;
        picked.textContent = `We picked: ${dwellingLabel(r.id)}. ${r.reason} Tap another one any time.`;
      } }, h('span', { class: 'pl-card-fig', html: figure('default') }), h('b', null, "I don't know. Choose for me"),
      h('small', null, "We'll pick one from your other answers and tell you why.")));
      for (const d of dwellingsFor(plan.what.move)) {
        const on = plan.what.dwelling === d.id;
        dwellings.append(h('button', { class: on ? 'pl-card on' : 'pl-card', type: 'button', dataset: { dwelling: d.id },
          onClick: () => { plan.what.dwelling = d.id; picked.hidden = true; answer(); drawDwellings(); } },
        h('span', { class: 'pl-card-fig', html: figure(d.id === 'house' ? 'cabin' : d.id) }), h('b', null, d.label), h('small', null, d.sub)));
      }
    };
    drawDwellings();
    const moves = h('div', { class: 'pl-cards-grid' }, MOVES.map((m) => h('button', {
      class: plan.what.move === m.id ? 'pl-card on' : 'pl-card', type: 'button', dataset: { move: m.id },
      onClick: (e) => {
        plan.what.move = m.id;
        answer();
        for (const b of e.currentTarget.parentElement.children) b.classList.toggle('on', b.dataset.move === m.id);
        drawDwellings();
      },
    }, h('span', { class: 'pl-card-fig', html: figure(m.figure) }), h('b', null, m.label), h('small', null, m.sub))));
    const designed = (digest?.itemCount ?? 0) >= 3;
    const simCall = h('div', { class: 'pl-call' },
      h('b', null, designed ? 'Your Simulator design' : 'Next, if you like: see it in 3D'),
      h('p', { class: 'muted' }, designed
        ? 'Your power, water, heat and toilet are worked out in the Simulator. Open it to change anything.'
        : "The Simulator lays out your home with power, water, heat and a toilet, and adds up the cost. It's optional: your plan works without it."),
      h('button', { class: 'btn', type: 'button', onClick: openSimulator }, iconElement('sim', 14), designed ? 'Open my design' : 'Open the Simulator'));
    return [
      part('move', 'Do you want to move around, or stay in one place?', null, moves),
      part('dwelling', 'What would you like to live in?', 'Every one of these has been lived in happily on very little. You can change your mind later.',
        dwellings, picked, simCall),
    ];
  }

  // ---- who ----

  function whoParts() {
    const counters = h('div', { class: 'pl-counters' });
    const households = h('div', { class: 'pl-chips' });
    const drawHouseholds = () => {
      clearChildren(households);
      for (const x of HOUSEHOLDS) {
        households.append(h('button', { class: plan.who.household === x.id ? 'pl-chip on' : 'pl-chip', type: 'button', dataset: { household: x.id },
          onClick: () => { Object.assign(plan.who, applyHousehold(plan.who, x.id)); answer(); drawHouseholds(); drawCounters(); } }, x.label));
      }
    };
    const counter = (label, key, min, max) => {
      const set = (d) => {
        plan.who[key] = Math.min(max, Math.max(min, plan.who[key] + d));
        answer();
        drawCounters();
      };
      return h('div', { class: 'pl-counter', dataset: { counter: key } }, h('span', null, label),
        h('button', { class: 'btn btn-quiet', type: 'button', 'aria-label': `Fewer ${label.toLowerCase()}`, disabled: plan.who[key] <= min, onClick: () => set(-1) }, iconElement('minus', 14)),
        h('b', { class: 'pl-counter-n' }, String(plan.who[key])),
        h('button', { class: 'btn btn-quiet', type: 'button', 'aria-label': `More ${label.toLowerCase()}`, disabled: plan.who[key] >= max, onClick: () => set(1) }, iconElement('plus', 14)));
    };
    function drawCounters() {
      clearChildren(counters);
      counters.append(counter('Adults', 'adults', 1, 12), counter('Children', 'children', 0, 12));
    }
    drawHouseholds();
    drawCounters();
    const paths = h('div', { class: 'pl-paths', role: 'radiogroup' });
    const drawPaths = () => {
      clearChildren(paths);
      for (const c of COMMUNITY_PATHS) {
        const on = plan.who.community === c.id;
        paths.append(h('div', { class: on ? 'pl-path on' : 'pl-path', role: 'radio', 'aria-checked': String(on), tabindex: '0', dataset: { community: c.id },
          onClick: () => { plan.who.community = c.id; answer(); drawPaths(); },
          onKeydown: (e) => { if (e.key === ' ' || e.key === 'Enter') { e.preventDefault(); plan.who.community = c.id; answer(); drawPaths(); } } },
        h('b', null, c.label), h('small', null, c.sub),
        c.link ? h('button', { class: 'btn btn-quiet', type: 'button', onClick: (e) => { e.stopPropagation(); navigate(c.link.route); } }, c.link.label) : null));
      }
    };
    drawPaths();
    return [
      part('household', "Who's coming?", null, households, counters),
      part('skills', 'What can your household already do?', null,
        h('div', { class: 'pl-chips' }, SKILLS.map((s) => chip(s, plan.who.skills.includes(s), () => toggleIn(plan.who.skills, s))))),
      part('community', 'Where will your people come from?', null, paths),
      part('note', 'Anyone in particular you want nearby? (optional)',
        "Write down people, groups or events you'd like to be close to or get in touch with. It goes in your plan as a reminder.",
        textBox(plan.who.note, "For example: my brother who wants to come later, the permaculture group in town, a homestead fair we'd like to visit", 2,
          (v) => { plan.who.note = v; }),
        h('div', { class: 'pl-call' }, h('b', null, 'Meet people at the same stage'),
          h('p', { class: 'muted' }, "Find people near you, or heading where you're heading, and talk one-on-one or in small circles."),
          h('button', { class: 'btn', type: 'button', onClick: () => navigate('/connect') }, iconElement('connect', 14), 'Connect'))),
    ];
  }

  // ---- how ----

  function budgetBlock() {
    const box = h('div', { class: 'pl-budget' });
    const draw = () => {
      clearChildren(box);
      const m = planMoney(plan, digest, county);
      const wage = Number(plan.how.wage) || 0;
      const cell = (label, value, note) => h('div', { class: 'pl-stat pl-budget-cell', dataset: { cell: label } }, h('small', null, label), h('b', null, value), h('span', { class: 'muted' }, note));
      const gear = m.gearLow === 0 && m.gearHigh === 0 ? '—'
        : m.gearHigh > m.gearLow ? `${compactMoney(m.gearLow)}–${compactMoney(m.gearHigh)}` : compactMoney(m.gearLow);
      const gearNote = { sim: 'From your Simulator design', tier: `Typical ${tierById(plan.how.tier)?.label ?? ''} total`,
        none: tierById(plan.how.tier) ? 'This tier has no set price: design it in the Simulator' : 'Design or pick a tier' }[m.gearSource];
      box.append(cell('Gear', gear, gearNote));
      const known = m.cashToMoveIn !== null;
      if (!known) {
        box.append(cell('Land', m.land !== null ? money(m.land) : '—', m.land !== null && county
          ? `${plural(m.landAcres, 'acre', 'acres')} at ${money(county.land_cost_per_acre)}/acre`
          : m.unpriced === 'land' ? 'No land price in this pack' : 'Not needed, included, or no county yet'));
      }
      box.append(cell(known ? 'Cash to move in' : 'Up front', m.upfrontLow ? money(m.upfrontLow) : '—',
        known ? 'Down payments and must-haves, as in the Simulator'
          : plan.how.savings > 0 ? `${money(plan.how.savings)} saved` : 'Before savings'));
      box.append(cell('Time to goal', m.monthsToGoal === null ? '—' : m.monthsToGoal === 0 ? 'Ready now' : `${m.monthsToGoal} mo`,
        m.unpriced ? UNPRICED_NOTES[m.unpriced] : plan.how.monthly > 0 ? `Saving ${money(plan.how.monthly)}/mo` : 'Add a monthly amount'));
      box.append(cell('Monthly after', `${money(m.monthlyBurn)}/mo`, wage > 0
        ? `≈${Math.round(hoursOf(m.monthlyBurn, wage))} h of work a week vs ${Math.round(hoursOf(RENTER_COST, wage))} renting`
        : isRoadPlan(plan) ? 'ZDOP road budget' : 'Loan payments and bills'));
    };
    draw();
    refreshers.add(draw);
    return box;
  }

  function timelineBlock() {
    const box = h('div', { class: 'pl-timeline' });
    const draw = () => {
      clearChildren(box);
      const phases = planPhases(plan, planMoney(plan, digest, county), county);
      const first = phases[0].start.getTime();
      const span = Math.max(1, Math.max(...phases.map((p) => p.end.getTime())) - first);
      box.append(h('p', { class: 'pl-part-hint muted' }, 'Your road from today to your first season there, in steps. The number is the order you do them in, and each step has its own colour so you can follow it along. The bar shows when that step happens, from now (left) to your first season (right), and the list beside it says what to do.'));
      phases.forEach((p, i) => {
        const left = ((p.start.getTime() - first) / span) * 100;
        const width = Math.max(3, ((p.end.getTime() - p.start.getTime()) / span) * 100);
        box.append(h('div', { class: `pl-phase pl-phase-${i % 5}`, dataset: { phase: p.id } },
          h('span', { class: 'pl-phase-n' }, String(i + 1)),
          h('div', { class: 'pl-phase-name' }, h('b', null, p.name), h('small', null, p.when)),
          h('div', { class: 'pl-phase-track' }, h('span', { style: `left:${left}%;width:${Math.min(width, 100 - left)}%` })),
          h('ul', { class: 'pl-phase-items' }, p.items.map((t) => h('li', null, t)))));
      });
    };
    draw();
    refreshers.add(draw);
    return box;
  }

  function moneyField(label, key, unit, step) {
    const input = h('input', { class: 'pl-input pl-num', type: 'number', min: 0, step, 'aria-label': label, dataset: { field: key } });
    input.value = plan.how[key] ? String(plan.how[key]) : '';
    input.addEventListener('input', debounce(() => { plan.how[key] = numberOrZero(input.value); answer(); }, TYPE_MS));
    return h('label', { class: 'pl-field' }, h('span', null, label), h('span', { class: 'pl-field-in' }, '$', input, unit ? h('small', null, unit) : null));
  }

  function howParts() {
    const dwelling = plan.what.dwelling;
    if (!plan.how.tier && fittingTier(dwelling)) {
      plan.how.tier = fittingTier(dwelling);
      save();
    }
    const lower = (dwellingLabel(dwelling) ?? '').toLowerCase();
    const tiers = h('div', { class: 'pl-cards-grid pl-tiers' });
    const drawTiers = () => {
      clearChildren(tiers);
      for (const t of TIERS) {
        const card = TIER_CARDS[t.id];
        tiers.append(h('button', { class: plan.how.tier === t.id ? 'pl-card pl-tier on' : 'pl-card pl-tier', type: 'button', dataset: { tier: t.id },
          onClick: () => { plan.how.tier = t.id; answer(); drawTiers(); } },
        dwelling && fittingTier(dwelling) === t.id ? h('span', { class: 'pl-tag' }, `Fits your ${lower}`) : null,
        h('b', null, card.name),
        h('span', { class: 'pl-tier-price' }, t.price === null ? 'Land + build' : `about ${money(t.price)}`),
        h('small', null, card.blurb),
        h('ul', null, (dwelling ? t.items.slice(1) : t.items).map((x) => h('li', null, x)))));
      }
    };
    drawTiers();
    const target = h('input', { class: 'pl-input', type: 'month', value: plan.how.target, 'aria-label': 'Target move', dataset: { field: 'target' } });
    target.addEventListener('change', () => {
      plan.how.target = /^\d{4}-\d{2}$/.test(target.value) ? target.value : '';
      answer();
    });
    const launch = h('ul', { class: 'pl-launch' });
    const drawLaunch = () => {
      clearChildren(launch);
      for (const t of launchTasks(plan)) {
        const done = plan.how.launch[t.id] === true;
        const toggle = () => { plan.how.launch[t.id] = !done; answer(); drawLaunch(); };
        launch.append(h('li', { class: done ? 'done' : '', role: 'checkbox', 'aria-checked': String(done), tabindex: '0', dataset: { task: t.id },
          onClick: toggle, onKeydown: (e) => { if (e.key === ' ' || e.key === 'Enter') { e.preventDefault(); toggle(); } } },
        h('span', { class: 'pl-tick' }, done ? iconElement('check', 12) : null),
        h('span', { class: 'pl-day' }, `DAY ${t.day}`), h('span', null, t.text)));
      }
    };
    drawLaunch();
    return [
      part('tier', 'How much do you want to spend getting set up?', dwelling
        ? `This doesn't change your ${lower}. These are the four budget levels from our Zero Dollar Ondrel Plan: they set how much you spend on power, water, heat and the rest. We've marked the one that fits.`
        : 'These are the four budget levels from our Zero Dollar Ondrel Plan, from a bare-bones start to land and a cabin. Each one lists what the money buys.',
      tiers),
      part('money', 'Money and timing', "Rough numbers are fine. They work out when you could move and what life costs once you're there.",
        h('div', { class: 'pl-fields' },
          moneyField('Saved so far', 'savings', null, 50), moneyField('Can save each month', 'monthly', '/mo', 50),
          moneyField('Your hourly wage', 'wage', '/h', 1),
          h('label', { class: 'pl-field' }, h('span', null, 'Target move'), target)),
        budgetBlock(), timelineBlock()),
      part('launch', 'The 60-day launch', null, launch,
        h('p', { class: 'pl-fine muted' }, 'Quorvel is not a financial advisor. Figures are planning estimates; check live prices, card terms and local rules before you commit.')),
    ];
  }

  // ---- dashboard ----

  function sectionCard(s, body, extraButton) {
    const { done, total } = sectionCounts(s.id);
    const verb = done === 0 ? 'Start' : 'Edit';
    return h('article', { class: `pl-dcard pl-dcard-${s.id}`, dataset: { section: s.id } },
      h('div', { class: 'pl-dcard-head' },
        h('div', null, h('small', { class: 'pl-kicker' }, s.label.toUpperCase()), h('h3', null, s.question)),
        ring(done, total, 52)),
      h('div', { class: 'pl-dcard-body' }, body),
      checklistEl(s.id, { dash: true }),
      h('div', { class: 'pl-dcard-foot' },
        h('button', { class: 'btn btn-primary', type: 'button', onClick: () => go({ mode: 'edit', section: s.id }) }, `${verb} ${s.label.toLowerCase()}`),
        extraButton));
  }

  function whereBody() {
    if (!plan.where.shortlist.length) return h('p', { class: 'muted' }, "Pick what you'd like in a place, and we'll suggest counties that fit");
    const list = h('ul', { class: 'pl-dcounties' });
    plan.where.shortlist.forEach((code, i) => {
      const li = h('li', { dataset: { fips: code } }, code);
      list.append(li);
      countyOnce(code).then((c) => {
        if (!live) return;
        clearChildren(li);
        const thow = zoningSummary(c)[0];
        li.append(h('button', { class: 'pl-dcounty', type: 'button', onClick: () => openCounty(code) },
          h('b', { class: 'pl-dscore', style: `color:${scoreColor(c.score_overall)}` }, formatScore(c.score_overall)),
          h('span', null, h('b', null, c.full_name),
            h('small', null, `${c.state} · ${money(c.land_cost_per_acre)}/acre · ${typeof c.rainfall_in === 'number' ? `${formatDecimal(c.rainfall_in)} in rain` : 'rain n/a'}`)),
          zoningChip(thow.status, 'thow'),
          i === 0 ? h('span', { class: 'pl-county-loc', html: stateLocator(c.state, c.fips, { width: 84 }) }) : null));
      }, () => { if (live) li.textContent = `${code} (not in this pack)`; });
    });
    return list;
  }

  function whatBody() {
    const label = dwellingLabel(plan.what.dwelling);
    const designed = (digest?.itemCount ?? 0) >= 3;
    const head = label ? h('div', { class: 'pl-dwelling' }, h('span', { class: 'pl-card-fig', html: figure(plan.what.dwelling === 'house' ? 'cabin' : plan.what.dwelling) }), h('b', null, label)) : null;
    if (!designed) {
      return [head, h('p', null, h('b', null, 'Not designed yet, and that\'s fine.')),
        h('p', { class: 'muted' }, 'When you\'re ready, the Simulator lays out your home in 3D with power, water, heat and a toilet, and adds up the cost.'),
        h('button', { class: 'btn btn-quiet', type: 'button', onClick: openSimulator }, 'Open the Simulator')];
    }
    const m = digest.math;
    const cost = m ? (m.costHigh > m.costLow ? `${compactMoney(m.costLow)}–${compactMoney(m.costHigh)}` : compactMoney(m.costLow)) : '—';
    return [head, h('div', { class: 'pl-stat' }, h('small', null, 'Gear cost'), h('b', null, cost),
      h('span', { class: 'muted' }, digest.preset ?? `${digest.itemCount} items placed`)),
    h('div', { class: 'pl-chips' }, (m?.checks ?? []).map((c) => h('span', { class: `chip chip-${checkStatusClass(c.status)}`, title: c.detail },
      h('b', null, c.label), ' ', checkLabel(c))))];
  }

  function whoBody() {
    const w = plan.who;
    if (!w.household && !w.skills.length && !w.community) {
      return h('p', { class: 'muted' }, "Add who's coming, what they can do, and where your community will come from");
    }
    const icons = [];
    for (let i = 0; i < Math.min(6, w.adults + w.children); i++) icons.push(iconElement('user', i < w.adults ? 22 : 16));
    const community = COMMUNITY_PATHS.find((c) => c.id === w.community);
    return [h('div', { class: 'pl-people' }, icons),
      h('p', null, h('b', null, householdLabel(w.household) ?? 'Household'), ` ${plural(w.adults, 'adult', 'adults')}`,
        w.children > 0 ? ` · ${plural(w.children, 'child', 'children')}` : ''),
      community ? h('p', { class: 'muted' }, community.label) : null,
      h('div', { class: 'pl-chips' }, w.skills.map((s) => h('span', { class: 'pl-chip on' }, s)))];
  }

  function whyBody() {
    const thinkers = plan.why.thinkers.map(pioneerById).filter(Boolean);
    return [
      plan.why.statement.trim() ? h('blockquote', { class: 'pl-quote' }, plan.why.statement.trim())
        : h('p', { class: 'muted' }, 'Write your reasons, in your own words'),
      h('div', { class: 'pl-chips' }, plan.why.motives.map((m) => h('span', { class: 'pl-chip on' }, m))),
      thinkers.length ? h('div', { class: 'pl-thinkers' }, thinkers.map((p) => h('button', {
        class: 'pl-thinker', type: 'button', title: p.idea, onClick: () => navigate(`/thinkers?focus=${encodeURIComponent(p.id)}`),
      }, pioneerPortrait(p, 28), h('span', null, p.name)))) : null,
    ];
  }

  function dashboard() {
    const lists = checklist();
    const core = SECTION_IDS.flatMap((s) => coreItems(lists[s]));
    const done = core.filter((i) => i.done).length;
    const titleInput = h('input', { class: 'pl-title-in', type: 'text', maxLength: 60, placeholder: 'My Ondrel Plan', value: plan.title, 'aria-label': 'Plan title' });
    const nameInput = h('input', { class: 'pl-name-in', type: 'text', maxLength: 60, placeholder: 'Your name', value: plan.name, 'aria-label': 'Your name' });
    titleInput.addEventListener('input', debounce(() => { plan.title = titleInput.value.slice(0, 60); save(); }, TYPE_MS));
    nameInput.addEventListener('input', debounce(() => { plan.name = nameInput.value.slice(0, 60); save(); }, TYPE_MS));
    const exportBtn = h('button', { class: 'btn btn-primary btn-lg pl-export', type: 'button' }, iconElement('download', 16), h('span', null, 'Export master plan'));
    exportBtn.addEventListener('click', () => runExport(exportBtn));
    const walk = () => {
      const s = SECTION_IDS.find((id) => coreItems(lists[id]).some((i) => !i.done)) ?? 'why';
      go({ mode: 'flow', q: firstQuestionOf(s) });
    };
    const step = nextStep(lists);
    let nextPanel;
    if (!step) {
      nextPanel = h('section', { class: 'pl-next-step' }, h('b', null, "You're done"), h('p', null, 'Your plan is complete. Export it and print it.'));
    } else {
      const s = sectionById(step.section);
      const qi = questionIndex(ITEM_QUESTION[step.item.id]);
      nextPanel = h('section', { class: 'pl-next-step' },
        h('small', { class: 'pl-kicker' }, step.item.extra ? 'Optional next step'
          : `Your next step · ${s.label} (${SECTION_IDS.indexOf(s.id) + 1} of 5)`),
        h('h3', null, step.item.text),
        h('p', { class: 'muted' }, step.item.hint ?? `${s.sub}.`),
        h('button', { class: 'btn btn-primary', type: 'button', onClick: () => go({ mode: 'flow', q: qi >= 0 ? qi : firstQuestionOf(s.id) }) }, 'Next'));
    }
    const S = Object.fromEntries(SECTIONS.map((s) => [s.id, s]));
    const howCounts = sectionCounts('how');
    const ticks = launchTasks(plan).filter((t) => plan.how.launch[t.id] === true).length;
    const howCard = h('article', { class: 'pl-dcard pl-dcard-how', dataset: { section: 'how' } },
      h('div', { class: 'pl-dcard-head' },
        h('div', null, h('small', { class: 'pl-kicker' }, 'HOW'), h('h3', null, S.how.question)), ring(howCounts.done, howCounts.total, 52)),
      checklistEl('how', { dash: true }),
      howCounts.done === 0 ? h('p', { class: 'muted' }, "Pick a budget and a rough move date, and we'll lay out the money and the steps")
        : [budgetBlock(), timelineBlock()],
      h('div', { class: 'pl-mini' }, h('small', null, '60-day launch'), h('b', null, `${ticks} / ${launchTasks(plan).length}`)),
      h('div', { class: 'pl-dcard-foot' },
        h('button', { class: 'btn btn-primary', type: 'button', onClick: () => go({ mode: 'edit', section: 'how' }) },
          howCounts.done === 0 ? 'Start how' : 'Edit how')));
    return h('section', { class: 'pl-dash' },
      h('header', { class: 'pl-dash-head' },
        h('div', { class: 'pl-dash-title' },
          fig('✦', 'Master plan'),
          h('div', { class: 'pl-title-row' }, titleInput, h('span', { class: 'muted' }, 'by'), nameInput),
          h('p', { class: 'lede' }, done === core.length
            ? 'Every key item is in place. Export it, print it, stick it on the fridge.'
            : `${done} of ${core.length} key items done. Each card ticks itself as you fill it in; open any card to work on it.`),
          h('div', { class: 'pl-dash-actions' }, exportBtn,
            h('button', { class: 'btn', type: 'button', onClick: walk }, 'Walk me through it'))),
        h('div', { class: 'pl-dash-ring', 'aria-label': `Plan ${Math.round((done / core.length) * 100)}% complete` }, ring(done, core.length, 112),
          h('small', null, `Plan ${Math.round((done / core.length) * 100)}% complete`))),
      nextPanel,
      h('div', { class: 'pl-dgrid' },
        sectionCard(S.why, whyBody(), h('button', { class: 'btn btn-quiet', type: 'button', onClick: () => navigate('/brain-trust') }, 'Brain Trust')),
        sectionCard(S.where, whereBody(), h('button', { class: 'btn btn-quiet', type: 'button', onClick: () => navigate('/map') }, 'Map')),
        sectionCard(S.what, whatBody(), h('button', { class: 'btn btn-quiet', type: 'button', onClick: openSimulator }, 'Simulator')),
        sectionCard(S.who, whoBody(), h('button', { class: 'btn btn-quiet', type: 'button', onClick: () => navigate('/connect') }, 'Connect')),
        howCard));
  }

  // ---- export ----

  function browserExportDialog(text, base) {
    let close = null;
    const download = () => {
      const url = URL.createObjectURL(new Blob([text], { type: 'application/json' }));
      const a = h('a', { href: url, download: `Quorvel-${base}.json` });
      document.body.append(a);
      a.click();
      a.remove();
      setTimeout(() => URL.revokeObjectURL(url), 1000);
    };
    close = modal(h('div', { class: 'pl-export-dialog' },
      fig('PDF', 'Master plan'),
      h('h2', null, accent('PDF export is *available in the desktop app.*')),
      h('p', null, "This browser preview can't render the master plan PDF: the typesetting engine, fonts and maps live in the desktop and phone apps. Open Quorvel and press Export there. Your plan is saved on this device."),
      PLAN_PDF_COMMAND ? h('p', { class: 'muted' }, `Developers: the plan data renders with  ${PLAN_PDF_COMMAND}`) : null,
      h('div', { class: 'pl-dash-actions' },
        h('button', { class: 'btn', type: 'button', onClick: download }, 'Download plan data (.json)'),
        h('button', { class: 'btn', type: 'button', onClick: () => openExternal(DOWNLOAD_PAGE) }, 'Get the desktop app'),
        h('button', { class: 'btn btn-primary', type: 'button', onClick: () => close() }, 'OK'))), { label: 'Master plan' });
  }

  async function runExport(button) {
    if (exporting) return;
    exporting = true;
    button.disabled = true;
    try {
      const base = exportBaseName(plan.title);
      const text = JSON.stringify(await buildPlanDocument(plan));
      if (!isDesktop) {
        browserExportDialog(text, base);
        return;
      }
      preparePlan(text);
      const path = await pickSavePath(exportFileName(plan.title)).catch((err) => {
        dropPrepared();
        throw err;
      });
      if (!path) {
        dropPrepared();
        return;
      }
      toast('Typesetting your master plan…', 'info', 2400);
      const result = await exportPlan(text, path);
      plan.exportedAt = Date.now();
      save();
      const file = String(result?.path ?? path).split(/[\\/]/).pop();
      toast(`Saved your ${result?.pages}-page master plan as ${file}`, 'ok', 9000, {
        label: 'Open',
        run: () => openExportedPlan().catch((err) => toast(errorText(err), 'error', 6000)),
      });
    } catch (err) {
      toast(errorText(err), 'error', 6000);
    } finally {
      exporting = false;
      button.disabled = false;
    }
  }

  // ---- first state ----

  const edit = query?.get('edit');
  const stepTo = query?.get('step');
  if (edit && sectionById(edit)) view = { mode: 'edit', section: edit };
  else if (stepTo && sectionById(stepTo)) view = { mode: 'flow', q: firstQuestionOf(stepTo) };
  else view = plan.started ? { mode: 'dash' } : { mode: 'welcome' };
  go(view);

  return () => { live = false; refreshers.clear(); };
}
