// What the top bar's pack pill says for a library status. Pure.

// The free pack's counties carry their own figures for these; the rest are empty.
export const FREE_TITLE = "Population, income, poverty, unemployment, rainfall and the 2020 vote are each county's own; "
  + 'other figures come with a data pack.';

export function pillState(status, desktop) {
  if (status === null || status === undefined) return { dot: 'plain', label: 'Offline' };
  const packs = Array.isArray(status.packs) ? status.packs : [];
  const active = packs.find((p) => p.year === status.active_year && p.installed === true);
  if (!active && status.free === true) {
    return { dot: 'sun', label: 'Free 2026 data', title: FREE_TITLE };
  }
  if (active) return { dot: 'leaf', label: `${active.year} pack` };
  return { dot: 'sun', label: desktop ? 'No pack installed' : 'Sample data' };
}
