// Routed views by name. Views that load on first use are functions answering
// a promise of their module's view.
import { Library } from '../library/library.js';
import { OndrelMap } from '../map/map.js';
import { openPalette } from '../search/palette.js';
import { provide } from './slots.js';

export const VIEWS = {
  Library,
  OndrelMap,
};

export const LAZY_VIEWS = {
  BrainTrust: () => import('../braintrust/braintrust.js').then((m) => m.BrainTrust),
};

provide('openSearch', openPalette);
