// The route view "/sim": loads the simulator module and mounts it.
import { h, clearChildren, accent } from '../../kit/dom.js';
import { loadingMark } from '../../kit/layers.js';
import { fetchCounty, simulatorOptions } from './options.js';
import { lastCounty } from '../core/lastcounty.js';

const loadModule = () => import('../index.js');

async function loadWithRetry() {
  try {
    return await loadModule();
  } catch (first) {
    await new Promise((r) => setTimeout(r, 1500));
    try {
      return await loadModule();
    } catch {
      throw first;
    }
  }
}

// The county to open on when the address names none: where the simulator
// last stood, else the deployed plan's county, else none.
async function fallbackCounty() {
  const last = lastCounty();
  if (last) return last;
  try {
    const { readDeploy } = await import('../road/record.js');
    return readDeploy(globalThis.localStorage)?.inputs?.place?.id ?? null;
  } catch {
    return null;
  }
}

export async function Simulator(el, { query } = {}) {
  document.body.classList.add('view-sim');
  let cleanup = null;
  let left = false;
  el.setAttribute('preset', query ? query.toString() : '');
  el.classList.add('sim-host');
  el.appendChild(loadingMark('Loading the designer…'));

  (async () => {
    // The county record and the designer's code download side by side.
    const county = (async () => fetchCounty(query?.get('county') ?? await fallbackCounty()))();
    let mod;
    try {
      mod = await loadWithRetry();
    } catch (err) {
      console.error('[sim] the designer could not load', err);
      if (left) return;
      clearChildren(el);
      el.appendChild(h('div', { class: 'empty-state' },
        h('h2', null, accent("The designer *couldn't start.*")),
        h('p', null, `Part of it didn't download, often a dropped connection. Check you're online and try again. (${err?.message ?? err})`),
        h('button', { type: 'button', class: 'btn', onClick: () => location.reload() }, 'Try again')));
      return;
    }
    const options = simulatorOptions(await county);
    if (left) return;
    clearChildren(el);
    cleanup = mod.mountSimulator(el, options);
  })();

  return () => {
    left = true;
    try { cleanup?.(); } catch (err) { console.error('[sim] cleanup failed', err); }
    document.body.classList.remove('view-sim');
  };
}
