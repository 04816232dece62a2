// A member's round avatar: the chosen emoji, else the name's first letter.
import { h } from '../kit/dom.js';

export function avatarElement(account, size) {
  const emoji = typeof account?.avatar_emoji === 'string' && account.avatar_emoji ? account.avatar_emoji : null;
  const name = typeof account?.name === 'string' ? account.name.trim() : '';
  const initial = name ? [...name][0].toUpperCase() : '?';
  return h('span', {
    class: emoji ? 'avatar avatar-emoji' : 'avatar',
    'aria-hidden': 'true',
    style: { width: `${size}px`, height: `${size}px`, fontSize: `${Math.round(size * (emoji ? 0.56 : 0.4))}px` },
  }, emoji ?? initial);
}
