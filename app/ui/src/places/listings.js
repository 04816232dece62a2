// Members' listings, "looking for" posts, private notes and reports: a
// listing's page, the listing and post forms, the posts list and page, and
// "Your listings and notes". Each page loads from the service when opened.
import { accent, appendChildren, clearChildren, fig, h } from '../kit/dom.js';
import { modal, toast } from '../kit/layers.js';
import { navigate, openCounty } from '../kit/bus.js';
import { errorText } from '../data/call.js';
import { openExternal } from '../data/shell.js';
import { homeState } from '../app/features.js';
import { formatAgo, formatMoney } from '../county/format.js';
import { apiRequest, pathPart } from '../online/client.js';
import { currentSession, onSessionChange } from '../online/session.js';
import { requireSignIn } from '../online/signin.js';
import { KINDS, NOTE_MAX, NOTE_SHORT, POWER_LABELS, bareTitle, kindSingular, noteTooShort, placeWithState, priceText } from './shared.js';
import { picture, secureLink, statesList, underThisPin } from './pieces.js';
import './places.css';

export const GOALS = [['buy', 'To buy'], ['rent', 'To rent'], ['caretake', 'Caretaking or work-trade'], ['join', 'A community to join'], ['partner', 'Land partners to buy with']];
export const TIMELINES = [['now', 'Ready now'], ['months', 'In the next few months'], ['year', 'Within a year'], ['someday', 'Someday, just looking']];
const REASONS = [['scam', 'Looks like a scam (deposit, wire, gift cards, owner abroad)'], ['spam', 'Spam or advertising'], ['harassment', 'Rude or harassing'], ['inappropriate', 'Not allowed here'], ['other', 'Something else']];
const STATUS = {
  pending: ['Waiting', 'sometimes'], accepted: ['Accepted', 'allowed'], declined: ['Passed', 'soft'], active: ['Live', 'allowed'],
  sold: ['Sold', 'soft'], rented: ['Rented', 'soft'], closed: ['Closed', 'soft'], rejected: ['Not approved', 'prohibited'],
};
const CHECKLIST = ['Visit in person before you pay anything.', 'Never send a deposit by wire, gift card, Zelle, Cash App or crypto.', 'Check the deed at the county recorder and the zoning with the county.', 'If the owner is "overseas" or can\'t meet, walk away and report it.'];
const MAX_STATES = 5;

const labelOf = (list, id) => list.find(([k]) => k === id)?.[1] ?? '';
const chip = (status) => {
  const [text, cls] = Object.hasOwn(STATUS, status) ? STATUS[status] : [String(status ?? ''), 'soft'];
  return h('span', { class: `chip chip-${cls}` }, text);
};
const reviewChip = (status) => (status === 'pending' ? h('span', { class: 'chip chip-sometimes' }, 'In review') : chip(status || 'active'));
const notesCount = (n) => `${n ?? 0} ${(n ?? 0) === 1 ? 'note' : 'notes'}`;
const memberLine = (prefix, who) => h('div', { class: 'ls-member' }, `${prefix} `, h('b', null, who?.name ?? 'a member'), who?.member_since ? ` · member since ${who.member_since}` : '');
const backLink = (label, path) => h('a', { class: 'ls-back', href: `#${path}` }, `← ${label}`);
const checklist = () => h('section', { class: 'ls-checklist' }, h('h3', null, 'Land-scam checklist'), h('ul', null, CHECKLIST.map((t) => h('li', null, t))));
const tabsRow = () => h('div', { class: 'plc-tabs' },
  h('a', { class: 'plc-tab', href: '#/places/communities' }, 'Communities'),
  h('a', { class: 'plc-tab', href: '#/places/homes' }, 'Homes and land'),
  h('a', { class: 'plc-tab', href: '#/listings/wanted' }, 'Looking for'),
  h('button', { class: 'btn', type: 'button', onClick: () => requireSignIn('Sign in to see your listings and notes.', () => navigate('/listings/mine')) }, 'Your listings and notes'));

function field(label, input, hint) {
  return h('label', null, h('span', { class: 'ls-label' }, label), input, hint ? h('small', { class: 'muted' }, hint) : null);
}

function selectOf(options, value, attrs = {}) {
  const el = h('select', attrs, options.map(([v, t]) => h('option', { value: v }, t)));
  if (value !== undefined) el.value = value;
  return el;
}

async function stateSelect(first = 'Any state', { preselect = false, ...attrs } = {}) {
  const states = await statesList();
  const el = selectOf([['', first], ...states.map((s) => [s.abbr, s.name])], undefined, attrs);
  const home = preselect ? homeState() : null;
  if (home && states.some((s) => s.abbr === home)) el.value = home;
  return { el, states };
}

