// The tour-media scenes: sample homesteads staged in real landscapes for
// the program's opening films, and the pure steps that stage them (turning,
// scattering, pop-in order, camera paths). Developer use only.

// Cameras: placed {p, t}, orbit {t, yaw, pitch, dist}, or framed {s (the
// subject), at [fx, fy] (where the subject sits in the frame), dist, h, b
// (bearing from the subject to the camera)}.
export const TOUR_SCENES = Object.freeze([
  {
    id: 'aframe-mtn', clip: 'aframe-mtn', what: 'an A-frame on an open hillside', fips: '08111', biome: 'rocky', doy: 175, snow: 0, time: 18.3,
    face: 'peaks',
    items: [{ id: 'pack:aframe', x: 0, z: 0, rot: 0 }, { id: 'firepit', x: 6, z: 5, rot: 0 }, { id: 'firewood', x: -5, z: 2, rot: 90 }, { id: 'rocks', x: 9, z: -4, rot: 30 }],
    scatter: [
      { ids: ['pinetall', 'pine'], n: 46, r: [22, 80], arc: [110, 320], c: [0, 0], seed: 11 },
      { ids: ['rocks'], n: 10, r: [9, 34], c: [0, 0], seed: 5 },
    ],
    from: { t: [0, 3, 0], yaw: 20, pitch: 14, dist: 38 }, to: { t: [0, 3, 0], yaw: 48, pitch: 9, dist: 24 },
  },
  {
    id: 'solar-cabin', clip: 'solar-cabin', what: 'a log cabin with roof solar and a second cabin', fips: '30029', biome: 'northwoods', doy: 95, snow: 0, time: 16.6,
    sun: 140,
    items: [{ id: 'vtcottage', x: 0, z: 0, rot: 0 }, { id: 'cabin', x: 12, z: 5, rot: -25 }, { id: 'array', x: -9, z: -7, rot: 0 }, { id: 'ibc', x: 3.8, z: 3.2, rot: 0 }],
    scatter: [{ ids: ['pinetall', 'pine'], n: 60, r: [20, 70], c: [0, 0], seed: 29 }],
    from: { p: [-26, 9, 22], t: [0, 2, 0] }, mid: { p: [-8, 7, 28], t: [2, 2, 0] }, to: { p: [14, 6, 24], t: [4, 2, 0] },
  },
  {
    id: 'desert-cabin', clip: 'desert-cabin', what: 'a small cabin in desert scrub', fips: '06071', biome: 'desert', doy: 130, snow: 0, time: 17.9,
    at: [34.1347, -116.3131], turn: -160,
    items: [{ id: 'cabin', x: 0, z: 0, rot: 0 }, { id: 'panel200', x: -4, z: -3, rot: 0 }, { id: 'aquatainer', x: 2.6, z: 2.2, rot: 0 }],
    scatter: [{ ids: ['rocks'], n: 16, r: [6, 40], c: [0, 0], seed: 71 }],
    from: { s: [0, 1.5, 0], at: [0.4, 0.6], dist: 30, h: 4, b: 200 }, to: { s: [0, 1.5, 0], at: [0.5, 0.58], dist: 18, h: 3, b: 225 },
  },
  {
    id: 'snow-valley', clip: 'snow-valley', what: 'a cabin alone in a snowy valley', fips: '08117', biome: 'rocky', doy: 25, snow: 1, time: 12.5,
    face: 'peaks', gray: false,
    items: [{ id: 'vtcottage', x: 0, z: 0, rot: 0 }, { id: 'firewood', x: -4.5, z: 1, rot: 90 }],
    scatter: [{ ids: ['pinetall'], n: 70, r: [30, 110], arc: [90, 270], c: [0, 0], seed: 117 }],
    from: { t: [0, 2, 0], yaw: 160, pitch: 22, dist: 70 }, to: { t: [0, 2, 0], yaw: 175, pitch: 15, dist: 44 },
  },
  {
    id: 'alpine-cabins', clip: 'alpine-cabins', what: 'two cabins on an alpine meadow', fips: '08111', biome: 'newengland', doy: 185, snow: 0, time: 10.5,
    at: [37.8119, -107.6645], turn: -102,
    items: [{ id: 'vtcottage', x: -5, z: 0, rot: 10 }, { id: 'cabin', x: 7, z: -2, rot: -15 }, { id: 'firepit', x: 1, z: 6, rot: 0 }],
    scatter: [{ ids: ['pine', 'pinetall'], n: 30, r: [25, 75], arc: [200, 340], c: [0, 0], seed: 185 }],
    from: { p: [-30, 12, 30], t: [0, 2, 0] }, to: { p: [-12, 5, 24], t: [1, 2, 0] },
  },
  {
    id: 'forest-dome', clip: 'forest-dome', what: 'a dome home in a forest', fips: '41039', biome: 'pnw', doy: 165, snow: 0, time: 13.5,
    items: [{ id: 'pack:dome', x: 0, z: 0, rot: 0 }, { id: 'bed', x: 6, z: 5, rot: 0 }, { id: 'bed', x: 8, z: 5, rot: 0 }],
    scatter: [{ ids: ['pinetall', 'pine'], n: 90, r: [12, 60], c: [0, 0], seed: 41 }],
    from: { t: [0, 2, 0], yaw: 300, pitch: 8, dist: 26 }, to: { t: [0, 2, 0], yaw: 330, pitch: 12, dist: 17 },
  },
  {
    id: 'earth-house', clip: 'earth-house', what: 'a turf-roofed lodge above a lake', fips: '53009', biome: 'pnw', doy: 200, snow: 0, time: 15.5,
    at: [48.0568, -123.8001], flora: true,
    items: [{ id: 'modular', x: 0, z: 0, rot: 0 }, { id: 'greenhouse', x: 10, z: 3, rot: 0 }],
    water: [{ x: 0, z: 60, w: 140, d: 60 }], lakes: [{ x: 0, z: 60, r: 55 }],
    scatter: [{ ids: ['pinetall'], n: 50, r: [25, 90], arc: [120, 240], c: [0, 0], seed: 53 }],
    from: { p: [-20, 6, 40], t: [0, 3, 0] }, to: { p: [6, 4, 34], t: [0, 3, 0] },
  },
  {
    id: 'garden-top', clip: 'garden-top', what: 'a market garden with a greenhouse, from above', fips: '15001', biome: 'canyon', doy: 175, snow: 0, time: 16.6,
    items: [
      { id: 'greenhouse', x: -8, z: 0, rot: 0 },
      { id: 'marketrow', x: 2, z: -4, rot: 0 }, { id: 'marketrow', x: 2, z: -1.5, rot: 0 }, { id: 'marketrow', x: 2, z: 1, rot: 0 }, { id: 'marketrow', x: 2, z: 3.5, rot: 0 },
      { id: 'compostbays', x: 12, z: 6, rot: 0 }, { id: 'ibc', x: -10.5, z: 4, rot: 0 },
    ],
    scatter: [{ ids: ['pine'], n: 20, r: [25, 60], c: [0, 0], seed: 15 }],
    fov: 40,
    from: { t: [0, 0, 0], yaw: 0, pitch: 82, dist: 40 }, to: { t: [0, 0, 0], yaw: 30, pitch: 70, dist: 30 },
  },
]);

