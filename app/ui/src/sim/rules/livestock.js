// Notices about livestock the herd tracker reports: animals that left the
// lot with no fence round them (a warning card, once per animal thing until
// it is fenced or gone) and animals in a garden (a toast, at most every 90 s).
import { setHerdWorld, insideFence } from '../models/herd.js';
import { byId } from '../catalog/catalog.js';
import { shortName } from './words.js';

export const LOOSE_RULE = 'livestock-loose';
export const GARDEN_TOAST_MS = 90000;

const WORDS = [[/goat/, 'goats'], [/pig|hog/, 'pigs'], [/sheep|ewe|lamb/, 'sheep'], [/\bcows?\b|cattle/, 'cow'],
  [/turkey/, 'turkeys'], [/duck/, 'ducks'], [/\bhens?\b|chicken|coop|poultry/, 'hens']];
const BIRDS = new Set(['hens', 'ducks', 'turkeys']);

// The word for a thing's animals, by its name.
export function animalsWord(name) {
  const n = String(name ?? '').toLowerCase();
  for (const [re, word] of WORDS) if (re.test(n)) return word;
  return 'animals';
}

export function looseIssue(uid, name) {
  return {
    rule: LOOSE_RULE, uid, level: 'fail', icon: 'animals', title: `The ${animalsWord(name)} got out`,
    text: "With no fence, livestock wander off the land, into the garden and onto the road. Fence them in: Smart fill draws one around everything you've placed (48 in woven wire holds goats and sheep), or draw a pen with Draw › Fence.",
    src: null, acts: [{ id: 'fence', label: 'Fence them in' }, { id: 'keep', label: 'Not now' }],
  };
}

const bare = (name) => shortName(name).replace(/^the /, '');

export function gardenToast(animalName, gardenName) {
  const word = animalsWord(animalName);
  const garden = bare(gardenName);
  if (BIRDS.has(word)) return `The ${word} are scratching in the ${garden}: fence the garden if you want the seedlings`;
  return `The ${word} ${word === 'cow' ? 'is' : 'are'} eating the ${garden}: a fence between them keeps the garden`;
}

// Wired to the simulator: app gives state.items, itemOf, view, review,
// warnOff, card, toast, and noticesHeld (the core's answer to whether
// something else is busy on the lot: a fill placing things, an interior edit).
export class LivestockNotices {
  constructor(app, now = () => Date.now()) {
    this.app = app;
    this.now = now;
    this.told = new Set();
    this.gardenAt = -Infinity;
    setHerdWorld({ onLoose: (uid) => this.loose(uid), onGarden: (uid, gardenUid) => this.garden(uid, gardenUid) });
  }

  quiet() {
    const app = this.app;
    return app.disposed || app.view !== '3d' || app.review || Boolean(app.noticesHeld);
  }

  nameOf(uid) {
    const p = this.app.itemOf(uid);
    return p ? byId.get(p.id)?.name ?? p.id : null;
  }

  // Animals told about before are told again once they were fenced or removed.
  forgetSettled() {
    for (const uid of [...this.told]) {
      const p = this.app.itemOf(uid);
      if (!p || insideFence(p.x, p.z)) this.told.delete(uid);
    }
  }

  loose(uid) {
    this.forgetSettled();
    const name = this.nameOf(uid);
    if (!name || this.told.has(uid) || this.quiet() || this.app.warnOff.has(LOOSE_RULE)) return null;
    this.told.add(uid);
    const issue = looseIssue(uid, name);
    this.app.card.show([issue]);
    return issue;
  }

  garden(uid, gardenUid) {
    const name = this.nameOf(uid);
    const garden = this.nameOf(gardenUid);
    if (!name || !garden || this.quiet() || this.now() - this.gardenAt < GARDEN_TOAST_MS) return null;
    this.gardenAt = this.now();
    const text = gardenToast(name, garden);
    this.app.toast(text);
    return text;
  }

  dispose() { setHerdWorld({ onLoose: null, onGarden: null }); }
}