// The fields the new-listing form and the owner's edit share.
const LISTING_INPUTS = {
  title: () => h('input', { name: 'title', required: true, maxLength: 120, placeholder: 'e.g. 10 wooded acres with a spring' }),
  price: () => h('input', { type: 'number', name: 'price_usd', min: '0', step: '100' }),
  acres: () => h('input', { type: 'number', name: 'acres', min: '0', step: '0.1' }),
  description: () => h('textarea', { name: 'description', required: true, rows: 5, maxLength: 4000, placeholder: 'Road access, soil, what\'s built, what the neighbours are like… (no phone numbers or emails: buyers reach you with a private note)' }),
};
const PRICE_LABEL = 'Price (USD, monthly if renting)';
const PHOTO_MAX = 8;

// Element.append would write a left-out (null) piece as the text "null".
const add = (el, ...children) => appendChildren(el, children);

// ---- the note box ----

function noteBox({ title, placeholder, path, mine }) {
  const box = h('section', { class: 'ls-note' });
  if (mine) {
    const words = mine.status === 'accepted' ? 'They accepted your note' : mine.status === 'declined' ? 'They passed this time' : 'Note sent. Waiting for a reply.';
    add(box, h('b', null, words),
      mine.status === 'accepted' ? h('p', null, 'Keep talking in your Quorvel messages. Share a phone number only when you\'re ready.') : null,
      mine.reply ? h('blockquote', { class: 'ls-quote' }, mine.reply) : null);
    return box;
  }
  const text = h('textarea', { rows: 4, maxLength: NOTE_MAX, placeholder, 'aria-label': title });
  const counter = h('small', { class: 'muted' }, `0 / ${NOTE_MAX}`);
  const error = h('p', { class: 'ls-error', role: 'alert' });
  const send = h('button', { class: 'btn btn-primary', type: 'button' }, 'Send note');
  text.addEventListener('input', () => { counter.textContent = `${[...text.value].length} / ${NOTE_MAX}`; });
  send.addEventListener('click', () => requireSignIn('Sign in to send a note.', async () => {
    error.textContent = '';
    if (noteTooShort(text.value)) {
      error.textContent = NOTE_SHORT;
      return;
    }
    send.disabled = true;
    try {
      const answer = await apiRequest('POST', path, { note: text.value.trim() });
      toast('Note sent. You\'ll see their answer under Your listings and notes.', 'ok');
      box.replaceWith(noteBox({ title, placeholder, path, mine: { status: answer?.status ?? 'pending', reply: answer?.reply ?? null } }));
    } catch (err) {
      error.textContent = errorText(err);
      send.disabled = false;
    }
  }));
  add(box, h('h3', null, title),
    h('p', { class: 'muted' }, 'A private note, not an email. They choose whether to answer. No links or phone numbers in a first note.'),
    text, counter, error, send);
  return box;
}

// ---- reports ----

function openReport(kind, id, after) {
  return requireSignIn('Sign in to report.', () => new Promise((resolve) => {
    const details = h('textarea', { rows: 3, maxLength: 2000, placeholder: 'What happened? (optional)', 'aria-label': 'What happened? (optional)' });
    const send = h('button', { class: 'btn btn-primary', type: 'button' }, 'Send report');
    const reasons = REASONS.map(([v, t], i) => h('label', { class: 'ls-radio' }, h('input', { type: 'radio', name: 'reason', value: v, checked: i === 0 }), ` ${t}`));
    const box = h('div', { class: 'ls-report' }, h('h2', null, 'Report this'),
      h('p', { class: 'muted' }, 'Our help team reads every report. The other person isn\'t told who reported them.'),
      h('div', { class: 'ls-reasons' }, reasons), details, send);
    const close = modal(box, { label: 'Report', onClose: () => resolve() });
    send.addEventListener('click', async () => {
      send.disabled = true;
      const reason = box.querySelector('input[name=reason]:checked')?.value ?? 'scam';
      try {
        await apiRequest('POST', `/${kind}/${pathPart(id)}/report`, { reason, details: details.value.trim() });
        close();
        toast('Thanks. We\'ll take a look.', 'ok');
        if (after) await after();
      } catch (err) {
        toast(errorText(err), 'error');
        send.disabled = false;
      }
    });
  }));
}

// ---- the members-only gate ----

function gate(page, prompt) {
  add(page, tabsRow(), h('div', { class: 'ls-gate' },
    h('img', { class: 'scene-art', src: '/img/scenes/journey.webp', alt: '' }),
    h('h2', null, 'Members only'),
    h('p', null, '"Looking for" posts are only visible to signed-in members, so people\'s plans aren\'t on the open web.'),
    h('button', { class: 'btn btn-primary', type: 'button', onClick: () => requireSignIn(prompt, () => navigate(location.hash.slice(1))) }, 'Sign in')));
}

// A gate for a page of the signed-in member's own; signing in redraws the page.
function signInGate(page, heading, prompt) {
  add(page, tabsRow(), h('div', { class: 'ls-gate' }, h('h2', null, heading),
    h('button', { class: 'btn btn-primary', type: 'button', onClick: () => requireSignIn(prompt, () => {}) }, 'Sign in')));
}

