// The chats tab and a chat: messages with photos and shared setups, the
// composer, and polling every 8 seconds while the page is visible.
import { clearChildren, h } from '../kit/dom.js';
import { iconElement } from '../kit/icons.js';
import { modal, toast } from '../kit/layers.js';
import { navigate } from '../kit/bus.js';
import { formatAgo } from '../county/format.js';
import { currentSession } from '../online/session.js';
import { lastLine } from './rules.js';
import { circleModal } from './circles.js';
import { chooseSetup, saveReceivedSetup } from './setups.js';
import {
  api, avatar, blockPerson, confirmModal, cxState, errText, loadingRow, pathPart, pictureUrl, reportModal, servicePicture, add } from './shared.js';

const POLL_MS = 8000;
const NEAR_END = 80;
const MAX_PHOTOS = 4;

export async function chatsTab(el, ctx) {
  const { me } = cxState();
  add(el, loadingRow());
  const { conversations = [] } = await api('GET', '/connect/conversations');
  if (!ctx.alive()) return;
  clearChildren(el);
  const start = h('button', {
    class: 'btn', type: 'button', disabled: !!me.new_account,
    title: me.new_account ? 'Circles open up once your account is two weeks old.' : null,
    onClick: () => circleModal(null),
  }, 'Start a circle');
  add(el, h('div', { class: 'cx-line-row' },
    h('p', { class: 'cx-line' }, "One-on-one chats with people you've connected with, and circles: small invited group chats of up to 12."), start));
  const invites = conversations.filter((c) => c.kind === 'circle' && c.my_status === 'invited');
  for (const c of invites) {
    const host = c.members?.find((m) => m.role === 'starter');
    const active = c.members?.filter((m) => m.status === 'active').length ?? 0;
    const card = h('article', { class: 'cx-card cx-invite' },
      h('strong', null, `${c.circle?.icon ?? '◯'} ${c.name}`),
      h('p', null, `${host?.name ?? 'Someone'} invited you to this circle · ${active} people`));
    add(card, h('div', { class: 'cx-actions' },
      h('button', {
        class: 'btn', type: 'button',
        onClick: () => { api('POST', `/connect/conversations/${pathPart(c.id)}/leave`).catch(() => {}); card.remove(); },
      }, 'No thanks'),
      h('button', {
        class: 'btn btn-primary', type: 'button',
        onClick: async () => {
          try {
            await api('POST', `/connect/conversations/${pathPart(c.id)}/join`);
            navigate(`/connect/chat/${c.id}`);
          } catch (err) { toast(errText(err), 'error'); }
        },
      }, 'Join circle')));
    add(el, card);
  }
  const active = conversations.filter((c) => c.my_status !== 'invited');
  if (!active.length && !invites.length) {
    add(el, h('div', { class: 'cx-empty' },
      h('p', null, 'No chats yet. When someone accepts your request (or you accept theirs), your chat shows up here.'),
      h('button', { class: 'btn btn-primary', type: 'button', onClick: () => navigate('/connect/people') }, 'See people like you')));
  } else {
    add(el, h('ul', { class: 'cx-chat-list' }, active.map((c) => {
      const activeMembers = (c.members ?? []).filter((m) => m.status === 'active');
      const other = (c.members ?? []).find((m) => String(m.id) !== String(myId()));
      const face = c.kind === 'circle'
        ? h('span', { class: 'cx-faces' }, activeMembers.slice(0, 3).map((m) => avatar(m.avatar_key, 26)))
        : avatar(other?.avatar_key, 40);
      const title = c.kind === 'circle' ? `◯ ${c.name} · ${activeMembers.length} people` : (other?.name ?? c.name ?? 'Chat');
      return h('li', null, h('a', { class: c.unread ? 'cx-chat-row unread' : 'cx-chat-row', href: `#/connect/chat/${c.id}` },
        face, h('span', { class: 'cx-chat-text' }, h('strong', null, title), h('span', { class: 'cx-last' }, lastLine(c.last_message))),
        c.last_message?.at ? h('span', { class: 'cx-age' }, formatAgo(c.last_message.at)) : null,
        c.unread ? h('span', { class: 'cx-dot', 'aria-label': 'unread' }) : null));
    })));
  }
  add(el, h('a', { class: 'cx-safety-link', href: '#/connect/safety' }, iconElement('shield', 14), ' Blocked people and safety'));
}

const myId = () => currentSession()?.user?.id ?? null;

function openPhoto(address) {
  pictureUrl(address).then((src) => {
    if (!src) return;
    modal(h('div', { class: 'cx-photo-full' }, h('img', { src, alt: 'Photo' })), { wide: true, label: 'Photo' });
  });
}

