// Pure rules of the Build table: a configuration {b, dims, on, pick} becomes
// measures, chosen options, a bill of materials, hours, specs and an id.
import { BUILD_TYPES, buildType } from './types.js';

export { BUILD_TYPES, buildType };

const DIM_KEYS = ['l', 'w', 'h', 'd', 'gal', 'n'];
const finite = (v) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);
const roundHalfUp = (v) => Math.floor(v + 0.5);

// The dimension keys a type has, in its own order.
export const dimKeys = (type) => Object.keys(type.size).filter((k) => DIM_KEYS.includes(k));

export function primaryOf(type, dims) {
  const shape = type.size.shape;
  const key = shape === 'round' ? 'd' : shape === 'tank' ? 'gal' : shape === 'count' ? 'n' : 'l';
  return finite(dims?.[key]);
}

export function measuresOf(type, dims = {}) {
  const m = { floor: 0, wall: 0, roof: 0, perim: 0, vol: 0, openings: 0, gal: 0, n: 0, one: 1 };
  const l = finite(dims.l), w = finite(dims.w), h = finite(dims.h), d = finite(dims.d);
  switch (type.size.shape) {
    case 'box':
      m.floor = l * w;
      m.wall = 2 * (l + w) * h;
      m.roof = (l + 2) * (w + 2) * 1.15;
      m.perim = 2 * (l + w);
      m.vol = (l * w * h) / 27;
      m.openings = Math.max(2, roundHalfUp(m.perim / 10));
      break;
    case 'round':
      m.floor = Math.PI * (d / 2) ** 2;
      m.wall = Math.PI * d * h;
      m.roof = m.floor * 1.3;
      m.perim = Math.PI * d;
      m.vol = (m.floor * h) / 27;
      m.openings = Math.max(2, roundHalfUp(m.perim / 10));
      break;
    case 'area':
      m.floor = l * w;
      m.perim = 2 * (l + w);
      m.wall = m.perim * h;
      m.vol = (l * w * h) / 27;
      break;
    case 'tank':
      m.gal = finite(dims.gal);
      m.perim = Number.isFinite(dims.run) ? dims.run : finite(type.size.run);
      break;
    case 'count':
      m.n = finite(dims.n);
      if (type.size.l) { m.floor = l * w; m.perim = 2 * (l + w); }
      break;
    default:
      break;
  }
  return m;
}

export function isActive(type, slot, config) {
  if (!slot.when) return true;
  const neg = slot.when.startsWith('!');
  const on = config?.on?.[neg ? slot.when.slice(1) : slot.when] === true;
  return neg ? !on : on;
}

export const activeSlots = (type, config) => type.slots.filter((s) => isActive(type, s, config));

const fitDistance = (o, x) => Math.max(o.fits[0] - x, x - o.fits[1], 0);

export function eligibleOptions(type, slot, dims) {
  const x = primaryOf(type, dims);
  const fit = slot.options.filter((o) => !o.fits || (x >= o.fits[0] && x <= o.fits[1]));
  if (fit.length || !slot.options.length) return fit;
  let best = Infinity;
  for (const o of slot.options) best = Math.min(best, fitDistance(o, x));
  return slot.options.filter((o) => fitDistance(o, x) === best);
}

export function fitsExactly(type, slot, dims) {
  const x = primaryOf(type, dims);
  return slot.options.some((o) => !o.fits || (x >= o.fits[0] && x <= o.fits[1]));
}

export function chosenOption(type, slot, config) {
  const eligible = eligibleOptions(type, slot, config?.dims);
  const picks = config?.pick ?? {};
  const has = Object.prototype.hasOwnProperty.call(picks, slot.id);
  const p = has ? picks[slot.id] : undefined;
  if (p === null) return slot.optional ? null : eligible[0] ?? null;
  const same = eligible.find((o) => o.id === p);
  if (same) return same;
  if (slot.optional && !has) return null;
  const named = slot.options.find((o) => o.id === p);
  if (named) {
    const tier = eligible.find((o) => o.tier === named.tier);
    if (tier) return tier;
  }
  return eligible[0] ?? null;
}

export function partQty(need, covers) {
  if (!(need > 0) || !(covers > 0)) return 0;
  return Math.max(1, Math.ceil(need / covers - 0.000001));
}

// A line's cost is null when its part has no seen price.
const lineOf = (part, qty, slot, label) => ({
  slot, label, name: part.name, qty, unit: part.unit, each: Number.isFinite(part.each) ? part.each : null,
  cost: Number.isFinite(part.each) ? qty * part.each : null, store: part.store ?? null, url: part.url ?? null, ship: part.ship ?? 'parcel',
});

