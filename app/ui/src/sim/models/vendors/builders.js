// One procedural builder per product group, drawn from a vendor record's
// size ([width, depth, height] in metres), its colours (defaults per part)
// and its feature flags. Every model stands on y = 0, faces +Z and carries a
// maker's plate on its front. Geometry only, like the other builders.
import { kit } from '../kit.js';
import { PALETTE as P } from '../palette.js';
import { wheel } from '../shapes.js';

const DEFAULTS = {
  'power-station': { body: '#3A3D40', trim: '#1E2124', handle: '#2A2C2E', panel: '#15171A' },
  'home-battery': { body: '#E9E9E6', trim: '#B9BDC0', panel: '#2A2D30' },
  'solar-panel': { panel: P.panel, frame: P.frame, trim: '#2E3236' },
  inverter: { body: '#3B6FB0', trim: '#1E2226', panel: '#15171A' },
  generator: { body: '#C8322B', trim: '#2A2C2E', handle: '#1E2124', panel: '#2A2D30' },
  fridge: { body: '#5E666D', trim: '#2A2D30', handle: '#1E2124', panel: '#15171A' },
  'wood-stove': { body: '#26282A', trim: '#3A3C3E', glass: '#6B3A1E', pipe: '#1E1F20' },
  'compost-toilet': { body: '#EDEBE4', trim: '#C9C6BC', handle: '#3A3D40' },
  'water-filter': { body: '#C9CED2', trim: '#8E9AA3', handle: '#2A2D30' },
  'water-pump': { body: '#2F6FA8', trim: '#5E666D', panel: '#2A2D30' },
};
const PLATE = '#D9D6CC';

const size = (r) => {
  const [w, d, h] = r.dims ?? [0.5, 0.5, 0.5];
  return { w: Math.max(w, 0.02), d: Math.max(d, 0.02), h: Math.max(h, 0.02) };
};
const paint = (r) => ({ ...DEFAULTS[r.cat], ...(r.colors ?? {}) });

// The maker's plate: a small light plate on the front face at height y.
function plate(k, w, y, z) {
  k.plate(PLATE, Math.min(0.3, w * 0.4), Math.min(0.06, w * 0.1), 0, y, z + 0.006);
}

function powerStation(k, r) {
  const { w, d, h } = size(r);
  const c = paint(r);
  const f = r.f ?? {};
  const lift = f.wheels ? Math.min(0.08, h * 0.12) : 0.01;
  const body = h - lift - (f.topHandles ? Math.min(0.06, h * 0.12) : 0);
  k.rbox('case', c.body, w, body, d, 0, lift, 0, Math.min(0.04, w * 0.08));
  k.box('trim', c.trim, w * 1.01, body * 0.06, d * 1.01, 0, lift + body * 0.02, 0);
  k.box('display', c.panel, w * 0.38, body * 0.22, 0.01, -w * 0.2, lift + body * 0.6, d / 2);
  k.box('outlets', c.panel, w * 0.44, body * 0.22, 0.01, w * 0.2, lift + body * 0.3, d / 2);
  for (const s of [-1, 1]) k.box('socket', '#0D0E10', w * 0.06, body * 0.08, 0.012, w * (0.2 + s * 0.1), lift + body * 0.37, d / 2);
  if (f.display !== false) k.box('screen', '#6FA3C8', w * 0.28, body * 0.14, 0.012, -w * 0.2, lift + body * 0.64, d / 2, undefined, { glow: false });
  if (f.topHandles) {
    const top = lift + body;
    for (const s of [-1, 1]) k.bar('handle', c.handle, [s * w * 0.32, top, -d * 0.3], [s * w * 0.32, top, d * 0.3], Math.min(0.03, w * 0.06));
    for (const s of [-1, 1]) for (const e of [-1, 1]) k.box('handle', c.handle, 0.02, h - top, 0.02, s * w * 0.32, top, e * d * 0.3);
  }
  if (f.wheels) for (const s of [-1, 1]) wheel(k, s * w * 0.42, lift, -d * 0.3, lift, Math.min(0.05, w * 0.1));
  if (f.telescopingHandle) {
    for (const s of [-1, 1]) k.bar('handle', c.handle, [s * w * 0.3, lift + body, -d / 2 + 0.02], [s * w * 0.3, lift + body + h * 0.4, -d / 2 + 0.02], 0.018);
    k.bar('handle', c.handle, [-w * 0.32, lift + body + h * 0.4, -d / 2 + 0.02], [w * 0.32, lift + body + h * 0.4, -d / 2 + 0.02], 0.025);
  }
  plate(k, w, lift + body * 0.1, d / 2);
}

