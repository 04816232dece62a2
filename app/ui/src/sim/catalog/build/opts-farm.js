// Build-table options of the farm builds: run-in shelter, smokehouse, root
// cellar, fruit tree guild and beekeeping starter. Covers are worked from each
// product's size against the slot's measure; the sums are noted where not plain.
import { part, option as o, use, STORES as S } from './parts.js';

// A 26 in corrugated panel laps one rib: 24 in x 8 ft = 16 ft².
const PANEL = 16;
const BEES = 'Local beekeeping supplier';
const ROUGH_1x10 = part('Rough-sawn pine board, 1 in x 10 in x 8 ft', 14, 'board', 6.2, S.lumber);
const XPS = (covers) => part('XPS foam board, 2 in, 4 x 8 ft', 45, 'sheet', covers, S.home);

export const FARM_OPTIONS = {
  // Run-in shelter (box, 12 x 10 x 8 ft by default): perim in ft, wall × 0.73
  // for three closed sides, roof and floor in ft².
  'runin.frame': [
    // a post every 8 ft of perimeter; girts and rafters: a 12 ft 2x6 for each 3 ft
    o('poles', 'Round poles, pole-barn style', 1, 'Treated or cedar poles set in the ground', [part('Cedar or pine pole, 6–8 in x 12 ft', 45, 'pole', 8, S.lumber), use('pt2x6x12', 3)], { natural: true, hours: 10 }),
    o('posts', 'Pressure-treated 6x6 posts', 2, 'Square posts that take girts and rafters easily', [part('Pressure-treated post, 6 in x 6 in x 12 ft', 70, 'post', 8, S.lumber), use('pt2x6x12', 3)]),
  ],
  'runin.siding': [
    o('rough', 'Rough-sawn boards', 1, 'Boards from a local mill', [ROUGH_1x10], { natural: true }),
    o('metal', 'Corrugated metal', 1, 'Quick to hang; dents where kicked', [use('galvPanel', PANEL), use('roofScrews', 400)]),
    o('t111', 'T1-11 plywood', 2, 'Flat sheets; paint them', [use('t111', 32)]),
    // the lower half in treated 2x6 (3.67 ft² a board), the upper half in metal
    o('kickwall', 'Metal over a treated kick wall', 2, 'Treated boards where hooves strike, metal above', [use('pt2x6', 7.33), use('galvPanel', 2 * PANEL)]),
    // a 1x8 covers 4.8 ft²
    o('oak', 'Rough-sawn oak boards', 3, 'Hardwood that stands up to kicks and chewing', [part('Rough-sawn oak board, 1 in x 8 in x 8 ft', 25, 'board', 4.8, S.lumber)], { natural: true }),
  ],
  'runin.roofing': [
    o('metal', 'Corrugated metal', 1, 'Panels on purlins', [use('galvPanel', PANEL), use('roofScrews', 400)]),
    // a 3 x 12 ft ribbed panel covers 36 ft²
    o('ribbed', 'Ribbed metal panels', 2, 'Heavier panels that last 40 years', [part('Ribbed metal roof panel, 3 x 12 ft', 45, 'panel', 36, S.home), use('roofScrews', 400)]),
    // four metal panels to one clear one
    o('skylight', 'Metal with clear panels', 2, 'Daylight inside without an opening', [use('galvPanel', PANEL / 0.8), use('polyPanel', PANEL / 0.2), use('roofScrews', 400)]),
    o('shingles', 'Plywood and shingles', 3, 'A quiet roof in rain', [use('ply12', 32), use('shingles', 33.3), part('Roofing felt, 15 lb, 3 x 144 ft roll', 30, 'roll', 400, S.home)]),
  ],
  // Kits by size; the length picks the kit.
  'runin.kit': [
    o('fabric12', 'Steel-frame fabric shelter, 12 x 12 ft', 1, 'Galvanised frame under a fabric cover; portable', [part('Steel-frame fabric run-in shelter kit, 12 x 12 ft', 1800, 'kit', 1, S.farm, 'freight')], { fits: [8, 14] }),
    o('fabric24', 'Steel-frame fabric shelter, 12 x 24 ft', 2, 'For two or three horses or a small herd', [part('Steel-frame fabric run-in shelter kit, 12 x 24 ft', 3200, 'kit', 1, S.farm, 'freight')], { fits: [16, 24] }),
  ],
  'runin.floor': [
    o('gravel', 'Compacted gravel', 1, 'Drains; top up yearly', [use('crushed', 81)], { natural: true }),
    // stone dust 6 in deep: 54 ft² a yard
    o('dust', 'Compacted stone dust', 2, 'Packs hard and level', [part('Stone dust (screenings), bulk', 40, 'yd³', 54, S.gravel)]),
    // a 4 x 6 ft mat covers 24 ft²
    o('mats', 'Rubber mats on gravel', 3, 'Soft, clean footing that is easy to muck', [part('Rubber stall mat, 4 x 6 ft, 3/4 in', 50, 'mat', 24, S.farm), use('crushed', 81)]),
  ],
  'runin.feeder': [
    o('net', 'Slow-feed hay net', 1, 'Stretches hay and cuts waste', [part('Slow-feed hay net, 100 lb', 40, 'net', 1, S.farm)]),
    o('rack', 'Wall hay rack', 1, 'Steel rack at head height', [part('Steel wall hay rack, 3 ft', 60, 'rack', 1, S.farm)]),
    // eight boards for a 6 ft bunk
    o('bunk', 'Wooden hay bunk', 2, 'A low bunk that catches the leaf', [part('Rough-sawn pine board, 2 in x 8 in x 8 ft', 16, 'board', 1 / 8, S.lumber)], { natural: true }),
    o('bale', 'Round-bale feeder', 3, 'Holds a whole round bale', [part('Round-bale feeder, galvanised steel', 450, 'feeder', 1, S.farm, 'freight')]),
  ],
  'runin.trough': [
    o('rubber', 'Rubber tub, 100 gal', 1, 'Does not crack in frost', [part('Rubber stock tank, 100 gal', 120, 'tank', 1, S.farm)]),
    o('poly', 'Poly stock tank, 100 gal', 2, 'Light and easy to clean', [part('Polyethylene stock tank, 100 gal', 150, 'tank', 1, S.farm)]),
    o('steel', 'Galvanised stock tank, 150 gal', 2, 'The classic round-end tank', [part('Galvanised stock tank, 150 gal', 200, 'tank', 1, S.farm)]),
    // a buried 1 in line to the waterer
    o('auto', 'Frost-free automatic waterer', 3, 'Fed by a buried line; never freezes', [part('Frost-free automatic livestock waterer', 800, 'waterer', 1, S.farm, 'freight'), part('PE water pipe, 1 in x 100 ft', 90, 'roll', 1, S.home)], { hours: 800 }),
  ],

  // Smokehouse (box, 4 x 4 x 6.5 ft by default): wall, roof and floor in ft².
  'smokehouse.walls': [
    o('pine', 'Rough-sawn pine boards', 1, 'Untreated boards: never smoke food behind treated wood', [ROUGH_1x10], { natural: true }),
    // a 1x8 covers 4.83 ft²
    o('cedar', 'Cedar boards', 2, 'Tight cedar boards that hold the smoke', [use('cedar1x8', 4.83)], { natural: true }),
    o('block', 'Concrete block', 3, 'Fireproof walls that hold an even heat', [use('block', 0.89)], { hours: 20 }),
  ],
  'smokehouse.roof': [
    o('metal', 'Corrugated metal', 1, 'Panels on purlins', [use('galvPanel', PANEL), use('roofScrews', 400)]),
    o('shingles', 'Plywood and shingles', 2, 'A shingled deck', [use('ply12', 32), use('shingles', 33.3)]),
    // a 3 x 12 ft ribbed panel covers 36 ft²
    o('ribbed', 'Ribbed metal panels', 2, 'Heavier panels', [part('Ribbed metal roof panel, 3 x 12 ft', 45, 'panel', 36, S.home), use('roofScrews', 400)]),
    // 1x4 skip sheathing: a board for each 5 ft²
    o('shakes', 'Cedar shakes', 3, 'Shakes on spaced boards', [part('Pine board, 1 in x 4 in x 8 ft', 5, 'board', 5, S.lumber), part('Cedar shakes, bundle (about 20 ft²)', 90, 'bundle', 20, S.lumber)], { natural: true, hours: 10 }),
  ],
  'smokehouse.firebox': [
    // a 10 ft trench flue: five 2 ft liners; a pit lined with 40 firebricks
    o('pit', 'Fire pit with a buried flue', 1, 'A pit downhill feeds cool smoke up a trench', [part('Clay flue liner, 8 x 8 in x 2 ft', 20, 'liner', 1 / 5, S.building), part('Firebrick, 9 x 4.5 x 2.5 in', 3, 'brick', 1 / 40, S.building)], { natural: true, hours: 600 }),
    // about 80 bricks and two bags of mortar
    o('brick', 'Firebrick firebox', 2, 'A brick box under the floor with an iron door', [part('Firebrick, 9 x 4.5 x 2.5 in', 3, 'brick', 1 / 80, S.building), part('Refractory mortar, 10 lb', 25, 'bag', 1 / 2, S.building)], { hours: 600 }),
    // four 2 ft lengths of pipe
    o('stove', 'Small wood stove', 2, 'A steel stove outside piped into the house', [part('Small steel wood stove, 2 ft³ firebox', 300, 'stove', 1, S.home, 'freight'), part('Stove pipe, 6 in x 2 ft', 15, 'pipe', 1 / 4, S.home)]),
    o('electric', 'Electric element and chip box', 3, 'Steady heat on a controller; needs power', [part('Electric smoker element with controller, 1,500 W', 180, 'element', 1, S.online, 'parcel'), part('Cast-iron smoker chip box', 20, 'box', 1, S.online, 'parcel')]),
  ],
  'smokehouse.racks': [
    // a 4 ft dowel for each 2 ft² of floor
    o('dowels', 'Hardwood dowels', 1, 'Bars to hang sausages and hams', [part('Hardwood dowel, 1 in x 4 ft', 6, 'dowel', 2, S.home)], { natural: true }),
    // a 14 x 24 in grate is 2.33 ft²
    o('grates', 'Nickel-plated grates', 2, 'Shelves for fish and jerky', [part('Nickel-plated cooking grate, 14 x 24 in', 20, 'grate', 2.33, S.home)]),
    // a bar for each 4 ft² and a pack of hooks for each 8 ft²
    o('hooks', 'Stainless bars and S-hooks', 2, 'Hang everything on steel', [part('Stainless steel bar, 1/2 in x 4 ft', 20, 'bar', 4, S.online, 'parcel'), part('Stainless S-hooks, pack of 10', 15, 'pack', 8, S.online, 'parcel')]),
    // an 18 x 24 in rack is 3 ft²
    o('stainless', 'Stainless steel racks', 3, 'Racks that wash clean', [part('Stainless steel smoker rack, 18 x 24 in', 45, 'rack', 3, S.online, 'parcel')]),
  ],
  'smokehouse.vent': [
    // four sliding strips over screened slots
    o('slider', 'Sliding wood vents', 1, 'Slots under the eaves with sliding covers', [part('Cedar strip, 1 x 2 in x 4 ft', 4, 'strip', 1 / 4, S.home), use('meshScreen', 1)], { natural: true }),
    o('gaps', 'Screened eave gaps', 1, 'Open gaps under the roof, screened', [use('meshScreen', 1 / 2)]),
    o('cap', 'Roof vent with a damper', 2, 'Opens and closes to set the draw', [part('Roof vent cap with damper, 6 in', 40, 'vent', 1, S.home)]),
    // three 2 ft pipes, a damper and a cap
    o('chimney', 'Short chimney with a damper', 3, 'A stack that draws in any wind', [part('Stove pipe, 6 in x 2 ft', 15, 'pipe', 1 / 3, S.home), part('Stove pipe damper, 6 in', 15, 'damper', 1, S.home), part('Chimney cap, 6 in', 30, 'cap', 1, S.home)]),
  ],

  // Root cellar (box, 10 x 8 x 7 ft by default): wall in ft², floor × 1.3 of
  // roof, wall × 1.35 of waterproofing, perim × 0.5 ft of shelving.
  'rootcellar.walls': [
    // an 18 in bag lays about 0.6 ft² of wall face; two strands of barbed wire a
    // course: a 1,320 ft roll does about 275 ft²
    o('earthbags', 'Earthbags', 1, 'Bags of damp subsoil tamped in courses', [part('Polypropylene earthbag, 18 x 30 in', 0.5, 'bag', 0.6, S.online, 'parcel'), part('Barbed wire, 4-point, 1,320 ft roll', 90, 'roll', 275, S.farm)], { natural: true, hours: 40 }),
    // block face 0.89 ft²; a #4 bar for each 20 ft² and a bag of core fill for each 4 ft²
    o('block', 'Reinforced concrete block', 2, 'Block with rebar and filled cores', [use('block', 0.89), part('Rebar, #4 x 20 ft', 14, 'bar', 20, S.home), use('concreteBag', 4)], { hours: 20 }),
    // 8 in walls: a yard of concrete for 40 ft²; rented forms
    o('poured', 'Poured concrete walls', 3, 'Formed and poured in a day', [part('Ready-mix concrete', 145, 'yd³', 40, 'Local ready-mix supplier'), part('Wall form rental, per 100 ft² of wall', 150, 'set', 100, S.rental), part('Rebar, #4 x 20 ft', 14, 'bar', 10, S.home)], { hours: 10 }),
  ],
  'rootcellar.roof': [
    // beams 16 in apart: a 12 ft beam for each 13 ft² of roof, plywood over
    o('timber', 'Timber roof under earth', 1, 'Treated beams and plywood under a membrane', [part('Pressure-treated beam, 4 x 8 in x 12 ft', 70, 'beam', 13, S.lumber), use('ply34', 32)], { hours: 10 }),
    // a 6 in slab: 54 ft² a yard; a bar for each 6 ft²; plywood forms on shores
    o('slab', 'Reinforced concrete slab', 2, 'A poured slab that carries the earth above', [part('Ready-mix concrete', 145, 'yd³', 54, 'Local ready-mix supplier'), part('Rebar, #4 x 20 ft', 14, 'bar', 6, S.home), use('ply34', 32), use('pt4x4', 16)], { hours: 15 }),
  ],
  'rootcellar.waterproof': [
    o('poly', 'Heavy polyethylene sheet', 1, 'Two layers of thick plastic against the walls', [part('Polyethylene sheet, 10 mil, 20 x 50 ft', 150, 'roll', 900, S.home)]),
    // a 5 gal pail coats about 100 ft²; a 4 x 50 ft mat covers 190 ft²
    o('coating', 'Rubberised coating and drain mat', 2, 'Painted-on membrane behind a dimpled mat', [part('Rubberised foundation coating, 5 gal', 120, 'pail', 100, S.home), part('Dimpled drainage mat, 4 x 50 ft', 150, 'roll', 190, S.building)]),
    // a 10 x 25 ft sheet covers about 230 ft² with laps
    o('epdm', 'EPDM membrane', 3, 'One-piece rubber that lasts for decades', [part('EPDM rubber membrane, 45 mil, 10 x 25 ft', 250, 'sheet', 230, S.online, 'freight')]),
  ],
  'rootcellar.vents': [
    // an inlet low and an outlet high
    o('pipes', 'Two PVC vent pipes', 1, 'Cold air in low, warm air out high', [use('pvc4', 1 / 2), use('meshScreen', 1 / 2)]),
    o('dampers', 'Insulated pipes with dampers', 2, 'Shut in hard frost', [use('pvc4', 1 / 2), part('Pipe insulation sleeve, 4 in x 6 ft', 15, 'sleeve', 1 / 2, S.home), part('Backdraft damper, 4 in', 15, 'damper', 1 / 2, S.home)]),
    o('fan', 'Pipes with a thermostat fan', 3, 'Pulls in cold night air automatically; needs power', [use('pvc4', 1 / 2), part('Inline duct fan, 4 in', 50, 'fan', 1, S.home), part('Plug-in thermostat controller', 40, 'controller', 1, S.online, 'parcel')]),
  ],
  'rootcellar.door': [
    // two layers of 1x6 boards round a foam core
    o('plank', 'Insulated plank door', 1, 'Boards over a foam core on strap hinges', [part('Pine board, 1 in x 6 in x 8 ft', 8, 'board', 1 / 14, S.lumber), XPS(1), use('tHinge', 1), use('latch', 1)], { natural: true }),
    o('steel', 'Insulated steel door', 2, 'A prehung steel door; seals well', [part('Prehung steel exterior door, 32 x 80 in', 250, 'door', 1, S.home)]),
  ],
  'rootcellar.shelving': [
    // three shelves high: an 8 ft 1x12 gives 8/3 ft of shelf run; a 2x4 upright each 4 ft
    o('wood', 'Untreated wood shelves', 1, 'Slatted shelves that let air round the crates', [part('Pine board, 1 in x 12 in x 8 ft', 20, 'board', 8 / 3, S.lumber), use('spf2x4', 4)], { natural: true }),
    o('wire', 'Wire shelving units', 2, 'Steel units that do not rot in the damp', [part('Wire shelving unit, 48 x 18 x 72 in', 90, 'unit', 4, S.home)]),
  ],
  'rootcellar.excavator': [
    o('hand', 'Dig by hand', 1, 'A pick, shovel and barrow, and a lot of days', [part('Pick mattock', 45, 'tool', 1, S.home), part('Contractor wheelbarrow, 6 ft³', 130, 'barrow', 1, S.home)], { hours: 4000 }),
    o('mini', 'Mini excavator, two days', 2, 'Digs the hole in a day and backfills the next', [part('Mini excavator rental, per day', 350, 'day', 1 / 2, S.rental), part('Delivery and pick-up of a rented machine', 150, 'trip', 1, S.rental)]),
  ],

  // Fruit tree guild (count of trees): each tree with a 6 ft mulched ring.
  'fruitguild.trees': [
    o('bareroot', 'Bare-root trees', 1, 'Semi-dwarf trees shipped dormant in early spring', [part('Bare-root fruit tree, semi-dwarf', 35, 'tree', 1, S.nursery, 'parcel')]),
    o('heritage', 'Heritage varieties, standard rootstock', 2, 'Full-size, long-lived trees of old varieties', [part('Bare-root heritage fruit tree, standard rootstock', 45, 'tree', 1, S.nursery, 'parcel')]),
    o('potted', 'Potted trees, 5 gal', 2, 'Plant any time the ground is open', [part('Potted fruit tree, 5 gal', 60, 'tree', 1, S.nursery)]),
    o('large', 'Large potted trees, 15 gal', 3, 'A head start of two or three years', [part('Potted fruit tree, 15 gal', 150, 'tree', 1, S.nursery)]),
  ],
  'fruitguild.plants': [
    // four packets of seed for each tree's ring
    o('seed', 'Seed and divisions', 1, 'Seed of herbs and flowers, divisions from neighbours', [part('Herb and flower seed, packet', 4, 'packet', 1 / 4, S.nursery, 'parcel')], { natural: true }),
    // five comfrey roots and eight potted herbs around each tree
    o('herbs', 'Comfrey and potted herbs', 2, 'Comfrey for mulch, herbs for pollinators', [part('Comfrey root cutting', 4, 'cutting', 1 / 5, S.nursery, 'parcel'), part('Perennial herb, 4 in pot', 5, 'pot', 1 / 8, S.nursery)], { natural: true }),
    // two nitrogen-fixing shrubs and eight herbs for each tree
    o('shrubs', 'Nitrogen-fixing shrubs and herbs', 3, 'Shrubs that feed the tree, and herbs below', [part('Nitrogen-fixing shrub, 1 gal', 20, 'shrub', 1 / 2, S.nursery), part('Perennial herb, 4 in pot', 5, 'pot', 1 / 8, S.nursery)], { natural: true }),
  ],
  'fruitguild.guards': [
    o('spiral', 'Plastic spiral guards', 1, 'Against voles and rabbits', [part('Spiral tree guard, 24 in', 2, 'guard', 1, S.nursery)]),
    // a 3 x 10 ft roll cuts into five 2 ft guards
    o('mesh', 'Hardware cloth trunk guards', 2, 'Stops voles and rabbits for good', [use('hwCloth14', 5)]),
    // a 12 ft ring of 4 ft wire round each tree: four rings a 50 ft roll; three posts a ring
    o('cage', 'Deer cages on T-posts', 3, 'Wire rings on posts where deer browse', [use('weldedWire', 4), use('tPost', 1 / 3)]),
  ],
  'fruitguild.mulch': [
    // a 6 ft ring 4 in deep is about 0.35 yd³: a yard mulches three trees
    o('chips', 'Arborist wood chips', 1, 'Free from tree crews when they have a load', [part('Arborist wood chips, delivered load', 0, 'yd³', 3, 'Local tree service')], { natural: true }),
    o('straw', 'Straw', 1, 'A bale round each tree', [part('Straw bale, about 14 x 18 x 36 in', 8, 'bale', 1, S.farm)], { natural: true }),
    // five 2 ft³ bags a tree
    o('bark', 'Bagged bark mulch', 2, 'Neat and easy to carry', [part('Bark mulch, 2 ft³ bag', 5, 'bag', 1 / 5, S.home)]),
    o('compost', 'Compost under wood chips', 3, 'Feeds the soil and holds water', [use('compostBulk', 3), part('Wood chips, bulk', 30, 'yd³', 3, S.gravel)], { natural: true }),
  ],
  'fruitguild.stakes': [
    // two stakes and two ties a tree
    o('wood', 'Wooden stakes and ties', 1, 'Two stakes for the first years', [part('Wooden tree stake, 2 x 2 in x 6 ft', 4, 'stake', 1 / 2, S.home), part('Tree tie strap, 24 in', 3, 'strap', 1 / 2, S.nursery)], { natural: true }),
    o('tpost', 'T-post and strap', 2, 'One steel post a tree', [use('tPost', 1), part('Tree tie strap, 24 in', 3, 'strap', 1, S.nursery)]),
  ],
  'fruitguild.drip': [
    // about 30 ft of tubing a tree; two bubblers a tree
    o('bubblers', 'Drip line with bubblers', 2, 'Deep water at the root zone', [part('Drip tubing, 1/2 in x 100 ft', 20, 'roll', 3, S.home), part('Adjustable bubbler emitter, pack of 10', 10, 'pack', 5, S.home)]),
    o('ollas', 'Buried clay ollas', 3, 'Two pots a tree, filled by hand weekly', [part('Unglazed clay olla, about 1.5 gal', 25, 'olla', 1 / 2, S.online, 'parcel')], { natural: true }),
  ],

  // Beekeeping starter (count of hives).
  'beehives.hive': [
    // four 1x12 boards for a 4 ft top-bar hive
    o('topbar', 'Home-built top-bar hive', 1, 'A trough with bars; no frames, no lifting boxes', [part('Pine board, 1 in x 12 in x 8 ft', 20, 'board', 1 / 4, S.lumber)], { natural: true, hours: 400 }),
    o('lang8', '8-frame Langstroth hive', 2, 'Two deeps and a super; lighter boxes to lift', [part('8-frame Langstroth hive kit, 2 deeps and a super, unassembled', 180, 'hive', 1, BEES, 'parcel')]),
    o('lang10', '10-frame Langstroth hive', 2, 'The standard hive; parts fit everywhere', [part('10-frame Langstroth hive kit, 2 deeps and a super, unassembled', 200, 'hive', 1, BEES, 'parcel')]),
    o('warre', 'Warré hive', 3, 'Small boxes added below; bees build their own comb', [part('Warré hive, 3 boxes with roof, assembled', 300, 'hive', 1, BEES, 'parcel')], { natural: true }),
  ],
  'beehives.bees': [
    o('package', 'Package bees', 1, '3 lb of bees with a mated queen', [part('Package bees, 3 lb with a mated queen', 180, 'package', 1, BEES)]),
    o('nuc', 'Nucleus colony', 2, 'Five frames with brood and a laying queen; builds up faster', [part('Nucleus colony, 5 frames', 220, 'nuc', 1, BEES)]),
  ],
  'beehives.gear': [
    o('basic', 'Veil, gloves and smoker', 1, 'The least to open a hive', [part('Beekeeping veil', 25, 'veil', 1, BEES, 'parcel'), part('Beekeeping gloves, goatskin', 20, 'pair', 1, BEES, 'parcel'), part('Bee smoker, stainless', 35, 'smoker', 1, BEES, 'parcel')]),
    o('jacket', 'Ventilated jacket, gloves and smoker', 2, 'A jacket with a zip-on veil', [part('Beekeeping jacket with veil, ventilated', 90, 'jacket', 1, BEES, 'parcel'), part('Beekeeping gloves, goatskin', 20, 'pair', 1, BEES, 'parcel'), part('Bee smoker, stainless', 35, 'smoker', 1, BEES, 'parcel')]),
    o('suit', 'Full suit, smoker and extractor', 3, 'A full suit and a hand extractor for the harvest', [part('Beekeeping suit with veil, ventilated', 150, 'suit', 1, BEES, 'parcel'), part('Beekeeping gloves, goatskin', 20, 'pair', 1, BEES, 'parcel'), part('Bee smoker, stainless', 35, 'smoker', 1, BEES, 'parcel'), part('Honey extractor, 2-frame, hand-cranked', 180, 'extractor', 1, BEES, 'parcel')]),
  ],
  'beehives.stand': [
    // four blocks and a treated 2x4 frame for each hive
    o('blocks', 'Blocks and treated rails', 1, 'Keeps the hive off damp ground', [use('block', 1 / 4), use('pt2x4', 1)]),
    o('steel', 'Steel hive stand', 2, 'Level legs and a frame rest', [part('Hive stand, steel, for one hive', 40, 'stand', 1, BEES, 'parcel')]),
  ],
  'beehives.feeder': [
    o('jar', 'Entrance jar feeder', 1, 'Cheap; robbers find it', [part('Entrance feeder with jar', 8, 'feeder', 1, BEES, 'parcel')]),
    o('frame', 'In-hive frame feeder', 1, 'Takes the place of a frame', [part('In-hive frame feeder', 10, 'feeder', 1, BEES, 'parcel')]),
    o('top', 'Hive-top feeder', 2, 'Holds two gallons under the lid', [part('Hive-top feeder', 30, 'feeder', 1, BEES, 'parcel')]),
  ],
};

