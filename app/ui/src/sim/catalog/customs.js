// Owner-built custom builds: their parts lists, their delivered cost and the
// catalogue items made from them.
//
// Parts are generic materials with typical planning prices; no store shelf
// was checked, so no part carries a product address and no build a date seen.

import { deliveredCost } from './delivery.js';
import { FLOWS_TABLE } from './items.js';

const BASIS = 'Planning estimate: generic materials sized for a typical build at typical prices, not checked at a store. '
  + 'Hours are for one person with basic tools; the paid rate is a typical local trade rate.';

const STORE = {
  home: 'Home improvement store',
  lumber: 'Lumber yard',
  farm: 'Farm supply store',
  online: 'Online retailer',
  gravel: 'Local sand and gravel yard',
  salvage: 'Salvage yard',
  plumbing: 'Plumbing supplier',
  nursery: 'Plant nursery',
  rental: 'Equipment rental',
  container: 'Shipping container dealer',
  hearth: 'Hearth and masonry supplier',
};

const part = (name, qty, unit, each, store, ship) => ({ name, qty, unit, each, store, url: '', ship });

function build(id, name, category, builder, about, hours, rate, specs, inputs, outputs, parts) {
  return { id, name, category, builder, about, parts, hours, rate, basis: BASIS, checked: null, specs, inputs, outputs };
}

const S = 'Shelter', W = 'Water', F = 'Food', X = 'Waste', H = 'Heat & Cooking';

