// What a drawn build takes: store lines with quantities and prices, hours of
// work, facts and warnings, for paths, fences and drip lines. Pure.
import { pathArea, lineLength } from './route.js';

export const M_PER_FT = 0.3048;
export const SQFT_PER_M2 = 10.7639;
export const GATE_FT = 12;
// A run takes a gate when it is a gate plus this much longer.
const GATE_ROOM = 0.6;

export const SURFACES = Object.freeze([
  { id: 'chips', name: 'Wood chips', color: '#7B5A3C', note: '6 in deep; top up as weeds come through.' },
  { id: 'gravel', name: 'Gravel', color: '#A49C90', note: 'Dig 4 in, 2½ in of tamped crushed stone, fabric, steel edging, gravel to ½ in below the edging.' },
  { id: 'pea', name: 'Pea gravel', color: '#C4B8A2', note: '2 in on landscape fabric between steel edging.' },
  { id: 'stones', name: 'Stepping stones', color: '#8E8C86', note: '16 in stones every 2 ft, set level in the soil.' },
  { id: 'dirt', name: 'Packed dirt', color: '#8A6A48', note: 'Cleared and tamped; muddy in wet weather.' },
  { id: 'grass', name: 'Mown grass', color: '#6F8F4E', note: 'A mown strip; nothing to buy.' },
].map(Object.freeze));

export const WIDTHS = Object.freeze([
  { id: 'walk', name: 'Garden walk, 24 in', m: 0.61 },
  { id: 'barrow', name: 'Wheelbarrow, 36 in', m: 0.91 },
  { id: 'cart', name: 'Garden cart, 48 in', m: 1.22 },
  { id: 'wheelchair', name: 'Wheelchair-friendly, 48 in', m: 1.22 },
  { id: 'vehicle', name: 'Vehicle, 10 ft', m: 3.05 },
].map(Object.freeze));

export const FENCES = Object.freeze([
  { id: 'field', name: 'Woven wire field fence, 47 in', spacing: 10, rollPrice: 429.99, rollFt: 330, height: 1.2,
    note: 'For goats, pigs and sheep: T-posts every 10 ft, braced wood posts at corners and gates.' },
  { id: 'garden', name: 'Welded wire garden fence, 4 ft', spacing: 8, rollPrice: 129.99, rollFt: 100, height: 1.22,
    note: 'Keeps out dogs, rabbits (bury the bottom) and chickens. Deer jump it; they need 7-8 ft.' },
].map(Object.freeze));

export const surfaceOf = (id) => SURFACES.find((s) => s.id === id) ?? SURFACES[0];
export const widthOf = (id) => WIDTHS.find((w) => w.id === id) ?? WIDTHS[1];
export const fenceOf = (id) => FENCES.find((f) => f.id === id) ?? FENCES[1];

const ACCESS_SOURCE = Object.freeze({ label: '2010 ADA Standards for Accessible Design, 403 Walking surfaces', url: 'https://www.access-board.gov/ada/#ada-403' });
const PRICE_NOTE = 'Planning estimate, not checked at a store';

const cents = (v) => Math.round(v * 100) / 100;
const line = (name, qty, unit, note = PRICE_NOTE) => ({ name, qty, unit, price: cents(qty * unit), url: '', note });
const plural = (n, one, many = `${one}s`) => `${n} ${n === 1 ? one : many}`;
// feet to the hundredth, so a run of whole feet does not round up a piece
const feet = (m) => Math.round(m * 3.28084 * 100) / 100;
const fmt1 = (v) => (Math.round(v * 10) / 10).toString();

function finish(lines, hours, facts, warnings, sources = []) {
  return { lines, total: cents(lines.reduce((s, l) => s + l.price, 0)), hours: Math.round(hours * 10) / 10, facts, warnings, sources };
}

