// Accounts: registration, sign-in, password-reset requests and the account
// record with its display name and avatar.
import { AVATARS, avatarEmoji } from '../../../app/ui/src/online/avatars.js';
import { hashPassword, verifyPassword } from '../lib/auth.mjs';
import { fail, invalid } from '../lib/http.mjs';
import { EMAIL_MAX, hasHiddenCharacters, HIDDEN_NAME, isEmail } from '../lib/text.mjs';

const NAME_MAX = 80;
const DISPLAY_NAME_MAX = 40;
const PASSWORD_MIN = 8;
const PASSWORD_MAX = 256;
const WRONG = 'Email or password is incorrect.';
const TOO_MANY_SIGNUPS = 'Too many new accounts from this address. Try again in an hour.';

const text = (v) => (typeof v === 'string' ? v.trim() : '');

export function accountRecord(user) {
  return {
    id: user.id,
    name: user.display_name ?? user.name,
    display_name: user.display_name,
    email: user.email,
    member_since: user.member_since,
    avatar_key: user.avatar_key,
    avatar_emoji: avatarEmoji(user.avatar_key),
    avatars: AVATARS,
  };
}

function sessionAnswer(service, user) {
  const { token, expires_in } = service.sessions.issue(user.id);
  return {
    token,
    expires_in,
    user: { id: user.id, name: user.display_name ?? user.name, avatar_url: null, email: user.email },
  };
}

const emailKey = (body) => text(body?.email).slice(0, EMAIL_MAX + 1).toLowerCase();

export default function accounts(service) {
  const { users } = service;

  async function register({ body, address }) {
    const name = text(body.name);
    const email = text(body.email);
    const password = typeof body.password === 'string' ? body.password : '';
    const errors = {};
    if (!name) errors.name = ["can't be blank"];
    else if (name.length > NAME_MAX * 2 || [...name].length > NAME_MAX) errors.name = [`is too long (maximum is ${NAME_MAX} characters)`];
    else if (hasHiddenCharacters(name)) errors.name = [HIDDEN_NAME];
    if (email.length > EMAIL_MAX) errors.email = [`is too long (maximum is ${EMAIL_MAX} characters)`];
    else if (!isEmail(email)) errors.email = ['is invalid'];
    else if (users.byEmail(email)) errors.email = ['is taken'];
    if (password.length < PASSWORD_MIN) errors.password = [`is too short (minimum is ${PASSWORD_MIN} characters)`];
    else if (password.length > PASSWORD_MAX) errors.password = [`is too long (maximum is ${PASSWORD_MAX} characters)`];
    if (Object.keys(errors).length) throw invalid(errors);
    // New accounts per address, whatever email each uses.
    service.throttle('signups', `address ${address}`, TOO_MANY_SIGNUPS);
    const { salt, hash } = await hashPassword(password);
    // A second registration of the address may have finished while this one hashed.
    const user = users.add({
      name, email, salt, hash, display_name: null, avatar_key: null,
      member_since: new Date(service.now()).toISOString().slice(0, 10),
    });
    if (!user) throw invalid({ email: ['is taken'] });
    return { status: 201, body: sessionAnswer(service, user) };
  }

  async function signIn({ body }) {
    const email = text(body.email);
    const password = typeof body.password === 'string' ? body.password : '';
    if (!email || !password) throw fail(422, 'Enter your email and password.');
    const user = email.length > EMAIL_MAX ? null : users.byEmail(email);
    const ok = await verifyPassword(password.slice(0, PASSWORD_MAX + 1), user ? { salt: user.salt, hash: user.hash } : null);
    if (!ok) throw fail(401, WRONG);
    return { body: sessionAnswer(service, user) };
  }

  function resetPassword({ body }) {
    const email = text(body.email);
    if (email.length > EMAIL_MAX) throw invalid({ email: [`is too long (maximum is ${EMAIL_MAX} characters)`] });
    if (!isEmail(email)) throw invalid({ email: ['is invalid'] });
    // The same answer whether or not the address has an account.
    service.log(`password reset asked for ${email}: the local service sends no mail`);
    return { status: 202, body: {} };
  }

  function saveAccount({ body, user }) {
    const errors = {};
    let displayName = user.display_name;
    let avatarKey = user.avatar_key;
    if ('display_name' in body) {
      if (body.display_name === null) displayName = null;
      else if (typeof body.display_name !== 'string') errors.display_name = ['must be text'];
      else {
        const t = body.display_name.trim();
        if (t.length > DISPLAY_NAME_MAX * 2 || [...t].length > DISPLAY_NAME_MAX) {
          errors.display_name = [`is too long (maximum is ${DISPLAY_NAME_MAX} characters)`];
        } else if (hasHiddenCharacters(t)) errors.display_name = [HIDDEN_NAME];
        displayName = t || null;
      }
    }
    if ('avatar_key' in body) {
      if (body.avatar_key === null) avatarKey = null;
      else if (!avatarEmoji(body.avatar_key)) errors.avatar_key = ['is not one of the avatars'];
      else avatarKey = body.avatar_key;
    }
    if (Object.keys(errors).length) throw invalid(errors);
    user.display_name = displayName;
    user.avatar_key = avatarKey;
    return { body: accountRecord(user) };
  }

  return [
    { method: 'POST', path: '/registrations', limit: 'credentials', limitKey: emailKey, handler: register },
    { method: 'POST', path: '/session', limit: 'credentials', limitKey: emailKey, handler: signIn },
    // Signing out ends the token here too, so a copy of it stops working.
    { method: 'DELETE', path: '/session', auth: true, handler: ({ token }) => { service.sessions.revoke(token); return { status: 204 }; } },
    { method: 'POST', path: '/passwords', limit: 'credentials', limitKey: emailKey, handler: resetPassword },
    { method: 'GET', path: '/account', auth: true, handler: ({ user }) => ({ body: accountRecord(user) }) },
    { method: 'PATCH', path: '/account', auth: true, handler: saveAccount },
  ];
}
