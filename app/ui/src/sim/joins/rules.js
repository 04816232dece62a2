// Which joins a layout has: gutters with their tank links, solar cable,
// cords, propane hoses and lines, water hoses, overflows and drains, each
// priced as part lines with a labour estimate. Pure.
import { rolesOf, withItem } from './roles.js';
import { partLine, ft } from './parts.js';
import { toWorld, toLocal, footprints } from './frame.js';

// How far a join reaches on its own, and when the user draws it (0: cannot be drawn).
export const AUTO_REACH = Object.freeze({ gutter: 4, link: 0.9, pv: 10, cord: 15, gas: 4, gasline: 20, hose: 15, overflow: 8, drain: 8 });
export const DRAWN_REACH = Object.freeze({ gutter: 40, link: 0, pv: 60, cord: 30, gas: 0, gasline: 60, hose: 30, overflow: 40, drain: 40 });

export const joinId = (kind, from, to) => `${kind}:${from}>${to}`;
export const itemKey = (uid) => `item:${uid}`;

const VALVE_OFFSET = { ibc: 0.745, barrel: 0.35, cistern: 1.09 };
const builderOf = (t) => t.item?.builder;
const roles = (t) => rolesOf(t.item);

// The kind of join the user may draw between two placed things, tried both
// ways round in order: {kind, from, to} (uids) or null.
const DRAWABLE = [
  ['gutter', (a, b) => roles(a).roof && roles(b).tank],
  ['pv', (a, b) => roles(a).pv && roles(b).store],
  ['cord', (a, b) => roles(a).store && roles(b).load],
  ['gasline', (a, b) => builderOf(a) === 'propane' && roles(b).gasUse],
  ['hose', (a, b) => roles(a).waterSrc && roles(b).waterUse],
  ['overflow', (a, b) => (builderOf(a) === 'cistern' || builderOf(a) === 'ibc') && roles(b).pond],
  ['drain', (a, b) => roles(a).grey && !roles(a).greySink && roles(b).greySink],
];

export function joinKindBetween(a0, b0) {
  const a = withItem(a0), b = withItem(b0);
  if (!a?.item || !b?.item || a.uid === b.uid) return null;
  for (const [kind, test] of DRAWABLE) {
    if (test(a, b)) return { kind, from: a.uid, to: b.uid };
    if (test(b, a)) return { kind, from: b.uid, to: a.uid };
  }
  return null;
}

