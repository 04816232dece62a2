import { test } from 'node:test';
import { resolveObjectURL } from 'node:buffer';
import assert from 'node:assert/strict';
import { tourShots, cameraPoint } from '../../src/sim/tour/shots.js';
import { counted, listJoin, moneyWords, moveInWords, numberWord, reasonWords, waterDuration, wattWords } from '../../src/sim/tour/words.js';
import { fixShot, cameraFault, fixTour, tourClearings, clearingTest, flightLift } from '../../src/sim/tour/paths.js';
import { hourSweep, sweepHour, timeLabel, dateLabel, seasonNote, sweepClock } from '../../src/sim/core/clock.js';

const box = (x, z, w, d, h, y = 0) => ({ min: { x: x - w / 2, y, z: z - d / 2 }, max: { x: x + w / 2, y: y + h, z: z + d / 2 } });
const cabinHome = { uid: 'h1', id: 'vtcottage', name: 'Cabin kit', box: box(0, 0, 6, 4.9, 5) };
const county = { name: 'Deschutes', state: 'OR', rainfall_in: 30 };
const base = (items, extra = {}) => ({ inp: { who: 'Ann', haveLand: false, acres: 5, why: [] }, county, items, upfront: 54321, days: null, people: 2, ground: () => 0, ...extra });

test('tourShots: no tour without things; one bare home plays the five core shots', () => {
  assert.deepEqual(tourShots(base([{ uid: 'p', id: 'woman', box: box(3, 3, 0.5, 0.5, 1.7) }, { uid: 't', id: 'ls:shade', box: box(9, 9, 3, 3, 8) }])), []);
  const shots = tourShots(base([cabinHome]));
  assert.equal(shots.length, 5);
  assert.equal(shots[0].text, "Here's your homestead, Ann. Five acres in Deschutes, Oregon.");
  assert.equal(shots[1].text, 'First, we start with a sixteen by twenty cabin kit, with a sleeping loft, turned so the long side catches the winter sun.');
  assert.equal(shots[2].text, "It's small, but it's built right, and it's yours.");
  assert.ok(shots[2].cut && shots[2].from.pos);
  assert.equal(shots[3].text, 'All in, it comes to about $54,000 to move in. Your plan shows what to change to get you here sooner.');
  assert.equal(shots[4].text, "Take a look around. It's all yours to change. When you're ready, your plan has land for sale in Deschutes.");
  assert.deepEqual(shots.map((s) => s.time), [16.4, 15.8, 15.2, 16, 16.4]);
  // The opening looks down from 4.2 R (R at least 14 m) onto the lot.
  assert.ok(Math.abs(shots[0].from.dist - 4.2 * 14) < 1e-9);
});

test('tourShots: opening wording, with and without a county; names stay as typed', () => {
  const own = tourShots(base([cabinHome], { inp: { who: '<b>Jo</b>', haveLand: true, why: ['Land about $2,400 an acre in the county', 'Mild winters (lows near 20 °F): easy heating', 'Long season'] } }));
  assert.equal(own[0].text, "Here's your homestead, <b>Jo</b>. On your land in Deschutes, Oregon. We picked it for land at about $2,400 an acre and mild winters.");
  assert.ok(!/land for sale/.test(own.at(-1).text));
  const nowhere = tourShots(base([cabinHome], { county: null, inp: { acres: 1 } }));
  assert.equal(nowhere[0].text, "Here's your homestead.");
  assert.equal(nowhere.at(-1).text, "Take a look around. It's all yours to change.");
});

