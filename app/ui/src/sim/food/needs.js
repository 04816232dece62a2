// What each person needs a day: calories from the 2023 energy equations when
// the household entered each person, else typical needs; protein, vitamins A
// and C and the fat range. Stored person details are read within limits, so
// a damaged record still gives numbers. Pure.
import { PROFILES } from '../needs/ondrel.js';

export const ACTIVITIES = Object.freeze(['inactive', 'low', 'active', 'very']);
export const ACTIVITY_LABEL = Object.freeze({ inactive: 'Inactive', low: 'Low active', active: 'Active', very: 'Very active' });
export const LIMITS = Object.freeze({ name: 40, age: [0, 110], cm: [40, 250], kg: [2, 350], bmi: [10, 80] });
export const LB_PER_KG = 2.2046;
export const CM_PER_IN = 2.54;

const TYPICAL = Object.freeze({
  adult: Object.freeze({ kcal: PROFILES.adult.kcal[1], proteinG: 51, vitA: 800, vitC: 83, fatPct: Object.freeze([20, 35]) }),
  child: Object.freeze({ kcal: PROFILES.child.kcal[1], proteinG: 34, vitA: 600, vitC: 45, fatPct: Object.freeze([25, 35]) }),
});

// [c0, c1 × age, c2 × cm, c3 × kg] by sex and activity.
const UNDER_3 = { m: [-716.45, -1, 17.82, 15.06], f: [-69.15, 80, 2.65, 54.15] };
const CHILD = {
  m: { inactive: [-447.51, 3.68, 13.01, 13.15], low: [19.12, 3.68, 8.62, 20.28], active: [-388.19, 3.68, 12.66, 20.46], very: [-671.75, 3.68, 15.38, 23.25] },
  f: { inactive: [55.59, -22.25, 8.43, 17.07], low: [-297.54, -22.25, 12.77, 14.73], active: [-189.55, -22.25, 11.74, 18.34], very: [-709.59, -22.25, 18.22, 14.25] },
};
const ADULT = {
  m: { inactive: [753.07, -10.83, 6.5, 14.1], low: [581.47, -10.83, 8.3, 14.94], active: [1004.82, -10.83, 6.52, 15.91], very: [-517.88, -10.83, 15.61, 19.11] },
  f: { inactive: [584.9, -7.01, 5.72, 11.71], low: [575.77, -7.01, 6.6, 12.14], active: [710.25, -7.01, 6.54, 12.34], very: [511.83, -7.01, 9.07, 12.56] },
};
// Pregnancy in the 2nd and 3rd trimester: [a, b × cm, c × kg].
const PREGNANT = { inactive: [1131.2, 0.34, 12.15], low: [693.35, 5.73, 10.2], active: [-223.84, 13.23, 8.15], very: [-779.72, 18.45, 8.73] };

const finite = (v) => (v === null || v === undefined || v === '' ? null : Number.isFinite(Number(v)) ? Number(v) : null);
const within = (v, [lo, hi], fallback) => { const n = finite(v); return n === null ? fallback : Math.min(hi, Math.max(lo, n)); };

let counter = 0;
export function personId(now = Date.now()) {
  counter += 1;
  return `p${Math.floor(now).toString(36)}${counter.toString(36)}`;
}

// A new person with the defaults for an adult or a child at a position.
export function newPerson(kind, index = 0, id = personId()) {
  const female = index % 2 === 1;
  if (kind === 'child') return { id, name: '', age: 10, sex: female ? 'f' : 'm', cm: 138, kg: 32, activity: 'active' };
  return { id, name: '', age: 35, sex: female ? 'f' : 'm', cm: female ? 161 : 175, kg: female ? 77 : 91, activity: 'active' };
}

// A stored or typed person read within the limits; anything missing or out
// of range takes the default of a person at that position.
export function readPerson(raw, index = 0) {
  const r = raw && typeof raw === 'object' ? raw : {};
  const age = within(r.age, LIMITS.age, null);
  const base = newPerson(age !== null && age < 18 ? 'child' : 'adult', index, typeof r.id === 'string' && /^p[0-9a-z]{1,24}$/.test(r.id) ? r.id : personId());
  const sex = r.sex === 'm' || r.sex === 'f' ? r.sex : base.sex;
  const p = {
    id: base.id,
    name: typeof r.name === 'string' ? r.name.slice(0, LIMITS.name) : '',
    age: age ?? base.age,
    sex,
    cm: within(r.cm, LIMITS.cm, base.cm),
    kg: within(r.kg, LIMITS.kg, base.kg),
    activity: ACTIVITIES.includes(r.activity) ? r.activity : 'active',
  };
  if (sex === 'f' && p.age >= 14) {
    const preg = finite(r.preg);
    if ([1, 2, 3].includes(preg)) p.preg = preg;
    else if ([3, 9].includes(finite(r.lactMonths))) p.lactMonths = finite(r.lactMonths);
    const bmi = finite(r.prePregBmi);
    if (p.preg && bmi !== null && bmi >= LIMITS.bmi[0] && bmi <= LIMITS.bmi[1]) p.prePregBmi = bmi;
  }
  return p;
}

