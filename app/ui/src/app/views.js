// Routed views by name. Views that load on first use are functions answering
// a promise of their module's view.
import { Account } from '../account/account.js';
import { Help } from '../help/help.js';
import { Library } from '../library/library.js';
import { OndrelMap } from '../map/map.js';
import { Explore } from '../explore/explore.js';
import { StatePage } from '../state/state.js';
import { openPalette, provideSystemsGuides } from '../search/palette.js';
import { SYSTEMS_GUIDES } from '../guides/systems.js';
import { mountCountyDrawer } from '../county/drawer.js';
import { attachUnreadBadge, openFeedback, unreadCount } from '../feedback/index.js';
import { provide } from './slots.js';

export const VIEWS = {
  Account,
  Help,
  Library,
  OndrelMap,
  Explore,
  StatePage,
};

export const LAZY_VIEWS = {
  BrainTrust: () => import('../braintrust/braintrust.js').then((m) => m.BrainTrust),
  Connect: () => import('../connect/connect.js').then((m) => m.Connect),
  Guides: () => import('../guides/guides.js').then((m) => m.Guides),
  Plan: () => import('../plan/plan.js').then((m) => m.Plan),
  Thinkers: () => import('../pioneers/thinkers.js').then((m) => m.Thinkers),
  Simulator: () => import('../sim/host/view.js').then((m) => m.Simulator),
  Places: () => import('../places/places.js').then((m) => m.Places),
  CommunityPage: () => import('../places/places.js').then((m) => m.CommunityPage),
  Listings: () => import('../places/listings.js').then((m) => m.Listings),
  Orrin: () => import('../wren/wren.js').then((m) => m.Orrin),
};

provide('openSearch', openPalette);
provideSystemsGuides(() => SYSTEMS_GUIDES);
provide('mountDrawer', mountCountyDrawer);
// The fit tiles' 3D pictures come from the simulator's model library, loaded
// on first use.
provide('renderThumbnails', (builders, size, done) =>
  import('../sim/models/thumbs.js').then((m) => m.renderThumbnails(builders, size, done)));
provide('openFeedback', openFeedback);
provide('feedbackUnread', unreadCount);
provide('attachUnreadBadge', attachUnreadBadge);
