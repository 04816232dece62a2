// The Brain Trust: the index of thinkers, a thinker's claim map or outline,
// and the product's own profile with its position web. Everything comes from
// the JSON files under /braintrust/.
import { accent, appendChildren, clearChildren, h } from '../kit/dom.js';
import { icon } from '../kit/icons.js';
import { loadingMark } from '../kit/layers.js';
import { store } from '../kit/store.js';
import { PIONEERS, pioneerPortrait } from '../pioneers/pioneers.js';
import {
  FILTER_KEY, RESOURCE_GROUPS, THEMES, VIEW_KEY, buildClaimTree, filterRows, findClaim,
  initialOpen, initialsOf, isMapped, layoutClaimMap, NODE_W, pad2, pathIds, quotedSources, readFilter,
  readView, selectedNodeId, themeCounts, yearOf,
} from './model.js';
import { loadIndex, loadProfile, loadSources, loadThinker } from './data.js';
import { kindMark, kindTag, outLink, portrait, quoteCard, sourceCaption, themeDot, themeTag } from './cards.js';
import { positionWeb } from './web.js';
import './braintrust.css';

function errorPanel(title, err) {
  console.error(title, err);
  return h('div', { class: 'empty-state bt-error' },
    h('h2', null, title),
    h('p', null, err && err.message ? err.message : String(err)));
}

function kicker(text) {
  return h('div', { class: 'bt-kicker' }, h('span', { class: 'bt-fleuron', 'aria-hidden': 'true' }, '❦'), h('span', null, text));
}

function sectionHead(kickerText, heading) {
  return h('header', { class: 'bt-section-head' }, h('div', { class: 'bt-section-kicker' }, kickerText), h('h3', null, accent(heading)));
}

const BACK = () => h('a', { class: 'bt-back', href: '#/brain-trust' }, h('span', { html: icon('back', 14) }), 'Brain Trust');

// ---------------------------------------------------------------- index

function profileLink(rows) {
  const mapped = rows.filter(isMapped);
  const claims = mapped.reduce((s, r) => s + (Number(r.claims) || 0), 0);
  const quotes = mapped.reduce((s, r) => s + (Number(r.quotes) || 0), 0);
  const some = mapped.length < rows.length;
  return h('a', { class: 'bt-profile-link', href: '#/brain-trust/quorvel' },
    h('div', { class: 'bt-stack' }, mapped.slice(0, 7).map((r) => portrait(r, 56, 'bt-stack-img'))),
    h('div', { class: 'bt-pl-body' },
      kicker('The Quorvel profile'),
      h('h3', null, accent("What it all adds up to: *today, and the future we're moving into.*")),
      h('p', null, `Our positions, each built from the thinkers' own claims. ${mapped.length} thinkers mapped${some ? ' so far' : ''}` +
        ` · ${claims} primary claims · ${quotes} verified quotes.`)),
    h('span', { class: 'btn btn-primary' }, 'Read the profile', h('span', { html: icon('chevron', 14) })));
}

function pioneersLink() {
  const named = PIONEERS.slice(0, 4).map((p) => p.name);
  const others = Math.max(0, PIONEERS.length - named.length);
  const withPhoto = PIONEERS.filter((p) => p.photo && p.photo.file).slice(0, 6);
  return h('a', { class: 'bt-pioneers-link', href: '#/thinkers' },
    withPhoto.length ? h('div', { class: 'bt-stack' }, withPhoto.map((p) => pioneerPortrait(p, 40, 'bt-stack-img'))) : null,
    h('div', { class: 'bt-pl-body' },
      h('h3', null, 'The pioneers: people who lived it first'),
      h('p', null, `${named.join(', ')}${others ? ` and ${others} more, with a short piece on each.` : ''}`)),
    h('span', { class: 'btn' }, 'Meet them', h('span', { html: icon('chevron', 14) })));
}

