// The Brain Trust's vocabulary and its pure rules: themes, kinds, settings,
// index filtering, claim trees, quote links and attributions, and the claim
// map's layout. No DOM here, so Node tests it.

export const THEMES = Object.freeze([
  { id: 'energy', label: 'Energy & resource limits', short: 'Energy' },
  { id: 'economy', label: 'Money, debt & growth', short: 'Economy' },
  { id: 'complexity', label: 'Complexity & collapse', short: 'Complexity' },
  { id: 'ecology', label: 'Ecology & overshoot', short: 'Ecology' },
  { id: 'food', label: 'Food, soil & land', short: 'Food & land' },
  { id: 'society', label: 'Society & institutions', short: 'Society' },
  { id: 'technology', label: 'Technology & tools', short: 'Technology' },
  { id: 'household', label: 'Household & self-reliance', short: 'Household' },
  { id: 'community', label: 'Community & place', short: 'Community' },
  { id: 'family', label: 'Family, men & women', short: 'Family' },
  { id: 'meaning', label: 'Meaning & the good life', short: 'Meaning' },
].map(Object.freeze));

const THEME_BY_ID = new Map(THEMES.map((t) => [t.id, t]));
export const themeById = (id) => THEME_BY_ID.get(id) || null;

export const KINDS = Object.freeze({
  diagnosis: "What's happening",
  prognosis: 'Where it leads',
  prescription: 'What to do',
});

export const RESOURCE_GROUPS = Object.freeze([
  { kind: 'video', label: 'Watch' },
  { kind: 'podcast', label: 'Listen' },
  { kind: 'article', label: 'Read' },
  { kind: 'book', label: 'Books' },
  { kind: 'paper', label: 'Papers' },
  { kind: 'site', label: 'Sites' },
]);

export const FILTER_KEY = 'quorvel.braintrust.filter.v1';
export const VIEW_KEY = 'quorvel.braintrust.view.v1';
export const NARROW_WIDTH = 760;

export function readFilter(stored) {
  const s = stored && typeof stored === 'object' ? stored : {};
  return {
    q: typeof s.q === 'string' ? s.q : '',
    theme: typeof s.theme === 'string' && THEME_BY_ID.has(s.theme) ? s.theme : '',
    only: s.only === true,
  };
}

export function readView(stored, windowWidth) {
  if (stored === 'map' || stored === 'outline') return stored;
  return windowWidth < NARROW_WIDTH ? 'outline' : 'map';
}

export const isMapped = (row) => row?.status === 'researched';

export function rowMatches(row, filter) {
  if (filter.only && !isMapped(row)) return false;
  if (filter.theme && !(row.themes ?? []).includes(filter.theme)) return false;
  const q = String(filter.q ?? '').trim().toLowerCase();
  if (!q) return true;
  const hay = `${row.name ?? ''} ${row.work ?? ''} ${row.root ?? ''} ${(row.category ?? []).join(' ')} ${row.role ?? ''}`;
  return hay.toLowerCase().includes(q);
}

export function filterRows(rows, filter) {
  return rows.filter((r) => rowMatches(r, filter));
}

export const pad2 = (n) => String(n ?? '').padStart(2, '0');

// m:ss, or h:mm:ss from an hour up.
export function formatTime(seconds) {
  const total = Math.max(0, Math.floor(Number(seconds) || 0));
  const h = Math.floor(total / 3600);
  const m = Math.floor((total % 3600) / 60);
  const s = total % 60;
  return h > 0 ? `${h}:${pad2(m)}:${pad2(s)}` : `${m}:${pad2(s)}`;
}

const hasTime = (quote) => typeof quote?.at === 'number' && Number.isFinite(quote.at);
export const isTimedVideo = (source, quote) => source?.kind === 'youtube' && hasTime(quote);

// The quote's address: the source's, and for a timed video quote the moment
// two seconds before it. The time joins an address that has no query with
// "?" and one that has a query with "&".
export function quoteLink(source, quote) {
  const url = source?.url;
  if (!url) return null;
  if (!isTimedVideo(source, quote)) return url;
  const at = Math.max(0, Math.floor(quote.at) - 2);
  return `${url}${url.includes('?') ? '&' : '?'}t=${at}s`;
}

export const yearOf = (date) => {
  const m = /^\d{4}/.exec(String(date ?? ''));
  return m ? m[0] : null;
};

export function attribution(name, source, quote) {
  let text = String(name ?? '');
  if (source) {
    if (source.title) text += `, ${source.title}`;
    const where = source.channel || source.site;
    if (where) text += `, ${where}`;
    const year = yearOf(source.date);
    if (year) text += ` (${year})`;
    if (isTimedVideo(source, quote)) text += ` at ${formatTime(quote.at)}`;
  }
  return text;
}

