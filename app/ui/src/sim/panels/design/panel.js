// The design panel: the start sheet and the plan card with its three views
// (plan, location, road). It keeps the plan's inputs, marks and savings log
// in the deployed record, writes the money record each time the plan view
// of a single household's new plan is drawn, and mirrors a deploy into the
// move plan.
import { h, clearChildren } from '../../../kit/dom.js';
import { loadPlan } from '../../../plan/model.js';
import {
  readDeploy, writeDeploy, startingInputs, isDeployed, recordMoney, cleanInputs, balance, DEPLOY_KEY,
} from '../../road/record.js';
import { mirrorToPlan } from '../../road/mirror.js';
import { planRoad } from '../../road/index.js';
import { upgradePlan, upgradeRoad, paybackYears } from '../../road/upgrade.js';
import { villageMoney } from '../../road/village.js';
import { billsTotal, moveInMonths } from '../../road/loans.js';
import { feedbackText } from '../../road/progress.js';
import { fmtUsd } from '../../needs/ondrel.js';
import { startSheet, DISCLAIMER, DISCLAIMER_MORE } from './start.js';
import { roadView } from './roadview.js';
import { planSections, upgradeSections } from './plansections.js';
import { locationView } from './location.js';
import {
  TABS, SECTIONS, tabOf, chosenTab, headLine, planStats, villageStats,
} from './sections.js';
import { iconSvg } from './icons.js';
import { countyOfPin, nowPlanning } from '../../lot/landfind.js';
import './design.css';

export const DEPLOY_WAIT_MS = 25000;
export const PIN_CHECK_MS = 1800;
const GOALS = Object.freeze({ save: 'Lower bills', backup: 'Backup in an outage', offgrid: 'Go off-grid' });
const VIEWS = [['plan', 'Plan', 'plan'], ['location', 'Location', 'location'], ['roadmap', 'Road', 'roadmap']];

const storage = () => globalThis.localStorage;

// What the land pin stores in the same record (the core writes it).
const PIN_KEYS = ['pin', 'parcel', 'look', 'aerial'];
function storedPinInputs() {
  try {
    const inputs = JSON.parse(storage().getItem(DEPLOY_KEY))?.inputs;
    return Object.fromEntries(PIN_KEYS.map((k) => [k, inputs?.[k]]));
  } catch {
    return {};
  }
}

// The plan's headline figures, side by side.
const statsRow = (stats) => h('div', { class: 'sim-dp-stats' },
  stats.map((s) => h('div', { class: 'sim-dp-stat' }, h('small', null, s.label), h('strong', null, s.value), s.sub ? h('span', null, s.sub) : null)));

function withTimeout(promise, ms) {
  let timer;
  return Promise.race([
    Promise.resolve(promise).finally(() => clearTimeout(timer)),
    new Promise((_, reject) => { timer = setTimeout(() => reject(new Error('timed out')), ms); }),
  ]);
}

export class DesignPanel {
  constructor(host) {
    this.host = host;
    let plan = null;
    try { plan = loadPlan(); } catch { plan = null; }
    const rec = readDeploy(storage());
    this.record = isDeployed(rec) ? rec : { inputs: startingInputs(storage(), plan), marks: rec?.marks ?? {}, deployedAt: null, funds: rec?.funds ?? [] };
    // A new plan is for the county the simulator opened on.
    const county = host.county();
    if (!this.record.inputs.place && /^\d{5}$/.test(String(county?.fips ?? ''))) {
      this.record.inputs = { ...this.record.inputs, place: { id: String(county.fips), name: county.name, state: county.state } };
    }
    this.view = 'plan';
    this.tab = 'money';
    this.openSections = new Set();
    this.scrolls = new Map();
    this.openStop = null;
    this.busy = false;
    this.pop = 0;
    // The family a village's views are drawn for (null: everyone).
    this.sheet = h('div', { class: 'sim-dp sim-dp-start', hidden: true, role: 'dialog', 'aria-label': 'Plan your homestead' });
    this.card = h('div', { class: 'sim-dp sim-dp-card', hidden: true, role: 'region', 'aria-label': 'Design panel' });
    this.el = h('div', { class: 'sim-dp-dock' }, this.sheet, this.card);
    // A stored pin's county is checked once the simulator has settled.
    this.pinCheckTimer = setTimeout(() => {
      const pin = host.landPin?.()?.pin;
      if (pin) this.checkPinCounty(pin);
    }, PIN_CHECK_MS);
  }

