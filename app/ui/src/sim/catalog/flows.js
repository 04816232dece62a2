// Flow kinds: what a thing takes in and gives out each day, and the parser
// that turns an item's short input and output words into flow lines.

import { PALETTE } from '../models/palette.js';
import { svgMarkup } from '../../kit/icons.js';

export const FLOW_IDS = Object.freeze([
  'electricity', 'water', 'sunlight', 'wind', 'heat', 'gas', 'fuel', 'food', 'compost',
  'greywater', 'blackwater', 'shelter', 'labor',
]);

// Icons are stroke drawings on a 24 x 24 grid (round caps come from svgMarkup).
const KINDS = [
  ['electricity', 'Electricity', 'Wh/day', PALETTE.sun, '<path d="M13 2L5 14h6l-1 8 8-12h-6z"/>'],
  ['water', 'Water', 'gal/day', PALETTE.water, '<path d="M12 3s6 6.5 6 11a6 6 0 0 1-12 0c0-4.5 6-11 6-11z"/>'],
  ['sunlight', 'Sunlight', 'peak sun h', PALETTE.ember,
    '<circle cx="12" cy="12" r="4"/><path d="M12 2v2M12 20v2M2 12h2M20 12h2M4.9 4.9l1.4 1.4M17.7 17.7l1.4 1.4M4.9 19.1l1.4-1.4M17.7 6.3l1.4-1.4"/>'],
  ['wind', 'Wind', 'mph', PALETTE.glass, '<path d="M3 8h11a3 3 0 1 0-3-3"/><path d="M3 12h15a3 3 0 1 1-3 3"/><path d="M3 16h7"/>'],
  ['heat', 'Heat', 'BTU/h', PALETTE.flame, '<path d="M12 21c-4 0-6-2.7-6-6 0-4 4-6 4-11 3 2 8 6 8 11 0 3.3-2 6-6 6z"/><path d="M12 21c-1.7 0-2.5-1.2-2.5-2.6 0-1.8 2.5-3.4 2.5-3.4s2.5 1.6 2.5 3.4c0 1.4-.8 2.6-2.5 2.6z"/>'],
  ['gas', 'Gas', 'lb/day', PALETTE.orange, '<rect x="7" y="6" width="10" height="15" rx="4"/><path d="M10 6V3h4v3M7 12h10"/>'],
  ['fuel', 'Wood / fuel', 'lb/day', '#C49A6C', '<ellipse cx="7" cy="14" rx="3" ry="4"/><path d="M7 10h12M7 18h12M19 10a3 4 0 0 1 0 8"/><circle cx="7" cy="14" r="1"/>'],
  ['food', 'Food', 'kcal/day', PALETTE.veg, '<path d="M12 21c-4.5 0-7-3.5-7-7.5C5 9 8 7 12 8.5 16 7 19 9 19 13.5c0 4-2.5 7.5-7 7.5z"/><path d="M12 8.5V5c0-1 1-2 2.5-2"/>'],
  ['compost', 'Compost', 'lb/day', '#A0794F', '<path d="M3 20h18"/><path d="M5 20c0-5 3-8 7-8s7 3 7 8"/><path d="M12 12V6"/><path d="M12 8c-1.5-2-4-2.5-5-2 0 2 2 3.5 5 2zM12 7c1.5-2 4-2.5 5-2 0 2-2 3.5-5 2z"/>'],
  ['greywater', 'Greywater', 'gal/day', PALETTE.galv, '<path d="M4 5h16l-2 6H6z"/><path d="M12 11v3"/><path d="M12 14s3 3 3 5a3 3 0 0 1-6 0c0-2 3-5 3-5z"/>'],
  ['blackwater', 'Humanure', 'lb/day', '#9A8F80', '<path d="M6 3h5v8H6z"/><path d="M4 11h16a6 6 0 0 1-6 6h-4a6 6 0 0 1-6-6z"/><path d="M9 17l-1 4h8l-1-4"/>'],
  ['shelter', 'Shelter', 'people', '#D98A64', '<path d="M3 11l9-7 9 7"/><path d="M5 10v10h14V10"/><path d="M10 20v-6h4v6"/>'],
  ['labor', 'Labor', 'h/day', PALETTE.oat, '<circle cx="12" cy="13" r="7"/><path d="M12 9v4l3 2"/><path d="M10 3h4"/>'],
];

