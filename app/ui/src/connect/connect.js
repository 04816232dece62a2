// The Connect page: the member community of cards, requests and chats.
// One routed view; each tab is a sub-page drawn into the page's body.
import { accent, clearChildren, fig, h } from '../kit/dom.js';
import { iconElement } from '../kit/icons.js';
import { navigate } from '../kit/bus.js';
import { onlineEnabled } from '../online/client.js';
import { currentSession, onSessionChange } from '../online/session.js';
import { openSignIn } from '../online/signin.js';
import { cardEditor } from './editor.js';
import { chatPage, chatsTab } from './chats.js';
import { circlePage, circlesTab } from './circles.js';
import { marketTab } from './market.js';
import { personPage, requestsTab, safetyTab, suggestionsTab } from './people.js';
import { cxState, errorBox, errText, goTo, loadCatalog, loadingRow, loadMe, add } from './shared.js';
import './connect.css';

export { avatar, banner, chip, placeLine, requestModal, openDirect, iconPicker, loadingRow, errText, cxState } from './shared.js';
export { circleModal } from './circles.js';
export { uploadBanner, removeBanner } from './editor.js';

const TABS = [
  ['people', 'People like you', 'people'],
  ['market', 'Offers & needs', 'seedling'],
  ['circles', 'Circles', 'community'],
  ['chats', 'Chats', 'thread'],
  ['requests', 'Requests', 'inbox'],
  ['profile', 'My card', 'user'],
];
const OWNER = { person: 'people', chat: 'chats', circle: 'circles', safety: 'chats' };

export function Connect(element, { params = [] } = {}) {
  const tab = params[0] ?? 'people';
  const id = params[1] ?? null;
  let alive = true;
  let drawn = 0;
  const stops = [];
  // What a sub-page leaves running (the chat's polling) stops before a redraw.
  let subStops = [];
  const stopSub = () => {
    for (const stop of subStops) { try { stop(); } catch { /* already gone */ } }
    subStops = [];
  };
  // An open chat takes the phone's screen (the intro and tabs step aside there).
  const page = h('div', { class: tab === 'chat' ? 'connect-page cx-chat-open' : 'connect-page' });
  element.appendChild(page);
  const head = h('header', { class: 'cx-head' },
    fig(7, 'Connect'),
    h('h1', { class: 'view-title' }, accent('Find *your people.*')),
    h('p', { class: 'lede' }, "Near you now, or where you're heading. No public posts and no comment threads: every chat starts with the other person's yes."));
  const body = h('div', { class: 'cx-body' });
  add(page, head, body);

  // Signing in or out (a 401 anywhere) redraws the page.
  stops.push(onSessionChange(() => { if (alive) draw(); }));

  async function draw() {
    const mine = ++drawn;
    const current = () => alive && mine === drawn;
    stopSub();
    clearChildren(body);
    if (!onlineEnabled()) {
      add(body, h('div', { class: 'cx-panel' },
        h('p', null, 'Connect needs the Quorvel online service, so it works in the desktop program. Open Quorvel on your computer to meet people near you.')));
      return;
    }
    if (!currentSession()) {
      add(body, h('div', { class: 'cx-panel cx-signed-out' },
        h('p', { class: 'cx-emoji-row', 'aria-hidden': 'true' }, '🌧️ 🐐 ⛺ 📚 🌻'),
        h('h2', null, accent('Make a card, meet *like minds.*')),
        h('p', null, "Pick your interests and places, and we'll suggest a few people a week who live near you or are heading the same way. A free Quorvel account is all you need."),
        h('button', {
          class: 'btn btn-primary', type: 'button',
          onClick: async () => { if (await openSignIn('Sign in to use Connect.')) goTo('/connect'); },
        }, 'Sign in or create an account')));
      return;
    }
    add(body, loadingRow('Loading…'));
    let me;
    try {
      [, me] = await Promise.all([loadCatalog(), loadMe()]);
    } catch (err) {
      if (!current()) return;
      clearChildren(body);
      add(body, h('p', { class: 'cx-error-box', role: 'alert' }, `Connect needs an internet connection. ${errText(err)}`));
      return;
    }
    if (!current()) return;
    clearChildren(body);
    const shownTab = OWNER[tab] ?? tab;
    const badges = new Map();
    // Unread chats and waiting requests, beside their tabs.
    const showCounts = (counts) => {
      for (const [key, badge] of badges) {
        const count = key === 'chats' ? counts?.unread : key === 'requests' ? counts?.requests : 0;
        badge.hidden = !count;
        badge.textContent = count ? String(count) : '';
      }
    };
    add(body, h('nav', { class: 'cx-tabs', 'aria-label': 'Connect' }, TABS.map(([key, label, icon]) => {
      const badge = h('span', { class: 'cx-count' });
      badges.set(key, badge);
      return h('button', {
        class: key === shownTab ? 'cx-tab on' : 'cx-tab', type: 'button', 'aria-current': key === shownTab ? 'page' : null,
        onClick: () => navigate(`/connect/${key}`),
      }, iconElement(icon, 16), h('span', null, label), badge);
    })));
    showCounts(me.counts);
    // Reading a chat marks it read at the service: the tab counts follow.
    const refreshCounts = async () => {
      try {
        const fresh = await loadMe();
        if (current()) showCounts(fresh.counts);
      } catch { /* the counts stay until the next visit */ }
    };
    if (me.paused) add(body, h('p', { class: 'cx-notice' }, 'Connecting is paused on your account while we look at a report. You can still read your chats.'));
    else if (me.new_account) {
      add(body, h('p', { class: 'cx-notice' }, `Welcome! For your first two weeks you can send ${me.limits?.requests_per_day ?? 5} requests a day, links wait, and circles open up after that.`));
    }
    const sub = h('div', { class: 'cx-sub' });
    add(body, sub);
    const ctx = { alive: current, onStop: (fn) => { if (current()) subStops.push(fn); else fn(); }, redraw: draw, refreshCounts };
    try {
      await subPage(sub, ctx);
    } catch (err) {
      if (!current()) return;
      clearChildren(sub);
      add(sub, errorBox(err));
    }
  }

  function subPage(sub, ctx) {
    const { me } = cxState();
    if (tab === 'profile' || (tab === 'people' && !me.profile)) return cardEditor(sub, ctx);
    if (tab === 'person' && id) return personPage(sub, id, ctx);
    if (tab === 'requests') return requestsTab(sub, ctx);
    if (tab === 'safety') return safetyTab(sub, ctx);
    if (tab === 'chats') return chatsTab(sub, ctx);
    if (tab === 'chat' && id) return chatPage(sub, id, ctx);
    if (tab === 'market') return marketTab(sub, ctx);
    if (tab === 'circles') return circlesTab(sub, ctx);
    if (tab === 'circle' && id) return circlePage(sub, id, ctx);
    return suggestionsTab(sub, ctx);
  }

  draw();
  return () => {
    alive = false;
    stopSub();
    for (const stop of stops) { try { stop(); } catch { /* already gone */ } }
  };
}
