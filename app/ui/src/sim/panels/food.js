// The design panel's "Food plan" section: the share to grow, what everyone
// needs (typical, or each person entered), what the garden covers, what to
// grow and where, the garden on the lot through the year, the calendar and
// the crop library. Built from nodes.
//
// host: {county, setInputs(patch) (stores plan inputs), addItemAuto(id),
// open(url), showGarden(plan | null, day), rebuild(), toast(text)}.
import { h, clearChildren } from '../../kit/dom.js';
import { dayLabel } from '../seasons/frost.js';
import {
  CROPS, cropOf, cropDates, foodPlan, readShare, readPeople, newPerson, SHARE, WHY_LABEL, PLAN_SOURCES,
  ACTIVITIES, ACTIVITY_LABEL, LB_PER_KG, CM_PER_IN, LIMITS, readPerson, downloadGardenCalendar,
} from '../food/index.js';
import { howMuch, whenText, harvestText, frostText, coverBars, cropPage } from '../food/words.js';

const PLAY_MS = 90;
const METHOD_CHIPS = [['auto', 'Auto'], ['beds', 'Raised beds'], ['rows', 'Market rows'], ['bags', 'Grow bags']];
const METHOD_TEXT = {
  auto: 'Vegetables and herbs in raised beds; the keeping crops in market rows once they\'d fill more than ten beds.',
  beds: 'Raised beds suit rocky, wet or poor soil, bad backs and kids.',
  rows: 'Market rows give the most food for the money on bigger areas.',
};
const PREGNANCY = [
  ['', 'Not pregnant'], ['p1', 'Pregnant, 1st trimester'], ['p2', 'Pregnant, 2nd trimester'], ['p3', 'Pregnant, 3rd trimester'],
  ['l3', 'Breastfeeding, baby 0–6 mo'], ['l9', 'Breastfeeding, baby 7–12 mo'],
];

// An outside link through the host, or the plain label when no address is on file.
const link = (host, src) => (src?.url
  ? h('a', { href: src.url, onClick: (e) => { e.preventDefault(); host.open(src.url); } }, src.label)
  : h('span', null, src?.label ?? ''));

