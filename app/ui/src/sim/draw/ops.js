// What the Draw panel's actions do to the design's builds: each takes the
// placed things and the builds and answers the new builds (or null when
// nothing changes) and the toast. Pure.
import { routePaths, lineLength } from './route.js';
import { takeoff, widthOf, perimeter, M_PER_FT, gatePlaces } from './takeoff.js';
import { fillOutline, fillToast } from './fill.js';
import { newBuildId } from './builds.js';
import { sketchBends, sketchLine, crossedThing } from './sketch.js';

export const PEOPLE = new Set(['man', 'woman', 'kid']);
const NOT_FROM = new Set(['man', 'woman', 'kid', 'pine', 'pineTall', 'rocks']);
export const SHELTERS = Object.freeze(['tinyhouse', 'cabin', 'vtcottage', 'modular', 'yurt', 'hobbit', 'containerCabin',
  'earthship', 'aframe', 'rvtrailer', 'walltent', 'belltent', 'barnhouse', 'barndo', 'roundhouse', 'farmhouse1',
  'farmhouse2', 'domehome', 'shed', 'outhouse', 'canvasouthouse', 'coop', 'greenhouse', 'bathhouse', 'barn', 'sauna',
  'rootcellar', 'summerKitchen', 'geodome', 'tipi']);
// the homes: the shelter list up to the dome home
export const HOMES = new Set(SHELTERS.slice(0, SHELTERS.indexOf('domehome') + 1));
const FIRST_HOMES = new Set(['tinyhouse', 'cabin', 'vtcottage', 'modular', 'yurt', 'hobbit']);
const DEFAULT_STOPS = new Set(['barnhouse', 'barndo', 'roundhouse', 'farmhouse1', 'farmhouse2', 'tinyhouse', 'cabin',
  'vtcottage', 'modular', 'yurt', 'hobbit', 'rvtrailer', 'outhouse', 'canvasouthouse', 'coop', 'compostbays', 'ibc',
  'cistern', 'shed', 'greenhouse', 'firewood', 'bathhouse', 'deck']);
const TANKS = new Set(['ibc', 'barrel', 'cistern']);

const isPerson = (t) => PEOPLE.has(t.builder);
const plural = (n, one, many = `${one}s`) => `${n} ${n === 1 ? one : many}`;
const d2 = (a, x, z) => (a.x - x) ** 2 + (a.z - z) ** 2;
const nearest = (list, x, z) => list.reduce((best, t) => (!best || d2(t, x, z) < d2(best, x, z) ? t : best), null);

export const shelters = (items) => items.filter((t) => !isPerson(t) && (t.door || SHELTERS.includes(t.builder)));

// The stops a new tap-to-connect starts with.
export function defaultStops(items) {
  const out = items.filter((t) => DEFAULT_STOPS.has(t.builder)).map((t) => t.uid);
  const home = items.find((t) => FIRST_HOMES.has(t.builder));
  const beds = items.filter((t) => t.builder === 'bed');
  if (home && beds.length) out.push(nearest(beds, home.x, home.z).uid);
  return out;
}

// The door a fence's gate heads for: the first home with a door, else any.
export function homeDoor(items) {
  const t = items.find((p) => HOMES.has(p.builder) && p.door) ?? items.find((p) => p.door);
  return t ? t.door : null;
}

// Routes a path build over the placed things.
export function routePath(path, items, bounds) {
  const byUid = new Map(items.map((t) => [t.uid, t]));
  const stops = path.stops.map((u) => byUid.get(u)).filter(Boolean);
  const obstacles = items.filter((t) => !isPerson(t));
  return routePaths(stops, obstacles, bounds, widthOf(path.width).m, 0.5, true,
    { style: path.style, net: path.net === 'plentiful' ? 'plentiful' : undefined, cut: path.cut ?? [] });
}

function routeDrip(source, beds, items, bounds) {
  const bedSet = new Set(beds.map((b) => b.uid));
  const obstacles = items.filter((t) => !isPerson(t) && !bedSet.has(t.uid));
  return routePaths([source, ...beds], obstacles, bounds, 0.1, 0.5, false, { style: 'natural' });
}

const newPath = (o, stops, r, extra = {}) => ({
  kind: 'path', id: newBuildId(), type: o.surface, width: o.width, stops, lines: r.lines, soft: r.soft, style: o.style, ...extra,
});

// "Connect all shelters" with net "simple" or "plentiful".
export function connectAll(items, builds, net, o) {
  const list = shelters(items);
  if (list.length < 2) return { builds: null, toast: 'Place at least two buildings first' };
  const path = newPath(o, list.map((t) => t.uid), { lines: [], soft: [] }, { net });
  const r = routePath(path, items, o.bounds);
  if (!r.lines.length) return { builds: null, toast: "Couldn't find a way through. Move things apart a little." };
  let toast = `${net === 'plentiful' ? 'Plentiful paths' : 'Paths'} between ${list.length} buildings`;
  if (r.failed.length) toast += ` · ${plural(r.failed.length, 'link')} couldn't get through`;
  const kept = builds.filter((b) => !(b.kind === 'path' && (b.net === 'simple' || b.net === 'plentiful')));
  return { builds: [...kept, { ...path, lines: r.lines, soft: r.soft }], toast };
}

