// The vendor products: real products whose size and main specifications were
// found in a published page, each figure with the address it came from (src:
// figure → address). A product whose size or main specification could not be
// found is not listed. rank is the product's place in our list of its group
// (see the README), not a revenue rank. dims: [width, depth, height] in metres
// converted from the source's units; kg likewise; verify: the size comes from
// a retailer or review page rather than the maker.

const IN = 0.0254;
const LB = 0.45359237;
const m = (v) => Math.round(v * 1000) / 1000;
const inches = (...v) => v.map((x) => m(x * IN));
const kgOf = (lb) => Math.round(lb * LB * 10) / 10;

const SRC = {
  powerwallManual: 'https://www.manualslib.com/manual/3355742/Tesla-Powerwall-2-Ac.html',
  powerwallSpecs: 'https://www.solardirectory.com.au/battery-energy-storage/1293-tesla-powerwall-2',
  powerwallCost: 'https://www.solar.com/learn/tesla-powerwall/',
  multiplus: 'https://victronenergy.com/media/pg/MultiPlus_12V_500-1200VA_120Vac/en/technical-data.html',
  jotul602: 'https://www.tinywoodstove.com/jotul-f-602-review/',
  champion: 'https://www.chainsawjournal.com/best-inverter-generator/',
  river600max: 'https://www.notice-facile.com/en/manual/585706/ecoflow+river-600-max',
  tsurumiCatalogue: 'https://cdn.shopify.com/s/files/1/0074/2355/7747/files/Tsurumi_Pumps_UK_Full_Catalogue_2024_1_Page109.pdf',
  alpicoolSpecs: 'https://dekirucha.com/outdoor/car/27332',
  alpicoolSizes: 'https://dekirucha.com/?p=27254',
  // The maker's datasheet, its figures quoted with this address in a public repository's source list.
  renogy100: 'https://store-fhnch.mybigcommerce.com/content/RNG-100D-SS/RNG-100D-SS-G3%20Datasheet.pdf',
  // The makers' datasheets as transcribed (full text) in a public repository of project annexes.
  cs6w: 'https://github.com/alejandroacevedo2305/enviro-deep-agent/blob/65bc54fa6a79e28a4c9c86f21f9c889ed193887a/localPDFparse/markdown/2156506733-complementary-addendum-physics-files-1-annexes-file_id_307184.md',
  tigerNeo78: 'https://github.com/alejandroacevedo2305/enviro-deep-agent/blob/65bc54fa6a79e28a4c9c86f21f9c889ed193887a/localPDFparse/markdown/2160821638-ei-document-anexes-file_id_567465.md',
};

const CHOSEN = 'In our list because its size and main specifications are published (see its sources); makers\' revenue ranks are not public.';

