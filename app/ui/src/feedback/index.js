// The feedback chat's entry points: the chat itself loads on first use.
export { attachUnreadBadge, refreshUnread, unreadCount, wantsFeedbackOpen } from './badge.js';

export function openFeedback(options) {
  return import('./chat.js').then((m) => m.openFeedback(options ?? {}));
}