export function slotLines(type, slot, option, dims) {
  if (!option) return [];
  const need = measuresOf(type, dims)[slot.measure] * (slot.factor ?? 1);
  return option.parts.map((p) => lineOf(p, partQty(need, p.covers), slot.id, slot.label));
}

export const sumCost = (lines) => lines.reduce((s, l) => s + (l.cost ?? 0), 0);
export const slotCost = (type, slot, option, dims) => sumCost(slotLines(type, slot, option, dims));

export function supplyLines(type, dims) {
  const m = measuresOf(type, dims);
  const out = [];
  for (const p of type.always ?? []) {
    const qty = partQty(m[p.measure] * (p.factor ?? 1), p.covers);
    if (qty > 0) out.push(lineOf(p, qty, 'always', 'Hardware and supplies'));
  }
  return out;
}

export function billOfMaterials(type, config) {
  const lines = [];
  for (const slot of activeSlots(type, config)) lines.push(...slotLines(type, slot, chosenOption(type, slot, config), config.dims));
  lines.push(...supplyLines(type, config.dims));
  return lines;
}

// Whether the bill is whole: every active slot that must be filled has an
// option, and every line has a price.
export function pricedInFull(type, config) {
  const empty = activeSlots(type, config).some((slot) => !slot.optional && !slot.options.length);
  return !empty && billOfMaterials(type, config).every((l) => l.each !== null);
}

export function buildHours(type, config) {
  const m = measuresOf(type, config?.dims);
  let total = type.hours.base + (type.hours.per * m[type.hours.measure]) / 100;
  for (const slot of activeSlots(type, config)) {
    const o = chosenOption(type, slot, config);
    if (o?.hours) total += (o.hours * m[slot.measure] * (slot.factor ?? 1)) / 100;
  }
  return Math.max(1, Math.round(total));
}

export const PRESETS = Object.freeze(['cheap', 'balanced', 'premium', 'natural']);
export const PRESET_LABELS = Object.freeze({ cheap: 'Cheapest', balanced: 'Balanced', premium: 'Premium', natural: 'Natural' });
const MATCH_ORDER = ['cheap', 'balanced', 'premium', 'natural'];

// Picks of every slot with eligible options, by the preset.
export function presetPicks(type, config, preset) {
  const dims = config?.dims ?? {};
  const pick = {};
  for (const slot of type.slots) {
    const eligible = eligibleOptions(type, slot, dims);
    if (!eligible.length) continue;
    const ranked = eligible.map((o, i) => ({ o, i, c: slotCost(type, slot, o, dims) }))
      .sort((a, b) => a.c - b.c || a.i - b.i).map((r) => r.o);
    const mid = ranked.find((o) => o.tier === 2) ?? ranked[Math.floor((ranked.length - 1) / 2)];
    let o;
    if (preset === 'cheap') o = slot.optional ? null : ranked[0];
    else if (preset === 'premium') o = ranked[ranked.length - 1];
    else if (preset === 'natural') o = ranked.find((r) => r.natural) ?? (slot.optional ? null : mid);
    else o = mid;
    pick[slot.id] = o ? o.id : null;
  }
  return pick;
}

export function matchingPreset(type, config) {
  for (const preset of MATCH_ORDER) {
    const want = presetPicks(type, config, preset);
    const same = activeSlots(type, config).every((slot) => {
      const chosen = chosenOption(type, slot, config);
      const w = Object.prototype.hasOwnProperty.call(want, slot.id) ? want[slot.id] : null;
      return (chosen ? chosen.id : null) === w;
    });
    if (same) return preset;
  }
  return null;
}

export function defaultConfig(type) {
  const dims = {};
  for (const k of dimKeys(type)) dims[k] = type.size[k][2];
  if (type.size.shape === 'tank' && Number.isFinite(type.size.run)) dims.run = type.size.run;
  const on = {};
  for (const t of type.toggles) on[t.id] = t.def;
  const config = { b: type.id, dims, on, pick: {} };
  config.pick = presetPicks(type, config, 'balanced');
  return config;
}

