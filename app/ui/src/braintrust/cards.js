// Small pieces every Brain Trust page uses: marks, theme dots, kind tags,
// portraits, outside links and the quote card.
import { h } from '../kit/dom.js';
import { icon, svgMarkup } from '../kit/icons.js';
import { toast } from '../kit/layers.js';
import { httpAddress, openExternal } from '../data/shell.js';
import { pioneerPortrait } from '../pioneers/pioneers.js';
import { KINDS, copyText, formatTime, isTimedVideo, quoteLink, themeById } from './model.js';

const MARKS = {
  video: '<rect x="3" y="5" width="18" height="14" rx="2"/><path d="M10 9l5 3-5 3z"/>',
  document: '<path d="M6 3h9l4 4v14H6z"/><path d="M15 3v4h4"/><path d="M9 12h7M9 16h5"/>',
  book: '<path d="M4 5a2 2 0 0 1 2-2h13v16H6a2 2 0 0 0-2 2z"/><path d="M4 21a2 2 0 0 1 2-2h13v2"/>',
  podcast: '<rect x="9" y="3" width="6" height="11" rx="3"/><path d="M5 11a7 7 0 0 0 14 0M12 18v3"/>',
  copy: '<rect x="8" y="8" width="12" height="12" rx="1"/><path d="M16 8V4H4v12h4"/>',
};

export function mark(name, size = 14) {
  if (MARKS[name]) return h('span', { class: 'bt-mark', html: svgMarkup(MARKS[name], size) });
  return h('span', { class: 'bt-mark', html: icon(name, size) });
}

// The mark of a resource or a source.
export function kindMark(kind, size = 14) {
  if (kind === 'video' || kind === 'youtube') return mark('video', size);
  if (kind === 'book') return mark('book', size);
  if (kind === 'podcast') return mark('podcast', size);
  return mark('document', size);
}

export function themeDot(themeId, extra = '') {
  return h('span', { class: `bt-dot t-${themeId || 'none'}${extra ? ` ${extra}` : ''}`, 'aria-hidden': 'true' });
}

export function themeTag(themeId) {
  const t = themeById(themeId);
  if (!t) return null;
  return h('span', { class: 'bt-theme' }, themeDot(t.id), t.short);
}

export function kindTag(kind) {
  return KINDS[kind] ? h('span', { class: `bt-kind k-${kind}` }, KINDS[kind]) : null;
}

// An index row's portrait, or the illustrated monogram.
export function portrait(row, size, extra = '') {
  const name = row?.name ?? '';
  if (row?.portrait?.file) {
    return h('img', {
      class: `th-img${extra ? ` ${extra}` : ''}`, src: `/${row.portrait.file}`, alt: `Portrait of ${name}`,
      width: size, height: size, loading: 'lazy',
    });
  }
  return pioneerPortrait({ id: row?.id ?? name, name, photo: null }, size, extra);
}

// A link that opens outside the program; an address that is not http or
// https stays plain text.
export function outLink(url, ...children) {
  const href = httpAddress(url);
  if (!href) return h('span', null, ...children);
  return h('a', {
    href, target: '_blank', rel: 'noopener noreferrer',
    onClick: (e) => { e.preventDefault(); openExternal(href).catch((err) => toast(String(err?.message ?? err), 'error')); },
  }, ...children);
}

export function sourceCaption(source, sourceId) {
  return [
    kindMark(source?.kind, 13),
    outLink(source?.url, source?.title || sourceId),
    source && (source.channel || source.site) ? ` · ${source.channel || source.site}` : null,
  ];
}

// The quote card: a quotation (or a fact and its supporting quotation) with
// its source, its moment in a video and a copy button.
export function quoteCard({ name, quote, sources, fact = false }) {
  const source = sources?.[quote.source] ?? null;
  const text = fact ? quote.quote : quote.text;
  const link = quoteLink(source, quote);
  const copy = h('button', {
    class: 'bt-copy', type: 'button', title: 'Copy quote with attribution', 'aria-label': 'Copy quote with attribution',
    onClick: async () => {
      try {
        await navigator.clipboard.writeText(copyText(name, source, quote, text));
        toast('Quote copied with its source.', 'ok');
      } catch {
        toast("Couldn't copy.", 'error');
      }
    },
  }, mark('copy', 14));
  return h('figure', { class: fact ? 'bt-quote bt-fact' : 'bt-quote' },
    fact ? h('p', { class: 'bt-fact-text' }, mark('info', 14), h('span', null, quote.text)) : null,
    h('blockquote', null, `“${text}”`),
    h('figcaption', null,
      source?.kind === 'youtube' ? mark('video', 13) : mark('document', 13),
      link ? outLink(link, source?.title || quote.source) : h('span', null, source?.title || quote.source),
      source && (source.channel || source.site) ? h('span', { class: 'bt-where' }, ` · ${source.channel || source.site}`) : null,
      isTimedVideo(source, quote) ? h('span', { class: 'bt-at' }, ` · ${formatTime(quote.at)}`) : null,
      quote.verified === false
        ? h('span', { class: 'bt-unverified', title: 'Not found word for word in the saved source' }, 'unverified')
        : null,
      copy));
}