function messageRow(m, conv) {
  const circle = conv.kind === 'circle';
  const held = m.held ? ' · Waiting for a quick review' : '';
  const design = m.design ? h('div', { class: 'cx-shared-setup' },
    h('strong', null, `🏡 ${m.design.title || 'Setup'}`), m.design.summary ? h('span', null, m.design.summary) : null,
    !m.mine && m.design.plan ? h('button', { class: 'btn btn-small', type: 'button', onClick: () => saveReceivedSetup(m.author?.name, m.design) }, 'Save to my Simulator') : null) : null;
  return h('li', { class: m.mine ? 'cx-msg mine' : 'cx-msg', dataset: { id: String(m.id) } },
    m.mine ? null : avatar(m.author?.avatar_key, 28),
    h('div', { class: 'cx-bubble' },
      circle && !m.mine ? h('span', { class: 'cx-author' }, m.author?.name ?? '') : null,
      m.body ? h('p', { class: 'cx-msg-text' }, m.body) : null,
      m.photo_urls?.length ? h('div', { class: 'cx-photos' }, m.photo_urls.map((u) => h('button', {
        class: 'cx-photo', type: 'button', title: 'Open full size', onClick: () => openPhoto(u),
      }, servicePicture(u, 'Photo')))) : null,
      design,
      h('span', { class: 'cx-meta' }, `${formatAgo(m.created_at)}${held}`,
        m.mine ? null : h('button', { class: 'cx-link', type: 'button', onClick: () => reportModal('message', m.id, m.author?.name ?? 'this message') }, 'Report'))));
}

