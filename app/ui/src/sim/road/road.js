// The build road: everything on the lot as priced steps to move-in, the month
// the savings reach each step, and the wait for ground without frost. Pure.
import {
  deliveryContext, deliveredCost, deliveredTotal, customBuildCost, productUrl, PRICE_PAIRS,
} from '../catalog/catalog.js';
import { LARGER_HOMES } from '../homes/items.js';
import { isHomeId, homeTypeOf } from '../homes/types.js';
import { siteLayout } from '../homes/layout.js';
import { coldMonths, seasonMonths, monthLabel } from '../seasons/frost.js';
import { fmtUsd, fmtInt } from '../needs/ondrel.js';
import {
  STEPS, stepOfItem, stepOfNeed, diyHours, contractorRate, contractorHours, tradeOf, TRADES, WHEEL_BUILDERS,
} from './steps.js';

export const GRID_LINE = Object.freeze({
  name: 'Grid hookup: service drop, meter base and panel (estimate)',
  price: 5000,
  note: 'About $2,500–12,500 to run power to a home, more where the nearest pole is far (HomeServe cost guide); ask the utility for a quote.',
});
export const LABOR_NOTE = 'BLS median wage × 2.5 for taxes, insurance, overhead and profit (estimate)';
export const PRO_WHY_GRID = 'Connecting to the grid needs a licensed electrician and the utility\'s approval in most places.';
export const PRO_WHY_MODULAR = 'The dealer delivers and sets a modular home.';
export const NO_LAND_PRICE = 'No land price on file for this county. Add yours.';

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const pos = (v) => fin(v) && v > 0;
const LARGER_IDS = new Set(LARGER_HOMES.map((h) => h.id));

// A step's pro choice: true, false, or undefined when the user made none.
function proChoice(inputs, id) {
  const v = inputs?.pro?.[id];
  if (v === true || v === 'yes') return true;
  if (v === false || v === 'no') return false;
  return undefined;
}

const askedAcres = (inputs) => (pos(Number(inputs?.acres)) ? Number(inputs.acres) : 1);

// Acres the plan's site layout needs in the county.
export function layoutAcres(inputs, county, foodPlan = null) {
  return siteLayout(inputs ?? {}, county ?? null, foodPlan).acres;
}

// The land line {name, price, note, acres}: the larger of the answered and
// the layout's acres, at the user's own price when one was typed, else the
// county average. needAcres: the layout's acres when already worked out.
export function landLine(inputs, county, needAcres = null) {
  const asked = askedAcres(inputs);
  const layout = pos(needAcres) ? needAcres : layoutAcres(inputs, county);
  const acres = Math.max(asked, layout);
  const name = `Land, ${fmtInt(acres)} ${acres === 1 ? 'acre' : 'acres'}`;
  const more = acres > asked
    ? ` Priced for ${fmtInt(acres)} acres, not the ${fmtInt(asked)} you answered: the plan's layout needs that much room.` : '';
  const own = Number(inputs?.landPrice);
  if (pos(own)) return { name, price: Math.round(own), note: `The price you entered for the land.${more}`, acres, source: 'yours' };
  const perAcre = county?.land_cost_per_acre;
  if (pos(perAcre)) {
    return {
      name, price: Math.round(perAcre * acres), acres, source: 'county',
      note: `County average of ${fmtUsd(perAcre)} an acre (USDA farmland value, an estimate). Small homestead parcels often sell for more an acre than big farms: check the listings.${more}`,
    };
  }
  return { name, price: 0, note: `${NO_LAND_PRICE}${more}`, acres, source: null };
}

// The finished price of a home a contractor builds, or null.
function finishedPrice(item) {
  const pair = PRICE_PAIRS[item?.id];
  if (pair && pos(pair.direct) && pair.direct > (item.price ?? 0)) return pair.direct;
  if (LARGER_IDS.has(item?.id) && pos(item.priceHigh) && item.priceHigh > (item.price ?? 0)) return item.priceHigh;
  return null;
}