export function copyText(name, source, quote, text) {
  const link = quoteLink(source, quote);
  return `“${text}” (${attribution(name, source, quote)})${link ? ` ${link}` : ''}`;
}

// --- claim trees ---

export function findClaim(claims, id) {
  for (const c of claims ?? []) {
    if (c.id === id) return c;
    const hit = findClaim(c.children, id);
    if (hit) return hit;
  }
  return null;
}

// Every claim with its depth (1 for primary) and its effective theme: a
// claim without one takes its primary claim's.
export function flattenClaims(claims) {
  const out = [];
  const walk = (list, depth, primaryTheme) => {
    for (const c of list ?? []) {
      const pt = depth === 1 ? c.theme : primaryTheme;
      out.push({ claim: c, depth, theme: c.theme || pt || null });
      walk(c.children, depth + 1, pt);
    }
  };
  walk(claims, 1, null);
  return out;
}

export function themeCounts(claims) {
  const counts = new Map();
  for (const { theme } of flattenClaims(claims)) {
    if (theme) counts.set(theme, (counts.get(theme) ?? 0) + 1);
  }
  return counts;
}

// Distinct sources of the root quotes and of every quote and fact below, in
// order of first use.
export function quotedSources(thinker) {
  const seen = [];
  const add = (q) => { if (q?.source && !seen.includes(q.source)) seen.push(q.source); };
  for (const q of thinker?.root?.quotes ?? []) add(q);
  for (const { claim } of flattenClaims(thinker?.claims)) {
    for (const q of claim.quotes ?? []) add(q);
    for (const f of claim.facts ?? []) add(f);
  }
  return seen;
}

// First letters of the first two words.
export function initialsOf(name) {
  return String(name ?? '').trim().split(/\s+/).slice(0, 2).map((w) => w[0] ?? '').join('').toUpperCase();
}

export const firstName = (name) => String(name ?? '').trim().split(/\s+/)[0] ?? '';

// --- the claim map ---

export const MAP_COL = 250;
export const MAP_ROW = 58;
export const NODE_W = 210;

// The map's tree: the root (depth 0) and one node per claim.
export function buildClaimTree(thinker) {
  const root = { id: 'root', depth: 0, claim: null, parent: null, children: [] };
  const byId = new Map([['root', root]]);
  const add = (claims, parent) => {
    for (const c of claims ?? []) {
      const node = { id: c.id, depth: parent.depth + 1, claim: c, parent, children: [] };
      parent.children.push(node);
      if (!byId.has(c.id)) byId.set(c.id, node);
      add(c.children, node);
    }
  };
  add(thinker?.claims, root);
  return { root, byId };
}

// The claim named in the address, else the first primary claim, else the root.
export function selectedNodeId(tree, requested) {
  if (requested && requested !== 'root' && tree.byId.has(requested)) return requested;
  return tree.root.children[0]?.id ?? 'root';
}

// Every ancestor of the selected node is open, and the node itself when it
// has children.
export function initialOpen(tree, selectedId) {
  const open = new Set();
  let node = tree.byId.get(selectedId) ?? tree.root;
  if (node.children.length) open.add(node.id);
  for (let p = node.parent; p; p = p.parent) open.add(p.id);
  open.add('root');
  return open;
}

export function pathIds(tree, selectedId) {
  const ids = [];
  for (let n = tree.byId.get(selectedId) ?? tree.root; n; n = n.parent) ids.unshift(n.id);
  return ids;
}

// Positions of the shown nodes: x by depth; leaves take rows in depth-first
// order and a parent sits halfway between its first and last shown child.
export function layoutClaimMap(tree, open) {
  const placed = [];
  let rows = 0;
  let deepest = 0;
  const place = (node) => {
    deepest = Math.max(deepest, node.depth);
    const x = node.depth * MAP_COL;
    const shownKids = open.has(node.id) ? node.children : [];
    const entry = { node, x, y: 0 };
    placed.push(entry);
    if (!shownKids.length) {
      entry.y = rows * MAP_ROW;
      rows += 1;
    } else {
      const ys = shownKids.map(place);
      entry.y = (ys[0] + ys[ys.length - 1]) / 2;
    }
    return entry.y;
  };
  place(tree.root);
  const byId = new Map(placed.map((p) => [p.node.id, p]));
  const links = placed.filter((p) => p.node.parent).map((p) => {
    const from = byId.get(p.node.parent.id);
    const x1 = from.x + NODE_W;
    const y1 = from.y + 22;
    const x2 = p.x;
    const y2 = p.y + 22;
    const mx = (x1 + x2) / 2;
    return { from: from.node.id, to: p.node.id, d: `M${x1},${y1} C${mx},${y1} ${mx},${y2} ${x2},${y2}` };
  });
  return {
    nodes: placed,
    links,
    width: deepest * MAP_COL + 230,
    height: Math.max(rows * MAP_ROW, MAP_ROW) + 8,
  };
}
