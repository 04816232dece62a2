// The sun on the lot's own things: how much of a panel's sun is lost and to
// whom, a garden bed's hours of growing-season sun, the panel's label and the
// spot for a home's ground rack. Pure: the core hands in the placed things
// and the scene's shade casters.
import { sunSamples, planeDirect, panelIrradiance, annualShare, compass, seasonSamples, openHours, seasonWords } from './model.js';
import { prism, prismBlocks, crownMeets, shadeOf as rayShade } from './shade.js';
import { panelFace, panelAzimuth } from './panels.js';
import { hoursText, joinAnd } from '../rules/words.js';

const PANEL_REACH = 120;
const GARDEN_REACH = 90;
const GARDEN_LIFT = 0.35;

// A placed thing as the sun sees it: {uid, x, z, rot, base (ground or mount
// height), height, poly, person, mounted, flat}.
export function thingPrism(t) {
  return prism(t.poly, t.base + t.height, { uid: t.uid });
}

// The way a panel faces: the mount's tilt, else its model's, else 30; the
// bearing its face points to (180 without a face entry).
export function panelSpot(placed, builder) {
  const tilt = Number.isFinite(placed.mount?.tilt) && placed.mount.tilt > 0 ? placed.mount.tilt
    : panelFace(builder)?.tilt ?? 30;
  return { tilt, az: panelAzimuth(builder, placed.rot ?? 0) };
}

// Shade on a panel: {loss 0..1, by (uid of the placed thing casting most) }.
// scene: {lat, things, crowns, prisms}; panel: the placed thing (with
// builder); options.every (sun positions between rays, 2), options.byVariant
// (the placement rule's: skips people and mounted things).
export function panelShade(panel, scene, { every = 2, byVariant = false } = {}) {
  const lat = Number.isFinite(scene.lat) ? scene.lat : 37;
  const { tilt, az } = panelSpot(panel, panel.builder);
  const y = (panel.mount ? panel.mount.y : panel.ground + 0.6) + 0.15;
  const p = [panel.x, y, panel.z];
  const others = scene.things.filter((t) => t.uid !== panel.uid && t.uid !== panel.mount?.on
    && !(byVariant && (t.person || t.mounted)));
  const placed = others.map(thingPrism).filter((pr) => pr.x1 >= p[0] - PANEL_REACH && pr.x0 <= p[0] + PANEL_REACH
    && pr.z1 >= p[2] - PANEL_REACH && pr.z0 <= p[2] + PANEL_REACH);
  const crowns = (scene.crowns ?? []).filter((c) => Math.abs(c.x - p[0]) <= PANEL_REACH + c.r && Math.abs(c.z - p[2]) <= PANEL_REACH + c.r);
  const houses = (scene.prisms ?? []).filter((pr) => pr.x1 >= p[0] - PANEL_REACH && pr.x0 <= p[0] + PANEL_REACH
    && pr.z1 >= p[2] - PANEL_REACH && pr.z0 <= p[2] + PANEL_REACH);
  const samples = sunSamples(lat);
  let total = 0;
  let blocked = 0;
  const by = new Map();
  let k = 0;
  for (const s of samples) {
    total += panelIrradiance(s, tilt, az) * s.w;
    const direct = planeDirect(s, tilt, az);
    if (direct <= 0) continue;
    if (k++ % every !== 0) continue;
    const own = placed.find((pr) => prismBlocks(pr, p, s.d, PANEL_REACH));
    if (own) {
      const add = every * direct * s.w;
      blocked += add;
      by.set(own.uid, (by.get(own.uid) ?? 0) + add);
      continue;
    }
    const r = rayShade(p, s.d, s.m, lat, crowns, houses, PANEL_REACH);
    if (r.t < 1) blocked += every * direct * s.w * (1 - r.t);
  }
  let top = null;
  let most = 0;
  for (const [uid, v] of by) if (v > most) { most = v; top = uid; }
  return { loss: total > 0 ? Math.min(1, blocked / total) : 0, by: top };
}

