// Passwords (salted scrypt hashes, never the text) and bearer sessions
// (random tokens, kept only as their SHA-256).
import { createHash, randomBytes, scrypt, timingSafeEqual } from 'node:crypto';

const SCRYPT = { N: 16384, r: 8, p: 1, maxmem: 64 * 1024 * 1024 };
const KEY_LENGTH = 32;

function derive(password, salt) {
  return new Promise((resolve, reject) => {
    scrypt(password.normalize('NFC'), salt, KEY_LENGTH, SCRYPT, (err, key) => (err ? reject(err) : resolve(key)));
  });
}

export async function hashPassword(password) {
  const salt = randomBytes(16);
  return { salt, hash: await derive(password, salt) };
}

// A hash to check against when the email is unknown, so that a wrong email
// takes as long as a wrong password.
let decoy = null;

export async function verifyPassword(password, stored) {
  const target = stored ?? (decoy ??= await hashPassword(randomBytes(12).toString('hex')));
  const key = await derive(password, target.salt);
  return timingSafeEqual(key, target.hash) && stored !== null && stored !== undefined;
}

const digest = (token) => createHash('sha256').update(token).digest('hex');

export function createSessions({ ttlSeconds = 30 * 24 * 3600, now = () => Date.now() } = {}) {
  const sessions = new Map();

  return {
    ttlSeconds,
    issue(userId) {
      const token = randomBytes(32).toString('base64url');
      sessions.set(digest(token), { userId, expiresAt: now() + ttlSeconds * 1000 });
      return { token, expires_in: ttlSeconds };
    },
    // The account id of a live token, else null (unknown, revoked or expired).
    resolve(token) {
      if (!token) return null;
      const key = digest(token);
      const s = sessions.get(key);
      if (!s) return null;
      if (s.expiresAt <= now()) {
        sessions.delete(key);
        return null;
      }
      return s.userId;
    },
    // Ends one token (signing out); answers whether it was live.
    revoke(token) {
      return Boolean(token) && sessions.delete(digest(token));
    },
    revokeUser(userId) {
      let n = 0;
      for (const [key, s] of sessions) {
        if (s.userId === userId) { sessions.delete(key); n += 1; }
      }
      return n;
    },
    sweep() {
      const t = now();
      for (const [key, s] of sessions) if (s.expiresAt <= t) sessions.delete(key);
    },
  };
}
