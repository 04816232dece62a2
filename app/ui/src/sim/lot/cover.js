// What grows around a land pin: the aerial photo's address, the land cover
// read from the photo (near the lot and wide around it), the plants found in
// the photo, and the mix of tree kinds recorded near the place. Each lookup
// is kept per key in memory; a failed one is forgotten so it can be asked
// again, logs its line and yields null.
import { workerJobs } from '../core/jobs.js';
import { serviceAddress } from './services.js';
import { toMercator } from './geo.js';

export const IMAGERY_CREDIT = 'USDA National Agriculture Imagery Program, via USGS The National Map (public domain)';

// The photo service covers the contiguous states only.
export const CONTIGUOUS_US = Object.freeze({ south: 24.3, north: 49.5, west: -125, east: -66.8 });
export const inContiguousUS = (lat, lon) => lat >= CONTIGUOUS_US.south && lat <= CONTIGUOUS_US.north && lon >= CONTIGUOUS_US.west && lon <= CONTIGUOUS_US.east;

const RAD = Math.PI / 180;
const key5 = (lat, lon) => `${lat.toFixed(5)},${lon.toFixed(5)}`;

// ------------------------------------------------------------- the photo

// The address of a square photo of `side` metres around a point, `pixels` a
// side (by default about 0.3 m a pixel, 256 to 2,048); bands picks the
// service's bands (the false-colour infrared photo is 3, 0, 1).
export function photoUrl(base, lat, lon, side, pixels = null, bands = null) {
  const c = toMercator(lat, lon);
  const h = side / 2 / Math.cos(lat * RAD);
  const n = pixels ?? Math.max(256, Math.min(2048, Math.ceil(side / 0.3)));
  const q = new URLSearchParams({
    bbox: [c.x - h, c.y - h, c.x + h, c.y + h].map((v) => v.toFixed(2)).join(','),
    bboxSR: '3857',
    imageSR: '3857',
    size: `${n},${n}`,
    format: 'jpg',
    f: 'image',
  });
  if (bands) q.set('bandIds', bands.join(','));
  return `${base}/exportImage?${q}`;
}

export const PHOTO_MIN_SIDE = 690;

// The photo laid on the ground around a lot of half side `lotHalf`:
// {url, half} (half of the photo's side in metres), or null when the imagery
// service is off.
export async function aerialPhoto(lat, lon, lotHalf, { base } = {}) {
  if (!Number.isFinite(lat) || !Number.isFinite(lon)) return null;
  const at = base ?? (await serviceAddress('imagery'));
  if (!at) return null;
  const side = Math.max(2 * lotHalf, PHOTO_MIN_SIDE);
  return { url: photoUrl(at, lat, lon, side, Math.min(3000, Math.ceil(side / 0.3))), half: side / 2 };
}

// ------------------------------------------------ reading photos off-thread

const photoJobs = workerJobs(() => new Worker(new URL('./cover-worker.js', import.meta.url), { type: 'module', name: 'photo' }), 'photo');

// Runs a job ({kind: 'landcover' | 'plants', ...}) in the photo worker, which
// fetches the pictures, decodes and reads them there.
export function runPhotoJob(job) {
  if (typeof Worker !== 'function') return Promise.reject(new Error('no worker to read photos in'));
  return photoJobs.run(job);
}

// ---------------------------------------------------------- memoised lookups

const memos = { landcover: new Map(), plants: new Map(), mix: new Map() };

function remember(memo, key, line, make) {
  if (memo.has(key)) return memo.get(key);
  const p = (async () => make())().catch((err) => {
    memo.delete(key);
    console.warn(`[sim] ${line}: ${err?.message ?? err}`);
    return null;
  });
  memo.set(key, p);
  return p;
}

export const LANDCOVER_PIXELS = 640;

// Land cover(lat, lon, half, cell = 4) → land cover record or null.
export function landCover(lat, lon, half, cell = 4, { base, run = runPhotoJob } = {}) {
  if (!Number.isFinite(lat) || !Number.isFinite(lon) || !(half > 0) || !inContiguousUS(lat, lon)) return Promise.resolve(null);
  return remember(memos.landcover, `${key5(lat, lon)},${half},${cell}`, 'land cover unavailable', async () => {
    const at = base ?? (await serviceAddress('landcover'));
    if (!at) return null;
    return run({ kind: 'landcover', url: photoUrl(at, lat, lon, 2 * half, LANDCOVER_PIXELS), half, cell });
  });
}