// In four groups: shelters, outbuildings, water and soil, heat and cycles.
export const CUSTOM_BUILDS = [
  build('earthship', 'Earthship-style tire home', S, 'earthship',
    'Rammed-earth tire walls on three sides and a glazed south face: sun-heated, rain-fed, with planters that clean greywater.',
    2500, 45, { floorFt2: 600, sleeps: 2, roofM2: 56, loadWhDay: 900 }, ['sun', 'rain'], ['shelter', 'catchment'], [
      part('Used tires', 700, 'tire', 2, 'Tire shop', 'local'),
      part('Portland cement, 94 lb bag', 120, 'bag', 16, STORE.home, 'local'),
      part('Tempered glass panel for the south face', 12, 'panel', 180, STORE.online, 'freight'),
      part('Roof beams, 2×10×16', 60, 'board', 30, STORE.lumber, 'local'),
      part('Metal roofing panel, 3×16 ft', 40, 'panel', 60, STORE.home, 'local'),
      part('Rigid foam insulation board', 60, 'sheet', 35, STORE.home, 'local'),
      part('Cistern, 1,500 gal', 1, 'tank', 1500, STORE.farm, 'freight'),
      part('Plaster sand and clay', 20, 'yd³', 50, STORE.gravel, 'local'),
      part('Plumbing and planter drain parts', 1, 'set', 1200, STORE.plumbing, 'parcel'),
    ]),
  build('earthberm', 'Earth-bermed cabin', S, 'hobbit',
    'A block-walled cabin set into a slope and backfilled with earth, waterproofed and drained.',
    1200, 50, { floorFt2: 400, sleeps: 2, loadWhDay: 600 }, ['power', 'water'], ['shelter'], [
      part('Concrete block, 8×8×16', 900, 'block', 2.5, STORE.home, 'local'),
      part('Rebar, #4 × 20 ft', 80, 'bar', 14, STORE.home, 'local'),
      part('Ready-mix concrete', 12, 'yd³', 160, STORE.gravel, 'local'),
      part('Waterproofing membrane roll', 8, 'roll', 250, STORE.online, 'freight'),
      part('Perforated drain pipe, 4 in × 100 ft', 2, 'roll', 90, STORE.home, 'local'),
      part('Drainage gravel', 15, 'yd³', 45, STORE.gravel, 'local'),
      part('Roof timbers, 4×10×16', 30, 'beam', 90, STORE.lumber, 'local'),
      part('Rigid foam insulation board', 50, 'sheet', 35, STORE.home, 'local'),
      part('Window', 4, 'window', 350, STORE.home, 'local'),
      part('Exterior door', 1, 'door', 450, STORE.home, 'local'),
    ]),
  build('rootcellar', 'Root cellar', F, 'rootcellar',
    'A block room dug into the ground that keeps roots, apples and jars cool through the winter.',
    120, 50, {}, [], ['cold storage'], [
      part('Concrete block, 8×8×16', 300, 'block', 2.5, STORE.home, 'local'),
      part('Ready-mix concrete', 3, 'yd³', 160, STORE.gravel, 'local'),
      part('Rebar, #4 × 20 ft', 20, 'bar', 14, STORE.home, 'local'),
      part('Foundation waterproofing coating', 4, 'pail', 90, STORE.home, 'local'),
      part('Vent pipe, 4 in × 10 ft', 2, 'pipe', 25, STORE.home, 'local'),
      part('Insulated exterior door', 1, 'door', 350, STORE.home, 'local'),
      part('Shelving lumber, 2×4×8', 20, 'board', 5, STORE.lumber, 'local'),
    ]),
  build('treehouse', 'Treehouse cabin', S, 'cabin',
    'A small cabin on a platform bolted to one or more sturdy trees.',
    300, 55, { floorFt2: 100, sleeps: 2 }, [], ['shelter'], [
      part('Treehouse attachment bolt', 4, 'bolt', 120, STORE.online, 'parcel'),
      part('Joists, 2×8×12', 20, 'board', 18, STORE.lumber, 'local'),
      part('Decking, 5/4×6×12', 30, 'board', 15, STORE.lumber, 'local'),
      part('Framing lumber, 2×4×8', 60, 'board', 5, STORE.lumber, 'local'),
      part('Siding sheet, 4×8', 14, 'sheet', 45, STORE.home, 'local'),
      part('Metal roofing panel, 3×12 ft', 6, 'panel', 45, STORE.home, 'local'),
      part('Window', 2, 'window', 200, STORE.home, 'local'),
      part('Door', 1, 'door', 250, STORE.home, 'local'),
      part('Ladder or stair kit', 1, 'kit', 200, STORE.home, 'local'),
    ]),
  build('containercabin', 'Shipping container cabin, 20 ft', S, 'shed',
    'A used 20 ft container with windows and a door cut in, insulated and lined inside.',
    300, 55, { floorFt2: 160, sleeps: 2, roofM2: 14, loadWhDay: 900 }, ['power', 'water'], ['shelter', 'catchment'], [
      part('Used 20 ft shipping container', 1, 'container', 3500, STORE.container, 'freight'),
      part('Closed-cell spray foam kit', 2, 'kit', 700, STORE.online, 'freight'),
      part('Window', 2, 'window', 300, STORE.home, 'local'),
      part('Exterior door with frame', 1, 'door', 450, STORE.home, 'local'),
      part('Plywood, 4×8 interior lining', 20, 'sheet', 45, STORE.home, 'local'),
      part('Flooring', 160, 'ft²', 3, STORE.home, 'local'),
      part('Concrete pier block', 6, 'block', 25, STORE.home, 'local'),
      part('Roof and wall vents', 2, 'vent', 40, STORE.home, 'parcel'),
    ]),
  build('bathhouse', 'Bathhouse: shed kit and stock tank', S, 'bathhouse',
    'A small shed with a wood-heated stock-tank tub, a shower and a sink.',
    40, 50, { hotWater: true }, ['water', 'firewood'], ['greywater'], [
      part('Shed kit, 8×10', 1, 'kit', 2500, STORE.home, 'freight'),
      part('Galvanised stock tank, about 300 gal', 1, 'tank', 450, STORE.farm, 'freight'),
      part('Submersible wood-fired tub heater', 1, 'heater', 700, STORE.online, 'freight'),
      part('Shower valve and head', 1, 'set', 120, STORE.plumbing, 'parcel'),
      part('Utility sink', 1, 'sink', 100, STORE.home, 'local'),
      part('PEX pipe and fittings', 1, 'set', 150, STORE.plumbing, 'local'),
      part('Drain pipe to a mulch basin', 1, 'set', 80, STORE.home, 'local'),
    ]),
  build('outdoorloo', 'Outdoor loo: toilet, sink and canopy', X, 'canvasouthouse',
    'A bucket composting toilet and a camp sink under a canopy with privacy walls.',
    6, 45, { toilet: true }, ['water', 'cover material'], ['compost', 'greywater'], [
      part('Toilet seat lid for a bucket', 1, 'seat', 25, STORE.online, 'parcel'),
      part('5-gallon bucket with lid', 4, 'bucket', 8, STORE.home, 'local'),
      part('Camp sink with foot pump', 1, 'sink', 120, STORE.online, 'parcel'),
      part('Canopy, 10×10', 1, 'canopy', 150, STORE.online, 'parcel'),
      part('Canopy privacy walls', 1, 'set', 80, STORE.online, 'parcel'),
      part('Cover material (pine shavings)', 2, 'bale', 9, STORE.farm, 'local'),
    ]),
  build('smokehouse', 'Smokehouse', F, 'smokehouse',
    'A small wooden house over a separate firebox for smoking meat and fish.',
    40, 50, {}, ['wood'], ['food'], [
      part('Framing lumber, 2×4×8', 20, 'board', 5, STORE.lumber, 'local'),
      part('Rough-sawn siding board', 30, 'board', 9, STORE.lumber, 'local'),
      part('Metal roofing panel, 3×8 ft', 3, 'panel', 35, STORE.home, 'local'),
      part('Concrete block for the firebox', 24, 'block', 2.5, STORE.home, 'local'),
      part('Stove pipe, 6 in', 4, 'length', 20, STORE.home, 'local'),
      part('Stainless racks and hooks', 1, 'set', 90, STORE.online, 'parcel'),
      part('Smoker thermometer', 1, 'thermometer', 25, STORE.online, 'parcel'),
    ]),
  build('summerkitchen', 'Summer kitchen', H, 'summerKitchen',
    'A roofed outdoor kitchen with a counter, a sink and a propane range that keeps summer cooking heat out of the house.',
    80, 55, { cooking: true }, ['propane', 'water'], ['meals', 'greywater'], [
      part('Posts, 6×6×10', 4, 'post', 45, STORE.lumber, 'local'),
      part('Roof framing, 2×6×12', 12, 'board', 12, STORE.lumber, 'local'),
      part('Metal roofing panel, 3×12 ft', 5, 'panel', 45, STORE.home, 'local'),
      part('Concrete for post footings, 80 lb', 8, 'bag', 7, STORE.home, 'local'),
      part('Counter and base cabinets', 1, 'set', 600, STORE.home, 'local'),
      part('Utility sink with faucet', 1, 'sink', 150, STORE.home, 'local'),
      part('Propane range', 1, 'range', 700, STORE.home, 'freight'),
      part('Propane hose and regulator', 1, 'set', 60, STORE.home, 'parcel'),
    ]),
  build('cattlehoop', 'Cattle-panel hoop house', F, 'greenhouse',
    'Livestock panels bent into hoops over a timber base and covered in film: a cheap greenhouse or animal shelter.',
    12, 45, { food: true }, ['water', 'compost'], ['vegetables'], [
      part('Cattle panel, 16 ft', 4, 'panel', 40, STORE.farm, 'local'),
      part('T-post, 6 ft', 8, 'post', 6, STORE.farm, 'local'),
      part('Greenhouse film, 6 mil, 24×28 ft', 1, 'sheet', 120, STORE.farm, 'parcel'),
      part('Base boards, 2×6×8', 6, 'board', 10, STORE.lumber, 'local'),
      part('Fasteners and clips', 1, 'set', 40, STORE.home, 'local'),
      part('Door framing and hinges', 1, 'set', 60, STORE.home, 'local'),
    ]),
  build('chickentractor', 'Chicken tractor', F, 'chickenTractor',
    'A light coop on wheels that moves to fresh grass every day or two.',
    16, 45, { food: true }, ['feed', 'water'], ['eggs', 'manure'], [
      part('Framing lumber, 2×4×8', 12, 'board', 5, STORE.lumber, 'local'),
      part('Hardware cloth, 1/2 in × 3×10 ft', 3, 'roll', 30, STORE.farm, 'local'),
      part('Corrugated roofing sheet', 2, 'sheet', 30, STORE.home, 'local'),
      part('Wheel kit', 1, 'kit', 60, STORE.farm, 'parcel'),
      part('Waterer', 1, 'waterer', 30, STORE.farm, 'local'),
      part('Hanging feeder', 1, 'feeder', 25, STORE.farm, 'local'),
    ]),
  build('wombat', 'Wombat teardrop from plans', S, 'wombat',
    'A plywood teardrop built from plans on a small utility trailer: a bed, a galley at the back and little else.',
    40, 55, { loadWhDay: 100, floorFt2: 32, sleeps: 2 }, ['power'], ['shelter'], [
      part('Teardrop plans', 1, 'set', 60, STORE.online, 'parcel'),
      part('Utility trailer, 4×8', 1, 'trailer', 900, 'Trailer dealer', 'local'),
      part('Plywood, 3/4 in 4×8', 6, 'sheet', 60, STORE.home, 'local'),
      part('Framing lumber, 1×2 and 2×2', 20, 'board', 5, STORE.lumber, 'local'),
      part('Door, window and seals', 1, 'set', 250, STORE.online, 'parcel'),
      part('Aluminium skin or roof coating', 1, 'set', 250, STORE.home, 'local'),
      part('Mattress, full', 1, 'mattress', 200, STORE.home, 'local'),
    ]),
  build('outhouse', 'Outhouse', X, 'outhouse',
    'A small wooden outhouse over a composting bin with a vent stack.',
    24, 45, { toilet: true }, ['cover material'], ['compost'], [
      part('Framing lumber, 2×4×8', 14, 'board', 5, STORE.lumber, 'local'),
      part('Siding sheet, 4×8', 4, 'sheet', 45, STORE.home, 'local'),
      part('Metal roofing panel, 3×6 ft', 2, 'panel', 30, STORE.home, 'local'),
      part('Toilet seat', 1, 'seat', 30, STORE.home, 'local'),
      part('Door hinges and latch', 1, 'set', 25, STORE.home, 'local'),
      part('Vent pipe, 4 in × 10 ft', 1, 'pipe', 25, STORE.home, 'local'),
      part('Cover material (pine shavings)', 2, 'bale', 9, STORE.farm, 'local'),
    ]),
  build('solardehydrator', 'Solar food dehydrator', F, 'dryingRack',
    'A box that warms air in the sun and draws it over screened trays of fruit and herbs.',
    10, 40, {}, ['sun', 'produce'], ['food'], [
      part('Plywood, 1/2 in 4×8', 2, 'sheet', 40, STORE.home, 'local'),
      part('Polycarbonate sheet', 1, 'sheet', 60, STORE.home, 'local'),
      part('Food-safe screen', 1, 'roll', 30, STORE.home, 'local'),
      part('Flat black paint', 1, 'can', 20, STORE.home, 'local'),
    ]),
  build('rampump', 'Hydraulic ram pump', W, 'rampump',
    'A pump driven by a stream\'s own fall that lifts part of the water uphill, with no power at all.',
    12, 55, { waterSource: true }, ['water'], ['water'], [
      part('Drive pipe, 1.25 in galvanised × 10 ft', 4, 'pipe', 45, STORE.plumbing, 'local'),
      part('Pipe fittings and unions', 1, 'set', 90, STORE.plumbing, 'local'),
      part('Swing and spring check valves', 1, 'set', 80, STORE.plumbing, 'parcel'),
      part('Pressure chamber', 1, 'chamber', 60, STORE.plumbing, 'parcel'),
      part('Delivery hose, 3/4 in × 100 ft', 2, 'roll', 50, STORE.farm, 'local'),
    ]),
  build('swale', 'Swale on contour', W, 'pond',
    'A level ditch and berm along the contour that stops rain running off and soaks it into the soil.',
    40, 45, {}, ['rain'], ['water'], [
      part('Mini excavator rental', 1, 'day', 350, STORE.rental, 'local'),
      part('Cover crop seed', 2, 'bag', 40, STORE.farm, 'local'),
      part('Straw mulch', 10, 'bale', 9, STORE.farm, 'local'),
    ]),
  build('hugelmound', 'Hügel mound bed', F, 'bed',
    'A raised bed built over buried logs that hold water and feed the soil for years.',
    12, 45, { food: true }, ['water', 'compost'], ['vegetables'], [
      part('Compost', 2, 'yd³', 40, STORE.gravel, 'local'),
      part('Topsoil', 2, 'yd³', 35, STORE.gravel, 'local'),
      part('Straw mulch', 4, 'bale', 9, STORE.farm, 'local'),
    ]),
  build('keyhole', 'Keyhole garden', F, 'bed',
    'A round raised bed with a compost basket in the middle that waters and feeds it.',
    16, 45, { food: true }, ['water', 'scraps'], ['vegetables'], [
      part('Wall stone or block', 80, 'block', 3, STORE.home, 'local'),
      part('Wire for the compost basket', 1, 'roll', 25, STORE.farm, 'local'),
      part('Garden soil', 2, 'yd³', 40, STORE.gravel, 'local'),
      part('Compost', 1, 'yd³', 40, STORE.gravel, 'local'),
    ]),
  build('herbspiral', 'Herb spiral', F, 'bed',
    'A spiral of stone rising to a peak: dry sunny spots at the top, damp shade at the foot.',
    8, 45, { food: true }, ['water'], ['herbs'], [
      part('Wall stone', 60, 'stone', 3, STORE.gravel, 'local'),
      part('Garden soil', 1, 'yd³', 40, STORE.gravel, 'local'),
      part('Herb plants', 12, 'plant', 5, STORE.nursery, 'local'),
    ]),
  build('reedbed', 'Reed bed greywater filter', X, 'greywater',
    'A lined gravel bed planted with reeds that cleans greywater before it reaches the soil.',
    24, 45, {}, ['greywater'], ['irrigation'], [
      part('Pond liner, 10×15 ft', 1, 'liner', 150, STORE.home, 'parcel'),
      part('Washed gravel', 3, 'yd³', 45, STORE.gravel, 'local'),
      part('Inlet and outlet pipe and fittings', 1, 'set', 80, STORE.plumbing, 'local'),
      part('Reed and rush plants', 20, 'plant', 6, STORE.nursery, 'local'),
    ]),
  build('springbox', 'Spring box', W, 'wellpump',
    'A concrete box around a spring that keeps it clean and feeds a pipe.',
    24, 55, { waterSource: true }, ['spring'], ['water'], [
      part('Concrete mix, 80 lb', 10, 'bag', 7, STORE.home, 'local'),
      part('Outlet and overflow pipe with screen', 1, 'set', 70, STORE.plumbing, 'local'),
      part('Concrete lid form lumber and rebar', 1, 'set', 60, STORE.home, 'local'),
      part('Drain gravel', 1, 'yd³', 45, STORE.gravel, 'local'),
      part('Poly pipe, 1 in × 100 ft', 1, 'roll', 60, STORE.farm, 'local'),
    ]),
  build('sandfilter', 'Slow sand filter', W, 'gravityfilter',
    'A barrel of fine sand over gravel where a living layer cleans water as it trickles through.',
    8, 45, {}, ['water'], ['drinking water'], [
      part('Food-grade barrel, 55 gal', 1, 'barrel', 40, STORE.farm, 'local'),
      part('Filter sand', 6, 'bag', 12, STORE.home, 'local'),
      part('Pea gravel', 2, 'bag', 8, STORE.home, 'local'),
      part('Bulkhead fittings and valve', 1, 'set', 40, STORE.plumbing, 'parcel'),
      part('Hose', 1, 'hose', 25, STORE.home, 'local'),
    ]),
  build('cobOven', 'Cob pizza oven', H, 'cobOven',
    'A clay and sand dome on a firebrick hearth that bakes bread and pizza with wood.',
    40, 45, { cooking: true }, ['wood'], ['meals'], [
      part('Firebrick', 40, 'brick', 3, STORE.hearth, 'local'),
      part('Clay', 1, 'yd³', 60, STORE.gravel, 'local'),
      part('Sand', 1, 'yd³', 45, STORE.gravel, 'local'),
      part('Straw', 2, 'bale', 9, STORE.farm, 'local'),
      part('Concrete block for the plinth', 40, 'block', 2.5, STORE.home, 'local'),
      part('Perlite insulation', 2, 'bag', 30, STORE.home, 'local'),
    ]),
  build('rmh', 'Rocket mass heater', H, 'rmh',
    'A J-tube heater under a steel barrel that burns sticks very hot and stores the heat in a cob bench.',
    60, 50, { btu: 15000 }, ['wood'], ['heat'], [
      part('Steel drum, 55 gal', 1, 'drum', 40, STORE.salvage, 'local'),
      part('Firebrick', 60, 'brick', 3, STORE.hearth, 'local'),
      part('Stove pipe, 6 in', 8, 'length', 20, STORE.home, 'local'),
      part('Clay', 1, 'yd³', 60, STORE.gravel, 'local'),
      part('Sand and gravel for the bench', 2, 'yd³', 45, STORE.gravel, 'local'),
      part('Cleanout tee and caps', 1, 'set', 40, STORE.home, 'local'),
      part('Perlite insulation', 2, 'bag', 30, STORE.home, 'local'),
    ]),
  build('rocketstove', 'Rocket cook stove', H, 'burner',
    'A small insulated L-shaped stove that cooks a pot on a handful of sticks.',
    4, 45, { cooking: true }, ['wood'], ['meals'], [
      part('Firebrick', 12, 'brick', 3, STORE.hearth, 'local'),
      part('Steel pipe elbow, 4 in', 1, 'elbow', 25, STORE.home, 'local'),
      part('Pot grate', 1, 'grate', 20, STORE.online, 'parcel'),
      part('Perlite insulation', 1, 'bag', 30, STORE.home, 'local'),
    ]),
  build('zeerpot', 'Zeer pot cooler', F, 'jug',
    'A clay pot in a larger pot with wet sand between: evaporation keeps vegetables cool.',
    2, 40, {}, ['water'], ['cold storage'], [
      part('Unglazed clay pot, large', 1, 'pot', 35, STORE.nursery, 'local'),
      part('Unglazed clay pot, small', 1, 'pot', 20, STORE.nursery, 'local'),
      part('Play sand', 1, 'bag', 6, STORE.home, 'local'),
      part('Cotton cloth cover', 1, 'cloth', 8, STORE.home, 'local'),
    ]),
  build('haybox', 'Haybox cooker', H, 'crate',
    'An insulated box that finishes cooking a pot brought to the boil, saving fuel.',
    3, 40, {}, ['heat'], ['meals'], [
      part('Wooden box or crate', 1, 'box', 25, STORE.home, 'local'),
      part('Insulation (wool or foam)', 1, 'set', 30, STORE.home, 'local'),
      part('Fabric for the cushions', 2, 'yd', 8, STORE.home, 'local'),
    ]),
  build('solarstill', 'Solar still', W, 'waterkit',
    'A black tub under a sloped clear lid: the sun evaporates dirty water and it condenses clean.',
    4, 40, {}, ['sun', 'water'], ['drinking water'], [
      part('Shallow black tub', 1, 'tub', 25, STORE.home, 'local'),
      part('Clear polycarbonate lid', 1, 'sheet', 40, STORE.home, 'local'),
      part('Collection channel and tubing', 1, 'set', 20, STORE.home, 'local'),
      part('Water jug', 1, 'jug', 15, STORE.home, 'local'),
    ]),
  build('humanure', 'Humanure toilet and bins', X, 'humanureBins',
    'A bucket toilet box and a pair of slatted bins where its contents compost for a year before use.',
    16, 45, { toilet: true }, ['cover material'], ['compost'], [
      part('Toilet box lumber and plywood', 1, 'set', 60, STORE.home, 'local'),
      part('Toilet seat', 1, 'seat', 30, STORE.home, 'local'),
      part('5-gallon bucket with lid', 4, 'bucket', 8, STORE.home, 'local'),
      part('Pallets for the bins', 8, 'pallet', 5, STORE.salvage, 'local'),
      part('Cover material (sawdust or shavings)', 4, 'bale', 9, STORE.farm, 'local'),
    ]),
  build('greywater', 'Laundry-to-landscape greywater', X, 'greywater',
    'A three-way valve on the washing machine and a line of tubing to mulch basins around trees.',
    8, 60, {}, ['greywater'], ['irrigation'], [
      part('Three-way diverter valve, 1 in', 1, 'valve', 45, STORE.plumbing, 'parcel'),
      part('HDPE tubing, 1 in × 100 ft', 1, 'roll', 60, STORE.home, 'local'),
      part('Barbed fittings and ball valves', 1, 'set', 50, STORE.home, 'local'),
      part('Outlet shields', 6, 'shield', 8, STORE.home, 'local'),
      part('Wood chip mulch', 2, 'yd³', 35, STORE.gravel, 'local'),
    ]),
];

