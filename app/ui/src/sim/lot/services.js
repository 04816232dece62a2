// The addresses of the public services the simulator's lookups call. The
// build's defaults (data/settings.js) hold unless the desktop program was
// given others (QV_SIM_SERVICES, which library_status reports as
// sim_services); a blank address turns that service's lookups off.
import { SIM_SERVICES } from '../../data/settings.js';
import { libraryStatus } from '../../data/commands.js';
import { isDesktop } from '../../data/mode.js';

export const SERVICE_NAMES = Object.freeze(Object.keys(SIM_SERVICES));

export const LOOPBACK = new Set(['127.0.0.1', 'localhost', '[::1]']);

// An address we may call: https anywhere, plain http only on this machine
// (the page's policy admits nothing else). Answers it without a trailing
// slash, or '' when it is unusable.
export function usableAddress(text) {
  if (typeof text !== 'string' || !text.trim()) return '';
  let url;
  try { url = new URL(text.trim()); } catch { return ''; }
  if (url.username || url.password || url.search || url.hash) return '';
  if (url.protocol !== 'https:' && !(url.protocol === 'http:' && LOOPBACK.has(url.hostname))) return '';
  return url.href.replace(/\/+$/, '');
}

// name → list of addresses (empty: off). Overrides replace a default only
// for the names they carry; an unusable override turns the service off
// rather than falling back to a public address the user did not choose.
export function resolveServices(defaults = SIM_SERVICES, overrides = null) {
  const out = {};
  for (const name of Object.keys(defaults)) {
    const given = overrides && typeof overrides === 'object' && Object.hasOwn(overrides, name) ? overrides[name] : defaults[name];
    const parts = typeof given === 'string' ? given.split(/\s+/).filter(Boolean) : [];
    const usable = parts.map(usableAddress);
    if (usable.some((a) => !a)) console.warn(`[sim] the ${name} service address is not https (or http on this machine): it is off`);
    out[name] = Object.freeze(usable.every(Boolean) ? usable : []);
  }
  return Object.freeze(out);
}

let resolved = null;

function current() {
  if (!resolved) {
    resolved = (isDesktop ? libraryStatus() : Promise.resolve(null)).then(
      (status) => resolveServices(SIM_SERVICES, status?.sim_services ?? null),
      () => {
        // Asked again next time; the defaults serve meanwhile.
        resolved = null;
        return resolveServices(SIM_SERVICES, null);
      },
    );
  }
  return resolved;
}

// Every address of a service (several for raced instances); [] when off.
export async function serviceAddresses(name) {
  if (!SERVICE_NAMES.includes(name)) throw new Error(`unknown simulator service ${name}`);
  return (await current())[name];
}

// A service's one address, '' when it is off.
export async function serviceAddress(name) {
  return (await serviceAddresses(name))[0] ?? '';
}

// Replaces the addresses in use (tests, and a page that learns them another
// way); null goes back to asking the native side.
export function setSimServices(overrides) {
  resolved = overrides === null ? null : Promise.resolve(resolveServices(SIM_SERVICES, overrides));
}
