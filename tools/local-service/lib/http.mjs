// The HTTP side of the local service: routes, JSON bodies, errors, the
// loopback host and origin checks and CORS for the program's pages.

export const API_PREFIX = '/api/v1';
export const MAX_BODY = 1024 * 1024;

export class HttpError extends Error {
  constructor(status, body, headers = {}) {
    super(typeof body?.error === 'string' ? body.error : `HTTP ${status}`);
    this.status = status;
    this.body = body;
    this.headers = headers;
  }
}

// An answer of {error: text}, the shape the interface reads first.
export function fail(status, error, headers) {
  return new HttpError(status, { error }, headers);
}

// A 422 whose errors object names each field: {email: ["is taken"]}.
export function invalid(errors) {
  return new HttpError(422, { errors });
}

// "/listings/:id" becomes a pattern whose groups are the decoded parameters.
export function compilePath(path) {
  const names = [];
  const source = path.replace(/[.*+?^${}()|[\]\\]/g, '\\$&').replace(/:([A-Za-z_]+)/g, (_, name) => {
    names.push(name);
    return '([^/]+)';
  });
  return { pattern: new RegExp(`^${source}$`), names };
}

export function matchRoutes(routes, method, path) {
  let pathMatched = false;
  for (const route of routes) {
    const m = route.compiled.pattern.exec(path);
    if (!m) continue;
    pathMatched = true;
    if (route.method !== method) continue;
    const params = {};
    route.compiled.names.forEach((name, i) => {
      try { params[name] = decodeURIComponent(m[i + 1]); } catch { throw fail(400, 'Bad path'); }
    });
    return { route, params };
  }
  if (pathMatched) throw fail(405, 'Method not allowed');
  throw fail(404, 'Not found');
}

// Pages that may call the service: the program's window and the front ends
// named when the service started (a `quorvel --serve` address), each by its
// exact origin. Other web pages, other ports of this machine included, get no
// answer they can read, and their requests are refused outright (CORS alone
// would still run them).
export const WINDOW_ORIGIN = 'qv://localhost';

export function originAllowed(origin, admitted = new Set()) {
  if (origin === undefined) return true; // not a browser: curl, tests, the native side
  return origin === WINDOW_ORIGIN || admitted.has(origin);
}

// The origin a page at this address sends, or null for anything but a plain
// http(s) address.
export function pageOrigin(address) {
  try {
    const u = new URL(address);
    if (!['http:', 'https:'].includes(u.protocol) || u.username || u.password) return null;
    return u.origin;
  } catch {
    return null;
  }
}

// Only loopback names reach the service, so a page on another site cannot
// talk to it through a name that resolves to 127.0.0.1.
export function hostAllowed(host, port) {
  return ['127.0.0.1', 'localhost', '[::1]'].some((name) => host === `${name}:${port}`);
}

export function corsHeaders(origin) {
  if (!origin) return {};
  return {
    'Access-Control-Allow-Origin': origin,
    'Access-Control-Expose-Headers': 'Retry-After',
    Vary: 'Origin',
  };
}

export const PREFLIGHT_HEADERS = {
  'Access-Control-Allow-Methods': 'GET, POST, PUT, PATCH, DELETE',
  'Access-Control-Allow-Headers': 'Authorization, Content-Type, Accept, X-Feedback-Device',
  'Access-Control-Max-Age': '600',
};

export function readBody(req, limit = MAX_BODY) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    let done = false;
    req.on('data', (chunk) => {
      if (done) return;
      size += chunk.length;
      if (size > limit) {
        done = true;
        reject(fail(413, 'The request is too large.'));
        req.resume();
        return;
      }
      chunks.push(chunk);
    });
    req.on('end', () => { if (!done) { done = true; resolve(Buffer.concat(chunks)); } });
    req.on('error', (err) => { if (!done) { done = true; reject(err); } });
  });
}

// A JSON object body, or undefined when there is none.
export function parseJsonBody(bytes, contentType) {
  if (bytes.length === 0) return undefined;
  if (!/^application\/json\b/i.test(contentType ?? '')) throw fail(415, 'Send the request body as JSON.');
  let value;
  try {
    value = JSON.parse(bytes.toString('utf8'));
  } catch {
    throw fail(400, 'The request body is not valid JSON.');
  }
  if (value === null || typeof value !== 'object' || Array.isArray(value)) {
    throw fail(400, 'The request body must be a JSON object.');
  }
  return value;
}

export function bearerToken(header) {
  const m = /^Bearer\s+(\S+)\s*$/i.exec(header ?? '');
  return m ? m[1] : null;
}

export function send(res, status, body, headers = {}) {
  const text = body === undefined ? '' : JSON.stringify(body);
  res.writeHead(status, {
    ...headers,
    ...(text ? { 'Content-Type': 'application/json; charset=utf-8' } : {}),
    'Content-Length': Buffer.byteLength(text),
    'Cache-Control': 'no-store',
  });
  res.end(text);
}

// Stored bytes (a picture, a screenshot) under their own type; nosniff so
// that a browser never reads them as a page.
export function sendBytes(res, status, bytes, type, headers = {}) {
  res.writeHead(status, {
    ...headers,
    'Content-Type': type,
    'Content-Length': bytes.length,
    'X-Content-Type-Options': 'nosniff',
    'Content-Security-Policy': "default-src 'none'",
    'Cache-Control': 'private, no-store',
  });
  res.end(bytes);
}