// `Join`: {id, kind, from, to, lenM, parts, label, hours, manual?, eave?, at?,
// hang?, via?, posts?, buried?}.
//
// things: [{uid, item (or id), x, z, rot, y?}]; opts.shapeOf(thing) → its scaled shape
// {minX, maxX, minZ, maxZ, maxY, eaves, ridge}; opts.unjoined and opts.joined:
// iterables of join ids ("item:<uid>" in unjoined takes a thing out of every
// join).
export function autoJoins(things, { shapeOf, unjoined = [], joined = [] } = {}) {
  const removed = new Set(unjoined);
  const drawn = new Set(joined);
  const fp = footprints(shapeOf);
  const excluded = (t) => removed.has(itemKey(t.uid));
  const live = things.map(withItem).filter((t) => t?.item && !excluded(t));
  const dist = fp.dist;
  const keep = (id, ...uids) => (drawn.has(id) || !removed.has(id)) && uids.every((u) => !u || !removed.has(itemKey(u)));
  const out = [];

  // The partner of one thing among candidates: a drawn join within its drawn
  // reach first, else the nearest within the automatic reach.
  const partner = (kind, self, candidates, selfIsFrom) => {
    const idOf = (c) => (selfIsFrom ? joinId(kind, self.uid, c.uid) : joinId(kind, c.uid, self.uid));
    const nearest = (list, reach) => {
      let best = null;
      for (const c of list) {
        if (c.uid === self.uid) continue;
        const d = dist(self, c, best ? Math.min(best.d, reach) : reach);
        if (d <= reach && (!best || d < best.d)) best = { c, d };
      }
      return best;
    };
    if (drawn.size) {
      const hit = nearest(candidates.filter((c) => drawn.has(idOf(c))), DRAWN_REACH[kind]);
      if (hit) return { ...hit, id: idOf(hit.c), manual: true };
    }
    const hit = nearest(candidates, AUTO_REACH[kind]);
    return hit ? { ...hit, id: idOf(hit.c), manual: false } : null;
  };

  gutters(live, { fp, dist, removed, drawn, keep, out, shapeOf });

  const is = (role) => live.filter((t) => roles(t)[role]);
  const stores = is('store');
  const runsTo = new Map();
  const count = (map, key) => { const n = (map.get(key) ?? 0) + 1; map.set(key, n); return n; };
  const push = (j) => { out.push(j); return j; };
  const make = (kind, from, to, hit, allowance, parts, label, hours, more = {}) => {
    const lenM = hit.d + allowance;
    const j = { id: hit.id, kind, from, to, lenM, parts: parts(lenM), label, hours: hours(lenM), ...more };
    if (hit.manual) j.manual = true;
    return j;
  };

  for (const p of is('pv')) {
    const hit = partner('pv', p, stores, true);
    if (!hit || !keep(hit.id, p.uid, hit.c.uid)) continue;
    const lenM = hit.d + 1.2;
    const buried = lenM > 6;
    const feet = ft(lenM);
    const parts = [feet <= 10 ? partLine('pv10') : feet <= 20 ? partLine('pv20') : feet <= 30 ? partLine('pv30')
      : partLine('pv50', feet <= 50 ? 1 : Math.ceil(feet / 50))];
    if (/^(delta|river)/.test(hit.c.item.id)) parts.push(partLine('xt60'));
    if (buried) parts.push(partLine('conduit', feet / 10));
    if (count(runsTo, hit.c.uid) > 1) parts.push(partLine('ybranch'));
    push(make('pv', p.uid, hit.c.uid, hit, 1.2, () => parts, buried ? 'Solar cable in buried conduit' : 'Solar cable',
      (m) => (buried ? 1 + m / 6 : 0.3), buried ? { buried: true } : {}));
  }

  for (const l of is('load')) {
    const hit = partner('cord', l, stores, false);
    if (!hit || !keep(hit.id, l.uid, hit.c.uid)) continue;
    push(make('cord', hit.c.uid, l.uid, hit, 1, (m) => [partLine(ft(m) <= 46 ? 'cord50' : 'cord100')], 'Outdoor power cord', () => 0.1));
  }

  const hosed = new Set();
  const small = live.filter((t) => builderOf(t) === 'propane20');
  for (const u of is('gasUse')) {
    const hit = partner('gas', u, small, false);
    if (!hit || !keep(hit.id, u.uid, hit.c.uid)) continue;
    hosed.add(u.uid);
    push(make('gas', hit.c.uid, u.uid, hit, 0.8, () => [partLine('gashose')], 'Propane hose', () => 0.2));
  }

  const large = live.filter((t) => builderOf(t) === 'propane');
  for (const u of is('gasUse')) {
    if (hosed.has(u.uid)) continue;
    const r = roles(u);
    const drawnHere = large.some((c) => drawn.has(joinId('gasline', c.uid, u.uid)));
    if (!r.dwelling && !r.heater && !drawnHere) continue;
    const hit = partner('gasline', u, large, false);
    if (!hit || !keep(hit.id, u.uid, hit.c.uid)) continue;
    push(make('gasline', hit.c.uid, u.uid, hit, 1, (m) => [partLine('gasline', ft(m), 'ft')], 'Buried propane line (installer)', () => 0,
      { buried: true }));
  }

  const hosesFrom = new Map();
  for (const u of is('waterUse')) {
    const hit = partner('hose', u, is('waterSrc'), false);
    if (!hit || !keep(hit.id, u.uid, hit.c.uid)) continue;
    const n = count(hosesFrom, hit.c.uid);
    push(make('hose', hit.c.uid, u.uid, hit, 1, (m) => {
      const feet = ft(m);
      const parts = [feet <= 23 ? partLine('hose25') : partLine('hose50', feet / 48)];
      if (n === 1 && builderOf(hit.c) === 'ibc') parts.push(partLine('ibcAdapter'));
      if (n === 2) parts.push(partLine('yvalve'));
      return parts;
    }, 'Drinking-water hose', () => 0.1));
  }

  const overflowFrom = live.filter((t) => builderOf(t) === 'cistern' || builderOf(t) === 'ibc');
  for (const p of is('pond')) {
    const hit = partner('overflow', p, overflowFrom, false);
    if (!hit || !keep(hit.id, p.uid, hit.c.uid)) continue;
    push(make('overflow', hit.c.uid, p.uid, hit, 1, (m) => [partLine('corrugated', ft(m) / 10)], 'Tank overflow to the pond',
      (m) => 0.5 + m / 10));
  }

  const sinks = is('greySink');
  for (const g of live.filter((t) => roles(t).grey && !roles(t).greySink)) {
    const hit = partner('drain', g, sinks, true);
    if (!hit || !keep(hit.id, g.uid, hit.c.uid)) continue;
    push(make('drain', g.uid, hit.c.uid, hit, 1, (m) => [partLine('drain', ft(m) / 10)], 'Greywater drain', (m) => 1 + m / 5,
      { buried: true }));
  }
  return out;
}