const MOD = 2147483647;
const RAD = Math.PI / 180;

// The scatter's pseudo-random sequence: the first state is seed ×
// 2654435761 mod 2^31 − 1, then each is the last × 48271 mod 2^31 − 1.
export function parkMiller(seed) {
  let state = Number((BigInt(Math.trunc(Math.abs(Number(seed) || 0))) * 2654435761n) % BigInt(MOD));
  if (state === 0) state = 1;
  return () => {
    state = (state * 48271) % MOD;
    return state / MOD;
  };
}

const isTree = (id) => /pine|tree|spruce|fir|aspen|oak|birch|cedar|palm/i.test(String(id));
const isBuilding = (id) => !isTree(id) && !/^rocks?$|marketrow|bed$|firepit|firewood/i.test(String(id));
const turnXZ = ([x, z], deg) => {
  const a = deg * RAD;
  return [x * Math.cos(a) + z * Math.sin(a), -x * Math.sin(a) + z * Math.cos(a)];
};
const turn3 = (v, deg) => {
  if (!v) return v;
  const [x, z] = turnXZ([v[0], v[2]], deg);
  return [x, v[1], z];
};

// A scene turned by `deg` about the origin: items (and their facing),
// scatter arcs and centres, water rectangles and cameras. Bearings here run
// like yaw: x = sin, z = cos.
export function rotateScene(scene, deg) {
  if (!deg) return scene;
  const camera = (c) => {
    if (!c) return c;
    if (c.p) return { ...c, p: turn3(c.p, deg), t: turn3(c.t, deg) };
    if (c.s) return { ...c, s: turn3(c.s, deg), b: c.b + deg };
    return { ...c, t: turn3(c.t, deg), yaw: c.yaw + deg };
  };
  const near90 = Math.abs(Math.sin(deg * RAD)) > 0.7;
  return {
    ...scene,
    items: (scene.items ?? []).map((it) => { const [x, z] = turnXZ([it.x, it.z], deg); return { ...it, x, z, rot: (it.rot ?? 0) + deg }; }),
    scatter: (scene.scatter ?? []).map((s) => ({ ...s, c: turnXZ(s.c ?? [0, 0], deg), arc: s.arc ? [s.arc[0] + deg, s.arc[1] + deg] : s.arc })),
    water: (scene.water ?? []).map((w) => { const [x, z] = turnXZ([w.x, w.z], deg); return near90 ? { ...w, x, z, w: w.d, d: w.w } : { ...w, x, z }; }),
    lakes: (scene.lakes ?? []).map((l) => { const [x, z] = turnXZ([l.x, l.z], deg); return { ...l, x, z }; }),
    from: camera(scene.from), mid: camera(scene.mid), to: camera(scene.to),
  };
}

