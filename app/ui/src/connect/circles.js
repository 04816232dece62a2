// Circles: the tab with its filters, list and map, a circle's page, the
// circle modal (start, invite, suggest), settings and asking to join.
import { geoAlbersUsa } from 'd3-geo';
import { accent, clearChildren, fig, h } from '../kit/dom.js';
import { iconElement } from '../kit/icons.js';
import { modal, toast } from '../kit/layers.js';
import { navigate, openCounty } from '../kit/bus.js';
import { geoReady, MAP_H, MAP_W } from '../county/geo.js';
import { currentSession } from '../online/session.js';
import { CIRCLE_CAPACITY, circleCount, pinRadius } from './rules.js';
import {
  api, avatar, chip, confirmModal, cxState, errorBox, errText, field, iconPicker, loadingRow, pathPart, placeLine, add } from './shared.js';

const SVG = 'http://www.w3.org/2000/svg';
const svgEl = (tag, attrs = {}) => {
  const el = document.createElementNS(SVG, tag);
  for (const [k, v] of Object.entries(attrs)) el.setAttribute(k, String(v));
  return el;
};

function pill(c) {
  if (c.my_status === 'active') return c.host ? 'You host' : "You're in";
  if (c.my_status === 'invited') return 'Invited';
  if (c.my_status === 'requested') return 'Request sent';
  return c.full ? 'Full' : 'Open';
}

function whereLine(c) {
  return [`${c.member_count} of ${c.capacity} people`, c.area_name ?? c.region?.label, c.distance].filter(Boolean).join(' · ');
}

function circleRow(c, onHover) {
  const row = h('a', { class: 'cx-circle-row', href: `#/connect/circle/${c.id}`, dataset: { circle: String(c.id) } },
    h('span', { class: 'cx-circle-icon' }, c.icon ?? '◯'),
    h('span', { class: 'cx-circle-text' },
      h('strong', null, c.name), h('span', { class: 'cx-pill' }, pill(c)),
      c.about ? h('span', { class: 'cx-about' }, c.about) : null,
      c.summary ? h('span', { class: 'cx-hint' }, c.summary) : null,
      h('span', { class: 'cx-hint' }, whereLine(c))));
  if (onHover) {
    row.addEventListener('mouseenter', () => onHover(c.id, true));
    row.addEventListener('mouseleave', () => onHover(c.id, false));
  }
  return row;
}

function circleMap(circles, { onMark, open }) {
  const svg = svgEl('svg', { viewBox: `0 0 ${MAP_W} ${MAP_H}`, class: 'cx-map', role: 'img', 'aria-label': `Map of ${circles.length} circles across the United States` });
  const states = svgEl('g', { class: 'cx-map-states' });
  add(svg, states);
  geoReady().then((geo) => {
    if (!geo) return;
    for (const d of geo.statePaths.values()) add(states, svgEl('path', { d }));
  });
  const projection = geoAlbersUsa().scale(1300).translate([MAP_W / 2, MAP_H / 2]);
  const pins = new Map();
  const placed = circles.filter((c) => c.point && projection([c.point.lng, c.point.lat]))
    .sort((a, b) => b.member_count - a.member_count);
  for (const c of placed) {
    const [x, y] = projection([c.point.lng, c.point.lat]);
    const r = pinRadius(c.member_count);
    const cls = ['cx-pin', c.full ? 'full' : '', c.my_status === 'active' ? 'mine' : ''].filter(Boolean).join(' ');
    const g = svgEl('g', { class: cls, tabindex: 0, transform: `translate(${x.toFixed(1)},${y.toFixed(1)})`, 'data-circle': c.id });
    const title = svgEl('title');
    title.textContent = `${c.name} · ${c.member_count} of ${c.capacity} people`;
    const label = svgEl('text', { 'text-anchor': 'middle', dy: '0.35em' });
    label.textContent = String(c.member_count);
    add(g, title, svgEl('circle', { class: 'halo', r: r + 7 }), svgEl('circle', { class: 'dot', r }), label);
    const mark = (on, scroll) => { onMark(c.id, on, scroll); };
    g.addEventListener('mouseenter', () => mark(true));
    g.addEventListener('mouseleave', () => mark(false));
    g.addEventListener('focus', () => mark(true, true));
    g.addEventListener('blur', () => mark(false));
    g.addEventListener('click', () => mark(true, true));
    g.addEventListener('dblclick', () => open(c.id));
    g.addEventListener('keydown', (e) => { if (e.key === 'Enter') open(c.id); });
    pins.set(c.id, g);
    add(svg, g);
  }
  return { element: svg, pins };
}

