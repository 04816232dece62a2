// Build-table options of the framed dwellings: tiny home and small cabin
// share their walls, roof, finishes and services. Covers are worked from each
// product's size against the slot's measure; the sums are noted where not plain.
import { part, option as o, use, STORES as S } from './parts.js';

// Sheet goods: a 4 x 8 ft sheet covers 30 ft² after cut-offs.
const SHEET = 30;
// A tongue-and-groove 1x6 shows 5.1 in: 8 ft long covers 3.4 ft².
const TG = 3.4;
const SUBFLOOR = part('Tongue-and-groove subfloor, 3/4 in, 4 x 8 ft', 35, 'sheet', SHEET, S.lumber);
const BEAM = part('Pressure-treated beam board, 2 x 8 in x 12 ft', 20, 'board', 10, S.lumber);

// Foundations under the floor: a block or pier for each 20–24 ft², a beam
// board for each 10 ft² and a subfloor sheet for each 30 ft².
const FOUNDATIONS = [
  o('deckblocks', 'Concrete deck blocks', 1, 'Blocks on levelled gravel, beams and a subfloor on top', [use('deckBlock', 20), BEAM, SUBFLOOR], { hours: 2 }),
  // the ready-mix price is the table's; a yard pours 65 ft² at 5 in, on 4 in of
  // gravel, a vapour barrier (1,000 ft² a roll) and 2 in of foam board
  o('slab', 'Insulated concrete slab', 3, 'Poured slab on foam and a gravel base', [
    part('Ready-mix concrete', 145, 'yd³', 65, 'Local ready-mix supplier'), use('crushed', 81),
    part('Welded wire reinforcing mesh, 5 x 10 ft sheet', 12, 'sheet', 50, S.home),
    part('Polyethylene vapour barrier, 6 mil, 10 x 100 ft', 60, 'roll', 1000, S.home),
    part('XPS foam board, 2 in, 4 x 8 ft', 45, 'sheet', 32, S.home),
  ], { hours: 10 }),
  // three 12 ft skids for each 120 ft²
  o('skids', 'Timber skids', 1, 'Treated skids on gravel, movable later', [part('Pressure-treated skid, 4 x 6 in x 12 ft', 40, 'skid', 40, S.lumber), use('crushed', 81), BEAM, SUBFLOOR], { hours: 3 }),
  // a pier for each 24 ft²: two 80 lb bags and a post base each
  o('piers', 'Concrete piers', 2, 'Poured piers in form tubes', [use('formTube', 24), use('concreteBag', 12), part('Post base, galvanised, 4x4', 12, 'base', 24, S.home), BEAM, SUBFLOOR], { hours: 8 }),
];

const FRAMING = [
  // studs at 16 in with plates and headers: an 8 ft stud for each 6.5 ft² of wall
  o('stud16', '2x4 studs at 16 in', 1, 'The usual wall; room for 3.5 in of insulation', [use('spf2x4', 6.5)]),
  o('stud24', '2x6 studs at 24 in', 2, 'Deeper walls for more insulation, fewer studs', [use('spf2x6', 9)]),
  // steel studs at 24 in (8 ft² each) with top and bottom track (a 10 ft track for each 43 ft² of a 9 ft wall)
  o('steel', 'Light-gauge steel studs', 3, 'Light, straight and rot-proof; needs metal screws', [part('Steel stud, 3-5/8 in, 20 gauge, 8 ft', 9, 'stud', 8, S.building), part('Steel track, 3-5/8 in, 10 ft', 10, 'track', 43, S.building)], { hours: 5 }),
];

const SHEATHING = [
  o('osb', 'OSB sheathing', 1, 'Oriented strand board, 7/16 in', [part('OSB sheathing, 7/16 in, 4 x 8 ft', 18, 'sheet', SHEET, S.lumber)]),
  o('plywood', 'Plywood sheathing', 2, 'CDX plywood, 1/2 in; stands up to wetting better', [part('CDX plywood, 1/2 in, 4 x 8 ft', 38, 'sheet', SHEET, S.lumber)]),
  // seam tape: a 90 ft roll for each 270 ft² of wall
  o('taped', 'Sheathing with a built-in weather barrier', 3, 'Panels faced with a barrier; the seams are taped, no wrap needed', [part('Sheathing panel with water-resistive facing, 7/16 in, 4 x 8 ft', 35, 'sheet', SHEET, S.lumber), part('Sheathing seam tape, 3.75 in x 90 ft', 35, 'roll', 270, S.lumber)]),
];

