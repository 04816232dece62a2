// The move plan: its record in local storage (mirrored into the older journey
// record), the fixed answer lists, and the checklist, money figures and
// timeline derived from the plan, the first-choice county and the saved
// simulator design. Every figure is recomputed from the records on each call.
import { store } from '../kit/store.js';
import { getCounty, listSystems } from '../data/commands.js';
import { ZONING_TOPICS, zoningStatusLabel } from '../county/layers.js';
import { readCompare } from '../county/compare.js';

export const PLAN_KEY = 'quorvel.plan';
export const JOURNEY_KEY = 'quorvel.journey';
export const SIM_AUTOSAVE_KEY = 'quorvel.sim.autosave';
export const SIM_SUMMARY_KEY = 'quorvel.sim.summary';
export const SIM_MONEY_KEY = 'quorvel.sim.money';

export const SHORTLIST_LIMIT = 3;
export const ROAD_BURN = 957;
export const RENTER_COST = 3800;
export const PAYOFF_MONTHS = 21;
export const DEFAULT_WAGE = 20;
export const DEFAULT_MONTHS_TO_GOAL = 6;

const freezeAll = (rows) => Object.freeze(rows.map((r) => Object.freeze(r)));

export const DWELLINGS = freezeAll([
  { id: 'tiny_home', label: 'Tiny home', sub: 'On wheels or foundation' },
  { id: 'yurt', label: 'Yurt', sub: 'Round, light, warm' },
  { id: 'rv', label: 'Camper / teardrop', sub: 'Tow it anywhere' },
  { id: 'tent', label: 'Bell tent', sub: 'The bare-bones start' },
  { id: 'hobbit', label: 'Hobbit house', sub: 'Earth-sheltered' },
  { id: 'cabin', label: 'Cabin', sub: 'Timber, wood stove' },
  { id: 'house', label: 'Small house', sub: 'Modular, barn or kit home' },
  { id: 'van', label: 'Van', sub: 'Home on the road' },
]);

export const TIERS = freezeAll([
  { id: 'bare', label: 'Bare Bones', price: 3400,
    items: ['Used teardrop or bell tent', '100 Ah battery + 200 W panel', 'Bucket composting toilet', 'Water jugs + filter'] },
  { id: 'standard', label: 'Standard', price: 8450,
    items: ['Teardrop or small yurt', '280 Ah LiFePO4 + 400 W solar', 'Diesel heater, camp oven', 'Separating composting toilet'] },
  { id: 'comfort', label: 'Comfort', price: 13600,
    items: ['Larger camper or insulated yurt', '560 Ah + 800 W solar', 'Wood stove, fridge', 'Rain catchment + shower'] },
  { id: 'stage5', label: 'Stage 5 · Land + Cabin', price: null,
    items: ['Your own acreage', 'Owner-built cabin', 'Well or catchment', 'Garden & orchard'] },
]);

export const MOTIVES = Object.freeze(['Spend less', 'Work less', 'Live closer to nature', 'Self-reliance',
  'More time with family', 'Build something real', 'Travel slowly', 'Quiet & dark skies', 'Grow my own food',
  'Get out of debt']);

export const MUST_HAVES = freezeAll([
  { id: 'warm', label: 'Warm & sunny' },
  { id: 'town', label: 'Town nearby' },
  { id: 'thow', label: 'Tiny homes allowed' },
  { id: 'compost', label: 'Composting toilets OK' },
  { id: 'rain', label: '30+ in of rain' },
  { id: 'mild', label: 'Mild winters' },
  { id: 'land', label: 'Land under $5k/acre' },
  { id: 'rural', label: 'Rural & quiet' },
  { id: 'unzoned', label: 'Little or no zoning' },
  { id: 'growing', label: 'Long growing season' },
]);

