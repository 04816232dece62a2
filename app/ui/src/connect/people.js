// People like you (suggestions), a person's card, the requests tab and the
// safety tab.
import { clearChildren, h } from '../kit/dom.js';
import { iconElement } from '../kit/icons.js';
import { toast } from '../kit/layers.js';
import { navigate } from '../kit/bus.js';
import { formatAgo } from '../county/format.js';
import { askAboutText } from './rules.js';
import {
  api, avatar, banner, blockPerson, chip, confirmModal, connectButton, cxState, errorBox, errText, loadingRow,
  openDirect, pathPart, placeLine, reportModal, requestModal, section, stageOf, add } from './shared.js';

const termWords = { rent: 'rent', barter: 'barter', free: 'share free', sell: 'sell' };
export const termsLine = (terms) => (Array.isArray(terms) ? terms.map((t) => termWords[t] ?? t).join(' · ') : '');

function stageLine(key) {
  const s = stageOf(key);
  return s ? `${s.emoji} ${s.label}` : null;
}

function interestChips(person, limit = 8, mark = true) {
  const mine = new Set(mark ? cxState().me?.profile?.interest_keys ?? [] : []);
  const all = person.interests ?? [];
  const shared = all.filter((i) => mine.has(i.key));
  const rest = all.filter((i) => !mine.has(i.key));
  return h('div', { class: 'cx-chips' },
    [...shared.map((i) => chip(i, 'shared')), ...rest.map((i) => chip(i))].slice(0, limit));
}

function itemTitle(item) {
  return [termsLine(item.terms), item.note].filter(Boolean).join(' — ');
}

// The card of suggestions and of the editor's preview.
export function personCard(person, { kind, reasons, preview = false } = {}) {
  const items = [...(person.offers ?? []), ...(person.needs ?? [])].slice(0, 5);
  return h('article', { class: 'cx-card', dataset: { person: String(person.id ?? '') } },
    banner(person),
    kind ? h('span', { class: 'cx-kind' }, kind === 'near' ? '📍 Near you now' : '🧭 Heading your way') : null,
    h('div', { class: 'cx-card-head' }, avatar(person.avatar_key),
      h('div', null, h('strong', { class: 'cx-name' }, person.name ?? ''), h('br'), placeLine(person))),
    person.stage ? h('p', { class: 'cx-stage' }, stageLine(person.stage)) : null,
    reasons?.length ? h('ul', { class: 'cx-reasons-list' }, reasons.map((r) => h('li', null, r))) : null,
    person.about ? h('p', { class: 'cx-about' }, person.about) : null,
    person.heading_to?.length ? h('div', { class: 'cx-chips' }, h('span', { class: 'cx-label' }, 'Heading to'), person.heading_to.map((p) => chip(p, 'place'))) : null,
    interestChips(person, 8, !preview),
    items.length ? h('div', { class: 'cx-chips' }, items.map((i) => {
      const c = chip(i, i.side === 'need' ? 'need' : 'offer');
      c.title = itemTitle(i);
      return c;
    })) : null,
    preview ? null : h('div', { class: 'cx-card-foot' },
      h('button', { class: 'btn btn-quiet', type: 'button', onClick: () => navigate(`/connect/person/${person.id}`) }, 'View card'),
      connectButton(person)));
}

export async function suggestionsTab(el, ctx) {
  const { catalog } = cxState();
  const region = h('select', { class: 'cx-select', 'aria-label': 'Place' },
    h('option', { value: '' }, 'Any of my places'),
    (catalog.regions ?? []).filter((r) => r.key !== 'deciding').map((r) => h('option', { value: r.key }, `${r.emoji} ${r.label}`)));
  const stage = h('select', { class: 'cx-select', 'aria-label': 'Stage' },
    h('option', { value: '' }, 'Any stage'),
    (catalog.stages ?? []).map((s) => h('option', { value: s.key }, `${s.emoji} ${s.label}`)));
  const list = h('div', { class: 'cx-list' });
  add(el, h('p', { class: 'cx-line' }, "A few people a week who live near you or are heading where you're heading. New suggestions every Monday."),
    h('div', { class: 'cx-filters' }, region, stage), list);
  let asked = 0;
  async function load() {
    const mine = ++asked;
    add(clearChildren(list), loadingRow());
    const q = new URLSearchParams();
    if (region.value) q.set('region', region.value);
    if (stage.value) q.set('stage', stage.value);
    try {
      const answer = await api('GET', `/connect/suggestions${q.size ? `?${q}` : ''}`);
      if (!ctx.alive() || mine !== asked) return;
      clearChildren(list);
      if (answer?.needs_profile) {
        add(list, h('div', { class: 'cx-empty' },
          h('p', null, 'Add where you live and at least three interests to your card, and suggestions will show up here.'),
          h('button', { class: 'btn btn-primary', type: 'button', onClick: () => navigate('/connect/profile') }, 'Finish my card')));
        return;
      }
      const suggestions = answer?.suggestions ?? [];
      if (!suggestions.length) {
        add(list, h('p', { class: 'cx-empty' }, 'No one new this week for these places. Try another place, add a place you\'re heading to, or check back Monday.'));
        return;
      }
      add(list, h('div', { class: 'cx-grid' }, suggestions.map((s) => personCard(s.person, s))));
    } catch (err) {
      if (mine === asked) add(clearChildren(list), errorBox(err));
    }
  }
  region.addEventListener('change', load);
  stage.addEventListener('change', load);
  await load();
}

