// The version-1 design record: reading a stored or loaded design into a clean
// state, and writing the state back as text with its keys in a fixed order.
// Pure: no DOM, no three.js.
import { M2_PER_ACRE } from '../lot/geo.js';
import { readBuild, MAX_BUILDS } from '../draw/builds.js';

export const LOT_ACRES = Object.freeze([0.25, 1, 5, 10]);
export const MAX_PEOPLE = 12;
export const FOUNDATIONS = Object.freeze(['piers', 'stem', 'blocks', 'skids', 'platform', 'grade']);
export const TREE_SPECIES = Object.freeze(['pine', 'cedar', 'oak', 'maple', 'sweetgum', 'poplar', 'other', 'gone']);
export const BUILD_KINDS = Object.freeze(['path', 'fence', 'drip']);
export const PEOPLE_IDS = Object.freeze(['man', 'woman', 'kid']);
export const MAX_SEASON_DONE = 400;

const isText = (v) => typeof v === 'string' && v !== '';
const isObj = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const finite = (v) => typeof v === 'number' && Number.isFinite(v);
const clone = (v) => (v === undefined ? v : JSON.parse(JSON.stringify(v)));

// 8 random base-36 characters.
export function newUid(random = Math.random) {
  let s = '';
  for (let i = 0; i < 8; i++) s += Math.floor(random() * 36).toString(36);
  return s;
}

export function clampAcres(v) {
  if (!finite(v) || v <= 0) return 1;
  for (const a of LOT_ACRES) if (a >= v) return a;
  return 10;
}

export function clampPeople(v) {
  if (!finite(v)) return 1;
  return Math.min(MAX_PEOPLE, Math.max(1, Math.round(v)));
}

// Lot side in metres for a lot size in acres.
export const lotSide = (acres) => Math.sqrt(acres * M2_PER_ACRE);

function placedFrom(raw, random) {
  const num = (v) => (finite(v) ? v : 0);
  const p = { uid: isText(raw.uid) ? raw.uid : newUid(random), id: raw.id, x: num(raw.x), z: num(raw.z), rot: num(raw.rot) };
  if (isText(raw.clip)) p.clip = raw.clip;
  if (isText(raw.owner)) p.owner = raw.owner;
  if (isObj(raw.interior) && Array.isArray(raw.interior.items) && Array.isArray(raw.interior.fixtures)) {
    p.interior = clone(raw.interior);
  }
  const m = raw.mount;
  if (isObj(m) && isText(m.on) && finite(m.y)) p.mount = { on: m.on, y: m.y, tilt: finite(m.tilt) ? m.tilt : 0 };
  if (FOUNDATIONS.includes(raw.found)) p.found = raw.found;
  return p;
}

// An extra line counts only with a name and a finite price: a price given as
// text or NaN would otherwise be summed as text or poison every total.
export function extraFrom(raw) {
  if (!isObj(raw) || typeof raw.name !== 'string' || !finite(raw.price)) return null;
  const line = { name: raw.name, price: raw.price };
  if (finite(raw.priceHigh)) line.priceHigh = raw.priceHigh;
  if (isText(raw.vendor)) line.vendor = raw.vendor;
  if (isText(raw.affiliate_url)) line.affiliate_url = raw.affiliate_url;
  line.system = isText(raw.system) ? raw.system : 'Other';
  if (isText(raw.for)) line.for = raw.for;
  // a predator guard's lines carry the guard they came with
  if (isText(raw.guard)) line.guard = raw.guard;
  return line;
}

const textList = (v) => (Array.isArray(v) ? v.filter(isText) : []);

