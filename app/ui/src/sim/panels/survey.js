// The questionnaire: Wren's full-screen conversation over the scene. Its
// answers become plan inputs handed to the host's finish(); the scene is
// not touched until then. Built from nodes, never from HTML text.
import { h, clearChildren, appendChildren } from '../../kit/dom.js';
import { SITES } from '../../data/settings.js';
import {
  surveyAnswers, setGroup, finishInputs, parseAmount, cleanName, foodShare,
  shownSteps, answered, answerOf, setAnswer, skipAnswer, textOf, wishesOf, animalChoices, foodNote,
  bestCounties, searchArea, landForSaleLinks, landBudget, placeSuggestions, PlaceSearch, PHOTON_CREDIT, MAX_HITS,
  SEARCH_DELAY_MS, countyLabel, REGIONS, STATES, LIMITS, regionById, stateName, homeSuggestion, creditById,
} from '../survey/index.js';
import { HOME_TYPES } from '../homes/types.js';
import './survey.css';

export const AUTO_ADVANCE_MS = 320;
export const SCORING_PAUSE_MS = 900;
export const CLOSE_FADE_MS = 600;

const GRID_NOTE = 'You want the grid as a backup, so these lean to counties where power lines reach most land. Still check each listing has power at the road.';
const NO_COUNTY = "We couldn't load that county just now. Check the connection and try again.";
const NO_MATCH_COUNTY = "Found it, but couldn't match a county. Try the town and state.";

const dollars = (n) => `$${Math.round(n).toLocaleString('en-US')}`;
const grouped = (n) => (Number.isFinite(n) ? Math.round(n).toLocaleString('en-US') : '');
const short = (n) => (n >= 1000 ? `$${n / 1000}k` : `$${n}`);

// host: saved(), counties() (optional), county(), locate(text, {pin, county}),
// pickPlace(fips), finish(inputs), cancel(), open(address), mood(word),
// findPlace(text); plus, for the place search, catalog (the catalogue's
// items) and placesBase() (the geocoder's address, '' when off).
export class Survey {
  constructor(host, parent) {
    this.host = host;
    this.parent = parent;
    this.el = null;
    this.timers = new Set();
    this.searchSeq = 0;
    this.locateSeq = 0;
    this.search = new PlaceSearch({
      fetch: (...args) => globalThis.fetch(...args),
      base: async () => (typeof host.placesBase === 'function' ? host.placesBase() : ''),
      counties: () => this.countyList(),
    });
  }

  get open() { return Boolean(this.el) && !this.closing; }

  async countyList() {
    if (typeof this.host.counties !== 'function') return [];
    try { return (await this.counties) ?? []; } catch { return []; }
  }

  start() {
    if (this.el) return;
    this.closing = false;
    this.a = surveyAnswers(this.host.saved?.() ?? {});
    this.trail = ['hello'];
    this.choices = animalChoices(this.host.catalog ?? []);
    this.ctx = { counties: typeof this.host.counties === 'function' };
    if (this.ctx.counties) {
      this.counties = Promise.resolve().then(() => this.host.counties()).catch(() => null);
      this.counties.then((list) => {
        if (!Array.isArray(list) || !list.length) { this.ctx.counties = false; if (this.el) this.render(); }
      });
    }
    this.card = h('div', { class: 'sv-card', role: 'dialog', 'aria-modal': 'true', 'aria-label': 'Plan with Wren' });
    this.bar = h('div', { class: 'sv-progress' }, this.fill = h('div', { class: 'sv-progress-fill' }));
    this.el = h('div', { class: 'sv' },
      h('div', { class: 'sv-top' }, this.bar,
        h('button', { type: 'button', class: 'sv-skip', onClick: () => this.cancel() }, 'Skip to simulator')),
      this.card);
    this.onKey = (e) => this.key(e);
    window.addEventListener('keydown', this.onKey);
    this.parent.appendChild(this.el);
    this.render();
  }

  cancel() {
    this.close();
    this.host.cancel?.();
  }

