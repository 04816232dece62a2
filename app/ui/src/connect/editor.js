// The card editor ("My card"), with its live preview, and the banner calls
// the simulator uses to put its picture on the card.
import { accent, clearChildren, h } from '../kit/dom.js';
import { toast } from '../kit/layers.js';
import { navigate } from '../kit/bus.js';
import { STATE_FIPS } from '../county/geo.js';
import { apiRequest } from '../online/client.js';
import { currentSession } from '../online/session.js';
import { currentAccount, loadAccount } from '../online/account.js';
import { ABOUT_MAX, hasLink } from './rules.js';
import { personCard } from './people.js';
import { chooseSetup } from './setups.js';
import { api, cxState, errText, field, goTo, loadMe, add } from './shared.js';

export async function uploadBanner(image, title, summary) {
  const form = new FormData();
  form.append('image', image, 'banner.jpg');
  if (title) form.append('title', title);
  if (summary) form.append('summary', summary);
  return apiRequest('POST', '/connect/me/banner', form);
}
export const removeBanner = () => apiRequest('DELETE', '/connect/me/banner');

const STATES = Object.values(STATE_FIPS).filter((s) => !['AS', 'GU', 'MP', 'PR', 'VI'].includes(s)).sort();

function toggleButton(label, on, onClick, extra = {}) {
  const b = h('button', { class: 'cx-toggle', type: 'button', 'aria-pressed': String(!!on), onClick, ...extra }, label);
  return b;
}