function indexCard(row) {
  const mapped = isMapped(row);
  return h('a', { class: mapped ? 'bt-card' : 'bt-card queued', href: `#/brain-trust/${row.id}`, dataset: { id: row.id } },
    h('div', { class: 'bt-card-portrait' }, portrait(row, 320, 'bt-card-img'), h('span', { class: 'bt-rank' }, pad2(row.rank))),
    h('div', { class: 'bt-card-body' },
      h('h4', null, row.name),
      row.work ? h('div', { class: 'bt-card-work' }, row.work) : null,
      row.root ? h('p', { class: 'bt-card-root' }, row.root) : null,
      mapped
        ? h('div', { class: 'bt-card-meta' },
          h('span', { class: 'bt-dots' }, (row.themes ?? []).map((t) => themeDot(t))),
          `${row.claims ?? 0} claims · ${row.quotes ?? 0} quotes`)
        : h('div', { class: 'bt-card-meta bt-queued' }, 'In the research queue')));
}

async function indexPage(el) {
  el.append(loadingMark('Opening the Brain Trust…'));
  let index;
  try {
    index = await loadIndex();
  } catch (err) {
    clearChildren(el);
    el.append(errorPanel("Couldn't load the Brain Trust", err));
    return null;
  }
  const rows = Array.isArray(index.thinkers) ? index.thinkers : [];
  let filter = readFilter(store.get(FILTER_KEY, null));

  const grid = h('div', { class: 'bt-grid' });
  const count = h('span', { class: 'bt-count' });
  const tabs = h('div', { class: 'bt-tabs', role: 'tablist' });
  const chips = h('div', { class: 'bt-chips' });
  const search = h('input', {
    class: 'bt-search', type: 'search', placeholder: 'Search names, books and ideas', value: filter.q,
    'aria-label': 'Search names, books and ideas',
    onInput: () => update({ q: search.value }),
  });

  function update(change) {
    filter = { ...filter, ...change };
    store.set(FILTER_KEY, filter);
    draw();
  }

  function draw() {
    clearChildren(tabs);
    for (const [label, only] of [['All', false], ['Mapped', true]]) {
      tabs.append(h('button', {
        class: filter.only === only ? 'bt-tab on' : 'bt-tab', type: 'button', role: 'tab',
        'aria-selected': String(filter.only === only), onClick: () => update({ only }),
      }, label));
    }
    clearChildren(chips);
    chips.append(h('button', { class: filter.theme ? 'bt-chip' : 'bt-chip on', type: 'button', onClick: () => update({ theme: '' }) }, 'Every theme'));
    for (const t of THEMES) {
      const on = filter.theme === t.id;
      chips.append(h('button', {
        class: on ? 'bt-chip on' : 'bt-chip', type: 'button', title: t.label, 'aria-pressed': String(on),
        onClick: () => update({ theme: on ? '' : t.id }),
      }, themeDot(t.id), t.short));
    }
    const shown = filterRows(rows, filter);
    count.textContent = `${shown.length} of ${rows.length}`;
    clearChildren(grid);
    if (!shown.length) grid.append(h('p', { class: 'bt-none' }, 'Nobody matches. Try another theme or word.'));
    else grid.append(...shown.map(indexCard));
  }

  clearChildren(el);
  el.append(h('div', { class: 'bt bt-index' },
    h('header', { class: 'bt-head' },
      kicker('The Quorvel Brain Trust'),
      h('h2', { class: 'view-title' }, accent('The people we *think with.*')),
      h('p', { class: 'lede' }, 'Farmers, engineers, economists and writers who saw where things are heading. Each one is mapped as a tree of claims in their own words, quoted straight from their talks and essays and checked word for word against the source.')),
    profileLink(rows),
    pioneersLink(),
    h('div', { class: 'bt-bar' }, search, tabs, count),
    chips,
    grid,
    h('p', { class: 'bt-fine' }, 'Portraits are free-licensed files from Wikimedia Commons (author and licence on each profile); where none exists we show an illustrated monogram. Claims and summaries are written by Quorvel; every quotation links to the moment it was said.')));
  draw();
  return null;
}