export const PLANTS_HALF = 305;
export const plantsPixels = (half) => Math.min(1400, Math.ceil((2 * half) / 0.6));

// Plants from the photo(lat, lon, half = 305) → plants record or null.
export function plantsFromPhoto(lat, lon, half = PLANTS_HALF, { base, run = runPhotoJob } = {}) {
  if (!Number.isFinite(lat) || !Number.isFinite(lon) || !(half > 0) || !inContiguousUS(lat, lon)) return Promise.resolve(null);
  return remember(memos.plants, `${key5(lat, lon)},${half}`, 'plants from the aerial photo unavailable', async () => {
    const at = base ?? (await serviceAddress('imagery'));
    if (!at) return null;
    const size = plantsPixels(half);
    return run({
      kind: 'plants', half, size,
      url: photoUrl(at, lat, lon, 2 * half, size),
      nirUrl: photoUrl(at, lat, lon, 2 * half, size, [3, 0, 1]),
    });
  });
}

// ------------------------------------------------------------------ tree mix

// The understorey trees of the oak and maple groups are drawn smaller.
const SMALLER = 0.7;

// Tree genera and the vegetation model each is drawn with: [genus, name,
// model, scale, conifer].
export const TREE_GENERA = Object.freeze([
  ['Pinus', 'pine', 'vegPonderosa', 1.05, true],
  ['Picea', 'spruce', 'vegSpruce', 1, true],
  ['Tsuga', 'hemlock', 'vegSpruce', 0.75, true],
  ['Thuja', 'arborvitae', 'vegSpruce', 0.75, true],
  ['Taxodium', 'bald cypress', 'vegSpruce', 1.1, true],
  ['Sequoia', 'redwood', 'vegSpruce', 1.6, true],
  ['Abies', 'fir', 'vegFir', 1, true],
  ['Pseudotsuga', 'Douglas-fir', 'vegFir', 1.2, true],
  ['Larix', 'larch', 'vegFir', 1, true],
  ['Juniperus', 'juniper', 'vegJuniper', 1, true],
  ['Cupressus', 'cypress', 'vegJuniper', 1.2, true],
  ['Cercocarpus', 'mountain mahogany', 'vegJuniper', 0.6, false],
  ...[['Quercus', 'oak'], ['Carya', 'hickory'], ['Fagus', 'beech'], ['Ulmus', 'elm'], ['Juglans', 'walnut'], ['Arbutus', 'madrone'],
    ['Umbellularia', 'bay laurel'], ['Castanea', 'chestnut']].map(([g, n]) => [g, n, 'vegOak', 1, false]),
  ...[['Magnolia', 'magnolia'], ['Celtis', 'hackberry'], ['Morus', 'mulberry'], ['Catalpa', 'catalpa'], ['Ilex', 'holly'],
    ['Prosopis', 'mesquite'], ['Olneya', 'ironwood'], ['Persea', 'red bay']].map(([g, n]) => [g, n, 'vegOak', SMALLER, false]),
  ...[['Acer', 'maple'], ['Liquidambar', 'sweetgum'], ['Fraxinus', 'ash'], ['Tilia', 'basswood'], ['Nyssa', 'blackgum'],
    ['Aesculus', 'buckeye']].map(([g, n]) => [g, n, 'vegMaple', 1, false]),
  ...[['Prunus', 'cherry'], ['Diospyros', 'persimmon'], ['Cornus', 'dogwood'], ['Sassafras', 'sassafras'], ['Oxydendrum', 'sourwood'],
    ['Ostrya', 'hophornbeam'], ['Carpinus', 'hornbeam'], ['Cercis', 'redbud'], ['Halesia', 'silverbell']].map(([g, n]) => [g, n, 'vegMaple', SMALLER, false]),
  ['Liriodendron', 'tulip poplar', 'vegCottonwood', 1, false],
  ['Platanus', 'sycamore', 'vegCottonwood', 1, false],
  ['Salix', 'willow', 'vegCottonwood', 1, false],
  ['Eucalyptus', 'eucalyptus', 'vegCottonwood', 1, false],
  ['Betula', 'birch', 'vegBirch', 1, false],
  ['Alnus', 'alder', 'vegBirch', 1, false],
  ['Populus', 'poplar', 'vegAspen', 1, false],
  ['Robinia', 'black locust', 'vegAspen', 1, false],
  ['Gleditsia', 'honey locust', 'vegAspen', 1, false],
  ['Parkinsonia', 'palo verde', 'vegAspen', 1, false],
  ['Sabal', 'palmetto', 'vegPalm', 1, false],
  ['Carnegiea', 'saguaro', 'vegSaguaro', 1, false],
].map(([genus, name, id, s, conifer]) => Object.freeze({ genus, name, id, s, conifer })));

