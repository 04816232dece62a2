// Delivered cost: the sticker price plus shipping, sales tax and fees, by the
// state of the chosen place.

// State sales tax, percent.
export const STATE_SALES_TAX = Object.freeze({
  AL: 4, AK: 0, AZ: 5.6, AR: 6.5, CA: 7.25, CO: 2.9, CT: 6.35, DE: 0, DC: 6, FL: 6, GA: 4, HI: 4, ID: 6,
  IL: 6.25, IN: 7, IA: 6, KS: 6.5, KY: 6, LA: 5, ME: 5.5, MD: 6, MA: 6.25, MI: 6, MN: 6.875, MS: 7,
  MO: 4.225, MT: 0, NE: 5.5, NV: 6.85, NH: 0, NJ: 6.625, NM: 4.875, NY: 4, NC: 4.75, ND: 5, OH: 5.75,
  OK: 4.5, OR: 0, PA: 6, RI: 7, SC: 6, SD: 4.2, TN: 7, TX: 6.25, UT: 6.1, VT: 6, VA: 5.3, WA: 6.5,
  WV: 6, WI: 5, WY: 4,
});

// Average local sales tax, percent; other states 0.
export const LOCAL_SALES_TAX = Object.freeze({
  AL: 5.46, LA: 5.13, CO: 4.99, OK: 4.56, NY: 4.54, MO: 4.22, GA: 3.56, WA: 3.07, AR: 2.98, AZ: 2.94,
  NM: 2.8, IL: 2.73, TN: 2.61, NC: 2.35, KS: 2.21, ND: 2.09, TX: 1.95, SD: 1.91, AK: 1.82, CA: 1.78,
  OH: 1.54, SC: 1.49, NE: 1.48, WY: 1.39, NV: 1.39, UT: 1.32, MN: 1.26, FL: 0.98, IA: 0.94, WI: 0.72,
  WV: 0.6, HI: 0.5, VA: 0.47, VT: 0.43, PA: 0.34, MS: 0.06, ID: 0.03,
});

// Sales-tax exemption of solar equipment: "likely" or "maybe", with a note.
export const SOLAR_EXEMPTION = Object.freeze({
  AZ: { status: 'likely', note: 'Cities can still charge their own tax.' },
  CO: { status: 'likely', note: 'Some home-rule cities still charge their own tax.' },
  CT: { status: 'likely', note: '' },
  FL: { status: 'likely', note: 'Covers state and local tax, batteries paired with solar included.' },
  IA: { status: 'likely', note: '' },
  MD: { status: 'likely', note: '' },
  MA: { status: 'likely', note: '' },
  MN: { status: 'likely', note: '' },
  NJ: { status: 'likely', note: '' },
  NM: { status: 'likely', note: 'A gross receipts tax deduction.' },
  NY: { status: 'likely', note: 'The 4% state part; counties decide on their own part.' },
  RI: { status: 'likely', note: '' },
  VT: { status: 'likely', note: '' },
  WI: { status: 'likely', note: '' },
  OH: { status: 'maybe', note: 'Mostly for larger, certified projects.' },
  TN: { status: 'maybe', note: 'Mostly for certified green energy facilities.' },
  WA: { status: 'maybe', note: 'Only small systems have qualified; check the current rule.' },
});

// Citations shown with the figures; their addresses have not been confirmed.
export const TAX_SOURCE = Object.freeze({ label: 'Tax Foundation, state and average local sales tax (July 2026)', url: '' });
export const FREIGHT_SOURCE = Object.freeze({ label: 'Warp, LTL accessorial charges (April 2026)', url: '' });

export const SHIP_CLASS_TEXT = Object.freeze({
  parcel: 'ships as a parcel',
  freight: 'freight truck with liftgate',
  tow: 'towed in',
  local: 'bought or built locally',
  service: 'set up by a dealer or supplier',
  land: 'land',
});

const CLASS_BUILDERS = {
  freight: ['ibc', 'cistern', 'shed', 'cabin', 'greenhouse', 'array', 'yurt', 'deck', 'bathhouse', 'barnhouse', 'barndo',
    'roundhouse', 'hottub', 'powerwall', 'chestfreezer', 'walltent', 'solarwaterheater', 'woodstove', 'coop', 'homebiogas',
    'biogas', 'puxin', 'biotoilet'],
  tow: ['tinyhouse', 'tinyshell', 'rvtrailer', 'teardrop', 'squaredrop', 'wombat'],
  local: ['hobbit', 'farmhouse1', 'farmhouse2', 'septic', 'rmh', 'bed', 'compostbays', 'fence', 'firepit', 'pond', 'greywater',
    'outhouse', 'fruitguild', 'firewood', 'goats', 'pigs', 'rocks', 'pine', 'pineTall'],
  service: ['propane', 'car', 'van'],
};
export const BUILDER_SHIP_CLASS = Object.freeze(Object.fromEntries(
  Object.entries(CLASS_BUILDERS).flatMap(([kind, builders]) => builders.map((b) => [b, kind]))));

const ID_SHIP_CLASS = { modular: 'service', vtcottage: 'freight', tinyhouse: 'tow', tinyshell: 'tow' };

