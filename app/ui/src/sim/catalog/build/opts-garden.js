// Build-table options of the garden builds: raised bed, cold frame, compost
// bins, chicken coop and greenhouse. Covers are worked from each product's
// size against the slot's measure; the sums are noted where not plain.
import { part, option as o, use, STORES as S } from './parts.js';

// A board covers its length times its face width of wall: a 2x8 (7.25 in)
// 8 ft long covers 4.83 ft², a 1x8 the same, a 5.5 in picket 6 ft long 2.75 ft².
const FACE_2x8 = 4.83, FACE_1x8 = 4.83, FACE_PICKET = 2.75;
// A 26 in corrugated panel laps one rib: 24 in x 8 ft = 16 ft².
const PANEL = 16;
// Bulk by the yard at 4 in deep covers 81 ft² (27 ft³ / 0.333 ft).
const YARD_4IN = 81;

export const GARDEN_OPTIONS = {
  // Raised bed (area): wall = sides in ft², perim = ft of edge, vol in yd³, floor in ft².
  'raisedbed.sides': [
    o('pine', 'Untreated pine boards', 1, 'Cheapest; lasts 3–5 years in contact with soil', [use('pine2x8', FACE_2x8)]),
    o('pickets', 'Cedar fence pickets', 1, 'Thin cedar on a light frame; lasts 6–10 years', [use('cedarPicket', FACE_PICKET)], { natural: true }),
    o('steel', 'Galvanised steel panels', 2, 'Corrugated panels in a wood cap and corner posts', [
      use('galvPanel', PANEL),
      // a cap rail and corner posts: about one 2x4 for each 6 ft² of a 1 ft high side
      use('pt2x4', 6),
    ], { hours: 4 }),
    o('cedar', 'Cedar boards, 2x6', 2, 'Thick cedar that lasts 10–15 years', [use('cedar2x6', 3.67)], { natural: true }),
    o('stone', 'Dry-stacked fieldstone', 3, 'Stone sides about 8 in thick; heavy work, lasts for good', [
      // a ton of wall stone lays about 30 ft² of face at 8 in thick
      use('fieldstone', 30),
    ], { natural: true, hours: 15 }),
  ],
  'raisedbed.corners': [
    // a stake at each corner and every 4 ft of edge: 24 ft of edge takes 6
    o('stakes', 'Cedar corner stakes', 1, 'Stakes driven inside the corners and along long sides', [part('Cedar stake, 2 x 2 in x 3 ft', 2, 'stake', 4, S.home)], { natural: true }),
    // four brackets per bed of 24 ft edge
    o('brackets', 'Galvanised corner brackets', 2, 'Steel brackets that take 2x boards; no cutting', [part('Raised-bed corner bracket, galvanised steel, for 2x lumber', 12, 'bracket', 6, S.online, 'parcel')]),
    // one 8 ft post cut into four corner posts for a 24 ft edge
    o('posts', 'Cedar 4x4 corner posts', 3, 'Sturdy posts the sides screw into', [use('cedar4x4', 24)], { natural: true }),
  ],
  'raisedbed.fill': [
    o('soil', 'Bulk garden soil', 1, 'Screened soil blend, delivered by the yard', [use('gardenSoil', 1)]),
    // two parts soil to one part compost
    o('mix', 'Soil and compost mix', 2, 'Two parts soil to one of compost, mixed on site', [use('gardenSoil', 1.5), use('compostBulk', 3)], { natural: true }),
    // a 1.5 ft³ bag is 1.5 / 27 yd³
    o('bagged', 'Bagged raised-bed mix', 3, 'Ready mix in bags; easy to carry in', [use('bagMix', 1.5 / 27)]),
  ],
  'raisedbed.bottom': [
    // a 3 x 25 ft roll is 75 ft²; 70 ft² after the laps
    o('mesh', 'Hardware cloth floor', 2, 'Keeps gophers and voles out', [use('hwCloth12', 70)]),
    o('cardboard', 'Plain cardboard layer', 1, 'Smothers grass and weeds; rots away in a season', [part('Plain cardboard box, flattened', 0, 'box', 10, S.salvage)], { natural: true }),
  ],
  'raisedbed.watering': [
    // three runs 16 in apart: 50 ft of hose waters about 60 ft² of bed
    o('soaker', 'Soaker hose', 1, 'Laid on the soil and fed from a hose bib', [part('Soaker hose, 3/8 in x 50 ft', 15, 'hose', 60, S.home)]),
    o('drip', 'Drip-line kit', 2, 'Drip line with emitters and a timer-ready fitting', [part('Drip irrigation kit for a 4 x 8 ft bed', 30, 'kit', 32, S.online, 'parcel')]),
    // a buried olla wets about 8 ft² around it
    o('ollas', 'Clay ollas', 3, 'Buried unglazed pots filled by hand every few days', [part('Unglazed clay olla, about 1.5 gal', 25, 'olla', 8, S.online, 'parcel')], { natural: true }),
  ],

  // Cold frame (area): wall = sides in ft², floor in ft² (lid × 1.15 for the overhang), vol in yd³.
  'coldframe.frame': [
    o('pine', 'Untreated pine boards', 1, 'Cheap and easy; lasts a few seasons', [use('pine1x8', FACE_1x8)]),
    // a bale on edge shows 36 x 18 in = 4.5 ft² of wall
    o('straw', 'Straw bales', 1, 'Bales on edge around a lid; compost them after a season or two', [part('Straw bale, about 14 x 18 x 36 in', 8, 'bale', 4.5, S.farm)], { natural: true }),
    // a block face is 8 x 16 in = 0.89 ft²
    o('block', 'Concrete blocks', 2, 'Holds heat and lasts; the lid rests on a wood plate', [use('block', 0.89)], { hours: 10 }),
    o('cedar', 'Cedar boards', 3, 'Rot-resistant boards that last 10 years or more', [use('cedar1x8', FACE_1x8)], { natural: true }),
  ],
  'coldframe.lid': [
    // a 20 x 25 ft sheet is 500 ft²; a 1x2 frame strip for each 7 ft² of lid
    o('film', 'Greenhouse film on a wood frame', 1, 'Light and cheap; the film lasts about four years', [use('greenhouseFilm', 500), use('furring', 7)]),
    // a sash of about 2 x 3 ft covers 6 ft²
    o('sash', 'Salvaged window sashes', 1, 'Old windows hinged on the back board', [part('Salvaged window sash, about 2 x 3 ft', 15, 'sash', 6, S.salvage)]),
    o('twinwall', 'Twin-wall polycarbonate', 2, 'Insulates better than glass and does not break', [use('twinwall', 32), use('furring', 7)]),
  ],
  'coldframe.opener': [
    o('auto', 'Automatic vent opener', 2, 'Lifts the lid as the frame warms; no power', [use('autoOpener', 1)]),
    o('prop', 'Notched prop stick', 1, 'Propped open by hand on warm days', [part('Cedar strip, 1 x 2 in x 4 ft', 4, 'strip', 1, S.home)], { natural: true }),
  ],
  'coldframe.topup': [
    // a 1 ft³ bag is 1 / 27 yd³
    o('compost', 'Bagged compost', 1, 'Compost worked into the top few inches', [use('bagCompost', 1 / 27)], { natural: true }),
    o('mix', 'Bagged raised-bed mix', 2, 'Ready mix to raise the bed inside the frame', [use('bagMix', 1.5 / 27)]),
  ],

  // Compost bins (count of bins, each about 3 x 3 x 3 ft).
  'compostbins.walls': [
    // a row of n bins takes 2n + 1 pallets: about 2.5 a bin
    o('pallets', 'Reclaimed pallets', 1, 'Pallets wired together on edge; free or nearly', [use('pallet', 0.4), part('Galvanised wire, 14 gauge, 100 ft coil', 8, 'coil', 4, S.home)]),
    // about 12 ft of wire and three 6 ft T-posts per bin
    o('wire', 'Welded wire on T-posts', 1, 'Wire rings or bays on steel posts', [use('weldedWire', 4), use('tPost', 1 / 3)]),
    // three 3 x 3 ft walls, shared between bins: about 22 ft² a bin; a picket cut
    // in two 3 ft slats covers 2.75 ft², so 8 pickets a bin; four posts and rails in 3 boards
    o('cedar', 'Cedar slat bays', 2, 'Spaced slats on a cedar frame; the classic three-bay set', [use('cedarPicket', 0.125), use('cedar2x4', 1 / 3)], { natural: true }),
    // 22 ft² of wall per bin at 0.89 ft² a block: 25 blocks
    o('block', 'Concrete block bays', 2, 'Dry-laid block walls with gaps for air', [use('block', 0.04)], { hours: 200 }),
    o('plastic', 'Recycled-plastic bins', 3, 'Closed bins with lids and hatches, about 80 gal each', [part('Compost bin, recycled plastic, about 80 gal', 100, 'bin', 1, S.home, 'parcel')]),
  ],
  'compostbins.lids': [
    o('tarp', 'Tarps', 1, 'A tarp weighted over each bin', [part('Poly tarp, 6 x 8 ft', 8, 'tarp', 1, S.home)]),
    o('straw', 'Straw cap', 1, 'A flake of straw keeps the top moist and the flies off', [part('Straw bale, about 14 x 18 x 36 in', 8, 'bale', 1, S.farm)], { natural: true }),
    // a 4 x 8 sheet makes two lids; two strap hinges a lid
    o('plywood', 'Hinged plywood lids', 2, 'Sheds rain; lifts on strap hinges', [use('ply12', 2), part('Galvanised strap hinge, 4 in', 5, 'hinge', 0.5, S.home)]),
  ],
  'compostbins.floor': [
    // a 75 ft² roll floors eight 3 x 3 ft bins
    o('mesh', 'Hardware cloth floor', 2, 'Keeps rats from digging in', [use('hwCloth12', 8)]),
    o('pallet', 'Pallet floor', 1, 'Lets air in from below', [use('pallet', 1)]),
  ],
  'compostbins.front': [
    // six 3 ft slats a front from 1x6 boards, two slats a board; two guide strips
    o('slats', 'Removable cedar slats', 2, 'Slats slide in guides, so a bin opens as it is turned', [use('cedar1x6', 1 / 3), part('Cedar strip, 2 x 2 in x 8 ft', 6, 'strip', 1, S.home)], { natural: true }),
    o('gate', 'Hinged pallet gate', 1, 'A pallet on two hinges', [use('pallet', 1), use('tHinge', 1)]),
  ],

  // Chicken coop (count of hens): a coop of about 4 ft² and a run of about
  // 10 ft² per hen; six hens: a 4 x 6 ft coop with 4.5 ft walls (90 ft² of siding,
  // about 30 ft² of roof) and a 6 x 10 ft run.
  'coop.framing': [
    // 16 2x4s and one 4 x 8 floor sheet for six hens: 0.375 hens a board, 8 hens a sheet
    o('spf', 'SPF 2x4 frame', 1, 'Untreated studs kept off the ground on blocks', [use('spf2x4', 0.375), use('ply34', 8)]),
    o('pt', 'Pressure-treated frame', 2, 'Treated framing that can touch wet ground', [use('pt2x4', 0.375), use('ply34', 8)]),
  ],
  'coop.siding': [
    // 15 ft² of siding a hen: a 32 ft² sheet does two
    o('t111', 'T1-11 plywood', 1, 'Grooved plywood siding; paint it', [use('t111', 2)]),
    // a pallet strips to about 6 ft² of boards
    o('pallets', 'Pallet boards', 1, 'Free boards stripped from pallets; slow work', [use('pallet', 0.4)], { hours: 100 }),
    // 15 ft² a hen at 2.75 ft² a picket
    o('cedar', 'Cedar fence pickets', 2, 'Cedar that needs no paint', [use('cedarPicket', 0.18)], { natural: true }),
  ],
  'coop.roofing': [
    // 5 ft² of roof a hen: a 16 ft² panel does 3.2 hens
    o('metal', 'Corrugated metal', 1, 'Long-lasting and light', [use('galvPanel', 3.2), use('roofScrews', 80)]),
    o('clear', 'Clear corrugated polycarbonate', 2, 'Lets daylight in for winter laying', [use('polyPanel', 3.2), use('roofScrews', 80)]),
    o('shingles', 'Plywood and asphalt shingles', 2, 'A house-style roof', [use('ply12', 6.4), use('shingles', 6.6)]),
    o('cedar', 'Cedar shingles', 3, 'Cedar over a plywood deck', [use('ply12', 6.4), use('cedarShingles', 5)], { natural: true, hours: 50 }),
  ],
  'coop.hardwarecloth': [
    // about 10 ft² of mesh a hen for vents, windows and the run skirt
    o('quarter', '1/4 in hardware cloth', 1, 'Fine mesh that stops mice as well', [use('hwCloth14', 3)]),
    o('half', '1/2 in hardware cloth, 19 gauge', 2, 'Stops raccoons and weasels', [use('hwCloth12', 7.5)]),
    o('heavy', 'Heavy welded wire, 16 gauge', 3, 'Stiffer mesh that dogs cannot tear', [part('Welded wire, 16 gauge, 1/2 x 1 in mesh, 3 x 50 ft', 120, 'roll', 15, S.farm)]),
  ],
  'coop.nests': [
    // one nest box for four hens
    o('plywood', 'Plywood nest boxes', 1, 'Home-made boxes, 12 x 12 in', [part('Exterior plywood, 1/2 in, 2 x 4 ft', 18, 'sheet', 8, S.home)]),
    o('buckets', 'Buckets on their sides', 1, 'Cheap, washable boxes', [use('bucket5', 4)]),
    o('metal', 'Metal nest box unit, 4 holes', 2, 'A ready unit that hangs on the wall', [part('Galvanised nest box unit, 4 holes', 90, 'unit', 16, S.farm, 'parcel')]),
    o('rollaway', 'Roll-away nest boxes', 3, 'Eggs roll to a tray, clean and unbroken', [part('Roll-away nest box, single', 60, 'box', 4, S.online, 'parcel')]),
  ],
  'coop.roosts': [
    // 10 in of perch a hen: an 8 ft bar takes 9; say 8
    o('branch', 'Branch roosts', 1, 'Sturdy branches 2–3 in thick, as hens like', [part('Branch pole, 2–3 in x 8 ft', 0, 'pole', 8, S.land)], { natural: true }),
    o('board', '2x4 bars, wide side up', 2, 'Flat perches that keep toes warm in winter', [use('spf2x4', 8)]),
  ],
  'coop.waterer': [
    // a 3 gal fount holds two or three days for a dozen hens
    o('fount', 'Plastic poultry fount, 3 gal', 1, 'Refill every two or three days', [part('Plastic poultry fount, 3 gal', 20, 'fount', 12, S.farm)]),
    // a nipple for three hens
    o('nipples', 'Bucket with poultry nipples', 1, 'Clean water that hens cannot foul', [use('bucket5', 15), part('Poultry water nipple, screw-in', 2, 'nipple', 3, S.farm, 'parcel')]),
    o('cups', 'Bucket with drinking cups', 2, 'Cups that refill themselves; easier to learn than nipples', [use('bucket5', 15), part('Poultry drinking cup, pack of 6', 20, 'pack', 18, S.online, 'parcel')]),
    o('heated', 'Heated fount, 3 gal', 3, 'Stays unfrozen in winter; needs power', [part('Heated poultry fount, 3 gal', 70, 'fount', 12, S.farm)]),
  ],
  'coop.feeder': [
    o('hanging', 'Hanging tube feeder, 15 lb', 1, 'Hung at back height', [part('Hanging poultry feeder, 15 lb', 25, 'feeder', 10, S.farm)]),
    o('pipe', 'PVC pipe feeder', 2, 'A capped pipe with an elbow; keeps feed dry', [use('pvc4', 12), part('PVC fittings, 4 in (elbow and two caps)', 12, 'set', 12, S.home)]),
    o('treadle', 'Treadle feeder, 20 lb', 3, 'Opens when a hen steps on it; keeps out rats and birds', [part('Treadle poultry feeder, 20 lb, galvanised', 120, 'feeder', 12, S.online, 'parcel')]),
  ],
  'coop.run': [
    // about 250 ft² of wire for six hens' 6 x 10 ft run (sides 6 ft high and
    // the top): a 200 ft² roll does about 5 hens; a post every 5 ft: about 1 a hen
    o('wire', 'Welded wire on T-posts, netted top', 1, 'Open-topped runs lose hens to hawks: the top is netted', [use('weldedWire', 5), use('tPost', 1), part('Poly aviary netting, 15 x 15 ft', 25, 'net', 20, S.farm)]),
    // a 16 ft panel bent over makes about 33 ft² of run
    o('hoop', 'Cattle-panel hoop run', 2, 'Steel panels bent into hoops, poultry netting low down', [part('Welded-wire livestock panel, 16 ft x 50 in', 35, 'panel', 3.3, S.farm), part('Poultry netting, 1 in hex, 4 x 50 ft', 40, 'roll', 15, S.farm)]),
    // two 2x4s a hen; a 4 x 100 ft roll (400 ft²) covers about 9.5 hens
    o('framed', 'Framed run in hardware cloth', 3, 'Predator-proof: 1/2 in mesh on a timber frame', [use('pt2x4', 0.5), part('Hardware cloth, 1/2 in mesh, 19 gauge, 4 x 100 ft', 160, 'roll', 9.5, S.farm)], { hours: 50 }),
  ],
  'coop.wheels': [
    // two wheels on a steel axle
    o('axle', 'Wheels on a steel axle', 1, 'Two wheelbarrow wheels and a rod', [part('Pneumatic wheel, 10 in, 5/8 in bore', 18, 'wheel', 0.5, S.home), part('Steel rod, 5/8 in x 36 in', 15, 'rod', 1, S.home)]),
    o('kit', 'Coop wheel kit with handles', 2, 'Bolt-on wheels that lift the coop to move it', [part('Chicken tractor wheel kit, two 10 in wheels', 90, 'kit', 1, S.online, 'parcel')]),
    o('trailer', 'Utility trailer chassis', 3, 'A small trailer frame: towable across the land', [part('Utility trailer kit, 4 x 8 ft', 600, 'trailer', 1, S.online, 'freight')]),
  ],

  // Greenhouse (box): floor in ft², wall × 1.3 for the curved cover, perim in ft,
  // openings counted. A 16 x 10 ft hoop house has five hoops 4 ft apart.
  'greenhouse.frame': [
    // each hoop takes two 10 ft pipes, plus two for the ridge: 12 pipes for
    // 160 ft² (covers 13); two rebar stakes a hoop (covers 16)
    o('pvc', 'PVC hoops', 1, 'Cheap and quick; sags under heavy snow', [part('PVC pipe, 1 in, Schedule 40, 10 ft', 8, 'pipe', 13, S.home), part('Rebar stake, 1/2 in x 2 ft', 3, 'stake', 16, S.home)]),
    o('emt', 'Bent steel conduit hoops', 2, 'EMT bent on a hoop bender; stands up to snow', [part('EMT conduit, 3/4 in x 10 ft', 9, 'pipe', 13, S.home), part('EMT cross connector, 3/4 in', 3, 'connector', 16, S.home), part('Greenhouse hoop bender for 3/4 in EMT', 90, 'bender', 1000, S.online, 'parcel')]),
    // 40 studs for a 160 ft² gabled frame
    o('wood', 'Timber frame', 2, 'Studs and rafters; takes film or panels', [use('spf2x4', 4)], { natural: true, hours: 8 }),
    // one 4 ft bay of a 12 ft wide house covers 48 ft²
    o('kit', 'Galvanised steel hoop-house kit', 3, 'Ready-cut steel bows with purlins and end-wall framing', [part('Galvanised steel hoop-house frame, one 4 x 12 ft bay', 250, 'bay', 48, S.farm, 'freight')]),
  ],
  'greenhouse.cover': [
    // id "poly": film is not counted as a rain-catching roof
    o('poly', 'Greenhouse film, 6 mil', 1, 'One layer of UV-treated film; replace in about four years', [use('greenhouseFilm', 500)]),
    // two layers: each sheet covers half as much
    o('double', 'Double film with an inflation blower', 2, 'An air layer between two films halves the heat loss', [use('greenhouseFilm', 250), part('Greenhouse inflation blower, 115 V', 150, 'blower', 2000, S.online, 'parcel')]),
    o('twinwall', 'Twin-wall polycarbonate', 3, 'Rigid panels that last 10 years or more', [use('twinwall', 32)], { hours: 4 }),
  ],
  'greenhouse.base': [
    o('boards', 'Pressure-treated baseboards', 1, 'A 2x6 rail the film is fixed to', [use('pt2x6', 8)]),
    // a ground post for each hoop end, on the long sides only: about one per 5 ft of perimeter
    o('posts', 'Ground posts set in concrete', 2, 'Hoops slide into posts; holds in wind', [part('Galvanised ground post, 1.9 in x 36 in', 10, 'post', 5, S.farm), part('Concrete mix, 50 lb bag', 5, 'bag', 5, S.home)]),
    // one course of 16 in blocks and a treated sill
    o('block', 'Concrete block footing', 3, 'A block course with a treated sill; keeps the frame off wet ground', [use('block', 1.33), use('pt2x6', 8)], { hours: 10 }),
  ],
  'greenhouse.door': [
    o('framed', 'Framed door covered in film', 1, 'A 2x4 frame on T-hinges', [use('spf2x4', 1 / 6), use('tHinge', 1), use('latch', 1)]),
    o('storm', 'Aluminium storm door, 36 in', 2, 'A ready door with a closer', [part('Aluminium storm door, 36 x 80 in', 200, 'door', 1, S.home)]),
  ],
  'greenhouse.vents': [
    o('manual', 'Manual louvre vents', 1, 'Opened and closed by hand each day', [use('louvre', 1)]),
    o('auto', 'Louvres with automatic openers', 2, 'Open themselves as the house warms; no power', [use('louvre', 1), use('autoOpener', 1)]),
    // one fan and thermostat for the house, louvres on the rest
    o('fan', 'Exhaust fan with thermostat', 3, 'Moves the air on hot days; needs power', [part('Greenhouse exhaust fan with shutter, 16 in', 180, 'fan', 5, S.online, 'parcel'), part('Plug-in fan thermostat', 40, 'thermostat', 5, S.online, 'parcel'), use('louvre', 1.25)]),
  ],
  'greenhouse.benches': [
    // a pallet makes 4 ft of bench on four blocks
    o('pallets', 'Pallets on blocks', 1, 'Quick benches at working height', [use('pallet', 4), use('block', 1)]),
    // a 30 in bench 8 ft long takes 5 slats and two 2x4s of frame
    o('cedar', 'Cedar slatted benches', 2, 'Slats let water drain through', [use('cedar1x6', 1.6), use('cedar2x4', 4)], { natural: true }),
    o('steel', 'Galvanised steel benches, 3 x 6 ft', 3, 'Wire-topped benches that never rot', [part('Galvanised steel greenhouse bench, 3 x 6 ft', 200, 'bench', 6, S.online, 'freight')]),
  ],
};

