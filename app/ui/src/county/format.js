// Number and date formats for county figures. Every formatter writes a missing
// or non-finite value as the missing mark.

export const MISSING = '—';

const ok = (n) => typeof n === 'number' && Number.isFinite(n);

const grouped = (n, maxDecimals = 0) =>
  n.toLocaleString('en-US', { maximumFractionDigits: maxDecimals, minimumFractionDigits: 0 });

// Fixed decimals with trailing zeros (and a bare point) dropped.
function trimmedFixed(n, d) {
  const s = n.toFixed(d);
  return s.includes('.') ? s.replace(/0+$/, '').replace(/\.$/, '') : s;
}

export function formatInt(n) {
  return ok(n) ? grouped(n, 0) : MISSING;
}

export function formatDecimal(n, decimals = 1) {
  if (!ok(n)) return MISSING;
  return decimals === 1 ? grouped(n, 1) : n.toFixed(decimals);
}

export function formatScore(n) {
  return ok(n) ? n.toFixed(1) : MISSING;
}

export function formatCompact(n, decimals = 1) {
  if (!ok(n)) return MISSING;
  const a = Math.abs(n);
  if (a >= 1e9) return trimmedFixed(n / 1e9, decimals) + 'B';
  if (a >= 1e6) return trimmedFixed(n / 1e6, decimals) + 'M';
  if (a >= 1e4) return trimmedFixed(n / 1e3, decimals) + 'k';
  return grouped(n, 0);
}

export function formatMoney(n, options = {}) {
  if (!ok(n)) return MISSING;
  const v = options.cents ? n / 100 : n;
  if (options.compact && Math.abs(v) >= 1e4) return '$' + formatCompact(v);
  return '$' + grouped(v, 0);
}

export function formatPercent(n, decimals = 1) {
  if (!ok(n)) return MISSING;
  return n.toFixed(decimals).replace(/\.0$/, '') + '%';
}

// "just now", "5m ago", "3h ago", "12d ago", else "Mar 4, 2026".
export function formatAgo(date, now = Date.now()) {
  const t = date instanceof Date ? date.getTime() : new Date(date).getTime();
  if (date === null || date === undefined || !Number.isFinite(t)) return MISSING;
  const seconds = (now - t) / 1000;
  if (seconds < 60) return 'just now';
  const minutes = Math.round(seconds / 60);
  if (minutes < 60) return `${minutes}m ago`;
  const hours = Math.round(seconds / 3600);
  if (hours < 24) return `${hours}h ago`;
  const days = Math.round(seconds / 86400);
  if (days < 30) return `${days}d ago`;
  return new Date(t).toLocaleDateString('en-US', { month: 'short', day: 'numeric', year: 'numeric' });
}
