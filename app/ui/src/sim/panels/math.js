// The "Ondrel Math" panel: what the design costs and what it covers, from
// the needs maths' result.
import { h, clearChildren } from '../../kit/dom.js';
import { fmtRange, fmtInt, fmtWh, WATER_LEVELS, personFlows, personNeeds } from '../needs/ondrel.js';
import { needsHead, rowWord, rowAmounts, rowShare, householdMembers, heatShare } from '../needs/rows.js';
import { flowChip } from './chips.js';

const STATUS_WORD = { pass: 'OK', warn: 'Tight', fail: 'Missing', na: '—' };
const ROW_TONE = { met: 'pass', tight: 'warn', short: 'fail', na: 'na' };
export const JOINS_NOTE = 'Set things next to each other and they join: tanks to gutters, panels to batteries, heaters to propane, showers to the greywater basin. Parts are sized to the real distance; prices seen October 28, 2026, estimates until checkout.';
const plural = (n, one, many = `${one}s`) => `${fmtInt(n)} ${n === 1 ? one : many}`;
const oneDecimal = (n) => (Number.isFinite(n) ? n.toFixed(1) : '—');

export const MATH_DISCLAIMER = 'Prices, sizes, codes and rules change and vary by place. Get real quotes from licensed contractors, and confirm with your building department, an engineer or a surveyor before you buy or build.';

// The county checks' summary word.
export function checksWord(checks) {
  const fails = checks.filter((c) => c.status === 'fail').length;
  const warns = checks.filter((c) => c.status === 'warn').length;
  if (fails) return plural(fails, 'problem');
  if (warns) return `${fmtInt(warns)} to check`;
  return 'all fine';
}

// The total line beneath the cost.
export function totalLine({ things, extras, planTotal }) {
  let s = plural(things, 'thing') + ' on the lot';
  if (extras) s += ` · ${plural(extras, 'other line item')}`;
  if (planTotal) s += ` · plan ${planTotal}`;
  return s;
}

function bar(share) {
  const pct = Math.max(0, Math.min(1, Number.isFinite(share) ? share : 0)) * 100;
  return h('div', { class: 'sim-bar-track' }, h('div', { class: 'sim-bar-fill', style: { width: `${pct.toFixed(0)}%` } }));
}

export class MathPanel {
  constructor(app) {
    this.app = app;
    this.open = new Set(['County checks']);
    this.body = h('div', { class: 'sim-math-body' });
    this.el = h('aside', { class: 'sim-math', 'aria-label': 'Ondrel Math' },
      h('div', { class: 'sim-math-head' }, h('strong', null, 'Ondrel Math'),
        h('button', { type: 'button', class: 'sim-math-close', 'aria-label': 'Close Ondrel Math', onClick: () => app.togglePanel('right', false) }, '×')),
      this.body);
    this.reopen = h('button', { type: 'button', class: 'sim-btn sim-math-reopen', onClick: () => app.togglePanel('right', true) }, 'Ondrel Math');
  }

  section(title, word, ...content) {
    return this.collapsible(title, 'sim-math-sec', h('span', null, title), word ? h('span', { class: 'sim-math-word' }, word) : null, content);
  }

  collapsible(key, cls, head, word, content) {
    const d = h('details', { class: cls, open: this.open.has(key) }, h('summary', null, head, word), ...content);
    d.addEventListener('toggle', () => { if (d.open) this.open.add(key); else this.open.delete(key); });
    return d;
  }

  // One collapsible row per need: status dot, label, word; inside the
  // amounts with a bar, the detail and a "+" per suggestion.
  needRow(row) {
    const amounts = rowAmounts(row);
    const adds = row.suggest.map((s) => h('button', {
      type: 'button', class: 'sim-btn sim-need-add', title: s.why, dataset: { add: s.id }, onClick: () => this.app.addItemAuto(s.id),
    }, `+ ${s.name}`));
    return this.collapsible(`need:${row.key}`, `sim-need is-${ROW_TONE[row.status] ?? 'na'}`,
      h('span', { class: 'sim-need-label' }, h('span', { class: 'sim-dot', 'aria-hidden': 'true' }), row.label),
      h('span', { class: 'sim-math-word' }, rowWord(row)),
      [amounts ? h('div', null, amounts) : null, amounts ? bar(rowShare(row)) : null,
        row.detail ? h('p', { class: 'sim-fine' }, row.detail) : null,
        adds.length ? h('div', { class: 'sim-pop-row' }, adds) : null]);
  }