// ---- a listing ----

// The listing from the service, or null once the page says it was not found.
async function loadListing(page, id) {
  try {
    return await apiRequest('GET', `/listings/${pathPart(id)}`);
  } catch (err) {
    add(page, h('div', { class: 'empty-state' }, h('h2', null, 'Listing not found'), h('p', null, errorText(err))));
    return null;
  }
}

async function listingPage(page, id) {
  const l = await loadListing(page, id);
  if (!l) return;
  const photos = Array.isArray(l.photos) ? l.photos.filter((p) => typeof p === 'string') : [];
  const first = picture(photos[0], l.kind || 'land', bareTitle(l.title));
  const sample = String(l.title ?? '').startsWith('Sample listing');
  const status = { sold: 'Sold', rented: 'Rented', pending: 'In review' }[l.status] ?? (l.offer === 'rent' ? 'For rent' : 'For sale');
  const dwelling = l.dwelling_type && !['vacant_land', 'any'].includes(l.dwelling_type) ? String(l.dwelling_type).replaceAll('_', ' ') : null;
  const facts = [
    ['Type', kindSingular(l.kind)], ['Acres', l.acres ?? null], ['Power', POWER_LABELS[l.power] ?? null], ['Water', l.water ?? null],
    ['Road', l.road ?? null], ['Zoning (seller)', l.zoning ?? null], ['Dwelling', dwelling],
  ].filter(([, v]) => v !== null && v !== undefined && v !== '');
  const price = priceText(l, { month: true });
  const stateName = l.state ? (await statesList()).find((s) => s.abbr === l.state)?.name : null;
  let action;
  if (l.mine) {
    action = h('section', { class: 'ls-note' }, h('b', null, 'This is your listing'),
      h('div', { class: 'ls-row-actions' }, h('a', { class: 'btn', href: '#/listings/mine' }, 'Manage it and read notes'),
        h('a', { class: 'btn', href: `#/listings/${pathPart(l.id)}/edit` }, 'Edit listing')));
  }
  else if (sample) action = h('p', { class: 'ls-sample' }, 'Notes to sellers work on live listings.');
  else action = noteBox({ title: 'Ask the seller', placeholder: 'Introduce yourself: who you are, what you\'d like to do with the land, and when you could visit.', path: `/listings/${pathPart(l.id)}/inquire`, mine: l.my_inquiry });
  add(page, backLink('Homes and land', '/places/homes'),
    l.sample === true ? h('p', { class: 'ls-sample' }, 'Preview: this is a sample listing, not a real property.') : null,
    h('div', { class: 'ls-two' },
      h('div', null,
        h('div', { class: 'plc-art' }, first.el),
        first.figure ? h('div', { class: 'muted' }, first.caption) : null,
        h('div', { class: 'ls-thumbs' }, photos.slice(1, 8).map((p) => picture(p, l.kind).el)),
        h('p', { class: 'ls-desc' }, l.description ?? '')),
      h('div', null,
        h('span', { class: `chip chip-${l.status === 'pending' ? 'sometimes' : 'soft'}` }, status),
        h('h2', { class: 'view-title' }, bareTitle(l.title)),
        h('div', { class: 'plc-price' }, price),
        h('div', { class: 'plc-place' }, placeWithState(l.place, l.state, stateName)),
        memberLine('Listed by', l.seller),
        h('dl', { class: 'plc-facts' }, facts.map(([k, v]) => [h('dt', null, k), h('dd', null, String(v))])),
        h('div', { class: 'ls-row-actions' },
          l.county_fips ? h('button', { class: 'btn', type: 'button', onClick: () => openCounty(l.county_fips) }, 'County profile') : null,
          secureLink('Seller\'s website', l.website, openExternal)),
        action)),
    underThisPin({ fips: l.county_fips, lat: l.lat, lng: l.lng, state: l.state }),
    checklist(),
    h('p', { class: 'muted' }, `Listed ${formatAgo(l.created_at)}. Reviewed by a person, but Quorvel doesn't verify ownership.`,
      !l.mine && !sample ? h('button', { class: 'btn btn-quiet', type: 'button', onClick: () => openReport('listings', l.id) }, 'Report') : null));
}

// ---- the listing form ----

