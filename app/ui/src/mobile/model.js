// The phone layout's route table, tabs, transitions, the sheet gesture's
// arithmetic and the More page's wording. Pure: no DOM, so it is tested in Node.
import { parseHash, ROUTE_TABLE } from '../app/routes.js';
import { pillState } from '../app/pill.js';

const ID = '[A-Za-z0-9_-]+';

// Connect's sub-pages follow the desktop table, so a new Connect tab needs no
// second edit here.
const connectPatterns = ROUTE_TABLE.filter((r) => r.view === 'Connect').map((r) => r.pattern);

const entry = (pattern, view, tab, title, flags = {}) =>
  ({ pattern, view, tab, title, keep: Boolean(flags.keep), full: Boolean(flags.full) });

// First match wins; no match falls back to the first entry. A new page joins
// the phone by adding its line here (its view name resolves like the desktop's).
export const MOBILE_ROUTES = Object.freeze([
  entry(/^(?:|\/|\/plan)$/, 'Plan', 'plan', 'Plan'),
  entry(/^\/thinkers$/, 'Thinkers', 'plan', 'Thinkers'),
  entry(new RegExp(`^/brain-trust(?:/(${ID}))?$`), 'BrainTrust', 'more', 'Brain Trust'),
  entry(/^\/journey$/, 'Plan', 'plan', 'Plan'),
  entry(/^\/map$/, 'OndrelMap', 'map', 'Ondrel Map', { keep: true, full: true }),
  entry(/^\/explore$/, 'Explore', 'explore', 'Explore', { keep: true }),
  entry(/^\/state\/([A-Z]{2})$/, 'StatePage', 'explore', 'State'),
  ...connectPatterns.map((p) => entry(p, 'Connect', 'connect', 'Connect')),
  entry(/^\/(?:places|listings)(?:\/(communities|homes|agrihoods|stays|saved))?$/, 'Places', 'more', 'Places'),
  entry(new RegExp(`^/(?:places|listings)/c/(${ID})$`), 'CommunityPage', 'more', 'Places'),
  entry(new RegExp(`^/(?:listings|places)/(${ID})(?:/(${ID}))?$`), 'Listings', 'more', 'Places'),
  entry(/^\/sim$/, 'Simulator', 'more', 'Simulator', { full: true }),
  entry(/^\/guides$/, 'Guides', 'more', 'Guides'),
  entry(/^\/library$/, 'Library', 'more', 'Library'),
  // The frame's own pages on the desktop (account, help, Wren) live under More.
  entry(/^\/account$/, 'Account', 'more', 'Account'),
  entry(/^\/help$/, 'Help', 'more', 'Help'),
  entry(/^\/(?:wren|orrin)$/, 'Orrin', 'more', 'Ask Wren', { full: true }),
  entry(/^\/more$/, 'More', 'more', 'More', { keep: true }),
]);

export const TABS = Object.freeze([
  { id: 'plan', label: 'Plan', icon: 'plan', path: '/plan' },
  { id: 'map', label: 'Map', icon: 'map', path: '/map' },
  { id: 'explore', label: 'Explore', icon: 'explore', path: '/explore' },
  { id: 'connect', label: 'Connect', icon: 'connect', path: '/connect' },
  { id: 'more', label: 'More', icon: 'grid', path: '/more' },
]);

// The route of an address fragment, with the full address (path and query)
// that a kept page is remembered by.
export function matchMobile(hash, routes = MOBILE_ROUTES) {
  const { path, query } = parseHash(hash);
  const qs = query.toString();
  const address = qs ? `${path}?${qs}` : path;
  for (const route of routes) {
    const m = route.pattern.exec(path);
    if (m) return { route, params: m.slice(1).filter((p) => p !== undefined && p !== ''), query, path, address };
  }
  return { route: routes[0], params: [], query, path, address };
}

const tabIndex = (id) => TABS.findIndex((t) => t.id === id);
const isTabPath = (path) => path === '/' || TABS.some((t) => t.path === path);

// "right" or "left" between tabs by their order; within a tab, "pop" back to
// a tab's own path, else "push".
export function transitionDirection(fromTab, toTab, path) {
  if (fromTab && fromTab !== toTab) return tabIndex(toTab) > tabIndex(fromTab) ? 'right' : 'left';
  return isTabPath(path) ? 'pop' : 'push';
}

export function showsBack(path) {
  return !isTabPath(path);
}

export function backTarget(tabId) {
  return TABS.find((t) => t.id === tabId)?.path ?? '/plan';
}

// A tap on the active tab: back to the tab's own path, or, already there, up
// to the top of the page.
export function activeTabTap(tabId, path) {
  const tab = TABS.find((t) => t.id === tabId);
  if (!tab) return { scrollTop: true };
  const home = path === tab.path || (tab.id === 'plan' && path === '/');
  return home ? { scrollTop: true } : { go: tab.path };
}

// ---- bottom sheets ----

export const GESTURE_SLOP = 6;

// Decides a touch gesture once it has moved GESTURE_SLOP pixels: "drag" the
// sheet, "pass" it to the page (scroll, swipe sideways), or null to wait.
export function decideGesture(dx, dy, { atTop, blocked }) {
  if (Math.abs(dx) < GESTURE_SLOP && Math.abs(dy) < GESTURE_SLOP) return null;
  return dy > 0 && Math.abs(dy) > Math.abs(dx) && atTop && !blocked ? 'drag' : 'pass';
}

// How far the sheet moves for a finger d pixels down: a little resistance
// at first, then it follows.
export function sheetOffset(d) {
  const down = Math.max(0, d);
  return down < 40 ? 0.8 * down : down - 8;
}

// A release dismisses the sheet past 28% of its height, or on a flick.
export function dismisses(d, height, ms) {
  if (d > 0.28 * height) return true;
  return ms > 0 && d / ms > 0.55 && d > 40;
}

// ---- the More page ----

// The Data pack row's sub-line for a library status (null: the status failed).
export function packLine(status, desktop) {
  if (status === null || status === undefined) return 'Offline';
  const packs = Array.isArray(status.packs) ? status.packs : [];
  const active = packs.find((p) => p.year === status.active_year && p.installed === true);
  if (active) return `${active.year} pack active · works offline`;
  // The free pack in use reads as the top bar's pill says it on the desktop.
  if (status.free === true) return pillState(status, desktop).label;
  return desktop ? 'No pack installed' : 'Sample data preview';
}

// The badge of the account button: the first letter of the name, in capitals.
export function initialOf(name) {
  const first = [...String(name ?? '').trim()][0];
  return first ? first.toUpperCase() : '';
}