function homeBattery(k, r) {
  const { w, d, h } = size(r);
  const c = paint(r);
  const f = r.f ?? {};
  const back = f.wallMount ? 0.03 : 0;
  if (f.wallMount) k.box('backboard', P.plank, w + 0.2, h + 0.15, back, 0, 0, -d / 2 - back / 2);
  k.rbox('case', c.body, w, h, d, 0, 0, 0, Math.min(0.03, d * 0.2));
  k.box('trim', c.trim, w * 0.9, 0.012, 0.01, 0, h * 0.9, d / 2);
  k.box('light', '#7FD37A', w * 0.3, 0.01, 0.012, 0, h * 0.85, d / 2, undefined, { glow: true });
  if (f.display) k.box('screen', c.panel, w * 0.3, h * 0.08, 0.012, 0, h * 0.7, d / 2);
  plate(k, w, h * 0.08, d / 2);
}

// A framed module tilted 30° on a low stand, its low edge and face toward +x;
// the record's width runs along z (the roof's ridge), its depth down the slope.
function solarPanel(k, r) {
  const { w, d } = size(r);
  const c = paint(r);
  const tilt = k.deg(30);
  const t = Math.max(0.03, Math.min(0.05, (r.dims?.[2] ?? 0.035)));
  const low = 0.35;
  const rise = Math.sin(tilt) * d;
  const run = Math.cos(tilt) * d;
  const mid = low + rise / 2;
  // the module keeps its own length d; turned down toward +x by the tilt it spans run along x and
  // rise in height, its face (normal) pointing up and toward +x
  const turn = { rz: -tilt };
  const [nx, ny] = [Math.sin(tilt), Math.cos(tilt)];
  k.box('frame', c.frame, d, t, w, 0, mid, 0, turn);
  // the cell layer on top of the frame, inside its rim
  k.box('cells', c.panel, d * 0.96, 0.008, w * 0.97, t * nx, mid + t * ny, 0, turn);
  for (const z of [-w * 0.4, w * 0.4]) {
    k.bar('leg', c.trim, [run / 2 - 0.05, 0, z], [run / 2 - 0.05, low, z], 0.04);
    k.bar('leg', c.trim, [-run / 2 + 0.05, 0, z], [-run / 2 + 0.05, low + rise, z], 0.04);
  }
  k.box('junction', c.trim, 0.12, 0.06, 0.1, -0.07 * nx, mid - 0.07 * ny, w * 0.3, turn);
  plate(k, 0.3, mid - 0.03, w / 2);
}

function inverter(k, r) {
  const { w, d, h } = size(r);
  const c = paint(r);
  const f = r.f ?? {};
  const y0 = f.wallMount ? 0.9 : 0;
  if (f.wallMount) {
    k.box('backboard', P.plank, w + 0.25, h + 0.3, 0.03, 0, y0 - 0.15, -d / 2 - 0.015);
    for (const s of [-1, 1]) k.box('post', P.timber, 0.08, y0 + h + 0.15, 0.08, s * (w / 2 + 0.08), 0, -d / 2 - 0.07);
  }
  k.rbox('case', c.body, w, h, d, 0, y0, 0, Math.min(0.02, d * 0.2));
  for (let i = 0; i < 5; i++) for (const s of [-1, 1]) k.box('fin', c.trim, 0.008, h * 0.5, d * 0.8, s * (w / 2 + 0.004), y0 + h * 0.25, 0);
  k.box('screen', c.panel, w * 0.4, h * 0.12, 0.01, 0, y0 + h * 0.72, d / 2);
  k.box('light', '#7FD37A', 0.02, 0.02, 0.012, w * 0.3, y0 + h * 0.75, d / 2, undefined, { glow: true });
  plate(k, w, y0 + h * 0.1, d / 2);
}

