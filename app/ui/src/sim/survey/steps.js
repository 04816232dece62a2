// The questionnaire's steps as one table: part, kind, when each is shown,
// its texts and options, and what counts as answered. Pure.
import { ANIMALS, CREDIT, REGIONS, SCOPES, regionById, scopeById } from './tables.js';
import { homeOffer, people, setMode } from './answers.js';
import { HOME_TYPES } from '../homes/types.js';

const o = (value, label, sub = null) => Object.freeze({ value, label, sub });
const isNew = (a) => a.mode === 'new';
const isRetro = (a) => a.mode === 'retrofit';

// The wishes are asked when the best county is to be found: "Find me the
// best spot", or an area that is a state or a region.
export const wantsWishes = (a) => isNew(a) && (a.where === 'best' || (a.where === 'area' && Boolean(a.inState || a.region)));
const owner = (a) => isRetro(a) && a.retro.own === 'own';

const FOOD_NOTES = [
  [0.25, 'A good start: a kitchen garden and the keeping crops.'],
  [0.35, 'A big garden and long rows. Real work in summer.'],
  [Infinity, "That's farming. It takes more land, time and skill."],
];
export const foodNote = (share) => FOOD_NOTES.find(([upTo]) => share <= upTo + 1e-9)[1];

const spot = (id, title, options, extra = {}) => ({
  id, part: 'Your spot', kind: 'choice', auto: true, key: `spot.${id}`, show: wantsWishes, title, options, ...extra,
});