  close() {
    if (!this.el || this.closing) return;
    this.closing = true;
    this.host.mood?.(null);
    this.el.classList.add('sv-closing');
    this.later(() => this.dispose(), CLOSE_FADE_MS);
  }

  dispose() {
    for (const t of this.timers) clearTimeout(t);
    this.timers.clear();
    if (this.onKey) window.removeEventListener('keydown', this.onKey);
    this.onKey = null;
    this.el?.remove();
    this.el = null;
    this.closing = false;
  }

  later(fn, ms) {
    const t = setTimeout(() => { this.timers.delete(t); fn(); }, ms);
    this.timers.add(t);
    return t;
  }

  // ---- moving ----

  steps() { return shownSteps(this.a, this.ctx); }
  get step() { return this.steps().find((s) => s.id === this.trail[this.trail.length - 1]) ?? this.steps()[0]; }

  next(skipped = false) {
    const step = this.step;
    if (!skipped && !answered(step, this.a)) return;
    const list = this.steps();
    const i = list.findIndex((s) => s.id === step.id);
    if (i === list.length - 1) { this.finish(); return; }
    this.trail.push(list[i + 1].id);
    this.render();
  }

  back() {
    if (this.trail.length <= 1) return;
    this.trail.pop();
    // A step the answers no longer show is passed over.
    while (this.trail.length > 1 && !this.steps().some((s) => s.id === this.trail[this.trail.length - 1])) this.trail.pop();
    this.render();
  }

  pick(step, value) {
    setAnswer(this.a, step.key, value);
    this.moodFor(step.key, value);
    this.render();
    if (step.auto) {
      clearTimeout(this.autoTimer);
      this.autoTimer = this.later(() => { if (this.step.id === step.id) this.next(); }, AUTO_ADVANCE_MS);
    }
  }

  moodFor(key, value) {
    if (key === 'spot.seasons') this.host.mood?.(value === 'cold' ? 'cold' : value === 'hot' ? 'dry' : value);
    else if (key === 'spot.rain') this.host.mood?.(value === 'between' ? null : value);
    else if (key === 'spot.landscape') this.host.mood?.(value);
  }

  // The simulator's own keys wait while this is open (the core asks `open`).
  key(e) {
    if (!this.open || e.defaultPrevented || this.busy) return;
    const inSearch = e.target?.closest?.('.sv-search');
    if (e.key === 'Escape') { e.preventDefault(); this.back(); return; }
    if (e.key === 'Enter') {
      if (inSearch || e.target?.tagName === 'BUTTON') return;
      e.preventDefault();
      this.next();
      return;
    }
    if (/^[1-9]$/.test(e.key) && !['INPUT', 'TEXTAREA', 'SELECT'].includes(e.target?.tagName)) {
      const btn = this.card.querySelectorAll('[data-option]')[Number(e.key) - 1];
      if (btn) { e.preventDefault(); btn.click(); }
    }
  }

  // ---- drawing ----

  render() {
    if (!this.el) return;
    const step = this.step;
    const list = this.steps();
    const at = list.findIndex((s) => s.id === step.id);
    this.fill.style.width = `${Math.round((100 * (at + 1)) / list.length)}%`;
    this.bar.setAttribute('aria-label', `Step ${at + 1} of ${list.length}`);
    clearChildren(this.card);
    this.card.dataset.step = step.id;
    const a = this.a;
    const title = textOf(step.title, a, this.ctx);
    const sub = textOf(step.sub, a, this.ctx);
    const body = this.body(step);
    appendChildren(this.card, [
      h('div', { class: 'sv-part' }, this.portrait('sv-avatar'), step.part),
      h('h2', { class: 'sv-title' }, step.kind === 'results' && this.resultTitle ? this.resultTitle : title),
      sub && !(step.kind === 'results' && this.resultTitle) ? h('p', { class: 'sv-sub' }, sub) : null,
      body,
      this.foot(step)]);
    const focus = this.card.querySelector('[autofocus]');
    if (focus) focus.focus();
  }