const WRAP = [
  // a 3 x 144 ft roll with laps covers about 400 ft²
  o('felt', 'Asphalt felt paper', 1, 'The old way; cheap and vapour-open', [part('Roofing felt, 15 lb, 3 x 144 ft roll', 30, 'roll', 400, S.home)]),
  // a 9 x 100 ft roll with laps covers about 850 ft²
  o('housewrap', 'Woven house wrap', 2, 'Stops wind and water, lets vapour out', [part('House wrap, 9 x 100 ft roll', 150, 'roll', 850, S.home)]),
  o('drainable', 'Drainable house wrap', 2, 'Creped wrap that lets water run out behind the siding', [part('Drainable house wrap, 9 x 100 ft roll', 200, 'roll', 850, S.home)]),
  o('membrane', 'Vapour-open membrane', 3, 'A taped membrane for airtight walls', [part('Vapour-permeable wall membrane, 5 x 164 ft roll', 300, 'roll', 750, S.online, 'parcel')]),
];

const SIDING = [
  // a square is 100 ft²; 95 after cut-offs
  o('vinyl', 'Vinyl siding', 1, 'Cheap and no painting; cracks if struck in the cold', [part('Vinyl siding, one square (100 ft²)', 120, 'square', 95, S.home)]),
  o('t111', 'T1-11 plywood', 1, 'Grooved plywood; paint it', [use('t111', 32)]),
  // 7 in exposure on a 12 ft plank: 7 ft²
  o('fibrecement', 'Fibre-cement lap siding', 2, 'Does not burn or rot; heavy', [part('Fibre-cement lap siding plank, 8.25 in x 12 ft', 14, 'plank', 7, S.home)], { hours: 10 }),
  // a 3 x 10 ft ribbed panel covers 30 ft²
  o('metal', 'Ribbed metal panels', 2, 'Light and tough; the modern look', [part('Ribbed metal wall panel, 3 x 10 ft', 40, 'panel', 30, S.home), use('roofScrews', 400)]),
  // 5 in exposure on a 12 ft board: 5 ft²
  o('cedar', 'Cedar lap siding', 3, 'Bevel siding that lasts with a little care', [part('Cedar bevel siding, 1/2 x 6 in x 12 ft', 22, 'board', 5, S.lumber)], { natural: true, hours: 10 }),
];

const ROOFING = [
  o('rolled', 'Rolled roofing', 1, 'Mineral-surfaced roll; lasts about 10 years', [part('Mineral-surfaced roll roofing, 100 ft²', 50, 'roll', 100, S.home), use('roofNails', 200)]),
  o('threetab', '3-tab asphalt shingles', 1, 'Flat shingles; 20 years or so', [use('shingles', 33.3), use('roofNails', 200)]),
  o('architectural', 'Architectural shingles', 2, 'Thicker shingles; 30 years', [use('archShingles', 33.3), use('roofNails', 200)]),
  // a 3 x 12 ft ribbed panel covers 36 ft²
  o('ribbed', 'Ribbed metal panels', 2, 'Screwed panels; light, sheds snow, lasts 40 years', [part('Ribbed metal roof panel, 3 x 12 ft', 45, 'panel', 36, S.home), use('roofScrews', 400)]),
  // a 16 in panel 12 ft long covers 16 ft²; clips every 2 ft along each seam
  o('standing', 'Standing-seam metal', 3, 'Hidden fasteners; the longest-lasting roof', [part('Standing-seam metal roof panel, 16 in x 12 ft', 90, 'panel', 16, S.building), part('Standing-seam panel clips, box of 100', 40, 'box', 400, S.building)], { hours: 5 }),
];

