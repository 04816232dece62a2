// The start sheet (six questions) and the upgrade sheet. Every change goes
// through panel.change(next), which saves the inputs and redraws.
import { h } from '../../../kit/dom.js';
import { HOME_KEYS, HOME_TYPES } from '../../homes/types.js';
import { changeHousehold, newFamilyId, MAX_FAMILIES } from '../../road/record.js';
import { fmtUsd } from '../../needs/ondrel.js';

export const DISCLAIMER = 'Estimates and advice, not a guarantee.';
export const DISCLAIMER_MORE = 'Prices, sizes, codes and rules change and vary by place. Get real quotes from licensed contractors, '
  + 'and confirm with your building department, an engineer or a surveyor before you buy or build.';

// Typed amounts keep digits only, rounded, at least 0.
export function typedAmount(text) {
  const digits = String(text ?? '').replace(/[^\d.]/g, '');
  const n = Math.round(Number(digits));
  return digits && Number.isFinite(n) && n > 0 ? n : 0;
}

const HOUSEHOLDS = [['single', 'Just me'], ['couple', 'Two of us'], ['family', 'Family'], ['village', 'Village']];

function choice(label, on, onClick, extra = {}) {
  return h('button', { type: 'button', class: `sim-dp-choice${on ? ' on' : ''}`, 'aria-pressed': String(on), onClick, ...extra }, label);
}

function counter(label, value, min, max, set) {
  return h('span', { class: 'sim-dp-counter' }, label,
    h('button', { type: 'button', 'aria-label': `Fewer ${label.toLowerCase()}`, disabled: value <= min, onClick: () => set(value - 1) }, '−'),
    h('strong', null, String(value)),
    h('button', { type: 'button', 'aria-label': `More ${label.toLowerCase()}`, disabled: value >= max, onClick: () => set(value + 1) }, '+'));
}

function amountField(label, value, set) {
  return h('label', { class: 'sim-dp-field' }, label,
    h('input', {
      type: 'text', inputmode: 'numeric', value: value ? String(value) : '', placeholder: '0', dataset: { key: label },
      onChange: (e) => set(typedAmount(e.target.value)),
    }));
}

// The "Where?" question: a county or town search through findPlace.
function whereBlock(panel) {
  const { inputs, host } = panel;
  const hits = h('div', { class: 'sim-dp-hits' });
  const field = h('input', {
    type: 'search', placeholder: 'County or town', 'aria-label': 'County or town', dataset: { key: 'where' },
    onInput: async (e) => {
      const text = e.target.value.trim();
      hits.replaceChildren();
      if (text.length < 2) return;
      const found = await Promise.resolve(host.findPlace(text)).catch(() => null);
      if (e.target.value.trim() !== text) return;
      for (const hit of (Array.isArray(found) ? found : []).slice(0, 6)) {
        hits.appendChild(h('button', { type: 'button', class: 'sim-dp-hit', onClick: () => panel.pickPlace(hit) },
          String(hit.label ?? ''), hit.sub ? h('small', null, ` ${String(hit.sub)}`) : null));
      }
    },
  });
  const place = inputs.place;
  return h('div', { class: 'sim-dp-q' }, h('h4', null, '1 Where?'), field, hits,
    h('p', { class: 'sim-dp-note' }, place?.name ? `Planning for ${place.name}, ${place.state ?? ''}`.replace(/, $/, '')
      : 'No place picked yet: prices and rules will be generic.'));
}

function villageRows(panel) {
  const { inputs } = panel;
  const families = Array.isArray(inputs.families) ? inputs.families : [];
  const setFamily = (i, patch) => panel.change({ ...inputs, families: families.map((f, k) => (k === i ? { ...f, ...patch } : f)) });
  const rows = families.map((f, i) => h('div', { class: 'sim-dp-family' },
    h('input', {
      type: 'text', maxlength: 40, value: f.name, 'aria-label': 'Family name',
      onChange: (e) => setFamily(i, { name: e.target.value.trim().slice(0, 40) || 'Family' }),
    }),
    counter('Adults', f.adults, 1, 10, (n) => setFamily(i, { adults: n })),
    counter('Kids', f.kids, 0, 10, (n) => setFamily(i, { kids: n })),
    amountField('Saved now', f.savings, (n) => setFamily(i, { savings: n })),
    amountField('Each month', f.monthly, (n) => setFamily(i, { monthly: n })),
    families.length > 2 ? h('button', { type: 'button', class: 'sim-dp-link', onClick: () => panel.change({ ...inputs, families: families.filter((_, k) => k !== i) }) }, 'Remove') : null));
  const add = families.length < MAX_FAMILIES ? h('button', {
    type: 'button', class: 'sim-dp-link',
    onClick: () => panel.change({ ...inputs, families: [...families, { id: newFamilyId(), name: `Family ${families.length + 1}`, adults: 2, kids: 0, savings: 0, monthly: 0 }] }),
  }, '+ Add a family') : null;
  return [...rows, add, h('p', { class: 'sim-dp-label' }, 'How will the money work?'),
    h('div', { class: 'sim-dp-row' },
      choice('One pot', inputs.money === 'pooled', () => panel.change({ ...inputs, money: 'pooled' })),
      choice('Each family pays its own way', inputs.money !== 'pooled', () => panel.change({ ...inputs, money: 'clan' })))];
}

