import test from 'node:test';
import assert from 'node:assert/strict';
import ICAL from 'ical.js';
import {
  CROPS, SOURCES, cropOf, cropDates, householdNeeds, readPerson, foodPlan, gardenCalendar, growthStage, frostOf, NO_BAGS, gardenCrops,
} from '../../src/sim/food/index.js';

const FIVE = { freeze_months: 5 }; // 213 frost-free days, last 90, first 303

test('the library holds 32 crops with every field, citing known sources', () => {
  assert.equal(CROPS.length, 32);
  assert.deepEqual(CROPS.slice(0, 5).map((c) => c.id), ['potato', 'sweetpotato', 'wsquash', 'corn', 'drybean']);
  for (const c of CROPS) {
    for (const k of ['id', 'name', 'botanical', 'role', 'plant', 'days', 'from', 'inRow', 'ph', 'sun', 'sunNote', 'frost', 'fdc', 'fdcName', 'note', 'look', 'hM', 'fruit', 'leaf']) {
      assert.ok(c[k] !== undefined && c[k] !== '', `${c.id}.${k}`);
    }
    assert.equal(c.n.length, 10, c.id);
    assert.ok(c.n.every(Number.isFinite), c.id);
    assert.ok(c.spring || c.fall, `${c.id} has a season`);
    for (const s of c.src) assert.ok(SOURCES[s], `${c.id} cites ${s}`);
    assert.equal(typeof c.checked, 'boolean');
  }
  assert.deepEqual(CROPS.filter((c) => c.checked).map((c) => c.id), ['potato', 'basil']);
  const p = cropOf('potato');
  assert.deepEqual([p.spring, p.days, p.inRow, p.rows, p.yield, p.germF, p.ph, p.pot.gal, p.fdc], [[-6, -4], [70, 90], [10, 18], [24, 42], { lb: 200 }, 45, [5.5, 6.8], 30, 170026]);
});

test('crop dates follow the frost dates', () => {
  const frost = frostOf(FIVE);
  assert.deepEqual([frost.last, frost.first], [90, 303]);
  const cases = [
    // crop, frost, sow, harvest, fallSow, too short
    ['potato', frost, 48, [118, 138], null, false],
    ['tomato', frost, 97, [157, 182], null, false],
    ['garlic', frost, null, [554, 584], 314, false], // 1–2 weeks after the first frost
    ['kale', frost, 48, [98, 113], 224, false], // fall: 303 − (65 + 14)
    ['tomato', null, null, null, null, false],
  ];
  for (const [id, f, sow, harvest, fallSow, short] of cases) {
    const d = cropDates(cropOf(id), f);
    assert.deepEqual([d.sow, d.harvest, d.fallSow, !!d.no], [sow, harvest, fallSow, short], `${id} ${f ? 'frost' : 'none'}`);
  }
  // 60 frost-free days: watermelons sown a week after the last frost need 77.
  const short = cropDates(cropOf('watermelon'), frostOf({ frost_free_days: 60 }));
  assert.equal(short.no, 'Season too short: it needs about 77 frost-free days after the last frost, and this place has about 60.');
  assert.equal(cropDates(cropOf('kale'), frostOf({ frost_free_days: 60 })).no, null, 'hardy crops are never too late');
});

test('household needs: typical, from details, and from damaged details', () => {
  const two = householdNeeds(2, 0);
  assert.deepEqual([two.kcal, two.proteinG, two.vitA, two.vitC, two.advanced], [4600, 102, 1600, 166, false]);
  assert.deepEqual(two.people.map((p) => p.label), ['Adult 1', 'Adult 2']);
  assert.equal(householdNeeds(1, 1).people[1].kcal, 1800);

  // 30-year-old active man, 175 cm, 91 kg: 1004.82 − 324.9 + 1141 + 1447.81.
  const man = householdNeeds(0, 0, [{ id: 'pa1', name: 'Sam', age: 30, sex: 'm', cm: 175, kg: 91, activity: 'active' }]).people[0];
  assert.deepEqual(man, { label: 'Sam', kcal: 3269, proteinG: 73, vitA: 900, vitC: 90, fatPct: [20, 35] });
  const preg = { age: 30, sex: 'f', cm: 165, kg: 70, activity: 'active', preg: 3 };
  // −223.84 − 61.2 + 2182.95 + 570.5 + 302.28 + 200
  const p3 = householdNeeds(0, 0, [preg]).people[0];
  assert.deepEqual([p3.kcal, p3.proteinG, p3.vitA, p3.vitC], [2971, 77, 770, 85]);
  const infant = householdNeeds(0, 0, [{ age: 0.3, sex: 'f', cm: 58, kg: 5.5, activity: 'active' }]).people[0];
  // −69.15 + 24 + 153.7 + 297.825 + 60 (3–6 months)
  assert.deepEqual([infant.kcal, infant.proteinG, infant.vitA, infant.vitC, infant.fatPct], [466, 7, 300, 15, [30, 40]]);

  const bad = readPerson({ id: '<x>', name: 'A'.repeat(80), age: 'old', sex: 'x', cm: 9, kg: 1e9, activity: 'sprinting', preg: 2 });
  assert.equal(bad.name.length, 40);
  assert.match(bad.id, /^p[0-9a-z]+$/);
  assert.deepEqual([bad.age, bad.sex, bad.cm, bad.kg, bad.activity, bad.preg], [35, 'm', 40, 350, 'active', undefined]);
  const n = householdNeeds(0, 0, [{ activity: 'unknown' }, null, 'junk']);
  assert.equal(n.people.length, 3);
  assert.ok(n.people.every((p) => Number.isFinite(p.kcal) && p.kcal > 0), 'no NaN calories');
  assert.equal(readPerson({ sex: 'm', age: 30, preg: 2, lactMonths: 3 }).preg, undefined, 'a man is never pregnant');
});