  // One card per household member: its needs and what it gives.
  personCards(math, people, level) {
    const app = this.app;
    const share = heatShare(math, people);
    return householdMembers(app.placedPeople(), people).map((m) => {
      const { inputs, outputs } = personFlows(personNeeds(m.kind, level, share));
      return h('div', {
        class: `sim-person${m.ghost ? ' is-ghost' : ''}`, dataset: m.uid ? { uid: m.uid } : null,
        onClick: m.uid ? () => app.select(m.uid) : null,
      },
      h('div', { class: 'sim-math-row' }, h('strong', null, m.name), m.ghost ? h('span', { class: 'sim-math-word' }, 'not placed') : null),
      h('div', { class: 'sim-person-flows' }, h('span', { class: 'sim-math-word' }, 'Needs'), inputs.map(flowChip)),
      h('div', { class: 'sim-person-flows' }, h('span', { class: 'sim-math-word' }, 'Gives'), outputs.map(flowChip)));
    });
  }

  // Ground (once the real ground is known): {word, text, sources: [text]}.
  groundSection(ground) {
    if (!ground?.text) return null;
    return this.section('Ground', ground.word ?? '', h('p', null, ground.text),
      ...(ground.sources ?? []).map((line) => h('p', { class: 'sim-fine' }, line)));
  }

  // Joining parts: [{label or name, from, to, price, priceHigh}].
  joinsSection(joins) {
    if (!joins?.length) return null;
    const low = joins.reduce((s, j) => s + (Number.isFinite(j.price) ? j.price : 0), 0);
    const high = joins.reduce((s, j) => s + (Number.isFinite(j.priceHigh) ? j.priceHigh : Number.isFinite(j.price) ? j.price : 0), 0);
    return this.section('Joining parts', `${fmtInt(joins.length)} · ${fmtRange(low, high)}`,
      ...joins.map((j) => h('div', { class: 'sim-math-row' },
        h('span', { class: 'sim-math-join' }, [j.label ?? j.name, j.from && j.to ? `  ${j.from} → ${j.to}` : ''].join('')),
        h('span', null, fmtRange(j.price, j.priceHigh ?? j.price)))),
      h('p', { class: 'sim-fine' }, JOINS_NOTE));
  }

