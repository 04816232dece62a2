// The AI guide's conversations, one list per account. There is no AI here:
// every answer is the same fixed text, saying that it comes from this
// development service, followed by the question as it was asked (so that
// what the page does with an answer's text can be tried).
import { fail, invalid } from '../lib/http.mjs';
import { accountOwner } from '../lib/quota.mjs';

export const QUESTION_MAX = 2000;
const TITLE_MAX = 80;
const TOO_FAST = "That's a lot of questions at once. Give Wren a minute.";

export const GUIDE_REPLY = '**This answer comes from the development service**, not from Wren: '
  + 'no AI guide runs here, and nothing in it was checked. You asked:';

export const GUIDE_LIMITS = { ask: { burst: 10, perSecond: 1 / 6 } };

export function guideReply(question) {
  return `${GUIDE_REPLY}\n\n${question}`;
}

export function orrinArea({ limits = GUIDE_LIMITS } = {}) {
  return function orrin(service) {
    const chats = service.records('orrin conversations', 'That chat is gone.');
    const limiter = service.limiter(limits);
    let nextMessage = 1;
    const iso = () => new Date(service.now()).toISOString();

    function mine(id, user) {
      const chat = chats.get(id);
      if (!chat || chat.owner_id !== user.id) throw fail(404, 'That chat is gone.');
      return chat;
    }

    function ask({ body, user }) {
      limiter.check('ask', `account ${user.id}`, TOO_FAST);
      const question = typeof body.message === 'string' ? body.message.trim() : '';
      if (!question) throw invalid({ message: ["can't be blank"] });
      if ([...question].length > QUESTION_MAX) throw invalid({ message: [`is too long (maximum is ${QUESTION_MAX} characters)`] });
      const given = body.conversation_id;
      const at = iso();
      const existing = given === undefined || given === null ? null : mine(given, user);
      const answer = guideReply(question);
      // The question and its answer count against the account's storage.
      const bytes = Buffer.byteLength(question) + Buffer.byteLength(answer);
      service.storage.charge(accountOwner(user.id), bytes);
      const chat = existing
        ?? chats.add(user.id, { title: [...question.split('\n')[0]].slice(0, TITLE_MAX).join(''), created_at: at, messages: [], bytes: 0 });
      chat.bytes = (chat.bytes ?? 0) + bytes;
      chat.messages.push({ id: nextMessage++, role: 'user', content: question, sources: [], media: [], created_at: at });
      const reply = {
        id: nextMessage++, role: 'assistant', content: answer, sources: [], media: [], created_at: at,
      };
      chat.messages.push(reply);
      chat.updated_at = at;
      return { body: { conversation_id: chat.id, reply } };
    }

    const summary = (c) => ({ id: c.id, title: c.title, updated_at: c.updated_at });

    return [
      {
        method: 'GET', path: '/orrin/conversations', auth: true,
        handler: ({ user }) => ({
          body: {
            conversations: chats.list((c) => c.owner_id === user.id)
              .sort((a, b) => b.updated_at.localeCompare(a.updated_at) || b.id - a.id).map(summary),
          },
        }),
      },
      {
        method: 'GET', path: '/orrin/conversations/:id', auth: true,
        handler: ({ params, user }) => {
          const chat = mine(params.id, user);
          return { body: { ...summary(chat), messages: chat.messages } };
        },
      },
      {
        method: 'DELETE', path: '/orrin/conversations/:id', auth: true,
        handler: ({ params, user }) => {
          const chat = mine(params.id, user);
          chats.remove(params.id, user.id);
          service.storage.release(accountOwner(user.id), chat.bytes ?? 0);
          return { status: 204 };
        },
      },
      { method: 'POST', path: '/orrin/messages', auth: true, handler: ask },
    ];
  };
}

export default orrinArea();
