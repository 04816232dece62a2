// Composite shapes the builders share: houses, tents, vehicles, tanks, solar
// racks, trees, crops, animals and people. Each draws into a kit (kit.js).
import { PALETTE as P } from './palette.js';

const TAU = Math.PI * 2;

export function wheel(k, x, y, z, r, width = 0.2, colour = P.rubber) {
  k.cyl('wheel', colour, r, r, width, x, y, z, 14, { rz: Math.PI / 2 });
  k.cyl('hub', P.galv, r * 0.45, r * 0.45, width + 0.02, x, y, z, 10, { rz: Math.PI / 2 });
}

// A window pane with its trim on a wall face; face 'z' (front/back) or 'x'.
export function windowOn(k, face, u, y, at, w = 0.8, h = 0.9) {
  if (face === 'z') {
    k.box('window_trim', P.trim, w + 0.12, h + 0.12, 0.05, u, y - 0.06, at);
    k.box('window', P.window, w, h, 0.07, u, y, at, undefined, { glass: true });
  } else {
    k.box('window_trim', P.trim, 0.05, h + 0.12, w + 0.12, at, y - 0.06, u);
    k.box('window', P.window, 0.07, h, w, at, y, u, undefined, { glass: true });
  }
}

// A house: walls, a roof of the given style, a door on the front (+Z) and
// windows. Options: w, d, wall, ridge, base, wallC, roofC, doorC, overhang,
// roof ('gable', 'shed', 'gambrel', 'flat', 'aframe', 'arch'), windows,
// chimney, porch, sideWindows.
export function house(k, o) {
  const w = o.w, d = o.d, base = o.base ?? 0.3, wall = o.wall ?? 2.4, ridge = o.ridge ?? 1.4;
  const oh = o.overhang ?? 0.3, wallC = o.wallC ?? P.timber, roofC = o.roofC ?? P.roof;
  if (base > 0) k.box('foundation', o.baseC ?? P.concrete, w + 0.1, base, d + 0.1, 0, 0, 0);
  const y0 = base;
  const roof = o.roof ?? 'gable';
  if (roof === 'aframe') {
    const h = wall + ridge;
    k.extrude('walls', wallC, [[-w / 2 + 0.1, 0], [w / 2 - 0.1, 0], [0, h - 0.15]], d - 0.1, 0, y0, 0);
    const slope = Math.hypot(w / 2, h);
    const ang = Math.atan2(h, w / 2);
    for (const s of [-1, 1]) {
      k.box('roof', roofC, slope + oh, 0.14, d + 2 * oh, s * w / 4, y0 + h / 2 - 0.07, 0, { rz: -s * ang });
    }
  } else if (roof === 'arch') {
    const pts = [];
    for (let i = 0; i <= 12; i++) {
      const a = Math.PI * (i / 12);
      pts.push([Math.cos(a) * (w / 2 + 0.05), Math.sin(a) * (wall + ridge) + 0.001]);
    }
    const inner = pts.slice().reverse().map(([x, y]) => [x * 0.96, y * 0.96]);
    k.extrude('walls', wallC, pts.map(([x, y]) => [x * 0.97, y * 0.97]), d - 0.1, 0, y0, 0);
    k.extrude('roof', roofC, [...pts, ...inner], d, 0, y0, 0);
  } else {
    k.box('walls', wallC, w, wall, d, 0, y0, 0);
    const top = y0 + wall;
    if (roof === 'gable') {
      k.extrude('walls', wallC, [[-w / 2, 0], [w / 2, 0], [0, ridge]], d, 0, top, 0);
      const run = w / 2 + oh, drop = (oh * ridge) / (w / 2);
      const slope = Math.hypot(run, ridge + drop);
      const ang = Math.atan2(ridge + drop, run);
      for (const s of [-1, 1]) {
        k.box('roof', roofC, slope, 0.12, d + 2 * oh, s * (run / 2), top + (ridge - drop) / 2 - 0.02, 0, { rz: -s * ang });
      }
    } else if (roof === 'gambrel') {
      const lower = ridge * 0.6;
      k.extrude('walls', wallC, [[-w / 2, 0], [w / 2, 0], [w * 0.32, lower], [0, ridge], [-w * 0.32, lower]], d, 0, top, 0);
      const segs = [[[-w / 2 - 0.15, -0.1], [-w * 0.32, lower]], [[-w * 0.32, lower], [0, ridge]], [[0, ridge], [w * 0.32, lower]], [[w * 0.32, lower], [w / 2 + 0.15, -0.1]]];
      for (const [[x1, y1], [x2, y2]] of segs) {
        const len = Math.hypot(x2 - x1, y2 - y1);
        k.box('roof', roofC, len + 0.05, 0.12, d + 2 * oh, (x1 + x2) / 2, top + (y1 + y2) / 2 - 0.06, 0, { rz: Math.atan2(y2 - y1, x2 - x1) });
      }
    } else if (roof === 'shed') {
      k.extrude('walls', wallC, [[-w / 2, 0], [w / 2, 0], [w / 2, ridge]], d, 0, top, 0);
      const slope = Math.hypot(w + 2 * oh, ridge * (1 + (2 * oh) / w));
      k.box('roof', roofC, slope, 0.12, d + 2 * oh, 0, top + ridge / 2 - 0.04, 0, { rz: Math.atan2(ridge, w) });
    } else {
      k.box('roof', roofC, w + 2 * oh, 0.18, d + 2 * oh, 0, top, 0);
    }
  }
  // door and windows on the front
  const doorW = o.doorW ?? 0.9, doorH = Math.min(2.0, wall - 0.2);
  const doorX = o.doorX ?? (o.windows ? -w / 4 : 0);
  k.box('door', o.doorC ?? P.door, doorW, doorH, 0.06, doorX, y0, d / 2 + 0.02);
  const n = o.windows ?? 1;
  for (let i = 0; i < n; i++) {
    const u = n === 1 ? (doorX === 0 ? w / 3.2 : w / 4) : -w / 2 + ((i + 1) * w) / (n + 1);
    if (Math.abs(u - doorX) < doorW) continue;
    if (roof !== 'aframe' && roof !== 'arch') windowOn(k, 'z', u, y0 + 0.9, d / 2 + 0.02, Math.min(0.9, w / (n + 2)), 0.9);
  }
  if (o.sideWindows !== false && roof !== 'aframe' && roof !== 'arch') {
    windowOn(k, 'x', 0, y0 + 0.9, w / 2 + 0.02, Math.min(0.9, d / 3), 0.9);
    windowOn(k, 'x', 0, y0 + 0.9, -w / 2 - 0.02, Math.min(0.9, d / 3), 0.9);
  }
  if (roof === 'aframe') windowOn(k, 'z', 0, y0 + wall * 0.9, d / 2 + 0.02, w * 0.3, ridge * 0.6);
  if (o.chimney) k.cyl('chimney', P.iron, 0.1, 0.1, ridge + 1.2, w / 4, y0 + wall, -d / 4, 10);
  if (o.porch) {
    k.box('deck', P.plank, w, 0.12, 1.6, 0, 0, d / 2 + 0.8);
    for (const s of [-1, 1]) k.box('post', P.timber, 0.12, wall + base, 0.12, s * (w / 2 - 0.1), 0, d / 2 + 1.5);
    k.box('roof', roofC, w + 0.2, 0.1, 1.8, 0, base + wall, d / 2 + 0.8, { rx: 0.12 });
  }
}