function askAbout(person, item) {
  const c = person.connection;
  if (c === 'connected') openDirect(person.id);
  else if (c === 'requested') toast('Your request is waiting on their answer.', 'info');
  else if (c === 'incoming') navigate('/connect/requests');
  else requestModal(person, () => { person.connection = 'requested'; }, askAboutText(item));
}

export async function personPage(el, id, ctx) {
  add(el, loadingRow());
  const { person } = await api('GET', `/connect/people/${pathPart(id)}`);
  if (!ctx.alive()) return;
  clearChildren(el);
  const { catalog } = cxState();
  const own = person.connection === 'self';
  const itemRow = (item) => h('li', { class: 'cx-item' },
    h('span', { class: 'cx-item-label' }, `${item.emoji ?? ''} ${item.label}`),
    item.terms?.length ? h('span', { class: 'cx-terms' }, termsLine(item.terms)) : null,
    item.note ? h('span', { class: 'cx-note' }, item.note) : null,
    own ? null : h('button', { class: 'btn btn-quiet btn-small', type: 'button', onClick: () => askAbout(person, item) }, 'Ask about this'));
  const groups = (catalog.interest_groups ?? []).map((g) => {
    const mine = (person.interests ?? []).filter((i) => g.items.some((x) => x.key === i.key));
    return mine.length ? h('div', { class: 'cx-group' }, h('span', { class: 'cx-label' }, g.label), h('div', { class: 'cx-chips' }, mine.map((i) => chip(i)))) : null;
  });
  add(el, h('div', { class: 'cx-person' },
    h('button', { class: 'cx-back', type: 'button', onClick: () => history.back() }, iconElement('back', 14), ' Back'),
    banner(person, true),
    h('div', { class: 'cx-person-head' }, avatar(person.avatar_key, 76),
      h('div', null, h('h2', { class: 'cx-person-name' }, person.name), placeLine(person),
        h('p', { class: 'cx-stage' }, [stageLine(person.stage), person.member_since ? `Member since ${person.member_since}` : null].filter(Boolean).join(' · '))),
      own ? h('button', { class: 'btn', type: 'button', onClick: () => navigate('/connect/profile') }, 'Edit my card') : connectButton(person)),
    person.about ? h('p', { class: 'cx-about' }, person.about) : null,
    person.offers?.length ? section('Offers', h('ul', { class: 'cx-items' }, person.offers.map(itemRow))) : null,
    person.needs?.length ? section('Looking for', h('ul', { class: 'cx-items' }, person.needs.map(itemRow))) : null,
    own ? h('button', { class: 'btn btn-quiet', type: 'button', onClick: () => navigate('/connect/market') }, 'Edit my offers and needs') : null,
    person.heading_to?.length ? section('Heading to', h('div', { class: 'cx-chips' }, person.heading_to.map((p) => chip(p, 'place')))) : null,
    person.setup ? section('Dream setup', h('div', { class: 'cx-setup' }, iconElement('sim', 18),
      h('strong', null, person.setup.title || 'My setup'), person.setup.summary ? h('span', null, person.setup.summary) : null)) : null,
    groups.some(Boolean) ? section('Interests', groups) : null,
    own ? null : h('div', { class: 'cx-actions cx-safety-actions' },
      h('button', { class: 'btn btn-quiet', type: 'button', onClick: () => reportModal('person', person.id, person.name) }, 'Report'),
      h('button', { class: 'btn btn-quiet', type: 'button', onClick: () => blockPerson(person) }, 'Block'))));
}

const STATUS = { pending: 'Waiting', accepted: 'Accepted', expired: 'Expired', declined: 'Waiting' };