export async function circlesTab(el, ctx) {
  const { catalog, me } = cxState();
  const hasCounty = !!me.profile?.home_county;
  const start = h('button', { class: 'btn btn-primary', type: 'button', onClick: () => circleModal(null) }, 'Start a circle');
  const mineBox = h('div', { class: 'cx-my-circles' });
  const interest = h('select', { class: 'cx-select', 'aria-label': 'Interest' }, h('option', { value: '' }, 'Any interest'),
    (catalog.interest_groups ?? []).map((g) => h('optgroup', { label: g.label }, g.items.map((i) => h('option', { value: i.key }, `${i.emoji} ${i.label}`)))));
  const item = h('select', { class: 'cx-select', 'aria-label': 'Offer or need' }, h('option', { value: '' }, 'Any offer or need'),
    (catalog.market?.categories ?? []).map((c) => h('optgroup', { label: c.label }, c.items.map((i) => h('option', { value: i.key }, `${i.emoji} ${i.label}`)))));
  const radius = h('select', {
    class: 'cx-select', 'aria-label': 'Distance', disabled: !hasCounty,
    title: hasCounty ? null : 'Add your county to your card to filter by distance',
  }, h('option', { value: '' }, 'Any distance'), (catalog.radii ?? []).map((r) => h('option', { value: String(r) }, `Within ${r} miles`)));
  const openOnly = h('input', { type: 'checkbox', name: 'open-only' });
  const listBox = h('div', { class: 'cx-circle-list' });
  const mapBox = h('div', { class: 'cx-map-box' });
  add(el, h('div', { class: 'cx-line-row' },
    h('p', { class: 'cx-line' }, 'Small local groups of up to 12, each with its own chat. Find one near you or start your own. The host approves who joins.'), start),
  mineBox,
  h('div', { class: 'cx-filters' }, interest, item, radius, h('label', { class: 'cx-check' }, openOnly, ' Open circles only')),
  hasCounty ? null : h('p', { class: 'cx-soft' }, 'Add your county to your card to see how far each circle is. ',
    h('a', { href: '#/connect/profile' }, 'Add my county')),
  h('div', { class: 'cx-circles-split' }, listBox, mapBox));

  const rows = new Map();
  let asked = 0;
  async function load() {
    const mine = ++asked;
    const q = new URLSearchParams();
    if (interest.value) q.set('interest', interest.value);
    if (item.value) q.set('item', item.value);
    if (openOnly.checked) q.set('open', '1');
    if (radius.value) q.set('radius', radius.value);
    try {
      const { circles = [] } = await api('GET', `/connect/circles${q.size ? `?${q}` : ''}`);
      if (!ctx.alive() || mine !== asked) return;
      rows.clear();
      let pins = new Map();
      const mark = (id, on, scroll) => {
        rows.get(id)?.classList.toggle('marked', on);
        pins.get(id)?.classList.toggle('marked', on);
        if (scroll) rows.get(id)?.scrollIntoView({ block: 'nearest' });
      };
      add(clearChildren(listBox), h('p', { class: 'cx-hint' }, circleCount(circles.length)));
      if (!circles.length) add(listBox, h('p', { class: 'cx-empty' }, 'No circles match yet. Be the first: start one and it shows here once three people are in.'));
      for (const c of circles) {
        const row = circleRow(c, mark);
        rows.set(c.id, row);
        add(listBox, row);
      }
      const map = circleMap(circles, { onMark: mark, open: (id) => navigate(`/connect/circle/${id}`) });
      pins = map.pins;
      add(clearChildren(mapBox), map.element,
        h('p', { class: 'cx-hint' }, "Each dot is a circle's rough area, not anyone's home. Circles show once three people are in."));
    } catch (err) {
      toast(errText(err), 'error');
    }
  }
  for (const input of [interest, item, radius, openOnly]) input.addEventListener('change', load);
  try {
    const { circles = [] } = await api('GET', '/connect/circles?mine=1');
    if (circles.length) add(mineBox, h('h3', { class: 'cx-h3' }, 'My circles'), circles.map((c) => circleRow(c)));
  } catch (err) { add(mineBox, errorBox(err)); }
  await load();
}