const SAGUARO_BOX = { north: 34.6, west: -115, east: -110 };
const MIN_RECORDS = 5;

// The tree mix from record counts per genus name: {conifer, broad (lists of
// {id, w, s, name}, heaviest first), coniferShare, records}, or null with
// fewer than 5 records.
export function treeMixFrom(counts, lat, lon) {
  const saguaroHere = lat < SAGUARO_BOX.north && lon > SAGUARO_BOX.west && lon < SAGUARO_BOX.east;
  const groups = new Map();
  let records = 0;
  for (const g of TREE_GENERA) {
    const n = Number(counts[g.genus]) || 0;
    if (n <= 0 || (g.genus === 'Carnegiea' && !saguaroHere)) continue;
    records += n;
    const k = `${g.id}|${g.s}`;
    const e = groups.get(k) ?? { id: g.id, w: 0, s: g.s, name: g.name, top: 0, conifer: g.conifer };
    const w = Math.sqrt(n);
    e.w += w;
    if (w > e.top) { e.top = w; e.name = g.name; }
    groups.set(k, e);
  }
  if (records < MIN_RECORDS) return null;
  const list = (conifer) => [...groups.values()].filter((e) => e.conifer === conifer)
    .sort((a, b) => b.w - a.w)
    .map(({ id, w, s, name }) => ({ id, w: Math.round(w * 1000) / 1000, s, name }));
  const conifer = list(true);
  const broad = list(false);
  const cw = conifer.reduce((s, e) => s + e.w, 0);
  const bw = broad.reduce((s, e) => s + e.w, 0);
  return { conifer, broad, coniferShare: cw + bw ? Math.round((cw / (cw + bw)) * 1000) / 1000 : 0, records };
}

async function getJson(fetchFn, url, signal) {
  const res = await fetchFn(url, { headers: { accept: 'application/json' }, signal });
  if (!res.ok) throw new Error(`occurrence service ${res.status}`);
  return res.json();
}

const PARALLEL = 6;
const genusMemo = new Map();

// The service's keys of the tree genera and of the plant kingdom, looked up
// by name once per address: {kingdom, genera: Map key → genus}.
export function genusKeys(base, { fetch: fetchFn = globalThis.fetch } = {}) {
  if (!genusMemo.has(base)) {
    const p = (async () => {
      const match = async (name, rank) => {
        const q = new URLSearchParams({ name, rank, strict: 'true' });
        if (rank !== 'KINGDOM') q.set('kingdom', 'Plantae');
        const m = await getJson(fetchFn, `${base}/species/match?${q}`);
        const key = m?.matchType && m.matchType !== 'NONE' ? (m.acceptedUsageKey ?? m.usageKey) : null;
        return Number.isInteger(key) ? key : null;
      };
      const kingdom = await match('Plantae', 'KINGDOM');
      if (kingdom === null) throw new Error('the plant kingdom is unknown to the occurrence service');
      const genera = new Map();
      const todo = TREE_GENERA.map((g) => g.genus);
      await Promise.all(Array.from({ length: PARALLEL }, async () => {
        while (todo.length) {
          const genus = todo.shift();
          const key = await match(genus, 'GENUS');
          if (key !== null) genera.set(key, genus);
        }
      }));
      if (!genera.size) throw new Error('no tree genus is known to the occurrence service');
      return { kingdom, genera };
    })();
    genusMemo.set(base, p);
    p.catch(() => genusMemo.delete(base));
  }
  return genusMemo.get(base);
}