const INSULATION = [
  o('fiberglass', 'Fibreglass batts', 1, 'Batts between the studs and rafters', [part('Fibreglass batts, R-13, bag (about 40 ft²)', 28, 'bag', 40, S.home)]),
  o('mineralwool', 'Mineral wool batts', 2, 'Stone wool: does not burn, shrug off damp', [part('Mineral wool batts, R-15, bag (about 60 ft²)', 65, 'bag', 60, S.home)]),
  // a 1.9 in x 55 yd roll of tape does the seams of about 300 ft²
  o('rigid', 'Rigid foam boards', 2, 'Foil-faced boards, seams taped', [part('Polyiso foam board, 1.5 in, 4 x 8 ft', 35, 'sheet', 32, S.home), part('Foil tape, 1.9 in x 55 yd', 12, 'roll', 300, S.home)]),
  o('cotton', 'Recycled cotton batts', 2, 'Denim offcuts; itch-free and safe to handle', [part('Recycled cotton batts, R-13, bag (about 40 ft²)', 60, 'bag', 40, S.online, 'freight')], { natural: true }),
  o('sheepwool', 'Sheep wool batts', 3, 'Natural wool batts that buffer damp', [part('Sheep wool batts, R-13, bag (about 40 ft²)', 100, 'bag', 40, S.online, 'freight')], { natural: true }),
  // 600 board feet at 3 in thick covers 200 ft²
  o('sprayfoam', 'Spray-foam kit', 3, 'Two-part foam sprayed in place; seals every gap', [part('Two-part spray foam kit, 600 board ft', 750, 'kit', 200, S.online, 'freight')], { hours: 2 }),
];

const WINDOWS = [
  o('vinyl', 'Vinyl double-pane windows', 1, '24 x 36 in sliders', [part('Vinyl window, 24 x 36 in, double pane', 180, 'window', 1, S.home)]),
  o('salvaged', 'Salvaged double-pane windows', 1, 'Good used windows; frame the openings to fit them', [part('Salvaged double-pane window, about 30 x 36 in', 60, 'window', 1, S.salvage)]),
  o('lowe', 'Vinyl low-E windows', 2, '30 x 48 in with a low-E coating', [part('Vinyl window, 30 x 48 in, double pane, low-E', 300, 'window', 1, S.home)]),
  o('fibreglass', 'Fibreglass-frame windows', 3, 'Stiff frames that do not warp; low-E glass', [part('Fibreglass window, 30 x 48 in, double pane, low-E', 550, 'window', 1, S.home, 'freight')]),
];

const DOORS = [
  o('steel', 'Prehung steel door', 1, 'Insulated steel in its frame', [part('Prehung steel exterior door, 32 x 80 in', 250, 'door', 1, S.home)]),
  o('halflite', 'Steel door with half glass', 2, 'Daylight in the entry', [part('Prehung steel exterior door with half-lite glass, 32 x 80 in', 400, 'door', 1, S.home)]),
  o('fibreglass', 'Prehung fibreglass door', 2, 'Insulated; does not dent or rust', [part('Prehung fibreglass exterior door, 32 x 80 in', 450, 'door', 1, S.home)]),
  o('wood', 'Solid wood door', 3, 'Solid timber, prehung', [part('Prehung solid wood exterior door, 32 x 80 in', 900, 'door', 1, S.home, 'freight')], { natural: true }),
];

const INTERIOR = [
  // a 4.5 gal pail of compound and a roll of tape finish about 300 and 500 ft²
  o('drywall', 'Drywall', 1, 'Taped and painted; can crack when a trailer moves', [part('Drywall, 1/2 in, 4 x 8 ft', 15, 'sheet', SHEET, S.home), part('Joint compound, 4.5 gal pail', 20, 'pail', 300, S.home), part('Paper drywall tape, 250 ft', 5, 'roll', 500, S.home)]),
  o('plywood', 'Birch plywood panels', 2, 'Light panels screwed to the studs', [part('Birch plywood, 1/4 in, 4 x 8 ft', 45, 'sheet', SHEET, S.lumber)]),
  o('pine', 'Pine tongue-and-groove', 2, 'Warm wood boards; flexes with the frame', [part('Pine tongue-and-groove board, 1 x 6 in x 8 ft', 10, 'board', TG, S.lumber)], { natural: true }),
  o('cedar', 'Cedar tongue-and-groove', 3, 'Fragrant and light', [part('Cedar tongue-and-groove board, 1 x 6 in x 8 ft', 22, 'board', TG, S.lumber)], { natural: true }),
];

