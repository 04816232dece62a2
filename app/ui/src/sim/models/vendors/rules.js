// Vendor records turned into catalogue items: flows by product group, the
// price and its marks, the note, the Brands order, the showroom and the
// checks every record must pass. Pure: records and tables are passed in.
import { line } from '../../catalog/flows.js';
import { PRICE_CHECKED_AT } from '../../catalog/catalog.js';
import { GROUP_IDS, groupOf, groupOrder, SHOWROOM_ORDER } from './groups.js';

export const UNCONFIRMED_SIZE = ' (size not confirmed by the maker)';

const num = (v) => typeof v === 'number' && Number.isFinite(v);
const pos = (v) => num(v) && v > 0;

// Powers print as watts, from 1,000 W as kilowatts with one decimal.
export function powerText(w) {
  if (!num(w)) return '';
  return Math.abs(w) >= 1000 ? `${(w / 1000).toFixed(1)} kW` : `${Math.round(w)} W`;
}

export const displayName = (r, names = {}) => names[r.id] ?? `${r.brand} ${r.model}`;

// The fuel's name for a generator's input: the bracketed part dropped, capitalised.
function fuelName(fuel) {
  const plain = String(fuel || 'gasoline').replace(/\s*\([^)]*\)/g, '').trim() || 'gasoline';
  return plain.charAt(0).toUpperCase() + plain.slice(1);
}

const isWellPump = (r) => /submersible|\bjet\b|\bwell\b/i.test(`${r.product ?? ''} ${r.model ?? ''}`)
  || Boolean(r.f?.submersible || r.f?.jet || r.f?.well);