// Tanks of one builder standing within 0.9 m of each other, chained in
// placing order; a removed link (either way) keeps two tanks apart.
function clustersOf(tanks, dist, removed) {
  const seen = new Set();
  const clusters = [];
  for (const t of tanks) {
    if (seen.has(t.uid)) continue;
    seen.add(t.uid);
    const members = [t];
    const edges = new Map([[t.uid, []]]);
    for (let i = 0; i < members.length; i++) {
      const a = members[i];
      for (const b of tanks) {
        if (b === a || builderOf(b) !== builderOf(a)) continue;
        if (removed.has(joinId('link', a.uid, b.uid)) || removed.has(joinId('link', b.uid, a.uid))) continue;
        if (dist(a, b, AUTO_REACH.link) > AUTO_REACH.link) continue;
        if (!edges.has(b.uid)) edges.set(b.uid, []);
        if (!edges.get(a.uid).includes(b)) edges.get(a.uid).push(b);
        if (!seen.has(b.uid)) { seen.add(b.uid); members.push(b); }
      }
    }
    clusters.push({ members, edges });
  }
  return clusters;
}

// The point of an eave nearest a spot on the lot, kept 0.15 m inside its ends.
export function eavePoint(roof, eave, wx, wz) {
  const [lx, lz] = toLocal(roof, wx, wz);
  const lo = eave.a0 + 0.15, hi = eave.a1 - 0.15;
  const along = lo > hi ? (eave.a0 + eave.a1) / 2 : Math.min(hi, Math.max(lo, eave.axis === 'x' ? lx : lz));
  return eave.axis === 'x' ? toWorld(roof, along, eave.off) : toWorld(roof, eave.off, along);
}

// The valve sits on the tank's front (+z), as the models draw it.
export const valveOffset = (t) => VALVE_OFFSET[builderOf(t)] ?? 0.5;
export const valvePoint = (t) => toWorld(t, 0, valveOffset(t));

