// The 19 landscapes around the lot. Colours, blurbs and flora counts are our
// own choices; the relief, scale, haze, water, patches and backdrops bind.

export const DEFAULT_BIOME = 'appalachian';

export const REGIONS = Object.freeze([
  'Mountain West', 'Southwest', 'Pacific', 'Plains & Midwest', 'East', 'South & Gulf', 'Alaska & Hawaii', 'Settled',
]);

export const FLORA_KINDS = Object.freeze([
  'aspen', 'birch', 'boulder', 'cypress', 'fence', 'fir', 'grass', 'hardwood', 'haybale', 'house', 'joshua', 'juniper',
  'lava', 'liveoak', 'loblolly', 'maple', 'oak', 'palm', 'palmetto', 'redrock', 'redwood', 'reeds', 'rock', 'sage',
  'saguaro', 'shrub', 'snowdrift', 'spruce', 'stonewall', 'tropical',
]);

export const BACKDROP_KINDS = Object.freeze([
  'coastrange', 'dunes', 'farmsteads', 'hills', 'lighthouse', 'lowsnow', 'mesas', 'peaks', 'ranges', 'ridges', 'skyline',
  'town', 'volcano',
]);

// kind, near, far, [min, max] scale, tints, zone, minGap
const f = (kind, near, far, scale = [0.8, 1.25], tints = [], zone = 'land', minGap) => {
  const o = { kind, near, far, scale, tints, zone };
  if (minGap !== undefined) o.minGap = minGap;
  return o;
};

const DEFAULTS = {
  snow: 0, bare: { color: '#8a7a5c', share: 0 }, groundSnow: 0, skyTop: 1, skyHor: 1, hazeTint: '#c9d3dc', hazeMix: 0,
  water: null, patches: null,
};

const B = (id, name, region, blurb, relief, reliefScale, haze, backdrop, colors, more = {}) => Object.freeze({
  id, name, region, blurb, relief, reliefScale, haze, backdrop,
  ...DEFAULTS,
  ...colors,
  ...more,
});

