// Paying the big steps over time: the loans, their payments worked out in
// cents, how they move the road, the move-in countdown, and the monthly bills
// after move-in. Pure. All figures are planning estimates.
import { fmtUsd } from '../needs/ondrel.js';
import { homeTypeOf } from '../homes/types.js';
import { scheduleRoad } from './road.js';
import { WHEEL_BUILDERS } from './steps.js';

const loan = (id, title, step, rate, years, downPct, cap, about, source) => Object.freeze({
  id, title, step, rate, years, downPct, cap, about, source: Object.freeze({ label: source, url: '' }),
});

export const LOANS = Object.freeze([
  loan('land-loan', 'Land loan', 'land', 9, 10, 30, null,
    'Banks and farm credit lenders: about 8–10% for raw land, 30–50% down, 5–15 years.',
    'Farm credit and bank land-loan terms, typical published figures'),
  loan('owner-finance', 'Owner financing', 'land', 7, 10, 20, null,
    'The seller carries the loan: terms are whatever you agree, often with less down and no bank, but read the contract with a lawyer.',
    'Owner-financed land terms, typical published figures'),
  loan('rv-loan', 'RV loan', 'home', 7.5, 10, 10, null,
    'A home on wheels that is certified as an RV can be financed like one, by banks and credit unions.',
    'RV loan rates from banks and credit unions, typical published figures'),
  loan('home-loan', 'Construction-to-permanent loan', 'home', 7.6, 30, 10, null,
    'One loan pays the builder while the home goes up and becomes a mortgage when it is done.',
    'Construction-to-permanent loan rates, typical published figures'),
  loan('solar-loan', 'Solar or personal loan', 'power', 10, 7, 0, null,
    'An unsecured loan for the solar and batteries, from a lender or the installer.',
    'Solar and personal loan rates, typical published figures'),
  loan('fsa-micro', 'FSA microloan', 'garden', 5.375, 7, 0, 50000,
    'The USDA Farm Service Agency lends up to $50,000 to small and beginning farms for equipment, animals and startup costs.',
    'USDA Farm Service Agency, microloans'),
]);
export const loanById = (id) => LOANS.find((l) => l.id === id) ?? null;

export const VILLAGE_CASH = 'Loans for a village are worked out per family and come in a later release. For now the village plan pays cash.';

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const pos = (v) => fin(v) && v > 0;
const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));
const cents = (dollars) => Math.round(dollars * 100);
const dollars = (c) => c / 100;

// The loans a step can take; the RV loan only for a home on wheels, the
// construction loan only for a home that is not.
export function loanOptions(step, wheels = false) {
  const id = typeof step === 'string' ? step : step?.id;
  return LOANS.filter((l) => l.step === id && !(l.id === 'rv-loan' && !wheels) && !(l.id === 'home-loan' && wheels));
}

// A loan paid off in equal monthly payments rounded to the cent, each
// month's interest rounded to the cent, the last payment taking the rest:
// {payment, last, interest, months} in dollars; all 0 without a principal or
// a term.
export function amortize(principal, ratePct, months) {
  const n = Math.round(fin(months) ? months : 0);
  const p = cents(fin(principal) ? principal : 0);
  if (p <= 0 || n <= 0) return { payment: 0, last: 0, interest: 0, months: Math.max(0, n) };
  const r = Math.max(0, fin(ratePct) ? ratePct : 0) / 100 / 12;
  const pay = r === 0 ? Math.round(p / n) : Math.round((p * r) / (1 - (1 + r) ** -n));
  let balance = p;
  let paid = 0;
  for (let i = 1; i < n; i += 1) {
    balance = balance + Math.round(balance * r) - pay;
    paid += pay;
  }
  const last = balance + Math.round(balance * r);
  paid += last;
  return { payment: dollars(pay), last: dollars(last), interest: dollars(paid - p), months: n };
}

// The monthly payment, to the cent.
export const monthlyPayment = (principal, ratePct, months) => amortize(principal, ratePct, months).payment;

// A user's loan terms kept in range: rate 0-40 %, years 1-30, down 0-90 %.
// The fields step by 0.125 and 5, but published terms (7.6 %, 3.5 % down)
// sit between those steps and are kept as they are.
export function clampTerms(terms, def) {
  const num = (v, d) => (v !== null && v !== '' && fin(Number(v)) ? Number(v) : d);
  return {
    rate: Math.round(clamp(num(terms?.rate, def.rate), 0, 40) * 1000) / 1000,
    years: clamp(Math.round(num(terms?.years, def.years)), 1, 30),
    downPct: Math.round(clamp(num(terms?.downPct, def.downPct), 0, 90) * 10) / 10,
  };
}

