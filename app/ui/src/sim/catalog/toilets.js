// Toilets put in an enclosure: a wood outhouse or a canvas privy around a
// catalogue toilet, made as retired items so they load but are not offered.

export const ENCLOSURES = Object.freeze({
  wood: Object.freeze({ label: ' in a 4×4 A-frame outhouse', builder: 'outhouse', price: 1511 }),
  canvas: Object.freeze({ label: ' in a canvas privy', builder: 'canvasouthouse', price: 199.95 }),
});

export const ENCLOSED_RETIRED = 'Made when a toilet is put in an enclosure';

// Toilets that are their own enclosure, and the flush toilet, get no variants.
const SELF_ENCLOSED = new Set(['outhouse', 'canvasouthouse', 'biotoilet', 'bathhouse']);

const finite = (n) => (typeof n === 'number' && Number.isFinite(n) ? n : 0);

export function enclosedToilets(items) {
  const out = [];
  for (const t of items ?? []) {
    if (t?.category !== 'Waste' || !t.specs?.toilet) continue;
    if (String(t.id).startsWith('privy:') || t.id === 'flushtoilet') continue;
    if (SELF_ENCLOSED.has(t.id) || SELF_ENCLOSED.has(t.builder)) continue;
    const base = String(t.name ?? t.id).replace(/ composting toilet$/, '');
    for (const [kind, enc] of Object.entries(ENCLOSURES)) {
      const price = Math.round((finite(t.price) + enc.price) * 100) / 100;
      const priceHigh = Math.round((finite(t.priceHigh ?? t.price) + enc.price) * 100) / 100;
      const item = {
        id: `privy:${kind}:${t.id}`,
        name: base + enc.label,
        category: 'Waste',
        price,
        priceHigh,
        builder: enc.builder,
        specs: { ...t.specs, toilet: true },
        inputs: [...(t.inputs ?? [])],
        outputs: [...(t.outputs ?? [])],
        source: t.source,
        retired: ENCLOSED_RETIRED,
        priceVerified: false,
      };
      if (t.vendor) item.vendor = t.vendor;
      if (t.io) item.io = t.io;
      out.push(item);
    }
  }
  return out;
}

// The septic system and the flush toilet that needs one, registered at start.
export function septicItems() {
  return [
    {
      id: 'septic', name: 'Septic system (1,000 gal tank + drain field)', category: 'Waste', price: 4400, priceHigh: 6100, builder: 'septic',
      specs: {}, inputs: ['wastewater'], outputs: [], source: 'homestead', vendor: 'Septic installer', priceVerified: false,
      note: 'Sized for 2 bedrooms at a 30 min/in perc rate: 136 ft of chambers in three 45 ft trenches 6 ft apart; the tank 5 ft and the field 8 ft from buildings, both 100 ft from a well.',
    },
    {
      id: 'flushtoilet', name: 'Flush toilet (needs a septic system)', category: 'Waste', price: 268.45, priceHigh: 413, builder: 'toilet',
      specs: { toilet: true }, inputs: ['water'], outputs: ['wastewater'], source: 'homestead', vendor: 'Home improvement store', priceVerified: false,
      note: '1.28 gal a flush.',
    },
  ];
}