// Each step: id, part, kind, show(a, ctx), title(a), sub(a), options(a, ctx),
// key (the answer it sets), auto (advance after a pick), optional.
export const STEPS = Object.freeze([
  { id: 'hello', part: 'Welcome', kind: 'intro', show: () => true, title: "Let's plan your off-grid life.",
    sub: "I'm Wren. A few short questions, then we'll build it, price it, and I'll show you around.",
    field: { label: 'First, what should we call you?', placeholder: 'Your first name' }, button: 'Begin' },
  { id: 'mode', part: 'Welcome', kind: 'choice', key: 'mode', auto: true, show: () => true,
    title: (a) => `${a.who.trim() ? `Good to meet you, ${a.who.trim()}. ` : ''}What are we planning?`,
    options: [o('new', 'A new homestead', "on land you have, or land you'll buy"), o('retrofit', 'Upgrade the home I have', 'solar, water and heat for the house I live in')] },
  { id: 'people', part: 'Your people', kind: 'people', show: () => true,
    title: (a) => (isRetro(a) ? 'Who lives in the house?' : "Who's coming with you?"),
    sub: (a) => (isRetro(a) ? 'Count everyone who lives there.' : "Count everyone who'll live there.") },
  { id: 'cash', part: 'Money', kind: 'amount', key: 'savings', show: () => true, title: 'How much cash do you have ready?',
    sub: (a) => (isRetro(a) ? 'Savings you could put toward the upgrades.' : 'Savings you could put toward land, a home and the systems.'),
    quick: [10000, 25000, 50000, 100000] },
  { id: 'monthly', part: 'Money', kind: 'amount', key: 'monthly', show: () => true, title: 'How much can you set aside each month?',
    sub: 'This sets how fast you get there, and what loan payments fit.', quick: [500, 1000, 2000, 3000] },
  { id: 'power', part: 'Power', kind: 'choice', key: 'grid', auto: true, show: isNew, title: 'Fully off grid, or keep the grid as a backup?',
    options: [o('off', 'Fully off grid', 'solar and batteries only'), o('hybrid', 'Grid as a backup', 'move in on the grid, add solar after')] },
  { id: 'where', part: 'Where', kind: 'choice', key: 'where', auto: true, show: isNew, title: 'Do you know where you want to be?',
    options: (a, ctx) => [o('have', 'I already have land', "I'll type the address"), o('area', 'I know the area', 'a city, a county, a state or a region'),
      ...(ctx?.counties ? [o('best', 'Find me the best spot', 'a few questions, every US county scored')] : [])] },
  { id: 'address', part: 'Where', kind: 'address', show: (a) => isNew(a) && a.where === 'have', title: "Where's your land?",
    sub: 'Start typing the address and pick it from the list. A town or coordinates work too.',
    placeholder: 'Start typing: 1234 Ridge Rd, Sevierville, TN', button: 'Find' },
  { id: 'area', part: 'Where', kind: 'area', show: (a) => isNew(a) && a.where === 'area', title: 'Which area?',
    sub: "Type a city, a county or a state, or pick a region. For a state or a region we'll find the best county in it." },
  { id: 'scope', part: 'Where', kind: 'choice', key: 'scope', auto: true, show: (a) => isNew(a) && a.where === 'best',
    title: 'Where in the US should we look?', options: SCOPES.map((s) => o(s.id, s.label, s.sub)) },
  { id: 'region', part: 'Where', kind: 'choice', key: 'region', auto: true, optional: true,
    show: (a) => isNew(a) && a.where === 'best' && Boolean(a.scope) && a.scope !== 'us', title: 'Which part?',
    options: (a) => (scopeById(a.scope)?.regions ?? []).map((id) => regionById(id)).map((r) => o(r.id, r.label, r.sub)) },
  spot('seasons', 'What weather do you want to live in?', [o('four', 'Four real seasons'), o('mild', 'Mild', 'short, easy winters'), o('hot', 'Warm all year'), o('cold', 'Cold and snowy')]),
  spot('snow', 'How do you feel about snow?', [o('love', 'I love it'), o('some', 'A little is nice'), o('none', 'No thanks')],
    { show: (a) => wantsWishes(a) && a.spot.seasons !== 'cold' && a.spot.seasons !== 'hot' }),
  spot('rain', 'Green and rainy, or dry and sunny?', [o('green', 'Green and rainy'), o('between', 'Somewhere in between'), o('dry', 'Dry and sunny')]),
  spot('landscape', 'What do you want to see every morning?', [o('mountains', 'Mountains'), o('forest', 'Forest and lakes'), o('plains', 'Open fields and hills'), o('desert', 'Desert')], { optional: true }),
  spot('town', 'How far from town?', [o('city', 'Near a city', 'jobs and hospitals within reach'), o('town', 'Near a small town', 'a grocery and a hardware store'), o('remote', 'Way out there')]),
  spot('neighbors', 'How close should the neighbors be?', [o('close', 'Close enough to wave'), o('some', 'A few around'), o('none', 'Nobody in sight')]),
  spot('sun', 'Does strong sun for solar matter?', [o('important', 'Yes'), o('any', 'Not much')]),
  spot('rules', 'How do you feel about building rules?', [o('free', 'As few as possible', 'tiny homes, composting toilets, owner-builders'), o('some', 'Some rules are fine')]),
  spot('hazards', "Anything you'd rather avoid?", [o('fire', 'Wildfire'), o('flood', 'Floods'), o('hurricane', 'Hurricanes and tornadoes'), o('winter', 'Ice storms')],
    { kind: 'multi', auto: false, optional: true, sub: 'Disasters on record in the last ten years. Pick any.' }),
  spot('growing', 'How much will you grow?', [o('long', 'A lot'), o('any', 'A kitchen garden')]),
  spot('safety', 'How much does low crime matter?', [o('top', 'A lot'), o('normal', 'About as much as anywhere')]),
  spot('politics', 'Does the local politics matter to you?', [o('any', "Doesn't matter"), o('right', 'Leans conservative'), o('left', 'Leans progressive')],
    { optional: true, sub: 'How the county voted. Plenty of people skip this.' }),
  { id: 'acres', part: 'Land', kind: 'choice', key: 'acres', auto: true, show: (a) => isNew(a) && a.where !== 'have' && !a.group,
    title: 'How much land?', options: [o(1, 'About an acre'), o(5, 'About 5 acres'), o(15, '10 to 20 acres'), o(40, '40 acres or more')] },
  { id: 'results', part: 'Your spot', kind: 'results', show: wantsWishes, title: "Here's where we'd look.",
    sub: 'The best matches for your answers. Pick one to build there.' },
  { id: 'credit', part: 'Money', kind: 'choice', key: 'credit', auto: true, optional: true, show: isNew,
    title: "Roughly, what's your credit score?",
    sub: (a) => `Optional. ${a.where === 'have' ? 'A home and solar are' : 'Land and a home built to stay are'} usually bought with a down payment and a loan, and this picks typical rates. We don't check it or store it anywhere but this device.`,
    options: CREDIT.map((c) => o(c.id, c.label, c.sub)) },
  { id: 'home', part: 'Home', kind: 'choice', key: 'home', auto: true, show: isNew, title: 'What kind of home?',
    options: (a) => [...homeOffer(a).map((k) => o(k, HOME_TYPES[k].title, k === 'family' ? `sized for ${people(a)}` : HOME_TYPES[k].sub)),
      o('unsure', 'Not sure', 'pick a good fit for us')] },
  { id: 'wantAnimals', part: 'Animals', kind: 'choice', key: 'wantAnimals', auto: true, show: isNew, title: 'Do you want animals?',
    options: [o('yes', 'Yes, a few'), o('no', 'Not yet')] },
  { id: 'animals1', part: 'Animals', kind: 'animals', page: 1, show: (a) => isNew(a) && a.wantAnimals === 'yes', title: 'Which ones?',
    sub: "Pick any. We'll add their housing, feed and predator protection.", optional: true },
  { id: 'animals2', part: 'Animals', kind: 'animals', page: 2, show: (a) => isNew(a) && a.wantAnimals === 'yes', title: 'Any of these too?', optional: true },
  { id: 'food', part: 'Food', kind: 'food', show: isNew, title: 'How much of your food do you want to grow?', sub: 'Most people start at 20 to 25 percent.' },
  { id: 'build', part: 'Build', kind: 'choice', key: 'build', auto: true, show: isNew, title: 'Will you build it yourself?',
    options: [o('diy', "I'll do it myself"), o('mix', 'A mix', "pros for the wiring and the stove, I'll do the rest"), o('pro', 'Hire it out')] },
  { id: 'r-where', part: 'Your home', kind: 'area', show: isRetro, title: "Where's the house?",
    sub: 'A town is enough. We keep only the county, for its sun, climate and power prices.', placeholder: 'e.g. Asheville, NC' },
  { id: 'r-own', part: 'Your home', kind: 'choice', key: 'retro.own', auto: true, show: isRetro, title: 'Do you own it or rent?',
    options: [o('own', 'I own it'), o('rent', 'I rent', 'portable options only')] },
  { id: 'r-home', part: 'Your home', kind: 'choice', key: 'retro.home', auto: true, show: owner, title: 'What kind of home is it?',
    options: [o('site', 'A house'), o('manufactured', 'A manufactured home'), o('cabin', 'A cabin'), o('apartment', 'An apartment or condo')] },
  { id: 'r-sqft', part: 'Your home', kind: 'choice', key: 'retro.sqft', auto: true, show: owner, title: 'About how big is it?', max: 20000,
    options: [o(900, '900 sq ft'), o(1400, '1,400 sq ft'), o(2000, '2,000 sq ft'), o(2800, '2,800 sq ft')] },
  { id: 'r-roof', part: 'Your home', kind: 'choice', key: 'retro.roof', auto: true, show: owner, title: "What's the roof made of?",
    options: [o('shingle', 'Asphalt shingle'), o('metal', 'Metal'), o('tile', 'Tile'), o('flat', 'Flat')] },
  { id: 'r-roofage', part: 'Your home', kind: 'choice', key: 'retro.roofAge', auto: true, show: owner, title: 'How old is the roof?',
    options: [o(3, 'Under 5 years'), o(10, '5 to 15 years'), o(20, 'Over 15 years')] },
  { id: 'r-facing', part: 'Your home', kind: 'choice', key: 'retro.facing', auto: true, show: owner, title: 'Which way does the biggest roof face?',
    options: [o('S', 'South'), o('E', 'East or west'), o('N', 'North'), o('SE', "I'm not sure")] },
  { id: 'r-heat', part: 'Your home', kind: 'choice', key: 'retro.heat', auto: true, show: isRetro, title: 'How is it heated?',
    options: [o('gas', 'Gas or propane'), o('electric', 'Electric'), o('heatpump', 'A heat pump'), o('wood', 'Wood')] },
  { id: 'r-water', part: 'Your home', kind: 'choice', key: 'retro.water', auto: true, show: isRetro, title: 'Where does the water come from?',
    options: [o('city', 'City water'), o('well', 'A well')] },
  { id: 'r-bill', part: 'Your home', kind: 'choice', key: 'retro.bill', auto: true, show: isRetro, title: "What's the electric bill in a typical month?",
    options: [o(80, '$80'), o(150, '$150'), o(250, '$250'), o(400, '$400')] },
  { id: 'r-goal', part: 'Your home', kind: 'choice', key: 'retro.goal', auto: true, show: isRetro, title: "What's the main goal?",
    options: [o('backup', 'Backup power', 'ride out outages'), o('bills', 'Lower bills'), o('offgrid', 'Fully off the grid', 'where the town allows it')] },
  { id: 'r-want', part: 'Your home', kind: 'multi', key: 'want', show: isRetro, title: 'What do you want to add?',
    options: (a) => [o('power', a.retro.own === 'rent' ? 'A power station' : 'Solar and a battery'),
      ...(a.retro.own === 'own' ? [o('heat', 'A heat pump')] : []), o('water', 'Rain tanks'), o('garden', 'A garden')] },
  { id: 'ready', part: 'Ready', kind: 'ready', show: () => true,
    title: (a) => (isRetro(a) ? 'Ready for your upgrade plan.' : 'Ready to build it.'),
    sub: (a) => (isRetro(a) ? "We'll size the solar and battery, and put everything in order with what it costs and saves."
      : "We'll lay out your homestead, fit out the home, and work out how soon you can live there."),
    button: (a) => (isRetro(a) ? 'Make my upgrade plan' : 'Build my homestead') },
].map((s) => Object.freeze(s)));