  portrait(cls) {
    // Ask Wren's monogram: no portrait picture ships.
    return h('span', { class: cls, dataset: { initial: 'W' }, 'aria-hidden': 'true' });
  }

  foot(step) {
    const a = this.a;
    const list = this.steps();
    const last = list[list.length - 1].id === step.id;
    const ok = answered(step, a) && !this.busy;
    const label = step.kind === 'intro' ? step.button : last ? (this.busy ? 'Building…' : textOf(step.button, a)) : 'Continue';
    return h('div', { class: 'sv-foot' },
      this.trail.length > 1 ? h('button', { type: 'button', class: 'sv-back', onClick: () => this.back() }, 'Back') : h('span'),
      this.error ? h('p', { class: 'sv-error', role: 'alert' }, this.error) : null,
      step.optional ? h('button', { type: 'button', class: 'sv-skipthis', onClick: () => { skipAnswer(a, step, this.choices); this.next(true); } }, 'Skip this') : null,
      h('button', { type: 'button', class: 'sv-next', disabled: !ok, onClick: () => this.next() }, label));
  }

  body(step) {
    switch (step.kind) {
      case 'intro': return this.hello(step);
      case 'choice': return this.options(step);
      case 'multi': return this.multi(step);
      case 'people': return this.peopleBody();
      case 'amount': return this.amount(step);
      case 'address': return this.placeBody(step, 'address');
      case 'area': return this.placeBody(step, step.id === 'r-where' ? 'town' : 'area');
      case 'results': return this.results();
      case 'animals': return this.animals(step);
      case 'food': return this.food();
      case 'ready': return this.summary();
      default: return null;
    }
  }

  hello(step) {
    const field = h('input', {
      type: 'text', class: 'sv-input', maxlength: LIMITS.name, placeholder: step.field.placeholder, value: this.a.who,
      'aria-label': step.field.label, autocomplete: 'given-name', autofocus: true,
      onInput: (e) => {
        const clean = cleanName(e.target.value);
        if (clean !== e.target.value) e.target.value = clean;
        this.a.who = clean;
      },
    });
    return h('div', { class: 'sv-hello' },
      h('div', { class: 'sv-wren' }, this.portrait('sv-portrait'), h('div', null, h('strong', null, 'Wren'), h('span', null, 'Your AI guide'))),
      h('label', { class: 'sv-label' }, step.field.label, field));
  }

  optionButton(o, i, on, onClick) {
    return h('button', {
      type: 'button', class: `sv-option${on ? ' on' : ''}`, 'aria-pressed': String(on), dataset: { option: String(o.value) }, onClick,
    }, h('span', { class: 'sv-num' }, i < 9 ? String(i + 1) : ''), h('span', { class: 'sv-olabel' }, o.label), o.sub ? h('span', { class: 'sv-osub' }, o.sub) : null);
  }

  options(step) {
    const a = this.a;
    const current = answerOf(a, step.key);
    const opts = textOf(step.options, a, this.ctx);
    return h('div', { class: 'sv-options' }, opts.map((o, i) => {
      const on = step.key === 'home' ? (o.value === 'unsure' ? a.homeUnsure : !a.homeUnsure && current === o.value) : current === o.value;
      return this.optionButton(o, i, on, () => this.pick(step, o.value));
    }));
  }

  multi(step) {
    const a = this.a;
    const list = () => (Array.isArray(answerOf(a, step.key)) ? answerOf(a, step.key) : []);
    return h('div', { class: 'sv-options' }, textOf(step.options, a, this.ctx).map((o, i) => this.optionButton(o, i, list().includes(o.value), () => {
      let next = list().includes(o.value) ? list().filter((v) => v !== o.value) : [...list(), o.value];
      // Hurricanes and tornadoes go together.
      if (step.key === 'spot.hazards' && o.value === 'hurricane') {
        next = next.includes('hurricane') ? [...new Set([...next, 'tornado'])] : next.filter((v) => v !== 'tornado');
      }
      setAnswer(a, step.key, next);
      this.render();
    })));
  }

