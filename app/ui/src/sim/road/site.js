// Checks on the design in its place: a home that heats and cools itself,
// waste and drinking water, and keeping the site safe while it is built.
// Pure. Each check is {id, level ("ok", "check" or "problem"), title, text}.
import { fmtInt, fmtUsd } from '../needs/ondrel.js';

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const num = (v) => (v === null || v === undefined || v === '' ? null : fin(Number(v)) ? Number(v) : null);
const rad = (deg) => (deg * Math.PI) / 180;
const stateOf = (county) => String(county?.state ?? '').trim().toUpperCase();
const chk = (id, level, title, text, extra = {}) => ({ id, level, title, text, ...extra });

export const SOUTH_LIMIT = 30;
const TILT = 23.44;

// How far the home's long side is turned off south, 0-90 degrees, and the
// turn (degrees, added to its rotation) that would face it south.
export function offSouth(home) {
  const rot = fin(home?.rot) ? home.rot : 0;
  const deeper = fin(home?.hd) && fin(home?.hw) && home.hd > home.hw;
  const a = ((((rot + (deeper ? 90 : 0)) % 180) + 180) % 180);
  return a > 90 ? { deg: 180 - a, turnTo: 180 - a } : { deg: a, turnTo: -a };
}

// {checks, turnTo, overhang}. home {hw, hd, rot (degrees)}; windowIn: the
// south window's height in inches.
export function passiveDesign(county, home = {}, windowIn = 48) {
  const checks = [];
  const { deg, turnTo } = offSouth(home);
  const d = Math.round(deg);
  if (d <= SOUTH_LIMIT) {
    checks.push(chk('facing', 'ok', 'Facing', `The long side faces within ${d}° of south, inside DOE's 30°.`));
  } else {
    checks.push(chk('facing', 'check', 'Facing',
      `The long side is ${d}° off south. Turn the home so its main windows face within 30° of south, unshaded from about 9 a.m. to 3 p.m. in winter.`,
      { turn: true }));
  }
  let overhang = null;
  const lat = num(county?.lat ?? county?.latitude);
  const win = fin(windowIn) && windowIn > 0 ? windowIn : 48;
  if (lat !== null && Math.abs(lat) <= 90) {
    const high = 90 - Math.abs(lat) + TILT;
    const low = 90 - Math.abs(lat) - TILT;
    if (low > 0 && high < 90) {
      const depth = win / (Math.tan(rad(high)) - Math.tan(rad(low)));
      const gap = depth * Math.tan(rad(low));
      overhang = { depth: Math.round(depth), gap: Math.round(gap), high: Math.round(high), low: Math.round(low) };
      checks.push(chk('overhang', 'ok', 'South overhang',
        `For a ${fmtInt(win / 12)} ft tall south window: an overhang about ${overhang.depth} in deep, set ${overhang.gap} in above the window, `
        + `shades it at noon in midsummer and lets the low winter sun in (noon sun ${overhang.high}° high in June, ${overhang.low}° in December).`));
    }
  }
  const freezeMonths = num(county?.freeze_months);
  const winterLow = num(county?.temp_min_f);
  const summerHigh = num(county?.temp_max_f);
  const sun = num(county?.solar_kwh_m2_day);
  const cold = (freezeMonths !== null && freezeMonths >= 3) || (winterLow !== null && winterLow < 25);
  if (cold) {
    checks.push(chk('windows', 'check', 'Windows',
      'Cold winters here: double-pane low-e windows at least, most of the glass on the south side and little on the north.'));
  }
  if (summerHigh !== null && summerHigh >= 90) {
    checks.push(chk('west', 'check', 'West sun',
      'Hot summers here: shade the west side (trees, a porch or few windows) from the late-afternoon sun.'));
  }
  if (cold && sun !== null && sun >= 4) {
    checks.push(chk('mass', 'ok', 'Thermal mass',
      'Sunny winters here: a slab, tile or masonry inside the south windows stores the day\'s sun for the night.'));
  }
  return { checks, turnTo: d <= SOUTH_LIMIT ? 0 : Math.round(turnTo), overhang };
}

const GREYWATER = Object.freeze({
  AZ: 'no permit under 400 gallons a day',
  CA: 'laundry-to-landscape from one washing machine without a permit',
  NM: 'no permit under 250 gallons a day',
  TX: 'no permit under 400 gallons a day',
});