// Interior products of a placed thing as [{product, n}], one per product.
function interiorOf(interior, lookup) {
  const out = new Map();
  const add = (product, n) => {
    if (!product || typeof product !== 'object') return;
    const key = String(product.id ?? `${product.brand ?? ''} ${product.model ?? ''}`);
    const had = out.get(key);
    if (had) had.n += n;
    else out.set(key, { product, n });
  };
  const count = (v) => (pos(v) ? Math.floor(v) : 1);
  if (Array.isArray(interior)) {
    for (const e of interior) {
      if (e?.product) add(e.product, count(e.n));
      else if (typeof e?.pid === 'string' && lookup) add(lookup(e.pid), count(e.n));
      else add(e, count(e?.n));
    }
  } else if (interior && typeof interior === 'object' && lookup) {
    for (const it of Array.isArray(interior.items) ? interior.items : []) if (typeof it?.pid === 'string') add(lookup(it.pid), 1);
    for (const pid of Array.isArray(interior.fixtures) ? interior.fixtures : []) if (typeof pid === 'string') add(lookup(pid), 1);
  }
  return [...out.values()];
}

function lookupOf(products) {
  if (typeof products === 'function') return (pid) => products(pid) ?? null;
  if (products instanceof Map) return (pid) => products.get(pid) ?? null;
  return null;
}

// A line's price, delivered to the plan's place unless ctx is null.
function priced(lineItem, ctx) {
  if (!ctx) return { price: Math.round(fin(lineItem.price) ? lineItem.price : 0), delivered: null };
  const cost = deliveredCost(lineItem, ctx);
  return { price: Math.round(deliveredTotal(cost)), delivered: cost };
}

function customPriced(item, n, ctx) {
  const one = customBuildCost(item.custom, ctx);
  const each = ctx ? one.diy : one.sticker;
  return {
    price: each * n,
    delivered: ctx ? { sticker: one.sticker * n, ship: one.ship * n, tax: one.tax * n, fee: 0, kind: 'local', flags: [] } : null,
  };
}

const partsOf = (item) => (Array.isArray(item?.custom?.parts) ? item.custom.parts.map((p) => p.name) : undefined);

