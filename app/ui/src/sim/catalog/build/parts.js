// Store products the Build table's options share, so one product carries one
// price everywhere. Prices are planning estimates for a typical generic
// product of that size, not read off a shelf (the few figures the table itself
// gives are kept): no product page, and each type's `checked` stays null. `covers` is per use, given where the
// product is used: how many units of the slot's measure one unit covers.

export const STORES = Object.freeze({
  home: 'Home improvement store',
  lumber: 'Local lumber yard',
  building: 'Local building supply',
  gravel: 'Local sand and gravel yard',
  farm: 'Farm supply store',
  online: 'Online retailer',
  salvage: 'Salvage yard or free listings',
  nursery: 'Plant nursery',
  rental: 'Equipment rental',
  land: 'Cut on your own land',
});

// A part: name with its size, price of one unit, unit, what one covers, store, shipping.
export const part = (name, each, unit, covers, store, ship = 'local') => ({ name, each, unit, covers, store, url: null, ship });

// An option of a slot; extra holds fits, hours and natural.
export const option = (id, label, tier, note, parts, extra = {}) => ({ id, label, tier, ...extra, note, parts });

// Shared products: [name, each, unit, store, ship].
const P = {
  cedarPicket: ['Cedar fence picket, 5/8 in x 5.5 in x 6 ft', 4, 'picket', STORES.home],
  pinePicket: ['Pressure-treated pine fence picket, 5/8 in x 5.5 in x 6 ft', 3, 'picket', STORES.home],
  cedar1x6: ['Cedar board, 1 in x 6 in x 8 ft', 16, 'board', STORES.lumber],
  cedar1x8: ['Cedar board, 1 in x 8 in x 8 ft', 22, 'board', STORES.lumber],
  cedar2x4: ['Cedar board, 2 in x 4 in x 8 ft', 14, 'board', STORES.lumber],
  cedar2x6: ['Cedar board, 2 in x 6 in x 8 ft', 24, 'board', STORES.lumber],
  cedar4x4: ['Cedar post, 4 in x 4 in x 8 ft', 30, 'post', STORES.lumber],
  pine1x8: ['Pine board, 1 in x 8 in x 8 ft', 12, 'board', STORES.lumber],
  pine2x8: ['Pine board, 2 in x 8 in x 8 ft', 10, 'board', STORES.lumber],
  spf2x4: ['SPF stud, 2 in x 4 in x 8 ft', 4.5, 'stud', STORES.lumber],
  spf2x6: ['SPF board, 2 in x 6 in x 8 ft', 8, 'board', STORES.lumber],
  pt2x4: ['Pressure-treated board, 2 in x 4 in x 8 ft', 6.5, 'board', STORES.lumber],
  // the trailer deck's 2x6 price, as the table gives it
  pt2x6: ['Pressure-treated board, 2 in x 6 in x 8 ft', 12.28, 'board', STORES.lumber],
  pt2x6x12: ['Pressure-treated board, 2 in x 6 in x 12 ft', 15, 'board', STORES.lumber],
  pt2x8x12: ['Pressure-treated board, 2 in x 8 in x 12 ft', 20, 'board', STORES.lumber],
  pt4x4: ['Pressure-treated post, 4 in x 4 in x 8 ft', 15, 'post', STORES.lumber],
  furring: ['Furring strip, 1 in x 2 in x 8 ft', 2, 'strip', STORES.lumber],
  ply12: ['Exterior plywood, 1/2 in, 4 x 8 ft', 40, 'sheet', STORES.lumber],
  ply34: ['Exterior plywood, 3/4 in, 4 x 8 ft', 55, 'sheet', STORES.lumber],
  t111: ['T1-11 plywood siding, 4 x 8 ft', 50, 'sheet', STORES.lumber],
  pallet: ['Wooden shipping pallet, 48 x 40 in, used', 5, 'pallet', STORES.salvage],
  block: ['Concrete block, 8 x 8 x 16 in', 2.5, 'block', STORES.building],
  deckBlock: ['Concrete deck block, 11 in square', 10, 'block', STORES.building],
  concreteBag: ['Concrete mix, 80 lb bag (0.6 ft³)', 6, 'bag', STORES.home],
  formTube: ['Concrete form tube, 10 in x 4 ft', 14, 'tube', STORES.home],
  paver: ['Concrete patio paver, 16 x 16 in', 4, 'paver', STORES.home],
  crushed: ['Crushed stone, 3/4 in, bulk', 50, 'yd³', STORES.gravel],
  peaGravel: ['Pea gravel, bulk', 50, 'yd³', STORES.gravel],
  sand: ['Concrete sand, bulk', 45, 'yd³', STORES.gravel],
  gardenSoil: ['Garden soil blend, bulk', 45, 'yd³', STORES.gravel],
  compostBulk: ['Compost, bulk', 40, 'yd³', STORES.gravel],
  fieldstone: ['Fieldstone, by the ton', 250, 'ton', STORES.gravel],
  flagstone: ['Flagstone, 1.5 in thick, by the ton', 400, 'ton', STORES.gravel],
  galvPanel: ['Corrugated galvanised steel panel, 26 in x 8 ft', 30, 'panel', STORES.home],
  polyPanel: ['Corrugated polycarbonate panel, clear, 26 in x 8 ft', 35, 'panel', STORES.home],
  roofScrews: ['Roofing screws with washers, box of 250', 25, 'box', STORES.home],
  shingles: ['Asphalt shingles, 3-tab, bundle (33.3 ft²)', 35, 'bundle', STORES.home],
  archShingles: ['Architectural asphalt shingles, bundle (33.3 ft²)', 42, 'bundle', STORES.home],
  roofNails: ['Roofing nails, 1.25 in, 5 lb box', 15, 'box', STORES.home],
  cedarShingles: ['Cedar shingles, bundle (about 25 ft² at 7.5 in exposure)', 90, 'bundle', STORES.lumber],
  hwCloth12: ['Hardware cloth, 1/2 in mesh, 19 gauge, 3 x 25 ft', 40, 'roll', STORES.farm],
  hwCloth14: ['Hardware cloth, 1/4 in mesh, 23 gauge, 3 x 10 ft', 20, 'roll', STORES.farm],
  bucket5: ['Food-grade bucket, 5 gal, with lid', 8, 'bucket', STORES.home],
  drum55: ['Food-grade plastic drum, 55 gal, used', 30, 'drum', STORES.salvage],
  tPost: ['Steel T-post, 6 ft', 7, 'post', STORES.farm],
  tHinge: ['Galvanised T-hinge, 6 in, pair', 12, 'pair', STORES.home],
  latch: ['Gate latch, galvanised', 8, 'latch', STORES.home],
  pvc4: ['PVC pipe, 4 in x 10 ft', 25, 'pipe', STORES.home],
  autoOpener: ['Automatic vent opener, wax cylinder, lifts 15 lb', 45, 'opener', STORES.online, 'parcel'],
  louvre: ['Louvre vent, 24 x 24 in, manual', 40, 'vent', STORES.online, 'parcel'],
  meshScreen: ['Stainless insect mesh, 12 x 12 in', 10, 'sheet', STORES.online, 'parcel'],
  greenhouseFilm: ['Greenhouse film, 6 mil, 4-year UV, 20 x 25 ft', 110, 'sheet', STORES.farm, 'parcel'],
  twinwall: ['Twin-wall polycarbonate sheet, 6 mm, 4 x 8 ft', 90, 'sheet', STORES.home],
  bagMix: ['Raised-bed soil mix, 1.5 ft³ bag', 12, 'bag', STORES.home],
  bagCompost: ['Compost, 1 ft³ bag', 7, 'bag', STORES.home],
  weldedWire: ['Welded wire fence, 14 gauge, 2 x 4 in mesh, 4 x 50 ft', 70, 'roll', STORES.farm],
  deckScrews: ['Coated deck screws, 3 in, 1 lb box', 10, 'box', STORES.home],
  cedarRound: ['Cedar or pine pole, peeled, 4–5 in x 8 ft', 15, 'pole', STORES.lumber],
  propaneTank: ['Propane cylinder, 20 lb, filled', 60, 'cylinder', STORES.home],
};

// A shared product used with the given covers.
export function use(key, covers) {
  const p = P[key];
  if (!p) throw new Error(`unknown build product ${key}`);
  return part(p[0], p[1], p[2], covers, p[3], p[4] ?? 'local');
}
