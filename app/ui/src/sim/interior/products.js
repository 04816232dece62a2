// The interior product library: what a home is furnished from. No record
// here could be matched to a maker's or retailer's page that gives its size,
// figures and price together, so every record is a plain product of its kind
// with planning estimates: brand empty, no shop link, figures typical of the
// kind. Ids of the defaults stay as they are: saved fills and the stage-5
// preset refer to them.
//
// Frame: w runs along the wall the product backs onto, d out from it; h is
// the height (for the ceiling check); metres. Power: supply "ac" (120 V),
// "dc" (12 V) or "none"; whDay is the daily use.
import { NEEDS } from '../models/interior.js';

export { NEEDS };

export const ESTIMATE_TEXT = 'Typical product of this kind; figures are planning estimates';
export const PRICE_SOURCE = 'Planning estimate, unverified';

// Kinds of shelter, as the product cards name them.
export const KIND_NAMES = Object.freeze({ hard: 'house', yurt: 'yurt', canvas: 'canvas tent', vehicle: 'vehicle' });

const CANVAS_TOILET = "A toilet doesn't go in the sleeping tent: add a canvas outhouse or an outhouse from Systems";
const NO_FLUSH_TANK = 'A flush toilet needs plumbing to a septic system';
const NO_WOOD_IN_CANVAS = 'Canvas takes a tent stove with a spark arrestor and a stove jack, not a house wood stove';
const GAS_IN_CANVAS = 'Never run a gas heater where people sleep in a tent';

const gen = (id, need, model, fields) => Object.freeze({
  id, brand: '', model, need, url: '', priceSource: PRICE_SOURCE, estimate: ESTIMATE_TEXT, supply: 'none', notFor: {}, ...fields,
});