export const FARM_SUPPLIES = {
  smokehouse: [
    // a footing course of blocks round the edge (16 in a block)
    { ...use('block', 1.33), measure: 'perim' },
    { ...part('Smoker thermometer with probe, 50–550 °F', 25, 'thermometer', 1, S.home), measure: 'one' },
    { ...part('Stainless S-hooks, pack of 10', 15, 'pack', 1, S.online, 'parcel'), measure: 'one' },
    { ...part('Exterior screws, 2.5 in, 1 lb box', 10, 'box', 50, S.home), measure: 'wall' },
    // gravel round the firebox and under the floor, 4 in deep
    { ...use('crushed', 81), measure: 'floor', factor: 1.5 },
  ],
  rootcellar: [
    // 4 in of gravel under the floor
    { ...use('crushed', 81), measure: 'floor' },
    // foam over the roof before the earth goes on
    { ...XPS(32), measure: 'floor', factor: 1.3 },
    { ...part('Hygrometer and thermometer, digital', 15, 'meter', 1, S.home, 'parcel'), measure: 'one' },
    { ...part('Perforated drain pipe with sock, 4 in x 100 ft', 90, 'roll', 1, S.home), measure: 'one' },
  ],
  // two bags of compost to plant each tree
  fruitguild: [{ ...use('bagCompost', 1 / 2), measure: 'n' }],
  beehives: [
    { ...part('Hive tool', 12, 'tool', 1, BEES, 'parcel'), measure: 'one' },
    { ...part('Bee brush', 8, 'brush', 1, BEES, 'parcel'), measure: 'one' },
    { ...part('Smoker fuel, pine pellets, 2 lb', 10, 'bag', 1, BEES, 'parcel'), measure: 'one' },
  ],
};