const FLOORING = [
  o('vinyl', 'Vinyl plank', 1, 'Waterproof click planks', [part('Vinyl plank flooring, box (about 20 ft²)', 45, 'box', 20, S.home)]),
  o('pine', 'Pine floorboards', 2, 'Tongue-and-groove pine; oil or varnish', [part('Pine flooring, 1 x 6 in tongue and groove, 8 ft', 14, 'board', TG, S.lumber)], { natural: true }),
  o('cork', 'Cork', 3, 'Warm, quiet and soft underfoot', [part('Cork floating floor, box (about 21 ft²)', 110, 'box', 21, S.home, 'parcel')], { natural: true }),
];

const WIRING = [
  // 12 V: a 100 ft reel for each 100 ft² of floor, one fuse block, a 4-pack of lights for each 80 ft²
  o('dc', '12 V DC wiring', 1, 'Lights, fans and USB from a battery bank', [part('Marine wire, 12 AWG duplex, 100 ft', 70, 'reel', 100, S.online, 'parcel'), part('12 V fuse block, 12 circuits', 40, 'block', 1000, S.online, 'parcel'), part('12 V LED ceiling lights, 4-pack', 40, 'pack', 80, S.online, 'parcel')]),
  // 120 V: about 1.5 ft of cable for each ft² (a 250 ft coil for 170 ft²), one panel,
  // a 10-pack of boxes and devices for each 100 ft²
  o('ac', '120/240 V house wiring', 2, 'A breaker panel and outlets; have it inspected', [part('Electrical cable, 12/2 with ground, 250 ft', 150, 'coil', 170, S.home), part('Load centre, 100 A, with breakers', 250, 'panel', 1000, S.home), part('Outlets, switches and boxes, pack of 10', 60, 'pack', 100, S.home)]),
];

const PLUMBING = [
  // a fresh tank and pump for the house, 100 ft of PEX for each 170 ft², drains
  o('rv', 'Tank and 12 V pump', 1, 'An RV-style system filled from a hose', [part('Fresh water tank, 40 gal', 150, 'tank', 1000, S.online, 'freight'), part('12 V diaphragm water pump, 3 gpm, pressure switch', 80, 'pump', 1000, S.online, 'parcel'), part('PEX pipe, 1/2 in x 100 ft', 45, 'roll', 170, S.home), part('PVC drain pipe, 2 in x 10 ft', 15, 'pipe', 30, S.home)]),
  // hot and cold: 200 ft of PEX for each 170 ft²
  o('pex', 'PEX supply and PVC drains', 2, 'Hook-up to a well or mains; crimp fittings', [part('PEX pipe, 1/2 in x 100 ft', 45, 'roll', 85, S.home), part('PEX fittings and crimp rings, kit', 80, 'kit', 500, S.home), part('PVC drain pipe, 2 in x 10 ft', 15, 'pipe', 30, S.home)]),
];

const shared = (id) => ({
  [`${id}.framing`]: FRAMING, [`${id}.sheathing`]: SHEATHING, [`${id}.wrap`]: WRAP, [`${id}.siding`]: SIDING,
  [`${id}.roofing`]: ROOFING, [`${id}.insulation`]: INSULATION, [`${id}.windows`]: WINDOWS, [`${id}.door`]: DOORS,
  [`${id}.interior`]: INTERIOR, [`${id}.flooring`]: FLOORING, [`${id}.wiring`]: WIRING, [`${id}.plumbing`]: PLUMBING,
  [`${id}.foundation`]: FOUNDATIONS,
});

export const FRAMED_OPTIONS = { ...shared('tinyhome'), ...shared('cabin') };
