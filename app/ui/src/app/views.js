// Routed views by name. Views that load on first use are functions answering
// a promise of their module's view.
import { Account } from '../account/account.js';
import { Help } from '../help/help.js';
import { Library } from '../library/library.js';
import { OndrelMap } from '../map/map.js';
import { openPalette } from '../search/palette.js';
import { provide } from './slots.js';

export const VIEWS = {
  Account,
  Help,
  Library,
  OndrelMap,
};

export const LAZY_VIEWS = {
};

provide('openSearch', openPalette);
