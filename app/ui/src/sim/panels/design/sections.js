// Where each section of the design card goes and the summary beside its
// title; the plan view's stats and head line. Pure.
import { fmtUsd } from '../../needs/ondrel.js';

export const TABS = Object.freeze([
  { id: 'money', label: 'Money' }, { id: 'home', label: 'Home' }, { id: 'food', label: 'Food' }, { id: 'life', label: 'Life' },
]);

const row = (title, where, summary = null) => Object.freeze({ title, where, summary });
export const SECTIONS = Object.freeze([
  row('Will it work here?', 'location'),
  row('What fits, in order', 'upgrade'),
  row('What the county allows', 'location'),
  row('Before you buy: the land checklist', 'location'),
  row('Wildlife seen nearby', 'location', 'Predators, garden raiders and venomous species seen near you'),
  row('Food plan', 'food'),
  row('Soil: know it, then fix it', 'food', 'Your soil, a real soil test and what to add'),
  row('Home types side by side', 'home', 'The same plan around three different homes'),
  row('Design that heats and cools itself', 'home'),
  row('Waste and drinking water', 'home'),
  row('Security during the build', 'home', 'Keeping panels, batteries and tools safe on empty land'),
  row('Money map', 'money', 'Who puts in what, and who pays for what'),
  row('Pay over time', 'money', 'Loans for the big steps, and what they cost'),
  row('Delivered to your door', 'money', 'Shipping, tax and fees are in every total'),
  row('Buying used', 'money', 'Used options and what to check before you buy'),
  row('Savings finder', 'money'),
  row('Tools: buy, rent or borrow', 'money', 'Tick what you have; rent or borrow the big ones'),
  row('Monthly costs after move-in', 'money'),
  row('My vehicles', 'life', 'What you drive decides how many trips the pickups take'),
  row('Chores and roles', 'life', 'What keeps each system running, shared out'),
  row('Earn from the land', 'life', 'Ways the land can pay you back, and the hours they take'),
]);

const byTitle = new Map(SECTIONS.map((s) => [s.title, s]));
export const sectionRow = (title) => byTitle.get(title) ?? null;
export const isLocationSection = (title) => byTitle.get(title)?.where === 'location';

// The tab of a plan-view section: any section not listed goes under Money.
export function tabOf(title) {
  const where = byTitle.get(title)?.where;
  return TABS.some((t) => t.id === where) ? where : 'money';
}

// The tab shown: the last chosen while it still has sections, else the
// first that has some. titles: the sections of the view.
export function chosenTab(last, titles) {
  const used = new Set((Array.isArray(titles) ? titles : []).map(tabOf));
  if (used.has(last)) return last;
  return TABS.find((t) => used.has(t.id))?.id ?? 'money';
}

// The summary of dots: "<n> problem", "<n> to check", "<n> fine", "<n> unknown".
export function dotSummary(states) {
  const count = { fail: 0, warn: 0, pass: 0, na: 0 };
  for (const s of Array.isArray(states) ? states : []) count[s in count ? s : 'na'] += 1;
  return [[count.fail, 'problem'], [count.warn, 'to check'], [count.pass, 'fine'], [count.na, 'unknown']]
    .filter(([n]) => n > 0).map(([n, w]) => `${n} ${w}`).join(' · ');
}

export const checklistSummary = (checked, total) => `${checked} of ${total} checked`;

export function savingsSummary(finder) {
  const upfront = Math.round(finder?.upfront ?? 0);
  if (upfront > 0) return `Could save about ${fmtUsd(upfront)} up front`;
  const ask = finder?.ask ?? 0;
  if (ask > 0) return `${ask} to ask about`;
  return 'No tax breaks found for this plan yet';
}

export const monthlySummary = (total, anyBill) => (anyBill ? `${fmtUsd(total)} a month` : `${fmtUsd(total)} a month so far: add your bills`);
export const foodSummary = (share) => `Grow ${Math.round((Number(share) || 0) * 100)}% of your food`;

