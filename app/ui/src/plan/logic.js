// The Plan view's own rules, kept free of the DOM: sections and questions,
// county suggestions, the dwelling recommendation and the export file name.
import { DWELLINGS, SECTION_IDS } from './model.js';

export const SECTIONS = Object.freeze([
  { id: 'why', label: 'Why', question: 'Why do you want this life?', sub: 'Your reasons, in a few taps and a sentence', icon: 'sun', figure: 'garden',
    title: 'Start with *why.*' },
  { id: 'where', label: 'Where', question: 'Where can you live freely?', sub: "The kind of place you'd like, and a county that fits", icon: 'pin', figure: 'land',
    title: 'Find *where* you can live freely.' },
  { id: 'what', label: 'What', question: 'What will you live in, and on?', sub: 'Your dwelling and the systems you designed', icon: 'sim', figure: 'tiny_home',
    title: "Decide *what* you'll live in, and on." },
  { id: 'who', label: 'Who', question: "Who's coming with you?", sub: 'Your household, skills and community', icon: 'people', figure: 'community',
    title: 'Decide *who* comes with you.' },
  { id: 'how', label: 'How', question: 'How will you get there?', sub: 'Tier, budget and a phased timeline', icon: 'journey', figure: 'tools',
    title: "Work out *how* you'll get there." },
].map(Object.freeze));

export const sectionById = (id) => SECTIONS.find((s) => s.id === id) ?? null;

export const QUESTIONS = Object.freeze([
  ['why', 'motives', 'What are you *moving toward?*', 'Tap any that feel true. There are no wrong answers.'],
  ['why', 'statement', 'Say it in *a sentence or two.*', 'What does a good ordinary day look like? It goes on the first page of your plan.'],
  ['where', 'place', 'What would you like *in a place?*', "Pick as many as you like. We'll suggest counties that fit on the next screen."],
  ['where', 'county', 'Here are *places that fit.*', 'Tap one to add it. Already know where? Type it in at the bottom. You can change it any time.'],
  ['what', 'move', 'Move around, or *stay put?*', 'Not sure is a fine answer.'],
  ['what', 'dwelling', 'What would you like *to live in?*', 'Pick one, or let us choose for you from your answers.'],
  ['who', 'household', "Who's *coming with you?*", 'This sizes your home, your water and your food.'],
  ['who', 'skills', 'What can your household *already do?*', "Tap any. It shows where you're strong and what to learn."],
  ['who', 'community', 'Where will *your people* come from?', 'Simple living is easier with good neighbours.'],
  ['who', 'note', 'Anyone in particular *you want nearby?*', 'Optional. People, groups or events to stay close to.'],
  ['how', 'tier', 'How much do you want to *spend getting set up?*', "A budget level for your gear. It doesn't change your home."],
  ['how', 'money', 'Money and *timing.*', "Rough numbers are fine. We'll work out when you could move and what life costs once you're there."],
  ['how', 'launch', 'Your *first 60 days.*', "Tick things off as you do them. That's the whole plan: next, see it all on one page."],
].map(([section, key, title, hint]) => Object.freeze({ section, key, title, hint })));

export const ITEM_QUESTION = Object.freeze({
  motives: 'motives', statement: 'statement', must: 'place', first: 'county', short: 'county', rules: 'county',
  dwelling: 'dwelling', design: 'dwelling', needs: 'dwelling', balance: 'dwelling', household: 'household',
  skills: 'skills', community: 'community', intro: 'community', tier: 'tier', money: 'money', target: 'money',
  launch: 'launch',
});

export const questionIndex = (key) => QUESTIONS.findIndex((q) => q.key === key);
export const firstQuestionOf = (section) => QUESTIONS.findIndex((q) => q.section === section);

export const MUST_HAVE_CARDS = Object.freeze([
  ['warm', 'Warm & sunny', 'Lots of sun, short winters'],
  ['mild', 'Mild winters', 'Rarely below freezing'],
  ['rain', 'Plenty of rain', 'Green, with water to catch'],
  ['land', 'Cheap land', 'Room to spread out'],
  ['unzoned', 'Few rules', 'Little or no zoning'],
  ['thow', 'Tiny homes allowed', 'Live in a small home legally'],
  ['rural', 'Quiet & rural', 'Dark skies, few neighbours'],
  ['town', 'Town nearby', 'Shops and a doctor within reach'],
  ['growing', 'Long growing season', 'Grow most of your food'],
  ['compost', 'Composting toilets OK', 'No septic system needed'],
].map(([id, label, sub]) => Object.freeze({ id, label, sub })));

