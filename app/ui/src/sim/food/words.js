// The food plan's words: how much, when, the frost line, the cover bars and
// a crop's page, as plain text for the panel to set into nodes. Pure.
import { dayLabel } from '../seasons/frost.js';
import { cropOf, ROLE_LABEL, SET_OUT, SOURCES } from './crops.js';
import { yieldLb, lbPerFt2 } from './plan.js';

const fmt = (n, digits = 0) => Number(n).toLocaleString('en-US', { maximumFractionDigits: digits, minimumFractionDigits: 0 });
export const span = ([a, b], sep = '–') => (a === b ? `${a}` : `${a}${sep}${b}`);
const plural = (n, one, many = `${one}s`) => `${fmt(n)} ${n === 1 ? one : many}`;
const QUARTERS = ['', '¼', '½', '¾'];

// "¼ bed", "1½ beds", "2 beds" from quarter beds.
export function bedsText(ft2) {
  const q = Math.ceil(ft2 / 8);
  const whole = Math.floor(q / 4);
  const part = QUARTERS[q % 4];
  if (!whole) return `${part} bed`;
  return `${whole}${part} ${whole === 1 && !part ? 'bed' : 'beds'}`;
}

export function howMuch(p) {
  let amount;
  if (p.where === 'bag') amount = p.bags ? plural(p.bags, 'bag') : `${fmt(p.ft2)} sq ft`;
  else if (p.where === 'row') amount = `${fmt(Math.round(p.rowFt))} ft of row`;
  else amount = bedsText(p.ft2);
  return `${amount}, ${plural(p.plants, 'plant')}`;
}

export function whenText(p) {
  const crop = cropOf(p.crop);
  if (crop.id === 'garlic' && Array.isArray(p.harvest) && Number.isFinite(p.fallSow)) return `Plant cloves ${dayLabel(p.fallSow)}; dig next summer`;
  if (!Number.isFinite(p.sow)) return '—';
  let text = '';
  if (crop.indoorsWk) text += `start indoors ${dayLabel(p.sow - crop.indoorsWk[1] * 7)}, `;
  const verb = SET_OUT.has(crop.from) ? 'set out' : crop.from === 'pieces' || crop.from === 'cloves' ? 'plant' : crop.indoorsWk ? 'sow or set out' : 'sow';
  text += `${verb} ${dayLabel(p.sow)}`;
  if (crop.perennial) text += '; first crop next year';
  else if (Array.isArray(p.harvest)) text += `; pick ${dayLabel(p.harvest[0])}–${dayLabel(p.harvest[1])}`;
  if (Number.isFinite(p.fallSow)) text += `; again ${dayLabel(p.fallSow)} for fall`;
  return text;
}

export const harvestText = (p) => (p.lb > 0 ? `${fmt(Math.round(p.lb))} lb` : 'as needed');

const BASIS = { 'frost-free days': "the county's frost-free days", 'freezing months': "the county's freezing months", latitude: 'the latitude and elevation' };
// The frost line before its link, or null when frost dates are unknown.
export function frostText(frost) {
  if (!frost) return null;
  return `Last spring frost about ${dayLabel(frost.last)}, first fall frost about ${dayLabel(frost.first)} (estimated from ${fmt(frost.ffd)} frost-free days, from ${BASIS[frost.basis] ?? frost.basis}; `;
}

// The four cover bars: {label, pct ("57%" or "200%+"), share (0..1 of the bar), text}.
export function coverBars(plan) {
  const bar = (label, got, target, scale, unit, digits = 0) => {
    const p = target > 0 ? (got / target) * 100 : 0;
    return {
      label, share: Math.min(1, p / 100), pct: p > 200 ? '200%+' : `${Math.round(p)}%`,
      text: `${fmt(got / scale, digits)} of ${fmt(target / scale, digits)} ${unit}`,
    };
  };
  return [
    bar('Calories', plan.got.kcal, plan.target.kcal, 1, 'kcal a year'),
    bar('Protein', plan.got.protein, plan.target.protein, 1000, 'kg a year', 1),
    bar('Vitamin A', plan.got.vitA, plan.target.vitA, 1000, 'mg RAE a year'),
    bar('Vitamin C', plan.got.vitC, plan.target.vitC, 1000, 'g a year'),
  ];
}

