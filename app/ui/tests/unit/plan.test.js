import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';

const mem = new Map();
globalThis.localStorage = {
  getItem: (k) => (mem.has(k) ? mem.get(k) : null),
  setItem: (k, v) => { mem.set(k, String(v)); },
  removeItem: (k) => mem.delete(k),
};

// A small pack behind a fake desktop bridge.
const COUNTIES = {
  41011: {
    fips: '41011', full_name: 'Coos County', state: 'OR', score_overall: 7.26, rank: 2, land_cost_per_acre: 4000,
    rainfall_in: 61.04, temp_min_f: 37.2, temp_max_f: 68, population: 64929, solar_kwh_m2_day: 3.86,
    zoning: [
      { jurisdiction: 'county:41011', topic: 'thow', status: 'unknown' },
      { jurisdiction: 'state:OR', topic: 'thow', status: 'conditional' },
      { jurisdiction: 'state:OR', topic: 'rainwater', status: 'sometimes' },
    ],
    composting_status: 'allowed',
  },
  48453: { fips: '48453', full_name: 'Travis County', state: 'TX', score_overall: null, zoning: [], thow_status: 'allowed' },
};
const sent = [];
globalThis.__QUORVEL__ = {
  invoke: async (cmd, args) => {
    sent.push([cmd, args]);
    if (cmd === 'get_county') {
      if (COUNTIES[args.fips]) return COUNTIES[args.fips];
      throw new Error(`County ${args.fips} is not in this pack`);
    }
    if (cmd === 'list_states') return [{ abbr: 'OR', name: 'Oregon' }];
    if (cmd === 'list_systems') return [];
    throw new Error(`Command ${cmd} not found`);
  },
};

const model = await import('../../src/plan/model.js');
const { buildPlanDocument, nextSteps } = await import('../../src/plan/document.js');
const { store } = await import('../../src/kit/store.js');
const { PRESETS } = await import('../../src/sim/catalog/catalog.js');

beforeEach(() => { mem.clear(); sent.length = 0; model.dropCountyCache(); });

function plan(edit = {}) {
  const p = model.defaultPlan();
  for (const [k, v] of Object.entries(edit)) {
    if (v && typeof v === 'object' && !Array.isArray(v)) Object.assign(p[k], v);
    else p[k] = v;
  }
  return p;
}

test('load merges old records, takes the journey answers over and cuts the shortlist', () => {
  store.set('quorvel.plan', { v: 1, started: true, why: { motives: ['Spend less'] }, where: { shortlist: ['1', '2', '3', '4'] } });
  store.set('quorvel.journey', { why: ['Work less'], who: 'couple', wage: 31, checklist: { d1: true }, tier: 'bare' });
  const p = model.loadPlan();
  assert.equal(p.started, true);
  assert.deepEqual(p.why.motives, ['Work less']);
  assert.equal(p.who.adults, 1);
  assert.equal(p.who.children, 0);
  assert.equal(p.who.household, 'couple');
  assert.equal(p.how.wage, 31);
  assert.equal(p.how.tier, 'bare');
  assert.deepEqual(p.how.launch, { d1: true });
  assert.deepEqual(p.where.shortlist, ['1', '2', '3']);
  // A household text outside the vocabulary is not taken over.
  store.set('quorvel.journey', { who: 'Just me' });
  assert.equal(model.loadPlan().who.household, '');
  // Fields of the wrong shape fall back to their defaults; the rest is kept.
  mem.delete('quorvel.journey');
  store.set('quorvel.plan', { name: 'Ana', why: { motives: 'Work less' }, who: { adults: '2', skills: null }, how: { launch: [], wage: 15 } });
  const odd = model.loadPlan();
  assert.deepEqual([odd.name, odd.why.motives, odd.who.adults, odd.who.skills, odd.how.launch, odd.how.wage], ['Ana', [], 1, [], {}, 15]);
  // Unreadable records count as the defaults.
  mem.set('quorvel.plan', '{broken');
  mem.set('quorvel.journey', '[1]');
  assert.deepEqual(model.loadPlan(), model.defaultPlan());
});

