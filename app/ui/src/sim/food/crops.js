// The crop library and its sources. Pure data.
//
// Potatoes' and basil's planting figures are the library's reference rows
// (basil's per-100 g figures and pH were written like the rest).
// Every other row (and the text fields of those two) was written from
// general knowledge of the land-grant guides and USDA FoodData Central while
// neither could be opened to check it: those rows carry checked: false and
// each figure must be compared with the cited publication and the FDC food
// before it is relied on. The citations' addresses are left empty where the
// exact publication page was not at hand.

// {label, url}. An empty url means the publication is named but its page
// has not been confirmed.
export const SOURCES = Object.freeze(Object.fromEntries(Object.entries({
  VCE: ['Virginia Cooperative Extension: vegetable planting guide', ''],
  VCEfall: ['Virginia Cooperative Extension: fall vegetable gardening', ''],
  UGA: ['University of Georgia Extension: vegetable garden calendar', ''],
  LSU: ['LSU AgCenter: vegetable planting guide', ''],
  PUR: ['Purdue Extension: vegetable gardening', ''],
  CSU: ['Colorado State University Extension: vegetable planting guide', ''],
  MU: ['University of Missouri Extension: vegetable planting calendar', ''],
  ANR: ['University of California ANR: vegetable growing', ''],
  OKpH: ['Oklahoma State University Extension: soil pH preferences of garden plants', ''],
  UW: ['University of Wisconsin–Madison Extension: vegetable gardening', ''],
  UMDc: ['University of Maryland Extension: container vegetable gardening', ''],
  ISUs: ['Iowa State University Extension: sweet corn and vine crops', ''],
  RUT: ['Rutgers Cooperative Extension: vegetable gardening', ''],
  UMNg: ['University of Minnesota Extension: growing garlic', ''],
  UMNsc: ['University of Minnesota Extension: growing sweet corn', ''],
  UMNs: ['University of Minnesota Extension: growing strawberries', ''],
  WSU: ['Washington State University Extension: home vegetable gardening', ''],
  UT: ['University of Tennessee Extension: vegetable garden calendar', ''],
  TSU: ['Tennessee State University Extension: vegetable production', ''],
  USUs: ['Utah State University Extension: squash in the garden', ''],
  USUb: ['Utah State University Extension: beans in the garden', ''],
  NCSU: ['NC State Extension: sweet potatoes', ''],
  OKstraw: ['Oklahoma State University Extension: home strawberries', ''],
  UConn: ['UConn Extension: vegetable gardening', ''],
  OSUg: ['Ohio State University Extension: growing garlic', ''],
  FDC: ['USDA FoodData Central', 'https://fdc.nal.usda.gov/'],
}).map(([k, [label, url]]) => [k, Object.freeze({ label, url })])));

// The plan's further references (energy, nutrients, frost, hens, pots).
export const PLAN_SOURCES = Object.freeze({
  energy: Object.freeze({ label: 'National Academies, Dietary Reference Intakes for Energy (2023)', url: '' }),
  nutrients: Object.freeze({ label: 'National Academies, Dietary Reference Intakes: nutrient ranges', url: '' }),
  vitaminA: Object.freeze({ label: 'NIH Office of Dietary Supplements: vitamin A fact sheet', url: '' }),
  vitaminC: Object.freeze({ label: 'NIH Office of Dietary Supplements: vitamin C fact sheet', url: '' }),
  frost: Object.freeze({ label: 'NOAA climate normals: frost and freeze probabilities', url: '' }),
  hens: Object.freeze({ label: 'Extension guide: backyard laying flock economics', url: '' }),
  containers: Object.freeze({ label: SOURCES.UMDc.label, url: SOURCES.UMDc.url }),
});

export const ROLE_LABEL = Object.freeze({ calories: 'Calories', protein: 'Protein', vitamins: 'Vitamins', fruit: 'Fruit', flavor: 'Flavor' });
export const DEFAULT_SOURCES = Object.freeze(['VCE', 'UGA', 'LSU', 'PUR', 'ANR', 'OKpH', 'FDC']);