export const MOVES = Object.freeze([
  { id: 'road', label: 'On the move', sub: 'A home on wheels: travel, then settle when you\'re ready', figure: 'van' },
  { id: 'stay', label: 'Staying put', sub: 'A place of your own on a piece of land', figure: 'cabin' },
  { id: 'unsure', label: 'Not sure yet', sub: "We'll suggest one from your other answers", figure: 'tent' },
].map(Object.freeze));

const OFFERED = {
  road: ['rv', 'van', 'tiny_home'],
  stay: ['cabin', 'yurt', 'hobbit', 'tiny_home', 'house', 'tent'],
};

export function dwellingsFor(move) {
  const ids = OFFERED[move];
  return ids ? DWELLINGS.filter((d) => ids.includes(d.id)) : [...DWELLINGS];
}

const FITTING_TIER = { tent: 'bare', rv: 'standard', van: 'standard', yurt: 'comfort', tiny_home: 'comfort', cabin: 'stage5', hobbit: 'stage5', house: 'stage5' };
export const fittingTier = (dwelling) => FITTING_TIER[dwelling] ?? null;

export const TIER_CARDS = Object.freeze({
  bare: { name: 'Bare bones', blurb: 'The least you can start with: a battery, a panel, a bucket toilet and water jugs.' },
  standard: { name: 'Standard', blurb: 'A proper battery and solar, a heater and a composting toilet.' },
  comfort: { name: 'Comfort', blurb: 'More power, a fridge, a wood stove, rain catchment and a shower.' },
  stage5: { name: 'Land + cabin', blurb: 'Your own land, with a well or catchment and a garden. Cost depends on the land.' },
});

export const ZONING_SHORT = Object.freeze({
  thow: 'Tiny home on wheels', composting_toilet: 'Composting toilet', offgrid_power: 'Off-grid power',
  camping_own_land: 'Camp while you build', owner_builder: 'Owner-builder', rainwater: 'Rainwater',
});

const CHECK_WORDS = ['Too small:', 'No toilet:', 'Hauled:', 'Short:', 'Greywater:', 'Tight:'];
const CHECK_LABELS = { pass: 'Covered', warn: 'Tight', fail: 'Missing', na: '—' };

export function checkLabel(check) {
  if (check.status !== 'pass') {
    const word = CHECK_WORDS.find((w) => String(check.detail ?? '').startsWith(w));
    if (word) return word.slice(0, -1);
  }
  return CHECK_LABELS[check.status] ?? '—';
}

export const checkStatusClass = (status) =>
  ({ pass: 'allowed', warn: 'sometimes', fail: 'prohibited' })[status] ?? 'unknown';

// ---- household ----

export function applyHousehold(who, id) {
  const next = { ...who, household: id };
  if (id === 'solo') Object.assign(next, { adults: 1, children: 0 });
  else if (id === 'couple') Object.assign(next, { adults: 2, children: 0 });
  else if (id === 'family' && !(who.children > 0)) Object.assign(next, { adults: Math.max(2, who.adults), children: 1 });
  return next;
}

// ---- the dwelling recommendation ----

export function recommendDwelling({ move, motives = [], adults = 1, children = 0, savings = 0, mustHaves = [] }) {
  const people = Math.max(1, adults + children);
  const has = (m) => motives.includes(m);
  const travel = has('Travel slowly');
  const build = has('Build something real');
  const frugal = has('Spend less') || has('Get out of debt') || (savings > 0 && savings < 6000);
  const warm = mustHaves.includes('warm') || mustHaves.includes('mild');
  if (move === 'road' || (move !== 'stay' && travel)) {
    if (people >= 3) return { id: 'rv', reason: 'A camper sleeps a family on the road and tows behind the car you have.' };
    if (frugal) return { id: 'rv', reason: 'A used teardrop camper is the cheapest way to live on the road, and it tows behind most cars.' };
    return { id: 'van', reason: 'A van is home and car in one, so you can go anywhere and park almost anywhere.' };
  }
  if (people >= 4 || children > 0) {
    return build
      ? { id: 'cabin', reason: 'A cabin gives a family real rooms, and you can build it yourselves over a season.' }
      : { id: 'house', reason: 'A small kit or modular house gives a family room to grow without a big mortgage.' };
  }
  if (frugal && warm && savings > 0 && savings < 3000) {
    return { id: 'tent', reason: 'In a warm place a canvas bell tent is the lowest-cost way to start living on your land while you save.' };
  }
  if (frugal) return { id: 'yurt', reason: 'A yurt is cheap, quick to put up and warm in winter: a good first home on new land.' };
  if (build) return { id: 'cabin', reason: 'You want to build something real: a small timber cabin is the classic first build.' };
  return { id: 'tiny_home', reason: 'A tiny home on wheels fits most budgets, can move with you, and is allowed in more and more places.' };
}