test('save mirrors into the journey, keeps its other keys and writes the first county\'s state once fetched', async () => {
  store.set('quorvel.journey', { step: 'how', other: 5, state: 'TX' });
  const p = plan({ why: { motives: ['Work less'], statement: 'Quiet days' }, what: { dwelling: 'van' },
    who: { household: 'solo' }, how: { tier: 'bare', launch: { d7: true } }, where: { shortlist: ['41011'] } });
  model.savePlan(p);
  assert.deepEqual(store.get('quorvel.journey'), {
    step: 'how', other: 5, state: 'TX', why: ['Work less'], whyNote: 'Quiet days', dwelling: 'van', tier: 'bare',
    who: 'solo', wage: 20, checklist: { d7: true },
  });
  await new Promise((r) => setTimeout(r, 10));
  assert.equal(store.get('quorvel.journey').state, 'OR');
  assert.equal(store.get('quorvel.plan').where.shortlist[0], '41011');
  model.savePlan(plan());
  assert.equal(store.get('quorvel.journey').step, 'how');
  mem.clear();
  model.savePlan(plan());
  assert.equal(store.get('quorvel.journey').step, 'why');
});

test('countyOnce fetches each code once and retries after a failure', async () => {
  await Promise.all([model.countyOnce('41011'), model.countyOnce('41011')]);
  await assert.rejects(model.countyOnce('99999'));
  await assert.rejects(model.countyOnce('99999'));
  assert.deepEqual(sent.map(([c, a]) => `${c}:${a.fips}`), ['get_county:41011', 'get_county:99999', 'get_county:99999']);
});

test('road test and launch lists', () => {
  const cases = [
    [{}, true],
    [{ how: { tier: 'stage5' } }, false],
    [{ what: { dwelling: 'van' }, how: { tier: 'stage5' } }, true],
    [{ what: { dwelling: 'cabin' } }, false],
    [{ what: { dwelling: 'tent' } }, true],
  ];
  for (const [edit, road] of cases) {
    const p = plan(edit);
    assert.equal(model.isRoadPlan(p), road, JSON.stringify(edit));
    assert.equal(model.launchTasks(p), road ? model.ROAD_LAUNCH : model.LAND_LAUNCH);
  }
});

test('zoning summary merges county and state rows and falls back to the status columns', () => {
  const z = model.zoningSummary(COUNTIES[41011]);
  assert.deepEqual(z.map((e) => e.topic), ['thow', 'composting_toilet', 'offgrid_power', 'camping_own_land', 'owner_builder', 'rainwater']);
  assert.deepEqual(z[0], { topic: 'thow', label: 'Live full-time in a tiny home on wheels', status: 'conditional', statusLabel: 'Conditional', level: 'state' });
  assert.deepEqual(z[1], { topic: 'composting_toilet', label: 'Composting toilet', status: 'allowed', statusLabel: 'Allowed', level: 'county' });
  assert.deepEqual(z[2], { topic: 'offgrid_power', label: 'Off-grid power', status: 'unknown', statusLabel: 'Not yet verified', level: null });
  assert.equal(z[5].status, 'conditional');
  const bare = model.zoningSummary(COUNTIES[48453]);
  assert.deepEqual(bare[0], { topic: 'thow', label: 'Live full-time in a tiny home on wheels', status: 'allowed', statusLabel: 'Allowed', level: 'county' });
});

test('checklist: eleven core items; extras and manual items as marked', () => {
  const c = model.planChecklist(plan(), {});
  const core = Object.values(c).flatMap(model.coreItems);
  assert.equal(core.length, 11);
  assert.ok(core.every((i) => !i.done));
  assert.equal(c.where.find((i) => i.id === 'rules').manual, true);
  const p = plan({ why: { statement: '  short one  ' } });
  assert.equal(model.planChecklist(p, {}).why[1].done, false);
  p.why.statement = 'Twelve chars';
  assert.equal(model.planChecklist(p, {}).why[1].done, true);
  const sim = { itemCount: 3, math: { checks: [{ status: 'pass' }], energy: { status: 'fail', loadWh: 0, genWh: 100 } } };
  const what = model.planChecklist(plan(), { sim }).what;
  assert.deepEqual(what.map((i) => i.done), [false, true, true, true]);
});