  // The county the pin lies in; a different one than the open county is
  // opened and offered as the plan's place. say(text): the land block's line.
  async checkPinCounty(pin, { afterSearch = false, say = null } = {}) {
    this.pinCheck?.abort();
    const ctl = new AbortController();
    this.pinCheck = ctl;
    const county = await countyOfPin(pin, { findPlace: this.host.findPlace, afterSearch, signal: ctl.signal });
    if (ctl.signal.aborted || !county) return;
    this.pinCounty = county;
    if (county.id !== String(this.host.county()?.fips ?? '')) {
      const opened = await Promise.resolve(this.host.pickPlace(county.id)).catch(() => null);
      if (ctl.signal.aborted) return;
      if (opened) {
        const line = nowPlanning(county);
        if (say) say(line); else this.landMsg = line;
      }
    }
    this.refresh();
  }

  get inputs() { return this.record.inputs; }
  // The village family the plan view shows, or null for everyone.
  get family() { return typeof this.inputs.viewFamily === 'string' ? this.inputs.viewFamily : null; }
  get deployed() { return isDeployed(this.record); }

  mount(parent) { parent.appendChild(this.el); }

  dispose() {
    clearTimeout(this.pinCheckTimer);
    this.pinCheck?.abort();
    this.el.remove();
  }

  // Every change to the inputs is saved at once and the open sheet or card redrawn.
  change(next) {
    this.record = { ...this.record, inputs: cleanInputs({ ...next, v: 1 }) };
    this.persist();
    this.refresh();
  }

  saveRecord(next) {
    this.record = next;
    this.persist();
    this.host.fundsChanged?.();
  }

  // Writes the record, keeping the land pin the core stored since it was read.
  persist() {
    const pin = storedPinInputs();
    const inputs = { ...this.record.inputs };
    for (const k of PIN_KEYS) {
      if (pin[k] === undefined) delete inputs[k]; else inputs[k] = pin[k];
    }
    this.record = { ...this.record, inputs: cleanInputs(inputs) };
    writeDeploy(storage(), this.record);
  }

  shownNow() { return !this.card.hidden || !this.sheet.hidden; }

  async pickPlace(hit) {
    const county = await Promise.resolve(this.host.pickPlace(hit.id)).catch(() => null);
    if (!county) { this.host.toast(`Couldn't load ${hit.label}`); return; }
    this.change({ ...this.inputs, place: { id: String(hit.id), name: county.name, state: county.state } });
  }

  openSurvey() {
    if (this.host.survey() === null) this.host.toast("The guided walkthrough isn't available here yet");
    else this.hide();
  }

  // The questionnaire's answers deploy like the start sheet's, with its
  // credit terms; the old plan's marks go, the savings log stays.
  fromSurvey(inputs) {
    this.record = { ...this.record, inputs: cleanInputs({ ...inputs, v: 1 }), marks: {} };
    return this.deployPlan();
  }

  // A section's own edits: stored at once; the section redraws itself.
  keepInputs(patch) {
    this.record = { ...this.record, inputs: cleanInputs({ ...this.inputs, ...patch, v: 1 }) };
    this.persist();
  }

  async deployPlan() {
    if (this.busy) return false;
    const inputs = { ...this.inputs };
    // Person details that no longer match the household are dropped.
    if (Array.isArray(inputs.people) && inputs.people.length !== (inputs.adults ?? 0) + (inputs.kids ?? 0)) delete inputs.people;
    this.busy = true;
    this.refresh();
    try {
      if (inputs.mode !== 'retrofit') await withTimeout(this.host.deploy(inputs), DEPLOY_WAIT_MS);
    } catch (err) {
      console.error('[sim] deploy failed', err);
      this.busy = false;
      this.refresh();
      this.host.toast('Something went wrong building the plan');
      return false;
    }
    this.busy = false;
    this.record = { ...this.record, inputs: cleanInputs({ ...inputs, v: 1 }), deployedAt: Date.now() };
    this.persist();
    try { mirrorToPlan(this.inputs); } catch (err) { console.error('[sim] the plan mirror failed', err); }
    this.view = 'plan';
    this.showCard();
    return true;
  }

  // Switching the home type in "Home types side by side" deploys again.
  async switchHome(key, title) {
    this.host.toast('Rebuilding…');
    this.record = { ...this.record, inputs: cleanInputs({ ...this.inputs, home: key, v: 1 }) };
    const ok = await this.deployPlan();
    this.host.toast(ok ? `Now planned around the ${String(title).toLowerCase()}` : "Couldn't rebuild the plan");
  }

  setPro(stepId, pro) { this.change({ ...this.inputs, pro: { ...(this.inputs.pro ?? {}), [stepId]: pro } }); }

