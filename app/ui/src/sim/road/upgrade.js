// The upgrade plan for a home the household already lives in: rooftop solar,
// a battery and the other additions, sized from the electric bill. Pure.
import { byId } from '../catalog/catalog.js';
import { scheduleRoad } from './road.js';
import { fmtInt } from '../needs/ondrel.js';

// Average residential electricity price, cents a kWh, by state.
export const POWER_PRICE = Object.freeze({
  AK: 29.41, AL: 16.33, AR: 14.37, AZ: 15.05, CA: 29.75, CO: 17.17, CT: 24.51, DC: 25.98, DE: 18.7, FL: 14.99, GA: 15.9,
  HI: 47.18, IA: 17.06, ID: 13.37, IL: 19.32, IN: 17.02, KS: 15.47, KY: 13.8, LA: 12.87, MA: 30.48, MD: 21.4, ME: 32.11,
  MI: 22.99, MN: 17.2, MO: 16.02, MS: 14.43, MT: 15.57, NC: 14.95, ND: 13.31, NE: 13.54, NH: 27.64, NJ: 24.61, NM: 16.51,
  NV: 12.72, NY: 28.65, OH: 19.38, OK: 14.82, OR: 15.92, PA: 21.77, RI: 28.18, SC: 15.76, SD: 15.15, TN: 13.42, TX: 15.91,
  UT: 13.31, VA: 17.64, VT: 23.84, WA: 14.63, WI: 19.41, WV: 16.31, WY: 14.43,
});
export const US_POWER_PRICE = 18.16;
export const POWER_PRICE_SOURCE = Object.freeze({ label: 'EIA, average residential electricity price by state', url: '' });
export const SOLAR_PRICE_SOURCE = Object.freeze({ label: 'Installed rooftop solar at about $2.57 a watt (estimate)', url: '' });

// Plug-in balcony solar laws: the watts allowed (null: no limit given) and
// the first day they apply.
const law = (watts, from) => Object.freeze({ watts, from });
export const PLUGIN_LAWS = Object.freeze({
  UT: law(1200, '2025-05-01'),
  ME: law(1200, '2026-07-01'), MD: law(1200, '2026-07-01'),
  VT: law(null, '2026-07-01'),
  CO: law(1920, '2026-08-01'),
  CT: law(null, '2026-10-01'),
  VA: law(1200, '2027-01-01'), CA: law(1200, '2027-01-01'),
  NH: law(null, '2027-01-01'),
  NJ: law(null, '2027-03-01'),
});

const FACING = Object.freeze({ S: 1, SE: 0.95, SW: 0.95, E: 0.82, W: 0.82, N: 0.6 });
const FACING_WORD = Object.freeze({ S: 'South', SE: 'Southeast', SW: 'Southwest', E: 'East', W: 'West', N: 'North' });
const SHADE = Object.freeze({ none: 1, some: 0.85, lot: 0.6 });
const SHADE_WORD = Object.freeze({ none: 'no', some: 'some', lot: 'a lot of' });
export const DEFAULT_SUN_HOURS = 4.5;
const SYSTEM_DERATE = 0.8;
const WATTS_PER_PANEL_FT2 = 18;
const ROOF_USABLE = 0.45;
const KW_PER_PANEL = 0.4;
const SOLAR_PER_WATT = 2.57;
const BATTERY_PER_KWH = 1130;
const PLUGIN_KW = 0.8;

// Which wish keeps which step.
const WISH_STEPS = Object.freeze({
  power: ['roof', 'solar', 'battery', 'panelup', 'station', 'plugin'],
  heat: ['minisplit'],
  stove: ['insert'],
  water: ['rain', 'barrels'],
  garden: ['garden'],
  toilet: ['toilet', 'compost'],
});
export const DEFAULT_WANT = Object.freeze(['power', 'water', 'garden']);

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const pos = (v) => fin(v) && v > 0;
const price = (id, fallback) => (pos(byId.get(id)?.price) ? byId.get(id).price : fallback);
const stateOf = (county) => String(county?.state ?? '').trim().toUpperCase();
const round1 = (n) => Math.round(n * 10) / 10;

function dateOf(text) {
  const [y, m, d] = text.split('-').map(Number);
  return new Date(y, m - 1, d);
}

const MONTHS = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October', 'November', 'December'];
const monthYear = (d) => `${MONTHS[d.getMonth()]} ${d.getFullYear()}`;