// An opened configuration: dims clamped to their ranges (non-numbers take the
// default), toggles true or false, and a missing pick set to the balanced one.
export function normalConfig(type, raw) {
  const dims = {};
  for (const k of dimKeys(type)) {
    const [lo, hi, def] = type.size[k];
    const v = raw?.dims?.[k];
    dims[k] = typeof v === 'number' && Number.isFinite(v) ? Math.min(hi, Math.max(lo, v)) : def;
  }
  if (type.size.shape === 'tank' && Number.isFinite(type.size.run)) dims.run = type.size.run;
  const on = {};
  for (const t of type.toggles) on[t.id] = typeof raw?.on?.[t.id] === 'boolean' ? raw.on[t.id] : t.def;
  const config = { b: type.id, dims, on, pick: {} };
  const balanced = presetPicks(type, config, 'balanced');
  const rawPick = raw?.pick && typeof raw.pick === 'object' ? raw.pick : {};
  for (const slot of type.slots) {
    const p = rawPick[slot.id];
    if (p === null || (typeof p === 'string' && slot.options.some((o) => o.id === p))) config.pick[slot.id] = p;
    else if (slot.id in balanced) config.pick[slot.id] = balanced[slot.id];
  }
  return config;
}

// 32-bit FNV-1a over UTF-16 code units, in base 36.
export function fnv1a36(text) {
  let h = 2166136261;
  for (let i = 0; i < text.length; i++) {
    h ^= text.charCodeAt(i);
    h = Math.imul(h, 16777619) >>> 0;
  }
  return (h >>> 0).toString(36);
}

export const configText = (config) => JSON.stringify([
  config.b,
  config.dims ?? {},
  Object.entries(config.on ?? {}).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)),
  Object.entries(config.pick ?? {}).map(([k, v]) => [k, v ?? null]).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)),
]);

export const configId = (config) => `cfg:${config.b}:${fnv1a36(configText(config))}`;

// Whole numbers, or up to two decimals.
const num = (v) => String(Math.round(finite(v) * 100) / 100);

function singular(label, n) {
  if (n !== 1) return label;
  if (label === 'people') return 'person';
  return label.endsWith('s') ? label.slice(0, -1) : label;
}

export function sizeText(type, dims = {}) {
  switch (type.size.shape) {
    case 'round': return `${num(dims.d)} ft round`;
    case 'tank': return `${Math.round(finite(dims.gal)).toLocaleString('en-US')} gal`;
    case 'count': return `${num(dims.n)} ${singular(type.size.nLabel ?? '', finite(dims.n))}`;
    default: return `${num(dims.l)} × ${num(dims.w)} ft`;
  }
}

export function configName(type, config) {
  const on = type.toggles.filter((t) => config?.on?.[t.id] === true).map((t) => t.label.toLowerCase());
  return `${type.name}, ${sizeText(type, config?.dims)}${on.length ? ` · ${on.join(', ')}` : ''}`;
}

const DWELLINGS = new Set(['tinyhome', 'cabin', 'yurt', 'dome', 'earthbag', 'strawbale']);
const VEHICLES = new Set(['vanbuild', 'cargoconv']);
const LOAD_WH = { tinyhome: 1500, cabin: 900, strawbale: 900, yurt: 400, dome: 400, earthbag: 800, vanbuild: 600, cargoconv: 200 };
const ROOFED = new Set([...DWELLINGS, ...VEHICLES, 'shed', 'runin', 'greenhouse']);

const slotWords = (slot) => `${slot.id} ${slot.label}`.toLowerCase();

// Energy in Wh named in a part or option text.
export function energyWh(text) {
  const s = String(text ?? '');
  let m = s.match(/(\d+(?:\.\d+)?)\s?kWh/i);
  if (m) return Number(m[1]) * 1000;
  m = s.match(/(\d{1,3}(?:,\d{3})+|\d+)\s?Wh/i);
  if (m) return Number(m[1].replace(/,/g, ''));
  m = s.match(/(\d{2,4})\s?Ah/i);
  const v = s.match(/(12|24|48|51\.2)\s?V\b/i);
  if (m && v) return Number(m[1]) * Number(v[1]);
  return 0;
}

function bundleOf(line) {
  const s = `${line.name} ${line.unit ?? ''}`;
  const m = s.match(/(\d+)-battery bundle/i) ?? s.match(/bundle of (\d+)/i);
  return m ? Number(m[1]) : 1;
}