  render({ math, rows = [], things, extras, people, level, county, planTotal, ground = null, joins = [] }) {
    const app = this.app;
    clearChildren(this.body);
    if (!math) return;
    this.body.append(
      h('div', { class: 'sim-math-total' }, h('div', { class: 'sim-math-label' }, 'Total cost'),
        h('div', { class: 'sim-math-big' }, fmtRange(math.costLow, math.costHigh)),
        h('div', { class: 'sim-math-sub' }, totalLine({ things, extras: extras.length, planTotal }))));
    const [needsTitle, needsWord] = needsHead(rows, people);
    this.body.append(h('div', { class: 'sim-math-label sim-math-needs' }, h('span', null, needsTitle), h('span', null, needsWord)),
      ...rows.map((r) => this.needRow(r)));

    const checks = math.checks ?? [];
    const chips = h('div', { class: 'sim-chips' }, checks.map((c) => h('span', { class: `sim-chip is-${c.status}`, title: c.detail }, `${c.label} `, h('b', null, STATUS_WORD[c.status] ?? '—'))));
    const lv = WATER_LEVELS[level];
    const peopleRow = h('div', { class: 'sim-math-row' }, h('span', null, 'People in the home'),
      h('span', { class: 'sim-stepper' },
        h('button', { type: 'button', class: 'sim-btn', 'aria-label': 'One person fewer', onClick: () => app.changePeople(-1) }, '−'),
        h('b', null, String(people)),
        h('button', { type: 'button', class: 'sim-btn', 'aria-label': 'One person more', onClick: () => app.changePeople(1) }, '+')));
    const levels = h('div', { class: 'sim-pop-row' }, Object.values(WATER_LEVELS).map((w) => h('button', {
      type: 'button', class: `sim-choice${w.id === level ? ' is-on' : ''}`, onClick: () => app.setLevel(w.id),
    }, `${w.label} · ${w.gal} gal`)));
    const e = math.energy;
    const energyRows = [bar(e.loadWh > 0 ? e.genWh / e.loadWh : e.genWh > 0 ? 1 : 0),
      h('div', null, `Solar in ${fmtInt(e.panelW)} W × ${oneDecimal(e.psh)} h × 0.75 = ${fmtWh(e.genWh)}`),
      h('div', null, `Loads ${fmtWh(e.loadWh)} / day`),
      h('div', null, `Storage ${fmtWh(e.storageWh)}${e.loadWh > 0 ? ` · ${oneDecimal(e.autonomyDays)} days` : ''}`),
      h('p', { class: 'sim-fine' }, `${e.pshAssumed ? 'Peak sun hours assumed 4.5 (no county data).' : `Peak sun ${oneDecimal(e.psh)} h for ${county?.name ?? 'the county'}.`} Loads here are appliances; people's devices are in the needs above.`)];
    const w = math.water;
    const days = w.storageDays;
    const waterRows = [bar(w.source ? 1 : w.needGalYr > 0 ? w.catchGalYr / w.needGalYr : 0),
      h('div', null, `Stored ${fmtInt(w.storageGal)} gal · ${days < 1 ? 'under a day' : `${Math.floor(days)} days`}`),
      h('div', null, w.roofM2 > 0 ? `Rain catch ${fmtInt(w.roofM2)} m² roof × ${fmtInt(w.rainfall)} in = ${fmtInt(w.catchGalYr)} gal/yr` : 'Set a rain tote or barrel against a roof: it joins the gutter'),
      h('div', null, `Need ${fmtInt(w.needGalYr)} gal/yr (${fmtInt(w.galPerPersonDay)} gal × ${people} × 365)`),
      h('p', { class: 'sim-fine' }, w.source ? 'Well on site covers daily need.' : w.rainAssumed ? 'Rainfall assumed 30 in/yr (no county data).' : `${county?.name ?? 'The county'} gets ~${fmtInt(w.rainfall)} in of rain a year.`)];
    const t = math.heat;
    const heatRows = [t.needBtu > 0 ? bar(t.haveBtu / t.needBtu) : null,
      h('div', null, t.needBtu === 0 ? `Winter lows near ${fmtInt(t.tmin)}°F — little heat needed.`
        : `Winter lows near ${fmtInt(t.tmin)}°F${t.tAssumed ? ' (assumed)' : ''}: plan ~${fmtInt(t.needBtu)} BTU/h. You have ${fmtInt(t.haveBtu)}.`)];
    const extraRows = extras.map((x, i) => h('div', { class: 'sim-math-row' }, h('span', null, x.name),
      h('span', null, fmtRange(x.price, x.priceHigh ?? x.price),
        h('button', { type: 'button', class: 'sim-link', 'aria-label': `Remove ${x.name}`, onClick: () => app.removeExtra(i) }, ' remove'))));

    this.body.append(...[h('div', { class: 'sim-math-label' }, 'More detail'),
      this.section('County checks', checksWord(checks), chips),
      this.section('People', `${people} · ${lv?.label ?? level} water`, peopleRow, levels, ...this.personCards(math, people, level),
        h('p', { class: 'sim-fine' }, `Water ${(lv?.note ?? '').replace(/^[^—]*—\s*/, '')}. Food: USDA moderately active adult. Heat: share of a ${fmtInt(t.needBtu)} BTU/h winter load.`)),
      this.section('Daily energy', STATUS_WORD[e.status], ...energyRows),
      this.section('Water', STATUS_WORD[w.status], ...waterRows),
      this.section('Heating', STATUS_WORD[t.status], ...heatRows),
      this.groundSection(ground),
      this.joinsSection(joins),
      extras.length ? this.section('Other line items', plural(extras.length, 'line'), ...extraRows) : null,
      h('p', { class: 'sim-fine' }, h('b', null, 'Estimates and advice, not a guarantee. '), MATH_DISCLAIMER)].filter(Boolean));
  }
}