// A flat steel trailer frame with wheels under a body of length len.
export function trailerChassis(k, w, len, y = 0.45, axles = 1) {
  k.box('chassis', P.iron, w, 0.15, len, 0, y - 0.15, 0);
  k.bar('hitch', P.iron, [0, y - 0.1, len / 2], [0, y - 0.1, len / 2 + 1.1], 0.1);
  for (let a = 0; a < axles; a++) {
    const z = (a - (axles - 1) / 2) * 0.8 - len * 0.05;
    for (const s of [-1, 1]) wheel(k, s * (w / 2 + 0.05), 0.36, z, 0.36, 0.2);
  }
}

// A road vehicle: body, cabin with windows, wheels. Front is +Z.
export function vehicle(k, o) {
  const w = o.w ?? 1.9, len = o.len ?? 4.6, h = o.h ?? 1.5, c = o.colour ?? P.steel;
  const r = o.wheel ?? 0.36;
  k.rbox('body', c, w, h * 0.45, len, 0, r * 0.9, 0, 0.12);
  const cabLen = o.cabLen ?? len * 0.55;
  const cabZ = o.cabZ ?? -len * 0.05;
  k.rbox('cabin', c, w * 0.92, h * 0.45, cabLen, 0, r * 0.9 + h * 0.43, cabZ, 0.15);
  k.box('window', P.window, w * 0.94, h * 0.3, cabLen * 0.85, 0, r * 0.9 + h * 0.5, cabZ, undefined, { glass: true });
  for (const z of [len * 0.32, -len * 0.32]) for (const s of [-1, 1]) wheel(k, s * (w / 2 - 0.1), r, z, r, 0.24);
  k.box('light', P.white, w * 0.7, 0.1, 0.04, 0, r * 0.9 + h * 0.3, len / 2, undefined, { glow: true });
}