// {legal, text, watts} of plug-in solar in a state on a day.
export function pluginRule(st, now = new Date()) {
  const rule = PLUGIN_LAWS[st];
  if (!rule) return { legal: false, text: `No plug-in solar law in ${st || 'this state'} yet; ask the utility and the landlord.`, watts: null };
  const from = dateOf(rule.from);
  const what = rule.watts ? `up to ${fmtInt(rule.watts)} W` : 'allowed';
  if (now < from) {
    return { legal: false, text: `${st}'s plug-in solar law (${what}) starts in ${monthYear(from)}; until then, ask the utility and the landlord.`, watts: rule.watts };
  }
  return { legal: true, text: `Legal in ${st}: ${what} since ${monthYear(from)}. A plug-in kit of about 800 W goes on a balcony or in the yard and plugs into an outlet.`, watts: rule.watts };
}

// Yearly kWh of 1 kW of panels at the county's sun, facing and shade.
export function yearlyPerKw(county, facing = 'S', shade = 'some') {
  const sun = pos(county?.solar_kwh_m2_day) ? county.solar_kwh_m2_day : DEFAULT_SUN_HOURS;
  return sun * 365 * SYSTEM_DERATE * (FACING[facing] ?? 1) * (SHADE[shade] ?? 1);
}

const item = (id, title, cost, why, extra = {}) => ({ id, title, cost, saves: 0, kind: 'buy', why, ...extra });
const check = (id, title, why, extra = {}) => ({ id, title, cost: null, saves: 0, kind: 'check', why, ...extra });

// retro: the upgrade answers with want. Answers {steps, kwhMonth, centsKwh,
// solarKw, notes}.
export function upgradePlan(retro = {}, county = null, now = new Date()) {
  const r = retro ?? {};
  const st = stateOf(county);
  const centsKwh = POWER_PRICE[st] ?? US_POWER_PRICE;
  const bill = pos(Number(r.bill)) ? Number(r.bill) : 0;
  const kwhMonth = Math.round(bill / centsKwh * 100);
  const yearUse = kwhMonth * 12;
  const facing = FACING[r.facing] ? r.facing : 'S';
  const shade = SHADE[r.shade] ? r.shade : 'some';
  const perKw = yearlyPerKw(county, facing, shade);
  const want = new Set(Array.isArray(r.want) && r.want.length ? r.want : DEFAULT_WANT);
  const kept = new Set([...want].flatMap((w) => WISH_STEPS[w] ?? []));
  const steps = [];
  const notes = [];
  const renting = r.own === 'rent' || r.home === 'apartment';
  let solarKw = 0;

  if (renting) {
    const station = price('delta3plus', 1299);
    steps.push(item('station', 'Portable power station', station,
      'Runs the fridge, lights and a laptop through an outage, and moves with you.'));
    const plug = pluginRule(st, now);
    if (plug.legal) {
      const saves = Math.round(PLUGIN_KW * perKw * centsKwh / 100);
      steps.push(item('plugin', 'Plug-in balcony solar', null, plug.text, { saves }));
    } else {
      steps.push(check('plugin', 'Plug-in balcony solar', plug.text));
    }
    steps.push(item('barrels', 'Rain barrels', 2 * price('barrel', 120), 'Two barrels under a downspout water the plants; ask the landlord first.'));
    steps.push(item('compost', 'Countertop or balcony composting', null, 'Kitchen scraps become soil for the pots, with no yard needed.'));
    notes.push('Renting: everything here is portable or removable.');
  } else {
    const sqft = pos(Number(r.sqft)) ? Math.min(20000, Number(r.sqft)) : 1400;
    const flat = r.roof === 'flat';
    const capacity = Math.max(1, Math.floor(sqft * ROOF_USABLE / WATTS_PER_PANEL_FT2) * KW_PER_PANEL * (flat ? 0.8 : 1));
    const offgrid = r.goal === 'offgrid';
    const backup = r.goal === 'backup';
    const wanted = backup ? Math.min(5, capacity) : yearUse * (offgrid ? 1.3 : 1) / perKw;
    const size = Math.max(1, Math.min(capacity, round1(wanted)));
    solarKw = want.has('power') ? size : 0;
    const solarCost = Math.round(size * 1000 * SOLAR_PER_WATT);
    const output = Math.round(size * perKw);
    const saves = Math.round(Math.min(yearUse, size * perKw) * centsKwh / 100);
    const roofAge = fin(Number(r.roofAge)) ? Number(r.roofAge) : 8;
    if ((r.roof ?? 'shingle') === 'shingle' && roofAge >= 15) {
      steps.push(check('roof', 'Re-roof before solar', `A shingle roof of about ${fmtInt(roofAge)} years may need replacing within the panels' life; re-roofing first saves taking them down later.`));
    }
    steps.push(item('solar', `Rooftop solar, ${size} kW`, solarCost,
      `${FACING_WORD[facing]}-facing roof with ${SHADE_WORD[shade]} shade: about ${fmtInt(output)} kWh a year against your ${fmtInt(yearUse)}.`,
      { saves, src: SOLAR_PRICE_SOURCE }));
    const batteryKwh = offgrid ? Math.ceil(kwhMonth / 30 * 2 / 0.9) : backup ? 13.5 : 10;
    steps.push(item('battery', `Battery, ${batteryKwh} kWh`, Math.round(batteryKwh * BATTERY_PER_KWH),
      offgrid ? 'Two days of your use, for nights and cloudy days without the grid.'
        : backup ? 'Keeps the essentials running through an outage.' : 'Stores the midday sun for the evening.'));
    if (Number(r.panel) === 100 && !backup) {
      steps.push(check('panelup', 'Electrical panel', 'A 100 A panel often has no room for a solar breaker and a battery; ask an electrician whether it needs an upgrade.'));
    }
    if (['electric', 'gas', 'propane'].includes(r.heat)) {
      steps.push(item('minisplit', 'Mini-split heat pump', 4250, 'Heats and cools on electricity, which the solar can supply.'));
    }
    if (r.fireplace === true || r.fireplace === 'yes') {
      steps.push(item('insert', 'Wood stove insert', 5500, 'An insert turns an open fireplace into a heater that keeps working in an outage.'));
    }
    steps.push(item('rain', 'Rain tanks from the gutters', price('ibc', 275) + price('firstflush', 40),
      'A tote and a first-flush diverter under a downspout water the garden.'));
    if (r.waste === 'septic') {
      steps.push(item('toilet', 'Composting toilet (optional)', price('natureshead', 965), 'Saves water and spares the septic system.'));
    }
    if (r.yard === 'big' || r.yard === 'small') {
      const beds = r.yard === 'big' ? 8 : 3;
      steps.push(item('garden', `Garden, ${beds} raised beds`, beds * price('bed', 120), `${beds} raised beds fit a ${r.yard} yard.`));
    }
    if (offgrid) notes.push('Fully off grid: the solar is sized 30% over the year\'s use and the battery for two days. Check that the town lets an occupied house leave the grid.');
    if (r.hoa === true || r.hoa === 'yes') notes.push('HOA: check its rules on roof panels, tanks and garden beds before you buy.');
    if (r.home === 'manufactured') notes.push('Manufactured home: have the roof checked for the weight of panels before you buy them.');
  }
  return {
    steps: steps.filter((s) => kept.has(s.id)).map((s) => ({ ...s, src: s.src ?? (s.saves ? POWER_PRICE_SOURCE : null) })),
    kwhMonth, centsKwh, solarKw, notes,
  };
}

