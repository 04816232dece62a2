// Filling a floor: the best free spot for a product, filling a dwelling with
// what it lacks, the ground rack for panels the roof cannot take, and the
// sizing defaults. Pure: plans, fills and products in, new fills out.
import { PRODUCTS, product as libraryProduct, productFor, productName, preferredOf, allows } from './products.js';
import { frameOf, boxAt, backOf, onFloor, issuesOf, needsFor, covers, usable, mustSitIssue, fitCheck } from './fit.js';
import { sizePower } from './power.js';

const GRID = 0.15;
const WALL_STEP = 0.05;
const mm = (v) => Math.round(v * 1000) / 1000;

export const emptyFill = () => ({ items: [], fixtures: [] });
// A copy of a stored fill; a broken one reads as empty.
export function copyFill(fill) {
  if (!fill || !Array.isArray(fill.items) || !Array.isArray(fill.fixtures)) return emptyFill();
  return JSON.parse(JSON.stringify(fill));
}

// Where a need would like to stand: fractions of the width (across) and of
// the depth from the front.
export function targetOf(plan, need) {
  const fr = frameOf(plan);
  const [fw, fd] = preferredOf(need);
  return { x: fr.floor.x1 - fd * (fr.floor.x1 - fr.floor.x0), y: fr.floor.y0 + fw * (fr.floor.y1 - fr.floor.y0) };
}

// Grid values lo + k * GRID up to hi, only those within r of c.
function* gridSteps(lo, hi, c, r) {
  const k0 = Math.max(0, Math.ceil((c - r - lo) / GRID - 1e-9));
  for (let k = k0; ; k++) {
    const v = lo + k * GRID;
    if (v > hi + 1e-9 || v > c + r + 1e-9) return;
    yield v;
  }
}

// Spots to try; the floor grid only within r of the target t.
function candidates(fr, items, p, lookup, yieldSpot, t = { x: 0, y: 0 }, r = Infinity) {
  const f = fr.floor;
  const back = p.clear?.back ?? 0;
  if (p.on) {
    for (const host of items) {
      if (!usable(host)) continue;
      const q = lookup(host.pid);
      if (q?.need !== p.on) continue;
      const hb = boxAt(q, host.x, host.y, host.rot), own = boxAt(p, 0, 0, host.rot);
      for (let x = hb.x0 - own.x0; x <= hb.x1 - own.x1 + 1e-9; x += WALL_STEP) {
        for (let y = hb.y0 - own.y0; y <= hb.y1 - own.y1 + 1e-9; y += WALL_STEP) yieldSpot(x, y, host.rot ?? 0, 1);
      }
    }
    return;
  }
  if (fr.round) {
    const R = fr.round;
    for (const rot of [0, 180, 90, 270]) {
      const [bx, by] = backOf(rot);
      const [px, py] = [-by, bx];
      for (let s = -R; s <= R + 1e-9; s += WALL_STEP) {
        const reach = R * R - (Math.abs(s) + p.w / 2) ** 2;
        if (reach <= 0) continue;
        const t = Math.sqrt(reach) - p.d / 2 - back;
        yieldSpot(fr.cx + s * px + t * bx, fr.cy + s * py + t * by, rot, 0);
      }
    }
    if (!p.againstWall) {
      for (const rot of [0, 90]) {
        for (const x of gridSteps(fr.cx - R, fr.cx + R, t.x, r)) for (const y of gridSteps(fr.cy - R, fr.cy + R, t.y, r)) yieldSpot(x, y, rot, 0);
      }
    }
    return;
  }
  if (!p.againstWall) {
    for (const rot of [0, 90]) {
      for (const x of gridSteps(f.x0, f.x1, t.x, r)) for (const y of gridSteps(f.y0, f.y1, t.y, r)) yieldSpot(x, y, rot, 0);
    }
  }
  for (const rot of [0, 180, 90, 270]) {
    const b = boxAt(p, 0, 0, rot);
    const hx = b.x1, hy = b.y1;
    if (rot === 0 || rot === 180) {
      const y = rot === 0 ? f.y1 - hy - back : f.y0 + hy + back;
      for (let x = f.x0 + hx; x <= f.x1 - hx + 1e-9; x += WALL_STEP) yieldSpot(x, y, rot, 0);
    } else {
      const x = rot === 270 ? f.x1 - hx - back : f.x0 + hx + back;
      for (let y = f.y0 + hy; y <= f.y1 - hy + 1e-9; y += WALL_STEP) yieldSpot(x, y, rot, 0);
    }
  }
}