  peopleBody() {
    const a = this.a;
    const counter = (label, note, key, lo, hi) => h('div', { class: 'sv-counter' },
      h('div', null, h('strong', null, label), h('span', null, note)),
      h('button', { type: 'button', 'aria-label': `Fewer ${label.toLowerCase()}`, disabled: a[key] <= lo, onClick: () => { a[key] = Math.max(lo, a[key] - 1); this.render(); } }, '−'),
      h('output', null, String(a[key])),
      h('button', { type: 'button', 'aria-label': `More ${label.toLowerCase()}`, disabled: a[key] >= hi, onClick: () => { a[key] = Math.min(hi, a[key] + 1); this.render(); } }, '+'));
    const toggle = a.mode === 'new' ? h('label', { class: 'sv-toggle' },
      h('input', { type: 'checkbox', checked: a.group, onChange: (e) => { setGroup(a, e.target.checked); this.render(); } }),
      "We're a few families sharing land") : null;
    return h('div', { class: 'sv-people' },
      counter('Adults', 'you included', 'adults', a.group ? LIMITS.groupAdults : LIMITS.adults[0], LIMITS.adults[1]),
      counter('Kids', 'under 18', 'kids', ...LIMITS.kids), toggle);
  }

  amount(step) {
    const a = this.a;
    const field = h('input', {
      type: 'text', inputmode: 'decimal', class: 'sv-input sv-money', value: grouped(answerOf(a, step.key)), 'aria-label': textOf(step.title, a), autofocus: true,
      onInput: (e) => {
        const n = parseAmount(e.target.value, step.max ?? LIMITS.amount);
        setAnswer(a, step.key, n);
        this.card.querySelector('.sv-next').disabled = !answered(step, a);
      },
      onBlur: (e) => { e.target.value = grouped(answerOf(a, step.key)); },
    });
    return h('div', { class: 'sv-amount' },
      h('div', { class: 'sv-money-wrap' }, h('span', null, '$'), field),
      h('div', { class: 'sv-quick' }, step.quick.map((n) => h('button', {
        type: 'button', class: `sv-chip${answerOf(a, step.key) === n ? ' on' : ''}`, onClick: () => { setAnswer(a, step.key, n); this.render(); },
      }, short(n)))));
  }

  animals(step) {
    const a = this.a;
    const offered = this.choices.filter((x) => x.page === step.page);
    if (!offered.length) return h('p', { class: 'sv-sub' }, 'None of these are in the catalogue right now.');
    return h('div', { class: 'sv-options' }, offered.map((x, i) => this.optionButton({ value: x.id, label: x.label, sub: x.sub }, i, a.animals.includes(x.id), () => {
      a.animals = a.animals.includes(x.id) ? a.animals.filter((id) => id !== x.id) : [...a.animals, x.id];
      this.render();
    })));
  }

  food() {
    const a = this.a;
    const pct = h('strong', { class: 'sv-pct' }, `${Math.round(a.food * 100)}%`);
    const note = h('p', { class: 'sv-note' }, foodNote(a.food));
    const slider = h('input', {
      type: 'range', min: LIMITS.food[0], max: LIMITS.food[1], step: LIMITS.foodStep, value: a.food, 'aria-label': 'Share of your food to grow',
      onInput: (e) => {
        a.food = foodShare(Number(e.target.value));
        pct.textContent = `${Math.round(a.food * 100)}%`;
        note.textContent = foodNote(a.food);
      },
    });
    return h('div', { class: 'sv-food' }, pct, slider, note);
  }

  // ---- places ----

