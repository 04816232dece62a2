// Build-table options of the yard builds: fire pit patio, deck, firewood
// shed, pergola and storage shed. Covers are worked from each product's size
// against the slot's measure; the sums are noted where not plain.
import { part, option as o, use, STORES as S } from './parts.js';

// A 26 in corrugated panel laps one rib: 24 in x 8 ft = 16 ft².
const PANEL = 16;
// Bulk by the yard: 81 ft² at 4 in deep, 54 ft² at 6 in, 324 ft² at 1 in.
const YARD_4IN = 81, YARD_6IN = 54, YARD_1IN = 324;
// A 5.5 in deck board with a 1/8 in gap, 12 ft long, covers 12 x 5.625 / 12 = 5.6 ft².
const DECK_BOARD = 5.6;

export const OUTDOOR_OPTIONS = {
  // Fire pit patio (area, 12 x 12 ft by default): floor in ft².
  'firepit.ring': [
    o('ring', 'Steel fire ring', 1, 'A heavy steel ring set on the gravel', [part('Steel fire ring, 36 in, heavy gauge', 80, 'ring', 1, S.home)]),
    // three courses of 12 in wall block round a 36 in ring: 24 blocks
    o('block', 'Wall block round a steel ring', 2, 'Block courses round a steel insert that takes the heat', [part('Retaining wall block, 12 in', 4, 'block', 1 / 24, S.home), part('Steel fire ring insert, 36 in', 100, 'ring', 1, S.home)]),
    o('bowl', 'Steel fire bowl with spark screen', 2, 'A raised bowl; nothing to build', [part('Steel fire bowl, 36 in, with spark screen', 180, 'bowl', 1, S.home, 'parcel')]),
    // a ton of fieldstone rings a 4 ft pit two feet high; lined with 40 firebricks
    o('stone', 'Fieldstone ring lined with firebrick', 3, 'Dry-laid stone round a firebrick lining', [use('fieldstone', 1), part('Firebrick, 9 x 4.5 x 2.5 in', 3, 'brick', 1 / 40, S.building)], { natural: true, hours: 600 }),
  ],
  'firepit.surface': [
    o('gravel', 'Pea gravel', 1, 'A 4 in layer of rounded gravel', [use('peaGravel', YARD_4IN)], { natural: true }),
    o('pavers', 'Concrete pavers', 2, '16 in pavers on a sand bed', [use('paver', 1.78)], { hours: 10 }),
    // a ton of 1.5 in flagstone lays about 100 ft²
    o('flagstone', 'Flagstone', 3, 'Natural stone set in sand', [use('flagstone', 100)], { natural: true, hours: 15 }),
  ],
  'firepit.base': [
    // a 3 x 50 ft roll is 150 ft²
    o('fabric', 'Landscape fabric on levelled soil', 1, 'Weeds held back; soft ground may settle', [part('Landscape fabric, 3 x 50 ft', 20, 'roll', 150, S.home)]),
    o('gravel', 'Compacted gravel and sand', 2, '4 in of crushed stone under 1 in of sand', [use('crushed', YARD_4IN), use('sand', YARD_1IN)]),
    // one day's rental does a patio of this size
    o('deep', 'Deep base, machine-compacted', 3, '6 in of stone compacted with a plate: no settling', [use('crushed', YARD_6IN), use('sand', YARD_1IN), part('Plate compactor rental, one day', 90, 'day', 500, S.rental)], { hours: 5 }),
  ],
  'firepit.seating': [
    // six rounds from a felled tree
    o('logs', 'Log rounds', 1, 'Stumps from a felled tree', [part('Log round, about 16 in across and 18 in tall', 0, 'round', 1 / 6, S.land)], { natural: true }),
    // four benches: 16 blocks and four 4x4s
    o('block', 'Block and timber benches', 1, 'Timbers laid through hollow blocks', [use('block', 1 / 16), use('pt4x4', 1 / 4)]),
    // four 4 ft benches: two 2x10 boards for the seats and two 4x4s for the legs
    o('cedar', 'Cedar benches', 2, 'Four simple benches', [part('Cedar board, 2 in x 10 in x 8 ft', 40, 'board', 1 / 2, S.lumber), use('cedar4x4', 1 / 2)], { natural: true }),
    o('chairs', 'Adirondack chairs', 3, 'Four recycled-plastic chairs that stay out all year', [part('Adirondack chair, recycled plastic', 250, 'chair', 1 / 4, S.home, 'freight')]),
  ],

  // Deck (area, 12 x 12 ft by default): floor in ft², perim × 0.75 of railing.
  'deck.decking': [
    o('pt', 'Pressure-treated pine', 1, 'The usual deck board; stain it every few years', [part('Pressure-treated deck board, 5/4 x 6 in x 12 ft', 13, 'board', DECK_BOARD, S.lumber)]),
    o('cedar', 'Cedar', 2, 'Rot-resistant and light; weathers silver', [part('Cedar deck board, 5/4 x 6 in x 12 ft', 30, 'board', DECK_BOARD, S.lumber)], { natural: true }),
    o('composite', 'Composite', 3, 'Plastic and wood fibre; no staining', [part('Composite deck board, 1 x 5.5 in x 12 ft', 40, 'board', DECK_BOARD, S.home)]),
    o('hardwood', 'Tropical hardwood', 3, 'Dense hardwood that lasts decades; pre-drill every screw', [part('Hardwood deck board, 1 x 6 in x 12 ft', 45, 'board', DECK_BOARD, S.lumber)], { natural: true, hours: 5 }),
  ],
  'deck.framing': [
    // joists at 16 in, rims and doubled beams: about 16 boards for 144 ft²
    o('pt', 'Pressure-treated 2x8 joists', 2, 'Joists at 16 in on doubled beams', [use('pt2x8x12', 9)]),
    o('steel', 'Light-gauge steel framing', 3, 'Galvanised steel joists that stay straight', [part('Galvanised steel deck joist, 12 ft', 60, 'joist', 9, S.online, 'freight')]),
  ],
  'deck.footings': [
    // a footing for each 12 ft² of deck
    o('blocks', 'Concrete deck blocks', 1, 'Blocks on compacted gravel; for low decks', [use('deckBlock', 12)]),
    // a pier for each 16 ft²; two bags a pier
    o('piers', 'Poured piers in form tubes', 2, 'Below the frost line; the usual footing', [use('formTube', 16), use('concreteBag', 8), part('Post base, galvanised, 4x4', 12, 'base', 16, S.home)], { hours: 8 }),
    o('screws', 'Helical ground screws', 3, 'Screwed in: no digging and no concrete', [part('Ground screw, 3 x 36 in, galvanised', 45, 'screw', 16, S.online, 'parcel'), part('Post base, galvanised, 4x4', 12, 'base', 16, S.home)]),
  ],
  'deck.railing': [
    // a post each 6 ft
    o('pt', 'Pressure-treated railing', 1, 'Rails and balusters in treated wood', [part('Pressure-treated railing section, 6 ft, rails and balusters', 60, 'section', 6, S.lumber), use('pt4x4', 6)]),
    o('cedar', 'Cedar railing', 2, 'Cedar rails and balusters', [part('Cedar railing section, 6 ft, rails and balusters', 120, 'section', 6, S.lumber), use('cedar4x4', 6)], { natural: true }),
    o('aluminium', 'Aluminium railing', 3, 'Powder-coated and maintenance-free', [part('Aluminium railing section, 6 ft, with balusters', 180, 'section', 6, S.home, 'freight'), part('Aluminium railing post, 36 in', 60, 'post', 6, S.home)]),
    o('cable', 'Cable railing', 3, 'Stainless cables that keep the view', [part('Stainless cable railing kit, 6 ft section', 150, 'kit', 6, S.online, 'parcel'), use('cedar4x4', 6)]),
  ],
  'deck.fasteners': [
    // two screws a joist crossing: about 350 a 100 ft²; a 5 lb box holds some 400
    o('coated', 'Coated deck screws', 1, 'Face-screwed', [part('Coated deck screws, 2.5 in, 5 lb box', 35, 'box', 110, S.home)]),
    o('stainless', 'Stainless deck screws', 2, 'Will not stain cedar or rust near the sea', [part('Stainless deck screws, 2.5 in, 5 lb box', 80, 'box', 110, S.home)]),
    // a pack of 90 clips does about 50 ft²
    o('hidden', 'Hidden clip fasteners', 3, 'Clips in grooved boards; no screw heads', [part('Hidden deck fastener clips with screws, pack of 90', 40, 'pack', 50, S.home)]),
  ],

  // Firewood shed (box, 8 x 4 x 6 ft by default): perim in ft, roof and floor in ft².
  'firewoodshed.frame': [
    // a pole for each 2 ft of perimeter: posts, beams and rafters
    o('poles', 'Round-wood poles', 1, 'Peeled poles notched and bolted', [use('cedarRound', 2)], { natural: true, hours: 20 }),
    // a 4x4 post for each 4 ft of perimeter, a 2x6 for each 3 ft (beams and rafters)
    o('pt', 'Pressure-treated posts and rafters', 2, 'Treated 4x4 posts with 2x6 beams and rafters', [use('pt4x4', 4), use('pt2x6', 3)]),
    o('cedar', 'Cedar posts and rafters', 3, 'The same frame in cedar', [use('cedar4x4', 4), use('cedar2x6', 3)], { natural: true }),
  ],
  'firewoodshed.roof': [
    o('metal', 'Corrugated metal', 1, 'Panels on purlins', [use('galvPanel', PANEL), use('roofScrews', 400)]),
    o('clear', 'Clear corrugated polycarbonate', 2, 'Lets the sun in to dry the wood', [use('polyPanel', PANEL), use('roofScrews', 400)]),
    // a roll of felt does about 400 ft²
    o('shingles', 'Plywood and asphalt shingles', 2, 'A shingled deck', [use('ply12', 32), use('shingles', 33.3), part('Roofing felt, 15 lb, 3 x 144 ft roll', 30, 'roll', 400, S.home)]),
    // 1x4 skip sheathing: a board for each 5 ft²
    o('shakes', 'Cedar shakes on skip sheathing', 3, 'Shakes on spaced boards that let the roof breathe', [part('Pine board, 1 in x 4 in x 8 ft', 5, 'board', 5, S.lumber), part('Cedar shakes, bundle (about 20 ft²)', 90, 'bundle', 20, S.lumber)], { natural: true, hours: 10 }),
  ],
  'firewoodshed.floor': [
    // a 48 x 40 in pallet is 13.3 ft²
    o('pallets', 'Pallets on gravel', 1, 'Keeps the wood off the ground and lets air under', [use('pallet', 13.3)]),
    o('gravel', 'Gravel bed', 1, 'Drains; stack the bottom row on rails', [use('crushed', YARD_4IN)], { natural: true }),
    // a 2x6 with a 1 in gap covers about 4 ft²; a deck block for each 8 ft²
    o('slats', 'Raised slatted floor', 2, 'Treated slats on deck blocks', [use('pt2x6', 4), use('deckBlock', 8)]),
  ],
  'firewoodshed.sides': [
    // a 5.5 in picket with a 2 in gap covers 7.5 in x 6 ft = 3.75 ft²
    o('pine', 'Spaced treated pickets', 1, 'Slats with gaps for air', [use('pinePicket', 3.75)]),
    o('cedar', 'Spaced cedar pickets', 2, 'Cedar slats with gaps for air', [use('cedarPicket', 3.75)], { natural: true }),
    o('lattice', 'Lattice panels', 2, 'Treated lattice screwed to the posts', [part('Pressure-treated lattice panel, 4 x 8 ft', 35, 'panel', 32, S.home)]),
  ],

  // Pergola (area, 12 x 10 ft by default): perim in ft, floor in ft².
  'pergola.posts': [
    // a post at each corner and about every 10 ft between: one for each 8 ft of perimeter
    o('pt', 'Pressure-treated 6x6 posts', 1, 'Stained or painted', [part('Pressure-treated post, 6 in x 6 in x 10 ft', 60, 'post', 8, S.lumber)]),
    o('cedar', 'Cedar 6x6 posts', 2, 'Cedar that needs no finish', [part('Cedar post, 6 in x 6 in x 10 ft', 120, 'post', 8, S.lumber)], { natural: true }),
    o('steel', 'Powder-coated steel posts', 3, 'Slim steel posts bolted to the footings', [part('Steel post, 4 in square x 10 ft, powder-coated', 150, 'post', 8, S.online, 'freight')]),
  ],
  'pergola.beams': [
    // doubled beams on the two long sides: four 2x8s for 120 ft² (covers 30);
    // rafters at 16 in: about one 2x6 for each 12 ft² of roof
    o('pt', 'Pressure-treated beams and rafters', 1, '2x8 beams and 2x6 rafters', [use('pt2x8x12', 30), use('pt2x6x12', 12)]),
    o('cedar', 'Cedar beams and rafters', 2, 'The same frame in cedar', [part('Cedar board, 2 in x 8 in x 12 ft', 45, 'board', 30, S.lumber), part('Cedar board, 2 in x 6 in x 12 ft', 32, 'board', 12, S.lumber)], { natural: true }),
    // one 4x8 beam does each long side (covers 60)
    o('timber', 'Rough-sawn Douglas fir timbers', 3, 'Heavy timbers with rafters to match', [part('Rough-sawn Douglas fir timber, 4 x 8 in x 12 ft', 90, 'timber', 60, S.lumber), part('Rough-sawn Douglas fir, 2 x 6 in x 12 ft', 25, 'board', 12, S.lumber)], { natural: true, hours: 5 }),
  ],
  'pergola.shade': [
    o('cloth', 'Shade cloth', 1, '70% shade cloth tied to the rafters', [part('Shade cloth, 70%, 12 x 20 ft, with grommets', 60, 'sheet', 240, S.home, 'parcel')]),
    // 2x2 slats 6 in apart: each 8 ft slat shades 4 ft²
    o('slats', 'Slats across the rafters', 1, 'Filtered shade, no upkeep', [part('Pressure-treated board, 2 in x 2 in x 8 ft', 4, 'board', 4, S.lumber)]),
    // a vine at each post, about one for each 40 ft² of roof
    o('vines', 'Grape or hop vines', 1, 'Living shade in summer, sun in winter; two or three years to cover', [part('Climbing vine, 1 gal pot', 20, 'plant', 40, S.nursery)], { natural: true }),
    // a 6 x 16 ft roll covers 96 ft²
    o('reed', 'Reed screening', 2, 'Reed rolled out on the rafters', [part('Reed fence roll, 6 x 16 ft', 40, 'roll', 96, S.home)], { natural: true }),
    o('clear', 'Clear polycarbonate roof', 3, 'Keeps the rain off; still light', [use('polyPanel', PANEL), use('roofScrews', 400)]),
  ],
  'pergola.footings': [
    // a 12 in tube 4 ft deep takes about five 80 lb bags
    o('piers', 'Concrete piers', 2, 'Piers below the frost line with post bases', [part('Concrete form tube, 12 in x 4 ft', 18, 'tube', 8, S.home), use('concreteBag', 1.6)], { hours: 10 }),
    // three 0.5 ft³ bags round each post
    o('gravel', 'Posts set in tamped gravel', 1, 'Drains round the post; no concrete', [part('All-purpose gravel, 0.5 ft³ bag', 5, 'bag', 8 / 3, S.home)], { natural: true }),
  ],
  'pergola.hardware': [
    // a post base and beam bracket for each post (each 8 ft), a rafter tie for each
    // 2.2 ft of perimeter (about 20), a pack of 12 structural screws for each 11 ft
    o('galv', 'Galvanised brackets and ties', 1, 'Plain galvanised steel', [part('Post base, galvanised, 6x6', 25, 'base', 8, S.home), part('Rafter tie, galvanised', 2, 'tie', 2.2, S.home), part('Structural wood screws, 6 in, pack of 12', 25, 'pack', 11, S.home)]),
    o('black', 'Black powder-coated brackets', 2, 'Decorative black steel', [part('Post base, black powder-coated, 6x6', 45, 'base', 8, S.online, 'parcel'), part('Beam bracket, black powder-coated', 30, 'bracket', 8, S.online, 'parcel'), part('Structural wood screws, 6 in, pack of 12', 25, 'pack', 11, S.home)]),
  ],
  // Kits by size; the length picks the kit.
  'pergola.kit': [
    o('steel10', 'Steel pergola kit, 10 x 10 ft', 1, 'Powder-coated steel with a canopy', [part('Steel pergola kit with canopy, 10 x 10 ft', 700, 'kit', 1, S.home, 'freight')], { fits: [8, 11] }),
    o('steel12', 'Steel pergola kit, 12 x 12 ft', 1, 'Powder-coated steel with a canopy', [part('Steel pergola kit with canopy, 12 x 12 ft', 1000, 'kit', 1, S.home, 'freight')], { fits: [12, 15] }),
    o('steel20', 'Steel pergola kit, 12 x 20 ft', 2, 'Powder-coated steel with a canopy', [part('Steel pergola kit with canopy, 12 x 20 ft', 1600, 'kit', 1, S.home, 'freight')], { fits: [16, 20] }),
    o('louvred', 'Aluminium louvred pergola, 12 x 12 ft', 3, 'Louvres that open and shut the roof', [part('Aluminium louvred pergola kit, 12 x 12 ft', 4000, 'kit', 1, S.online, 'freight')], { fits: [10, 16] }),
  ],

  // Shed (box, 12 x 10 x 8 ft by default): floor, wall and roof in ft².
  'shed.foundation': [
    // a deck block for each 20 ft², joists at 16 in (a 12 ft 2x6 for each 10 ft²), 4 x 8 subfloor
    o('blocks', 'Concrete deck blocks', 1, 'Blocks on levelled gravel, joists and a subfloor on top', [use('deckBlock', 20), use('pt2x6x12', 10), part('Tongue-and-groove subfloor, 3/4 in, 4 x 8 ft', 35, 'sheet', 32, S.lumber)], { hours: 2 }),
    // three 4x6 skids for 120 ft²; 4 in of gravel under them
    o('skids', 'Timber skids on gravel', 2, 'Treated skids on a gravel pad; the shed can be moved later', [part('Pressure-treated skid, 4 in x 6 in x 12 ft', 40, 'skid', 40, S.lumber), use('crushed', YARD_4IN), use('pt2x6x12', 10), part('Tongue-and-groove subfloor, 3/4 in, 4 x 8 ft', 35, 'sheet', 32, S.lumber)], { hours: 3 }),
    // a yard of concrete pours about 65 ft² at 5 in; a 5 x 10 ft mesh sheet for each
    // 50 ft²; 4 in of gravel under it; 2x6 forms round the edge, about a 12 ft board for each 30 ft²
    o('slab', 'Concrete slab', 3, 'A poured slab on gravel; the floor for a workshop', [
      part('Ready-mix concrete', 145, 'yd³', 65, 'Local ready-mix supplier'), part('Welded wire reinforcing mesh, 5 x 10 ft sheet', 12, 'sheet', 50, S.home),
      use('crushed', YARD_4IN), use('pt2x6x12', 30),
    ], { hours: 10 }),
  ],
  'shed.framing': [
    // studs at 24 in with plates: one 8 ft stud for each 9 ft² of wall; at 16 in each 6.5 ft²
    o('advanced', '2x4 studs at 24 in', 1, 'Fewer studs; fine for a storage shed', [use('spf2x4', 9)]),
    o('standard', '2x4 studs at 16 in', 2, 'The usual wall; takes shelves and heavy tools', [use('spf2x4', 6.5)]),
    o('deep', '2x6 studs at 24 in', 3, 'Deep walls for a workshop you may insulate', [use('spf2x6', 9)]),
  ],
  'shed.siding': [
    o('t111', 'T1-11 plywood siding', 1, 'Grooved plywood; paint it', [use('t111', 32)]),
    o('engineered', 'Engineered wood panel siding', 2, 'Treated wood-strand panels; hold paint longer', [part('Engineered wood panel siding, 4 x 8 ft', 55, 'sheet', 32, S.lumber)]),
    o('metal', 'Corrugated metal', 2, 'Metal panels on girts', [use('galvPanel', PANEL), use('roofScrews', 400)]),
    // a 1x10 board covers 6.2 ft², a batten over each joint
    o('cedar', 'Cedar board and batten', 3, 'Cedar boards with battens over the joints', [part('Cedar board, 1 in x 10 in x 8 ft', 30, 'board', 6.2, S.lumber), part('Cedar batten, 1 in x 3 in x 8 ft', 7, 'batten', 6.2, S.lumber)], { natural: true, hours: 5 }),
  ],
  'shed.roofing': [
    // a 100 ft² roll
    o('rolled', 'Rolled roofing', 1, 'Mineral-surfaced roll; quick, lasts about 10 years', [part('Mineral-surfaced roll roofing, 100 ft²', 50, 'roll', 100, S.home), use('roofNails', 200)]),
    o('threetab', '3-tab asphalt shingles', 1, 'Flat shingles; 20 years or so', [use('shingles', 33.3), use('roofNails', 200)]),
    o('architectural', 'Architectural shingles', 2, 'Thicker shingles; 30 years', [use('archShingles', 33.3), use('roofNails', 200)]),
    // a 3 x 12 ft ribbed panel covers 36 ft²
    o('metal', 'Ribbed metal panels', 2, 'Screwed panels that shed snow and last 40 years', [part('Ribbed metal roof panel, 3 x 12 ft', 45, 'panel', 36, S.home), use('roofScrews', 400)]),
    o('cedar', 'Cedar shingles', 3, 'Cedar on the roof deck', [use('cedarShingles', 25)], { natural: true, hours: 10 }),
  ],
  'shed.door': [
    // two sheets of siding, six studs of frame, two pairs of hinges
    o('diy', 'Home-built double door', 1, 'Siding on a 2x4 frame, 5 ft wide', [use('t111', 0.5), use('spf2x4', 1 / 6), part('Galvanised T-hinge, 8 in, pair', 15, 'pair', 0.5, S.home), use('latch', 1)]),
    o('prehung', 'Prehung steel door, 36 in', 2, 'A sealed door that locks', [part('Prehung steel exterior door, 36 x 80 in', 300, 'door', 1, S.home)]),
    o('rollup', 'Roll-up door, 6 x 7 ft', 3, 'Wide opening for mowers and carts', [part('Roll-up door, 6 x 7 ft', 700, 'door', 1, S.home, 'freight')]),
  ],
  'shed.windows': [
    o('shed', 'Single-pane shed windows', 1, 'Small fixed or sliding windows', [part('Shed window, 18 x 27 in, single pane', 60, 'window', 1, S.home)]),
    o('vinyl', 'Double-pane vinyl windows', 2, 'House windows for a workshop you may heat', [part('Vinyl window, 24 x 36 in, double pane', 180, 'window', 1, S.home)]),
  ],
};

export const OUTDOOR_SUPPLIES = {
  // an edge restraint along the patio's edge
  firepit: [{ ...part('Paver edge restraint with spikes, 8 ft', 10, 'length', 8, S.home), measure: 'perim' }],
  deck: [
    // two hangers for each joist: about one for each 7 ft²
    { ...part('Joist hanger, galvanised, 2x8', 2, 'hanger', 7, S.home), measure: 'floor' },
    { ...part('Joist hanger nails, 1 lb box', 8, 'box', 150, S.home), measure: 'floor' },
    // joist tape along the tops of the joists: a 50 ft roll for each 60 ft²
    { ...part('Joist flashing tape, 4 in x 50 ft', 30, 'roll', 60, S.home), measure: 'floor' },
    { ...part('Carriage bolt, 1/2 x 6 in, with nut and washer', 2, 'bolt', 12, S.home), measure: 'floor' },
  ],
  firewoodshed: [
    // drip edge: a 10 ft length for each 20 ft² of roof
    { ...part('Drip edge, galvanised, 10 ft', 8, 'length', 20, S.home), measure: 'roof' },
    { ...part('Structural wood screws, 6 in, pack of 12', 25, 'pack', 40, S.home), measure: 'floor' },
  ],
};
