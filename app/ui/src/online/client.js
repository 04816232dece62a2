// The REST client of the maker's online service: base address, headers,
// error texts and what a 401 does. In web mode the preview answers the
// calls it knows with samples instead.
import { libraryStatus } from '../data/commands.js';
import { isDesktop } from '../data/mode.js';
import { previewAnswer, previewDesigns } from './preview.js';
import { currentSession, signOut } from './session.js';
import { API_PATH, SERVICE_ADDRESS } from './settings.js';

export const UNREACHABLE = "Can't reach Quorvel right now. Check your connection and try again.";
export const SIGN_IN_AGAIN = 'Please sign in again.';

export class ApiError extends Error {
  // fields: the answer's per-field errors ({email: ["is taken"]}) when it had them.
  constructor(message, status, fields = null) {
    super(message);
    this.name = 'ApiError';
    this.status = status;
    this.fields = fields;
  }
}

// Pages that must reach the service check this: web mode has only the preview.
export function onlineEnabled() {
  return isDesktop;
}

let base = null;

// The service's address with "/api/v1". A failed status question falls back
// to the build's address for this call and asks again next time.
export function serviceBase() {
  if (!base) {
    base = (isDesktop ? libraryStatus() : Promise.resolve(null)).then(
      (status) => (typeof status?.server === 'string' && status.server ? status.server : SERVICE_ADDRESS),
      () => {
        base = null;
        return SERVICE_ADDRESS;
      },
    ).then((address) => address + API_PATH);
  }
  return base;
}

// Ids and other values placed in a path.
export function pathPart(value) {
  return encodeURIComponent(String(value));
}

function describe(value) {
  if (typeof value === 'string') return value;
  if (Array.isArray(value)) return value.map((v) => String(v)).join(' ');
  if (value && typeof value === 'object') {
    return Object.entries(value)
      .map(([key, v]) => `${key.replaceAll('_', ' ')} ${Array.isArray(v) ? v.map((x) => String(x)).join(', ') : String(v)}`)
      .join('. ');
  }
  return '';
}

// The words of a failed answer's body ("" for none or an HTML page).
export function errorFromBody(text) {
  const body = typeof text === 'string' ? text : '';
  if (!body.trim() || body.trimStart().startsWith('<')) return '';
  let json;
  try {
    json = JSON.parse(body);
  } catch {
    return body.slice(0, 300);
  }
  if (json && typeof json === 'object') {
    for (const field of ['error', 'message', 'errors']) {
      const words = describe(json[field]);
      if (words) return words;
    }
  }
  return body.slice(0, 300);
}

// The per-field errors of a failed answer's body, or null.
export function fieldErrorsFromBody(text) {
  try {
    const errors = JSON.parse(text)?.errors;
    return errors && typeof errors === 'object' && !Array.isArray(errors) ? errors : null;
  } catch {
    return null;
  }
}

function requestInit(method, body, session) {
  const headers = { Accept: 'application/json' };
  if (session) headers.Authorization = `Bearer ${session.token}`;
  const init = { method, headers };
  if (body !== undefined && body !== null) {
    if (typeof FormData !== 'undefined' && body instanceof FormData) {
      init.body = body;
    } else {
      headers['Content-Type'] = 'application/json';
      init.body = JSON.stringify(body);
    }
  }
  return init;
}

// A 401 ends the session it was sent with, not one begun since.
function endSession(sent) {
  if (sent && currentSession()?.token === sent.token) signOut({ ended: true });
}

// Ends a signed-out session's token on the service. A failure only leaves the
// token to expire on its own.
export async function endServiceSession(ended) {
  if (!isDesktop || !ended?.token) return;
  try {
    await fetch((await serviceBase()) + '/session', requestInit('DELETE', undefined, ended));
  } catch { /* unreachable */ }
}

export async function apiRequest(method, path, body) {
  if (!isDesktop) {
    const answer = previewAnswer(method, path, body);
    if (answer) return answer;
  }
  const session = currentSession();
  const init = requestInit(method, body, session);
  const url = (await serviceBase()) + path;
  let res;
  try {
    res = await fetch(url, init);
  } catch {
    throw new ApiError(UNREACHABLE, 0);
  }
  let text = '';
  try { text = await res.text(); } catch { text = ''; }
  if (res.status === 401 && session && path !== '/session') {
    endSession(session);
    throw new ApiError(SIGN_IN_AGAIN, 401);
  }
  if (res.status < 200 || res.status > 299) {
    throw new ApiError(errorFromBody(text) || `Request failed (${res.status})`, res.status, fieldErrorsFromBody(text));
  }
  return text ? JSON.parse(text) : undefined;
}

// Saved designs read their own error shape and let a network error through.
export async function designsRequest(method, path, body) {
  if (!isDesktop) return previewDesigns(method, path, body);
  const session = currentSession();
  const res = await fetch((await serviceBase()) + path, requestInit(method, body, session));
  if (res.status === 401) {
    endSession(session);
    throw new ApiError(SIGN_IN_AGAIN, 401);
  }
  if (res.status === 204) return undefined;
  let data;
  try { data = await res.json(); } catch { data = {}; }
  if (!res.ok) {
    const details = Array.isArray(data?.details) && data.details.length ? data.details.join(', ') : '';
    const error = typeof data?.error === 'string' ? data.error : '';
    throw new ApiError(details || error || `Request failed (${res.status})`, res.status);
  }
  return data;
}
