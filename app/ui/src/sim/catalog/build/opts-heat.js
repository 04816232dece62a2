// Build-table options of the power and heat builds: solar array, wind
// turbine, biogas digester, rocket mass heater, cob oven, outdoor kitchen and
// wood-fired hot tub. Covers are worked from each product's size against the
// slot's measure; the sums are noted where not plain. Panel, battery and
// turbine names carry their watts and watt-hours: the needs maths reads them.
import { part, option as o, use, STORES as S } from './parts.js';

const SOLAR = 'Solar equipment supplier';
const FIREBRICK = (covers) => part('Firebrick, 9 x 4.5 x 2.5 in', 3, 'brick', covers, 'Hearth and masonry supplier');
const MORTAR = (covers) => part('Refractory mortar, 10 lb', 25, 'bag', covers, 'Hearth and masonry supplier');
const CASTABLE = (covers) => part('Castable refractory, 55 lb bag', 70, 'bag', covers, 'Hearth and masonry supplier');
const BLANKET = (covers) => part('Ceramic fibre blanket, 1 in x 24 in x 25 ft', 90, 'roll', covers, 'Hearth and masonry supplier', 'parcel');
const PERLITE = (covers) => part('Perlite, 4 ft³ bag', 30, 'bag', covers, S.home);
const CLAY = (covers) => part('Clay subsoil, bulk', 30, 'yd³', covers, S.gravel);
const SAND_BAG = (covers) => part('Masonry sand, 50 lb bag', 5, 'bag', covers, S.home);
const STRAW = (covers) => part('Straw bale, about 14 x 18 x 36 in', 8, 'bale', covers, S.farm);
const PIPE6 = (covers) => part('Stove pipe, 6 in x 2 ft', 15, 'pipe', covers, S.home);
const CEMENT_BOARD = part('Cement board, 1/2 in, 3 x 5 ft', 15, 'sheet', 15, S.home);
// a tank pad is about 1 ft² for each 30 gal (see the rainwater pad)
const GAL_PER_FT2 = 30;

