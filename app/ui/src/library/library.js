// The Library page: the data packs the program knows, open one, install a pack file.
import { accent, clearChildren, fig, h } from '../kit/dom.js';
import { bus, navigate } from '../kit/bus.js';
import { iconElement } from '../kit/icons.js';
import { toast } from '../kit/layers.js';
import { errorText } from '../data/call.js';
import { importPackFile, libraryStatus, openPack } from '../data/commands.js';
import { DESKTOP_ONLY, isDesktop } from '../data/mode.js';
import { pickOpenFile } from '../data/shell.js';
import { currentSession, signOut } from '../online/session.js';
import { openSignIn } from '../online/signin.js';
import { FREE_PACK_YEAR, countsText, openFailureText, packCards } from './model.js';
import { FREE_TITLE } from '../app/pill.js';
import './library.css';

// The free pack carries only some figures; it is in use whenever no installed pack is open.
function freeCard() {
  return h('div', { class: 'pack-card active pack-free', dataset: { year: 'free' } },
    h('div', { class: 'pack-yy' }, String(FREE_PACK_YEAR).slice(-2)),
    h('div', { class: 'pack-body' },
      h('div', { class: 'pack-name' }, `Free ${FREE_PACK_YEAR} data`),
      h('div', { class: 'pack-status' }, h('span', { class: 'dot dot-leaf' }), 'In use · comes with Quorvel'),
      h('p', { class: 'pack-note muted' }, FREE_TITLE)));
}

function packCard(pack, redraw) {
  if (pack.free) return freeCard();
  const btn = h('button', { class: pack.installed ? 'btn' : 'btn btn-primary', type: 'button' },
    pack.installed ? 'Open' : 'Install');
  btn.addEventListener('click', async () => {
    btn.disabled = true;
    try {
      const opened = await openPack(pack.year);
      toast(`${pack.year} pack open: ${countsText(opened)}`, 'ok');
      bus.emit('library');
      await redraw();
    } catch (err) {
      const text = openFailureText(pack.year, errorText(err));
      toast(text, 'error', text === errorText(err) ? undefined : 9000);
      btn.disabled = false;
    }
  });
  const status = pack.active
    ? [h('span', { class: 'dot dot-leaf' }), 'Active']
    : pack.installed
      ? [h('span', { class: 'dot dot-leaf' }), 'Installed']
      : [h('span', { class: 'dot dot-sun' }), 'Not installed'];
  return h('div', { class: pack.active ? 'pack-card active' : 'pack-card', dataset: { year: String(pack.year) } },
    h('div', { class: 'pack-yy' }, String(pack.year).slice(-2)),
    h('div', { class: 'pack-body' },
      h('div', { class: 'pack-name' }, `United States ${pack.year}`),
      h('div', { class: 'pack-status' }, status, h('span', { class: 'pack-id' }, pack.pack_id))),
    btn);
}

function accountPanel() {
  const panel = h('aside', { class: 'lib-account card' });
  const draw = () => {
    clearChildren(panel);
    const user = currentSession()?.user ?? null;
    panel.append(h('h3', null, 'Account'));
    if (user) {
      panel.append(
        h('div', { class: 'lib-row' }, h('span', { class: 'lib-row-k' }, 'Connect'), h('span', { class: 'lib-row-v' }, user.name)),
        h('div', { class: 'lib-actions' },
          h('button', { class: 'btn', type: 'button', onClick: () => navigate('/account') }, 'Your account'),
          h('button', { class: 'btn btn-quiet', type: 'button', onClick: () => { signOut(); draw(); } }, 'Sign out')));
    } else {
      panel.append(h('div', { class: 'lib-row' }, h('span', { class: 'lib-row-k' }, 'Connect'),
        h('button', { class: 'link', type: 'button', onClick: () => openSignIn().then(draw) }, 'Sign in')));
    }
  };
  draw();
  return panel;
}

export function Library(el) {
  const list = h('div', { class: 'pack-list' });
  const install = h('button', {
    class: 'btn', type: 'button', disabled: !isDesktop, title: isDesktop ? null : DESKTOP_ONLY,
  }, iconElement('download', 14), 'Install from file…');

  let firstDraw = true;
  async function redraw() {
    let status;
    try {
      status = await libraryStatus();
    } catch (err) {
      if (firstDraw) {
        clearChildren(list);
        list.append(h('p', { class: 'lib-error' }, errorText(err)));
      }
      return;
    } finally {
      firstDraw = false;
    }
    clearChildren(list);
    list.append(...packCards(status).map((p) => packCard(p, redraw)));
  }

  install.addEventListener('click', async () => {
    let path;
    try {
      path = await pickOpenFile('Quorvel data pack', ['qvpack']);
    } catch (err) {
      toast(errorText(err), 'error', 6000);
      return;
    }
    if (!path) return;
    try {
      const opened = await importPackFile(path);
      toast(`${opened.year} pack installed: ${countsText(opened)}`, 'ok', 5000);
      bus.emit('library');
      await redraw();
    } catch (err) {
      toast(errorText(err), 'error', 6000);
    }
  });

  el.append(h('div', { class: 'library' },
    h('header', { class: 'view-head' },
      fig(9, 'Library'),
      h('h2', { class: 'view-title' }, accent('Your *data packs.*')),
      h('p', { class: 'lede' }, 'Each pack holds one year of county figures: zoning, land, water, climate and scores. The map, the guides and your plan read the pack that is open.')),
    h('div', { class: 'lib-cols' },
      h('section', { class: 'lib-packs' },
        h('div', { class: 'section-head' }, h('h3', null, 'Data packs'), install),
        list),
      accountPanel())));
  list.append(h('p', { class: 'muted' }, 'Loading…'));
  redraw();
}