// {specs, inputs, outputs, io} of a record by its group's rules.
export function vendorFlows(r) {
  const s = r.s ?? {};
  const f = r.f ?? {};
  const io = (ins, outs) => ({ inputs: ins, outputs: outs });
  switch (r.cat) {
    case 'power-station':
    case 'home-battery': {
      const cont = pos(s.w) ? `${powerText(s.w)} continuous${pos(s.surge_w) ? `, ${powerText(s.surge_w)} surge` : ''}` : undefined;
      return {
        specs: pos(s.wh) ? { wh: s.wh } : {}, inputs: ['solar'], outputs: ['power'],
        io: io([line('electricity', undefined, undefined, 'Solar or wall charge', pos(s.solar_w) ? `up to ${powerText(s.solar_w)} of solar` : undefined)],
          [line('electricity', pos(s.wh) ? s.wh : undefined, 'Wh stored', `${pos(s.ac_v) ? s.ac_v : 120} V AC`, cont)]),
      };
    }
    case 'solar-panel':
      return {
        specs: pos(s.w) ? { watts: s.w } : {}, inputs: ['sun'], outputs: ['solar'],
        io: io([line('sunlight', 4, 'peak sun h')],
          [line('electricity', pos(s.w) ? s.w * 3 : undefined, 'Wh/day', 'Solar power', pos(s.efficiency) ? `${s.efficiency} % efficient` : undefined)]),
      };
    case 'inverter':
      return {
        specs: {}, inputs: ['solar'], outputs: ['power'],
        io: io([line('electricity', undefined, undefined, 'DC from panels and batteries', pos(s.pv_w) ? `up to ${powerText(s.pv_w)} of panels` : undefined)],
          [line('electricity', undefined, undefined, '120/240 V AC', pos(s.w) ? `${powerText(s.w)} continuous` : undefined)]),
      };
    case 'generator': {
      const gas = /propane|\bLP\b|natural gas/i.test(String(s.fuel ?? ''));
      return {
        specs: {}, inputs: [gas ? 'propane' : 'fuel'], outputs: ['power'],
        io: io([line(gas ? 'gas' : 'fuel', undefined, undefined, fuelName(s.fuel))],
          [line('electricity', undefined, undefined, 'Backup power', pos(s.w) ? `${powerText(s.w)} running` : undefined)]),
      };
    }
    case 'fridge': {
      const load = pos(s.draw_w) ? Math.round(s.draw_w * 24 * 0.33) : 350;
      return {
        specs: { loadWhDay: load }, inputs: ['power'], outputs: ['cold storage'],
        io: io([line('electricity', load, 'Wh/day', undefined, '≈ a third of the day running')],
          [line('food', undefined, undefined, `Cold storage${pos(s.litres) ? ` (${s.litres} L)` : ''}`)]),
      };
    }
    case 'wood-stove':
      return {
        specs: { ...(pos(s.btu) ? { btu: s.btu } : {}), cooking: true }, inputs: ['firewood'], outputs: ['heat'],
        io: io([line('fuel', 30, 'lb/day', 'Firewood', 'heating season')],
          [line('heat', pos(s.btu) ? s.btu : undefined, 'BTU/h', undefined, pos(s.sqft) ? `heats up to ${s.sqft} sq ft` : undefined),
            line('food', undefined, undefined, 'Stovetop cooking')]),
      };
    case 'compost-toilet': {
      const fan = pos(s.fan_w) ? Math.round(s.fan_w * 24) : 0;
      const ins = [line('blackwater', 1, 'lb/day', 'Humanure', 'per person')];
      if (fan) ins.push(line('electricity', fan, 'Wh/day', 'Vent fan'));
      ins.push(line('compost', 0.1, 'lb/day', 'Coco coir / peat'));
      return {
        specs: fan ? { toilet: true, loadWhDay: fan } : { toilet: true }, inputs: fan ? ['power', 'peat'] : ['peat'], outputs: ['compost'],
        io: io(ins, [line('compost', 1, 'lb/day', 'Compost feedstock')]),
      };
    }
    case 'water-filter': {
      if (f.wholeHouse) {
        const load = pos(s.w) ? Math.round(s.w * 24) : 0;
        const ins = [line('water', undefined, undefined, 'Well water')];
        if (load) ins.push(line('electricity', load, 'Wh/day', 'UV lamp or valve'));
        return {
          specs: load ? { loadWhDay: load } : {}, inputs: load ? ['well', 'power'] : ['well'], outputs: ['water'],
          io: io(ins, [line('water', undefined, undefined, 'Filtered water', pos(s.gpm) ? `${s.gpm} gal/min` : undefined)]),
        };
      }
      return {
        specs: { gallons: pos(s.gallons) ? s.gallons : 2.25 }, inputs: ['rain', 'well'], outputs: ['drinking water'],
        io: io([line('water', 3, 'gal/day', 'Rain or well water')],
          [line('water', 3, 'gal/day', 'Drinking water', pos(s.gph) ? `filters ≈${s.gph} gal/h` : undefined)]),
      };
    }
    case 'water-pump': {
      const well = isWellPump(r);
      const power = f.solar
        ? line('sunlight', 4, 'peak sun h', 'Its own solar panels')
        : line('electricity', pos(s.w) ? Math.round(s.w * 0.25) : undefined, 'Wh/day', undefined, '≈15 min of pumping a day');
      const reach = [pos(s.gpm) ? `up to ${s.gpm} gal/min` : '', pos(s.head_ft) ? `${s.head_ft} ft of head` : ''].filter(Boolean).join(', ');
      return {
        specs: well ? { waterSource: true } : {}, inputs: [f.solar ? 'sun' : 'power', 'water'], outputs: ['water'],
        io: io([power, line('water', undefined, undefined, well ? 'Groundwater (drilled well)' : 'Water from a tank')],
          [line('water', undefined, undefined, well ? 'Well water' : 'Pressurised water', reach || undefined)]),
      };
    }
    default:
      return { specs: {}, inputs: [], outputs: [], io: io([], []) };
  }
}

// "Power stations: 3 of 8", the product's place in our list of its group.
export function listPosition(r, records) {
  const g = groupOf(r.cat);
  const n = records.filter((x) => x.cat === r.cat).length;
  return `${g?.label ?? r.cat}: ${r.rank} of ${n}`;
}

