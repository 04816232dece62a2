// The questionnaire's fixed tables: regions, the broad scopes over them,
// the states, credit tiers with their typical loan terms, and the answers'
// limits and defaults. Pure data.

const freezeAll = (list) => Object.freeze(list.map((x) => Object.freeze(x)));

export const REGIONS = freezeAll([
  { id: 'northeast', label: 'Northeast', sub: 'New England, New York, Pennsylvania', states: ['ME', 'NH', 'VT', 'MA', 'RI', 'CT', 'NY', 'NJ', 'PA'] },
  { id: 'southeast', label: 'Southeast', sub: 'the Carolinas to Florida, Tennessee, Kentucky', states: ['DE', 'MD', 'VA', 'WV', 'NC', 'SC', 'GA', 'FL', 'AL', 'MS', 'TN', 'KY', 'AR', 'LA'] },
  { id: 'midwest', label: 'Midwest', sub: 'the Great Lakes and the corn belt', states: ['OH', 'IN', 'IL', 'MI', 'WI', 'MN', 'IA', 'MO'] },
  { id: 'plains', label: 'Great Plains', sub: 'the Dakotas to Oklahoma and Texas', states: ['ND', 'SD', 'NE', 'KS', 'OK', 'TX'] },
  { id: 'southwest', label: 'Southwest', sub: 'Arizona, New Mexico, Nevada, Utah', states: ['AZ', 'NM', 'NV', 'UT'] },
  { id: 'mountain', label: 'Mountain West', sub: 'Colorado, Wyoming, Montana, Idaho', states: ['CO', 'WY', 'MT', 'ID'] },
  { id: 'pacific', label: 'West Coast', sub: 'California, Oregon, Washington', states: ['CA', 'OR', 'WA'] },
  { id: 'akhi', label: 'Alaska or Hawaii', sub: 'the far edges', states: ['AK', 'HI'] },
]);

export const regionById = (id) => REGIONS.find((r) => r.id === id) ?? null;

export const SCOPES = freezeAll([
  { id: 'us', label: 'Anywhere', sub: null, regions: REGIONS.map((r) => r.id) },
  { id: 'east', label: 'The East', sub: 'New England to Florida', regions: ['northeast', 'southeast'] },
  { id: 'central', label: 'The middle', sub: 'the Midwest, the Plains and Texas', regions: ['midwest', 'plains'] },
  { id: 'west', label: 'The West', sub: 'the Rockies to the coast, Alaska and Hawaii', regions: ['mountain', 'southwest', 'pacific', 'akhi'] },
]);

export const scopeById = (id) => SCOPES.find((s) => s.id === id) ?? null;

// The 50 states, code and name.
export const STATES = Object.freeze([
  ['AL', 'Alabama'], ['AK', 'Alaska'], ['AZ', 'Arizona'], ['AR', 'Arkansas'], ['CA', 'California'], ['CO', 'Colorado'],
  ['CT', 'Connecticut'], ['DE', 'Delaware'], ['FL', 'Florida'], ['GA', 'Georgia'], ['HI', 'Hawaii'], ['ID', 'Idaho'],
  ['IL', 'Illinois'], ['IN', 'Indiana'], ['IA', 'Iowa'], ['KS', 'Kansas'], ['KY', 'Kentucky'], ['LA', 'Louisiana'],
  ['ME', 'Maine'], ['MD', 'Maryland'], ['MA', 'Massachusetts'], ['MI', 'Michigan'], ['MN', 'Minnesota'], ['MS', 'Mississippi'],
  ['MO', 'Missouri'], ['MT', 'Montana'], ['NE', 'Nebraska'], ['NV', 'Nevada'], ['NH', 'New Hampshire'], ['NJ', 'New Jersey'],
  ['NM', 'New Mexico'], ['NY', 'New York'], ['NC', 'North Carolina'], ['ND', 'North Dakota'], ['OH', 'Ohio'], ['OK', 'Oklahoma'],
  ['OR', 'Oregon'], ['PA', 'Pennsylvania'], ['RI', 'Rhode Island'], ['SC', 'South Carolina'], ['SD', 'South Dakota'],
  ['TN', 'Tennessee'], ['TX', 'Texas'], ['UT', 'Utah'], ['VT', 'Vermont'], ['VA', 'Virginia'], ['WA', 'Washington'],
  ['WV', 'West Virginia'], ['WI', 'Wisconsin'], ['WY', 'Wyoming'],
].map(([code, name]) => Object.freeze({ code, name })));

