// Daily-needs rows read from the needs maths' checks, for the panel and the
// fill logic while the flow graph's household balance is not built: the same
// row shape ({key, label, flow, supply, demand, unit, status, tag, detail,
// suggest}), with the supply and demand the maths knows. Pure.
import { byId, inLibrary } from '../catalog/catalog.js';
import { SOLAR_DERATE, PROFILES, fmtInt, personKind } from './ondrel.js';

const STATUS = { pass: 'met', warn: 'tight', fail: 'short', na: 'na' };
const TAG = { met: 'Met', tight: 'Tight', short: 'Short', na: 'None' };
// A water source's daily yield when its item names none.
const SOURCE_GAL_DAY = 50;
const PANEL_W = 200;
const MAX_SUGGEST = 3;

const num = (n) => (typeof n === 'number' && Number.isFinite(n) ? n : 0);

// items: the effective catalogue items of the placed things.
export function needRows(math, items, people) {
  if (!math?.checks) return [];
  const list = (items ?? []).filter(Boolean);
  const placed = new Set(list.map((i) => i.id));
  const has = (test) => list.some(test);
  const check = (key) => math.checks.find((c) => c.key === key);
  const { energy: e, water: w, heat: t } = math;
  const beds = list.reduce((s, i) => s + num(i.specs?.sleeps), 0);
  const roof = has((i) => num(i.specs?.roofM2) > 0);
  const tank = w.storageGal > 0;

  const row = (key, label, flow, c, supply, demand, unit, wants) => {
    const status = STATUS[c?.status] ?? 'na';
    const suggest = status === 'met' || status === 'na' ? [] : wants
      .filter(([id, , when]) => when && !placed.has(id) && inLibrary(byId.get(id)))
      .slice(0, MAX_SUGGEST)
      .map(([id, why]) => ({ id, name: byId.get(id).name, why }));
    return { key, label, flow, supply, demand, unit, status, tag: TAG[status], detail: c?.detail ?? '', suggest };
  };

  const waterNeed = w.galPerPersonDay * Math.max(1, num(people));
  const waterIn = w.catchGalYr / 365 + (w.source ? SOURCE_GAL_DAY : 0);
  const gap = e.loadWh - e.genWh;
  const panels = gap > 0 ? Math.ceil(gap / (PANEL_W * e.psh * SOLAR_DERATE)) : 0;
  const heatGap = t.needBtu - t.haveBtu;
  const cooks = check('cook')?.status === 'pass';

  return [
    row('water', 'Water', 'water', check('water'), waterIn, waterNeed, 'gal/day', [
      ['ibc', 'catch rain off your roof', roof && !tank],
      ['aquatainer', 'carry water', !tank],
      ['wellpump', 'a well ends hauling', !w.source],
      ['barrel', 'more catchment storage', roof && tank],
    ]),
    row('cooking', 'Cooking', 'food', check('cook'), null, null, '', [
      ['gosunsport', 'solar oven, no fuel', !cooks],
      ['gasone', 'quick butane burner', !cooks],
    ]),
    row('power', 'Power', 'electricity', check('power'), e.genWh, e.loadWh, 'Wh/day', [
      ['panel200', `≈${fmtInt(panels)} needed`, panels > 0],
      ['delta3classic', 'store a day of power', e.storageWh === 0],
      ['array', '1.6 kW ground mount', panels > 3],
    ]),
    row('heat', 'Heat', 'heat', check('heat'), t.haveBtu, t.needBtu, 'BTU/h', [
      ['littlebuddy', '3,800 BTU/h propane', heatGap > 0 && heatGap <= 3800],
      ['woodstove', '40,000 BTU/h', heatGap > 3800],
    ]),
    row('shelter', 'Shelter', 'shelter', check('shelter'), beds, Math.max(1, num(people)), 'beds', [
      ['belltent', 'sleeps 4, under $1k', true],
      ['cabin', 'shed cabin kit', true],
    ]),
    row('sanitation', 'Sanitation', 'blackwater', check('waste'), null, null, '', [
      ['luggableloo', '$22 bucket toilet', true],
      ['natureshead', 'urine-diverting', true],
    ]),
  ];
}

// The word on a row: "not needed", "covered", else its tag in lower case.
export function rowWord(row) {
  if (row.status === 'na') return 'not needed';
  if (row.status === 'met') return 'covered';
  return String(row.tag ?? '').toLowerCase();
}

// 100 and more whole with separators, else one decimal.
export function amountText(n) {
  if (typeof n !== 'number' || !Number.isFinite(n)) return '—';
  return Math.abs(n) >= 100 ? fmtInt(n) : (Math.round(n * 10) / 10).toLocaleString('en-US', { maximumFractionDigits: 1 });
}

// "<supply> of <demand> <unit>", or "" when the row carries no amounts.
export function rowAmounts(row) {
  if (typeof row.supply !== 'number' || typeof row.demand !== 'number') return '';
  return `${amountText(row.supply)} of ${amountText(row.demand)} ${row.unit}`.trim();
}

// The bar's share: supply over demand, full when nothing is asked and something comes in.
export function rowShare(row) {
  const s = num(row.supply), d = num(row.demand);
  if (d <= 0) return s > 0 ? 1 : 0;
  return Math.max(0, Math.min(1, s / d));
}

// The heading's two parts: "Daily needs · 2 people" and "1 short" or "All covered".
export function needsHead(rows, people) {
  const n = Math.max(1, num(people));
  const short = rows.filter((r) => r.status === 'short').length;
  return [`Daily needs · ${fmtInt(n)} ${n === 1 ? 'person' : 'people'}`, short ? `${fmtInt(short)} short` : 'All covered'];
}

// The household as the maths sees it: each placed figure, then members with
// no figure ("ghosts") up to the household size; names numbered when two
// share a kind. people: placed person things [{uid, id}].
export function householdMembers(people, size) {
  const members = (people ?? []).map((p) => ({ uid: p.uid, kind: personKind(p.id), ghost: false }));
  while (members.length < size) members.push({ uid: null, kind: 'adult', ghost: true });
  const count = new Map();
  for (const m of members) count.set(m.kind, (count.get(m.kind) ?? 0) + 1);
  const seen = new Map();
  return members.map((m) => {
    const n = (seen.get(m.kind) ?? 0) + 1;
    seen.set(m.kind, n);
    const label = PROFILES[m.kind].label;
    return { ...m, name: count.get(m.kind) > 1 ? `${label} ${n}` : label };
  });
}

// Each person's share of the winter heat load, to tens of BTU/h.
export function heatShare(math, size) {
  const need = math?.heat?.needBtu;
  return need > 0 ? Math.round(need / Math.max(1, size) / 10) * 10 : 0;
}
