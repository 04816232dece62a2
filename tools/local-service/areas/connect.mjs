// Connect: cards, connect requests, blocks and reports, conversations with
// photos, offers and needs with their matches, and circles. The service
// keeps the rules that matter for safety: nobody sees a card of someone they
// blocked or were blocked by, a direct chat exists only after a yes, and a
// circle never holds more than its capacity.
import {
  ABOUT_MAX, CIRCLE_CAPACITY, DEFAULT_RADIUS, hasContact, hasLink, ITEM_NOTE_MAX, NOTE_MAX, NOTE_MIN, PLAN_LIMIT,
} from '../../../app/ui/src/connect/rules.js';
import { avatarEmoji } from '../../../app/ui/src/online/avatars.js';
import { fail, invalid } from '../lib/http.mjs';
import { pictureType } from '../lib/images.mjs';
import { accountOwner, sizeOf } from '../lib/quota.mjs';
import { hasHiddenCharacters, HIDDEN_NAME } from '../lib/text.mjs';
import {
  CATALOG, CIRCLE_ICONS, COUNTRIES, countyTable, distanceBand, INTERESTS, MARKET_CATEGORIES, MARKET_ITEMS,
  MARKET_TERMS, MAX_HEADING_TO, MAX_INTERESTS, MAX_ITEMS, milesBetween, placeOf, REGIONS, STAGES, stateOf,
} from './connect-catalog.mjs';

const DAY = 24 * 3600 * 1000;
// How long an account counts as new (fewer requests, no circles). Someone
// trying circles by hand against this service can shorten it with
// QV_CONNECT_NEW_ACCOUNT_DAYS=0.
const NEW_ACCOUNT_DAYS = newAccountDays(process.env.QV_CONNECT_NEW_ACCOUNT_DAYS);
const REQUEST_DAYS = 14;
const REQUESTS_PER_DAY = { fresh: 5, settled: 20 };
const PAGE = 30;
const MESSAGE_MAX = 2000;
const PHOTO_MAX = 5 * 1024 * 1024;
const BANNER_MAX = 2 * 1024 * 1024;
const DESIGN_MAX = 200 * 1024;
const LINKS_AFTER = 3;
const REASONS = ['scam', 'harassment', 'spam', 'inappropriate', 'other'];
const UNAVAILABLE = "That card isn't available.";
const PAUSED = 'Connecting is paused on your account while we look at a report.';
const CONTACT = 'Leave out links, emails and phone numbers. People reach you through Quorvel.';

const text = (v) => (typeof v === 'string' ? v.trim() : '');
const chars = (s) => [...s].length;
const pairKey = (a, b) => (a < b ? `${a}:${b}` : `${b}:${a}`);

function newAccountDays(setting) {
  const n = Number(setting);
  return setting !== undefined && setting !== '' && Number.isFinite(n) && n >= 0 ? n : 14;
}