function pathTakeoff(b) {
  const width = widthOf(b.width).m;
  const lines0 = Array.isArray(b.lines) ? b.lines : [];
  const A = pathArea(lines0, width);
  const L = Math.min(lines0.reduce((s, l) => s + lineLength(l), 0), A / width);
  const V = (inches) => (A * inches * 0.0254) / 0.764555;
  const facts = [`${Math.round(L / M_PER_FT)} ft of path, ${Math.round(A * SQFT_PER_M2)} sq ft`];
  const warnings = [];
  const sources = [];
  let lines = [];
  let hours = 0;
  const surface = surfaceOf(b.type).id;
  if (surface === 'chips') {
    const v = V(6);
    const bags = Math.ceil((v * 27) / 2);
    const bulk = Math.max(3, Math.ceil(v));
    const bagLines = [line('Wood mulch, 2 cu ft bags', bags, 3.33)];
    const bulkLines = [line('Hardwood mulch, bulk', bulk, 32), line('Bulk delivery', 1, 45, '$20-70 by town')];
    const cost = (ls) => ls.reduce((s, l) => s + l.price, 0);
    lines = cost(bulkLines) < cost(bagLines) ? bulkLines : bagLines;
    facts.push(`${fmt1(v)} cu yd of chips, or ${bags} bags`);
    facts.push('Tree crews often drop off wood chips for free: ask local arborists or a chip-drop service.');
    hours = A / 8;
  } else if (surface === 'gravel' || surface === 'pea') {
    let bags;
    if (surface === 'gravel') {
      const tons = V(2.5) * 1.375;
      lines.push(line('Crushed stone #57 (base), bulk', Math.max(1, Math.ceil(tons * 2) / 2), 68));
      lines.push(line('Stone delivery', 1, 160, 'dump truck, $125-200 by zone'));
      facts.push(`${fmt1(tons)} tons of base stone`);
      bags = Math.ceil((V(1) * 27) / 0.5);
      lines.push(line('Top gravel, 0.5 cu ft bags', bags, 6.97));
      hours = A / 3;
    } else {
      bags = Math.ceil((V(2) * 27) / 0.5);
      lines.push(line('Pea gravel, 0.5 cu ft bags', bags, 5.74));
      hours = A / 5;
    }
    lines.push(line('Landscape fabric, 4 x 100 ft', Math.ceil((A * SQFT_PER_M2) / 400), 28.68));
    lines.push(line('Steel edging, 8 ft pieces', Math.ceil((2 * feet(L)) / 8), 26.97));
    if (bags > 120) warnings.push(`${bags} bags weigh about ${fmt1((bags * 48) / 2000)} tons (48 lb a bag): bulk delivery may be easier.`);
  } else if (surface === 'stones') {
    let n = Math.ceil(feet(L) / 2);
    if (width >= 1.2) n *= 2;
    lines.push(line('Concrete step stones, 16 in', n, 5.97));
    hours = 0.1 * n;
  } else if (surface === 'dirt') {
    hours = A / 10;
  }
  lines = lines.filter((l) => l.qty > 0);
  if (b.width === 'wheelchair') {
    facts.push('Accessible route: at least 36 in wide, no steeper than 1:20 along and 1:48 across, on a firm, stable surface.');
    sources.push(ACCESS_SOURCE);
  }
  return finish(lines, hours, facts, warnings, sources);
}

const finitePt = (p) => Array.isArray(p) && Number.isFinite(p[0]) && Number.isFinite(p[1]);

// Corner posts: where the closed outline turns by more than 15°.
export function cornerCount(pts) {
  if (pts.length < 3) return pts.length;
  let n = 0;
  for (let i = 0; i < pts.length; i++) {
    const a = pts[(i + pts.length - 1) % pts.length], b = pts[i], c = pts[(i + 1) % pts.length];
    const ux = b[0] - a[0], uz = b[1] - a[1], vx = c[0] - b[0], vz = c[1] - b[1];
    const lu = Math.hypot(ux, uz), lv = Math.hypot(vx, vz);
    if (!lu || !lv || (ux * vx + uz * vz) / (lu * lv) < 0.966) n++;
  }
  return n;
}

export const perimeter = (pts) => (pts.length < 2 ? 0
  : pts.reduce((s, p, i) => s + Math.hypot(pts[(i + 1) % pts.length][0] - p[0], pts[(i + 1) % pts.length][1] - p[1]), 0));

// Where the gates go: the first on the run nearest the home's door (at its
// nearest point, kept clear of the run's ends), each further one in the middle
// of the longest suitable run not yet used. door: [x, z] or null (then a point
// 50 m north of the northmost post). Answers [{run, x, z, dx, dz}], dx/dz
// the run's direction.
export function gatePlaces(pts, gates, door = null) {
  const gate = GATE_FT * M_PER_FT;
  const n = pts.length;
  if (n < 3 || !(gates > 0)) return [];
  const runs = [];
  for (let i = 0; i < n; i++) {
    const a = pts[i], b = pts[(i + 1) % n], len = Math.hypot(b[0] - a[0], b[1] - a[1]);
    if (len >= gate + GATE_ROOM) runs.push({ i, a, b, len, dx: (b[0] - a[0]) / len, dz: (b[1] - a[1]) / len });
  }
  if (!runs.length) return [];
  const north = pts.reduce((m, p) => (p[1] > m[1] ? p : m), pts[0]);
  const target = finitePt(door) ? door : [north[0], north[1] + 50];
  const keep = gate / 2 + 0.3;
  const at = (r, t) => ({ run: r.i, x: r.a[0] + r.dx * t, z: r.a[1] + r.dz * t, dx: r.dx, dz: r.dz });
  let first = null;
  for (const r of runs) {
    const t = Math.max(0, Math.min(r.len, (target[0] - r.a[0]) * r.dx + (target[1] - r.a[1]) * r.dz));
    const d = Math.hypot(r.a[0] + r.dx * t - target[0], r.a[1] + r.dz * t - target[1]);
    if (!first || d < first.d) first = { r, t: Math.max(keep, Math.min(r.len - keep, t)), d };
  }
  const out = [at(first.r, first.t)];
  const used = new Set([first.r.i]);
  const rest = runs.filter((r) => !used.has(r.i)).sort((x, y) => y.len - x.len);
  for (const r of rest.slice(0, Math.min(6, gates) - 1)) out.push(at(r, r.len / 2));
  return out;
}

