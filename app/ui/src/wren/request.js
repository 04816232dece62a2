// The guide's calls: the list, one chat and deleting go through the online
// client; a question has its own request with the guide's own error words.
import { isDesktop } from '../data/mode.js';
import { platformName } from '../data/shell.js';
import { apiRequest, errorFromBody, serviceBase, SIGN_IN_AGAIN } from '../online/client.js';
import { currentSession, signOut } from '../online/session.js';

export const UNREACHABLE = "Can't reach Wren right now. Check your connection and try again.";
export const BUSY = "Wren couldn't answer just then. Please try again in a moment.";
export const NOT_ON = "Wren isn't switched on yet. He's coming soon.";
export const TOO_MANY = "That's a lot of questions at once. Give Wren a minute.";

export async function guideRequest(method, path) {
  if (!isDesktop) {
    const { previewGuide } = await import('./preview.js');
    return previewGuide(method, path);
  }
  return apiRequest(method, path);
}

export function askFailure(status, text) {
  if (status === 503) {
    let error = null;
    try { error = JSON.parse(text)?.error; } catch { error = null; }
    return error === 'orrin_busy' ? BUSY : NOT_ON;
  }
  if (status === 429) return TOO_MANY;
  return errorFromBody(text) || `Request failed (${status})`;
}

export async function askWren(message, conversationId) {
  const body = { message, platform: platformName() };
  if (conversationId !== null && conversationId !== undefined) body.conversation_id = conversationId;
  if (!isDesktop) {
    const { previewAsk } = await import('./preview.js');
    return previewAsk(body);
  }
  const session = currentSession();
  const headers = { Accept: 'application/json', 'Content-Type': 'application/json' };
  if (session) headers.Authorization = `Bearer ${session.token}`;
  let res;
  try {
    res = await fetch(`${await serviceBase()}/orrin/messages`, { method: 'POST', headers, body: JSON.stringify(body) });
  } catch {
    throw new Error(UNREACHABLE);
  }
  let text = '';
  try { text = await res.text(); } catch { text = ''; }
  if (res.status === 401) {
    if (session && currentSession()?.token === session.token) signOut({ ended: true });
    throw new Error(SIGN_IN_AGAIN);
  }
  if (!res.ok) throw new Error(askFailure(res.status, text));
  return JSON.parse(text);
}
