// The county the simulator last stood in, so that an address without one
// (the rail's link, the start after a restart) opens the lot there again.
import { rawGet, rawSet } from '../../kit/store.js';

const KEY = 'quorvel.sim.county';
const FIPS = /^\d{5}$/;

export function rememberCounty(county) {
  const fips = String(county?.fips ?? '');
  if (FIPS.test(fips)) rawSet(KEY, fips);
}

// The remembered county code, or null.
export function lastCounty() {
  const fips = rawGet(KEY);
  return FIPS.test(fips ?? '') ? fips : null;
}
