// Figures (one picture per kind of dwelling or homestead element), wide scene
// pictures for empty states, and pictures of listed communities.

const FIG_BASE = '/img/scenes/fig/';

const FIGURE_FILES = Object.freeze({
  yurt: 'yurt',
  cabin: 'cabin',
  tiny_home: 'tiny_home', tinyhouse: 'tiny_home',
  rv: 'rv',
  tent: 'tent', belltent: 'tent', walltent: 'tent',
  van: 'van',
  hobbit: 'hobbit', wofati: 'hobbit',
  land: 'land', bare: 'land',
  community: 'community',
  water: 'water',
  garden: 'garden',
  tools: 'tools',
  treehouse: 'treehouse',
  standard: 'default', default: 'default',
});

export const FIGURE_NAMES = Object.freeze([...new Set(Object.values(FIGURE_FILES))]);
export const SCENE_NAMES = Object.freeze(['explore', 'journey', 'plan-hero']);

const FIGURE_LABELS = Object.freeze({
  yurt: 'Yurt', cabin: 'Cabin', tiny_home: 'Tiny home on wheels', rv: 'Teardrop camper', tent: 'Bell tent',
  van: 'Camper van', hobbit: 'Earth-sheltered house', land: 'Raw land', community: 'Shared homesteads',
  water: 'Rain catchment', garden: 'Raised garden beds', tools: 'Tool library',
});

const own = (obj, key) => Object.prototype.hasOwnProperty.call(obj, key);

export function figureFile(key) {
  return FIG_BASE + (own(FIGURE_FILES, key) ? FIGURE_FILES[key] : 'default') + '.webp';
}

export function figure(key) {
  return `<img class="figure figure-3d" src="${figureFile(key)}" alt="" draggable="false" loading="lazy">`;
}

export function figureLabel(key) {
  return own(FIGURE_LABELS, key) ? FIGURE_LABELS[key] : 'Dwelling';
}

const escAttr = (s) => String(s).replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;');

export function sceneArt(name, alt = '') {
  return `<img class="scene-art" src="/img/scenes/${escAttr(name)}.webp" alt="${escAttr(alt)}" draggable="false">`;
}

export function communityImage(slug) {
  return `/img/scenes/communities/${encodeURIComponent(slug)}.webp`;
}

export function imageOrFigure(ref, alt = '') {
  const text = ref === null || ref === undefined ? '' : String(ref);
  if (!text || text.startsWith('fig:')) return figure(text.slice(4) || 'default');
  const src = text.replace(/"/g, '%22').replace(/&/g, '&amp;');
  return `<img src="${src}" alt="${String(alt).replace(/&/g, '&amp;').replace(/"/g, '&quot;')}" loading="lazy">`;
}
