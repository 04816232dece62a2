// Routed views by name. Views that load on first use are functions answering
// a promise of their module's view.
import { Library } from '../library/library.js';

export const VIEWS = {
  Library,
};

export const LAZY_VIEWS = {
};
