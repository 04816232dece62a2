// The preset designs offered under "Start from a plan".

const at = (id, x, z, rot) => (rot === undefined ? { id, x, z } : { id, x, z, rot });

// Scenery shared by the three camping presets.
const CAMP_SCENERY = [at('pinetall', -8, -5), at('pine', -5.5, -6.5), at('pine', 9, -5), at('rocks', 8, 3.5, 40)];

const SHOWCASE_ITEMS = [
  at('tinyshell', -10, 8, 90), at('deck', 0, 3.5), at('ebike', 4, 5.5, 90), at('kid', 2, 1), at('woman', 1, 1.5),
  at('cabin', 0, 8), at('campkitchen', -4, 1), at('firepit', -4, -3), at('chair', -3, -4.5, 20), at('chair', -5.2, -4.2, 330),
  at('hottub', 6, 2), at('greenhouse', -14, -6),
  at('bed', -10, -10), at('bed', -7, -10), at('bed', -4, -10), at('bed', -10, -13), at('bed', -7, -13), at('bed', -4, -13),
  at('compostbays', -14, -12), at('coop', -18, -6),
  at('fence', -21, -0.5, 90), at('fence', -21, -2.9, 90), at('fence', -21, -5.3, 90), at('fence', -21, -7.7, 90),
  at('fence', -21, -10.1, 90), at('fence', -21, -12.5, 90),
  at('array', 14, -8), at('array', 14, -12), at('solar400', 10, -6), at('powerwall', 11.8, 6.5), at('wind400', 20, -14),
  at('ibc', 4, 11, 90), at('ibc', -3.5, 10.5, 90), at('cistern', 14, 12), at('firstflush', 12.5, 11), at('wellpump', 18, 2),
  at('shower', 8, 3), at('solarwaterheater', 9.5, 5), at('propane500', -10, 14), at('outhouse', -16, 10), at('shed', 10, 8),
  at('barrel', 11.5, 9.5), at('crate', 3, 6), at('firewood', -6, 6), at('biochar', -16, -16), at('puxin', -18, 4, 20),
  at('pine', -24, 14), at('pine', 22, 16), at('pinetall', -26, -18), at('rocks', 24, -2), at('rocks', -24, 4, 30),
  at('campsink', -6, 2), at('man', -1, 1.2), at('woman', -3, 4),
];

export const PRESETS = [
  {
    id: 'showcase',
    name: 'Homestead showcase (all detailed models)',
    total: 'Vendor demo',
    acres: 1,
    people: 2,
    biome: 'appalachian',
    blurb: 'One of every detailed model on an acre: homes, power, water, food, waste and people.',
    items: SHOWCASE_ITEMS,
    extras: [],
  },
  {
    id: 'zdop-bare',
    name: 'Zero Dollar Ondrel Plan — Bare Bones',
    total: '≈ $3,600',
    acres: 0.25,
    people: 1,
    blurb: 'A home-built teardrop behind the car, a small battery and panel, a solar cooker and a bucket toilet.',
    items: [
      at('car', 6.5, -1.5), at('wombat', 2.5, -1.5), at('renogy100flex', 2.5, 1.2), at('river3plus', 1.2, 0.8),
      at('gosungo', -1.5, 1.5), at('gasone', -2.2, 0.6), at('waterkit', -0.5, -2.5), at('privy:canvas:luggableloo', -6, -3, 90),
      at('littlebuddy', 1.5, -3.2), at('camplux', -1, -3.4), at('chair', 0, 2.5, 200), at('man', 0.8, 3.2),
      ...CAMP_SCENERY,
    ],
    extras: [
      { name: 'Odds & ends (hoses, straps, tarps)', price: 250, system: 'Camping' },
      { name: 'Campground membership', price: 169, system: 'Camping' },
    ],
  },
  {
    id: 'zdop-standard',
    name: 'Zero Dollar Ondrel Plan — Standard',
    total: '≈ $8,650',
    acres: 0.25,
    people: 1,
    blurb: 'A teardrop camper with a 1 kWh battery, a portable panel, a solar oven and a separating toilet.',
    items: [
      at('car', 6.5, -1.5), at('coolcamp', 2.5, -1.5), at('ecoflow220', 2.6, 1.6), at('delta3classic', 1.2, 0.8),
      at('gosunsport', -1.5, 1.5), at('gasone', -2.2, 0.6), at('waterkit', -0.5, -2.5), at('privy:canvas:trelino', -6, -3, 90),
      at('littlebuddy', 1.5, -3.2), at('camplux', -1, -3.4), at('chair', 0, 2.5, 200), at('woman', 0.8, 3.2),
      ...CAMP_SCENERY,
    ],
    extras: [
      { name: 'Odds & ends', price: 300, system: 'Camping' },
      { name: 'Campground membership', price: 169, system: 'Camping' },
    ],
  },
  {
    id: 'zdop-comfort',
    name: 'Zero Dollar Ondrel Plan — Comfort',
    total: '≈ $13,800',
    acres: 0.25,
    people: 2,
    blurb: 'A larger camper for two with two panels, a 1 kWh battery, a fridge, a hybrid solar oven and a composting toilet.',
    items: [
      at('car', 7, -1.5), at('rouser', 2.5, -1.5), at('ecoflow220', 2.6, 1.8), at('panel200', 4.2, 1.8), at('delta3plus', 1.2, 0.8),
      at('gosunfusion', -1.5, 1.5), at('gasone', -2.2, 0.6), at('fridge', 0.2, 0.4), at('waterkit', -0.5, -2.5),
      at('privy:canvas:natureshead', -6, -3, 90), at('littlebuddy', 1.5, -3.4), at('camplux-pump', -1, -3.4),
      at('chair', 0, 2.5, 200), at('chair', -1.2, 2.7, 160), at('man', 0.8, 3.2), at('woman', -1.8, 3.4),
      ...CAMP_SCENERY,
    ],
    extras: [
      { name: 'Odds & ends', price: 400, system: 'Camping' },
      { name: 'Campground membership, all-access tier', price: 179, system: 'Camping' },
    ],
  },
  {
    id: 'zdop-stage5',
    name: 'Stage 5: Land + Cabin',
    total: '$12.5k – $35k',
    acres: 1,
    people: 2,
    blurb: "Raw land plus a shed cabin with roof solar, rain catchment, a Nature's Head and HomeBiogas.",
    items: [
      { id: 'cabin', x: 0, z: 0, interior: { items: [{ pid: 'natures-head', x: 1.904, y: 1.1, rot: 270 }], fixtures: [] } },
      at('ibc', -3.1, -0.9, 90), at('barrel', 2.6, -1.1), at('puxin', -5.2, 3.4, 20), at('delta3plus', 1.5, 2.6),
      at('firepit', -2.2, 6.8), at('chair', 1.2, 2.8, 210), at('man', 0.4, 4.6), at('woman', -1, 5),
      at('pinetall', -6.5, -3.5), at('pine', -8, 0.5), at('pine', 6.5, -4), at('rocks', 5, 1.8, 20),
    ],
    extras: [
      { name: 'Raw land (owner-financed)', price: 2500, priceHigh: 20000, system: 'Land' },
    ],
  },
];
