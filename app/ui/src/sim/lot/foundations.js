// Foundations for things on sloping ground: the kinds with their floor
// clearances, the default kind per builder, the jobs, the layout of supports,
// the estimates on the shopping list and the offer the not-flat warning
// makes. Pure.
import { ALIASES } from '../models/builders.js';
import { FT_PER_M, footprintStats, footprintCorners, notFlat } from './ground.js';

export const KINDS = Object.freeze(['piers', 'platform', 'stem', 'skids', 'blocks', 'grade']);

// Floor clearance above the highest ground under the footprint, metres.
export const CLEARANCE = Object.freeze({ piers: 0.46, platform: 0.46, stem: 0.3, skids: 0.2, blocks: 0, grade: 0 });

const BY_KIND = {
  blocks: ['tinyhouse', 'rvtrailer', 'squaredrop', 'teardrop', 'wombat', 'utilityTrailer'],
  platform: ['yurt', 'belltent', 'walltent', 'geodome', 'domehome', 'tipi', 'deck'],
  skids: ['shed', 'outhouse', 'canvasouthouse', 'coop', 'greenhouse', 'smokehouse', 'woodshed', 'rabbitHutch', 'sauna', 'cattlePanelHoop', 'batteryShed'],
  stem: ['modular'],
  piers: ['cabin', 'vtcottage', 'aframe', 'containerCabin', 'bathhouse', 'summerKitchen', 'barn', 'treehouse'],
};
const NONE = ['chickenTractor', 'eggMobile'];

// builder → default kind; each name also answers for the builder it is an
// alias of, so both spellings find it.
export const DEFAULT_KIND = (() => {
  const out = {};
  for (const [kind, list] of Object.entries(BY_KIND)) {
    for (const id of list) {
      out[id] = kind;
      if (ALIASES[id] && !NONE.includes(ALIASES[id])) out[ALIASES[id]] ??= kind;
    }
  }
  return Object.freeze(out);
})();

export const defaultKind = (builder) => DEFAULT_KIND[builder] ?? (ALIASES[builder] ? DEFAULT_KIND[ALIASES[builder]] : undefined) ?? null;

// A foundation job for a thing on a foundation (not grade, not mounted).
// f: its footprint frame {cx, cz, hw, hd, yaw}; under: {gMin, gMax}.
export function foundationJob(t, f, under) {
  if (!t.found || t.found === 'grade' || t.mount || !Object.hasOwn(CLEARANCE, t.found)) return null;
  const floorY = under.gMax + CLEARANCE[t.found];
  const tallest = floorY + (t.found === 'blocks' ? 0.5 : 0) - under.gMin;
  return { uid: t.uid, name: t.name, kind: t.found, cx: f.cx, cz: f.cz, hw: f.hw, hd: f.hd, yaw: f.yaw, floorY, tallest };
}

// Supports along the longer side L and across the shorter W, in the
// footprint's frame: {along, across, spacing, inset, points: [{u, v}]} where
// u runs along L. heightFn (optional) adds each point's ground in the lot.
export function foundationLayout(job, heightFn = null) {
  const longU = job.hw >= job.hd;
  const L = 2 * Math.max(job.hw, job.hd);
  const W = 2 * Math.min(job.hw, job.hd);
  const spacing = job.kind === 'skids' ? Math.min(2.4, L / 2) : 2.4;
  const inset = job.kind === 'blocks' ? 0.45 : 0.18;
  const along = Math.max(2, Math.ceil((L - 2 * inset) / spacing) + 1);
  let rows;
  if (job.kind === 'blocks') rows = [-(W / 2 - 0.35), W / 2 - 0.35];
  else if (job.kind === 'skids') rows = [-(W / 2 - 0.3), W / 2 - 0.3];
  else {
    const k = Math.max(2, Math.ceil((W - 2 * inset) / spacing) + 1);
    rows = Array.from({ length: k }, (_, i) => -W / 2 + inset + ((W - 2 * inset) * i) / (k - 1));
  }
  const points = [];
  for (const v of rows) {
    for (let i = 0; i < along; i++) {
      const u = -L / 2 + inset + ((L - 2 * inset) * i) / (along - 1);
      const p = { u, v };
      // into the job's own x/z frame
      const lx = longU ? u : v;
      const lz = longU ? v : u;
      const c = Math.cos(job.yaw);
      const s = Math.sin(job.yaw);
      p.x = job.cx + lx * c + lz * s;
      p.z = job.cz - lx * s + lz * c;
      if (heightFn) p.ground = heightFn(p.x, p.z);
      points.push(p);
    }
  }
  return { along, across: rows.length, spacing, inset, L, W, longU, rows, points };
}

const ft1 = (m) => (m * FT_PER_M).toFixed(1);

// The estimate of a kind: {name, price} or null (grade).
export function foundationEstimate(kind, e, t, p) {
  switch (kind) {
    case 'blocks': return { name: `Leveling: ${e} block stacks on pads, 4 stabilizer jacks`, price: Math.round(e * (12 + 3.2 * Math.max(1, t / 0.2)) + 160) };
    case 'skids': return { name: `Skids on ${e} block stacks`, price: Math.round(22 * e + 120) };
    case 'stem': return { name: `Stepped stem wall, ${Math.round(FT_PER_M * p)} ft around, to ${ft1(t)} ft tall`, price: Math.round(FT_PER_M * p * (28 + 22 * FT_PER_M * t)) };
    case 'platform': case 'piers':
      return { name: `${kind === 'platform' ? 'Post platform' : 'Pier and beam'}: ${e} footings, 6x6 posts to ${ft1(t)} ft, beams`, price: Math.round(e * (55 + 6 * FT_PER_M * t) + 9 * p) };
    default: return null;
  }
}