export const PRODUCTS = Object.freeze([
  // sleep
  gen('zinus-rv-sq', 'sleep', 'RV short queen bed with foam mattress', { w: 1.52, d: 2.03, h: 0.55, price: 450, againstWall: true, note: 'Short queen (60 x 80 in): fits most small cabins' }),
  gen('kamprite-double-cot', 'sleep', 'Double camp cot', { w: 1.3, d: 1.95, h: 0.55, price: 180, note: 'Folds flat; keeps you off cold ground' }),
  gen('bed-queen', 'sleep', 'Queen bed on a low frame', { w: 1.6, d: 2.1, h: 0.6, price: 700, againstWall: true }),
  gen('bed-twin', 'sleep', 'Twin bed', { w: 1.0, d: 1.95, h: 0.55, price: 350, againstWall: true }),
  gen('bunk-twin', 'sleep', 'Twin over twin bunk bed', { w: 1.05, d: 2.0, h: 1.65, price: 600, againstWall: true, note: 'Sleeps two on one bed\'s floor space' }),
  // cold
  gen('dometic-dmc4101', 'cold', '12 V compressor fridge, about 100 L upright', { w: 0.55, d: 0.6, h: 1.2, price: 1300, supply: 'dc', whDay: 480, whDayBasis: '20 W average over 24 h (typical of a 100 L 12 V fridge)', againstWall: true, clear: { back: 0.05 } }),
  gen('bougerv-crd2-52', 'cold', '12 V compressor fridge, about 50 L chest', { w: 0.7, d: 0.42, h: 0.48, price: 350, supply: 'dc', whDay: 300, whDayBasis: '12.5 W average over 24 h (typical of a 50 L chest fridge)' }),
  gen('dometic-cfx5-55im', 'cold', '12 V compressor fridge-freezer, about 55 L with ice maker', { w: 0.73, d: 0.46, h: 0.5, price: 1100, supply: 'dc', whDay: 360, whDayBasis: '15 W average over 24 h (typical of a 55 L fridge-freezer)' }),
  gen('fridge-120v', 'cold', '120 V apartment fridge, about 280 L', { w: 0.6, d: 0.68, h: 1.5, price: 750, supply: 'ac', whDay: 900, whDayBasis: 'about 330 kWh a year on a typical label', runW: 100, surgeW: 600, againstWall: true, clear: { back: 0.05 } }),
  // kitchen
  gen('diy-counter-6ft', 'kitchen', '6 ft counter with sink, built on site', { w: 1.83, d: 0.61, h: 0.91, price: 400, againstWall: true, note: 'Plywood base cabinets, butcher-block top and a bar sink' }),
  gen('gci-cook-station', 'kitchen', 'Folding camp kitchen table', { w: 1.1, d: 0.5, h: 0.85, price: 120 }),
  gen('counter-sink-4ft', 'kitchen', '4 ft counter with sink, built on site', { w: 1.22, d: 0.61, h: 0.91, price: 300, againstWall: true }),
  // cook
  gen('suburban-2burner', 'cook', 'Two-burner propane drop-in cooktop', { w: 0.53, d: 0.4, h: 0.1, price: 250, fuel: 'propane', combustion: true, on: 'kitchen', note: 'Vent a window while cooking; propane makes water vapour and CO' }),
  gen('cooktop-induction', 'cook', '120 V single induction burner', { w: 0.3, d: 0.36, h: 0.07, price: 80, supply: 'ac', whDay: 600, whDayBasis: '1,200 W for 30 min a day', runW: 1200, surgeW: 1200, on: 'kitchen' }),
  // heat
  gen('dwarf-4kw', 'heat', 'Small wood stove, about 4 kW', { w: 0.36, d: 0.42, h: 0.6, price: 1200, btu: 13000, fuel: 'wood', combustion: true, flue: true, clear: { back: 0.45 }, notFor: { canvas: NO_WOOD_IN_CANVAS }, note: 'Needs a hearth pad and its listed clearances' }),
  gen('cylinder-scout', 'heat', 'Tent wood stove with spark arrestor', { w: 0.3, d: 0.55, h: 0.45, price: 350, btu: 10000, fuel: 'wood', combustion: true, flue: true, tentStove: true, clear: { back: 0.46 }, notFor: { hard: 'A tent stove is for canvas; a house takes a listed wood stove', vehicle: 'A tent stove is for canvas; a house takes a listed wood stove' } }),
  gen('heater-propane-vented', 'heat', 'Vented propane wall furnace', { w: 0.6, d: 0.25, h: 0.7, price: 900, btu: 10000, fuel: 'propane', combustion: true, supply: 'dc', whDay: 60, whDayBasis: '5 W fan and controls x 12 h', againstWall: true, notFor: { canvas: GAS_IN_CANVAS } }),
  gen('heater-diesel-2kw', 'heat', '12 V diesel air heater, 2 kW', { w: 0.32, d: 0.15, h: 0.12, price: 200, btu: 6800, fuel: 'diesel', combustion: true, supply: 'dc', whDay: 180, whDayBasis: '15 W average x 12 h', againstWall: true, notFor: { canvas: GAS_IN_CANVAS } }),
  // toilet
  gen('natures-head', 'toilet', 'Urine-diverting composting toilet', { w: 0.48, d: 0.56, h: 0.55, price: 1000, supply: 'dc', whDay: 5, whDayBasis: 'small vent fan, about 0.2 W x 24 h', againstWall: true, notFor: { canvas: CANVAS_TOILET } }),
  gen('toilet-bucket', 'toilet', 'Bucket toilet with seat and cover material', { w: 0.4, d: 0.45, h: 0.45, price: 60, notFor: { canvas: CANVAS_TOILET } }),
  gen('toilet-flush', 'toilet', 'Low-flow flush toilet', { w: 0.4, d: 0.7, h: 0.75, price: 300, septic: true, againstWall: true, notFor: { canvas: CANVAS_TOILET, vehicle: NO_FLUSH_TANK } }),
  // hot water
  gen('girard-gswh2', 'hotwater', 'Tankless propane water heater', { w: 0.4, d: 0.25, h: 0.45, price: 600, fuel: 'propane', combustion: true, supply: 'dc', whDay: 10, whDayBasis: 'ignition and controls', againstWall: true, notFor: { canvas: GAS_IN_CANVAS } }),
  gen('water-heater-6gal', 'hotwater', '120 V water heater, 6 gal', { w: 0.4, d: 0.4, h: 0.45, price: 300, supply: 'ac', whDay: 1500, whDayBasis: '1,440 W for about 1 h a day', runW: 1440, surgeW: 1440, againstWall: true }),
  // cool
  gen('fan-roof-12v', 'cool', '12 V roof vent fan', { w: 0.36, d: 0.36, h: 0.1, price: 250, supply: 'dc', whDay: 120, whDayBasis: '20 W x 6 h' }),
  gen('fan-floor-12v', 'cool', '12 V floor fan', { w: 0.3, d: 0.25, h: 0.45, price: 60, supply: 'dc', whDay: 80, whDayBasis: '10 W x 8 h' }),
  gen('ac-window-5000', 'cool', '120 V window air conditioner, 5,000 BTU', { w: 0.4, d: 0.4, h: 0.3, price: 200, supply: 'ac', whDay: 2250, whDayBasis: '450 W x 5 h', runW: 450, surgeW: 1300, againstWall: true, btu: 5000, notFor: { canvas: 'Needs a window frame to sit in' } }),
  // water, co, stove kit, light
  gen('shurflo-4008', 'water', '12 V diaphragm water pump, 3 gpm', { w: 0.25, d: 0.15, h: 0.12, price: 120, supply: 'dc', whDay: 30, whDayBasis: '6 A at 12 V for about 25 min a day' }),
  gen('co-alarm', 'co', 'Battery carbon-monoxide alarm', { w: 0.12, d: 0.05, h: 0.12, price: 30 }),
  gen('stove-jack-kit', 'stovekit', 'Stove jack and fireproof floor mat', { w: 1.0, d: 0.8, h: 0.01, price: 100 }),
  gen('etokfoks-puck-6', 'light', '12 V LED puck lights, 6 pack', { w: 0.08, d: 0.08, h: 0.02, price: 40, supply: 'dc', whDay: 90, whDayBasis: '6 pucks x 3 W x 5 h' }),
  // battery, inverter, charger, solar
  gen('litime-12v200', 'battery', '12 V 200 Ah lithium (LiFePO4) battery', { w: 0.52, d: 0.24, h: 0.22, price: 600, supply: 'dc', wh: 2560, usable: 0.9, note: 'Keep it above freezing to charge' }),
  gen('power-station-2kwh', 'battery', 'Portable power station, about 2 kWh (LiFePO4)', { w: 0.4, d: 0.28, h: 0.3, price: 1500, supply: 'ac', wh: 2000, usable: 0.9, includesInverter: true, includesCharger: true, contW: 2000, surgeW: 4000, idleW: 15, maxPvW: 800 }),
  gen('victron-mp2-3000', 'inverter', '12 V inverter-charger, 3,000 VA', { w: 0.28, d: 0.36, h: 0.55, price: 1400, supply: 'ac', contW: 2400, surgeW: 5500, idleW: 13, againstWall: true }),
  gen('victron-mppt-100-50', 'charger', 'Solar charge controller, MPPT 100 V / 50 A', { w: 0.13, d: 0.08, h: 0.19, price: 300, supply: 'dc', maxPvW: 700 }),
  gen('renogy-200w', 'solar', '200 W solar panel', { w: 1.58, d: 0.81, h: 0.035, price: 200, supply: 'dc', pvW: 200 }),
  gen('panel-400w', 'solar', '400 W solar panel', { w: 1.72, d: 1.13, h: 0.03, price: 300, supply: 'dc', pvW: 400 }),
]);

