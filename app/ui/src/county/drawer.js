// The county drawer: slides in wherever a county is opened ("county:open") and
// shows the county's full profile. Only the latest request may fill it.
import { h, clearChildren } from '../kit/dom.js';
import { iconElement } from '../kit/icons.js';
import { bus } from '../kit/bus.js';
import { getCounty, listStates } from '../data/commands.js';
import { errorText, isNoPackError } from '../data/call.js';
import { noPackPanel } from '../search/palette.js';
import { geoReady } from './geo.js';
import { countyProfile, loadFit, loadFitThumbnails } from './profile.js';

// State names by abbreviation, asked once; a failed ask is tried again next time.
let stateNames = null;
export function loadStateNames() {
  if (!stateNames) {
    const p = listStates().then((list) => new Map((Array.isArray(list) ? list : [])
      .filter((s) => s && typeof s.abbr === 'string')
      .map((s) => [s.abbr, typeof s.name === 'string' && s.name ? s.name : s.abbr])));
    stateNames = p;
    p.catch(() => { if (stateNames === p) stateNames = null; });
  }
  return stateNames;
}
bus.on('library', () => { stateNames = null; });

function skeleton() {
  return h('div', { class: 'drawer-skeleton', 'aria-hidden': 'true' },
    Array.from({ length: 6 }, () => h('span', { class: 'sk-bar' })));
}

export function mountCountyDrawer(main) {
  const body = h('div', { class: 'drawer-body' });
  const closeBtn = h('button', { class: 'icon-btn drawer-close', type: 'button', 'aria-label': 'Close profile' },
    iconElement('close', 18));
  const drawer = h('aside', { class: 'drawer', 'aria-label': 'County profile', 'aria-hidden': 'true' }, closeBtn, body);
  main.appendChild(drawer);

  let request = 0;
  let isOpen = false;
  let stopThumbs = () => {};

  function close() {
    if (!isOpen) return;
    isOpen = false;
    stopThumbs();
    drawer.classList.remove('open');
    drawer.setAttribute('aria-hidden', 'true');
    bus.emit('county:closed');
  }

  async function open(code) {
    const mine = ++request;
    isOpen = true;
    stopThumbs();
    drawer.classList.add('open');
    drawer.setAttribute('aria-hidden', 'false');
    drawer.dataset.fips = String(code);
    drawer.dataset.state = 'loading';
    clearChildren(body);
    body.appendChild(skeleton());
    let view;
    try {
      const [detail, names] = await Promise.all([
        getCounty(String(code)),
        loadStateNames().catch(() => new Map()),
        geoReady(),
        loadFit().catch(() => null),
      ]);
      if (mine !== request) return;
      view = countyProfile(detail, names.get(detail?.state) ?? detail?.state ?? '');
    } catch (err) {
      if (mine !== request) return;
      view = isNoPackError(err)
        ? noPackPanel({ compact: true })
        : h('div', { class: 'hatched-box' }, "This county isn't in the current pack. ", errorText(err));
      drawer.dataset.state = 'error';
    }
    clearChildren(body);
    body.appendChild(view);
    body.scrollTop = 0;
    if (drawer.dataset.state !== 'error') {
      drawer.dataset.state = 'ready';
      // The fit tiles are drawn once the rules module answers; their pictures follow.
      loadFit().then(() => { if (mine === request && isOpen) stopThumbs = loadFitThumbnails(view); }, () => {});
    }
  }

  closeBtn.addEventListener('click', close);
  document.addEventListener('keydown', (e) => {
    if (e.key !== 'Escape' || !isOpen) return;
    if (document.querySelector('.modal-backdrop:not(.closing), .palette')) return;
    close();
  });
  bus.on('county:open', (code) => { open(code); });
  bus.on('route', close);
  return drawer;
}