// Whether the road's home travels on wheels.
export function roadWheels(steps, inputs) {
  const home = (Array.isArray(steps) ? steps : []).find((s) => s.id === 'home');
  const builders = (home?.lines ?? []).map((l) => l.builder).filter(Boolean);
  if (builders.length) return builders.some((b) => WHEEL_BUILDERS.has(b));
  return Boolean(homeTypeOf(inputs ?? {}).wheels);
}

const money = (inputs) => ({
  savings: Math.max(0, fin(Number(inputs?.savings)) ? Number(inputs.savings) : 0),
  monthly: Math.max(0, fin(Number(inputs?.monthly)) ? Number(inputs.monthly) : 0),
});

// Financed {road, loans, payments, interest, payoffMonth, cashTotal, before,
// note}: the chosen loans on the unmarked steps, and the road scheduled on
// what is left of the monthly amount.
export function financeRoad(steps, inputs = {}, marks = {}, keyOf = (s) => s.id) {
  const list = Array.isArray(steps) ? steps : [];
  const { savings, monthly } = money(inputs);
  const marked = (s) => marks?.[keyOf(s)] === 'done' || marks?.[keyOf(s)] === 'have';
  const cashTotal = list.filter((s) => !marked(s)).reduce((sum, s) => sum + (fin(s.cost) ? s.cost : 0), 0);
  const village = inputs?.household === 'village';
  const wheels = roadWheels(list, inputs);
  const loans = [];
  const financed = list.map((s) => {
    if (village || marked(s) || !pos(s.cost)) return s;
    const choice = inputs?.finance?.[s.id];
    const def = choice?.loan ? loanOptions(s, wheels).find((l) => l.id === choice.loan) : null;
    if (!def) return s;
    const { rate, years, downPct } = clampTerms(choice, def);
    let principal = Math.round(s.cost * (1 - downPct / 100));
    const capped = def.cap !== null && principal > def.cap;
    if (capped) principal = def.cap;
    const down = s.cost - principal;
    const a = amortize(principal, rate, years * 12);
    loans.push({
      stepId: s.id, def, rate, years, downPct, cost: s.cost, down, principal, payment: a.payment, last: a.last, months: a.months,
      interest: a.interest, capped, critical: Boolean(s.critical),
    });
    return {
      ...s, cost: down, loan: def.id, title: `${s.title}: down payment`,
      why: `${def.title}: ${fmtUsd(down)} down, then ${fmtUsd(a.payment)} a month for ${years} years. ${s.why ?? ''}`.trim(),
    };
  });
  const sumCents = (xs) => dollars(xs.reduce((t, x) => t + cents(x), 0));
  const payments = sumCents(loans.map((l) => l.payment));
  const before = sumCents(loans.filter((l) => l.critical).map((l) => l.payment));
  const interest = sumCents(loans.map((l) => l.interest));
  const road = loans.length
    ? scheduleRoad(financed, { savings, monthly: Math.max(0, monthly - before), after: Math.max(0, monthly - payments) }, marks, keyOf)
    : scheduleRoad(financed, { savings, monthly }, marks, keyOf);
  let payoffMonth = null;
  if (loans.length) {
    const months = loans.map((l) => {
      const m = road.steps.find((s) => s.id === l.stepId)?.month;
      return fin(m) ? m + l.months : null;
    });
    payoffMonth = months.some((m) => m === null) ? null : Math.max(...months);
  }
  return { road, loans, payments, interest, payoffMonth, cashTotal, before, note: village ? VILLAGE_CASH : null };
}

export const DAYS_PER_MONTH = 30.44;
const MONTHS = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October', 'November', 'December'];
const STEP_NAMES = Object.freeze({ land: 'The land', home: 'The home', power: 'Solar and batteries', garden: 'The garden', grid: 'Grid hookup' });

// The cash it takes to move in: the unmarked critical steps, financed ones
// at their down payment.
export const cashToMoveIn = (road) => (road?.steps ?? []).filter((s) => s.critical && !s.mark).reduce((sum, s) => sum + s.cost, 0);

