// A path sketched by hand between two things: the user's bends tidied into a
// natural curve or grid runs, its ends on the doors. Pure.
import { covers, cutCorners, tidy, cutAtOutline, lineLength, distToLine } from './route.js';
import { simplifyLine } from '../lot/geo.js';
import { M_PER_FT } from './takeoff.js';

const pt = (p) => (Array.isArray(p) ? [p[0], p[1]] : null);
const endOf = (s) => pt(s.door) ?? [s.x, s.z];
const inside = (p, ...things) => things.some((t) => covers(t, p[0], p[1]));
const snap = (v) => Math.round(v / M_PER_FT) * M_PER_FT;

// A new sample point while dragging: one every 0.25 m.
export const SKETCH_STEP = 0.25;
export function addSample(points, p) {
  const last = points[points.length - 1];
  if (last && Math.hypot(p[0] - last[0], p[1] - last[1]) < SKETCH_STEP) return false;
  points.push(p);
  return true;
}

// The bends kept from the drawn points: simplified at 0.15 m, none inside
// either end's building.
export function sketchBends(points, A, B) {
  return simplifyLine(points.map(pt).filter(Boolean), 0.15).filter((p) => !inside(p, A, B));
}

// Grid runs: inner points on whole feet, and a corner wherever a run is not
// along an axis (the corner nearer the sketch).
function gridRuns(pts) {
  const line = pts.map((p, k) => (k === 0 || k === pts.length - 1 ? p : [snap(p[0]), snap(p[1])]));
  const out = [line[0]];
  for (let k = 1; k < line.length; k++) {
    const a = out[out.length - 1], b = line[k];
    if (Math.abs(a[0] - b[0]) > 1e-6 && Math.abs(a[1] - b[1]) > 1e-6) {
      const c1 = [b[0], a[1]], c2 = [a[0], b[1]];
      out.push(distToLine(pts, ...c1) <= distToLine(pts, ...c2) ? c1 : c2);
    }
    out.push(b);
  }
  return out;
}

// The line of a sketched path from A to B through the bends, in the style;
// answers {line, soft} or null when nothing is left to draw.
export function sketchLine(bends, A, B, style = 'natural') {
  let line = [endOf(A), ...bends.filter((p) => !inside(p, A, B)), endOf(B)];
  if (style === 'grid') line = gridRuns(simplifyLine(line, 1.2));
  else line = cutCorners(simplifyLine(line, 0.7), 3);
  line = pt(A.doorIn) ? [pt(A.doorIn), ...line] : pt(A.door) ? line : cutAtOutline(line, A);
  line = pt(B.doorIn) ? [...line, pt(B.doorIn)] : pt(B.door) ? line : cutAtOutline(line.slice().reverse(), B).reverse();
  line = tidy(line);
  if (line.length < 2 || lineLength(line) <= 0.05) return null;
  return { line, soft: [!pt(A.door), !pt(B.door)] };
}

// The first of the things the line runs through, the skipped uids aside, or null.
export function crossedThing(line, things, skip = []) {
  const others = things.filter((t) => !skip.includes(t.uid));
  for (let i = 1; i < line.length; i++) {
    const [a, b] = [line[i - 1], line[i]];
    const n = Math.max(1, Math.ceil(Math.hypot(b[0] - a[0], b[1] - a[1]) / 0.2));
    for (let k = 0; k <= n; k++) {
      const x = a[0] + ((b[0] - a[0]) * k) / n, z = a[1] + ((b[1] - a[1]) * k) / n;
      const hit = others.find((t) => covers(t, x, z));
      if (hit) return hit;
    }
  }
  return null;
}
