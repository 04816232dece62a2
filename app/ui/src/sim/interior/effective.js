// What a furnished dwelling counts as in the maths: its catalogue price plus
// the furnishing's, and the furnishing's power, heat, cooking, toilet and hot
// water in place of the catalogue's guesses.
import { product as libraryProduct, fillCost } from './products.js';
import { sizePower } from './power.js';
import { usable } from './fit.js';

// Whether a stored interior holds anything to count.
export function hasFill(fill) {
  return !!fill && Array.isArray(fill.items) && Array.isArray(fill.fixtures)
    && (fill.items.length > 0 || fill.fixtures.length > 0 || (fill.solar?.count > 0));
}

export function furnishedItem(item, fill, lookup = libraryProduct) {
  if (!item || !hasFill(fill)) return item;
  const cost = fillCost(fill, lookup);
  const inside = [
    ...fill.items.filter(usable).map((it) => lookup(it.pid)),
    ...fill.fixtures.map((pid) => (typeof pid === 'string' ? lookup(pid) : null)),
  ].filter(Boolean);
  const sized = sizePower(fill, null, { product: lookup });
  const specs = { ...item.specs, loadWhDay: Math.round(sized.dailyWh) };
  specs.watts = sized.solar.haveW;
  const wh = inside.filter((p) => p.need === 'battery').reduce((s, p) => s + (Number.isFinite(p.wh) ? p.wh : 0), 0);
  if (wh > 0) specs.wh = wh; else delete specs.wh;
  const heater = inside.find((p) => p.need === 'heat' && Number.isFinite(p.btu));
  if (heater) specs.btu = heater.btu;
  if (item.specs?.cooking || inside.some((p) => p.need === 'cook')) specs.cooking = true;
  if (item.specs?.toilet || inside.some((p) => p.need === 'toilet')) specs.toilet = true;
  if (item.specs?.hotWater || inside.some((p) => p.need === 'hotwater')) specs.hotWater = true;
  return {
    ...item,
    price: (item.price ?? 0) + cost,
    priceHigh: (item.priceHigh ?? item.price ?? 0) + cost,
    specs,
    fillCost: cost,
  };
}
