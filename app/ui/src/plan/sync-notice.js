// Plan sync's question when another account's plan was set aside on signing
// in. Loaded only when needed; its styles are in the sign-in sheet
// (online.css), loaded wherever one can sign in.
import { accent, fig, h } from '../kit/dom.js';
import { modal } from '../kit/layers.js';

// Answers "keep" or "fresh"; closing the question keeps the plan.
export function askAboutKept() {
  return new Promise((resolve) => {
    let choice = 'keep';
    const choose = (c) => () => { choice = c; close(); };
    const option = (label, hint, cls, c) => h('button', { class: `btn ${cls} ps-choice`, type: 'button', onClick: choose(c) },
      h('strong', null, label), h('span', { class: 'ps-hint' }, hint));
    const close = modal(h('div', { class: 'ps-kept' },
      fig('·', 'Your plan'),
      h('h2', { class: 'si-title' }, accent('A plan from *another account* is on this device.')),
      h('p', { class: 'si-lede' },
        'It was made while someone else was signed in, so it is not shown as your plan and is not saved to your account. '
        + 'What should happen to it?'),
      h('div', { class: 'ps-choices' },
        option('Keep it on this device for them', 'It comes back when they sign in here again.', 'btn-primary', 'keep'),
        option('Start fresh', 'Remove it from this device. Anything they saved to their account stays there.', '', 'fresh'))),
    { label: 'A plan from another account', onClose: () => resolve(choice) });
  });
}
