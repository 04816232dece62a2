// Web preview of Places: listings, communities and "looking for" posts from
// the web edition's sample files, each marked as a sample.

const files = new Map();

async function sampleFile(name) {
  if (!files.has(name)) {
    const p = fetch(`/sample/${name}`).then((res) => {
      if (!res.ok) throw new Error(`Could not load sample/${name}`);
      return res.json();
    });
    files.set(name, p);
    p.catch(() => files.delete(name));
  }
  const list = await files.get(name);
  return Array.isArray(list) ? list : [];
}

const queryOf = (path) => new URLSearchParams(path.includes('?') ? path.slice(path.indexOf('?') + 1) : '');
const idOf = (path) => decodeURIComponent(path.split('?')[0].split('/')[2] ?? '');
const num = (v) => (v === null || v === '' ? null : Number(v));

async function listListings(path) {
  const q = queryOf(path);
  const maxPrice = num(q.get('max_price'));
  const minAcres = num(q.get('min_acres'));
  const eq = (key, value) => !q.get(key) || value === q.get(key);
  const listings = (await sampleFile('listings.json')).filter((l) => eq('kind', l.kind) && eq('state', l.state)
    && eq('county_fips', l.county_fips) && eq('power', l.power)
    && (maxPrice === null || (l.price_usd ?? 0) <= maxPrice) && (minAcres === null || (l.acres ?? 0) >= minAcres));
  return { listings, next_page: null };
}

async function oneOf(file, path, missing) {
  const found = (await sampleFile(file)).find((x) => String(x.id) === idOf(path));
  if (!found) throw new Error(missing);
  return found;
}

function formListing(form) {
  const get = (k) => (typeof form?.get === 'function' ? form.get(k) : null);
  const text = (k) => (typeof get(k) === 'string' && get(k).trim() ? get(k).trim() : null);
  const number = (k) => (text(k) === null ? null : Number(text(k)));
  return {
    id: `preview-${Date.now()}`, kind: text('kind') ?? 'land', offer: text('offer') ?? 'sale', title: text('title'),
    price_usd: number('price_usd'), acres: number('acres'), state: text('state'), place: text('place'), power: text('power'),
    water: text('water'), description: text('description'), website: text('website'), listing_type: null, county_fips: null,
    lat: null, lng: null, photos: [], road: null, zoning: null, dwelling_type: null, status: 'pending',
    created_at: new Date().toISOString(), seller: null, mine: true, my_inquiry: null, inquiry_count: 0, sample: true,
  };
}

async function listPosts(path) {
  const q = queryOf(path);
  const posts = (await sampleFile('wanted.json')).filter((p) => (!q.get('state') || p.states?.includes(q.get('state')))
    && (!q.get('kind') || p.kinds?.includes(q.get('kind'))) && (!q.get('seeking') || p.seeking === q.get('seeking')));
  return { posts, next_page: null };
}

// [method, pattern, answer(body, path)], as the preview's own table.
export const PLACES_HANDLERS = [
  ['GET', /^\/listings(?:\?.*)?$/, (body, path) => listListings(path)],
  ['GET', /^\/listings\/(?!mine\b)[^/?]+$/, (body, path) => oneOf('listings.json', path, 'Listing not found')],
  ['POST', /^\/listings$/, (body) => formListing(body)],
  ['GET', /^\/agrihoods(?:\?.*)?$/, async (body, path) => {
    const state = queryOf(path).get('state');
    return { agrihoods: (await sampleFile('agrihoods.json')).filter((c) => !state || c.state === state) };
  }],
  ['GET', /^\/wanted(?:\?.*)?$/, (body, path) => listPosts(path)],
  ['GET', /^\/wanted\/(?!mine\b)[^/?]+$/, (body, path) => oneOf('wanted.json', path, 'Post not found')],
];