export const VENDOR_RECORDS = Object.freeze([
  {
    id: 'v-ecoflow-river-600-max', cat: 'power-station', rank: 1, brand: 'EcoFlow', model: 'RIVER 600 Max',
    product: 'RIVER 600 Max portable power station (230 V model)', url: '', price: 0,
    // 28.8 × 18.5 × 19.4 cm, about 5 kg, 288 Wh, 600 W AC (1200 W surge) at 230 V, up to 200 W of solar.
    dims: [0.288, 0.185, 0.194], kg: 5, colors: { body: '#3A3D40', trim: '#C9CCCE' },
    f: {}, s: { wh: 288, w: 600, surge_w: 1200, solar_w: 200, ac_v: 230 }, rev: CHOSEN,
    src: { dims: SRC.river600max, kg: SRC.river600max, wh: SRC.river600max, w: SRC.river600max, surge_w: SRC.river600max, solar_w: SRC.river600max, ac_v: SRC.river600max },
    verify: true,
  },
  {
    id: 'v-tesla-powerwall-2', cat: 'home-battery', rank: 1, brand: 'Tesla', model: 'Powerwall 2',
    product: 'Powerwall 2 AC home battery', url: '', price: 0,
    // Mechanical specifications: height 1150 mm, width 755 mm, depth 155 mm, 125 kg.
    dims: [0.755, 0.155, 1.15], kg: 125, colors: { body: '#EDEDEA', trim: '#BFC3C6' },
    f: { wallMount: true }, s: { wh: 13500, w: 5000, surge_w: 7000 }, rev: CHOSEN,
    src: { dims: SRC.powerwallManual, kg: SRC.powerwallManual, wh: SRC.powerwallSpecs, w: SRC.powerwallSpecs, surge_w: SRC.powerwallSpecs },
    verify: false,
  },
  {
    id: 'v-renogy-rng-100d-ss', cat: 'solar-panel', rank: 1, brand: 'Renogy', model: 'RNG-100D-SS',
    product: '100 W 12 V monocrystalline rigid solar panel', url: '', price: 0,
    // Datasheet (G3): 100 W at STC, module efficiency 17.8 %, 1062 x 530 x 35 mm, 6.4 kg (14.1 lbs).
    // A panel's dims are [length, width, thickness]: the length runs along the roof's ridge.
    dims: [1.062, 0.53, 0.035], kg: 6.4, colors: {},
    f: {}, s: { w: 100, efficiency: 17.8 }, rev: CHOSEN,
    src: { dims: SRC.renogy100, kg: SRC.renogy100, w: SRC.renogy100, efficiency: SRC.renogy100 },
    verify: false,
  },
  {
    id: 'v-canadian-solar-cs6w-545ms', cat: 'solar-panel', rank: 2, brand: 'Canadian Solar', model: 'CS6W-545MS',
    product: 'HiKu6 Mono 545 W solar module (144 half cells)', url: '', price: 0,
    // Datasheet V1.1 (July 2020): 545 W, module efficiency 21.3 %, 2254 x 1135 x 35 mm, 29.0 kg.
    dims: [2.254, 1.135, 0.035], kg: 29, colors: {},
    f: {}, s: { w: 545, efficiency: 21.3 }, rev: CHOSEN,
    src: { dims: SRC.cs6w, kg: SRC.cs6w, w: SRC.cs6w, efficiency: SRC.cs6w },
    verify: false,
  },
  {
    id: 'v-jinkosolar-jkm615n-78hl4-bdv', cat: 'solar-panel', rank: 3, brand: 'JinkoSolar', model: 'JKM615N-78HL4-BDV',
    product: 'Tiger Neo N-type 615 W bifacial dual-glass module', url: '', price: 0,
    // Datasheet JKM605-625N-78HL4-BDV-F3-EN: 2465×1134×30 mm, 34.6 kg; the 615 W model's STC efficiency is
    // 22.00 % (the transcription scrambles the table's columns; 615 W over 2.465 × 1.134 m² gives the same).
    dims: [2.465, 1.134, 0.03], kg: 34.6, colors: {},
    f: {}, s: { w: 615, efficiency: 22 }, rev: CHOSEN,
    src: { dims: SRC.tigerNeo78, kg: SRC.tigerNeo78, w: SRC.tigerNeo78, efficiency: SRC.tigerNeo78 },
    verify: false,
  },
  {
    id: 'v-victron-multiplus-12-1200-50', cat: 'inverter', rank: 1, brand: 'Victron Energy', model: 'MultiPlus 12/1200/50-120V',
    product: 'MultiPlus 12/1200/50 inverter/charger, 120 V', url: SRC.multiplus, price: 0,
    // Dimensions (h × w × d) 406 × 250 × 100 mm, 8.2 kg; 1000 W continuous at 25 °C, 2400 W peak; blue RAL 5012 case.
    dims: [0.25, 0.1, 0.406], kg: 8.2, colors: { body: '#3B6FB0', trim: '#1E2226' },
    f: { wallMount: true }, s: { w: 1000, surge_w: 2400 }, rev: CHOSEN,
    src: { dims: SRC.multiplus, kg: SRC.multiplus, w: SRC.multiplus, surge_w: SRC.multiplus },
    verify: false,
  },
  {
    id: 'v-champion-200986', cat: 'generator', rank: 1, brand: 'Champion', model: '200986',
    product: '4500-watt inverter generator (212cc)', url: '', price: 0,
    // Size 23.2 × 17.7 × 20.1 in; 4500 starting / 3500 running watts. No weight given there.
    dims: inches(23.2, 17.7, 20.1), colors: { body: '#2B2D2F', trim: '#F2C230' },
    f: {}, s: { w: 3500, surge_w: 4500 }, rev: CHOSEN,
    src: { dims: SRC.champion, w: SRC.champion, surge_w: SRC.champion },
    verify: true,
  },
  {
    id: 'v-alpicool-nls45', cat: 'fridge', rank: 1, brand: 'Alpicool', model: 'NLS45',
    product: '31 L two-compartment car fridge (8 L + 23 L), 12/24 V DC and 100–240 V AC', url: '', price: 0,
    // Outside 61.8 × 37.6 × 44.2 cm, 13 kg, 8 L + 23 L, rated 60 W; the 31 L size of the series is the NLS45.
    dims: [0.618, 0.376, 0.442], kg: 13, colors: {},
    f: {}, s: { litres: 31, draw_w: 60 }, rev: CHOSEN,
    src: { dims: SRC.alpicoolSpecs, kg: SRC.alpicoolSpecs, litres: SRC.alpicoolSpecs, draw_w: SRC.alpicoolSpecs, model: SRC.alpicoolSizes },
    verify: true,
  },
  {
    id: 'v-jotul-f-602', cat: 'wood-stove', rank: 1, brand: 'Jøtul', model: 'F 602',
    product: 'F 602 cast-iron wood stove', url: '', price: 0,
    // H 25.25 × W 12.6 × D 21.25 in, 160 lb, up to 28,000 BTU, heats up to 800 sq ft.
    dims: inches(12.6, 21.25, 25.25), kg: kgOf(160), colors: { body: '#26282A' },
    f: {}, s: { btu: 28000, sqft: 800 }, rev: CHOSEN,
    src: { dims: SRC.jotul602, kg: SRC.jotul602, btu: SRC.jotul602, sqft: SRC.jotul602 },
    verify: true,
  },
  {
    id: 'v-tsurumi-gp90s', cat: 'water-pump', rank: 1, brand: 'Tsurumi', model: 'GP90(S)',
    product: 'GP90(S) stainless-steel peripheral pump, 230 V', url: '', price: 0,
    // The maker's catalogue (item 15-15-1002): 0.2 kW, 230 V, 40 l/min, 28 m of head, w × l × h 170 × 252 × 168 mm,
    // 6.5 kg dry. Flow and head converted to gal/min and feet; the model is drawn with its length across.
    dims: [0.252, 0.17, 0.168], kg: 6.5, colors: {},
    f: {}, s: { w: 200, gpm: 10.6, head_ft: 92 }, rev: CHOSEN,
    src: { dims: SRC.tsurumiCatalogue, kg: SRC.tsurumiCatalogue, w: SRC.tsurumiCatalogue, gpm: SRC.tsurumiCatalogue, head_ft: SRC.tsurumiCatalogue },
    verify: false,
  },
].map((r) => Object.freeze(r)));

