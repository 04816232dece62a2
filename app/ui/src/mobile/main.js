// The phone shell: a header, a stack of pages (some kept alive per tab) that
// slide in, a bottom tab bar, and sheets in place of drawers and dialogs.
import '../styles/index.css';
import './mobile.css';
import { bus, navigate } from '../kit/bus.js';
import { clearChildren, h } from '../kit/dom.js';
import { iconElement } from '../kit/icons.js';
import { loadingMark } from '../kit/layers.js';
import { store } from '../kit/store.js';
import { onProvide, slot } from '../app/slots.js';
import { mountCountyDrawer } from '../county/drawer.js';
import { openPalette, provideSystemsGuides } from '../search/palette.js';
import { SYSTEMS_GUIDES } from '../guides/systems.js';
import { currentAccount, onAccountChange } from '../online/account.js';
import { currentSession, onSessionChange } from '../online/session.js';
import { openSignIn } from '../online/signin.js';
import { startPlanSync } from '../plan/sync.js';
import { warnWhenStorageFull } from '../app/storage-warning.js';
import {
  activeTabTap, backTarget, initialOf, matchMobile, showsBack, TABS, transitionDirection,
} from './model.js';
import { startSheets } from './sheets.js';
import { loadView } from './views.js';

const THEME_KEY = 'quorvel.theme.v2';
const THEME_COLOR = { light: '#efe9dc', dark: '#18231c' };
const SPINNER_MS = 120;
const TRANSITIONS = ['in-right', 'in-left', 'in-push', 'in-pop'];

const root = document.documentElement;

// The browser's own bar follows the theme.
function paintThemeColor(theme) {
  document.querySelector('meta[name="theme-color"]')?.setAttribute('content', THEME_COLOR[theme]);
}

function startTheme() {
  root.dataset.theme = store.get(THEME_KEY, 'light') === 'dark' ? 'dark' : 'light';
  paintThemeColor(root.dataset.theme);
  bus.on('theme:toggle', () => {
    const next = root.dataset.theme === 'dark' ? 'light' : 'dark';
    root.dataset.theme = next;
    store.set(THEME_KEY, next);
    paintThemeColor(next);
    bus.emit('theme', next);
  });
}

// Signed in: a round badge with the name's first letter, to the Account page
// (which links the Library); signed out: the user icon, to the sign-in dialog.
function accountButton() {
  const btn = h('button', { class: 'm-icon-btn m-account', type: 'button', 'aria-label': 'Account',
    onClick: () => (currentSession() ? navigate('/account') : openSignIn()) });
  const draw = () => {
    const session = currentSession();
    const letter = session ? initialOf(currentAccount()?.name ?? session.user?.name) : '';
    clearChildren(btn).append(letter ? h('span', { class: 'm-avatar' }, letter) : iconElement('user', 20));
    btn.classList.toggle('signed-in', Boolean(session));
  };
  onSessionChange(draw);
  onAccountChange(draw);
  draw();
  return btn;
}

function runCleanup(fn) {
  if (typeof fn !== 'function') return;
  try { fn(); } catch (err) { console.error('view clean-up failed', err); }
}

function play(el, direction) {
  el.classList.remove(...TRANSITIONS);
  void el.offsetWidth;
  el.classList.add(`in-${direction}`);
}

function whenIdle(fn) {
  if (typeof window.requestIdleCallback === 'function') window.requestIdleCallback(fn, { timeout: 2500 });
  else setTimeout(fn, 1200);
}

