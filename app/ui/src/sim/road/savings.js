// Tax breaks and grants the plan may qualify for, and how much sooner a
// saving brings the move. Pure. Not tax advice: each item names its source.
import { STATE_SALES_TAX, SOLAR_EXEMPTION, TAX_SOURCE } from '../catalog/catalog.js';
import { fmtUsd, fmtInt } from '../needs/ondrel.js';
import { buildRoad } from './road.js';

const src = (label) => Object.freeze({ label, url: '' });
const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const pos = (v) => fin(v) && v > 0;
const stateOf = (inputs, county) => String(inputs?.place?.state ?? county?.state ?? '').trim().toUpperCase() || null;

// Solar's added value left out of the property tax: the condition, if any,
// and whether the state's rule reaches only some ("Only") systems.
const cond = (text, only = false) => Object.freeze({ text, only });
export const SOLAR_PROPERTY_TAX = Object.freeze({
  AZ: cond(''), CO: cond(''), CT: cond(''), DC: cond(''), FL: cond(''), HI: cond(''), IL: cond(''), IN: cond(''), LA: cond(''),
  ME: cond(''), MD: cond(''), MA: cond(''), MI: cond(''), MN: cond(''), MO: cond(''), NJ: cond(''), NM: cond(''), NC: cond(''),
  OR: cond(''), RI: cond(''), TX: cond(''), WI: cond(''),
  CA: cond('Only for systems in place before January 1, 2027.', true),
  IA: cond('For 5 years.'), KS: cond('For 10 years.'), MT: cond('For 10 years.'), NY: cond('For 15 years, unless the town opted out.'),
  ND: cond('For 5 years.'), SD: cond('Part of the added value: up to $50,000 or 70%.'), TN: cond('87.5% of the added value.'),
  VT: cond('Systems up to 50 kW.'), VA: cond('80% for 5 years, then 70%, then 60%.'),
  AK: cond('Only where the city, borough or town offers it.', true), NH: cond('Only where the city, borough or town offers it.', true),
  OH: cond('Only some projects.', true),
});

// Farm-use value of the land: the state's minimum acres (0: none set).
const FARM_USE = Object.freeze({ TN: 15, KY: 10, NC: 10, VA: 5, TX: 0, FL: 0 });
const FARM_BUILDERS = new Set(['coop', 'goats', 'pigs', 'bed', 'fruitguild', 'greenhouse']);
const GREENHOUSE_FT2 = 200;
const GREENHOUSE_RATE = 5;
const TX_RAIN_RATE = 6.25;

export const SAVINGS_SOURCES = Object.freeze({
  salesTax: TAX_SOURCE,
  propertyTax: src('State property tax exemptions for solar (state laws)'),
  texasRain: src('Texas Tax Code §151.355'),
  eqip: src('USDA NRCS EQIP, high tunnels'),
  farmUse: src('State farm-use (agricultural) valuation laws'),
  reap: src('USDA Rural Development, Rural Energy for America Program (REAP)'),
  credit25d: src('IRS, Residential Clean Energy Credit (25D)'),
});

// The county's property tax as a fraction: a rate above 0.2 is a percentage.
export function propertyTaxRate(county) {
  const r = Number(county?.property_tax_rate);
  if (!fin(r) || r <= 0 || county?.property_tax_rate === null || county?.property_tax_rate === '') return null;
  return r > 0.2 ? r / 100 : r;
}

// "about 3 weeks sooner" and so on; null without a positive amount and
// monthly amount.
export function soonerBy(amount, monthly) {
  if (!pos(amount) || !pos(monthly)) return null;
  const t = amount / monthly;
  if (t < 0.25) return 'a few days sooner';
  if (t < 1) {
    const w = Math.max(1, Math.round(t * 4.35));
    return `about ${w} ${w === 1 ? 'week' : 'weeks'} sooner`;
  }
  const m = Math.round(t);
  return `about ${m} ${m === 1 ? 'month' : 'months'} sooner`;
}

const thingsCost = (step) => (step?.lines ?? []).filter((l) => l.kind === 'thing' || l.kind === 'interior').reduce((s, l) => s + l.price, 0);