export const SEPTIC_TEXT = 'A conventional system averages about $7,100 (most $3,500 to $11,200); a 1,000-gallon tank suits 3 to 4 bedrooms. '
  + 'The soil has to pass a perc test first ($700 to $2,000).';

const itemsOf = (placed) => (Array.isArray(placed) ? placed : []).map((p) => p?.item ?? p).filter(Boolean);
const outputsOf = (item) => (Array.isArray(item?.outputs) ? item.outputs : []);
const isCompostingToilet = (item) => Boolean(item?.specs?.toilet) && outputsOf(item).includes('compost');
const TANK_BUILDERS = new Set(['ibc', 'cistern', 'barrel']);

// Waste and drinking-water checks for the design in the county.
export function wasteAndWater(placed, county) {
  const items = itemsOf(placed);
  const has = (fn) => items.some(fn);
  const st = stateOf(county);
  const checks = [];
  checks.push(GREYWATER[st]
    ? chk('greywater', 'ok', 'Greywater', `${st} allows simple greywater reuse: ${GREYWATER[st]}.`)
    : chk('greywater', 'check', 'Greywater', 'Ask the county health department which greywater systems need a permit here.'));
  const banned = county?.composting_status === 'prohibited';
  if (!has(isCompostingToilet) || banned) {
    checks.push(chk('septic', 'check', 'Septic system',
      `${banned ? 'The county prohibits composting toilets, so plan on septic. ' : ''}${SEPTIC_TEXT}`));
  } else {
    checks.push(chk('toilet', 'ok', 'Toilet waste', 'A composting toilet is in the plan: no septic system is needed for it where the county allows one.'));
  }
  if (has((i) => i.builder === 'wellpump' || i.specs?.waterSource)) {
    checks.push(chk('well', 'check', 'Well water', 'Test the well water every year, for bacteria and nitrates at least, at a state-certified lab.'));
  }
  if (has((i) => TANK_BUILDERS.has(i.builder))) {
    const chain = [
      { what: 'first flush', present: has((i) => i.builder === 'firstflush') },
      { what: 'food-grade tanks', present: true },
      { what: 'drinking-water filter', present: has((i) => i.builder === 'gravityfilter') },
      { what: 'UV or boiling', present: false },
    ];
    const missing = chain.filter((c) => !c.present).map((c) => c.what);
    checks.push(chk('rain', missing.length ? 'check' : 'ok', 'Rainwater for drinking',
      `${chain.map((c) => `${c.what}: ${c.present ? 'in the plan' : 'to add'}`).join('; ')}.`, { chain }));
  }
  checks.push(chk('trash', 'check', 'Trash and recycling', 'Rural roads often have no pickup: find the county transfer station or a private hauler.'));
  return checks;
}

// What keeps tools and gear safe on empty land while it is built. cost: the
// plan's cost still to buy; hasShed: a lockable shed is in the plan.
export function buildSecurity(cost, hasShed) {
  const left = fin(cost) && cost > 0 ? cost : 0;
  const out = [];
  if (hasShed) out.push({ id: 'shed', title: 'Lock it up', cost: 'in the plan', low: 0, high: 0, why: 'Keep tools, panels and batteries in the shed, locked, until they are installed.' });
  else out.push({ id: 'container', title: 'A lockable container', cost: '$1,299-2,999 + delivery', low: 1299, high: 2999, why: 'A used shipping container keeps tools and gear out of sight and out of the weather.' });
  out.push({ id: 'camera', title: 'A cellular trail camera', cost: 'about $100', low: 100, high: 100, why: 'Sends a picture to your phone when someone comes up the drive.' });
  const low = Math.round(left * 0.01);
  const high = Math.round(left * 0.04);
  out.push({
    id: 'insurance', title: "Builder's risk insurance", cost: left ? `${fmtUsd(low)}-${fmtUsd(high)}` : '1% to 4% of the cost still to buy', low, high,
    why: 'Covers materials and work in progress against theft, fire and storms: about 1% to 4% of the cost still to buy.',
  });
  out.push({ id: 'radio', title: 'Backup communication', cost: '$35 license', low: 35, high: 35, why: 'A licensed two-way radio reaches help where the phone has no signal.' });
  return out;
}