function start() {
  root.classList.add('m');
  startTheme();
  provideSystemsGuides(() => SYSTEMS_GUIDES);

  const app = document.getElementById('app') ?? document.body.appendChild(h('div', { id: 'app' }));
  app.classList.add('m-app');

  // Address changes seen since the page loaded: Back stays inside the app.
  let moves = 0;
  let currentTab = null;
  const back = h('button', { class: 'm-icon-btn m-back', type: 'button', 'aria-label': 'Back',
    onClick: () => {
      if (moves > 0) history.back();
      else navigate(backTarget(currentTab));
    } }, iconElement('back', 20));
  const title = h('h1', { class: 'm-title' });
  const search = h('button', { class: 'm-icon-btn m-search', type: 'button', 'aria-label': 'Search',
    onClick: () => openPalette() }, iconElement('search', 20));
  const top = h('header', { class: 'm-top' }, back, title, search, accountButton());
  const stack = h('main', { class: 'm-stack' });
  const tabButtons = TABS.map((t) => h('button', {
    class: 'm-tab', type: 'button', dataset: { tab: t.id }, onClick: () => tapTab(t),
  }, iconElement(t.icon, 22), h('span', { class: 'm-tab-label' }, t.label)));
  const tabs = h('nav', { class: 'm-tabs', 'aria-label': 'Sections' }, tabButtons);
  const shade = h('div', { class: 'm-shade', 'aria-hidden': 'true' });
  app.append(top, stack, tabs, shade);
  mountCountyDrawer(app);

  // The feedback chat's unread count rides on the More tab once the chat exists.
  const moreTab = tabButtons[TABS.findIndex((t) => t.id === 'more')];
  let badged = false;
  const badge = () => {
    const attach = slot('attachUnreadBadge');
    if (badged || !attach) return;
    badged = true;
    attach(moreTab);
  };
  onProvide(badge);
  badge();

  const closeDrawers = startSheets({
    onDrawers: (open) => {
      root.classList.toggle('m-sheet-open', open);
      shade.classList.toggle('on', open);
    },
  });
  shade.addEventListener('click', closeDrawers);

  // ---- pages ----
  let current = null;
  const kept = new Map();
  let counter = 0;

  function dispose(page) {
    page.gone = true;
    runCleanup(page.cleanup);
    page.cleanup = null;
    page.el.remove();
    if (kept.get(page.tab) === page) kept.delete(page.tab);
  }

  function tapTab(tab) {
    const { path } = matchMobile(location.hash);
    if (tab.id !== currentTab) {
      navigate(tab.path);
      return;
    }
    const action = activeTabTap(tab.id, path);
    if (action.go) navigate(action.go);
    else current?.el.scrollTo({ top: 0, behavior: 'smooth' });
  }

  async function render(force = false) {
    const { route, params, query, path, address } = matchMobile(location.hash);
    const mine = ++counter;
    bus.emit('route');
    const direction = transitionDirection(currentTab, route.tab, path);
    currentTab = route.tab;
    for (const b of tabButtons) b.classList.toggle('on', b.dataset.tab === route.tab);
    title.textContent = route.title;
    back.hidden = !showsBack(path);
    root.classList.toggle('m-full', route.full);

    const leaving = current;
    if (leaving) {
      leaving.scroll = leaving.el.scrollTop;
      if (kept.get(leaving.tab) === leaving) leaving.el.hidden = true;
      else dispose(leaving);
    }

    const again = route.keep && !force ? kept.get(route.tab) : null;
    if (again && again.address === address) {
      current = again;
      again.el.hidden = false;
      again.el.scrollTop = again.scroll;
      play(again.el, direction);
      // Maps measure their frame again once the page is visible.
      requestAnimationFrame(() => window.dispatchEvent(new Event('resize')));
      return;
    }
    if (route.keep && kept.has(route.tab)) dispose(kept.get(route.tab));

    const container = h('div', { class: 'view-inner' });
    const page = {
      el: h('div', { class: 'm-page', dataset: { tab: route.tab, view: route.view } }, container),
      tab: route.tab, address, cleanup: null, scroll: 0, gone: false,
    };
    stack.append(page.el);
    if (route.keep) kept.set(route.tab, page);
    current = page;
    play(page.el, direction);

    const spinner = h('div', { class: 'm-spinner' }, loadingMark());
    const slow = setTimeout(() => page.el.append(spinner), SPINNER_MS);
    try {
      const view = await loadView(route.view, route.title);
      if (page.gone) return;
      const done = await view(container, { params, query });
      // A page left while its view loaded goes now, unless its tab keeps it.
      if (page.gone) runCleanup(done);
      else page.cleanup = typeof done === 'function' ? done : null;
    } catch (err) {
      if (page.gone || mine !== counter && current !== page) return;
      console.error('view failed', err);
      clearChildren(container).append(h('div', { class: 'empty-state' },
        h('h2', null, 'Something went wrong'),
        h('p', null, err && err.message ? err.message : String(err))));
    } finally {
      clearTimeout(slow);
      spinner.remove();
    }
  }

  window.addEventListener('hashchange', () => {
    moves++;
    render();
  });
  bus.on('route:refresh', () => render(true));

  render();
  startPlanSync();
  warnWhenStorageFull();
  // The expensive pages' modules arrive while the user reads the first one.
  whenIdle(async () => {
    const steps = [
      () => loadView('OndrelMap'),
      () => import('../county/geo.js').then((m) => m.loadGeo()),
      () => loadView('Explore'),
      () => loadView('Thinkers'),
      () => loadView('Connect', 'Connect'),
    ];
    for (const step of steps) {
      try { await step(); } catch { /* a page loads it again when visited */ }
    }
  });
}

start();