export const HEAT_OPTIONS = {
  // Solar array (count of panels).
  'solararray.panels': [
    o('used250', 'Used 250 W panels', 1, 'Second-hand panels at a fraction of the price; test each one', [part('Used solar panel, 250 W', 60, 'panel', 1, 'Used solar panel reseller')]),
    o('w200', '200 W 12 V panels', 1, 'Small panels for a 12 V system; easy to carry', [part('Solar panel, 200 W, 12 V, monocrystalline', 150, 'panel', 1, SOLAR, 'parcel')]),
    o('w400', '400 W panels', 2, 'Full-size mono panels; the most watts for the money', [part('Solar panel, 400 W, monocrystalline', 200, 'panel', 1, SOLAR, 'freight')]),
    o('w350black', '350 W all-black panels', 2, 'Black frames and backsheet for a quieter look', [part('Solar panel, 350 W, all-black', 190, 'panel', 1, SOLAR, 'freight')]),
    o('w450bifacial', '450 W bifacial panels', 3, 'Collect reflected light from below on a ground rack', [part('Bifacial solar panel, 450 W', 260, 'panel', 1, SOLAR, 'freight')]),
  ],
  'solararray.racking': [
    // a post and two rails of 2x6 a panel, clamps a panel
    o('wood', 'Treated-wood ground rack', 1, 'Posts and rails you cut yourself', [use('pt4x4', 1), use('pt2x6', 1 / 2), part('Solar panel mid and end clamps, set for one panel', 8, 'set', 1, SOLAR, 'parcel')], { hours: 100 }),
    // two 14 ft rails carry about four panels; a 10 ft pipe leg for each two panels
    o('rails', 'Aluminium rails on steel pipe', 2, 'Rails on pipe legs set in concrete', [part('Aluminium solar rail, 14 ft', 60, 'rail', 2, SOLAR, 'freight'), part('Galvanised steel pipe, 2 in x 10 ft', 45, 'pipe', 2, S.home), part('Solar panel mid and end clamps, set for one panel', 8, 'set', 1, SOLAR, 'parcel')]),
    o('kit', 'Ground-mount kit', 2, 'Pre-cut racking with every fitting', [part('Ground-mount racking kit, per panel', 90, 'kit', 1, SOLAR, 'freight')]),
    // one pole mount and pole for each four panels
    o('pole', 'Pole mount with seasonal tilt', 3, 'Clear of snow and grazing animals; tilt it twice a year', [part('Top-of-pole solar mount, 4 panels', 600, 'mount', 4, SOLAR, 'freight'), part('Steel pipe, 4 in Schedule 40, 21 ft', 250, 'pipe', 4, S.building)]),
  ],
  'solararray.inverter': [
    o('aio3', '3 kW all-in-one inverter', 1, 'Inverter and solar charger in one box, 24 V', [part('All-in-one inverter with MPPT charger, 3 kW, 24 V', 600, 'inverter', 1, SOLAR, 'parcel')]),
    o('aio6', '6 kW split-phase inverter', 2, 'Runs 240 V well pumps and tools, 48 V', [part('All-in-one inverter with MPPT charger, 6 kW, 48 V, split phase', 1400, 'inverter', 1, SOLAR, 'freight')]),
    o('hybrid8', '8 kW hybrid inverter', 3, 'Large loads and a generator input', [part('Hybrid inverter, 8 kW, 48 V, split phase', 2800, 'inverter', 1, SOLAR, 'freight')]),
  ],
  'solararray.battery': [
    // four batteries in the bank
    o('agm', 'AGM batteries, four of 12 V 100 Ah', 1, 'Sealed lead batteries; use only half their energy', [part('AGM battery, 12 V 100 Ah', 200, 'battery', 1 / 4, SOLAR, 'freight')]),
    o('lfp12', 'LiFePO4 batteries, four of 12 V 100 Ah', 2, 'Lithium iron phosphate; deep cycles for years', [part('LiFePO4 battery, 12 V 100 Ah', 300, 'battery', 1 / 4, SOLAR, 'freight')]),
    // two rack batteries
    o('rack', 'Two 48 V rack batteries', 2, 'Server-rack lithium batteries that talk to the inverter', [part('LiFePO4 rack battery, 48 V, 5.12 kWh', 1400, 'battery', 1 / 2, SOLAR, 'freight')]),
    o('wall', 'One 48 V wall battery', 3, 'A large wall-hung pack with its own display', [part('LiFePO4 wall battery, 48 V, 14.3 kWh', 4000, 'battery', 1, SOLAR, 'freight')]),
  ],
  'solararray.wiring': [
    // 100 ft of PV wire for each four panels, a 4-string combiner for each 16, a pack of connectors for each 8
    o('basic', 'PV wire, combiner and connectors', 1, 'Wires, a combiner box with breakers and MC4 plugs', [part('PV wire, 10 AWG, 100 ft', 60, 'reel', 4, SOLAR, 'parcel'), part('PV combiner box, 4 strings, with breakers', 120, 'box', 16, SOLAR, 'parcel'), part('MC4 connector pairs, pack of 10', 15, 'pack', 8, SOLAR, 'parcel')]),
    // plus a 10 ft length of conduit a panel and a disconnect
    o('conduit', 'In conduit with a disconnect', 2, 'Buried in conduit, with a DC disconnect at the house', [part('PV wire, 10 AWG, 100 ft', 60, 'reel', 4, SOLAR, 'parcel'), part('PV combiner box, 4 strings, with breakers', 120, 'box', 16, SOLAR, 'parcel'), part('PVC conduit, Schedule 40, 1 in x 10 ft', 8, 'length', 1, S.home), part('DC disconnect switch, 600 V', 120, 'switch', 24, SOLAR, 'parcel')]),
  ],
  'solararray.monitoring': [
    o('shunt', 'Battery monitor with shunt', 1, 'Shows the state of charge exactly', [part('Battery monitor with 500 A shunt', 60, 'monitor', 1, SOLAR, 'parcel')]),
    o('wifi', 'Wi-Fi inverter monitor', 2, 'Readings on a phone', [part('Wi-Fi monitoring module for the inverter', 80, 'module', 1, SOLAR, 'parcel')]),
    o('system', 'System monitor with screen', 3, 'A wall screen, history and remote alerts', [part('System monitor with touch screen and remote access', 250, 'monitor', 1, SOLAR, 'parcel')]),
  ],

  // Small wind turbine (count of turbines).
  'windturbine.turbine': [
    o('w400', '400 W turbine', 1, 'A small turbine for a windy site and a 24 V bank', [part('Small wind turbine, 400 W, 24 V', 400, 'turbine', 1, S.online, 'parcel')]),
    o('w1000', '1,000 W turbine', 2, 'A larger rotor; worth it only with steady wind', [part('Small wind turbine, 1000 W, 48 V', 1200, 'turbine', 1, S.online, 'freight')]),
    o('w3000', '3,000 W turbine', 3, 'A serious turbine on a tall tower', [part('Small wind turbine, 3000 W, 48 V', 4000, 'turbine', 1, S.online, 'freight')]),
  ],
  'windturbine.tower': [
    // two 21 ft pipes, a guy kit and four anchors a tower
    o('pipe', 'Guyed steel pipe, about 40 ft', 1, 'Pipe sections on four guy wires', [part('Galvanised steel pipe, 2.5 in x 21 ft', 90, 'pipe', 1 / 2, S.building), part('Guy wire kit, 4-way, for a 40 ft tower', 150, 'kit', 1, S.online, 'parcel'), part('Earth anchor, 4 ft', 25, 'anchor', 1 / 4, S.farm)], { hours: 800 }),
    o('tilt', 'Tilt-up guyed tower, 45 ft', 2, 'Lowers on a hinge to service the turbine', [part('Tilt-up tower kit, 45 ft', 1500, 'kit', 1, S.online, 'freight')], { hours: 1200 }),
    // three yards of concrete in the base
    o('lattice', 'Free-standing lattice tower, 60 ft', 3, 'No guy wires; needs a crane or gin pole', [part('Lattice tower kit, 60 ft', 5000, 'kit', 1, S.online, 'freight'), part('Ready-mix concrete', 145, 'yd³', 1 / 3, 'Local ready-mix supplier')], { hours: 2400 }),
  ],
  'windturbine.controller': [
    o('basic', 'Charge controller with dump load', 1, 'Brakes the turbine and dumps surplus into a heater', [part('Wind charge controller with dump load', 150, 'controller', 1, S.online, 'parcel')]),
    o('mppt', 'Wind MPPT controller', 2, 'Gets more from light winds', [part('Wind MPPT charge controller with dump load', 400, 'controller', 1, S.online, 'parcel')]),
    o('hybrid', 'Hybrid wind-solar controller', 3, 'One box for the turbine and a few panels', [part('Hybrid wind and solar charge controller', 700, 'controller', 1, S.online, 'parcel')]),
  ],
  'windturbine.wiring': [
    o('direct', 'Direct-burial cable, 100 ft', 1, 'Buried 18 in deep', [part('Direct-burial cable, 10 AWG, 3 wire, 100 ft', 120, 'reel', 1, S.home)]),
    // ten conduit lengths for 100 ft
    o('conduit', 'Cable in conduit, 100 ft', 2, 'Protected from shovels and rodents', [part('Direct-burial cable, 10 AWG, 3 wire, 100 ft', 120, 'reel', 1, S.home), part('PVC conduit, Schedule 40, 1 in x 10 ft', 8, 'length', 1 / 10, S.home)]),
    o('heavy', 'Heavy cable, 250 ft', 3, 'For a tower far from the batteries', [part('Direct-burial cable, 6 AWG, 3 wire, 250 ft', 500, 'reel', 1, S.home)]),
  ],

  // Biogas digester (tank, gal of digester).
  'biogas.digester': [
    o('ibc', 'IBC tote digester', 1, 'A tote with an inlet, outlet and gas valve; insulate it in winter', [part('IBC tote, 275 gal, food-grade, reconditioned', 175, 'tote', 275, 'Local IBC tote reseller'), part('Digester fittings: bulkheads, valves and gas outlet', 60, 'set', 275, S.home)]),
    // a kit digests about 300 gal
    o('kit', 'Flexible digester kit', 2, 'A ready bag digester with its fittings', [part('Flexible home biogas digester kit, about 300 gal', 900, 'kit', 300, S.online, 'freight')]),
    o('tank', 'Buried poly tank digester', 3, 'A tank buried for steady warmth all year', [part('Polyethylene tank, by the gallon of capacity', 1.2, 'gal', 1, S.farm, 'freight'), part('Digester fittings: bulkheads, valves and gas outlet', 60, 'set', 275, S.home)], { hours: 0.5 }),
  ],
  'biogas.gasstore': [
    o('bag', 'PVC gas bag', 1, 'A bag that fills and is weighted to push the gas', [part('PVC biogas storage bag, about 1 m³', 60, 'bag', 275, S.online, 'parcel')]),
    // a drum floating in a drum: two drums for each 275 gal of digester
    o('drum', 'Floating drum holder', 2, 'One drum rises in another filled with water', [use('drum55', 137.5)]),
  ],
  'biogas.piping': [
    o('pvc', 'PVC line with a water trap', 1, 'Rigid pipe with a trap to drain condensate', [part('PVC pipe, 3/4 in x 10 ft', 5, 'pipe', 1 / 3, S.home), part('Water trap and pressure relief kit', 40, 'kit', 1, S.online, 'parcel')]),
    o('hose', 'Gas hose with an H2S scrubber', 2, 'Cleans the gas so burners last', [part('Gas hose, 1/2 in x 50 ft', 45, 'hose', 1, S.home), part('H2S scrubber with iron sponge', 60, 'scrubber', 1, S.online, 'parcel')]),
  ],
  'biogas.burner': [
    o('single', 'Single biogas burner', 1, 'One ring for a kettle or pot', [part('Biogas stove burner, single', 60, 'burner', 1, S.online, 'parcel')]),
    o('double', 'Double biogas burner', 2, 'Two rings for daily cooking', [part('Biogas stove burner, double', 120, 'burner', 1, S.online, 'parcel')]),
  ],
  'biogas.inlet': [
    o('funnel', 'Feed pipe with a funnel', 1, 'Scraps mixed with water by hand', [use('pvc4', 1), part('Large funnel, 12 in', 10, 'funnel', 1, S.home)]),
    o('grinder', 'Feed pipe with a grinder', 2, 'Grinds scraps for faster digestion', [use('pvc4', 1), part('Food-waste grinder, 1/2 hp', 120, 'grinder', 1, S.home)]),
  ],

  // Rocket mass heater (area, a bench 10 x 2.5 x 1.5 ft by default): perim in ft, vol in yd³.
  'rmh.barrel': [
    o('used', 'Used steel drum', 1, 'Burn off the paint outdoors before use', [part('Steel drum, 55 gal, open head, used', 20, 'drum', 1, S.salvage)]),
    o('new', 'New unlined steel drum', 2, 'Clean steel with no coating to burn off', [part('Steel drum, 55 gal, open head, new, unlined', 90, 'drum', 1, S.online, 'freight')]),
  ],
  'rmh.core': [
    // about 60 firebricks for a 6 in J-tube, 90 for an 8 in
    o('brick6', '6 in firebrick core', 1, 'For a room or a small cabin', [FIREBRICK(1 / 60), MORTAR(1 / 2)]),
    o('brick8', '8 in firebrick core', 2, 'More heat for a larger space', [FIREBRICK(1 / 90), MORTAR(1 / 3)]),
    o('cast8', '8 in cast refractory core', 3, 'Cast in a form; smooth and tight', [CASTABLE(1 / 4), BLANKET(1)]),
  ],
  'rmh.duct': [
    // about 20 ft of duct for a 25 ft bench perimeter: a 2 ft length for each 2.5 ft
    o('pipe', 'Steel stove pipe', 1, 'Runs through the bench and out', [PIPE6(2.5)]),
    o('clay', 'Clay flue tiles', 2, 'Lasts as long as the bench', [part('Clay flue liner, 8 x 8 in x 2 ft', 20, 'liner', 2.5, 'Hearth and masonry supplier')], { natural: true }),
    o('flex', 'Stainless flexible liner', 3, 'Bends round corners in one piece', [part('Stainless flexible chimney liner, 6 in, per ft', 20, 'ft', 1.25, 'Hearth and masonry supplier', 'parcel')]),
  ],
  'rmh.mass': [
    // cob: a third clay, two thirds sand, a bale of straw for each half yard
    o('cob', 'Cob', 1, 'Clay, sand and straw mixed by foot', [CLAY(3), use('sand', 1.5), STRAW(1 / 2)], { natural: true, hours: 100 }),
    o('urbanite', 'Broken concrete in cob', 1, 'Free salvaged concrete packed in cob', [part('Broken concrete (urbanite), salvaged', 0, 'yd³', 1.5, S.salvage), CLAY(6), use('sand', 3)], { hours: 90 }),
    // a ton of stone fills about 0.7 yd³
    o('stone', 'Stone in cob', 2, 'Stones hold more heat than cob alone', [use('fieldstone', 0.7), CLAY(6), use('sand', 3)], { natural: true, hours: 80 }),
    // about 600 bricks a yard with their mortar
    o('brick', 'Brick', 3, 'Laid brick; neat and quick to heat', [part('Common clay brick', 0.8, 'brick', 1 / 600, S.building), part('Mortar mix, 80 lb bag', 8, 'bag', 1 / 10, S.home)], { hours: 60 }),
  ],
  'rmh.riser': [
    // 50 bricks and two bags of perlite round them
    o('brick', 'Firebrick riser in perlite', 1, 'A brick chimney inside the drum, insulated', [FIREBRICK(1 / 50), PERLITE(1 / 2)]),
    // a blanket wrapped on a thin steel duct
    o('blanket', 'Ceramic fibre riser', 2, 'Light and heats up fast', [BLANKET(1), part('Steel duct, 8 in x 4 ft', 25, 'duct', 1 / 2, S.home)]),
    o('cast', 'Cast refractory riser', 3, 'A cast tube that lasts for years', [CASTABLE(1 / 3)]),
  ],
  'rmh.chimney': [
    // four 2 ft lengths and a thimble through the wall
    o('single', 'Single-wall pipe through a thimble', 1, 'Exhaust is cool by the time it leaves', [PIPE6(1 / 4), part('Wall thimble, 6 in', 60, 'thimble', 1, 'Hearth and masonry supplier')]),
    o('insulated', 'Insulated chimney through the roof', 2, 'Draws well in cold weather', [part('Insulated chimney pipe, 6 in x 3 ft', 150, 'pipe', 1 / 4, 'Hearth and masonry supplier'), part('Chimney roof kit, 6 in', 300, 'kit', 1, 'Hearth and masonry supplier')]),
    o('stainless', 'Stainless insulated chimney', 3, 'All stainless, with a cap', [part('Insulated stainless chimney pipe, 6 in x 3 ft', 200, 'pipe', 1 / 5, 'Hearth and masonry supplier'), part('Chimney roof kit, 6 in', 300, 'kit', 1, 'Hearth and masonry supplier'), part('Chimney cap, 6 in', 30, 'cap', 1, S.home)]),
  ],
  'rmh.cleanout': [
    o('tees', 'Cleanout tees with caps', 1, 'Two tees at the bends', [part('Stove pipe tee with cap, 6 in', 35, 'tee', 1 / 2, S.home)]),
    o('doors', 'Cast-iron cleanout doors', 2, 'Doors set in the bench face', [part('Cast-iron cleanout door, 8 x 8 in', 60, 'door', 1 / 2, 'Hearth and masonry supplier')]),
  ],

  // Cob oven (round, 3 ft across by default): perim in ft, floor and wall in ft².
  'coboven.plinth': [
    // the plinth ring in two courses of the perimeter
    o('urbanite', 'Broken concrete and clay', 1, 'Salvaged concrete chunks laid in clay', [part('Broken concrete (urbanite), salvaged', 0, 'yd³', 8, S.salvage), CLAY(20)], { natural: true, hours: 20 }),
    // a 16 in block for each 1.33 ft of a course; a bag of core fill for each 4 ft
    o('block', 'Concrete block', 2, 'Block filled with gravel and capped', [use('block', 1.33), use('concreteBag', 4)]),
    // a ton of stone for each 10 ft of course
    o('stone', 'Dry-stacked stone', 3, 'A stone drum under the oven', [use('fieldstone', 10)], { natural: true, hours: 30 }),
  ],
  'coboven.hearth': [
    // a 9 x 4.5 in brick is 0.28 ft²; four bottles a ft² under it
    o('bottles', 'Firebrick on glass bottles and clay', 1, 'Bottles in clay insulate under the floor', [FIREBRICK(0.28), part('Empty glass bottles, collected', 0, 'bottle', 0.25, S.salvage)], { natural: true }),
    // a 4 ft³ bag of perlite makes 12 ft² of 4 in layer
    o('perlite', 'Firebrick on perlite', 2, 'A light insulating bed under the bricks', [FIREBRICK(0.28), PERLITE(12)]),
    // a 16 x 16 in stone is 1.78 ft²
    o('cordierite', 'Cordierite baking stones', 3, 'Smooth stones made for baking', [part('Cordierite baking stone, 16 x 16 in', 40, 'stone', 1.78, S.online, 'parcel'), PERLITE(12)]),
  ],
  'coboven.insulation': [
    o('strawclay', 'Straw-clay', 1, 'Light straw dipped in clay slip', [STRAW(30), CLAY(40)], { natural: true }),
    o('perlite', 'Perlite-clay', 2, 'Perlite bound with fire clay; light and heat-proof', [PERLITE(10), part('Fire clay, 50 lb bag', 20, 'bag', 20, 'Hearth and masonry supplier')]),
    o('blanket', 'Ceramic fibre blanket', 3, 'Thin and the best insulator', [BLANKET(50)]),
  ],
  'coboven.dome': [
    // a 4 in dome takes about a bag of sand for each 1.5 ft² with the clay
    o('cob', 'Sand and clay cob', 1, 'Built over a sand form, then scooped out', [CLAY(40), SAND_BAG(1.5)], { natural: true, hours: 50 }),
    // a 2 in cast dome: a bag does 2.6 ft²
    o('castable', 'Castable refractory', 2, 'Cast over a form; heats fast and lasts', [CASTABLE(2.6)], { hours: 30 }),
    // bricks on edge: about six a ft²
    o('firebrick', 'Firebrick dome', 3, 'Laid brick by brick; the classic oven', [FIREBRICK(0.16), MORTAR(5)], { hours: 60 }),
  ],
  'coboven.render': [
    o('earth', 'Earth plaster', 1, 'Clay, sand and fibre; renew each spring', [CLAY(80), SAND_BAG(15), STRAW(100)], { natural: true }),
    // a 50 lb bag of lime does about 40 ft²
    o('lime', 'Lime plaster', 2, 'Sheds rain far better than clay', [part('Hydrated lime, 50 lb bag', 18, 'bag', 40, S.building), SAND_BAG(15)], { natural: true }),
    o('mosaic', 'Lime with tile mosaic', 3, 'Broken tile set in the last coat', [part('Hydrated lime, 50 lb bag', 18, 'bag', 40, S.building), SAND_BAG(15), part('Mosaic tile, per ft²', 8, 'ft²', 1, S.home)]),
  ],
  'coboven.door': [
    o('wood', 'Hardwood door', 1, 'Soak it before closing the oven', [part('Oak board, 1 x 8 in x 4 ft', 20, 'board', 1, S.lumber)], { natural: true }),
    o('steel', 'Steel door with handle', 2, 'Does not char', [part('Steel oven door with handle, 18 x 12 in', 60, 'door', 1, S.online, 'parcel')]),
    o('castiron', 'Cast-iron door with thermometer', 3, 'Shows the heat without opening', [part('Cast-iron oven door with thermometer', 150, 'door', 1, S.online, 'parcel')]),
  ],
  'coboven.roof': [
    // a shelter about 6 x 6 ft: a pole for each 3 ft of oven perimeter, three panels
    o('metal', 'Metal roof on poles', 1, 'Keeps rain off the oven', [use('cedarRound', 3), use('galvPanel', 3)]),
    o('shingles', 'Timber frame and shingles', 2, 'A little house over the oven', [use('pt4x4', 2.4), use('ply12', 9), use('shingles', 9)]),
    o('shakes', 'Timber frame and cedar shakes', 3, 'Cedar posts under shakes', [use('cedar4x4', 2.4), part('Cedar shakes, bundle (about 20 ft²)', 90, 'bundle', 4.75, S.lumber)], { natural: true }),
  ],

  // Outdoor kitchen (area, a counter 8 x 2.5 x 3 ft by default): wall in ft², floor in ft².
  'outdoorkitchen.base': [
    // a 15 ft² stone load and a yard of clay for each 40 ft²
    o('stone', 'Stone and cob', 1, 'Stone walls bedded in cob', [use('fieldstone', 15), CLAY(40)], { natural: true, hours: 30 }),
    // block face 0.89 ft²; an 80 lb bag of stucco covers about 8 ft²
    o('block', 'Block with stucco', 1, 'Block walls with a stucco finish', [use('block', 0.89), part('Stucco mix, 80 lb bag', 12, 'bag', 8, S.home)]),
    o('cedar', 'Cedar-clad timber frame', 2, 'A 2x4 frame clad in cedar pickets', [use('cedar2x4', 6), use('cedarPicket', 2.75)], { natural: true }),
    o('veneer', 'Steel studs, cement board and stone veneer', 3, 'Light frame faced with stone', [part('Steel stud, 3-5/8 in, 20 gauge, 8 ft', 9, 'stud', 8, S.building), CEMENT_BOARD, part('Manufactured stone veneer, box (10 ft²)', 90, 'box', 10, S.home)], { hours: 20 }),
  ],
  'outdoorkitchen.countertop': [
    // a 15 ft² box of tile, a bag of thinset for each 40 ft²
    o('tile', 'Tile on cement board', 1, 'Outdoor porcelain tile', [part('Porcelain tile, outdoor, box (about 15 ft²)', 40, 'box', 15, S.home), CEMENT_BOARD, part('Thinset mortar, 50 lb bag', 20, 'bag', 40, S.home)]),
    // a bag of countertop mix makes 3.6 ft² at 2 in
    o('concrete', 'Poured concrete', 2, 'Cast in place and sealed', [part('Countertop concrete mix, 80 lb bag', 15, 'bag', 3.6, S.home), CEMENT_BOARD], { hours: 20 }),
    o('granite', 'Granite slab', 3, 'Cut and polished by a stone shop', [part('Granite countertop, cut to size, per ft²', 60, 'ft²', 1, 'Local stone fabricator')]),
  ],
  'outdoorkitchen.cooking': [
    // a ring of 40 bricks under a grate
    o('wood', 'Wood-fired grill on firebrick', 1, 'A brick firebox under a cast-iron grate', [FIREBRICK(1 / 40), part('Cast-iron grill grate, 24 x 18 in', 60, 'grate', 1, S.home)], { natural: true }),
    o('grill', 'Drop-in propane grill', 2, 'A 30 in grill head built into the counter', [part('Drop-in propane grill head, 30 in', 700, 'grill', 1, S.home, 'freight'), use('propaneTank', 1)]),
    o('grillburner', 'Grill and side burner', 3, 'A 32 in grill with a side burner for pots', [part('Drop-in propane grill head, 32 in', 1200, 'grill', 1, S.home, 'freight'), part('Drop-in propane side burner', 300, 'burner', 1, S.home, 'parcel'), use('propaneTank', 1)]),
  ],
  'outdoorkitchen.sink': [
    o('cold', 'Bar sink with a cold tap', 1, 'Fed by a garden hose line', [part('Stainless bar sink, 15 x 15 in', 80, 'sink', 1, S.home), part('Outdoor faucet, cold only', 40, 'faucet', 1, S.home)]),
    o('hot', 'Sink with hot and cold water', 2, 'A small water heater under the counter', [part('Stainless sink, 20 x 15 in', 120, 'sink', 1, S.home), part('Outdoor kitchen faucet, hot and cold', 120, 'faucet', 1, S.home), part('Point-of-use electric water heater, 2.5 gal', 200, 'heater', 1, S.home)]),
  ],
  'outdoorkitchen.shade': [
    // a 12 ft sail covers the area; two posts
    o('sail', 'Shade sail', 1, 'A sail on two posts and the house wall', [part('Shade sail, 12 ft square, with hardware', 70, 'sail', 144, S.home, 'parcel'), use('pt4x4', 35)]),
    // posts for each 18 ft², a 12 ft 2x6 for each 10 ft², 2x2 slats 4 ft² each
    o('pergola', 'Timber pergola', 2, 'Slatted shade on posts and beams', [use('pt4x4', 18), use('pt2x6x12', 10), part('Pressure-treated board, 2 in x 2 in x 8 ft', 4, 'board', 4, S.lumber)]),
    o('roof', 'Metal roof on cedar posts', 3, 'Cooks in the rain', [use('cedar4x4', 18), use('pt2x6x12', 10), use('galvPanel', 16), use('roofScrews', 400)]),
  ],

  // Wood-fired hot tub (tank, gal). Tubs by size.
  'hottub.tub': [
    o('stock300', 'Galvanised stock tank, 300 gal', 1, 'A round-end stock tank', [part('Galvanised stock tank, 300 gal', 350, 'tank', 1, S.farm, 'freight')], { fits: [150, 350] }),
    o('poly300', 'Poly stock tank, 300 gal', 2, 'Does not get as hot to the touch', [part('Polyethylene stock tank, 300 gal', 450, 'tank', 1, S.farm, 'freight')], { fits: [150, 350] }),
    o('stock700', 'Galvanised round tank, 8 ft, 700 gal', 1, 'Room for four to six people', [part('Galvanised round stock tank, 8 ft, about 700 gal', 600, 'tank', 1, S.farm, 'freight')], { fits: [400, 700] }),
    o('shell', 'Fibreglass tub shell, 400 gal', 2, 'Smooth seats moulded in', [part('Fibreglass hot tub shell, about 400 gal', 1200, 'shell', 1, S.online, 'freight')], { fits: [300, 550] }),
    o('cedar5', 'Cedar tub kit, 5 ft round', 3, 'Staves swell tight; about 400 gal', [part('Cedar hot tub kit, 5 ft round, about 400 gal', 3000, 'kit', 1, S.online, 'freight')], { fits: [300, 500], natural: true }),
    o('cedar6', 'Cedar tub kit, 6 ft round', 3, 'About 600 gal', [part('Cedar hot tub kit, 6 ft round, about 600 gal', 4000, 'kit', 1, S.online, 'freight')], { fits: [500, 700], natural: true }),
  ],
  'hottub.heater': [
    o('coil', 'Copper coil in a wood stove', 1, 'Water loops through a coil in a small stove; never fire it without water flowing', [part('Copper tubing, 1/2 in x 50 ft', 120, 'coil', 1, S.home), part('Small steel wood stove, 2 ft³ firebox', 300, 'stove', 1, S.home, 'freight'), part('High-temperature hose, 3/4 in x 25 ft', 40, 'hose', 1, S.home)]),
    o('snorkel', 'Submerged snorkel stove', 2, 'A stove inside the tub: heats fastest', [part('Submerged wood-fired hot tub heater', 1000, 'heater', 1, S.online, 'freight')]),
    o('external', 'External wood-fired heater', 3, 'A boiler beside the tub; no fire in the water', [part('External wood-fired hot tub heater', 1800, 'heater', 1, S.online, 'freight')]),
  ],
  'hottub.cover': [
    // about 28 ft² of water for 400 gal
    o('bubble', 'Solar bubble cover', 1, 'Floats on the water; keeps in some heat', [part('Solar pool cover, 8 ft round', 30, 'cover', 500, S.home, 'parcel')]),
    o('tarp', 'Insulated tarp', 1, 'Keeps out leaves and holds heat overnight', [part('Insulated tarp, 8 x 10 ft', 40, 'tarp', 700, S.home)]),
    // a 4 x 8 sheet lids about 450 gal; a vinyl wrap over it
    o('foam', 'Rigid foam lid', 2, 'Foam board wrapped in vinyl', [part('XPS foam board, 2 in, 4 x 8 ft', 45, 'sheet', 450, S.home), part('Vinyl fabric, 6 x 8 ft', 20, 'piece', 400, S.home)]),
    // eight 1x6 boards a 400 gal lid
    o('cedar', 'Cedar lid', 3, 'Boards on battens in two halves', [use('cedar1x6', 50)], { natural: true }),
  ],
  'hottub.base': [
    o('gravel', 'Gravel pad', 1, 'Level gravel round the tub', [use('crushed', 80 * GAL_PER_FT2)]),
    // a paver is 1.78 ft², a bag of sand beds 3 ft²
    o('pavers', 'Pavers on sand', 2, 'Firm footing to climb in and out', [use('paver', 1.78 * GAL_PER_FT2), part('All-purpose sand, 50 lb bag', 6, 'bag', 3 * GAL_PER_FT2, S.home)]),
    // a low deck: boards 5.6 ft², joists 9 ft², blocks 12 ft² each
    o('deck', 'Timber deck', 3, 'A low deck round the tub', [part('Pressure-treated deck board, 5/4 x 6 in x 12 ft', 13, 'board', 5.6 * GAL_PER_FT2, S.lumber), use('pt2x8x12', 9 * GAL_PER_FT2), use('deckBlock', 12 * GAL_PER_FT2)], { hours: 1 }),
  ],
  'hottub.drain': [
    o('valve', 'Drain valve and hose', 1, 'Drains by gravity downhill', [part('Bulkhead drain valve, 1 in', 25, 'valve', 1, S.home), part('Garden hose, 5/8 in x 50 ft', 30, 'hose', 1, S.home)]),
    o('pump', 'Pump to the garden', 2, 'Pumps the water out to trees and beds', [part('Submersible utility pump, 1/6 hp', 90, 'pump', 1, S.home), part('Garden hose, 5/8 in x 50 ft', 30, 'hose', 1, S.home)]),
  ],
};

export const HEAT_SUPPLIES = {
  biogas: [
    { ...part('Gas hose, 1/2 in x 25 ft', 25, 'hose', 1, S.home), measure: 'one' },
    { ...part('Hose clamps, pack of 10', 8, 'pack', 1, S.home), measure: 'one' },
    { ...part('pH test strips, pack of 100', 10, 'pack', 1, S.online, 'parcel'), measure: 'one' },
    { ...part('Thread seal tape, 1/2 in roll', 2, 'roll', 1, S.home), measure: 'one' },
  ],
  rmh: [{ ...part('High-temperature silicone, 10 oz', 12, 'tube', 1, S.home), measure: 'one' }],
  // sand for the dome form: a 50 lb bag for each 2 ft² of floor
  coboven: [{ ...SAND_BAG(2), measure: 'floor' }],
  // pavers on the ground round the counter: three times its floor
  outdoorkitchen: [{ ...use('paver', 1.78), measure: 'floor', factor: 3 }],
  hottub: [{ ...part('Floating thermometer', 10, 'thermometer', 1, S.home), measure: 'one' }],
};