// The steps of the road with their lines, hours and contractor labour.
// placed: [{item, interior, owner}]. options: delivered (false: catalogue
// prices), land (false: no land step), acres (the layout's acres when
// known), product (interior products by id: a function or a Map).
export function buildRoad(placed, inputs = {}, county = null, options = {}) {
  const ctx = options.delivered === false ? null : deliveryContext(inputs?.place, county);
  const lookup = lookupOf(options.product);
  const acc = new Map(STEPS.map((s) => [s.id, { lines: [], hours: 0, paidHours: 0, finishGap: 0, finished: false, modular: false }]));
  const grid = inputs?.grid === 'hybrid';

  if (!inputs?.haveLand && options.land !== false) {
    const land = landLine(inputs, county, options.acres);
    acc.get('land').lines.push({ name: land.name, price: land.price, url: '', note: land.note, kind: 'land', acres: land.acres });
  }
  if (grid) acc.get('grid').lines.push({ name: GRID_LINE.name, price: GRID_LINE.price, url: '', note: GRID_LINE.note, kind: 'grid' });

  // Things of one kind (and owner) make one line.
  const groups = new Map();
  for (const p of Array.isArray(placed) ? placed : []) {
    const item = p?.item;
    if (!item || item.owned) continue;
    const key = `${item.id}|${p.owner ?? ''}`;
    const g = groups.get(key);
    if (g) { g.n += 1; g.interiors.push(p.interior); } else groups.set(key, { item, n: 1, interiors: [p.interior] });
  }

  for (const { item, n, interiors } of groups.values()) {
    const stepId = stepOfItem(item);
    const s = acc.get(stepId);
    const hours = diyHours(item, n);
    const products = interiors.flatMap((i) => interiorOf(i, lookup));
    const hasPrice = pos(item.price);
    if (hasPrice || products.length || hours > 0) {
      const name = n > 1 ? `${fmtInt(n)} × ${item.name ?? item.id}` : (item.name ?? item.id);
      let cost = item.custom ? customPriced(item, n, ctx)
        : priced({ id: item.id, price: (fin(item.price) ? item.price : 0) * n, n, builder: item.builder }, ctx);
      let note = item.note ?? '';
      if (stepId === 'home' && isHomeId(item.id)) {
        const finished = finishedPrice(item);
        const byContractor = proChoice(inputs, 'home') === true || item.id === 'modular';
        if (item.id === 'modular') s.modular = true;
        if (finished !== null) {
          const gap = (finished - item.price) * n;
          if (byContractor) {
            cost = priced({ id: item.id, price: finished * n, n, builder: item.builder }, ctx);
            note = `Finished by a contractor, at the finished price in its note; the kit alone is ${fmtUsd(item.price)}.`;
            s.paidHours += hours;
            s.finished = true;
          }
          s.finishGap += gap;
        }
      }
      const url = productUrl(item)?.url ?? '';
      s.lines.push({ name, price: cost.price, url, note, kind: 'thing', id: item.id, builder: item.builder ?? null, n, parts: partsOf(item), delivered: cost.delivered });
      s.hours += hours;
    }
    for (const { product, n: pn } of products) {
      const ps = acc.get(stepOfNeed(product.need));
      const label = [product.brand, product.model].filter(Boolean).join(' ') || String(product.name ?? product.id ?? 'Product');
      const cost = priced({ id: String(product.id ?? ''), price: (fin(product.price) ? product.price : 0) * pn, n: pn, need: product.need }, ctx);
      ps.lines.push({
        name: pn > 1 ? `${fmtInt(pn)} × ${label}` : label, price: cost.price, url: '', note: product.priceSource?.label ?? product.source ?? '',
        kind: 'interior', id: product.id ?? null, n: pn, delivered: cost.delivered,
      });
      ps.hours += diyHours(product, pn);
    }
  }

  const steps = [];
  for (const def of STEPS) {
    const s = acc.get(def.id);
    if (!s.lines.length) continue;
    const hours = Math.round(s.hours);
    let proWhy = null;
    if (def.id === 'power' && grid) proWhy = PRO_WHY_GRID;
    if (def.id === 'home' && s.modular) proWhy = PRO_WHY_MODULAR;
    const choice = proChoice(inputs, def.id);
    const pro = hours > 0 && (choice ?? Boolean(proWhy));
    const trade = tradeOf(def.id);
    const rate = contractorRate(trade);
    const laborHours = contractorHours(Math.max(0, hours - s.paidHours));
    const laborCost = laborHours * rate;
    const lines = [...s.lines];
    let labor = 0;
    let proCost = 0;
    if (pro && laborHours > 0) {
      lines.push({
        name: `Contractor labor: ${TRADES[trade].name}, about ${fmtInt(laborHours)} h at $${rate} an hour`,
        price: laborCost, url: '', note: LABOR_NOTE, kind: 'labor',
      });
      labor = laborCost;
    } else if (!pro) {
      proCost = laborCost + (s.finished ? 0 : Math.max(0, s.finishGap));
    }
    if (s.finished) labor += Math.max(0, s.finishGap);
    steps.push({
      ...def,
      deps: [...def.deps],
      critical: def.id === 'power' && grid ? false : def.critical,
      lines,
      cost: lines.reduce((sum, l) => sum + (fin(l.price) ? l.price : 0), 0),
      hours,
      pro,
      proWhy,
      labor,
      proCost,
      month: null,
      mark: null,
    });
  }
  return steps;
}

const markOf = (marks, key) => (marks?.[key] === 'done' || marks?.[key] === 'have' ? marks[key] : null);

