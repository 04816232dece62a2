// Says "Please sign in again." once when a 401 has ended the session, however
// many calls were waiting on it.
import { toast } from '../kit/layers.js';
import { SIGN_IN_AGAIN } from './client.js';

let said = 0;

export function sayIfSignedOut(err) {
  if (err?.message !== SIGN_IN_AGAIN) return false;
  const now = Date.now();
  if (now - said > 3000) toast(SIGN_IN_AGAIN, 'error');
  said = now;
  return true;
}
