// Keeps the plan the same on every device where its owner is signed in.
//
// The plan and journey records go to the service 1.5 s after the last change.
// Each write names the service's version this device last saw; when another
// device has saved since, the service refuses it (409) and this device fetches
// the newer copy, keeps what each side changed in different answers, keeps
// its own where both changed the same answer (and says so), and saves again.
// The copy last seen ("quorvel.plan.base", its version and answers in one
// record) is what "changed" is measured from.
//
// The local records remember the account they belong to ("quorvel.plan.owner")
// and are never shown as, or sent to, another account: when someone else signs
// in, they are set aside under their owner ("quorvel.plan.kept") and the person
// is asked whether to keep them on this device or start fresh. Set-aside
// records come back when their owner signs in again on a device with no plan.
import { bus } from '../kit/bus.js';
import { toast } from '../kit/layers.js';
import { onStoreChange, rawGet, rawSet, store } from '../kit/store.js';
import { apiRequest, onlineEnabled } from '../online/client.js';
import { onSessionChange, sessionUserId } from '../online/session.js';

export const PLAN_KEY = 'quorvel.plan';
export const JOURNEY_KEY = 'quorvel.journey';
export const STAMP_KEY = 'quorvel.plan.updated_at';
export const OWNER_KEY = 'quorvel.plan.owner';
export const BASE_KEY = 'quorvel.plan.base';
export const KEPT_KEY = 'quorvel.plan.kept';
export const PUSH_DELAY = 1500;
// The merge notice stays long enough to read its two sentences.
const CONFLICT_MS = 9000;

const RECORD_KEYS = [PLAN_KEY, JOURNEY_KEY, STAMP_KEY, OWNER_KEY, BASE_KEY];

