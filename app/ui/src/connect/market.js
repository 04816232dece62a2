// Offers & needs: the member's own list, the item modal, and matches nearby
// within the stored radius, closest first.
import { accent, clearChildren, fig, h } from '../kit/dom.js';
import { modal, toast } from '../kit/layers.js';
import { navigate } from '../kit/bus.js';
import { askAboutText, hasContact, ITEM_NOTE_MAX, RADIUS_KEY, readRadius } from './rules.js';
import { termsLine } from './people.js';
import {
  api, avatar, confirmModal, cxState, errorBox, errText, field, loadingRow, openDirect, pathPart, placeLine, requestModal, add } from './shared.js';

export function storedRadius() {
  let raw = null;
  try { raw = localStorage.getItem(RADIUS_KEY); } catch { raw = null; }
  return readRadius(raw);
}
function storeRadius(r) {
  try { localStorage.setItem(RADIUS_KEY, String(r)); } catch { /* kept for this page only */ }
}

const SIDES = {
  offer: {
    head: 'What I have or can offer', hint: 'Skills, tools, land, a place to park, eggs, a helping hand.',
    empty: 'Nothing yet. Add a skill, a tool or something you grow.', label: 'Add an offer', fig: 'Offer',
    ask: 'What can you *offer?*', search: 'Search: tractor, eggs, carpentry…', willing: "I'm willing to…", add: 'Add to my offers',
  },
  need: {
    head: "What I'm looking for", hint: 'Land to buy, a tractor to borrow, a CSA, help with wiring.',
    empty: 'Nothing yet. Add what would help you most right now.', label: 'Add a need', fig: 'Need',
    ask: 'What are you *looking for?*', search: 'Search: land, tractor, electrical help…', willing: "I'd be glad to…", add: "Add to what I'm looking for",
  },
};

function termLabel(term, side) {
  return side === 'need' ? term.need_label ?? term.label : term.label;
}