function generator(k, r) {
  const { w, d, h } = size(r);
  const c = paint(r);
  const f = r.f ?? {};
  const lift = f.wheels ? Math.min(0.1, h * 0.15) : 0.03;
  const body = h * 0.86 - lift;
  for (const s of [-1, 1]) for (const e of [-1, 1]) k.box('foot', c.trim, 0.05, lift, 0.05, s * w * 0.4, 0, e * d * 0.38);
  k.rbox('case', c.body, w, body, d, 0, lift, 0, Math.min(0.08, Math.min(w, d) * 0.18));
  for (let i = 0; i < 6; i++) k.box('vent', c.trim, 0.01, body * 0.4, d * 0.08, w / 2 + 0.004, lift + body * 0.3, -d * 0.3 + i * d * 0.12);
  k.box('controls', c.panel, w * 0.5, body * 0.3, 0.012, 0, lift + body * 0.35, d / 2);
  for (const s of [-1, 1]) k.box('socket', '#0D0E10', w * 0.06, body * 0.08, 0.014, s * w * 0.12, lift + body * 0.45, d / 2);
  const top = lift + body;
  for (const e of [-1, 1]) k.bar('handle', c.handle, [0, top, e * d * 0.3], [0, h, e * d * 0.3], 0.025);
  k.bar('handle', c.handle, [0, h, -d * 0.3], [0, h, d * 0.3], 0.035);
  if (f.wheels) for (const s of [-1, 1]) wheel(k, s * w * 0.45, lift, -d * 0.32, lift, 0.06);
  plate(k, w, lift + body * 0.12, d / 2);
}

function fridge(k, r) {
  const { w, d, h } = size(r);
  const c = paint(r);
  const lidH = Math.min(0.08, h * 0.15);
  k.rbox('case', c.body, w, h - lidH, d, 0, 0, 0, Math.min(0.03, w * 0.05));
  k.box('bumper', c.trim, w * 1.02, 0.05, d * 1.02, 0, 0, 0);
  k.rbox('lid', c.trim, w * 0.98, lidH, d * 0.98, 0, h - lidH, 0, Math.min(0.02, lidH * 0.3));
  for (const s of [-1, 1]) k.bar('handle', c.handle, [s * (w / 2 + 0.02), h * 0.55, -d * 0.2], [s * (w / 2 + 0.02), h * 0.55, d * 0.2], 0.025);
  k.box('controls', c.panel, w * 0.22, h * 0.12, 0.012, w * 0.28, h * 0.45, d / 2);
  k.box('screen', '#6FA3C8', w * 0.1, h * 0.05, 0.014, w * 0.28, h * 0.48, d / 2);
  plate(k, w, h * 0.2, d / 2);
}

function woodStove(k, r) {
  const { w, d, h } = size(r);
  const c = paint(r);
  const legs = h * 0.28;
  const body = h - legs;
  for (const s of [-1, 1]) for (const e of [-1, 1]) k.box('leg', c.body, 0.05, legs, 0.05, s * (w / 2 - 0.04), 0, e * (d / 2 - 0.05));
  k.box('firebox', c.body, w, body, d, 0, legs, 0);
  k.box('top', c.trim, w * 1.06, 0.03, d * 1.04, 0, h - 0.03, 0);
  k.box('door', c.trim, w * 0.8, body * 0.68, 0.025, 0, legs + body * 0.14, d / 2 + 0.012);
  k.box('glass', c.glass, w * 0.6, body * 0.44, 0.01, 0, legs + body * 0.26, d / 2 + 0.026, undefined, { glow: true });
  k.cyl('pipe', c.pipe, 0.076, 0.076, 1.4, 0, h, -d * 0.15, 14);
  plate(k, w, legs + body * 0.04, d / 2);
}

function compostToilet(k, r) {
  const { w, d, h } = size(r);
  const c = paint(r);
  const f = r.f ?? {};
  // the closed lid is the top of the record's height: seat ring (0.03) and lid (0.025) above the bowl
  const seat = Math.max(h * 0.6, h - 0.055);
  k.rbox('base', c.body, w, seat * 0.62, d, 0, 0, 0, Math.min(0.05, w * 0.1));
  k.rbox('bowl', c.body, w * 0.92, seat * 0.38, d * 0.9, 0, seat * 0.62, 0, Math.min(0.05, w * 0.1));
  k.cyl('seat', c.trim, w * 0.36, w * 0.36, 0.03, 0, seat, d * 0.06, 20);
  k.box('lid', c.trim, w * 0.74, 0.025, d * 0.72, 0, seat + 0.03, d * 0.04);
  if (f.crank !== false) {
    k.bar('crank', c.handle, [w / 2, seat * 0.35, 0], [w / 2 + 0.06, seat * 0.35, 0], 0.02);
    k.bar('crank', c.handle, [w / 2 + 0.06, seat * 0.35, 0], [w / 2 + 0.06, seat * 0.35 + 0.1, 0], 0.02);
  }
  if ((r.s?.fan_w ?? 0) > 0 || f.fan) k.cyl('vent', c.handle, 0.03, 0.03, h - seat * 0.5, -w * 0.3, seat * 0.5, -d / 2 - 0.03, 10);
  plate(k, w, seat * 0.18, d / 2);
}

