// The web edition has no service: the chat answers sample threads kept in
// this page, and a sample of the help desk's reply about 2 seconds after
// each message. Every sample says it is one.
const SAMPLE_REPLY = 'This is a sample reply from the preview: in the desktop app Hollis, our AI help desk, '
  + 'answers here within seconds and the help team follows up.';
const LETTERS = { bug: 'B', feature: 'F', question: 'Q' };

let threads = null;
let next = 1;

function sampleThreads() {
  if (threads) return threads;
  const day = 86400000;
  const at = (ago) => new Date(Date.now() - ago).toISOString();
  threads = [{
    id: 's1', reference: 'Q-1001', kind: 'question', title: 'Sample: how do I move my plan to a new laptop?',
    status: 'answered', status_label: 'Answered', open: true, last_author: 'team', unread: false,
    created_at: at(3 * day), last_message_at: at(2 * day), due: null,
    messages: [
      { id: 'rs1', author: 'user', author_name: 'You', body: 'Sample: how do I move my plan to a new laptop?', created_at: at(3 * day), screenshot: null },
      { id: 2, author: 'team', author_name: 'Sample team member', body: 'Sample answer: sign in on both computers and your plan follows you.', created_at: at(2 * day), screenshot: null },
    ],
  }];
  return threads;
}

function settle(t) {
  if (t.due && Date.now() >= t.due) {
    t.due = null;
    const at = new Date().toISOString();
    t.messages.push({ id: next++, author: 'vesk', author_name: 'Hollis', body: SAMPLE_REPLY, created_at: at, screenshot: null });
    t.last_author = 'vesk';
    t.last_message_at = at;
  }
  return t;
}

function summary(t) {
  const { messages, due, ...row } = t;
  return row;
}

const whole = (t) => ({ ...summary(t), messages: t.messages.map((m) => ({ ...m })), vesk_pending: Boolean(t.due) });

function later(fn) {
  return new Promise((resolve, reject) => setTimeout(() => {
    try { resolve(fn()); } catch (err) { reject(err); }
  }, 150 + Math.random() * 600));
}

function find(id) {
  const t = sampleThreads().find((x) => String(x.id) === String(id));
  if (!t) throw new Error('That conversation is gone.');
  return settle(t);
}

export function previewFeedback(method, path, body) {
  return later(() => {
    const list = sampleThreads();
    if (method === 'GET' && path === '/feedback/team') return { team: [], vesk: true };
    if (method === 'GET' && path === '/feedback') {
      list.forEach(settle);
      return { unread: 0, threads: list.map(summary) };
    }
    const m = /^\/feedback\/([^/]+)(\/messages)?$/.exec(path);
    if (method === 'GET' && m && !m[2]) return whole(find(decodeURIComponent(m[1])));
    const at = new Date().toISOString();
    if (method === 'POST' && path === '/feedback') {
      const f = body?.feedback ?? {};
      const n = next++;
      const t = {
        id: `p${n}`, reference: `${LETTERS[f.kind] ?? 'Q'}-${2000 + n}`, kind: f.kind, title: f.title || 'Sample',
        status: 'received', status_label: 'Received', open: true, last_author: 'user', unread: false,
        created_at: at, last_message_at: at, due: Date.now() + 2000,
        messages: [{ id: `r${n}`, author: 'user', author_name: 'You', body: f.body ?? '', created_at: at, screenshot: null }],
      };
      list.unshift(t);
      return whole(t);
    }
    if (method === 'POST' && m?.[2]) {
      const t = find(decodeURIComponent(m[1]));
      const message = { id: next++, author: 'user', author_name: 'You', body: body?.message?.body ?? '', created_at: at, screenshot: null };
      t.messages.push(message);
      Object.assign(t, { last_author: 'user', last_message_at: at, due: Date.now() + 2000 });
      return { ...message, vesk_pending: true };
    }
    throw new Error('Request failed (404)');
  });
}