export async function requestsTab(el, ctx) {
  add(el, loadingRow());
  const { incoming = [], sent = [] } = await api('GET', '/connect/requests');
  if (!ctx.alive()) return;
  clearChildren(el);
  const waiting = h('div', { class: 'cx-requests' });
  const answer = async (r, kind, card, buttons) => {
    if (kind === 'block' && !(await confirmModal(`Block ${r.person.name}? They won't be told.`, 'Block'))) return;
    buttons.forEach((b) => { b.disabled = true; });
    try {
      const res = await api('POST', `/connect/requests/${pathPart(r.id)}/respond`, { answer: kind });
      if (kind === 'accept' && res?.conversation_id) {
        toast(`You and ${r.person.name} are connected.`, 'ok');
        navigate(`/connect/chat/${res.conversation_id}`);
        return;
      }
      card.remove();
      if (!waiting.querySelector('.cx-request-card')) add(waiting, noneWaiting());
    } catch (err) {
      toast(errText(err), 'error');
      buttons.forEach((b) => { b.disabled = false; });
    }
  };
  const noneWaiting = () => h('p', { class: 'cx-empty' }, 'No requests waiting. When someone reaches out, their note shows up here.');
  for (const r of incoming) {
    const buttons = [];
    const card = h('article', { class: 'cx-card cx-request-card' });
    const btn = (label, kind, cls = 'btn') => {
      const b = h('button', { class: cls, type: 'button', onClick: () => answer(r, kind, card, buttons) }, label);
      buttons.push(b);
      return b;
    };
    add(card, 
      h('div', { class: 'cx-card-head' }, avatar(r.person.avatar_key),
        h('div', null, h('a', { class: 'cx-name', href: `#/connect/person/${r.person.id}` }, r.person.name), h('br'),
          placeLine(r.person), h('span', { class: 'cx-age' }, ` · ${formatAgo(r.created_at)}`))),
      h('blockquote', { class: 'cx-quote' }, r.note),
      interestChips(r.person),
      h('div', { class: 'cx-actions' },
        h('button', { class: 'btn btn-quiet', type: 'button', onClick: () => reportModal('request', r.id, r.person.name) }, 'Report'),
        btn('Block', 'block', 'btn btn-quiet'), btn('Not now', 'not_now'), btn('Accept', 'accept', 'btn btn-primary')));
    add(waiting, card);
  }
  if (!incoming.length) add(waiting, noneWaiting());
  add(el, section('Waiting for you', waiting),
    section('You sent',
      h('p', { class: 'cx-hint' }, "Requests last two weeks. If someone doesn't answer, it simply expires."),
      sent.length ? h('ul', { class: 'cx-sent' }, sent.map((r) => h('li', { class: 'cx-sent-row' },
        avatar(r.person.avatar_key, 30), h('a', { href: `#/connect/person/${r.person.id}` }, r.person.name),
        h('span', { class: 'cx-age' }, formatAgo(r.created_at)),
        h('span', { class: `cx-tag cx-tag-${STATUS[r.status] ?? 'Waiting'}` }, STATUS[r.status] ?? 'Waiting'))))
        : h('p', { class: 'cx-empty' }, "You haven't sent any requests yet.")));
}

export async function safetyTab(el, ctx) {
  add(el, h('a', { class: 'cx-back', href: '#/connect/chats' }, iconElement('back', 14), ' Chats'),
    section('How Connect keeps things kind', h('ul', { class: 'cx-rules' }, [
      'No public posts, feeds or comment threads. Ever.',
      "Every chat starts with a request and a note, and the other person's yes.",
      'No profile photos, and your email is never shown.',
      "Links wait until you've both sent a few messages.",
      'New accounts get fewer requests for their first two weeks.',
      "Block and Report are always one tap away, and Quorvel's help team reads every report.",
    ].map((t) => h('li', null, t)))));
  const list = h('div', { class: 'cx-blocked' }, loadingRow());
  add(el, section("People you've blocked", list));
  const { people = [] } = await api('GET', '/connect/blocks');
  if (!ctx.alive()) return;
  clearChildren(list);
  if (!people.length) { add(list, h('p', { class: 'cx-empty' }, 'Nobody. Good.')); return; }
  for (const p of people) {
    const row = h('div', { class: 'cx-sent-row' }, avatar(p.avatar_key, 30), h('span', null, p.name),
      h('button', {
        class: 'btn btn-small', type: 'button',
        onClick: async () => {
          try {
            await api('DELETE', `/connect/blocks/${pathPart(p.id)}`);
            toast(`${p.name} is unblocked.`, 'ok');
            row.remove();
            if (!list.querySelector('.cx-sent-row')) add(list, h('p', { class: 'cx-empty' }, 'Nobody. Good.'));
          } catch { /* the row stays */ }
        },
      }, 'Unblock'));
    add(list, row);
  }
}
