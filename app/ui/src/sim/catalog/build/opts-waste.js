// Build-table options of the pond, composting toilet, greywater system and
// hand-pump well. Covers are worked from each product's size against the
// slot's measure; the sums are noted where not plain.
import { part, option as o, use, STORES as S } from './parts.js';

const DRILLER = 'Local well driller';

export const WASTE_OPTIONS = {
  // Wildlife pond (area, 10 x 8 x 2 ft by default): floor × 2.8 of liner in
  // ft² (sides, shelves and the overlap), perim in ft of edge.
  'pond.liner': [
    // sodium bentonite at about 2 lb a ft²: a 50 lb bag seals 25 ft²
    o('clay', 'Bentonite clay seal', 1, 'Clay worked into the soil; works where the subsoil holds some clay', [part('Sodium bentonite, 50 lb bag', 20, 'bag', 25, S.farm)], { natural: true, hours: 10 }),
    o('pvc', 'PVC liner, 20 mil', 1, 'Cheap and flexible; brittle after 10 years in sun', [part('PVC pond liner, 20 mil, cut to size', 0.6, 'ft²', 1, S.home, 'parcel')]),
    o('rpe', 'Reinforced polyethylene, 20 mil', 2, 'Light and puncture-resistant; fish-safe', [part('Reinforced polyethylene pond liner, 20 mil, cut to size', 0.9, 'ft²', 1, S.online, 'freight')]),
    o('epdm', 'EPDM rubber, 45 mil', 2, 'Stretchy rubber that lasts 20 years or more', [part('EPDM pond liner, 45 mil, cut to size', 1.1, 'ft²', 1, S.home, 'freight')]),
  ],
  'pond.underlay': [
    // 2 in of sand: 162 ft² a yard
    o('sand', 'Sand bed', 1, 'Smooths out stones under the liner', [use('sand', 162)], { natural: true }),
    o('carpet', 'Old carpet', 1, 'Free padding; natural fibres rot, synthetics last', [part('Used carpet, about 12 x 12 ft', 0, 'piece', 144, S.salvage)]),
    o('fabric', 'Geotextile underlayment', 2, 'Made for ponds; stops roots and stones', [part('Non-woven pond underlayment, 10 x 25 ft', 80, 'roll', 250, S.online, 'parcel')]),
  ],
  'pond.pump': [
    o('solar', 'Solar fountain pump', 1, 'Runs in sun only; no wiring', [part('Solar pond pump kit, 20 W', 80, 'kit', 1, S.online, 'parcel')]),
    o('aerator', 'Air pump with diffusers', 1, 'Keeps the water oxygenated and a hole open in ice', [part('Pond aerator kit with two diffusers', 90, 'kit', 1, S.online, 'parcel')]),
    o('mag', 'Magnetic-drive pump, 1,000 gph', 2, 'Runs a waterfall or filter round the clock', [part('Magnetic-drive pond pump, 1,000 gph', 150, 'pump', 1, S.home, 'parcel')]),
  ],
  'pond.filter': [
    o('barley', 'Barley straw', 1, 'Slows algae as it rots', [part('Barley straw bale, mini', 15, 'bale', 1, S.online, 'parcel')], { natural: true }),
    // a yard of gravel and 20 ft of slotted pipe in a planted bed
    o('bog', 'Gravel bog filter', 1, 'Water pumped through planted gravel; plants do the cleaning', [use('peaGravel', 1), part('Perforated drain pipe, 4 in x 10 ft', 12, 'pipe', 1 / 2, S.home)], { natural: true, hours: 800 }),
    o('skimmer', 'Skimmer box', 2, 'Catches leaves before they sink', [part('Pond skimmer box with net and filter mat', 250, 'skimmer', 1, S.online, 'freight')]),
    o('waterfall', 'Waterfall filter box', 2, 'Filter media in the head of a waterfall', [part('Waterfall filter box with media', 200, 'box', 1, S.online, 'freight')]),
    o('pressure', 'Pressurised filter with UV', 3, 'Clear water for ponds up to 2,000 gal', [part('Pressurised pond filter with UV clarifier, to 2,000 gal', 300, 'filter', 1, S.online, 'parcel')]),
  ],
  'pond.edging': [
    // a 2 ft beach 4 in deep: a yard does 40 ft², 20 ft of edge
    o('beach', 'River rock beach', 1, 'A shallow stony edge that lets wildlife climb out', [part('River rock, 1–3 in, bulk', 60, 'yd³', 20, S.gravel)], { natural: true }),
    // a ton of stone edges about 25 ft
    o('stone', 'Fieldstone', 2, 'Stones laid over the liner edge', [use('fieldstone', 25)], { natural: true }),
    // a ton of flagstone, 2 ft wide, edges about 50 ft
    o('flagstone', 'Flagstone coping', 3, 'Flat stones to stand on at the water', [use('flagstone', 50)], { natural: true, hours: 10 }),
  ],
  'pond.plants': [
    // a plug a foot of edge
    o('plugs', 'Native wetland plugs', 1, 'Small plants that spread in two seasons', [part('Native wetland plant plugs, tray of 32', 90, 'tray', 32, S.nursery, 'parcel')], { natural: true }),
    o('seed', 'Wet-meadow seed mix', 1, 'Sown round the margin', [part('Native wet-meadow seed mix, 1 oz', 20, 'packet', 50, S.nursery, 'parcel')], { natural: true }),
    // a potted marginal each 2 ft and a water lily each 12 ft
    o('potted', 'Potted marginals and lilies', 2, 'Planted shelves from the first summer', [part('Potted marginal plant, 1 gal', 15, 'pot', 2, S.nursery), part('Hardy water lily, potted', 35, 'pot', 12, S.nursery)], { natural: true }),
  ],

  // Composting toilet (count of people).
  'composttoilet.toilet': [
    // two buckets: one in use, one spare
    o('bucket', 'Bucket toilet', 1, 'A bucket under a snap-on seat', [use('bucket5', 1 / 2), part('Bucket toilet seat and lid', 20, 'seat', 1, S.online, 'parcel')]),
    o('box', 'Wooden box toilet', 2, 'A pine cabinet round a bucket, with a proper seat', [part('Pine board, 1 in x 12 in x 8 ft', 20, 'board', 1 / 2, S.lumber), part('Toilet seat with lid, standard', 25, 'seat', 1, S.home), use('bucket5', 1 / 2)], { natural: true }),
    o('diverter', 'Box toilet with urine diverter', 2, 'Keeps urine apart: far less smell and lighter buckets', [part('Urine diverter insert for home-built toilets', 70, 'insert', 1, S.online, 'parcel'), part('Pine board, 1 in x 12 in x 8 ft', 20, 'board', 1 / 2, S.lumber), part('Toilet seat with lid, standard', 25, 'seat', 1, S.home), use('bucket5', 1 / 2)]),
    o('separating', 'Urine-diverting composting toilet', 3, 'A ready unit with a fan and a solids bin', [part('Urine-diverting composting toilet', 1000, 'toilet', 1, S.online, 'freight')]),
  ],
  'composttoilet.cover': [
    // a yard of sawdust covers about six months for one person
    o('sawdust', 'Sawdust from a mill', 1, 'Cheapest; ask a sawmill or joinery', [part('Sawdust, bulk', 15, 'yd³', 1, 'Local sawmill')], { natural: true }),
    // four 40 lb bags a person
    o('pellets', 'Softwood pellets', 2, 'Compact and dry; crumble when damp', [part('Softwood pellets, 40 lb bag', 7, 'bag', 1 / 4, S.farm)]),
    // three bricks a person
    o('coir', 'Coconut coir', 3, 'Light, clean bricks that soak up moisture', [part('Coconut coir brick, 11 lb', 15, 'brick', 1 / 3, S.home)]),
  ],
  'composttoilet.bins': [
    // 2.5 pallets a bay, a bay a person
    o('pallets', 'Pallet curing bays', 1, 'Two bays: one filling, one curing a year', [use('pallet', 0.4)]),
    o('cans', 'Lidded cans', 1, 'A sealed can a person to cure in', [part('Lidded trash can, 32 gal', 30, 'can', 1, S.home)]),
    // two 2x4s and a quarter roll of mesh a person
    o('mesh', 'Rodent-proof mesh bins', 2, 'Framed bins lined with hardware cloth', [use('pt2x4', 1 / 2), use('hwCloth12', 2)]),
  ],
  'composttoilet.vent': [
    o('passive', 'Passive vent pipe', 1, 'Draws when the pipe is warmed by the sun', [part('PVC pipe, 3 in x 10 ft', 20, 'pipe', 1, S.home), use('meshScreen', 1)]),
    o('fan12', '12 V vent fan', 2, 'A small fan pulls air down through the seat', [part('12 V vent fan with duct adapter, 3 in', 25, 'fan', 1, S.online, 'parcel'), part('PVC pipe, 3 in x 10 ft', 20, 'pipe', 1, S.home)]),
    o('solar', 'Solar vent fan', 3, 'The same with its own panel', [part('Solar-powered vent fan, 4 in', 60, 'fan', 1, S.online, 'parcel'), use('pvc4', 1)]),
  ],

  // Greywater (count of outlets, each a mulch basin about 4 x 4 ft).
  'greywater.valve': [
    // two ball valves and a tee
    o('balls', 'Two ball valves and a tee', 1, 'Turn one on and one off to switch to the sewer or septic', [part('PVC ball valve, 1.5 in', 15, 'valve', 1 / 2, S.home), part('PVC tee, 1.5 in', 4, 'tee', 1, S.home)]),
    o('threeway', '3-way diverter valve', 2, 'One handle switches between garden and sewer', [part('3-way diverter valve, 1.5 in', 80, 'valve', 1, S.online, 'parcel')]),
    o('laundry', 'Laundry-to-landscape kit', 2, 'Valve, hose adaptor and fittings for a washer', [part('Laundry-to-landscape diverter kit', 120, 'kit', 1, S.online, 'parcel')]),
    o('motorised', 'Motorised diverter valve', 3, 'Switched from indoors', [part('Motorised 3-way valve, 1.5 in, 24 V', 300, 'valve', 1, S.online, 'parcel'), part('Valve switch and transformer', 40, 'set', 1, S.online, 'parcel')]),
  ],
  'greywater.pipe': [
    // about 15 ft of pipe an outlet
    o('hdpe', '1 in HDPE tubing', 1, 'Flexible tubing; the laundry-to-landscape way', [part('HDPE irrigation tubing, 1 in x 100 ft', 60, 'roll', 100 / 15, S.home)]),
    o('pvc', '1.5 in PVC', 2, 'Rigid pipe sloped 2% to the basins', [part('PVC pipe, 1.5 in x 10 ft', 10, 'pipe', 10 / 15, S.home), part('PVC fittings, 1.5 in, per outlet', 8, 'set', 1, S.home)]),
    o('abs', '1.5 in ABS', 2, 'Black drain pipe glued with one cement', [part('ABS pipe, 1.5 in x 10 ft', 14, 'pipe', 10 / 15, S.home), part('ABS fittings, 1.5 in, per outlet', 9, 'set', 1, S.home)]),
  ],
  'greywater.outlets': [
    o('open', 'Open ends in valve boxes', 1, 'The pipe ends in a box in the mulch', [part('Valve box, 6 in round', 12, 'box', 1, S.home)]),
    o('shield', 'Outlet shields', 2, 'A half-pipe shield keeps the mulch off the outlet', [part('Valve box, 6 in round', 12, 'box', 1, S.home), part('Outlet shield, 4 in half-pipe', 5, 'shield', 1, S.home)]),
    o('split', 'Branched drain splitters', 2, 'Double-ell fittings split the flow evenly', [part('Double-ell fitting, 1.5 in', 10, 'fitting', 1, S.home), part('Valve box, 6 in round', 12, 'box', 1, S.home)]),
  ],
  'greywater.mulch': [
    // a 4 x 4 ft basin 12 in deep holds 0.6 yd³
    o('chips', 'Arborist wood chips', 1, 'Coarse chips that stay open', [part('Wood chips, bulk', 30, 'yd³', 1.6, S.gravel)], { natural: true }),
    o('straw', 'Straw', 1, 'Two bales a basin; rots down in a season', [part('Straw bale, about 14 x 18 x 36 in', 8, 'bale', 1 / 2, S.farm)], { natural: true }),
    // eight 2 ft³ bags a basin
    o('bark', 'Bagged bark', 2, 'Easy to carry; lasts longer than straw', [part('Bark mulch, 2 ft³ bag', 5, 'bag', 1 / 8, S.home)]),
  ],
  'greywater.surge': [
    o('drum', 'Drum surge tank', 1, 'A 55 gal drum evens out a washer\'s flow', [use('drum55', 1), part('Bulkhead fitting, 3/4 in', 12, 'fitting', 1, S.home)]),
    o('tank', 'Surge tank with filter', 2, 'A ready 50 gal tank with a lint filter', [part('Greywater surge tank with filter, 50 gal', 250, 'tank', 1, S.online, 'freight')]),
  ],

  // Hand-pump well (count of feet deep). Methods and pumps by depth.
  'well.method': [
    // a well point and a post driver; driven points reach about 30 ft
    o('driven', 'Driven well point', 1, 'A screened point hammered down; sand and gravel only', [part('Well point, 1.25 in x 30 in, stainless screen', 60, 'point', 1000, S.home), part('Fence post driver, 3 in', 40, 'driver', 1000, S.farm)], { fits: [15, 30], hours: 40 }),
    // a trash pump for about 50 ft a day; jetting pipe by the 10 ft
    o('jetted', 'Water-jetted well', 2, 'A pump blasts the hole open; sandy ground to about 80 ft', [part('Trash pump rental, per day', 90, 'day', 50, S.rental), part('PVC pipe, 2 in x 10 ft', 15, 'pipe', 10, S.home)], { fits: [15, 80], hours: 30 }),
    o('drilled', 'Drilled by a contractor', 3, 'Any ground and any depth; the driller does the hole', [part('Well drilling by contractor, per ft', 40, 'ft', 1, DRILLER)], { fits: [15, 200] }),
  ],
  'well.casing': [
    o('steel125', '1.25 in galvanised pipe', 1, 'The drive pipe is the casing', [part('Galvanised steel pipe, 1.25 in x 21 ft', 70, 'pipe', 21, S.home)]),
    o('pvc2', '2 in PVC casing', 1, 'For a small hand-pump well', [part('PVC well casing, 2 in x 20 ft, Schedule 40', 30, 'pipe', 20, S.home)]),
    // a 5 ft screen at the bottom
    o('pvc4', '4 in PVC casing', 2, 'Room for a hand pump and later an electric pump', [part('PVC well casing, 4 in x 20 ft, SDR 21', 60, 'pipe', 20, DRILLER), part('PVC well screen, 4 in x 5 ft', 50, 'screen', 1000, DRILLER)]),
    o('steel6', '6 in steel casing', 3, 'The driller\'s standard; lasts for generations', [part('Steel well casing, 6 in, per ft', 25, 'ft', 1, DRILLER)]),
  ],
  'well.pump': [
    // suction pumps lift from about 25 ft at most
    o('pitcher', 'Pitcher pump', 1, 'A cast-iron suction pump; water within 25 ft', [part('Cast-iron pitcher pump', 80, 'pump', 1, S.farm, 'parcel')], { fits: [15, 25] }),
    o('shallow', 'Shallow-well hand pump on a stand', 1, 'A yard pump with a long handle; water within 25 ft', [part('Cast-iron shallow-well hand pump with stand', 150, 'pump', 1, S.farm, 'freight')], { fits: [15, 25] }),
    o('deep', 'Deep-well hand pump', 2, 'A piston down the well; to about 100 ft', [part('Deep-well hand pump kit, to 100 ft', 900, 'kit', 1, S.online, 'freight')], { fits: [15, 100] }),
    o('stainless', 'Stainless deep-well hand pump', 3, 'Lifts from as deep as 200 ft; fits beside an electric pump', [part('Stainless deep-well hand pump, to 200 ft', 1800, 'pump', 1, S.online, 'freight')], { fits: [15, 200] }),
  ],
  'well.cap': [
    o('cap', 'Vented well cap', 1, 'Keeps out bugs and rain', [part('Vented well cap, 4 in', 10, 'cap', 1, S.home)]),
    o('seal', 'Sanitary well seal', 2, 'Seals round the pump pipe', [part('Sanitary well seal, 4 in', 40, 'seal', 1, S.home)]),
    // six bags for a sloped pad round the casing
    o('pad', 'Sanitary seal and concrete pad', 3, 'Surface water runs away from the well', [part('Sanitary well seal, 4 in', 40, 'seal', 1, S.home), use('concreteBag', 1 / 6)]),
  ],
};

export const WASTE_SUPPLIES = {
  composttoilet: [
    { ...part('Disposable gloves, box of 50', 10, 'box', 4, S.home), measure: 'n' },
    { ...part('Vinegar cleaner spray, 1 gal', 8, 'jug', 2, S.home), measure: 'n' },
    // one long-stem thermometer for up to eight people
    { ...part('Compost thermometer, 20 in', 20, 'thermometer', 8, S.home, 'parcel'), measure: 'n' },
  ],
  greywater: [{ ...part('PVC primer and cement, pint each', 20, 'set', 1, S.home), measure: 'one' }],
};
