// What the land can earn, scaled to the units picked and checked against the
// county, and the tool kits the plan needs; both become road lines. Pure.
import { frostFreeDays } from '../seasons/frost.js';
import { fmtInt } from '../needs/ondrel.js';

const src = (label) => Object.freeze({ label, url: '' });
// A figure the budget does not give is null: shown as a dash, never as 0.
const opt = (id, name, unit, choices, units, startup, costYr, incomeYr, hoursYr, land, first, text) => Object.freeze({
  id, name, unit, choices: Object.freeze(choices), units, startup, costYr, incomeYr: Object.freeze(incomeYr), hoursYr,
  land: Object.freeze(land), first, unknownCosts: [startup, costYr, hoursYr].some((v) => v === null), ...text,
});

export const UNKNOWN_COSTS_NOTE = "Some costs aren't in the source; a dash means price it locally.";

export const INCOME_OPTIONS = Object.freeze([
  opt('eggs', 'Eggs', 'hens', [12, 25, 60, 100], 25, 101, 60, [56, 77], 5.2, { acres: 0.002 }, 6, {
    needs: ['A coop and run'], watch: ['Selling eggs off the farm has state rules on washing, cooling and labels.'],
    sources: [src('University extension budget for a small laying flock')], howTo: 'small egg business backyard hens',
  }),
  opt('broilers', 'Meat chickens', 'birds a year', [100, 300, 700], 300, 6.7, 24.5, [17.3, 26.8], 0.65, { acres: 0.0005 }, 3, {
    needs: ['A brooder and a pasture pen'], watch: ['Selling processed birds needs the state\'s poultry exemption or a licensed processor.'],
    sources: [src('University extension budget for pastured broilers')], howTo: 'pastured meat chickens for sale',
  }),
  opt('beef', 'Beef (cow-calf)', 'cows', [2, 5, 10, 20], 5, 4200, 1168, [2307, 2307], 14.4, { au: 1 }, 18, {
    needs: ['Pasture, fencing and a shelter', 'Water: about 13 gallons a day a cow'], watch: ['Calf prices swing from year to year.'],
    sources: [src('University extension cow-calf budget')], howTo: 'small cow calf operation', waterGalDay: 13,
  }),
  opt('goats', 'Meat goats', 'does', [4, 8, 12, 24], 8, null, 235, [223, 223], null, { au: 0.15 }, 12, {
    needs: ['Goat-tight fencing and a shelter'], watch: ['Demand is strongest near holidays and ethnic markets.'],
    sources: [src('University extension meat goat budget')], howTo: 'raising meat goats for profit',
  }),
  opt('pork', 'Pork (feeder pigs)', 'pigs', [2, 4, 8], 2, null, null, [null, null], null, { acres: 0.1 }, 7, {
    needs: ['A pen with strong fencing and shade'], watch: ['Sell by the whole or half hog, processed at a licensed butcher.'],
    sources: [src('University extension feeder pig budget')], howTo: 'raising feeder pigs to sell',
  }),
  opt('bees', 'Honey', 'hives', [2, 4, 8], 4, 841, 460, [567, 722], 10, { acres: 0 }, 14, {
    needs: ['Hives, a bee suit and an extractor'], watch: ['Many states exempt small honey sales from licensing; check the label rules.'],
    sources: [src('University extension small apiary budget')], howTo: 'beekeeping for honey sales',
  }),
  opt('veg', 'Vegetables (market or CSA)', 'acres', [0.25, 0.5, 1], 0.25, null, null, [9335, 9335], 3100, { acres: 1 }, 6, {
    needs: ['Water, a walk-behind tractor or tiller, and a wash station'], watch: ['Farmers market fees and food safety rules apply.'],
    sources: [src('University extension market garden budget')], howTo: 'small market garden CSA',
  }),
  opt('firewood', 'Firewood', 'cords a year', [5, 10, 20], 10, null, null, [355, 355], null, { acres: 0 }, 9, {
    needs: ['A woodlot, a chainsaw and a splitter'], watch: ['Moving firewood across county or state lines is restricted in many places.'],
    sources: [src('Firewood price sheets')], howTo: 'selling firewood side business',
  }),
  opt('hunt', 'Hunting lease', 'acres', [20, 40, 80], 40, null, null, [15, 30], null, { acres: 1 }, 9, {
    needs: ['Game on the land and a written lease'], watch: ['Get liability insurance and put the rules in the lease.'],
    sources: [src('Hunting lease rate surveys')], howTo: 'leasing land for hunting',
  }),
  opt('camp', 'Camping (Hipcamp)', 'sites', [1, 2, 4], 1, null, null, [3000, 10000], null, { acres: 0.25 }, 4, {
    needs: ['Road access, a toilet and level sites'], watch: ['The county may treat campsites as a campground that needs a permit.'],
    sources: [src('Campsite host earnings reports')], howTo: 'hosting campers on your land',
  }),
]);
export const incomeById = (id) => INCOME_OPTIONS.find((o) => o.id === id) ?? null;

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const pos = (v) => fin(v) && v > 0;
const num = (v) => (v === null || v === undefined || v === '' ? null : fin(Number(v)) ? Number(v) : null);
const stateOf = (county) => String(county?.state ?? '').trim().toUpperCase();

