// Build-table options of the water and privy builds: rainwater catchment,
// gravity filter, outdoor shower and outhouse. Covers are worked from each
// product's size against the slot's measure; the sums are noted where not plain.
import { part, option as o, use, STORES as S } from './parts.js';

// A 26 in corrugated panel laps one rib: 24 in x 8 ft = 16 ft².
const PANEL = 16;
// A tank pad is about 1 ft² for each 30 gal of storage (a 1,100 gal tank
// stands on some 37 ft² with a foot of margin); 4 in of gravel is 81 ft² a yard,
// so a yard pads 2,400 gal.
const PAD_GAL_PER_FT2 = 30;

export const WATER_OPTIONS = {
  // Rainwater (tank): gal of storage, perim = the 40 ft gutter run.
  'rainwater.storage': [
    o('ibc', 'Reconditioned IBC totes', 1, 'Caged 275 gal totes linked at the base; shade them from sun', [part('IBC tote, 275 gal, food-grade, reconditioned', 175, 'tote', 275, 'Local IBC tote reseller')]),
    o('drums', 'Food-grade 55 gal drums', 1, 'Linked drums: cheap but many fittings', [use('drum55', 55), part('Bulkhead fitting and hose link for one drum', 8, 'set', 55, S.home)]),
    // poly tanks come in many sizes; priced by the gallon of tank
    o('poly', 'Polyethylene tank', 2, 'One opaque tank sized to the storage', [part('Vertical polyethylene water tank, by the gallon of capacity', 1, 'gal', 1, S.farm, 'freight')]),
    o('steel', 'Corrugated steel tank with liner', 3, 'A ring tank with a food-grade liner; lasts decades', [part('Corrugated steel water tank with liner, by the gallon of capacity', 1.8, 'gal', 1, S.farm, 'freight')], { hours: 0.5 }),
  ],
  'rainwater.gutters': [
    // a hanger every 2.5 ft
    o('vinyl', 'Vinyl gutters', 1, 'Light and cheap; brittle in hard frost', [part('Vinyl gutter, 5 in K-style, 10 ft', 10, 'length', 10, S.home), part('Vinyl gutter hanger', 2, 'hanger', 2.5, S.home)]),
    // a hidden hanger every 2 ft
    o('aluminium', 'Aluminium gutters', 2, 'The usual gutter; does not rust', [part('Aluminium gutter, 5 in K-style, 10 ft', 15, 'length', 10, S.home), part('Hidden gutter hanger, 5 in', 2.5, 'hanger', 2, S.home)]),
    // a bracket every 3 ft
    o('steel', 'Galvanised half-round gutters', 3, 'Heavy steel on brackets; lasts longest', [part('Galvanised half-round gutter, 6 in, 10 ft', 35, 'length', 10, S.building), part('Half-round gutter bracket, 6 in', 6, 'bracket', 3, S.building)]),
  ],
  'rainwater.downspouts': [
    // one 10 ft downspout and two elbows for each 20 ft of gutter
    o('vinyl', 'Vinyl downspouts', 1, 'One downspout for each 20 ft of gutter', [part('Vinyl downspout, 2 x 3 in x 10 ft', 10, 'length', 20, S.home), part('Vinyl downspout elbow, 2 x 3 in', 4, 'elbow', 10, S.home)]),
    o('aluminium', 'Aluminium downspouts', 2, 'Matches aluminium gutters', [part('Aluminium downspout, 2 x 3 in x 10 ft', 14, 'length', 20, S.home), part('Aluminium downspout elbow, 2 x 3 in', 5, 'elbow', 10, S.home)]),
    o('chain', 'Copper rain chains', 3, 'Chains guide the water down into a funnel on the tank', [part('Copper rain chain, 8.5 ft', 60, 'chain', 20, S.online, 'parcel')]),
  ],
  'rainwater.firstflush': [
    o('diy', 'Home-made standpipe diverter', 1, 'A capped pipe that fills with the first dirty water', [part('PVC pipe, 3 in x 10 ft', 20, 'pipe', 1, S.home), part('PVC tee and cap with a slow-drip valve, 3 in', 15, 'set', 1, S.home)]),
    o('kit', 'First-flush diverter kit', 2, 'Ready kit with a floating ball seal', [part('First-flush diverter kit, for 3 in downspouts', 45, 'kit', 1, S.online, 'parcel')]),
    o('trap', 'Diverter with leaf trap and drain', 3, 'Screens leaves and drains itself between storms', [part('First-flush diverter with leaf trap and auto-drain', 90, 'kit', 1, S.online, 'parcel')]),
  ],
  'rainwater.leafscreen': [
    o('foam', 'Foam gutter inserts', 1, 'Push-in foam; clogs with fine debris', [part('Foam gutter insert, 5 in x 4 ft', 6, 'length', 4, S.home)]),
    o('mesh', 'Plastic gutter mesh', 1, 'Rolled mesh clipped over the gutter', [part('Plastic gutter guard, 6 in x 20 ft roll', 10, 'roll', 20, S.home)]),
    // a pack of 25 screens of 3 ft covers 75 ft
    o('aluminium', 'Aluminium screen guards', 2, 'Stiff perforated screens that snap on', [part('Aluminium gutter guard, 5 in x 3 ft, pack of 25', 60, 'pack', 75, S.home)]),
    o('micro', 'Stainless micro-mesh guards', 3, 'Keeps out pine needles and grit', [part('Stainless micro-mesh gutter guard, 5 in x 4 ft', 12, 'length', 4, S.online, 'parcel')]),
  ],
  'rainwater.filter': [
    o('sediment', 'Sediment cartridge filter', 1, 'Takes out grit; not drinking-water treatment', [part('Sediment filter housing, 10 in, with 5-micron cartridge', 50, 'filter', 1, S.home, 'parcel')]),
    o('carbon', 'Sediment and carbon filters', 2, 'Also takes out taste and some chemicals', [part('Two-stage filter housing with sediment and carbon cartridges', 120, 'filter', 1, S.home, 'parcel')]),
    o('uv', 'Sediment, carbon and UV', 3, 'UV light kills germs: the usual setup for drinking rainwater; needs power', [part('Two-stage filter housing with sediment and carbon cartridges', 120, 'filter', 1, S.home, 'parcel'), part('UV water steriliser, 8 gpm', 350, 'unit', 1, S.online, 'parcel')]),
  ],
  'rainwater.pump': [
    o('hand', 'Hand pump', 1, 'A rotary drum pump; no power', [part('Rotary hand pump for drums and totes', 60, 'pump', 1, S.online, 'parcel')]),
    o('dc', '12 V diaphragm pump', 2, 'Runs from a small battery or solar panel', [part('12 V diaphragm water pump, 3 gpm, pressure switch', 80, 'pump', 1, S.online, 'parcel')]),
    o('jet', 'Jet pump with pressure tank', 3, 'House pressure from the tank; needs mains or inverter power', [part('Shallow-well jet pump, 1/2 hp', 250, 'pump', 1, S.home), part('Pressure tank, 20 gal', 150, 'tank', 1, S.home)]),
  ],
  'rainwater.pad': [
    // a 2x6 border: about one board per 370 gal of storage
    o('gravel', 'Compacted gravel pad', 1, 'Gravel levelled in a treated-board frame', [use('crushed', 2400), use('pt2x6', 370)]),
    // a 16 x 16 in paver is 1.78 ft² (53 gal); a 0.5 ft³ bag of sand beds 3 ft² (90 gal) at 2 in
    o('pavers', 'Concrete pavers on sand', 2, 'Pavers on a sand bed; easy to level', [use('paver', 1.78 * PAD_GAL_PER_FT2), part('All-purpose sand, 50 lb bag', 6, 'bag', 3 * PAD_GAL_PER_FT2, S.home)]),
    // an 80 lb bag makes 0.6 ft³: 1.8 ft² of 4 in slab (54 gal)
    o('slab', 'Concrete slab', 3, 'A 4 in slab, mixed from bags', [use('concreteBag', 1.8 * PAD_GAL_PER_FT2), part('Welded wire reinforcing mesh, 5 x 10 ft sheet', 12, 'sheet', 50 * PAD_GAL_PER_FT2, S.home)], { hours: 0.5 }),
  ],

  // Gravity filter (count of filter elements).
  'waterfilter.containers': [
    // an upper and a lower container
    o('buckets', 'Food-grade buckets', 1, 'Two 5 gal buckets stacked, the upper drilled for the elements', [use('bucket5', 0.5)]),
    o('heavy', 'Heavy food-grade buckets with gasket lids', 2, 'Thicker 6 gal buckets with sealed lids', [part('Food-grade bucket, 6 gal, gasket lid', 15, 'bucket', 0.5, S.online, 'parcel')]),
    o('steel', 'Stainless steel pots', 3, 'Two 20 qt stockpots; easy to clean and never leach', [part('Stainless steel stockpot, 20 qt', 50, 'pot', 0.5, S.home, 'parcel')]),
  ],
  'waterfilter.elements': [
    o('ceramic', 'Ceramic candles', 1, 'Silver-lined ceramic; scrub to clean', [part('Ceramic filter candle, 7 in, silver-impregnated', 30, 'element', 1, S.online, 'parcel')]),
    o('carbon', 'Carbon block elements', 2, 'Also takes out chlorine and many chemicals', [part('Carbon block gravity filter element, 9 in', 40, 'element', 1, S.online, 'parcel')]),
    o('ceramiccarbon', 'Ceramic with a carbon core', 2, 'Ceramic shell for germs, carbon for chemicals', [part('Ceramic gravity filter element with carbon core, 7 in', 55, 'element', 1, S.online, 'parcel')]),
    o('fibre', 'Hollow-fibre membrane', 3, '0.1 micron membrane; fast and backflushable', [part('Hollow-fibre gravity filter element, 0.1 micron', 70, 'element', 1, S.online, 'parcel')]),
  ],
  'waterfilter.spigot': [
    o('plastic', 'Plastic spigot', 1, 'Push-button tap with a gasket', [part('Plastic water spigot with gasket, 3/4 in', 6, 'spigot', 1, S.home, 'parcel')]),
    o('steel', 'Stainless spigot', 2, 'Metal tap that lasts', [part('Stainless steel water spigot, 3/8 in', 25, 'spigot', 1, S.online, 'parcel')]),
  ],
  'waterfilter.extra': [
    o('prefilter', 'Pre-filter socks', 1, 'Catch silt before it clogs the elements', [part('Sediment pre-filter sock, 5 micron', 5, 'sock', 1, S.online, 'parcel')]),
    o('spares', 'Spare ceramic candles', 2, 'A second set ready when the first wears out', [part('Ceramic filter candle, 7 in, silver-impregnated', 30, 'element', 1, S.online, 'parcel')]),
    o('fluoride', 'Fluoride and arsenic post-filters', 3, 'Screw onto each element for wells with these', [part('Fluoride and arsenic post-filter', 25, 'filter', 1, S.online, 'parcel')]),
  ],

  // Outdoor shower (box): wall = the enclosure in ft², floor in ft².
  'solarshower.hotwater': [
    o('bag', 'Solar shower bag', 1, 'A black bag warmed in the sun; one or two showers', [part('Solar shower bag, 5 gal', 20, 'bag', 1, S.online, 'parcel')]),
    o('drum', 'Black drum on the roof', 2, 'A painted drum warms 55 gal on a sunny day', [use('drum55', 1), part('Bulkhead fitting, 3/4 in', 12, 'fitting', 1, S.home), part('Black exterior paint, 1 qt', 15, 'can', 1, S.home)]),
    o('propane', 'Portable propane water heater', 2, 'Hot on demand from a 20 lb cylinder', [part('Portable propane tankless water heater, 1.5 gpm', 150, 'heater', 1, S.online, 'parcel'), use('propaneTank', 1)]),
    o('tankless', 'Outdoor tankless propane heater', 3, 'House-grade hot water outdoors', [part('Outdoor tankless propane water heater, 5 gpm', 450, 'heater', 1, S.home, 'freight'), use('propaneTank', 1)]),
  ],
  'solarshower.enclosure': [
    // a 48 x 40 in pallet screens 13.3 ft²
    o('pallets', 'Pallet walls', 1, 'Pallets on end, screwed to posts', [use('pallet', 13.3), use('pt4x4', 28)]),
    // a roll of 6 x 8 ft screens 48 ft²; a post for each 28 ft² (four for a 4 x 4 ft stall)
    o('reed', 'Bamboo or reed screening', 1, 'Rolled screening wired to posts', [part('Bamboo fence roll, 6 x 8 ft', 40, 'roll', 48, S.home), use('pt4x4', 28)], { natural: true }),
    o('metal', 'Galvanised corrugated panels', 2, 'Metal walls that last and shed water', [use('galvPanel', PANEL), use('pt4x4', 28)]),
    // a 2x4 rail for each 16 ft²
    o('cedar', 'Cedar pickets on a frame', 2, 'Cedar slats on 2x4 rails; weathers grey', [use('cedarPicket', 2.75), use('cedar2x4', 16), use('cedar4x4', 28)], { natural: true }),
  ],
  'solarshower.floor': [
    // pea gravel 4 in deep: 81 ft² a yard
    o('gravel', 'Pea gravel', 1, 'Drains straight through', [use('peaGravel', 81)], { natural: true }),
    o('pavers', 'Concrete pavers on gravel', 2, 'Firm underfoot, with gravel joints', [use('paver', 1.78)]),
    // a 2x4 slat 3.5 in wide with a 0.5 in gap covers 4 in x 8 ft = 2.67 ft²
    o('slats', 'Cedar slatted floor', 3, 'Duckboards on sleepers; dry and warm underfoot', [use('cedar2x4', 2.67), part('Stainless deck screws, 1 lb box', 20, 'box', 32, S.home)], { natural: true }),
  ],
  'solarshower.drain': [
    // a yard of stone in a pit about 3 x 3 x 3 ft
    o('soakpit', 'Gravel soak pit', 1, 'A pit of stone under the floor', [use('crushed', 1)], { natural: true, hours: 300 }),
    // 20 ft of pipe to a mulch basin
    o('basin', 'Drain to a mulch basin', 2, 'Piped to a mulched basin around shrubs', [part('Shower drain, PVC, 2 in', 15, 'drain', 1, S.home), part('Perforated drain pipe, 4 in x 10 ft', 12, 'pipe', 0.5, S.home)]),
  ],

  // Outhouse (box, 4 x 4 x 7 ft by default): wall and roof in ft².
  'outhouse.pit': [
    // a 2x6 curb around the pit: four boards
    o('dug', 'Hand-dug pit', 1, 'About 3 ft square and 4–5 ft deep, above the water table', [use('pt2x6', 0.25)], { natural: true, hours: 1200 }),
    // a 3 x 3 ft pit 4 ft deep: 48 ft² of lining at 0.89 ft² a block: 54 blocks
    o('lined', 'Block-lined pit', 2, 'Dry-laid block keeps the walls from caving', [use('block', 1 / 54)], { hours: 1400 }),
    o('vault', 'Sealed vault', 3, 'A sealed tank that is pumped out; where a pit is not allowed', [part('Polyethylene holding tank, 300 gal', 500, 'tank', 1, S.farm, 'freight')], { hours: 800 }),
  ],
  'outhouse.framing': [
    // studs at 16 in with plates: about one 8 ft board for each 6.5 ft² of wall
    o('spf', 'SPF 2x4 framing', 1, 'Studs at 16 in', [use('spf2x4', 6.5)]),
    // a pole for each 16 ft² of wall
    o('poles', 'Peeled poles', 1, 'Round-wood posts and rails cut or bought as poles', [use('cedarRound', 16)], { natural: true, hours: 5 }),
    o('pt', 'Pressure-treated 2x4 framing', 2, 'Treated studs for a damp site', [use('pt2x4', 6.5)]),
  ],
  'outhouse.siding': [
    o('t111', 'T1-11 plywood siding', 1, 'Grooved sheets; paint or stain', [use('t111', 32)]),
    // a 1x10 board (9.25 in) 8 ft long covers 6.2 ft², a batten over each joint
    o('boards', 'Rough-sawn board and batten', 2, 'Boards with battens over the gaps', [part('Rough-sawn pine board, 1 in x 10 in x 8 ft', 14, 'board', 6.2, S.lumber), part('Pine batten, 1 in x 3 in x 8 ft', 4, 'batten', 6.2, S.lumber)], { natural: true }),
    o('metal', 'Corrugated metal', 2, 'Metal panels on girts', [use('galvPanel', PANEL)]),
    o('shingles', 'Cedar shingles', 3, 'Shingles over plywood; the old look', [use('cedarShingles', 25), use('ply12', 32)], { natural: true, hours: 10 }),
  ],
  'outhouse.roofing': [
    // a 5 lb box of nails does about 200 ft²
    o('asphalt', 'Asphalt shingles', 1, 'Shingles on a plywood deck', [use('shingles', 33.3), use('ply12', 32), use('roofNails', 200)]),
    o('metal', 'Corrugated metal', 2, 'Panels on purlins; sheds snow', [use('galvPanel', PANEL), use('roofScrews', 400)]),
    o('clear', 'Clear corrugated polycarbonate', 2, 'Daylight inside without a window', [use('polyPanel', PANEL), use('roofScrews', 400)]),
    o('cedar', 'Cedar shingles', 3, 'Cedar over a plywood deck', [use('cedarShingles', 25), use('ply12', 32)], { natural: true, hours: 10 }),
  ],
  'outhouse.seat': [
    o('box', 'Plywood box seat', 1, 'A box with a cut hole and a standard seat', [part('Exterior plywood, 3/4 in, 2 x 4 ft', 25, 'sheet', 0.5, S.home), part('Toilet seat with lid, standard', 25, 'seat', 1, S.home)]),
    o('cedar', 'Cedar bench seat', 2, 'A wide cedar bench with a seat and lid', [part('Cedar board, 1 in x 12 in x 8 ft', 40, 'board', 0.5, S.lumber), part('Toilet seat with lid, standard', 25, 'seat', 1, S.home)], { natural: true }),
    o('riser', 'Moulded outhouse riser', 3, 'A one-piece plastic riser with seat and lid; easy to clean', [part('Polyethylene outhouse riser with seat and lid', 100, 'riser', 1, S.online, 'parcel')]),
  ],
  'outhouse.door': [
    // seven 1x6 boards across a 30 in door with a Z-brace
    o('ledge', 'Ledged and braced plank door', 1, 'Boards on a Z-brace', [part('Pine board, 1 in x 6 in x 8 ft', 8, 'board', 1 / 7, S.lumber), use('tHinge', 1), use('latch', 1)]),
    o('cedar', 'Cedar plank door', 2, 'The same door in cedar', [use('cedar1x6', 1 / 7), use('tHinge', 1), use('latch', 1)], { natural: true }),
    o('prehung', 'Prehung exterior door, 24 in', 3, 'A sealed door in its frame', [part('Prehung exterior door, 24 x 80 in', 250, 'door', 1, S.home)]),
  ],
  'outhouse.vent': [
    o('pipe', 'Vent pipe from the pit', 1, 'A screened 4 in pipe from the pit past the roof', [use('pvc4', 1), use('meshScreen', 1)]),
    // two gable vents
    o('gable', 'Screened gable vents', 2, 'Vents high in both gables', [part('Gable vent, 8 x 12 in, screened', 15, 'vent', 0.5, S.home)]),
    o('solar', 'Solar fan on the vent pipe', 3, 'Draws air down the seat and out the pipe: no smell', [use('pvc4', 1), part('Solar-powered vent fan, 4 in', 60, 'fan', 1, S.online, 'parcel')]),
  ],
};