// The household vocabulary: these ids are what "journey.who" and who.household hold.
export const HOUSEHOLDS = freezeAll([
  { id: 'solo', label: 'Just me' },
  { id: 'couple', label: 'Two of us' },
  { id: 'family', label: 'Family with kids' },
  { id: 'friends', label: 'With friends' },
  { id: 'community', label: 'Join a community' },
  { id: 'unsure', label: 'Not sure yet' },
]);
export const HOUSEHOLD_IDS = Object.freeze(HOUSEHOLDS.map((x) => x.id));
export const isHouseholdId = (id) => HOUSEHOLD_IDS.includes(id);

export const SKILLS = Object.freeze(['Carpentry', 'Gardening', 'Solar & electrical', 'Plumbing & water',
  'Cooking & preserving', 'Animal care', 'Mechanics', 'First aid', 'Remote work', 'Sewing & mending', 'Foraging',
  'Teaching']);

export const COMMUNITY_PATHS = freezeAll([
  { id: 'intentional', label: 'Intentional community', sub: 'Ecovillage, co-op or land share',
    link: { label: 'Browse communities', route: '/places/communities' } },
  { id: 'family', label: 'Near family or friends', sub: 'Land close to people you already love', link: null },
  { id: 'neighbours', label: 'Rural neighbours', sub: 'Settle in and join the local grange, church or market',
    link: { label: 'Find land', route: '/places/homes?type=h:land' } },
  { id: 'nomad', label: 'Nomad network', sub: 'Rendezvous, Harvest Hosts, caravans of friends',
    link: { label: 'Find people in Connect', route: '/connect' } },
  { id: 'online', label: 'Online first', sub: 'Start with people at the same stage on Quorvel',
    link: { label: 'Open Connect', route: '/connect' } },
]);

const LAUNCH_DAYS = [['d1', 1], ['d7', 7], ['d14', 14], ['d21', 21], ['d30', 30], ['d45', 45], ['d55', 55], ['d60', 60]];
const launchList = (texts) => freezeAll(LAUNCH_DAYS.map(([id, day], i) => ({ id, day, text: texts[i] })));

export const ROAD_LAUNCH = launchList([
  "Decide how you'll pay for the rig (savings, a loan or a 0% intro card: read the terms first); place the camper deposit or order Wombat plans.",
  'Join Harvest Hosts; download iOverlander, FreeRoam and Campendium.',
  'Set up your domicile and a mail-forwarding service.',
  'Order battery, solar panel, oven, composting toilet and heater.',
  'Install the hitch and do a loaded tow test.',
  'Choose a health share; get phone SIMs on two networks.',
  'Give notice on your lease.',
  'First night at a Harvest Host within 100 miles.',
]);

export const LAND_LAUNCH = launchList([
  'Call the county planning office: permits for your home, the toilet and water, and camping while you build.',
  'Walk the land: access road, a spot for the home, sun, and where water drains.',
  'Get quotes for the land loan and the home or kit, and compare them with your plan.',
  'Order the home or kit and the must-haves: water tanks, toilet, stove and power.',
  'Prepare the site: driveway, pad or foundation, and a dry place for deliveries.',
  'Set up water catchment and the toilet; test them before you move in.',
  'Give notice on your lease.',
  'First night on your land.',
]);

export const PLAN_ZONING_TOPICS = Object.freeze(['thow', 'composting_toilet', 'offgrid_power', 'camping_own_land',
  'owner_builder', 'rainwater']);

export const GEAR_CATEGORY_ORDER = Object.freeze(['Shelter', 'Power', 'Water', 'Heat & Cooking', 'Food', 'Waste',
  'Vehicles', 'Landscape']);

export const SECTION_IDS = Object.freeze(['why', 'where', 'what', 'who', 'how']);

export const tierById = (id) => TIERS.find((t) => t.id === id) ?? null;
export const dwellingLabel = (id) => DWELLINGS.find((d) => d.id === id)?.label ?? null;
export const householdLabel = (id) => HOUSEHOLDS.find((x) => x.id === id)?.label ?? null;
export const mustHaveLabel = (id) => MUST_HAVES.find((m) => m.id === id)?.label ?? id;

// ---- records ----