function fenceTakeoff(b, { door } = {}) {
  const type = fenceOf(b.type);
  const pts = (Array.isArray(b.pts) ? b.pts : []).filter(finitePt);
  const asked = Math.max(0, Math.min(6, Math.round(b.gates) || 0));
  const P = Math.round((perimeter(pts) / M_PER_FT) * 10) / 10;
  const C = cornerCount(pts);
  const G = gatePlaces(pts, asked, door).length;
  const F = Math.max(0, P - GATE_FT * G);
  const tposts = Math.max(0, Math.ceil(F / type.spacing) - C);
  const lines = [
    line(`${type.name}, rolls of ${type.rollFt} ft`, Math.max(1, Math.ceil(F / type.rollFt)), type.rollPrice),
    line('Steel T-posts, 6 ft', tposts, 5.69),
    line('Treated wood posts, 8 ft (corners, braces, gate posts)', 2 * C + 2 * G, 16.99),
  ];
  if (G > 0) lines.push(line('Tube gate, 12 ft', G, 159.99));
  const warnings = [];
  if (pts.length < 3) warnings.push('Click at least 3 corners to close a fence.');
  else if (G < asked) {
    warnings.push(`${asked - G === 1 ? "1 gate didn't" : `${asked - G} gates didn't`} fit: a 12 ft gate needs a straight run of 14 ft or more.`);
  }
  const facts = [`${Math.round(P)} ft around, ${C} corners, ${plural(G, 'gate')}`, type.note];
  return finish(lines.filter((l) => l.qty > 0), P / 10, facts, warnings);
}

export const PSI_PER_FT = 0.433;
export const BED_ROW_FT = 8;

function dripTakeoff(b) {
  const beds = Array.isArray(b.beds) ? b.beds.length : 0;
  const M = (Array.isArray(b.lines) ? b.lines : []).reduce((s, l) => s + lineLength(l), 0) / M_PER_FT;
  const E = beds * 2 * BED_ROW_FT;
  const lift = Number.isFinite(b.lift) ? b.lift : 0;
  const psi = (lift + 1.5) * PSI_PER_FT;
  const lines = [
    line('Gravity drip kit (filter and pressure regulator)', 1, 64.98),
    line('1/2 in drip mainline, 100 ft', Math.max(1, Math.ceil(M / 100)), 15.97),
    line('1/4 in emitter tubing, 50 ft (6 in spacing)', Math.max(1, Math.ceil(E / 50)), 20.97),
  ];
  const facts = [`${Math.round(M)} ft of mainline, ${E} ft of emitter tubing`,
    `${fmt1(psi)} psi from ${fmt1(lift + 1.5)} ft of head (0.433 psi a foot)`];
  const warnings = [];
  if (psi < 2) {
    const stand = Math.max(1, Math.ceil(2 / PSI_PER_FT - 1.5));
    warnings.push(`Only ${fmt1(psi)} psi: set the tank on a stand about ${stand} ft high, or add a small pump.`);
  }
  return finish(lines, 1 + 0.5 * beds, facts, warnings);
}

// The takeoff of one build. context.door: the home's door [x, z] for gates.
export function takeoff(build, context = {}) {
  if (build?.kind === 'path') return pathTakeoff(build);
  if (build?.kind === 'fence') return fenceTakeoff(build, context);
  if (build?.kind === 'drip') return dripTakeoff(build);
  return finish([], 0, [], []);
}

export function buildName(b) {
  if (b.kind === 'path') return `${surfaceOf(b.type).name} path`;
  if (b.kind === 'fence') return fenceOf(b.type).name;
  return 'Drip irrigation';
}