// The best free spot {pid, x, y, rot} for a product, or null. A spot is
// taken only when the product itself has no failure there (then nothing
// else fails for it either); the nearest to the need's preferred spot wins,
// each warning counting as 3 m.
export function findSpot(plan, items, p, lookup = libraryProduct) {
  if (!p || !allows(plan, p)) return null;
  const fr = frameOf(plan);
  const list = (items ?? []).filter(usable);
  const target = targetOf(plan, p.need);
  const trial = [...list, null];
  const i = list.length;
  // A spot's score is at least its distance to the target, so nearer spots
  // are tried first and the search stops once none is left to beat the best.
  // A growing window of the floor grid: a spot found within r of the
  // target beats everything outside it.
  for (const r of [1.5, 3, 6, Infinity]) {
    const best = search(r);
    if (best && (best.score <= r || r === Infinity)) return best.spot;
    if (!best && r === Infinity) return null;
  }
  return null;

  function search(r) {
    const xs = [], ys = [], rots = [], ons = [], dists = [];
    candidates(fr, list, p, lookup, (x, y, rot, on) => {
      const mx = mm(x), my = mm(y);
      xs.push(mx); ys.push(my); rots.push(rot); ons.push(on);
      dists.push(Math.hypot(mx - target.x, my - target.y));
    }, target, r);
    // Nearest first, in 5 cm bands (a sort of thousands of spots costs more
    // than the checks it saves); within a band, candidate order.
    const bands = [];
    for (let k = 0; k < dists.length; k++) (bands[Math.floor(dists[k] / 0.05)] ??= []).push(k);
    const order = bands.flat();
    let best = null;
    for (const k of order) {
      const dist = dists[k];
      if (best && dist >= best.score + 0.05) break;
      if (best && dist >= best.score - 1e-9) continue;
      if (!ons[k] && !onFloor(fr, boxAt(p, xs[k], ys[k], rots[k]))) continue;
      const spot = { pid: p.id, x: xs[k], y: ys[k], rot: rots[k] };
      trial[i] = spot;
      const issues = issuesOf(plan, trial, i, lookup);
      if (issues.some((x) => x.level === 'fail')) continue;
      const score = dist + 3 * issues.length;
      if (!best || score < best.score - 1e-9) best = { spot, score };
    }
    return best;
  }
}

// Products that sit on another and lost their host are placed again.
export function reseat(plan, items, lookup = libraryProduct) {
  const out = items.slice();
  const issues = fitCheck(plan, out, lookup);
  for (const idx of new Set(issues.filter(mustSitIssue).map((x) => x.index))) {
    const p = lookup(out[idx].pid);
    const others = out.filter((_, j) => j !== idx);
    const spot = findSpot(plan, others, p, lookup);
    if (spot) out[idx] = spot;
  }
  return out;
}

const lookupIn = (products) => (pid) => products.find((p) => p.id === pid) ?? null;