  placeBody(step, kind) {
    const a = this.a;
    const list = h('ul', { class: 'sv-hits', role: 'listbox' });
    const credit = h('p', { class: 'sv-credit', hidden: true }, PHOTON_CREDIT);
    const status = h('p', { class: 'sv-finding', role: 'status' }, a.finding || '');
    const typed = kind === 'address' ? a.address : a.q;
    const field = h('input', {
      type: 'text', class: 'sv-input', value: typed, autocomplete: 'off', maxlength: 200, autofocus: true,
      placeholder: step.placeholder ?? 'A city, a county or a state', 'aria-label': textOf(step.title, a),
      onInput: (e) => {
        if (kind === 'address') a.address = e.target.value; else a.q = e.target.value;
        this.suggest(e.target.value, kind, list, credit);
      },
      onKeydown: (e) => {
        if (e.key !== 'Enter') return;
        e.preventDefault();
        if (kind === 'address') this.locate(e.target.value);
        else list.querySelector('button')?.click();
      },
    });
    const row = [field];
    if (kind === 'address') row.push(h('button', { type: 'button', class: 'sv-find', onClick: () => this.locate(field.value) }, step.button));
    const parts = [h('div', { class: 'sv-search' }, ...row), list, credit, status];
    if (kind === 'area') {
      const sel = h('select', {
        'aria-label': 'Or anywhere in',
        onChange: (e) => { this.choosePlace({ kind: 'state', state: e.target.value }); },
      }, h('option', { value: '' }, 'Pick a state'), STATES.map((s) => h('option', { value: s.code, selected: a.inState === s.code }, s.name)));
      if (this.ctx.counties) {
        parts.push(h('label', { class: 'sv-label' }, 'Or anywhere in', sel),
          h('div', { class: 'sv-label' }, 'Or a region'),
          h('div', { class: 'sv-quick' }, REGIONS.map((r) => h('button', {
            type: 'button', class: `sv-chip${a.region === r.id ? ' on' : ''}`, title: r.sub, onClick: () => this.choosePlace({ kind: 'region', region: r.id }),
          }, r.label))));
      }
    }
    const chosen = this.chosenText();
    if (chosen) parts.push(h('p', { class: 'sv-chosen' }, chosen));
    if (typed && typed.trim().length >= 2 && !a.found && !a.place) this.suggest(typed, kind, list, credit);
    return h('div', { class: 'sv-place' }, parts);
  }

  chosenText() {
    const a = this.a;
    if (a.mode === 'new' && a.where === 'have') return a.found?.county ? `Building at ${a.found.name}.` : '';
    if (a.place) return `Building in ${a.town ? `${a.town}, ` : ''}${a.place.label}.`;
    if (a.inState) return `Building in ${stateName(a.inState)}: we'll find the best county.`;
    if (a.region) return `Building in the ${regionById(a.region)?.label}: we'll find the best county.`;
    return '';
  }

  // Built-in suggestions at once, the geocoder's 320 ms after typing stops.
  suggest(text, kind, list, credit) {
    const seq = ++this.searchSeq;
    clearTimeout(this.searchTimer);
    const t = String(text ?? '').trim();
    const show = (builtIn, found) => {
      if (seq !== this.searchSeq || !list.isConnected) return;
      const hits = [...builtIn, ...found].slice(0, MAX_HITS);
      clearChildren(list);
      for (const hit of hits) {
        list.append(h('li', null, h('button', { type: 'button', class: 'sv-hit', onClick: () => this.choosePlace(hit) },
          h('span', { class: 'sv-tag' }, hit.tag), h('span', { class: 'sv-hlabel' }, hit.label), hit.sub ? h('span', { class: 'sv-osub' }, hit.sub) : null)));
      }
      credit.hidden = !hits.some((x) => x.credit);
    };
    if (t.length < 2) { show([], []); return; }
    (async () => {
      let builtIn;
      if (this.ctx.counties) {
        builtIn = placeSuggestions(t, await this.countyList(), kind === 'area' ? 'area' : 'address');
      } else {
        // Without the county list, places come from the pack's search.
        const found = await Promise.resolve(this.host.findPlace?.(t)).catch(() => []);
        builtIn = (Array.isArray(found) ? found : []).slice(0, 4).map((x) => ({ kind: 'county', tag: 'County', id: x.id, label: String(x.label ?? ''), sub: x.sub ? String(x.sub) : null, county: x.id }));
      }
      if (kind === 'town') builtIn = builtIn.filter((x) => x.kind === 'county');
      show(builtIn, []);
      if (t.length < 3) return;
      this.searchTimer = this.later(async () => {
        const found = await this.search.search(t, kind === 'address' ? 'address' : 'area');
        if (found) show(builtIn, found);
      }, SEARCH_DELAY_MS);
    })();
  }