// An upright tank with a lid.
export function tank(k, r, h, colour, o = {}) {
  k.cyl('tank', colour, r, r, h, 0, o.y ?? 0, 0, 20);
  k.cyl('lid', o.lidC ?? P.black, r * 0.3, r * 0.3, 0.08, o.lidX ?? 0, (o.y ?? 0) + h, 0, 12);
  if (o.ribs) for (let i = 1; i <= o.ribs; i++) k.cyl('rib', colour, r + 0.02, r + 0.02, 0.05, 0, (o.y ?? 0) + (h * i) / (o.ribs + 1), 0, 20);
}

// Solar panels on a tilted rack: cols × rows of 1 × 1.7 m panels.
export function solarRack(k, cols, rows, o = {}) {
  const pw = o.pw ?? 1.05, ph = o.ph ?? 1.7, tilt = k.deg(o.tilt ?? 30), low = o.low ?? 0.5;
  const W = cols * (pw + 0.03), D = rows * (ph + 0.03);
  const rise = Math.sin(tilt) * D, run = Math.cos(tilt) * D;
  for (let c = 0; c < cols; c++) for (let r = 0; r < rows; r++) {
    const x = -W / 2 + (c + 0.5) * (pw + 0.03);
    const t = (r + 0.5) / rows;
    const y = low + rise * (1 - t), z = -run / 2 + run * t;
    k.box('panel_frame', P.frame, pw, 0.04, ph, x, y - 0.02, z, { rx: tilt });
    k.box('panel', P.panel, pw - 0.04, 0.045, ph - 0.04, x, y - 0.015, z, { rx: tilt }, { shiny: true });
  }
  if (o.posts !== false) {
    const step = Math.max(1, Math.ceil(cols / 2));
    for (let c = 0; c <= cols; c += step) {
      const x = -W / 2 + (c / cols) * W;
      k.bar('rack', P.galv, [x, 0, run / 2 - 0.1], [x, low, run / 2 - 0.1], 0.06);
      k.bar('rack', P.galv, [x, 0, -run / 2 + 0.1], [x, low + rise, -run / 2 + 0.1], 0.06);
      k.bar('rack', P.galv, [x, low, run / 2 - 0.1], [x, low + rise, -run / 2 + 0.1], 0.05);
    }
  }
}

export function conifer(k, h, r, x = 0, z = 0, colour = P.pine) {
  k.cyl('trunk', P.bark, r * 0.12, r * 0.16, h * 0.3, x, 0, z, 8);
  const layers = 4;
  for (let i = 0; i < layers; i++) {
    const f = i / layers;
    k.cone('leaves', colour, r * (1 - f * 0.65), h * 0.38, x, h * 0.18 + f * h * 0.55, z, 9);
  }
}

