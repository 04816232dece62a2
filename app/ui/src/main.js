// The app shell of the desktop page: rail, top bar, help dock, view area,
// theme, routing, pack pill and shortcuts.
import './styles/index.css';
import { bus, navigate } from './kit/bus.js';
import { clearChildren, h } from './kit/dom.js';
import { BRAIN_TRUST_DRAWING, HELP_DRAWING, icon, iconElement, svgMarkup } from './kit/icons.js';
import { store } from './kit/store.js';
import { libraryStatus, warmGuides } from './data/commands.js';
import { isDesktop } from './data/mode.js';
import { isPhoneLayout } from './data/shell.js';
import { readFeatures } from './app/features.js';
import { pillState } from './app/pill.js';
import { createRouter } from './app/router.js';
import { buildRoutes, RAIL_ITEMS, shortcutAction } from './app/routes.js';
import { onProvide, slot } from './app/slots.js';
import { LAZY_VIEWS, VIEWS } from './app/views.js';
import { accountButton } from './online/account-button.js';
import { attachUnreadBadge, wantsFeedbackOpen } from './feedback/index.js';
import { startPlanSync } from './plan/sync.js';
import { warnWhenStorageFull } from './app/storage-warning.js';

const THEME_KEY = 'quorvel.theme.v2';
// The shortcut key is Command on a Mac and Control elsewhere.
const MAC = /Mac OS X|Macintosh/.test(navigator.userAgent);

function currentTheme() {
  return document.documentElement.dataset.theme === 'dark' ? 'dark' : 'light';
}

function startTheme() {
  const stored = store.get(THEME_KEY, 'light');
  document.documentElement.dataset.theme = stored === 'dark' ? 'dark' : 'light';
  bus.on('theme:toggle', () => {
    const next = currentTheme() === 'dark' ? 'light' : 'dark';
    document.documentElement.dataset.theme = next;
    store.set(THEME_KEY, next);
    bus.emit('theme', next);
  });
}

function html(markup) {
  const span = document.createElement('span');
  span.innerHTML = markup;
  return span.firstElementChild;
}

function themeSwitch() {
  const btn = h('button', { class: 'theme-switch', type: 'button', role: 'switch',
    onClick: () => bus.emit('theme:toggle') });
  const draw = () => {
    const dark = currentTheme() === 'dark';
    btn.setAttribute('aria-checked', String(dark));
    btn.title = dark ? 'Switch to light' : 'Switch to dark';
    clearChildren(btn);
    btn.append(
      h('span', { class: 'ts-track' }, h('span', { class: 'ts-knob', html: icon(dark ? 'moon' : 'sun', 11) })),
      h('span', { class: 'ts-label' }, dark ? 'Dark' : 'Light'));
  };
  draw();
  bus.on('theme', draw);
  return btn;
}

function buildRail() {
  const items = RAIL_ITEMS.map((item) => h('a', {
    class: 'rail-item', href: '#' + item.path, dataset: { section: item.id },
  },
  item.icon ? iconElement(item.icon, 20) : html(svgMarkup(BRAIN_TRUST_DRAWING, 20)),
  h('span', { class: 'rail-label' }, item.label),
  item.online ? h('span', { class: 'rail-online', title: 'Online' }) : null));
  const rail = h('nav', { class: 'rail', 'aria-label': 'Sections' },
    h('a', { class: 'rail-brand', href: '#/plan', title: 'Quorvel' },
      h('span', { class: 'brand-mark', html: '<svg width="30" height="30" viewBox="0 0 56 56" aria-hidden="true"><circle cx="28" cy="28" r="26" fill="none" stroke="currentColor" stroke-width="2.5"/><path d="M28 10L44 38H12z" fill="none" stroke="currentColor" stroke-width="2.5" stroke-linejoin="round"/><circle cx="28" cy="29" r="3.5" fill="var(--marker)"/></svg>' }),
      h('span', { class: 'brand-word' }, h('span', null, 'QUOR'), h('span', { class: 'brand-slash' }, '/'), h('span', null, 'VEL'))),
    h('div', { class: 'rail-items' }, items),
    h('div', { class: 'rail-foot' },
      h('a', { class: 'rail-item', href: '#/help', dataset: { section: 'help' }, title: 'Help, report a bug, suggest a feature' },
        html(svgMarkup(HELP_DRAWING, 20)), h('span', { class: 'rail-label' }, 'Help')),
      themeSwitch()));
  return rail;
}

function packPill() {
  const dot = h('span', { class: 'pill-dot' });
  const label = h('span', { class: 'pill-label' });
  const btn = h('button', { class: 'pack-pill', type: 'button', onClick: () => navigate('/library') }, dot, label);
  let asked = 0;
  const refresh = async () => {
    const mine = ++asked;
    let status = null;
    try { status = await libraryStatus(); } catch { status = null; }
    if (mine !== asked) return;
    const s = pillState(status, isDesktop);
    dot.className = `pill-dot dot-${s.dot}`;
    label.textContent = s.label;
    if (s.title) btn.title = s.title;
    else btn.removeAttribute('title');
  };
  refresh();
  bus.on('library', refresh);
  return btn;
}