export function defaultPlan() {
  return {
    v: 1,
    started: false,
    name: '',
    title: '',
    why: { motives: [], statement: '', thinkers: [], metThinkers: false },
    where: { shortlist: [], mustHaves: [], checkedRules: false, visited: false },
    what: { dwelling: '' },
    who: { household: '', adults: 1, children: 0, skills: [], community: '', note: '', introduced: false },
    how: { tier: '', target: '', savings: 0, monthly: 0, wage: DEFAULT_WAGE, launch: {} },
    exportedAt: null,
  };
}

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const isNum = (n) => typeof n === 'number' && Number.isFinite(n);
const present = (v) => v !== undefined && v !== null && v !== '';

function readObject(key) {
  const v = store.get(key, null);
  return isObject(v) ? v : {};
}

export function loadPlan() {
  const base = defaultPlan();
  const stored = readObject(PLAN_KEY);
  const journey = readObject(JOURNEY_KEY);
  const plan = { ...base, ...stored };
  for (const s of SECTION_IDS) plan[s] = { ...base[s], ...(isObject(stored[s]) ? stored[s] : {}) };
  if (Array.isArray(journey.why)) plan.why.motives = [...journey.why];
  if (typeof journey.whyNote === 'string') plan.why.statement = journey.whyNote;
  if (present(journey.dwelling)) plan.what.dwelling = journey.dwelling;
  if (present(journey.tier)) plan.how.tier = journey.tier;
  // Only the household vocabulary is taken over; any other text would match no choice.
  if (isHouseholdId(journey.who)) plan.who.household = journey.who;
  if (isNum(journey.wage)) plan.how.wage = journey.wage;
  if (isObject(journey.checklist)) plan.how.launch = { ...journey.checklist };
  // A field of the wrong shape (hand-edited or damaged storage) falls back to its default.
  for (const [s, key] of [['why', 'motives'], ['why', 'thinkers'], ['where', 'shortlist'], ['where', 'mustHaves'], ['who', 'skills']]) {
    if (!Array.isArray(plan[s][key])) plan[s][key] = [];
  }
  for (const [s, key] of [['who', 'adults'], ['who', 'children'], ['how', 'savings'], ['how', 'monthly'], ['how', 'wage']]) {
    if (!isNum(plan[s][key])) plan[s][key] = base[s][key];
  }
  for (const [s, key] of [['why', 'statement'], ['what', 'dwelling'], ['who', 'household'], ['who', 'community'], ['who', 'note'], ['how', 'tier'], ['how', 'target']]) {
    if (typeof plan[s][key] !== 'string') plan[s][key] = base[s][key];
  }
  if (!isObject(plan.how.launch)) plan.how.launch = {};
  plan.where.shortlist = plan.where.shortlist.slice(0, SHORTLIST_LIMIT);
  return plan;
}

// The journey record as a save of plan leaves it: its own keys, with the
// plan's answers mirrored over them.
export function journeyFor(plan, journey = {}) {
  return {
    ...journey,
    step: present(journey.step) ? journey.step : 'why',
    why: plan.why.motives,
    whyNote: plan.why.statement,
    dwelling: plan.what.dwelling,
    tier: plan.how.tier,
    who: plan.who.household,
    wage: plan.how.wage,
    checklist: plan.how.launch,
  };
}

export function savePlan(plan) {
  store.set(PLAN_KEY, plan);
  store.set(JOURNEY_KEY, journeyFor(plan, readObject(JOURNEY_KEY)));
  const first = plan.where.shortlist[0];
  if (!first) return;
  countyOnce(first).then((county) => {
    const j = readObject(JOURNEY_KEY);
    if (county?.state && j.state !== county.state) store.set(JOURNEY_KEY, { ...j, state: county.state });
  }, () => {});
}

const countyCache = new Map();

export function countyOnce(fips) {
  const code = String(fips);
  if (!countyCache.has(code)) {
    const p = getCounty(code);
    countyCache.set(code, p);
    p.catch(() => { if (countyCache.get(code) === p) countyCache.delete(code); });
  }
  return countyCache.get(code);
}