export function broadleaf(k, h, r, x = 0, z = 0, o = {}) {
  const leafC = o.leafC ?? P.leaf;
  k.cyl('trunk', P.bark, r * 0.09, r * 0.13, h * 0.5, x, 0, z, 8);
  const blobs = o.blobs ?? 5;
  for (let i = 0; i < blobs; i++) {
    const a = (i / blobs) * TAU + k.rand(0, 0.6);
    const d = i === 0 ? 0 : r * k.rand(0.35, 0.55);
    k.ball('leaves', i % 2 ? leafC : (o.leafC2 ?? P.leafDark), r * k.rand(0.5, 0.65), x + Math.cos(a) * d, h * 0.6 + k.rand(0, h * 0.2), z + Math.sin(a) * d, 1, 0.85, 1, 8);
  }
  if (o.fruit) {
    for (let i = 0; i < (o.fruitN ?? 14); i++) {
      const a = k.rand(0, TAU), e = k.rand(-0.3, 0.9);
      const rr = r * 0.95;
      k.ball('fruit', o.fruit, o.fruitR ?? 0.06, x + Math.cos(a) * rr * Math.cos(e), h * 0.68 + Math.sin(e) * rr * 0.7, z + Math.sin(a) * rr * Math.cos(e), 1, 1, 1, 6);
    }
  }
}

export function shrub(k, r, x, z, colour = P.leaf, berry) {
  k.ball('leaves', colour, r, x, r * 0.75, z, 1, 0.85, 1, 8);
  if (berry) for (let i = 0; i < 7; i++) {
    const a = k.rand(0, TAU);
    k.ball('fruit', berry, 0.035, x + Math.cos(a) * r * 0.9, r * k.rand(0.5, 1.2), z + Math.sin(a) * r * 0.9, 1, 1, 1, 5);
  }
}

// A raised bed frame of w × d with soil; answers the soil top height.
export function raisedBed(k, w, d, h = 0.3) {
  const t = 0.05;
  k.box('frame', P.plank, w, h, t, 0, 0, d / 2 - t / 2);
  k.box('frame', P.plank, w, h, t, 0, 0, -d / 2 + t / 2);
  k.box('frame', P.plank, t, h, d, w / 2 - t / 2, 0, 0);
  k.box('frame', P.plank, t, h, d, -w / 2 + t / 2, 0, 0);
  k.box('soil', P.soil, w - 2 * t, h - 0.04, d - 2 * t, 0, 0, 0);
  return h - 0.04;
}