// "40 × 20 × 30 cm, 12 kg" with the unconfirmed-size words when the maker gave no size.
export function sizeText(r) {
  const cm = (r.dims ?? []).map((m) => Math.round(m * 100)).join(' × ');
  return `${cm} cm${pos(r.kg) ? `, ${r.kg} kg` : ''}${r.verify ? UNCONFIRMED_SIZE : ''}`;
}

// The catalogue item of a record. tables: {names, estimates, records}.
export function vendorItem(r, { names = {}, estimates = {}, records = [r] } = {}) {
  const g = groupOf(r.cat);
  const est = estimates[r.id] ?? null;
  const listed = pos(r.price);
  const price = listed ? r.price : est && num(est.lo) ? est.lo : 0;
  const priceHigh = !listed && est && num(est.hi) && est.hi > est.lo ? est.hi : price;
  const flows = vendorFlows(r);
  const position = listPosition(r, records);
  const estimated = !listed && Boolean(est);
  const note = `${position} in our list. ${sizeText(r)}.${estimated ? ` Price is an estimate (${est.basis}); get a quote.` : ''}`
    + (!listed && !est ? ' No published price found; get a quote.' : '');
  const item = {
    id: r.id, name: displayName(r, names), category: g?.category ?? 'Power', price, priceHigh, vendor: r.brand,
    affiliate_url: est?.url || r.url || '', builder: r.id, ...flows, note, about: r.rev,
    source: 'vendor', group: g?.label ?? r.cat, rank: r.rank, groupSize: records.filter((x) => x.cat === r.cat).length, position,
  };
  const priceUrl = r.src?.price;
  if (listed && priceUrl) {
    item.priceCheckedAt = PRICE_CHECKED_AT;
    item.priceVerified = true;
    item.priceSources = [{ retailer: r.brand, price: r.price, url: priceUrl }];
  } else {
    item.priceVerified = false;
    if (estimated) item.priceSources = [{ retailer: est.verified ? r.brand : 'estimate', price, url: est.url ?? '' }];
  }
  if (r.dup) item.duplicates = r.dup;
  return item;
}

// Items in Brands order: by group, then rank.
export function brandOrder(items) {
  return [...items].sort((a, b) => groupOrder(a.cat ?? a.group) - groupOrder(b.cat ?? b.group) || (a.rank ?? 99) - (b.rank ?? 99));
}

// Spacing of a group's row: the step from one item to the next and the row's depth.
function rowSpacing(cat, deepest) {
  // a panel's width lies along the row: 1.8 m apart, and never closer than its width and a hand's gap
  if (cat === 'solar-panel') return { step: (x) => Math.max(1.8, x + 0.1), depth: 3 };
  if (cat === 'water-pump') return { step: () => 1.9, depth: 2.4 };
  if (cat === 'home-battery' || cat === 'inverter') return { step: (x) => Math.max(x, 0.5) + 1.1, depth: deepest + 1.8 };
  return { step: (x) => x + 1, depth: deepest + 1.8 };
}

// Placed items [{id, x, z, rot}] of every record in rows: one row per group
// in the showroom's order, items by rank along x and centred, rows spaced by
// their deepest item, the whole block centred on z.
export function vendorShowroom(records, rot = 270) {
  const rows = [];
  for (const cat of SHOWROOM_ORDER) {
    const list = records.filter((r) => r.cat === cat).sort((a, b) => a.rank - b.rank);
    if (!list.length) continue;
    const deepest = Math.max(...list.map((r) => r.dims?.[1] ?? 0));
    const { step, depth } = rowSpacing(cat, deepest);
    const steps = list.map((r) => step(r.dims?.[0] ?? 0));
    const span = steps.slice(0, -1).reduce((a, b) => a + b, 0);
    let x = -span / 2;
    const placed = list.map((r, i) => {
      const at = { id: r.id, x: round(x), rot };
      x += steps[i];
      return at;
    });
    rows.push({ placed, depth });
  }
  const total = rows.slice(0, -1).reduce((a, r) => a + r.depth, 0);
  let z = -total / 2;
  const out = [];
  for (const row of rows) {
    for (const p of row.placed) out.push({ id: p.id, x: p.x, z: round(z), rot: p.rot });
    z += row.depth;
  }
  return out;
}