export const readPeople = (list) => (Array.isArray(list) ? list.slice(0, 50).map((p, i) => readPerson(p, i)) : []);

const apply = (c, age, cm, kg) => c[0] + c[1] * age + c[2] * cm + c[3] * kg;

function growthEnergy(age, sex) {
  const months = age * 12;
  const m = sex === 'm';
  if (months < 3) return m ? 200 : 180;
  if (months < 6) return m ? 50 : 60;
  if (months < 12) return 20;
  if (age < 3) return m ? 20 : 15;
  if (age < 4) return m ? 20 : 15;
  if (age < 9) return 15;
  if (age < 14) return m ? 25 : 30;
  if (age < 19) return 20;
  return 0;
}

const ageEquation = (p) => {
  if (p.age < 3) return apply(UNDER_3[p.sex], p.age, p.cm, p.kg);
  if (p.age < 19) return apply(CHILD[p.sex][p.activity], p.age, p.cm, p.kg);
  return apply(ADULT[p.sex][p.activity], p.age, p.cm, p.kg);
};

// kcal a day.
export function energy(person) {
  const p = readPerson(person);
  if (p.preg === 2 || p.preg === 3) {
    const [a, b, c] = PREGNANT[p.activity];
    const bmi = p.prePregBmi ?? 22;
    const extra = bmi < 18.5 ? 300 : bmi < 25 ? 200 : bmi < 30 ? 150 : -50;
    return a - 2.04 * p.age + b * p.cm + c * p.kg + 9.16 * (p.preg === 2 ? 20 : 33) + extra;
  }
  if (p.lactMonths) return ageEquation(p) + (p.lactMonths === 3 ? 400 : 380);
  return ageEquation(p) + growthEnergy(p.age, p.sex);
}

export function personNeeds(person) {
  const p = readPerson(person);
  const feeding = !!p.lactMonths;
  const pregnant = !!p.preg;
  const late = p.preg === 2 || p.preg === 3;
  const factor = feeding ? 1.3 : late ? 1.1 : p.age < 1 ? 1.2 : p.age < 4 ? 1.05 : p.age < 14 ? 0.95 : p.age < 19 ? 0.85 : 0.8;
  const vitA = p.age < 4 ? 300 : p.age < 9 ? 400 : p.age < 14 ? 600 : p.sex === 'm' ? 900
    : feeding ? (p.age < 19 ? 1200 : 1300) : pregnant ? (p.age < 19 ? 750 : 770) : 700;
  let vitC;
  if (p.age < 4) vitC = 15;
  else if (p.age < 9) vitC = 25;
  else if (p.age < 14) vitC = 45;
  else if (p.age < 19) vitC = p.sex === 'm' ? 75 : feeding ? 115 : pregnant ? 80 : 65;
  else vitC = p.sex === 'm' ? 90 : feeding ? 120 : pregnant ? 85 : 75;
  const fatPct = p.age < 4 ? [30, 40] : p.age < 19 ? [25, 35] : [20, 35];
  return { kcal: Math.round(energy(p)), proteinG: Math.round(factor * p.kg), vitA, vitC, fatPct };
}

const count = (v, lo, fallback) => { const n = Math.round(Number(v)); return Number.isFinite(n) ? Math.min(50, Math.max(lo, n)) : fallback; };

// The needs record: {people [{label, kcal, proteinG, vitA, vitC, fatPct}],
// kcal, proteinG, vitA, vitC, advanced}.
export function householdNeeds(adults = 1, kids = 0, people = null) {
  const details = readPeople(people);
  const list = details.length
    ? details.map((p, i) => ({ label: p.name.trim() || `Person ${i + 1}`, ...personNeeds(p) }))
    : [
      ...Array.from({ length: count(adults, 1, 1) }, (_, i) => ({ label: `Adult ${i + 1}`, ...TYPICAL.adult, fatPct: [...TYPICAL.adult.fatPct] })),
      ...Array.from({ length: count(kids, 0, 0) }, (_, i) => ({ label: `Child ${i + 1}`, ...TYPICAL.child, fatPct: [...TYPICAL.child.fatPct] })),
    ];
  const sum = (k) => list.reduce((s, p) => s + p[k], 0);
  return { people: list, kcal: sum('kcal'), proteinG: sum('proteinG'), vitA: sum('vitA'), vitC: sum('vitC'), advanced: details.length > 0 };
}