function modeTiles(panel) {
  const { inputs } = panel;
  return h('div', { class: 'sim-dp-row sim-dp-modes' },
    choice('Build something new', inputs.mode !== 'retrofit', () => panel.change({ ...inputs, mode: 'new' })),
    choice('Upgrade my home', inputs.mode === 'retrofit', () => panel.change({ ...inputs, mode: 'retrofit' })));
}

export function startSheet(panel) {
  const { inputs } = panel;
  if (inputs.mode === 'retrofit') return upgradeSheet(panel);
  const set = (patch) => panel.change({ ...inputs, ...patch });
  const who = inputs.household ?? 'couple';
  const village = who === 'village';
  const sums = village ? (inputs.families ?? []).reduce((s, f) => ({ savings: s.savings + (f.savings || 0), monthly: s.monthly + (f.monthly || 0) }), { savings: 0, monthly: 0 }) : null;
  return h('div', { class: 'sim-dp-sheet' },
    h('p', { class: 'sim-dp-kicker' }, 'Quorvel · Ondrel Simulator'),
    h('h3', null, 'Plan your homestead'),
    h('p', null, 'Answer six quick questions and press Deploy. You can change any answer later.'),
    h('button', { type: 'button', class: 'sim-dp-link', onClick: () => panel.openSurvey() }, 'Take the guided walkthrough instead'),
    modeTiles(panel),
    h('label', { class: 'sim-dp-field' }, 'What do you call your place?',
      h('input', { type: 'text', maxlength: 48, placeholder: 'e.g. Cedar Hollow', value: inputs.spot ?? '', onChange: (e) => set({ spot: e.target.value.trim().slice(0, 48) }) })),
    whereBlock(panel),
    h('div', { class: 'sim-dp-q' }, h('h4', null, "2 Who's living there?"),
      h('div', { class: 'sim-dp-row' }, HOUSEHOLDS.map(([id, label]) => choice(label, who === id, () => panel.change(changeHousehold(inputs, id))))),
      who === 'family' ? h('div', { class: 'sim-dp-row' },
        counter('Adults', inputs.adults ?? 2, 1, 10, (n) => set({ adults: n })),
        counter('Kids', inputs.kids ?? 1, 1, 10, (n) => set({ kids: n }))) : null,
      village ? villageRows(panel) : null),
    h('div', { class: 'sim-dp-q' }, h('h4', null, '3 Money'),
      village
        ? h('p', { class: 'sim-dp-note' }, `Saved now ${fmtUsd(sums.savings)} · Each month ${fmtUsd(sums.monthly)}`)
        : h('div', { class: 'sim-dp-row' },
          amountField('Saved now', inputs.savings, (n) => set({ savings: n })),
          amountField('Can put aside each month', inputs.monthly, (n) => set({ monthly: n })))),
    h('div', { class: 'sim-dp-q' }, h('h4', null, '4 Power and land'),
      h('div', { class: 'sim-dp-row' },
        choice('Fully off-grid', inputs.grid !== 'hybrid', () => set({ grid: 'off' })),
        choice('Hybrid', inputs.grid === 'hybrid', () => set({ grid: 'hybrid' }))),
      h('div', { class: 'sim-dp-row' },
        choice('I need land', !inputs.haveLand, () => set({ haveLand: false })),
        choice('I already have land', Boolean(inputs.haveLand), () => set({ haveLand: true })))),
    h('div', { class: 'sim-dp-q' }, h('h4', null, '5 What kind of home?'),
      h('div', { class: 'sim-dp-row sim-dp-wrap' }, HOME_KEYS.map((k) => choice(HOME_TYPES[k].title, (inputs.home ?? 'shell') === k, () => set({ home: k }))))),
    h('div', { class: 'sim-dp-q' }, h('h4', null, '6 How much of your food to grow?'),
      h('input', {
        type: 'range', min: 0.1, max: 0.5, step: 0.05, value: String(inputs.foodShare ?? 0.2), 'aria-label': 'Share of food to grow',
        onChange: (e) => set({ foodShare: Number(e.target.value) }),
      }),
      h('span', { class: 'sim-dp-note' }, ` ${Math.round((inputs.foodShare ?? 0.2) * 100)}%`)),
    h('p', { class: 'sim-dp-fine' }, DISCLAIMER, ' ', DISCLAIMER_MORE),
    h('button', { type: 'button', class: 'sim-dp-primary', disabled: panel.busy, onClick: () => panel.deployPlan() },
      panel.busy ? 'Building your plan…' : 'Deploy my homestead'));
}