test('the food plan: targets, methods, the share warning and hens', () => {
  const plan = foodPlan({ adults: 2 }, FIVE);
  assert.equal(plan.target.kcal, 335800);
  assert.equal(plan.share, 0.2);
  assert.deepEqual(plan.plantings.slice(0, 2).map((p) => [p.crop, p.why, p.plants]), [['tomato', 'fresh', 6], ['pepper', 'fresh', 5]]);
  assert.ok(plan.plantings.some((p) => p.crop === 'sweetpotato' && p.why === 'staple'));
  assert.ok(plan.rowFt > 0 && plan.plantings.filter((p) => p.why === 'staple').every((p) => p.where === 'row'), 'more than ten beds of keeping crops go in rows');
  assert.equal(plan.warnings.length, 0);
  assert.ok(Math.abs(plan.got.kcal - plan.target.kcal) < 1, 'keeping crops fill the calories');
  assert.match(plan.note, /^20% of the household's calories from \d+ raised beds \(4×8 ft\) and \d+ ft of market rows: 100% of that goal/);

  const bags = foodPlan({ adults: 2, growMethod: 'bags' }, FIVE);
  assert.deepEqual(bags.skipped, [{ crop: 'sweetpotato', why: NO_BAGS }]);
  assert.deepEqual(bags.mix.map((m) => m.crop.id), ['potato', 'wsquash']);
  const [pot, sq] = bags.plantings.filter((p) => p.why === 'staple');
  assert.ok(Math.abs(pot.kcal / (pot.kcal + sq.kcal) - 0.75) < 1e-9, 'potatoes 0.75, squash 0.25');
  assert.ok(bags.plantings.every((p) => p.where === 'bag' && p.bags > 0));
  assert.match(bags.warnings[0], /^That's \d+ grow bags\./);
  assert.equal(bags.warnings.at(-1), 'Left out here: sweet potatoes.');

  assert.match(foodPlan({ adults: 2, foodShare: 0.3 }, FIVE).warnings[0], /^Past 25 percent: /);
  assert.equal(foodPlan({ foodShare: 'lots' }, FIVE).share, 0.2);
  assert.equal(foodPlan({ foodShare: 2 }, FIVE).share, 0.6);

  // A nursing mother needs more protein than the keeping crops bring; without beans hens cover the gap.
  const mother = { age: 30, sex: 'f', cm: 165, kg: 100, activity: 'active', lactMonths: 3 };
  const hens = foodPlan({ people: [mother], cropsSkip: ['drybean'] }, FIVE);
  const short = hens.target.protein - hens.got.protein;
  assert.ok(short > 0);
  assert.equal(hens.hens, Math.ceil(short / 365 / 4.41));
  assert.equal(hens.eggsWeek, Math.round(hens.hens * 4.9));
  assert.ok(!hens.skipped.length, 'left-out crops are not listed as skipped');

  const none = foodPlan({ adults: 1 }, {});
  assert.equal(none.frost, null);
  assert.ok(none.plantings.length > 0 && none.plantings.every((p) => p.sow === null), 'areas without dates');
  const added = foodPlan({ adults: 1, growMethod: 'rows', cropsAdd: ['okra', 'nonsense'] }, FIVE).plantings.find((p) => p.crop === 'okra');
  assert.deepEqual([added.why, added.where, added.rowFt], ['added', 'row', 25]);
});

test('growth: tender crops die at the first frost, kale stands through it', () => {
  const plan = foodPlan({ adults: 2 }, FIVE);
  const of = (id) => plan.plantings.find((p) => p.crop === id);
  const tomato = of('tomato');
  assert.equal(growthStage(tomato, tomato.sow - 1, plan.frost), null);
  assert.deepEqual(growthStage(tomato, tomato.sow, plan.frost), { s: 0.25, fruit: false, dead: false }, 'a transplant starts at a quarter');
  assert.deepEqual(growthStage(tomato, 200, plan.frost), { s: 1, fruit: true, dead: false });
  assert.deepEqual(growthStage(tomato, 303, plan.frost), { s: 0.8, fruit: false, dead: true });
  assert.deepEqual(growthStage(tomato, 314, plan.frost), { s: 0.8, fruit: false, dead: true });
  assert.equal(growthStage(tomato, 315, plan.frost), null, 'gone after 12 days brown');
  assert.ok(growthStage(of('kale'), 303 + 46, plan.frost), 'kale outlives the 45-day clearing');
  assert.equal(growthStage(of('carrot'), 303 + 45, plan.frost), null, 'carrots are cleared');
  const garlic = of('garlic');
  assert.ok(growthStage(garlic, 100, plan.frost).s > 0.5, 'last fall’s garlic grows in spring');
  assert.equal(growthStage(garlic, 250, plan.frost), null, 'dug in summer');
  assert.ok(growthStage(garlic, 320, plan.frost), 'planted again in fall');
  const sp = of('sweetpotato');
  assert.equal(growthStage(sp, sp.harvest[1] + 8, plan.frost), null, 'cleared a week after harvest');
  assert.deepEqual(growthStage(tomato, 200, null), { s: 1, fruit: true, dead: false });
});

test('the garden calendar parses back: yearly all-day events after today', () => {
  const now = new Date(2026, 11, 17, 10, 0);
  const plan = foodPlan({ adults: 2 }, FIVE);
  const text = gardenCalendar(plan, now);
  assert.ok(text.endsWith('\r\n') && !/[^\r]\n/.test(text));
  for (const line of text.split('\r\n')) assert.ok(new TextEncoder().encode(line).length <= 75);
  const cal = new ICAL.Component(ICAL.parse(text));
  assert.equal(cal.getFirstPropertyValue('prodid'), '-//Quorvel//Garden calendar//EN');
  const events = cal.getAllSubcomponents('vevent');
  const byUid = new Map(events.map((e) => [e.getFirstPropertyValue('uid'), e]));
  const tomato = byUid.get('quorvel-garden-tomato-indoors@quorvel');
  assert.equal(tomato.getFirstPropertyValue('summary'), 'Start tomatoes indoors');
  assert.equal(tomato.getFirstPropertyValue('dtstart').toString(), '2027-02-10'); // day 97 − 56 = 41
  assert.equal(tomato.getFirstPropertyValue('dtend').toString(), '2027-02-11');
  assert.equal(tomato.getFirstPropertyValue('rrule').toString(), 'FREQ=YEARLY');
  assert.match(byUid.get('quorvel-garden-tomato-plant@quorvel').getFirstPropertyValue('description'), /^\d+ sq ft of bed, 6 plants, 18-36 in apart\.$/);
  assert.equal(byUid.get('quorvel-garden-garlic-fall@quorvel').getFirstPropertyValue('dtstart').toString(), '2027-11-10');
  assert.equal(byUid.get('quorvel-garden-kale-fall@quorvel').getFirstPropertyValue('summary'), 'Sow kale for fall');
  assert.equal(byUid.get('quorvel-garden-potato-plant@quorvel').getFirstPropertyValue('summary'), 'Plant Potatoes');
  assert.ok(!byUid.has('quorvel-garden-garlic-pick@quorvel'), 'garlic has no spring sowing');
  for (const e of events) assert.ok(e.getFirstPropertyValue('dtstart').toJSDate() >= new Date(2026, 11, 17));
});

test('the crops of a plan tell the garden-sun rule how much sun they want', () => {
  const crops = gardenCrops(foodPlan({ adults: 2 }, FIVE));
  assert.deepEqual(crops.slice(0, 3), [{ name: 'tomatoes', need: 6 }, { name: 'sweet peppers', need: 6 }, { name: 'kale', need: 4 }]);
  assert.equal(new Set(crops.map((c) => c.name)).size, crops.length);
  assert.deepEqual(gardenCrops(null), []);
});

test('the site layout lays out the food plan: its beds and a market row per 100 ft', async () => {
  const { siteLayout } = await import('../../src/sim/homes/layout.js');
  const { gardenNumbers } = await import('../../src/sim/edit/deploy.js');
  const inputs = { household: 'couple', adults: 2, dwelling: 'cabin' };
  const plan = foodPlan(inputs, FIVE);
  const layout = siteLayout(inputs, { ...FIVE, lat: 45 }, plan);
  const count = (id) => layout.items.filter((it) => it.id === id).length;
  assert.equal(count('bed'), plan.beds);
  assert.equal(count('marketrow'), Math.ceil(plan.rowFt / 100));
  const g = gardenNumbers(plan, layout.items);
  const yearly = plan.plantings.reduce((s, p) => s + p.kcal, 0);
  assert.ok(Math.abs(g.bedKcal * 365 * plan.beds + g.rowKcal * 365 * count('marketrow') - yearly) < 1e-6, 'every planting fed to beds or rows');
});
