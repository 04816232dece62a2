// Places: communities (curated by the maker: added behind the HTTP side),
// members' listings with their pictures, "looking for" posts, the private
// notes about either, and reports. Only a record's owner changes or removes
// it; new listings and posts wait for review unless the service approves
// everything (--approve).
import { randomBytes } from 'node:crypto';
import { fail, invalid } from '../lib/http.mjs';
import { pictureType } from '../lib/images.mjs';
import { accountOwner, sizeOf } from '../lib/quota.mjs';
import { hasEmailAddress } from '../lib/text.mjs';

export const KINDS = ['land', 'cabin', 'tiny_home', 'yurt', 'rv', 'community'];
const POWER = ['off_grid', 'hybrid', 'on_grid'];
const GOALS = { buy: 'To buy', rent: 'To rent', caretake: 'Caretaking or work-trade', join: 'A community to join', partner: 'Land partners to buy with' };
const TIMELINES = { now: 'Ready now', months: 'In the next few months', year: 'Within a year', someday: 'Someday, just looking' };
const REASONS = ['scam', 'spam', 'harassment', 'inappropriate', 'other'];
const PAGE_SIZE = 24;
const POST_DAYS = 90;
const PHOTO_MAX = 8;
const PHOTO_BYTES = 5 * 1024 * 1024;
const NOTE_MIN = 20;
const NOTE_MAX = 800;
const STATE = /^[A-Z]{2}$/;
// What a first note may not carry: a web address, an e-mail address, a US
// phone number. A name is tried only from the start of its run of letters,
// so each test is one pass over the text however long it is.
const CONTACT = [
  /\bhttps?:\/\/|\bwww\.|(?<![a-z0-9-])[a-z0-9-]+\.(?:com|net|org|io|us|co|info|biz)\b/i,
  { test: hasEmailAddress },
  /(?:\+?1[\s.-]?)?\(?\b\d{3}\)?[\s.-]?\d{3}[\s.-]?\d{4}\b/,
];

const text = (v) => (typeof v === 'string' ? v.trim() : '');
const length = (s) => [...s].length;
const hasContact = (s) => CONTACT.some((re) => re.test(s));

// A number field of a form or JSON body: null when empty, else a finite number from 0.
function amount(value, errors, key) {
  if (value === undefined || value === null || value === '') return null;
  const n = typeof value === 'number' ? value : Number(String(value).trim());
  if (!Number.isFinite(n) || n < 0) {
    errors[key] = ['must be a number from 0'];
    return null;
  }
  return n;
}

function limited(value, max, errors, key, { required = false } = {}) {
  const t = text(value);
  if (required && !t) errors[key] = ["can't be blank"];
  else if (length(t) > max) errors[key] = [`is too long (maximum is ${max} characters)`];
  return t;
}

// Addresses members type are taken only on the secure scheme.
function secureAddress(value, errors, key) {
  const t = text(value);
  if (!t) return null;
  try {
    const u = new URL(t);
    if (u.protocol === 'https:' && u.hostname) return u.href;
  } catch { /* refused below */ }
  errors[key] = ['must be an https:// address'];
  return null;
}

