// Build-table options of the camper van and the cargo-trailer camper. Covers
// are worked from each product's size against the slot's measure. Battery,
// panel and heater names carry their amp-hours, watts and kilowatts: the
// needs maths reads them.
import { part, option as o, use, STORES as S } from './parts.js';

const RV = 'RV and van parts supplier';
const DEALER = 'Vehicle or trailer dealer';
const PLY12 = part('Plywood, 1/2 in, 4 x 8 ft', 40, 'sheet', 30, S.lumber);
const BATTERY100 = (covers) => part('LiFePO4 battery, 12 V 100 Ah', 300, 'battery', covers, RV, 'freight');
const DCDC = (amps, each) => part(`DC-DC charger, ${amps} A, 12 V`, each, 'charger', 1, RV, 'parcel');
const FUSES = part('12 V fuse block, 12 circuits, with bus bars', 40, 'block', 1, RV, 'parcel');
const PANEL200 = (covers) => part('Solar panel, 200 W, 12 V, monocrystalline', 150, 'panel', covers, RV, 'parcel');
const BRACKETS = (covers) => part('Roof solar mounting brackets, set for one panel', 40, 'set', covers, RV, 'parcel');
const SINK = part('Stainless sink, 13 x 15 in, with drain', 80, 'sink', 1, RV, 'parcel');

// The inside of a box on wheels: the same for the van and the trailer.
const INSULATION = [
  // a 1 in board covers 28 ft² after cutting round ribs; a can of foam for each 20 ft²
  o('polyiso', 'Foil-faced foam boards', 1, 'Boards cut between the ribs, gaps foamed', [part('Polyiso foam board, 1 in, 4 x 8 ft', 25, 'sheet', 28, S.home), part('Spray foam, 12 oz can', 8, 'can', 20, S.home)]),
  o('synthetic', 'Synthetic van insulation', 2, 'Light batts that do not hold damp', [part('Synthetic acoustic van insulation, roll (about 60 ft²)', 180, 'roll', 60, RV, 'parcel')]),
  o('wool', 'Sheep wool', 3, 'Soaks up condensation and lets it go', [part('Sheep wool van insulation, roll (about 50 ft²)', 130, 'roll', 50, RV, 'parcel')], { natural: true }),
];
const WALLS = [
  o('lauan', 'Thin plywood panels', 1, '1/4 in underlayment ply, painted', [part('Plywood underlayment, 1/4 in, 4 x 8 ft', 25, 'sheet', 28, S.lumber)]),
  o('birch', 'Birch plywood', 2, 'A smooth face for oil or paint', [part('Birch plywood, 1/4 in, 4 x 8 ft', 45, 'sheet', 28, S.lumber)]),
  // thin cedar planks 3.5 in wide, 8 ft long: about 2.2 ft² each
  o('cedar', 'Thin cedar planks', 3, 'Light cedar boards; smells good for years', [part('Cedar tongue-and-groove plank, 5/16 x 3.5 in x 8 ft', 8, 'plank', 2.2, S.lumber)], { natural: true }),
];
const FLOOR_VINYL = o('vinyl', 'Vinyl plank on plywood', 1, 'Waterproof planks over a ply subfloor', [part('Vinyl plank flooring, box (about 20 ft²)', 45, 'box', 20, S.home), PLY12]);
const FLOOR_LINO = o('lino', 'Linoleum on plywood', 2, 'Linseed-based sheet that wears well', [part('Linoleum sheet, per ft²', 5, 'ft²', 1, S.home), PLY12], { natural: true });
const FLOOR_CORK = o('cork', 'Cork on plywood', 3, 'Warm underfoot in winter', [part('Cork floating floor, box (about 21 ft²)', 110, 'box', 21, S.home, 'parcel'), PLY12], { natural: true });
const ELECTRICAL = [
  o('small', '100 Ah lithium, charged while driving', 1, 'Lights, fan, phone and a fridge', [BATTERY100(1), DCDC(30, 150), FUSES]),
  o('medium', '200 Ah lithium with an inverter', 2, 'Adds a 2 kW inverter for a laptop and small tools', [BATTERY100(1 / 2), DCDC(30, 150), FUSES, part('Inverter, 2000 W pure sine, 12 V', 400, 'inverter', 1, RV, 'parcel')]),
  o('large', '400 Ah lithium with an inverter-charger', 3, 'Runs an induction hob and charges from shore power', [part('LiFePO4 battery, 12 V 200 Ah', 550, 'battery', 1 / 2, RV, 'freight'), DCDC(50, 250), FUSES, part('Inverter-charger, 3000 W, 12 V', 1200, 'inverter', 1, RV, 'freight')]),
];
const FANS = [
  o('basic', 'Roof vent fan', 1, 'One speed, exhaust only', [part('Roof vent fan, 14 in, single speed', 75, 'fan', 1, RV, 'parcel'), part('Butyl tape, 1 in x 30 ft', 10, 'roll', 1, RV, 'parcel')]),
  o('variable', 'Reversible roof fan', 2, 'Ten speeds, in or out, with a thermostat', [part('Roof vent fan, 14 in, 10 speeds, reversible', 250, 'fan', 1, RV, 'parcel'), part('Butyl tape, 1 in x 30 ft', 10, 'roll', 1, RV, 'parcel')]),
  o('covered', 'Roof fan with rain cover', 3, 'Runs in the rain; remote control', [part('Roof vent fan, 14 in, with rain cover and remote', 350, 'fan', 1, RV, 'parcel'), part('Butyl tape, 1 in x 30 ft', 10, 'roll', 1, RV, 'parcel')]),
];
const BEDS = [
  // two 3/4 in sheets and six 2x4s make the platform
  o('platform', 'Fixed platform bed', 1, 'Storage underneath', [part('Plywood, 3/4 in, 4 x 8 ft', 55, 'sheet', 1 / 2, S.lumber), use('spf2x4', 1 / 6), part('Foam mattress, full, 6 in', 250, 'mattress', 1, S.home, 'parcel')]),
  o('convertible', 'Convertible bench-bed', 2, 'Seats by day, a bed by night', [part('Convertible bench-bed frame kit', 600, 'kit', 1, RV, 'freight'), part('Cushion set for a bench-bed', 300, 'set', 1, RV, 'parcel')]),
];
const supplies = () => [
  // a can of adhesive and a box of mat for each 100 ft² of wall
  { ...part('Spray adhesive, 17 oz can', 15, 'can', 100, S.home), measure: 'wall', factor: 1.3 },
  { ...part('Butyl sound-deadening mat, 36 ft² box', 60, 'box', 100, RV, 'parcel'), measure: 'wall', factor: 1.3 },
  { ...part('Marine sealant, 10 oz tube', 15, 'tube', 1, S.home), measure: 'one' },
];