export const stepById = (id) => STEPS.find((s) => s.id === id) ?? null;
export const textOf = (v, a, ctx) => (typeof v === 'function' ? v(a, ctx) : v);

// The steps shown for these answers, in order.
export const shownSteps = (a, ctx = {}) => STEPS.filter((s) => s.show(a, ctx));

// The answer a step's key names ("spot.rain", "retro.own", "grid").
export function answerOf(a, key) {
  const [head, tail] = key.split('.');
  return tail ? a[head]?.[tail] : a[head];
}

export function setAnswer(a, key, value) {
  if (key === 'mode') return setMode(a, value);
  const [head, tail] = key.split('.');
  if (tail) a[head] = { ...a[head], [tail]: value };
  else a[head] = value;
  // Warm all year and cold and snowy answer the snow question themselves.
  if (key === 'spot.seasons' && (value === 'hot' || value === 'cold')) delete a.spot.snow;
  if (key === 'home') a.homeUnsure = value === 'unsure';
  if (key === 'wantAnimals' && value === 'no') a.animals = [];
  if (key === 'scope') a.region = null;
  if (key === 'where') Object.assign(a, { found: null, place: null, inState: null, region: null, scope: null, hits: [], pick: null });
  return a;
}

// The animals offered: the catalogue item of each builder that is still
// offered, [{id, builder, label, sub, page}].
export function animalChoices(catalog) {
  const items = Array.isArray(catalog) ? catalog : [];
  return ANIMALS.map((x) => {
    const item = items.find((it) => it?.builder === x.builder && !it.retired);
    return item ? { ...x, id: item.id } : null;
  }).filter(Boolean);
}