test('money: months to goal, the tier price, land for a first county, and no land on the road', () => {
  const p = plan({ how: { savings: 2000, monthly: 500, tier: 'standard' } });
  const m = model.planMoney(p, null, null);
  assert.equal(m.gearSource, 'tier');
  assert.equal(m.monthsToGoal, 13);
  assert.equal(model.planMoney(plan({ how: { savings: 2000, monthly: 0, tier: 'standard' } }), null, null).monthsToGoal, null);
  assert.equal(model.planMoney(plan({ how: { savings: 9000, monthly: 0, tier: 'standard' } }), null, null).monthsToGoal, 0);
  const county = COUNTIES[41011];
  const noDesign = { exists: false, acres: 1, people: 1, extras: [], itemCount: 0, math: null };
  const land = model.planMoney(plan({ what: { dwelling: 'cabin' }, how: { tier: 'stage5' } }), noDesign, county);
  assert.equal(land.land, 4000);
  assert.equal(land.upfrontLow, 4000);
  const road = model.planMoney(plan({ what: { dwelling: 'van' }, how: { tier: 'standard' } }), noDesign, county);
  assert.equal(road.land, null);
  assert.equal(road.upfrontLow, 8450);
  const covered = model.planMoney(plan({ what: { dwelling: 'cabin' } }),
    { ...noDesign, extras: [{ name: 'Raw Land, 5 acres', price: 9000 }] }, county);
  assert.equal(covered.land, null);
});

test('money: an unknown gear or land cost leaves the time to goal unknown, never ready now', () => {
  const noDesign = { exists: false, acres: 1, people: 1, extras: [], itemCount: 0, math: null };
  const noLandPrice = { ...COUNTIES[41011], land_cost_per_acre: null };
  const cases = [
    // [label, plan, county, unpriced]
    ['no tier', plan({ how: { savings: 9000 } }), null, 'gear'],
    ['a tier without a price', plan({ what: { dwelling: 'cabin' }, how: { tier: 'stage5', savings: 9000 } }), COUNTIES[41011], 'gear'],
    ['land needed, no county', plan({ what: { dwelling: 'cabin' }, how: { tier: 'standard', savings: 90000 } }), null, 'county'],
    ['land needed, no price in the pack', plan({ what: { dwelling: 'cabin' }, how: { tier: 'standard', savings: 90000 } }), noLandPrice, 'land'],
  ];
  for (const [label, p, county, unpriced] of cases) {
    const m = model.planMoney(p, noDesign, county);
    assert.equal(m.unpriced, unpriced, label);
    assert.equal(m.monthsToGoal, null, label);
    assert.ok(model.UNPRICED_NOTES[unpriced], label);
  }
  const priced = model.planMoney(plan({ what: { dwelling: 'cabin' }, how: { tier: 'standard', savings: 90000 } }), noDesign, COUNTIES[41011]);
  assert.deepEqual([priced.unpriced, priced.gearSource, priced.gearLow, priced.monthsToGoal], [null, 'tier', 8450, 0]);
});

test('money record of the simulator replaces the up-front figures for a saved design', () => {
  store.set('quorvel.sim.money', { v: 1, cash: 12000, moveInMonth: 4, payments: 300, bills: 210.4 });
  const digest = { exists: true, acres: 1, people: 2, extras: [], itemCount: 5, math: { costLow: 9000, costHigh: 11000 } };
  const m = model.planMoney(plan({ what: { dwelling: 'cabin' } }), digest, COUNTIES[41011]);
  assert.deepEqual([m.upfrontLow, m.monthsToGoal, m.cashToMoveIn, m.land, m.monthlyBurn, m.gearSource], [12000, 4, 12000, null, 510, 'sim']);
  assert.equal(model.planMoney(plan({ what: { dwelling: 'van' } }), digest, null).monthlyBurn, 957);
});

