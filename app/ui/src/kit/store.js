// JSON values over local storage; reads and writes never throw outward.

const listeners = new Set();

function storage() {
  try { return globalThis.localStorage ?? null; } catch { return null; }
}

export const store = {
  get(key, fallback) {
    try {
      const raw = storage()?.getItem(key);
      if (raw === null || raw === undefined) return fallback;
      return JSON.parse(raw);
    } catch {
      return fallback;
    }
  },
  set(key, value) {
    try { storage()?.setItem(key, JSON.stringify(value)); } catch { /* full or blocked storage */ }
    for (const fn of [...listeners]) fn(key);
  },
};

export function onStoreChange(listener) {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

// Plain-text keys (feature switches) are not JSON.
export function rawGet(key) {
  try { return storage()?.getItem(key) ?? null; } catch { return null; }
}
export function rawSet(key, value) {
  try {
    if (value === null) storage()?.removeItem(key);
    else storage()?.setItem(key, value);
  } catch { /* ignored */ }
}