const MIX_REACH = 0.12;

export function treeMixQuery(lat, lon, kingdom, keys) {
  const q = new URLSearchParams();
  q.set('decimalLatitude', `${(lat - MIX_REACH).toFixed(5)},${(lat + MIX_REACH).toFixed(5)}`);
  q.set('decimalLongitude', `${(lon - MIX_REACH).toFixed(5)},${(lon + MIX_REACH).toFixed(5)}`);
  q.set('hasCoordinate', 'true');
  q.set('kingdomKey', String(kingdom));
  for (const k of keys) q.append('taxonKey', String(k));
  q.set('facet', 'genusKey');
  q.set('facetLimit', '400');
  q.set('limit', '0');
  return q.toString();
}

// Tree mix(lat, lon) → tree mix record or null.
export function treeMix(lat, lon, { base, fetch: fetchFn = globalThis.fetch } = {}) {
  if (!Number.isFinite(lat) || !Number.isFinite(lon)) return Promise.resolve(null);
  return remember(memos.mix, key5(lat, lon), 'tree records unavailable', async () => {
    const at = base ?? (await serviceAddress('species'));
    if (!at) return null;
    const { kingdom, genera } = await genusKeys(at, { fetch: fetchFn });
    const answer = await getJson(fetchFn, `${at}/occurrence/search?${treeMixQuery(lat, lon, kingdom, [...genera.keys()])}`);
    const facet = (answer?.facets ?? []).find((f) => String(f.field).toUpperCase() === 'GENUS_KEY');
    const counts = {};
    for (const c of facet?.counts ?? []) {
      const genus = genera.get(Number(c.name));
      if (genus) counts[genus] = (counts[genus] ?? 0) + Math.max(0, Number(c.count) || 0);
    }
    return treeMixFrom(counts, lat, lon);
  });
}

// Forgets every kept lookup (tests).
export function forgetCover() {
  for (const m of Object.values(memos)) m.clear();
  genusMemo.clear();
}

// ------------------------------------------------------- the pin's lookups

// The real ground's near grid reaches max(160, lot half + 120) m; the near
// land cover stays 10 m inside it and within 150 m of the lot.
export const nearCoverHalf = (lotHalf) => Math.min(Math.max(160, lotHalf + 120) - 10, lotHalf + 150);
export const WIDE_COVER = Object.freeze({ half: 2500, cell: 40 });

// Measured plants from the LiDAR scan ride along with the photo's plants, so
// whichever of the two arrives last keeps the other.
function withScan(plants, world) {
  const scan = world.plants?.scan ?? null;
  if (!plants) return scan ? { scan } : null;
  return scan ? { ...plants, scan } : plants;
}

export const coverLookups = Object.freeze([
  {
    name: 'aerial',
    needsParcel: false,
    run: (ctx) => aerialPhoto(ctx.pin.lat, ctx.pin.lon, ctx.half).catch((err) => {
      console.warn(`[sim] aerial photo unavailable: ${err?.message ?? err}`);
      return null;
    }),
    apply: (world, value) => world.setAerial(value ?? null),
  },
  {
    name: 'landcover',
    needsParcel: false,
    run: async (ctx) => {
      const { lat, lon } = ctx.pin;
      const [near, wide] = await Promise.all([
        landCover(lat, lon, nearCoverHalf(ctx.half), 4),
        landCover(lat, lon, WIDE_COVER.half, WIDE_COVER.cell),
      ]);
      return near ? { near, wide } : null;
    },
    apply: (world, value) => world.setLandCover(value?.near ?? null, value?.wide ?? null),
  },
  {
    name: 'plants',
    needsParcel: false,
    run: (ctx) => plantsFromPhoto(ctx.pin.lat, ctx.pin.lon),
    apply: (world, value) => world.setPlants(withScan(value, world)),
  },
  {
    name: 'treemix',
    needsParcel: false,
    run: (ctx) => treeMix(ctx.pin.lat, ctx.pin.lon),
    apply: (world, value) => world.setTreeMix(value ?? null),
  },
]);
