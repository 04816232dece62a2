// The Help page: the way into the feedback chat, how-tos and the glossary.
import { accent, clearChildren, fig, h } from '../kit/dom.js';
import { navigate } from '../kit/bus.js';
import { iconElement } from '../kit/icons.js';
import { openExternal } from '../data/shell.js';
import { slot } from '../app/slots.js';
import { RELEASE_LOG, STATUS_PAGE } from '../online/settings.js';
import { HOW_TOS, matchTerms, unreadText } from './content.js';
import './help.css';

// The feedback chat, when this build has it: kind "bug", "feature",
// "question", or none for the list of conversations.
function chatButton(attrs, kind, ...children) {
  const open = slot('openFeedback');
  return h('button', {
    type: 'button', ...attrs, disabled: !open,
    onClick: () => open?.({ kind, page: '/help' }),
  }, ...children);
}

function outsideLink(label, line, url) {
  return h('a', {
    class: 'help-out', href: url, target: '_blank', rel: 'noopener noreferrer',
    onClick: (e) => {
      e.preventDefault();
      openExternal(url).catch((err) => console.warn('help: could not open', url, err));
    },
  },
  h('span', { class: 'help-out-label' }, label, iconElement('external', 14)),
  h('span', { class: 'help-out-line' }, line));
}

function howTo({ number, question, steps }, open) {
  return h('details', { class: 'help-howto', open },
    h('summary', null, h('span', { class: 'help-num' }, number), h('span', null, question)),
    h('ol', null, steps.map((step) => h('li', null, typeof step === 'string'
      ? step
      : h('a', { href: `#${step.to}`, onClick: (e) => { e.preventDefault(); navigate(step.to); } }, step.text)))));
}

function glossary() {
  const list = h('dl', { class: 'help-terms' });
  const input = h('input', {
    class: 'help-search', type: 'search', placeholder: 'Search terms', 'aria-label': 'Search the glossary',
  });
  const draw = () => {
    clearChildren(list);
    const terms = matchTerms(input.value);
    if (!terms.length) {
      list.append(h('p', { class: 'help-none' }, 'No term matches. ',
        chatButton({ class: 'link' }, 'feature', 'Ask us to add it.')));
      return;
    }
    for (const t of terms) list.append(h('dt', null, t.term), h('dd', null, t.definition));
  };
  input.addEventListener('input', draw);
  draw();
  return h('section', { class: 'help-section' },
    h('div', { class: 'help-section-head' }, h('h3', null, 'Terms'), input),
    list);
}

export function Help(el) {
  const unread = Number(slot('feedbackUnread')?.() ?? 0);
  const wren = h('img', { src: '/img/wren.jpg', alt: '', width: 128, height: 128, onError: () => wren.remove() });
  const cards = [
    ['bug', 'Report a bug', 'Something broken or confusing? Tell us and add a screenshot.', 'alert'],
    ['feature', 'Suggest a feature', 'An idea that would make Quorvel better for you?', 'seedling'],
    ['question', 'Ask a question', 'Ask anything about the app and the help team will answer.', 'thread'],
  ];
  el.append(h('div', { class: 'help-page' },
    h('header', { class: 'help-head' },
      h('div', null,
        fig('?', 'Help'),
        h('h2', { class: 'view-title' }, accent('How can we *help?*')),
        h('p', { class: 'lede' }, 'Our help team reads every message, replies right here in the app and ships fixes as updates.')),
      h('figure', { class: 'help-wren' },
        h('span', { class: 'help-wren-pic', dataset: { initial: 'W' } }, wren),
        h('figcaption', null, h('strong', null, 'Wren'), h('span', null, 'Your AI guide')))),
    h('div', { class: 'help-actions' }, cards.map(([kind, title, line, ico]) =>
      chatButton({ class: 'card help-action', dataset: { kind } }, kind,
        iconElement(ico, 20), h('span', { class: 'help-action-title' }, title), h('span', { class: 'help-action-line' }, line)))),
    chatButton({ class: 'help-row' }, undefined,
      h('span', null, unreadText(unread), 'Your conversations with us'), iconElement('chevron', 16)),
    h('div', { class: 'help-links' },
      outsideLink('App status', 'Is everything up and working?', STATUS_PAGE),
      outsideLink("What's new", 'The release log: every update we ship', RELEASE_LOG)),
    h('section', { class: 'help-section' },
      h('h3', null, 'How to'),
      HOW_TOS.map((item, i) => howTo(item, i === 0))),
    glossary(),
    h('p', { class: 'help-foot' }, 'Still stuck? ',
      chatButton({ class: 'link' }, 'question', 'Ask us'),
      ' and tell us what you were trying to do. We answer in the app, and by email if you leave one.')));
}