export function itemModal(side, { item = null, items = [], after }) {
  const { catalog } = cxState();
  const market = catalog.market ?? { categories: [], terms: [] };
  const words = SIDES[side];
  let chosen = item ? { key: item.key, category: item.category, label: item.label, emoji: item.emoji, terms: item.key === 'custom' ? market.terms.map((t) => t.key) : (market.categories.flatMap((c) => c.items).find((i) => i.key === item.key)?.terms ?? []) } : null;
  let terms = new Set(item?.terms ?? []);
  const error = h('p', { class: 'cx-error', role: 'alert' });
  const submit = h('button', { class: 'btn btn-primary', type: 'submit', disabled: !chosen }, item ? 'Save' : words.add);
  const chosenBox = h('div', { class: 'cx-chosen' });
  const note = h('textarea', { class: 'cx-input', name: 'note', rows: 2, maxlength: ITEM_NOTE_MAX });
  note.value = item?.note ?? '';
  const heading = h('h2', { class: 'cx-title' });

  function drawChosen() {
    clearChildren(chosenBox);
    heading.textContent = '';
    add(heading, accent(chosen && item ? `Edit *${chosen.label}.*` : words.ask));
    submit.disabled = !chosen;
    if (!chosen) return;
    const allowed = market.terms.filter((t) => (chosen.terms ?? []).includes(t.key));
    terms = new Set([...terms].filter((t) => allowed.some((a) => a.key === t)));
    add(chosenBox, h('p', { class: 'cx-chosen-label' }, `${chosen.emoji ?? ''} ${chosen.label}`),
      h('p', { class: 'cx-label' }, words.willing),
      h('div', { class: 'cx-terms-pick' }, allowed.map((t) => {
        const box = h('input', { type: 'checkbox', value: t.key, checked: terms.has(t.key) });
        box.addEventListener('change', () => { if (box.checked) terms.add(t.key); else terms.delete(t.key); });
        return h('label', { class: 'cx-check' }, box, ` ${termLabel(t, side)}`);
      })),
      field('Note', note), h('p', { class: 'cx-hint' }, 'No prices, links, emails or phone numbers. Work out the details together in a chat.'));
  }

  const picker = h('div', { class: 'cx-picker' });
  if (!item) {
    const search = h('input', { class: 'cx-input', type: 'search', name: 'search', placeholder: words.search });
    const groups = h('div', { class: 'cx-picker-groups' });
    const taken = new Set(items.filter((i) => i.side === side).map((i) => i.key));
    const drawGroups = () => {
      const q = search.value.trim().toLowerCase();
      clearChildren(groups);
      let any = false;
      market.categories.forEach((c, ci) => {
        const hits = c.items.filter((i) => !q || i.label.toLowerCase().includes(q) || c.label.toLowerCase().includes(q));
        if (!hits.length) return;
        any = true;
        const open = !!q || ci < 2 || chosen?.category === c.key;
        add(groups, h('details', { class: 'cx-group', open }, h('summary', null, `${c.emoji} ${c.label}`),
          h('div', { class: 'cx-toggles' }, hits.map((i) => h('button', {
            class: 'cx-toggle', type: 'button', disabled: taken.has(i.key), title: taken.has(i.key) ? 'Already on your list' : null,
            'aria-pressed': String(chosen?.key === i.key),
            onClick: () => { chosen = { ...i, category: c.key }; drawGroups(); drawChosen(); },
          }, `${i.emoji} ${i.label}`)))));
      });
      if (!any) add(groups, h('p', { class: 'cx-empty' }, 'Nothing on the list matches. Add your own below.'));
    };
    search.addEventListener('input', drawGroups);
    drawGroups();
    const cat = h('select', { class: 'cx-select', 'aria-label': 'Category' }, market.categories.map((c) => h('option', { value: c.key }, `${c.emoji} ${c.label}`)));
    const own = h('input', { class: 'cx-input', name: 'custom', maxlength: 40, placeholder: 'Something not on the list, e.g. Portable chicken tractor' });
    add(picker, search, groups, h('p', { class: 'cx-label' }, 'Or add your own'), h('div', { class: 'cx-row' }, cat, own,
      h('button', {
        class: 'btn btn-small', type: 'button',
        onClick: () => {
          const label = own.value.trim();
          if (!label) { own.focus(); return; }
          const c = market.categories.find((x) => x.key === cat.value);
          chosen = { key: 'custom', category: c.key, label, emoji: c.emoji, terms: market.terms.map((t) => t.key) };
          drawGroups();
          drawChosen();
        },
      }, 'Use this')));
  }

  let close = null;
  const extra = item ? h('div', { class: 'cx-actions' },
    h('button', {
      class: 'btn btn-quiet', type: 'button',
      onClick: async () => {
        if (!(await confirmModal(`Remove ${item.label} from your card?`, 'Remove'))) return;
        try { await api('DELETE', `/connect/items/${pathPart(item.id)}`); close(); after(); } catch (err) { error.textContent = errText(err); }
      },
    }, 'Remove'),
    h('button', {
      class: 'btn btn-quiet', type: 'button',
      onClick: async () => {
        try { await api('PATCH', `/connect/items/${pathPart(item.id)}`, { active: !item.active }); close(); after(); } catch (err) { error.textContent = errText(err); }
      },
    }, item.active ? 'Pause' : 'Show again')) : null;
  const form = h('form', { class: 'cx-modal cx-item-modal' }, fig('·', words.fig), heading, picker, chosenBox, error,
    h('div', { class: 'cx-actions' }, extra, submit));
  form.addEventListener('submit', async (e) => {
    e.preventDefault();
    if (!chosen) return;
    error.textContent = '';
    const text = note.value.trim();
    if (hasContact(`${text} ${chosen.key === 'custom' ? chosen.label : ''}`)) {
      error.textContent = 'Leave out links, emails and phone numbers. People reach you through Quorvel.';
      return;
    }
    submit.disabled = true;
    const list = [...terms];
    try {
      if (item) await api('PATCH', `/connect/items/${pathPart(item.id)}`, { terms: list, note: text || null });
      else {
        const body = { terms: list, note: text || null, side, item_key: chosen.key, category: chosen.category };
        if (chosen.key === 'custom') body.custom_label = chosen.label;
        await api('POST', '/connect/items', body);
      }
      close();
      toast(item ? 'Saved.' : 'Added to your card.', 'ok');
      after();
    } catch (err) {
      error.textContent = errText(err);
      submit.disabled = false;
    }
  });
  drawChosen();
  close = modal(form, { wide: true, label: words.label });
  return close;
}