// Crops that come from a transplant, slip or plant rather than seed or pieces.
export const SET_OUT = new Set(['transplant', 'slips', 'plants']);
export const isTender = (crop) => crop?.frost === 'tender' || crop?.frost === 'very tender';

const FULL = 'full sun, 6 to 8 hours or more';
const PART = 'full sun is best; 4 to 6 hours of sun will do';

// One row: the shared defaults filled in, frozen.
const crop = (c) => Object.freeze({
  sun: 'full',
  sunNote: FULL,
  perennial: false,
  src: DEFAULT_SOURCES,
  checked: false,
  ...c,
});

export const CROPS = Object.freeze([
  crop({
    id: 'potato', name: 'Potatoes', botanical: 'Solanum tuberosum', role: 'calories', plant: 'Seed pieces', spring: [-6, -4], days: [70, 90],
    from: 'pieces', inRow: [10, 18], rows: [24, 42], yield: { lb: 200 }, germF: 45, ph: [5.5, 6.8], pot: { gal: 30 }, frost: 'hardy',
    fdc: 170026, fdcName: 'Potatoes, flesh and skin, raw', n: [77, 2.05, 17.5, 0.09, 2.1, 0, 19.7, 425, 0.81, 12],
    note: 'Hill soil over the stems as they grow so the tubers stay dark; cure a week before storing.', look: 'bush', hM: 0.6,
    fruit: '#C9A66B', leaf: '#4E7D3A', checked: true,
  }),
  crop({
    id: 'sweetpotato', name: 'Sweet potatoes', botanical: 'Ipomoea batatas', role: 'calories', plant: 'Rooted slips', spring: [2, 4], days: [90, 120],
    from: 'slips', inRow: [12, 18], rows: [36, 48], yield: { lb: 120 }, ph: [5.8, 6.5], frost: 'very tender',
    fdc: 168482, fdcName: 'Sweet potato, raw, unprepared', n: [86, 1.57, 20.12, 0.05, 3, 709, 2.4, 337, 0.61, 30],
    note: 'Needs a long warm season; cure the roots warm and humid for a week before storing.', look: 'vine', hM: 0.35,
    fruit: '#B5533A', leaf: '#5B8A3A', src: ['VCE', 'NCSU', 'LSU', 'UGA', 'OKpH', 'FDC'],
  }),
  crop({
    id: 'wsquash', name: 'Winter squash', botanical: 'Cucurbita maxima, C. moschata', role: 'calories', plant: 'Seeds in hills', spring: [1, 2], days: [80, 110],
    from: 'seed', inRow: [36, 48], rows: [72, 96], yield: { lb: 200 }, germF: 60, ph: [5.8, 6.8], pot: { gal: 20, depth: [18, 24] }, frost: 'very tender',
    fdc: 169295, fdcName: 'Squash, winter, butternut, raw', n: [45, 1, 11.69, 0.1, 2, 532, 21, 352, 0.7, 48],
    note: 'Leave the fruit to harden on the vine; keeps for months in a cool dry room.', look: 'vine', hM: 0.5,
    fruit: '#D98C2B', leaf: '#4F7F39', src: ['VCE', 'USUs', 'UGA', 'PUR', 'OKpH', 'FDC'],
  }),
  crop({
    id: 'corn', name: 'Sweet corn', botanical: 'Zea mays', role: 'calories', plant: 'Seeds in blocks of short rows', spring: [0, 2], days: [65, 90],
    from: 'seed', inRow: [8, 12], rows: [30, 36], yield: { count: 120, unit: 'ears', g: 90 }, germF: 60, ph: [5.8, 6.8], pot: 'no', frost: 'tender',
    fdc: 169998, fdcName: 'Corn, sweet, yellow, raw', n: [86, 3.27, 18.7, 1.35, 2, 9, 6.8, 270, 0.52, 2],
    note: 'Plant in blocks, not one long row, so the wind pollinates the ears.', look: 'stalk', hM: 2,
    fruit: '#E8C547', leaf: '#5E8E3E', src: ['VCE', 'UMNsc', 'ISUs', 'UGA', 'OKpH', 'FDC'],
  }),
  crop({
    id: 'drybean', name: 'Dry beans', botanical: 'Phaseolus vulgaris', role: 'protein', plant: 'Seeds', spring: [1, 2], days: [85, 100],
    from: 'seed', inRow: [2, 4], rows: [18, 30], yield: { lb: 12 }, germF: 60, ph: [6, 7], pot: 'no', frost: 'tender',
    fdc: 173744, fdcName: 'Beans, kidney, all types, mature seeds, raw', n: [333, 23.58, 60.01, 0.83, 24.9, 0, 4.5, 1406, 8.2, 143],
    note: 'Let the pods dry on the plant; thresh and store the beans dry.', look: 'bush', hM: 0.5,
    fruit: '#C9B27A', leaf: '#5A8A3C', src: ['VCE', 'USUb', 'PUR', 'ANR', 'OKpH', 'FDC'],
  }),
  crop({
    id: 'tomato', name: 'Tomatoes', botanical: 'Solanum lycopersicum', role: 'vitamins', plant: 'Transplants, staked or caged', indoorsWk: [6, 8], spring: [1, 2],
    days: [60, 85], from: 'transplant', inRow: [18, 36], rows: [36, 48], yield: { lb: 150 }, germF: 60, ph: [6, 6.8],
    pot: { gal: 5, depth: [12, 18] }, frost: 'tender',
    fdc: 170457, fdcName: 'Tomatoes, red, ripe, raw, year round average', n: [18, 0.88, 3.89, 0.2, 1.2, 42, 13.7, 237, 0.27, 10],
    note: 'Water evenly at the roots to keep off blossom-end rot and leaf diseases.', look: 'staked', hM: 1.4,
    fruit: '#D63A2A', leaf: '#4B7A38',
  }),
  crop({
    id: 'pepper', name: 'Sweet peppers', botanical: 'Capsicum annuum', role: 'vitamins', plant: 'Transplants', indoorsWk: [8, 10], spring: [2, 3],
    days: [60, 90], from: 'transplant', inRow: [18, 24], rows: [24, 36], yield: { lb: 50 }, germF: 65, ph: [6, 6.8],
    pot: { gal: 5, depth: [12, 12] }, frost: 'very tender',
    fdc: 170108, fdcName: 'Peppers, sweet, red, raw', n: [31, 0.99, 6.03, 0.3, 2.1, 157, 127.7, 211, 0.43, 7],
    note: 'Wait for warm soil; cold nights stunt them.', look: 'bush', hM: 0.6,
    fruit: '#C8372D', leaf: '#3F6E33',
  }),
  crop({
    id: 'kale', name: 'Kale', botanical: 'Brassica oleracea (Acephala group)', role: 'vitamins', plant: 'Seeds or transplants', spring: [-6, -4], fall: 'count',
    days: [50, 65], from: 'seed', inRow: [12, 18], rows: [18, 24], yield: { lb: 80 }, germF: 45, ph: [6, 7.5],
    pot: { gal: 3, depth: [10, 12] }, frost: 'hardy', sun: 'part', sunNote: PART,
    fdc: 168421, fdcName: 'Kale, raw', n: [35, 2.92, 4.42, 1.49, 4.1, 241, 93.4, 348, 1.6, 254],
    note: 'Pick the lower leaves and let it keep growing; frost sweetens it.', look: 'rosette', hM: 0.5,
    fruit: '#3E6B45', leaf: '#3E6B45', src: ['VCE', 'VCEfall', 'UGA', 'LSU', 'OKpH', 'FDC'],
  }),
  crop({
    id: 'collards', name: 'Collards', botanical: 'Brassica oleracea (Viridis group)', role: 'vitamins', plant: 'Seeds or transplants', spring: [-4, -2], fall: 'count',
    days: [60, 80], from: 'seed', inRow: [12, 18], rows: [24, 36], yield: { lb: 100 }, germF: 45, ph: [6, 7.5],
    pot: { gal: 3, depth: [10, 12] }, frost: 'hardy', sun: 'part', sunNote: PART,
    fdc: 170406, fdcName: 'Collards, raw', n: [32, 3.02, 5.42, 0.61, 4, 251, 35.3, 213, 0.47, 232],
    note: 'Takes heat better than kale and frost nearly as well.', look: 'rosette', hM: 0.6,
    fruit: '#41704A', leaf: '#41704A', src: ['VCE', 'VCEfall', 'UGA', 'LSU', 'OKpH', 'FDC'],
  }),
  crop({
    id: 'spinach', name: 'Spinach', botanical: 'Spinacia oleracea', role: 'vitamins', plant: 'Seeds', spring: [-6, -4], fall: 'count',
    days: [40, 50], from: 'seed', inRow: [2, 4], rows: [12, 18], yield: { lb: 40 }, germF: 45, ph: [6, 7.5],
    pot: { gal: 2, depth: [6, 8] }, frost: 'hardy', sun: 'part', sunNote: PART,
    fdc: 168462, fdcName: 'Spinach, raw', n: [23, 2.86, 3.63, 0.39, 2.2, 469, 28.1, 558, 2.71, 99],
    note: 'Bolts in long warm days: sow early spring and again in late summer.', look: 'rosette', hM: 0.2,
    fruit: '#2F6B3A', leaf: '#2F6B3A', src: ['VCE', 'VCEfall', 'UGA', 'LSU', 'OKpH', 'FDC'],
  }),
  crop({
    id: 'lettuce', name: 'Leaf lettuce', botanical: 'Lactuca sativa', role: 'vitamins', plant: 'Seeds', spring: [-4, -2], fall: 'count',
    days: [40, 50], from: 'seed', inRow: [6, 8], rows: [12, 18], yield: { lb: 50 }, germF: 40, ph: [6, 7],
    pot: { gal: 2, depth: [6, 8] }, frost: 'half-hardy', sun: 'part', sunNote: PART,
    fdc: 169249, fdcName: 'Lettuce, green leaf, raw', n: [15, 1.36, 2.87, 0.15, 1.3, 370, 9.2, 194, 0.86, 36],
    note: 'Sow a little every two weeks for a steady supply.', look: 'rosette', hM: 0.2,
    fruit: '#7DBA52', leaf: '#7DBA52',
  }),
  crop({
    id: 'chard', name: 'Swiss chard', botanical: 'Beta vulgaris (Cicla group)', role: 'vitamins', plant: 'Seeds', spring: [-2, 0], fall: 'count',
    days: [50, 60], from: 'seed', inRow: [6, 12], rows: [18, 24], yield: { lb: 75 }, germF: 50, ph: [6, 7.5],
    pot: { gal: 3, depth: [8, 12] }, frost: 'half-hardy', sun: 'part', sunNote: PART,
    fdc: 169991, fdcName: 'Chard, swiss, raw', n: [19, 1.8, 3.74, 0.2, 1.6, 306, 30, 379, 1.8, 51],
    note: 'Cut the outer leaves; one planting gives from spring to hard frost.', look: 'rosette', hM: 0.45,
    fruit: '#C8324A', leaf: '#3F7A3A',
  }),
  crop({
    id: 'carrot', name: 'Carrots', botanical: 'Daucus carota', role: 'vitamins', plant: 'Seeds, thinned', spring: [-4, -2], fall: 'count',
    days: [60, 80], from: 'seed', inRow: [2, 3], rows: [12, 24], yield: { lb: 100 }, germF: 45, ph: [6, 6.8],
    pot: { gal: 3, depth: [12, 12], note: 'short kinds' }, frost: 'half-hardy',
    fdc: 170393, fdcName: 'Carrots, raw', n: [41, 0.93, 9.58, 0.24, 2.8, 835, 5.9, 320, 0.3, 33],
    note: 'Keep the seed bed moist until they come up; thin to stand apart.', look: 'root', hM: 0.3,
    fruit: '#E8782A', leaf: '#5E9A44',
  }),
  crop({
    id: 'broccoli', name: 'Broccoli', botanical: 'Brassica oleracea (Italica group)', role: 'vitamins', plant: 'Transplants', indoorsWk: [5, 7], spring: [-4, -2],
    fall: 'count', days: [60, 80], from: 'transplant', inRow: [18, 24], rows: [24, 36], yield: { lb: 50 }, germF: 45, ph: [6, 7],
    pot: { gal: 5, depth: [12, 12] }, frost: 'hardy',
    fdc: 170379, fdcName: 'Broccoli, raw', n: [34, 2.82, 6.64, 0.37, 2.6, 31, 89.2, 316, 0.73, 47],
    note: 'Cut the head while the buds are tight; side shoots follow.', look: 'head', hM: 0.6,
    fruit: '#3C6B3A', leaf: '#4C7A5A', src: ['VCE', 'VCEfall', 'UGA', 'LSU', 'OKpH', 'FDC'],
  }),
  crop({
    id: 'cabbage', name: 'Cabbage', botanical: 'Brassica oleracea (Capitata group)', role: 'vitamins', plant: 'Transplants', indoorsWk: [5, 7], spring: [-4, -2],
    fall: 'count', days: [60, 90], from: 'transplant', inRow: [12, 24], rows: [24, 36], yield: { lb: 150 }, germF: 45, ph: [6, 7],
    pot: { gal: 5, depth: [12, 12] }, frost: 'hardy',
    fdc: 169975, fdcName: 'Cabbage, raw', n: [25, 1.28, 5.8, 0.1, 2.5, 5, 36.6, 170, 0.47, 40],
    note: 'Firm heads keep for weeks in a cool cellar, or make sauerkraut.', look: 'head', hM: 0.4,
    fruit: '#A9C98A', leaf: '#6E9A6A', src: ['VCE', 'VCEfall', 'UGA', 'LSU', 'OKpH', 'FDC'],
  }),
  crop({
    id: 'beet', name: 'Beets', botanical: 'Beta vulgaris', role: 'vitamins', plant: 'Seeds, thinned', spring: [-4, -2], fall: 'count',
    days: [50, 70], from: 'seed', inRow: [2, 4], rows: [12, 18], yield: { lb: 100 }, germF: 50, ph: [6, 7.5],
    pot: { gal: 2, depth: [8, 10] }, frost: 'half-hardy',
    fdc: 169145, fdcName: 'Beets, raw', n: [43, 1.61, 9.56, 0.17, 2.8, 2, 4.9, 325, 0.8, 16],
    note: 'Each seed is a cluster: thin the seedlings and eat the thinnings.', look: 'root', hM: 0.35,
    fruit: '#8A1E3C', leaf: '#4F7A3E',
  }),
  crop({
    id: 'peas', name: 'Garden peas', botanical: 'Pisum sativum', role: 'vitamins', plant: 'Seeds along a trellis', spring: [-6, -4], fall: 'count',
    days: [55, 70], from: 'seed', inRow: [1, 2], rows: [18, 30], yield: { lb: 20 }, germF: 40, ph: [6, 7.5],
    pot: { gal: 3, depth: [8, 12] }, frost: 'hardy',
    fdc: 170419, fdcName: 'Peas, green, raw', n: [81, 5.42, 14.45, 0.4, 5.7, 38, 40, 244, 1.47, 25],
    note: 'One of the first sowings of spring; they stop bearing in the heat.', look: 'trellis', hM: 1.2,
    fruit: '#6FAE45', leaf: '#5E9A4A',
  }),
  crop({
    id: 'snapbean', name: 'Snap beans (bush)', botanical: 'Phaseolus vulgaris', role: 'vitamins', plant: 'Seeds', spring: [1, 2], fall: 'count',
    days: [50, 60], from: 'seed', inRow: [2, 4], rows: [18, 30], yield: { lb: 60 }, germF: 60, ph: [6, 7],
    pot: { gal: 2, depth: [8, 8] }, frost: 'tender',
    fdc: 169961, fdcName: 'Beans, snap, green, raw', n: [31, 1.83, 6.97, 0.22, 2.7, 35, 12.2, 211, 1.03, 37],
    note: 'Pick every few days so the plants keep setting pods.', look: 'bush', hM: 0.45,
    fruit: '#5E9A3A', leaf: '#4E8A3A', src: ['VCE', 'USUb', 'UGA', 'LSU', 'OKpH', 'FDC'],
  }),
  crop({
    id: 'zucchini', name: 'Summer squash', botanical: 'Cucurbita pepo', role: 'vitamins', plant: 'Seeds in hills', spring: [1, 2], fall: 'count',
    days: [45, 60], from: 'seed', inRow: [24, 36], rows: [36, 60], yield: { lb: 150 }, germF: 60, ph: [6, 7.5],
    pot: { gal: 10, depth: [12, 18] }, frost: 'very tender',
    fdc: 169291, fdcName: 'Squash, summer, zucchini, includes skin, raw', n: [17, 1.21, 3.11, 0.32, 1, 10, 17.9, 261, 0.37, 16],
    note: 'Two or three plants feed a family; pick the fruit small.', look: 'bush', hM: 0.6,
    fruit: '#3F6B2A', leaf: '#4A7A38', src: ['VCE', 'USUs', 'UGA', 'LSU', 'OKpH', 'FDC'],
  }),
  crop({
    id: 'cucumber', name: 'Cucumbers', botanical: 'Cucumis sativus', role: 'vitamins', plant: 'Seeds by a trellis', spring: [1, 2], fall: 'count',
    days: [50, 70], from: 'seed', inRow: [12, 24], rows: [36, 60], yield: { lb: 120 }, germF: 60, ph: [5.5, 7],
    pot: { gal: 5, depth: [12, 12] }, frost: 'very tender',
    fdc: 168409, fdcName: 'Cucumber, with peel, raw', n: [15, 0.65, 3.63, 0.11, 0.5, 5, 2.8, 147, 0.28, 16],
    note: 'A trellis saves room and keeps the fruit clean and straight.', look: 'trellis', hM: 1.4,
    fruit: '#3E7A34', leaf: '#4C8A3C',
  }),
  crop({
    id: 'okra', name: 'Okra', botanical: 'Abelmoschus esculentus', role: 'vitamins', plant: 'Seeds, soaked overnight', spring: [2, 4],
    days: [50, 65], from: 'seed', inRow: [12, 18], rows: [36, 48], yield: { lb: 80 }, germF: 65, ph: [6, 7],
    pot: { gal: 5, depth: [12, 12] }, frost: 'very tender',
    fdc: 169260, fdcName: 'Okra, raw', n: [33, 1.93, 7.45, 0.19, 3.2, 36, 23, 299, 0.62, 82],
    note: 'Thrives in heat; cut the pods young, every other day.', look: 'stalk', hM: 1.5,
    fruit: '#7CB342', leaf: '#5A8A3C', src: ['VCE', 'LSU', 'UGA', 'TSU', 'OKpH', 'FDC'],
  }),
  crop({
    id: 'eggplant', name: 'Eggplant', botanical: 'Solanum melongena', role: 'vitamins', plant: 'Transplants', indoorsWk: [8, 10], spring: [2, 3],
    days: [70, 85], from: 'transplant', inRow: [18, 24], rows: [30, 36], yield: { lb: 100 }, germF: 70, ph: [5.5, 6.8],
    pot: { gal: 5, depth: [12, 12] }, frost: 'very tender',
    fdc: 169228, fdcName: 'Eggplant, raw', n: [25, 0.98, 5.88, 0.18, 3, 1, 2.2, 229, 0.23, 9],
    note: 'Needs warm nights; black plastic or a warm wall helps in the north.', look: 'bush', hM: 0.7,
    fruit: '#3B1E4A', leaf: '#4A6E3A',
  }),
  crop({
    id: 'pumpkin', name: 'Pumpkins', botanical: 'Cucurbita pepo, C. maxima', role: 'vitamins', plant: 'Seeds in hills', spring: [1, 2],
    days: [90, 120], from: 'seed', inRow: [36, 60], rows: [72, 120], yield: { lb: 300 }, germF: 60, ph: [6, 7.5], pot: 'no', frost: 'very tender',
    fdc: 168448, fdcName: 'Pumpkin, raw', n: [26, 1, 6.5, 0.1, 0.5, 426, 9, 340, 0.8, 21],
    note: 'Big vines: give them the edge of the garden and room to run.', look: 'vine', hM: 0.5,
    fruit: '#E07A1F', leaf: '#4F7F39', src: ['VCE', 'USUs', 'UGA', 'PUR', 'OKpH', 'FDC'],
  }),
  crop({
    id: 'turnip', name: 'Turnips', botanical: 'Brassica rapa (Rapifera group)', role: 'vitamins', plant: 'Seeds, thinned', spring: [-4, -2], fall: 'count',
    days: [40, 60], from: 'seed', inRow: [2, 4], rows: [12, 18], yield: { lb: 80 }, germF: 45, ph: [6, 7.5],
    pot: { gal: 2, depth: [8, 10] }, frost: 'half-hardy',
    fdc: 170548, fdcName: 'Turnips, raw', n: [28, 0.9, 6.43, 0.1, 1.8, 0, 21, 191, 0.3, 30],
    note: 'Best as a fall crop; the greens are good to eat too.', look: 'root', hM: 0.3,
    fruit: '#E6DCE8', leaf: '#5E8E4A', src: ['VCE', 'VCEfall', 'UGA', 'LSU', 'OKpH', 'FDC'],
  }),
  crop({
    id: 'radish', name: 'Radishes', botanical: 'Raphanus sativus', role: 'vitamins', plant: 'Seeds', spring: [-4, -2], fall: 'count',
    days: [22, 30], from: 'seed', inRow: [1, 2], rows: [8, 12], yield: { lb: 25 }, germF: 45, ph: [6, 7],
    pot: { gal: 1, depth: [6, 6] }, frost: 'hardy', sun: 'part', sunNote: PART,
    fdc: 169276, fdcName: 'Radishes, raw', n: [16, 0.68, 3.4, 0.1, 1.6, 0, 14.8, 233, 0.34, 25],
    note: 'Ready in under a month; sow a short row every week or two.', look: 'root', hM: 0.15,
    fruit: '#C8283C', leaf: '#5E9A4A',
  }),
  crop({
    id: 'strawberry', name: 'Strawberries', botanical: 'Fragaria × ananassa', role: 'fruit', plant: 'Bare-root plants', spring: [-4, -2],
    days: [360, 400], from: 'plants', inRow: [12, 18], rows: [36, 48], yield: { lb: 50 }, ph: [5.5, 6.5],
    pot: { gal: 1, depth: [6, 8], note: 'day-neutral kinds' }, frost: 'perennial', perennial: true,
    fdc: 167762, fdcName: 'Strawberries, raw', n: [32, 0.67, 7.68, 0.3, 2, 1, 58.8, 153, 0.41, 16],
    note: 'Pinch the first year’s flowers off June-bearers so the plants root well.', look: 'berry', hM: 0.25,
    fruit: '#D42A3A', leaf: '#3E7A3A', src: ['VCE', 'UMNs', 'OKstraw', 'PUR', 'OKpH', 'FDC'],
  }),
  crop({
    id: 'watermelon', name: 'Watermelon', botanical: 'Citrullus lanatus', role: 'fruit', plant: 'Seeds in hills', spring: [1, 3],
    days: [70, 90], from: 'seed', inRow: [36, 72], rows: [72, 96], yield: { count: 30, unit: 'melons', g: 4500 }, germF: 70, ph: [6, 7],
    pot: 'no', frost: 'very tender',
    fdc: 167765, fdcName: 'Watermelon, raw', n: [30, 0.61, 7.55, 0.15, 0.4, 28, 8.1, 112, 0.24, 7],
    note: 'Ripe when the spot on the ground turns yellow and the nearest tendril dries.', look: 'vine', hM: 0.4,
    fruit: '#3E7A34', leaf: '#4F7F39',
  }),
  crop({
    id: 'cantaloupe', name: 'Cantaloupe', botanical: 'Cucumis melo', role: 'fruit', plant: 'Seeds in hills', spring: [1, 3],
    days: [70, 90], from: 'seed', inRow: [24, 36], rows: [60, 72], yield: { count: 50, unit: 'melons', g: 800 }, germF: 70, ph: [6, 7],
    pot: 'no', frost: 'very tender',
    fdc: 169092, fdcName: 'Melons, cantaloupe, raw', n: [34, 0.84, 8.16, 0.19, 0.9, 169, 36.7, 267, 0.21, 9],
    note: 'Ripe when the melon slips off the stem with a light push.', look: 'vine', hM: 0.35,
    fruit: '#D9B770', leaf: '#4F7F39',
  }),
  crop({
    id: 'onion', name: 'Onions (bulb)', botanical: 'Allium cepa', role: 'flavor', plant: 'Sets or transplants', indoorsWk: [8, 10], spring: [-4, -2],
    days: [90, 120], from: 'transplant', inRow: [3, 4], rows: [12, 18], yield: { lb: 100 }, germF: 50, ph: [6, 7],
    pot: { gal: 2, depth: [6, 8] }, frost: 'hardy',
    fdc: 170000, fdcName: 'Onions, raw', n: [40, 1.1, 9.34, 0.1, 1.7, 0, 7.4, 146, 0.21, 23],
    note: 'Choose long-day kinds in the north and short-day kinds in the south.', look: 'allium', hM: 0.45,
    fruit: '#D9B26A', leaf: '#6E9E4A',
  }),
  crop({
    id: 'garlic', name: 'Garlic', botanical: 'Allium sativum', role: 'flavor', plant: 'Cloves, pointed end up', fall: [-2, -1],
    days: [240, 270], from: 'cloves', inRow: [4, 6], rows: [12, 18], yield: { lb: 30 }, ph: [6, 7],
    pot: { gal: 2, depth: [8, 8] }, frost: 'hardy',
    fdc: 169230, fdcName: 'Garlic, raw', n: [149, 6.36, 33.06, 0.5, 2.1, 0, 31.2, 401, 1.7, 181],
    note: 'Mulch after planting; dig when the lower third of the leaves has browned.', look: 'allium', hM: 0.5,
    fruit: '#EFE8DA', leaf: '#7FAE5A', src: ['VCE', 'UMNg', 'OSUg', 'PUR', 'OKpH', 'FDC'],
  }),
  crop({
    id: 'hotpepper', name: 'Hot peppers', botanical: 'Capsicum annuum', role: 'flavor', plant: 'Transplants', indoorsWk: [8, 10], spring: [2, 3],
    days: [60, 90], from: 'transplant', inRow: [12, 18], rows: [24, 36], yield: { lb: 25 }, germF: 70, ph: [6, 6.8],
    pot: { gal: 5, depth: [12, 12] }, frost: 'very tender',
    fdc: 170106, fdcName: 'Peppers, hot chili, red, raw', n: [40, 1.87, 8.81, 0.44, 1.5, 48, 143.7, 322, 1.03, 14],
    note: 'A few plants are plenty; dry or pickle the surplus.', look: 'bush', hM: 0.6,
    fruit: '#C8202A', leaf: '#3F6E33',
  }),
  crop({
    id: 'basil', name: 'Basil', botanical: 'Ocimum basilicum', role: 'flavor', plant: 'Seeds or transplants', indoorsWk: [4, 6], spring: [0, 2],
    days: [50, 75], from: 'seed', inRow: [12, 12], ph: [6, 7.5], pot: { gal: 1, depth: [4, 6] }, frost: 'tender',
    fdc: 172232, fdcName: 'Spices, basil, fresh', n: [23, 3.15, 2.65, 0.64, 1.6, 264, 18, 295, 3.17, 177],
    note: 'Pinch the tips so it branches; the first cold night blackens it.', look: 'herb', hM: 0.5,
    fruit: '#3F7A34', leaf: '#3F8A3C', checked: true,
  }),
]);

export const CROP_BY_ID = new Map(CROPS.map((c) => [c.id, c]));
export const cropOf = (id) => CROP_BY_ID.get(typeof id === 'string' ? id : id?.id) ?? null;