export async function cardEditor(el, ctx) {
  const { catalog, me } = cxState();
  const first = !me.profile;
  const p = me.profile ?? {};
  // The card shows the account's avatar (one avatar, top right and on the
  // card), so the editor starts from it and saving keeps it.
  const account = await loadAccount().catch(() => currentAccount());
  const draft = {
    name: currentSession()?.user?.name ?? '',
    avatar_key: account?.avatar_key ?? p.avatar_key ?? catalog.avatars?.[0]?.key ?? null,
    stage: p.stage ?? null,
    about: p.about ?? '',
    home_country: p.home_country ?? 'US',
    home_region: p.home_region ?? '',
    home_label: p.home_label ?? '',
    home_county: p.home_county ?? '',
    county_state: p.home_county ? STATE_FIPS[p.home_county.slice(0, 2)] ?? '' : '',
    show_town: !!p.show_town,
    suggest_me: p.suggest_me !== false,
    heading: [...(p.heading_keys ?? [])],
    interests: [...(p.interest_keys ?? [])],
    setup: p.setup ?? null,
  };
  const maxHeading = catalog.max_heading_to ?? 3;
  const maxInterests = catalog.max_interests ?? 20;
  const preview = h('div', { class: 'cx-preview-card' });
  const saveBtn = h('button', { class: 'btn btn-primary', type: 'submit' }, first ? 'Save my card and see people' : 'Save my card');
  const why = h('p', { class: 'cx-hint' });
  const error = h('p', { class: 'cx-error', role: 'alert' });

  function previewPerson() {
    const region = catalog.regions?.find((r) => r.key === draft.home_region) ?? catalog.countries?.find((c) => c.key === draft.home_region) ?? null;
    const country = catalog.countries?.find((c) => c.key === draft.home_country) ?? null;
    const all = (catalog.interest_groups ?? []).flatMap((g) => g.items);
    const places = [...(catalog.regions ?? []), ...(catalog.countries ?? [])];
    return {
      id: 0, name: draft.name || 'You', avatar_key: draft.avatar_key, stage: draft.stage, about: draft.about || null,
      home: { town: draft.show_town ? draft.home_label || null : null, region, country },
      heading_to: draft.heading.map((k) => places.find((x) => x.key === k)).filter(Boolean),
      interests: draft.interests.map((k) => all.find((x) => x.key === k)).filter(Boolean),
      setup: draft.setup, banner_url: p.banner_url ?? null, member_since: new Date().getFullYear(), connection: 'self',
    };
  }
  function refresh() {
    add(clearChildren(preview), personCard(previewPerson(), { preview: true }));
    const reason = !draft.home_region ? 'Pick the region you live in now.' : draft.interests.length < 3 ? 'Pick at least three interests.' : '';
    why.textContent = reason;
    saveBtn.disabled = !!reason;
  }

  // 1. Name and avatar
  const nameInput = h('input', { class: 'cx-input', name: 'name', maxlength: 40, placeholder: "How you'd like to be known" });
  nameInput.value = draft.name;
  nameInput.addEventListener('input', () => { draft.name = nameInput.value; refresh(); });
  const avatars = h('div', { class: 'cx-avatars', role: 'radiogroup', 'aria-label': 'Avatar' });
  const avatarButtons = (catalog.avatars ?? []).map((a) => {
    const b = h('button', {
      class: 'cx-avatar-btn', type: 'button', role: 'radio', title: a.key, 'aria-label': a.key,
      onClick: () => { draft.avatar_key = a.key; avatarButtons.forEach((x) => x.setAttribute('aria-checked', String(x === b))); refresh(); },
    }, a.emoji);
    b.setAttribute('aria-checked', String(a.key === draft.avatar_key));
    return b;
  });
  add(avatars, ...avatarButtons);

  // 2. Stage: a second tap clears it.
  const stages = h('div', { class: 'cx-toggles' });
  const stageButtons = (catalog.stages ?? []).map((s) => toggleButton(`${s.emoji} ${s.label}`, draft.stage === s.key, () => {
    draft.stage = draft.stage === s.key ? null : s.key;
    stageButtons.forEach((b, i) => b.setAttribute('aria-pressed', String(catalog.stages[i].key === draft.stage)));
    refresh();
  }));
  add(stages, ...stageButtons);

  // 3. Where you are now
  const country = h('select', { class: 'cx-select', name: 'country', 'aria-label': 'Country' },
    (catalog.countries ?? []).map((c) => h('option', { value: c.key }, `${c.emoji} ${c.label}`)));
  country.value = draft.home_country;
  const usPart = h('div', { class: 'cx-us' });
  const regionButtons = (catalog.regions ?? []).map((r) => toggleButton(`${r.emoji} ${r.label}`, draft.home_region === r.key, () => {
    draft.home_region = r.key;
    regionButtons.forEach((b, i) => b.setAttribute('aria-pressed', String(catalog.regions[i].key === draft.home_region)));
    refresh();
  }, { dataset: { region: r.key } }));
  const stateSel = h('select', { class: 'cx-select', name: 'county-state', 'aria-label': 'State' },
    h('option', { value: '' }, 'State'), STATES.map((s) => h('option', { value: s }, s)));
  stateSel.value = draft.county_state;
  const countySel = h('select', { class: 'cx-select', name: 'county', 'aria-label': 'County' }, h('option', { value: '' }, 'Pick a county'));
  let countyAsk = 0;
  async function loadCounties() {
    const mine = ++countyAsk;
    add(clearChildren(countySel), h('option', { value: '' }, stateSel.value ? 'Loading…' : 'Pick a county'));
    if (!stateSel.value) { draft.home_county = ''; return; }
    try {
      const { counties = [] } = await api('GET', `/connect/counties?state=${encodeURIComponent(stateSel.value)}`);
      if (mine !== countyAsk) return;
      add(clearChildren(countySel), h('option', { value: '' }, 'Pick a county'), counties.map((c) => h('option', { value: c.fips }, c.name)));
      countySel.value = counties.some((c) => c.fips === draft.home_county) ? draft.home_county : '';
      draft.home_county = countySel.value;
    } catch (err) {
      if (mine === countyAsk) toast(errText(err), 'error');
    }
  }
  stateSel.addEventListener('change', () => { draft.county_state = stateSel.value; loadCounties(); });
  countySel.addEventListener('change', () => { draft.home_county = countySel.value; });
  add(usPart, h('div', { class: 'cx-toggles' }, regionButtons),
    field('County (private)', h('div', { class: 'cx-row' }, stateSel, countySel),
      'Never shown. It lets us say "under 25 mi" on matches and place circles roughly on the map.'));
  const syncCountry = () => {
    usPart.hidden = draft.home_country !== 'US';
    if (draft.home_country !== 'US') {
      draft.home_region = draft.home_country;
      draft.home_county = '';
    } else if (!catalog.regions?.some((r) => r.key === draft.home_region)) draft.home_region = '';
    regionButtons.forEach((b, i) => b.setAttribute('aria-pressed', String(catalog.regions[i].key === draft.home_region)));
  };
  country.addEventListener('change', () => { draft.home_country = country.value; syncCountry(); refresh(); });
  const town = h('input', { class: 'cx-input', name: 'town', maxlength: 80, placeholder: 'Town or county, e.g. Chattanooga or Hamilton County' });
  town.value = draft.home_label;
  town.addEventListener('input', () => { draft.home_label = town.value; refresh(); });
  const showTown = h('input', { type: 'checkbox', name: 'show-town', checked: draft.show_town });
  showTown.addEventListener('change', () => { draft.show_town = showTown.checked; refresh(); });

  // 4. Heading to
  const headingCount = h('span', { class: 'cx-counter' });
  const places = [...(catalog.regions ?? []), ...(catalog.countries ?? []).filter((c) => c.key !== 'US')];
  const headingButtons = places.map((pl) => toggleButton(`${pl.emoji} ${pl.label}`, draft.heading.includes(pl.key), () => {
    const i = draft.heading.indexOf(pl.key);
    if (i >= 0) draft.heading.splice(i, 1);
    else if (draft.heading.length >= maxHeading) { toast(`Pick up to ${maxHeading} places.`, 'info'); return; } else draft.heading.push(pl.key);
    headingButtons.forEach((b, j) => b.setAttribute('aria-pressed', String(draft.heading.includes(places[j].key))));
    headingCount.textContent = `${draft.heading.length} of ${maxHeading}`;
    refresh();
  }));
  headingCount.textContent = `${draft.heading.length} of ${maxHeading}`;

  // 5. Interests
  const interestCount = h('span', { class: 'cx-counter' });
  const groupHeads = [];
  const interestButtons = [];
  const groups = (catalog.interest_groups ?? []).map((g, gi) => {
    const count = h('span', null);
    groupHeads.push([g, count]);
    const buttons = g.items.map((it) => {
      const b = toggleButton(`${it.emoji} ${it.label}`, draft.interests.includes(it.key), () => {
        const i = draft.interests.indexOf(it.key);
        if (i >= 0) draft.interests.splice(i, 1);
        else if (draft.interests.length >= maxInterests) { toast(`Pick up to ${maxInterests} interests.`, 'info'); return; } else draft.interests.push(it.key);
        b.setAttribute('aria-pressed', String(draft.interests.includes(it.key)));
        countInterests();
        refresh();
      }, { dataset: { interest: it.key } });
      interestButtons.push(b);
      return b;
    });
    const open = gi < 3 || g.items.some((it) => draft.interests.includes(it.key));
    return h('details', { class: 'cx-group', open }, h('summary', null, g.label, count), h('div', { class: 'cx-toggles' }, buttons));
  });
  function countInterests() {
    interestCount.textContent = `${draft.interests.length} of ${maxInterests}`;
    for (const [g, count] of groupHeads) {
      const n = g.items.filter((it) => draft.interests.includes(it.key)).length;
      count.textContent = n ? ` · ${n}` : '';
    }
  }
  countInterests();

  // 6. About and setup
  const about = h('textarea', { class: 'cx-input', name: 'about', rows: 3, maxlength: ABOUT_MAX, placeholder: 'A line or two about you and your dream. No links.' });
  about.value = draft.about;
  about.addEventListener('input', () => { draft.about = about.value; refresh(); });
  const setupBox = h('div', { class: 'cx-setup-pick' });
  function drawSetup() {
    clearChildren(setupBox);
    if (draft.setup) {
      add(setupBox, h('span', null, `🏡 ${draft.setup.title || 'My setup'}`), draft.setup.summary ? h('span', { class: 'cx-hint' }, draft.setup.summary) : null,
        h('button', { class: 'btn btn-small', type: 'button', onClick: () => { draft.setup = null; drawSetup(); refresh(); } }, 'Remove'));
    } else {
      add(setupBox, h('button', {
        class: 'btn btn-small', type: 'button',
        onClick: async () => {
          const s = await chooseSetup();
          if (s) { draft.setup = { title: s.title, summary: s.summary }; drawSetup(); refresh(); }
        },
      }, 'Add a setup from my Simulator'));
    }
  }
  drawSetup();

  // 7. Banner
  const bannerBox = h('div', { class: 'cx-banner-box' });
  add(bannerBox, p.banner_url ? h('p', { class: 'cx-hint' }, 'Your banner is on your card.') : h('p', { class: 'cx-hint' }, "No banner yet. Your primary design's snapshot goes across the top of your card."),
    h('div', { class: 'cx-actions' },
      h('button', { class: 'btn btn-small', type: 'button', onClick: () => navigate('/sim') }, p.banner_url ? 'Change it in the Simulator' : 'Pick my design in the Simulator'),
      p.banner_url ? h('button', {
        class: 'btn btn-small', type: 'button',
        onClick: async () => {
          try { await removeBanner(); toast('Banner removed.', 'ok'); await loadMe(); ctx.redraw(); } catch (err) { toast(errText(err), 'error'); }
        },
      }, 'Remove banner') : null),
    h('p', { class: 'cx-hint' }, first ? 'Save your card first, then pick a design in the Simulator.'
      : 'Open the design you want, set the view you like, then choose Menu → Use as my profile banner.'));

  // 8. Suggestions
  const suggestMe = h('input', { type: 'checkbox', name: 'suggest-me', checked: draft.suggest_me });
  suggestMe.addEventListener('change', () => { draft.suggest_me = suggestMe.checked; });

  const step = (n, title, hint, ...children) => h('section', { class: 'cx-step' },
    h('h3', { class: 'cx-h3' }, h('span', { class: 'cx-step-n' }, String(n)), ` ${title}`),
    hint ? h('p', { class: 'cx-hint' }, hint) : null, ...children);

  const form = h('form', { class: 'cx-editor-form' },
    step(1, 'Name and avatar', 'No photos on Quorvel. Pick a little friend instead.', field('Name', nameInput), avatars),
    step(2, 'Where you are on the path', 'Optional, but it helps match people at the same stage.', stages),
    step(3, 'Where you are now', 'Your region is shown. Your town only if you say so.', field('Country', country), usPart,
      field('Town or county', town), h('label', { class: 'cx-check' }, showTown, ' Show my town on my card')),
    step(4, "Where you're heading", 'Up to three places you dream of moving to.', h('div', { class: 'cx-toggles' }, headingButtons), headingCount),
    step(5, 'Interests', 'Tap what you love, from bees to bookshops. Up to twenty.', groups, interestCount),
    step(6, 'About and dream setup', "A short line about you, and a setup from the Simulator if you have one.", field('About me', about), setupBox),
    step('★', 'Profile banner', "A snapshot of your primary Simulator design. It's the only picture on your card.", bannerBox),
    step(8, 'Suggestions', 'You can stay hidden and only reach out yourself.', h('label', { class: 'cx-check' }, suggestMe, ' Suggest me to people like me')),
    h('div', { class: 'cx-save' }, why, error, saveBtn));
  form.addEventListener('submit', async (e) => {
    e.preventDefault();
    error.textContent = '';
    if (hasLink(draft.about)) { error.textContent = "Your about line can't contain links."; return; }
    saveBtn.disabled = true;
    const profile = {
      avatar_key: draft.avatar_key, stage: draft.stage || null, about: draft.about.trim() || null,
      home_country: draft.home_country, home_region: draft.home_region, home_label: draft.home_label.trim() || null,
      home_county_fips: draft.home_country === 'US' ? draft.home_county || '' : '', show_town: draft.show_town,
      suggest_me: draft.suggest_me, heading_to: draft.heading, interests: draft.interests, setup: draft.setup,
    };
    const body = { profile };
    if (draft.name.trim()) body.display_name = draft.name.trim();
    try {
      const answer = await api('PUT', '/connect/me', body);
      cxState().me.profile = answer?.profile ?? cxState().me.profile;
      toast('Your card is saved.', 'ok');
      goTo('/connect/people');
    } catch (err) {
      error.textContent = errText(err);
      saveBtn.disabled = false;
    }
  });

  syncCountry();
  refresh();
  if (draft.county_state) loadCounties();
  add(el, 
    first ? h('div', { class: 'cx-welcome' }, h('h2', null, accent('First, *your card.*')),
      h('p', null, 'Pick a few things you love and the places you\'re tied to. There are no profile photos here: choose an avatar, or show off your dream setup from the Simulator. Your email is never shown.')) : null,
    h('div', { class: 'cx-editor' }, form,
      h('aside', { class: 'cx-preview' }, h('h3', { class: 'cx-h3' }, 'How others see your card'), preview)));
}
