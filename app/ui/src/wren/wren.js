// Ask Wren: the AI guide's chat view at /wren. Answers are built from text
// nodes only; links open outside the program and only on secure addresses.
import { accent, clearChildren, fig, h } from '../kit/dom.js';
import { navigate } from '../kit/bus.js';
import { toast } from '../kit/layers.js';
import { httpAddress, openExternal } from '../data/shell.js';
import { onAccountChange } from '../online/account.js';
import { currentSession, onSessionChange } from '../online/session.js';
import { openSignIn } from '../online/signin.js';
import { pathPart } from '../online/client.js';
import { pictureUrl } from '../online/pictures.js';
import { modelCard } from './card.js';
import { parseMarkdown, pickVoice, sentences, speechText } from './markdown.js';
import { askWren, guideRequest } from './request.js';
import './wren.css';

export const STARTERS = [
  'What are the cheapest counties in Tennessee where I can live in a tiny house on wheels?',
  'How big a solar system do I need for a small cabin?',
  'How do I set up a composting toilet, and what do I cover it with?',
  'Show me a yurt in 3D and tell me what one costs to live in.',
];

export const TIPS = [
  'Before you buy land, walk it after a hard rain. Watch where the water goes.',
  'Size your solar for December, not June.',
  'Call the county before you buy. A five-minute phone call can save you five years.',
  'Water first. Then shelter. Then power. Everything else can wait.',
  "Cut your load before you buy more batteries. It's the cheapest power there is.",
  'Stack your firewood a year ahead. Green wood just smokes and sulks.',
  'A good neighbor is worth more than a good generator.',
  "Plant fruit trees your first spring. They're the slowest thing you'll ever wait on.",
  "Every gallon of rain off your roof is a gallon you didn't pump.",
  "Start small. A garden you can keep beats a farm you can't.",
  'Measure twice, cut once, and ask the inspector before you pour concrete.',
  "Free land won't set you free. Low bills, good water and no debt will.",
];

const PLACEHOLDER = 'Ask Wren about land, rules, solar, water, anything off-grid…';
const LISTENING = "Listening… tap the mic again when you're done";

const Recognition = globalThis.SpeechRecognition ?? globalThis.webkitSpeechRecognition ?? null;
const synth = typeof speechSynthesis !== 'undefined' && typeof SpeechSynthesisUtterance !== 'undefined' ? speechSynthesis : null;

let voice;
if (synth && typeof synth.addEventListener === 'function') {
  synth.addEventListener('voiceschanged', () => { voice = undefined; });
}
function chosenVoice() {
  if (voice === undefined) voice = pickVoice(synth.getVoices());
  return voice;
}

function portrait(src, size, cls) {
  const img = h('img', { src, alt: '', width: size, height: size, onError: () => img.remove() });
  return h('span', { class: cls, dataset: { initial: 'W' } }, img);
}

function inlineNodes(runs) {
  return runs.map((run) => {
    if (run.t === 'bold') return h('strong', null, inlineNodes(run.v));
    if (run.t === 'link') {
      return h('a', {
        href: run.href, target: '_blank', rel: 'noopener noreferrer',
        onClick: (e) => {
          e.preventDefault();
          openExternal(run.href).catch((err) => console.warn('[wren] could not open', err));
        },
      }, run.v);
    }
    return run.v;
  });
}

// The answer's Markdown as elements.
export function renderMarkdown(text) {
  return parseMarkdown(text).map((block) => (block.type === 'p'
    ? h('p', null, inlineNodes(block.inline))
    : h(block.type, null, block.items.map((item) => h('li', null, inlineNodes(item))))));
}

// A picture shows only when it comes from the service itself, fetched with
// the session; one from anywhere else is never asked for.
function mediaNode(m) {
  if (m?.type === 'model') return modelCard(m);
  const url = httpAddress(m?.url);
  if (!url) return null;
  const img = h('img', { alt: String(m.title ?? '') });
  const figure = h('figure', { class: 'wren-pic', hidden: true },
    h('a', { href: url, target: '_blank', rel: 'noopener noreferrer', onClick: (e) => { e.preventDefault(); openExternal(url).catch(() => {}); } },
      img, h('span', null, 'Open full size')),
    h('figcaption', null, h('strong', null, String(m.title ?? '')), m.guide ? h('span', null, `${m.guide} guide`) : null));
  pictureUrl(url).then((src) => {
    if (src) {
      img.src = src;
      figure.hidden = false;
    } else figure.remove();
  });
  return figure;
}