// One crop plant of a kind at (x, y, z).
export function plant(k, kind, x, y, z) {
  const j = () => k.rand(-0.03, 0.03);
  switch (kind) {
    case 'tomato':
      k.bar('stake', P.timber, [x, y, z], [x, y + 1.2, z], 0.025);
      k.ball('leaves', P.leaf, 0.22, x + j(), y + 0.6, z + j(), 1, 2.2, 1, 7);
      for (let i = 0; i < 4; i++) k.ball('fruit', P.fruitRed, 0.045, x + k.rand(-0.18, 0.18), y + k.rand(0.3, 0.9), z + 0.16, 1, 1, 1, 6);
      break;
    case 'corn':
      k.cyl('stalk', '#7FA548', 0.02, 0.025, 1.9, x + j(), y, z + j(), 5);
      for (let i = 0; i < 3; i++) k.box('leaves', P.leaf, 0.5, 0.02, 0.06, x, y + 0.5 + i * 0.4, z, { ry: i * 2.1, rz: 0.5 });
      k.ball('fruit', P.grain, 0.04, x + 0.06, y + 1.1, z, 1, 3, 1, 6);
      k.cone('tassel', P.straw, 0.05, 0.25, x, y + 1.9, z, 5);
      break;
    case 'potato':
      k.ball('soil', P.soil, 0.25, x, y, z, 1, 0.5, 1.4, 7);
      k.ball('leaves', P.leafDark, 0.2, x + j(), y + 0.2, z + j(), 1.2, 0.8, 1.2, 7);
      break;
    case 'squash':
      for (let i = 0; i < 5; i++) k.ball('leaves', P.leaf, 0.16, x + k.rand(-0.3, 0.3), y + 0.12, z + k.rand(-0.3, 0.3), 1.3, 0.4, 1.3, 7);
      k.ball('fruit', P.orange, 0.14, x + 0.15, y + 0.12, z + 0.1, 1.2, 0.9, 1, 8);
      k.ball('fruit', '#E7C94A', 0.09, x - 0.2, y + 0.08, z - 0.1, 1.6, 0.8, 0.8, 8);
      break;
    case 'beans':
      for (let i = 0; i < 3; i++) {
        const a = (i / 3) * TAU;
        k.bar('pole', P.timber, [x + Math.cos(a) * 0.3, y, z + Math.sin(a) * 0.3], [x, y + 1.8, z], 0.025);
      }
      k.cone('leaves', P.leaf, 0.3, 1.5, x, y + 0.1, z, 7);
      break;
    case 'greens':
      for (let i = 0; i < 3; i++) k.ball('leaves', i % 2 ? '#7DBA52' : '#5E9E4A', 0.12, x + k.rand(-0.05, 0.05), y + 0.08, z + k.rand(-0.05, 0.05), 1.2, 0.7, 1.2, 7);
      break;
    case 'pepper':
      k.ball('leaves', P.leafDark, 0.18, x, y + 0.3, z, 1, 1.4, 1, 7);
      for (let i = 0; i < 4; i++) k.ball('fruit', i % 2 ? P.fruitRed : '#4F9A3A', 0.04, x + k.rand(-0.14, 0.14), y + k.rand(0.2, 0.45), z + 0.13, 0.8, 1.5, 0.8, 6);
      break;
    case 'garlic':
      for (let i = 0; i < 5; i++) k.bar('leaves', '#7FAE5A', [x, y, z], [x + k.rand(-0.12, 0.12), y + 0.45, z + k.rand(-0.12, 0.12)], 0.02);
      k.ball('fruit', P.white, 0.05, x, y + 0.03, z, 1, 0.8, 1, 6);
      break;
    case 'sweetpotato':
      for (let i = 0; i < 6; i++) k.ball('leaves', i % 2 ? '#6A8F3A' : '#7E5A7A', 0.1, x + k.rand(-0.35, 0.35), y + 0.06, z + k.rand(-0.35, 0.35), 1.3, 0.5, 1.3, 6);
      break;
    case 'okra':
      k.cyl('stalk', '#6F8F40', 0.025, 0.03, 1.4, x, y, z, 5);
      for (let i = 0; i < 4; i++) k.ball('leaves', P.leaf, 0.18, x + k.rand(-0.12, 0.12), y + 0.5 + i * 0.25, z + k.rand(-0.12, 0.12), 1.3, 0.5, 1.3, 6);
      k.cone('fruit', '#7CB342', 0.03, 0.14, x + 0.08, y + 1.1, z, 5);
      break;
    case 'grain':
      for (let i = 0; i < 5; i++) {
        const px = x + k.rand(-0.1, 0.1), pz = z + k.rand(-0.1, 0.1);
        k.bar('stalk', P.straw, [px, y, pz], [px, y + 0.9, pz], 0.012);
        k.ball('fruit', P.grain, 0.03, px, y + 0.95, pz, 1, 2.5, 1, 5);
      }
      break;
    case 'blueberry':
      shrub(k, 0.45, x, z, '#4E7A45', P.berryBlue);
      break;
    default:
      k.ball('leaves', P.leaf, 0.18, x, y + 0.18, z, 1, 0.9, 1, 7);
  }
}

// A plot of a crop: a raised bed (bed true) or bare rows, n × m plants.
export function cropPlot(k, kind, o = {}) {
  const w = o.w ?? 1.2, d = o.d ?? 2.4, cols = o.cols ?? 2, rows = o.rows ?? 4;
  const top = o.bed === false ? 0 : raisedBed(k, w, d);
  if (o.bed === false) k.box('soil', P.soil, w, 0.06, d, 0, 0, 0);
  for (let c = 0; c < cols; c++) for (let r = 0; r < rows; r++) {
    plant(k, kind, -w / 2 + ((c + 0.5) * w) / cols, top, -d / 2 + ((r + 0.5) * d) / rows);
  }
}