export const productById = new Map(PRODUCTS.map((p) => [p.id, p]));
export const product = (pid) => productById.get(pid) ?? null;
export const needOf = (id) => NEEDS.find((n) => n.id === id) ?? null;

export const DEFAULTS = Object.freeze({
  sleep: 'zinus-rv-sq', cold: 'dometic-dmc4101', kitchen: 'diy-counter-6ft', cook: 'suburban-2burner', heat: 'dwarf-4kw',
  toilet: 'natures-head', hotwater: 'girard-gswh2', water: 'shurflo-4008', light: 'etokfoks-puck-6', battery: 'litime-12v200',
  charger: 'victron-mppt-100-50', solar: 'renogy-200w', inverter: 'victron-mp2-3000', co: 'co-alarm', stovekit: 'stove-jack-kit',
});
export const KIND_DEFAULTS = Object.freeze({
  canvas: Object.freeze({ sleep: 'kamprite-double-cot', heat: 'cylinder-scout', cold: 'bougerv-crd2-52', kitchen: 'gci-cook-station' }),
  yurt: Object.freeze({ cold: 'dometic-dmc4101' }),
  vehicle: Object.freeze({ cold: 'dometic-cfx5-55im' }),
});

// Preferred spot of a need: fractions of the floor's width (across) and
// depth (from the front).
export const PREFERRED = Object.freeze({
  sleep: [0, 0.5], heat: [0.35, 0], kitchen: [0.8, 1], cold: [1, 1], toilet: [1, 0], hotwater: [1, 0.5], battery: [0.82, 0], inverter: [0.85, 0],
});
export const preferredOf = (need) => PREFERRED[need] ?? [0.5, 0.5];

