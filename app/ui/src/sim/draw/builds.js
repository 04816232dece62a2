// The drawn builds of a design: new ids, and reading a stored build into a
// clean one (points on the lot, lists bounded). Pure.
import { SURFACES, WIDTHS, FENCES } from './takeoff.js';

export const MAX_LINES = 200;
export const MAX_POINTS = 2000;
export const MAX_STOPS = 400;
export const MAX_BUILDS = 100;

// "b", the time in base 36 and a random number below 10,000 in base 36.
export const newBuildId = (now = Date.now(), random = Math.random) =>
  `b${now.toString(36)}${Math.floor(random() * 10000).toString(36)}`;

const isText = (v) => typeof v === 'string' && v !== '';
const finite = (v) => typeof v === 'number' && Number.isFinite(v);
const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));

function point(p, half) {
  if (!Array.isArray(p) || !finite(p[0]) || !finite(p[1])) return null;
  return [clamp(p[0], -half, half), clamp(p[1], -half, half)];
}
function points(list, half, max = MAX_POINTS) {
  if (!Array.isArray(list)) return null;
  const out = list.slice(0, max).map((p) => point(p, half));
  return out.every(Boolean) ? out : null;
}
const ids = (v, max = MAX_STOPS) => (Array.isArray(v) ? v.filter(isText).slice(0, max) : []);
function lines(v, half) {
  if (!Array.isArray(v)) return [];
  const out = [];
  for (const l of v.slice(0, MAX_LINES)) {
    const pts = points(l, half);
    if (!pts) return null;
    out.push(pts);
  }
  return out;
}
const pairs = (v) => (Array.isArray(v) ? v.filter((p) => Array.isArray(p) && p.length === 2 && p.every(isText)).slice(0, MAX_STOPS) : []);

// A stored build made clean, or null (the caller logs it). half: the lot's
// half side in metres.
export function readBuild(raw, half) {
  if (raw === null || typeof raw !== 'object' || Array.isArray(raw) || !isText(raw.id)) return null;
  if (raw.kind === 'path') {
    const ls = lines(raw.lines, half);
    if (!ls || !SURFACES.some((s) => s.id === raw.type) || !WIDTHS.some((w) => w.id === raw.width)) return null;
    const b = { kind: 'path', id: raw.id, type: raw.type, width: raw.width, stops: ids(raw.stops), lines: ls,
      soft: ls.map((l, k) => (Array.isArray(raw.soft?.[k]) ? [raw.soft[k][0] === true, raw.soft[k][1] === true] : [false, false])),
      style: raw.style === 'grid' ? 'grid' : 'natural' };
    if (['simple', 'plentiful', 'pair'].includes(raw.net)) b.net = raw.net;
    const cut = pairs(raw.cut);
    if (cut.length) b.cut = cut;
    if (Array.isArray(raw.sketch)) {
      const sk = points(raw.sketch, half);
      if (sk) b.sketch = sk;
    }
    return b;
  }
  if (raw.kind === 'fence') {
    const pts = points(raw.pts, half, 400);
    if (!pts || !FENCES.some((f) => f.id === raw.type)) return null;
    const b = { kind: 'fence', id: raw.id, type: raw.type, pts, gates: finite(raw.gates) ? clamp(Math.round(raw.gates), 0, 6) : 1 };
    if (raw.auto === true) b.auto = true;
    return b;
  }
  if (raw.kind === 'drip') {
    const ls = lines(raw.lines, half);
    if (!ls || !isText(raw.source)) return null;
    return { kind: 'drip', id: raw.id, source: raw.source, beds: ids(raw.beds), lines: ls,
      lift: finite(raw.lift) ? clamp(Math.round(raw.lift * 2) / 2, 0, 12) : 0 };
  }
  return null;
}
