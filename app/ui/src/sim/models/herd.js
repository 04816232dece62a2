// Livestock that wander inside their pens and fences: each herd's animals pick
// a state (idle, grazing, walking, pecking, hopping), walk to targets that keep
// off obstacles and never cross a fence, and report once when livestock
// leaves the lot unfenced. Pure: no three.js; the scene reads x, z, heading
// and state from each animal.
import { seeded, seedOf } from './kit.js';

const SPEED = { goat: 0.6, sheep: 0.5, pig: 0.4, cow: 0.7, cattle: 0.7, hen: 0.35, duck: 0.3, turkey: 0.4, rabbit: 0.8 };
const PECKERS = new Set(['hen', 'duck', 'turkey', 'quail']);
const TURN_RATE = 2.4;
const GARDEN_EVERY = 40;

// The world every herd reads: lot half-size, fence outlines ([[x, z], ...]),
// gardens ({uid, x, z, hw, hd}), obstacles (boxes {x, z, hw, hd} or circles
// {x, z, r}), the hour, ground(x, z), onLoose(uid, kind), onGarden(uid,
// gardenUid, kind), reducedMotion.
const world = { half: 50, fences: [], gardens: [], obstacles: [], time: 12, ground: () => 0, onLoose: null, onGarden: null, reducedMotion: false, version: 0 };

export function setHerdWorld(settings = {}) {
  Object.assign(world, settings);
  world.version += 1;
}

function segmentsCross(ax, az, bx, bz, cx, cz, dx, dz) {
  const d = (bx - ax) * (dz - cz) - (bz - az) * (dx - cx);
  if (d === 0) return false;
  const t = ((cx - ax) * (dz - cz) - (cz - az) * (dx - cx)) / d;
  const u = ((cx - ax) * (bz - az) - (cz - az) * (bx - ax)) / d;
  return t > 0 && t < 1 && u >= 0 && u <= 1;
}

export function crossesFence(ax, az, bx, bz, fences = world.fences) {
  for (const f of fences) {
    for (let i = 0; i < f.length; i++) {
      const [cx, cz] = f[i], [dx, dz] = f[(i + 1) % f.length];
      if (segmentsCross(ax, az, bx, bz, cx, cz, dx, dz)) return true;
    }
  }
  return false;
}

function inside(poly, x, z) {
  let c = false;
  for (let i = 0, j = poly.length - 1; i < poly.length; j = i++) {
    const [xi, zi] = poly[i], [xj, zj] = poly[j];
    if ((zi > z) !== (zj > z) && x < ((xj - xi) * (z - zi)) / (zj - zi) + xi) c = !c;
  }
  return c;
}

export const insideFence = (x, z, fences = world.fences) => fences.some((f) => f.length > 2 && inside(f, x, z));

function blocked(x, z, others, self) {
  for (const o of world.obstacles) {
    if (o.r !== undefined ? Math.hypot(x - o.x, z - o.z) < o.r : Math.abs(x - o.x) < o.hw + 0.15 && Math.abs(z - o.z) < o.hd + 0.15) return true;
  }
  for (const a of others) if (a !== self && Math.hypot(x - a.x, z - a.z) < 0.45 * (a.size + self.size)) return true;
  return false;
}

const night = () => world.time < 6.5 || world.time > 19.75;

// A herd from its definition {kind: "penned" | "birds" | "livestock",
// animals: [{kind, size, home: [x, z]}], range, tethered} placed at origin
// {uid, x, z} (homes are relative to it).
export function createHerd(def, origin) {
  const random = seeded(seedOf(`${origin.uid}:herd`));
  const herd = {
    uid: origin.uid, kind: def.kind ?? 'livestock', range: def.range ?? 30, tethered: !!def.tethered,
    origin: { x: origin.x, z: origin.z }, loose: false, looseFor: 0, seen: -1, refresh: 0,
    animals: (def.animals ?? []).map((a) => ({
      kind: a.kind, size: a.size ?? 1, x: origin.x + a.home[0], z: origin.z + a.home[1],
      home: { x: origin.x + a.home[0], z: origin.z + a.home[1] },
      heading: random() * Math.PI * 2, state: 'idle', t: random() * 2, target: null, pecks: 0, gardenAt: -Infinity,
    })),
    clock: 0,
  };
  herd.tick = (dt) => tickHerd(herd, dt, random);
  return herd;
}

function refresh(herd) {
  herd.fenced = insideFence(herd.origin.x, herd.origin.z);
  herd.refresh = 2.5;
  herd.seen = world.version;
}

function walkChance(herd, a, lost) {
  if (night() || lost) return 0.9;
  if (PECKERS.has(a.kind)) return 0.4;
  if (herd.kind === 'birds' || herd.kind === 'livestock') return 0.5;
  return 0.35;
}