  choosePlace(hit) {
    const a = this.a;
    const step = this.step;
    this.error = '';
    if (step.kind === 'address') {
      if (hit.kind === 'address' || hit.kind === 'town') { this.locate(hit.label, { pin: hit.pin, county: hit.county }); return; }
      a.found = { name: hit.label, county: hit.county, pin: null, parcel: null };
      a.finding = '';
      this.render();
      return;
    }
    Object.assign(a, { place: null, town: null, inState: null, region: null, hits: [], pick: null });
    if (hit.kind === 'state') a.inState = hit.state || null;
    else if (hit.kind === 'region') a.region = hit.region;
    else a.place = { id: hit.county, label: hit.kind === 'county' ? hit.label : hit.sub, sub: hit.sub ?? null };
    if (hit.kind === 'town' || hit.kind === 'address') a.town = hit.town || null;
    this.render();
  }

  async locate(text, hint = {}) {
    const a = this.a;
    const t = String(text ?? '').trim();
    if (!t) return;
    const seq = ++this.locateSeq;
    a.finding = hint.pin ? 'Got it. Checking the land there…' : 'Looking it up…';
    a.found = null;
    this.render();
    let answer;
    try {
      answer = await this.host.locate(t, hint);
    } catch (err) {
      answer = { error: String(err?.message ?? err) };
    }
    if (seq !== this.locateSeq || !this.el) return;
    if (answer?.error) a.finding = String(answer.error);
    else if (!answer?.county) a.finding = NO_MATCH_COUNTY;
    else {
      a.found = { name: String(answer.name ?? t), county: answer.county, pin: answer.pin ?? null, parcel: answer.parcel ?? null };
      a.finding = '';
    }
    this.render();
  }

  // ---- results ----

  results() {
    const a = this.a;
    const box = h('div', { class: 'sv-results' });
    const area = searchArea({ inState: a.inState, region: a.region, scope: a.scope ?? 'us' });
    const key = JSON.stringify([wishesOf(a), area]);
    const scoring = h('p', { class: 'sv-scoring' }, `Scoring every county in ${area.label} against your answers…`);
    if (this.scoredKey !== key) {
      this.scoredKey = key;
      this.scoring = true;
      a.hits = [];
      a.pick = null;
      this.resultTitle = 'Scoring every county…';
      const started = Date.now();
      this.countyList().then((counties) => {
        const hits = bestCounties(counties, { ...wishesOf(a), area });
        this.later(() => {
          if (this.scoredKey !== key || !this.el) return;
          a.hits = hits;
          this.scoring = false;
          this.resultTitle = hits.length ? null : 'No county matched.';
          if (this.step.id === 'results') this.render();
        }, Math.max(0, SCORING_PAUSE_MS - (Date.now() - started)));
      });
    }
    if (this.scoring) {
      box.append(scoring);
      return box;
    }
    if (!a.hits.length) {
      box.append(h('p', { class: 'sv-sub' }, 'Nothing matched. Go back and widen the search.'));
      return box;
    }
    if (a.grid === 'hybrid') box.append(h('p', { class: 'sv-note' }, GRID_NOTE));
    const budget = landBudget(a.savings, a.monthly);
    a.hits.forEach((hit, i) => {
      const c = hit.county;
      const chosen = a.pick?.county?.fips === c.fips;
      const links = landForSaleLinks(c, budget, SITES);
      box.append(h('div', { class: `sv-result${chosen ? ' on' : ''}` },
        h('div', { class: 'sv-rhead' }, h('strong', null, countyLabel(c)), h('span', { class: 'sv-score' }, `${hit.score}% match`)),
        hit.reasons.length ? h('ul', { class: 'sv-reasons' }, hit.reasons.map((r) => h('li', null, r))) : null,
        hit.caution ? h('p', { class: 'sv-caution' }, hit.caution) : null,
        links.length ? h('p', { class: 'sv-links' }, 'Land for sale: ', links.map((l, j) => [j ? ' · ' : '', h('button', {
          type: 'button', class: 'sv-link', onClick: () => this.host.open?.(l.url),
        }, l.label)])) : null,
        h('button', {
          type: 'button', class: `sv-choose${chosen ? ' on' : ''}`, dataset: { option: String(i + 1) }, 'aria-pressed': String(chosen),
          onClick: () => { a.pick = { county: c, score: hit.score, reasons: hit.reasons }; this.render(); },
        }, chosen ? 'Chosen' : 'Choose')));
    });
    return box;
  }