export function Orrin(el) {
  const state = { open: null, busy: false, dictation: null, left: false, speaking: null };

  const chats = h('nav', { class: 'wren-chats', 'aria-label': 'Your chats with Wren' });
  const thread = h('div', { class: 'wren-thread', role: 'log', 'aria-live': 'polite' });
  const input = h('textarea', { class: 'wren-input', rows: 1, maxlength: 2000, placeholder: PLACEHOLDER, 'aria-label': 'Your question' });
  const sendBtn = h('button', { class: 'btn btn-primary wren-send', type: 'submit' }, 'Send');
  const mic = Recognition ? h('button', {
    class: 'wren-mic', type: 'button', title: 'Speak instead of typing. Tap again to stop.', 'aria-pressed': 'false',
    'aria-label': 'Dictate', onClick: () => dictate(),
  }, '🎤') : null;
  const form = h('form', { class: 'wren-composer', onSubmit: (e) => { e.preventDefault(); ask(input.value); } },
    mic, input, sendBtn);
  el.append(h('div', { class: 'wren' },
    h('aside', { class: 'wren-side' },
      fig('A', 'Ask Wren · AI guide'),
      h('h2', { class: 'view-title' }, accent('Your *guide.*')),
      chats,
      h('p', { class: 'wren-fine' },
        "Wren is an AI guide built from a team member's know-how and Quorvel's own guides and data. "
        + 'He can still get things wrong: check the rules with the county before you build. ',
        h('a', { href: '#/help', onClick: (e) => { e.preventDefault(); navigate('/help'); } }, 'Help'))),
    h('section', { class: 'wren-main' }, thread, form)));

  const grow = () => {
    input.style.height = 'auto';
    input.style.height = `${Math.min(160, input.scrollHeight)}px`;
  };
  input.addEventListener('input', grow);
  input.addEventListener('keydown', (e) => {
    if (e.key === 'Enter' && !e.shiftKey && !e.isComposing) {
      e.preventDefault();
      ask(input.value);
    }
  });

  const scrollEnd = () => { thread.scrollTop = thread.scrollHeight; };

  function hello() {
    state.open = null;
    clearChildren(thread);
    const tip = TIPS[Math.floor(Math.random() * TIPS.length)];
    thread.append(h('div', { class: 'wren-hello' },
      portrait('/img/wren.jpg', 168, 'wren-portrait'),
      h('h2', { class: 'wren-hello-title' }, accent('Ask *Wren.*')),
      h('p', { class: 'lede' }, "Your AI off-grid guide, built from Wren's own know-how. I know every Quorvel guide, score and county rule. "
        + 'Type or tap the mic to talk, and I can show you 3D models and drawings of the builds.'),
      h('p', { class: 'wren-tip' }, "Wren's tip: ", `“${tip}”`),
      h('div', { class: 'wren-starters' }, STARTERS.map((q) => h('button', {
        class: 'btn wren-starter', type: 'button', onClick: () => ask(q),
      }, q)))));
    drawChats();
  }

  let list = [];
  function drawChats() {
    clearChildren(chats);
    if (!currentSession()) return;
    chats.append(h('button', { class: `wren-chat-new${state.open === null ? ' on' : ''}`, type: 'button', onClick: () => hello() }, '+ New chat'));
    for (const c of list) {
      chats.append(h('div', { class: `wren-chat${String(state.open) === String(c.id) ? ' on' : ''}` },
        h('button', { class: 'wren-chat-open', type: 'button', title: String(c.title ?? ''), onClick: () => openChat(c.id) }, String(c.title ?? '')),
        h('button', { class: 'wren-chat-del', type: 'button', title: 'Delete chat', 'aria-label': 'Delete chat', onClick: () => remove(c.id) }, '×')));
    }
  }

  async function refreshChats() {
    if (!currentSession()) { list = []; drawChats(); return; }
    try {
      const answer = await guideRequest('GET', '/orrin/conversations');
      if (state.left) return;
      list = Array.isArray(answer?.conversations) ? answer.conversations : list;
    } catch { /* the list stays as it was */ }
    drawChats();
  }

  async function openChat(id) {
    try {
      const chat = await guideRequest('GET', `/orrin/conversations/${pathPart(id)}`);
      if (state.left) return;
      state.open = chat?.id ?? id;
      clearChildren(thread);
      for (const m of Array.isArray(chat?.messages) ? chat.messages : []) {
        thread.append(m.role === 'user' ? userBubble(m.content) : replyBubble(m));
      }
      scrollEnd();
      refreshChats();
    } catch (err) {
      toast(err?.message || String(err), 'error');
    }
  }

  async function remove(id) {
    if (!window.confirm('Delete this chat?')) return;
    try {
      await guideRequest('DELETE', `/orrin/conversations/${pathPart(id)}`);
    } catch (err) {
      toast(err?.message || String(err), 'error');
    }
    if (state.left) return;
    if (String(state.open) === String(id)) hello();
    refreshChats();
  }

  function userBubble(text) {
    return h('div', { class: 'wren-msg mine' }, h('div', { class: 'wren-bubble' }, String(text ?? '')));
  }

  function replyBubble(m) {
    const content = String(m?.content ?? '');
    const sources = Array.isArray(m?.sources) ? m.sources.filter((s) => httpAddress(s?.url)) : [];
    const media = (Array.isArray(m?.media) ? m.media : []).map(mediaNode).filter(Boolean);
    const hear = synth ? h('button', { class: 'wren-hear', type: 'button', title: 'Hear Wren say this' }, '▶ Hear') : null;
    hear?.addEventListener('click', () => speak(content, hear));
    return h('div', { class: 'wren-msg theirs' },
      portrait('/img/wren-sm.jpg', 28, 'wren-avatar'),
      h('div', { class: 'wren-bubble' },
        h('div', { class: 'wren-md' }, renderMarkdown(content)),
        media.length ? h('div', { class: 'wren-media' }, media) : null,
        h('div', { class: 'wren-sources' }, hear,
          sources.length ? h('span', null, 'From ', sources.map((s) => {
            const url = httpAddress(s.url);
            return h('a', { href: url, target: '_blank', rel: 'noopener noreferrer', onClick: (e) => { e.preventDefault(); openExternal(url).catch(() => {}); } },
              String(s.title || url));
          })) : null)));
  }

  async function ask(raw) {
    const question = String(raw ?? '').trim();
    if (!question || state.busy) return;
    if (!currentSession()) {
      const signedIn = await openSignIn('Sign in to chat with Wren, your AI off-grid guide.');
      if (!signedIn || state.left) return;
      refreshChats();
    }
    const fresh = state.open === null;
    if (fresh) clearChildren(thread);
    state.busy = true;
    sendBtn.disabled = true;
    input.value = '';
    grow();
    stopDictation();
    thread.append(userBubble(question));
    const typing = h('div', { class: 'wren-msg theirs wren-typing', 'aria-label': 'Wren is typing' },
      portrait('/img/wren-sm.jpg', 28, 'wren-avatar'),
      h('div', { class: 'wren-bubble' }, h('span', { class: 'wren-dots' }, h('i'), h('i'), h('i'))));
    thread.append(typing);
    scrollEnd();
    try {
      const answer = await askWren(question, state.open);
      if (state.left) return;
      state.open = answer?.conversation_id ?? state.open;
      typing.replaceWith(replyBubble(answer?.reply));
      if (fresh) refreshChats();
    } catch (err) {
      if (state.left) return;
      typing.remove();
      thread.append(h('p', { class: 'wren-error', role: 'alert' }, err?.message || String(err)));
    } finally {
      if (!state.left) {
        state.busy = false;
        sendBtn.disabled = false;
        scrollEnd();
        input.focus();
      }
    }
  }

  function stopSpeech() {
    if (!synth) return;
    synth.cancel();
    if (state.speaking) state.speaking.textContent = '▶ Hear';
    state.speaking = null;
  }

  function speak(content, button) {
    const was = state.speaking;
    stopSpeech();
    if (was === button) return;
    const parts = sentences(speechText(content));
    if (!parts.length) return;
    state.speaking = button;
    button.textContent = '■ Stop';
    let i = 0;
    const next = () => {
      if (state.speaking !== button || i >= parts.length) {
        if (state.speaking === button) stopSpeech();
        return;
      }
      const u = new SpeechSynthesisUtterance(parts[i++]);
      const v = chosenVoice();
      if (v) u.voice = v;
      u.rate = 1.02;
      u.pitch = 0.95;
      u.onend = next;
      u.onerror = () => { if (state.speaking === button) stopSpeech(); };
      synth.speak(u);
    };
    next();
  }

  function stopDictation() {
    if (!state.dictation) return;
    try { state.dictation.stop(); } catch { /* already ended */ }
  }

  function dictate() {
    if (state.dictation) { stopDictation(); return; }
    stopSpeech();
    const kept = input.value.replace(/\s+$/, '');
    const rec = new Recognition();
    rec.lang = navigator.language || 'en-US';
    rec.interimResults = true;
    rec.continuous = true;
    state.dictation = rec;
    mic.setAttribute('aria-pressed', 'true');
    mic.classList.add('on');
    input.placeholder = LISTENING;
    rec.onresult = (e) => {
      const said = [...e.results].map((r) => r[0]?.transcript ?? '').join(' ').trim();
      input.value = kept ? `${kept} ${said}` : said;
      grow();
    };
    rec.onerror = (e) => {
      if (e.error === 'no-speech' || e.error === 'aborted') return;
      toast(e.error === 'not-allowed' ? 'Microphone access was blocked. Allow it in your browser settings.' : `Voice input failed (${e.error}).`, 'error');
    };
    rec.onend = () => {
      if (state.dictation !== rec) return;
      state.dictation = null;
      mic.setAttribute('aria-pressed', 'false');
      mic.classList.remove('on');
      input.placeholder = PLACEHOLDER;
      input.setSelectionRange(input.value.length, input.value.length);
    };
    try {
      rec.start();
    } catch (err) {
      rec.onend();
      toast(`Voice input failed (${err?.message || err}).`, 'error');
    }
  }

  const stopSession = onSessionChange(() => refreshChats());
  const stopAccount = onAccountChange(() => refreshChats());
  hello();
  refreshChats();

  return () => {
    state.left = true;
    stopDictation();
    stopSpeech();
    stopSession();
    stopAccount();
  };
}
