// The top bar's account button: "Sign in" when signed out, the member's
// avatar (to the Account page) when signed in.
import { clearChildren, h } from '../kit/dom.js';
import { navigate } from '../kit/bus.js';
import { iconElement } from '../kit/icons.js';
import { isDesktop } from '../data/mode.js';
import { currentAccount, loadAccount, onAccountChange } from './account.js';
import { avatarElement } from './avatar.js';
import { sayIfSignedOut } from './notice.js';
import { currentSession, onSessionChange, sessionUserId } from './session.js';
import { openSignIn } from './signin.js';
import './online.css';

// A session the service has ended is said here too: no page may be asking.
function loadForTopBar() {
  loadAccount().catch((err) => {
    if (!sayIfSignedOut(err)) console.warn('account: load failed', err);
  });
}

export function accountButton() {
  const btn = h('button', { class: 'account-btn', type: 'button' });
  btn.addEventListener('click', () => {
    if (currentSession()) navigate('/account');
    else openSignIn();
  });

  function draw() {
    clearChildren(btn);
    const session = currentSession();
    if (!session) {
      btn.classList.remove('signed-in');
      btn.title = 'Sign in for Ask Wren, Places and Connect';
      btn.removeAttribute('aria-label');
      btn.append(iconElement('user', 16), h('span', null, 'Sign in'));
      return;
    }
    const who = currentAccount() ?? { name: session.user?.name ?? '' };
    btn.classList.add('signed-in');
    btn.title = `${who.name}: your account`;
    btn.setAttribute('aria-label', 'Your account');
    btn.append(avatarElement(who, 30));
  }

  let userId = sessionUserId();
  onSessionChange(() => {
    const next = sessionUserId();
    if (next !== null && next !== userId && isDesktop) loadForTopBar();
    userId = next;
    draw();
  });
  onAccountChange(draw);
  draw();
  if (userId !== null && isDesktop) loadForTopBar();
  return btn;
}