// The county cache lasts while the interface runs; a newly opened pack empties it.
export function dropCountyCache() {
  countyCache.clear();
}

// Codes of the compare list not yet on the shortlist, oldest first.
export function compareSuggestions(plan) {
  return readCompare().filter((c) => !plan.where.shortlist.includes(c));
}

// ---- road or land ----

const ROAD_DWELLINGS = new Set(['van', 'rv', 'tent']);
const LAND_DWELLINGS = new Set(['cabin', 'house', 'hobbit', 'tiny_home', 'yurt']);

export function isRoadPlan(plan) {
  const d = plan.what.dwelling;
  if (d) return ROAD_DWELLINGS.has(d);
  return plan.how.tier !== 'stage5';
}

export const launchTasks = (plan) => (isRoadPlan(plan) ? ROAD_LAUNCH : LAND_LAUNCH);

// The household size the design's needs are worked out for, on the dashboard and
// in the printed plan alike: the chosen household's head count, or, before a
// household is chosen, nothing (the design's own size stands).
export function householdSize(plan) {
  if (!plan.who.household) return undefined;
  return Math.max(1, (Number(plan.who.adults) || 0) + (Number(plan.who.children) || 0));
}

// ---- zoning ----

const KNOWN_STATUSES = new Set(['allowed', 'no_regulation', 'conditional', 'sometimes', 'prohibited']);

export function zoningSummary(county) {
  const rows = Array.isArray(county?.zoning) ? county.zoning : [];
  const byTopic = new Map();
  for (const row of rows) {
    if (!row || typeof row.topic !== 'string') continue;
    const slot = byTopic.get(row.topic) ?? { county: null, state: null };
    if (String(row.jurisdiction ?? '').startsWith('state:')) slot.state ??= row;
    else slot.county ??= row;
    byTopic.set(row.topic, slot);
  }
  const merged = (topic) => {
    const s = byTopic.get(topic);
    if (!s) return null;
    if (s.county && KNOWN_STATUSES.has(s.county.status)) return { row: s.county, level: 'county' };
    if (s.state && KNOWN_STATUSES.has(s.state.status)) return { row: s.state, level: 'state' };
    if (s.county) return { row: s.county, level: 'county' };
    return { row: s.state, level: 'state' };
  };
  return PLAN_ZONING_TOPICS.map((topic) => {
    let m = merged(topic);
    let status = m?.row?.status ?? null;
    if (!m || !KNOWN_STATUSES.has(status)) {
      const fallback = topic === 'thow' ? county?.thow_status
        : topic === 'composting_toilet' ? county?.composting_status : undefined;
      if (present(fallback)) {
        status = fallback;
        m = null;
      }
    }
    if (status === 'sometimes') status = 'conditional';
    if (!present(status)) status = 'unknown';
    const level = m ? m.level : KNOWN_STATUSES.has(status) ? 'county' : null;
    return {
      topic,
      label: ZONING_TOPICS.find((t) => t.topic === topic)?.label ?? topic,
      status,
      statusLabel: zoningStatusLabel(status, topic),
      level,
    };
  });
}

// ---- the simulator's saved design ----

function emptyDigest() {
  return { exists: false, available: true, acres: 1, people: 1, preset: null, lines: [], extras: [], itemCount: 0, math: null };
}

const catalogModules = () => Promise.all([import('../sim/catalog/catalog.js'), import('../sim/needs/ondrel.js')]);

function presetName(catalog, id) {
  return catalog.PRESETS.find((p) => p.id === id)?.name ?? null;
}

function usableSummary(s) {
  return isObject(s) && s.v === 1 && Array.isArray(s.lines) && isObject(s.math);
}

