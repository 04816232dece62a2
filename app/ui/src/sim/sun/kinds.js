// Tree kinds and the guess of a measured tree's kind from its crown shape,
// the laser's stop, the winter and summer satellite greenness and the summer
// infrared photo. Pure.

export const TREE_KINDS = Object.freeze([
  Object.freeze({ id: 'pine', label: 'Pine' }),
  Object.freeze({ id: 'cedar', label: 'Cedar' }),
  Object.freeze({ id: 'oak', label: 'Oak' }),
  Object.freeze({ id: 'maple', label: 'Maple' }),
  Object.freeze({ id: 'sweetgum', label: 'Sweetgum' }),
  Object.freeze({ id: 'poplar', label: 'Tulip poplar' }),
  Object.freeze({ id: 'other', label: 'Other' }),
  Object.freeze({ id: 'gone', label: 'Gone' }),
]);

export const EVERGREEN_KINDS = Object.freeze(new Set(['pine', 'cedar']));
export const kindLabel = (id) => TREE_KINDS.find((k) => k.id === id)?.label ?? null;

// The vegetation model a kind is drawn with.
export const KIND_MODEL = Object.freeze({
  pine: 'vegPonderosa', cedar: 'vegJuniper', oak: 'vegOak', maple: 'vegMaple', sweetgum: 'vegMaple', poplar: 'vegCottonwood',
});

// Tree-mix names (the county's recorded genera) as kinds.
const CEDARS = new Set(['juniper', 'arborvitae', 'cypress', 'bald cypress', 'redwood']);
const BROAD = { oak: 'oak', hickory: 'oak', beech: 'oak', chestnut: 'oak', maple: 'maple', sweetgum: 'sweetgum', 'tulip poplar': 'poplar' };

// {needle, broad}: the heaviest needle-leaved and broadleaf kinds of the tree
// mix; pine and oak when unknown.
export function kindsFromMix(mix) {
  const needleEntry = (mix?.conifer ?? [])[0];
  const needle = needleEntry ? (CEDARS.has(needleEntry.name) ? 'cedar' : 'pine') : 'pine';
  const broadEntry = (mix?.broad ?? []).find((e) => BROAD[e.name]);
  return { needle, broad: broadEntry ? BROAD[broadEntry.name] : 'oak' };
}

// Whether the nearest photo plant within max(3, r) m of the tree was dark
// like needles: true, false, or undefined when none was told apart.
export function photoNeedleAt(tree, plants) {
  const reach = Math.max(3, tree.r ?? 0);
  let best = null;
  let bestD = Infinity;
  for (const p of plants ?? []) {
    if (p.shrub) continue;
    const d = Math.hypot(p.x - tree.x, p.z - tree.z);
    if (d <= reach && d < bestD) { bestD = d; best = p; }
  }
  return typeof best?.conifer === 'boolean' ? best.conifer : undefined;
}

// A point's NDVI in a pair's grid (row 0 north, column 0 west; x grows west).
export function ndviAt(pair, grid, x, z) {
  const step = (2 * pair.half) / pair.n;
  const col = Math.floor((pair.half - x) / step);
  const row = Math.floor((pair.half - z) / step);
  if (col < 0 || row < 0 || col >= pair.n || row >= pair.n) return NaN;
  const v = grid[row * pair.n + col];
  return typeof v === 'number' ? v : NaN;
}

const clamp = (v) => Math.max(-1, Math.min(1, v));

// guessTreeKind(tree, pair, photoNeedle, kinds) → {p, kind, sure, why}.
export function guessTreeKind(tree, pair, photoNeedle, kinds = { needle: 'pine', broad: 'oak' }) {
  let a = 0;
  let wt = 0;
  const why = [];
  if (Number.isFinite(tree.cb) && tree.h > 6) {
    const c = clamp((tree.cb - 0.4) / 0.15);
    a += c;
    wt += 1;
    let s = `Leaves start ${Math.round(tree.cb * 100)}% of the way up its ${Math.round(tree.h)} m`;
    if (c > 0.3) s += ": high, like a pine's crown on a bare trunk";
    else if (c < -0.3) s += ": low, like an oak's or maple's";
    why.push(s);
  }
  if (Number.isFinite(tree.stop)) {
    const c = clamp((tree.stop - 0.62) / 0.1) * 0.8;
    a += c;
    wt += 0.8;
    let s = `Its crown stopped ${Math.round(tree.stop * 100)}% of the laser in the scan`;
    if (c > 0.3) s += ': dense, like needles';
    else if (c < -0.3) s += ': thin, like bare branches';
    why.push(s);
  }
  if (pair) {
    const c = ndviAt(pair, pair.winter, tree.x, tree.z);
    const u = ndviAt(pair, pair.summer, tree.x, tree.z);
    if (Number.isFinite(c) && Number.isFinite(u) && u > 0.25) {
      const s = clamp((c / u - pair.ref) / 0.12);
      const m = Math.max(0, Math.min(1, (u - 0.45) / 0.3));
      if (m >= 0.15) {
        a += s * m;
        wt += m;
        let text = s > 0.3 ? 'Greener than the trees around it' : s < -0.3 ? 'Browner than the trees around it' : 'About as green as the trees around it';
        text += ` in the ${pair.wDate} winter satellite photo, against summer (${pair.sDate})`;
        if (s > 0.3) text += ': evergreen';
        else if (s < -0.3) text += ': it drops its leaves';
        if (m < 0.6) text += ' (its 10 m square is part lawn or roof, so this counts less)';
        why.push(text);
      } else {
        why.push("The satellite photo's 10 m squares mix it with lawn, road or roof here, so they can't say");
      }
    }
  }
  if (photoNeedle === true || photoNeedle === false) {
    a += photoNeedle ? 0.7 : -0.7;
    wt += 0.7;
    why.push(photoNeedle ? 'Darker in the summer infrared photo, like needles' : 'Bright in the summer infrared photo, like broad leaves');
  }
  const p = wt === 0 ? 0.5 : Math.round((1 / (1 + Math.exp(-2.2 * (a / Math.max(1, wt)) * 1.6))) * 100) / 100;
  const sure = p >= 0.75 || p <= 0.25 ? 'likely' : p >= 0.6 || p <= 0.4 ? 'maybe' : 'unsure';
  // With nothing to go on the guess is the broadleaf kind, not a coin toss
  // that lands on needles.
  return { p, kind: wt > 0 && p >= 0.5 ? kinds.needle : kinds.broad, sure, why };
}
