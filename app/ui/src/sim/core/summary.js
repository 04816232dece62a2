// The summary record the plan reads, built from the placed things.
import { isPersonId } from './place.js';

// One line per distinct (id, price) pair, in order of first appearance.
export function summaryLines(placed, effective, owned = () => false) {
  const lines = [];
  const byKey = new Map();
  for (const p of placed) {
    if (isPersonId(p.id)) continue;
    const item = effective(p);
    if (!item) continue;
    const price = Number.isFinite(item.price) ? item.price : 0;
    const key = `${p.id}\u0000${price}`;
    const have = byKey.get(key);
    if (have) { have.qty += 1; continue; }
    const line = {
      id: p.id,
      name: item.name ?? p.id,
      category: item.category ?? null,
      qty: 1,
      price,
      priceHigh: Number.isFinite(item.priceHigh) ? item.priceHigh : price,
      vendor: item.vendor ?? null,
      owned: Boolean(owned(p)),
    };
    byKey.set(key, line);
    lines.push(line);
  }
  return lines;
}

const STATUS = { met: 'pass', tight: 'warn', short: 'fail', na: 'na' };
const ROW_OF = { power: 'power', water: 'water', heat: 'heat', shelter: 'shelter', waste: 'sanitation' };

// The six checks with the household balance rows laid over them.
export function overrideChecks(math, rows) {
  if (!math || !Array.isArray(math.checks)) return math;
  const byKey = new Map((rows ?? []).map((r) => [r.key, r]));
  const checks = math.checks.map((c) => {
    const row = ROW_OF[c.key] ? byKey.get(ROW_OF[c.key]) : null;
    if (!row || !STATUS[row.status]) return c;
    return { ...c, status: STATUS[row.status], detail: row.status === 'met' ? c.detail : `${row.tag}: ${row.detail}` };
  });
  return { ...math, checks };
}

export function designSummary({ at, items, people, acres, preset, lines, extras, math }) {
  return { v: 1, at, items, people, acres, preset: preset ?? null, lines, extras, math };
}
