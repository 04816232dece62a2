// The interior editor's words: the top bar, the needs, the power and solar
// lines, the cost and the product cards. Pure, so they are tested without a
// page.
import { fmtInt } from '../needs/ondrel.js';
import { NEEDS, KIND_NAMES, productName, metaLine, notForText } from './products.js';
import { frameOf, boxAt, usable, needsFor, covers, criticalFor } from './fit.js';

const FT2 = 10.764;
const one = (v) => (Math.round(v * 10) / 10).toFixed(1);
const cm = (m) => fmtInt(Math.round(m * 100));
const plural = (n, word) => `${fmtInt(n)} ${word}${n === 1 ? '' : 's'}`;
export const MONTH_NAMES = Object.freeze({
  JAN: 'January', FEB: 'February', MAR: 'March', APR: 'April', MAY: 'May', JUN: 'June',
  JUL: 'July', AUG: 'August', SEP: 'September', OCT: 'October', NOV: 'November', DEC: 'December',
});

export const STILL_LOADING = "It's still loading. Try again in a moment.";
export const NO_PLAN = "This home has no floor plan to furnish. Its interior can't be edited.";
export const NOT_HERE = "That doesn't go in this kind of shelter";

// "<m> m · <f> ft <i> in"
export function lengthLabel(m) {
  const inches = Math.round(m / 0.0254);
  return `${one(m)} m · ${Math.floor(inches / 12)} ft ${inches % 12} in`;
}

export function floorArea(plan) {
  const fr = frameOf(plan);
  return fr.round ? Math.PI * fr.round * fr.round : (fr.floor.x1 - fr.floor.x0) * (fr.floor.y1 - fr.floor.y0);
}

export function floorLine(plan) {
  const fr = frameOf(plan);
  const m2 = floorArea(plan);
  const area = `(${one(m2)} m² · ${fmtInt(Math.round(m2 * FT2))} ft²)`;
  const wall = plan.ceiling_at_wall, ridge = Math.max(plan.ceiling_at_ridge ?? wall, wall);
  if (fr.round) return `round, ${one(fr.round * 2)} m across ${area} · ${cm(wall)} cm at the wall, ${cm(ridge)} cm in the middle`;
  const w = fr.floor.y1 - fr.floor.y0, d = fr.floor.x1 - fr.floor.x0;
  return `floor ${one(w)} x ${one(d)} m ${area} · ceiling ${cm(wall)}–${cm(ridge)} cm`;
}

export const titleLine = (name, plan) => ({ title: `Inside: ${name}`, floor: floorLine(plan) });

// {met, all, missing (labels)} of the critical needs.
export function criticalNeeds(plan, fill, lookup) {
  const ids = criticalFor(plan, NEEDS);
  const missing = ids.filter((id) => !covers(fill, id, lookup));
  return {
    met: ids.length - missing.length,
    all: ids.length,
    line: `Critical needs · ${ids.length - missing.length} of ${ids.length}`,
    still: missing.length ? `Still needed: ${missing.map((id) => NEEDS.find((n) => n.id === id).label).join(', ')}` : 'Every critical need is covered.',
  };
}

export function floorUsedLine(plan, fill, issues, lookup) {
  let used = 0;
  for (const it of (fill?.items ?? []).filter(usable)) {
    const p = lookup(it.pid);
    if (p && !p.on) { const b = boxAt(p, it.x, it.y, it.rot); used += (b.x1 - b.x0) * (b.y1 - b.y0); }
  }
  const fails = new Set(issues.filter((x) => x.level === 'fail').map((x) => x.index)).size;
  const tail = fails ? `${fmtInt(fails)} fit ${fails === 1 ? 'problem' : 'problems'}` : 'everything fits';
  return `Floor used: ${one(used)} of ${one(floorArea(plan))} m² · ${tail}`;
}

export const FOOT_LINE = 'Drag things on the grid · R rotate · Del remove · Esc done';

export function sunLines(sizing) {
  const s = sizing?.sun;
  if (!s) return null;
  return {
    line: `Sun on the panels: ${one(s.designPsh)} h/day in ${MONTH_NAMES[s.designMonth]} (darkest) · ${one(s.annualPsh)} h/day over the year`,
    bars: sizing.months.map((m) => ({ m: m.m, red: sizing.solar.haveW > 0 ? m.inWh < m.outWh : true })),
    note: "Bars: sun-hours by month. Red = panels can't keep up that month. Source: NASA POWER.",
  };
}

export function loadLines(sizing) {
  const label = { ac: '120V', dc: '12V', idle: 'idle' };
  return {
    head: `Daily use · ${fmtInt(Math.round(sizing.dailyWh))} Wh/day`,
    rows: sizing.loads.map((l) => ({ name: l.name, supply: label[l.supply], wh: `${fmtInt(Math.round(l.whDay))} Wh`, basis: l.basis })),
    empty: sizing.loads.length ? null : 'Nothing that uses power yet.',
    inverterNote: sizing.needsInverter
      ? '120V appliances need an inverter, and it draws power all day just being on.'
      : 'Everything runs on 12V: no inverter needed.',
  };
}