const PARCEL_FREE_FROM = 35;
const PARCEL_SHIP = 8;
const FREIGHT_FIRST = 385;
const FREIGHT_MORE = 60;
const TOW_SHIP = 1000;
const MATTRESS_FEE_CA = 18;

const FAR_STATES = new Set(['AK', 'HI', 'PR']);
const BATTERY_BUILDERS = new Set(['powerwall', 'battery', 'batteryBig', 'batterySmall']);
const SOLAR_BUILDERS = new Set(['panel', 'flexpanel', 'panel200', 'solar400', 'array', ...BATTERY_BUILDERS]);
const SOLAR_NEEDS = new Set(['solar', 'battery', 'inverter', 'charger']);
const WATER_STORAGE_BUILDERS = new Set(['ibc', 'barrel', 'cistern', 'firstflush']);

export const FLAG_QUOTE = 'Needs a shipping quote to here (barge or long freight); the estimate is for the lower 48.';
export const FLAG_LITHIUM = "Lithium batteries over 100 Wh often can't ship here by mail; ask about ground freight or a local store.";
export const FLAG_NO_PLACE = 'Pick a place to add sales tax.';
export const FLAG_MATTRESS = 'A state mattress recycling fee is added at checkout.';

const finite = (n) => (typeof n === 'number' && Number.isFinite(n) ? n : 0);

function stateOf(place) {
  const st = typeof place === 'string' ? place : place?.state;
  return typeof st === 'string' && st.trim() ? st.trim().toUpperCase() : null;
}

// The delivery context of a place, else of the design's county.
export function deliveryContext(place, county) {
  const st = stateOf(place) ?? stateOf(county);
  const stateRate = st ? finite(STATE_SALES_TAX[st]) / 100 : 0;
  const localRate = st ? Math.max(0, finite(LOCAL_SALES_TAX[st])) / 100 : 0;
  return {
    st,
    rate: stateRate + localRate,
    stateRate,
    localRate,
    solarExempt: Boolean(st && SOLAR_EXEMPTION[st]?.status === 'likely'),
    seen: {},
  };
}

const SHIP_KINDS = new Set(['parcel', 'freight', 'tow', 'local', 'service']);

// Shipping class of a line {id, builder}, or the class the line names as ship.
export function shipClass(lineItem) {
  const id = String(lineItem?.id ?? '');
  if (lineItem?.kind === 'land' || id === 'land') return 'land';
  if (SHIP_KINDS.has(lineItem?.ship)) return lineItem.ship;
  if (id.startsWith('build:')) return 'local';
  if (id.startsWith('income:')) return 'service';
  if (ID_SHIP_CLASS[id]) return ID_SHIP_CLASS[id];
  return BUILDER_SHIP_CLASS[lineItem?.builder] ?? 'parcel';
}

const isBattery = (l) => BATTERY_BUILDERS.has(l.builder) || l.need === 'battery';
const isSolar = (l) => SOLAR_BUILDERS.has(l.builder) || SOLAR_NEEDS.has(l.need);

// Delivered cost of one line {id, price (for all n units), n, builder, need}.
// A price that is not a finite number counts as 0. Freight counts the units of
// each key once per context, so the first unit pays the base charge.
export function deliveredCost(lineItem, ctx) {
  const l = lineItem ?? {};
  const price = finite(l.price);
  const n = Math.max(1, Math.floor(finite(l.n)) || 1);
  const kind = shipClass(l);
  const st = ctx?.st ?? null;
  const flags = [];

  let ship = 0;
  if (kind === 'parcel') {
    ship = price / n >= PARCEL_FREE_FROM ? 0 : PARCEL_SHIP;
  } else if (kind === 'freight') {
    const key = l.builder || l.need || '?';
    const seen = ctx?.seen ?? {};
    const before = finite(seen[key]);
    for (let i = 0; i < n; i++) ship += before + i === 0 ? FREIGHT_FIRST : FREIGHT_MORE;
    if (ctx?.seen) ctx.seen[key] = before + n;
  } else if (kind === 'tow') {
    ship = TOW_SHIP * n;
  }

  if (st && FAR_STATES.has(st)) {
    if (kind === 'freight' || kind === 'tow') flags.push(FLAG_QUOTE);
    if (isBattery(l)) flags.push(FLAG_LITHIUM);
  }

  let rate = finite(ctx?.rate);
  if (st && isSolar(l) && ctx?.solarExempt) rate = st === 'FL' ? 0 : finite(ctx.localRate);
  if (st === 'TX' && WATER_STORAGE_BUILDERS.has(l.builder)) rate = 0;
  const tax = kind === 'land' || kind === 'service' ? 0 : price * rate;
  if (!st && kind !== 'land') flags.push(FLAG_NO_PLACE);

  let fee = 0;
  if (l.need === 'sleep') {
    if (st === 'CA') fee = MATTRESS_FEE_CA * n;
    else if (st === 'CT' || st === 'RI') flags.push(FLAG_MATTRESS);
  }

  return { sticker: price, ship: Math.round(ship), tax: Math.round(tax), fee, kind, flags };
}

export function deliveredTotal(cost) {
  return finite(cost?.sticker) + finite(cost?.ship) + finite(cost?.tax) + finite(cost?.fee);
}