export const FLOWS = Object.freeze(Object.fromEntries(KINDS.map(([id, label, unit, color, drawing]) =>
  [id, Object.freeze({ id, label, unit, color, icon: drawing })])));

const kindOf = (line) => FLOWS[line?.flow] ?? null;

export function flowLabel(line) {
  return line?.label || kindOf(line)?.label || '';
}

export function flowUnit(line) {
  return line?.unit || kindOf(line)?.unit || '';
}

// "" without a daily amount; 100 and more whole with separators, else one decimal.
export function flowQty(line) {
  const n = line?.perDay;
  if (typeof n !== 'number' || !Number.isFinite(n)) return '';
  const digits = Math.abs(n) >= 100 ? 0 : 1;
  const text = n.toLocaleString('en-US', { maximumFractionDigits: digits, minimumFractionDigits: 0 });
  return `${text} ${flowUnit(line)}`.trim();
}

export function flowIcon(kind, size = 13) {
  const k = FLOWS[kind];
  return k ? svgMarkup(k.icon, size, `flow-ico flow-${kind}`) : '';
}

// Word patterns, tried in order; the first that matches names the kind.
// Short words that occur inside longer ones (dc, ac, gas) count only whole.
const WORD_RULES = [
  ['greywater', /grey water|gray water/],
  ['blackwater', /black water|humanure|sewage|waste water|urine/],
  ['electricity', /electric|power|battery|\bdc\b|\bac\b/],
  ['sunlight', /solar|sun/],
  ['wind', /wind/],
  ['gas', /propane|butane|biogas|cooking gas|natural gas|\bgas\b|lpg/],
  ['fuel', /wood|firewood|fuel|diesel|gasoline|pellet|charcoal|biomass|tree/],
  ['heat', /heat|warmth|thermal|btu/],
  ['water', /water|rain|well|spring|catchment|refill|irrigation/],
  ['compost', /compost|fertiliser|fertilizer|manure|scraps|peat|cover material|organic|mulch|soil/],
  ['food', /food|veg|egg|meal|fruit|meat|milk|honey|feed|herb|crop|cold storage|produce|mushroom/],
  ['shelter', /shelter|living|sleep|storage|shade|windbreak|space/],
  ['labor', /labor|labour|work|maintenance|time/],
];

export function flowKindOfWord(word) {
  const text = String(word ?? '').toLowerCase().replace(/[-_]/g, ' ');
  for (const [kind, re] of WORD_RULES) if (re.test(text)) return kind;
  return null;
}

// Flow lines from a list of words: unknown words are skipped, a label equal to
// the kind's is left out, and a repeat of kind and label is dropped.
export function parseFlowWords(words) {
  const lines = [];
  for (const word of Array.isArray(words) ? words : []) {
    if (typeof word !== 'string') continue;
    const flow = flowKindOfWord(word);
    if (!flow) continue;
    const plain = word.replace(/[-_]/g, ' ').trim();
    const label = plain.charAt(0).toUpperCase() + plain.slice(1);
    const line = label === FLOWS[flow].label ? { flow } : { flow, label };
    const key = (line.label ?? '').toLowerCase();
    if (lines.some((l) => l.flow === flow && (l.label ?? '').toLowerCase() === key)) continue;
    lines.push(line);
  }
  return lines;
}

// Line makers of the explicit flows table.
export function line(flow, perDay, unit, label, note) {
  const l = { flow };
  if (perDay !== undefined && perDay !== null) l.perDay = perDay;
  if (unit) l.unit = unit;
  if (label) l.label = label;
  if (note) l.note = note;
  return l;
}

export const solarLine = (watts) => line('electricity', 3 * watts, 'Wh/day', 'Solar power');

export const rainLine = (m2) => line('water', Math.round(0.59 * m2), 'gal/day', 'Rain catchment', 'at 40 in/yr rain');