export function powerLines(sizing, chargerProduct) {
  const b = sizing.battery, inv = sizing.inverter, sol = sizing.solar, ch = sizing.charger;
  const out = {
    battery: `Battery · need ${fmtInt(Math.round(b.needWh))} Wh for 2 days without sun`,
    batteryHave: `Have ${fmtInt(Math.round(b.haveWh))} Wh`,
    inverter: sizing.needsInverter ? `Inverter · needs ${fmtInt(inv.needW)} W, ${fmtInt(sizing.acSurgeW)} W start-up` : null,
    inverterIncluded: inv.included && inv.product ? `Built into the ${inv.product.brand || productName(inv.product)} power station.` : null,
    solar: sol.needW === null ? 'Solar · need a location' : `Solar · need ${fmtInt(Math.round(sol.needW))} W`,
    solarHave: `Have ${fmtInt(sol.haveW)} W · ${plural(sol.count, 'panel')}`,
    roof: null,
    charger: 'Solar charge controller',
    chargerLine: null,
  };
  if (sol.roofMaxW !== null && sol.product?.pvW > 0) {
    const n = Math.floor(sol.roofMaxW / sol.product.pvW + 1e-9);
    out.roof = `The roof fits ${fmtInt(n)} of these (${fmtInt(sol.roofMaxW)} W)${sol.groundW > 0 ? `; ${fmtInt(sol.groundW)} W more needs a ground mount` : ''}`;
  }
  if (ch.included) out.chargerLine = 'Built into the power station.';
  else {
    const p = chargerProduct ?? ch.product;
    const n = Math.max(ch.count, ch.count ? 0 : ch.recommend);
    if (p) out.chargerLine = `${fmtInt(n)} x ${productName(p)}${p.maxPvW ? ` (${fmtInt(p.maxPvW)} W each)` : ''}`;
  }
  return out;
}

// "Added to the home's price…" names Buy links only once a product has one.
export function costLines(cost, products) {
  const buy = products.some((p) => p.url);
  return {
    line: `Cost of what's inside + power · $${fmtInt(Math.round(cost))}`,
    note: `Added to the home's price in Ondrel Math.${buy ? ' Each product has a Buy link.' : ''}`,
  };
}

export function needNote(need, plan, { toiletOnLot = null, fill = null, lookup = null } = {}) {
  const fr = frameOf(plan);
  if (need === 'toilet' && fr.kind === 'canvas' && fr.use === 'home') {
    return toiletOnLot ? `On the lot: ${toiletOnLot}. A toilet doesn't go in the sleeping tent.`
      : "A toilet doesn't go in the sleeping tent: add a canvas outhouse or an outhouse from Systems and it counts here.";
  }
  if (need === 'toilet' && fill && lookup && (fill.items ?? []).some((it) => lookup(it.pid)?.septic)) {
    return 'A flush toilet needs a septic system: the sim puts a 1,000 gal tank and drain field on the lot, downhill and away from any well.';
  }
  if (need === 'heat' && fr.kind === 'canvas') {
    return 'Canvas takes a tent stove: a spark arrestor on the pipe, a stove jack where it goes through, a fireproof mat, 18 in from the canvas and 3 ft from cots. Never sleep with a gas heater going (CPSC).';
  }
  if (need === 'heat' && fr.kind === 'yurt') {
    return "A yurt's stove pipe goes out through the wall, not the roof, and up 2 ft above the crown (Pacific Yurts).";
  }
  return null;
}

// A product card's lines.
export function cardLines(p, plan) {
  const power = p.supply === 'ac' || p.supply === 'dc'
    ? [p.supply === 'ac' ? '120V' : '12V', p.whDay > 0 ? `${fmtInt(p.whDay)} Wh/day` : null].filter(Boolean).join(' · ')
    : p.fuel ? p.fuel[0].toUpperCase() + p.fuel.slice(1) : 'No power';
  const extra = [
    p.btu ? `${fmtInt(p.btu)} BTU` : null,
    p.wh ? `${fmtInt(p.wh)} Wh` : null,
    p.pvW ? `${fmtInt(p.pvW)} W` : null,
  ].filter(Boolean).join(' · ');
  const why = notForText(plan, p);
  return {
    name: productName(p),
    meta: metaLine(p),
    power,
    extra: extra || null,
    estimate: p.estimate ? `Estimate: ${p.estimate}` : null,
    note: p.note ?? null,
    price: `$${fmtInt(p.price ?? 0)}`,
    notFor: why ? `Not in a ${KIND_NAMES[frameOf(plan).kind] ?? 'house'}: ${why}` : null,
    buy: p.url || null,
  };
}

export const neededHere = (plan) => needsFor(plan);