  showStart() {
    this.card.hidden = true;
    this.host.shown?.(null);
    this.sheet.hidden = false;
    this.drawSheet();
  }

  showCard() {
    this.sheet.hidden = true;
    this.card.hidden = false;
    this.drawCard();
    this.host.shown?.(this.view);
  }

  hideCard() { this.card.hidden = true; this.host.shown?.(null); }
  hide() { this.card.hidden = true; this.sheet.hidden = true; this.host.shown?.(null); }


  showView(view) {
    if (!VIEWS.some(([id]) => id === view)) return;
    this.scrolls.set(this.view, this.card.scrollTop);
    this.view = view;
    this.showCard();
  }

  refresh() {
    if (!this.sheet.hidden) this.drawSheet();
    if (!this.card.hidden) this.drawCard();
  }

  // {upfront, moveInMonth, doneMonth} of the plan as it stands.
  summary() {
    const r = this.roadOf();
    return r ? { upfront: r.upfront, moveInMonth: r.moveInMonth, doneMonth: r.doneMonth } : { upfront: 0, moveInMonth: null, doneMonth: null };
  }

  // Land location lookup for the questionnaire: {pin, county, name} or {error}.
  async locate(text, { pin = null } = {}) {
    if (pin && Number.isFinite(pin.lat) && Number.isFinite(pin.lon)) return { pin: { lat: pin.lat, lon: pin.lon }, parcel: null, county: null, name: null };
    const hit = await Promise.resolve(this.host.geocode(text)).catch(() => null);
    if (!hit) return { error: "Couldn't find that. Try a full address, a town, or coordinates like 35.1983, -111.6513." };
    return { pin: { lat: hit.lat, lon: hit.lon }, parcel: null, county: null, name: hit.name };
  }

  // ---- drawing ----

  drawSheet() {
    const focus = this.keepFocus(this.sheet);
    clearChildren(this.sheet);
    this.sheet.append(h('button', { type: 'button', class: 'sim-dp-close', 'aria-label': 'Close', onClick: () => this.hide() }, '×'), startSheet(this));
    focus();
  }

  // Text fields keep their focus and selection across redraws.
  keepFocus(root) {
    const el = document.activeElement;
    if (!el || !root.contains(el) || !(el instanceof HTMLInputElement)) return () => {};
    const key = el.getAttribute('aria-label') ?? el.dataset.key;
    const { selectionStart: a, selectionEnd: b } = el;
    return () => {
      const again = [...root.querySelectorAll('input')].find((x) => (x.getAttribute('aria-label') ?? x.dataset.key) === key);
      if (!again) return;
      again.focus();
      try { again.setSelectionRange(a, b); } catch { /* not a text field */ }
    };
  }

  // The road the views read: financed and frost-shifted for a new plan;
  // the upgrade road for an upgrade plan.
  roadOf() {
    const inputs = this.inputs;
    const county = this.host.county();
    if (inputs.mode === 'retrofit') {
      const plan = upgradePlan(inputs.retro ?? {}, county);
      const road = upgradeRoad(plan, inputs, this.record.marks);
      return { kind: 'upgrade', plan, road, upfront: road.upfront, moveInMonth: road.doneMonth, doneMonth: road.doneMonth };
    }
    const placed = this.host.scene() ?? [];
    if (inputs.household === 'village') {
      const vm = villageMoney(placed, inputs, county, this.record.marks);
      const pot = vm.pot;
      return { kind: 'village', placed, vm, upfront: vm.total, moveInMonth: pot?.moveInMonth ?? null, doneMonth: pot?.doneMonth ?? null };
    }
    const p = planRoad(placed, inputs, county, { marks: this.record.marks });
    const moveInMonth = moveInMonths(p.countdown);
    return { kind: 'single', placed, ...p, upfront: p.financed.road.upfront, moveInMonth, doneMonth: p.financed.road.doneMonth ?? null };
  }

  footButtons() {
    return h('div', { class: 'sim-dp-foot' },
      h('button', { type: 'button', onClick: () => this.host.openShopping() }, 'Shopping list'),
      h('button', { type: 'button', class: 'sim-dp-link', onClick: () => this.sendFeedback() }, 'Something look wrong? Tell us'));
  }

  // The feedback text opens as a draft in the feedback chat (or goes to the
  // clipboard without one); the user reads it before sending.
  async sendFeedback() {
    const s = this.summary();
    const text = feedbackText({ inputs: this.inputs, county: this.host.county(), upfront: s.upfront, moveInMonth: s.moveInMonth, lines: [] });
    if (this.host.feedback(text) !== null) return;
    try {
      await navigator.clipboard.writeText(text);
      this.host.toast('Copied. Paste it into a message to Quorvel with what looks wrong.');
    } catch {
      this.host.toast("Couldn't copy");
    }
  }