async function newListing(page) {
  const { el: state } = await stateSelect('State…', { required: true, name: 'state' });
  const error = h('p', { class: 'ls-error', role: 'alert' });
  const submit = h('button', { class: 'btn btn-primary', type: 'submit' }, 'Submit for review');
  const website = h('input', { type: 'url', name: 'website', placeholder: 'https://' });
  const form = h('form', { class: 'ls-form' },
    field('Title', LISTING_INPUTS.title()),
    field('Type', selectOf(KINDS.filter((k) => k.id).map((k) => [k.id, kindSingular(k.id)]), 'land', { name: 'kind' })),
    field('Offer', selectOf([['sale', 'For sale'], ['rent', 'For rent']], 'sale', { name: 'offer' })),
    field(PRICE_LABEL, LISTING_INPUTS.price()),
    field('Acres', LISTING_INPUTS.acres()),
    field('State', state),
    field('Town or county', h('input', { name: 'place', required: true, maxLength: 120 })),
    // Sent as power and water, the names the listing record reads.
    field('Power', selectOf(Object.entries(POWER_LABELS), 'off_grid', { name: 'power' })),
    field('Water', h('input', { name: 'water', maxLength: 120, placeholder: 'Well, spring, creek, catchment…' })),
    field('Description', LISTING_INPUTS.description()),
    field('Website (optional; only https:// addresses are taken)', website),
    error,
    h('div', { class: 'ls-row-actions' }, h('a', { class: 'btn', href: '#/listings/homes' }, 'Cancel'), submit));
  form.addEventListener('submit', (e) => {
    e.preventDefault();
    error.textContent = '';
    const address = website.value.trim();
    if (address && !/^https:\/\/[^\s/]+/i.test(address)) {
      error.textContent = 'The website must be an https:// address.';
      return;
    }
    requireSignIn('Sign in to list your property.', async () => {
      submit.disabled = true;
      try {
        const made = await apiRequest('POST', '/listings', new FormData(form));
        toast(made?.status === 'pending' ? 'Thanks! Your listing is in review.' : 'Thanks! Your listing is live.', 'ok');
        navigate('/listings/mine');
      } catch (err) {
        error.textContent = errorText(err);
        submit.disabled = false;
      }
    });
  });
  add(page, backLink('Homes and land', '/places/homes'),
    h('header', { class: 'view-head' }, fig('6b', 'New listing'), h('h2', { class: 'view-title' }, accent('List your *place.*')),
      h('p', { class: 'lede' }, 'A person reviews every listing before it goes live, usually within a day. Buyers reach you with a private note; your email stays hidden.')),
    form);
}

// ---- the owner's edit ----

async function editListing(page, id) {
  const l = await loadListing(page, id);
  if (!l) return;
  const back = `/listings/${pathPart(l.id)}`;
  if (!l.mine) {
    add(page, backLink(bareTitle(l.title), back), h('div', { class: 'empty-state' }, h('h2', null, 'Only its owner can edit this listing')));
    return;
  }
  const inputs = { title: LISTING_INPUTS.title(), price: LISTING_INPUTS.price(), acres: LISTING_INPUTS.acres(), description: LISTING_INPUTS.description() };
  inputs.title.value = String(l.title ?? '');
  inputs.price.value = typeof l.price_usd === 'number' ? String(l.price_usd) : '';
  inputs.acres.value = typeof l.acres === 'number' ? String(l.acres) : '';
  inputs.description.value = String(l.description ?? '');
  // Uploaded pictures can be kept or removed; drawn figures stay as they are.
  const kept = (Array.isArray(l.photos) ? l.photos : []).filter((p) => typeof p === 'string' && !p.startsWith('fig:'));
  const keep = new Set(kept);
  const thumbs = h('div', { class: 'ls-thumbs ls-edit-thumbs' });
  const paintThumbs = () => thumbs.replaceChildren(...(kept.length ? [] : [h('span', { class: 'muted' }, 'No pictures yet.')]), ...kept.map((p, i) => h('figure', { class: keep.has(p) ? 'ls-edit-thumb' : 'ls-edit-thumb off' },
    picture(p, l.kind).el,
    h('button', {
      class: 'btn btn-small', type: 'button', 'aria-pressed': String(!keep.has(p)), 'aria-label': `${keep.has(p) ? 'Remove' : 'Keep'} picture ${i + 1}`,
      onClick: () => { if (keep.has(p)) keep.delete(p); else keep.add(p); paintThumbs(); },
    }, keep.has(p) ? 'Remove' : 'Keep'))));
  paintThumbs();
  const files = h('input', { type: 'file', name: 'photos', multiple: true, accept: 'image/png,image/jpeg,image/webp' });
  const error = h('p', { class: 'ls-error', role: 'alert' });
  const submit = h('button', { class: 'btn btn-primary', type: 'submit' }, 'Save changes');
  const form = h('form', { class: 'ls-form' },
    field('Title', inputs.title), field(PRICE_LABEL, inputs.price), field('Acres', inputs.acres), field('Description', inputs.description),
    h('div', null, h('span', { class: 'ls-label' }, 'Pictures'), thumbs),
    field('Add pictures', files, `Up to ${PHOTO_MAX} pictures in all: PNG, JPEG or WebP, 5 MB each.`),
    error,
    h('div', { class: 'ls-row-actions' }, h('a', { class: 'btn', href: '#/listings/mine' }, 'Cancel'), submit));
  form.addEventListener('submit', async (e) => {
    e.preventDefault();
    error.textContent = '';
    const chosen = kept.filter((p) => keep.has(p));
    if (chosen.length + files.files.length > PHOTO_MAX) {
      error.textContent = `A listing holds at most ${PHOTO_MAX} pictures.`;
      return;
    }
    const body = new FormData();
    for (const input of Object.values(inputs)) body.append(input.name, input.value);
    body.append('keep_photos', JSON.stringify(chosen));
    for (const file of files.files) body.append('photos', file, file.name);
    submit.disabled = true;
    try {
      const saved = await apiRequest('PUT', `/listings/${pathPart(l.id)}`, body);
      toast(saved?.status === 'pending' ? 'Saved. Your changes are in review.' : 'Saved.', 'ok');
      navigate(back);
    } catch (err) {
      error.textContent = errorText(err);
      submit.disabled = false;
    }
  });
  add(page, backLink(bareTitle(l.title), back),
    h('header', { class: 'view-head' }, fig('6b', 'Edit listing'), h('h2', { class: 'view-title' }, accent('Edit your *listing.*')),
      h('p', { class: 'lede' }, 'A change of price or acres shows at once. New words or pictures are reviewed by a person before they go live.')),
    form);
}

