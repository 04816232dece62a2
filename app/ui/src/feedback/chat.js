// The feedback chat: a wide modal with the user's conversations beside the
// open one and a compose form that takes text and one screenshot. Everything
// the service sends is placed as text.
import { clearChildren, fig, h } from '../kit/dom.js';
import { iconElement, svgMarkup } from '../kit/icons.js';
import { modal, toast } from '../kit/layers.js';
import { isDesktop } from '../data/mode.js';
import { appVersion, isPhoneLayout, platformName } from '../data/shell.js';
import { currentSession } from '../online/session.js';
import { setUnread, unreadCount } from './badge.js';
import { chatDate } from './dates.js';
import { bodyAfterTitle, presenceLine } from './logic.js';
import { canCaptureScreen, captureScreen, prepareScreenshot } from './image.js';
import { feedbackRequest, fetchScreenshot } from './request.js';
import { markFeedbackSent } from './device.js';
import './feedback.css';

export const KINDS = {
  bug: {
    chip: "Something's broken", short: 'Bug', send: 'Send bug report',
    greeting: 'Something broke? Tell us what you were doing and what happened. A screenshot helps more than anything.',
    placeholder: 'I opened the Ondrel Map, clicked Tennessee, and the counties never loaded…',
    icon: '<path d="M8 8a4 4 0 0 1 8 0v1H8z"/><rect x="7" y="9" width="10" height="10" rx="5"/><path d="M12 12v7M3 13h4M17 13h4M4 8l3 2M20 8l-3 2M4 19l3-2M20 19l-3-2"/>',
  },
  feature: {
    chip: 'I have an idea', short: 'Idea', send: 'Send idea',
    greeting: "Got an idea? Tell us what it would help you do and how you'd like it to work. We read every one.",
    placeholder: 'Let me compare two counties side by side on the map…',
    icon: '<path d="M9 18h6M10 21h4"/><path d="M12 3a6 6 0 0 0-3.5 10.9c.6.5 1 1.2 1 2V16h5v-.1c0-.8.4-1.5 1-2A6 6 0 0 0 12 3z"/>',
  },
  question: {
    chip: 'I have a question', short: 'Question', send: 'Send question',
    greeting: 'Ask us anything about the app, the guides or your plan. Someone from the help team will answer right here.',
    placeholder: 'How do I move my plan to a new laptop?',
    icon: '<circle cx="12" cy="12" r="9"/><path d="M9.5 9.5a2.5 2.5 0 1 1 3.5 2.3c-.7.3-1 .9-1 1.6v.6M12 17v.5"/>',
  },
};

const BODY_MAX = 10000;
const TITLE_MAX = 200;
const AGENT = typeof navigator === 'undefined' ? '' : navigator.userAgent;
const MAC = /Mac OS X|Macintosh/.test(AGENT);
const WINDOWS = /Windows/.test(AGENT);
const HOLLIS_META = 'Hollis · AI help';

function kindIcon(kind, size = 16) {
  const span = document.createElement('span');
  span.className = 'fb-kind-icon';
  span.innerHTML = svgMarkup(KINDS[kind]?.icon ?? KINDS.question.icon, size);
  return span;
}

function portrait(src, initial, cls) {
  const img = h('img', { src, alt: '', onError: () => img.remove() });
  return h('span', { class: `fb-avatar ${cls}`, dataset: { initial } }, img);
}

function screenshotHint() {
  const platform = platformName();
  if (platform === 'mac') return 'Press ⇧⌘4 and drag over the problem (add Control to copy it), then paste here with ⌘V.';
  if (platform === 'windows') return 'Press Windows + Shift + S and drag over the problem, then paste here with Ctrl+V.';
  if (MAC) return 'Press ⇧⌃⌘4 and drag over the problem, then paste here with ⌘V.';
  if (WINDOWS) return 'Press Windows + Shift + S and drag over the problem, then paste here with Ctrl+V.';
  return "Take a screenshot with your system's screenshot tool, then paste it here or choose the file.";
}

// The Linux program's web view has no display capture to offer: it fails
// there unless a desktop portal answers, so the button is left out.
const captureOffered = () => canCaptureScreen() && !isPhoneLayout() && !(isDesktop && platformName() === 'linux');

