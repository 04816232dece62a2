// What the Library page shows for a status or an opened pack. Pure.

import { formatInt } from '../county/format.js';

export function countsText(opened) {
  const c = opened?.counts ?? {};
  return `${formatInt(c.counties)} counties, ${formatInt(c.cities)} cities`;
}

// Newest year first; "active" is the installed pack of the active year.
export function packCards(status) {
  const packs = Array.isArray(status?.packs) ? [...status.packs] : [];
  packs.sort((a, b) => b.year - a.year);
  return packs.map((p) => ({
    ...p,
    active: p.installed === true && p.year === status.active_year,
  }));
}