// ---- "looking for" posts ----

function postFacts(p) {
  const kinds = Array.isArray(p.kinds) && p.kinds.length ? p.kinds.map(kindSingular).join(', ') : 'Any kind of place';
  const facts = [Array.isArray(p.states) && p.states.length ? p.states.join(', ') : 'Anywhere', kinds];
  if (typeof p.budget_max === 'number') facts.push(`up to ${formatMoney(p.budget_max)}${p.seeking === 'rent' ? '/mo' : ''}`);
  if (typeof p.min_acres === 'number') facts.push(`${p.min_acres}+ acres`);
  return facts.join(' · ');
}

async function wantedList(page) {
  const { el: state } = await stateSelect('Any state', { 'aria-label': 'State', preselect: true });
  const kind = selectOf([['', 'Any kind'], ...KINDS.filter((k) => k.id).map((k) => [k.id, kindSingular(k.id)])], '', { 'aria-label': 'Kind' });
  const goal = selectOf([['', 'Any goal'], ...GOALS], '', { 'aria-label': 'Goal' });
  const count = h('div', { class: 'plc-count', role: 'status' });
  const list = h('div', { class: 'ls-posts' });
  let asked = 0;
  async function load() {
    const mine = ++asked;
    const q = new URLSearchParams();
    if (state.value) q.set('state', state.value);
    if (kind.value) q.set('kind', kind.value);
    if (goal.value) q.set('seeking', goal.value);
    const qs = q.toString();
    try {
      const answer = await apiRequest('GET', `/wanted${qs ? `?${qs}` : ''}`);
      if (mine !== asked) return;
      const posts = Array.isArray(answer?.posts) ? answer.posts : [];
      count.textContent = `${posts.length} ${posts.length === 1 ? 'post' : 'posts'}`;
      list.replaceChildren(...(posts.length ? posts.map((p) => h('a', { class: 'ls-row plc-card', href: `#/listings/wanted/${pathPart(p.id)}` },
        h('div', { class: 'muted' }, `${p.seeking_label ?? labelOf(GOALS, p.seeking)} · ${p.timeline_label ?? labelOf(TIMELINES, p.timeline)}`),
        h('h3', { class: 'plc-title' }, p.title ?? ''), h('div', { class: 'plc-facts-line' }, postFacts(p)),
        h('p', { class: 'ls-desc' }, p.description ?? ''), memberLine('Posted by', p.member))) : [h('p', null, 'No posts match yet.')]));
    } catch (err) {
      if (mine !== asked) return;
      count.textContent = '';
      list.replaceChildren(h('p', { class: 'plc-error' }, `Couldn't load posts. ${errorText(err)}`));
    }
  }
  for (const s of [state, kind, goal]) s.addEventListener('change', load);
  add(page, h('header', { class: 'view-head' }, fig('6', 'Places'), h('h2', { class: 'view-title' }, accent('Looking for: *say what you need.*')),
    h('p', { class: 'lede' }, 'Members post the place they\'re hoping to find. If you have land, a cabin to rent or room in your community, send them a note. Only members can see these posts.'),
    h('a', { class: 'btn btn-primary', href: '#/listings/wanted/new' }, 'Post what you\'re looking for')),
  tabsRow(), h('div', { class: 'ls-filters plc-filters' }, state, kind, goal), count, list);
  await load();
}