function gutters(live, { fp, dist, removed, drawn, keep, out, shapeOf }) {
  const roofs = live.filter((t) => roles(t).roof);
  const tanks = live.filter((t) => roles(t).tank);
  const flushes = live.filter((t) => roles(t).flush);
  const usedFlush = new Set();
  const hung = new Set();
  for (const { members, edges } of clustersOf(tanks, dist, removed)) {
    const manual = members.some((t) => roofs.some((r) => drawn.has(joinId('gutter', r.uid, t.uid)) && dist(r, t, DRAWN_REACH.gutter) <= DRAWN_REACH.gutter));
    let best = null;
    for (const t of members) {
      const [cx, cz] = fp.centre(t);
      for (const r of roofs) {
        const reach = manual ? DRAWN_REACH.gutter : AUTO_REACH.gutter;
        if ((manual && !drawn.has(joinId('gutter', r.uid, t.uid))) || dist(r, t, reach) > reach) continue;
        const shape = shapeOf(r);
        (shape.eaves ?? []).forEach((eave, i) => {
          const at = eavePoint(r, eave, cx, cz);
          const d = Math.hypot(at[0] - cx, at[1] - cz);
          if (!best || d < best.d) best = { t, r, eave, i, at, d };
        });
      }
    }
    let start = members[0];
    if (best) {
      const { t, r, eave, i, at, d } = best;
      const id = joinId('gutter', r.uid, t.uid);
      let via = null;
      for (const f of flushes) {
        if (usedFlush.has(f.uid)) continue;
        const fd = dist(f, t, 1.2);
        if (fd <= 1.2 && (!via || fd < via.d)) via = { f, d: fd };
      }
      if (keep(id, r.uid, t.uid, via?.f.uid)) {
        if (via) usedFlush.add(via.f.uid);
        start = t;
        const hangKey = `${r.uid}#${i}`;
        const hang = !hung.has(hangKey);
        hung.add(hangKey);
        const roofY = r.y ?? 0;
        const top = shapeOf(t).maxY + (t.y ?? 0);
        const drop = Math.max(0.5, eave.y + roofY - top);
        const pipe = Math.max(0, d - 0.9);
        const posts = d <= 1.8 ? 0 : Math.max(1, Math.ceil(d / 2.4) - 1);
        const eaveM = eave.a1 - eave.a0;
        const parts = [];
        if (hang) parts.push(partLine('gutter', ft(eaveM) / 10), partLine('endcaps'), partLine('hanger', ft(eaveM) / 2));
        if (posts) {
          const perPost = Math.max(1, Math.floor(3.05 / (Math.max(0.5, shapeOf(t).maxY + 0.25) + 0.6)));
          parts.push(partLine('outlet'), partLine('downspout', ft(drop) / 10), partLine('elbow', 2), partLine('leafEater'),
            partLine('pvc2', ft(pipe) / 10), partLine('post4x4', posts / perPost), partLine('runner2x4', pipe / 2.44),
            partLine('concrete80', posts));
        } else {
          parts.push(partLine('outlet'), partLine('downspout', ft(drop + pipe) / 10), partLine('elbow', pipe > 0.5 ? 3 : 2),
            partLine('leafEater'));
        }
        const barrel = builderOf(t) === 'barrel';
        if (barrel) parts.push(partLine('diverter'));
        else {
          if (!via) parts.push(partLine('firstflush'));
          parts.push(partLine('strainer'));
        }
        let label = barrel ? 'Gutter + leaf eater + barrel diverter'
          : via ? 'Gutter + leaf eater, through the first-flush diverter' : 'Gutter + leaf eater + first flush';
        if (posts) label += `, ${Math.round(ft(pipe))} ft of pipe on ${posts} post${posts === 1 ? '' : 's'}`;
        const j = {
          id, kind: 'gutter', from: r.uid, to: t.uid, lenM: eaveM, parts, label,
          hours: (hang ? 2 + ft(eaveM) / 12 : 0) + 1 + 0.6 * posts, eave: i, at, hang, posts,
        };
        if (via) j.via = via.f.uid;
        if (manual) j.manual = true;
        out.push(j);
      }
    }
    if (members.length > 1) out.push(...links(start, edges, removed, keep));
  }
}

// Link pipes walked breadth-first from the tank the gutter feeds.
function links(start, edges, removed, keep) {
  const list = [];
  const seen = new Set([start.uid]);
  const queue = [start];
  while (queue.length) {
    const a = queue.shift();
    for (const b of edges.get(a.uid) ?? []) {
      if (seen.has(b.uid)) continue;
      seen.add(b.uid);
      queue.push(b);
      const id = joinId('link', a.uid, b.uid);
      if (!keep(id, a.uid, b.uid)) continue;
      const [ax, az] = valvePoint(a), [bx, bz] = valvePoint(b);
      list.push({ id, kind: 'link', from: a.uid, to: b.uid, lenM: Math.hypot(bx - ax, bz - az) + 0.35, parts: [], label: '', hours: 0.5 });
    }
  }
  const b = builderOf(start);
  const total = list.reduce((s, j) => s + j.lenM, 0);
  list.forEach((j, n) => {
    if (b === 'barrel') {
      j.parts = [partLine('barrelLink')];
      j.label = 'Barrel link hose (fill together)';
      return;
    }
    const k = n === 0 ? 2 : 1;
    if (b === 'ibc') j.parts.push(partLine('ibcLink', k));
    j.parts.push(partLine('fem2', k), partLine('tee2', k));
    if (n === 0) j.parts.push(partLine('pvc2', ft(total) / 10));
    j.label = b === 'ibc' ? 'Tote link pipe, valve to valve (fill together)' : 'Tank link pipe (fill together)';
  });
  return list;
}

// The joins that touch the given things, from the join rules run over every
// placed thing (plus a ghost when one is given).
export function joinsTouching(items, uids, { shapeOf, ghost = null, unjoined = [], joined = [] } = {}) {
  const mine = new Set(uids);
  const all = ghost ? [...items, ghost] : items;
  return autoJoins(all, { shapeOf, unjoined, joined })
    .filter((j) => mine.has(j.from) || mine.has(j.to) || mine.has(j.via));
}
