import test from 'node:test';
import assert from 'node:assert/strict';
import { foodPlan, cropOf, cropDates, frostOf } from '../../src/sim/food/index.js';
import { howMuch, whenText, harvestText, frostText, coverBars, cropPage, bedsText } from '../../src/sim/food/words.js';
import { monthHours, weekOf } from '../../src/sim/panels/chores.js';
import { planChores } from '../../src/sim/people/chores.js';

test('the crop table reads how much, when and the harvest', () => {
  const plan = foodPlan({ adults: 2 }, { freeze_months: 5 });
  const row = (id) => plan.plantings.find((p) => p.crop === id);
  assert.deepEqual(['tomato', 'garlic', 'basil', 'potato'].map((id) => [howMuch(row(id)), whenText(row(id)), harvestText(row(id))]), [
    ['1 bed, 6 plants', 'start indoors Feb 10, set out Apr 7; pick Jun 6–Jul 1', `${Math.round(row('tomato').lb)} lb`],
    ['¼ bed, 24 plants', 'Plant cloves Nov 10; dig next summer', `${Math.round(row('garlic').lb)} lb`],
    ['¼ bed, 3 plants', 'start indoors Feb 17, sow or set out Mar 31; pick May 20–Jun 14', 'as needed'],
    [`${Math.round(row('potato').rowFt)} ft of row, ${row('potato').plants} plants`, 'plant Feb 17; pick Apr 28–May 18', `${Math.round(row('potato').lb).toLocaleString('en-US')} lb`],
  ]);
  assert.equal(whenText(row('kale')), 'sow Feb 17; pick Apr 8–Apr 23; again Aug 12 for fall');
  assert.deepEqual([1, 8, 9, 24, 32, 40].map(bedsText), ['¼ bed', '¼ bed', '½ bed', '¾ bed', '1 bed', '1¼ beds']);
  const none = foodPlan({ adults: 1 }, {});
  assert.equal(whenText(none.plantings[0]), '—');
  assert.equal(frostText(null), null);
  assert.match(frostText(plan.frost), /^Last spring frost about Mar 31, first fall frost about Oct 30 \(estimated from 213 frost-free days, from the county's freezing months; $/);
  const bars = coverBars(plan);
  assert.deepEqual(bars.map((b) => b.label), ['Calories', 'Protein', 'Vitamin A', 'Vitamin C']);
  assert.equal(bars[0].pct, '100%');
  assert.equal(bars[2].pct, '200%+');
});

test('a crop page reads its dates, spacing, pots and harvest', () => {
  const frost = frostOf({ freeze_months: 5 });
  const page = (id) => cropPage(cropOf(id), frost, cropDates(cropOf(id), frost));
  const potato = page('potato');
  assert.equal(potato.title, 'Potatoes Solanum tuberosum · Calories');
  assert.equal(potato.here, 'Plant 4–6 weeks before the last frost: about Feb 17 here.');
  assert.equal(potato.planting, 'Seed pieces. 10–18 in apart in the row, rows 24–42 in apart. Seeds sprout once the soil is 45°F.');
  assert.equal(potato.pots, 'At least 30 gallons.');
  assert.equal(potato.harvest, '70–90 days from planting. 200 lb per 100 ft of row');
  assert.equal(page('basil').pots, 'At least 1 gallon, 4–6 in deep.');
  assert.equal(page('basil').harvest, '50–75 days from sowing. No yield figure in the guides');
  assert.match(page('garlic').here, /^Plant cloves 1–2 weeks after the first killing frost, about Nov 10 here/);
  assert.equal(page('sweetpotato').pots, 'No container size given by the guides.');
  assert.equal(page('corn').pots, 'Not suited to containers.');
  assert.equal(page('strawberry').harvest.startsWith('First crop the year after planting.'), true);
  assert.match(page('watermelon').harvest, /30 melons \(about \d+ lb\) per 100 ft of row$/);
  assert.match(cropPage(cropOf('tomato'), null, cropDates(cropOf('tomato'), null)).here, /aren't known/);
  const short = frostOf({ frost_free_days: 60 });
  assert.match(cropPage(cropOf('watermelon'), short, cropDates(cropOf('watermelon'), short)).here, /^Season too short/);
});

test('the chores section counts this month only and lays out its week', () => {
  const things = (id, n) => Array.from({ length: n }, () => ({ item: { id, builder: id } }));
  const plan = planChores([...things('woodstove', 1), ...things('bed', 2)], { household: 'couple', adults: 2 }, { freeze_months: 3 });
  const jan = monthHours(plan, 1);
  const jul = monthHours(plan, 7);
  const total = (h) => Object.values(h).reduce((s, v) => s + v, 0);
  // The stove runs in the cold months, the garden's watering in the warm ones.
  assert.ok(plan.tasks.some((t) => t.id === 'stove' && t.months.includes(1) && !t.months.includes(7)));
  const stove = plan.tasks.find((t) => t.id === 'stove');
  const water = plan.tasks.find((t) => t.id === 'water-beds');
  assert.ok(Math.abs(total(jan) - total(jul) - ((stove.min * 7) / 60 + ((plan.tasks.find((t) => t.id === 'woodin').min * 7) / 60) + ((plan.tasks.find((t) => t.id === 'ash').min) / 60) - (water.min * 7) / 60 - (plan.tasks.find((t) => t.id === 'weed').min + plan.tasks.find((t) => t.id === 'harvest').min) / 60)) < 1e-9);
  const week = weekOf(plan, 1);
  assert.ok(week.daily.some((t) => t.id === 'cook'));
  assert.ok(week.days.every((d) => d.tasks.every((t) => t.every === 'week')));
  assert.ok(week.once.every((t) => t.every === 'month' || t.every === 'year'));
  assert.ok(!week.daily.some((t) => t.id === 'water-beds'), 'no watering in January');
});