const v3 = (a) => ({ x: a[0], y: a[1], z: a[2] });
const sub = (a, b) => ({ x: a.x - b.x, y: a.y - b.y, z: a.z - b.z });
const add = (a, b) => ({ x: a.x + b.x, y: a.y + b.y, z: a.z + b.z });
const scale = (a, k) => ({ x: a.x * k, y: a.y * k, z: a.z * k });
const norm = (a) => { const l = Math.hypot(a.x, a.y, a.z) || 1; return scale(a, 1 / l); };

// {pos, target} of a camera key before the ground is taken into account.
export function cameraPose(c, fov = 46, aspect = 16 / 9) {
  if (c.p) return { pos: v3(c.p), target: v3(c.t) };
  if (c.s) {
    const s = v3(c.s);
    const pos = { x: s.x + Math.sin(c.b * RAD) * c.dist, y: s.y + c.h, z: s.z + Math.cos(c.b * RAD) * c.dist };
    // Turn the view so that the subject sits at `at` in the frame.
    const to = sub(s, pos);
    const yaw = Math.atan2(to.x, to.z);
    const pitch = Math.atan2(to.y, Math.hypot(to.x, to.z));
    const vHalf = (fov / 2) * RAD;
    const hHalf = Math.atan(Math.tan(vHalf) * aspect);
    const [fx, fy] = c.at ?? [0.5, 0.5];
    const y2 = yaw + Math.atan((fx - 0.5) * 2 * Math.tan(hHalf));
    const p2 = pitch + Math.atan((fy - 0.5) * 2 * Math.tan(vHalf));
    const dir = { x: Math.sin(y2) * Math.cos(p2), y: Math.sin(p2), z: Math.cos(y2) * Math.cos(p2) };
    return { pos, target: add(pos, scale(dir, 40)) };
  }
  const t = v3(c.t);
  const y = c.yaw * RAD;
  const p = c.pitch * RAD;
  return { pos: add(t, { x: c.dist * Math.sin(y) * Math.cos(p), y: c.dist * Math.sin(p), z: c.dist * Math.cos(y) * Math.cos(p) }), target: t };
}

const subjectOf = (c) => v3(c.s ?? c.t);

// The camera of frame f of `frames`: between from and to (through mid by
// the quadratic weights), raised by the ground under the subject and kept
// 0.8 m above the ground under it.
export function sceneCamera(scene, f, frames, groundY = () => 0, aspect = 16 / 9) {
  const t = frames > 1 ? f / (frames - 1) : 0;
  const fov = scene.fov ?? 46;
  const a = cameraPose(scene.from, fov, aspect);
  const b = cameraPose(scene.to, fov, aspect);
  let pos;
  let target;
  if (scene.mid) {
    const m = cameraPose(scene.mid, fov, aspect);
    const w = [(1 - t) * (1 - 2 * t), 4 * t * (1 - t), t * (2 * t - 1)];
    pos = add(add(scale(a.pos, w[0]), scale(m.pos, w[1])), scale(b.pos, w[2]));
    target = add(add(scale(a.target, w[0]), scale(m.target, w[1])), scale(b.target, w[2]));
  } else {
    pos = add(a.pos, scale(sub(b.pos, a.pos), t));
    target = add(a.target, scale(sub(b.target, a.target), t));
  }
  const s = subjectOf(scene.from);
  const lift = groundY(s.x, s.z);
  pos = { ...pos, y: Math.max(pos.y + lift, groundY(pos.x, pos.z) + 0.8) };
  target = { ...target, y: target.y + lift };
  return { pos, target };
}

// Whether a scattered thing at (x, z) stands in the camera's way: checked at
// 8 points of the camera path.
function inCameraWay(scene, x, z, tree, groundY) {
  for (let i = 0; i < 8; i++) {
    const { pos, target } = sceneCamera(scene, i, 8, groundY);
    const high = pos.y - groundY(pos.x, pos.z);
    const dx = x - pos.x;
    const dz = z - pos.z;
    const d = Math.hypot(dx, dz);
    if (!tree) {
      if (d < 2.5) return true;
      continue;
    }
    const view = norm({ x: target.x - pos.x, y: 0, z: target.z - pos.z });
    const along = dx * view.x + dz * view.z;
    const reach = Math.hypot(target.x - pos.x, target.z - pos.z);
    if (high < 40 && along > 0 && along < reach) {
      const across = Math.abs(dx * view.z - dz * view.x);
      if (across < 3.5) return true;
    }
    if (high < 30 && d > 0) {
      const angle = Math.acos(Math.max(-1, Math.min(1, (dx * view.x + dz * view.z) / d))) / RAD;
      if ((d < 12 && angle < 42) || (d < 30 && angle < 20)) return true;
    }
  }
  return false;
}

