// Connect's text rules and small pure helpers. No DOM: the local service
// applies the same rules, and node --test covers them.

export const NOTE_MIN = 40;
export const NOTE_MAX = 500;
export const ABOUT_MAX = 300;
export const ITEM_NOTE_MAX = 280;
export const CIRCLE_CAPACITY = 12;
export const DEFAULT_RADIUS = 100;
export const RADIUS_KEY = 'quorvel.connect.radius';
export const PLAN_LIMIT = 60000;

const LINK_ENDINGS = 'com|net|org|io|co|info|biz|me|ly|app|xyz|shop|link';
// A name is tried only from the start of its run of letters, so a long text
// is read in one pass (the local service runs these on what members send).
const LINK = new RegExp(`https?://|www\\.|(?<![\\p{L}\\p{N}_-])[\\p{L}\\p{N}_-]+\\.(?:${LINK_ENDINGS})\\b`, 'iu');

// Requests and the "About me" line: a web address anywhere counts.
export function hasLink(text) {
  return LINK.test(String(text ?? ''));
}

// The note counter under a request: what is still needed, or what is left.
export function noteCounter(text) {
  const n = String(text ?? '').trim().length;
  return n < NOTE_MIN ? `${NOTE_MIN - n} more characters` : `${NOTE_MAX - n} left`;
}

export function noteReady(text) {
  const n = String(text ?? '').trim().length;
  return n >= NOTE_MIN && n <= NOTE_MAX && !hasLink(text);
}

const CONTACT_ADDRESS = /https?:\/\/|www\.|@[\p{L}\p{N}-]+\.[\p{L}]{2,}|(?<![\p{L}\p{N}_-])[\p{L}\p{N}_-]+\.(?:com|net|org|io|co)\b/iu;
const PHONE = /\b\d{3}[ .-]?\d{3}[ .-]?\d{4}\b/;

// Offers and needs: no web address, email or phone number in the note or label.
export function hasContact(text) {
  const s = String(text ?? '');
  return CONTACT_ADDRESS.test(s) || PHONE.test(s);
}

// The stored match radius; anything unreadable is 100.
export function readRadius(raw) {
  const n = Number(raw);
  return raw !== null && raw !== undefined && String(raw).trim() !== '' && Number.isFinite(n) && n > 0 ? n : DEFAULT_RADIUS;
}

// A circle's pin on the map, and its halo 7 larger.
export const pinRadius = (members) => 7 + 2.6 * Math.sqrt(Math.max(0, Number(members) || 0));

const titleWords = (s) => s.replace(/[_-]+/g, ' ').trim().split(/\s+/).filter(Boolean)
  .map((w) => w[0].toUpperCase() + w.slice(1)).join(' ');

// The line under a shared setup: acres, people, things placed, up to four kinds.
export function setupSummary(design) {
  const d = design && typeof design === 'object' ? design : {};
  const acres = Number.isFinite(d.acres) ? d.acres : 1;
  const people = Number.isFinite(d.people) ? d.people : 2;
  const items = Array.isArray(d.items) ? d.items.filter((i) => i && typeof i.id === 'string') : [];
  const parts = [`${acres} ${acres === 1 ? 'acre' : 'acres'}`, `${people} people`];
  if (items.length) {
    parts.push(`${items.length} things placed`);
    const kinds = [];
    for (const item of items) {
      const kind = titleWords(item.id.split(/[-_:]/)[0] ?? '');
      if (kind && !kinds.includes(kind)) kinds.push(kind);
      if (kinds.length === 4) break;
    }
    parts.push(...kinds);
  }
  return parts.join(' · ');
}

// A shared setup as it is sent: the plan goes only while its JSON is short enough.
export function sharedSetup(title, design) {
  const setup = { title, summary: setupSummary(design) };
  let text = '';
  try { text = JSON.stringify(design); } catch { text = ''; }
  if (text && text.length < PLAN_LIMIT) setup.plan = design;
  return setup;
}

// The name a received setup is saved under in the simulator's layouts.
export function receivedSetupName(author, title) {
  return `From ${author || 'a member'}: ${title || 'setup'}`.slice(0, 60);
}

// Last-message line of a chat row.
export function lastLine(last) {
  if (!last) return 'Say hello';
  const text = typeof last.body === 'string' && last.body.trim() ? last.body : '';
  let line;
  if (last.design) line = '🏡 Shared a setup';
  else if (!text && (Array.isArray(last.photos) ? last.photos.length : Number(last.photos) || 0) > 0) line = '📷 Photo';
  else line = text || 'Say hello';
  return last.mine ? `You: ${line}` : line;
}

// The greeting that prefills a request from an item on a card.
export function askAboutText(item) {
  const label = String(item?.label ?? '').toLowerCase();
  return item?.side === 'need'
    ? `Hi! I saw on your card that you're looking for ${label}. I may be able to help and would love to talk about it. `
    : `Hi! I saw on your card that you offer ${label}. I'm looking for that and would love to talk about how it could work. `;
}

export const circleCount = (n) => `${n} ${n === 1 ? 'circle' : 'circles'}`;