test('timeline: phases, a past target month and the stage-5 phase of a van', () => {
  const today = new Date(2026, 11, 16);
  const p = plan({ what: { dwelling: 'van' }, how: { tier: 'stage5', target: '2026-01' } });
  const money = model.planMoney(p, null, null);
  const phases = model.planPhases(p, money, null, today);
  assert.deepEqual(phases.map((x) => x.name), ['Prepare', 'Save & gear up', '60-day launch', 'First season', 'Stage 5 · Land + Cabin']);
  assert.equal(phases[2].when, 'Jan 2027 – Mar 2027');
  assert.equal(phases[0].items[1], 'Visit your first-choice county; call the planning office');
  assert.equal(phases[1].items[0], 'Price your gear in the Simulator');
  assert.match(phases[2].items[0], /^Day 1: Decide how you'll pay/);
  const land = plan({ what: { dwelling: 'cabin' }, how: { tier: 'comfort', savings: 1000, monthly: 250 } });
  const lp = model.planPhases(land, model.planMoney(land, null, COUNTIES[41011]), COUNTIES[41011], today);
  assert.equal(lp.length, 4);
  assert.equal(lp[1].items[0], 'Put aside $16,600 more at $250 a month');
  assert.equal(lp[0].items[1], 'Visit Coos County, OR; call the planning office');
  assert.equal(model.addMonths(new Date(2026, 0, 31), 1).getDate(), 28);
});

test('design digest: empty without a design, the summary when its count matches, else recomputed', async () => {
  assert.deepEqual(await model.readDesignDigest(null), {
    exists: false, available: true, acres: 1, people: 1, preset: null, lines: [], extras: [], itemCount: 0, math: null,
  });
  const preset = PRESETS.find((x) => x.id === 'zdop-standard');
  store.set('quorvel.sim.autosave', { v: 1, acres: 0.25, people: 2, items: [{ id: 'cabin' }, { id: 'cabin' }, { id: 'nope' }], extras: [], preset: preset.id });
  store.set('quorvel.sim.summary', { v: 1, items: 2, lines: [{ id: 'x' }], math: { costLow: 1 } });
  const d = await model.readDesignDigest(COUNTIES[41011], 3);
  assert.equal(d.exists, true);
  assert.equal(d.itemCount, 3);
  assert.equal(d.preset, preset.name);
  assert.deepEqual(d.lines.map((l) => [l.id, l.qty, l.price, l.priceHigh]), [['cabin', 2, 7000, 10500]]);
  assert.equal(d.math.costLow, 14000);
  assert.equal(d.math.checks[0].detail, 'Sleeps 4 · 3 people');
  store.set('quorvel.sim.summary', { v: 1, items: 3, people: 4, preset: 'nope', lines: [{ id: 'x' }], math: { costLow: 1 } });
  const s = await model.readDesignDigest(null);
  assert.deepEqual([s.people, s.preset, s.lines, s.math], [4, null, [{ id: 'x' }], { costLow: 1 }]);
});

test('document of an empty plan', async () => {
  const doc = await buildPlanDocument(plan(), new Date(2026, 11, 14));
  assert.equal(doc.title, 'My Ondrel Plan');
  assert.equal(doc.date, 'December 14, 2026');
  assert.deepEqual(doc.progress, {
    why: { done: 0, total: 2 }, where: { done: 0, total: 2 }, what: { done: 0, total: 1 },
    who: { done: 0, total: 3 }, how: { done: 0, total: 3 },
  });
  assert.deepEqual(doc.where.counties, []);
  assert.deepEqual([doc.what.energy, doc.what.water, doc.what.heat, doc.what.checks, doc.how.tier], [null, null, null, [], null]);
  assert.deepEqual(Object.keys(doc), ['title', 'name', 'date', 'progress', 'why', 'where', 'what', 'who', 'how', 'checklist', 'next_steps', 'resources']);
  assert.equal(doc.checklist.length, 18);
  assert.equal(doc.next_steps.length, 10);
  assert.deepEqual(doc.resources.map((r) => r.label), ['Quorvel', 'Harvest Hosts', 'iOverlander', 'Permaculture Research Institute']);
});

test('document of a full plan: counties in order, design lines, payoff, launch and resources', async () => {
  store.set('quorvel.sim.autosave', { v: 1, acres: 1, people: 2, items: [{ id: 'cabin' }, { id: 'river3plus' }, { id: 'river3plus' }], extras: [{ name: 'Permit', price: 200 }] });
  const p = plan({
    title: '  Our Plan  ', name: ' Ana ',
    why: { motives: ['Work less'], thinkers: ['henry-david-thoreau', 'nobody', 'bob-wells'] },
    where: { shortlist: ['99999', '41011', '48453'], mustHaves: ['warm', 'odd'] },
    what: { dwelling: 'rv' }, who: { household: 'family', adults: 2, children: 2, community: 'nomad' },
    how: { tier: 'bare', target: '2027-03', launch: { d1: true } },
  });
  const doc = await buildPlanDocument(p, new Date(2026, 11, 14));
  assert.equal(doc.title, 'Our Plan');
  assert.equal(doc.name, 'Ana');
  assert.deepEqual(doc.where.counties.map((c) => [c.fips, c.primary, c.state_name, c.score]), [['41011', true, 'Oregon', 7.3], ['48453', false, 'TX', null]]);
  assert.equal(doc.where.counties[0].rainfall_in, 61);
  assert.deepEqual(doc.where.must_haves, [{ id: 'warm', label: 'Warm & sunny' }, { id: 'odd', label: 'odd' }]);
  assert.deepEqual(doc.why.thinkers.map((t) => t.name), ['Henry David Thoreau', 'Bob Wells']);
  assert.deepEqual(doc.what.items.map((i) => [i.category, i.qty, i.price]), [['Shelter', 1, 7000], ['Power', 2, 400]]);
  assert.deepEqual(doc.what.extras, [{ name: 'Permit', price: 200, price_high: 200, system: null }]);
  assert.equal(doc.what.people, 2);
  assert.equal(doc.what.checks.length, 6);
  assert.equal(doc.what.water.rainfall, 61);
  assert.equal(doc.how.payoff, 162);
  assert.equal(doc.how.gear_source, 'sim');
  assert.equal(doc.how.land, null);
  assert.equal(doc.how.target, 'March 2027');
  assert.deepEqual(doc.how.launch[0], { day: 1, text: model.ROAD_LAUNCH[0].text, done: true });
  assert.deepEqual(doc.who.community, { label: 'Nomad network', sub: 'Rendezvous, Harvest Hosts, caravans of friends' });
  assert.equal(doc.who.household, 'Family with kids');
  assert.deepEqual(doc.resources.slice(1, 2).map((r) => r.label), ['Coos County guide']);
  assert.deepEqual(doc.resources.at(-1), { label: 'CheapRVliving', url: 'https://www.cheaprvliving.com', note: 'Bob Wells' });
  assert.equal(doc.checklist[0].section, 'WHY');
});

test('next steps of a land plan start the launch part at the first unticked land task', () => {
  const p = plan({
    why: { motives: ['x'], statement: 'A long enough statement' }, where: { mustHaves: ['warm'], shortlist: ['1', '2'], checkedRules: true },
    what: { dwelling: 'cabin' }, who: { household: 'solo', skills: ['Carpentry'], community: 'online', introduced: true },
    how: { tier: 'stage5', monthly: 10, target: '2027-01', launch: { d1: true, d7: true } },
  });
  const steps = nextSteps(p, model.planChecklist(p, {}));
  const firstLaunch = steps.find((s) => s.startsWith('Launch day'));
  assert.equal(firstLaunch, 'Launch day 14: Get quotes for the land loan and the home or kit, and compare them with your plan.');
  assert.ok(steps.includes('Add one or two more to compare') === false);
  assert.ok(steps.includes('Design your systems in the Simulator'));
});

test('the dashboard and the printed plan size the design for one household', async () => {
  store.set('quorvel.sim.autosave', { v: 1, people: 4, items: [{ id: 'cabin' }] });
  const none = plan();
  assert.equal(model.householdSize(none), undefined);
  assert.equal((await buildPlanDocument(none)).what.people, 4);
  assert.equal((await model.readDesignDigest(null, model.householdSize(none))).math.checks[0].detail, 'Sleeps 2 · 4 people');
  const couple = plan({ who: { household: 'couple', adults: 2, children: 1 } });
  assert.equal(model.householdSize(couple), 3);
  assert.equal((await buildPlanDocument(couple)).what.checks[0].detail, 'Sleeps 2 · 3 people');
});