function matchCard(m) {
  const p = m.person;
  const pairs = [
    ...(m.can_help_you ?? []).map((x) => ({ ...x, words: `Offers ${String(x.theirs?.label ?? '').toLowerCase()}` })),
    ...(m.you_can_help ?? []).map((x) => ({ ...x, words: `Looking for ${String(x.theirs?.label ?? '').toLowerCase()}` })),
  ];
  let action;
  if (p.connection === 'connected') action = h('button', { class: 'btn btn-primary', type: 'button', onClick: () => openDirect(p.id) }, 'Message');
  else if (p.connection === 'requested') action = h('button', { class: 'btn', type: 'button', disabled: true }, 'Request sent');
  else if (p.connection === 'incoming') action = h('button', { class: 'btn btn-primary', type: 'button', onClick: () => navigate('/connect/requests') }, 'Answer their request');
  else {
    action = h('button', {
      class: 'btn btn-primary', type: 'button',
      onClick: () => requestModal(p, () => { action.textContent = 'Request sent'; action.disabled = true; }, askAboutText(pairs[0]?.theirs)),
    }, 'Ask about this');
  }
  return h('article', { class: 'cx-card cx-match' },
    h('span', { class: 'cx-kind' }, `📍 ${m.distance ?? ''}`),
    h('div', { class: 'cx-card-head' }, avatar(p.avatar_key), h('div', null, h('strong', { class: 'cx-name' }, p.name), h('br'), placeLine(p))),
    h('ul', { class: 'cx-pairs' }, pairs.map((x) => h('li', null, `${x.theirs?.emoji ?? ''} ${x.words}`,
      x.terms?.length ? h('span', { class: 'cx-terms' }, ` · ${termsLine(x.terms)}`) : null,
      x.theirs?.note ? h('span', { class: 'cx-note' }, ` — ${x.theirs.note}`) : null))),
    h('div', { class: 'cx-card-foot' },
      h('button', { class: 'btn btn-quiet', type: 'button', onClick: () => navigate(`/connect/person/${p.id}`) }, 'View card'), action));
}

