// Routed views by name. Views that load on first use are functions answering
// a promise of their module's view.
import { Library } from '../library/library.js';
import { OndrelMap } from '../map/map.js';
import { openPalette, provideSystemsGuides } from '../search/palette.js';
import { SYSTEMS_GUIDES } from '../guides/systems.js';
import { provide } from './slots.js';

export const VIEWS = {
  Library,
  OndrelMap,
};

export const LAZY_VIEWS = {
  Guides: () => import('../guides/guides.js').then((m) => m.Guides),
  Simulator: () => import('../sim/host/view.js').then((m) => m.Simulator),
};

provide('openSearch', openPalette);
provideSystemsGuides(() => SYSTEMS_GUIDES);
