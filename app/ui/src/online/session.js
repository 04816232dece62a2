// The bearer session of the online service, kept under "quorvel.session"
// in the web view's own storage. The password is never kept anywhere.
import { rawGet, rawSet } from '../kit/store.js';
import { endServiceSession } from './client.js';

export const SESSION_KEY = 'quorvel.session';

// A stored text as a session, or null: not JSON, not a session, or expired.
export function parseSession(text, now = Date.now()) {
  if (typeof text !== 'string') return null;
  let s;
  try { s = JSON.parse(text); } catch { return null; }
  if (!s || typeof s !== 'object' || typeof s.token !== 'string' || !s.token) return null;
  if (typeof s.expires_at === 'number' && s.expires_at <= now) return null;
  return s;
}

// The service may answer expires_in (seconds) instead of expires_at.
export function normalizeSession(answer, now = Date.now()) {
  const s = { ...answer };
  if (s.expires_at === undefined && typeof s.expires_in === 'number' && Number.isFinite(s.expires_in)) {
    s.expires_at = now + s.expires_in * 1000;
  }
  delete s.expires_in;
  return s;
}

// Read once at load; an expired or unreadable text stays where it is.
let session = parseSession(rawGet(SESSION_KEY));
const listeners = new Set();

export function currentSession() {
  return session;
}

export function onSessionChange(listener) {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function setSession(next) {
  session = next ? normalizeSession(next) : null;
  // A write that fails still leaves the session in force for this page.
  rawSet(SESSION_KEY, session ? JSON.stringify(session) : null);
  for (const fn of [...listeners]) {
    try { fn(session); } catch (err) { console.error('session listener failed', err); }
  }
}

// Signing out also ends the token on the service, so a copy of it stops
// working; after a 401 (ended) the service has done so already.
export function signOut({ ended = false } = {}) {
  const last = session;
  setSession(null);
  if (!ended && last) endServiceSession(last);
}

// Account ids are compared as text: the service may send numbers.
export function sessionUserId(s = session) {
  const id = s?.user?.id;
  return id === undefined || id === null ? null : String(id);
}
