// The position web's graph and its small force simulation, without the DOM:
// nodes grow from the product's root into positions (or theme buckets),
// thinkers and claims; a step of repulsion, springs and damping settles them.

import { findClaim } from './model.js';

export const BUCKETS = Object.freeze([
  { id: 'energy', label: 'Energy & resources', blurb: 'Oil, minerals, net energy and what runs out.' },
  { id: 'economy', label: 'Money, debt & work', blurb: 'Growth, debt, jobs, degrees and the cost of living.' },
  { id: 'complexity', label: 'Collapse & complexity', blurb: 'How complex societies strain, break and simplify.' },
  { id: 'ecology', label: 'Ecology & overshoot', blurb: 'Limits, climate, soil and living within nature.' },
  { id: 'food', label: 'Agriculture & land', blurb: 'Farming, gardens, soil and food systems.' },
  { id: 'society', label: 'Politics & institutions', blurb: 'The state, regulation, schooling and power.' },
  { id: 'technology', label: 'Technology & tools', blurb: 'Which tools serve people and which master them.' },
  { id: 'household', label: 'Household & self-reliance', blurb: 'Shelter, skills, frugality and making at home.' },
  { id: 'community', label: 'Community & place', blurb: 'Neighbours, local economies and shared living.' },
  { id: 'family', label: 'Family & gender dynamics', blurb: 'Men, women, marriage, children and the home.' },
  { id: 'meaning', label: 'Meaning & the good life', blurb: 'Enough, purpose, faith and how to live.' },
].map(Object.freeze));

export const COOLING = 0.975;
export const STOP_BELOW = 0.004;

export function spacing(n) {
  if (n.kind === 'root') return n.r + 20;
  if (n.kind === 'claim') return n.r + 26;
  return n.r + 44;
}

export function restLength(n) {
  const p = n.parent;
  const base = p.r + n.r;
  if (p.kind === 'root') return base + 150;
  if (n.kind === 'claim') return base + 58;
  if (n.kind === 'thinker') return base + 78;
  return base + 104;
}

const rankOf = (row) => (Number.isFinite(row?.rank) ? row.rank : 999);

// rows and thinkers are Maps by thinker id; random answers 0..1.
export function createWeb({ profile, rows, thinkers, lens = 'positions', random = Math.random }) {
  const web = {
    lens, profile, rows, thinkers, random,
    nodes: [], selected: null, f: 0, seq: 0, onHeat: null,
  };
  web.root = makeNode(web, { kind: 'root', label: 'Quorvel', theme: 'root', parent: null, r: 46, fixed: true });
  web.nodes.push(web.root);
  web.selected = web.root;
  openNode(web, web.root);
  return web;
}

function makeNode(web, fields) {
  web.seq += 1;
  return {
    key: `${fields.kind}-${web.seq}`,
    depth: fields.parent ? fields.parent.depth + 1 : 0,
    children: null, open: false, x: 0, y: 0, vx: 0, vy: 0, fixed: false, glyph: '',
    ...fields,
  };
}

function positionNode(web, parent, position) {
  return makeNode(web, {
    kind: 'position', parent, position, label: position.title ?? '', theme: position.theme ?? null,
    r: parent.kind === 'position' ? 23 : 30, glyph: String(position.id ?? '').replace(/^[^\d]/, ''),
  });
}

function thinkerNode(web, parent, id, claims, theme) {
  const row = web.rows.get(id) ?? null;
  const file = web.thinkers.get(id);
  return makeNode(web, {
    kind: 'thinker', parent, row, thinker: file, thinkerId: id, held: claims,
    label: row?.name ?? file?.name ?? id, theme: theme || claims[0]?.theme || null, r: 22,
  });
}

function claimNode(web, parent, claim, owner, theme) {
  return makeNode(web, {
    kind: 'claim', parent, claim, owner, label: claim.title ?? '', theme: theme || null,
    r: parent.kind === 'claim' ? Math.max(7, parent.r - 2) : 11,
  });
}

// Loaded thinkers with primary claims of a theme, by rank.
export function bucketThinkers(web, themeId) {
  const out = [];
  for (const [id, file] of web.thinkers) {
    const claims = (file.claims ?? []).filter((c) => c.theme === themeId);
    if (claims.length) out.push({ id, claims, rank: rankOf(web.rows.get(id)) });
  }
  return out.sort((a, b) => a.rank - b.rank);
}

