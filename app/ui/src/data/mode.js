// Desktop or web mode, fixed once when the page loads: the shell puts its
// bridge on the global object before any script runs.
export const bridge = globalThis.__QUORVEL__ ?? null;
export const isDesktop = Boolean(bridge && typeof bridge.invoke === 'function');
export const isWeb = !isDesktop;
export const DESKTOP_ONLY = 'Available in the desktop app';