// ---------------------------------------------------------------- thinker

function portraitCredit(row) {
  const p = row?.portrait;
  if (!p) return h('p', { class: 'bt-credit' }, 'Illustration · no free-licensed portrait yet');
  if (p.kind === 'illustration') return h('p', { class: 'bt-credit' }, 'Illustration by Quorvel · no free-licensed photo yet');
  return h('p', { class: 'bt-credit' },
    outLink(p.source, `Photo: ${p.author ?? ''}`), ' · ',
    p.licenseUrl ? outLink(p.licenseUrl, p.license ?? '') : (p.license ?? ''), ' · Wikimedia Commons');
}

function linkList(title, links) {
  if (!links?.length) return null;
  return h('div', { class: 'bt-side-block' },
    h('h5', null, title),
    h('ul', { class: 'bt-links' }, links.map((l) => h('li', null,
      outLink(l.url, h('span', { html: icon(/wikipedia/i.test(l.label ?? '') ? 'wikipedia' : 'external', 14) }), l.label ?? l.url)))));
}

function sideColumn(thinker, row, sources) {
  const v = thinker.verified ?? {};
  const allOk = Number(v.quotes) > 0 && v.ok === v.quotes;
  const used = quotedSources(thinker);
  const cats = row?.category ?? thinker.category ?? [];
  return h('aside', { class: 'bt-side' },
    h('div', { class: 'bt-side-portrait' }, portrait(row ?? thinker, 360, 'bt-side-img')),
    portraitCredit(row),
    h('div', { class: 'bt-no' }, `No. ${pad2(row?.rank ?? thinker.rank)}${cats.length ? ` · ${cats.join(' · ')}` : ''}`),
    h('h2', { class: 'bt-name' }, thinker.name),
    thinker.role ? h('p', { class: 'bt-role' }, thinker.role) : null,
    thinker.dates ? h('p', { class: 'bt-dates' }, thinker.dates) : null,
    thinker.bio ? h('p', { class: 'bt-bio' }, thinker.bio) : null,
    thinker.work ? h('div', { class: 'bt-side-block' }, h('h5', null, 'Key work'), h('p', null, thinker.work)) : null,
    linkList('Data sources', thinker.channels),
    linkList('Links', thinker.links),
    h('p', { class: allOk ? 'bt-verified ok' : 'bt-verified', title: `Checked ${v.checked ?? '—'}` },
      h('span', { html: icon(allOk ? 'check' : 'alert', 14) }),
      `${v.ok ?? 0} of ${v.quotes ?? 0} quotes verified word for word`),
    used.length ? h('div', { class: 'bt-side-block' },
      h('h5', null, `Transcribed & quoted (${used.length})`),
      h('ul', { class: 'bt-sources' }, used.map((id) => {
        const s = sources[id];
        const year = yearOf(s?.date);
        return h('li', null, ...sourceCaption(s, id), year ? ` · ${year}` : null);
      }))) : null);
}

function quoteCards(name, quotes, sources, limit = Infinity) {
  return (quotes ?? []).slice(0, limit).map((q) => quoteCard({ name, quote: q, sources }));
}

function factCards(name, facts, sources) {
  return (facts ?? []).map((f) => quoteCard({ name, quote: f, sources, fact: true }));
}

