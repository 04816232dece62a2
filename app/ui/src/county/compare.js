// The compare list: at most four county codes under "quorvel.compare", oldest first.
import { bus } from '../kit/bus.js';
import { store } from '../kit/store.js';

export const COMPARE_KEY = 'quorvel.compare';
export const COMPARE_MAX = 4;

export function readCompare() {
  const stored = store.get(COMPARE_KEY, null);
  if (!Array.isArray(stored)) return [];
  return stored.filter((c) => typeof c === 'string' && c !== '').slice(0, COMPARE_MAX);
}

export function writeCompare(codes) {
  const list = (Array.isArray(codes) ? codes : []).map(String).slice(0, COMPARE_MAX);
  store.set(COMPARE_KEY, list);
  bus.emit('compare', list);
  return list;
}

// Adds a code at the end (moving it there when listed); a fifth drops the oldest.
export function addToCompare(code) {
  const c = String(code);
  const list = readCompare().filter((x) => x !== c);
  list.push(c);
  return writeCompare(list.slice(-COMPARE_MAX));
}

export function removeFromCompare(code) {
  return writeCompare(readCompare().filter((x) => x !== String(code)));
}
