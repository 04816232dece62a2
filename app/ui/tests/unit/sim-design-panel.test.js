import { test } from 'node:test';
import assert from 'node:assert/strict';
import { partIcon, stepIcon, iconPath, ICONS } from '../../src/sim/panels/design/icons.js';
import {
  tabOf, chosenTab, dotSummary, headLine, planStats, moveInText, savingsSummary, monthlySummary,
} from '../../src/sim/panels/design/sections.js';
import { typedAmount } from '../../src/sim/panels/design/start.js';
import { outsideText, OUTSIDE, FLIPPED } from '../../src/sim/panels/design/location.js';
import { deliveredText, goalText } from '../../src/sim/panels/design/roadview.js';

test('a part takes the icon of the first pattern its name or note matches', () => {
  for (const [name, note, icon] of [
    ['Trailer chassis', '', 'trailer'],
    ['Roof panel', '', 'roofing'], // "roof" comes before "panel"
    ['Solar module 400 W', '', 'panel'],
    ['LiFePO4 battery', '', 'battery'],
    ['Drip line', 'hose and fittings', 'plumbing'],
    ['Straw bales', '', 'box'],
    ['Wood stove', '', 'heat'],
    ['Drilled well', '', 'pump'],
    ['Something odd', '', 'box'],
    ['', null, 'box'],
  ]) assert.equal(partIcon(name, note), icon, name);
  assert.equal(stepIcon('home'), 'shelter');
  assert.equal(stepIcon('garden'), 'food');
  assert.equal(stepIcon('minisplit'), 'heat');
  assert.equal(stepIcon('nope'), 'box');
  assert.equal(iconPath('no-such-icon'), ICONS.box);
});

test('sections fall under their tab, unknown ones under Money, and the last tab holds while it has sections', () => {
  assert.equal(tabOf('Food plan'), 'food');
  assert.equal(tabOf('My vehicles'), 'life');
  assert.equal(tabOf('Something new'), 'money');
  assert.equal(chosenTab('food', ['Pay over time', 'Food plan']), 'food');
  assert.equal(chosenTab('life', ['Food plan', 'Home types side by side']), 'home');
  assert.equal(chosenTab('life', []), 'money');
});

test('dot counts, summaries and the head line', () => {
  assert.equal(dotSummary(['fail', 'warn', 'warn', 'pass', 'odd']), '1 problem · 2 to check · 1 fine · 1 unknown');
  assert.equal(dotSummary([]), '');
  assert.equal(savingsSummary({ upfront: 1200 }), 'Could save about $1,200 up front');
  assert.equal(savingsSummary({ upfront: 0, ask: 2 }), '2 to ask about');
  assert.equal(savingsSummary({}), 'No tax breaks found for this plan yet');
  assert.equal(monthlySummary(180, true), '$180 a month');
  assert.equal(monthlySummary(0, false), '$0 a month so far: add your bills');
  assert.equal(headLine({ household: 'single', grid: 'hybrid', haveLand: true }), 'Just me · hybrid · own land');
  assert.equal(headLine({ who: 'Ada', acres: 5 }), 'Ada · off-grid · 5 acres to buy');
});

test('the plan stats read the financed road', () => {
  const [cash, move, month] = planStats({
    inputs: { savings: 30000, monthly: 1000 },
    financed: { road: { upfront: 25000 }, loans: [], payments: 0, before: 0 },
    countdown: { cash: 25000 }, moveInMonth: 0, bills: 0,
  });
  assert.deepEqual([cash.value, cash.sub], ['$25,000', 'covered by savings']);
  assert.deepEqual([move.value, move.sub], ['Now', 'saving $1,000 of your $1,000 a month']);
  assert.deepEqual([month.label, month.sub], ['Monthly after', 'add your bills below to see it']);
  const loaned = planStats({
    inputs: { savings: 1000, monthly: 1500 },
    financed: { road: { upfront: 60000 }, loans: [{}], payments: 400, before: 400, payoffMonth: 125 },
    countdown: { cash: 9000 }, moveInMonth: 8, bills: 200, anyBill: true,
  });
  assert.equal(loaned[0].sub, '$8,000 more than saved · $60,000 for everything');
  assert.equal(loaned[1].sub, 'saving $1,100 of your $1,500 a month; $400 goes to loans');
  assert.deepEqual([loaned[2].label, loaned[2].value, loaned[2].sub], ['Monthly', '$600', 'while paying off, then $200 from month 125']);
  assert.equal(moveInText(null, 0), 'Add a monthly amount');
  assert.equal(moveInText(null, 500), 'Not yet');
  assert.equal(moveInText(3, 500), 'Month 3');
});

test('typed amounts keep digits only, rounded, at least 0', () => {
  for (const [text, n] of [['$12,000', 12000], ['-50', 50], ['abc', 0], ['', 0], ['99.6', 100], [null, 0]]) assert.equal(typedAmount(text), n, String(text));
});

test('pins outside the US are refused, with a hint when the longitude sign is flipped', () => {
  assert.equal(outsideText(35.1983, -111.6513), null);
  assert.equal(outsideText(61.2, -149.9), null); // Anchorage
  assert.equal(outsideText(35.1983, 111.6513), FLIPPED);
  assert.equal(outsideText(48.85, 2.35), OUTSIDE);
});

test('delivered lines and the goal stop', () => {
  assert.equal(deliveredText({ sticker: 1000, ship: 250, tax: 80, fee: 10, kind: 'freight' }),
    '$1,000 item · $250 shipping (freight, estimate) · $80 tax · $10 fees');
  assert.equal(deliveredText({ sticker: 50, ship: 0, tax: 4, fee: 0, kind: 'parcel' }), '$50 item · free shipping (typical) · $4 tax · $0 fees');
  assert.deepEqual(goalText(0, 4), { head: 'Move in now', sub: 'everything paid by month 4' });
  assert.deepEqual(goalText(null, null), { head: 'Move in', sub: '' });
});

test('the host answers null for the pieces the core does not have yet', async () => {
  const { designHost } = await import('../../src/sim/panels/design/host.js');
  const app = {
    root: null, county: null, options: {}, state: { items: [{ uid: 'a', id: 'tinyshell' }, { uid: 'b', id: 'woman' }, { uid: 'c', id: 'gone' }] },
    effective: (p) => (p.id === 'gone' ? null : { id: p.id }),
  };
  const host = designHost(app);
  for (const name of ['survey', 'ground', 'mainHome', 'feed', 'checks', 'wildlife', 'findPlace']) {
    assert.equal(host[name](), null, name);
  }
  assert.equal(await host.pickPlace('41005'), null);
  // People are not things to buy, and a thing the catalogue lost is left out.
  assert.deepEqual(host.scene().map((p) => p.uid), ['a']);
});
