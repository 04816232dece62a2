// The route table and the rail's sections. Pure: no DOM, so it is tested in Node.

const ID = '[A-Za-z0-9_-]+';
const CONNECT_TABS = 'people|chats|requests|profile|safety|person|chat|market|circles|circle';

// Each entry names its view; the shell resolves names through its view registry.
export const ROUTE_TABLE = [
  { pattern: /^(?:|\/|\/plan)$/, view: 'Plan', section: 'plan', title: 'Plan' },
  { pattern: /^\/thinkers$/, view: 'Thinkers', section: 'brain-trust', title: 'Pioneers' },
  { pattern: /^\/journey$/, view: 'Plan', section: 'plan', title: 'Plan' },
  { pattern: new RegExp(`^/brain-trust(?:/(${ID}))?$`), view: 'BrainTrust', section: 'brain-trust', title: 'Brain Trust' },
  { pattern: /^\/map$/, view: 'OndrelMap', section: 'map', title: 'Ondrel Map' },
  { pattern: /^\/explore$/, view: 'Explore', section: 'explore', title: 'Explore' },
  { pattern: /^\/state\/([A-Z]{2})$/, view: 'StatePage', section: 'explore', title: 'State' },
  { pattern: /^\/sim$/, view: 'Simulator', section: 'sim', title: 'Simulator' },
  { pattern: /^\/(?:places|listings)(?:\/(communities|homes|agrihoods|stays|saved))?$/, view: 'Places', section: 'listings', title: 'Places' },
  { pattern: new RegExp(`^/(?:places|listings)/c/(${ID})$`), view: 'CommunityPage', section: 'listings', title: 'Places' },
  { pattern: new RegExp(`^/(?:listings|places)/(${ID})(?:/(${ID}))?$`), view: 'Listings', section: 'listings', title: 'Places' },
  { pattern: new RegExp(`^/connect(?:/(${CONNECT_TABS}))?(?:/(\\d+))?$`), view: 'Connect', section: 'connect', title: 'Connect' },
  { pattern: /^\/community(?:\/.*)?$/, view: 'Connect', section: 'connect', title: 'Connect' },
  { pattern: /^\/guides$/, view: 'Guides', section: 'guides', title: 'Guides' },
  { pattern: /^\/library$/, view: 'Library', section: 'library', title: 'Library' },
  { pattern: /^\/account$/, view: 'Account', section: 'account', title: 'Account' },
  { pattern: /^\/help$/, view: 'Help', section: 'help', title: 'Help' },
  { pattern: /^\/(?:wren|orrin)$/, view: 'Orrin', section: 'orrin', title: 'Ask Wren', feature: 'orrin' },
];

export const RAIL_ITEMS = [
  { id: 'plan', label: 'Plan', icon: 'plan', path: '/plan' },
  { id: 'sim', label: 'Simulator', icon: 'sim', path: '/sim' },
  { id: 'explore', label: 'Explore', icon: 'explore', path: '/explore' },
  { id: 'map', label: 'Ondrel Map', icon: 'map', path: '/map' },
  { id: 'guides', label: 'Guides', icon: 'guides', path: '/guides' },
  { id: 'listings', label: 'Places', icon: 'listings', path: '/places', online: true },
  { id: 'connect', label: 'Connect', icon: 'connect', path: '/connect', online: true },
  { id: 'library', label: 'Library', icon: 'library', path: '/library' },
  { id: 'brain-trust', label: 'Brain Trust', icon: null, path: '/brain-trust' },
];

export function buildRoutes(features) {
  return ROUTE_TABLE.filter((r) => !r.feature || features[r.feature]);
}

// Splits a fragment ("#/explore?tab=compare") into path and query.
export function parseHash(hash) {
  const raw = String(hash ?? '').replace(/^#/, '');
  const q = raw.indexOf('?');
  const path = (q >= 0 ? raw.slice(0, q) : raw) || '/plan';
  const query = new URLSearchParams(q >= 0 ? raw.slice(q + 1) : '');
  return { path, query };
}

export function matchRoute(routes, hash) {
  const { path, query } = parseHash(hash);
  for (const route of routes) {
    const m = route.pattern.exec(path);
    if (m) return { route, params: m.slice(1).filter((p) => p !== undefined && p !== ''), query, path };
  }
  return { route: routes[0], params: [], query, path };
}

export function sectionTitle(route) {
  return RAIL_ITEMS.find((i) => i.id === route.section)?.label ?? route.title;
}

// Ctrl or Cmd with k or a digit; answers what to do, or null.
export function shortcutAction(e) {
  if (!(e.ctrlKey || e.metaKey) || e.altKey) return null;
  if (e.key === 'k' || e.key === 'K') return { kind: 'search' };
  if (/^[1-9]$/.test(e.key)) {
    const item = RAIL_ITEMS[Number(e.key) - 1];
    return item ? { kind: 'go', path: item.path } : null;
  }
  return null;
}