// Display names by id; without one a product shows as brand + model.
export const DISPLAY_NAMES = Object.freeze({
  'v-ecoflow-river-600-max': 'EcoFlow RIVER 600 Max',
  'v-tesla-powerwall-2': 'Tesla Powerwall 2',
  'v-victron-multiplus-12-1200-50': 'Victron MultiPlus 12/1200/50 inverter/charger',
  'v-champion-200986': 'Champion 200986 inverter generator',
  'v-jotul-f-602': 'Jøtul F 602 wood stove',
  'v-alpicool-nls45': 'Alpicool NLS45 31 L two-zone fridge',
  'v-tsurumi-gp90s': 'Tsurumi GP90(S) booster pump',
  'v-renogy-rng-100d-ss': 'Renogy 100 W 12 V panel (RNG-100D-SS)',
  'v-canadian-solar-cs6w-545ms': 'Canadian Solar HiKu6 545 W panel',
  'v-jinkosolar-jkm615n-78hl4-bdv': 'JinkoSolar Tiger Neo 615 W panel',
});

// Price ranges for products without a published price: {lo, hi, basis, url?, verified?}.
export const ESTIMATES = Object.freeze({
  'v-tesla-powerwall-2': { lo: 12000, hi: 14000, basis: 'installed, before incentives, as a solar site quotes it', url: SRC.powerwallCost, verified: false },
  'v-victron-multiplus-12-1200-50': { lo: 1100, hi: 1500, basis: 'inverter only', verified: false },
  'v-jotul-f-602': { lo: 800, hi: 950, basis: 'the range a stove review gives', url: SRC.jotul602, verified: false },
});