const select = (label, value, options, set) => h('label', { class: 'sim-dp-field' }, label,
  h('select', { onChange: (e) => set(e.target.value) },
    options.map(([id, text]) => h('option', { value: id, selected: value === id }, text))));

export function upgradeSheet(panel) {
  const { inputs } = panel;
  const r = inputs.retro ?? {};
  const set = (patch) => panel.change({ ...inputs, retro: { ...r, ...patch } });
  return h('div', { class: 'sim-dp-sheet' },
    h('p', { class: 'sim-dp-kicker' }, 'Quorvel · Ondrel Simulator'),
    h('h3', null, 'Plan your upgrades'),
    modeTiles(panel),
    whereBlock(panel),
    h('div', { class: 'sim-dp-q' }, h('h4', null, 'The home'),
      select('Own or rent', r.own ?? 'own', [['own', 'I own it'], ['rent', 'I rent']], (v) => set({ own: v })),
      select('Type', r.home ?? 'house', [['house', 'House'], ['manufactured', 'Manufactured home'], ['apartment', 'Apartment']], (v) => set({ home: v })),
      amountField('Square feet', r.sqft, (n) => set({ sqft: n })),
      select('Roof', r.roof ?? 'pitched', [['pitched', 'Pitched'], ['flat', 'Flat']], (v) => set({ roof: v })),
      amountField('Roof age, years', r.roofAge, (n) => set({ roofAge: n })),
      select('The sunny side faces', r.facing ?? 'S', [['S', 'South'], ['SE', 'Southeast'], ['SW', 'Southwest'], ['E', 'East'], ['W', 'West'], ['N', 'North']], (v) => set({ facing: v })),
      select('Shade on the roof', r.shade ?? 'some', [['none', 'None'], ['some', 'Some'], ['lot', 'A lot']], (v) => set({ shade: v }))),
    h('div', { class: 'sim-dp-q' }, h('h4', null, 'What it runs on'),
      select('Heat', r.heat ?? 'gas', [['gas', 'Gas'], ['electric', 'Electric'], ['propane', 'Propane'], ['oil', 'Oil'], ['wood', 'Wood']], (v) => set({ heat: v })),
      select('Fireplace', r.fireplace ?? 'no', [['no', 'No'], ['yes', 'Yes']], (v) => set({ fireplace: v })),
      select('Water', r.water ?? 'city', [['city', 'City water'], ['well', 'A well']], (v) => set({ water: v })),
      select('Waste', r.waste ?? 'sewer', [['sewer', 'Sewer'], ['septic', 'Septic']], (v) => set({ waste: v })),
      select('Electrical panel', r.panel ?? '200', [['100', '100 A or less'], ['200', '200 A'], ['unknown', "Don't know"]], (v) => set({ panel: v })),
      amountField('Electric bill a month', r.bill, (n) => set({ bill: n })),
      select('Yard', r.yard ?? 'small', [['none', 'None'], ['small', 'A small one'], ['big', 'A big one']], (v) => set({ yard: v })),
      select('HOA', r.hoa ?? 'no', [['no', 'No'], ['yes', 'Yes']], (v) => set({ hoa: v }))),
    h('div', { class: 'sim-dp-q' }, h('h4', null, 'The goal and the money'),
      select('Goal', r.goal ?? 'save', [['save', 'Lower bills'], ['backup', 'Backup in an outage'], ['offgrid', 'Go off-grid']], (v) => set({ goal: v })),
      h('div', { class: 'sim-dp-row' },
        amountField('Saved now', inputs.savings, (n) => panel.change({ ...inputs, savings: n })),
        amountField('Can put aside each month', inputs.monthly, (n) => panel.change({ ...inputs, monthly: n })))),
    h('p', { class: 'sim-dp-fine' }, DISCLAIMER, ' ', DISCLAIMER_MORE),
    h('button', { type: 'button', class: 'sim-dp-primary', disabled: panel.busy, onClick: () => panel.deployPlan() },
      panel.busy ? 'Building your plan…' : 'Make my upgrade plan'));
}