// The move-in countdown of a financed road (its loans in the order of the
// financed names). place: the plan's place name.
export function moveInCountdown(financed, inputs = {}, place = null, now = new Date()) {
  const { savings, monthly } = money(inputs);
  const before = fin(financed?.before) ? financed.before : 0;
  const payments = fin(financed?.payments) ? financed.payments : 0;
  const saving = Math.max(0, monthly - before);
  const road = financed?.road;
  const cash = cashToMoveIn(road);
  const missing = cash - savings;
  let days = missing <= 0 ? 0 : saving > 0 ? Math.ceil((missing / saving) * DAYS_PER_MONTH) : null;
  const roadMonth = road?.moveInMonth;
  if (roadMonth === null) days = null;
  else if (fin(roadMonth) && days !== null && roadMonth > Math.ceil(days / DAYS_PER_MONTH)) {
    days = Math.ceil(roadMonth * DAYS_PER_MONTH);
  }
  let date = null;
  if (days !== null) {
    const d = new Date(now.getFullYear(), now.getMonth(), now.getDate() + days);
    date = `${MONTHS[d.getMonth()]} ${d.getFullYear()}`;
  }
  const loans = financed?.loans ?? [];
  const round1 = (n) => Math.round(n * 10) / 10;
  const moveYears = days === null ? null : days === 0 ? 0 : Math.max(0.1, round1(days / 365.25));
  let paidYears = null;
  if (days !== null) {
    const months = loans.length ? financed.payoffMonth : days / DAYS_PER_MONTH;
    paidYears = months === null ? null : Math.max(moveYears, round1(months / 12));
  }
  return {
    days,
    date,
    upfront: road?.upfront ?? 0,
    cash,
    financed: loans.map((l) => STEP_NAMES[l.stepId] ?? l.def.title),
    loans,
    mustHaves: (road?.steps ?? []).filter((s) => s.critical && !s.mark && !s.loan).map((s) => ({ title: s.title, cost: s.cost })),
    payments,
    monthly,
    savings,
    place,
    moveYears,
    paidYears,
    paying: payments > 0 && payments >= monthly,
    saving,
  };
}

// Months until move-in from a countdown: 0 for now, null for never. The
// days were rounded up once already, so the day that rounding added does
// not push the move into the next month (the road's month stays the month).
export function moveInMonths(countdown) {
  const days = countdown?.days;
  if (!fin(days)) return null;
  return days <= 0 ? 0 : Math.max(1, Math.ceil((days - 1) / DAYS_PER_MONTH));
}

// Bills after move-in, in dollars a month.
export const BILLS = Object.freeze([
  Object.freeze({ id: 'internet', label: 'Internet and phone', hint: "your provider's monthly price" }),
  Object.freeze({ id: 'insurance', label: 'Insurance', hint: 'home and liability' }),
  Object.freeze({ id: 'tax', label: 'Property tax', hint: 'yearly bill ÷ 12' }),
  Object.freeze({ id: 'fuel', label: 'Propane, firewood, gas', hint: 'average month' }),
  Object.freeze({ id: 'other', label: 'Everything else', hint: 'food you buy, phone, car' }),
]);

const plan = (id, provider, name, price, kind, note) => Object.freeze({ id, provider, name, price, kind, note });
export const INTERNET_PLANS = Object.freeze([
  plan('starlink-100', 'Starlink', 'Residential 100 Mbps', 55, 'satellite', ''),
  plan('starlink-200', 'Starlink', 'Residential 200 Mbps', 85, 'satellite', 'Select areas only, kit bought up front.'),
  plan('starlink-max', 'Starlink', 'Residential Max', 130, 'satellite', 'Works almost anywhere with open sky.'),
  plan('tmobile-rely', 'T-Mobile', '5G Home Internet Rely', 50, '5g', 'Only where the provider offers home internet at the address.'),
  plan('tmobile-allin', 'T-Mobile', '5G Home Internet All-In', 70, '5g', 'Only where the provider offers home internet at the address.'),
  plan('verizon-5g', 'Verizon', '5G Home', 50, '5g', 'Only where the provider offers home internet at the address.'),
  plan('verizon-plus', 'Verizon', '5G Home Plus', 60, '5g', 'Only where the provider offers home internet at the address.'),
]);

// A bill typed by the user: digits only, rounded; 0 or nothing removes it.
export function setBill(bills, id, text) {
  const out = { ...(bills && typeof bills === 'object' ? bills : {}) };
  const digits = String(text ?? '').replace(/[^\d.]/g, '');
  const n = Math.round(Number(digits));
  if (!digits || !fin(n) || n <= 0) delete out[id];
  else out[id] = n;
  return out;
}

// Choosing an internet plan sets the internet bill to its price.
export function chooseInternet(inputs, planId) {
  const p = INTERNET_PLANS.find((x) => x.id === planId);
  if (!p) return { ...inputs, net: null };
  return { ...inputs, net: p.id, bills: { ...(inputs?.bills ?? {}), internet: p.price } };
}

// The bills a month, animal feed ({month}) included.
export function billsTotal(bills, feed = null) {
  const typed = Object.values(bills && typeof bills === 'object' ? bills : {}).reduce((s, v) => s + (pos(v) ? v : 0), 0);
  return typed + (pos(feed?.month) ? feed.month : 0);
}
