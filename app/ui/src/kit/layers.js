// Toasts, modal dialogs and the loading mark.
import { h } from './dom.js';
import { iconElement } from './icons.js';

let toastBox = null;

export function toast(text, kind = 'info', duration = 3200, action) {
  if (!toastBox || !toastBox.isConnected) {
    toastBox = h('div', { class: 'toasts', role: 'status', 'aria-live': 'polite' });
    document.body.appendChild(toastBox);
  }
  const el = h('div', { class: `toast toast-${kind}` },
    iconElement(kind === 'ok' ? 'check' : 'info', 16),
    h('span', { class: 'toast-text' }, String(text)));
  const remove = () => el.remove();
  if (action) {
    el.appendChild(h('button', {
      class: 'toast-action', type: 'button',
      onClick: () => { remove(); action.run(); },
    }, action.label));
  }
  toastBox.appendChild(el);
  requestAnimationFrame(() => el.classList.add('in'));
  setTimeout(() => {
    el.classList.remove('in');
    el.classList.add('out');
    setTimeout(remove, 300);
  }, duration);
  return el;
}

export function modal(content, options = {}) {
  const { wide = false, label = 'Dialog', onClose } = options;
  let closed = false;
  const closeBtn = h('button', { class: 'modal-close', type: 'button', 'aria-label': 'Close' },
    iconElement('close', 16));
  const dialog = h('div', {
    class: wide ? 'modal modal-wide' : 'modal',
    role: 'dialog', 'aria-modal': 'true', 'aria-label': label,
  }, closeBtn, content);
  const backdrop = h('div', { class: 'modal-backdrop' }, dialog);

  const onKey = (e) => {
    if (e.key !== 'Escape' || closed) return;
    // Only the topmost dialog answers, and nothing below it sees the key.
    const open = document.querySelectorAll('.modal-backdrop:not(.closing)');
    if (open[open.length - 1] !== backdrop) return;
    e.stopImmediatePropagation();
    e.preventDefault();
    close();
  };
  function close() {
    if (closed) return;
    closed = true;
    backdrop.classList.remove('in');
    backdrop.classList.add('closing');
    document.removeEventListener('keydown', onKey, true);
    setTimeout(() => {
      backdrop.remove();
      if (onClose) onClose();
    }, 220);
  }
  closeBtn.addEventListener('click', close);
  // Only a press that starts on the backdrop itself closes; a drag out of the dialog does not.
  backdrop.addEventListener('mousedown', (e) => { if (e.target === backdrop) close(); });
  document.addEventListener('keydown', onKey, true);
  document.body.appendChild(backdrop);
  requestAnimationFrame(() => backdrop.classList.add('in'));
  setTimeout(() => {
    const first = [...dialog.querySelectorAll('input, button')].find((el) => el !== closeBtn);
    // Late on a busy machine: never take the focus from a field already chosen.
    if (first && !closed && !dialog.contains(document.activeElement)) first.focus();
  }, 60);
  return close;
}

export function loadingMark(text = 'Loading') {
  const mark = h('span', { class: 'qv-loading-mark' });
  mark.innerHTML = '<svg width="56" height="56" viewBox="0 0 56 56" aria-hidden="true">'
    + '<circle cx="28" cy="28" r="26" fill="none" stroke="currentColor" stroke-width="1.5"/>'
    + '<g class="qv-spin"><path d="M28 10L44 38H12z" fill="none" stroke="currentColor" stroke-width="1.5" stroke-linejoin="round"/></g>'
    + '<circle cx="28" cy="29" r="3" fill="var(--marker)"/></svg>';
  return h('div', { class: 'qv-loading', role: 'status', 'aria-live': 'polite' },
    mark, h('span', { class: 'qv-loading-text' }, text));
}