// How a panel does against the best spot: its tilt and bearing at the
// latitude, less the share of its sun lost to shade.
export function panelFactor(panel, lat, loss = 0) {
  const { tilt, az } = panelSpot(panel, panel.builder);
  return annualShare(lat, tilt, az) * (1 - loss);
}

// "On the roof, faces south at 36°: 94% of the best spot (6% shaded)".
export function panelLabelText(panel, lat, loss = 0) {
  const { tilt, az } = panelSpot(panel, panel.builder);
  const p = Math.round(panelFactor(panel, lat, loss) * 100);
  const s = Math.round(loss * 100);
  return `${panel.mount ? 'On the roof' : 'On its stand'}, faces ${compass(az)} at ${Math.round(tilt)}°: ${p}% of the best spot${s > 0 ? ` (${s}% shaded)` : ''}`;
}

// The points a bed is tested at: its centre, and two more along its long
// axis when it is long enough.
export function bedPoints(bed) {
  const { shape } = bed;
  const cx = (shape.minX + shape.maxX) / 2;
  const cz = (shape.minZ + shape.maxZ) / 2;
  const hx = (shape.maxX - shape.minX) / 2;
  const hz = (shape.maxZ - shape.minZ) / 2;
  const a = ((bed.rot ?? 0) * Math.PI) / 180;
  const world = (lx, lz) => [bed.x + lx * Math.cos(a) + lz * Math.sin(a), bed.z - lx * Math.sin(a) + lz * Math.cos(a)];
  const pts = [world(cx, cz)];
  const long = Math.max(hx, hz);
  if (long * 0.75 > 0.4) {
    const o = long * 0.75;
    if (hx >= hz) pts.push(world(cx - o, cz), world(cx + o, cz));
    else pts.push(world(cx, cz - o), world(cx, cz + o));
  }
  return pts;
}

// Growing-season sun on a bed: {hours, open, by (uid, "trees", "houses" or
// null)}. scene: {lat, things, cast (ShadeCasters), heightAt}.
export function gardenSun(bed, scene) {
  const lat = Number.isFinite(scene.lat) ? scene.lat : 37;
  const samples = seasonSamples(lat);
  const open = openHours(lat);
  const pts = bedPoints(bed);
  const grown = bed.poly.map(([x, z]) => [x, z]);
  const [bx, bz] = [bed.x, bed.z];
  const reach = Math.max(...grown.map(([x, z]) => Math.hypot(x - bx, z - bz))) + 0.3;
  const placed = scene.things.filter((t) => t.uid !== bed.uid && !t.person && !t.flat).map(thingPrism);
  const blocked = new Map();
  let hours = 0;
  for (const [x, z] of pts) {
    const p = [x, scene.heightAt(x, z) + GARDEN_LIFT, z];
    const near = scene.cast.near(x, z, GARDEN_REACH);
    // Crowns over the bed itself were cleared for it.
    const crowns = near.crowns.filter((c) => Math.hypot(c.x - bx, c.z - bz) > reach);
    for (const s of samples) {
      const own = placed.find((pr) => prismBlocks(pr, p, s.d, GARDEN_REACH));
      let who = own ? own.uid : null;
      if (!who) {
        if (crowns.some((c) => crownMeets(c, p, s.d, GARDEN_REACH))) who = 'trees';
        else if (near.prisms.some((pr) => prismBlocks(pr, p, s.d, GARDEN_REACH))) who = 'houses';
      }
      if (who) blocked.set(who, (blocked.get(who) ?? 0) + s.w / pts.length);
      else hours += s.w / pts.length;
    }
  }
  let by = null;
  let most = 0;
  for (const [k, v] of blocked) if (v > most) { most = v; by = k; }
  return { hours, open, by };
}

// A crop's sun need in hours: the number in its sun note, else 6 for full
// sun and 4 otherwise.
export function sunNeed(crop) {
  const m = /(\d+(?:\.\d+)?)/.exec(String(crop?.sunNote ?? ''));
  if (m) return Number(m[1]);
  return crop?.sun === 'full' ? 6 : 4;
}