// A position's supporters in order of first mention, each with the claims
// the supports name that its file really has.
export function positionSupporters(web, position) {
  const order = [];
  const held = new Map();
  for (const s of position.supports ?? []) {
    if (!web.rows.has(s.thinker) || !web.thinkers.has(s.thinker)) continue;
    const claim = findClaim(web.thinkers.get(s.thinker).claims, s.claim);
    if (!claim) continue;
    if (!held.has(s.thinker)) { held.set(s.thinker, []); order.push(s.thinker); }
    if (!held.get(s.thinker).includes(claim)) held.get(s.thinker).push(claim);
  }
  return order.map((id) => ({ id, claims: held.get(id) }));
}

export function childrenOf(web, node) {
  if (node.children) return node.children;
  let kids = [];
  if (node.kind === 'root') {
    kids = web.lens === 'buckets'
      ? BUCKETS.map((b) => ({ b, n: bucketThinkers(web, b.id).length })).filter(({ n }) => n > 0)
        .map(({ b, n }) => makeNode(web, { kind: 'bucket', parent: node, bucket: b, label: b.label, theme: b.id, r: 30, glyph: String(n) }))
      : (web.profile?.positions ?? []).map((p) => positionNode(web, node, p));
  } else if (node.kind === 'position') {
    kids = [
      ...(node.position.children ?? []).map((p) => positionNode(web, node, p)),
      ...positionSupporters(web, node.position).map(({ id, claims }) => thinkerNode(web, node, id, claims, node.theme)),
    ];
  } else if (node.kind === 'bucket') {
    kids = bucketThinkers(web, node.bucket.id).map(({ id, claims }) => thinkerNode(web, node, id, claims, node.theme));
  } else if (node.kind === 'thinker') {
    kids = node.held.map((c) => claimNode(web, node, c, node.thinker, c.theme || node.theme));
  } else if (node.kind === 'claim') {
    kids = (node.claim.children ?? []).map((c) => claimNode(web, node, c, node.owner, c.theme || node.claim.theme || node.theme));
  }
  node.children = kids;
  return kids;
}

export const canOpen = (web, node) => childrenOf(web, node).length > 0;
export const isShown = (web, node) => web.nodes.includes(node);

export function heat(web, e) {
  web.f = Math.max(web.f, e);
  web.onHeat?.();
}

export function openNode(web, node) {
  const kids = childrenOf(web, node);
  node.open = true;
  const l = kids.length;
  if (!l) return;
  const isRoot = node.kind === 'root';
  const base = isRoot ? -Math.PI / 2 : Math.atan2(node.y - node.parent.y, node.x - node.parent.x);
  const spread = isRoot ? 2 * Math.PI : Math.min(1.6 * Math.PI, 0.5 + 0.38 * l);
  kids.forEach((kid, i) => {
    const angle = isRoot ? base + (2 * Math.PI * i) / l : base - spread / 2 + (spread * (i + 0.5)) / l;
    const dist = node.r + kid.r + 40 + web.random() * 10;
    kid.x = node.x + Math.cos(angle) * dist;
    kid.y = node.y + Math.sin(angle) * dist;
    kid.vx = 0;
    kid.vy = 0;
    kid.open = false;
    if (!web.nodes.includes(kid)) web.nodes.push(kid);
  });
  heat(web, 1);
}

export function isDescendant(node, ancestor) {
  for (let p = node.parent; p; p = p.parent) if (p === ancestor) return true;
  return false;
}

export function closeNode(web, node) {
  const gone = web.nodes.filter((n) => isDescendant(n, node));
  for (const n of gone) n.open = false;
  web.nodes = web.nodes.filter((n) => !gone.includes(n));
  node.open = false;
  if (gone.includes(web.selected)) web.selected = node;
  heat(web, 0.6);
}

// A click or Enter on a node.
export function activate(web, node) {
  if (node === web.selected && node.open && node.kind !== 'root') {
    closeNode(web, node);
    return;
  }
  web.selected = node;
  for (const sib of node.parent?.children ?? []) {
    if (sib !== node && sib.open && isShown(web, sib)) closeNode(web, sib);
  }
  if (!node.open && canOpen(web, node)) openNode(web, node);
}

export function pathTo(node) {
  const path = [];
  for (let n = node; n; n = n.parent) path.unshift(n);
  return path;
}

