// The feedback device id: keeps an anonymous user's threads together on
// this device. Empty (and not sent) when storage cannot be used.
import { rawGet, rawSet } from '../kit/store.js';

export const DEVICE_KEY = 'qv.feedback.device';
const VALID = /^[A-Za-z0-9_-]{32,128}$/;

export function base64url(bytes) {
  let s = '';
  for (const b of bytes) s += String.fromCharCode(b);
  return btoa(s).replaceAll('+', '-').replaceAll('/', '_').replace(/=+$/, '');
}

// get/set are the storage's; set answers whether the value was kept.
export function makeDeviceId({ get = rawGet, set = rawSet, random = (n) => crypto.getRandomValues(new Uint8Array(n)) } = {}) {
  const stored = get(DEVICE_KEY);
  if (typeof stored === 'string' && VALID.test(stored)) return stored;
  const id = base64url(random(32));
  return set(DEVICE_KEY, id) ? id : '';
}

let device = null;

export function deviceId() {
  if (!device) device = makeDeviceId();
  return device;
}

// Set once this device has sent feedback: until then nothing here calls the
// service on its own, so a device that never used feedback stays offline.
export const SENT_KEY = 'qv.feedback.sent';

export const hasSentFeedback = (get = rawGet) => get(SENT_KEY) === '1';

export function markFeedbackSent(set = rawSet) {
  set(SENT_KEY, '1');
}