// Years for the solar to pay for itself; null without a yearly saving.
export function paybackYears(plan) {
  const solar = (plan?.steps ?? []).find((s) => s.id === 'solar');
  if (!solar || !pos(solar.cost) || !pos(solar.saves)) return null;
  return round1(solar.cost / solar.saves);
}

// The upgrade plan's steps in order, paid from the savings and the monthly
// amount (marks "r-<id>"): {steps (each with month, or "check" steps with
// none), upfront, doneMonth, savesMonth}.
export function upgradeRoad(plan, inputs = {}, marks = {}) {
  const keyOf = (s) => `r-${s.id}`;
  const buys = (plan?.steps ?? []).filter((s) => s.kind === 'buy').map((s) => ({ ...s, cost: pos(s.cost) ? s.cost : 0, critical: true, deps: [] }));
  const num = (v) => (fin(Number(v)) ? Math.max(0, Number(v)) : 0);
  const road = scheduleRoad(buys, { savings: num(inputs?.savings), monthly: num(inputs?.monthly) }, marks, keyOf);
  const byId = new Map(road.steps.map((s) => [s.id, s]));
  const steps = (plan?.steps ?? []).map((s) => byId.get(s.id) ?? { ...s, month: null, mark: null });
  const savesYear = road.steps.filter((s) => pos(s.saves)).reduce((t, s) => t + s.saves, 0);
  return { steps, upfront: road.upfront, doneMonth: road.doneMonth, savesMonth: Math.round(savesYear / 12) };
}