export default function connect(service) {
  const { users } = service;
  const profiles = new Map(); // user id -> card
  const requests = []; // {id, from, to, note, at, status}
  const connections = new Set(); // pair keys
  const blocks = new Set(); // "blocker>blocked"
  const reports = [];
  const items = []; // market items, with owner
  const conversations = new Map(); // id -> {id, kind, members: [...], ...}
  const messages = []; // {id, conv, author, body, photos, design, at, held}
  const pictures = new Map(); // id -> {bytes, type, conv?, owner?}
  const banners = new Map(); // user id -> {bytes, title, summary, version}
  const lastRead = new Map(); // "conv:user" -> message id
  const paused = new Set();
  const nextId = { request: 1, item: 1, conversation: 1, message: 1, picture: 1, report: 1 };
  const next = (kind) => nextId[kind]++;
  service.connect = { profiles, requests, reports, paused, conversations, messages };
  const storage = service.storage;

  const now = () => service.now();
  const user = (id) => users.get(Number(id));
  const nameOf = (u) => u.display_name ?? u.name;
  const isNew = (u) => now() - Date.parse(u.member_since) < NEW_ACCOUNT_DAYS * DAY;
  const blocked = (a, b) => blocks.has(`${a}>${b}`) || blocks.has(`${b}>${a}`);
  service.connect.blocked = blocked;
  const connected = (a, b) => connections.has(pairKey(a, b));
  const url = (path) => `${service.url}/api/v1${path}`;

  function requestStatus(r) {
    if (r.status === 'pending' && now() - r.at > REQUEST_DAYS * DAY) return 'expired';
    return r.status;
  }
  const pending = (r) => requestStatus(r) === 'pending';

  function connectionOf(viewer, id) {
    if (viewer === id) return 'self';
    if (connected(viewer, id)) return 'connected';
    if (requests.some((r) => r.from === viewer && r.to === id && pending(r))) return 'requested';
    if (requests.some((r) => r.from === id && r.to === viewer && pending(r))) return 'incoming';
    return undefined;
  }

  function countyOf(id) {
    const fips = profiles.get(id)?.home_county;
    return fips ? countyTable().get(fips) ?? null : null;
  }
  function milesTo(a, b) {
    const ca = countyOf(a);
    const cb = countyOf(b);
    return ca && cb ? milesBetween(ca, cb) : null;
  }

  function itemView(item) {
    return {
      id: item.id, side: item.side, key: item.key, category: item.category, label: item.label, emoji: item.emoji,
      terms: item.terms, note: item.note, active: item.active,
    };
  }
  const activeItems = (owner, side) => items.filter((i) => i.owner === owner && i.active && (!side || i.side === side));

  function personView(viewer, id) {
    const u = user(id);
    const p = profiles.get(id);
    if (!u || !p) return null;
    const region = placeOf(p.home_region);
    const country = COUNTRIES.find((c) => c.key === p.home_country) ?? null;
    const miles = viewer === id ? null : milesTo(viewer, id);
    const banner = banners.get(id);
    const person = {
      id, name: nameOf(u), avatar_key: p.avatar_key, stage: p.stage, about: p.about,
      home: { town: p.show_town ? p.home_label : null, region, country },
      heading_to: p.heading_keys.map(placeOf).filter(Boolean),
      interests: p.interest_keys.map((k) => INTERESTS.find((i) => i.key === k)).filter(Boolean),
      offers: activeItems(id, 'offer').map(itemView),
      needs: activeItems(id, 'need').map(itemView),
      setup: p.setup,
      banner_url: banner ? url(`/connect/banners/${id}?v=${banner.version}`) : null,
      member_since: Number(String(u.member_since).slice(0, 4)),
    };
    if (miles !== null) person.distance = distanceBand(miles);
    const connection = connectionOf(viewer, id);
    if (connection) person.connection = connection;
    return person;
  }

  // Someone who turned suggestions off is found only by those they already
  // deal with: their connections, either side of a request, the host of a
  // circle they asked to join, and the members of circles they are in.
  function knows(viewer, id) {
    if (viewer === id || connected(viewer, id)) return true;
    if (requests.some((r) => (r.from === id && r.to === viewer) || (r.from === viewer && r.to === id && pending(r)))) return true;
    const inCircle = (c, who, states) => states.includes(memberOf(c, who)?.status);
    return [...conversations.values()].some((c) => c.kind === 'circle' && (
      (inCircle(c, viewer, ['active', 'invited']) && inCircle(c, id, ['active', 'invited']))
      || (hostOf(c)?.id === viewer && inCircle(c, id, ['requested', 'suggested']))));
  }
  const findable = (viewer, id) => profiles.get(id)?.suggest_me !== false || knows(viewer, id);

  // A card the viewer may see: it exists, no block stands between them, and
  // its owner is findable by them.
  function visiblePerson(viewer, id) {
    const n = Number(id);
    if (!Number.isInteger(n) || (n !== viewer && blocked(viewer, n)) || !findable(viewer, n)) throw fail(404, UNAVAILABLE);
    const person = personView(viewer, n);
    if (!person) throw fail(404, UNAVAILABLE);
    return person;
  }

  function profileView(id) {
    const p = profiles.get(id);
    if (!p) return null;
    const banner = banners.get(id);
    return { ...p, banner_url: banner ? url(`/connect/banners/${id}?v=${banner.version}`) : null };
  }

  function unreadIn(conv, id) {
    const upTo = lastRead.get(`${conv.id}:${id}`) ?? 0;
    return messages.some((m) => m.conv === conv.id && m.author !== id && !m.held && m.id > upTo && !blocked(id, m.author));
  }

  function counts(id) {
    const unread = [...conversations.values()].filter((c) => memberOf(c, id)?.status === 'active' && convOpen(c, id) && unreadIn(c, id)).length;
    const waiting = requests.filter((r) => r.to === id && pending(r) && !blocked(r.from, id)).length;
    return { unread, requests: waiting };
  }

  // ---- cards ----

  function saveMe({ body, user: me }) {
    const p = body.profile && typeof body.profile === 'object' ? body.profile : null;
    if (!p) throw invalid({ profile: ["can't be blank"] });
    const errors = {};
    const avatarKey = p.avatar_key === null || p.avatar_key === undefined ? null : String(p.avatar_key);
    if (avatarKey !== null && !avatarEmoji(avatarKey)) errors.avatar_key = ['is not one of the avatars'];
    const stage = p.stage === null || p.stage === undefined || p.stage === '' ? null : String(p.stage);
    if (stage !== null && !STAGES.some((s) => s.key === stage)) errors.stage = ['is not a stage'];
    const about = text(p.about) || null;
    if (about && chars(about) > ABOUT_MAX) errors.about = [`is too long (maximum is ${ABOUT_MAX} characters)`];
    else if (about && hasLink(about)) throw fail(422, "Your about line can't contain links.");
    const country = text(p.home_country) || 'US';
    if (!COUNTRIES.some((c) => c.key === country)) errors.home_country = ['is not a country'];
    const region = text(p.home_region);
    if (!region) errors.home_region = ["can't be blank"];
    else if (country === 'US' ? !REGIONS.some((r) => r.key === region) : region !== country) errors.home_region = ['is not a region'];
    const label = text(p.home_label) || null;
    if (label && chars(label) > 80) errors.home_label = ['is too long (maximum is 80 characters)'];
    const fips = text(p.home_county_fips);
    if (fips && (country !== 'US' || !countyTable().has(fips))) errors.home_county_fips = ['is not a county'];
    const heading = Array.isArray(p.heading_to) ? [...new Set(p.heading_to.map(String))] : [];
    if (heading.length > MAX_HEADING_TO) errors.heading_to = [`has more than ${MAX_HEADING_TO} places`];
    else if (heading.some((k) => !placeOf(k) || k === 'US')) errors.heading_to = ['has an unknown place'];
    const interests = Array.isArray(p.interests) ? [...new Set(p.interests.map(String))] : [];
    if (interests.length < 3) errors.interests = ['needs at least three'];
    else if (interests.length > MAX_INTERESTS) errors.interests = [`has more than ${MAX_INTERESTS}`];
    else if (interests.some((k) => !INTERESTS.some((i) => i.key === k))) errors.interests = ['has an unknown interest'];
    let setup = null;
    if (p.setup && typeof p.setup === 'object') {
      setup = { title: text(p.setup.title).slice(0, 80) || null, summary: text(p.setup.summary).slice(0, 300) || null };
    }
    let displayName;
    if (body.display_name !== undefined) {
      displayName = text(body.display_name);
      if (displayName.length > 80 || chars(displayName) > 40) errors.display_name = ['is too long (maximum is 40 characters)'];
      else if (hasHiddenCharacters(displayName)) errors.display_name = [HIDDEN_NAME];
    }
    if (Object.keys(errors).length) throw invalid(errors);
    profiles.set(me.id, {
      avatar_key: avatarKey, stage, about, home_country: country, home_region: region, home_label: label,
      home_county: fips || null, show_town: p.show_town === true, suggest_me: p.suggest_me !== false,
      heading_keys: heading, interest_keys: interests, setup,
    });
    if (displayName) me.display_name = displayName;
    if (avatarKey) me.avatar_key = avatarKey;
    return { body: { profile: profileView(me.id) } };
  }

  function suggestions({ user: me, query }) {
    const mine = profiles.get(me.id);
    if (!mine || !mine.home_region || mine.interest_keys.length < 3) return { body: { needs_profile: true } };
    const region = query.get('region') ?? '';
    const stage = query.get('stage') ?? '';
    const out = [];
    for (const [id, p] of profiles) {
      if (id === me.id || !p.suggest_me || blocked(me.id, id) || connected(me.id, id)) continue;
      if (stage && p.stage !== stage) continue;
      const miles = milesTo(me.id, id);
      const near = miles !== null ? miles < 100 : p.home_region === mine.home_region;
      const headingThere = mine.heading_keys.includes(p.home_region);
      const sameHeading = p.heading_keys.filter((k) => mine.heading_keys.includes(k));
      if (region) {
        if (p.home_region !== region && !p.heading_keys.includes(region)) continue;
      } else if (!near && !headingThere && !sameHeading.length) continue;
      const kind = near && (!region || p.home_region === region) ? 'near' : 'heading';
      const reasons = [];
      if (kind === 'near') reasons.push(miles !== null ? `Lives ${distanceBand(miles)} from you` : `Also lives in ${placeOf(p.home_region)?.label}`);
      for (const k of sameHeading) reasons.push(`Also heading to ${placeOf(k)?.label}`);
      if (headingThere) reasons.push(`Lives where you're heading: ${placeOf(p.home_region)?.label}`);
      const shared = p.interest_keys.filter((k) => mine.interest_keys.includes(k));
      if (shared.length) reasons.push(`${shared.length} shared ${shared.length === 1 ? 'interest' : 'interests'}`);
      if (p.stage && p.stage === mine.stage) reasons.push(`Also ${STAGES.find((s) => s.key === p.stage).label.toLowerCase()}`);
      out.push({ person: personView(me.id, id), kind, reasons, score: shared.length });
    }
    out.sort((a, b) => b.score - a.score || a.person.id - b.person.id);
    return { body: { suggestions: out.slice(0, 12).map(({ score: _s, ...s }) => s) } };
  }

  // ---- requests ----

  function sendRequest({ body, user: me }) {
    if (paused.has(me.id)) throw fail(403, PAUSED);
    if (!profiles.has(me.id)) throw fail(422, 'Make your card first, then reach out.');
    const to = Number(body.recipient_id);
    if (to === me.id) throw fail(422, "That's your own card.");
    visiblePerson(me.id, to);
    const note = text(body.note);
    if (note.length < NOTE_MIN) throw invalid({ note: [`is too short (minimum is ${NOTE_MIN} characters)`] });
    if (note.length > NOTE_MAX) throw invalid({ note: [`is too long (maximum is ${NOTE_MAX} characters)`] });
    if (hasLink(note)) throw fail(422, "Links and web addresses can't go in a request.");
    if (connected(me.id, to)) throw fail(422, "You're already connected.");
    if (requests.some((r) => r.from === me.id && r.to === to && (pending(r) || r.status === 'declined'))) {
      throw fail(422, 'You already asked. Requests last two weeks.');
    }
    if (requests.some((r) => r.from === to && r.to === me.id && pending(r))) {
      throw fail(422, 'They already asked you. Answer their request in Requests.');
    }
    const perDay = isNew(me) ? REQUESTS_PER_DAY.fresh : REQUESTS_PER_DAY.settled;
    if (requests.filter((r) => r.from === me.id && now() - r.at < DAY).length >= perDay) {
      throw fail(429, `You can send ${perDay} requests a day. Try again tomorrow.`);
    }
    storage.charge(accountOwner(me.id), Buffer.byteLength(note));
    const r = { id: next('request'), from: me.id, to, note, at: now(), status: 'pending' };
    requests.push(r);
    return { status: 201, body: { id: r.id } };
  }

  function requestView(viewer, r, other) {
    // A decline stays "pending" to the sender, so no one learns of it.
    const status = requestStatus(r);
    return {
      id: r.id, person: personView(viewer, other), note: r.note, created_at: new Date(r.at).toISOString(),
      status: r.from === viewer && status === 'declined' ? 'pending' : status,
    };
  }

  function listRequests({ user: me }) {
    const incoming = requests.filter((r) => r.to === me.id && pending(r) && !blocked(me.id, r.from) && profiles.has(r.from))
      .map((r) => requestView(me.id, r, r.from)).reverse();
    const sent = requests.filter((r) => r.from === me.id && !blocked(me.id, r.to) && profiles.has(r.to))
      .map((r) => requestView(me.id, r, r.to)).reverse();
    return { body: { incoming, sent } };
  }

  function directBetween(a, b) {
    return [...conversations.values()].find((c) => c.kind === 'direct'
      && c.members.some((m) => m.id === a) && c.members.some((m) => m.id === b)) ?? null;
  }

  function connectPair(a, b) {
    connections.add(pairKey(a, b));
    let conv = directBetween(a, b);
    if (!conv) {
      conv = {
        id: next('conversation'), kind: 'direct', at: now(),
        members: [{ id: a, status: 'active', role: 'member', since: now() }, { id: b, status: 'active', role: 'member', since: now() }],
      };
      conversations.set(conv.id, conv);
    }
    return conv;
  }

  // A yes given elsewhere (an accepted note about a listing or a post)
  // connects the two and opens their direct chat, or reopens the one they
  // had. A block between them opens nothing, as a block closes any chat.
  service.connect.openDirect = (a, b) => {
    if (a === b || !user(a) || !user(b)) throw new Error(`no direct chat between accounts ${a} and ${b}`);
    return blocked(a, b) ? null : connectPair(a, b).id;
  };

  function respond({ body, params, user: me }) {
    const r = requests.find((x) => x.id === Number(params.id));
    if (!r || r.to !== me.id || blocked(me.id, r.from)) throw fail(404, 'That request is gone.');
    if (!pending(r)) throw fail(422, 'That request was already answered.');
    const answer = body.answer;
    if (answer === 'accept') {
      if (paused.has(me.id)) throw fail(403, PAUSED);
      r.status = 'accepted';
      const conv = connectPair(r.from, r.to);
      return { body: { conversation_id: conv.id } };
    }
    if (answer === 'not_now') { r.status = 'declined'; return { body: {} }; }
    if (answer === 'block') { r.status = 'declined'; block(me.id, r.from); return { body: {} }; }
    throw invalid({ answer: ['must be accept, not_now or block'] });
  }

  function block(by, id) {
    blocks.add(`${by}>${id}`);
    connections.delete(pairKey(by, id));
    // An ask, suggestion or invitation between a host and the other goes.
    for (const conv of conversations.values()) {
      if (conv.kind !== 'circle') continue;
      const host = hostOf(conv)?.id;
      if (host !== by && host !== id) continue;
      const other = host === by ? id : by;
      const m = memberOf(conv, other);
      if (m && ['requested', 'suggested', 'invited'].includes(m.status)) conv.members.splice(conv.members.indexOf(m), 1);
    }
  }

  function peopleList(viewer, ids) {
    return { people: ids.map((id) => personView(viewer, id) ?? {
      id, name: nameOf(user(id)), avatar_key: user(id).avatar_key ?? null,
    }) };
  }

  // ---- conversations ----

  const memberOf = (conv, id) => conv.members.find((m) => m.id === id) ?? null;
  // In a circle, two people with a block between them see neither each
  // other's messages nor each other in the member lists.
  const seen = (viewer, id) => id === viewer || !blocked(viewer, id);
  function convOpen(conv, id) {
    const me = memberOf(conv, id);
    if (!me || me.status !== 'active') return false;
    if (conv.kind === 'circle') return true;
    const other = conv.members.find((m) => m.id !== id);
    return !!other && connected(id, other.id) && !blocked(id, other.id);
  }

  function memberView(m) {
    const u = user(m.id);
    return { id: m.id, name: nameOf(u), avatar_key: profiles.get(m.id)?.avatar_key ?? u.avatar_key ?? null, status: m.status, role: m.role };
  }

  function messageView(viewer, m) {
    const u = user(m.author);
    return {
      id: m.id, mine: m.author === viewer,
      author: { name: nameOf(u), avatar_key: profiles.get(m.author)?.avatar_key ?? u.avatar_key ?? null },
      body: m.body, photo_urls: m.photos.map((p) => url(`/connect/photos/${p}`)), design: m.design,
      created_at: new Date(m.at).toISOString(), held: m.held,
    };
  }

  function visibleMessages(conv, viewer) {
    return messages.filter((m) => m.conv === conv.id && (!m.held || m.author === viewer) && seen(viewer, m.author));
  }

  function conversationView(conv, viewer) {
    const me = memberOf(conv, viewer);
    const shown = conv.members.filter((m) => (m.status === 'active' || m.status === 'invited') && seen(viewer, m.id));
    const others = shown.filter((m) => m.id !== viewer);
    const last = visibleMessages(conv, viewer).at(-1) ?? null;
    const view = {
      id: conv.id, kind: conv.kind,
      name: conv.kind === 'circle' ? conv.name : (others[0] ? nameOf(user(others[0].id)) : null),
      members: shown.map(memberView), open: convOpen(conv, viewer), my_status: me?.status ?? null,
      starter: me?.role === 'starter', unread: me?.status === 'active' ? unreadIn(conv, viewer) : false,
      last_message: last ? {
        mine: last.author === viewer, body: last.body, photos: last.photos.length, design: !!last.design,
        at: new Date(last.at).toISOString(),
      } : null,
    };
    if (conv.kind === 'circle') {
      view.circle = {
        icon: conv.icon, capacity: CIRCLE_CAPACITY,
        waiting: me?.role === 'starter' ? conv.members.filter((m) => m.status === 'requested' || m.status === 'suggested').length : 0,
      };
    }
    return view;
  }

  function conversationFor(id, viewer, { active = true } = {}) {
    const conv = conversations.get(Number(id));
    const me = conv && memberOf(conv, viewer);
    if (!conv || !me || (active && !['active', 'invited'].includes(me.status))) throw fail(404, 'That chat is gone.');
    // A direct chat lasts as long as the connection: after "End connection"
    // or a block, neither its messages nor its photos are served.
    if (conv.kind === 'direct' && conv.members.some((m) => m.id !== viewer && !connected(viewer, m.id))) throw fail(404, 'That chat is gone.');
    return conv;
  }

  function listConversations({ user: me }) {
    const list = [...conversations.values()]
      .filter((c) => {
        const m = memberOf(c, me.id);
        if (!m || !['active', 'invited'].includes(m.status)) return false;
        return c.kind === 'circle' || convOpen(c, me.id);
      })
      .map((c) => conversationView(c, me.id));
    const at = (c) => Date.parse(c.last_message?.at ?? '') || conversations.get(c.id).at;
    list.sort((a, b) => at(b) - at(a));
    return { body: { conversations: list } };
  }

  function getConversation({ params, query, user: me }) {
    const conv = conversationFor(params.id, me.id);
    const member = memberOf(conv, me.id);
    const all = member.status === 'active' ? visibleMessages(conv, me.id) : [];
    const before = Number(query.get('before'));
    const upTo = Number.isInteger(before) && before > 0 ? all.filter((m) => m.id < before) : all;
    const page = upTo.slice(-PAGE);
    if (member.status === 'active' && all.length && !(before > 0)) lastRead.set(`${conv.id}:${me.id}`, all.at(-1).id);
    return {
      body: {
        conversation: conversationView(conv, me.id),
        messages: page.map((m) => messageView(me.id, m)),
        more: upTo.length > page.length,
      },
    };
  }

  function postMessage({ body, params, user: me }) {
    const conv = conversationFor(params.id, me.id);
    if (!convOpen(conv, me.id)) throw fail(403, 'This chat is closed.');
    if (conv.kind === 'direct' && paused.has(me.id)) throw fail(403, PAUSED);
    const fields = body.fields ?? {};
    const words = text(fields.body) || null;
    if (words && chars(words) > MESSAGE_MAX) throw invalid({ body: [`is too long (maximum is ${MESSAGE_MAX} characters)`] });
    const files = (body.files ?? []).filter((f) => f.field === 'photos[]');
    if (files.length > 4) throw fail(422, 'Send up to four photos at a time.');
    const photos = files.map((f) => {
      if (f.bytes.length > PHOTO_MAX) throw fail(413, 'A photo can be up to 5 MB.');
      const type = pictureType(f.bytes, { gif: true });
      if (!type) throw fail(422, 'Photos must be PNG, JPEG, WebP or GIF pictures.');
      return { bytes: f.bytes, type };
    });
    let design = null;
    if (fields.design) {
      if (fields.design.length > DESIGN_MAX) throw fail(413, 'That setup is too large to share.');
      let d;
      try { d = JSON.parse(fields.design); } catch { throw fail(422, "That setup couldn't be read."); }
      if (!d || typeof d !== 'object' || Array.isArray(d)) throw fail(422, "That setup couldn't be read.");
      design = { title: text(d.title).slice(0, 80) || null, summary: text(d.summary).slice(0, 300) || null, plan: null };
      if (d.plan && typeof d.plan === 'object' && JSON.stringify(d.plan).length < PLAN_LIMIT) design.plan = d.plan;
    }
    if (!words && !photos.length && !design) throw fail(422, 'Write a message, or add a photo or a setup.');
    // Links wait for a review until both sides have written a few messages.
    const sentBy = (id) => messages.filter((m) => m.conv === conv.id && m.author === id && !m.held).length;
    const talkers = conv.members.filter((m) => m.status === 'active');
    const held = !!words && hasLink(words) && (isNew(me) || talkers.some((m) => sentBy(m.id) < LINKS_AFTER));
    const bytes = photos.reduce((sum, p) => sum + p.bytes.length, 0) + Buffer.byteLength(words ?? '')
      + (design ? sizeOf(design) : 0);
    storage.charge(accountOwner(me.id), bytes);
    const ids = photos.map((p) => {
      const id = next('picture');
      pictures.set(id, { ...p, conv: conv.id });
      return id;
    });
    const m = { id: next('message'), conv: conv.id, author: me.id, body: words, photos: ids, design, at: now(), held };
    messages.push(m);
    lastRead.set(`${conv.id}:${me.id}`, m.id);
    return { status: 201, body: { message: messageView(me.id, m) } };
  }

  function photo({ params, user: me }) {
    const pic = pictures.get(Number(params.id));
    const conv = pic && conversations.get(pic.conv);
    const m = conv && memberOf(conv, me.id);
    const msg = pic && messages.find((x) => x.photos.includes(Number(params.id)));
    if (!m || m.status !== 'active' || (msg?.held && msg.author !== me.id) || (msg && !seen(me.id, msg.author))
      || (conv.kind === 'direct' && conv.members.some((x) => x.id !== me.id && !connected(me.id, x.id)))) {
      throw fail(404, 'Not found');
    }
    return { bytes: pic.bytes, type: pic.type };
  }

  // ---- circles ----

  const holds = (conv) => conv.members.filter((m) => m.status === 'active' || m.status === 'invited').length;
  const activeCount = (conv) => conv.members.filter((m) => m.status === 'active').length;
  const hostOf = (conv) => conv.members.find((m) => m.role === 'starter' && m.status === 'active') ?? null;

  function circleFor(id, { exists = true } = {}) {
    const conv = conversations.get(Number(id));
    if (!conv || conv.kind !== 'circle') { if (exists) throw fail(404, 'That circle is gone.'); return null; }
    return conv;
  }
  function mustHost(conv, me) {
    if (memberOf(conv, me.id)?.role !== 'starter') throw fail(403, 'Only the host can do that.');
  }

  // Where a circle is, for distances and filters only: the host's county,
  // which stays private. What is shown is its state and a distance band.
  function circlePoint(conv) {
    return countyOf(hostOf(conv)?.id ?? conv.founder);
  }

  // A block between the viewer and an active member hides a circle from a
  // viewer who is not in it: its page, the lists and asking to join.
  const hiddenFrom = (conv, viewer) => memberOf(conv, viewer)?.status !== 'active'
    && conv.members.some((m) => m.status === 'active' && m.id !== viewer && blocked(viewer, m.id));

  function circleView(conv, viewer) {
    const me = memberOf(conv, viewer);
    const status = me?.status ?? null;
    const point = circlePoint(conv);
    const state = point ? stateOf(point.state) : null;
    // Counts, chips and the summary come from the members this viewer may see.
    const actives = conv.members.filter((m) => m.status === 'active' && seen(viewer, m.id));
    const region = placeOf(profiles.get(hostOf(conv)?.id)?.home_region);
    const mine = countyOf(viewer);
    const interestKeys = [...new Set(actives.flatMap((m) => profiles.get(m.id)?.interest_keys ?? []))];
    const itemKeys = new Map();
    for (const m of actives) for (const i of activeItems(m.id)) if (!itemKeys.has(i.key)) itemKeys.set(i.key, itemView(i));
    const topInterests = interestKeys.map((k) => INTERESTS.find((i) => i.key === k)).filter(Boolean);
    const view = {
      id: conv.id, name: conv.name, icon: conv.icon, about: conv.about,
      summary: topInterests.length ? `Into ${topInterests.slice(0, 3).map((i) => i.label.toLowerCase()).join(', ')}` : '',
      member_count: actives.length, capacity: CIRCLE_CAPACITY, full: holds(conv) >= CIRCLE_CAPACITY, listed: conv.listed,
      point: state && conv.listed && activeCount(conv) >= 3 ? { lat: state.lat, lng: state.lng } : null,
      area_name: state ? state.name : null,
      region: region ? { label: region.label } : null,
      distance: point && mine ? distanceBand(milesBetween(mine, point)) : null,
      my_status: status === 'active' || status === 'invited' || status === 'requested' || status === 'suggested' ? status : null,
      host: me?.role === 'starter',
      area: null,
      items: [...itemKeys.values()].slice(0, 12),
      interests: topInterests.slice(0, 12),
    };
    if (status === 'active') {
      view.members = conv.members.filter((m) => (m.status === 'active' || m.status === 'invited') && seen(viewer, m.id)).map(memberView);
    }
    if (view.host) {
      view.waiting = conv.members.filter((m) => (m.status === 'requested' || m.status === 'suggested') && seen(viewer, m.id)).map((m) => ({
        kind: m.status, person: personView(viewer, m.id), note: m.note ?? null,
        suggested_by: m.suggested_by ? nameOf(user(m.suggested_by)) : null,
      })).filter((w) => w.person);
    }
    if (view.full) {
      view.nearby = [...conversations.values()]
        .filter((c) => c.kind === 'circle' && c.id !== conv.id && c.listed && holds(c) < CIRCLE_CAPACITY && activeCount(c) >= 3
          && !hiddenFrom(c, viewer))
        .map((c) => ({ c, p: circlePoint(c) }))
        .filter(({ p }) => p && point && milesBetween(p, point) <= 100)
        .slice(0, 5).map(({ c }) => circleView(c, viewer));
    }
    return view;
  }

  function listCircles({ query, user: me }) {
    const interest = query.get('interest');
    const item = query.get('item');
    const open = query.get('open') === '1';
    const radius = Number(query.get('radius'));
    const mine = query.get('mine') === '1';
    const home = countyOf(me.id);
    const out = [];
    for (const conv of conversations.values()) {
      if (conv.kind !== 'circle') continue;
      const status = memberOf(conv, me.id)?.status;
      const involved = ['active', 'invited', 'requested', 'suggested'].includes(status);
      if (mine ? !involved : !(involved || (conv.listed && activeCount(conv) >= 3))) continue;
      const actives = conv.members.filter((m) => m.status === 'active').map((m) => m.id);
      if (hiddenFrom(conv, me.id)) continue;
      if (interest && !actives.some((id) => profiles.get(id)?.interest_keys.includes(interest))) continue;
      if (item && !actives.some((id) => activeItems(id).some((i) => i.key === item))) continue;
      if (open && holds(conv) >= CIRCLE_CAPACITY) continue;
      if (radius > 0) {
        const p = circlePoint(conv);
        if (!home || !p || milesBetween(home, p) > radius) continue;
      }
      out.push(circleView(conv, me.id));
    }
    return { body: { circles: out } };
  }

  function checkCircleFields(body, { partial }) {
    const errors = {};
    const out = {};
    if (!partial || 'name' in body) {
      const name = text(body.name);
      if (!name) errors.name = ["can't be blank"];
      else if (chars(name) > 60) errors.name = ['is too long (maximum is 60 characters)'];
      out.name = name;
    }
    if (!partial || 'about' in body) {
      const about = text(body.about);
      if (chars(about) > 200) errors.about = ['is too long (maximum is 200 characters)'];
      out.about = about || null;
    }
    if (!partial || 'icon' in body) out.icon = CIRCLE_ICONS.includes(body.icon) ? body.icon : CIRCLE_ICONS[0];
    if (!partial || 'listed' in body) out.listed = body.listed !== false;
    if (Object.keys(errors).length) throw invalid(errors);
    return out;
  }

  // People the user may invite: connections, nobody blocked either way.
  function invitable(me, ids) {
    const list = Array.isArray(ids) ? [...new Set(ids.map(Number))] : [];
    for (const id of list) {
      if (!user(id) || !connected(me.id, id) || blocked(me.id, id)) throw fail(422, 'You can only invite people you are connected with.');
    }
    return list;
  }

  function startCircle({ body, user: me }) {
    if (isNew(me)) throw fail(403, 'You can start a circle once your account is two weeks old.');
    if (paused.has(me.id)) throw fail(403, PAUSED);
    const fields = checkCircleFields(body, { partial: false });
    const invitees = invitable(me, body.member_ids);
    if (invitees.length + 1 > CIRCLE_CAPACITY) throw fail(422, `A circle holds up to ${CIRCLE_CAPACITY} people.`);
    // A circle's own words count against its founder's storage while it lasts.
    const bytes = sizeOf(fields);
    storage.charge(accountOwner(me.id), bytes);
    const conv = {
      id: next('conversation'), kind: 'circle', at: now(), founder: me.id, ...fields, stored_bytes: bytes,
      members: [{ id: me.id, status: 'active', role: 'starter', since: now() },
        ...invitees.map((id) => ({ id, status: 'invited', role: 'member', since: now() }))],
    };
    conversations.set(conv.id, conv);
    return { status: 201, body: { conversation: conversationView(conv, me.id) } };
  }

  function patchCircle({ body, params, user: me }) {
    const conv = circleFor(params.id);
    mustHost(conv, me);
    const { name, about, icon, listed } = conv;
    const fields = { name, about, icon, listed, ...checkCircleFields(body, { partial: true }) };
    conv.stored_bytes = storage.resize(accountOwner(conv.founder), conv.stored_bytes, sizeOf(fields));
    Object.assign(conv, fields);
    return { body: { circle: circleView(conv, me.id) } };
  }

  function getCircle({ params, user: me }) {
    const conv = circleFor(params.id);
    const status = memberOf(conv, me.id)?.status;
    const involved = ['active', 'invited', 'requested', 'suggested'].includes(status);
    if ((!involved && !(conv.listed && activeCount(conv) >= 3)) || hiddenFrom(conv, me.id)) throw fail(404, 'That circle is gone.');
    return { body: { circle: circleView(conv, me.id) } };
  }

  function askToJoin({ body, params, user: me }) {
    const conv = circleFor(params.id);
    if (isNew(me)) throw fail(403, 'You can ask to join circles once your account is two weeks old.');
    if (paused.has(me.id)) throw fail(403, PAUSED);
    const existing = memberOf(conv, me.id);
    if (existing) throw fail(422, existing.status === 'requested' ? 'You already asked to join.' : "You're already part of this circle.");
    if (!conv.listed || activeCount(conv) < 3 || hiddenFrom(conv, me.id)) throw fail(404, 'That circle is gone.');
    if (holds(conv) >= CIRCLE_CAPACITY) throw fail(422, 'This circle is full.');
    const note = text(body.note) || null;
    if (note && chars(note) > 280) throw invalid({ note: ['is too long (maximum is 280 characters)'] });
    if (note && hasLink(note)) throw fail(422, "Links and web addresses can't go in a request.");
    conv.members.push({ id: me.id, status: 'requested', role: 'member', since: now(), note });
    return { status: 201, body: {} };
  }

  function takeBack({ params, user: me }) {
    const conv = circleFor(params.id);
    const i = conv.members.findIndex((m) => m.id === me.id && m.status === 'requested');
    if (i < 0) throw fail(404, 'There is no request to take back.');
    conv.members.splice(i, 1);
    return { status: 204 };
  }

  function decide(approve) {
    return ({ params, user: me }) => {
      const conv = circleFor(params.id);
      mustHost(conv, me);
      const i = conv.members.findIndex((m) => m.id === Number(params.user) && (m.status === 'requested' || m.status === 'suggested')
        && !blocked(me.id, m.id));
      if (i < 0) throw fail(404, 'Nobody is waiting by that name.');
      const m = conv.members[i];
      if (!approve) conv.members.splice(i, 1);
      else {
        if (holds(conv) >= CIRCLE_CAPACITY) throw fail(422, 'This circle is full.');
        m.status = m.status === 'requested' ? 'active' : 'invited';
        m.since = now();
      }
      return { body: { circle: circleView(conv, me.id) } };
    };
  }

  function passHost({ body, params, user: me }) {
    const conv = circleFor(params.id);
    mustHost(conv, me);
    const target = memberOf(conv, Number(body.user_id));
    if (!target || target.status !== 'active' || target.id === me.id) throw fail(422, 'Pick an active member.');
    memberOf(conv, me.id).role = 'member';
    target.role = 'starter';
    return { body: { circle: circleView(conv, me.id) } };
  }

  function invite({ body, params, user: me }) {
    const conv = conversationFor(params.id, me.id);
    if (conv.kind !== 'circle') throw fail(422, 'Only circles take new members.');
    const mine = memberOf(conv, me.id);
    if (mine.status !== 'active') throw fail(403, 'Join the circle first.');
    const ids = invitable(me, body.user_ids).filter((id) => {
      const m = memberOf(conv, id);
      return !m || m.status === 'requested' || m.status === 'suggested';
    });
    if (!ids.length) throw fail(422, 'Pick at least one person who is not in the circle yet.');
    const host = mine.role === 'starter';
    // A suggestion of someone the host blocked, or who blocked the host, is
    // taken like any other and goes nowhere: the suggester learns of no block.
    const hostId = hostOf(conv)?.id;
    if (!host) ids.splice(0, ids.length, ...ids.filter((id) => !blocked(hostId, id)));
    if (!ids.length) return { body: { suggested: true } };
    if (host && holds(conv) + ids.length > CIRCLE_CAPACITY) throw fail(422, `A circle holds up to ${CIRCLE_CAPACITY} people.`);
    for (const id of ids) {
      const existing = memberOf(conv, id);
      if (host) {
        if (existing) { existing.status = 'invited'; existing.since = now(); } else conv.members.push({ id, status: 'invited', role: 'member', since: now() });
      } else if (!existing) {
        conv.members.push({ id, status: 'suggested', role: 'member', since: now(), suggested_by: me.id });
      }
    }
    return { body: { suggested: !host } };
  }

  function join({ params, user: me }) {
    const conv = conversationFor(params.id, me.id);
    const m = memberOf(conv, me.id);
    if (conv.kind !== 'circle' || m.status !== 'invited') throw fail(422, "There's no invitation to this circle.");
    m.status = 'active';
    m.since = now();
    return { body: { conversation: conversationView(conv, me.id) } };
  }

  function leave({ params, user: me }) {
    const conv = conversationFor(params.id, me.id, { active: false });
    if (conv.kind !== 'circle') throw fail(422, 'End the connection to close a one-on-one chat.');
    const m = memberOf(conv, me.id);
    conv.members.splice(conv.members.indexOf(m), 1);
    if (m.role === 'starter') {
      // The longest-standing active member takes over.
      const heir = conv.members.filter((x) => x.status === 'active').sort((a, b) => a.since - b.since)[0];
      if (heir) heir.role = 'starter';
      else {
        conversations.delete(conv.id);
        storage.release(accountOwner(conv.founder), conv.stored_bytes);
      }
    }
    return { status: 204 };
  }

  function removeMember({ body, params, user: me }) {
    const conv = conversationFor(params.id, me.id);
    if (conv.kind !== 'circle') throw fail(422, 'Only circles have members to remove.');
    mustHost(conv, me);
    const target = memberOf(conv, Number(body.user_id));
    if (!target || target.id === me.id) throw fail(422, 'Pick another member.');
    conv.members.splice(conv.members.indexOf(target), 1);
    return { status: 204 };
  }

  // ---- offers and needs ----

  function termsFor(catalogItem, terms) {
    const allowed = catalogItem ? catalogItem.terms : MARKET_TERMS.map((t) => t.key);
    const list = Array.isArray(terms) ? [...new Set(terms.map(String))] : [];
    if (list.some((t) => !allowed.includes(t))) throw invalid({ terms: ['has a term this item does not take'] });
    return list;
  }

  function checkNote(note, label) {
    const n = text(note) || null;
    if (n && chars(n) > ITEM_NOTE_MAX) throw invalid({ note: [`is too long (maximum is ${ITEM_NOTE_MAX} characters)`] });
    if (hasContact(`${n ?? ''} ${label}`)) throw fail(422, CONTACT);
    return n;
  }

  function addItem({ body, user: me }) {
    if (items.filter((i) => i.owner === me.id).length >= MAX_ITEMS) {
      throw fail(422, `You can list up to ${MAX_ITEMS} offers and needs. Remove one first.`);
    }
    const side = body.side;
    if (side !== 'offer' && side !== 'need') throw invalid({ side: ['must be offer or need'] });
    let fields;
    if (body.item_key === 'custom') {
      const category = MARKET_CATEGORIES.find((c) => c.key === body.category);
      const label = text(body.custom_label);
      if (!category) throw invalid({ category: ['is not a category'] });
      if (!label || chars(label) > 40) throw invalid({ custom_label: ['must be 1 to 40 characters'] });
      fields = { key: 'custom', category: category.key, label, emoji: category.emoji, terms: termsFor(null, body.terms) };
    } else {
      const found = MARKET_ITEMS.find((i) => i.key === body.item_key);
      if (!found) throw invalid({ item_key: ['is not on the list'] });
      fields = { key: found.key, category: found.category, label: found.label, emoji: found.emoji, terms: termsFor(found, body.terms) };
    }
    if (fields.key !== 'custom' && items.some((i) => i.owner === me.id && i.side === side && i.key === fields.key)) {
      throw fail(422, "That's already on your list.");
    }
    const note = checkNote(body.note, fields.key === 'custom' ? fields.label : '');
    const item = { id: next('item'), owner: me.id, side, ...fields, note, active: true };
    items.push(item);
    return { status: 201, body: { item: itemView(item) } };
  }

  function ownItem(id, me) {
    const item = items.find((i) => i.id === Number(id));
    if (!item) throw fail(404, 'That item is gone.');
    if (item.owner !== me.id) throw fail(403, "That isn't yours to change.");
    return item;
  }

  function patchItem({ body, params, user: me }) {
    const item = ownItem(params.id, me);
    if ('active' in body) item.active = body.active === true;
    if ('terms' in body) item.terms = termsFor(MARKET_ITEMS.find((i) => i.key === item.key) ?? null, body.terms);
    if ('note' in body) item.note = checkNote(body.note, item.key === 'custom' ? item.label : '');
    return { body: { item: itemView(item) } };
  }

  function matches({ query, user: me }) {
    if (!activeItems(me.id).length) return { body: { needs_items: true } };
    const mine = profiles.get(me.id);
    if (!mine?.home_region) return { body: { needs_location: true } };
    const radius = Number(query.get('radius')) > 0 ? Number(query.get('radius')) : DEFAULT_RADIUS;
    const same = (a, b) => (a.key === 'custom' ? b.key === 'custom' && a.label.toLowerCase() === b.label.toLowerCase() : a.key === b.key);
    const pairs = (wants, haves) => wants.flatMap((w) => haves.filter((h) => same(w, h))
      .map((h) => ({ theirs: itemView(h), terms: w.terms.filter((t) => h.terms.includes(t)) })));
    const out = [];
    for (const [id, p] of profiles) {
      if (id === me.id || blocked(me.id, id) || !findable(me.id, id)) continue;
      const miles = milesTo(me.id, id);
      if (miles !== null ? miles > radius : p.home_region !== mine.home_region) continue;
      const canHelp = pairs(activeItems(me.id, 'need'), activeItems(id, 'offer'));
      const youHelp = pairs(activeItems(me.id, 'offer'), activeItems(id, 'need'));
      if (!canHelp.length && !youHelp.length) continue;
      out.push({
        person: personView(me.id, id), distance: miles !== null ? distanceBand(miles) : `in ${placeOf(p.home_region)?.label}`,
        can_help_you: canHelp, you_can_help: youHelp, miles: miles ?? Infinity,
      });
    }
    out.sort((a, b) => a.miles - b.miles || a.person.id - b.person.id);
    return { body: { matches: out.map(({ miles: _m, ...m }) => m) } };
  }

  // ---- blocks, reports, banner ----

  function report({ body, user: me }) {
    const kind = body.kind;
    if (!['person', 'request', 'message'].includes(kind)) throw invalid({ kind: ['must be person, request or message'] });
    if (!REASONS.includes(body.reason)) throw invalid({ reason: ['is not a reason'] });
    const details = text(body.details);
    if (chars(details) > 1000) throw invalid({ details: ['is too long (maximum is 1000 characters)'] });
    const id = Number(body.id);
    const known = kind === 'person' ? !!user(id)
      : kind === 'request' ? requests.some((r) => r.id === id && r.to === me.id)
        : messages.some((m) => m.id === id && conversations.get(m.conv) && memberOf(conversations.get(m.conv), me.id));
    if (!known) throw fail(404, 'There is nothing by that id to report.');
    const record = { by: me.id, kind, target: id, reason: body.reason, details: details || null, at: now() };
    storage.charge(accountOwner(me.id), sizeOf(record));
    reports.push({ id: next('report'), ...record });
    service.log(`connect report ${kind} ${id} (${body.reason}) from account ${me.id}`);
    return { status: 201, body: {} };
  }

  function uploadBanner({ body, user: me }) {
    if (!profiles.has(me.id)) throw fail(422, 'Save your card first, then pick a design in the Simulator.');
    const file = (body.files ?? []).find((f) => f.field === 'image');
    if (!file) throw invalid({ image: ["can't be blank"] });
    if (file.bytes.length > BANNER_MAX) throw fail(413, 'The banner can be up to 2 MB.');
    if (pictureType(file.bytes) !== 'image/jpeg') throw fail(422, 'The banner must be a JPEG picture.');
    const prev = banners.get(me.id);
    // The new banner takes the old one's place in the account's storage.
    storage.resize(accountOwner(me.id), prev?.bytes.length ?? 0, file.bytes.length);
    banners.set(me.id, { bytes: file.bytes, version: (prev?.version ?? 0) + 1 });
    const setup = profiles.get(me.id).setup ?? {};
    const title = text(body.fields?.title).slice(0, 80);
    const summary = text(body.fields?.summary).slice(0, 300);
    if (title || summary) profiles.get(me.id).setup = { title: title || setup.title || null, summary: summary || setup.summary || null };
    return { status: 201, body: { banner_url: profileView(me.id).banner_url } };
  }

  function bannerFile({ params, user: me }) {
    const id = Number(params.id);
    const banner = banners.get(id);
    if (!banner || (id !== me.id && blocked(me.id, id))) throw fail(404, 'Not found');
    return { bytes: banner.bytes, type: 'image/jpeg' };
  }

  function counties({ query }) {
    const state = String(query.get('state') ?? '').toUpperCase();
    if (!/^[A-Z]{2}$/.test(state)) throw invalid({ state: ['must be two letters'] });
    const list = [...countyTable().values()].filter((c) => c.state === state)
      .map((c) => ({ fips: c.fips, name: c.name })).sort((a, b) => a.name.localeCompare(b.name));
    return { body: { counties: list } };
  }

  const auth = (method, path, handler, extra = {}) => ({ method, path: `/connect${path}`, auth: true, handler, ...extra });
  return [
    auth('GET', '/catalog', () => ({ body: CATALOG })),
    auth('GET', '/me', ({ user: me }) => ({
      body: {
        profile: profileView(me.id), counts: counts(me.id), paused: paused.has(me.id), new_account: isNew(me),
        limits: { requests_per_day: isNew(me) ? REQUESTS_PER_DAY.fresh : REQUESTS_PER_DAY.settled },
      },
    })),
    auth('PUT', '/me', saveMe),
    auth('POST', '/me/banner', uploadBanner, { multipart: true, maxBody: BANNER_MAX + 64 * 1024 }),
    auth('DELETE', '/me/banner', ({ user: me }) => {
      storage.release(accountOwner(me.id), banners.get(me.id)?.bytes.length ?? 0);
      banners.delete(me.id);
      return { status: 204 };
    }),
    auth('GET', '/banners/:id', bannerFile),
    auth('GET', '/people/:id', ({ params, user: me }) => ({ body: { person: visiblePerson(me.id, params.id) } })),
    auth('GET', '/suggestions', suggestions),
    auth('GET', '/requests', listRequests),
    auth('POST', '/requests', sendRequest),
    auth('POST', '/requests/:id/respond', respond),
    auth('GET', '/connections', ({ user: me }) => ({
      body: peopleList(me.id, [...connections].map((k) => k.split(':').map(Number))
        .filter((pair) => pair.includes(me.id)).map((pair) => pair.find((x) => x !== me.id))
        .filter((id) => !blocked(me.id, id) && profiles.has(id))),
    })),
    auth('DELETE', '/connections/:id', ({ params, user: me }) => {
      if (!connected(me.id, Number(params.id))) throw fail(404, "You aren't connected.");
      connections.delete(pairKey(me.id, Number(params.id)));
      return { status: 204 };
    }),
    auth('GET', '/counties', counties),
    // The people one blocked: a name and avatar to unblock by, never their cards.
    auth('GET', '/blocks', ({ user: me }) => ({
      body: {
        people: [...blocks].filter((b) => b.startsWith(`${me.id}>`)).map((b) => Number(b.split('>')[1])).map((id) => ({
          id, name: nameOf(user(id)), avatar_key: profiles.get(id)?.avatar_key ?? user(id).avatar_key ?? null,
        })),
      },
    })),
    auth('POST', '/blocks', ({ body, user: me }) => {
      const id = Number(body.user_id);
      if (!user(id) || id === me.id) throw fail(404, UNAVAILABLE);
      block(me.id, id);
      return { status: 201, body: {} };
    }),
    auth('DELETE', '/blocks/:id', ({ params, user: me }) => { blocks.delete(`${me.id}>${Number(params.id)}`); return { status: 204 }; }),
    auth('POST', '/reports', report),
    auth('GET', '/conversations', listConversations),
    auth('GET', '/conversations/:id', getConversation),
    auth('POST', '/conversations/:id/messages', postMessage, { multipart: true, maxBody: 4 * PHOTO_MAX + DESIGN_MAX + 64 * 1024 }),
    auth('POST', '/conversations/:id/invite', invite),
    auth('POST', '/conversations/:id/join', join),
    auth('POST', '/conversations/:id/leave', leave),
    auth('POST', '/conversations/:id/remove', removeMember),
    auth('GET', '/photos/:id', photo),
    auth('GET', '/items', ({ user: me }) => ({ body: { items: items.filter((i) => i.owner === me.id).map(itemView) } })),
    auth('POST', '/items', addItem),
    auth('PATCH', '/items/:id', patchItem),
    auth('DELETE', '/items/:id', ({ params, user: me }) => {
      const item = ownItem(params.id, me);
      items.splice(items.indexOf(item), 1);
      return { status: 204 };
    }),
    auth('GET', '/matches', matches),
    auth('GET', '/circles', listCircles),
    auth('POST', '/circles', startCircle),
    auth('GET', '/circles/:id', getCircle),
    auth('PATCH', '/circles/:id', patchCircle),
    auth('POST', '/circles/:id/request', askToJoin),
    auth('DELETE', '/circles/:id/request', takeBack),
    auth('POST', '/circles/:id/members/:user/approve', decide(true)),
    auth('POST', '/circles/:id/members/:user/decline', decide(false)),
    auth('POST', '/circles/:id/host', passHost),
  ];
}
