// The feedback chat: threads of bug reports, ideas and questions, their
// messages and screenshots, the unread count, and an automatic stand-in for
// the AI help desk. A thread belongs to its account when it was sent signed
// in, else to the device id the program sends with every request.
import { randomBytes } from 'node:crypto';
import { fail, invalid } from '../lib/http.mjs';
import { readDataUrl } from '../lib/images.mjs';
import { accountOwner } from '../lib/quota.mjs';
import { EMAIL_MAX, isEmail } from '../lib/text.mjs';

export const DEVICE_ID = /^[A-Za-z0-9_-]{32,128}$/;
export const BODY_MAX = 10000;
export const TITLE_MAX = 200;
export const SCREENSHOT_MAX = 4 * 1024 * 1024;
export const SCREENSHOT_SIDE = 2400;
// Each context field (platform, version, page, screen, theme).
export const CONTEXT_MAX = 500;
// A screenshot's data URL is a third larger than its bytes; room for the text too.
const POST_MAX = Math.ceil(SCREENSHOT_MAX / 3) * 4 + 256 * 1024;
const TOO_FAST = 'You are sending too fast. Wait a minute and try again.';
const NO_OWNER = 'Sign in, or let the app keep its device id, so that your conversation can be found again.';

export const KINDS = { bug: 'B', feature: 'F', question: 'Q' };
const STATUS_LABELS = { received: 'Received', answered: 'Answered', planned: 'Planned', fixed: 'Fixed' };

export const HELP_DESK_REPLY = 'This reply comes from the development service, standing in for Hollis: it is automatic and '
  + 'nobody has read your message. With the real service, Hollis answers here within seconds and the help team follows up.';

// Sending: a few messages at once, then one every 30 seconds, per account or
// device; and per address too, since a device id is the sender's own choice.
export const FEEDBACK_LIMITS = {
  send: { burst: 10, perSecond: 1 / 30 },
  sendAddress: { burst: 20, perSecond: 1 / 15 },
};

const text = (v) => (typeof v === 'string' ? v : '');

