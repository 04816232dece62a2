// Sorting and grid sizing of the sortable table; pure, so Node tests cover them.

// The same order as localeCompare, with the collator built once.
const collator = new Intl.Collator();

const missing = (v) => v === null || v === undefined || (typeof v === 'number' && !Number.isFinite(v));

// Sorts a copy: missing values last in either direction, texts by locale,
// numbers by difference; equal rows keep their order.
export function sortRows(rows, keyOf, desc) {
  const keyed = rows.map((row, i) => ({ row, i, k: keyOf ? keyOf(row) : null }));
  const sign = desc ? -1 : 1;
  keyed.sort((a, b) => {
    const ma = missing(a.k);
    const mb = missing(b.k);
    if (ma || mb) return ma === mb ? a.i - b.i : ma ? 1 : -1;
    let c;
    if (typeof a.k === 'number' && typeof b.k === 'number') c = a.k - b.k;
    else c = collator.compare(String(a.k), String(b.k));
    return c * sign || a.i - b.i;
  });
  return keyed.map((x) => x.row);
}

// The leading pixel number of each track (also inside minmax()), 40 without one,
// plus 12 per gap and 32 of padding.
export function minTableWidth(widths) {
  const px = widths.map((w) => {
    const m = /^(?:minmax\(\s*)?(\d+(?:\.\d+)?)px/.exec(String(w ?? '').trim());
    return m ? Number(m[1]) : 40;
  });
  return px.reduce((a, b) => a + b, 0) + 12 * Math.max(0, widths.length - 1) + 32;
}

// The rows to build for a scroll position: 8 above and below the visible window.
export function visibleRange(scrollTop, viewHeight, rowHeight, count, margin = 8) {
  const first = Math.max(0, Math.floor(scrollTop / rowHeight) - margin);
  const last = Math.min(count, Math.ceil((scrollTop + viewHeight) / rowHeight) + margin);
  return { first, last: Math.max(first, last) };
}