export const productName = (p) => [p?.brand, p?.model].filter(Boolean).join(' ') || String(p?.id ?? 'product');

// Why a shelter does not take a product, or '' when it does. A toilet house
// or bath house made of canvas is where the toilet goes.
export function notForText(plan, p) {
  if (!p) return "That doesn't go in this kind of shelter";
  const why = p.notFor?.[plan?.kind ?? 'hard'];
  if (!why) return '';
  if (p.need === 'toilet' && plan?.use && plan.use !== 'home') return '';
  return why;
}
export const allows = (plan, p) => !!p && !notForText(plan, p);

// The product for a need in a shelter: the kind's default, the general
// default, then every product of that need in library order; the first the
// shelter allows.
export function productFor(need, plan, products = PRODUCTS) {
  const get = (id) => products.find((p) => p.id === id) ?? null;
  const order = [KIND_DEFAULTS[plan?.kind]?.[need], DEFAULTS[need]].filter(Boolean).map(get).filter(Boolean);
  for (const p of [...order, ...products.filter((q) => q.need === need)]) {
    if (p.need === need && allows(plan, p)) return p;
  }
  return null;
}

// The card's meta line: the need and the footprint.
export function metaLine(p) {
  const cm = (m) => Math.round(m * 100);
  return `${needOf(p.need)?.label ?? p.need} · ${cm(p.w)} x ${cm(p.d)} cm`;
}

// Price of a fill: its items and fixtures plus the panels. Unknown products
// and broken entries count nothing.
export function fillCost(fill, lookup = product) {
  if (!fill || typeof fill !== 'object') return 0;
  const price = (pid) => {
    const p = typeof pid === 'string' ? lookup(pid) : null;
    return p && Number.isFinite(p.price) ? p.price : 0;
  };
  let sum = 0;
  for (const it of Array.isArray(fill.items) ? fill.items : []) {
    if (it && [it.x, it.y].every(Number.isFinite)) sum += price(it.pid);
  }
  for (const pid of Array.isArray(fill.fixtures) ? fill.fixtures : []) sum += price(pid);
  const s = fill.solar;
  if (s && Number.isFinite(s.count) && s.count > 0) sum += price(s.pid) * Math.floor(s.count);
  return sum;
}