export function feedbackArea({ replyMs = 1500, limits = FEEDBACK_LIMITS, team = [] } = {}) {
  return function feedback(service) {
    const threads = new Map();
    const screenshots = new Map();
    const limiter = service.limiter({ ...FEEDBACK_LIMITS, ...limits });
    let nextThread = 1;
    let nextMessage = 1;
    const iso = () => new Date(service.now()).toISOString();

    function who(req) {
      const device = text(req.headers['x-feedback-device']);
      return { user: req.user, device: DEVICE_ID.test(device) ? device : null };
    }

    // The account's threads and this device's threads sent signed out.
    function visible(thread, { user, device }) {
      if (thread.user_id !== null) return Boolean(user) && user.id === thread.user_id;
      return device !== null && thread.device === device;
    }

    // The help desk's answer is written once its time has come, when the
    // thread is next read.
    function settle(thread) {
      if (!thread.pending_until || service.now() < thread.pending_until) return;
      thread.pending_until = null;
      const at = iso();
      thread.messages.push({
        id: nextMessage++, author: 'vesk', author_name: 'Hollis', body: HELP_DESK_REPLY, created_at: at, screenshot: null,
      });
      thread.last_author = 'vesk';
      thread.last_message_at = at;
      thread.unread = true;
    }

    function find(id, caller) {
      const thread = threads.get(Number(id));
      if (!thread || !visible(thread, caller)) throw fail(404, 'That conversation is gone.');
      settle(thread);
      return thread;
    }

    function summary(t) {
      return {
        id: t.id, reference: t.reference, kind: t.kind, title: t.title, status: t.status,
        status_label: STATUS_LABELS[t.status], open: t.open, last_author: t.last_author, unread: t.unread,
        created_at: t.created_at, last_message_at: t.last_message_at,
      };
    }

    const whole = (t) => ({ ...summary(t), messages: t.messages, vesk_pending: t.pending_until !== null });

    function throttle(caller, address) {
      const key = caller.user ? `account ${caller.user.id}` : caller.device ? `device ${caller.device}` : `address ${address}`;
      limiter.check('send', key, TOO_FAST);
      limiter.check('sendAddress', address, TOO_FAST);
    }

    // Stored bytes count against the account, or against the address when
    // signed out (a device id costs nothing to make up).
    const owner = (caller, address) => (caller.user ? accountOwner(caller.user.id) : `address ${address}`);
    const messageSize = (body, store) => Buffer.byteLength(body) + (store ? store.size : 0);

    // A screenshot kept for its thread: answers its path under the base address.
    function keep(dataUrl, thread, errors) {
      if (dataUrl === undefined || dataUrl === null) return null;
      const picture = readDataUrl(dataUrl);
      if (!picture) {
        errors.screenshot = ['is not a PNG, JPEG or WebP picture'];
        return null;
      }
      if (picture.bytes.length > SCREENSHOT_MAX) errors.screenshot = ['is larger than 4 MB'];
      else if (Math.max(picture.width, picture.height) > SCREENSHOT_SIDE) {
        errors.screenshot = [`is larger than ${SCREENSHOT_SIDE} pixels on its longer side`];
      }
      if (errors.screenshot) return null;
      return Object.assign(() => {
        const key = randomBytes(18).toString('base64url');
        screenshots.set(key, { ...picture, thread });
        return `/feedback/screenshots/${key}`;
      }, { size: picture.bytes.length });
    }

    function messageBody(value, errors) {
      const body = text(value).trim();
      if ([...body].length > BODY_MAX) errors.body = [`is too long (maximum is ${BODY_MAX} characters)`];
      return body;
    }

    function create(req) {
      const caller = who(req);
      if (!caller.user && !caller.device) throw fail(400, NO_OWNER);
      throttle(caller, req.address);
      const f = req.body.feedback;
      if (!f || typeof f !== 'object') throw invalid({ feedback: ["can't be blank"] });
      const errors = {};
      if (!Object.hasOwn(KINDS, f.kind)) errors.kind = ['is not bug, feature or question'];
      const body = messageBody(f.body, errors);
      if (!body) errors.body = ["can't be blank"];
      // Without a title the first line of the text stands in, cut to length.
      const title = text(f.title).split('\n')[0].trim() || [...body.split('\n')[0].trim()].slice(0, TITLE_MAX).join('');
      if ([...title].length > TITLE_MAX) errors.title = [`is too long (maximum is ${TITLE_MAX} characters)`];
      const email = text(f.email).trim();
      if (email.length > EMAIL_MAX) errors.email = [`is too long (maximum is ${EMAIL_MAX} characters)`];
      else if (email && !isEmail(email)) errors.email = ['is invalid'];
      const context = {};
      for (const [key, value] of [['platform', f.platform], ['app_version', f.app_version], ['page', f.page],
        ['screen', f.context?.screen], ['theme', f.context?.theme]]) {
        context[key] = text(value);
        if (context[key].length > CONTEXT_MAX) errors[key] = [`is too long (maximum is ${CONTEXT_MAX} characters)`];
      }
      const thread = {
        id: nextThread, reference: '', kind: f.kind, title, status: 'received', open: true,
        last_author: 'user', unread: false, user_id: caller.user?.id ?? null, device: caller.device,
        email: email || null, messages: [], pending_until: null,
        context,
      };
      const store = keep(f.screenshot, thread, errors);
      if (Object.keys(errors).length) throw invalid(errors);
      service.storage.charge(owner(caller, req.address), messageSize(`${title}${body}${JSON.stringify(context)}`, store));
      nextThread += 1;
      const at = iso();
      Object.assign(thread, {
        reference: `${KINDS[f.kind]}-${1000 + thread.id}`, created_at: at, last_message_at: at,
        pending_until: service.now() + replyMs,
      });
      thread.messages.push({
        id: `r${thread.id}`, author: 'user', author_name: caller.user?.display_name ?? caller.user?.name ?? 'You',
        body, created_at: at, screenshot: store ? store() : null,
      });
      threads.set(thread.id, thread);
      return { status: 201, body: whole(thread) };
    }

    function reply(req) {
      const caller = who(req);
      const thread = find(req.params.id, caller);
      throttle(caller, req.address);
      const m = req.body.message;
      if (!m || typeof m !== 'object') throw invalid({ message: ["can't be blank"] });
      const errors = {};
      const body = messageBody(m.body, errors);
      const store = keep(m.screenshot, thread, errors);
      if (!body && !store && !errors.screenshot) errors.body = ["can't be blank"];
      if (!thread.open) errors.thread = ['is closed'];
      if (Object.keys(errors).length) throw invalid(errors);
      service.storage.charge(owner(caller, req.address), messageSize(body, store));
      const at = iso();
      const message = {
        id: nextMessage++, author: 'user', author_name: caller.user?.display_name ?? caller.user?.name ?? 'You',
        body, created_at: at, screenshot: store ? store() : null,
      };
      thread.messages.push(message);
      Object.assign(thread, { last_author: 'user', last_message_at: at, pending_until: service.now() + replyMs });
      return { status: 201, body: { ...message, vesk_pending: true } };
    }

    function list(req) {
      const caller = who(req);
      const mine = [...threads.values()].filter((t) => visible(t, caller));
      mine.forEach(settle);
      mine.sort((a, b) => b.last_message_at.localeCompare(a.last_message_at) || b.id - a.id);
      return { body: { unread: mine.filter((t) => t.unread).length, threads: mine.map(summary) } };
    }

    function open(req) {
      const thread = find(req.params.id, who(req));
      const answer = whole(thread);
      thread.unread = false;
      return { body: answer };
    }

    function picture(req) {
      const shot = screenshots.get(req.params.key);
      if (!shot || !visible(shot.thread, who(req))) throw fail(404, 'That screenshot is gone.');
      return { bytes: shot.bytes, type: shot.type };
    }

    return [
      {
        method: 'GET', path: '/feedback/team',
        handler: () => ({ body: { team: team.map(({ name, online }) => ({ name, online: Boolean(online) })), vesk: true } }),
      },
      { method: 'GET', path: '/feedback', handler: list },
      { method: 'POST', path: '/feedback', maxBody: POST_MAX, handler: create },
      { method: 'GET', path: '/feedback/screenshots/:key', handler: picture },
      { method: 'GET', path: '/feedback/:id', handler: open },
      { method: 'POST', path: '/feedback/:id/messages', maxBody: POST_MAX, handler: reply },
    ];
  };
}

export default feedbackArea();