async function postPage(page, id) {
  let p;
  try {
    p = await apiRequest('GET', `/wanted/${pathPart(id)}`);
  } catch (err) {
    add(page, h('div', { class: 'empty-state' }, h('h2', null, 'Post not found'), h('p', null, errorText(err))));
    return;
  }
  const sample = String(p.title ?? '').startsWith('Sample post');
  let action;
  if (p.mine) action = h('section', { class: 'ls-note' }, h('b', null, `This is your post${p.status === 'pending' ? ' (in review)' : ''}`), h('a', { class: 'btn', href: '#/listings/mine' }, 'Read notes and manage it'));
  else if (sample) action = h('p', { class: 'ls-sample' }, 'Notes work on live posts.');
  else action = noteBox({ title: 'I might have what you\'re looking for', placeholder: 'Tell them about your place: where it is, what it has, and why it might fit. They\'ll decide whether to reply.', path: `/wanted/${pathPart(p.id)}/inquire`, mine: p.my_inquiry });
  add(page, backLink('Looking for', '/listings/wanted'),
    h('header', { class: 'view-head' }, fig('6d', 'Looking for'), h('h2', { class: 'view-title' }, p.title ?? ''), h('p', { class: 'lede' }, postFacts(p))),
    h('section', { class: 'panel ls-note' },
      h('div', { class: 'muted' }, `${p.seeking_label ?? labelOf(GOALS, p.seeking)} · ${p.timeline_label ?? labelOf(TIMELINES, p.timeline)}`),
      h('p', { class: 'ls-desc' }, p.description ?? ''), p.place_note ? h('p', null, `Area: ${p.place_note}`) : null, memberLine('Posted by', p.member)),
    action, checklist(),
    h('p', { class: 'muted' }, `Posted ${formatAgo(p.created_at)}. Posts close after 90 days.`,
      !p.mine && !sample ? h('button', { class: 'btn btn-quiet', type: 'button', onClick: () => openReport('wanted', p.id) }, 'Report') : null));
}

async function newPost(page) {
  const { el: stateAdd, states } = await stateSelect('Add a state…', { 'aria-label': 'Where (up to 5 states)' });
  const chosenStates = [];
  const stateChips = h('div', { class: 'plc-chips' });
  const kinds = new Set();
  const paintStates = () => stateChips.replaceChildren(...chosenStates.map((s) => h('button', {
    class: 'chip chip-soft', type: 'button', title: `Remove ${s}`,
    onClick: () => { chosenStates.splice(chosenStates.indexOf(s), 1); paintStates(); },
  }, `${states.find((x) => x.abbr === s)?.name ?? s} ×`)));
  stateAdd.addEventListener('change', () => {
    const s = stateAdd.value;
    if (s && !chosenStates.includes(s) && chosenStates.length < MAX_STATES) chosenStates.push(s);
    stateAdd.value = '';
    paintStates();
  });
  const kindChips = h('div', { class: 'plc-chips' }, KINDS.filter((k) => k.id).map((k) => {
    const b = h('button', { class: 'plc-tab', type: 'button', 'aria-pressed': 'false' }, kindSingular(k.id));
    b.addEventListener('click', () => {
      if (kinds.has(k.id)) kinds.delete(k.id); else kinds.add(k.id);
      b.classList.toggle('on', kinds.has(k.id));
      b.setAttribute('aria-pressed', String(kinds.has(k.id)));
    });
    return b;
  }));
  const title = h('input', { required: true, maxLength: 120, placeholder: 'e.g. 5-20 acres with water, East Tennessee' });
  const seeking = selectOf(GOALS, 'buy');
  const timeline = selectOf(TIMELINES, 'year');
  const area = h('input', { maxLength: 120, placeholder: 'e.g. within an hour of Chattanooga' });
  const budget = h('input', { type: 'number', min: '0', step: '1000', placeholder: 'Optional' });
  const acres = h('input', { type: 'number', min: '0', step: '0.5', placeholder: 'Optional' });
  const more = h('textarea', { rows: 5, maxLength: 2000, placeholder: 'What matters most: water, a south slope, homeschool-friendly neighbours, room for animals… No phone numbers or emails: people reach you with a private note.' });
  const error = h('p', { class: 'ls-error', role: 'alert' });
  const submit = h('button', { class: 'btn btn-primary', type: 'submit' }, 'Submit for review');
  const num = (input) => (input.value.trim() === '' ? null : Number(input.value));
  const form = h('form', { class: 'ls-form' },
    field('In one line, what are you looking for?', title), field('I\'m looking for a place', seeking), field('When', timeline),
    h('div', null, h('span', { class: 'ls-label' }, 'Kind of place (pick any)'), kindChips),
    h('div', null, field('Where (up to 5 states)', stateAdd), stateChips),
    field('Area, in your words', area), field('Budget up to (USD, monthly if renting)', budget), field('At least this many acres', acres),
    field('More about what you need', more), error,
    h('div', { class: 'ls-row-actions' }, h('a', { class: 'btn', href: '#/listings/wanted' }, 'Cancel'), submit));
  form.addEventListener('submit', async (e) => {
    e.preventDefault();
    error.textContent = '';
    submit.disabled = true;
    try {
      const made = await apiRequest('POST', '/wanted', {
        title: title.value.trim(), description: more.value.trim(), seeking: seeking.value, timeline: timeline.value,
        kinds: [...kinds], states: [...chosenStates], place_note: area.value.trim(), budget_max: num(budget), min_acres: num(acres),
      });
      toast(made?.status === 'pending' ? 'Thanks! Your post is in review and usually goes live within a day.' : 'Thanks! Your post is live.', 'ok');
      navigate('/listings/mine');
    } catch (err) {
      error.textContent = errorText(err);
      submit.disabled = false;
    }
  });
  add(page, backLink('Looking for', '/listings/wanted'),
    h('header', { class: 'view-head' }, fig('6e', 'Looking for'), h('h2', { class: 'view-title' }, accent('Tell people *what you\'re hoping to find.*')),
      h('p', { class: 'lede' }, 'Members who have a fitting place can send you a private note. You choose who to answer. Posts are reviewed first and close after 90 days.')),
    form);
}

