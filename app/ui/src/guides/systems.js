// The off-grid systems guides: step-by-step PDFs that the native side downloads
// from the maker's service and keeps. Also read by the search palette.

const TIER_NAMES = Object.freeze({ B: 'Build Guide', F: 'Field Guide', P: 'Primer' });
// How a card names the tier.
export const TIER_LABELS = Object.freeze({ B: 'Build guide', F: 'Field guide', P: 'Primer' });

function guide(slug, title, subtitle, pillar, tier, fit, models) {
  return Object.freeze({
    slug, title, subtitle, pillar, tier, tier_name: TIER_NAMES[tier], fit, models: Object.freeze(models),
  });
}

export const SYSTEMS_GUIDES = Object.freeze([
  guide('solar-power', 'Off-grid solar', 'Panels, batteries and inverters', 'Energy', 'B', 'solar_panels', ['solar400', 'array', 'powerwall', 'delta3plus']),
  guide('rainwater-catchment', 'Roof rainwater catchment', 'Gutters, first flush and cisterns', 'Water', 'B', 'rain_catchment', ['cistern', 'ibc', 'firstflush', 'barrel']),
  guide('backyard-chickens', 'Backyard chickens', 'Eggs, the coop and the flock', 'Food', 'B', null, ['coop', 'hens']),
  guide('vegetable-garden', 'The off-grid vegetable garden', 'Beds, soil and a year of food', 'Food', 'B', 'garden', ['bed', 'tomato', 'greens', 'beans']),
  guide('off-grid-land', 'Finding off-grid land', 'Where to look, what to check, how to buy', 'All', 'F', null, ['cabin', 'pinetall']),
  guide('wells-hand-pumps', 'Wells and hand pumps', 'Hand pumps and solar well pumps', 'Water', 'F', null, ['wellpump']),
  guide('composting-toilets', 'Composting toilets', 'Dry toilets that make soil, not sewage', 'Sanitation', 'F', null, ['natureshead', 'luggableloo', 'outhouse', 'compostbays']),
  guide('wood-stoves', 'Wood stoves', 'Safe, efficient heat for a small home', 'Energy', 'F', null, ['tinystove', 'woodstove', 'firewood']),
  guide('food-preservation', 'Canning and food preservation', 'Water bath, pressure, drying, fermenting and more', 'Food', 'F', null, ['chestfreezer', 'tomato']),
  guide('drinking-water', 'Safe drinking water', 'Filters, treatment and testing', 'Water', 'F', null, ['gravityfilter', 'waterkit', 'aquatainer']),
  guide('micro-cabin', 'The micro cabin', 'From a shed shell to a home', 'Shelter', 'B', null, ['cabin', 'shed', 'deck']),
  guide('portable-power', 'Portable power stations', '12-volt living and the solar generator', 'Energy', 'F', null, ['delta3plus', 'river3plus', 'renogy100flex', 'fridge']),
  guide('composting', 'Composting', 'Bays, piles, hot compost and compost teas', 'Food', 'F', null, ['compostbays', 'jlf']),
  guide('septic-alternatives', 'Septic and its alternatives', 'Permitted wastewater for off-grid homes', 'Sanitation', 'F', null, ['greywater', 'outhouse']),
  guide('tiny-home-wheels', 'Tiny homes, RVs and skoolies', 'Living on wheels on your own land', 'Shelter', 'F', 'tiny_home', ['tinyhouse', 'rvtrailer', 'van']),
  guide('hoop-greenhouse', 'Hoop greenhouses', 'Stretch the season at both ends', 'Food', 'F', 'greenhouse', ['greenhouse']),
  guide('beekeeping', 'Beekeeping', 'Honey, wax and pollination', 'Food', 'F', null, ['beehives']),
  guide('container-homes', 'Shipping container homes', 'Buying, cutting, insulating and living in a box', 'Shelter', 'F', null, ['shed']),
  guide('water-plumbing', 'Water storage and off-grid plumbing', 'Tanks, pumps, pressure and freeze-proofing', 'Water', 'F', null, ['ibc', 'campsink', 'wellpump']),
  guide('generators-propane', 'Generators, propane and fuel', 'Backup power and gas for an off-grid home', 'Energy', 'F', null, ['propane500', 'propane20']),
  guide('food-forest', 'Food forests', 'Fruit guilds that feed you for decades', 'Food', 'F', null, ['fruitguild', 'apple', 'peach']),
  guide('firewood', 'Firewood', 'Cutting, seasoning and storing', 'Energy', 'P', null, ['firewood']),
  guide('root-cellar', 'Root cellars', 'Store the harvest all winter', 'Food', 'F', 'root_cellar', ['rootcellar', 'potato']),
  guide('solar-hot-water', 'Solar hot water', 'Showers heated by the sun', 'Water', 'F', null, ['solarwaterheater', 'camplux']),
  guide('yurts', 'Yurts and canvas wall tents', 'Round homes and tents on decks', 'Shelter', 'F', 'yurt', ['yurt', 'walltent', 'belltent']),
  guide('foundations', 'Foundations', 'Piers, skids and ground screws', 'Shelter', 'F', null, ['shed', 'deck']),
  guide('insulation', 'Warm in winter, cool in summer', 'Insulation, shade and airflow for a small home', 'Shelter', 'F', null, ['cabin', 'windowac']),
  guide('fencing', 'Fencing', 'For livestock and gardens', 'Food', 'F', null, ['fence', 'goats']),
  guide('bathhouse', 'The bathhouse', 'Showers, a wood-fired tub and laundry off-grid', 'Sanitation', 'F', null, ['bathhouse', 'shower', 'hottub']),
  guide('internet-comms', 'Internet off-grid', 'Starlink, boosters and radio', 'Energy', 'P', null, ['cabin']),
  guide('rocket-mass-heater', 'Rocket mass heaters', 'Burn a little wood, store a lot of heat', 'Energy', 'B', null, ['rmh']),
  guide('goats', 'Goats', 'Milk, brush clearing and the small herd', 'Food', 'F', null, ['goats']),
  guide('solar-ovens', 'Solar ovens', 'Cooking with sunlight', 'Energy', 'P', 'solar_oven', ['gosunsport', 'gosungo', 'gosunfusion']),
  guide('earthships', 'Earthships', 'Tyre walls, sun glass and free heat', 'Shelter', 'F', 'earthship', ['earthship']),
  guide('natural-building', 'Natural building', 'Cob, cordwood, straw bale and earth-sheltered homes', 'Shelter', 'F', null, ['hobbit']),
  guide('ponds', 'Ponds, swales and water in the land', 'Slow it, spread it, sink it, store it', 'Water', 'F', null, ['pond', 'fruitguild']),
  guide('biochar', 'Biochar', 'Charcoal that builds soil', 'Food', 'F', null, ['biochar', 'firepit']),
  guide('worm-farming', 'Worm farming', 'Bins, towers and castings', 'Food', 'P', null, ['bed']),
  guide('black-soldier-fly', 'Black soldier fly larvae', 'Turning scraps into feed', 'Food', 'F', null, ['bsf']),
  guide('rabbits', 'Meat rabbits', 'The quietest meat on the homestead', 'Food', 'P', null, ['rabbits']),
  guide('pigs', 'Pigs', 'Kunekunes and small-farm pigs', 'Food', 'F', null, ['pigs']),
  guide('micro-hydro', 'Micro-hydro power', 'A creek that runs your lights all year', 'Energy', 'F', null, ['microhydro']),
  guide('greywater', 'Greywater to the garden', 'Sink and shower water put to work', 'Sanitation', 'F', null, ['greywater', 'campsink']),
  guide('biogas', 'Biogas digesters', 'Cooking gas from food scraps', 'Energy', 'F', null, ['homebiogas', 'biotoilet']),
  guide('refrigeration', 'Off-grid refrigeration', 'Keeping food cold on a small power budget', 'Energy', 'P', null, ['fridge', 'chestfreezer']),
  guide('staple-crops', 'Staple crops and seed saving', 'Potatoes, squash, beans, corn and next year\'s seed', 'Food', 'F', null, ['potato', 'squash', 'beans', 'corn']),
  guide('small-wind', 'Small wind turbines', 'Night and winter power from the wind', 'Energy', 'F', 'wind', ['wind400']),
  guide('ram-pump', 'Hydraulic ram pumps', 'Lift creek water with no power', 'Water', 'B', 'ram_pump', ['rampump']),
  guide('ducks', 'Ducks', 'Eggs, slug control and wet-weather birds', 'Food', 'P', null, ['ducks']),
  guide('site-planning', 'Off-grid site planning', 'Putting all the systems together', 'All', 'B', null, ['cabin', 'cistern', 'array', 'bed']),
]);

// A slug or a fit rule id names its guide; otherwise the first guide that draws the model.
export function findSystemsGuide(key) {
  if (key === null || key === undefined || key === '') return null;
  return SYSTEMS_GUIDES.find((g) => g.slug === key || g.fit === key)
    ?? SYSTEMS_GUIDES.find((g) => g.models.includes(key))
    ?? null;
}