// Reads a design object into a clean state. known(id) tells whether the
// catalogue has the id; isBiome(id) whether the landscape exists; current
// holds the running design's level, biome and biomeFor. Answers the state,
// the held ids and the build-table configurations to register.
export function readDesign(raw, { known = () => true, isBiome = () => true, current = {}, random = Math.random } = {}) {
  const d = isObj(raw) ? raw : {};
  const held = isObj(d.held) ? d.held : {};
  const cfgs = { ...(isObj(held.cfgs) ? held.cfgs : {}), ...(isObj(d.cfgs) ? d.cfgs : {}) };
  const validCfgs = {};
  for (const [id, c] of Object.entries(cfgs)) {
    if (isObj(c) && typeof c.b === 'string' && isObj(c.dims) && 'on' in c && 'pick' in c) validCfgs[id] = clone(c);
  }

  const items = [];
  const keptBack = [];
  const all = [...(Array.isArray(d.items) ? d.items : []), ...(Array.isArray(held.items) ? held.items : [])];
  for (const raw of all) {
    if (!isObj(raw) || !isText(raw.id)) continue;
    if (known(raw.id) || raw.id.startsWith('pack:')) items.push(placedFrom(raw, random));
    else keptBack.push(clone(raw));
  }

  const state = {
    acres: 'acres' in d ? clampAcres(d.acres) : 1,
    people: clampPeople(d.people),
    items,
    extras: (Array.isArray(d.extras) ? d.extras : []).map(extraFrom).filter(Boolean),
  };
  if (isText(d.preset)) state.preset = d.preset;
  state.level = d.level === 'typical' || d.level === 'frugal' ? d.level
    : current.level === 'typical' || current.level === 'frugal' ? current.level : 'frugal';
  if (isText(d.biome) && isBiome(d.biome)) {
    state.biome = d.biome;
    if (isText(d.biomeFor)) state.biomeFor = d.biomeFor;
  } else if (isText(current.biome)) {
    state.biome = current.biome;
    if (isText(current.biomeFor)) state.biomeFor = current.biomeFor;
  }
  const half = lotSide(state.acres) / 2;
  const builds = [];
  for (const b of (Array.isArray(d.builds) ? d.builds : []).slice(0, MAX_BUILDS)) {
    const clean = isObj(b) && BUILD_KINDS.includes(b.kind) ? readBuild(b, half) : null;
    if (clean) builds.push(clean);
    else console.warn('[sim] dropped a drawn build that could not be read');
  }
  if (builds.length) state.builds = builds;
  if (isObj(d.garden) && finite(d.garden.bedKcal) && finite(d.garden.rowKcal)) {
    state.garden = { bedKcal: d.garden.bedKcal, rowKcal: d.garden.rowKcal };
  }
  const unjoined = textList(d.unjoined);
  if (unjoined.length) state.unjoined = unjoined;
  const joined = textList(d.joined);
  if (joined.length) state.joined = joined;
  const placedIds = new Set(items.map((p) => p.id));
  const liveCfgs = Object.fromEntries(Object.entries(validCfgs).filter(([id]) => placedIds.has(id)));
  if (Object.keys(liveCfgs).length) state.cfgs = liveCfgs;
  if (d.clear === true) state.clear = true;
  if (isObj(d.trees)) {
    const trees = Object.fromEntries(Object.entries(d.trees).filter(([, s]) => TREE_SPECIES.includes(s)));
    if (Object.keys(trees).length) state.trees = trees;
  }
  const done = textList(d.seasonDone).slice(0, MAX_SEASON_DONE);
  if (done.length) state.seasonDone = done;
  if (keptBack.length) {
    const heldIds = new Set(keptBack.map((p) => p.id));
    const heldCfgs = Object.fromEntries(Object.entries(validCfgs).filter(([id]) => heldIds.has(id)));
    state.held = { items: keptBack, cfgs: heldCfgs };
  }
  return { state, keptBack: keptBack.map((p) => p.id), cfgs: validCfgs };
}

const ORDER = ['v', 'acres', 'people', 'items', 'extras', 'preset', 'level', 'biome', 'biomeFor', 'builds', 'garden',
  'unjoined', 'joined', 'cfgs', 'clear', 'trees', 'seasonDone', 'held'];

function isEmpty(key, v) {
  if (v === undefined || v === null) return true;
  if (['builds', 'unjoined', 'joined', 'seasonDone'].includes(key)) return !Array.isArray(v) || v.length === 0;
  if (key === 'trees' || key === 'cfgs') return !isObj(v) || Object.keys(v).length === 0;
  if (key === 'held') return !isObj(v) || !Array.isArray(v.items) || v.items.length === 0;
  if (key === 'clear') return v !== true;
  return false;
}

// The state as a design object with the keys in their fixed order.
export function designObject(state) {
  const out = {};
  for (const key of ORDER) {
    const v = key === 'v' ? 1 : state[key];
    if (key !== 'biomeFor' && isEmpty(key, v)) continue;
    if (key === 'biomeFor' && (!isText(v) || !isText(state.biome))) continue;
    if (key === 'cfgs') {
      const ids = new Set((state.items ?? []).map((p) => p.id));
      const live = Object.fromEntries(Object.entries(v).filter(([id]) => ids.has(id)));
      if (Object.keys(live).length) out.cfgs = live;
      continue;
    }
    out[key] = v;
  }
  return out;
}

export const snapshotText = (state) => JSON.stringify(designObject(state));

// The autosaved copy adds the view keys.
export function autosaveObject(state, { time, doy } = {}) {
  const out = designObject(state);
  if (finite(time)) out.time = Math.min(24, Math.max(0, time));
  if (finite(doy)) out.doy = Math.min(366, Math.max(1, Math.round(doy)));
  return out;
}

export const autosaveText = (state, view) => JSON.stringify(autosaveObject(state, view));

export function parseDesign(text) {
  try {
    const v = JSON.parse(text);
    return isObj(v) ? v : null;
  } catch {
    return null;
  }
}

export const heldToast = (n) => (n === 1
  ? "One saved thing couldn't load. It's kept with the lot and will come back once it can."
  : `${n} saved things couldn't load. It's kept with the lot and will come back once it can.`);