function claimMap(thinker, sources, requested) {
  const tree = buildClaimTree(thinker);
  let selected = selectedNodeId(tree, requested);
  const open = initialOpen(tree, selected);
  let shownBefore = new Set();
  const canvas = h('div', { class: 'bt-map-canvas' });
  const scroller = h('div', { class: 'bt-map-scroll' }, canvas);
  const detail = h('div', { class: 'bt-map-detail' });

  const setAddress = () => {
    const hash = `#/brain-trust/${thinker.id}${selected === 'root' ? '' : `?claim=${encodeURIComponent(selected)}`}`;
    history.replaceState(history.state, '', hash);
  };

  function choose(id) {
    const node = tree.byId.get(id);
    if (!node) return;
    if (id === selected) {
      if (node.children.length) {
        if (open.has(id)) open.delete(id); else open.add(id);
      }
    } else {
      selected = id;
      if (node.children.length) open.add(id);
    }
    setAddress();
    draw();
  }

  function drawDetail() {
    clearChildren(detail);
    const node = tree.byId.get(selected) ?? tree.root;
    const ids = pathIds(tree, selected).slice(0, -1);
    const claim = node.claim;
    const theme = claim ? (claim.theme || primaryTheme(node)) : null;
    appendChildren(detail, [
      ids.length ? h('nav', { class: 'bt-crumbs', 'aria-label': 'Claim path' }, ids.map((cid) => h('button', {
        type: 'button', class: 'link', onClick: () => choose(cid),
      }, cid === 'root' ? 'Root' : tree.byId.get(cid).claim.title))) : null,
      h('div', { class: 'bt-tags' }, claim ? kindTag(claim.kind) : null, theme ? themeTag(theme) : null),
      h('h4', { class: 'bt-detail-title' }, claim ? claim.title : 'Root claim'),
      h('p', { class: 'bt-claim-text' }, claim ? claim.claim : thinker.root?.claim),
      quoteCards(thinker.name, claim ? claim.quotes : thinker.root?.quotes, sources),
      claim?.facts?.length ? [h('h5', null, 'Facts & figures'), factCards(thinker.name, claim.facts, sources)] : null,
      node.children.length ? [
        h('h5', null, node === tree.root ? 'Primary claims' : 'Supported by'),
        h('div', { class: 'bt-child-list' }, node.children.map((c) => h('button', {
          type: 'button', class: 'bt-child', onClick: () => choose(c.id),
        }, themeDot(c.claim.theme || primaryTheme(c)), h('span', null, c.claim.title), h('span', { html: icon('chevron', 14) })))),
      ] : null]);
  }

  function draw() {
    const layout = layoutClaimMap(tree, open);
    const onPath = new Set(pathIds(tree, selected));
    clearChildren(canvas);
    canvas.style.width = `${layout.width}px`;
    canvas.style.height = `${layout.height}px`;
    const NS = 'http://www.w3.org/2000/svg';
    const svg = document.createElementNS(NS, 'svg');
    svg.setAttribute('class', 'bt-map-links');
    svg.setAttribute('width', String(layout.width));
    svg.setAttribute('height', String(layout.height));
    for (const link of layout.links) {
      const to = tree.byId.get(link.to);
      const path = document.createElementNS(NS, 'path');
      path.setAttribute('d', link.d);
      path.setAttribute('class', `t-${to.claim?.theme || primaryTheme(to) || 'none'}${onPath.has(link.to) ? ' on' : ''}`);
      svg.appendChild(path);
    }
    canvas.appendChild(svg);
    const shownNow = new Set();
    let selectedEl = null;
    for (const { node, x, y } of layout.nodes) {
      shownNow.add(node.id);
      const claim = node.claim;
      const theme = claim ? (claim.theme || primaryTheme(node)) : 'root';
      const classes = ['bt-node', `d${Math.min(node.depth, 3)}`, `t-${theme || 'none'}`];
      if (node.id === selected) classes.push('sel');
      if (onPath.has(node.id)) classes.push('path');
      if (shownBefore.size && !shownBefore.has(node.id)) classes.push('new');
      const closedKids = node.children.length && !open.has(node.id) ? h('span', { class: 'bt-more' }, `+${node.children.length}`) : null;
      const btn = h('button', {
        type: 'button', class: classes.join(' '), style: { left: `${x}px`, top: `${y}px`, width: `${NODE_W}px` },
        title: claim ? claim.claim : thinker.root?.claim, dataset: { claim: node.id },
        'aria-pressed': String(node.id === selected),
        onClick: () => choose(node.id),
      },
      claim
        ? [themeDot(theme), h('span', { class: 'bt-node-title' }, claim.title), closedKids]
        : [h('span', { class: 'bt-initials' }, initialsOf(thinker.name)), h('span', { class: 'bt-node-title' }, 'Root claim')]);
      if (node.id === selected) selectedEl = btn;
      canvas.appendChild(btn);
    }
    shownBefore = shownNow;
    drawDetail();
    if (selectedEl) {
      // Keep the selected node in view, once the canvas is on the page.
      const pos = layout.nodes.find((n) => n.node.id === selected);
      requestAnimationFrame(() => {
        if (!scroller.isConnected) return;
        const pad = 24;
        let left = scroller.scrollLeft;
        let top = scroller.scrollTop;
        if (pos.x - pad < left) left = Math.max(0, pos.x - pad);
        else if (pos.x + NODE_W + pad > left + scroller.clientWidth) left = pos.x + NODE_W + pad - scroller.clientWidth;
        if (pos.y - pad < top) top = Math.max(0, pos.y - pad);
        else if (pos.y + 44 + pad > top + scroller.clientHeight) top = pos.y + 44 + pad - scroller.clientHeight;
        if (left !== scroller.scrollLeft || top !== scroller.scrollTop) scroller.scrollTo({ left, top, behavior: 'smooth' });
      });
    }
  }

  draw();
  return h('div', { class: 'bt-map' }, scroller, detail);
}