export const stateName = (code) => STATES.find((s) => s.code === code)?.name ?? null;

// Typical published terms by credit range. land: the land loan (id, rate %,
// down %); rv and solar: rates (null: not offered); home: the
// construction-to-permanent loan (rate %, down %).
export const CREDIT = freezeAll([
  { id: 'excellent', label: 'Excellent', sub: '740 and up', land: { loan: 'land-loan', rate: 8, down: 30 }, rv: 6.75, solar: 8, home: { rate: 7.25, down: 10 } },
  { id: 'good', label: 'Good', sub: '680 to 739', land: { loan: 'land-loan', rate: 9, down: 30 }, rv: 9, solar: 12.4, home: { rate: 7.6, down: 10 } },
  { id: 'fair', label: 'Fair', sub: '620 to 679', land: { loan: 'owner-finance', rate: 9, down: 20 }, rv: 14, solar: 20, home: { rate: 7.9, down: 3.5 } },
  { id: 'poor', label: 'Rebuilding', sub: 'under 620', land: { loan: 'owner-finance', rate: 9, down: 30 }, rv: null, solar: null, home: { rate: 8.5, down: 10 } },
]);

export const creditById = (id) => CREDIT.find((c) => c.id === id) ?? null;

// Years of each loan the tiers pick (their defaults in the loan table).
export const LOAN_YEARS = Object.freeze({ 'land-loan': 10, 'owner-finance': 10, 'rv-loan': 10, 'home-loan': 30, 'solar-loan': 7 });
export const RV_DOWN = 10;
export const SOLAR_DOWN = 0;

// The road's steps that can be done by a hired pro.
export const PRO_STEPS = Object.freeze(['home', 'toilet', 'water', 'power', 'kitchen', 'sleep', 'garden', 'income', 'other']);
export const MIX_PRO = Object.freeze(['power', 'kitchen']);

// Catalogue builders of the animals offered, in the order shown.
export const ANIMALS = freezeAll([
  { builder: 'coop', label: 'Chickens', sub: 'eggs every day', page: 1 },
  { builder: 'goats', label: 'Goats', sub: 'milk, and they clear brush', page: 1 },
  { builder: 'pigs', label: 'Pigs', sub: 'they eat the kitchen scraps', page: 1 },
  { builder: 'rabbitHutch', label: 'Rabbits', sub: 'quiet, and easy to start with', page: 1 },
  { builder: 'beehive', label: 'Bees', sub: 'honey, and better harvests', page: 2 },
  { builder: 'sheep', label: 'Sheep', sub: 'wool and meat', page: 2 },
  { builder: 'dairyCow', label: 'A milk cow', sub: 'a big daily commitment', page: 2 },
]);

export const RETRO_DEFAULTS = Object.freeze({
  own: 'own', home: 'site', roof: 'shingle', roofAge: 8, facing: 'S', shade: 'some', sqft: 1400, heat: 'gas', fireplace: false,
  water: 'city', waste: 'sewer', panel: 200, goal: 'bills', yard: 'small', hoa: false, bill: 150,
});
export const WANT_DEFAULT = Object.freeze(['power', 'water', 'garden']);

export const LIMITS = Object.freeze({
  name: 32, adults: [1, 12], kids: [0, 12], groupAdults: 4, food: [0.1, 0.5], foodStep: 0.05, foodDefault: 0.2,
  amount: 1e9, sqft: 20000, groupAcres: 5,
});