  // ---- finishing ----

  summary() {
    const a = this.a;
    const rows = [['Who', `${a.who.trim() || 'You'}: ${a.adults} adult${a.adults === 1 ? '' : 's'}${a.kids ? `, ${a.kids} kid${a.kids === 1 ? '' : 's'}` : ''}${a.group ? ', a few families' : ''}`],
      ['Money', `${dollars(a.savings)} saved, ${dollars(a.monthly)} a month`], ['Where', this.whereText()]];
    if (a.mode === 'new') {
      rows.push(['Land', a.where === 'have' ? 'Land you have' : `${a.group ? Math.max(5, a.acres ?? 5) : a.acres ?? 1} acres to buy`]);
      const home = a.homeUnsure || !a.home ? homeSuggestion(a) : a.home;
      rows.push(['Home', `${HOME_TYPES[home]?.title ?? home}${a.homeUnsure ? ' (our pick)' : ''}`]);
      rows.push(['Food', `Grow ${Math.round(a.food * 100)}% of your food`]);
      rows.push(['Build', { diy: 'You build it', mix: 'A mix of you and pros', pro: 'Hired out' }[a.build] ?? 'A mix of you and pros']);
      const tier = creditById(a.credit);
      if (tier) rows.push(['Credit', `${tier.label} (${tier.sub}), kept on this device`]);
    } else {
      rows.push(['Goal', { backup: 'Backup power', bills: 'Lower bills', offgrid: 'Fully off the grid' }[a.retro.goal] ?? '']);
    }
    return h('dl', { class: 'sv-summary' }, rows.map(([k, v]) => [h('dt', null, k), h('dd', null, v)]));
  }

  whereText() {
    const a = this.a;
    if (a.pick?.county) return countyLabel(a.pick.county);
    if (a.found?.county) return a.found.name;
    if (a.place) return a.place.label;
    const c = this.host.county?.();
    return c ? `${c.name}, ${c.state}` : 'No place picked yet';
  }

  async finish() {
    if (this.busy) return;
    const a = this.a;
    this.busy = true;
    this.error = '';
    this.render();
    try {
      const target = a.pick?.county?.fips ?? a.found?.county ?? a.place?.id ?? null;
      if (target && target !== this.host.county?.()?.fips) {
        const ok = await Promise.resolve(this.host.pickPlace(target)).catch(() => false);
        if (!ok) throw new Error(NO_COUNTY);
      }
      const c = this.host.county?.();
      const place = c?.fips ? { id: c.fips, name: c.name, state: c.state } : null;
      const inputs = finishInputs(a, this.host.saved?.() ?? {}, { place });
      const result = await this.host.finish(inputs);
      if (result?.error) throw new Error(result.error);
      this.busy = false;
      this.close();
    } catch (err) {
      this.busy = false;
      this.error = String(err?.message ?? err);
      if (this.el) this.render();
    }
  }
}