  drawCard() {
    const focus = this.keepFocus(this.card);
    clearChildren(this.card);
    const views = h('nav', { class: 'sim-dp-views', 'aria-label': 'Design views' },
      VIEWS.map(([id, label, icon]) => h('button', {
        type: 'button', class: `sim-dp-view${this.view === id ? ' on' : ''}`, 'aria-pressed': String(this.view === id), dataset: { view: id },
        onClick: () => this.showView(id),
      }, iconSvg(icon, 16), label)),
      h('button', { type: 'button', class: 'sim-dp-close', 'aria-label': 'Close', onClick: () => this.hideCard() }, '×'));
    this.card.appendChild(views);
    let body;
    if (this.view === 'location') body = locationView(this);
    else if (!this.deployed) body = this.notYet();
    else if (this.view === 'roadmap') body = this.roadBody();
    else body = this.planBody();
    this.card.appendChild(body);
    this.card.scrollTop = this.scrolls.get(this.view) ?? 0;
    focus();
  }

  notYet() {
    return h('div', { class: 'sim-dp-empty' },
      h('p', null, 'No plan deployed yet. Answer six quick questions and the lot is laid out around your plan.'),
      h('button', { type: 'button', class: 'sim-dp-primary', onClick: () => this.showStart() }, 'Plan your homestead'));
  }

  roadBody() {
    const r = this.roadOf();
    const monthly = Number(this.inputs.monthly) || 0;
    if (r.kind === 'upgrade') {
      const steps = r.road.steps.filter((s) => s.kind === 'buy');
      return roadView(this, { steps, keyOf: (s) => `r-${s.id}`, monthly, moveInMonth: r.road.doneMonth, doneMonth: r.road.doneMonth, notes: [], short: 0 });
    }
    if (r.kind === 'village') {
      const fams = r.vm.families;
      const chosen = fams.find((f) => f.fam.id === this.family) ?? null;
      const tabs = this.familyTabs(fams, chosen);
      const road = chosen ? chosen.road : (r.vm.pot ?? fams[0]?.road ?? { steps: [] });
      const keyOf = r.vm.style === 'pooled' || !chosen ? (s) => s.id : (s) => (s.shared ? s.id : `${chosen.fam.id}:${s.id}`);
      return h('div', null, tabs, roadView(this, {
        steps: road.steps, keyOf, who: chosen?.fam.id ?? null, families: this.inputs.families, title: chosen?.fam.name ?? null,
        monthly: chosen ? Number(chosen.fam.monthly) || 0 : monthly, moveInMonth: road.moveInMonth ?? null, doneMonth: road.doneMonth ?? null, notes: [], short: 0,
        sharesOf: (s) => (s.shares ? s.shares : null),
      }));
    }
    const road = r.financed.road;
    const cash = r.countdown?.cash ?? 0;
    return roadView(this, {
      steps: road.steps, keyOf: (s) => s.id, monthly, moveInMonth: r.moveInMonth, doneMonth: road.doneMonth ?? null,
      notes: r.notes ?? [], short: Math.max(0, cash - balance(this.record.funds)),
    });
  }

  // One tab per family of a village, after "Everyone"; the choice is kept
  // with the plan.
  familyTabs(fams, chosen) {
    return h('div', { class: 'sim-dp-tabs sim-dp-families', role: 'tablist' }, [null, ...fams].map((f) => {
      const on = (f?.fam.id ?? null) === (chosen?.fam.id ?? null);
      return h('button', {
        type: 'button', role: 'tab', class: `sim-dp-tab${on ? ' on' : ''}`, 'aria-selected': String(on), dataset: { family: f?.fam.id ?? '' },
        onClick: () => { this.keepInputs({ viewFamily: f?.fam.id ?? undefined }); this.refresh(); },
      }, f ? f.fam.name : 'Everyone');
    }));
  }

  // Collapsible sections with a summary beside the title; their open state
  // lives while the panel does.
  sectionNode({ title, summary, body }) {
    const details = h('details', { class: 'sim-dp-section', open: this.openSections.has(title), dataset: { section: title } },
      h('summary', null, h('span', { class: 'sim-dp-section-title' }, title), summary ? h('small', null, summary) : null));
    details.addEventListener('toggle', () => {
      if (details.open) this.openSections.add(title); else this.openSections.delete(title);
    });
    let content;
    try { content = body(); } catch (err) {
      console.error(`[sim] the section "${title}" failed`, err);
      content = h('p', { class: 'sim-dp-note' }, `${title} couldn't be worked out just now.`);
    }
    details.append(h('div', { class: 'sim-dp-section-body' }, content));
    return details;
  }