// A four-legged animal facing +Z. spec: len (body length), h (shoulder
// height), body, head, legs colours; ears, horns, wool, snout, tail, spots.
export function quadruped(k, s, x = 0, z = 0, turn = 0) {
  const L = s.len, H = s.h, bodyR = L * 0.3;
  const c = Math.cos(turn), sn = Math.sin(turn);
  const at = (dx, dz) => [x + dx * c + dz * sn, z - dx * sn + dz * c];
  const leg = H - bodyR * 0.6;
  const [bx, bz] = at(0, 0);
  k.ball('animal', s.body, bodyR, bx, H, bz, s.wool ? 1.1 : 0.85, s.wool ? 1.05 : 0.9, 1.7 * (L / (2 * bodyR)) * 0.6, 10);
  if (s.spots) for (let i = 0; i < 3; i++) {
    const [px, pz] = at(k.rand(-0.3, 0.3) * bodyR * 2, k.rand(-0.6, 0.6) * L * 0.4);
    k.ball('animal_spot', s.spots, bodyR * 0.4, px + (px > bx ? 0.02 : -0.02), H + bodyR * 0.3, pz, 1.3, 0.9, 1.3, 7);
  }
  const [hx, hz] = at(0, L * 0.55);
  const headY = H + bodyR * (s.headUp ?? 0.7);
  k.ball('animal_head', s.head ?? s.body, bodyR * 0.5, hx, headY, hz, 0.8, 0.85, 1.3, 8);
  if (s.snout) {
    const [sx, sz] = at(0, L * 0.55 + bodyR * 0.6);
    k.ball('animal_snout', s.snout, bodyR * 0.22, sx, headY - bodyR * 0.1, sz, 1, 0.9, 0.8, 7);
  }
  if (s.ears) for (const side of [-1, 1]) {
    const [ex, ez] = at(side * bodyR * 0.35, L * 0.5);
    k.ball('animal_ear', s.head ?? s.body, bodyR * 0.15, ex, headY + bodyR * 0.35, ez, 0.6, s.ears, 0.4, 6);
  }
  if (s.horns) for (const side of [-1, 1]) {
    const [ex, ez] = at(side * bodyR * 0.18, L * 0.5);
    const [tx, tz] = at(side * bodyR * 0.3, L * 0.35);
    k.tube('animal_horn', s.horns, [ex, headY + bodyR * 0.3, ez], [tx, headY + bodyR * 0.85, tz], bodyR * 0.06, 5);
  }
  for (const [dx, dz] of [[-1, 1], [1, 1], [-1, -1], [1, -1]]) {
    const [lx, lz] = at(dx * bodyR * 0.5, dz * L * 0.32);
    k.cyl('animal_leg', s.legs ?? s.body, bodyR * 0.13, bodyR * 0.11, leg + 0.02, lx, 0, lz, 6);
  }
  if (s.tail) {
    const [ax, az] = at(0, -L * 0.5);
    const [bx2, bz2] = at(0, -L * 0.62);
    k.tube('animal_tail', s.tail, [ax, H + bodyR * 0.3, az], [bx2, H - bodyR * 0.5, bz2], bodyR * 0.05, 5);
  }
}