// A crop's page: {title, here, planting, needs, pots, harvest, per100, fdc, note, sources}.
export function cropPage(crop, frost, dates) {
  const title = `${crop.name} ${crop.botanical} · ${ROLE_LABEL[crop.role]}`;
  let here;
  if (dates?.no) here = dates.no;
  else if (crop.id === 'garlic') {
    here = frost && Number.isFinite(dates?.fallSow)
      ? `Plant cloves 1–2 weeks after the first killing frost, about ${dayLabel(dates.fallSow)} here; harvest next summer.`
      : 'Frost dates for this place aren\'t known, so dates are relative to your last frost.';
  } else if (!frost || !Number.isFinite(dates?.sow)) {
    here = 'Frost dates for this place aren\'t known, so dates are relative to your last frost.';
  } else {
    here = crop.indoorsWk ? `Start seeds indoors ${span(crop.indoorsWk)} weeks ahead (about ${dayLabel(dates.sow - crop.indoorsWk[1] * 7)}). ` : '';
    const [a, b] = crop.spring;
    const weeks = b <= 0 && a < 0 ? `Plant ${span([-b, -a])} weeks before` : a > 0 ? `Plant ${span([a, b])} weeks after` : 'Plant from';
    here += `${weeks} the last frost: about ${dayLabel(dates.sow)} here.`;
    if (Number.isFinite(dates.fallSow)) here += ` A fall crop goes in about ${dayLabel(dates.fallSow)}.`;
  }
  const spacing = crop.inRow ? `${span(crop.inRow)} in apart in the row, rows ${span(crop.rows ?? crop.inRow)} in apart` : 'spacing not given';
  const planting = `${crop.plant}. ${spacing}.${crop.germF ? ` Seeds sprout once the soil is ${crop.germF}°F.` : ''}`;
  const needs = `Sun: ${crop.sunNote}. Soil pH ${span(crop.ph)}. Frost: ${crop.frost === 'perennial' ? 'a perennial' : crop.frost}.`;
  let pots;
  if (crop.pot === 'no') pots = 'Not suited to containers.';
  else if (!crop.pot) pots = 'No container size given by the guides.';
  else {
    pots = `${Number.isFinite(crop.pot.gal) ? `At least ${plural(crop.pot.gal, 'gallon')}` : 'A pot'}${crop.pot.depth ? `, ${span(crop.pot.depth)} in deep` : ''}${crop.pot.note ? ` (${crop.pot.note})` : ''}.`;
  }
  const from = SET_OUT.has(crop.from) ? 'setting out' : crop.from === 'seed' ? 'sowing' : 'planting';
  let harvest = crop.perennial ? 'First crop the year after planting.' : `${span(crop.days)} days from ${from}.`;
  const lb = yieldLb(crop);
  if (crop.yield?.count) harvest += ` ${fmt(crop.yield.count)} ${crop.yield.unit} (about ${fmt(Math.round(lb))} lb) per 100 ft of row`;
  else if (lb > 0) harvest += ` ${fmt(lb)} lb per 100 ft of row`;
  else harvest += ' No yield figure in the guides';
  const [kcal, protein, , , fibre, vitA, vitC, potassium] = crop.n;
  const per100 = `${fmt(kcal)} kcal, ${fmt(protein, 2)} g protein, ${fmt(fibre, 1)} g fiber, vitamin A ${fmt(vitA)} µg, vitamin C ${fmt(vitC, 1)} mg, potassium ${fmt(potassium)} mg`;
  return {
    title, here, planting, needs, pots, harvest, per100, note: crop.note,
    fdc: { label: crop.fdcName, url: `https://fdc.nal.usda.gov/food-details/${crop.fdc}/nutrients` },
    sources: crop.src.map((k) => SOURCES[k]).filter(Boolean),
    perFt2: lbPerFt2(crop),
  };
}
