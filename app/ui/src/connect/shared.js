// Pieces every Connect tab shares: the kept catalog and me, avatars, chips,
// the place line, banners and photos from the service, the request modal,
// the report and block flows, and small form helpers. Text from the service
// is always placed as text, never as markup.
import { accent, appendChildren, fig, h } from '../kit/dom.js';
import { iconElement } from '../kit/icons.js';
import { modal, toast } from '../kit/layers.js';
import { bus, navigate } from '../kit/bus.js';
import { apiRequest, pathPart } from '../online/client.js';
import { pictureUrl, servicePicture } from '../online/pictures.js';
import { hasLink, NOTE_MAX, noteCounter, noteReady } from './rules.js';

const state = { catalog: null, me: null };

export const cxState = () => state;
// Appends children, skipping null and flattening lists (Node.append would print them).
export const add = (el, ...children) => appendChildren(el, children);
export const errText = (err) => (err && typeof err.message === 'string' && err.message ? err.message : String(err));
export const api = apiRequest;

// Navigates, or draws the route again when it is already the current one.
export function goTo(path) {
  if (location.hash === `#${path}`) bus.emit('route:refresh');
  else navigate(path);
}
export { pathPart };

// The catalog is asked for once per page life; a failure is not kept.
let catalogAsk = null;
export function loadCatalog() {
  if (!catalogAsk) {
    catalogAsk = apiRequest('GET', '/connect/catalog').then((c) => { state.catalog = c; return c; });
    catalogAsk.catch(() => { catalogAsk = null; });
  }
  return catalogAsk;
}
export async function loadMe() {
  state.me = await apiRequest('GET', '/connect/me');
  return state.me;
}

const SEEDLING = '🌱';
export function avatarEmojiOf(key) {
  return state.catalog?.avatars?.find((a) => a.key === key)?.emoji ?? SEEDLING;
}

export function avatar(key, size = 44) {
  return h('span', {
    class: 'cx-avatar', 'aria-hidden': 'true',
    style: { width: `${size}px`, height: `${size}px`, fontSize: `${Math.round(size * 0.56)}px` },
  }, avatarEmojiOf(key));
}

export function chip(item, extra = '') {
  if (!item) return null;
  const label = typeof item === 'string' ? item : `${item.emoji ? `${item.emoji} ` : ''}${item.label ?? ''}`;
  return h('span', { class: `cx-chip ${extra}`.trim() }, label);
}

export function stageOf(key) {
  return state.catalog?.stages?.find((s) => s.key === key) ?? null;
}

export function placeLine(person) {
  const home = person?.home ?? {};
  const parts = [home.show_town === false ? null : home.town, home.region?.label].filter(Boolean);
  const emoji = home.country?.emoji ?? home.region?.emoji ?? '';
  let line = `${emoji ? `${emoji} ` : ''}${parts.join(', ')}`;
  if (person?.distance) line += ` · ${person.distance}`;
  return h('span', { class: 'cx-place' }, line);
}

// ---- pictures: only from the service's own origin, fetched with the session ----

export { pictureUrl, servicePicture };

export function banner(person, big = false) {
  if (!person?.banner_url) return null;
  const alt = `${person.name}'s homestead design${person.setup?.title ? `: ${person.setup.title}` : ''}`;
  return h('div', { class: big ? 'cx-banner cx-banner-big' : 'cx-banner' }, servicePicture(person.banner_url, alt));
}

export function loadingRow(text = 'Loading…') {
  return h('p', { class: 'cx-loading', role: 'status' }, text);
}

export function errorBox(err) {
  return h('p', { class: 'cx-error-box', role: 'alert' }, errText(err));
}

// ---- modals and small forms ----

export function field(label, control, hint) {
  return h('label', { class: 'cx-field' },
    h('span', { class: 'cx-label' }, label), control, hint ? h('span', { class: 'cx-hint' }, hint) : null);
}

export function confirmModal(question, yesLabel = 'Yes') {
  return new Promise((resolve) => {
    let answered = false;
    const close = modal(h('div', { class: 'cx-confirm' },
      h('p', { class: 'cx-question' }, question),
      h('div', { class: 'cx-actions' },
        h('button', { class: 'btn', type: 'button', onClick: () => close() }, 'Cancel'),
        h('button', { class: 'btn btn-primary', type: 'button', onClick: () => { answered = true; close(); } }, yesLabel))),
    { label: 'Confirm', onClose: () => resolve(answered) });
  });
}

function firstPlace(person) {
  return person?.heading_to?.[0]?.label ?? person?.home?.region?.label ?? 'the same area';
}

