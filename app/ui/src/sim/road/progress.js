// The road as a game: how far the bank reaches along the steps, the time to
// the next need, the level, and the feedback text. Pure.
import { DAYS_PER_MONTH } from './loans.js';

const fin = (v) => typeof v === 'number' && Number.isFinite(v);

// Each step with its fill (0-1), state ("done", "have", "ready", "next" or
// "locked") and need (what the bank still lacks to reach it).
export function roadProgress(steps, bank, keyOf = (s) => s.id, marks = {}) {
  const have = fin(bank) ? bank : 0;
  let total = 0;
  let nextSeen = false;
  return (Array.isArray(steps) ? steps : []).map((s) => {
    const mark = s.mark ?? (marks?.[keyOf(s)] === 'done' || marks?.[keyOf(s)] === 'have' ? marks[keyOf(s)] : null);
    if (mark) return { step: s, mark, fill: 1, state: mark, need: 0 };
    const before = total;
    total += fin(s.cost) ? s.cost : 0;
    const fill = s.cost > 0 ? Math.min(1, Math.max(0, (have - before) / s.cost)) : (have >= before ? 1 : 0);
    let state = 'locked';
    if (fill >= 1) state = 'ready';
    else if (!nextSeen) { state = 'next'; nextSeen = true; }
    return { step: s, mark: null, fill, state, need: Math.max(0, total - have) };
  });
}

// "Level <n>" over "/ <m>": the steps done or had, plus one.
export function roadLevel(progress) {
  const list = Array.isArray(progress) ? progress : [];
  return { level: list.filter((p) => p.mark).length + 1, of: list.length + 1 };
}

const plural = (n, word) => `${n} ${word}${n === 1 ? '' : 's'}`;

// How long until the bank reaches a need at the monthly amount.
export function timeToNeed(need, monthly) {
  if (!(need > 0)) return 'now';
  if (!(monthly > 0)) return 'add a monthly amount';
  const days = Math.ceil(need / (monthly / DAYS_PER_MONTH));
  if (days <= 13) return plural(days, 'day');
  if (days <= 70) return `${Math.round(days / 7)} weeks`;
  const months = Math.round(days / DAYS_PER_MONTH);
  if (months >= 24) return `${String(Math.round((months / 12) * 10) / 10)} years`;
  return plural(months, 'month');
}

// Answers kept out of feedback: what stays on the device (the credit tier)
// and what names or places the user.
const PRIVATE_KEYS = ['pin', 'people', 'names', 'credit', 'who', 'parcel', 'spot'];

// The feedback text the user reads before sending.
export function feedbackText({ inputs = {}, county = null, upfront = 0, moveInMonth = null, lines = [] } = {}) {
  const answers = { ...inputs };
  for (const k of PRIVATE_KEYS) delete answers[k];
  if (answers.used && typeof answers.used === 'object') {
    answers.used = { ...answers.used };
    delete answers.used.zip;
  }
  const place = county?.name ? `${county.name}, ${county.state ?? ''}`.replace(/, $/, '') : 'none';
  return [
    'Quorvel sim feedback',
    `Place: ${place}`,
    `Answers: ${JSON.stringify(answers)}`,
    `Upfront: ${Math.round(fin(upfront) ? upfront : 0)}, move-in month: ${moveInMonth === null || moveInMonth === undefined ? 'never' : moveInMonth}`,
    `What looks wrong: ${(Array.isArray(lines) ? lines : []).join('\n')}`,
  ].join('\n');
}