// {state, items, once, yearly, gone, summary}. Each item: {id, title,
// amount (null: ask), yearly, fit ("likely", "maybe" or "ended"), text, src}.
export function savingsFinder(placed, inputs = {}, county = null) {
  const st = stateOf(inputs, county);
  const steps = buildRoad(placed, inputs, county, { delivered: false, land: false });
  const power = thingsCost(steps.find((s) => s.id === 'power'));
  const water = thingsCost(steps.find((s) => s.id === 'water'));
  const items = (Array.isArray(placed) ? placed : []).map((p) => p?.item).filter((i) => i && !i.owned);
  const builders = new Set(items.map((i) => i.builder));
  const out = [];
  const gone = [];

  if (st && power > 0 && SOLAR_EXEMPTION[st] && pos(STATE_SALES_TAX[st])) {
    const rate = STATE_SALES_TAX[st];
    const { status, note } = SOLAR_EXEMPTION[st];
    out.push({
      id: 'solar-sales-tax', title: 'No sales tax on the solar gear', amount: Math.round((power * rate) / 100), yearly: false, fit: status,
      text: `${st} exempts solar equipment from its ${rate}% state sales tax. ${note ? `${note} ` : ''}Ask the seller to leave the tax off, or use your state's exemption form.`,
      src: SAVINGS_SOURCES.salesTax,
    });
  }
  if (st && power > 0 && SOLAR_PROPERTY_TAX[st]) {
    const rule = SOLAR_PROPERTY_TAX[st];
    const rate = propertyTaxRate(county) ?? 0.01;
    out.push({
      id: 'solar-property-tax', title: "No property tax on the solar's added value", amount: Math.round(power * rate), yearly: true,
      fit: rule.only ? 'maybe' : 'likely',
      text: `${st} leaves solar out of the property tax on the home's value.${rule.text ? ` ${rule.text}` : ''} At ${Math.round(rate * 10000) / 100}% a year on the solar's cost.`,
      src: SAVINGS_SOURCES.propertyTax,
    });
  }
  if (st === 'TX' && water > 0) {
    out.push({
      id: 'tx-rain', title: 'No sales tax on rainwater catchment gear', amount: Math.round((water * TX_RAIN_RATE) / 100), yearly: false,
      fit: 'likely', text: 'Texas exempts rainwater harvesting equipment from its sales tax.', src: SAVINGS_SOURCES.texasRain,
    });
  }
  const greenhouses = items.filter((i) => i.builder === 'greenhouse');
  if (greenhouses.length) {
    const amount = greenhouses.reduce((s, g) => s + Math.min(fin(g.price) ? g.price : 0, GREENHOUSE_FT2 * GREENHOUSE_RATE), 0);
    out.push({
      id: 'eqip', title: 'USDA help paying for the hoop greenhouse', amount: Math.round(amount), yearly: false, fit: 'maybe',
      text: 'The NRCS EQIP program can share the cost of a high tunnel that extends the growing season; apply at the local USDA service centre before you buy.',
      src: SAVINGS_SOURCES.eqip,
    });
  }
  const farming = [...builders].some((b) => FARM_BUILDERS.has(b)) || items.some((i) => i.id === 'marketrow');
  if (st && Object.hasOwn(FARM_USE, st) && farming) {
    const min = FARM_USE[st];
    const acres = pos(Number(inputs?.acres)) ? Number(inputs.acres) : 1;
    const lacks = min > 0 && acres < min ? ` ${st} asks for at least ${min} acres; the plan has ${fmtInt(acres)}.` : '';
    const perAcre = county?.land_cost_per_acre;
    const tax = pos(perAcre) ? ` At market value the land's tax would be about ${fmtUsd(perAcre * acres * 0.01)} a year.` : '';
    out.push({
      id: 'farm-use', title: "Farm-use value for the land's property tax", amount: null, yearly: true, fit: 'maybe',
      text: `Land that produces food for sale can be taxed on its farm value instead of its market value.${min === 0 ? ` ${st} sets no minimum acreage.` : ''}${lacks}${tax}`,
      src: SAVINGS_SOURCES.farmUse,
    });
  }
  if (power > 0 && farming) {
    out.push({
      id: 'reap', title: 'USDA REAP grant (if you farm for income)', amount: null, yearly: false, fit: 'maybe',
      text: 'Farms and rural small businesses can get grants toward renewable energy; a homestead qualifies only when it farms for income.',
      src: SAVINGS_SOURCES.reap,
    });
  }
  if (power > 0) {
    gone.push({
      id: '25d', title: 'The 30% federal solar tax credit', amount: null, yearly: false, fit: 'ended',
      text: "The Residential Clean Energy Credit (25D) ended for anything installed after December 31, 2025, so the plan doesn't count it.",
      src: SAVINGS_SOURCES.credit25d,
    });
  }
  const once = out.filter((i) => !i.yearly && pos(i.amount)).reduce((s, i) => s + i.amount, 0);
  const yearly = out.filter((i) => i.yearly && pos(i.amount)).reduce((s, i) => s + i.amount, 0);
  let summary;
  if (once > 0 || yearly > 0) {
    const sooner = soonerBy(once, Number(inputs?.monthly));
    summary = `Could save about ${fmtUsd(once)} up front${yearly > 0 ? ` and ${fmtUsd(yearly)} a year` : ''}${sooner ? `, finishing ${sooner}` : ''}.`;
  } else if (out.length) {
    summary = `${out.length} possible ${out.length === 1 ? 'saving' : 'savings'} to ask about. The amount depends on your situation.`;
  } else {
    summary = `No tax breaks found for this plan${st ? ` in ${st}` : ''}. Add solar, a greenhouse or animals, or pick a place, and check again.`;
  }
  return { state: st, items: out, once, yearly, gone, summary };
}