function askToJoin(c, after) {
  const note = h('textarea', { class: 'cx-input', rows: 3, maxlength: 280, name: 'note', placeholder: 'Optional. A line about you and why this circle fits.' });
  const error = h('p', { class: 'cx-error', role: 'alert' });
  const send = h('button', { class: 'btn btn-primary', type: 'submit' }, 'Send request');
  const form = h('form', { class: 'cx-modal' }, fig('◯', 'Circle'), h('h2', { class: 'cx-title' }, accent(`Ask to join *${c.name}.*`)),
    h('p', { class: 'lede' }, "The host sees your card and this note, then says yes or not now. If it's a yes, the circle's chat opens for you."),
    field('Note to the host', note), error, h('div', { class: 'cx-actions' }, send));
  let close = null;
  form.addEventListener('submit', async (e) => {
    e.preventDefault();
    send.disabled = true;
    try {
      const text = note.value.trim();
      await api('POST', `/connect/circles/${pathPart(c.id)}/request`, text ? { note: text } : {});
      close();
      toast('Request sent to the host.', 'ok');
      after();
    } catch (err) { error.textContent = errText(err); send.disabled = false; }
  });
  close = modal(form, { label: 'Ask to join' });
}

function settingsModal(c, after) {
  const { catalog } = cxState();
  const name = h('input', { class: 'cx-input', name: 'name', maxlength: 60, required: true });
  name.value = c.name ?? '';
  const about = h('textarea', { class: 'cx-input', name: 'about', rows: 2, maxlength: 200 });
  about.value = c.about ?? '';
  const icons = iconPicker(catalog.circle_icons ?? [], c.icon);
  const listed = h('input', { type: 'checkbox', checked: c.listed !== false });
  const error = h('p', { class: 'cx-error', role: 'alert' });
  const form = h('form', { class: 'cx-modal' }, fig('◯', 'Circle settings'), h('h2', { class: 'cx-title' }, accent('Circle *settings.*')),
    field('Name', name), field('Short description', about), field('Icon', icons.element),
    h('label', { class: 'cx-check' }, listed, ' Show this circle on the map so neighbors can ask to join'),
    h('p', { class: 'cx-hint' }, `The summary line is written automatically from members' cards. Circles hold up to ${c.capacity ?? CIRCLE_CAPACITY} people.`),
    error, h('div', { class: 'cx-actions' }, h('button', { class: 'btn btn-primary', type: 'submit' }, 'Save')));
  let close = null;
  form.addEventListener('submit', async (e) => {
    e.preventDefault();
    try {
      const answer = await api('PATCH', `/connect/circles/${pathPart(c.id)}`, { name: name.value.trim(), about: about.value.trim(), icon: icons.value(), listed: listed.checked });
      close();
      toast('Saved.', 'ok');
      after(answer?.circle);
    } catch (err) { error.textContent = errText(err); }
  });
  close = modal(form, { label: 'Circle settings' });
}