// A bird (hen, duck, turkey) facing +Z.
export function bird(k, s, x = 0, z = 0, turn = 0) {
  const r = s.size ?? 0.18;
  const c = Math.cos(turn), sn = Math.sin(turn);
  const at = (dz, dy) => [x + dz * sn, dy, z + dz * c];
  const [bx, by, bz] = at(0, r * 1.4);
  k.ball('animal', s.body, r, bx, by, bz, 0.85, 0.85, 1.2, 9);
  const [hx, hy, hz] = at(r * 0.95, r * (s.neck ?? 2.2));
  k.ball('animal_head', s.head ?? s.body, r * 0.42, hx, hy, hz, 1, 1, 1, 7);
  const [kx, ky, kz] = at(r * 1.35, r * (s.neck ?? 2.2) - r * 0.05);
  k.ball('animal_beak', s.beak ?? P.beak, r * (s.bill ? 0.22 : 0.14), kx, ky, kz, s.bill ? 1.3 : 0.8, 0.5, s.bill ? 1.8 : 1.2, 5);
  if (s.comb) k.ball('animal_comb', s.comb, r * 0.18, hx, hy + r * 0.4, hz, 0.5, 1, 1.2, 5);
  const [tx, ty, tz] = at(-r * 1.05, r * 1.75);
  k.ball('animal_tail', s.tail ?? s.body, r * (s.fan ? 0.8 : 0.4), tx, ty, tz, s.fan ? 1.8 : 0.6, 1.2, 0.5, 6);
  for (const side of [-1, 1]) {
    k.cyl('animal_leg', s.legs ?? P.beak, r * 0.06, r * 0.06, r * 0.8, bx + side * r * 0.25 * c, 0, bz - side * r * 0.25 * sn, 4);
  }
}

// A person facing +Z. s: height, shirt, legs, skin, hair, long (hair).
export function person(k, s) {
  const H = s.height ?? 1.75, f = H / 1.75;
  const legH = 0.85 * f, torsoH = 0.62 * f;
  for (const side of [-1, 1]) {
    k.cyl('legs', s.legs ?? P.denim, 0.07 * f, 0.065 * f, legH, side * 0.1 * f, 0, 0, 8);
    k.rbox('shoes', P.black, 0.11 * f, 0.07 * f, 0.24 * f, side * 0.1 * f, 0, 0.04 * f, 0.03);
  }
  k.rbox('torso', s.shirt, 0.4 * f, torsoH, 0.22 * f, 0, legH - 0.03, 0, 0.08 * f);
  for (const side of [-1, 1]) {
    k.cyl('arms', s.shirt, 0.05 * f, 0.05 * f, 0.32 * f, side * 0.25 * f, legH + torsoH - 0.32 * f, 0, 7);
    k.cyl('arms', s.skin ?? P.skin, 0.045 * f, 0.04 * f, 0.28 * f, side * 0.25 * f, legH + torsoH - 0.6 * f, 0, 7);
  }
  k.cyl('neck', s.skin ?? P.skin, 0.05 * f, 0.05 * f, 0.08 * f, 0, legH + torsoH - 0.02, 0, 7);
  const headY = legH + torsoH + 0.16 * f;
  k.ball('head', s.skin ?? P.skin, 0.11 * f, 0, headY, 0, 0.92, 1.08, 1, 12);
  k.ball('hair', s.hair ?? P.hair, 0.115 * f, 0, headY + 0.03 * f, -0.015 * f, 0.95, 0.95, 1, 12);
  if (s.long) k.rbox('hair', s.hair ?? P.hair, 0.22 * f, 0.3 * f, 0.1 * f, 0, headY - 0.28 * f, -0.07 * f, 0.04);
  if (s.hat) k.cyl('hat', s.hat, 0.19 * f, 0.19 * f, 0.02 * f, 0, headY + 0.08 * f, 0, 14);
}

// Fence posts with rails (or wire) along X over len metres.
export function fenceRun(k, len, o = {}) {
  const h = o.h ?? 1.2, posts = Math.max(2, Math.round(len / (o.span ?? 2.4)) + 1);
  for (let i = 0; i < posts; i++) {
    const x = -len / 2 + (i * len) / (posts - 1);
    k.box('post', o.postC ?? P.darkTimber, 0.1, h + 0.1, 0.1, x, 0, o.z ?? 0);
  }
  for (const y of o.rails ?? [0.35, 0.75, 1.1]) {
    k.box('rail', o.railC ?? P.timber, len, o.wire ? 0.015 : 0.08, o.wire ? 0.015 : 0.04, 0, y * (h / 1.2), o.z ?? 0);
  }
}