// The road scheduled on the savings: money {savings, monthly, after}, marks
// by key (keyOf(step) gives a step's key, its id by default).
export function scheduleRoad(steps, money = {}, marks = {}, keyOf = (s) => s.id) {
  const savings = Math.max(0, fin(money.savings) ? money.savings : 0);
  const monthly = Math.max(0, fin(money.monthly) ? money.monthly : 0);
  const after = Math.max(0, fin(money.after) ? money.after : monthly);
  const out = (Array.isArray(steps) ? steps : []).map((s) => ({ ...s, mark: markOf(marks, keyOf(s)), month: null }));
  const byId = new Map(out.map((s) => [s.id, s]));
  let shortBy = 0;
  // Month by which a running total is paid from a pot and a monthly amount.
  const paidAt = (total, pot, each, start) => {
    if (total <= pot) return start;
    if (each > 0) return start + Math.ceil((total - pot) / each - 1e-9);
    shortBy = Math.max(shortBy, total - pot);
    return null;
  };
  // A dependency not scheduled yet (a later, optional step) does not hold
  // a step back.
  const scheduled = new Set();
  const afterDeps = (s, month) => {
    scheduled.add(s.id);
    if (month === null) return null;
    let m = month;
    for (const d of s.deps ?? []) {
      const dep = byId.get(d);
      if (!dep || !scheduled.has(d)) continue;
      if (dep.month === null) return null;
      m = Math.max(m, dep.month);
    }
    return m;
  };
  let total = 0;
  for (const s of out) {
    if (!s.critical) continue;
    if (s.mark) { s.month = 0; scheduled.add(s.id); continue; }
    total += s.cost;
    s.month = afterDeps(s, paidAt(total, savings, monthly, 0));
  }
  const critical = out.filter((s) => s.critical && !s.mark);
  const moveInMonth = critical.some((s) => s.month === null) ? null : critical.reduce((m, s) => Math.max(m, s.month), 0);
  let rest = 0;
  const left = moveInMonth === null ? 0 : savings + monthly * moveInMonth - total;
  for (const s of out) {
    if (s.critical) continue;
    if (s.mark) { s.month = 0; scheduled.add(s.id); continue; }
    if (moveInMonth === null) {
      total += s.cost;
      s.month = afterDeps(s, paidAt(total, savings, monthly, 0));
    } else {
      rest += s.cost;
      s.month = afterDeps(s, paidAt(rest, left, after, moveInMonth));
    }
  }
  const open = out.filter((s) => !s.mark);
  return {
    steps: out,
    upfront: open.reduce((sum, s) => sum + s.cost, 0),
    moveInMonth,
    doneMonth: open.some((s) => s.month === null) ? null : open.reduce((m, s) => Math.max(m, s.month), 0),
    shortBy,
  };
}

const FOUNDATION_WAIT = "The foundation waits for a month without freezes: concrete can't go on frozen ground and has to be kept from freezing while it cures.";
const TRENCH_WAIT = "Trenches for water lines wait for ground that isn't frozen.";
export const FROST_ESTIMATED = 'The frost dates here are estimated: the county has no frost figures on file.';
const MEASURED_BASES = new Set(['freezing months', 'winter low', 'frost-free days']);

// Whether the plan's home travels on wheels: its home line's builder, else
// the plan's home type.
function homeOnWheels(road, inputs) {
  const home = (road?.steps ?? []).find((s) => s.id === 'home');
  const builders = (home?.lines ?? []).map((l) => l.builder).filter(Boolean);
  if (builders.length) return builders.some((b) => WHEEL_BUILDERS.has(b));
  return Boolean(homeTypeOf(inputs ?? {}).wheels);
}

// The road with steps that need unfrozen ground moved past the cold months:
// {road, notes}. now: the date plan month 0 falls in.
export function frostShift(road, inputs, county, now = new Date()) {
  const { cold, basis } = coldMonths(county);
  if (!road || !cold.length) return { road, notes: [] };
  const spring = seasonMonths(county).spring[0];
  const reasons = {
    garden: `Planting waits for the frosts to end (first warm month here: ${monthLabel(spring)}).`,
    water: TRENCH_WAIT,
  };
  if (!homeOnWheels(road, inputs)) reasons.home = FOUNDATION_WAIT;
  const start = (now instanceof Date && Number.isFinite(now.getTime()) ? now : new Date()).getMonth();
  const calendar = (m) => ((start + m) % 12) + 1;
  const isCold = (m) => cold.includes(calendar(m));
  const steps = road.steps.map((s) => ({ ...s }));
  const byId = new Map(steps.map((s) => [s.id, s]));
  const notes = [];
  for (const s of steps) {
    if (s.mark || s.month === null) continue;
    let m = s.month;
    for (const d of s.deps ?? []) {
      const dep = byId.get(d);
      if (!dep || dep.mark) continue;
      if (dep.month === null) { m = null; break; }
      m = Math.max(m, dep.month);
    }
    if (m !== null && reasons[s.id]) {
      const was = m;
      for (let i = 0; i < 12 && isCold(m); i += 1) m += 1;
      if (m !== was) {
        notes.push(`${s.title}: ${reasons[s.id]} Moved to ${monthLabel(calendar(m))}.${MEASURED_BASES.has(basis) ? '' : ` ${FROST_ESTIMATED}`}`);
      }
    }
    s.month = m;
  }
  const open = steps.filter((s) => !s.mark);
  const critical = open.filter((s) => s.critical);
  const latest = (list) => (list.some((s) => s.month === null) ? null : list.reduce((mx, s) => Math.max(mx, s.month), 0));
  return { road: { ...road, steps, moveInMonth: latest(critical), doneMonth: latest(open) }, notes };
}