// ---- your listings and notes ----

async function minePage(page) {
  const body = h('div', null, h('p', null, 'Loading…'));
  add(page, h('header', { class: 'view-head' }, fig('6', 'Places'), h('h2', { class: 'view-title' }, accent('Your listings *and notes.*')),
    h('p', { class: 'lede' }, 'Notes people sent you, notes you sent, and everything you\'ve posted. Accepting a note opens a private conversation; declining is quiet.')), body);
  let notes;
  let listings;
  let posts;
  try {
    [notes, listings, posts] = await Promise.all([apiRequest('GET', '/inquiries'), apiRequest('GET', '/listings/mine'), apiRequest('GET', '/wanted/mine')]);
  } catch (err) {
    body.replaceChildren(h('p', { class: 'plc-error' }, `Couldn't load. ${errorText(err)}`));
    return;
  }
  const received = Array.isArray(notes?.received) ? notes.received : [];
  const sent = Array.isArray(notes?.sent) ? notes.sent : [];
  const mineListings = Array.isArray(listings?.listings) ? listings.listings : [];
  const minePosts = Array.isArray(posts?.posts) ? posts.posts : [];
  // empty: the words when the list is empty, or a function making them (with links).
  const repaints = [];
  const section = (title, items, empty, row) => {
    const box = h('section', { class: 'ls-section' });
    const paint = () => box.replaceChildren(h('h3', null, title, items.length ? ` ${items.length}` : ''), ...(items.length ? items.map((it) => row(it, paint, items)) : [h('p', { class: 'muted' }, typeof empty === 'function' ? empty() : empty)]));
    paint();
    repaints.push(paint);
    return box;
  };
  // A deleted listing takes the notes about it along, as the service does.
  const dropNotesAbout = (listingId) => {
    for (const list of [received, sent]) {
      for (let i = list.length - 1; i >= 0; i -= 1) {
        if (list[i].subject_kind === 'listing' && String(list[i].subject_id) === String(listingId)) list.splice(i, 1);
      }
    }
    for (const paint of repaints) paint();
  };
  const subjectHref = (n) => (n.subject_kind === 'wanted' ? `#/listings/wanted/${pathPart(n.subject_id)}` : `#/listings/${pathPart(n.subject_id)}`);
  const act = async (fn, after) => {
    try { await fn(); if (after) after(); } catch (err) { toast(errorText(err), 'error'); }
  };

  const receivedRow = (n, paint) => {
    const row = h('div', { class: 'ls-row' },
      h('div', null, h('b', null, n.member?.name || 'A member'), ` about ${n.subject_title ?? ''} `, chip(n.status), h('span', { class: 'muted' }, ` ${formatAgo(n.created_at)}`)),
      h('p', { class: 'ls-quote' }, n.note ?? ''), n.reply ? h('p', null, `You: ${n.reply}`) : null);
    if (n.status === 'pending') {
      const reply = h('textarea', { rows: 2, maxLength: NOTE_MAX, placeholder: 'Optional reply, e.g. "Happy to show you the place on a Saturday."', 'aria-label': 'Reply' });
      const answer = (verb, payload) => act(async () => Object.assign(n, await apiRequest('POST', `/inquiries/${pathPart(n.id)}/${verb}`, payload)), paint);
      row.append(reply, h('div', { class: 'ls-row-actions' },
        h('button', { class: 'btn btn-primary', type: 'button', onClick: () => answer('accept', { reply: reply.value.trim() }).then(() => { if (n.status === 'accepted') toast('Accepted.', 'ok'); }) }, 'Accept'),
        h('button', { class: 'btn', type: 'button', onClick: () => answer('decline') }, 'Decline'),
        h('button', { class: 'btn btn-quiet', type: 'button', onClick: () => openReport('inquiries', n.id, () => answer('decline')) }, 'Report and decline')));
    } else if (n.status === 'accepted') {
      row.append(h('p', { class: 'muted' }, 'Accepted. Carry on in your Quorvel messages.'));
    }
    return row;
  };
  const sentRow = (n) => h('div', { class: 'ls-row' },
    h('div', null, 'To ', h('b', null, n.member?.name || 'a member'), ' about ', h('a', { href: subjectHref(n) }, n.subject_title ?? ''), ' ', chip(n.status), h('span', { class: 'muted' }, ` ${formatAgo(n.created_at)}`)),
    h('p', { class: 'ls-quote' }, n.note ?? ''), n.reply ? h('p', null, n.reply) : null);
  const listingRow = (l, paint, items) => {
    const patch = (status) => act(async () => Object.assign(l, await apiRequest('PATCH', `/listings/${pathPart(l.id)}`, { status })), paint);
    const actions = h('div', { class: 'ls-row-actions' });
    if (l.status === 'active') actions.append(h('button', { class: 'btn', type: 'button', onClick: () => patch(l.offer === 'rent' ? 'rented' : 'sold') }, l.offer === 'rent' ? 'Mark rented' : 'Mark sold'));
    if (l.status === 'sold' || l.status === 'rented') actions.append(h('button', { class: 'btn', type: 'button', onClick: () => patch('active') }, 'Relist'));
    actions.append(h('a', { class: 'btn', href: `#/listings/${pathPart(l.id)}/edit` }, 'Edit'));
    actions.append(h('button', {
      class: 'btn btn-quiet', type: 'button',
      onClick: () => {
        const yes = h('button', { class: 'btn btn-primary', type: 'button' }, 'Delete');
        const close = modal(h('div', { class: 'ls-confirm' }, h('p', null, 'Delete this listing? Notes about it are deleted too.'),
          h('div', { class: 'ls-row-actions' }, yes, h('button', { class: 'btn', type: 'button', onClick: () => close() }, 'Cancel'))), { label: 'Delete listing' });
        yes.addEventListener('click', () => {
          close();
          act(() => apiRequest('DELETE', `/listings/${pathPart(l.id)}`), () => { items.splice(items.indexOf(l), 1); dropNotesAbout(l.id); toast('Deleted.', 'ok'); });
        });
      },
    }, 'Delete'));
    return h('div', { class: 'ls-row', dataset: { listing: String(l.id) } },
      h('div', null, h('a', { href: `#/listings/${pathPart(l.id)}` }, bareTitle(l.title)), ' ', reviewChip(l.status)),
      h('div', { class: 'plc-facts-line' }, [priceText(l, { month: true }), l.place, notesCount(l.inquiry_count)].filter(Boolean).join(' · ')), actions);
  };
  const postRow = (p, paint) => h('div', { class: 'ls-row' },
    h('div', null, h('a', { href: `#/listings/wanted/${pathPart(p.id)}` }, p.title ?? ''), ' ', reviewChip(p.status)),
    h('div', { class: 'plc-facts-line' }, `${postFacts(p)} · ${notesCount(p.inquiry_count)}`),
    p.status === 'active' || p.status === 'pending' ? h('div', { class: 'ls-row-actions' }, h('button', {
      class: 'btn', type: 'button',
      onClick: () => act(async () => Object.assign(p, await apiRequest('PATCH', `/wanted/${pathPart(p.id)}`, { status: 'closed' })), () => { paint(); toast('Closed. Congratulations!', 'ok'); }),
    }, 'I found a place, close it')) : null);

  body.replaceChildren(
    section('Notes for you', received, 'No notes yet. When someone asks about your listing or answers your post, it lands here.', receivedRow),
    section('Notes you sent', sent, 'You haven\'t sent any notes yet.', sentRow),
    section('Your listings', mineListings, () => ['Nothing listed. ', h('a', { href: '#/listings/new' }, 'List your property'), '.'], listingRow),
    section('Your "looking for" posts', minePosts, () => ['No posts. ', h('a', { href: '#/listings/wanted/new' }, 'Post what you\'re looking for'), '.'], postRow));
}