export async function circlePage(el, id, ctx) {
  add(el, loadingRow());
  let c = (await api('GET', `/connect/circles/${pathPart(id)}`)).circle;
  if (!ctx.alive()) return;
  const reload = async () => {
    try { c = (await api('GET', `/connect/circles/${pathPart(id)}`)).circle; draw(); } catch (err) { toast(errText(err), 'error', 4200); }
  };
  // Every action toasts, takes the answered circle or loads it again, and redraws.
  const act = async (fn, okText) => {
    try {
      const answer = await fn();
      if (okText) toast(okText, 'ok');
      if (answer?.circle?.id) { c = answer.circle; draw(); } else await reload();
    } catch (err) { toast(errText(err), 'error', 4200); }
  };
  const base = `/connect/circles/${pathPart(id)}`;
  const conv = `/connect/conversations/${pathPart(id)}`;
  const btn = (label, fn, cls = 'btn') => h('button', { class: cls, type: 'button', onClick: fn }, label);

  function actions() {
    const { me } = cxState();
    const s = c.my_status;
    if (s === 'active') {
      return [
        btn('Open the chat', () => navigate(`/connect/chat/${c.id}`), 'btn btn-primary'),
        btn(c.host ? 'Invite someone' : 'Suggest someone', () => circleModal({ id: c.id, kind: 'circle', name: c.name, starter: c.host, members: c.members ?? [], circle: { capacity: c.capacity } }, reload)),
        c.host ? btn('Settings', () => settingsModal(c, (next) => { if (next?.id) { c = next; draw(); } else reload(); })) : null,
        btn('Leave', async () => {
          if (!(await confirmModal(c.host ? `Leave ${c.name}? The longest-standing member becomes the host.` : `Leave ${c.name}?`, 'Leave'))) return;
          try { await api('POST', `${conv}/leave`); toast('You left the circle.', 'ok'); navigate('/connect/circles'); } catch (err) { toast(errText(err), 'error', 4200); }
        }, 'btn btn-quiet'),
      ];
    }
    if (s === 'invited') {
      return [
        btn('Join this circle', () => act(() => api('POST', `${conv}/join`), 'Welcome to the circle.'), 'btn btn-primary'),
        btn('No thanks', async () => { try { await api('POST', `${conv}/leave`); navigate('/connect/circles'); } catch { /* stays */ } }),
      ];
    }
    if (s === 'requested') {
      return [h('button', { class: 'btn', type: 'button', disabled: true }, 'Request sent'),
        btn('Take it back', () => act(() => api('DELETE', `${base}/request`), 'Request taken back.'))];
    }
    if (s === 'suggested') return [h('p', { class: 'cx-hint' }, "A member suggested you. The host will send an invite if it's a fit.")];
    if (c.full) return [h('p', { class: 'cx-hint' }, 'This circle is full')];
    if (me.new_account) return [h('p', { class: 'cx-hint' }, 'You can ask to join circles once your account is two weeks old.')];
    return [btn('Ask to join', () => askToJoin(c, reload), 'btn btn-primary')];
  }

  function draw() {
    clearChildren(el);
    const facts = c.area?.facts ?? [];
    add(el, h('div', { class: 'cx-circle-page' },
      h('a', { class: 'cx-back', href: '#/connect/circles' }, iconElement('back', 14), ' Circles'),
      h('div', { class: 'cx-circle-head' }, h('span', { class: 'cx-circle-icon big' }, c.icon ?? '◯'),
        h('div', null, h('h2', { class: 'cx-person-name' }, c.name), c.summary ? h('p', { class: 'cx-hint' }, c.summary) : null,
          h('p', { class: 'cx-hint' }, [`${c.member_count} of ${c.capacity} people`, c.area_name ?? c.region?.label, c.distance, c.listed ? null : 'Not on the map'].filter(Boolean).join(' · ')),
          h('span', { class: 'cx-pill' }, pill(c)))),
      c.about ? h('p', { class: 'cx-about' }, c.about) : null,
      c.area ? h('section', { class: 'cx-section' }, h('h3', { class: 'cx-h3' }, `About the area · ${c.area.name}`),
        facts.length ? h('dl', { class: 'cx-facts' }, facts.map((f) => [h('dt', null, f.label), h('dd', null, String(f.value))])) : null,
        c.area.fips ? btn('See this county', () => openCounty(c.area.fips), 'btn btn-small') : null) : null,
      c.items?.length ? h('section', { class: 'cx-section' }, h('h3', { class: 'cx-h3' }, 'Offers and needs in this circle'), h('div', { class: 'cx-chips' }, c.items.map((i) => chip(i)))) : null,
      c.interests?.length ? h('section', { class: 'cx-section' }, h('h3', { class: 'cx-h3' }, 'Shared interests'), h('div', { class: 'cx-chips' }, c.interests.map((i) => chip(i)))) : null,
      h('div', { class: 'cx-actions cx-circle-actions' }, actions()),
      c.my_status !== 'active' ? h('p', { class: 'cx-hint' }, "Members' names and places stay private until you're in the circle.") : null,
      c.full && Array.isArray(c.nearby) ? h('section', { class: 'cx-section' }, h('h3', { class: 'cx-h3' }, 'Open circles nearby'),
        c.nearby.length ? c.nearby.map((n) => circleRow(n)) : [h('p', { class: 'cx-empty' }, 'No open circles within 100 miles yet.'),
          btn('Start a circle near here', () => circleModal(null))]) : null,
      c.host && c.waiting?.length ? h('section', { class: 'cx-section cx-waiting' }, h('h3', { class: 'cx-h3' }, `Waiting on you · ${c.waiting.length}`),
        c.waiting.map((w) => h('article', { class: 'cx-card' },
          h('div', { class: 'cx-card-head' }, avatar(w.person.avatar_key, 36),
            h('div', null, h('a', { href: `#/connect/person/${w.person.id}` }, w.person.name), h('br'), placeLine(w.person),
              h('span', { class: 'cx-hint' }, w.kind === 'requested' ? ' Asked to join' : ` Suggested by ${w.suggested_by || 'a member'}`))),
          w.note ? h('blockquote', { class: 'cx-quote' }, `“${w.note}”`) : null,
          h('div', { class: 'cx-chips' }, [...(w.person.offers ?? []), ...(w.person.needs ?? [])].slice(0, 6).map((i) => chip(i))),
          h('div', { class: 'cx-actions' },
            btn('Not now', () => act(() => api('POST', `${base}/members/${pathPart(w.person.id)}/decline`))),
            w.kind === 'requested'
              ? btn('Approve', () => act(() => api('POST', `${base}/members/${pathPart(w.person.id)}/approve`), `${w.person.name} is in.`), 'btn btn-primary')
              : btn('Send invite', () => act(() => api('POST', `${base}/members/${pathPart(w.person.id)}/approve`), `Invite sent to ${w.person.name}.`), 'btn btn-primary'))))) : null,
      c.members?.length ? h('section', { class: 'cx-section' }, h('h3', { class: 'cx-h3' }, `Members · ${c.member_count}`),
        h('ul', { class: 'cx-members' }, c.members.map((m) => {
          const self = String(m.id) === String(currentSession()?.user?.id);
          return h('li', { class: 'cx-member' }, avatar(m.avatar_key, 30), h('span', null, self ? 'You' : m.name),
            h('span', { class: 'cx-hint' }, m.role === 'starter' ? 'Host' : m.status === 'invited' ? "Invited, hasn't joined yet" : 'Member'),
            c.host && !self ? h('span', { class: 'cx-member-actions' },
              m.status === 'active' ? btn('Make host', async () => {
                if (await confirmModal(`Make ${m.name} the host of ${c.name}? You'll stay as a member.`, 'Make host')) {
                  act(() => api('POST', `${base}/host`, { user_id: m.id }), `${m.name} is now the host.`);
                }
              }, 'btn btn-quiet btn-small') : null,
              btn('Remove', async () => {
                if (await confirmModal(`Remove ${m.name} from ${c.name}?`, 'Remove')) {
                  act(() => api('POST', `${conv}/remove`, { user_id: m.id }), `${m.name} was removed.`);
                }
              }, 'btn btn-quiet btn-small')) : null);
        }))) : null));
  }
  draw();
}