export function foodSection(host, inputs = {}) {
  let state = { ...inputs };
  const view = { details: readPeople(state.people).length > 0, library: false, crop: null, day: null, showing: false, timer: 0 };
  const body = h('div', { class: 'sim-food-body' });
  const root = h('section', { class: 'sim-food', 'aria-label': 'Food plan' }, body);

  const save = (patch) => {
    state = { ...state, ...patch };
    host.setInputs?.(patch);
    render();
  };
  const stop = () => { clearInterval(view.timer); view.timer = 0; };

  function render() {
    const plan = foodPlan(state, host.county);
    if (view.day === null) view.day = plan.frost ? Math.min(365, plan.frost.last + 60) : 160;
    if (view.showing) host.showGarden?.(plan, view.day);
    clearChildren(body);
    body.append(shareBlock(plan), needsBlock(plan), coverBlock(plan), growBlock(plan), watchBlock(plan), calendarBlock(plan), libraryBlock(plan));
  }

  function shareBlock(plan) {
    const pct = Math.round(plan.share * 100);
    return h('div', { class: 'sim-food-share' },
      h('p', null, `Grow ${pct}% of the household's food. Start by aiming for 20 to 25 percent: growing everything takes far more land, hours, skill and storage than most people expect, and one bad season shouldn't leave a family short.`),
      h('input', {
        type: 'range', min: SHARE.min, max: SHARE.max, step: SHARE.step, value: plan.share, 'aria-label': 'Share of the food to grow',
        onChange: (e) => save({ foodShare: readShare(e.target.value) }),
      }),
      plan.warnings.map((w) => h('p', { class: 'sim-food-warn', role: 'note' }, w)));
  }

  function needsBlock(plan) {
    const n = plan.needs;
    const row = (p) => h('tr', null, h('td', null, p.label), h('td', null, `${p.kcal.toLocaleString('en-US')} kcal`), h('td', null, `${p.proteinG} g`), h('td', null, `${p.fatPct[0]}–${p.fatPct[1]}%`));
    const people = readPeople(state.people);
    const seed = () => {
      const adults = Math.max(1, Math.round(Number(state.adults)) || 1);
      const kids = Math.max(0, Math.round(Number(state.kids)) || 0);
      return [...Array.from({ length: adults }, (_, i) => newPerson('adult', i)), ...Array.from({ length: kids }, (_, i) => newPerson('child', i))];
    };
    return h('div', { class: 'sim-food-needs' },
      h('h4', null, 'What everyone needs'),
      h('table', null,
        h('thead', null, h('tr', null, h('th', null, ''), h('th', null, 'Calories'), h('th', null, 'Protein'), h('th', null, 'Fat'))),
        h('tbody', null, n.people.map(row),
          h('tr', { class: 'sim-food-total' }, h('td', null, 'Household'), h('td', null, `${n.kcal.toLocaleString('en-US')} kcal`), h('td', null, `${n.proteinG} g`), h('td', null, '')))),
      h('p', { class: 'sim-fine' }, n.advanced
        ? "From each person's details with the National Academies' 2023 energy equations."
        : 'Typical needs for a moderately active adult and a child, from the Dietary Guidelines.'),
      h('p', { class: 'sim-fine' }, 'A planning estimate, not health or diet advice; a doctor or dietitian can set personal needs.'),
      h('div', { class: 'sim-pop-row' },
        h('button', { type: 'button', class: 'sim-btn', onClick: () => {
          view.details = !view.details;
          if (view.details && !people.length) save({ people: seed() });
          else render();
        } }, view.details ? "Hide each person's details" : 'Advanced: enter each person'),
        people.length ? h('button', { type: 'button', class: 'sim-btn', onClick: () => { view.details = false; save({ people: [] }); } }, 'Back to typical needs') : null),
      view.details ? personEditor(people) : null);
  }

  function personEditor(people) {
    const put = (i, patch) => {
      const next = people.map((p, j) => (j === i ? readPerson({ ...p, ...patch }, j) : p));
      save({ people: next });
    };
    const num = (label, value, onSet, attrs = {}) => h('label', null, label,
      h('input', { type: 'number', value: String(value), ...attrs, onChange: (e) => { const v = Number(e.target.value); if (Number.isFinite(v)) onSet(v); } }));
    const card = (p, i) => {
      const ft = Math.floor(p.cm / CM_PER_IN / 12);
      const inch = Math.round(p.cm / CM_PER_IN - ft * 12);
      const pregValue = p.preg ? `p${p.preg}` : p.lactMonths ? `l${p.lactMonths}` : '';
      return h('fieldset', { class: 'sim-food-person' },
        h('label', null, 'Name', h('input', { type: 'text', maxLength: LIMITS.name, value: p.name, onChange: (e) => put(i, { name: e.target.value }) })),
        num('Age', p.age, (v) => put(i, { age: v }), { min: LIMITS.age[0], max: LIMITS.age[1] }),
        h('label', null, 'Sex', h('select', { onChange: (e) => put(i, e.target.value === 'm' ? { sex: 'm', preg: undefined, lactMonths: undefined } : { sex: 'f' }) },
          h('option', { value: 'f', selected: p.sex === 'f' }, 'Female'), h('option', { value: 'm', selected: p.sex === 'm' }, 'Male'))),
        num('Height, ft', ft, (v) => put(i, { cm: (v * 12 + inch) * CM_PER_IN }), { min: 1, max: 8 }),
        num('in', inch, (v) => put(i, { cm: (ft * 12 + v) * CM_PER_IN }), { min: 0, max: 11 }),
        num('Weight, lb', Math.round(p.kg * LB_PER_KG), (v) => put(i, { kg: v / LB_PER_KG }), { min: 5 }),
        h('label', null, 'Activity', h('select', { onChange: (e) => put(i, { activity: e.target.value }) },
          ACTIVITIES.map((a) => h('option', { value: a, selected: p.activity === a }, ACTIVITY_LABEL[a])))),
        p.sex === 'f' && p.age >= 14 ? h('select', { 'aria-label': 'Pregnancy', onChange: (e) => {
          const v = e.target.value;
          put(i, { preg: v.startsWith('p') ? Number(v.slice(1)) : undefined, lactMonths: v.startsWith('l') ? Number(v.slice(1)) : undefined });
        } }, PREGNANCY.map(([v, label]) => h('option', { value: v, selected: v === pregValue }, label))) : null,
        h('button', { type: 'button', class: 'sim-btn', onClick: () => save({ people: people.filter((_, j) => j !== i) }) }, 'Remove'));
    };
    const adults = people.filter((p) => p.age >= 18).length;
    const kids = people.length - adults;
    return h('div', { class: 'sim-food-people' },
      people.map(card),
      h('div', { class: 'sim-pop-row' },
        h('button', { type: 'button', class: 'sim-btn', onClick: () => save({ people: [...people, newPerson('adult', adults)] }) }, 'Add an adult'),
        h('button', { type: 'button', class: 'sim-btn', onClick: () => save({ people: [...people, newPerson('child', kids)] }) }, 'Add a child')),
      h('p', { class: 'sim-fine' }, 'These details stay on this device. Carbohydrate 45–65% of calories for everyone.'));
  }

  function coverBlock(plan) {
    const pct = Math.round(plan.share * 100);
    return h('div', { class: 'sim-food-cover' },
      h('h4', null, 'What the garden covers'),
      coverBars(plan).map((b) => h('div', { class: 'sim-food-bar' },
        h('span', null, b.label), h('span', { class: 'sim-bar-track' }, h('span', { class: 'sim-bar-fill', style: { width: `${Math.round(b.share * 100)}%` } })),
        h('span', null, b.pct), h('span', { class: 'sim-fine' }, b.text))),
      h('p', { class: 'sim-fine' }, `Each goal is ${pct}% of a year's needs.`),
      plan.hens ? h('div', { class: 'sim-food-hens' },
        h('strong', null, 'Protein short'),
        h('p', null, `${plan.hens} laying ${plan.hens === 1 ? 'hen' : 'hens'} would cover the rest: about ${plan.eggsWeek} eggs a week while they lay.`),
        h('button', { type: 'button', class: 'sim-btn', onClick: () => host.addItemAuto?.('coop') }, 'Add a chicken coop')) : null);
  }

  function growBlock(plan) {
    const method = plan.method;
    const frost = frostText(plan.frost);
    const skip = new Set(Array.isArray(state.cropsSkip) ? state.cropsSkip : []);
    const planted = new Set(plan.plantings.map((p) => p.crop));
    const add = CROPS.filter((c) => !planted.has(c.id) && !skip.has(c.id));
    return h('div', { class: 'sim-food-grow' },
      h('h4', null, 'What to grow, and where'),
      h('div', { class: 'sim-pop-row', role: 'group', 'aria-label': 'How to grow' }, METHOD_CHIPS.map(([id, label]) => h('button', {
        type: 'button', class: `sim-choice${method === id ? ' is-on' : ''}`, 'aria-pressed': method === id ? 'true' : 'false', onClick: () => save({ growMethod: id }),
      }, label))),
      method === 'bags'
        ? h('p', { class: 'sim-fine' }, 'Grow bags suit renters, patios and poor soil. Tomatoes, peppers and squash need at least 5 gallons; lettuce and herbs 2 (',
          link(host, PLAN_SOURCES.containers), '). Fruiting plants in pots may need water every day.')
        : h('p', { class: 'sim-fine' }, METHOD_TEXT[method]),
      h('p', { class: 'sim-fine' }, frost ? [frost, link(host, PLAN_SOURCES.frost), ' shows how to look up yours).'] : "Frost dates aren't known for this place."),
      h('table', { class: 'sim-food-crops' },
        h('thead', null, h('tr', null, ['Crop', 'How much', 'When', 'Harvest', ''].map((t) => h('th', null, t)))),
        h('tbody', null, plan.plantings.map((p) => h('tr', null,
          h('td', null, h('button', { type: 'button', class: 'sim-link', onClick: () => { view.crop = p.crop; view.library = true; render(); } }, p.name), h('span', { class: 'sim-fine' }, ` ${WHY_LABEL[p.why]}`)),
          h('td', null, howMuch(p)), h('td', null, whenText(p)), h('td', null, harvestText(p)),
          h('td', null, h('button', { type: 'button', class: 'sim-btn', onClick: () => save({ cropsSkip: [...skip, p.crop], cropsAdd: (state.cropsAdd ?? []).filter((id) => id !== p.crop) }) }, 'Leave it out')))))),
      plan.skipped.length ? h('p', { class: 'sim-fine' }, `Not in the plan: ${plan.skipped.map((s) => `${cropOf(s.crop).name} (${s.why})`).join('; ')}`) : null,
      skip.size ? h('button', { type: 'button', class: 'sim-btn', onClick: () => save({ cropsSkip: [] }) }, 'Put back the crops I left out') : null,
      add.length ? h('label', null, 'Add a crop', h('select', { onChange: (e) => { if (e.target.value) save({ cropsAdd: [...(state.cropsAdd ?? []), e.target.value] }); } },
        h('option', { value: '' }, '—'), add.map((c) => h('option', { value: c.id }, c.name)))) : null);
  }

  function watchBlock(plan) {
    if (!plan.frost) return h('div', { class: 'sim-food-watch' }, h('h4', null, 'Watch it grow'), h('p', { class: 'sim-fine' }, "Frost dates aren't known for this place, so the season view is off."));
    const label = h('span', null, dayLabel(view.day));
    const slider = h('input', {
      type: 'range', min: 1, max: 365, step: 1, value: view.day, 'aria-label': 'Day of the year',
      onInput: (e) => setDay(Number(e.target.value)),
    });
    const setDay = (d) => {
      view.day = d;
      slider.value = String(d);
      label.textContent = dayLabel(d);
      if (view.showing) host.showGarden?.(plan, d);
    };
    const play = h('button', { type: 'button', class: 'sim-btn', onClick: () => {
      if (view.timer) { stop(); play.textContent = 'Play the year'; return; }
      if (!view.showing) { view.showing = true; show.textContent = 'Back to the finished garden'; }
      if (view.day >= 364) setDay(1);
      play.textContent = 'Pause';
      view.timer = setInterval(() => {
        if (!root.isConnected || view.day + 2 > 365) { stop(); play.textContent = 'Play the year'; return; }
        setDay(view.day + 2);
      }, PLAY_MS);
    } }, view.timer ? 'Pause' : 'Play the year');
    const show = h('button', { type: 'button', class: 'sim-btn', onClick: () => {
      view.showing = !view.showing;
      show.textContent = view.showing ? 'Back to the finished garden' : 'Show it on the lot';
      if (!view.showing) { stop(); play.textContent = 'Play the year'; }
      host.showGarden?.(view.showing ? plan : null, view.showing ? view.day : null);
    } }, view.showing ? 'Back to the finished garden' : 'Show it on the lot');
    return h('div', { class: 'sim-food-watch' },
      h('h4', null, 'Watch it grow'),
      h('p', { class: 'sim-fine' }, 'Move through the year and the beds and rows on the lot grow day by day, from planting to harvest; tender crops die at the first frost.'),
      h('label', null, slider, label),
      h('div', { class: 'sim-pop-row' }, show, play,
        h('button', { type: 'button', class: 'sim-btn', onClick: () => host.rebuild?.(plan) }, 'Rebuild the lot with this garden')));
  }

  function calendarBlock(plan) {
    return h('p', { class: 'sim-food-cal' },
      h('button', { type: 'button', class: 'sim-btn', onClick: () => downloadGardenCalendar(plan) }, 'Download the garden calendar (.ics)'),
      ': seed starting, planting, first picking and fall sowings, every year.');
  }

  function libraryBlock(plan) {
    const open = view.library;
    const page = view.crop ? cropOf(view.crop) : null;
    return h('div', { class: 'sim-food-library' },
      h('h4', null, 'Crop library'),
      h('p', { class: 'sim-fine' }, `${CROPS.length} crops so far, each from land-grant extension guides and USDA FoodData Central. More fruit, nut trees and perennials are coming.`),
      h('button', { type: 'button', class: 'sim-btn', onClick: () => { view.library = !open; if (!view.library) view.crop = null; render(); } }, open ? 'Hide the library' : 'Browse all crops'),
      open ? h('div', { class: 'sim-pop-row' }, CROPS.map((c) => h('button', { type: 'button', class: `sim-choice${view.crop === c.id ? ' is-on' : ''}`, onClick: () => { view.crop = c.id; render(); } }, c.name))) : null,
      open && page ? cropCard(page, plan) : null);
  }

  function cropCard(crop, plan) {
    const pg = cropPage(crop, plan.frost, cropDates(crop, plan.frost));
    const line = (title, ...text) => h('p', null, h('strong', null, `${title} `), ...text);
    return h('article', { class: 'sim-food-page', 'aria-label': crop.name },
      h('h5', null, pg.title),
      line('Here', pg.here), line('Planting', pg.planting), line('Needs', pg.needs), line('Pots', pg.pots), line('Harvest', pg.harvest),
      line('Per 100 g', `${pg.per100} (`, link(host, pg.fdc), ')'),
      line('Note', pg.note),
      h('p', { class: 'sim-fine' }, pg.sources.flatMap((s, i) => [i ? ' · ' : '', link(host, s)])),
      crop.checked ? null : h('p', { class: 'sim-fine' }, 'Figures not yet checked against the guides and FoodData Central.'));
  }

  render();
  root.dispose = () => { stop(); if (view.showing) host.showGarden?.(null, null); };
  return root;
}