function primaryTheme(node) {
  let n = node;
  while (n && n.depth > 1) n = n.parent;
  return n?.claim?.theme ?? null;
}

function outline(thinker, sources) {
  // A claim without a theme takes its primary claim's.
  const section = (claim, label, depth, primary) => {
    const t = claim.theme || primary;
    return h('details', { class: `bt-outline-item d${Math.min(depth, 3)}`, open: depth === 1, dataset: { claim: claim.id } },
      h('summary', null,
        h('span', { class: 'bt-outline-n' }, label),
        themeDot(t), h('span', { class: 'bt-outline-title' }, claim.title), kindTag(claim.kind)),
      h('div', { class: 'bt-outline-body' },
        h('p', { class: 'bt-claim-text' }, claim.claim),
        quoteCards(thinker.name, claim.quotes, sources),
        factCards(thinker.name, claim.facts, sources),
        (claim.children ?? []).map((c, i) => section(c, `${label}.${i + 1}`, depth + 1, primary))));
  };
  return h('div', { class: 'bt-outline' }, (thinker.claims ?? []).map((c, i) => section(c, String(i + 1), 1, c.theme)));
}

function resourcesSection(resources) {
  const items = resources ?? [];
  if (!items.length) return null;
  const groups = RESOURCE_GROUPS.map((g) => ({ ...g, items: items.filter((r) => (r.kind || 'site') === g.kind) }))
    .filter((g) => g.items.length);
  return h('section', { class: 'bt-resources' },
    sectionHead(`${items.length} resources`, 'Watch, listen *and read*'),
    h('div', { class: 'bt-res-cols' }, groups.map((g) => h('div', { class: 'bt-res-col' },
      h('h5', null, g.label),
      h('ul', null, g.items.map((r) => h('li', null,
        outLink(r.url, kindMark(r.kind || 'site', 14), h('span', { class: 'bt-res-title' }, r.title ?? r.url)),
        h('div', { class: 'bt-res-meta' }, [r.source, r.date].filter(Boolean).join(' · ')),
        r.note ? h('div', { class: 'bt-res-note' }, r.note) : null)))))));
}

