// Web mode has no service: these calls answer samples after a short delay so
// that the online pages can be shown. Every sample says it is one.
import { store } from '../kit/store.js';
import { AVATARS, avatarEmoji } from './avatars.js';
import { currentSession } from './session.js';
import { PLACES_HANDLERS } from './preview-places.js';

export const PREVIEW_TOKEN = 'preview-sample-session';
const MOCK_CLOUD = 'quorvel.sim.mock-cloud';

function later(answer) {
  const ms = 150 + Math.random() * 750;
  return new Promise((resolve, reject) => {
    setTimeout(() => {
      try { resolve(answer()); } catch (err) { reject(err); }
    }, ms);
  });
}

const words = (text) => String(text).split(/[._-]+/).filter(Boolean)
  .map((w) => w.charAt(0).toUpperCase() + w.slice(1)).join(' ');

// "jane.doe_smith@x" signs in as "Jane Doe Smith".
export function nameFromEmail(email) {
  return words(String(email).split('@')[0]);
}

function sampleSession(name) {
  return { token: PREVIEW_TOKEN, user: { id: 'me', name, avatar_url: null }, sample: true };
}

let account = null;

function sampleAccount() {
  if (!account) {
    account = {
      id: 'me', name: currentSession()?.user?.name || 'You', display_name: null, email: null,
      member_since: '2026-10-21', avatar_key: 'owl', sample: true,
    };
  }
  return { ...account, avatar_emoji: avatarEmoji(account.avatar_key), avatars: AVATARS };
}

const HANDLERS = [
  ['POST', /^\/session$/, (body) => {
    const email = String(body?.email ?? '');
    if (!email.includes('@') || String(body?.password ?? '').length < 4) throw new Error('Email or password is incorrect.');
    account = null;
    return sampleSession(nameFromEmail(email));
  }],
  ['POST', /^\/registrations$/, (body) => {
    const email = String(body?.email ?? '');
    if (!email.includes('@') || String(body?.password ?? '').length < 8) {
      throw new Error('Use a real email and a password of 8 or more characters.');
    }
    account = null;
    return sampleSession(String(body?.name ?? '').trim() || email.split('@')[0]);
  }],
  ['POST', /^\/passwords$/, () => undefined],
  ['GET', /^\/account$/, () => sampleAccount()],
  ['PATCH', /^\/account$/, (body) => {
    sampleAccount();
    const name = typeof body?.display_name === 'string' ? body.display_name.trim() : '';
    account.display_name = name || null;
    account.name = account.display_name ?? 'Member 1';
    if (body && 'avatar_key' in body) account.avatar_key = body.avatar_key;
    return sampleAccount();
  }],
  ['GET', /^\/me\/plan$/, () => ({ answers: null, updated_at: null })],
  ['PUT', /^\/me\/plan$/, (body) => body],
  ...PLACES_HANDLERS,
];

// A promise of the sample answer, or null when the call is not previewed.
export function previewAnswer(method, path, body) {
  const entry = HANDLERS.find(([m, pattern]) => m === method && pattern.test(path));
  return entry ? later(() => entry[2](body, path)) : null;
}

// Saved designs kept on this device under the mock cloud key.
export function previewDesigns(method, path) {
  return later(() => {
    const list = store.get(MOCK_CLOUD, []);
    const designs = Array.isArray(list) ? list : [];
    if (method === 'GET' && path === '/designs') {
      return { designs: designs.map(({ layout, ...rest }) => ({ ...rest, sample: true })) };
    }
    const m = /^\/designs\/([^/?]+)$/.exec(path);
    const id = m ? decodeURIComponent(m[1]) : null;
    const found = designs.find((d) => String(d?.id) === id);
    if (method === 'GET' && m) {
      if (!found) throw new Error('That design is gone.');
      return found;
    }
    if (method === 'DELETE' && m) {
      store.set(MOCK_CLOUD, designs.filter((d) => d !== found));
      return undefined;
    }
    throw new Error('Saving designs to an account works in the desktop app.');
  });
}