export const VEHICLE_OPTIONS = {
  // Camper van (box, cargo length 9–14 ft). Vans by cargo length.
  'vanbuild.van': [
    o('used136', 'Used high-roof van, short', 1, 'A used high-roof cargo van, about 10 ft of cargo floor', [part('Used high-roof cargo van, short wheelbase', 28000, 'van', 1, DEALER)], { fits: [9, 11] }),
    o('used148', 'Used high-roof van, long', 1, 'A used high-roof cargo van, about 12–14 ft of cargo floor', [part('Used high-roof cargo van, long wheelbase', 32000, 'van', 1, DEALER)], { fits: [11.5, 14] }),
    o('new144', 'New high-roof van, standard', 2, 'A new van with a warranty', [part('New high-roof cargo van, standard wheelbase', 52000, 'van', 1, DEALER)], { fits: [9, 12.5] }),
    o('new170', 'New high-roof van, extended', 3, 'The longest van: room for a fixed bed and a galley', [part('New high-roof cargo van, extended wheelbase', 58000, 'van', 1, DEALER)], { fits: [12.5, 14] }),
  ],
  'vanbuild.insulation': INSULATION,
  'vanbuild.walls': WALLS,
  'vanbuild.floor': [FLOOR_VINYL, FLOOR_LINO, FLOOR_CORK],
  'vanbuild.electrical': ELECTRICAL,
  'vanbuild.solar': [
    o('w200', '200 W on the roof', 1, 'One panel and a controller', [PANEL200(1), part('MPPT charge controller, 30 A', 120, 'controller', 1, RV, 'parcel'), BRACKETS(1)]),
    o('w400', '400 W on the roof', 2, 'Two panels; enough for a fridge and a laptop', [PANEL200(1 / 2), part('MPPT charge controller, 40 A', 180, 'controller', 1, RV, 'parcel'), BRACKETS(1 / 2)]),
    o('w600', '600 W on the roof', 3, 'Three panels: most of the roof', [PANEL200(1 / 3), part('MPPT charge controller, 50 A', 250, 'controller', 1, RV, 'parcel'), BRACKETS(1 / 3)]),
  ],
  'vanbuild.fan': FANS,
  'vanbuild.windows': [
    o('rear', 'Rear door windows', 1, 'Glass in the back doors only', [part('Van rear door window pair, fixed', 150, 'pair', 1, RV, 'freight')]),
    o('bonded', 'Bonded side window', 2, 'A flush fixed window in the side', [part('Van side window, bonded, fixed', 250, 'window', 1, RV, 'freight')]),
    // two opening windows
    o('sliders', 'Two sliding side windows', 3, 'Opening windows with screens for air through', [part('Van side window, sliding, with screen', 400, 'window', 1 / 2, RV, 'freight')]),
  ],
  'vanbuild.bed': BEDS,
  'vanbuild.water': [
    // two 7 gal jugs
    o('jugs', 'Jugs and a foot pump', 1, 'Carry-in water; nothing to freeze', [part('Water jug, 7 gal', 20, 'jug', 1 / 2, S.home), part('Foot pump for a sink', 40, 'pump', 1, RV, 'parcel'), SINK]),
    o('tank', 'Tank and a 12 V pump', 2, 'A fixed tank and a tap', [part('Fresh water tank, 20 gal', 100, 'tank', 1, RV, 'freight'), part('12 V diaphragm water pump, 3 gpm, pressure switch', 80, 'pump', 1, RV, 'parcel'), SINK, part('Galley faucet, 12 V friendly', 40, 'faucet', 1, RV, 'parcel')]),
    o('hot', 'Tank, pump and water heater', 3, 'Hot water for dishes and a shower', [part('Fresh water tank, 20 gal', 100, 'tank', 1, RV, 'freight'), part('12 V diaphragm water pump, 3 gpm, pressure switch', 80, 'pump', 1, RV, 'parcel'), SINK, part('Water heater, 6 gal, engine heat and electric', 450, 'heater', 1, RV, 'freight')]),
  ],
  'vanbuild.heater': [
    o('diesel', 'Diesel air heater, 2 kW', 1, 'Burns fuel from the van\'s tank; vented outside', [part('Diesel air heater, 2 kW, 12 V', 200, 'heater', 1, RV, 'parcel'), part('Diesel heater install kit', 40, 'kit', 1, RV, 'parcel')]),
    o('altitude', 'Diesel air heater, 2.2 kW, for altitude', 2, 'Keeps burning clean in the mountains', [part('Diesel air heater, 2.2 kW, with altitude compensation', 1200, 'heater', 1, RV, 'parcel'), part('Diesel heater install kit', 40, 'kit', 1, RV, 'parcel')]),
  ],

  // Cargo-trailer camper (box, 10–20 ft). Trailers by length.
  'cargoconv.trailer': [
    o('c610', 'Enclosed trailer, 6 x 10 ft', 1, 'Single axle; a bed and a small galley', [part('Enclosed cargo trailer, 6 x 10 ft, single axle', 4500, 'trailer', 1, DEALER)], { fits: [10, 11] }),
    o('c612', 'Enclosed trailer, 6 x 12 ft', 1, 'Single axle with room for a bench', [part('Enclosed cargo trailer, 6 x 12 ft, single axle', 5000, 'trailer', 1, DEALER)], { fits: [12, 13] }),
    o('used714', 'Used enclosed trailer, 7 x 14 ft', 1, 'Check the floor and roof seams', [part('Used enclosed cargo trailer, 7 x 14 ft, tandem axle', 4500, 'trailer', 1, DEALER)], { fits: [12, 16] }),
    o('c714', 'Enclosed trailer, 7 x 14 ft', 2, 'Tandem axle; room for a bed and a galley', [part('Enclosed cargo trailer, 7 x 14 ft, tandem axle', 7000, 'trailer', 1, DEALER)], { fits: [14, 15] }),
    o('c716', 'Enclosed trailer, 7 x 16 ft', 2, 'Room for a toilet corner', [part('Enclosed cargo trailer, 7 x 16 ft, tandem axle', 7500, 'trailer', 1, DEALER)], { fits: [16, 17] }),
    o('c820', 'Enclosed trailer, 8.5 x 20 ft', 2, 'A small home on wheels', [part('Enclosed cargo trailer, 8.5 x 20 ft, tandem axle', 10000, 'trailer', 1, DEALER)], { fits: [18, 20] }),
  ],
  'cargoconv.insulation': INSULATION,
  'cargoconv.walls': WALLS,
  'cargoconv.floor': [
    // rubber coin mat straight on the trailer's deck
    o('rubber', 'Rubber coin mat', 1, 'Laid on the trailer deck', [part('Rubber coin flooring, per ft²', 2, 'ft²', 1, S.home)]),
    FLOOR_VINYL, FLOOR_LINO, FLOOR_CORK,
  ],
  'cargoconv.electrical': ELECTRICAL,
  'cargoconv.fan': FANS,
  'cargoconv.window': [
    o('salvaged', 'Salvaged RV window', 1, 'A used window cut into the wall', [part('Used RV window, about 24 x 15 in', 80, 'window', 1, S.salvage)]),
    o('rv', 'RV window with a screen', 2, 'An opening window with a screen and blind', [part('RV window, 24 x 15 in, sliding, with screen', 300, 'window', 1, RV, 'freight')]),
  ],
  'cargoconv.bed': BEDS,
};

export const VEHICLE_SUPPLIES = {
  vanbuild: supplies(),
  // the trailer's walls are measured × 1.35
  cargoconv: supplies().map((p) => (p.measure === 'wall' ? { ...p, factor: 1.35 } : p)),
};