const round = (v) => Math.round(v * 1000) / 1000;

// The half extent of a showroom block (for choosing a lot that holds it).
export function showroomHalf(placed, records) {
  const byId = new Map(records.map((r) => [r.id, r]));
  let half = 0;
  for (const p of placed) {
    const r = byId.get(p.id);
    const reach = Math.hypot(r?.dims?.[0] ?? 0, r?.dims?.[1] ?? 0) / 2;
    half = Math.max(half, Math.abs(p.x) + reach, Math.abs(p.z) + reach);
  }
  return half;
}

const https = (u) => typeof u === 'string' && /^https:\/\/[^\s/]+\.[^\s]+$/.test(u);

// The figures of a record that need a source: size, weight, each number of
// its specifications, and a listed price.
export function figuresOf(r) {
  const out = ['dims'];
  if (pos(r.kg)) out.push('kg');
  for (const [k, v] of Object.entries(r.s ?? {})) if (num(v)) out.push(k);
  if (pos(r.price)) out.push('price');
  return out;
}

// Every fault of a record list as text ([] when sound). catalogIds: ids the
// catalogue already has; tables: {names, estimates}.
export function recordFaults(records, catalogIds = new Set(), { names = {}, estimates = {} } = {}) {
  const faults = [];
  const seen = new Set();
  const ranks = new Map();
  for (const r of records) {
    const at = r?.id ?? '(no id)';
    if (typeof r?.id !== 'string' || !/^v-[a-z0-9]+(-[a-z0-9]+)*$/.test(r.id)) faults.push(`${at}: id is not "v-" and lower-case words joined by hyphens`);
    if (seen.has(r.id)) faults.push(`${at}: id used twice`);
    seen.add(r.id);
    if (catalogIds.has(r.id)) faults.push(`${at}: id already in the catalogue`);
    if (!GROUP_IDS.includes(r.cat)) faults.push(`${at}: unknown group ${r.cat}`);
    if (!Number.isInteger(r.rank) || r.rank < 1) faults.push(`${at}: rank must be a whole number from 1`);
    const key = `${r.cat}#${r.rank}`;
    if (ranks.has(key)) faults.push(`${at}: rank ${r.rank} already taken by ${ranks.get(key)}`);
    ranks.set(key, r.id);
    for (const k of ['brand', 'model', 'product']) if (typeof r[k] !== 'string' || !r[k].trim()) faults.push(`${at}: no ${k}`);
    if (!Array.isArray(r.dims) || r.dims.length !== 3 || !r.dims.every(pos)) faults.push(`${at}: dims must be three sizes in metres`);
    if (r.url && !https(r.url)) faults.push(`${at}: maker page is not an https address`);
    const src = r.src ?? {};
    for (const [k, u] of Object.entries(src)) if (!https(u)) faults.push(`${at}: source of ${k} is not an https address`);
    for (const k of figuresOf(r)) if (!src[k]) faults.push(`${at}: ${k} has no source`);
    if (!src.brand && !src.dims) faults.push(`${at}: brand has no source`);
    const est = estimates[r.id];
    if (est) {
      if (!(num(est.lo) && num(est.hi) && est.lo > 0 && est.hi >= est.lo)) faults.push(`${at}: estimate needs lo ≤ hi`);
      if (typeof est.basis !== 'string' || !est.basis.trim()) faults.push(`${at}: estimate has no basis`);
      if (est.url !== undefined && !https(est.url)) faults.push(`${at}: estimate address is not https`);
      if (pos(r.price)) faults.push(`${at}: a listed price and an estimate`);
    }
    if (names[r.id] !== undefined && (typeof names[r.id] !== 'string' || !names[r.id].trim())) faults.push(`${at}: empty display name`);
  }
  for (const id of Object.keys(estimates)) if (!seen.has(id)) faults.push(`${id}: estimate without a record`);
  for (const id of Object.keys(names)) if (!seen.has(id)) faults.push(`${id}: display name without a record`);
  return faults;
}

