// Request rate limits: one token bucket per client and kind of request.
// A bucket holds `burst` requests and refills `perSecond` a second.
import { fail } from './http.mjs';

export const TOO_FAST = 'Too many requests. Wait a moment and try again.';

export const DEFAULT_LIMITS = {
  // Any request of one client (a signed-in account, else the address).
  general: { burst: 60, perSecond: 20 },
  // Any request from one address, whichever accounts it signs in with.
  address: { burst: 300, perSecond: 100 },
  // New accounts from one address.
  signups: { burst: 30, perSecond: 30 / 3600 },
  // Sign-in, registration and reset mails, per address and email.
  credentials: { burst: 10, perSecond: 10 / 60 },
};

export function createLimiter(limits = DEFAULT_LIMITS, now = () => Date.now()) {
  const buckets = new Map();

  // Answers 0 when the request may go ahead, else the seconds to wait.
  function take(kind, key) {
    const rule = limits[kind];
    if (!rule) throw new Error(`no rate limit named ${kind}`);
    const id = `${kind}\u0000${key}`;
    const t = now();
    let b = buckets.get(id);
    if (!b) {
      b = { tokens: rule.burst, at: t };
      buckets.set(id, b);
    }
    b.tokens = Math.min(rule.burst, b.tokens + ((t - b.at) / 1000) * rule.perSecond);
    b.at = t;
    if (b.tokens >= 1) {
      b.tokens -= 1;
      return 0;
    }
    return Math.max(1, Math.ceil((1 - b.tokens) / rule.perSecond));
  }

  // Refuses the request with a 429 and Retry-After once its bucket is empty.
  function check(kind, key, message = TOO_FAST) {
    const wait = take(kind, key);
    if (wait) throw fail(429, message, { 'Retry-After': String(wait) });
  }

  // Full buckets carry no information; dropping them keeps memory bounded.
  function sweep() {
    const t = now();
    for (const [id, b] of buckets) {
      const rule = limits[id.slice(0, id.indexOf('\u0000'))];
      if (b.tokens + ((t - b.at) / 1000) * rule.perSecond >= rule.burst) buckets.delete(id);
    }
  }

  return { take, check, sweep, get size() { return buckets.size; } };
}
