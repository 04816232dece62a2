// Connect's catalog: avatars, stages, places, interests, market items and
// terms, the pick limits and the circle icons, plus the county list with
// rough centres (data/county-centres.json).
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { AVATARS } from '../../../app/ui/src/online/avatars.js';

const list = (rows) => rows.map(([key, emoji, label]) => ({ key, emoji, label }));

export const STAGES = list([
  ['dreaming', '💭', 'Dreaming about it'],
  ['researching', '📚', 'Researching places'],
  ['saving', '🐖', 'Saving up'],
  ['searching', '🔎', 'Looking at land'],
  ['bought', '🗝️', 'Bought land'],
  ['building', '🔨', 'Building'],
  ['living', '🏡', 'Living on the land'],
]);

export const COUNTRIES = list([
  ['US', '🇺🇸', 'United States'], ['CA', '🇨🇦', 'Canada'], ['MX', '🇲🇽', 'Mexico'], ['UK', '🇬🇧', 'United Kingdom'],
  ['IE', '🇮🇪', 'Ireland'], ['PT', '🇵🇹', 'Portugal'], ['FR', '🇫🇷', 'France'], ['IT', '🇮🇹', 'Italy'],
  ['AU', '🇦🇺', 'Australia'], ['NZ', '🇳🇿', 'New Zealand'], ['JP', '🇯🇵', 'Japan'], ['ZA', '🇿🇦', 'South Africa'],
]);

export const REGIONS = list([
  ['northeast', '🍁', 'New England and the Northeast'],
  ['appalachia', '⛰️', 'Appalachia'],
  ['southeast', '🌴', 'The Southeast'],
  ['midwest', '🌽', 'The Midwest'],
  ['ozarks', '🌳', 'The Ozarks'],
  ['plains', '🌾', 'The Great Plains'],
  ['texas', '🤠', 'Texas'],
  ['southwest', '🌵', 'The Southwest'],
  ['mountain-west', '🏔️', 'The Mountain West'],
  ['pacific-northwest', '🌲', 'The Pacific Northwest'],
  ['california', '☀️', 'California'],
  ['alaska-hawaii', '🌋', 'Alaska and Hawaii'],
  ['deciding', '🧭', 'Still deciding'],
]);

export const INTEREST_GROUPS = [
  { label: 'Growing food', items: list([
    ['gardening', '🥕', 'Vegetable gardens'], ['orchards', '🍎', 'Orchards'], ['permaculture', '🌱', 'Permaculture'],
    ['seed-saving', '🌰', 'Seed saving'], ['mushrooms', '🍄', 'Mushrooms'], ['greenhouses', '🪴', 'Greenhouses'],
  ]) },
  { label: 'Animals', items: list([
    ['chickens', '🐔', 'Chickens'], ['goats', '🐐', 'Goats'], ['bees', '🐝', 'Bees'], ['sheep', '🐑', 'Sheep'],
    ['rabbits', '🐇', 'Rabbits'], ['horses', '🐴', 'Horses'],
  ]) },
  { label: 'Building and energy', items: list([
    ['solar', '☀️', 'Solar power'], ['cabins', '🪵', 'Cabins'], ['earthbag', '🧱', 'Natural building'],
    ['rainwater', '🌧️', 'Rainwater'], ['wells', '💧', 'Wells'], ['woodworking', '🪚', 'Woodworking'],
  ]) },
  { label: 'Home and people', items: list([
    ['homeschool', '📚', 'Homeschooling'], ['canning', '🫙', 'Canning'], ['cooking', '🍲', 'Cooking'],
    ['music', '🎻', 'Music'], ['crafts', '🧶', 'Crafts'], ['bookshops', '📖', 'Bookshops'], ['hiking', '🥾', 'Hiking'],
  ]) },
];

export const MARKET_TERMS = [
  { key: 'rent', label: 'Rent it out', need_label: 'Rent it' },
  { key: 'barter', label: 'Barter', need_label: 'Barter for it' },
  { key: 'free', label: 'Share free', need_label: 'Borrow it free' },
  { key: 'sell', label: 'Sell', need_label: 'Buy it' },
];
const ALL_TERMS = MARKET_TERMS.map((t) => t.key);
const market = (rows) => rows.map(([key, emoji, label, terms = ALL_TERMS]) => ({ key, emoji, label, terms }));