// "Skip this" clears the step's answer (choices: animalChoices).
export function skipAnswer(a, step, choices = []) {
  if (step.kind === 'animals') {
    const page = new Set(choices.filter((x) => x.page === step.page).map((x) => x.id));
    a.animals = a.animals.filter((id) => !page.has(id));
    return a;
  }
  if (step.key?.startsWith('spot.')) { a.spot = { ...a.spot }; delete a.spot[step.key.slice(5)]; return a; }
  if (step.key) setAnswer(a, step.key, null);
  return a;
}

// Is the step answered (Continue enabled)?
export function answered(step, a) {
  switch (step.kind) {
    case 'intro': case 'food': case 'ready': case 'animals': return true;
    case 'people': return a.adults >= 1;
    case 'amount': return Number.isFinite(answerOf(a, step.key));
    case 'address': return Boolean(a.found?.county);
    case 'area': return step.id === 'r-where' ? Boolean(a.place) : Boolean(a.place || a.inState || a.region);
    case 'results': return Boolean(a.pick);
    case 'multi': {
      const v = answerOf(a, step.key);
      return step.id === 'r-want' ? Array.isArray(v) && v.length > 0 : true;
    }
    default: {
      const v = answerOf(a, step.key);
      return v !== null && v !== undefined;
    }
  }
}

// The wishes scoreCounty reads, from the answers.
export function wishesOf(a) {
  return { ...a.spot, grid: a.grid, acres: a.acres, group: a.group, savings: a.savings, monthly: a.monthly };
}

export { REGIONS };