export const GRAZING_SOURCE = src('NRCS range and pasture stocking rates');

// Acres a cow-calf pair grazes here: 25 on dry western range, else 3.
export function grazingAcres(county) {
  const rain = num(county?.rainfall_in);
  const lon = num(county?.lon ?? county?.lng);
  const dry = rain !== null && (rain < 20 || (lon !== null && lon < -100 && rain < 25));
  return { acres: dry ? 25 : 3, src: GRAZING_SOURCE };
}

// A county is remote from rural-urban code 8 (6 counts when unknown).
export const isRemote = (county) => (num(county?.rucc) ?? 6) >= 8;

const perUnit = (v, units) => (v === null ? null : v * units);

// Every option with the units picked (or its default) and its fit here.
// chosen: the plan's income list [{id, units}]; acres: the plan's acres.
export function incomeOptions(inputs = {}, county = null, chosen = inputs?.income, acres = null) {
  const picks = new Map((Array.isArray(chosen) ? chosen : []).filter((c) => incomeById(c?.id)).map((c) => [c.id, c.units]));
  const planAcres = pos(acres) ? acres : pos(Number(inputs?.acres)) ? Number(inputs.acres) : 1;
  const graze = grazingAcres(county).acres;
  const remote = isRemote(county);
  const ffd = frostFreeDays(county)?.days ?? null;
  const terrain = String(county?.terrain ?? '').toLowerCase();
  return INCOME_OPTIONS.map((def) => {
    const units = pos(Number(picks.get(def.id))) ? Number(picks.get(def.id)) : def.units;
    const land = def.land.au !== undefined ? def.land.au * units * graze : def.land.acres * units;
    const incomeYr = def.incomeYr.map((v) => perUnit(v, units));
    const costYr = perUnit(def.costYr, units);
    let fit = 'good';
    let why = 'Demand is steady for this nearly everywhere, and the plan has room.';
    if (costYr !== null && incomeYr[0] !== null && costYr > incomeYr[0]) {
      fit = 'maybe';
      why = 'At the budget\'s prices the costs run higher than the income; it pays only at better prices or with cheaper inputs.';
    }
    if (land > planAcres + 1e-9) {
      fit = ['hunt', 'beef', 'goats'].includes(def.id) ? 'no' : 'maybe';
      why = `Needs about ${fmtInt(land)} acres; the plan has ${fmtInt(planAcres)}.`;
    } else if (fit !== 'maybe') {
      if (def.id === 'veg' && ffd !== null && ffd < 100) {
        fit = 'maybe';
        why = `A short season here (${ffd} frost-free days); a high tunnel helps.`;
      } else if (['eggs', 'broilers', 'veg', 'pork'].includes(def.id) && remote) {
        fit = 'maybe';
        why = 'Few buyers nearby in a remote county: plan on a drive to markets, or sell shares ahead.';
      } else if (def.id === 'firewood' && !/forest|wood|mountain|hill/.test(terrain)) {
        fit = 'maybe';
        why = 'Needs a woodlot; check the land has one.';
      } else if (def.id === 'camp' && remote) {
        why = 'Remote land is what campers come for; needs road access and a toilet.';
      }
    }
    return {
      def, units, fit, why,
      startup: perUnit(def.startup, units), costYr, incomeYr,
      hoursWk: def.hoursYr === null ? null : (def.hoursYr * units) / 52,
      acres: land,
      picked: picks.has(def.id),
    };
  });
}

// The picked options' startup as road things (step "Land income").
export function incomeThings(inputs, county) {
  return incomeOptions(inputs, county).filter((o) => o.picked && pos(o.startup)).map((o) => ({
    item: {
      id: `income:${o.def.id}`, name: `${o.def.name}: startup for ${fmtInt(o.units)} ${o.def.unit}`, category: 'Landscape',
      builder: 'crate', price: Math.round(o.startup), diyHours: 0, note: o.def.sources.map((s) => s.label).join('; '),
    },
    owner: null,
  }));
}

const RAW_MILK = Object.freeze({
  retail: ['AK', 'AZ', 'CA', 'CT', 'ID', 'ME', 'NV', 'NH', 'NM', 'OR', 'PA', 'SC', 'UT', 'WA', 'WV', 'WY'],
  farm: ['AR', 'DE', 'GA', 'IL', 'IA', 'KS', 'KY', 'MA', 'MN', 'MS', 'MO', 'MT', 'NE', 'NY', 'ND', 'OK', 'RI', 'SD', 'TX', 'VT', 'WI'],
  shares: ['CO', 'MI', 'NC', 'OH', 'TN'],
  banned: ['AL', 'FL', 'HI', 'IN', 'LA', 'MD', 'NJ', 'VA', 'DC'],
});
export const RAW_MILK_SOURCE = src('State raw milk laws, state by state');