export async function readDesignDigest(county, people) {
  const saved = store.get(SIM_AUTOSAVE_KEY, null);
  if (!isObject(saved)) return emptyDigest();
  const items = Array.isArray(saved.items) ? saved.items : [];
  const base = {
    ...emptyDigest(),
    exists: true,
    acres: isNum(saved.acres) ? saved.acres : 1,
    people: isNum(saved.people) ? saved.people : 1,
    preset: saved.preset ?? null,
    extras: Array.isArray(saved.extras) ? saved.extras : [],
    itemCount: items.length,
  };
  let catalog;
  let needs;
  try {
    [catalog, needs] = await catalogModules();
  } catch {
    return { ...base, preset: null };
  }
  const summary = store.get(SIM_SUMMARY_KEY, null);
  if (usableSummary(summary) && summary.items === base.itemCount) {
    return {
      ...base,
      acres: isNum(summary.acres) ? summary.acres : base.acres,
      people: isNum(summary.people) ? summary.people : base.people,
      preset: presetName(catalog, summary.preset),
      lines: summary.lines,
      extras: Array.isArray(summary.extras) ? summary.extras : base.extras,
      math: summary.math,
    };
  }
  const index = new Map(catalog.byId);
  if (items.some((it) => String(it?.id ?? '').startsWith('pack:'))) {
    let systems = [];
    try { systems = await listSystems(); } catch { systems = []; }
    for (const row of Array.isArray(systems) ? systems : []) {
      const item = catalog.fromPackSystem(row);
      if (item && !index.has(item.id)) index.set(item.id, item);
    }
  }
  const placed = items.map((it) => index.get(it?.id)).filter(Boolean);
  const lines = [];
  const byLine = new Map();
  for (const item of placed) {
    const had = byLine.get(item.id);
    if (had) { had.qty += 1; continue; }
    const line = {
      id: item.id, name: item.name, category: item.category, qty: 1,
      price: isNum(item.price) ? item.price : 0,
      priceHigh: isNum(item.priceHigh) ? item.priceHigh : isNum(item.price) ? item.price : 0,
      vendor: item.vendor ?? null, owned: Boolean(item.owned),
    };
    byLine.set(item.id, line);
    lines.push(line);
  }
  const site = county ? {
    name: county.full_name, state: county.state, rainfall_in: county.rainfall_in, temp_min_f: county.temp_min_f,
    temp_max_f: county.temp_max_f, lat: county.lat, solar_kwh_m2_day: county.solar_kwh_m2_day ?? null,
  } : null;
  const size = isNum(people) && people > 0 ? people : base.people;
  const math = needs.computeOndrel(placed, base.extras, site, size);
  return { ...base, preset: presetName(catalog, saved.preset), lines, math };
}

// ---- checklist ----

export function planChecklist(plan, { sim } = {}) {
  const math = sim?.math ?? null;
  const fails = math ? (math.checks ?? []).filter((c) => c.status === 'fail').length : 6;
  const items = (sim?.itemCount ?? 0);
  const energy = math?.energy;
  const item = (id, text, done, marks = {}) => ({ id, text, done: Boolean(done), ...marks });
  return {
    why: [
      item('motives', "Pick what you're moving toward", plan.why.motives.length > 0),
      item('statement', 'Say your why in a sentence or two', String(plan.why.statement ?? '').trim().length >= 12),
    ],
    where: [
      item('must', "Pick what you'd like in a place", plan.where.mustHaves.length > 0),
      item('first', 'Choose a first-choice county', plan.where.shortlist.length > 0),
      item('short', 'Add one or two more to compare', plan.where.shortlist.length >= 2, { extra: true }),
      item('rules', 'Confirm the rules with the county', plan.where.checkedRules, {
        manual: true, extra: true,
        hint: 'Call or email the planning office about tiny homes, composting toilets and camping while you build.',
      }),
    ],
    what: [
      item('dwelling', 'Choose your dwelling', present(plan.what.dwelling)),
      item('design', 'Design your systems in the Simulator', items >= 3, { extra: true }),
      item('needs', 'Cover the six basic needs', math && fails === 0, { extra: true }),
      item('balance', 'Make more power than you use',
        math && (energy?.status === 'pass' || (energy?.loadWh === 0 && energy?.genWh > 0)), { extra: true }),
    ],
    who: [
      item('household', "Decide who's coming", present(plan.who.household)),
      item('skills', "List your household's skills", plan.who.skills.length > 0),
      item('community', 'Choose a community path', present(plan.who.community)),
      item('intro', 'Introduce yourself to people at your stage', plan.who.introduced, {
        manual: true, extra: true, hint: 'Post in the Community feed or forum, or visit a gathering.',
      }),
    ],
    how: [
      item('tier', 'Pick a budget level', present(plan.how.tier)),
      item('money', 'Set savings and a monthly amount', plan.how.monthly > 0 || plan.how.savings > 0),
      item('target', 'Pick a target move date', present(plan.how.target)),
      item('launch', 'Start the 60-day launch checklist', Object.values(plan.how.launch ?? {}).some((v) => v === true),
        { extra: true }),
    ],
  };
}

