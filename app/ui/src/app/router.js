// Renders the route of the address fragment into the view area.
import { bus } from '../kit/bus.js';
import { clearChildren, h } from '../kit/dom.js';
import { matchRoute, sectionTitle } from './routes.js';

function missingView(title) {
  return (el) => {
    el.appendChild(h('div', { class: 'empty-state' },
      h('h2', null, title),
      h('p', null, 'This section is not part of this build yet.')));
  };
}

export function createRouter({ routes, views, lazyViews, outlet, onRoute }) {
  const pageTitle = document.title;
  const lazyLoaded = new Map();
  let counter = 0;
  let cleanup = null;

  async function resolveView(name, title) {
    if (views[name]) return views[name];
    if (lazyViews[name]) {
      if (!lazyLoaded.has(name)) {
        const p = lazyViews[name]();
        lazyLoaded.set(name, p);
        p.catch(() => lazyLoaded.delete(name));
      }
      return lazyLoaded.get(name);
    }
    return missingView(title);
  }

  function runCleanup(fn) {
    if (typeof fn !== 'function') return;
    try { fn(); } catch (err) { console.error('view clean-up failed', err); }
  }

  async function render() {
    const { route, params, query } = matchRoute(routes, location.hash);
    const mine = ++counter;
    bus.emit('route');
    runCleanup(cleanup);
    cleanup = null;
    document.title = pageTitle;
    onRoute(route, sectionTitle(route));
    clearChildren(outlet);
    const el = h('div', { class: 'view-inner' });
    outlet.appendChild(el);
    try {
      const view = await resolveView(route.view, route.title);
      if (mine !== counter) return;
      const done = await view(el, { params, query });
      if (mine !== counter) {
        runCleanup(done);
        return;
      }
      cleanup = typeof done === 'function' ? done : null;
    } catch (err) {
      if (mine !== counter) return;
      console.error('view failed', err);
      clearChildren(el);
      el.appendChild(h('div', { class: 'empty-state' },
        h('h2', null, 'Something went wrong'),
        h('p', null, err && err.message ? err.message : String(err))));
    }
  }

  return { render };
}