// Fills what a dwelling lacks. Answers {fill, placed (texts), couldNotFit
// (texts)}; the fill handed in is not changed.
export function autoFill(plan, fill, sun, roofMaxW = null, { products = PRODUCTS } = {}) {
  const lookup = products === PRODUCTS ? libraryProduct : lookupIn(products);
  const out = copyFill(fill);
  const placed = [];
  const couldNotFit = [];
  const fr = frameOf(plan);
  const place = (p) => {
    const spot = findSpot(plan, out.items, p, lookup);
    if (spot) out.items.push(spot);
    return spot;
  };
  for (const need of needsFor(plan)) {
    if (covers(out, need, lookup)) continue;
    const p = productFor(need, plan, products);
    if (!p) continue;
    if (place(p)) placed.push(productName(p));
    else couldNotFit.push(productName(p));
  }
  const fixture = (need) => {
    if (covers(out, need, lookup)) return;
    const p = productFor(need, plan, products);
    if (p) { out.fixtures.push(p.id); placed.push(productName(p)); }
  };
  if (fr.use !== 'toilet') {
    if (fr.kind !== 'canvas') fixture('water');
    fixture('light');
    const inside = out.items.filter(usable).map((it) => lookup(it.pid)).filter(Boolean);
    if (inside.some((p) => p.combustion)) fixture('co');
    if (inside.some((p) => p.tentStove)) fixture('stovekit');
  }
  if (fr.use === 'toilet') return { fill: out, placed, couldNotFit };

  const size = () => sizePower(out, sun, { product: lookup, roofMaxW });
  let sized = size();
  const hasInverter = () => out.items.filter(usable).map((it) => lookup(it.pid))
    .some((p) => p?.need === 'inverter' || (p?.need === 'battery' && p.includesInverter));
  if (sized.needsInverter && !hasInverter()) {
    const inv = productFor('inverter', plan, products);
    if (inv) (place(inv) ? placed : couldNotFit).push(productName(inv));
  }
  if (!covers(out, 'battery', lookup)) {
    const bat = productFor('battery', plan, products);
    if (bat) {
      let n = 0;
      if (place(bat)) {
        n = 1;
        sized = size();
        while (n < sized.battery.recommend && place(bat)) n++;
      } else couldNotFit.push(productName(bat));
      if (n) placed.push(`${n} x ${productName(bat)}`);
    }
  }
  sized = size();
  if (!out.solar && sized.sun) {
    const panel = productFor('solar', plan, products);
    if (panel) {
      sized = sizePower({ ...out, solar: { pid: panel.id, count: 0 } }, sun, { product: lookup, roofMaxW });
      out.solar = { pid: panel.id, count: Math.max(1, sized.solar.recommend) };
      placed.push(`${out.solar.count} x ${productName(panel)}`);
    }
  }
  sized = size();
  if (!sized.charger.included) {
    const charger = productFor('charger', plan, products);
    const want = Math.max(1, sized.charger.recommend);
    let have = out.fixtures.filter((pid) => lookup(pid)?.need === 'charger').length;
    if (charger && have < want) {
      const add = want - have;
      for (; have < want; have++) out.fixtures.push(charger.id);
      placed.push(add > 1 ? `${add} x ${productName(charger)}` : productName(charger));
    }
  }
  return { fill: out, placed, couldNotFit };
}

// The editor's toast after an auto-fill.
export function autoFillText({ placed, couldNotFit }) {
  if (couldNotFit.length) return `Couldn't fit: ${couldNotFit.join(', ')}`;
  if (placed.length) return `Added ${placed.length} ${placed.length === 1 ? 'item' : 'items'}`;
  return "Everything's already covered";
}

// ---- the ground rack ----

export const RACK_TILT = 30;
// Two rows tilted 30°: the rack's footprint {w, d, columns} for n panels.
export function rackSize(n, panel) {
  const columns = Math.ceil(n / 2);
  const cos = Math.cos((RACK_TILT * Math.PI) / 180);
  return { columns, w: columns * (panel.w + 0.02) + 0.2, d: 2 * (panel.d + 0.02) * cos + 0.4 };
}

export const roofPanels = (roofMaxW, panel) => (panel?.pvW > 0 && roofMaxW > 0 ? Math.floor(roofMaxW / panel.pvW + 1e-9) : 0);

// Keeps the fill's ground rack in step with its panels: none when the roof
// takes them all; the spot kept while the number on the ground is unchanged;
// else a new spot from spotFor(n, panel) (null: no rack). Answers the fill.
export function keepRack(fill, roofMaxW, spotFor, lookup = libraryProduct) {
  const s = fill?.solar;
  if (!s) return fill;
  const panel = lookup(s.pid);
  if (!Number.isFinite(roofMaxW)) return fill;
  const ground = Math.max(0, (s.count || 0) - roofPanels(roofMaxW, panel));
  if (!ground || !panel) { delete s.ground; return fill; }
  if (s.ground?.n === ground) return fill;
  const spot = spotFor(ground, panel);
  if (spot) s.ground = { n: ground, x: spot.x, y: spot.y ?? 0, z: spot.z, rot: spot.rot ?? 0 };
  else delete s.ground;
  return fill;
}