function waterFilter(k, r) {
  const { w, d, h } = size(r);
  const c = paint(r);
  const f = r.f ?? {};
  if (f.wholeHouse) {
    const n = Math.max(1, Math.min(3, r.f?.stages ?? 2));
    const cw = w / n;
    k.box('bracket', c.trim, w, 0.06, d * 0.3, 0, h - 0.08, -d * 0.35);
    for (let i = 0; i < n; i++) {
      const x = -w / 2 + cw * (i + 0.5);
      k.cyl('housing', c.body, cw * 0.4, cw * 0.4, h * 0.82, x, 0.02, 0, 18);
      k.cyl('cap', c.trim, cw * 0.44, cw * 0.44, h * 0.12, x, h * 0.84, 0, 18);
    }
    k.tube('pipe', c.handle, [-w / 2 - 0.05, h * 0.9, 0], [w / 2 + 0.05, h * 0.9, 0], 0.02);
    plate(k, w, h * 0.4, Math.min(w / n, d) * 0.4);
    return;
  }
  const rad = Math.min(w, d) / 2;
  k.cyl('lower', c.body, rad, rad * 0.96, h * 0.48, 0, 0, 0, 24);
  k.cyl('upper', c.body, rad * 0.98, rad * 0.98, h * 0.46, 0, h * 0.48, 0, 24);
  k.cyl('cap', c.trim, rad * 0.9, rad, h * 0.04, 0, h * 0.94, 0, 24);
  k.ball('knob', c.handle, 0.025, 0, h, 0);
  k.box('spigot', c.handle, 0.03, 0.05, 0.06, 0, h * 0.06, rad + 0.02);
  plate(k, rad * 1.4, h * 0.3, rad * 0.97);
}

function waterPump(k, r) {
  const { w, d, h } = size(r);
  const c = paint(r);
  const long = h > Math.max(w, d) * 2.5;
  if (long) {
    // a submersible pump shown standing on a small stand
    const rad = Math.min(w, d) / 2;
    k.box('stand', c.trim, rad * 4, 0.04, rad * 4, 0, 0, 0);
    k.cyl('motor', c.trim, rad, rad, h * 0.45, 0, 0.04, 0, 16);
    k.cyl('pump', c.body, rad, rad, h * 0.5, 0, 0.04 + h * 0.45, 0, 16);
    k.cyl('outlet', c.trim, rad * 0.5, rad * 0.5, h * 0.05, 0, h * 0.95, 0, 12);
    plate(k, rad * 2, h * 0.3, rad);
    return;
  }
  k.box('base', c.trim, w, 0.03, d, 0, 0, 0);
  k.cyl('motor', c.body, Math.min(h, d) * 0.38, Math.min(h, d) * 0.38, w * 0.6, -w * 0.15, h * 0.45, 0, 18, { rz: Math.PI / 2 });
  k.rbox('head', c.trim, w * 0.3, h * 0.8, d * 0.8, w * 0.33, 0.03, 0, 0.02);
  for (const s of [-1, 1]) k.cyl('port', c.panel, 0.025, 0.025, 0.06, w * 0.33, h * 0.5 + s * h * 0.2, d * 0.4 + 0.03, 10, { rx: Math.PI / 2 });
  plate(k, w * 0.6, h * 0.2, d * 0.4);
}

const BY_GROUP = {
  'power-station': powerStation, 'home-battery': homeBattery, 'solar-panel': solarPanel, inverter, generator, fridge,
  'wood-stove': woodStove, 'compost-toilet': compostToilet, 'water-filter': waterFilter, 'water-pump': waterPump,
};

// The builder {label, build(random) → parts} of a record, or null for an unknown group.
export function vendorBuilder(record, label) {
  const draw = BY_GROUP[record?.cat];
  if (!draw) return null;
  return { label, build: (random) => { const k = kit(random); draw(k, record); return k.parts; } };
}