export const coreItems = (list) => list.filter((i) => !i.extra);

// ---- money ----

function usableMoney() {
  const m = store.get(SIM_MONEY_KEY, null);
  return isObject(m) && m.v === 1 ? m : null;
}

export function planMoney(plan, digest, county) {
  const tier = tierById(plan.how.tier);
  let gearLow = 0;
  let gearHigh = 0;
  let gearSource = 'none';
  if (digest?.math && digest.itemCount > 0) {
    gearLow = Number(digest.math.costLow) || 0;
    gearHigh = Number(digest.math.costHigh) || 0;
    gearSource = 'sim';
  } else if (tier && isNum(tier.price)) {
    gearLow = tier.price;
    gearHigh = tier.price;
    gearSource = 'tier';
  }
  // A plan that lives on the road buys land only at its stage-5 step.
  const landNeeded = isRoadPlan(plan)
    ? plan.how.tier === 'stage5'
    : plan.how.tier === 'stage5' || LAND_DWELLINGS.has(plan.what.dwelling) || (digest ? digest.acres >= 1 : false);
  const covered = (digest?.extras ?? []).some((x) => /land/i.test(String(x?.name ?? '')) || x?.system === 'Land');
  const landAcres = Math.max(1, digest && isNum(digest.acres) ? digest.acres : 1);
  let land = landNeeded && !covered && county && isNum(county.land_cost_per_acre)
    ? Math.round(county.land_cost_per_acre * landAcres) : null;
  // A cost nobody knows is not a cost of zero: it leaves the time to goal unknown.
  let unpriced = null;
  if (gearSource === 'none') unpriced = 'gear';
  else if (landNeeded && !covered && land === null) unpriced = county ? 'land' : 'county';
  let upfrontLow = gearLow + (land ?? 0);
  let upfrontHigh = gearHigh + (land ?? 0);
  const savings = Number(plan.how.savings) || 0;
  const monthly = Number(plan.how.monthly) || 0;
  const short = Math.max(0, upfrontLow - savings);
  let monthsToGoal = unpriced ? null : short === 0 ? 0 : monthly > 0 ? Math.ceil(short / monthly) : null;
  let monthlyBurn = ROAD_BURN;
  let cashToMoveIn = null;
  const money = digest?.exists ? usableMoney() : null;
  if (money) {
    const cash = isNum(money.cash) ? money.cash : 0;
    upfrontLow = cash;
    upfrontHigh = cash;
    monthsToGoal = isNum(money.moveInMonth) ? money.moveInMonth : null;
    cashToMoveIn = cash;
    land = null;
    unpriced = null;
    const bills = (Number(money.payments) || 0) + (Number(money.bills) || 0);
    if (!isRoadPlan(plan) && bills > 0) monthlyBurn = Math.round(bills);
  }
  return { gearLow, gearHigh, gearSource, land, landAcres, upfrontLow, upfrontHigh, monthsToGoal, monthlyBurn, cashToMoveIn, unpriced };
}

// ---- timeline ----