export const MARKET_CATEGORIES = [
  { key: 'skills', emoji: '🛠️', label: 'Skills and help', items: market([
    ['carpentry', '🪚', 'Carpentry', ['barter', 'free', 'sell']], ['electrical', '⚡', 'Electrical help', ['barter', 'free', 'sell']],
    ['plumbing', '🔧', 'Plumbing help', ['barter', 'free', 'sell']], ['helping-hand', '🤝', 'A helping hand', ['barter', 'free']],
  ]) },
  { key: 'tools', emoji: '🚜', label: 'Tools and machines', items: market([
    ['tractor', '🚜', 'Tractor'], ['chainsaw', '🪓', 'Chainsaw'], ['trailer', '🛻', 'Trailer'], ['post-driver', '🔨', 'Post driver'],
  ]) },
  { key: 'land', emoji: '🏞️', label: 'Land and places', items: market([
    ['land', '🏞️', 'Land', ['rent', 'sell']], ['rv-spot', '🚐', 'A place to park', ['rent', 'barter', 'free']],
    ['garden-plot', '🌱', 'Garden plot', ['rent', 'barter', 'free']],
  ]) },
  { key: 'food', emoji: '🥚', label: 'Food and animals', items: market([
    ['eggs', '🥚', 'Eggs', ['barter', 'free', 'sell']], ['produce', '🥕', 'Produce', ['barter', 'free', 'sell']],
    ['csa', '🧺', 'A CSA share', ['barter', 'sell']], ['chicks', '🐣', 'Chicks', ['barter', 'free', 'sell']],
  ]) },
];

export const CIRCLE_ICONS = ['🌱', '🐝', '🐔', '🌻', '🏡', '🔥', '🌲', '⛰️', '🌾', '💧'];
export const RADII = [25, 50, 100, 250];
export const MAX_HEADING_TO = 3;
export const MAX_INTERESTS = 20;
export const MAX_ITEMS = 12;

export const CATALOG = Object.freeze({
  avatars: AVATARS,
  stages: STAGES,
  countries: COUNTRIES,
  regions: REGIONS,
  interest_groups: INTEREST_GROUPS,
  max_heading_to: MAX_HEADING_TO,
  max_interests: MAX_INTERESTS,
  radii: RADII,
  circle_icons: CIRCLE_ICONS,
  market: { categories: MARKET_CATEGORIES, terms: MARKET_TERMS, max_items: MAX_ITEMS },
});

export const INTERESTS = INTEREST_GROUPS.flatMap((g) => g.items);
export const MARKET_ITEMS = MARKET_CATEGORIES.flatMap((c) => c.items.map((i) => ({ ...i, category: c.key })));
export const placeOf = (key) => REGIONS.find((r) => r.key === key) ?? COUNTRIES.find((c) => c.key === key) ?? null;

// Shipped with the service (made by data/make-county-centres.mjs from the
// interface's US atlas), so that it runs without the interface's packages.
const CENTRES = fileURLToPath(new URL('../data/county-centres.json', import.meta.url));
let counties = null;
let stateNames = null;

// fips -> {fips, name, state, lat, lng}: the centre of the county's bounding
// box, rough enough for distance bands.
export function countyTable() {
  if (counties) return counties;
  const data = JSON.parse(readFileSync(CENTRES, 'utf8'));
  counties = new Map(data.counties.map(([fips, name, state, lat, lng]) => [fips, { fips, name, state, lat, lng }]));
  stateNames = data.states;
  return counties;
}

// A state's name, and its centre: the mean of its counties' centres. A
// circle is placed no finer than that.
const stateCentres = new Map();
export function stateOf(code) {
  countyTable();
  if (!stateNames[code]) return null;
  if (!stateCentres.has(code)) {
    const mine = [...counties.values()].filter((c) => c.state === code);
    const mean = (k) => Math.round((mine.reduce((sum, c) => sum + c[k], 0) / mine.length) * 10) / 10;
    stateCentres.set(code, { code, name: stateNames[code], lat: mean('lat'), lng: mean('lng') });
  }
  return stateCentres.get(code);
}

export function milesBetween(a, b) {
  const rad = Math.PI / 180;
  const dLat = (b.lat - a.lat) * rad;
  const dLng = (b.lng - a.lng) * rad;
  const s = Math.sin(dLat / 2) ** 2 + Math.cos(a.lat * rad) * Math.cos(b.lat * rad) * Math.sin(dLng / 2) ** 2;
  return 3958.8 * 2 * Math.asin(Math.min(1, Math.sqrt(s)));
}

// Only a band is ever shown, never a distance that could place a home.
export function distanceBand(miles) {
  if (miles < 25) return 'under 25 mi';
  if (miles < 50) return '25–50 mi';
  if (miles < 100) return '50–100 mi';
  if (miles < 250) return '100–250 mi';
  return 'over 250 mi';
}
