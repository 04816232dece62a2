// Needs maths: what a design costs and whether it covers a household's power,
// water, heat, shelter, cooking and sanitation in the county's climate; the
// per-person needs and outputs; the number formats the simulator prints with.
// Numbers in, records out: nothing here is stored.

import { formatInt } from '../../county/format.js';
import { PEOPLE_IDS } from '../core/design.js';

export const WATER_LEVELS = Object.freeze({
  frugal: Object.freeze({
    id: 'frugal', label: 'Frugal', note: '≈4 gal a day — Sphere survival minimum (drink, cook, sponge-bathe)',
    drink: 0.75, cook: 0.75, hygiene: 2.5, gal: 4, devicesWh: 40,
  }),
  typical: Object.freeze({
    id: 'typical', label: 'Typical', note: '≈10 gal a day — short low-flow shower, dishes and hand washing',
    drink: 1, cook: 1, hygiene: 8, gal: 10, devicesWh: 150,
  }),
});

export const GAL_PER_PERSON_DAY = WATER_LEVELS.frugal.gal;

export const PROFILES = Object.freeze({
  man: Object.freeze({ kind: 'man', label: 'Adult (him)', kcal: [2200, 2600], waterScale: 1, laborH: [2, 4] }),
  woman: Object.freeze({ kind: 'woman', label: 'Adult (her)', kcal: [1800, 2000], waterScale: 1, laborH: [2, 4] }),
  adult: Object.freeze({ kind: 'adult', label: 'Adult', kcal: [2000, 2300], waterScale: 1, laborH: [2, 4] }),
  child: Object.freeze({ kind: 'child', label: 'Child', kcal: [1600, 1800], waterScale: 0.7, laborH: [0.5, 1] }),
});

export const HUMANURE_LB = 3.38; // 0.28 feces + 3.1 urine, per person per day
export const SCRAPS_LB = 0.5;
export const BODY_HEAT_BTU_H = 250;
export const CHILD_SHARE = 0.7;
export const CHILD_DEVICE_SHARE = 0.5;
export const HEAT_FACTOR = 0.6; // BTU/h per ft² per °F below the base
export const BASE_TEMP_F = 65;
export const NO_HEAT_FROM_F = 55;
export const MIN_HEAT_BTU = 1500;
export const SOLAR_DERATE = 0.75;
export const ASSUMED_PSH = 4.5;
export const ASSUMED_RAIN_IN = 30;
export const ASSUMED_TMIN_F = 25;
export const ASSUMED_TMAX_F = 85;
export const FT2_PER_M2 = 10.7639;
export const GAL_PER_FT2_IN = 0.623;
// Heated floor per person when a design has no dwelling of its own.
export const FLOOR_FT2_PER_PERSON = 100;

const PEOPLE = new Set(PEOPLE_IDS);
const NOT_DRINKING_WATER = new Set(['biogas', 'biotoilet', 'puxin', 'hottub', 'bathhouse']);
const CATCHING_TANKS = new Set(['ibc', 'barrel', 'cistern']);
const MONTH_DAYS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

const isNum = (n) => typeof n === 'number' && Number.isFinite(n);
const num = (n) => (isNum(n) ? n : 0);
const round100 = (n) => Math.round(n / 100) * 100;
// Drops float noise (0.75 × 0.7) without changing a figure's meaning.
const tidy = (n) => Math.round(n * 1e9) / 1e9;

// Formats ------------------------------------------------------------------

export function fmtInt(n) {
  return isNum(n) ? formatInt(Math.round(n) || 0) : formatInt(n);
}

export function fmtUsd(n) {
  return isNum(n) ? `$${fmtInt(n)}` : fmtInt(n);
}

export function fmtRange(low, high) {
  return isNum(high) && isNum(low) && high > low ? `${fmtUsd(low)} – ${fmtUsd(high)}` : fmtUsd(low);
}

export function fmtWh(wh) {
  if (!isNum(wh)) return fmtInt(wh);
  if (wh < 10000) return `${fmtInt(wh)} Wh`;
  return `${(wh / 1000).toLocaleString('en-US', { minimumFractionDigits: 1, maximumFractionDigits: 1 })} kWh`;
}

// People -------------------------------------------------------------------

export const isPerson = (id) => PEOPLE.has(id);

// The kind of a placed figure (a catalogue item or its id).
export function personKind(thing) {
  const key = typeof thing === 'string' ? thing : (thing?.builder ?? thing?.id);
  const id = typeof thing === 'string' ? thing : thing?.id;
  const pick = (k) => (k === 'man' ? 'man' : k === 'woman' ? 'woman' : k === 'kid' ? 'child' : null);
  return pick(key) ?? pick(id) ?? 'adult';
}