const HOUSEHOLD_WORD = Object.freeze({ single: 'Just me', couple: 'Two of us', family: 'Family', village: 'Village' });

// "<who> · <off-grid | hybrid> · <own land | n acres to buy>".
export function headLine(inputs = {}) {
  const who = String(inputs.who ?? '').trim() || HOUSEHOLD_WORD[inputs.household] || 'Two of us';
  const acres = Number(inputs.acres) > 0 ? Number(inputs.acres) : 1;
  return [who, inputs.grid === 'hybrid' ? 'hybrid' : 'off-grid', inputs.haveLand ? 'own land' : `${acres} ${acres === 1 ? 'acre' : 'acres'} to buy`].join(' · ');
}

// "Now", "Month <n>", "Not yet", or "Add a monthly amount".
export function moveInText(month, monthly) {
  if (month === 0) return 'Now';
  if (Number.isFinite(month)) return `Month ${month}`;
  return Number(monthly) > 0 ? 'Not yet' : 'Add a monthly amount';
}

// The running costs once moved in, and paid off.
const monthlyAfter = (bills, anyBill) => ({ label: 'Monthly after', value: fmtUsd(bills), sub: anyBill ? 'running costs' : 'add your bills below to see it' });

// The plan view's three stats from the financed road and its countdown.
export function planStats({ inputs = {}, financed = null, countdown = null, moveInMonth = null, bills = 0, anyBill = false }) {
  const savings = Math.max(0, Number(inputs.savings) || 0);
  const monthly = Math.max(0, Number(inputs.monthly) || 0);
  const cash = Math.round(countdown?.cash ?? 0);
  const everything = Math.round(financed?.road?.upfront ?? 0);
  const short = cash - savings;
  let cashSub = short <= 0 ? 'covered by savings' : `${fmtUsd(short)} more than saved`;
  if (financed?.loans?.length && everything > cash) cashSub += ` · ${fmtUsd(everything)} for everything`;
  const payments = financed?.payments ?? 0;
  const before = financed?.before ?? 0;
  let moveSub = monthly > 0 ? `saving ${fmtUsd(Math.max(0, monthly - before))} of your ${fmtUsd(monthly)} a month` : '';
  if (moveSub && before > 0) moveSub += `; ${fmtUsd(before)} goes to loans`;
  const moneyStat = { label: 'Cash to move in', value: fmtUsd(cash), sub: cashSub };
  const move = { label: 'Move in', value: moveInText(moveInMonth, monthly), sub: moveSub };
  const month = payments > 0
    ? { label: 'Monthly', value: fmtUsd(bills + payments), sub: `while paying off, then ${fmtUsd(bills)} from month ${financed?.payoffMonth ?? '?'}` }
    : monthlyAfter(bills, anyBill);
  return [moneyStat, move, month];
}

// A village plan's stats: the whole village's upfront, or (each family
// paying its own way) one family's total with its own and shared parts,
// its move-in and the bills.
export function villageStats(vm, familyId = null, bills = 0, anyBill = false) {
  const row = vm?.style === 'clan' ? (vm.families ?? []).find((f) => f.fam.id === familyId) ?? null : null;
  const after = monthlyAfter(bills, anyBill);
  if (!row) {
    return [{ label: 'Upfront', value: fmtUsd(vm?.total ?? 0), sub: vm?.style === 'pooled' ? 'one pot' : 'each family pays its own way' }, after];
  }
  const monthly = Math.max(0, Number(row.fam.monthly) || 0);
  return [
    { label: 'Upfront', value: fmtUsd(row.total), sub: `${fmtUsd(row.own)} own · ${fmtUsd(row.shared)} shared` },
    { label: 'Move in', value: moveInText(row.road?.moveInMonth ?? null, monthly), sub: monthly > 0 ? `saving ${fmtUsd(monthly)} a month` : '' },
    after,
  ];
}