export default function places(service) {
  const communities = service.records('agrihoods', 'Community not found');
  const listings = service.records('listings', 'Listing not found');
  const posts = service.records('wanted', 'Post not found');
  const notes = service.records('inquiries', 'Note not found');
  const reports = service.records('reports');
  const pictures = new Map();
  const iso = () => new Date(service.now()).toISOString();
  const firstStatus = () => (service.approve ? 'active' : 'pending');

  const member = (id) => {
    const u = service.users.get(id);
    return u ? { name: u.display_name ?? u.name, member_since: u.member_since } : { name: null, member_since: null };
  };
  const isMine = (item, user) => Boolean(user && item.owner_id === user.id);
  const owner = (user) => accountOwner(user.id);
  // A block in Connect stands between two members here too: their notes to
  // each other are not delivered, so neither can reach the other this way.
  const blocked = (a, b) => Boolean(service.connect?.blocked?.(a, b));
  const delivered = (n) => !blocked(n.owner_id, n.to_id);
  const subjectNotes = (kind, id) => notes.list((n) => n.subject_kind === kind && n.subject_id === id);
  const myNote = (kind, id, user) => {
    if (!user) return null;
    const n = subjectNotes(kind, id).find((x) => x.owner_id === user.id);
    return n ? { status: n.status, reply: n.reply } : null;
  };
  const postStatus = (p) => (p.status === 'active' && Date.parse(p.expires_at) <= service.now() ? 'closed' : p.status);

  function listingView(item, user) {
    const { owner_id: owner, photo_keys: _keys, stored_bytes: _bytes, ...rest } = item;
    return {
      ...rest,
      seller: member(owner),
      mine: isMine(item, user),
      my_inquiry: myNote('listing', item.id, user),
      inquiry_count: isMine(item, user) ? subjectNotes('listing', item.id).filter(delivered).length : undefined,
    };
  }

  function postView(item, user) {
    const { owner_id: owner, stored_bytes: _bytes, ...rest } = item;
    return {
      ...rest,
      status: postStatus(item),
      seeking_label: GOALS[item.seeking],
      timeline_label: TIMELINES[item.timeline],
      member: member(owner),
      mine: isMine(item, user),
      my_inquiry: myNote('wanted', item.id, user),
      inquiry_count: isMine(item, user) ? subjectNotes('wanted', item.id).filter(delivered).length : undefined,
    };
  }

  // Pending, rejected or closed records are seen by their owner only.
  function visibleListing(id, user) {
    const item = listings.get(id);
    if (!item || (item.status === 'pending' || item.status === 'rejected') && !isMine(item, user)) {
      throw fail(404, 'Listing not found');
    }
    return item;
  }
  function visiblePost(id, user) {
    const item = posts.get(id);
    if (!item || postStatus(item) !== 'active' && !isMine(item, user)) throw fail(404, 'Post not found');
    return item;
  }

  function page(list, query) {
    const n = Number(query.get('page') ?? 1);
    const p = Number.isInteger(n) && n >= 1 ? n : 1;
    const slice = list.slice((p - 1) * PAGE_SIZE, p * PAGE_SIZE);
    return { slice, next_page: p * PAGE_SIZE < list.length ? p + 1 : null };
  }

  // ---- communities ----

  function listCommunities({ query }) {
    const state = query.get('state');
    return { body: { agrihoods: communities.list((c) => !state || c.state === state).map(({ owner_id: _o, ...c }) => c) } };
  }

  // ---- listings ----

  function listListings({ query, user }) {
    const q = (k) => query.get(k) || null;
    const maxPrice = q('max_price') === null ? null : Number(q('max_price'));
    const minAcres = q('min_acres') === null ? null : Number(q('min_acres'));
    const found = listings.list((l) => l.status === 'active'
      && (!q('state') || l.state === q('state'))
      && (!q('kind') || l.kind === q('kind'))
      && (!q('power') || l.power === q('power'))
      && (maxPrice === null || (l.price_usd ?? 0) <= maxPrice)
      && (minAcres === null || (l.acres ?? 0) >= minAcres))
      .sort((a, b) => b.id - a.id);
    const { slice, next_page: nextPage } = page(found, query);
    return { body: { listings: slice.map((l) => listingView(l, user)), next_page: nextPage } };
  }

  function createListing({ body, user }) {
    const { fields, files } = body;
    const errors = {};
    const title = limited(fields.title, 120, errors, 'title', { required: true });
    const kind = text(fields.kind) || 'land';
    if (!KINDS.includes(kind)) errors.kind = ['is not one of the kinds'];
    const offer = text(fields.offer) || 'sale';
    if (!['sale', 'rent'].includes(offer)) errors.offer = ['must be sale or rent'];
    const state = text(fields.state).toUpperCase();
    if (!STATE.test(state)) errors.state = ["can't be blank"];
    const place = limited(fields.place, 120, errors, 'place', { required: true });
    const power = text(fields.power) || null;
    if (power !== null && !POWER.includes(power)) errors.power = ['is not one of the power kinds'];
    const water = limited(fields.water, 120, errors, 'water') || null;
    const description = limited(fields.description, 4000, errors, 'description', { required: true });
    const website = secureAddress(fields.website, errors, 'website');
    const price = amount(fields.price_usd, errors, 'price_usd');
    const acres = amount(fields.acres, errors, 'acres');
    const photos = files.filter((f) => f.field === 'photos' || f.field === 'photos[]');
    if (photos.length > PHOTO_MAX) errors.photos = [`at most ${PHOTO_MAX} pictures`];
    for (const f of photos) {
      if (f.bytes.length > PHOTO_BYTES) errors.photos = ['each picture must be 5 MB or less'];
      else if (!pictureType(f.bytes)) errors.photos = ['must be PNG, JPEG or WebP pictures'];
    }
    if (Object.keys(errors).length) throw invalid(errors);
    const fieldsSize = sizeOf({ title, place, water, description, website });
    const photoBytes = photos.reduce((sum, f) => sum + f.bytes.length, 0);
    service.storage.charge(owner(user), fieldsSize + photoBytes);
    const keys = photos.map(() => randomBytes(12).toString('hex'));
    const item = listings.add(user.id, {
      kind, title, price_usd: price === null ? null : Math.round(price), offer, listing_type: null, acres,
      state, county_fips: null, place, lat: null, lng: null,
      photos: keys.map((k) => `${service.url}/api/v1/listing-photos/${k}`),
      photo_keys: keys,
      power, water, road: null, zoning: null, dwelling_type: null, description, website,
      status: firstStatus(), created_at: iso(), stored_bytes: fieldsSize + photoBytes,
    });
    keys.forEach((key, i) => pictures.set(key, { bytes: photos[i].bytes, type: pictureType(photos[i].bytes), listing: item.id }));
    return { status: 201, body: listingView(item, user) };
  }

  function changeListing({ params, body, user }) {
    const item = listings.get(params.id);
    if (!item) throw fail(404, 'Listing not found');
    const status = body.status;
    if (!['sold', 'rented', 'active'].includes(status)) throw invalid({ status: ['must be sold, rented or active'] });
    listings.update(params.id, user.id, {}); // refuses anyone but the owner
    // Only a reviewed listing changes its own status; review is not the owner's to skip.
    if (!['active', 'sold', 'rented'].includes(item.status)) throw fail(409, 'This listing is still in review.');
    return { body: listingView(listings.update(params.id, user.id, { status }), user) };
  }

  // The owner's edit of title, price, acres, text and pictures (form data:
  // keep_photos lists, as JSON, the current picture addresses to keep, in
  // order; photos adds new ones). New words or pictures go back to review.
  function editListing({ params, body, user }) {
    const item = listings.update(params.id, user.id, {}); // refuses anyone but the owner
    const { fields, files } = body;
    const errors = {};
    const title = limited(fields.title, 120, errors, 'title', { required: true });
    const description = limited(fields.description, 4000, errors, 'description', { required: true });
    const price = amount(fields.price_usd, errors, 'price_usd');
    const acres = amount(fields.acres, errors, 'acres');
    let keep = [];
    try {
      const asked = JSON.parse(fields.keep_photos ?? '[]');
      if (!Array.isArray(asked)) throw new Error('not a list');
      keep = [...new Set(asked)].map((url) => item.photos.indexOf(url)).filter((i) => i >= 0);
    } catch {
      errors.keep_photos = ['must be a list of the listing\'s picture addresses'];
    }
    const added = files.filter((f) => f.field === 'photos' || f.field === 'photos[]');
    if (keep.length + added.length > PHOTO_MAX) errors.photos = [`at most ${PHOTO_MAX} pictures`];
    for (const f of added) {
      if (f.bytes.length > PHOTO_BYTES) errors.photos = ['each picture must be 5 MB or less'];
      else if (!pictureType(f.bytes)) errors.photos = ['must be PNG, JPEG or WebP pictures'];
    }
    if (Object.keys(errors).length) throw invalid(errors);
    // The edit is counted against the owner's storage like a new listing.
    const keptBytes = keep.reduce((sum, i) => sum + (pictures.get(item.photo_keys[i])?.bytes.length ?? 0), 0);
    const storedBytes = sizeOf({ title, place: item.place, water: item.water, description, website: item.website })
      + keptBytes + added.reduce((sum, f) => sum + f.bytes.length, 0);
    service.storage.resize(owner(user), item.stored_bytes ?? 0, storedBytes);
    const newKeys = added.map((f) => {
      const key = randomBytes(12).toString('hex');
      pictures.set(key, { bytes: f.bytes, type: pictureType(f.bytes), listing: item.id });
      return key;
    });
    const keys = [...keep.map((i) => item.photo_keys[i]), ...newKeys];
    for (const key of item.photo_keys ?? []) if (!keys.includes(key)) pictures.delete(key);
    const reworded = title !== item.title || description !== item.description || newKeys.length > 0;
    const changed = listings.update(params.id, user.id, {
      title, description, price_usd: price === null ? null : Math.round(price), acres,
      photos: keys.map((k) => `${service.url}/api/v1/listing-photos/${k}`), photo_keys: keys, stored_bytes: storedBytes,
      status: reworded && !service.approve && item.status !== 'pending' ? 'pending' : item.status,
    });
    return { body: listingView(changed, user) };
  }

  function deleteListing({ params, user }) {
    const item = listings.get(params.id);
    listings.remove(params.id, user.id);
    service.storage.release(owner(user), item.stored_bytes ?? 0);
    for (const key of item.photo_keys ?? []) pictures.delete(key);
    // Its notes go too: each sender gets back the note, the owner any reply.
    for (const n of subjectNotes('listing', item.id)) {
      notes.remove(n.id, n.owner_id);
      service.storage.release(accountOwner(n.owner_id), n.stored_bytes ?? 0);
      if (n.reply) service.storage.release(accountOwner(n.to_id), Buffer.byteLength(n.reply));
    }
    return { status: 204 };
  }

  // A listing's pictures show with the listing: one in review only to its owner.
  function photo({ params, user }) {
    const p = pictures.get(params.key);
    if (!p) throw fail(404, 'Not found');
    try { visibleListing(p.listing, user); } catch { throw fail(404, 'Not found'); }
    return { bytes: p.bytes, type: p.type };
  }

  // ---- notes ----

  function sendNote(kind, subject, { body, user }) {
    if (isMine(subject, user)) throw fail(403, "That's your own.");
    const note = text(body.note);
    if (length(note) < NOTE_MIN) throw fail(422, 'Write at least 20 characters so they know who you are.');
    if (length(note) > NOTE_MAX) throw fail(422, `A note is at most ${NOTE_MAX} characters.`);
    if (hasContact(note)) throw fail(422, 'No links, emails or phone numbers in a first note.');
    if (subjectNotes(kind, subject.id).some((n) => n.owner_id === user.id)) throw fail(409, 'You already sent a note about this.');
    const fields = {
      subject_kind: kind, subject_id: subject.id, subject_title: subject.title, to_id: subject.owner_id,
      note, reply: null, status: 'pending', conversation_id: null, created_at: iso(), responded_at: null,
    };
    const bytes = sizeOf(fields);
    service.storage.charge(owner(user), bytes);
    // Sent to someone who blocked the sender (or whom the sender blocked), it
    // is kept for the sender and waits for ever, as a declined request does.
    const item = notes.add(user.id, { ...fields, stored_bytes: bytes });
    return { status: 201, body: noteView(item, user) };
  }

  function noteView(item, user) {
    const { owner_id: from, to_id: to, stored_bytes: _bytes, ...rest } = item;
    const sent = user.id === from;
    return { ...rest, sent, member: { name: member(sent ? to : from).name } };
  }

  function listNotes({ user }) {
    const mine = notes.list((n) => n.to_id === user.id || n.owner_id === user.id).sort((a, b) => b.id - a.id);
    return {
      body: {
        received: mine.filter((n) => n.to_id === user.id && delivered(n)).map((n) => noteView(n, user)),
        sent: mine.filter((n) => n.owner_id === user.id).map((n) => noteView(n, user)),
      },
    };
  }

  // Accepting a note opens the two members' private chat in Connect (none
  // while a block stands between them).
  function openChat(from, to) {
    if (!service.connect?.openDirect) throw new Error('notes need the Connect area for their conversations');
    return service.connect.openDirect(from, to);
  }

  // Only the person a note was sent to answers it, once.
  function answerNote(status) {
    return ({ params, body, user }) => {
      const item = notes.get(params.id);
      if (!item || (item.to_id === user.id && !delivered(item))) throw fail(404, 'Note not found');
      if (item.to_id !== user.id) throw fail(403, "That isn't yours to change.");
      if (item.status !== 'pending') throw fail(409, 'This note was already answered.');
      let reply = null;
      let conversation = null;
      if (status === 'accepted') {
        reply = text(body.reply) || null;
        if (reply && length(reply) > NOTE_MAX) throw invalid({ reply: [`is too long (maximum is ${NOTE_MAX} characters)`] });
        if (reply) service.storage.charge(owner(user), Buffer.byteLength(reply));
        conversation = openChat(item.owner_id, item.to_id);
      }
      Object.assign(item, { status, reply, conversation_id: conversation, responded_at: iso() });
      return { body: noteView(item, user) };
    };
  }

  // ---- "looking for" posts ----

  function listPosts({ query, user }) {
    const q = (k) => query.get(k) || null;
    const found = posts.list((p) => postStatus(p) === 'active'
      && (!q('state') || p.states.includes(q('state')))
      && (!q('kind') || p.kinds.includes(q('kind')))
      && (!q('seeking') || p.seeking === q('seeking')))
      .sort((a, b) => b.id - a.id);
    const { slice, next_page: nextPage } = page(found, query);
    return { body: { posts: slice.map((p) => postView(p, user)), next_page: nextPage } };
  }

  function createPost({ body, user }) {
    const errors = {};
    const title = limited(body.title, 120, errors, 'title', { required: true });
    const description = limited(body.description, 2000, errors, 'description');
    const placeNote = limited(body.place_note, 120, errors, 'place_note');
    const seeking = body.seeking ?? 'buy';
    if (!Object.hasOwn(GOALS, seeking)) errors.seeking = ['is not one of the goals'];
    const timeline = body.timeline ?? 'year';
    if (!Object.hasOwn(TIMELINES, timeline)) errors.timeline = ['is not one of the timelines'];
    const kinds = Array.isArray(body.kinds) ? [...new Set(body.kinds)] : [];
    if (kinds.some((k) => !KINDS.includes(k))) errors.kinds = ['are not all kinds of place'];
    const states = Array.isArray(body.states) ? [...new Set(body.states)] : [];
    if (states.some((s) => typeof s !== 'string' || !STATE.test(s))) errors.states = ['are not all state codes'];
    else if (states.length > 5) errors.states = ['at most 5'];
    const budget = amount(body.budget_max, errors, 'budget_max');
    const acres = amount(body.min_acres, errors, 'min_acres');
    // Only texts within their caps are read for contact details.
    if (!errors.title && !errors.description && !errors.place_note && hasContact(`${title} ${description} ${placeNote}`)) {
      errors.description = ['may not hold links, emails or phone numbers'];
    }
    if (Object.keys(errors).length) throw invalid(errors);
    const fields = {
      title, description, seeking, timeline, kinds, states, place_note: placeNote || null,
      budget_max: budget, min_acres: acres, status: firstStatus(), created_at: iso(),
      expires_at: new Date(service.now() + POST_DAYS * 86400_000).toISOString(),
    };
    const bytes = sizeOf(fields);
    service.storage.charge(owner(user), bytes);
    const item = posts.add(user.id, { ...fields, stored_bytes: bytes });
    return { status: 201, body: postView(item, user) };
  }

  function closePost({ params, body, user }) {
    if (body.status !== 'closed') throw invalid({ status: ['must be closed'] });
    return { body: postView(posts.update(params.id, user.id, { status: 'closed' }), user) };
  }

  // ---- reports ----

  function report(kind) {
    return ({ params, body, user }) => {
      if (kind === 'listings') visibleListing(params.id, user);
      else if (kind === 'wanted') visiblePost(params.id, user);
      else {
        const n = notes.get(params.id);
        if (!n || n.to_id !== user.id && n.owner_id !== user.id) throw fail(404, 'Note not found');
      }
      const reason = body.reason ?? 'other';
      const errors = {};
      if (!REASONS.includes(reason)) errors.reason = ['is not one of the reasons'];
      const details = limited(body.details, 2000, errors, 'details');
      if (Object.keys(errors).length) throw invalid(errors);
      const record = { kind, subject_id: Number(params.id), reason, details, created_at: iso() };
      service.storage.charge(owner(user), sizeOf(record));
      reports.add(user.id, record);
      service.log(`report about ${kind} ${params.id}: ${reason}`);
      return { status: 201, body: {} };
    };
  }

  return [
    { method: 'GET', path: '/agrihoods', handler: listCommunities },
    { method: 'GET', path: '/listings', handler: listListings },
    { method: 'GET', path: '/listings/mine', auth: true, handler: ({ user }) => ({ body: { listings: listings.list((l) => l.owner_id === user.id).sort((a, b) => b.id - a.id).map((l) => listingView(l, user)) } }) },
    { method: 'POST', path: '/listings', auth: true, multipart: true, maxBody: PHOTO_MAX * PHOTO_BYTES + 64 * 1024, handler: createListing },
    { method: 'GET', path: '/listing-photos/:key', handler: photo },
    { method: 'GET', path: '/listings/:id', handler: ({ params, user }) => ({ body: listingView(visibleListing(params.id, user), user) }) },
    { method: 'PATCH', path: '/listings/:id', auth: true, handler: changeListing },
    { method: 'PUT', path: '/listings/:id', auth: true, multipart: true, maxBody: PHOTO_MAX * PHOTO_BYTES + 64 * 1024, handler: editListing },
    { method: 'DELETE', path: '/listings/:id', auth: true, handler: deleteListing },
    {
      method: 'POST', path: '/listings/:id/inquire', auth: true,
      handler: (ctx) => {
        const l = visibleListing(ctx.params.id, ctx.user);
        if (l.status !== 'active' && !isMine(l, ctx.user)) throw fail(409, 'This listing is no longer open.');
        return sendNote('listing', l, ctx);
      },
    },
    { method: 'GET', path: '/wanted', auth: true, handler: listPosts },
    { method: 'GET', path: '/wanted/mine', auth: true, handler: ({ user }) => ({ body: { posts: posts.list((p) => p.owner_id === user.id).sort((a, b) => b.id - a.id).map((p) => postView(p, user)) } }) },
    { method: 'POST', path: '/wanted', auth: true, handler: createPost },
    { method: 'GET', path: '/wanted/:id', auth: true, handler: ({ params, user }) => ({ body: postView(visiblePost(params.id, user), user) }) },
    { method: 'PATCH', path: '/wanted/:id', auth: true, handler: closePost },
    { method: 'POST', path: '/wanted/:id/inquire', auth: true, handler: (ctx) => sendNote('wanted', visiblePost(ctx.params.id, ctx.user), ctx) },
    { method: 'GET', path: '/inquiries', auth: true, handler: listNotes },
    { method: 'POST', path: '/inquiries/:id/accept', auth: true, handler: answerNote('accepted') },
    { method: 'POST', path: '/inquiries/:id/decline', auth: true, handler: answerNote('declined') },
    ...['listings', 'wanted', 'inquiries'].map((kind) => ({ method: 'POST', path: `/${kind}/:id/report`, auth: true, handler: report(kind) })),
  ];
}

// Review, which a person does at the maker's service: tests and the
// --approve switch use it.
export function review(service, collection, id, status = 'active') {
  const item = service.records(collection).get(id);
  if (!item) throw new Error(`no ${collection} record ${id}`);
  item.status = status;
  return item;
}