export function personNeeds(kind, level, heatBtuH = 0) {
  const p = PROFILES[kind] ?? PROFILES.adult;
  const l = WATER_LEVELS[level] ?? WATER_LEVELS.frugal;
  const child = p.kind === 'child';
  const s = p.waterScale;
  const drink = tidy(l.drink * s), cook = tidy(l.cook * s), hygiene = tidy(l.hygiene * s);
  const f = WATER_LEVELS.frugal;
  return {
    kind: p.kind,
    label: p.label,
    water: { gal: tidy(drink + cook + hygiene), low: tidy((f.drink + f.cook + f.hygiene) * s), drink, cook, hygiene },
    kcal: p.kcal[1],
    kcalLow: p.kcal[0],
    heatBtuH: num(heatBtuH),
    personalWh: child ? l.devicesWh * CHILD_DEVICE_SHARE : l.devicesWh,
    out: {
      greywaterGal: Math.round((hygiene + cook / 2) * 10) / 10,
      humanureLb: tidy(child ? HUMANURE_LB * CHILD_SHARE : HUMANURE_LB),
      scrapsLb: SCRAPS_LB,
      laborH: p.laborH[1],
      bodyHeatBtuH: tidy(child ? BODY_HEAT_BTU_H * CHILD_SHARE : BODY_HEAT_BTU_H),
    },
  };
}

const flowLine = (flow, perDay, unit, label, note) => {
  const l = { flow, perDay, unit };
  if (label) l.label = label;
  if (note) l.note = note;
  return l;
};
const small = (n) => n.toLocaleString('en-US', { maximumFractionDigits: 2 });

export function personFlows(needs) {
  const w = needs.water;
  const inputs = [
    flowLine('water', w.gal, 'gal/day', 'Water', `drink ${small(w.drink)} · cook ${small(w.cook)} · wash ${small(w.hygiene)} gal`),
    flowLine('food', needs.kcal, 'kcal/day', 'Food', `sedentary minimum ${fmtInt(needs.kcalLow)} kcal`),
  ];
  if (needs.heatBtuH > 0) inputs.push(flowLine('heat', needs.heatBtuH, 'BTU/h', 'Heat', 'share of the winter design load'));
  inputs.push(flowLine('electricity', needs.personalWh, 'Wh/day', 'Devices', 'phone, light, laptop'));
  inputs.push(flowLine('shelter', 1, 'bed', 'Bed'));
  const o = needs.out;
  const outputs = [
    flowLine('greywater', o.greywaterGal, 'gal/day'),
    flowLine('blackwater', o.humanureLb, 'lb/day', 'Humanure', 'feces + urine'),
    flowLine('compost', o.scrapsLb, 'lb/day', 'Food scraps'),
    flowLine('labor', o.laborH, 'h/day', 'Labor'),
    flowLine('heat', o.bodyHeatBtuH, 'BTU/h', 'Body heat'),
  ];
  return { inputs, outputs };
}

// Climate ------------------------------------------------------------------

export function climateOf(place) {
  const tmin = isNum(place?.temp_min_f) ? place.temp_min_f : ASSUMED_TMIN_F;
  const tmax = isNum(place?.temp_max_f) ? place.temp_max_f : ASSUMED_TMAX_F;
  const a = tmin + 10;
  const b = Math.max(a, tmax - 10);
  const tmean = isNum(place?.temp_mean_f) ? place.temp_mean_f : (a + b) / 2;
  const c = (b - a) / 2;
  let hdd = 0;
  for (let m = 0; m < 12; m++) {
    const mean = tmean - c * Math.cos((2 * Math.PI * m) / 12);
    hdd += MONTH_DAYS[m] * Math.max(0, BASE_TEMP_F - mean);
  }
  return { tmin, tmax, tmean, coldMonth: tmean - c, hdd: Math.round(hdd / 10) * 10, assumed: !isNum(place?.temp_min_f) };
}

// Heat load of a floor without the design minimum.
export function floorHeatLoad(ft2, climate) {
  const tmin = isNum(climate?.tmin) ? climate.tmin : ASSUMED_TMIN_F;
  if (tmin >= NO_HEAT_FROM_F) return 0;
  return round100(num(ft2) * HEAT_FACTOR * Math.max(0, BASE_TEMP_F - tmin));
}

// The gallons an item counts as stored water (tanks of non-drinking water count none).
export function waterGal(item) {
  if (NOT_DRINKING_WATER.has(item?.builder)) return 0;
  return num(item?.specs?.gallons);
}

// The design's maths ---------------------------------------------------------

const sumOf = (list, pick) => list.reduce((s, x) => s + num(pick(x)), 0);
const spec = (item, key) => item?.specs?.[key];

function priceHighOf(x) {
  return isNum(x?.priceHigh) ? x.priceHigh : num(x?.price);
}

function powerStatus(genWh, loadWh, storageWh, autonomyDays, anyItem) {
  if (loadWh > 0 && genWh === 0 && storageWh === 0) return 'fail';
  if (loadWh > 0 || genWh > 0 || storageWh > 0) {
    if (genWh >= loadWh && (storageWh >= 0.8 * loadWh || loadWh === 0)) return 'pass';
    if (genWh >= 0.7 * loadWh || autonomyDays >= 2) return 'warn';
    return 'fail';
  }
  return anyItem ? 'fail' : 'na';
}

