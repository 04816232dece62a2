// The phone's views by name, each module loaded once, on first use. A name
// missing here resolves through the desktop's registry, so a page that the
// desktop shell knows is also reachable on the phone; listing it here only
// makes its load lazier.
import { h } from '../kit/dom.js';

const PHONE_VIEWS = {
  Plan: () => import('../plan/plan.js').then((m) => m.Plan),
  Thinkers: () => import('../pioneers/thinkers.js').then((m) => m.Thinkers),
  BrainTrust: () => import('../braintrust/braintrust.js').then((m) => m.BrainTrust),
  OndrelMap: () => import('../map/map.js').then((m) => m.OndrelMap),
  Explore: () => import('../explore/explore.js').then((m) => m.Explore),
  StatePage: () => import('../state/state.js').then((m) => m.StatePage),
  Simulator: () => import('../sim/host/view.js').then((m) => m.Simulator),
  Guides: () => import('../guides/guides.js').then((m) => m.Guides),
  Library: () => import('../library/library.js').then((m) => m.Library),
  More: () => import('./more.js').then((m) => m.More),
};

function missingView(title) {
  return (el) => {
    el.appendChild(h('div', { class: 'empty-state' },
      h('h2', null, title),
      h('p', null, 'This section is not part of this build yet.')));
  };
}

async function fromDesktop(name, title) {
  const { VIEWS, LAZY_VIEWS } = await import('../app/views.js');
  if (VIEWS[name]) return VIEWS[name];
  if (LAZY_VIEWS[name]) return LAZY_VIEWS[name]();
  return missingView(title);
}

const loaded = new Map();

// Answers a promise of the view; a failed load is tried again next time.
export function loadView(name, title = name) {
  if (!loaded.has(name)) {
    const p = PHONE_VIEWS[name] ? PHONE_VIEWS[name]() : fromDesktop(name, title);
    loaded.set(name, p);
    p.catch(() => { if (loaded.get(name) === p) loaded.delete(name); });
  }
  return loaded.get(name);
}
