// The feedback chat's requests: the service's base address and session, a
// device id on every call, and the chat's own error words. Unlike the other
// online calls a 401 does not sign out: feedback works without an account.
import { isDesktop } from '../data/mode.js';
import { errorFromBody, serviceBase, UNREACHABLE } from '../online/client.js';
import { currentSession } from '../online/session.js';
import { deviceId } from './device.js';

export const TOO_FAST = "You're sending faster than we allow for now. Wait a minute, then press Send again: your message is still here.";
export const NO_SCREENSHOT = "Couldn't load that screenshot.";

function headers(json) {
  const out = { Accept: 'application/json' };
  const session = currentSession();
  if (session) out.Authorization = `Bearer ${session.token}`;
  const device = deviceId();
  if (device) out['X-Feedback-Device'] = device;
  if (json) out['Content-Type'] = 'application/json';
  return out;
}

// The words of a failed answer: its details list, else the client's error text.
export function failureText(status, text) {
  if (status === 429) return TOO_FAST;
  try {
    const details = JSON.parse(text)?.details;
    if (Array.isArray(details) && details.length) return details.map(String).join(' ');
  } catch { /* not JSON: the client's rule below reads it */ }
  return errorFromBody(text) || `Request failed (${status})`;
}

export async function feedbackRequest(method, path, body) {
  if (!isDesktop) {
    const { previewFeedback } = await import('./preview.js');
    return previewFeedback(method, path, body);
  }
  const init = { method, headers: headers(body !== undefined) };
  if (body !== undefined) init.body = JSON.stringify(body);
  let res;
  try {
    res = await fetch((await serviceBase()) + path, init);
  } catch {
    throw new Error(UNREACHABLE);
  }
  let text = '';
  try { text = await res.text(); } catch { text = ''; }
  if (!res.ok) {
    const err = new Error(failureText(res.status, text));
    err.status = res.status;
    throw err;
  }
  return text ? JSON.parse(text) : undefined;
}

// A screenshot path as an address on the service's own origin, or null: the
// bearer token and device id go nowhere else.
export function screenshotAddress(base, path) {
  if (typeof path !== 'string' || !path) return null;
  let url;
  let home;
  try {
    home = new URL(base);
    url = path.startsWith('/') && !path.startsWith('//') ? new URL(home.href.replace(/\/$/, '') + path) : new URL(path);
  } catch {
    return null;
  }
  return url.origin === home.origin ? url.href : null;
}

// Fetches a screenshot as an object address, which the caller releases.
export async function fetchScreenshot(path) {
  if (!isDesktop) throw new Error(NO_SCREENSHOT);
  const address = screenshotAddress(await serviceBase(), path);
  if (!address) throw new Error(NO_SCREENSHOT);
  let blob;
  try {
    const res = await fetch(address, { headers: headers(false) });
    if (!res.ok) throw new Error(String(res.status));
    blob = await res.blob();
  } catch {
    throw new Error(NO_SCREENSHOT);
  }
  if (!/^image\/(png|jpeg|webp|gif)$/.test(blob.type)) throw new Error(NO_SCREENSHOT);
  return URL.createObjectURL(blob);
}