// The inspector's garden sentence. crops: [{name, need}] (may be empty).
export function gardenSentence(sun, lat, crops = []) {
  const ok = crops.filter((c) => c.need <= sun.hours + 0.25).map((c) => c.name);
  const want = crops.filter((c) => c.need > sun.hours + 0.25).map((c) => c.name);
  const four = (xs) => (xs.length > 4 ? `${xs.slice(0, 4).join(', ')} and ${xs.length - 4} more` : joinAnd(xs));
  let text = `Sun: ${hoursText(sun.hours)} a day, ${seasonWords(lat)} (open ground here: ${hoursText(sun.open)}). `;
  text += ok.length ? `Good for ${four(ok)}` : 'Too shady for most vegetables';
  if (ok.length && want.length) text += `; ${four(want)} want more`;
  return `${text}.`;
}

// The ground rack's width and depth for n panels of a product (w, d metres):
// two rows tilted 30°.
export function rackSize(n, product) {
  const cols = Math.ceil(n / 2);
  return {
    w: cols * ((product?.w ?? 1) + 0.02) + 0.2,
    d: 2 * ((product?.d ?? 1.7) + 0.02) * Math.cos(Math.PI / 6) + 0.4,
  };
}

const boxesTouch = (a, b) => a.x0 <= b.x1 && a.x1 >= b.x0 && a.z0 <= b.z1 && a.z1 >= b.z0;

// The spot for a home's ground rack of n panels: {x, y, z (home-relative),
// rot 0, n} or null. lot: {heightAt, onProperty, blocked, others (boxes of
// the other placed things), racks (boxes of other homes' racks)}; home:
// {x, z, rot, base, shape}.
export function rackSpot(home, n, product, lot) {
  const { w, d } = rackSize(n, product);
  const s = home.shape;
  const depth = s.maxZ - s.minZ;
  const midZ = (s.minZ + s.maxZ) / 2;
  const midX = (s.minX + s.maxX) / 2;
  const cands = [];
  for (const gap of [2.2, 4.5, 7, 10]) {
    for (const side of [1, -1]) {
      const x = side > 0 ? s.maxX + gap + w / 2 : s.minX - gap - w / 2;
      for (const dz of [0, 0.4, -0.4]) cands.push([x, midZ + dz * depth]);
    }
  }
  for (const gap of [2.5, 5]) for (const x of [s.maxX - w / 2, s.minX + w / 2]) cands.push([x, s.minZ - gap - d / 2]);
  for (const gap of [7, 11]) cands.push([midX, s.maxZ + gap + d / 2]);
  const a = ((home.rot ?? 0) * Math.PI) / 180;
  const toWorld = (lx, lz) => [home.x + lx * Math.cos(a) + lz * Math.sin(a), home.z - lx * Math.sin(a) + lz * Math.cos(a)];
  for (const [lx, lz] of cands) {
    const corners = [[-w / 2, -d / 2], [w / 2, -d / 2], [w / 2, d / 2], [-w / 2, d / 2]].map(([u, v]) => toWorld(lx + u, lz + v));
    const centre = toWorld(lx, lz);
    const pts = [...corners, centre];
    if (!pts.every(([x, z]) => lot.onProperty(x, z) && !lot.blocked(x, z))) continue;
    const hs = corners.map(([x, z]) => lot.heightAt(x, z));
    if (Math.max(...hs) - Math.min(...hs) > 0.45) continue;
    const xs = corners.map((c) => c[0]);
    const zs = corners.map((c) => c[1]);
    const box = { x0: Math.min(...xs) - 0.5, x1: Math.max(...xs) + 0.5, z0: Math.min(...zs) - 0.5, z1: Math.max(...zs) + 0.5 };
    if ((lot.others ?? []).some((b) => boxesTouch(box, b)) || (lot.racks ?? []).some((b) => boxesTouch(box, b))) continue;
    const r2 = (v) => Math.round(v * 100) / 100;
    return { x: r2(lx), y: r2(lot.heightAt(centre[0], centre[1]) - (home.base ?? 0)), z: r2(lz), rot: 0, n };
  }
  return null;
}
