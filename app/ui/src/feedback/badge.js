// The unread-replies count shared by every Feedback button, and its polling.
import { h } from '../kit/dom.js';
import { currentSession, onSessionChange } from '../online/session.js';
import { hasSentFeedback } from './device.js';
import { badgeText } from './logic.js';
import { feedbackRequest } from './request.js';
import './badge.css';

const FIRST_MS = 2500;
const EVERY_MS = 10 * 60 * 1000;
const AFTER_SESSION_MS = 300;

let count = 0;
const badges = new Set();
let polling = false;

function draw({ button, span }) {
  const text = badgeText(count);
  span.textContent = text;
  span.hidden = !text;
  button.classList.toggle('has-unread', Boolean(text));
}

export function unreadCount() {
  return count;
}

export function setUnread(n) {
  count = Math.max(0, Math.floor(Number(n) || 0));
  for (const b of badges) draw(b);
}

// Failures leave the last count; nothing is shown for them. Replies are only
// looked for once there can be any: feedback sent from here, or an account.
export function refreshUnread() {
  if (!hasSentFeedback() && !currentSession()) return Promise.resolve();
  return feedbackRequest('GET', '/feedback').then((answer) => {
    if (typeof answer?.unread === 'number') setUnread(answer.unread);
  }, () => {});
}

function startPolling() {
  if (polling) return;
  polling = true;
  setTimeout(refreshUnread, FIRST_MS);
  setInterval(refreshUnread, EVERY_MS);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') refreshUnread();
  });
  onSessionChange(() => setTimeout(refreshUnread, AFTER_SESSION_MS));
}

export { wantsFeedbackOpen } from './logic.js';

export function attachUnreadBadge(button) {
  const span = h('span', { class: 'fb-badge', 'aria-label': 'Unread replies', hidden: true });
  button.appendChild(span);
  const badge = { button, span };
  badges.add(badge);
  draw(badge);
  startPolling();
}