function pickTarget(herd, a, random) {
  const lost = crossesFence(a.x, a.z, herd.origin.x, herd.origin.z);
  const free = herd.kind === 'birds' || herd.kind === 'livestock';
  const maxStep = night() ? 8 : free ? (PECKERS.has(a.kind) ? 4 : 7) : (PECKERS.has(a.kind) ? 1.2 : 2.6);
  const unfenced = herd.kind === 'livestock' && !herd.fenced && !insideFence(a.x, a.z);
  const edge = world.half + (unfenced ? 70 : 0);
  for (let i = 0; i < 12; i++) {
    let tx, tz;
    if (night() || lost) {
      tx = a.home.x + (random() - 0.5) * 2; tz = a.home.z + (random() - 0.5) * 2;
    } else if (free && !herd.fenced && world.gardens.length && random() < 0.2) {
      const g = world.gardens[Math.floor(random() * world.gardens.length)];
      tx = g.x + (random() - 0.5) * g.hw * 2; tz = g.z + (random() - 0.5) * g.hd * 2;
      if (crossesFence(a.x, a.z, g.x, g.z)) continue;
    } else if (unfenced) {
      // drifting away from the lot's centre, further the longer it is loose
      const len = Math.hypot(a.x, a.z) || 1;
      const d = 2 + Math.min(4, herd.looseFor / 60) + random() * 2;
      const spread = (random() - 0.5) * 1.2;
      const ux = a.x / len, uz = a.z / len;
      tx = a.x + (ux * Math.cos(spread) - uz * Math.sin(spread)) * d;
      tz = a.z + (uz * Math.cos(spread) + ux * Math.sin(spread)) * d;
    } else {
      const r = herd.kind === 'birds' ? (PECKERS.has(a.kind) ? 8 : 26) : Math.min(herd.range, 30);
      const ang = random() * Math.PI * 2, d = Math.sqrt(random()) * r;
      tx = herd.origin.x + Math.cos(ang) * d; tz = herd.origin.z + Math.sin(ang) * d;
    }
    const dx = tx - a.x, dz = tz - a.z, len = Math.hypot(dx, dz);
    if (len > maxStep) { tx = a.x + (dx / len) * maxStep; tz = a.z + (dz / len) * maxStep; }
    if (Math.abs(tx) > edge || Math.abs(tz) > edge) continue;
    if (crossesFence(a.x, a.z, tx, tz)) continue;
    if (blocked(tx, tz, herd.animals, a)) continue;
    return { x: tx, z: tz };
  }
  return null;
}

function choose(herd, a, random) {
  const lost = crossesFence(a.x, a.z, herd.origin.x, herd.origin.z);
  if (herd.tethered || herd.range === 0) {
    a.state = random() < 0.6 ? 'grazing' : 'idle';
    a.t = 2 + random() * 4;
    return;
  }
  if (night() && !lost && Math.hypot(a.x - a.home.x, a.z - a.home.z) < 3) {
    a.state = random() < 0.7 ? 'idle' : 'grazing';
    a.t = 4 + random() * 6;
    return;
  }
  if (random() < walkChance(herd, a, lost)) {
    const target = pickTarget(herd, a, random);
    if (target) { a.state = 'walking'; a.target = target; a.t = 30; return; }
  }
  if (PECKERS.has(a.kind)) { a.state = 'pecking'; a.pecks = 2 + Math.floor(random() * 4); a.t = a.pecks * 0.34; return; }
  a.state = random() < 0.6 ? 'grazing' : 'idle';
  a.t = 2 + random() * 5;
}

function tickHerd(herd, dt, random) {
  const pace = world.reducedMotion ? 0.3 : 1;
  dt *= pace;
  herd.clock += dt;
  herd.refresh -= dt;
  if (herd.refresh <= 0 || herd.seen !== world.version) refresh(herd);
  let anyOut = false;
  for (const a of herd.animals) {
    if (a.state === 'walking' && a.target) {
      const dx = a.target.x - a.x, dz = a.target.z - a.z, len = Math.hypot(dx, dz);
      const want = Math.atan2(dx, dz);
      let diff = ((want - a.heading + Math.PI * 3) % (Math.PI * 2)) - Math.PI;
      const turn = Math.max(-TURN_RATE * dt, Math.min(TURN_RATE * dt, diff));
      a.heading += turn;
      diff -= turn;
      const speed = (SPEED[a.kind] ?? 0.5) * Math.sqrt(a.size) * (Math.abs(diff) > 0.3 ? 0.5 : 1);
      const step = Math.min(len, speed * dt);
      const nx = a.x + (dx / (len || 1)) * step, nz = a.z + (dz / (len || 1)) * step;
      if (crossesFence(a.x, a.z, nx, nz)) { a.state = 'idle'; a.t = 1; a.target = null; } else { a.x = nx; a.z = nz; }
      if (len - step < 0.05) { a.state = 'idle'; a.t = 0; a.target = null; }
    }
    a.t -= dt;
    if (a.t <= 0) choose(herd, a, random);
    if (Math.abs(a.x) > world.half || Math.abs(a.z) > world.half) anyOut = true;
    for (const g of world.gardens) {
      if (Math.abs(a.x - g.x) <= g.hw && Math.abs(a.z - g.z) <= g.hd && herd.clock - a.gardenAt >= GARDEN_EVERY) {
        a.gardenAt = herd.clock;
        world.onGarden?.(herd.uid, g.uid, a.kind);
      }
    }
  }
  const unfenced = herd.kind === 'livestock' && !herd.fenced;
  if (unfenced && anyOut) herd.looseFor += dt;
  if (unfenced && anyOut && !night() && !herd.loose) {
    herd.loose = true;
    world.onLoose?.(herd.uid, herd.animals[0]?.kind);
  }
}
