// The UI kit every view is written against.
import { bus, navigate, openCounty } from './bus.js';
import { modal, toast } from './layers.js';

export { h, appendChildren, fromHtml, clearChildren, escapeHtml, accent, fig } from './dom.js';
export { ICONS, icon, iconElement } from './icons.js';
export { toast, modal, loadingMark } from './layers.js';
export { store, onStoreChange } from './store.js';
export { bus, navigate, openCounty, debounce } from './bus.js';

// For modules loaded later that should not import the kit's files themselves.
export const ui = Object.freeze({ bus, modal, navigate, openCounty, toast });
