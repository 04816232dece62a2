// The Brain Trust's files, fetched from the program's own assets once per
// run. A pending fetch is shared; a failed one is forgotten so that the next
// visit tries again.

const cache = new Map();

async function fetchJson(path) {
  let res;
  try {
    res = await fetch(path, { headers: { Accept: 'application/json' } });
  } catch (err) {
    throw new Error(`Could not read ${path}: ${err?.message ?? err}`);
  }
  if (!res.ok) throw new Error(`Could not read ${path} (HTTP ${res.status})`);
  // A path without an asset answers the page itself, so insist on JSON.
  const text = await res.text();
  try {
    return JSON.parse(text);
  } catch {
    throw new Error(`${path} is not in this build`);
  }
}

export function loadOnce(path) {
  if (!cache.has(path)) {
    const pending = fetchJson(path);
    cache.set(path, pending);
    pending.catch(() => { if (cache.get(path) === pending) cache.delete(path); });
  }
  return cache.get(path);
}

export const loadIndex = () => loadOnce('/braintrust/index.json');
export const loadProfile = () => loadOnce('/braintrust/quorvel.json');
export const loadThinker = (id) => loadOnce(`/braintrust/thinkers/${encodeURIComponent(id)}.json`);

// A sources file that fails counts as empty.
export const loadSources = () => loadOnce('/braintrust/sources.json').catch(() => ({}));

export function forgetAll() {
  cache.clear();
}