export function buildSpecs(type, config) {
  const m = measuresOf(type, config?.dims);
  const specs = {};
  const slots = activeSlots(type, config).map((slot) => ({ slot, o: chosenOption(type, slot, config) }));
  const lines = billOfMaterials(type, config);
  const id = type.id;
  if (DWELLINGS.has(id) || VEHICLES.has(id)) {
    if (m.floor > 0) specs.floorFt2 = Math.round(m.floor);
    specs.sleeps = VEHICLES.has(id) ? 2 : Math.min(8, Math.max(1, Math.floor(m.floor / 70)));
    const power = type.slots.find((s) => s.id === 'wiring' || s.id === 'electrical');
    const used = !power || slots.some(({ slot, o }) => slot.id === power.id && o);
    if (used) specs.loadWhDay = LOAD_WH[id];
  }
  if (ROOFED.has(id) && !VEHICLES.has(id)) {
    const cover = slots.find(({ slot }) => slot.id === 'cover');
    if (!(id === 'greenhouse' && cover?.o?.id === 'poly')) {
      const area = type.size.shape === 'round' ? m.floor : finite(config?.dims?.l) * finite(config?.dims?.w);
      specs.roofM2 = Math.round(area * 0.092903 * 10) / 10;
    }
  }
  if (id === 'solararray' || VEHICLES.has(id)) {
    const slotIds = (words) => new Set(slots.filter(({ slot }) => words.some((w) => slotWords(slot).includes(w))).map(({ slot }) => slot.id));
    const solar = slotIds(['panel', 'solar']);
    const batt = slotIds(['batter', 'electrical']);
    let watts = 0, wh = 0;
    for (const l of lines) {
      if (solar.has(l.slot)) { const w = l.name.match(/(\d{2,4})\s?W\b/i); if (w) watts += Number(w[1]) * l.qty; }
      if (batt.has(l.slot)) wh += energyWh(l.name) * bundleOf(l) * l.qty;
    }
    if (wh === 0) for (const { slot, o } of slots) if (o && batt.has(slot.id)) wh += energyWh(o.label);
    if (watts > 0) specs.watts = watts;
    if (wh > 0) specs.wh = Math.round(wh);
  }
  if (id === 'windturbine') {
    let w = 0;
    for (const l of lines) if (l.slot === 'turbine') { const x = l.name.match(/(\d{3,4})\s?W\b/i); if (x) w += Number(x[1]) * l.qty; }
    specs.windWhDay = Math.round(w * 24 * 0.12);
  }
  if (id === 'rainwater') specs.gallons = Math.round(finite(config?.dims?.gal));
  if (id === 'well') specs.waterSource = true;
  if (id === 'composttoilet') { specs.toilet = true; specs.serves = Math.max(1, Math.round(Number.isFinite(config?.dims?.n) ? config.dims.n : 2)); }
  if (id === 'outhouse') { specs.toilet = true; specs.serves = 4; }
  const n = (dflt) => (Number.isFinite(config?.dims?.n) ? config.dims.n : dflt);
  const kcal = {
    raisedbed: () => (25 * m.floor) / 32, coldframe: () => (12 * m.floor) / 32, greenhouse: () => (90 * m.floor) / 96,
    coop: () => 50 * n(6), fruitguild: () => (100 / 3) * n(3), beehives: () => 110 * n(1),
  }[id];
  if (kcal) { const k = Math.round(kcal()); if (k > 0) { specs.kcalDay = k; specs.food = true; } }
  if (['coboven', 'outdoorkitchen', 'firepit', 'biogas'].includes(id)) specs.cooking = true;
  if (id === 'solarshower') specs.hotWater = true;
  if (id === 'rmh') {
    const core = slots.find(({ slot }) => slot.id === 'core')?.o;
    const inches = Number(core?.label?.match(/(\d+(?:\.\d+)?)\s?in\b/i)?.[1] ?? 6);
    specs.btu = Math.round(15 * (inches / 6) ** 2) * 1000;
  }
  if (VEHICLES.has(id)) {
    const heater = slots.find(({ slot, o }) => slot.id === 'heater' && o);
    if (heater) {
      const kw = lines.filter((l) => l.slot === 'heater').map((l) => l.name.match(/(\d+(?:\.\d+)?)\s?kW\b/i)).find(Boolean);
      specs.btu = kw ? Math.round(Number(kw[1]) * 3412) : 7500;
    }
  }
  return specs;
}

// The custom-build record the catalogue prices and turns into an item.
export function customBuild(type, config) {
  const lines = billOfMaterials(type, config);
  return {
    id: configId(config).slice('cfg:'.length),
    name: configName(type, config),
    category: type.category,
    builder: type.builder,
    about: type.about,
    parts: lines.map((l) => ({ name: l.name, qty: l.qty, unit: l.unit, each: l.each, store: l.store, url: l.url, ship: l.ship })),
    hours: buildHours(type, config),
    rate: type.rate,
    specs: buildSpecs(type, config),
    outputs: [...type.outputs],
    basis: type.basis,
    checked: type.checked,
  };
}

export const BUILD_VENDOR = 'Custom build (Build tab)';