async function thinkerPage(el, id, query) {
  el.append(loadingMark('Loading…'));
  let thinker; let sources; let index;
  try {
    [thinker, sources, index] = await Promise.all([loadThinker(id), loadSources(), loadIndex()]);
  } catch (err) {
    clearChildren(el);
    el.append(h('div', { class: 'bt' }, h('nav', { class: 'bt-nav' }, BACK()), errorPanel("Couldn't load this thinker", err)));
    return null;
  }
  const rows = index.thinkers ?? [];
  const at = rows.findIndex((r) => r.id === id);
  const row = at >= 0 ? rows[at] : null;
  const prev = at > 0 ? rows[at - 1] : null;
  const next = at >= 0 && at < rows.length - 1 ? rows[at + 1] : null;
  const mapped = (row ? isMapped(row) : thinker.status === 'researched') && (thinker.claims ?? []).length > 0;

  const main = h('div', { class: 'bt-main' });
  if (!mapped) {
    main.append(
      h('section', { class: 'bt-root' }, h('h5', null, 'In one line'), h('p', { class: 'bt-root-claim' }, thinker.root?.claim ?? row?.root ?? '')),
      h('div', { class: 'bt-panel bt-not-mapped' },
        h('h4', null, 'Not mapped yet'),
        h('p', null, `${thinker.name} is in the research queue. Their talks and essays will be transcribed, and their root claim and five to seven primary claims mapped here in their own words.`)));
  } else {
    let view = readView(store.get(VIEW_KEY, null), window.innerWidth);
    const holder = h('div', { class: 'bt-view-holder' });
    const tabs = h('div', { class: 'bt-tabs', role: 'tablist' });
    const drawView = () => {
      clearChildren(tabs);
      for (const [value, label] of [['map', 'Claim map'], ['outline', 'Outline']]) {
        tabs.append(h('button', {
          type: 'button', role: 'tab', class: view === value ? 'bt-tab on' : 'bt-tab', 'aria-selected': String(view === value),
          onClick: () => { view = value; store.set(VIEW_KEY, value); drawView(); },
        }, label));
      }
      clearChildren(holder);
      holder.append(view === 'map' ? claimMap(thinker, sources, query?.get('claim')) : outline(thinker, sources));
    };
    appendChildren(main, [
      h('section', { class: 'bt-root' },
        h('h5', null, 'Root claim'),
        h('p', { class: 'bt-root-claim' }, thinker.root?.claim ?? ''),
        quoteCards(thinker.name, thinker.root?.quotes, sources)),
      h('section', { class: 'bt-claims' },
        h('div', { class: 'bt-claims-head' },
          sectionHead(`${thinker.claims.length} primary claims`, 'How the argument *holds together*'),
          tabs),
        holder),
      resourcesSection(thinker.resources)]);
    drawView();
  }

  clearChildren(el);
  el.append(h('div', { class: 'bt bt-thinker', dataset: { thinker: id } },
    h('nav', { class: 'bt-nav' },
      BACK(),
      h('span', { class: 'bt-prevnext' },
        prev ? h('a', { href: `#/brain-trust/${prev.id}`, class: 'bt-prev' }, h('span', { html: icon('back', 14) }), prev.name) : null,
        next ? h('a', { href: `#/brain-trust/${next.id}`, class: 'bt-next' }, next.name, h('span', { html: icon('chevron', 14) })) : null)),
    h('div', { class: 'bt-cols' }, sideColumn(thinker, row, sources), main)));
  return null;
}

// ---------------------------------------------------------------- profile

function countPositions(list, visit) {
  for (const p of list ?? []) { visit(p); countPositions(p.children, visit); }
}