export const WATER_SUPPLIES = {
  rainwater: [
    { ...part('Brass hose bibb, 3/4 in', 12, 'bibb', 1, S.home), measure: 'one' },
    // an outlet and an overflow
    { ...part('Bulkhead tank fitting, 3/4 in', 15, 'fitting', 0.5, S.home, 'parcel'), measure: 'one' },
    { ...part('PVC pipe, 3 in x 10 ft (overflow)', 20, 'pipe', 1, S.home), measure: 'one' },
    { ...use('meshScreen', 1), measure: 'one' },
    { ...part('PVC primer and cement, pint each', 20, 'set', 1, S.home), measure: 'one' },
    { ...part('Thread seal tape, 1/2 in roll', 2, 'roll', 1, S.home), measure: 'one' },
  ],
  solarshower: [{ ...part('Shower head with arm and shut-off valve', 35, 'set', 1, S.home), measure: 'one' }],
  outhouse: [
    // floor: joists at 16 in (one 8 ft 2x6 for each 5 ft²), a 4 x 8 sheet, a box of screws
    { ...use('pt2x6', 5), measure: 'floor' },
    { ...use('ply34', 32), measure: 'floor' },
    { ...use('deckScrews', 16), measure: 'floor' },
    // drip edge round the roof: a 10 ft length for each 17 ft² of a small roof
    { ...part('Drip edge, galvanised, 10 ft', 8, 'length', 17, S.home), measure: 'roof' },
    // cover material for the first weeks
    { ...part('Pine shavings, 12 ft³ compressed bale', 10, 'bale', 1, S.farm), measure: 'one' },
  ],
};
