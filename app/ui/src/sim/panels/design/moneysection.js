// The village's "Money map" section: one pot's shares, or each family's own
// and shared costs with the money map and a split rule per shared cost.
import { h } from '../../../kit/dom.js';
import { fmtUsd } from '../../needs/ondrel.js';
import {
  MAP_COLORS, potTable, clanTable, splitOptions, ruleChoice, ruleOf, chooseSplit, setSplitPercent, percentNote,
} from '../../road/village.js';
import { moneyMapSvg } from '../moneymap.js';
import { moveInText } from './sections.js';

export const POT_NOTE = "One pot: everyone pays in and the village builds one plan. Each family's share is what it puts in over the first year (savings plus 12 months).";
export const CLAN_NOTE = 'Each family pays for its own home and gear. Shared costs (land, water, garden, tools) are split by the rule you pick for each one. Line thickness shows who pays most.';

const percent = (f) => `${Math.round((f ?? 0) * 100)}%`;
const peopleText = (n) => `${n} ${n === 1 ? 'person' : 'people'}`;

function table(head, rows, village) {
  const line = (cells, tag, cls) => h('tr', cls ? { class: cls } : null, cells.map((c, i) => h(i === 0 ? 'th' : tag, i === 0 ? { scope: 'row' } : null, c)));
  return h('table', { class: 'sim-dp-table' },
    h('thead', null, h('tr', null, head.map((t) => h('th', { scope: 'col' }, t)))),
    h('tbody', null, rows.map((r) => line(r, 'td')), line(village, 'td', 'sim-dp-total')));
}

function potBody(vm) {
  const t = potTable(vm);
  const bar = h('div', { class: 'sim-dp-sharebar', role: 'img', 'aria-label': t.rows.map((r) => `${r.name} ${percent(r.share)}`).join(', ') },
    t.rows.map((r, i) => h('span', {
      style: `width: ${Math.max(0, r.share * 100)}%; background: ${MAP_COLORS[i % MAP_COLORS.length]}`, title: `${r.name} ${percent(r.share)}`,
    })));
  const cells = (r, name) => [name, fmtUsd(r.now), fmtUsd(r.month), percent(r.share), fmtUsd(r.cost)];
  return h('div', { class: 'sim-dp-money' }, h('p', { class: 'sim-dp-note' }, POT_NOTE), bar,
    table(['Family', 'Puts in now', 'A month', 'Share', 'Of the cost'], t.rows.map((r) => cells(r, r.name)), cells(t.village, 'Village')));
}

function splitRules(panel, vm) {
  const inputs = panel.inputs;
  const families = inputs.families ?? [];
  const costs = (vm.shared ?? []).filter((s) => !s.bought && s.cost > 0);
  if (!costs.length) return h('p', { class: 'sim-dp-note' }, 'Nothing shared yet.');
  const options = splitOptions(families);
  return h('ul', { class: 'sim-dp-splits' }, costs.map((s) => {
    const rule = ruleOf(inputs, s.id);
    const chosen = ruleChoice(rule, families);
    const note = percentNote(rule, families);
    return h('li', { dataset: { step: s.id } },
      h('label', { class: 'sim-dp-field' }, `${s.title} (${fmtUsd(s.cost)})`,
        h('select', { 'aria-label': `${s.title}: how it is split`, onChange: (e) => panel.change(chooseSplit(panel.inputs, s.id, e.target.value)) },
          options.map((o) => h('option', { value: o.value, selected: o.value === chosen }, o.label)))),
      rule.kind === 'percent' ? h('div', { class: 'sim-dp-row sim-dp-pcts' }, families.map((f) => h('label', null, `${f.name} `,
        h('input', {
          type: 'text', inputmode: 'decimal', size: 4, value: String(rule.pct?.[f.id] ?? 0), 'aria-label': `${s.title}: ${f.name} %`,
          onChange: (e) => panel.change(setSplitPercent(panel.inputs, s.id, f.id, e.target.value)),
        }), ' %'))) : null,
      note ? h('p', { class: 'sim-dp-note' }, note) : null,
      h('small', null, Object.entries(s.shares ?? {}).map(([id, amt]) => `${families.find((f) => f.id === id)?.name ?? id} ${fmtUsd(amt)}`).join(' · ')));
  }));
}

function clanBody(panel, vm) {
  const t = clanTable(vm);
  // Each family's monthly amount, read once (the first of a repeated id).
  const monthlyOf = new Map();
  let villageMonthly = 0;
  for (const f of panel.inputs.families ?? []) {
    const m = Number(f.monthly) || 0;
    if (!monthlyOf.has(f.id)) monthlyOf.set(f.id, m);
    villageMonthly += m;
  }
  const cells = (r, monthly) => [
    h('span', null, r.name, h('small', null, ` · ${peopleText(r.people)}`)),
    fmtUsd(r.own), fmtUsd(r.shared), fmtUsd(r.total), moveInText(r.moveIn, monthly),
  ];
  return h('div', { class: 'sim-dp-money' }, h('p', { class: 'sim-dp-note' }, CLAN_NOTE), moneyMapSvg(vm),
    table(['Family', 'Own', 'Shared', 'Total', 'Move in'], t.rows.map((r) => cells(r, monthlyOf.get(r.id) ?? 0)), cells(t.village, villageMonthly)),
    h('h5', null, 'How shared costs are split'), splitRules(panel, vm));
}

export function moneyMapBody(panel, vm) {
  return vm.style === 'pooled' ? potBody(vm) : clanBody(panel, vm);
}