function coverage(rows, thinkers) {
  const mapped = rows.filter((r) => isMapped(r) && thinkers.has(r.id));
  const counts = new Map(mapped.map((r) => [r.id, themeCounts(thinkers.get(r.id).claims)]));
  const themes = THEMES.filter((t) => mapped.some((r) => counts.get(r.id).get(t.id)));
  if (!mapped.length || !themes.length) return null;
  return h('section', { class: 'bt-coverage' },
    sectionHead('Coverage', 'Who speaks to *what*'),
    h('div', { class: 'bt-table-wrap' }, h('table', { class: 'bt-cov' },
      h('thead', null, h('tr', null, h('th', null, ''), themes.map((t) => h('th', { title: t.label }, themeDot(t.id), h('span', null, t.short))))),
      h('tbody', null, mapped.map((r) => h('tr', null,
        h('th', { scope: 'row' }, h('a', { href: `#/brain-trust/${r.id}` }, portrait(r, 24), r.name)),
        themes.map((t) => {
          const n = counts.get(r.id).get(t.id) ?? 0;
          if (!n) return h('td', null);
          const size = Math.min(22, 8 + 3 * n);
          return h('td', null, h('span', {
            class: `bt-dot t-${t.id}`, style: { width: `${size}px`, height: `${size}px` },
            title: `${r.name}: ${n} claims on ${t.short}`,
          }));
        })))))));
}

function brick(p, label, ctx, first) {
  const seen = [];
  for (const s of p.supports ?? []) if (ctx.rowsById.has(s.thinker) && !seen.includes(s.thinker)) seen.push(s.thinker);
  const faces = seen.slice(0, 6).map((id) => portrait(ctx.rowsById.get(id), 30, 'bt-face'));
  const blocks = (p.supports ?? []).filter((s) => ctx.rowsById.has(s.thinker)).map((s) => {
    const row = ctx.rowsById.get(s.thinker);
    const claim = ctx.thinkers.has(s.thinker) ? findClaim(ctx.thinkers.get(s.thinker).claims, s.claim) : null;
    return h('div', { class: 'bt-support' },
      portrait(row, 40),
      h('div', null,
        h('a', { href: `#/brain-trust/${s.thinker}?claim=${encodeURIComponent(s.claim)}` },
          h('strong', null, row.name), ' · ', claim ? claim.title : 'Claim'),
        claim ? h('p', { class: 'bt-claim-text' }, claim.claim) : null,
        claim?.quotes?.[0] ? quoteCard({ name: row.name, quote: claim.quotes[0], sources: ctx.sources }) : null));
  });
  return h('details', { class: 'bt-brick', open: first, dataset: { position: p.id } },
    h('summary', null,
      h('span', { class: 'bt-brick-n' }, label), kindTag(p.kind), themeTag(p.theme),
      h('span', { class: 'bt-brick-title' }, p.title),
      h('span', { class: 'bt-faces' }, faces, seen.length > 6 ? h('span', { class: 'bt-faces-more' }, `+${seen.length - 6}`) : null)),
    h('div', { class: 'bt-brick-body' },
      h('p', { class: 'bt-statement' }, p.statement),
      blocks,
      (p.children ?? []).map((c, i) => brick(c, `${label}.${i + 1}`, ctx, false))));
}

function dissentSection(profile, ctx) {
  const cards = (profile.dissent ?? []).map((d) => {
    const row = ctx.rowsById.get(d.thinker);
    const file = ctx.thinkers.get(d.thinker);
    const claim = file ? findClaim(file.claims, d.claim) : null;
    if (!row || !file || !claim) return null;
    return h('div', { class: 'bt-dissent-card' },
      h('a', { href: `#/brain-trust/${d.thinker}?claim=${encodeURIComponent(d.claim)}` }, h('strong', null, row.name), ' · ', claim.title),
      claim.quotes?.[0] ? quoteCard({ name: row.name, quote: claim.quotes[0], sources: ctx.sources }) : null,
      h('p', { class: 'bt-take' }, h('strong', null, 'What we take from it: '), d.note ?? ''));
  }).filter(Boolean);
  if (!cards.length) return null;
  return h('section', { class: 'bt-dissent' },
    sectionHead('Honest friction', 'Where the Brain Trust *pushes back*'),
    h('p', { class: 'bt-intro' }, 'Not every thinker we learn from agrees with us. These are the strongest objections in their own words, and what we take from them.'),
    h('div', { class: 'bt-dissent-cards' }, cards));
}