export function isPlanRoute(hash) {
  return /^(?:|\/|\/plan|\/journey)(?:\?.*)?$/.test(String(hash ?? '').replace(/^#/, ''));
}

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

// Equality of JSON values, whatever the order of object keys.
export function sameValue(a, b) {
  if (a === b) return true;
  if (Array.isArray(a) || Array.isArray(b)) {
    return Array.isArray(a) && Array.isArray(b) && a.length === b.length && a.every((v, i) => sameValue(v, b[i]));
  }
  if (!isObject(a) || !isObject(b)) return false;
  const keys = Object.keys(a);
  return keys.length === Object.keys(b).length && keys.every((k) => Object.hasOwn(b, k) && sameValue(a[k], b[k]));
}

// Three-way merge of one value: a side that left it as in base takes the
// other's; objects merge key by key; where both changed it differently, mine
// is kept and its path noted in conflicts. Lists are single answers.
function mergeValue(base, mine, theirs, path, conflicts) {
  if (sameValue(mine, theirs)) return mine;
  if (sameValue(mine, base)) return theirs;
  if (sameValue(theirs, base)) return mine;
  if (isObject(mine) && isObject(theirs)) {
    const out = {};
    for (const key of new Set([...Object.keys(mine), ...Object.keys(theirs)])) {
      const v = mergeValue(isObject(base) ? base[key] : undefined, mine[key], theirs[key], [...path, key], conflicts);
      if (v !== undefined) out[key] = v;
    }
    return out;
  }
  conflicts.push(path.join('.'));
  return mine;
}

// This device's {plan, journey} merged with the service's, both changed since
// base. A record missing on one side is the other's. Answers the merged copy
// and the paths ("plan.how.savings") that both sides changed differently.
export function mergeCopies(base, mine, theirs) {
  const conflicts = [];
  const answers = {};
  for (const record of ['plan', 'journey']) {
    const m = mine?.[record] ?? null;
    const t = theirs?.[record] ?? null;
    answers[record] = m === null || t === null ? (m ?? t) : mergeValue(base?.[record] ?? null, m, t, [record], conflicts);
  }
  return { answers, conflicts };
}

// What a pull does with the service's copy: "apply" it (nothing here has
// changed since the copy last seen), "merge" it with changes made here,
// "push" this device's copy, or "none".
export function decidePull({ hasRemote, remoteVersion, version, hasLocal, dirty }) {
  if (!hasRemote) return hasLocal ? 'push' : 'none';
  if (remoteVersion === version) return dirty ? 'push' : 'none';
  return dirty ? 'merge' : 'apply';
}

const SECTION_NAMES = { name: 'your name', title: 'the title' };

// The notice after a merge in which both devices changed the same answers.
export function conflictNotice(paths) {
  const names = [];
  for (const p of paths) {
    const [record, key] = p.split('.');
    if (record !== 'plan' || !key) continue;
    const name = SECTION_NAMES[key] ?? (/^(why|where|what|who|how)$/.test(key) ? key[0].toUpperCase() + key.slice(1) : null);
    if (name && !names.includes(name)) names.push(name);
  }
  const what = names.length
    ? names.length === 1 ? names[0] : `${names.slice(0, -1).join(', ')} and ${names.at(-1)}`
    : 'the same answers';
  return `Your plan was also changed on another device, and both changed ${what}. `
    + "This device's answers were kept there; everything else from both was combined.";
}

function readOwner() {
  const o = store.get(OWNER_KEY, null);
  return typeof o === 'string' && o ? o : null;
}

// The service's copy last seen: one record, so its version and answers are
// written, or fail to be written, together.
const seenCopy = (version, answers) => ({
  version: Number.isSafeInteger(version) ? version : null, plan: answers?.plan ?? null, journey: answers?.journey ?? null,
});

function readVersion() {
  const v = store.get(BASE_KEY, null)?.version;
  return Number.isSafeInteger(v) && v >= 0 ? v : null;
}

function readBase() {
  const b = store.get(BASE_KEY, null);
  return isObject(b) ? { plan: b.plan ?? null, journey: b.journey ?? null } : null;
}

const currentAnswers = () => ({ plan: store.get(PLAN_KEY, null), journey: store.get(JOURNEY_KEY, null) });
const hasLocal = () => rawGet(PLAN_KEY) !== null || rawGet(JOURNEY_KEY) !== null;
const nowText = () => new Date().toISOString();

// Changes made here since the copy last seen (all of it, never synced).
function isDirty() {
  if (!hasLocal()) return false;
  const base = readBase();
  return base === null || !sameValue(currentAnswers(), base);
}

// A device that never synced with the account measures its changes from an
// empty plan, so its untouched defaults do not override the account's answers.
async function emptyBase() {
  const { defaultPlan, journeyFor } = await import('./model.js');
  const plan = defaultPlan();
  return { plan, journey: journeyFor(plan) };
}

let started = false;
let applying = false;
let timer = null;
let lastUser = null;
let chain = Promise.resolve();

// Pulls and pushes run one at a time, so each names the version the last one saw.
function queued(fn) {
  const run = chain.then(fn);
  chain = run.catch(() => {});
  return run;
}

function cancelPush() {
  clearTimeout(timer);
  timer = null;
}

function schedulePush() {
  cancelPush();
  if (sessionUserId() !== null) timer = setTimeout(() => { timer = null; queued(() => push(true)); }, PUSH_DELAY);
}

// Writes records as the sync (not taken for the user's changes).
function writeAsSync(fn) {
  applying = true;
  try {
    fn();
  } finally {
    applying = false;
  }
}

// version: the service's version the write builds on; by default the last seen.
async function push(retry, version = readVersion() ?? 0) {
  const user = sessionUserId();
  if (user === null) return;
  const owner = readOwner();
  if (owner !== null && owner !== user) return;
  if (owner === null) store.set(OWNER_KEY, user);
  const answers = currentAnswers();
  let copy;
  try {
    copy = await apiRequest('PUT', '/me/plan', { answers, version });
  } catch (err) {
    // Another device saved first: take its copy in, then save the merge.
    if (err?.status === 409 && retry && sessionUserId() === user) return pull(false);
    console.warn('plan sync: push failed', err);
    return undefined;
  }
  if (sessionUserId() !== user || readOwner() !== user) return undefined;
  writeAsSync(() => {
    store.set(BASE_KEY, seenCopy(copy?.version, answers));
    if (typeof copy?.updated_at === 'string') store.set(STAMP_KEY, copy.updated_at);
  });
  return undefined;
}

function taken(user, answers, copy) {
  writeAsSync(() => {
    if (answers.plan !== null && answers.plan !== undefined) store.set(PLAN_KEY, answers.plan);
    if (answers.journey !== null && answers.journey !== undefined) store.set(JOURNEY_KEY, answers.journey);
    store.set(STAMP_KEY, copy.updated_at ?? null);
    store.set(BASE_KEY, seenCopy(copy.version, copy.answers));
    store.set(OWNER_KEY, user);
  });
  bus.emit('plan:synced');
  if (isPlanRoute(location.hash)) bus.emit('route:refresh');
}

async function pull(retry = true) {
  const user = sessionUserId();
  if (user === null) return;
  let copy;
  try {
    copy = await apiRequest('GET', '/me/plan');
  } catch (err) {
    console.warn('plan sync: fetch failed', err);
    return;
  }
  // Someone else signed in while the answer was on its way.
  if (sessionUserId() !== user) return;
  const owner = readOwner();
  if (owner !== null && owner !== user) return;
  const hasRemote = isObject(copy?.answers);
  const remoteVersion = Number.isSafeInteger(copy?.version) ? copy.version : 0;
  const decision = decidePull({
    hasRemote, remoteVersion, version: readVersion(), hasLocal: hasLocal(), dirty: isDirty(),
  });
  if (decision === 'apply') {
    taken(user, copy.answers, { ...copy, version: remoteVersion });
  } else if (decision === 'merge') {
    const base = readBase() ?? await emptyBase();
    if (sessionUserId() !== user) return;
    const { answers, conflicts } = mergeCopies(base, currentAnswers(), copy.answers);
    taken(user, answers, { ...copy, version: remoteVersion });
    if (conflicts.length) toast(conflictNotice(conflicts), 'info', CONFLICT_MS);
    if (isDirty()) await push(retry);
  } else if (decision === 'push') {
    // An account with no copy takes this one as its first.
    await push(retry, hasRemote ? undefined : 0);
  }
}

function readKept() {
  const kept = store.get(KEPT_KEY, null);
  return isObject(kept) ? kept : {};
}

function setKept(kept) {
  return Object.keys(kept).length ? store.set(KEPT_KEY, kept) : rawSet(KEPT_KEY, null);
}

// Moves another account's records out of sight, under that account, and asks
// what to do with them. Storage too full to move them leaves them in place,
// still never pushed nor re-owned.
function setAside(owner) {
  const kept = readKept();
  kept[owner] = {
    plan: store.get(PLAN_KEY, null), journey: store.get(JOURNEY_KEY, null), updated_at: store.get(STAMP_KEY, null),
    base: store.get(BASE_KEY, null),
  };
  if (!setKept(kept)) return;
  for (const key of RECORD_KEYS) rawSet(key, null);
  if (isPlanRoute(location.hash)) bus.emit('route:refresh');
  import('./sync-notice.js').then((m) => m.askAboutKept()).then((choice) => {
    if (choice !== 'fresh') return;
    const now = readKept();
    delete now[owner];
    setKept(now);
  }, (err) => console.warn('plan sync: question failed', err));
}

function restoreKept(user) {
  const kept = readKept();
  const mine = kept[user];
  if (!isObject(mine)) return;
  writeAsSync(() => {
    if (mine.plan !== null && mine.plan !== undefined) store.set(PLAN_KEY, mine.plan);
    if (mine.journey !== null && mine.journey !== undefined) store.set(JOURNEY_KEY, mine.journey);
    store.set(STAMP_KEY, mine.updated_at ?? null);
    store.set(BASE_KEY, mine.base ?? null);
    store.set(OWNER_KEY, user);
  });
  delete kept[user];
  setKept(kept);
  if (isPlanRoute(location.hash)) bus.emit('route:refresh');
}

// On signing in: another account's records go aside; this account's own
// set-aside records come back when nothing else is here.
function settleOwner(user) {
  const owner = readOwner();
  if (owner !== null && owner !== user) setAside(owner);
  if (!hasLocal()) restoreKept(user);
}

function onWrite(key) {
  if ((key !== PLAN_KEY && key !== JOURNEY_KEY) || applying) return;
  store.set(STAMP_KEY, nowText());
  const user = sessionUserId();
  if (user === null) return;
  const owner = readOwner();
  // Records still held for another account are never taken over.
  if (owner !== null && owner !== user) return;
  // A change made while signed in to records no account holds is this account's.
  if (owner === null) store.set(OWNER_KEY, user);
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
    if (user !== null) {
      settleOwner(user);
      queued(() => pull());
    }
  });
  window.addEventListener('online', () => { queued(() => pull()); });
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden' && timer !== null) {
      cancelPush();
      queued(() => push(true));
    }
  });
  if (lastUser !== null) settleOwner(lastUser);
  queued(() => pull());
}
