// The plan reveal: a full-screen card with the wordmark and "Your Ondrel
// Plan is here" that opens as the questionnaire finishes, then, no sooner
// than seven seconds after it opened, the plan's move-in, loans and what is
// paid up front, its lead figures counting up. Text nodes only: the name and
// the place come from the user.
import { h } from '../../kit/dom.js';
import {
  revealText, formatFigure, countShare, countedValue, PLAN_DELAY_MS, DISCLAIMER, RATES_LINE, BUTTON,
} from '../road/reveal.js';
import './reveal.css';

const WORDMARK = 'QUORVEL';
const NO_PLACE = 'Your plan';

export function planReveal(root, name, { place = null } = {}) {
  const opened = performance.now();
  const plan = h('div', { class: 'sim-reveal-plan', hidden: true });
  const placeLine = h('div', { class: 'sim-headline-place' }, place || NO_PLACE);
  const el = h('div', { class: 'sim-headline sim-reveal', role: 'dialog', 'aria-label': 'Your Ondrel Plan is here' },
    h('div', { class: 'sim-headline-mark', 'aria-label': WORDMARK },
      [...WORDMARK].map((ch, i) => h('span', { class: 'sim-reveal-letter', style: { animationDelay: `${i * 90}ms` }, 'aria-hidden': 'true' }, ch))),
    h('div', { class: 'sim-headline-title' }, 'Your Ondrel Plan is here'),
    plan,
    placeLine);
  el.dataset.who = String(name ?? '');
  root.appendChild(el);

  let frame = 0;
  let timer = 0;
  let settle = null;
  let gone = false;

  // Each text's figures become spans; the lead ones count up.
  const counting = [];
  const partsOf = (parts) => parts.map((p) => {
    if (typeof p === 'string') return p;
    const span = h('span', { class: 'sim-reveal-num' }, formatFigure(p.value, p.fmt));
    if (p.lead) {
      counting.push({ span, ...p });
      span.textContent = formatFigure(0, p.fmt);
    }
    return span;
  });

  function fill(countdown) {
    counting.length = 0;
    const t = revealText(countdown, name);
    const block = [];
    if (t.headline.length) block.push(h('div', { class: 'sim-reveal-head' }, partsOf(t.headline)));
    for (const line of t.lines) block.push(h('p', { class: 'sim-reveal-line' }, partsOf(line)));
    const rows = [];
    for (const l of t.loans) rows.push(h('div', { class: 'sim-reveal-row' }, h('span', null, l.label), h('span', null, partsOf(l.parts))));
    if (t.upfront) {
      rows.push(h('div', { class: 'sim-reveal-row is-group' }, h('span', null, 'Paid up front'), h('span', null, partsOf(t.upfront.total))));
      for (const m of t.upfront.items) rows.push(h('div', { class: 'sim-reveal-row is-sub' }, h('span', null, m.label), h('span', null, partsOf(m.parts))));
    }
    if (t.after) rows.push(h('div', { class: 'sim-reveal-row is-group' }, h('span', null, "Once you're there"), h('span', null, partsOf(t.after))));
    if (rows.length) block.push(h('div', { class: 'sim-reveal-rows' }, rows));
    const button = h('button', {
      type: 'button',
      class: 'sim-reveal-go',
      onClick: () => { button.disabled = true; el.classList.add('is-going'); done(); },
    }, BUTTON);
    block.push(button);
    block.push(h('p', { class: 'sim-reveal-fine' }, DISCLAIMER,
      t.sources.length ? [' ', RATES_LINE, ' ', t.sources.join('; '), '.'] : null));
    plan.replaceChildren(...block);
    plan.hidden = false;
    el.classList.add('is-plan');
    button.focus({ preventScroll: true });
    count(performance.now());
  }

  function count(start) {
    if (!counting.length) return;
    const tick = () => {
      const ms = performance.now() - start;
      let more = false;
      counting.forEach((c, i) => {
        const share = countShare(ms, i);
        if (share < 1) more = true;
        c.span.textContent = formatFigure(countedValue(c.value, c.fmt, share), c.fmt);
      });
      frame = more && !gone ? requestAnimationFrame(tick) : 0;
    };
    tick();
  }

  function done() {
    const s = settle;
    settle = null;
    s?.();
  }

  return {
    el,
    place(text) { placeLine.textContent = text || NO_PLACE; },
    // Shows the plan once the card has been up seven seconds; resolves when
    // the user presses "See your homestead" (or the card goes).
    show(countdown) {
      done();
      const p = new Promise((resolve) => { settle = resolve; });
      if (gone) { done(); return p; }
      clearTimeout(timer);
      timer = setTimeout(() => { if (!gone) fill(countdown); }, Math.max(0, PLAN_DELAY_MS - (performance.now() - opened)));
      return p;
    },
    fadeOut(ms = 1500) {
      if (gone) return;
      gone = true;
      clearTimeout(timer);
      cancelAnimationFrame(frame);
      done();
      el.style.transition = `opacity ${ms}ms ease`;
      el.style.opacity = '0';
      el.style.pointerEvents = 'none';
      setTimeout(() => el.remove(), ms);
    },
    remove() {
      gone = true;
      clearTimeout(timer);
      cancelAnimationFrame(frame);
      done();
      el.remove();
    },
  };
}
