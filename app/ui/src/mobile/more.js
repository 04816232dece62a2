// The phone's More page: the sections that have no tab, the data pack, the
// account, the theme and the feedback chat.
import { accent, clearChildren, fig, h } from '../kit/dom.js';
import { bus, navigate } from '../kit/bus.js';
import { BRAIN_TRUST_DRAWING, HELP_DRAWING, iconElement, svgMarkup } from '../kit/icons.js';
import { readFeatures } from '../app/features.js';
import { libraryStatus } from '../data/commands.js';
import { isDesktop } from '../data/mode.js';
import { onProvide, slot } from '../app/slots.js';
import { unreadText } from '../help/content.js';
import { currentAccount, onAccountChange } from '../online/account.js';
import { currentSession, onSessionChange, signOut } from '../online/session.js';
import { openSignIn } from '../online/signin.js';
import { packLine } from './model.js';

const LINKS = [
  { label: 'Brain Trust', sub: 'The thinkers behind Quorvel, their claims in their own words', path: '/brain-trust', drawing: BRAIN_TRUST_DRAWING },
  { label: 'Thinkers', sub: 'The people behind simple living, tiny homes and permaculture', path: '/thinkers', icon: 'journey' },
  { label: 'Places', sub: 'Communities, stays, homes and land, and what people are looking for', path: '/places', icon: 'listings' },
  { label: 'Simulator', sub: 'Design your shelter and systems in 3D', path: '/sim', icon: 'sim' },
  { label: 'Guides', sub: 'State and county PDF guides, the yearly data pack', path: '/guides', icon: 'guides' },
  { label: 'Library', sub: 'Data packs on this device and updates', path: '/library', icon: 'library' },
  { label: 'Ask Wren', sub: 'Your AI guide to land, rules and off-grid systems', path: '/wren', icon: 'thread', feature: 'orrin' },
  { label: 'Help', sub: 'How-tos, the glossary and your conversations with us', path: '/help', drawing: HELP_DRAWING },
];

function glyph(row) {
  if (row.drawing) return h('span', { class: 'm-row-icon', html: svgMarkup(row.drawing, 20) });
  return h('span', { class: 'm-row-icon' }, iconElement(row.icon, 20));
}

// One row: icon, label, sub-line and a chevron (or a badge in its place).
function row({ icon, drawing, label, sub, onTap, badge, dataset }) {
  const subLine = h('span', { class: 'm-row-sub' }, sub);
  const btn = h('button', { class: 'm-row', type: 'button', dataset, onClick: onTap },
    glyph({ icon, drawing }),
    h('span', { class: 'm-row-text' }, h('span', { class: 'm-row-label' }, label), subLine),
    badge ? h('span', { class: 'm-badge' }, badge) : iconElement('chevron', 16, 'm-row-chev'));
  return btn;
}

export function More(el) {
  const offs = [];
  let packText = 'Checking…';
  let asked = 0;

  const features = readFeatures();
  const links = h('div', { class: 'm-group' },
    LINKS.filter((l) => !l.feature || features[l.feature]).map((l) => row({ ...l, dataset: { path: l.path }, onTap: () => navigate(l.path) })));
  const settings = h('div', { class: 'm-group' });
  const feedback = h('div', { class: 'm-group' });

  function drawSettings() {
    const session = currentSession();
    const name = currentAccount()?.name ?? session?.user?.name ?? '';
    const dark = document.documentElement.dataset.theme === 'dark';
    clearChildren(settings).append(
      row({ icon: 'library', label: 'Data pack', sub: packText, dataset: { row: 'pack' }, onTap: () => navigate('/library') }),
      session
        ? row({ icon: 'user', label: name || 'Your account', sub: 'Signed in · tap to sign out', dataset: { row: 'account' }, onTap: () => signOut() })
        : row({ icon: 'user', label: 'Sign in', sub: 'For Listings & Community. Packs work without it.', dataset: { row: 'account' }, onTap: () => openSignIn() }),
      row({ icon: dark ? 'sun' : 'moon', label: dark ? 'Ivory paper' : 'Dark forest', sub: 'Switch theme', dataset: { row: 'theme' }, onTap: () => bus.emit('theme:toggle') }));
  }

  function drawFeedback() {
    const open = slot('openFeedback');
    const unread = Number(slot('feedbackUnread')?.() ?? 0);
    const count = Number.isFinite(unread) && unread > 0 ? unread : 0;
    const btn = row({
      icon: 'thread', label: 'Feedback', dataset: { row: 'feedback' },
      sub: count ? unreadText(count).trim() : 'Report a bug, suggest a feature, ask us anything',
      badge: count ? (count > 9 ? '9+' : String(count)) : null,
      onTap: () => open?.({ page: '/more' }),
    });
    btn.disabled = !open;
    clearChildren(feedback).append(btn);
  }

  async function refreshPack() {
    const mine = ++asked;
    let status = null;
    try { status = await libraryStatus(); } catch { status = null; }
    if (mine !== asked) return;
    packText = packLine(status, isDesktop);
    drawSettings();
  }

  el.append(h('div', { class: 'm-more' },
    fig(10, 'Field kit'),
    h('h2', { class: 'view-title' }, accent('Everything *else.*')),
    links, settings, feedback,
    h('p', { class: 'm-more-foot' }, 'Quorvel · the platform for alternative living')));
  drawSettings();
  drawFeedback();
  refreshPack();

  offs.push(onSessionChange(() => { drawSettings(); drawFeedback(); }));
  offs.push(onAccountChange(drawSettings));
  offs.push(onProvide(drawFeedback));
  offs.push(bus.on('theme', drawSettings));
  offs.push(bus.on('library', refreshPack));
  return () => {
    asked++;
    for (const off of offs) off();
  };
}