// "Draw path" with the tapped stops.
export function tapConnect(items, builds, stops, o) {
  const live = stops.filter((u) => items.some((t) => t.uid === u && !isPerson(t)));
  if (live.length < 2) return { builds: null, toast: 'Tap at least two things to connect' };
  const path = newPath(o, live, { lines: [], soft: [] });
  const r = routePath(path, items, o.bounds);
  if (!r.lines.length) return { builds: null, toast: "Couldn't find a way through. Move things apart a little." };
  const toast = r.failed.length
    ? `${plural(r.failed.length, 'link')} couldn't get through and ${r.failed.length === 1 ? 'was' : 'were'} left out` : null;
  return { builds: [...builds, { ...path, lines: r.lines, soft: r.soft }], toast };
}

// The automatic route between two things, as a pair path.
export function pairPath(items, builds, a, b, o) {
  const path = newPath(o, [a, b], { lines: [], soft: [] }, { net: 'pair' });
  const r = routePath(path, items, o.bounds);
  if (!r.lines.length) return { builds: null, toast: "Couldn't draw that path. Try again." };
  return { builds: [...builds, { ...path, lines: r.lines, soft: r.soft }], toast: 'Path drawn. Draw another, or move things: it follows them.' };
}

// A pair path through the user's sketch; without bends, the automatic route.
export function sketchPath(items, builds, a, b, points, o) {
  if (!points.length) return pairPath(items, builds, a, b, o);
  const A = items.find((t) => t.uid === a), B = items.find((t) => t.uid === b);
  const failed = { builds: null, toast: "Couldn't draw that path. Try again." };
  if (!A || !B) return failed;
  const bends = sketchBends(points, A, B);
  const r = sketchLine(bends, A, B, o.style);
  if (!r) return failed;
  const path = newPath(o, [a, b], { lines: [r.line], soft: [r.soft] }, { net: 'pair', sketch: bends });
  const hit = crossedThing(r.line, items.filter((t) => !isPerson(t)), [a, b]);
  const toast = hit
    ? `Path drawn, but it runs through the ${hit.name}. Undo and draw it round, or move the ${hit.name}.`
    : 'Path drawn. Draw another, or move things: it follows them.';
  return { builds: [...builds, path], toast };
}

// A sketched path's line again, its ends on the things where they now stand.
function resketch(b, byUid) {
  const A = byUid.get(b.stops[0]), B = byUid.get(b.stops[1]);
  if (!A || !B) return null;
  const r = sketchLine(b.sketch, A, B, b.style);
  return r ? { lines: [r.line], soft: [r.soft] } : null;
}

function onPath(b, uid) { return b.kind === 'path' && b.stops.includes(uid); }

// Joins a thing to the paths, or takes it off them.
export function togglePathStop(items, builds, uid, o) {
  const thing = items.find((t) => t.uid === uid);
  if (!thing || isPerson(thing)) return { builds: null, toast: null };
  if (builds.some((b) => onPath(b, uid))) {
    const out = [];
    for (const b of builds) {
      if (!onPath(b, uid)) { out.push(b); continue; }
      const stops = b.stops.filter((u) => u !== uid);
      if (b.net === 'pair' || stops.length < 2) continue;
      const next = { ...b, stops };
      const cut = (b.cut ?? []).filter((c) => !c.includes(uid));
      if (cut.length) next.cut = cut; else delete next.cut;
      const r = routePath(next, items, o.bounds);
      out.push(r.lines.length ? { ...next, lines: r.lines, soft: r.soft } : next);
    }
    return { builds: out, toast: 'Took the path off it' };
  }
  const joined = `Joined the path to it · ${o.undoKeys ?? 'Ctrl+Z'} undoes it`;
  // the nearest path that is not a pair path, by its points
  let best = null;
  for (const b of builds) {
    if (b.kind !== 'path' || b.net === 'pair') continue;
    let d = Infinity;
    for (const l of b.lines) for (const p of l) d = Math.min(d, (p[0] - thing.x) ** 2 + (p[1] - thing.z) ** 2);
    if (!best || d < best.d) best = { b, d };
  }
  if (best) {
    const next = { ...best.b, stops: [...best.b.stops, uid] };
    const r = routePath(next, items, o.bounds);
    if (!r.lines.length || r.ends.every((e) => !e.includes(uid))) return { builds: null, toast: "Couldn't route a path to it from here" };
    return { builds: builds.map((b) => (b === best.b ? { ...next, lines: r.lines, soft: r.soft } : b)), toast: joined };
  }
  const others = items.filter((t) => t.uid !== uid);
  const from = nearest(others.filter((t) => HOMES.has(t.builder)), thing.x, thing.z)
    ?? nearest(others.filter((t) => !NOT_FROM.has(t.builder)), thing.x, thing.z);
  if (!from) return { builds: null, toast: 'Nothing to run a path from yet' };
  const path = newPath(o, [from.uid, uid], { lines: [], soft: [] });
  const r = routePath(path, items, o.bounds);
  if (!r.lines.length) return { builds: null, toast: "Couldn't route a path to it from here" };
  return { builds: [...builds, { ...path, lines: r.lines, soft: r.soft }], toast: joined };
}

