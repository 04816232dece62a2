// Catalogue items from the data pack's systems table (rows of list_systems).

import { hostOf } from './links.js';

// Keyword rules over "<id> <name>", first match wins.
const BUILDER_RULES = [
  [['cistern'], 'cistern'], [['pond'], 'pond'], [['micro hydro', 'hydro'], 'microhydro'], [['rocket'], 'rmh'],
  [['freezer'], 'chestfreezer'], [['biochar', 'kiln'], 'biochar'], [['soldier fly', 'bsf'], 'bsf'],
  [['gravity filter', 'berkey'], 'gravityfilter'], [['solar water', 'solar hot'], 'solarwaterheater'],
  [['wall tent'], 'walltent'], [['bath house'], 'bathhouse'], [['first flush'], 'firstflush'],
  [['food forest', 'orchard', 'fruit tree'], 'fruitguild'], [['yurt', 'dome'], 'yurt'], [['tiny'], 'tinyhouse'],
  [['tipi', 'tent'], 'belltent'], [['earthship', 'hobbit', 'berm', 'root cellar'], 'hobbit'], [['skoolie', 'bus', 'van'], 'van'],
  [['airstream', 'rv', 'camper', 'teardrop', 'trailer'], 'squaredrop'], [['shed', 'container', 'barn', 'stall'], 'shed'],
  [['cabin', 'a-frame', 'straw', 'treehouse', 'sauna'], 'cabin'], [['wind'], 'wind'],
  [['solar array', 'solar panel', 'ground mount', 'groundrack', '400w', 'rack'], 'array'],
  [['solar oven', 'solar cooker', 'sun oven'], 'oven'],
  [['battery', 'jackery', 'power station', 'bank', 'inverter', 'mppt', 'generator', 'gasifier', 'hydro'], 'battery'],
  [['biogas', 'digest'], 'biogas'], [['rain', 'barrel'], 'barrel'], [['tank', 'cistern', 'pond'], 'ibc'],
  [['well', 'pump', 'spring'], 'wellpump'], [['shower', 'hot tub'], 'shower'], [['filter', 'ro system', 'uv', 'berkey'], 'jug'],
  [['greenhouse', 'cold frame', 'seedling', 'aquaponic'], 'greenhouse'], [['coop', 'chicken', 'rabbit', 'goat', 'hutch', 'bee'], 'coop'],
  [['bed', 'garden', 'herb', 'berry', 'medicinal', 'mushroom', 'worm'], 'bed'], [['tree', 'forest'], 'pine'],
  [['outhouse', 'privy'], 'outhouse'], [['toilet', 'incinolet', 'septic', 'compost'], 'naturesHead'], [['propane', 'diesel'], 'propane'],
  [['stove', 'heater', 'rocket', 'insert', 'smoker', 'oven', 'kitchen'], 'woodstove'], [['fire pit'], 'firepit'], [['fence', 'gate'], 'fence'],
];

const PACK_CATEGORY = {
  Dwellings: 'Shelter', Energy: 'Power', Water: 'Water', Food: 'Food', Waste: 'Waste', Cooking: 'Heat & Cooking',
  Heating: 'Heat & Cooking', Transportation: 'Vehicles', 'Storage & Fuel': 'Heat & Cooking',
};

// The pack systems the simulator draws, with the builder and scale of each.
export const PACK_SYSTEMS = Object.freeze({
  'pack:aframe': { builder: 'aframe' },
  'pack:dome': { builder: 'domehome' },
  'pack:tipi': { builder: 'tipi' },
  'pack:barn': { builder: 'barn' },
  'pack:wind': { builder: 'wind', scale: 1.8 },
  'pack:generator': { builder: 'generator' },
  'pack:jackery': { builder: 'batteryBig' },
  'pack:solarfencing': { builder: 'solarFenceCharger' },
  'pack:watertank': { builder: 'cistern', scale: 1.35 },
  'pack:beehive': { builder: 'beehive' },
  'pack:rabbit': { builder: 'rabbitHutch' },
  'pack:berrypatch': { builder: 'berryBushes' },
  'pack:wormfarm': { builder: 'wormbin' },
  'pack:coldframe': { builder: 'coldframe' },
  'pack:recyclestation': { builder: 'recyclingStation' },
  'pack:woodstove': { builder: 'woodCookstove' },
  'pack:smoker': { builder: 'smoker' },
  'pack:logsplit': { builder: 'logSplitter' },
  'pack:tractor': { builder: 'tractor' },
  'pack:sawmill': { builder: 'sawmill' },
  'pack:welder': { builder: 'welder' },
  'pack:drivegate': { builder: 'farmGate' },
  'pack:weatherstation': { builder: 'weatherStation' },
  'pack:signpost': { builder: 'mailbox' },
  'pack:fireext': { builder: 'fireStation' },
  'pack:starlink': { builder: 'satDish' },
  'pack:sauna': { builder: 'sauna' },
  'pack:cargotrl': { builder: 'utilityTrailer' },
  'pack:atv': { builder: 'atv' },
});

