// Keeps the plan the same on every device where its owner is signed in:
// the plan and journey records go to the service 1.5 s after the last
// change, and a newer copy from the service replaces them whole.
//
// The local records remember the account they were written or last synced
// under ("quorvel.plan.owner"). They are never sent to another account, and
// once they belong to one, changes made while signed out are not stamped,
// so a later sign-in by someone else cannot make them look newer.
import { bus } from '../kit/bus.js';
import { onStoreChange, rawGet, store } from '../kit/store.js';
import { apiRequest, onlineEnabled } from '../online/client.js';
import { onSessionChange, sessionUserId } from '../online/session.js';

export const PLAN_KEY = 'quorvel.plan';
export const JOURNEY_KEY = 'quorvel.journey';
export const STAMP_KEY = 'quorvel.plan.updated_at';
export const OWNER_KEY = 'quorvel.plan.owner';
export const PUSH_DELAY = 1500;

// A stamp as milliseconds; missing or unreadable counts as 0.
export function stampTime(text) {
  const t = typeof text === 'string' ? Date.parse(text) : NaN;
  return Number.isFinite(t) ? t : 0;
}

// What a pull does with the service's answer: "apply" it, "push" the local
// copy, or "none".
export function decidePull({ local, remote, hasAnswers, hasLocal, owner, user }) {
  if (owner !== null && owner !== user) return hasAnswers ? 'apply' : 'none';
  if (hasAnswers && remote > local) return 'apply';
  if (hasLocal && (local > remote || !hasAnswers)) return 'push';
  return 'none';
}

export function isPlanRoute(hash) {
  return /^(?:|\/|\/plan|\/journey)(?:\?.*)?$/.test(String(hash ?? '').replace(/^#/, ''));
}

function readStamp() {
  // Written as a JSON string; a bare ISO text is read too.
  const raw = rawGet(STAMP_KEY);
  if (raw === null) return null;
  try {
    const v = JSON.parse(raw);
    return typeof v === 'string' ? v : null;
  } catch {
    return raw;
  }
}

function readOwner() {
  const o = store.get(OWNER_KEY, null);
  return typeof o === 'string' && o ? o : null;
}

const hasLocal = () => rawGet(PLAN_KEY) !== null || rawGet(JOURNEY_KEY) !== null;
const nowText = () => new Date().toISOString();

let started = false;
let applying = false;
let timer = null;
let lastUser = null;

function cancelPush() {
  clearTimeout(timer);
  timer = null;
}

function schedulePush() {
  cancelPush();
  if (sessionUserId() !== null) timer = setTimeout(push, PUSH_DELAY);
}

async function push() {
  timer = null;
  const user = sessionUserId();
  if (user === null) return;
  const owner = readOwner();
  if (owner !== null && owner !== user) return;
  if (owner === null) store.set(OWNER_KEY, user);
  const answers = { plan: store.get(PLAN_KEY, null), journey: store.get(JOURNEY_KEY, null) };
  const stamp = readStamp();
  try {
    await apiRequest('PUT', '/me/plan', { answers, updated_at: stampTime(stamp) ? stamp : nowText() });
  } catch (err) {
    console.warn('plan sync: push failed', err);
  }
}

function apply(answer, user) {
  applying = true;
  try {
    const { plan, journey } = answer.answers;
    if (plan !== null && plan !== undefined) store.set(PLAN_KEY, plan);
    if (journey !== null && journey !== undefined) store.set(JOURNEY_KEY, journey);
    store.set(STAMP_KEY, answer.updated_at ?? null);
    store.set(OWNER_KEY, user);
  } finally {
    applying = false;
  }
  bus.emit('plan:synced');
  if (isPlanRoute(location.hash)) bus.emit('route:refresh');
}

async function pull() {
  const user = sessionUserId();
  if (user === null) return;
  let answer;
  try {
    answer = await apiRequest('GET', '/me/plan');
  } catch (err) {
    console.warn('plan sync: fetch failed', err);
    return;
  }
  // Someone else signed in while the answer was on its way.
  if (sessionUserId() !== user) return;
  const hasAnswers = Boolean(answer?.answers && typeof answer.answers === 'object');
  const decision = decidePull({
    local: stampTime(readStamp()), remote: stampTime(answer?.updated_at), hasAnswers,
    hasLocal: hasLocal(), owner: readOwner(), user,
  });
  if (decision === 'apply') {
    apply(answer, user);
  } else if (decision === 'push') {
    if (stampTime(readStamp()) === 0) store.set(STAMP_KEY, nowText());
    cancelPush();
    await push();
  }
}

function onWrite(key) {
  if ((key !== PLAN_KEY && key !== JOURNEY_KEY) || applying) return;
  const user = sessionUserId();
  if (user === null) {
    // Signed out, only a plan that no account has synced yet is stamped: the
    // first sign-in adopts it.
    if (readOwner() === null) store.set(STAMP_KEY, nowText());
    return;
  }
  // A change made while signed in is this account's.
  if (readOwner() !== user) store.set(OWNER_KEY, user);
  store.set(STAMP_KEY, nowText());
  schedulePush();
}

export function startPlanSync() {
  if (started || !onlineEnabled()) return;
  started = true;
  onStoreChange(onWrite);
  lastUser = sessionUserId();
  onSessionChange(() => {
    const user = sessionUserId();
    if (user === lastUser) return;
    // A push waiting for the account that left is dropped.
    cancelPush();
    lastUser = user;
    if (user !== null) pull();
  });
  window.addEventListener('online', () => { pull(); });
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden' && timer !== null) {
      cancelPush();
      push();
    }
  });
  pull();
}
