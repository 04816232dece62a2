// What kind of thing a catalogue item is, as the placement rules see it.
// Pure: answers a frozen set of class names per item, cached.

const HOME_BUILDERS = new Set(['tinyhouse', 'cabin', 'vtcottage', 'modular', 'yurt', 'hobbit', 'rvtrailer', 'teardrop', 'squaredrop',
  'wombat', 'walltent', 'belltent', 'barnhouse', 'barndo', 'roundhouse', 'farmhouse1', 'farmhouse2', 'domehome',
  'earthship', 'containerCabin', 'treehouse', 'van']);
const OTHER_BUILDINGS = new Set(['shed', 'outhouse', 'greenhouse', 'coop', 'bathhouse', 'smokehouse', 'summerKitchen', 'rootcellar',
  'deck', 'chickenTractor', 'cattlePanelHoop']);
const NOT_A_HOME = ['deck', 'shed', 'run-in', 'shelter for', 'pergola', 'cellar', 'barn'];
const WOOD_COOKER_BUILDERS = new Set(['rocketStove', 'cobOven', 'smokehouse', 'hottub']);
const GARDEN_BUILDERS = new Set(['bed', 'marketrow', 'greenhouse', 'fruitguild', 'cattlePanelHoop']);
const GARDEN_WORDS = ['raised bed', 'raised garden bed', 'garden bed', 'berry', 'herb spiral', 'food forest', 'orchard', 'market row',
  'cold frame', 'fruit tree', 'keyhole', 'hoop house'];
const ENCLOSING_TOILETS = new Set(['outhouse', 'canvasouthouse', 'biotoilet', 'bathhouse']);

const has = (text, words) => words.some((w) => text.includes(w));
const word = (text, w) => new RegExp(`\\b${w}\\b`).test(text);

export const itemText = (item) => `${item?.id ?? ''} ${item?.name ?? ''} ${item?.builder ?? ''}`.toLowerCase();

const cache = new WeakMap();

export function classesOf(item) {
  if (!item) return new Set();
  const hit = cache.get(item);
  if (hit) return hit;
  const t = itemText(item);
  const b = item.builder ?? '';
  const name = String(item.name ?? '').toLowerCase();
  const specs = item.specs ?? {};
  const c = new Set();
  const add = (k, yes) => { if (yes) c.add(k); };

  add('person', ['man', 'woman', 'kid'].includes(b));
  add('home', HOME_BUILDERS.has(b) || HOME_BUILDERS.has(item.id)
    || (item.category === 'Shelter' && specs.sleeps > 0 && !has(name, NOT_A_HOME)));
  add('building', c.has('home') || OTHER_BUILDINGS.has(b) || has(name, ['shed', 'barn', 'workshop']));
  add('tree', b === 'pine' || b === 'pineTall' || b.startsWith('veg'));
  add('openFire', b === 'firepit' || has(t, ['fire pit', 'campfire', 'fire ring']));
  add('burn', b === 'biochar' || has(t, ['burn barrel', 'biochar kiln']));
  add('woodCooker', WOOD_COOKER_BUILDERS.has(b)
    || has(t, ['smoker', 'pizza oven', 'cob oven', 'rocket stove', 'wood-fired', 'smokehouse']));
  add('anyFire', c.has('openFire') || c.has('burn') || c.has('woodCooker'));
  add('summerKitchen', b === 'summerKitchen' || t.includes('summer kitchen'));
  add('largePropane', b === 'propane');
  add('anyPropane', b === 'propane' || b === 'propane20');
  add('generator', has(t, ['generator', 'gasifier']));
  add('tank', item.category === 'Water' && specs.gallons >= 50 && b !== 'hottub');
  add('well', b === 'wellpump' || word(t, 'well') || has(t, ['spring box', 'hand pump'])
    || (specs.waterSource === true && !c.has('tank')));
  add('pond', b === 'pond' || word(t, 'pond'));
  add('waterSource', c.has('well') || c.has('pond'));
  add('toilet', specs.toilet === true);
  add('privy', b === 'outhouse' || b === 'humanureBins' || has(t, ['privy', 'outhouse', 'humanure', 'pit toilet', 'outdoor loo']));
  add('compost', (b === 'compostbays' || b === 'bsf' || has(t, ['compost', 'manure', 'worm farm'])) && !c.has('privy') && !c.has('toilet'));
  add('animals', ['coop', 'goats', 'pigs', 'chickenTractor'].includes(b)
    || has(t.replace(/cattle ?(panel|hoop)/g, ''), ['coop', 'goat', 'pig', 'rabbit', 'livestock', 'cattle', 'run-in']));
  add('greywater', b === 'greywater' || word(t, 'greywater'));
  add('septic', b === 'septic');
  add('beehive', has(t, ['bee hive', 'beehive', 'beekeeping']) || /\bhives?\b/.test(t));
  add('windTurbine', b === 'wind' || t.includes('wind turbine'));
  add('firewood', b === 'firewood');
  add('garden', (GARDEN_BUILDERS.has(b) || has(t, GARDEN_WORDS)) && !c.has('animals') && !c.has('person'));
  add('fruitTree', b === 'fruitguild' || t.includes('fruit tree'));
  add('gardenSupply', c.has('tank') || c.has('waterSource'));
  add('battery', item.category === 'Power' && specs.wh >= 1000);
  add('roof', specs.roofM2 > 0);
  add('openToilet', c.has('toilet') && item.category === 'Waste' && !ENCLOSING_TOILETS.has(b) && !ENCLOSING_TOILETS.has(item.id)
    && !String(item.id).startsWith('privy:'));
  add('poultry', b === 'coop' || b === 'chickenTractor');
  add('hutch', t.includes('rabbit hutch') || b === 'rabbitHutch');
  const out = Object.freeze(c);
  cache.set(item, out);
  return out;
}