export async function chatPage(el, id, ctx) {
  add(el, loadingRow());
  let data = await api('GET', `/connect/conversations/${pathPart(id)}`);
  if (!ctx.alive()) return;
  clearChildren(el);
  let conv = data.conversation;
  const shown = new Set();
  const list = h('ol', { class: 'cx-messages', 'aria-live': 'polite' });
  const scroller = h('div', { class: 'cx-scroll' }, list);
  const other = conv.members?.find((m) => String(m.id) !== String(myId())) ?? null;
  const greeting = () => h('li', { class: 'cx-greeting' }, conv.kind === 'circle' ? 'This circle is new. Say hello! 👋'
    : `You and ${other?.name ?? 'they'} are connected. Say hello, and share your setup if you like. 👋`);
  let more = data.more;
  const earlier = h('button', { class: 'btn btn-small cx-earlier', type: 'button' }, 'Earlier messages');

  const addMessages = (messages, where = 'end') => {
    const fresh = messages.filter((m) => !shown.has(m.id));
    fresh.forEach((m) => shown.add(m.id));
    if (!fresh.length) return 0;
    list.querySelector('.cx-greeting')?.remove();
    const rows = fresh.map((m) => messageRow(m, conv));
    if (where === 'start') list.prepend(...rows); else add(list, ...rows);
    return fresh.length;
  };
  const toEnd = () => { scroller.scrollTop = scroller.scrollHeight; };
  earlier.addEventListener('click', async () => {
    const oldest = Math.min(...shown);
    earlier.disabled = true;
    try {
      const page = await api('GET', `/connect/conversations/${pathPart(id)}?before=${encodeURIComponent(oldest)}`);
      const height = scroller.scrollHeight;
      addMessages(page.messages ?? [], 'start');
      scroller.scrollTop += scroller.scrollHeight - height;
      more = page.more;
    } catch (err) { toast(errText(err), 'error'); }
    earlier.disabled = false;
    earlier.hidden = !more;
  });
  earlier.hidden = !more;

  // Head
  const head = h('header', { class: 'cx-chat-head' });
  const menu = h('div', { class: 'cx-menu' });
  function drawHead() {
    clearChildren(head);
    clearChildren(menu);
    const circle = conv.kind === 'circle';
    const face = circle ? h('span', { class: 'cx-circle-icon' }, conv.circle?.icon ?? '◯') : avatar(other?.avatar_key, 40);
    const strip = circle ? h('div', { class: 'cx-strip' }, (conv.members ?? []).map((m) => {
      const mine = String(m.id) === String(myId());
      return h('span', { class: 'cx-strip-member' }, avatar(m.avatar_key, 22),
        `${mine ? 'You' : m.name}${m.status === 'invited' ? ' invited' : ''}`,
        conv.starter && !mine ? h('button', {
          class: 'cx-link', type: 'button', 'aria-label': `Remove ${m.name}`, title: `Remove ${m.name}`,
          onClick: async () => {
            if (!(await confirmModal(`Remove ${m.name} from ${conv.name}?`, 'Remove'))) return;
            try { await api('POST', `/connect/conversations/${pathPart(conv.id)}/remove`, { user_id: m.id }); ctx.redraw(); } catch { /* nothing changes */ }
          },
        }, '×') : null);
    })) : null;
    const item = (label, fn) => h('button', { class: 'btn btn-quiet btn-small', type: 'button', onClick: fn }, label);
    if (circle) {
      const waiting = conv.circle?.waiting ?? 0;
      add(menu,
        item(waiting ? `Circle page · ${waiting} waiting` : 'Circle page', () => navigate(`/connect/circle/${conv.id}`)),
        conv.my_status === 'active' ? item(conv.starter ? 'Invite' : 'Suggest someone', () => circleModal(conv, () => ctx.redraw())) : null,
        item('Leave circle', async () => {
          if (!(await confirmModal(`Leave ${conv.name}?`, 'Leave'))) return;
          try { await api('POST', `/connect/conversations/${pathPart(conv.id)}/leave`); navigate('/connect/chats'); } catch { /* stays */ }
        }));
    } else if (other) {
      const person = { id: other.id, name: other.name };
      add(menu,
        item('View card', () => navigate(`/connect/person/${other.id}`)),
        item('Report', () => reportModal('person', other.id, other.name)),
        item('End connection', async () => {
          if (!(await confirmModal(`End your connection with ${other.name}? The chat closes for both of you. They aren't told.`, 'End connection'))) return;
          try {
            await api('DELETE', `/connect/connections/${pathPart(other.id)}`);
            toast('Connection ended.', 'ok');
            navigate('/connect/chats');
          } catch { /* nothing changes */ }
        }),
        item('Block', () => blockPerson(person)));
    }
    add(head, face, h('div', { class: 'cx-chat-title' }, h('h2', null, circle ? conv.name : (other?.name ?? conv.name ?? 'Chat')), strip), menu);
  }
  drawHead();

  // Composer
  const box = h('textarea', { class: 'cx-input', name: 'message', rows: 2, maxlength: 2000, placeholder: 'Write a message…' });
  const tray = h('div', { class: 'cx-tray' });
  let photos = [];
  let setup = null;
  const fileInput = h('input', { type: 'file', accept: 'image/png,image/jpeg,image/webp,image/gif', multiple: true, hidden: true });
  function drawTray() {
    clearChildren(tray);
    photos.slice(0, MAX_PHOTOS).forEach((f) => add(tray, h('span', { class: 'cx-tray-item' }, `📷 ${f.name}`)));
    if (setup) {
      add(tray, h('span', { class: 'cx-tray-item' }, `🏡 ${setup.title}`,
        h('button', { class: 'cx-link', type: 'button', 'aria-label': 'Drop the setup', onClick: () => { setup = null; drawTray(); } }, '×')));
    }
  }
  fileInput.addEventListener('change', () => { photos = [...photos, ...fileInput.files].slice(0, MAX_PHOTOS); fileInput.value = ''; drawTray(); });
  const sendBtn = h('button', { class: 'btn btn-primary', type: 'submit' }, iconElement('send', 14), ' Send');
  const composer = h('form', { class: 'cx-composer' }, box, tray, h('div', { class: 'cx-composer-row' },
    h('button', { class: 'btn btn-small', type: 'button', title: 'Share a simulator setup', onClick: async () => { const s = await chooseSetup(); if (s) { setup = s; drawTray(); } } }, 'Share my setup'),
    h('button', { class: 'btn btn-small', type: 'button', title: 'Add photos', onClick: () => fileInput.click() }, 'Photo'),
    fileInput, sendBtn));
  box.addEventListener('keydown', (e) => {
    if (e.key === 'Enter' && !e.shiftKey && !e.isComposing) { e.preventDefault(); composer.requestSubmit(); }
  });
  let sending = false;
  composer.addEventListener('submit', async (e) => {
    e.preventDefault();
    if (sending) return;
    const text = box.value.trim();
    const chosen = photos.slice(0, MAX_PHOTOS);
    if (!text && !chosen.length && !setup) { box.focus(); return; }
    const form = new FormData();
    if (text) form.append('body', text);
    for (const f of chosen) form.append('photos[]', f, f.name);
    if (setup) form.append('design', JSON.stringify(setup));
    sending = true;
    sendBtn.disabled = true;
    try {
      const answer = await api('POST', `/connect/conversations/${pathPart(id)}/messages`, form);
      if (answer?.message) addMessages([answer.message]);
      box.value = '';
      photos = [];
      setup = null;
      drawTray();
      toEnd();
    } catch (err) {
      toast(errText(err), 'error');
    }
    sending = false;
    sendBtn.disabled = false;
  });

  const closedLine = () => h('p', { class: 'cx-closed' }, conv.my_status === 'invited' ? 'Join this circle to see and send messages.' : 'This chat is closed.');
  const foot = h('div', { class: 'cx-chat-foot' }, conv.open ? composer : closedLine());
  add(el, h('div', { class: 'cx-chat' }, head, earlier, scroller, foot));
  if (!addMessages(data.messages ?? [])) add(list, greeting());
  toEnd();
  ctx.refreshCounts?.();

  // Polling while the page is visible; a failed poll waits for the next one.
  let polling = false;
  const timer = setInterval(async () => {
    if (polling || document.visibilityState !== 'visible' || !ctx.alive()) return;
    polling = true;
    try {
      data = await api('GET', `/connect/conversations/${pathPart(id)}`);
      if (!ctx.alive()) return;
      const nearEnd = scroller.scrollHeight - scroller.scrollTop - scroller.clientHeight <= NEAR_END;
      conv = { ...conv, ...data.conversation };
      const fresh = addMessages(data.messages ?? []);
      if (fresh && nearEnd) toEnd();
      // Messages that arrive while the chat is open are read here.
      if (fresh) ctx.refreshCounts?.();
      if (!conv.open && foot.contains(composer)) add(clearChildren(foot), closedLine());
    } catch { /* the next poll tries again */ }
    polling = false;
  }, POLL_MS);
  ctx.onStop(() => clearInterval(timer));
}
