// What the Library page shows for a status or an opened pack. Pure.

import { formatInt } from '../county/format.js';

export function countsText(opened) {
  const c = opened?.counts ?? {};
  return `${formatInt(c.counties)} counties, ${formatInt(c.cities)} cities`;
}

// Newest year first; "active" is the installed pack of the active year. The
// free pack that ships with the program leads the list while it is the one open.
export function packCards(status) {
  const packs = Array.isArray(status?.packs) ? [...status.packs] : [];
  packs.sort((a, b) => b.year - a.year);
  const cards = packs.map((p) => ({
    ...p,
    active: p.installed === true && p.year === status.active_year,
  }));
  if (status?.free === true) cards.unshift({ free: true, year: FREE_PACK_YEAR, pack_id: `free-${FREE_PACK_YEAR}`, installed: true, active: true });
  return cards;
}

export const FREE_PACK_YEAR = 2026;
export const NOT_DOWNLOADED = "The pack isn't downloaded yet";

// What opening a pack's failure means to the user, and what to do about it.
// The program has no way to fetch a pack itself: packs come from the Quorvel
// service, which this program cannot reach, or as a file.
export function openFailureText(year, text) {
  if (text !== NOT_DOWNLOADED) return text;
  return `The ${year} pack isn't on this device, and it can't be downloaded: the Quorvel service isn't reachable from here. `
    + 'If you have the pack file (.qvpack), add it with the Install from file… button above.';
}