// {fit, text, src} for selling raw milk in the county's state.
export function rawMilkRule(county) {
  const st = stateOf(county);
  const out = (fit, text) => ({ fit, text, src: RAW_MILK_SOURCE });
  if (RAW_MILK.retail.includes(st)) return out('good', `${st} allows raw milk sales in stores (licensed).`);
  if (RAW_MILK.farm.includes(st)) return out('good', `${st} allows raw milk sales on the farm only.`);
  if (RAW_MILK.shares.includes(st)) return out('maybe', `${st} allows herd shares only: customers own part of the herd and get its milk.`);
  if (RAW_MILK.banned.includes(st)) {
    return out('no', `${st} bans raw milk sales. Goat-milk soap, or cheese from a licensed kitchen, are the legal ways to sell dairy.`);
  }
  return out('maybe', "Check the state's raw milk law.");
}

// Tool kits ---------------------------------------------------------------

const tool = (id, name, { price = null, rent = null, who }) => Object.freeze({ id, name, price, rent, who });
const KID = 'kid-safe', HELP = 'with a grown-up', GROWN = 'grown-ups only';

export const TOOL_KITS = Object.freeze([
  Object.freeze({ id: 'garden', name: 'Garden starter', why: 'for the beds', tools: Object.freeze([
    tool('broadfork', 'Broadfork', { price: 124.99, who: HELP }),
    tool('spadingfork', 'Spading fork', { price: 46.19, who: HELP }),
    tool('stirruphoe', 'Action (stirrup) hoe', { price: 43.99, who: KID }),
    tool('wheelbarrow', 'Wheelbarrow, 6 cu ft', { price: 159.99, who: KID }),
    tool('tiller', 'Rear-tine tiller', { rent: 95, who: GROWN }),
  ]) }),
  Object.freeze({ id: 'build', name: 'Basic building', why: 'for the home, shed and beds', tools: Object.freeze([
    tool('drill', 'Cordless drill/driver kit', { price: 49.97, who: HELP }),
    tool('circsaw', 'Circular saw', { price: 79, who: GROWN }),
  ]) }),
  Object.freeze({ id: 'fence', name: 'Fencing and posts', why: 'for the fence and pens', tools: Object.freeze([
    tool('tpostdriver', 'T-post driver', { price: 44.99, who: GROWN }),
    tool('stretcher', 'Fence stretcher', { price: 58.49, who: GROWN }),
    tool('fencepliers', 'Fence pliers', { price: 39.99, who: GROWN }),
    tool('diggingbar', 'Tamping and digging bar', { price: 66.99, who: HELP }),
    tool('auger', 'One-person post hole auger', { rent: 65, who: GROWN }),
  ]) }),
  Object.freeze({ id: 'firewood', name: 'Firewood', why: 'for the stove', tools: Object.freeze([
    tool('maul', 'Splitting maul, 8 lb', { price: 39.98, who: GROWN }),
    tool('chainsaw', 'Gas chainsaw, 16 in', { price: 166.1, who: GROWN }),
    tool('chaps', 'Chainsaw chaps (always new)', { price: 97.99, who: GROWN }),
    tool('splitter', 'Log splitter, 37 ton', { rent: 100, who: GROWN }),
  ]) }),
]);

const KIT_BUILDERS = Object.freeze({
  garden: ['bed', 'marketrow'],
  build: ['tinyhouse', 'tinyshell', 'cabin', 'vtcottage', 'modular', 'shed', 'coop', 'deck', 'bed'],
  fence: ['goats', 'pigs', 'coop'],
  firewood: ['woodstove', 'tinystove', 'rmh', 'firewood'],
});

// The kits the lot needs. builders: the placed things' builders (and ids);
// hasFence: a fence is drawn.
export function neededKits(builders, hasFence = false) {
  const have = new Set(builders instanceof Set ? builders : Array.isArray(builders) ? builders : []);
  return TOOL_KITS.filter((k) => (k.id === 'fence' && hasFence) || KIT_BUILDERS[k.id].some((b) => have.has(b)));
}

// The tools still to get, as road things (step "Everything else").
export function toolThings(kits, myTools = []) {
  const owned = new Set(Array.isArray(myTools) ? myTools : []);
  const out = [];
  for (const kit of Array.isArray(kits) ? kits : []) {
    for (const t of kit.tools) {
      if (owned.has(t.id)) continue;
      const name = t.price !== null ? `Tool: ${t.name}` : `Rent: ${t.name}, 1 day`;
      out.push({ item: { id: `tool:${t.id}`, name, category: 'Landscape', builder: 'crate', price: t.price ?? t.rent, diyHours: 0 }, owner: null });
    }
  }
  return out;
}

// The total of the tools not owned, rentals at a day's rate.
export const stillToGet = (kits, myTools = []) => toolThings(kits, myTools).reduce((s, t) => s + t.item.price, 0);