// Fixed supplies: measure and factor with each part.
export const GARDEN_SUPPLIES = {
  // a 1 lb box of 3 in screws does about 24 ft of bed edge
  raisedbed: [{ ...use('deckScrews', 24), measure: 'perim' }],
  coldframe: [
    { ...part('Exterior screws, 2.5 in, 1 lb box', 10, 'box', 1, S.home), measure: 'one' },
    // two pairs of hinges per lid
    { ...part('Galvanised butt hinge, 3 in, pair', 6, 'pair', 0.5, S.home), measure: 'one' },
  ],
  compostbins: [{ ...use('deckScrews', 1), measure: 'n' }],
  coop: [
    { ...use('deckScrews', 6), measure: 'n' },
    // a bale of shavings beds six hens for about a month
    { ...part('Pine shavings, 12 ft³ compressed bale', 10, 'bale', 6, S.farm), measure: 'n' },
    // three latches: door, pop door and nest lid
    { ...part('Barrel bolt latch, 4 in', 5, 'latch', 1 / 3, S.home), measure: 'one' },
    { ...part('Galvanised butt hinge, 3 in, pair', 6, 'pair', 1 / 3, S.home), measure: 'one' },
  ],
  // wiggle-wire channel along the base, ends and hoops: one 6.5 ft length for each 16 ft² of floor
  greenhouse: [{ ...part('Wiggle wire and lock channel, 6.5 ft', 8, 'length', 16, S.farm, 'parcel'), measure: 'floor' }],
};