test('tourShots: water lasts by gallons and people, and dry country wants a well', () => {
  const tote = (i) => ({ uid: `w${i}`, id: 'ibc', box: box(8 + 1.3 * i, -4, 1.2, 1, 1.2) });
  const one = tourShots(base([cabinHome, tote(0)]));
  const water = one.find((s) => /water tote/.test(s.text));
  assert.equal(water.text, 'Out back, one water tote catches the rain off the roof. About 275 gallons stored, about two weeks of water for 2 people.');
  assert.ok(water.cut);
  const two = tourShots(base([cabinHome, tote(0), tote(1)], { county: { ...county, rainfall_in: 11 } }));
  assert.match(two.find((s) => /water totes/.test(s.text)).text, /two water totes catch the rain.*About 550 gallons stored, close to a month of water for 2 people\. It's dry country, so plan on a well too\.$/);
  const cases = [[30, 2, 'about two days'], [5, 1, 'about a day'], [140, 1, 'about two weeks'], [1400, 2, 'about two months'], [10000, 2, 'a few months']];
  for (const [gal, people, want] of cases) assert.equal(waterDuration(gal, people), want, `${gal} gal for ${people}`);
});

test('tourShots: the furnished home goes inside, and the shot after it is a cut', () => {
  const home = {
    ...cabinHome, hours: 300,
    interior: { items: [{ pid: 'dwarf-4kw' }, { pid: 'bed-queen' }, { pid: 'fridge-120v' }, { pid: 'diy-counter-6ft' }, { pid: 'natures-head' }, { pid: 'litime-12v200' }, { pid: 'etokfoks-puck-6' }], fixtures: [], solar: { pid: 'renogy-200w' } },
    pv: { roof: { n: 5, at: { x: 0, y: 5, z: 1 }, normal: { x: 0, z: 1 } } },
  };
  const shots = tourShots(base([home], { inp: { who: 'Ann', grid: 'hybrid', acres: 1 } }));
  const inside = shots.find((s) => s.inside === 'h1');
  assert.equal(inside.text, 'Inside, a Dwarf wood stove keeps you warm when the frost comes. The kitchen, the fridge, the bed and a composting toilet are all in place, and the batteries are tucked out of the way.');
  assert.equal(shots[2].text, "It's small, but it's built right. Insulated, dried in, and ready to finish.");
  const solar = shots[shots.indexOf(inside) + 1];
  assert.ok(solar.cut);
  assert.equal(solar.text, "Up on the roof, five solar panels, about one kilowatt, charge the batteries. That runs the lights and the fridge. And the grid's still there on cloudy weeks.");
});

test('tourShots: a furnished shed cabin is the home; the other cabins sleep the rest', () => {
  const shed = (uid, x) => ({ uid, id: 'cabin', name: 'Shed cabin, 12×14', box: box(x, 0, 3.7, 4.3, 3.2) });
  const shots = tourShots(base([{ ...shed('c1', 0), interior: { items: [{ pid: 'toilet-bucket' }], fixtures: [] } }, shed('c2', 8), shed('c3', 14)]));
  assert.equal(shots[1].text, 'First, we start with a shed cabin, 12×14, turned so the long side catches the winter sun.');
  assert.equal(shots[3].text, "Inside, it's all fitted out. The toilet is all in place.");
  assert.equal(shots[4].text, 'Off to the side, two sleeping cabins, so everyone has a bed of their own.');
  assert.ok(shots[4].cut, 'after the inside shot');
});

test('tour words: numbers, lists, money, move-in and watts', () => {
  assert.deepEqual([0, 1, 12, 13].map(numberWord), ['zero', 'one', 'twelve', '13']);
  assert.deepEqual([counted(1, 'bed'), counted(3, 'bed'), counted(20, 'bed')], ['a bed', 'three beds', '20 beds']);
  assert.deepEqual([listJoin([]), listJoin(['a']), listJoin(['a', 'b']), listJoin(['a', 'b', 'c'])], ['', 'a', 'a and b', 'a, b and c']);
  assert.deepEqual([moneyWords(54321), moneyWords(10000), moneyWords(9876.4)], ['$54,000', '$10,000', '$9,876']);
  const moves = [
    [0, 'You could move in right away.'],
    [14, "You could be living here in a few weeks, and the rest gets paid off while you're here."],
    [40, "You could be living here in about a month, and the rest gets paid off while you're here."],
    [200, "You could be living here in about seven months, and the rest gets paid off while you're here."],
    [365, "You could be living here in about a year, and the rest gets paid off while you're here."],
    [700, "You could be living here in about 1.9 years, and the rest gets paid off while you're here."],
  ];
  for (const [days, want] of moves) assert.equal(moveInWords(days), want);
  assert.equal(reasonWords('Cheap power: 9 cents'), 'cheap power');
  assert.deepEqual([wattWords(1000), wattWords(1600), wattWords(396)], ['one kilowatt', '1.6 kilowatts', '400 watts']);
});

test('camera fixes: a camera inside a shed turns to a passing angle that still sees the target', () => {
  const shed = box(0, 8, 3, 3, 2.5);
  const scene = { ground: () => 0, boxes: [shed] };
  const target = { x: 0, y: 1, z: 0 };
  // Straight behind the target, inside the shed.
  const shot = { time: 12, from: { target, yaw: 0, pitch: 5, dist: 8 }, to: { target, yaw: 0, pitch: 5, dist: 8.2 }, text: '' };
  assert.equal(cameraFault(cameraPoint(shot.from), target, scene), 'inside');
  const fixed = fixShot(shot, scene);
  assert.notEqual(fixed.from.yaw, 0);
  for (const spec of [fixed.from, fixed.to]) {
    assert.equal(cameraFault(cameraPoint(spec), spec.target, scene), null);
    assert.deepEqual(spec.target, target);
  }
  // Under the ground, nothing but a lift helps; a passing shot is kept as it is.
  const low = { ...shot, from: { target, yaw: 90, pitch: -20, dist: 8 }, to: { target, yaw: 90, pitch: -20, dist: 8 } };
  assert.ok(fixShot(low, scene).from.pitch > -20);
  const clear = { ...shot, from: { target, yaw: 180, pitch: 20, dist: 8 }, to: { target, yaw: 180, pitch: 20, dist: 8 } };
  assert.equal(fixShot(clear, scene), clear);
});

test('camera fixes: flights rise over a hill; clearings follow the sight lines', () => {
  const hill = (x) => Math.max(0, 12 - Math.abs(x) * 0.8);
  const scene = { ground: (x) => hill(x), boxes: [] };
  const lift = flightLift({ x: -30, y: 3, z: 0 }, { x: 30, y: 3, z: 0 }, scene);
  // The default arc (9 m) would graze the 12 m hill top; 2 m steps clear it.
  assert.equal(lift, 11);
  const target = { x: 0, y: 1, z: 0 };
  const shots = fixTour([{ time: 12, from: { target, yaw: 0, pitch: 10, dist: 20 }, to: { target, yaw: 0, pitch: 10, dist: 20 } }], { ground: () => 0, boxes: [] });
  const inside = clearingTest(tourClearings(shots, () => 0, { x: 100, z: 100, r: 10 }));
  assert.ok(inside(0, 10), 'on the sight line');
  assert.ok(inside(2.5, 10), 'within the corridor');
  assert.ok(!inside(5, 5), 'beside the corridor and outside the camera circle');
  assert.ok(inside(0, 19.5 + 13), 'within 14 m of the camera');
  assert.ok(inside(100, 105), 'the tour area');
});

test('clock: sweeps the shorter way and labels the time and date', () => {
  assert.ok(Math.abs(hourSweep(22, 6.6) - 8.6) < 1e-9);
  assert.ok(Math.abs(hourSweep(6.6, 22) + 8.6) < 1e-9);
  assert.equal(hourSweep(12.5, 17.6).toFixed(1), '5.1');
  assert.ok(Math.abs(sweepHour(22, 8.6, 0.5) - 2.3) < 1e-9, 'half-way is past midnight');
  assert.deepEqual([timeLabel(6.6, 62), timeLabel(0, 1), timeLabel(12.5, 365), timeLabel(23.999, 1)],
    ['6:36 AM · Mar 3', '12:00 AM · Jan 1', '12:30 PM · Dec 31', '12:00 AM · Jan 1']);
  assert.equal(dateLabel(172, 'Summer', true), 'Jun 21 · Summer');
  assert.equal(dateLabel(172, 'Summer', false), 'Jun 21 · Summer (today)');
  // The sweep reaches the hour it was asked for and says so once.
  let t = 0;
  const seen = [];
  let done = 0;
  sweepClock(22, 6.6, (h) => seen.push(h), { ms: 900, now: () => t, frame: (fn) => { t += 300; fn(); return 1; }, done: () => done++ });
  assert.equal(done, 1);
  assert.equal(seen.at(-1), 6.6);
  assert.ok(seen.slice(1, -1).every((h) => h > 22 || h < 6.6));
});

test('season notes: the first that applies', () => {
  const s = { doy: 180, leaf: 1, fall: 0, fresh: 0, dry: 0, snow: 0, leafOut: 105, fallPeak: 295, lastFrost: 120, firstFrost: 280 };
  const cases = [
    [{ snow: 0.5, leaf: 0 }, 'Snow on the ground, as most winters here.'],
    [{ leaf: 0.1 }, 'Bare trees; leaves come out about Apr 15 here.'],
    [{ leaf: 0.1, dry: 0.7 }, 'Bare trees; leaves come out about Apr 15 here, and the grass greens up after the last frost.'],
    [{ fall: 0.6 }, 'Fall colour; leaves are mostly down by about Nov 13 here.'],
    [{ fresh: 0.5 }, 'New leaves; the last frost is usually about Apr 30 here.'],
    [{ doy: 250 }, 'Leaves turn about Oct 7, peak colour about Oct 22 here.'],
    [{}, 'Full leaf; the first frost usually comes about Oct 7 here.'],
  ];
  for (const [patch, want] of cases) assert.equal(seasonNote({ ...s, ...patch }, 44), want);
});

test('narration: two requests at a time, answers memoised, failures and non-audio forgotten', async () => {
  const { NarrationQueue, sentenceSeconds, wordGap } = await import('../../src/sim/tour/narration.js');
  let running = 0;
  let most = 0;
  const asked = [];
  // Like the page's own fetch, it refuses to be called as a method of something else.
  const fetch = async function (url, init) {
    if (this !== undefined && this !== globalThis) throw new TypeError('Illegal invocation');
    const { text } = JSON.parse(init.body);
    asked.push(text);
    running++;
    most = Math.max(most, running);
    await new Promise((r) => setTimeout(r, 5));
    running--;
    if (text === 'fails') throw new Error('down');
    const type = text === 'json' ? 'application/json' : 'audio/wav';
    return { ok: true, headers: { get: () => type }, blob: async () => new Blob(['x']) };
  };
  const q = new NarrationQueue({ endpoint: 'http://127.0.0.1:1/tts/api/tts', fetch });
  const answers = await Promise.all(['a', 'b', 'c', 'fails', 'json', 'a'].map((t) => q.audio(t)));
  assert.equal(most, 2);
  assert.match(answers[0], /^blob:/);
  assert.equal(answers[5], answers[0]);
  assert.deepEqual([answers[3], answers[4]], [null, null]);
  assert.deepEqual(asked, ['a', 'b', 'c', 'fails', 'json']);
  await q.audio('fails');
  assert.equal(asked.filter((t) => t === 'fails').length, 2, 'a failure is asked again');
  q.dispose();
  assert.equal(resolveObjectURL(answers[0]), undefined, 'its audio addresses are let go');
  assert.equal(await q.audio('d'), null, 'nothing is asked after the end');
  assert.equal(await new NarrationQueue({ endpoint: '' , fetch }).audio('a'), null, 'no service, no request');
  assert.equal(asked.length, 6);

  // A request still out when the tour ends is aborted and makes no address.
  let signal = null;
  const slow = (url, init) => new Promise((resolve, reject) => {
    signal = init.signal;
    init.signal.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')));
  });
  const late = new NarrationQueue({ endpoint: 'http://127.0.0.1:1/tts/api/tts', fetch: slow });
  const pending = late.audio('slow');
  late.dispose();
  assert.equal(signal.aborted, true);
  assert.equal(await pending, null);
  // Captions without audio: 2.6 words a second, at least 2.6 s; words at least 60 ms apart.
  assert.equal(sentenceSeconds('Take a look around.'), 2.6);
  assert.equal(sentenceSeconds(Array(13).fill('w').join(' ')), 5);
  assert.equal(wordGap(2.6, 100), 0.06);
  assert.ok(Math.abs(wordGap(5, 13) - 0.92 * 5 / 13) < 1e-12);
});