// ---- county suggestions ----

const TERRITORIES = new Set(['PR', 'GU', 'VI', 'AS', 'MP']);
const isNum = (n) => typeof n === 'number' && Number.isFinite(n);
const limit01 = (x) => Math.min(1, Math.max(0, x));
const clamp = (v, lo, hi) => (isNum(v) ? limit01((v - lo) / (hi - lo)) : 0.5);

function statusFit(status) {
  if (status === 'allowed' || status === 'no_regulation') return 1;
  if (status === 'conditional' || status === 'sometimes') return 0.6;
  if (status === 'prohibited') return 0;
  return 0.5;
}

function mustHaveFit(id, c) {
  switch (id) {
    case 'warm': return 0.6 * clamp(c.temp_min_f, 15, 45) + 0.4 * clamp(c.score_solar, 3, 9);
    case 'mild': return clamp(c.temp_min_f, 10, 40);
    case 'rain': return clamp(c.rainfall_in, 20, 55);
    case 'land': return 1 - clamp(c.land_cost_per_acre, 1500, 15000);
    case 'unzoned': return clamp(c.score_zoning, 3, 9);
    case 'thow': return statusFit(c.thow_status);
    case 'compost': return statusFit(c.composting_status);
    case 'rural': return 1 - clamp(c.pop_density, 10, 150);
    case 'town': {
      const d = c.pop_density;
      if (!isNum(d)) return 0.5;
      return d < 15 ? 0.3 : d < 250 ? 1 : d < 600 ? 0.5 : 0.1;
    }
    case 'growing': return 0.7 * clamp(c.temp_min_f, 10, 40) + 0.3 * clamp(c.rainfall_in, 15, 45);
    default: return 0.5;
  }
}

export function suggestionRank(c, mustHaves) {
  const fit = mustHaves.length ? mustHaves.reduce((s, id) => s + mustHaveFit(id, c), 0) / mustHaves.length : 0.5;
  const scorePart = isNum(c.score_overall) ? limit01((c.score_overall - 3) / 6) : 0.5;
  const landCost = isNum(c.land_cost_per_acre) ? c.land_cost_per_acre : 8000;
  const landPart = 1 - limit01((landCost - 2000) / 20000);
  const d = c.pop_density;
  const densityPart = !isNum(d) ? 0.5 : d < 8 ? 0.4 : d < 120 ? 1 : d < 400 ? 0.5 : 0.1;
  return 0.65 * fit + 0.2 * scorePart + 0.1 * landPart + 0.05 * densityPart;
}

export function suggestCounties(rows, mustHaves, shortlist, count = 4) {
  const ranked = rows
    .filter((c) => c && !shortlist.includes(c.fips) && !TERRITORIES.has(c.state))
    .map((c) => ({ c, rank: suggestionRank(c, mustHaves) }))
    .sort((a, b) => b.rank - a.rank);
  const states = new Set();
  const out = [];
  for (const { c } of ranked) {
    if (states.has(c.state)) continue;
    states.add(c.state);
    out.push(c);
    if (out.length === count) break;
  }
  return out;
}

// Which suggestion figures the open pack holds at all, and the one line that
// says what a pack without them lacks.
export function packFigures(rows) {
  const scores = rows.some((c) => isNum(c?.score_overall));
  const landPrices = rows.some((c) => isNum(c?.land_cost_per_acre));
  const missing = [landPrices ? null : 'Land prices', scores ? null : 'Ondrel Scores'].filter(Boolean);
  const note = missing.length ? `${missing.join(' and ')} come with a data pack.` : null;
  return { scores, landPrices, note };
}

// ---- export ----

export function exportBaseName(title) {
  const base = (String(title ?? '').trim() || 'My Ondrel Plan').replace(/[^A-Za-z0-9_]+/g, '-').replace(/^-+|-+$/g, '');
  return base || 'My-Ondrel-Plan';
}
export const exportFileName = (title) => `Quorvel-${exportBaseName(title)}.pdf`;

// ---- dashboard ----

// The first undone item, preferring core items the user fills in, then any other.
export function nextStep(checklist) {
  const all = SECTION_IDS.flatMap((s) => checklist[s].map((item) => ({ section: s, item })));
  const tests = [
    (i) => !i.extra && !i.manual,
    (i) => !i.extra,
    (i) => !i.manual,
    () => true,
  ];
  for (const t of tests) {
    const hit = all.find(({ item }) => !item.done && t(item));
    if (hit) return hit;
  }
  return null;
}

// The hours of work a monthly amount takes at a wage.
export const hoursOf = (amount, wage) => (wage > 0 ? amount / (wage * 4.33) : 0);