// ---- the routed view ----

export async function Listings(el, route) {
  const [a, b] = route.params;
  const page = h('div', { class: 'places-page ls-page' });
  el.append(page);
  document.title = 'Places · Quorvel';
  const signedIn = () => Boolean(currentSession());
  // Signing in or out redraws a page that depends on the account.
  const redraw = () => { clearChildren(page); show(); };
  const off = onSessionChange(() => { if (el.isConnected) redraw(); });
  async function show() {
    if (a === 'new') return newListing(page);
    if (a === 'mine') {
      if (!signedIn()) return signInGate(page, 'Your listings and notes', 'Sign in to see your listings and notes.');
      return minePage(page);
    }
    if (a === 'wanted') {
      const prompt = b === 'new' ? 'Sign in to post what you\'re looking for.' : b ? 'Sign in to read "looking for" posts.' : 'Sign in to read "looking for" posts.';
      if (!signedIn()) return gate(page, prompt);
      if (b === 'new') return newPost(page);
      if (b) return postPage(page, b);
      return wantedList(page);
    }
    if (b === 'edit') {
      if (!signedIn()) return signInGate(page, 'Edit your listing', 'Sign in to edit your listing.');
      return editListing(page, a);
    }
    return listingPage(page, a);
  }
  await show();
  return () => off();
}