export async function marketTab(el, ctx) {
  const { catalog, me } = cxState();
  const max = catalog.market?.max_items ?? 12;
  const listBox = h('div', { class: 'cx-market-cols' });
  const countLine = h('p', { class: 'cx-hint' });
  const matchBox = h('div', { class: 'cx-matches' });
  let items = [];

  async function loadItems() {
    add(clearChildren(listBox), loadingRow());
    items = (await api('GET', '/connect/items'))?.items ?? [];
    if (!ctx.alive()) return;
    clearChildren(listBox);
    for (const side of ['offer', 'need']) {
      const words = SIDES[side];
      const mine = items.filter((i) => i.side === side);
      add(listBox, h('section', { class: 'cx-col', dataset: { side } },
        h('div', { class: 'cx-col-head' }, h('h3', { class: 'cx-h3' }, words.head),
          h('button', {
            class: 'btn btn-small', type: 'button',
            onClick: () => {
              if (items.length >= max) toast(`You can list up to ${max} offers and needs. Remove one first.`, 'info', 4200);
              else itemModal(side, { items, after: reload });
            },
          }, 'Add')),
        h('p', { class: 'cx-hint' }, words.hint),
        mine.length ? h('ul', { class: 'cx-items' }, mine.map((i) => h('li', { class: i.active ? 'cx-item' : 'cx-item paused' },
          h('span', { class: 'cx-item-label' }, `${i.emoji ?? ''} ${i.label}`),
          i.terms?.length ? h('span', { class: 'cx-terms' }, termsLine(i.terms)) : null,
          i.note ? h('span', { class: 'cx-note' }, i.note) : null,
          i.active ? null : h('span', { class: 'cx-hint' }, 'Paused: hidden from your card and matches'),
          h('button', { class: 'btn btn-quiet btn-small', type: 'button', onClick: () => itemModal(side, { item: i, items, after: reload }) }, 'Edit'))))
          : h('p', { class: 'cx-empty' }, words.empty)));
    }
    countLine.textContent = `${items.length} of ${max} listed. These show on your card.`;
  }

  const radius = h('select', { class: 'cx-select', 'aria-label': 'Distance' },
    (catalog.radii ?? [25, 50, 100, 250]).map((r) => h('option', { value: String(r) }, `Within ${r} miles`)));
  radius.value = String(storedRadius());
  radius.addEventListener('change', () => { storeRadius(radius.value); loadMatches(); });

  let asked = 0;
  async function loadMatches() {
    const mine = ++asked;
    add(clearChildren(matchBox), loadingRow());
    try {
      const answer = await api('GET', `/connect/matches?radius=${encodeURIComponent(radius.value)}`);
      if (!ctx.alive() || mine !== asked) return;
      clearChildren(matchBox);
      if (answer?.needs_items) { add(matchBox, h('p', { class: 'cx-empty' }, 'Add an offer or a need above and matches will show up here.')); return; }
      if (answer?.needs_location) {
        add(matchBox, h('div', { class: 'cx-empty' },
          h('p', null, 'Add your county to your card so we can find people near you. Only a distance band like "under 25 mi" is ever shown.'),
          h('button', { class: 'btn btn-primary', type: 'button', onClick: () => navigate('/connect/profile') }, 'Add my county')));
        return;
      }
      const matches = answer?.matches ?? [];
      if (!me.profile?.home_county) {
        add(matchBox, h('p', { class: 'cx-soft' }, 'Showing people in your region. ',
          h('a', { href: '#/connect/profile' }, 'Add your county'), ' to rank by distance.'));
      }
      const group = (title, hint, list, empty) => h('section', { class: 'cx-section' },
        h('h3', { class: 'cx-h3' }, list.length ? `${title} · ${list.length}` : title), h('p', { class: 'cx-hint' }, hint),
        list.length ? h('div', { class: 'cx-grid' }, list.map(matchCard)) : h('p', { class: 'cx-empty' }, empty));
      add(matchBox, 
        group('Can help you', "People whose offers meet what you're looking for.",
          matches.filter((m) => m.can_help_you?.length).map((m) => ({ ...m, you_can_help: [] })),
          "No one nearby offers what you're looking for yet. Try a wider distance."),
        group('You can help', 'People looking for what you offer.',
          matches.filter((m) => m.you_can_help?.length).map((m) => ({ ...m, can_help_you: [] })),
          'No one nearby is looking for what you offer yet.'));
    } catch (err) {
      if (mine === asked) add(clearChildren(matchBox), errorBox(err));
    }
  }

  async function reload() {
    try { await loadItems(); } catch (err) { add(clearChildren(listBox), errorBox(err)); }
    loadMatches();
  }

  add(el, h('p', { class: 'cx-line' }, "List what you have and what you need. We'll show neighbors who fit, closest first. You talk here first, then take it offline when you're both ready."),
    listBox, countLine,
    h('section', { class: 'cx-section' }, h('div', { class: 'cx-col-head' }, h('h3', { class: 'cx-h3' }, 'Matches near you'), radius), matchBox));
  await loadItems();
  loadMatches();
}
