// Build-table options of the yurt, geodesic dome, earthbag roundhouse and
// straw-bale cabin. Covers are worked from each product's size against the
// slot's measure; the sums are noted where not plain.
import { part, option as o, use, STORES as S } from './parts.js';

const SUBFLOOR = part('Tongue-and-groove subfloor, 3/4 in, 4 x 8 ft', 35, 'sheet', 30, S.lumber);
const XPS = (covers) => part('XPS foam board, 2 in, 4 x 8 ft', 45, 'sheet', covers, S.home);
const CLAY = (covers) => part('Clay subsoil, bulk', 30, 'yd³', covers, S.gravel);
const STRAW = (covers) => part('Straw bale, about 14 x 18 x 36 in', 8, 'bale', covers, S.farm);
const LIME = (covers) => part('Hydrated lime, 50 lb bag', 18, 'bag', covers, S.building);
const EARTHBAG = (covers) => part('Polypropylene earthbag, 18 x 30 in', 0.5, 'bag', covers, S.online, 'parcel');
const REBAR = (covers) => part('Rebar, #4 x 20 ft', 14, 'bar', covers, S.home);
const READY = (covers) => part('Ready-mix concrete', 145, 'yd³', covers, 'Local ready-mix supplier');
const LINSEED = part('Boiled linseed oil, 1 gal', 60, 'can', 100, S.home);
const EPDM = part('EPDM rubber membrane, 45 mil, 10 x 25 ft', 250, 'sheet', 230, S.online, 'freight');
// fabric by the yard, 60 in wide: 15 ft², about 12 after seams
const CANVAS = part('Treated cotton canvas, 10 oz, per yd (60 in wide)', 12, 'yd', 12, S.online, 'parcel');
const VINYL = part('Vinyl-coated polyester, 18 oz, per yd (61 in wide)', 18, 'yd', 12, S.online, 'parcel');
const TARP = part('Heavy-duty poly tarp, 20 x 30 ft', 120, 'tarp', 540, S.home);
const REFLECTIVE = part('Reflective bubble insulation, 4 x 125 ft', 140, 'roll', 500, S.home);
const POLYFILL = part('Polyester insulation batting, 4 x 25 ft', 70, 'roll', 100, S.online, 'parcel');
const WOOLFELT = part('Wool felt insulation, per ft²', 2.5, 'ft²', 1, S.online, 'parcel');
const STEEL_DOOR = part('Prehung steel exterior door, 32 x 80 in', 250, 'door', 1, S.home);
const WOOD_DOOR = part('Prehung solid wood exterior door, 32 x 80 in', 900, 'door', 1, S.home, 'freight');
const HOME_DOOR = [part('Exterior plywood, 1/2 in, 4 x 8 ft', 40, 'sheet', 1, S.lumber), XPS(1), use('spf2x4', 1 / 4), use('tHinge', 1), use('latch', 1)];

// Round platforms: a block for each 20 ft², joists 9 ft² a board, subfloor 30 ft² a sheet.
const PLATFORMS = [
  o('blocks', 'Wood platform on deck blocks', 1, 'Joists and subfloor on blocks over gravel', [use('deckBlock', 20), use('pt2x8x12', 9), SUBFLOOR], { hours: 5 }),
  // a pier for each 24 ft², two bags each; foam under the subfloor
  o('piers', 'Insulated platform on piers', 2, 'Foam between the joists keeps the floor warm', [use('formTube', 24), use('concreteBag', 12), use('pt2x8x12', 9), SUBFLOOR, XPS(32)], { hours: 10 }),
  // 4 in of gravel, 2 in of earthen mix, oiled
  o('earthen', 'Earthen floor on gravel', 1, 'Tamped clay and sand, sealed with linseed oil', [use('crushed', 81), CLAY(162), LINSEED], { natural: true, hours: 20 }),
];