function slotButton(name, attrs, ...children) {
  const btn = h('button', { type: 'button', ...attrs, onClick: () => slot(name)?.() }, ...children);
  const sync = () => { btn.disabled = !slot(name); };
  sync();
  onProvide(sync);
  return btn;
}

function buildTopbar() {
  const title = h('h1', { class: 'topbar-title' });
  const feedbackButton = slotButton('openFeedback', { class: 'topbar-feedback', title: 'Report a bug, suggest a feature or ask us a question' },
    iconElement('thread', 16), h('span', null, 'Feedback'));
  attachUnreadBadge(feedbackButton);
  const bar = h('header', { class: 'topbar' },
    title,
    slotButton('openSearch', { class: 'topbar-search' },
      iconElement('search', 16), h('span', null, 'Search states and counties'), h('kbd', null, MAC ? '⌘K' : 'Ctrl K')),
    h('div', { class: 'topbar-right' },
      feedbackButton,
      packPill(),
      accountButton()));
  return { bar, title };
}

function portrait(src, initial) {
  const img = h('img', { src, alt: '', onError: () => img.remove() });
  return h('span', { class: 'hd-portrait', dataset: { initial } }, img);
}

function buildHelpDock(features) {
  const faces = [];
  let orrinFace = null;
  if (features.orrin) {
    orrinFace = h('button', { class: 'hd-face hd-orrin', type: 'button', title: 'Ask Wren, your AI off-grid guide',
      onClick: () => navigate('/wren') },
    portrait('/img/wren-sm.jpg', 'W'),
    h('span', { class: 'hd-text' }, h('span', { class: 'hd-tag' }, 'AI guide'), h('span', { class: 'hd-name' }, 'Wren')));
    faces.push(orrinFace);
  }
  const helpFace = h('button', { class: 'hd-face hd-vesk', type: 'button', title: 'Help: chat with Hollis, our AI help desk',
    onClick: () => slot('openFeedback')?.() },
  portrait('/img/hollis-sm.jpg', 'H'),
  h('span', { class: 'hd-text' }, h('span', { class: 'hd-tag' }, 'AI help'), h('span', { class: 'hd-name' }, 'Hollis')));
  attachUnreadBadge(helpFace);
  faces.push(helpFace);
  const dock = h('div', { class: faces.length === 1 ? 'help-dock solo' : 'help-dock', role: 'group', 'aria-label': 'Wren and Hollis' }, faces);
  const mark = () => orrinFace?.classList.toggle('on', /^#\/(wren|orrin)/.test(location.hash));
  mark();
  window.addEventListener('hashchange', mark);
  return dock;
}

function start() {
  startTheme();
  const features = readFeatures();
  const routes = buildRoutes(features);

  const app = document.getElementById('app') ?? document.body.appendChild(h('div', { id: 'app', class: 'app' }));
  const rail = buildRail();
  const { bar, title } = buildTopbar();
  const outlet = h('main', { class: 'view' });
  const main = h('div', { class: 'main' }, bar, outlet);
  app.append(rail, main);
  document.body.appendChild(buildHelpDock(features));
  slot('mountDrawer')?.(main);

  const router = createRouter({
    routes, views: VIEWS, lazyViews: LAZY_VIEWS, outlet,
    onRoute(route, sectionLabel) {
      for (const a of rail.querySelectorAll('.rail-item')) {
        a.classList.toggle('on', a.dataset.section === route.section);
      }
      title.textContent = sectionLabel;
    },
  });
  window.addEventListener('hashchange', router.render);
  bus.on('route:refresh', router.render);
  document.addEventListener('keydown', (e) => {
    const action = shortcutAction(e);
    if (!action) return;
    e.preventDefault();
    if (action.kind === 'search') slot('openSearch')?.();
    else navigate(action.path);
  });

  router.render();
  startPlanSync();
  // The typesetting engine starts once the window has settled after launch.
  if (isDesktop) {
    if (typeof window.requestIdleCallback === 'function') window.requestIdleCallback(warmGuides, { timeout: 5000 });
    else setTimeout(warmGuides, 2000);
  }
  warnWhenStorageFull();
  if (wantsFeedbackOpen(location.hash)) setTimeout(() => slot('openFeedback')?.({ page: '/help' }), 400);
  // County shapes load once, from the start, for every map, outline and locator.
  import('./county/geo.js').then((m) => m.loadGeo()).catch((err) => console.error(err));
  if (isDesktop && !isPhoneLayout()) {
    import('./library/updater.js').then((m) => m.initUpdater()).catch((err) => console.error(err));
  }
}

start();
