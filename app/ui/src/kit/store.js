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
  // Answers whether the value was stored.
  set(key, value) {
    const ok = writeRaw(key, JSON.stringify(value));
    for (const fn of [...listeners]) fn(key);
    return ok;
  },
};

// Bounded caches: entries under a key prefix, at most max of them; the oldest
// go first, and all of them may be evicted when the storage is full so that
// records that matter (designs, plans) can still be written.
const cachePrefixes = new Set();
const fullListeners = new Set();
let warnedFull = false;

function cacheKeys(prefix) {
  const s = storage();
  const out = [];
  try {
    for (let i = 0; i < s.length; i++) {
      const k = s.key(i);
      if (k !== null && k.startsWith(prefix)) {
        let at = 0;
        try { at = Number(JSON.parse(s.getItem(k))?.at) || 0; } catch { /* unreadable: oldest */ }
        out.push({ k, at });
      }
    }
  } catch { /* blocked storage */ }
  return out.sort((a, b) => a.at - b.at);
}

// Removes the oldest cache entries across every cache; answers how many went.
function evictCaches(share = 0.5) {
  let removed = 0;
  for (const prefix of cachePrefixes) {
    const keys = cacheKeys(prefix);
    const n = Math.max(1, Math.ceil(keys.length * share));
    for (const { k } of keys.slice(0, n)) {
      try { storage()?.removeItem(k); removed++; } catch { /* ignored */ }
    }
  }
  return removed;
}

function writeRaw(key, text) {
  const s = storage();
  if (!s) return false;
  for (let attempt = 0; attempt < 8; attempt++) {
    try {
      s.setItem(key, text);
      return true;
    } catch {
      // Full (or blocked): make room from the caches and try again.
      const share = attempt < 3 ? 0.5 : 1;
      if (evictCaches(share) === 0) break;
    }
  }
  if (!warnedFull) {
    warnedFull = true;
    console.warn(`[store] local storage is full; "${key}" was not saved`);
    for (const fn of [...fullListeners]) {
      try { fn(key); } catch { /* a listener must not stop the others */ }
    }
  }
  return false;
}

// Called once, the first time a write fails for good.
export function onStorageFull(listener) {
  fullListeners.add(listener);
  return () => fullListeners.delete(listener);
}

export function boundedCache(prefix, max) {
  cachePrefixes.add(prefix);
  return {
    get(key, fallback = null) {
      const v = store.get(prefix + key, null);
      return v && typeof v === 'object' && 'v' in v ? v.v : fallback;
    },
    set(key, value, now = Date.now()) {
      const ok = writeRaw(prefix + key, JSON.stringify({ at: now, v: value }));
      const keys = cacheKeys(prefix);
      for (const { k } of keys.slice(0, Math.max(0, keys.length - max))) {
        try { storage()?.removeItem(k); } catch { /* ignored */ }
      }
      return ok;
    },
    clear() {
      for (const { k } of cacheKeys(prefix)) {
        try { storage()?.removeItem(k); } catch { /* ignored */ }
      }
    },
  };
}

export function onStoreChange(listener) {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

// Plain-text keys (feature switches) are not JSON.
export function rawGet(key) {
  try { return storage()?.getItem(key) ?? null; } catch { return null; }
}
export function rawSet(key, value) {
  if (value !== null) return writeRaw(key, value);
  try { storage()?.removeItem(key); } catch { /* ignored */ }
  return true;
}
