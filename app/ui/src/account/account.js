// The Account page: the name and avatar other members see.
import { accent, appendChildren, clearChildren, fig, h } from '../kit/dom.js';
import { toast } from '../kit/layers.js';
import { errorText } from '../data/call.js';
import { isDesktop } from '../data/mode.js';
import { currentAccount, loadAccount, saveAccount } from '../online/account.js';
import { avatarElement } from '../online/avatar.js';
import { sayIfSignedOut } from '../online/notice.js';
import { currentSession, onSessionChange, signOut } from '../online/session.js';
import { openSignIn } from '../online/signin.js';
import { memberSinceText } from './format.js';
import './account.css';

const DISPLAY_NAME_MAX = 40;

function avatarPicker(record) {
  let chosen = record.avatar_key ?? null;
  const avatars = Array.isArray(record.avatars) ? record.avatars : [];
  const group = h('div', { class: 'acct-avatars', role: 'radiogroup', 'aria-label': 'Avatar' });
  const buttons = avatars.map((a) => {
    const b = h('button', {
      class: 'acct-avatar', type: 'button', role: 'radio', title: a.key, 'aria-label': a.key,
      onClick: () => {
        chosen = a.key;
        for (const other of buttons) other.setAttribute('aria-checked', String(other === b));
      },
    }, a.emoji);
    b.setAttribute('aria-checked', String(a.key === chosen));
    return b;
  });
  group.append(...buttons);
  return { group, value: () => chosen };
}

export function Account(el) {
  let alive = true;
  let generation = 0;
  const page = h('div', { class: 'account-page' });
  el.append(page);

  function signedOut() {
    const ask = (form) => openSignIn(undefined, form).then(() => { if (alive) render(); });
    page.append(
      h('header', { class: 'view-head' },
        fig(9, 'Account'),
        h('h2', { class: 'view-title' }, accent('Your *account.*')),
        h('p', { class: 'lede' }, 'Sign in to talk with Wren, your AI guide, and to post in Listings and Connect. Your data packs, guides and plan work without an account.')),
      h('div', { class: 'acct-actions' },
        h('button', { class: 'btn btn-primary', type: 'button', onClick: () => ask('signin') }, 'Sign in'),
        h('button', { class: 'btn', type: 'button', onClick: () => ask('signup') }, 'Create an account')));
  }

  function show(record, mine) {
    clearChildren(page);
    const since = memberSinceText(record.member_since);
    const nameInput = h('input', {
      class: 'acct-input', type: 'text', maxLength: DISPLAY_NAME_MAX, placeholder: 'The name other members see',
      value: record.display_name ?? record.name ?? '', 'aria-label': 'Display name',
    });
    const picker = avatarPicker(record);
    const error = h('p', { class: 'acct-error', role: 'alert' });
    const save = h('button', { class: 'btn btn-primary', type: 'submit' }, 'Save');
    const form = h('form', { class: 'acct-form' },
      h('label', { class: 'acct-field' }, h('span', { class: 'acct-label' }, 'Display name'), nameInput),
      h('div', { class: 'acct-field' }, h('span', { class: 'acct-label' }, 'Avatar'), picker.group),
      h('p', { class: 'acct-note' }, 'Your avatar shows top right and on your Connect card. Your email is never shown to other members.'),
      error,
      h('div', null, save));
    form.addEventListener('submit', async (e) => {
      e.preventDefault();
      error.textContent = '';
      save.disabled = true;
      const name = nameInput.value.trim();
      try {
        const saved = await saveAccount({ display_name: name || null, avatar_key: picker.value() });
        if (!alive) return;
        toast('Saved', 'ok');
        if (mine === generation) show(saved, mine);
      } catch (err) {
        if (!alive) return;
        if (mine !== generation) {
          sayIfSignedOut(err);
          return;
        }
        error.textContent = errorText(err);
        save.disabled = false;
      }
    });

    appendChildren(page, [
      h('header', { class: 'acct-head' },
        avatarElement(record, 76),
        h('div', { class: 'acct-who' },
          fig(9, 'Account'),
          h('h2', { class: 'acct-name' }, record.name ?? ''),
          record.email ? h('div', { class: 'acct-email' }, record.email) : null,
          since ? h('div', { class: 'acct-since' }, since) : null)),
      record.sample
        ? h('p', { class: 'acct-sample' }, 'Preview: this is a sample account. Nothing here is saved to Quorvel.')
        : null,
      h('div', { class: 'acct-cards' },
        h('section', { class: 'card acct-card' }, fig('9c', 'Profile'), form),
        h('section', { class: 'card acct-card' },
          fig('9d', 'More'),
          h('ul', { class: 'acct-more' },
            isDesktop ? h('li', null, h('a', { href: '#/library' }, 'Library: your data packs')) : null,
            h('li', null, h('a', { href: '#/connect/profile' }, "Connect profile: interests, stage, where you're heading")),
            h('li', null, h('button', { class: 'link', type: 'button', onClick: () => signOut() }, 'Sign out')))))]);
  }

  function render() {
    const mine = ++generation;
    clearChildren(page);
    if (!currentSession()) {
      signedOut();
      return;
    }
    const kept = currentAccount();
    let shown = false;
    if (kept) {
      show(kept, mine);
      shown = true;
    } else {
      page.append(h('p', { class: 'muted acct-loading' }, 'Loading your account…'));
    }
    loadAccount().then((record) => {
      // The same record again keeps the form as the user may be typing in it.
      if (alive && mine === generation && !(shown && JSON.stringify(record) === JSON.stringify(kept))) show(record, mine);
    }, (err) => {
      if (!alive) return;
      if (mine !== generation) {
        sayIfSignedOut(err);
        return;
      }
      if (!shown) {
        clearChildren(page);
        page.append(h('p', { class: 'acct-error' }, errorText(err)));
      }
    });
  }

  const stop = onSessionChange(render);
  render();
  return () => {
    alive = false;
    stop();
  };
}