// Start a circle (no conversation), or invite or suggest people for one.
export async function circleModal(conversation, after) {
  const { catalog, me } = cxState();
  if (!conversation && me?.new_account) {
    toast('You can start a circle once your account is two weeks old.', 'info', 4200);
    return;
  }
  let people;
  try {
    people = (await api('GET', '/connect/connections'))?.people ?? [];
  } catch (err) { toast(errText(err), 'error', 4200); return; }
  const memberIds = new Set((conversation?.members ?? []).map((m) => String(m.id)));
  const candidates = people.filter((p) => !memberIds.has(String(p.id)));
  if (conversation && !candidates.length) {
    toast("Everyone you're connected with is already here. Connect with someone first, then invite them.", 'info', 4200);
    return;
  }
  const capacity = conversation?.circle?.capacity ?? CIRCLE_CAPACITY;
  const held = conversation ? (conversation.members ?? []).filter((m) => m.status === 'active' || m.status === 'invited').length : 1;
  const free = capacity - held;
  const hosting = !conversation || conversation.starter;
  const name = conversation?.name ?? '';
  const picked = new Set();
  const counter = h('span', { class: 'cx-counter' }, '0 picked');
  const error = h('p', { class: 'cx-error', role: 'alert' });
  const submit = h('button', { class: 'btn btn-primary', type: 'submit', disabled: !!conversation },
    !conversation ? 'Start circle' : hosting ? 'Invite' : 'Suggest to the host');
  const toggles = candidates.map((p) => {
    const b = h('button', {
      class: 'cx-toggle cx-person-toggle', type: 'button', 'aria-pressed': 'false', dataset: { person: String(p.id) },
      onClick: () => {
        if (picked.has(p.id)) picked.delete(p.id);
        else if (picked.size >= free) { toast(`A circle holds up to ${capacity} people.`, 'info'); return; } else picked.add(p.id);
        b.setAttribute('aria-pressed', String(picked.has(p.id)));
        counter.textContent = `${picked.size} picked`;
        if (conversation) submit.disabled = picked.size === 0;
      },
    }, avatar(p.avatar_key, 24), ` ${p.name}`);
    return b;
  });
  const nameInput = h('input', { class: 'cx-input', name: 'circle-name', maxlength: 60, required: true, placeholder: 'e.g. French Broad growers' });
  const about = h('input', { class: 'cx-input', name: 'circle-about', maxlength: 200, placeholder: "Optional. One or two lines: who it's for and what you'll share." });
  const icons = iconPicker(catalog?.circle_icons ?? [], catalog?.circle_icons?.[0]);
  const listed = h('input', { type: 'checkbox', checked: true });
  const form = h('form', { class: 'cx-modal' },
    fig('◯', conversation ? 'Invite' : 'New circle'),
    h('h2', { class: 'cx-title' }, accent(!conversation ? 'Start a *circle.*' : hosting ? `Invite to *${name}.*` : `Suggest someone for *${name}.*`)),
    h('p', { class: 'lede' }, !conversation
      ? `A small local group of up to ${capacity} people with its own chat. It shows on the Circles map once three people are in, and you approve everyone who asks to join.`
      : hosting ? "Pick people you're connected with. Each one chooses whether to join." : "Pick people you're connected with. The host sends the invite if it's a fit."),
    conversation ? null : [field('Circle name', nameInput), field('Short description', about), field('Icon', icons.element),
      h('label', { class: 'cx-check' }, listed, ' Show on the Circles map so neighbors can ask to join')],
    h('p', { class: 'cx-label' }, conversation ? 'Who to invite' : "Invite people you're connected with (optional)"),
    h('div', { class: 'cx-toggles' }, toggles), counter, error, h('div', { class: 'cx-actions' }, submit));
  let close = null;
  form.addEventListener('submit', async (e) => {
    e.preventDefault();
    submit.disabled = true;
    try {
      if (conversation) {
        const answer = await api('POST', `/connect/conversations/${pathPart(conversation.id)}/invite`, { user_ids: [...picked] });
        close();
        toast(answer?.suggested ? 'Sent to the host to approve.' : 'Invites sent.', 'ok');
        if (after) after(); else navigate(`/connect/chat/${conversation.id}`);
      } else {
        const answer = await api('POST', '/connect/circles', {
          name: nameInput.value.trim(), member_ids: [...picked], about: about.value.trim(), icon: icons.value(), listed: listed.checked,
        });
        close();
        toast('Circle started.', 'ok');
        navigate(`/connect/circle/${answer?.conversation?.id}`);
      }
    } catch (err) {
      toast(errText(err), 'error', 4200);
      submit.disabled = !!conversation && picked.size === 0;
    }
  });
  close = modal(form, { label: conversation ? 'Invite' : 'New circle' });
}