// Why the time to goal cannot be worked out, when a cost is unknown.
export const UNPRICED_NOTES = Object.freeze({
  gear: 'Unknown until the gear is priced',
  county: 'Unknown until you pick a county',
  land: 'Unknown: no land price in this pack',
});

export function addMonths(date, n) {
  return new Date(date.getFullYear(), date.getMonth() + n, Math.min(date.getDate(), 28));
}

const SHORT_MONTH = new Intl.DateTimeFormat('en-US', { month: 'short', year: 'numeric' });
export const monthText = (d) => SHORT_MONTH.format(d);

export function spanText(a, b) {
  if (a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth()) return monthText(a);
  return `${monthText(a)} – ${monthText(b)}`;
}

export const dollars = (n) => '$' + Math.round(Number(n) || 0).toLocaleString('en-US');

export function planPhases(plan, money, county, today = new Date()) {
  const now = new Date(today.getFullYear(), today.getMonth(), today.getDate());
  const n = Math.max(1, money.monthsToGoal ?? DEFAULT_MONTHS_TO_GOAL);
  let launchStart = addMonths(now, 1 + n);
  const m = /^(\d{4})-(\d{2})$/.exec(String(plan.how.target ?? ''));
  if (m && Number(m[1]) !== 0 && Number(m[2]) !== 0) {
    launchStart = new Date(Number(m[1]), Number(m[2]) - 1 - 2, 1);
    const earliest = addMonths(now, 1);
    if (launchStart < earliest) launchStart = earliest;
  }
  const saveStart = addMonths(now, 1);
  const launchEnd = addMonths(launchStart, 2);
  const place = county ? `${county.full_name}, ${county.state}` : 'your first-choice county';
  const road = isRoadPlan(plan);
  const savings = Number(plan.how.savings) || 0;
  const monthly = Number(plan.how.monthly) || 0;
  let saveFirst;
  if (money.upfrontLow <= 0) saveFirst = 'Price your gear in the Simulator';
  else if (savings >= money.upfrontLow) saveFirst = `Your ${dollars(savings)} in savings covers the ${dollars(money.upfrontLow)} up front`;
  else {
    saveFirst = `Put aside ${dollars(money.upfrontLow - savings)} more`
      + (monthly > 0 ? ` at ${dollars(monthly)} a month` : '')
      + (money.cashToMoveIn !== null && money.cashToMoveIn !== undefined ? ' (the down payments and the must-haves; the rest is on loans)' : '');
  }
  const phase = (id, name, start, end, items) => ({ id, name, when: spanText(start, end), start, end, items });
  const phases = [
    phase('prepare', 'Prepare', now, saveStart, ['Finish this plan and share it with your household',
      `Visit ${place}; call the planning office`, 'Introduce yourself in the Quorvel community']),
    phase('save', 'Save & gear up', saveStart, launchStart, [saveFirst,
      "Sell or store what won't fit; practise living small", 'Learn one new skill from your list']),
    phase('launch', '60-day launch', launchStart, launchEnd,
      launchTasks(plan).slice(0, 4).map((t) => `Day ${t.day}: ${t.text}`)),
    phase('live', 'First season', launchEnd, addMonths(launchEnd, 6), ['Track power and water use; adjust the system',
      road ? 'Keep monthly costs near the road burn' : "Keep monthly costs near your plan's", 'Grow something, even a few pots']),
  ];
  if (road && plan.how.tier === 'stage5') {
    const acres = money.landAcres;
    phases.push(phase('land', 'Stage 5 · Land + Cabin', addMonths(launchEnd, 6), addMonths(launchEnd, 24), [
      `Buy land in ${place}` + (money.land !== null && money.land !== undefined
        ? ` (≈${dollars(money.land)} for ${acres} ${acres === 1 ? 'acre' : 'acres'})` : ''),
      'Camp on it while you build, if the rules allow', 'Build the cabin, catchment and garden',
    ]));
  }
  return phases;
}

export { buildPlanDocument } from './document.js';