export const BIOMES = Object.freeze([
  B('rocky', 'Rocky Mountain alpine', 'Mountain West', 'High meadows under snow-capped peaks, with spruce and aspen.', 16, 170, 0.75,
    ['peaks'], { ground: '#7d8f5a', far: '#6f7d62', lot: '#86985f', rock: '#8a8580', hue: '#7b7f8c', hue2: '#eef2f6' },
    { snow: 0.35, bare: { color: '#8d8570', share: 0.15 }, skyTop: 1.05, flora: [f('spruce', 40, 260), f('fir', 20, 140), f('aspen', 14, 80), f('boulder', 10, 40), f('grass', 30, 0)] }),
  B('basin', 'High desert / Great Basin', 'Mountain West', 'Sagebrush flats between long, dry ranges.', 3, 140, 0.45,
    ['ranges'], { ground: '#a49c76', far: '#9c9274', lot: '#a9a27a', rock: '#8c7d68', hue: '#8c8190', hue2: '#b8a9a0' },
    { bare: { color: '#b3a582', share: 0.3 }, flora: [f('sage', 60, 260, [0.7, 1.2]), f('juniper', 8, 60), f('rock', 10, 50)] }),
  B('canyon', 'Red-rock canyon & mesa', 'Southwest', 'Slickrock, pinyon and juniper below red mesas.', 4, 110, 0.4,
    ['mesas'], { ground: '#b98a62', far: '#b07b57', lot: '#bf946b', rock: '#a5583a', hue: '#b5623f', hue2: '#d79463' },
    { bare: { color: '#c0714a', share: 0.35 }, flora: [f('juniper', 18, 120), f('redrock', 14, 70), f('sage', 30, 120)] }),
  B('desert', 'Sonoran / Mojave desert', 'Southwest', 'Saguaro, creosote and bare ranges shimmering in the heat.', 2.5, 120, 0.4,
    ['ranges', 'mesas'], { ground: '#c8b08a', far: '#c0a783', lot: '#cdb68e', rock: '#9e7a5a', hue: '#a88a7c', hue2: '#cfae8c' },
    { bare: { color: '#d4bf98', share: 0.4 }, flora: [f('saguaro', 14, 90, [0.8, 1.3]), f('joshua', 6, 40), f('shrub', 24, 120, [0.5, 0.9]), f('rock', 10, 50)] }),
  B('pnw', 'Pacific Northwest rainforest', 'Pacific', 'Tall fir and redwood in soft, wet air.', 12, 150, 1.2,
    ['coastrange'], { ground: '#4f7a45', far: '#3f6340', lot: '#5d8a4e', rock: '#6d6f68', hue: '#4e6a63', hue2: '#dfe7ea' },
    { skyTop: 0.9, hazeTint: '#c7d1d4', hazeMix: 0.25, flora: [f('fir', 60, 320), f('redwood', 14, 80), f('maple', 10, 40), f('shrub', 30, 60)] }),
  B('chaparral', 'California oak savanna & chaparral', 'Pacific', 'Golden grass hills dotted with live oaks.', 12, 130, 0.8,
    ['hills'], { ground: '#b5a565', far: '#9c935e', lot: '#b9ab6a', rock: '#8f826b', hue: '#8a8a68', hue2: '#b3a775' },
    { flora: [f('liveoak', 20, 140), f('shrub', 40, 160), f('rock', 8, 30)] }),
  B('prairie', 'Great Plains / Midwest prairie', 'Plains & Midwest', 'Open grass and crop fields to a wide horizon.', 0.6, 200, 0.7,
    ['farmsteads'], { ground: '#8fa45c', far: '#9aa866', lot: '#93aa5e', rock: '#8a8470', hue: '#8d9a70', hue2: '#b9c08a' },
    { patches: 'fields', flora: [f('grass', 60, 0), f('hardwood', 6, 60), f('haybale', 6, 30), f('fence', 4, 20)] }),
  B('northwoods', 'Upper Midwest north woods & lakes', 'Plains & Midwest', 'Spruce, birch and blue lakes.', 4, 120, 0.85,
    ['hills'], { ground: '#5f8550', far: '#4e7048', lot: '#6b9158', rock: '#7b7b76', hue: '#58705e', hue2: '#a7b7a8' },
    { water: { kind: 'lakes', color: '#3d6f8f', deep: '#24495f' }, flora: [f('spruce', 40, 240), f('birch', 20, 120), f('aspen', 10, 60), f('reeds', 10, 20, [0.8, 1.2], [], 'shore')] }),
  B('appalachian', 'Appalachian / Ozark ridges', 'East', 'Layered hardwood ridges fading blue into haze.', 12, 120, 1.65,
    ['ridges'], { ground: '#5d8a48', far: '#4f7843', lot: '#6b9652', rock: '#7d7a70', hue: '#5d7560', hue2: '#9fb1bf' },
    { hazeTint: '#b9c8d6', hazeMix: 0.35, flora: [f('hardwood', 50, 300), f('maple', 14, 80), f('fir', 8, 40), f('rock', 6, 20)] }),
  B('piedmont', 'Piedmont & southern pines', 'East', 'Rolling red-clay country under loblolly pines.', 6, 160, 1.15,
    ['hills'], { ground: '#6c8c4a', far: '#5e7e45', lot: '#779852', rock: '#9b6f52', hue: '#657a60', hue2: '#a8b3a6' },
    { bare: { color: '#a86b4a', share: 0.08 }, flora: [f('loblolly', 50, 280), f('oak', 14, 80), f('shrub', 20, 40)] }),
  B('newengland', 'New England forest', 'East', 'Maple and birch woods with old stone walls.', 8, 120, 0.95,
    ['hills'], { ground: '#5f8a4b', far: '#4f7444', lot: '#6a9455', rock: '#8a8782', hue: '#5c7262', hue2: '#a4b2b8' },
    { flora: [f('maple', 30, 200), f('birch', 18, 100), f('fir', 12, 80), f('stonewall', 6, 20), f('boulder', 6, 20)] }),
  B('atlantic', 'Atlantic coast & dunes', 'East', 'Sandy dunes, beach grass and the open ocean.', 3, 70, 0.9,
    ['lighthouse', 'dunes', 'hills'], { ground: '#8e9e63', far: '#a39c73', lot: '#93a466', rock: '#a09a88', hue: '#8a9a8c', hue2: '#d8d2bc' },
    { water: { kind: 'ocean', color: '#3f7394', deep: '#21445e' }, flora: [f('loblolly', 14, 80), f('oak', 10, 60), f('grass', 40, 0, [0.8, 1.2], [], 'shore')] }),
  B('gulf', 'Gulf Coast bayou', 'South & Gulf', 'Live oaks, cypress and still marsh water.', 0.3, 120, 1.5,
    ['hills'], { ground: '#6a8c4c', far: '#5d7e48', lot: '#76984f', rock: '#7d7868', hue: '#6a7c66', hue2: '#b3bba6' },
    { water: { kind: 'marsh', color: '#4c6f5a', deep: '#2f4c3d' }, hazeTint: '#d3d8c8', hazeMix: 0.3,
      flora: [f('liveoak', 20, 120), f('cypress', 14, 90, [0.8, 1.2], [], 'shore'), f('palmetto', 20, 60), f('reeds', 20, 40, [0.8, 1.2], [], 'shore')] }),
  B('florida', 'Florida subtropical', 'South & Gulf', 'Palms, palmetto scrub and a warm sea.', 1, 90, 1,
    ['dunes'], { ground: '#7a9a52', far: '#86a05c', lot: '#82a257', rock: '#b5ab90', hue: '#88a09a', hue2: '#e0dccb' },
    { water: { kind: 'ocean', color: '#3c8aa6', deep: '#1f5770' }, flora: [f('palm', 24, 140), f('palmetto', 30, 80), f('liveoak', 8, 40), f('tropical', 10, 30)] }),
  B('boreal', 'Alaska boreal forest', 'Alaska & Hawaii', 'Black spruce and birch below distant peaks.', 6, 160, 0.7,
    ['peaks'], { ground: '#5e7a4c', far: '#52694a', lot: '#6a8755', rock: '#7b7d7c', hue: '#6b7382', hue2: '#eef2f6' },
    { snow: 0.5, flora: [f('spruce', 60, 320, [0.7, 1.1]), f('birch', 16, 80), f('aspen', 8, 40)] }),
  B('tundra', 'Arctic tundra', 'Alaska & Hawaii', 'Low moss and willow, ponds and far snowy hills.', 2, 120, 0.9,
    ['lowsnow'], { ground: '#8b8f63', far: '#8a8a6c', lot: '#90956a', rock: '#82807a', hue: '#8d93a0', hue2: '#f2f5f8' },
    { snow: 0.6, groundSnow: 0.1, water: { kind: 'lakes', color: '#50768e', deep: '#30506a' },
      flora: [f('shrub', 30, 120, [0.3, 0.6]), f('rock', 14, 60), f('snowdrift', 8, 40)] }),
  B('hawaii', 'Hawaii volcanic tropics', 'Alaska & Hawaii', 'Lush green slopes, black lava and a volcano on the skyline.', 8, 110, 0.65,
    ['volcano'], { ground: '#4f8a44', far: '#487c41', lot: '#5b9650', rock: '#3c3a38', hue: '#5a6b66', hue2: '#8fae88' },
    { water: { kind: 'ocean', color: '#2f86a8', deep: '#164f6c' }, flora: [f('palm', 20, 100), f('tropical', 30, 140), f('lava', 10, 40)] }),
  B('smalltown', 'Small town', 'Settled', 'A lot at the edge of a small town, with Main Street close by.', 1.5, 160, 0.9,
    ['town', 'hills'], { ground: '#6f9150', far: '#69894f', lot: '#78995a', rock: '#8a8478', hue: '#74806f', hue2: '#aab5ad' },
    { patches: 'mainstreet', flora: [f('maple', 16, 80), f('oak', 10, 60), f('house', 6, 30), f('fence', 4, 10)] }),
  B('urban', 'Urban lot', 'Settled', 'A city lot between streets, with towers on the skyline.', 0, 100, 1.35,
    ['skyline'], { ground: '#718a58', far: '#7a7f74', lot: '#7c9660', rock: '#8c8a86', hue: '#6f7784', hue2: '#aab0bb' },
    { patches: 'streets', hazeTint: '#c9c7c0', hazeMix: 0.3, flora: [f('maple', 8, 30), f('oak', 4, 20), f('house', 10, 40)] }),
]);

export const BIOME_BY_ID = new Map(BIOMES.map((b) => [b.id, b]));
export const isBiome = (id) => BIOME_BY_ID.has(id);
export const biomeOf = (id) => BIOME_BY_ID.get(id) ?? BIOME_BY_ID.get(DEFAULT_BIOME);

// The seed of a landscape's random numbers, so it always looks the same.
export function biomeSeed(id) {
  let s = 5;
  for (const ch of String(id)) s = (s * 33 + ch.charCodeAt(0)) % 10007;
  return s;
}