async function profilePage(el) {
  el.append(loadingMark('Loading…'));
  let profile; let index; let sources;
  try {
    [profile, index, sources] = await Promise.all([loadProfile(), loadIndex(), loadSources()]);
  } catch (err) {
    clearChildren(el);
    el.append(h('div', { class: 'bt' }, h('nav', { class: 'bt-nav' }, BACK()), errorPanel("Couldn't load the Quorvel profile", err)));
    return null;
  }
  const rows = index.thinkers ?? [];
  const rowsById = new Map(rows.map((r) => [r.id, r]));
  const thinkers = new Map();
  const mapped = rows.filter(isMapped);
  const loaded = await Promise.allSettled(mapped.map((r) => loadThinker(r.id)));
  loaded.forEach((res, i) => {
    if (res.status === 'fulfilled') thinkers.set(mapped[i].id, res.value);
    else console.error(`Brain Trust: skipped ${mapped[i].id}`, res.reason);
  });
  const ctx = { rowsById, thinkers, sources };

  const cited = new Set();
  countPositions(profile.positions, (p) => { for (const s of p.supports ?? []) cited.add(s.thinker); });
  const figures = [
    [(profile.positions ?? []).length, 'positions'],
    [cited.size, 'thinkers cited'],
    [mapped.reduce((s, r) => s + (Number(r.quotes) || 0), 0), 'verified quotes'],
    [Object.keys(sources ?? {}).length, 'sources transcribed'],
  ];
  const quote = (thinker, q) => quoteCard({ name: thinker?.name ?? '', quote: q, sources });
  const web = positionWeb({ profile, rows, thinkers, quoteCard: quote });

  clearChildren(el);
  el.append(h('div', { class: 'bt bt-profile' },
    h('nav', { class: 'bt-nav' }, BACK()),
    h('header', { class: 'bt-hero' },
      kicker('The Quorvel profile'),
      h('h2', { class: 'view-title' }, accent(profile.root?.title ?? '')),
      h('p', { class: 'lede' }, profile.root?.statement ?? ''),
      h('div', { class: 'bt-figures' }, figures.map(([n, label]) => h('div', { class: 'bt-figure' }, h('strong', null, String(n)), h('span', null, label))))),
    h('section', { class: 'bt-web-section' }, sectionHead('The position web', 'Grow the argument *from the root*'), web),
    h('div', { class: 'bt-two' },
      h('section', null, sectionHead('Today', 'What is happening'),
        h('ol', { class: 'bt-numbered' }, (profile.today ?? []).map((t) => h('li', null, h('strong', null, t.title), ' ', t.body)))),
      h('section', null, sectionHead('Tomorrow', "The future we're moving into"),
        h('ol', { class: 'bt-numbered' }, (profile.future ?? []).map((t) => h('li', null, h('strong', null, t.title), ' ', t.body))))),
    coverage(rows, thinkers),
    h('section', { class: 'bt-bricks' },
      sectionHead('The bricks', "Quorvel's positions, *and who stands behind them*"),
      (profile.positions ?? []).map((p, i) => brick(p, String(i + 1), ctx, i === 0))),
    dissentSection(profile, ctx),
    h('p', { class: 'bt-fine' }, `Updated ${profile.updated ?? '—'}. Positions are Quorvel's synthesis; each supporting claim links to the thinker's own words.`)));
  web.mounted?.();
  return () => web.dispose?.();
}

// ---------------------------------------------------------------- view

export async function BrainTrust(el, route) {
  const id = route?.params?.[0];
  if (!id) return indexPage(el);
  if (id === 'quorvel') return profilePage(el);
  return thinkerPage(el, id, route?.query);
}
