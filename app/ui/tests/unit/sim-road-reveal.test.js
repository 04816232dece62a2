import { test } from 'node:test';
import assert from 'node:assert/strict';

const { financeRoad, moveInCountdown } = await import('../../src/sim/road/loans.js');
const { revealText, plainText, countShare, countedValue } = await import('../../src/sim/road/reveal.js');

const step = (id, cost, critical, deps = []) => ({ id, title: id === 'well' ? 'Water' : id, why: 'Why.', cost, critical, deps, lines: [] });
const ROAD = [step('land', 10000, true), step('home', 200000, true, ['land']), step('well', 6000, true, ['land']), step('garden', 4000, false, ['land'])];
const NOW = new Date(2027, 0, 15);
const reveal = (inputs, name) => {
  const c = moveInCountdown(financeRoad(ROAD, inputs), inputs, null, NOW);
  const t = revealText(c, name);
  return {
    head: plainText(t.headline),
    lines: t.lines.map(plainText),
    loans: t.loans.map((l) => `${l.label}: ${plainText(l.parts)}`),
    upfront: t.upfront && [plainText(t.upfront.total), ...t.upfront.items.map((i) => `${i.label} ${plainText(i.parts)}`)],
    after: t.after && plainText(t.after),
    sources: t.sources,
  };
};

test('the reveal headline: payments over the monthly amount, move in now, no monthly amount, years with and without a name', () => {
  const cases = [
    [{ days: 900, paying: true, moveYears: 2.5, paidYears: 9, payments: 1500, monthly: 1200 }, 'Sam',
      'Sam, the loan payments come to more than you can set aside.',
      ["They'd be $1,500 a month against your $1,200. Fewer acres, a county where land costs less, a smaller home or more saved first brings them within reach."]],
    [{ days: null, paying: true, moveYears: null, payments: 1500, monthly: 1500 }, '',
      'The loan payments come to more than you can set aside.',
      ["They'd be $1,500 a month against your $1,500. Fewer acres, a county where land costs less, a smaller home or more saved first brings your date back."]],
    [{ days: 0, moveYears: 0, paidYears: 0, savings: 30000, cash: 25000 }, 'Sam', 'Sam, you could move in now.',
      ['Your $30,000 already covers the $25,000 it takes to move in: the down payments and the things you need to live there. The rest gets paid off while you live on your land.']],
    [{ days: null, moveYears: null, monthly: 0 }, 'Sam', 'Add a monthly amount to see your date.', []],
    [{ days: 400, moveYears: 1.1, paidYears: 6, date: 'February 2028', savings: 5000, saving: 900, monthly: 900, cash: 17000 }, 'Sam',
      'Sam, you are 1.1 years from move-in.',
      ['And 6 years from paid off.',
        "Around February 2028: that's when $5,000 saved plus your monthly amount covers $17,000, the down payments and the things you need to live there. The rest gets paid off while you live on your land."]],
    [{ days: 365, moveYears: 1, paidYears: 1, date: 'January 2028', savings: 0, saving: 500, monthly: 500, cash: 6000 }, ' ',
      'You are 1 year from move-in.',
      ['And 1 year from paid off.',
        "Around January 2028: that's when $0 saved plus your monthly amount covers $6,000, the down payments and the things you need to live there. The rest gets paid off while you live on your land."]],
  ];
  for (const [c, name, head, lines] of cases) {
    const t = revealText(c, name);
    assert.equal(plainText(t.headline), head, JSON.stringify(c));
    assert.deepEqual(t.lines.map(plainText), lines, JSON.stringify(c));
  }
  // A plan without a countdown (a village's, an upgrade's) has no words.
  assert.deepEqual(revealText(null, 'Sam').headline, []);
});

test('the reveal from a financed road: loan rows, what goes to loans, paid up front and once you are there', () => {
  const home = { home: { loan: 'home-loan' } };
  const later = reveal({ savings: 10000, monthly: 2000, home: 'cabin', finance: home }, 'Ana');
  assert.equal(later.head, 'Ana, you are 3 years from move-in.');
  assert.deepEqual(later.lines.slice(1), [
    'An average of $1,271 a month pays off the home (not including property tax, insurance, food, fuel or the things you add later).',
    "Around January 2030: that's when $10,000 saved plus the $729 a month left after $1,271 goes to loans covers $36,000, the down payments and the things you need to live there. The rest gets paid off while you live on your land.",
  ]);
  assert.deepEqual(later.loans, ['The home: $20,000 down on $200,000, then $1,271 a month for 30 years at 7.6%']);
  // The other must-haves: the financed home is among the loans, not here.
  assert.deepEqual(later.upfront, ['$16,000', 'land $10,000', 'Water $6,000']);
  assert.equal(later.after, '$1,271 a month in loan payments, from your $2,000 a month');
  assert.deepEqual(later.sources, ['Construction-to-permanent loan rates, typical published figures']);

  const now = reveal({ savings: 50000, monthly: 2000, home: 'cabin', finance: { ...home, land: { loan: 'land-loan' } } }, '');
  assert.equal(now.head, 'You could move in now.');
  assert.match(now.lines[1], /^An average of \$1,360 a month pays off the land and the home \(/);
  assert.deepEqual(now.loans, ['The land: $3,000 down on $10,000, then $89 a month for 10 years at 9%',
    'The home: $20,000 down on $200,000, then $1,271 a month for 30 years at 7.6%']);
  assert.equal(now.sources.length, 2);

  const cash = reveal({ savings: 10000, monthly: 1000, home: 'cabin' }, '');
  assert.deepEqual([cash.loans, cash.sources, cash.after], [[], [], 'no loans: your $1,000 a month goes to the rest of the plan']);
  assert.match(cash.lines.at(-1), /plus your monthly amount covers \$216,000,/);
  // Nothing a month and no loans: no line about where the monthly amount goes.
  const none = reveal({ savings: 10000, monthly: 0, home: 'cabin' }, 'Ana');
  assert.deepEqual([none.head, none.lines, none.after], ['Add a monthly amount to see your date.', [], null]);
});

test('the reveal figures count up over 1.8 s with a quartic ease-out, from 0.9 s and 1.4 s apart', () => {
  for (const [ms, i, share] of [
    [0, 0, 0], [900, 0, 0], [900 + 900, 0, 1 - 0.5 ** 4], [2700, 0, 1], [9000, 0, 1],
    [2300, 1, 0], [2300 + 450, 1, 1 - 0.75 ** 4], [900 + 2 * 1400 + 1800, 2, 1],
  ]) assert.ok(Math.abs(countShare(ms, i) - share) < 1e-9, `${ms} ms, figure ${i}`);
  assert.deepEqual([countedValue(1271.93, 'usd', 0.5), countedValue(3.7, 'years', 0.5), countedValue(3.7, 'years', 1)], [636, 1.9, 3.7]);
});
