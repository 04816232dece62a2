// Sign-in, registration, password reset and the account record.
import { isDesktop } from '../data/mode.js';
import { ApiError, apiRequest } from './client.js';
import { currentSession, sessionUserId, setSession } from './session.js';

function takeSession(answer) {
  if (!answer || typeof answer.token !== 'string' || !answer.token || !answer.user) {
    throw new ApiError('The service answered without a session.', 200);
  }
  setSession(answer);
  return currentSession();
}

export async function signIn(email, password) {
  return takeSession(await apiRequest('POST', '/session', { email, password }));
}

export async function register(name, email, password) {
  return takeSession(await apiRequest('POST', '/registrations', { name, email, password }));
}

export async function requestPasswordReset(email) {
  await apiRequest('POST', '/passwords', { email });
}

let kept = null;
const listeners = new Set();

function keep(record) {
  kept = record ?? null;
  for (const fn of [...listeners]) {
    try { fn(kept); } catch (err) { console.error('account listener failed', err); }
  }
}

export function onAccountChange(listener) {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export async function loadAccount() {
  const record = await apiRequest('GET', '/account');
  keep(record);
  return record;
}

export async function saveAccount(changes) {
  const record = await apiRequest('PATCH', '/account', {
    display_name: changes.display_name, avatar_key: changes.avatar_key,
  });
  keep(record);
  const s = currentSession();
  if (s && record && typeof record.name === 'string' && record.name !== s.user?.name
    && String(record.id) === sessionUserId(s)) {
    setSession({ ...s, user: { ...s.user, name: record.name } });
  }
  return record;
}

// The kept record, shown only while it belongs to the signed-in user.
export function currentAccount() {
  if (!isDesktop) return kept;
  const id = sessionUserId();
  if (id === null || !kept) return null;
  return String(kept.id) === id ? kept : null;
}
