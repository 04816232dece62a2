// The build road's fixed tables: the eleven steps, where a placed thing or an
// interior product goes, do-it-yourself hours and the trades that a
// contractor's labour is priced from. Pure.

const step = (id, title, why, deps, critical, video = null) => Object.freeze({ id, title, why, deps: Object.freeze(deps), critical, video });

// In road order. The power step is not critical for a grid-tied plan.
export const STEPS = Object.freeze([
  step('land', 'Land', 'Everything sits on it.', [], true, 'Buying rural land checklist: 9 things you must do'),
  step('home', 'The home', 'A dry, insulated shell to build out.', ['land'], true, 'Tiny house build: finishing the interior'),
  step('grid', 'Grid hookup',
    'The utility\'s line and meter: lights, fridge and pump run off the grid from the first night; solar and batteries can follow.',
    ['land'], true),
  step('toilet', 'Toilet', 'Needed from the first night.', ['home'], true, "Nature's Head composting toilet: installation and setup"),
  step('water', 'Water', 'Catch, store and filter drinking water.', ['home'], true, 'IBC tote rainwater system with first flush, complete build'),
  step('power', 'Power', 'Battery, solar and charge controller for lights, fridge and pump.', ['home'], true,
    'Complete 12 V or 24 V off-grid solar tutorial for beginners'),
  step('kitchen', 'Kitchen and heat', 'Cook, keep food cold, stay warm.', ['home'], true, 'Installing a Dwarf tiny wood stove in a cabin'),
  step('sleep', 'Bed', 'Somewhere good to sleep.', ['home'], true),
  step('garden', 'Starter garden', 'Raised beds for the food goal; plant after the last frost.', ['land'], false,
    'How to build a simple 4x8 raised garden bed'),
  step('income', 'Land income', 'Startup for what the land will earn; the first money comes later.', ['land'], false),
  step('other', 'Everything else', 'Nice to have.', ['home'], false),
]);

export const STEP_IDS = Object.freeze(STEPS.map((s) => s.id));
export const stepDef = (id) => STEPS.find((s) => s.id === id) ?? null;

// No video ids are on file: the how-to link searches the video's title.
export function howToAddress(title) {
  return `https://www.youtube.com/results?search_query=${encodeURIComponent(String(title ?? ''))}`;
}

const CATEGORY_STEP = Object.freeze({
  Shelter: 'home', Waste: 'toilet', Water: 'water', Power: 'power', 'Heat & Cooking': 'kitchen', Food: 'garden',
});

const NEED_STEP = Object.freeze({
  toilet: 'toilet', water: 'water', hotwater: 'water',
  battery: 'power', inverter: 'power', charger: 'power', solar: 'power', light: 'power',
  cold: 'kitchen', kitchen: 'kitchen', cook: 'kitchen', heat: 'kitchen',
  sleep: 'sleep',
});

// The step of a placed catalogue item.
export function stepOfItem(item) {
  if (String(item?.id ?? '').startsWith('income:')) return 'income';
  return CATEGORY_STEP[item?.category] ?? 'other';
}

// The step of an interior product, by its need.
export const stepOfNeed = (need) => NEED_STEP[need] ?? 'other';

const HOURS_BY_ID = Object.freeze({
  tinyhouse: 4, tinyshell: 250, vtcottage: 160, modular: 0, cabin: 80, rvtrailer: 2, coolcamp: 1, rouser: 1, wombat: 40,
  'den-barnhouse-33': 1500, 'deltec-oasis': 1500, 'mueller-homestead-2400': 2000, 'hansen-barndo-40x60': 2000,
});

const HOURS_BY_BUILDER = Object.freeze({
  tinyhouse: 250, cabin: 160, shed: 16, yurt: 60, greenhouse: 16, coop: 12, deck: 40, bathhouse: 40, outhouse: 24, walltent: 12,
  belltent: 4, compostbays: 8, bed: 2, fence: 2, ibc: 2, cistern: 8, firstflush: 3, barrel: 1, gravityfilter: 1, wellpump: 16,
  shower: 4, solarwaterheater: 12, pond: 24, greywater: 8, hottub: 6, array: 24, solar400: 4, panel: 2, flexpanel: 2, panel200: 1,
  powerwall: 12, wind: 12, microhydro: 24, woodstove: 12, tinystove: 10, rmh: 60, propane: 2, naturesHead: 4, canvasouthouse: 6,
  homebiogas: 6, biogas: 6, puxin: 8, biotoilet: 8, firepit: 3, fruitguild: 8, chestfreezer: 1,
});

const HOURS_BY_NEED = Object.freeze({
  solar: 2, battery: 2, inverter: 6, charger: 3, toilet: 4, heat: 10, cold: 1, kitchen: 4, cook: 1, sleep: 1, water: 3,
  hotwater: 6, light: 4,
});

const fin = (v) => typeof v === 'number' && Number.isFinite(v);

// DIY hours of count things of one kind: the item's own hours win, then its
// id, its builder, its need (interior products), else none.
export function diyHours(thing, count = 1) {
  const n = Math.max(1, fin(count) ? Math.floor(count) : 1);
  let each = 0;
  if (fin(thing?.diyHours) && thing.diyHours >= 0) each = thing.diyHours;
  else if (Object.hasOwn(HOURS_BY_ID, thing?.id ?? '')) each = HOURS_BY_ID[thing.id];
  else if (Object.hasOwn(HOURS_BY_BUILDER, thing?.builder ?? '')) each = HOURS_BY_BUILDER[thing.builder];
  else if (Object.hasOwn(HOURS_BY_NEED, thing?.need ?? '')) each = HOURS_BY_NEED[thing.need];
  return each * n;
}

// Annual median wages; a contractor bills round(wage / 2,080 h × 2.5) an hour.
export const TRADES = Object.freeze({
  electrician: Object.freeze({ name: 'electrician', wage: 63190 }),
  plumber: Object.freeze({ name: 'plumber', wage: 63800 }),
  carpenter: Object.freeze({ name: 'carpenter', wage: 60580 }),
  roofer: Object.freeze({ name: 'roofer', wage: 55440 }),
  laborer: Object.freeze({ name: 'construction crew', wage: 46680 }),
});
export const WORK_HOURS_YEAR = 2080;
export const CONTRACTOR_MARKUP = 2.5;
export const CONTRACTOR_SHARE = 0.6;
export const WAGE_SOURCE = Object.freeze({ label: 'BLS Occupational Employment and Wage Statistics, annual median wages', url: '' });

export const contractorRate = (trade) => Math.round((TRADES[trade]?.wage ?? TRADES.laborer.wage) / WORK_HOURS_YEAR * CONTRACTOR_MARKUP);
export const contractorHours = (hours) => Math.round((fin(hours) ? hours : 0) * CONTRACTOR_SHARE);

const STEP_TRADE = Object.freeze({
  home: 'carpenter', kitchen: 'carpenter', sleep: 'carpenter', toilet: 'plumber', water: 'plumber', power: 'electrician',
  garden: 'laborer', other: 'laborer',
});
export const tradeOf = (stepId) => STEP_TRADE[stepId] ?? 'laborer';

// Homes that travel on wheels; they need no foundation and take an RV loan.
export const WHEEL_BUILDERS = Object.freeze(new Set(['tinyhouse', 'tinyshell', 'rvtrailer', 'teardrop', 'squaredrop', 'wombat']));