// Half sizes of the strips the scatter keeps off (market rows).
const ROW_HALF = [0.5, 15.3];

// The scene's own items plus its scatter, each {id, x, z, rot, scatter}.
export function sceneLayout(scene, groundY = () => 0) {
  const items = (scene.items ?? []).map((it) => ({ ...it, rot: it.rot ?? 0 }));
  const out = items.map((it) => ({ ...it, scatter: false }));
  const placed = [...items];
  for (const s of scene.scatter ?? []) {
    const rand = parkMiller(s.seed ?? 1);
    const [r0, r1] = s.r ?? [0, 30];
    const [cx, cz] = s.c ?? [0, 0];
    let made = 0;
    for (let tries = 0; made < s.n && tries < 30 * s.n; tries++) {
      const rad = Math.sqrt(r0 * r0 + rand() * (r1 * r1 - r0 * r0));
      const deg = s.arc ? s.arc[0] + rand() * (s.arc[1] - s.arc[0]) : rand() * 360;
      const id = s.ids[Math.floor(rand() * s.ids.length) % s.ids.length];
      const rot = rand() * 360;
      const x = cx + rad * Math.sin(deg * RAD);
      const z = cz + rad * Math.cos(deg * RAD);
      const tree = isTree(id);
      const gap = tree ? 2.2 : 0.9;
      const crowded = placed.some((p) => {
        const own = p.id === 'marketrow' ? 0 : isTree(p.id) ? 2 : 5;
        return Math.hypot(p.x - x, p.z - z) < own + gap;
      });
      if (crowded) continue;
      const onRow = items.some((p) => {
        if (p.id !== 'marketrow') return false;
        const [lx, lz] = turnXZ([x - p.x, z - p.z], -(p.rot ?? 0));
        return Math.abs(lx) <= ROW_HALF[1] && Math.abs(lz) <= ROW_HALF[0] + 0.5;
      });
      if (onRow || inCameraWay(scene, x, z, tree, groundY)) continue;
      const thing = { id, x, z, rot, scatter: true };
      placed.push(thing);
      out.push(thing);
      made++;
    }
  }
  return out;
}

// The share of the film at which each thing appears: buildings first, then
// vegetation and rocks nearest the subject first, then the rest.
export function popShares(layout, subject = { x: 0, z: 0 }) {
  const shares = new Array(layout.length);
  const buildings = [];
  const growth = [];
  const rest = [];
  layout.forEach((it, i) => {
    if (!it.scatter && isBuilding(it.id)) buildings.push(i);
    else if (isTree(it.id) || /rock/.test(it.id)) growth.push(i);
    else rest.push(i);
  });
  buildings.forEach((k, i) => { shares[k] = 0.06 + Math.min(0.12, 0.02 * i); });
  growth.sort((a, b) => Math.hypot(layout[a].x - subject.x, layout[a].z - subject.z) - Math.hypot(layout[b].x - subject.x, layout[b].z - subject.z));
  growth.forEach((k, i) => { shares[k] = 0.22 + (growth.length > 1 ? (0.3 * i) / (growth.length - 1) : 0); });
  rest.forEach((k, i) => { shares[k] = 0.56 + Math.min(0.16, 0.04 * i); });
  return shares;
}

// The bearing the camera looks along at the start, in degrees.
export function viewBearing(scene) {
  const { pos, target } = cameraPose(scene.from, scene.fov ?? 46);
  return Math.atan2(target.x - pos.x, target.z - pos.z) / RAD;
}

// The turn that orients a scene: its own turn at a real spot; toward the
// landscape's peaks; or the sun at its bearing relative to the view.
export function sceneTurn(scene, { peakBearing = null, sunBearing = null } = {}) {
  if (scene.at && Number.isFinite(scene.turn)) return scene.turn;
  if (scene.face === 'peaks' && Number.isFinite(peakBearing)) return peakBearing - viewBearing(scene);
  if (Number.isFinite(scene.sun) && Number.isFinite(sunBearing)) return sunBearing - scene.sun - viewBearing(scene);
  return 0;
}

// Frame addresses: the parts the user or a scene list gives are encoded.
export function frameAddress(base, prefix, id, i) {
  return `${base}/api/frame?shot=${encodeURIComponent(`${prefix ?? ''}${id}`)}&i=${i}`;
}

export function matchedAddress(base, name, now = Date.now()) {
  return `${base}/survey/media/_mm/${encodeURIComponent(name)}.json?${now}`;
}