export function isDim(web, n) {
  const sel = web.selected;
  if (!sel || sel === web.root) return false;
  const path = pathTo(sel);
  return !path.includes(n) && n.parent !== sel && !path.includes(n.parent);
}

// One step of the simulation; answers whether another should follow.
export function step(web) {
  const f = web.f;
  const nodes = web.nodes;
  for (let i = 0; i < nodes.length; i++) {
    const a = nodes[i];
    for (let j = i + 1; j < nodes.length; j++) {
      const b = nodes[j];
      let dx = b.x - a.x;
      let dy = b.y - a.y;
      let d2 = dx * dx + dy * dy;
      if (d2 < 1) {
        // Coincident nodes: push apart in a random direction.
        dx = web.random() - 0.5;
        dy = web.random() - 0.5;
        d2 = 1;
      }
      const dist = Math.sqrt(d2);
      const reach = spacing(a) + spacing(b);
      let force = (1400 * reach) / 60 / d2;
      if (dist < reach) force += (reach - dist) * 0.18;
      const fx = (dx / dist) * force * f;
      const fy = (dy / dist) * force * f;
      a.vx -= fx; a.vy -= fy;
      b.vx += fx; b.vy += fy;
    }
  }
  for (const n of nodes) {
    const p = n.parent;
    if (!p) continue;
    const dx = n.x - p.x;
    const dy = n.y - p.y;
    const dist = Math.max(1, Math.hypot(dx, dy));
    const k = ((dist - restLength(n)) / dist) * 0.09 * f;
    n.vx -= dx * k; n.vy -= dy * k;
    if (!p.fixed) { p.vx += dx * k * 0.35; p.vy += dy * k * 0.35; }
  }
  for (const n of nodes) {
    if (n.fixed) {
      n.x = 0; n.y = 0; n.vx = 0; n.vy = 0;
      continue;
    }
    n.vx -= n.x * 0.0016 * f;
    n.vy -= n.y * 0.0016 * f;
    n.vx *= 0.62;
    n.vy *= 0.62;
    n.x += n.vx;
    n.y += n.vy;
  }
  web.f = f * COOLING;
  return web.f > STOP_BELOW;
}

// Words into at most `max` lines of at most `width` characters; what does not
// fit ends the last line with an ellipsis.
export function wrapLabel(text, width, max = 3) {
  const words = String(text ?? '').split(/\s+/).filter(Boolean);
  const lines = [];
  let cur = '';
  for (const w of words) {
    const next = cur ? `${cur} ${w}` : w;
    if (next.length <= width || !cur) cur = next;
    else { lines.push(cur); cur = w; }
  }
  if (cur) lines.push(cur);
  const clip = (l) => (l.length > width ? `${l.slice(0, width - 1)}…` : l);
  if (lines.length <= max) return lines.map(clip);
  const kept = lines.slice(0, max).map(clip);
  let last = kept[max - 1].replace(/…$/, '');
  while (last.length + 1 > width && last.includes(' ')) last = last.slice(0, last.lastIndexOf(' '));
  kept[max - 1] = `${last.slice(0, width - 1)}…`;
  return kept;
}

export const labelWidth = (n) => (n.kind === 'claim' ? 22 : n.kind === 'thinker' ? 18 : 20);

// The transform that shows a node, its shown children and its parent.
export function focusTransform(web, node, view) {
  const group = [node, ...(node.children ?? []).filter((c) => isShown(web, c))];
  if (node.parent) group.push(node.parent);
  let x0 = Infinity; let y0 = Infinity; let x1 = -Infinity; let y1 = -Infinity;
  for (const n of group) {
    x0 = Math.min(x0, n.x - n.r); x1 = Math.max(x1, n.x + n.r);
    y0 = Math.min(y0, n.y - n.r); y1 = Math.max(y1, n.y + n.r + 30);
  }
  x0 -= 70; y0 -= 70; x1 += 70; y1 += 70;
  const usable = view.panelOpen && view.width > 900 ? view.width - 380 : view.width;
  const k = Math.min(1.5, Math.max(0.3, Math.min(usable / (x1 - x0), view.height / (y1 - y0))));
  return {
    k,
    x: usable / 2 - k * (x0 + x1) / 2,
    y: view.height / 2 - k * (y0 + y1) / 2,
  };
}