export function computeOndrel(items, extras, place, people, galPerPersonDay = GAL_PER_PERSON_DAY, options = {}) {
  const list = (Array.isArray(items) ? items : []).filter(Boolean);
  const lines = (Array.isArray(extras) ? extras : []).filter(Boolean);
  const w = Math.max(1, num(people));
  const g = isNum(galPerPersonDay) && galPerPersonDay > 0 ? galPerPersonDay : GAL_PER_PERSON_DAY;

  const costLow = sumOf(list, (x) => x.price) + sumOf(lines, (x) => x.price);
  const costHigh = sumOf(list, priceHighOf) + sumOf(lines, priceHighOf);

  const pshAssumed = !isNum(place?.solar_kwh_m2_day);
  const psh = pshAssumed ? ASSUMED_PSH : place.solar_kwh_m2_day;
  const panelW = sumOf(list, (i) => spec(i, 'watts'));
  const genWh = panelW * psh * SOLAR_DERATE + sumOf(list, (i) => spec(i, 'windWhDay'));
  const loadWh = sumOf(list, (i) => spec(i, 'loadWhDay'));
  const storageWh = sumOf(list, (i) => spec(i, 'wh'));
  const autonomyDays = loadWh > 0 ? storageWh / loadWh : 0;
  const energy = {
    panelW, psh, pshAssumed, genWh, loadWh, storageWh, autonomyDays,
    status: powerStatus(genWh, loadWh, storageWh, autonomyDays, list.length > 0),
  };

  const storageGal = sumOf(list, waterGal);
  const roofM2 = isNum(options?.roofM2) ? options.roofM2
    : list.some((i) => CATCHING_TANKS.has(i.builder)) ? sumOf(list, (i) => spec(i, 'roofM2')) : 0;
  const rainAssumed = !isNum(place?.rainfall_in);
  const rainfall = rainAssumed ? ASSUMED_RAIN_IN : place.rainfall_in;
  const catchGalYr = roofM2 * FT2_PER_M2 * rainfall * GAL_PER_FT2_IN;
  const needGalYr = g * w * 365;
  const storageDays = storageGal / (g * w);
  const source = list.some((i) => spec(i, 'waterSource') === true);
  const waterStatus = source || (catchGalYr >= needGalYr && storageGal >= g * w * 30) ? 'pass'
    : catchGalYr >= 0.6 * needGalYr || storageDays >= 3 ? 'warn' : 'fail';
  const water = { galPerPersonDay: g, storageGal, roofM2, rainfall, rainAssumed, catchGalYr, needGalYr, storageDays, source, status: waterStatus };

  const tAssumed = !isNum(place?.temp_min_f);
  const tmin = tAssumed ? ASSUMED_TMIN_F : place.temp_min_f;
  const floor = list.reduce((m, i) => Math.max(m, num(spec(i, 'floorFt2'))), 0);
  const needBtu = tmin >= NO_HEAT_FROM_F ? 0
    : round100(Math.max(MIN_HEAT_BTU, floor * Math.max(0, BASE_TEMP_F - tmin) * HEAT_FACTOR));
  const haveBtu = sumOf(list, (i) => spec(i, 'btu'));
  const heatStatus = needBtu === 0 || haveBtu >= needBtu ? 'pass' : haveBtu > 0 || tmin >= 40 ? 'warn' : 'fail';
  const heat = { tmin, tAssumed, needBtu, haveBtu, status: heatStatus };

  const beds = sumOf(list, (i) => spec(i, 'sleeps'));
  const cooks = list.some((i) => spec(i, 'cooking') === true);
  const toilet = list.some((i) => spec(i, 'toilet') === true);
  const checks = [
    {
      key: 'shelter', label: 'Shelter',
      status: beds >= w ? 'pass' : beds > 0 ? 'warn' : 'fail',
      detail: beds > 0 ? `Sleeps ${fmtInt(beds)} · ${fmtInt(w)} ${w === 1 ? 'person' : 'people'}` : 'Add a dwelling',
    },
    {
      key: 'power', label: 'Power', status: energy.status,
      detail: energy.status === 'na' ? 'No electrical load' : `${fmtWh(genWh)} in · ${fmtWh(loadWh)} out / day`,
    },
    {
      key: 'water', label: 'Water', status: waterStatus,
      detail: source ? 'Well on site' : catchGalYr > 0 ? `${fmtInt(catchGalYr)} gal/yr caught` : `${Math.floor(storageDays)} days stored`,
    },
    {
      key: 'heat', label: 'Heat', status: heatStatus,
      detail: needBtu === 0 ? 'Mild winters' : `${fmtInt(haveBtu)} of ~${fmtInt(needBtu)} BTU/h`,
    },
    { key: 'cook', label: 'Cooking', status: cooks ? 'pass' : 'fail', detail: cooks ? 'Covered' : 'Add a stove or oven' },
    { key: 'waste', label: 'Sanitation', status: toilet ? 'pass' : 'fail', detail: toilet ? 'Covered' : 'Add a toilet' },
  ];

  return { costLow, costHigh, energy, water, heat, checks };
}