  planBody() {
    const inputs = this.inputs;
    const r = this.roadOf();
    if (r.kind === 'upgrade') return this.upgradeBody(r);
    const feed = this.host.feed();
    const bills = billsTotal(inputs.bills, feed);
    const anyBill = Object.keys(inputs.bills ?? {}).length > 0 || Boolean(feed?.month);
    const parts = [h('div', { class: 'sim-dp-head' }, h('strong', null, headLine(inputs)),
      h('button', { type: 'button', class: 'sim-dp-link', onClick: () => this.showStart() }, 'Edit answers'))];
    if (r.kind === 'single') {
      try {
        recordMoney(storage(), { inputs, financed: r.financed, countdown: r.countdown, bills });
      } catch { /* a failure to store is ignored */ }
      parts.push(statsRow(planStats({ inputs, financed: r.financed, countdown: r.countdown, moveInMonth: r.moveInMonth, bills, anyBill })));
    } else {
      recordMoney(storage(), { inputs });
      const fams = r.vm.style === 'clan' ? r.vm.families : [];
      const chosen = fams.find((f) => f.fam.id === this.family) ?? null;
      if (fams.length) parts.push(this.familyTabs(fams, chosen));
      parts.push(statsRow(villageStats(r.vm, chosen?.fam.id ?? null, bills, anyBill)));
    }
    parts.push(h('p', { class: 'sim-dp-fine' }, h('strong', null, DISCLAIMER), ' ', DISCLAIMER_MORE));
    const sections = planSections(this, r, { bills, feed, anyBill }).filter((s) => !SECTIONS.some((x) => x.title === s.title && x.where === 'location'));
    this.tab = chosenTab(this.tab, sections.map((s) => s.title));
    parts.push(h('div', { class: 'sim-dp-tabs', role: 'tablist' }, TABS.filter((t) => sections.some((s) => tabOf(s.title) === t.id)).map((t) => h('button', {
      type: 'button', role: 'tab', class: `sim-dp-tab${this.tab === t.id ? ' on' : ''}`, 'aria-selected': String(this.tab === t.id), dataset: { tab: t.id },
      onClick: () => { this.tab = t.id; this.refresh(); },
    }, t.label))));
    for (const s of sections) if (tabOf(s.title) === this.tab) parts.push(this.sectionNode(s));
    parts.push(this.footButtons());
    return h('div', { class: 'sim-dp-plan' }, parts);
  }

  upgradeBody(r) {
    const { plan, road } = r;
    const county = this.host.county();
    const retro = this.inputs.retro ?? {};
    const yearly = road.steps.reduce((t, s) => t + (s.saves > 0 ? s.saves : 0), 0);
    const payback = paybackYears(plan);
    const parts = [
      h('div', { class: 'sim-dp-head' }, h('strong', null, 'Your upgrade plan'),
        h('button', { type: 'button', class: 'sim-dp-link', onClick: () => this.showStart() }, 'Edit answers')),
      county ? h('div', null, `${county.name}, ${county.state}`) : null,
      h('div', null, `${retro.own === 'rent' ? 'Renting' : 'Own home'} · ${GOALS[retro.goal] ?? GOALS.save} · about ${plan.kwhMonth} kWh a month at ${plan.centsKwh}¢`),
      h('div', { class: 'sim-dp-stats' },
        h('div', { class: 'sim-dp-stat' }, h('small', null, 'Upfront'), h('strong', null, fmtUsd(road.upfront))),
        h('div', { class: 'sim-dp-stat' }, h('small', null, 'Saves'), yearly > 0 ? [h('strong', null, `${fmtUsd(yearly)}/yr`), h('span', null, 'on the electric bill')] : h('strong', null, 'resilience, not savings')),
        payback !== null ? h('div', { class: 'sim-dp-stat' }, h('small', null, 'Pays back'), h('strong', null, `${payback} yrs`)) : null),
      plan.notes.map((n) => h('p', { class: 'sim-dp-note' }, n)),
    ];
    for (const s of upgradeSections(this, r)) parts.push(this.sectionNode(s));
    parts.push(h('p', { class: 'sim-dp-fine' }, 'Planning math, not a quote; roof direction and shade change real output, so get two or three installer quotes.'));
    parts.push(this.footButtons());
    return h('div', { class: 'sim-dp-plan' }, parts);
  }
}