export function requestModal(person, onSent, text = '') {
  const area = h('textarea', {
    class: 'cx-input', rows: 5, maxlength: NOTE_MAX, name: 'note',
    placeholder: `Hi ${String(person.name ?? '').split(' ')[0]}! I'm also looking at ${firstPlace(person)}…`,
  });
  area.value = text;
  const counter = h('span', { class: 'cx-counter' });
  const error = h('p', { class: 'cx-error', role: 'alert' });
  const send = h('button', { class: 'btn btn-primary', type: 'submit' }, 'Send request');
  const update = () => {
    counter.textContent = noteCounter(area.value);
    const link = hasLink(area.value);
    error.textContent = link ? "Links and web addresses can't go in a request." : '';
    send.disabled = !noteReady(area.value);
  };
  area.addEventListener('input', update);
  update();
  const form = h('form', { class: 'cx-modal cx-request' },
    fig('·', 'Connect'),
    h('h2', { class: 'cx-title' }, accent(`Reach out to *${person.name}.*`)),
    h('p', { class: 'lede' }, "They'll see your card and this note. If they say yes, a one-on-one chat opens. If not, nothing happens and no one is told."),
    h('div', { class: 'cx-who' }, avatar(person.avatar_key, 36), h('div', null, h('strong', null, person.name), h('br'), placeLine(person))),
    field('Why I\'m reaching out', area), counter,
    h('p', { class: 'cx-hint' }, 'No links. Be kind.'), error, h('div', { class: 'cx-actions' }, send));
  let close = null;
  form.addEventListener('submit', async (e) => {
    e.preventDefault();
    if (!noteReady(area.value)) return;
    send.disabled = true;
    try {
      await apiRequest('POST', '/connect/requests', { recipient_id: person.id, note: area.value.trim() });
      close();
      onSent?.();
      toast("Request sent. You'll see it in Chats if they say yes.", 'ok', 4200);
    } catch (err) {
      error.textContent = errText(err);
      send.disabled = false;
    }
  });
  close = modal(form, { label: 'Reach out' });
  setTimeout(() => area.focus(), 70);
  return close;
}

// Opens the direct chat with a person.
export async function openDirect(personId) {
  try {
    const { conversations = [] } = await apiRequest('GET', '/connect/conversations');
    const conv = conversations.find((c) => c.kind === 'direct' && c.members?.some((m) => String(m.id) === String(personId)));
    if (conv) navigate(`/connect/chat/${conv.id}`);
    else toast('Chat not found.', 'error');
  } catch (err) {
    toast(errText(err), 'error');
  }
}

// The connect button of a card, by the person's connection.
export function connectButton(person, { onSent } = {}) {
  const c = person.connection;
  if (c === 'self') return null;
  if (c === 'connected') return h('button', { class: 'btn btn-primary', type: 'button', onClick: () => openDirect(person.id) }, 'Message');
  if (c === 'requested') return h('button', { class: 'btn', type: 'button', disabled: true }, 'Request sent');
  if (c === 'incoming') return h('button', { class: 'btn btn-primary', type: 'button', onClick: () => navigate('/connect/requests') }, 'Answer their request');
  const b = h('button', {
    class: 'btn btn-primary', type: 'button',
    onClick: () => requestModal(person, () => {
      person.connection = 'requested';
      b.replaceWith(connectButton(person));
      onSent?.();
    }),
  }, iconElement('plus', 14), ' Connect');
  return b;
}

const REPORT_REASONS = [
  ['scam', 'Scam or asking for money'], ['harassment', 'Harassment or hate'], ['spam', 'Spam or selling'],
  ['inappropriate', 'Something inappropriate'], ['other', 'Something else'],
];

export function reportModal(kind, id, name) {
  const radios = REPORT_REASONS.map(([key, label], i) => h('label', { class: 'cx-radio' },
    h('input', { type: 'radio', name: 'reason', value: key, checked: i === 0 }), ` ${label}`));
  const details = h('textarea', { class: 'cx-input', rows: 3, maxlength: 1000, name: 'details', placeholder: 'Anything we should know (optional)' });
  const error = h('p', { class: 'cx-error', role: 'alert' });
  const send = h('button', { class: 'btn btn-primary', type: 'submit' }, 'Send report');
  const form = h('form', { class: 'cx-modal' },
    fig('·', 'Report'),
    h('h2', { class: 'cx-title' }, accent(`Report *${name}.*`)),
    h('p', { class: 'lede' }, "Quorvel's help team reads every report. The person you report is never told who reported them."),
    h('fieldset', { class: 'cx-reasons' }, h('legend', { class: 'cx-label' }, 'Reason'), radios),
    field('Details', details), error, h('div', { class: 'cx-actions' }, send));
  let close = null;
  form.addEventListener('submit', async (e) => {
    e.preventDefault();
    send.disabled = true;
    try {
      const reason = form.querySelector('input[name=reason]:checked')?.value ?? 'other';
      await apiRequest('POST', '/connect/reports', { kind, id, reason, details: details.value.trim() });
      close();
      toast("Thanks. We'll take a look.", 'ok');
    } catch (err) {
      error.textContent = errText(err);
      send.disabled = false;
    }
  });
  close = modal(form, { label: 'Report' });
  return close;
}

export async function blockPerson(person, then = () => goTo('/connect/people')) {
  const yes = await confirmModal(`Block ${person.name}? You'll stop seeing each other everywhere in Connect, and any chat between you closes. They aren't told.`, 'Block');
  if (!yes) return;
  try {
    await apiRequest('POST', '/connect/blocks', { user_id: person.id });
    toast(`${person.name} is blocked.`, 'ok');
    then();
  } catch (err) {
    toast(errText(err), 'error');
  }
}

export function iconPicker(icons, chosen, label = 'Circle icon') {
  let value = chosen ?? icons[0] ?? SEEDLING;
  const group = h('div', { class: 'cx-icons', role: 'radiogroup', 'aria-label': label });
  const buttons = (icons.length ? icons : [SEEDLING]).map((emoji) => {
    const b = h('button', {
      type: 'button', class: 'cx-icon-btn', role: 'radio', 'aria-label': emoji,
      onClick: () => { value = emoji; buttons.forEach((x) => x.setAttribute('aria-checked', String(x === b))); },
    }, emoji);
    b.setAttribute('aria-checked', String(emoji === value));
    return b;
  });
  add(group, ...buttons);
  return { element: group, value: () => value };
}

export function section(title, ...children) {
  return h('section', { class: 'cx-section' }, title ? h('h3', { class: 'cx-h3' }, title) : null, ...children);
}
