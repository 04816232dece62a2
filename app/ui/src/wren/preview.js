// The web edition's guide: a canned preview answer, one sample source, and a
// sample 3D model for questions about compost or toilets. Chats live in this
// page only. Every sample says it is one.
let chats = [];
let next = 1;

function later(fn, ms = 900) {
  return new Promise((resolve, reject) => setTimeout(() => {
    try { resolve(fn()); } catch (err) { reject(err); }
  }, ms));
}

function reply(question) {
  const media = /compost|toilet/i.test(question)
    ? [{ type: 'model', id: 'outhouse', title: 'Sample: an A-frame outhouse' }]
    : [];
  return {
    id: next++, role: 'assistant', created_at: new Date().toISOString(), media,
    content: '**This is a preview answer.** In the desktop app, signed in, Wren answers from the Quorvel guides, scores and county rules.\n\n'
      + '- Ask about land, rules, solar, water or off-grid life\n- Answers can show 3D models of builds',
    sources: [{ title: 'Sample source: Quorvel guides', url: 'https://quorvel.com/guides' }],
  };
}

export function previewAsk({ message, conversation_id: id }) {
  return later(() => {
    let chat = chats.find((c) => c.id === id);
    if (!chat) {
      chat = { id: `p${next++}`, title: `Sample: ${message.split('\n')[0].slice(0, 60)}`, messages: [] };
      chats.unshift(chat);
    }
    const answer = reply(message);
    chat.messages.push({ id: next++, role: 'user', content: message, sources: [], media: [], created_at: answer.created_at }, answer);
    chat.updated_at = answer.created_at;
    return { conversation_id: chat.id, reply: answer };
  }, 2000);
}

export function previewGuide(method, path) {
  return later(() => {
    if (method === 'GET' && path === '/orrin/conversations') {
      return { conversations: chats.map(({ id, title, updated_at }) => ({ id, title, updated_at })) };
    }
    const m = /^\/orrin\/conversations\/([^/]+)$/.exec(path);
    const id = m ? decodeURIComponent(m[1]) : null;
    const chat = chats.find((c) => String(c.id) === id);
    if (method === 'DELETE' && m) {
      chats = chats.filter((c) => c !== chat);
      return undefined;
    }
    if (method === 'GET' && chat) return { ...chat };
    throw new Error('That chat is gone.');
  }, 300);
}