// The shopping-list lines of the jobs (derived each time, never stored).
export function foundationLines(jobs) {
  const out = [];
  for (const job of jobs) {
    const layout = foundationLayout(job);
    const est = foundationEstimate(job.kind, layout.points.length, job.tallest, 4 * (job.hw + job.hd));
    if (!est) continue;
    out.push({
      name: `${job.name}: ${est.name} (estimate)`, price: est.price, priceHigh: Math.round(1.5 * est.price),
      vendor: 'Lumber yard / home center', system: 'Foundations', for: job.uid,
    });
  }
  return out;
}

// ------------------------------------------------------------- the offer

export const FOUNDATION_SOURCES = Object.freeze({
  code: { label: 'International Residential Code 2021, chapter 4: footings and foundations', url: '' },
  deck: { label: 'IRC R507 deck posts and footings, with the American Wood Council deck construction guide', url: '' },
  tiny: { label: 'A tiny-home set-up guide: leveling on block stacks and jacks', url: '' },
});
const SOURCE_OF = { skids: 'code', stem: 'code', platform: 'deck', piers: 'deck', blocks: 'tiny' };

export const BUTTONS = Object.freeze({
  blocks: 'Level it on blocks', platform: 'Build a post platform', skids: 'Set it on skids and blocks',
  stem: 'Build a stepped stem wall', piers: 'Build it on piers',
});

// Feet with one decimal below 10 ft, whole above.
export const feetText = (m) => { const f = m * FT_PER_M; return f < 10 ? f.toFixed(1) : String(Math.round(f)); };

export function kindText(kind, tallest, slope) {
  const T = feetText(tallest);
  let text;
  if (kind === 'blocks') {
    text = `Level it on blocks: stacks of concrete block on 16 in pads about every 8 ft down each side, the tallest about ${T} ft`;
    if (tallest > 1.22) text += ' (more than a double stack allows: use engineered piers there)';
    else if (tallest > 0.91) text += ' (double stacks)';
    text += ". Corner jacks steady it but don't carry it.";
  } else if (kind === 'platform') {
    text = `A deck platform on posts: 6x6 posts on concrete footings below the frost line, beams and joists, the tallest post about ${T} ft`;
    if (tallest > 4.27) text += ' (over the 14 ft the code allows: an engineer designs it)';
    else if (tallest > 1.22) text += ' with knee braces';
    text += '.';
  } else if (kind === 'skids') {
    text = `Treated skids on solid concrete blocks, shimmed level, the tallest stack about ${T} ft. A detached shed under 600 sq ft with eaves 10 ft or lower needn't sit below the frost line (IRC R403.1.4.1), but stacks over about 3 ft want real piers.`;
  } else if (kind === 'stem') {
    text = `A concrete stem wall on footings stepped down the slope (footing tops level, steps where the ground drops, at least 12 in below undisturbed ground and the frost line), the tallest wall about ${T} ft. Vent or condition the crawlspace.`;
  } else {
    text = `Pier and beam: concrete footings below the frost line, 6x6 posts and beams up to the floor, the tallest post about ${T} ft`;
    if (tallest > 4.27) text += ' (past 14 ft an engineer designs it)';
    else if (tallest > 1.22) text += ', with knee braces';
    text += '. Wood within 18 in of the soil is pressure-treated (IRC R317).';
  }
  if (slope > 1 / 3) text += ` At ${Math.round(slope * 100)}% the ground is steeper than 1:3, where the code adds setbacks from the slope (IRC R403.1.7): get a geotechnical engineer.`;
  return `${text} This is an estimate from code summaries: your building department, a licensed contractor or an engineer decides the real foundation.`;
}

// The not-flat issue for a thing, or null: only for a thing with a default
// kind, no foundation chosen yet, not mounted, whose footprint is not flat.
// t: {uid, builder, found, mount}; f: its footprint frame; terrain.
export function notFlatIssue(t, f, terrain) {
  if (!terrain || t.mount || t.found) return null;
  const kind = defaultKind(t.builder);
  if (!kind) return null;
  const stats = footprintStats(footprintCorners(f.cx, f.cz, f.hw, f.hd, f.yaw), (x, z) => terrain.natural(x, z));
  if (!notFlat(stats)) return null;
  const floorY = stats.gMax + CLEARANCE[kind];
  const tallest = floorY + (kind === 'blocks' ? 0.5 : 0) - stats.gMin;
  return {
    rule: 'not-flat', uid: t.uid, level: 'check', icon: 'mountain',
    title: `Not flat: ${feetText(stats.drop)} ft of drop across it (${Math.round(stats.slope * 100)}%)`,
    text: kindText(kind, tallest, stats.slope),
    src: FOUNDATION_SOURCES[SOURCE_OF[kind]],
    acts: [{ id: 'found', label: BUTTONS[kind] }, { id: 'cancel', label: 'Cancel' }, { id: 'grade', label: 'Level the ground' }],
    kind, stats,
  };
}

// The choice on the card: one undo step setting the thing's kind, and its
// toast. app: {state, mutate, toast, undoKey, builderOf(uid)}; kind: a kind,
// or 'found' for the thing's default (piers when it has none).
export function chooseFoundation(app, uid, kind) {
  if (!app.state.items.some((x) => x.uid === uid)) return null;
  const chosen = KINDS.includes(kind) ? kind : defaultKind(app.builderOf?.(uid)) ?? 'piers';
  app.mutate((s) => { s.items.find((x) => x.uid === uid).found = chosen; });
  app.toast(chosen === 'grade'
    ? 'Leveled the ground under it (cut and fill)'
    : `Built on its foundation · the parts are on the shopping list · ${app.undoKey()} undoes it`);
  return chosen;
}