const finePointer = () => typeof matchMedia === 'function' && matchMedia('(pointer: fine)').matches;

let current = null;

export function openFeedback({ kind, page, thread, draft } = {}) {
  if (current) {
    current.close();
    current = null;
  }
  const state = {
    threads: [], open: null, kind: KINDS[kind] ? kind : 'bug', shot: null, sending: false, closed: false,
    urls: [], page: page || location.hash.replace(/^#/, '') || '/plan', vesk: true, poll: null,
  };

  const presence = h('div', { class: 'fb-presence' });
  const list = h('ul', { class: 'fb-list', 'aria-label': 'Your conversations' });
  const side = h('aside', { class: 'fb-side' },
    fig('?', 'Feedback'),
    h('h3', { class: 'fb-heading' }, 'Talk to the people who make Quorvel.'),
    presence,
    h('button', { class: 'btn btn-primary fb-new', type: 'button', onClick: () => showNew(state.kind, true) },
      iconElement('plus', 14), 'New message'),
    h('h4', { class: 'fb-list-head' }, 'Your conversations'),
    list);

  const barTitle = h('div', { class: 'fb-bar-title' });
  const back = h('button', { class: 'btn btn-quiet fb-back', type: 'button', onClick: () => box.classList.remove('fb-in-thread') },
    iconElement('back', 14), 'All conversations');
  const log = h('div', { class: 'fb-log', role: 'log', 'aria-live': 'polite' });

  // The compose form.
  const chips = h('div', { class: 'fb-kinds', role: 'radiogroup', 'aria-label': 'What is this about?' },
    Object.entries(KINDS).map(([id, k]) => h('button', {
      class: 'fb-chip', type: 'button', role: 'radio', dataset: { kind: id },
      onClick: () => { if (state.kind !== id) showNew(id, false); },
    }, kindIcon(id, 14), k.chip)));
  const text = h('textarea', { class: 'fb-text', rows: 4, maxlength: BODY_MAX, 'aria-label': 'Your message' });
  const email = h('input', { class: 'fb-email', type: 'email', placeholder: 'you@example.com (optional)', autocomplete: 'email' });
  const emailRow = h('label', { class: 'fb-email-row' }, h('span', null, 'Email us a copy of replies'), email);
  const fileInput = h('input', {
    type: 'file', accept: 'image/png,image/jpeg,image/webp,image/gif', hidden: true,
    onChange: () => {
      const file = fileInput.files?.[0];
      fileInput.value = '';
      if (file) attachFile(file);
    },
  });
  const captureBtn = captureOffered()
    ? h('button', { class: 'btn btn-quiet fb-capture', type: 'button', onClick: () => capture() }, iconElement('device', 14), 'Capture my screen')
    : null;
  // A phone has no keys to paste with: it attaches a screenshot from its photos.
  const hint = isPhoneLayout()
    ? h('span', { class: 'fb-hint' }, 'Take a screenshot with your phone, then attach it.')
    : h('span', { class: 'fb-hint', title: screenshotHint() },
      `${finePointer() ? 'Enter sends · Shift+Enter for a new line · ' : ''}Paste a screenshot with ${MAC ? '⌘V' : 'Ctrl+V'}`);
  const preview = h('div', { class: 'fb-shot', hidden: true });
  const error = h('p', { class: 'fb-error', role: 'alert' });
  const fine = h('p', { class: 'fb-fine' });
  const sendBtn = h('button', { class: 'btn btn-primary fb-send', type: 'submit' });
  const form = h('form', { class: 'fb-compose', onSubmit: (e) => { e.preventDefault(); send(); } },
    chips, text, emailRow,
    h('div', { class: 'fb-tools' },
      h('button', { class: 'btn btn-quiet fb-attach', type: 'button', onClick: () => fileInput.click() },
        iconElement('image', 14), 'Attach a screenshot'),
      captureBtn, hint, fileInput),
    preview, error, fine,
    h('div', { class: 'fb-send-row' }, sendBtn));
  const main = h('section', { class: 'fb-main' },
    h('header', { class: 'fb-bar' }, back, barTitle), log, form);
  const box = h('div', { class: 'fb' }, side, main);

  text.addEventListener('keydown', (e) => {
    if (e.key !== 'Enter' || e.shiftKey || e.isComposing) return;
    if (e.ctrlKey || e.metaKey || finePointer()) {
      e.preventDefault();
      send();
    }
  });
  const onPaste = (e) => {
    const item = [...(e.clipboardData?.items ?? [])].find((i) => i.kind === 'file' && i.type.startsWith('image/'));
    const file = item?.getAsFile();
    if (!file) return;
    e.preventDefault();
    attachFile(file);
  };
  main.addEventListener('dragover', (e) => { if ([...(e.dataTransfer?.types ?? [])].includes('Files')) e.preventDefault(); });
  main.addEventListener('drop', (e) => {
    const file = [...(e.dataTransfer?.files ?? [])].find((f) => f.type.startsWith('image/'));
    if (!file) return;
    e.preventDefault();
    attachFile(file);
  });
  document.addEventListener('paste', onPaste);

  const refresher = setInterval(() => {
    if (!state.open || state.sending || document.visibilityState !== 'visible') return;
    const id = state.open.id;
    feedbackRequest('GET', `/feedback/${encodeURIComponent(id)}`).then((t) => {
      if (state.closed || state.open?.id !== id) return;
      if ((t?.messages?.length ?? 0) !== (state.open.messages?.length ?? 0)) take(t);
    }, () => {});
  }, 45_000);

  const closeModal = modal(box, {
    wide: true, label: 'Feedback',
    onClose: () => {
      state.closed = true;
      clearInterval(refresher);
      clearTimeout(state.poll);
      document.removeEventListener('paste', onPaste);
      for (const url of state.urls) URL.revokeObjectURL(url);
      if (current?.box === box) current = null;
    },
  });
  box.closest('.modal')?.classList.add('fb-modal');
  current = { box, close: closeModal };

  // --- the list

  function drawList() {
    clearChildren(list);
    if (!state.threads.length) {
      list.append(h('li', { class: 'fb-list-empty' }, 'Bug reports, ideas and questions you send show up here, with our replies.'));
      return;
    }
    for (const t of state.threads) {
      const mark = t.unread ? h('span', { class: 'fb-new-reply' }, 'New reply')
        : t.last_author === 'team' ? h('span', { class: 'fb-replied' }, 'Replied') : null;
      list.append(h('li', null, h('button', {
        class: `fb-row${state.open?.id === t.id ? ' on' : ''}${t.unread ? ' unread' : ''}`, type: 'button',
        onClick: () => openThread(t.id),
      },
      h('span', { class: 'fb-row-top' }, kindIcon(t.kind, 14), h('strong', null, String(t.reference ?? '')),
        h('span', { class: 'fb-row-date' }, chatDate(t.last_message_at))),
      h('span', { class: 'fb-row-title' }, String(t.title ?? '')),
      h('span', { class: 'fb-row-foot' }, statusPill(t), mark))));
    }
  }

  function statusPill(t) {
    return h('span', { class: `fb-pill${t.open === false ? ' closed' : ''}` }, String(t.status_label ?? t.status ?? ''));
  }

  async function refreshList() {
    try {
      const answer = await feedbackRequest('GET', '/feedback');
      if (state.closed) return;
      state.threads = Array.isArray(answer?.threads) ? answer.threads : [];
      if (state.threads.length) markFeedbackSent();
      if (typeof answer?.unread === 'number') setUnread(answer.unread);
      drawList();
    } catch { /* the list stays as it was */ }
  }

  // --- the views

  function composeFor(thread) {
    chips.hidden = Boolean(thread);
    for (const chip of chips.children) {
      const on = chip.dataset.kind === state.kind;
      chip.setAttribute('aria-checked', String(on));
      chip.classList.toggle('on', on);
    }
    emailRow.hidden = Boolean(thread) || Boolean(currentSession());
    fine.hidden = Boolean(thread);
    fine.textContent = isPhoneLayout()
      ? `We also send the screen you were on (${state.page}), your app version and the kind of device you're on. Nothing else.`
      : `We also send the screen you were on (${state.page}), your app version and whether you're on Mac, Windows or the web. Nothing else.`;
    text.placeholder = thread ? 'Write a reply…' : KINDS[state.kind].placeholder;
    sendBtn.textContent = thread ? 'Send' : KINDS[state.kind].send;
    error.textContent = '';
  }

  function showNew(kind, focus) {
    state.kind = KINDS[kind] ? kind : 'bug';
    state.open = null;
    clearTimeout(state.poll);
    box.classList.add('fb-in-thread');
    clearChildren(barTitle);
    barTitle.append(h('strong', null, 'New message'), h('span', { class: 'fb-bar-line' }, 'Someone on the help team reads every one.'));
    clearChildren(log);
    log.append(bubble({ author: 'team', author_name: 'Quorvel' }, KINDS[state.kind].greeting, { greeting: true }));
    composeFor(null);
    drawList();
    // After the dialog has placed its own first focus.
    if (focus) setTimeout(() => { if (!state.closed) text.focus(); }, 80);
  }

  function bubble(message, body, { greeting = false, title = null } = {}) {
    const mine = message.author === 'user';
    const vesk = message.author === 'vesk';
    const meta = mine ? 'You'
      : vesk ? HOLLIS_META
        : `${greeting ? 'Help team' : String(message.author_name ?? 'Help team')} · Quorvel`;
    const when = message.created_at ? ` · ${chatDate(message.created_at, true)}` : '';
    const content = h('div', { class: 'fb-bubble-body' });
    if (title) content.append(h('strong', { class: 'fb-bubble-title' }, title));
    if (body) content.append(h('p', null, body));
    const shot = screenshotOf(message);
    if (shot) content.append(shot);
    return h('div', { class: `fb-msg ${mine ? 'mine' : 'theirs'}` },
      mine ? null : vesk ? portrait('/img/hollis-sm.jpg', 'H', 'hollis') : h('span', { class: 'fb-avatar team' }, 'Q'),
      h('div', { class: 'fb-bubble' }, h('div', { class: 'fb-meta' }, meta + when), content));
  }

  function screenshotOf(message) {
    if (message.local_screenshot) {
      return h('a', { class: 'fb-shot-link', href: message.local_screenshot, target: '_blank', rel: 'noopener' },
        h('img', { src: message.local_screenshot, alt: 'Screenshot' }), h('span', null, 'Open full size'));
    }
    if (!message.screenshot) return null;
    const holder = h('div', { class: 'fb-shot-link' }, h('span', { class: 'fb-shot-wait' }, 'Loading screenshot…'));
    fetchScreenshot(message.screenshot).then((url) => {
      if (state.closed) { URL.revokeObjectURL(url); return; }
      state.urls.push(url);
      clearChildren(holder);
      holder.append(h('a', { href: url, target: '_blank', rel: 'noopener' },
        h('img', { src: url, alt: 'Screenshot' }), h('span', null, 'Open full size')));
    }, () => {
      clearChildren(holder);
      holder.append(h('span', { class: 'fb-shot-wait' }, 'Screenshot attached'));
    });
    return holder;
  }

  function drawThread() {
    const t = state.open;
    box.classList.add('fb-in-thread');
    clearChildren(barTitle);
    barTitle.append(h('strong', null, kindIcon(t.kind), String(t.title ?? '')),
      h('span', { class: 'fb-bar-line' }, `${t.reference ?? ''} · ${KINDS[t.kind]?.short ?? ''} · `, statusPill(t)));
    clearChildren(log);
    const messages = Array.isArray(t.messages) ? t.messages : [];
    messages.forEach((m, i) => {
      if (m.author === 'status') {
        log.append(h('div', { class: 'fb-status' }, iconElement('check', 14), h('strong', null, String(m.body ?? '')),
          h('span', null, chatDate(m.created_at, true))));
        return;
      }
      const opening = i === 0 && String(m.id ?? '').startsWith('r');
      log.append(bubble(m, opening ? bodyAfterTitle(m.body, t.title) : String(m.body ?? ''),
        { title: opening ? String(t.title ?? '') : null }));
    });
    if (t.vesk_pending) {
      log.append(h('div', { class: 'fb-msg theirs fb-typing', 'aria-label': 'Hollis is typing' },
        portrait('/img/hollis-sm.jpg', 'H', 'hollis'),
        h('div', { class: 'fb-bubble' }, h('div', { class: 'fb-meta' }, HOLLIS_META), h('span', { class: 'fb-dots' }, h('i'), h('i'), h('i')))));
    } else if (t.open !== false && t.last_author !== 'team') {
      log.append(h('p', { class: 'fb-waiting' }, t.last_author === 'vesk'
        ? "The help team will follow up here too. A dot appears on the Feedback button when they do."
        : 'The help team will reply here. A dot appears on the Feedback button when they do.'));
    }
    composeFor(t);
    drawList();
    log.scrollTop = log.scrollHeight;
  }

  function take(thread) {
    state.open = thread;
    const i = state.threads.findIndex((t) => t.id === thread.id);
    if (i >= 0) state.threads[i] = { ...state.threads[i], ...thread, unread: false };
    drawThread();
    refreshList();
  }

  async function openThread(id) {
    clearTimeout(state.poll);
    box.classList.add('fb-in-thread');
    clearChildren(log);
    log.append(h('p', { class: 'fb-loading' }, 'Loading…'));
    try {
      const t = await feedbackRequest('GET', `/feedback/${encodeURIComponent(id)}`);
      if (state.closed) return;
      const row = state.threads.find((x) => x.id === id);
      if (row?.unread) {
        row.unread = false;
        setUnread(unreadCount() - 1);
      }
      state.open = t;
      drawThread();
      text.focus();
    } catch (err) {
      if (state.closed) return;
      clearChildren(log);
      log.append(h('p', { class: 'fb-error' }, err?.message || "Couldn't open that conversation."));
    }
  }

  // --- screenshots

  async function attachFile(file) {
    try {
      setShot(await prepareScreenshot(file));
    } catch (err) {
      toast(err?.message || "Couldn't read that image.", 'error');
    }
  }

  async function capture() {
    const dialog = box.closest('.modal-backdrop');
    try {
      const shot = await captureScreen(() => dialog?.classList.add('fb-hidden'));
      if (shot) setShot(shot);
    } catch {
      toast("Couldn't capture the screen. Paste a screenshot instead.", 'error');
    } finally {
      dialog?.classList.remove('fb-hidden');
    }
  }

  function setShot(dataUrl) {
    if (state.closed) return;
    state.shot = dataUrl;
    clearChildren(preview);
    preview.hidden = !dataUrl;
    if (dataUrl) {
      preview.append(h('img', { src: dataUrl, alt: '' }), h('span', null, 'Screenshot attached'),
        h('button', { class: 'link', type: 'button', onClick: () => setShot(null) }, 'Remove'));
    }
  }

  // --- sending

  async function send() {
    if (state.sending) return;
    error.textContent = '';
    const body = text.value.trim();
    const thread = state.open;
    if (!body && !state.shot) {
      error.textContent = thread ? 'Write a reply first.' : 'Tell us a little about it first.';
      return;
    }
    if (!thread && !body) {
      error.textContent = 'Add a few words with the screenshot so we know what to look at.';
      return;
    }
    state.sending = true;
    sendBtn.disabled = true;
    const shot = state.shot;
    try {
      if (thread) {
        const answer = await feedbackRequest('POST', `/feedback/${encodeURIComponent(thread.id)}/messages`,
          { message: { body, ...(shot ? { screenshot: shot } : {}) } });
        if (state.closed) return;
        const { vesk_pending: pending, ...message } = answer ?? {};
        if (shot) message.local_screenshot = shot;
        thread.vesk_pending = Boolean(pending);
        thread.messages = [...(thread.messages ?? []), message];
        thread.last_author = 'user';
        thread.last_message_at = message.created_at ?? new Date().toISOString();
        toTop(thread);
        if (state.open === thread) {
          drawThread();
          if (thread.vesk_pending) pollReply(thread.id);
        }
      } else {
        const mail = email.value.trim();
        const created = await feedbackRequest('POST', '/feedback', {
          feedback: {
            kind: state.kind,
            title: [...body.split('\n')[0].trim()].slice(0, TITLE_MAX).join(''),
            body,
            ...(mail && !currentSession() ? { email: mail } : {}),
            ...(shot ? { screenshot: shot } : {}),
            platform: platformName(),
            app_version: await appVersion(),
            page: state.page,
            context: { screen: `${window.innerWidth}x${window.innerHeight}`, theme: document.documentElement.dataset.theme === 'dark' ? 'dark' : 'light' },
          },
        });
        markFeedbackSent();
        if (state.closed) return;
        if (shot && created?.messages?.[0]) created.messages[0].local_screenshot = shot;
        state.open = created;
        toTop(created);
        drawThread();
        log.querySelector('.fb-waiting')?.remove();
        const byEmail = (mail && !currentSession()) || currentSession();
        const sent = h('p', { class: 'fb-sent' },
          `Sent as ${created?.reference ?? ''}. The help team will reply right here${byEmail ? ', and by email' : ''}.`);
        log.insertBefore(sent, log.querySelector('.fb-typing'));
        if (created?.vesk_pending) pollReply(created.id);
      }
      text.value = '';
      setShot(null);
    } catch (err) {
      if (!state.closed) error.textContent = err?.message || "Couldn't send that. Try again in a moment.";
    } finally {
      state.sending = false;
      sendBtn.disabled = false;
    }
  }

  function toTop(thread) {
    const { messages, vesk_pending: _p, ...row } = thread;
    state.threads = [{ ...row, unread: false }, ...state.threads.filter((t) => t.id !== thread.id)];
    drawList();
  }

  // The help desk's answer: fetched after 2 s, then every 2.5 s, 31 times at most.
  function pollReply(id) {
    clearTimeout(state.poll);
    let left = 31;
    const step = async () => {
      if (state.closed || state.open?.id !== id || left-- <= 0) return;
      let t = null;
      try { t = await feedbackRequest('GET', `/feedback/${encodeURIComponent(id)}`); } catch { t = null; }
      if (state.closed || state.open?.id !== id) return;
      if (t && (!t.vesk_pending || (t.messages?.length ?? 0) !== (state.open.messages?.length ?? 0))) {
        keepLocalShots(t);
        take(t);
      }
      if (!t || t.vesk_pending) state.poll = setTimeout(step, 2500);
    };
    state.poll = setTimeout(step, 2000);
  }

  // A screenshot just sent is shown from the page, not fetched back.
  function keepLocalShots(fresh) {
    const local = new Map((state.open?.messages ?? []).filter((m) => m.local_screenshot).map((m) => [String(m.id), m.local_screenshot]));
    for (const m of fresh.messages ?? []) if (local.has(String(m.id))) m.local_screenshot = local.get(String(m.id));
  }

  // --- start

  feedbackRequest('GET', '/feedback/team').then((team) => {
    if (state.closed) return;
    clearChildren(presence);
    const members = Array.isArray(team?.team) ? team.team : [];
    const chipsRow = h('div', { class: 'fb-people' },
      members.map((m) => h('span', {
        class: `fb-person${m.online ? ' online' : ''}`, title: `${m.name} is ${m.online ? 'online' : 'away'}`,
      }, String(m.name))),
      team?.vesk ? h('span', { class: 'fb-person online', title: 'Hollis, our AI help desk, is here' },
        portrait('/img/hollis-sm.jpg', 'H', 'hollis small'), 'Hollis') : null);
    const line = presenceLine(team);
    if (line) presence.append(chipsRow, h('p', null, line));
  }, () => {});

  if (typeof draft === 'string' && draft) {
    // A draft opens as a new message the user reads and sends themselves.
    showNew(KINDS[kind] ? kind : 'bug', true);
    text.value = draft.slice(0, BODY_MAX);
    refreshList();
  } else if (thread !== undefined && thread !== null) {
    showNew('bug', false);
    refreshList().then(() => openThread(thread));
  } else if (KINDS[kind]) {
    showNew(kind, true);
    refreshList();
  } else {
    showNew('bug', false);
    refreshList().then(() => {
      const first = state.threads.find((t) => t.unread);
      if (first && !state.open && !text.value) openThread(first.id);
    });
  }
  if (!KINDS[kind] && !draft && (thread === undefined || thread === null)) box.classList.remove('fb-in-thread');
  return closeModal;
}
