// The interior engine the lot's furnishing works through (deploying a plan,
// smart fill): the library's products with the fill and sizing maths.
import { product } from './products.js';
import { sizePower } from './power.js';
import { findSpot, autoFill } from './fill.js';
import { roofCapacity } from './roof.js';
import { loadSun } from './sun.js';

export const INTERIOR_ENGINE = Object.freeze({
  product,
  sizePower: (fill, sun, options = {}) => sizePower(fill, sun, { product, ...options }),
  findSpot: (plan, items, p) => findSpot(plan, items, p),
  autoFill: (plan, fill, sun, roofMaxW) => autoFill(plan, fill, sun, roofMaxW),
  roofCapacity,
  // No sun data is an answer here: the furnishing then keeps its own sizing.
  loadSun: (lat, lon) => loadSun(lat, lon).catch((err) => {
    console.warn('[sim] sun data unavailable', err);
    return null;
  }),
});