const NUM = '(\\d[\\d,]*(?:\\.\\d+)?)';
const numberBefore = (text, unit) => {
  const m = new RegExp(`${NUM}\\s*${unit}`, 'i').exec(text);
  return m ? Number(m[1].replace(/,/g, '')) : null;
};
const has = (text, words) => words.some((w) => text.includes(w));

function provisionalBuilder(text) {
  for (const [words, builder] of BUILDER_RULES) if (has(text, words)) return builder;
  return 'crate';
}

function listOf(value) {
  if (Array.isArray(value)) return value.filter((v) => typeof v === 'string' && v.trim()).map((v) => v.trim());
  if (typeof value === 'string') return value.split('|').map((v) => v.trim()).filter(Boolean);
  return [];
}

function specsOf(text, specsText, builder, category, finalBuilder) {
  const specs = {};
  if (builder === 'array') {
    const kw = numberBefore(specsText, 'kW\\b');
    const w = kw !== null ? kw * 1000 : numberBefore(specsText, 'W\\b');
    if (w !== null) specs.watts = w;
  }
  if (builder === 'wind' || finalBuilder === 'wind') {
    const kw = numberBefore(specsText, 'kW\\b');
    specs.windWhDay = kw !== null ? Math.round(kw * 1000 * 24 * 0.12) : 350;
  }
  if (builder === 'battery') {
    const wh = numberBefore(specsText, 'Wh\\b');
    const kwh = numberBefore(specsText, 'kWh\\b');
    if (wh !== null) specs.wh = wh;
    else if (kwh !== null) specs.wh = kwh * 1000;
  }
  if (builder === 'barrel' || builder === 'ibc') {
    const m = /Capacity=\s*(\d[\d,]*(?:\.\d+)?)\s*gal/i.exec(specsText);
    if (m) specs.gallons = Number(m[1].replace(/,/g, ''));
  }
  if (category === 'Heat & Cooking' && !has(text, ['propane tank', 'diesel'])) {
    const btu = numberBefore(specsText, 'BTU');
    if (btu !== null) specs.btu = btu;
  }
  if (specs.btu === undefined && has(text, ['heater', 'stove', 'insert', 'rocket'])) specs.btu = 20000;
  if (category === 'Shelter' && builder !== 'shed') Object.assign(specs, { sleeps: 2, floorFt2: 200, loadWhDay: 600 });
  if (builder === 'wellpump') specs.waterSource = true;
  if (has(text, ['toilet', 'outhouse', 'privy', 'incinolet', 'septic'])) specs.toilet = true;
  if (category === 'Food') specs.food = true;
  if (has(text, ['oven', 'stove', 'kitchen', 'smoker', 'cook'])) specs.cooking = true;
  return specs;
}

// The catalogue item of one systems row, or null for rows the simulator does not draw.
export function fromPackSystem(row) {
  if (!row || typeof row !== 'object' || !row.id || !row.name) return null;
  const id = `pack:${row.id}`;
  const mapped = PACK_SYSTEMS[id];
  if (!mapped) return null;
  const name = String(row.name);
  const words = `${row.id} ${name}`.toLowerCase();
  const specsText = typeof row.specs === 'string' ? row.specs : '';
  const text = `${words} ${specsText.toLowerCase()}`;
  const builder = provisionalBuilder(words);
  let category = PACK_CATEGORY[row.category] ?? 'Landscape';
  if (row.category === 'Storage & Fuel' && text.includes('shed')) category = 'Shelter';
  const price = Number(row.price_usd);
  const link = typeof row.link === 'string' ? row.link : '';
  const item = {
    id,
    name,
    category,
    price: Number.isFinite(price) ? price : 0,
    vendor: hostOf(link) || undefined,
    affiliate_url: link || undefined,
    builder: mapped.builder,
    specs: specsOf(text, specsText, builder, category, mapped.builder),
    inputs: listOf(row.inputs),
    outputs: listOf(row.outputs),
    note: typeof row.description === 'string' ? row.description : undefined,
    source: 'pack',
  };
  if (mapped.scale) item.scale = mapped.scale;
  for (const k of Object.keys(item)) if (item[k] === undefined) delete item[k];
  return item;
}