export const NATURAL_OPTIONS = {
  // Yurt (round, 16 ft across by default): wall and roof in ft², perim in ft.
  'yurt.platform': PLATFORMS,
  'yurt.lattice': [
    // strips crossing at 12 in: about 2.7 ft² of wall for each 8 ft strip; a pack of bolts for each 30 ft²
    o('strips', 'Home-made lattice', 1, 'Strips drilled and bolted at each crossing', [use('furring', 2.7), part('Lattice bolts and washers, pack of 100', 20, 'pack', 30, S.home)], { natural: true, hours: 20 }),
    o('kit', 'Pre-drilled lattice wall', 2, 'Ready lattice sections that fold open', [part('Yurt lattice wall, pre-drilled, per ft² of wall', 5, 'ft²', 1, S.online, 'freight')]),
    o('panels', 'Framed wall panels', 3, 'Short framed panels that take insulation', [use('spf2x4', 6.5), part('Exterior plywood, 1/2 in, 4 x 8 ft', 40, 'sheet', 30, S.lumber)], { hours: 10 }),
  ],
  'yurt.rafters': [
    // a rafter for each foot of wall, about 10 ft long: one for each 5.2 ft² of roof
    o('poles', 'Peeled poles', 1, 'Saplings cut and peeled', [use('cedarRound', 5.2)], { natural: true, hours: 10 }),
    o('studs', '2x4 rafters', 1, 'Cut and drilled from studs', [part('SPF stud, 2 in x 4 in x 10 ft', 6, 'stud', 5.2, S.lumber)]),
    o('deep', '2x6 rafters for snow', 2, 'Deeper rafters for snow country', [part('SPF board, 2 in x 6 in x 10 ft', 10, 'board', 5.2, S.lumber)]),
    o('kit', 'Pre-cut rafter kit', 3, 'Cut, drilled and pinned to fit the crown', [part('Yurt rafter, pre-cut and drilled', 30, 'rafter', 5.2, S.online, 'freight')]),
  ],
  'yurt.crown': [
    // a ring laminated from two sheets and a clear cap
    o('plywood', 'Laminated plywood ring', 1, 'Plywood rings glued up with a clear cap', [use('ply34', 1 / 2), part('Clear polycarbonate sheet, 4 x 4 ft', 60, 'sheet', 1, S.home)]),
    o('steel', 'Steel compression ring with dome', 2, 'A welded ring that takes the rafters', [part('Steel yurt compression ring with dome, 3 ft', 500, 'ring', 1, S.online, 'freight')]),
    o('bentwood', 'Bentwood crown with dome', 3, 'A steam-bent wooden crown', [part('Bentwood yurt crown with acrylic dome, 4 ft', 1200, 'crown', 1, S.online, 'freight')], { natural: true }),
  ],
  'yurt.roofcover': [
    o('canvas', 'Treated canvas', 1, 'Breathes; retreat every few years', [CANVAS], { natural: true }),
    o('tarp', 'Heavy poly tarp', 1, 'Cheap and waterproof; cracks in sun after a few years', [TARP]),
    o('vinyl', 'Architectural vinyl', 2, 'The usual yurt top; lasts 10–15 years', [VINYL]),
    o('shingles', 'Plywood and shingles', 2, 'A hard roof on the rafters', [part('Exterior plywood, 1/2 in, 4 x 8 ft', 40, 'sheet', 30, S.lumber), use('shingles', 33.3)], { hours: 10 }),
    o('acrylic', 'Solution-dyed acrylic', 3, 'Holds its colour and breathes', [part('Solution-dyed acrylic fabric, per yd (60 in wide)', 25, 'yd', 12, S.online, 'parcel')]),
    // pie-shaped cuts waste a sixth: a 30 ft² panel covers 25
    o('metal', 'Metal on a plywood deck', 3, 'A hard roof for snow and fire country', [part('Exterior plywood, 1/2 in, 4 x 8 ft', 40, 'sheet', 30, S.lumber), part('Ribbed metal roof panel, 3 x 10 ft', 40, 'panel', 25, S.home), use('roofScrews', 400)], { hours: 10 }),
  ],
  'yurt.wallcover': [
    o('canvas', 'Treated canvas', 1, 'Breathes and rolls up in summer', [CANVAS], { natural: true }),
    o('vinyl', 'Architectural vinyl', 2, 'Sheds rain for years', [VINYL]),
  ],
  'yurt.insulation': [
    o('reflective', 'Reflective bubble', 1, 'A thin layer that stops radiant heat', [REFLECTIVE]),
    o('polyester', 'Polyester batting', 2, 'Quilted batting under the cover', [POLYFILL]),
    o('cotton', 'Recycled cotton batting', 2, 'Denim batting; keep it dry', [part('Recycled cotton insulation roll, 4 x 25 ft', 100, 'roll', 100, S.online, 'parcel')], { natural: true }),
    o('wool', 'Wool felt', 3, 'The traditional felt; warm when damp', [WOOLFELT], { natural: true }),
    o('foam', 'Rigid foam panels', 3, 'Foil foam between the rafters', [part('Polyiso foam board, 1.5 in, 4 x 8 ft', 35, 'sheet', 32, S.home)], { hours: 5 }),
  ],
  'yurt.door': [
    o('home', 'Home-built insulated door', 1, 'Plywood over a foam core in a 2x4 frame', HOME_DOOR),
    o('steel', 'Prehung steel door', 2, 'Locks and seals', [STEEL_DOOR]),
    o('wood', 'Solid wood door', 3, 'A solid door in its frame', [WOOD_DOOR], { natural: true }),
  ],

  // Geodesic dome (round, 20 ft across by default): strut length is perim × 10.8 in ft.
  'dome.hubs': [
    // hub plates from three sheets; a pack of 100 bolts for each quarter of the hubs
    o('plywood', 'Plywood hub plates', 1, 'Plates screwed over the strut ends', [use('ply34', 1 / 3), part('Hub bolts and washers, pack of 100', 40, 'pack', 1 / 4, S.home)]),
    o('steel', 'Steel hub connectors', 2, 'Welded hubs that take any strut', [part('Geodesic dome steel hub kit, 2V–3V', 700, 'kit', 1, S.online, 'freight')]),
  ],
  'dome.struts': [
    o('studs', '2x4 struts', 1, 'Cut from 8 ft studs at set angles', [use('spf2x4', 8)]),
    o('deep', '2x6 struts', 2, 'Deeper struts for snow load and insulation', [use('spf2x6', 8)]),
  ],
  'dome.emtstruts': [
    // a pack of 50 bolts for each 100 ft of strut
    o('emt', 'Flattened and drilled EMT', 1, 'Conduit flattened at the ends and bolted in stars', [part('EMT conduit, 3/4 in x 10 ft', 9, 'pipe', 10, S.home), part('Bolts and nuts, 5/16 in, pack of 50', 15, 'pack', 100, S.home)]),
  ],
  'dome.skin': [
    o('tarp', 'Heavy poly tarp', 1, 'Cheap; a season or two', [TARP]),
    o('film', 'Greenhouse film', 1, 'A clear dome for growing', [use('greenhouseFilm', 500)]),
    o('canvas', 'Treated canvas', 1, 'A breathing cover', [CANVAS], { natural: true }),
    o('vinyl', 'Vinyl-coated fabric', 2, 'A fitted cover that lasts', [VINYL]),
    // plywood triangles waste a little: 28 ft² a sheet
    o('shingles', 'Plywood triangles and shingles', 2, 'A hard shell on the struts', [part('Exterior plywood, 1/2 in, 4 x 8 ft', 40, 'sheet', 28, S.lumber), use('shingles', 33.3)], { hours: 10 }),
    o('twinwall', 'Twin-wall polycarbonate', 3, 'Clear rigid panels; a year-round greenhouse', [part('Twin-wall polycarbonate sheet, 6 mm, 4 x 8 ft', 90, 'sheet', 28, S.home)], { hours: 8 }),
  ],
  'dome.insulation': [
    o('reflective', 'Reflective bubble', 1, 'A thin radiant barrier', [REFLECTIVE]),
    o('polyester', 'Polyester batting', 2, 'Batting under the skin', [POLYFILL]),
    o('wool', 'Wool felt', 3, 'Warm and breathing', [WOOLFELT], { natural: true }),
  ],
  'dome.platform': PLATFORMS,
  'dome.door': [
    o('home', 'Home-built insulated door', 1, 'Plywood over foam in a 2x4 frame', HOME_DOOR),
    o('steel', 'Prehung steel door in a framed entry', 2, 'A short framed entry holds a standard door', [STEEL_DOOR, use('spf2x4', 1 / 8)]),
  ],

  // Earthbag roundhouse (round, 14 ft across by default): wall in ft², perim in ft.
  'earthbag.bags': [
    // an 18 in bag lays about 0.6 ft² of wall
    o('bags', 'Polypropylene bags', 1, 'Single bags, filled and tamped in courses', [EARTHBAG(0.6)]),
    // tubing laid 5 in high: 1,000 ft does about 420 ft²
    o('tubes', 'Continuous tubing', 2, 'Long tubes: fewer seams and faster courses', [part('Polypropylene earthbag tubing, 18 in x 1,000 ft', 400, 'roll', 420, S.online, 'freight')]),
  ],
  'earthbag.fill': [
    // 15 in walls: a yard fills about 21.6 ft² of wall
    o('onsite', 'Subsoil dug on site', 1, 'The dirt from the foundation and a pond', [part('Hand tamper, 8 x 8 in', 40, 'tamper', 1000, S.home)], { natural: true, hours: 15 }),
    o('roadbase', 'Delivered road base', 2, 'Consistent fill that tamps hard', [part('Road base, bulk', 35, 'yd³', 21.6, S.gravel)]),
    // a bag of cement for each 10 ft²
    o('stabilised', 'Cement-stabilised fill', 3, 'Stays hard even if it gets wet', [part('Road base, bulk', 35, 'yd³', 21.6, S.gravel), part('Portland cement, 94 lb bag', 16, 'bag', 10, S.home)]),
  ],
  'earthbag.wire': [
    // two strands a course: a 1,320 ft roll does about 275 ft²
    o('barbed', '4-point barbed wire', 1, 'Two strands between courses hold the bags', [part('Barbed wire, 4-point, 1,320 ft roll', 90, 'roll', 275, S.farm)]),
    o('heavy', 'Heavy 12.5 gauge barbed wire', 2, 'Thicker wire that rusts slower', [part('Barbed wire, 4-point, 12.5 gauge, 1,320 ft roll', 110, 'roll', 275, S.farm)]),
  ],
  'earthbag.foundation': [
    // a 2 x 1.5 ft trench: a yard of gravel for each 9 ft; gravel bags above it
    o('rubble', 'Rubble trench with gravel bags', 1, 'A drained gravel trench and two courses of gravel bags', [use('crushed', 9), EARTHBAG(1.5)], { natural: true }),
    // a 1.5 x 1 ft footing: 13 ft a yard; a bar for each 6 ft
    o('concrete', 'Concrete footing', 2, 'A poured ring footing', [READY(13), REBAR(6)], { hours: 1 }),
  ],
  'earthbag.plaster': [
    o('earth', 'Earth plaster', 1, 'Clay, sand and straw; inside, or under eaves', [CLAY(80), use('sand', 80), STRAW(100)], { natural: true }),
    o('lime', 'Lime plaster', 2, 'Sheds rain and breathes', [LIME(40), use('sand', 100)], { natural: true }),
    // an 80 lb bag for each 8 ft², a mesh sheet for each 18 ft²
    o('stucco', 'Cement stucco on mesh', 2, 'Hard and cheap; traps damp in earthen walls', [part('Stucco mix, 80 lb bag', 12, 'bag', 8, S.home), part('Stucco mesh, 27 x 96 in', 6, 'sheet', 18, S.home)]),
    o('finish', 'Lime with pigment and silicate wash', 3, 'Coloured lime sealed against driving rain', [LIME(40), use('sand', 100), part('Natural earth pigment, 1 lb', 20, 'bag', 100, S.online, 'parcel'), part('Silicate mineral sealer, 1 gal', 60, 'can', 300, S.online, 'parcel')], { natural: true }),
  ],
  'earthbag.roof': [
    // poles for each 6 ft² of roof
    o('metal', 'Metal on a pole frame', 1, 'A reciprocal pole frame under ribbed metal', [use('cedarRound', 6), part('Ribbed metal roof panel, 3 x 10 ft', 40, 'panel', 25, S.home), use('roofScrews', 400)]),
    o('shingles', 'Pole frame and shingles', 2, 'Shingles over a plywood deck', [use('cedarRound', 6), part('Exterior plywood, 1/2 in, 4 x 8 ft', 40, 'sheet', 30, S.lumber), use('shingles', 33.3)]),
    // 6 in of soil over a membrane: 54 ft² a yard
    o('living', 'Living roof', 3, 'Sod over a membrane; cool in summer', [use('cedarRound', 4), use('ply34', 30), EPDM, use('gardenSoil', 54)], { natural: true, hours: 10 }),
  ],
  'earthbag.openings': [
    // two windows; treated boards for the door and window forms
    o('basic', 'Steel door and two windows', 1, 'Framed bucks set in the wall as it rises', [STEEL_DOOR, part('Vinyl window, 24 x 36 in, double pane', 180, 'window', 1 / 2, S.home), use('pt2x6', 1 / 6)]),
    o('wood', 'Wood door and low-E windows', 2, 'A solid door and better glass', [WOOD_DOOR, part('Vinyl window, 30 x 48 in, double pane, low-E', 300, 'window', 1 / 2, S.home), use('pt2x6', 1 / 6)], { natural: true }),
  ],

  // Straw-bale cabin (box, 16 x 12 x 8 ft by default).
  'strawbale.foundation': [
    // a 2 x 1.5 ft trench: a yard of gravel for each 9 ft; two toe-up rails
    o('rubble', 'Rubble trench with gravel bags', 1, 'Drained gravel trench, a gravel-bag stem, treated toe-up rails', [use('crushed', 9), EARTHBAG(1.5), use('pt2x4', 4)], { natural: true }),
    // a 2 x 1.5 ft stem: 9 ft a yard
    o('stem', 'Poured stem wall', 2, 'A concrete stem that lifts the bales clear of splash', [READY(9), REBAR(6), use('pt2x4', 4)], { hours: 5 }),
    // a footing and two courses of block
    o('block', 'Block stem on a footing', 3, 'Two block courses on a poured footing', [READY(18), use('block', 0.667), REBAR(6), use('pt2x4', 4)], { hours: 8 }),
  ],
  'strawbale.bales': [
    // a 2-string bale laid flat shows 36 x 14 in = 3.5 ft²
    o('wheat', 'Wheat straw bales', 1, 'Two-string bales laid flat', [part('Straw bale, 2-string, about 14 x 18 x 36 in', 8, 'bale', 3.5, S.farm)], { natural: true }),
    // a 3-string bale shows 46 x 16 in = 5.1 ft²; 5 after notching
    o('rice', 'Three-string rice bales', 2, 'Denser, bigger bales; slow to rot', [part('Rice straw bale, 3-string, about 16 x 23 x 46 in', 12, 'bale', 5, S.farm)], { natural: true }),
  ],
  'strawbale.frame': [
    // a box beam of plywood strips (16 ft a sheet), 2x4 blocking (2 ft each), strapping
    o('boxbeam', 'Load-bearing bales with a box beam', 1, 'The bales carry the roof on a plywood box beam', [part('Exterior plywood, 1/2 in, 4 x 8 ft', 40, 'sheet', 16, S.lumber), use('spf2x4', 2), part('Polyester strapping, 1/2 in x 1,000 ft', 80, 'roll', 200, S.home)]),
    // a post each 8 ft and a beam each 16 ft
    o('postbeam', 'Post-and-beam frame', 2, 'A timber frame carries the roof; bales only wrap it', [part('Pressure-treated post, 6 in x 6 in x 10 ft', 60, 'post', 8, S.lumber), part('Douglas fir beam, 4 x 10 in x 16 ft', 110, 'beam', 16, S.lumber)], { natural: true, hours: 5 }),
  ],
  'strawbale.roof': [
    // rafters 24 in apart: a 16 ft 2x8 for each 12 ft² of roof
    o('metal', 'Ribbed metal on rafters', 1, 'Wide eaves keep rain off the walls', [part('SPF rafter, 2 in x 8 in x 16 ft', 20, 'rafter', 12, S.lumber), part('Ribbed metal roof panel, 3 x 12 ft', 45, 'panel', 36, S.home), use('roofScrews', 400)]),
    o('shingles', 'Shingles on rafters', 2, 'OSB deck, felt and architectural shingles', [part('SPF rafter, 2 in x 8 in x 16 ft', 20, 'rafter', 12, S.lumber), part('OSB sheathing, 7/16 in, 4 x 8 ft', 18, 'sheet', 30, S.lumber), use('archShingles', 33.3), part('Roofing felt, 15 lb, 3 x 144 ft roll', 30, 'roll', 400, S.home)]),
    // heavier rafters (8 ft² each), plywood deck, membrane, 6 in of soil
    o('living', 'Living roof', 3, 'Sod over a membrane on a stout frame', [part('SPF rafter, 2 in x 8 in x 16 ft', 20, 'rafter', 8, S.lumber), use('ply34', 30), EPDM, use('gardenSoil', 54)], { natural: true, hours: 10 }),
  ],
  'strawbale.plaster': [
    o('earth', 'Earth plaster', 1, 'Clay, sand and chopped straw', [CLAY(80), use('sand', 80), STRAW(100)], { natural: true }),
    o('lime', 'Lime plaster', 2, 'Three coats of lime; breathes and sheds rain', [LIME(40), use('sand', 100)], { natural: true }),
    o('limemesh', 'Lime on fibre mesh with a silicate wash', 3, 'Mesh at the corners and a sealed, coloured finish', [LIME(40), use('sand', 100), part('Fibreglass plaster mesh, 39 in x 164 ft', 90, 'roll', 500, S.building), part('Silicate mineral sealer, 1 gal', 60, 'can', 300, S.online, 'parcel')], { natural: true }),
  ],
  'strawbale.windows': [
    o('salvaged', 'Salvaged double-pane windows', 1, 'Good used windows in wooden bucks', [part('Salvaged double-pane window, about 30 x 36 in', 60, 'window', 1, S.salvage), use('pt2x6', 1 / 2)]),
    o('lowe', 'Vinyl low-E windows', 2, 'In wooden bucks set in the bale wall', [part('Vinyl window, 30 x 48 in, double pane, low-E', 300, 'window', 1, S.home), use('pt2x6', 1 / 2)]),
    o('wood', 'Wood-frame windows', 3, 'Timber frames to match the deep sills', [part('Wood-frame window, 30 x 48 in, double pane, low-E', 700, 'window', 1, S.home, 'freight'), use('pt2x6', 1 / 2)], { natural: true }),
  ],
  'strawbale.door': [
    o('steel', 'Prehung steel door', 1, 'In a timber buck', [STEEL_DOOR, use('pt2x6', 1 / 2)]),
    o('wood', 'Solid wood door', 2, 'In a timber buck', [WOOD_DOOR, use('pt2x6', 1 / 2)], { natural: true }),
  ],
  'strawbale.floor': [
    // 4 in gravel, 2 in earthen mix (162 ft² a yard of clay and of sand), oiled
    o('earthen', 'Earthen floor', 1, 'Tamped clay and sand sealed with oil', [use('crushed', 81), CLAY(162), use('sand', 162), LINSEED], { natural: true, hours: 15 }),
    o('slab', 'Concrete slab', 2, 'Poured on gravel with mesh', [READY(65), use('crushed', 81), part('Welded wire reinforcing mesh, 5 x 10 ft sheet', 12, 'sheet', 50, S.home)], { hours: 10 }),
    o('wood', 'Wood floor on joists', 2, 'Pine boards on a joisted floor', [use('pt2x8x12', 9), SUBFLOOR, part('Pine flooring, 1 x 6 in tongue and groove, 8 ft', 14, 'board', 3.4, S.lumber)], { natural: true }),
    // a 15 ft² box of tile and a bag of thinset for each 40 ft²
    o('tile', 'Tiled slab', 3, 'Tile over a slab; holds the sun\'s heat', [READY(65), use('crushed', 81), part('Porcelain tile, box (about 15 ft²)', 40, 'box', 15, S.home), part('Thinset mortar, 50 lb bag', 20, 'bag', 40, S.home)], { hours: 15 }),
  ],
};

export const NATURAL_SUPPLIES = {
  yurt: [
    // a tension cable round the top of the wall
    { ...part('Steel tension cable, 1/4 in, per ft', 1.5, 'ft', 1, S.home), measure: 'perim' },
    { ...part('Construction screws, 5 lb box', 35, 'box', 100, S.building), measure: 'floor' },
  ],
  dome: [{ ...part('Construction screws, 5 lb box', 35, 'box', 100, S.building), measure: 'roof' }],
  strawbale: [
    { ...part('Construction screws, 5 lb box', 35, 'box', 100, S.building), measure: 'floor' },
    // expanded lath over the base plates and corners: a sheet for each 8 ft
    { ...part('Galvanised expanded metal lath, 27 x 96 in', 6, 'sheet', 8, S.building), measure: 'perim' },
  ],
};
