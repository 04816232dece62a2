// Routed views by name. Views that load on first use are functions answering
// a promise of their module's view.
import { Library } from '../library/library.js';
import { OndrelMap } from '../map/map.js';
import { Explore } from '../explore/explore.js';
import { StatePage } from '../state/state.js';
import { openPalette } from '../search/palette.js';
import { mountCountyDrawer } from '../county/drawer.js';
import { provide } from './slots.js';

export const VIEWS = {
  Library,
  OndrelMap,
  Explore,
  StatePage,
};

export const LAZY_VIEWS = {
};

provide('openSearch', openPalette);
provide('mountDrawer', mountCountyDrawer);
