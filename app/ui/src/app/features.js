// Feature switches: on unless "quorvel.feature.<name>.off" holds "1".
import { rawGet, rawSet } from '../kit/store.js';

export const FEATURES = ['orrin'];

export function readFeatures(search = location.search) {
  const params = new URLSearchParams(search);
  const out = {};
  for (const name of FEATURES) {
    const key = `quorvel.feature.${name}.off`;
    if (params.get(name) === '0') rawSet(key, '1');
    else if (params.get(name) === '1') rawSet(key, null);
    out[name] = rawGet(key) !== '1';
  }
  return out;
}

export function homeState() {
  try {
    const j = JSON.parse(localStorage.getItem('quorvel.journey'));
    const s = j?.state;
    return typeof s === 'string' && /^[A-Z]{2}$/.test(s) ? s : null;
  } catch {
    return null;
  }
}
