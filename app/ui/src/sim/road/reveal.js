// The words of the plan reveal shown when the questionnaire finishes, from
// the move-in countdown and the plan's loans, and the timing of its numbers
// counting up. Pure.
//
// Texts are lists of parts: a string, or a number {value, fmt} that the card
// counts up (when it is a lead figure) and writes with `formatFigure`.
import { fmtUsd } from '../needs/ondrel.js';

export const PLAN_DELAY_MS = 7000;
export const COUNT_START_MS = 900;
export const COUNT_GAP_MS = 1400;
export const COUNT_MS = 1800;

export const DISCLAIMER = 'A planning estimate, not financial advice.';
export const RATES_LINE = 'Rates are typical published figures for your credit range:';
export const BUTTON = 'See your homestead';

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const usd = (value, lead = false) => ({ value: fin(value) ? value : 0, fmt: 'usd', lead });
const years = (value, lead = false) => ({ value, fmt: 'years', lead });
const plural = (n, word) => `${word}${n === 1 ? '' : 's'}`;

// A figure as it reads, whole dollars or years to one decimal.
export function formatFigure(value, fmt) {
  if (fmt === 'usd') return fmtUsd(value);
  const n = Math.round(value * 10) / 10;
  return String(n);
}

// The parts of a text as plain words (the figures at their final values).
export const plainText = (parts) => parts.map((p) => (typeof p === 'string' ? p : formatFigure(p.value, p.fmt))).join('');

// "the land, the home and solar and batteries"
function namesList(names) {
  const lower = names.map((n) => (/^[A-Z][a-z]/.test(n) ? n[0].toLowerCase() + n.slice(1) : n));
  if (lower.length <= 1) return lower.join('');
  return `${lower.slice(0, -1).join(', ')} and ${lower.at(-1)}`;
}

// A loan's terms: "$<down> down on $<cost>, then $<payment> a month for
// <years> years at <rate>%".
function loanRow(loan, name) {
  const rate = Math.round(loan.rate * 1000) / 1000;
  return {
    label: name ?? loan.def?.title ?? '',
    parts: [usd(loan.down), ' down on ', usd(loan.cost), ', then ', usd(loan.payment), ` a month for ${loan.years} ${plural(loan.years, 'year')} at ${rate}%`],
  };
}

// The reveal's texts: {headline, lines (each a list of parts), loans ({label,
// parts}), upfront ({items, total} or null), after (parts or null), sources}.
// countdown: moveInCountdown's result (null for a plan without one: a
// village's or an upgrade's); loans: the financed loans in the countdown's
// order (the countdown's own by default); name: the answers' name.
export function revealText(countdown, name, loans = countdown?.loans ?? []) {
  const who = String(name ?? '').trim();
  const lead = (withName, alone) => (who ? `${who}, ${withName}` : alone);
  const out = { headline: [], lines: [], loans: [], upfront: null, after: null, sources: [] };
  if (!countdown) return out;
  const c = countdown;
  const list = Array.isArray(loans) ? loans : [];
  const payments = fin(c.payments) ? c.payments : 0;
  const monthly = fin(c.monthly) ? c.monthly : 0;
  const dated = c.days !== null && c.days !== undefined && fin(c.moveYears);
  const hasLoans = list.length > 0 && payments > 0;

  if (c.paying) {
    out.headline = [lead('the loan payments come to more than you can set aside.', 'The loan payments come to more than you can set aside.')];
    const end = dated ? 'brings them within reach.' : 'brings your date back.';
    out.lines.push(["They'd be ", usd(payments, true), ' a month against your ', usd(monthly, true),
      `. Fewer acres, a county where land costs less, a smaller home or more saved first ${end}`]);
  } else if (c.days === 0) {
    out.headline = [lead('you could move in now.', 'You could move in now.')];
  } else if (!dated) {
    out.headline = ['Add a monthly amount to see your date.'];
  } else {
    const y = c.moveYears;
    out.headline = [lead('you are ', 'You are '), years(y, true), ` ${plural(y, 'year')} from move-in.`];
  }

  if (!c.paying && dated && fin(c.paidYears) && c.paidYears > 0) {
    out.lines.push(['And ', years(c.paidYears, true), ` ${plural(c.paidYears, 'year')} from paid off.`]);
    if (hasLoans && c.financed?.length) {
      out.lines.push(['An average of ', usd(payments), ` a month pays off ${namesList(c.financed)} (not including property tax, insurance, food, fuel or the things you add later).`]);
    }
  }
  if (!c.paying && c.days === 0) {
    out.lines.push(['Your ', usd(c.savings), ' already covers the ', usd(c.cash), ' it takes to move in: the down payments and the things you need to live there. The rest gets paid off while you live on your land.']);
  } else if (!c.paying && dated && c.date) {
    // What goes to loans before move-in is what the monthly amount lost.
    const toLoans = Math.max(0, monthly - (fin(c.saving) ? c.saving : monthly));
    const from = toLoans > 0
      ? ['the ', usd(c.saving), ' a month left after ', usd(toLoans), ' goes to loans']
      : ['your monthly amount'];
    out.lines.push([`Around ${c.date}: that's when `, usd(c.savings), ' saved plus ', ...from, ' covers ', usd(c.cash),
      ', the down payments and the things you need to live there. The rest gets paid off while you live on your land.']);
  }

  out.loans = list.map((l, i) => loanRow(l, c.financed?.[i]));
  const must = (c.mustHaves ?? []).filter((m) => fin(m.cost) && m.cost > 0);
  if (must.length) {
    out.upfront = { items: must.map((m) => ({ label: m.title, parts: [usd(m.cost)] })), total: [usd(must.reduce((t, m) => t + m.cost, 0))] };
  }
  if (hasLoans) out.after = [usd(payments), ' a month in loan payments, from your ', usd(monthly), ' a month'];
  else if (monthly > 0) out.after = ['no loans: your ', usd(monthly), ' a month goes to the rest of the plan'];
  if (hasLoans) out.sources = [...new Set(list.map((l) => l.def?.source?.label).filter(Boolean))];
  return out;
}

// How far the i-th counting figure has come (0..1) at ms after the plan
// showed: from 0.9 s on, 1.4 s apart, over 1.8 s with a quartic ease-out.
export function countShare(ms, i) {
  const t = (ms - COUNT_START_MS - i * COUNT_GAP_MS) / COUNT_MS;
  if (!(t > 0)) return 0;
  if (t >= 1) return 1;
  return 1 - (1 - t) ** 4;
}

// The figure shown part way through its count, in the figure's own steps.
export function countedValue(value, fmt, share) {
  const v = value * share;
  return share >= 1 ? value : fmt === 'usd' ? Math.round(v) : Math.round(v * 10) / 10;
}