export const CUSTOM_BY_ID = new Map(CUSTOM_BUILDS.map((b) => [b.id, b]));

// Retired main items and the custom build that replaces each.
export const RETIRED_TO_CUSTOM = Object.freeze({
  bathhouse: 'custom:bathhouse',
  canvasouthouse: 'custom:outdoorloo',
  hobbit: 'custom:earthberm',
  rmh: 'custom:rmh',
  outhouse: 'custom:outhouse',
  wombat: 'custom:wombat',
  greywater: 'custom:greywater',
});

// The main item whose flows a custom build borrows: the one it replaces.
export const CUSTOM_FLOWS_FROM = Object.freeze(Object.fromEntries(
  Object.entries(RETIRED_TO_CUSTOM).map(([main, custom]) => [custom.slice('custom:'.length), main])));

export const CUSTOM_VENDOR = 'Custom build (parts list)';

const finite = (n) => (typeof n === 'number' && Number.isFinite(n) ? n : 0);

// Cost of a build, delivered to the context's place when one is given. Each
// build counts its own freight: the first freight part pays the base charge.
export function customBuildCost(buildRecord, ctx) {
  const own = ctx ? { ...ctx, seen: {} } : null;
  let sticker = 0, ship = 0, tax = 0;
  for (const p of buildRecord?.parts ?? []) {
    const price = p.each * p.qty;
    if (!Number.isFinite(price)) continue;
    if (!own) { sticker += price; continue; }
    const cost = deliveredCost({ id: `custom:${buildRecord.id}`, price, n: 1, ship: p.ship }, own);
    sticker += cost.sticker;
    ship += cost.ship;
    tax += cost.tax;
  }
  const hours = finite(buildRecord?.hours), rate = finite(buildRecord?.rate);
  const diy = Math.round(sticker + ship + tax);
  return { sticker: Math.round(sticker), ship: Math.round(ship), tax: Math.round(tax), diy, direct: Math.round(diy + hours * rate), hours, rate };
}

// The catalogue item of a build; options may give another id, vendor or flows.
export function customItem(buildRecord, ctx, options = {}) {
  const cost = customBuildCost(buildRecord, ctx);
  const io = options.io ?? FLOWS_TABLE[CUSTOM_FLOWS_FROM[buildRecord.id] ?? buildRecord.id];
  const item = {
    id: options.id ?? `custom:${buildRecord.id}`,
    name: buildRecord.name,
    category: buildRecord.category,
    builder: buildRecord.builder,
    price: cost.diy,
    priceHigh: cost.direct,
    vendor: options.vendor ?? CUSTOM_VENDOR,
    specs: buildRecord.specs ? { ...buildRecord.specs } : undefined,
    inputs: [...(buildRecord.inputs ?? [])],
    outputs: [...(buildRecord.outputs ?? [])],
    note: buildRecord.about,
    source: 'custom',
    diyHours: cost.hours,
    custom: buildRecord,
    priceVerified: false,
  };
  if (io) item.io = io;
  return item;
}

export function customItems(ctx) {
  return CUSTOM_BUILDS.map((b) => customItem(b, ctx));
}