// Takes one line of a path out: a pair or one-line path goes, else its link
// is cut and the path re-routed.
export function deleteSegment(items, builds, { id, line }, o) {
  const b = builds.find((x) => x.id === id && x.kind === 'path');
  if (!b) return { builds: null, toast: null };
  const toast = `Took that piece of path out · ${o.undoKeys ?? 'Ctrl+Z'} puts it back`;
  if (b.net === 'pair' || b.lines.length <= 1) return { builds: builds.filter((x) => x !== b), toast };
  const ends = routePath(b, items, o.bounds).ends[line];
  if (!ends) return { builds: builds.filter((x) => x !== b), toast };
  const next = { ...b, cut: [...(b.cut ?? []), ends] };
  const r = routePath(next, items, o.bounds);
  const kept = r.lines.length ? { ...next, lines: r.lines, soft: r.soft } : { ...next, lines: b.lines.filter((_, k) => k !== line) };
  return { builds: builds.map((x) => (x === b ? kept : x)), toast };
}

// Every path and drip line re-routed after the lot changed; null when no line
// changed. A path that now finds no way keeps its old lines.
export function refreshBuilds(items, builds, bounds) {
  let changed = false;
  const byUid = new Map(items.map((t) => [t.uid, t]));
  const out = builds.map((b) => {
    let r = null;
    if (b.kind === 'path' && b.net === 'pair' && b.sketch) r = resketch(b, byUid);
    else if (b.kind === 'path') r = routePath(b, items, bounds);
    else if (b.kind === 'drip') {
      const source = byUid.get(b.source);
      const beds = b.beds.map((u) => byUid.get(u)).filter(Boolean);
      if (source && beds.length) r = routeDrip(source, beds, items, bounds);
    }
    if (!r || !r.lines.length || JSON.stringify(r.lines) === JSON.stringify(b.lines)) return b;
    changed = true;
    return b.kind === 'path' ? { ...b, lines: r.lines, soft: r.soft } : { ...b, lines: r.lines };
  });
  return changed ? out : null;
}

// "Water all beds": a drip build from the tank nearest the beds.
export function waterBeds(items, builds, lift, bounds) {
  const beds = items.filter((t) => t.builder === 'bed');
  if (!beds.length) return { builds: null, toast: 'Place some raised beds first' };
  const tanks = items.filter((t) => TANKS.has(t.builder));
  if (!tanks.length) return { builds: null, toast: 'Place a rain tank (IBC, barrel or cistern) first' };
  const mx = beds.reduce((s, b) => s + b.x, 0) / beds.length, mz = beds.reduce((s, b) => s + b.z, 0) / beds.length;
  const source = nearest(tanks, mx, mz);
  const r = routeDrip(source, beds, items, bounds);
  const drip = { kind: 'drip', id: newBuildId(), source: source.uid, beds: beds.map((b) => b.uid), lines: r.lines, lift };
  return { builds: [...builds.filter((b) => b.kind !== 'drip'), drip], toast: null };
}

// Smart fill: the automatic fence round the settlement.
export function smartFence(items, builds, { type, gates, bounds }) {
  const things = items.map((t) => ({ ...t, home: HOMES.has(t.builder) }));
  const out = fillOutline(things, bounds);
  if (out.error === 'empty') return { builds: null, toast: 'Put a few things on the lot first' };
  if (out.error) return { builds: null, toast: 'Not enough room on the lot for a fence' };
  const fence = { kind: 'fence', id: newBuildId(), type, pts: out.pts, gates: Math.max(1, gates), auto: true };
  const door = homeDoor(items);
  const t = takeoff(fence, { door });
  const toast = fillToast({
    feet: Math.round(perimeter(out.pts) / M_PER_FT), rect: out.rect, corners: out.corners, emptyOut: out.emptyOut,
    gates: gatePlaces(out.pts, fence.gates, door).length, total: t.total, leftOut: out.leftOut,
  });
  return { builds: [...builds.filter((b) => !(b.kind === 'fence' && b.auto)), fence], toast };
}

export const pathLength = (b) => (b.lines ?? []).reduce((s, l) => s + lineLength(l), 0);
