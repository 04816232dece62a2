// The shopping list: rows grouped by system, as text and as CSV. Pure.
import { CATEGORIES, AFFILIATE_DISCLOSURE, withAffiliate, productUrl } from '../catalog/catalog.js';
import { fmtRange } from '../needs/ondrel.js';

const finite = (n) => typeof n === 'number' && Number.isFinite(n);
const AFTER = ['Joining parts', 'Camping', 'Land'];

// Sort key of a group: the categories, then the named groups, any other
// name, "Other", and the custom builds last.
function groupRank(name) {
  const c = CATEGORIES.indexOf(name);
  if (c >= 0) return [0, c];
  const a = AFTER.indexOf(name);
  if (a >= 0) return [1, a];
  if (name.startsWith('Build: ')) return [4, 0];
  if (name === 'Other') return [3, 0];
  return [2, 0];
}

export function orderGroups(names) {
  const seen = names.map((n, i) => ({ n, i, r: groupRank(n) }));
  seen.sort((a, b) => a.r[0] - b.r[0] || a.r[1] - b.r[1] || a.i - b.i);
  return seen.map((s) => s.n);
}

// placed: the placed things; itemOf(p): the item as it counts; extras: lines in
// the current price mode; joinParts: [{name, store, qty, price, priceHigh, url}].
// Answers [{name, rows, low, high}] in group order.
export function shoppingGroups(placed, itemOf, extras = [], joinParts = []) {
  const groups = new Map();
  const add = (group, row) => {
    if (!groups.has(group)) groups.set(group, []);
    groups.get(group).push(row);
  };
  const counts = new Map();
  for (const p of placed) {
    const item = itemOf(p);
    if (!item) continue;
    const have = counts.get(p.id);
    if (have) have.n++;
    else counts.set(p.id, { item, n: 1 });
  }
  for (const { item, n } of counts.values()) {
    if (item.owned || !finite(item.price) || (item.price <= 0 && !(item.priceHigh > 0))) continue;
    const parts = item.custom?.parts;
    if (Array.isArray(parts) && parts.length) {
      for (const part of parts) {
        if (!finite(part.each) || !finite(part.qty)) continue;
        add(`Build: ${item.name}`, {
          name: part.name, vendor: part.store ?? '', qty: part.qty * n, unit: part.each, unitHigh: part.each, url: part.url ?? '', links: [],
        });
      }
      continue;
    }
    add(item.category ?? 'Other', {
      name: item.name ?? item.id, vendor: item.vendor ?? '', qty: n, unit: item.price,
      unitHigh: finite(item.priceHigh) ? item.priceHigh : item.price,
      url: productUrl(item)?.url ?? '', links: Array.isArray(item.links) ? item.links.filter((l) => l?.url) : [],
    });
  }
  for (const e of extras) {
    if (!e || !finite(e.price)) continue;
    add(e.system || 'Other', {
      name: e.name, vendor: e.vendor ?? '', qty: 1, unit: e.price, unitHigh: finite(e.priceHigh) ? e.priceHigh : e.price,
      url: e.affiliate_url ?? '', links: [],
    });
  }
  for (const j of joinParts) {
    const qty = finite(j.qty) && j.qty > 0 ? j.qty : 1;
    add('Joining parts', {
      name: j.name, vendor: j.store ?? '', qty, unit: j.price / qty, unitHigh: (finite(j.priceHigh) ? j.priceHigh : j.price) / qty, url: j.url ?? '', links: [],
    });
  }
  return orderGroups([...groups.keys()]).map((name) => {
    const rows = groups.get(name);
    return {
      name, rows,
      low: rows.reduce((s, r) => s + r.unit * r.qty, 0),
      high: rows.reduce((s, r) => s + r.unitHigh * r.qty, 0),
    };
  });
}

export function shoppingTotal(groups) {
  return { low: groups.reduce((s, g) => s + g.low, 0), high: groups.reduce((s, g) => s + g.high, 0) };
}

const lineRange = (r) => fmtRange(r.unit * r.qty, r.unitHigh * r.qty);

export function shoppingText(groups) {
  const lines = ['Quorvel — homestead shopping list', ''];
  for (const g of groups) {
    lines.push(g.name.toUpperCase());
    for (const r of g.rows) {
      const link = r.url ? withAffiliate(r.url) : '';
      lines.push(`  ${r.qty > 1 ? `${r.qty}× ` : ''}${r.name} — ${lineRange(r)}${link ? `  ${link}` : ''}`);
    }
    lines.push('');
  }
  const t = shoppingTotal(groups);
  lines.push(`TOTAL ${fmtRange(t.low, t.high)}`, '', AFFILIATE_DISCLOSURE);
  return lines.join('\n');
}

// A text field that a spreadsheet would read as a formula gets a leading
// apostrophe, inside its quotes.
export function csvField(v) {
  let s = v === null || v === undefined ? '' : String(v);
  if (typeof v === 'string' && /^[=+\-@\t\r]/.test(s)) s = `'${s}`;
  return `"${s.replace(/"/g, '""')}"`;
}

const cents = (n) => Math.round(n * 100) / 100;
const HEADER = ['System', 'Item', 'Vendor', 'Qty', 'Unit price (low)', 'Unit price (high)', 'Line total (low)', 'Line total (high)', 'Link'];

export function shoppingCsv(groups) {
  const lines = [HEADER.map(csvField).join(',')];
  for (const g of groups) {
    for (const r of g.rows) {
      lines.push([g.name, r.name, r.vendor, r.qty, cents(r.unit), cents(r.unitHigh), cents(r.unit * r.qty), cents(r.unitHigh * r.qty), r.url ? withAffiliate(r.url) : '']
        .map(csvField).join(','));
    }
  }
  lines.push('', csvField(AFFILIATE_DISCLOSURE));
  return lines.join('\n');
}

export const CSV_NAME = 'quorvel-shopping-list.csv';
