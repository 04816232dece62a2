// The small Markdown of the guide's answers, read into blocks of plain text
// runs, bold runs and links. Nothing here makes HTML: the page builds text
// nodes from these, so whatever an answer holds shows as text.
import { httpAddress } from '../data/shell.js';

// A label in brackets with a secure address, **bold**, or a bare secure
// address after a line start, a space or "(".
const INLINE = /\[([^\]\n]+)\]\((https:\/\/[^\s)]+)\)|\*\*([^*\n]+?)\*\*|(?<=^|[\s(])(https:\/\/[^\s)]+)/g;

function secure(address) {
  const href = httpAddress(address);
  return href?.startsWith('https:') ? href : null;
}

export function parseInline(text, bold = true) {
  const out = [];
  const push = (run) => {
    const last = out[out.length - 1];
    if (run.t === 'text' && last?.t === 'text') last.v += run.v;
    else if (run.v !== '' || run.t !== 'text') out.push(run);
  };
  let at = 0;
  for (const m of String(text).matchAll(INLINE)) {
    if (m[3] !== undefined && !bold) continue;
    push({ t: 'text', v: text.slice(at, m.index) });
    if (m[1] !== undefined) {
      const href = secure(m[2]);
      push(href ? { t: 'link', href, v: m[1] } : { t: 'text', v: m[0] });
    } else if (m[3] !== undefined) {
      push({ t: 'bold', v: parseInline(m[3], false) });
    } else {
      // Sentence marks after a bare address are not part of it.
      const [, address, tail] = /^(.*?)([.,;:!?]*)$/.exec(m[4]);
      const href = secure(address);
      push(href ? { t: 'link', href, v: address } : { t: 'text', v: address });
      push({ t: 'text', v: tail });
    }
    at = m.index + m[0].length;
  }
  push({ t: 'text', v: String(text).slice(at) });
  return out;
}

export function parseMarkdown(text) {
  const blocks = [];
  let list = null;
  for (const line of String(text ?? '').split(/\r?\n/)) {
    const bullet = /^\s*[-*•]\s+(.*)$/.exec(line);
    const numbered = bullet ? null : /^\s*\d+[.)]\s+(.*)$/.exec(line);
    const item = bullet ?? numbered;
    if (item) {
      const type = bullet ? 'ul' : 'ol';
      if (list?.type !== type) {
        list = { type, items: [] };
        blocks.push(list);
      }
      list.items.push(parseInline(item[1].trim()));
    } else if (!line.trim()) {
      list = null;
    } else {
      list = null;
      blocks.push({ type: 'p', inline: parseInline(line.trim().replace(/^#+\s*/, '')) });
    }
  }
  return blocks;
}

// What is read aloud: link labels without addresses, no Markdown marks.
export function speechText(markdown) {
  return String(markdown ?? '')
    .replace(/\[([^\]\n]+)\]\((?:https?:\/\/[^\s)]+)\)/g, '$1')
    .replace(/https?:\/\/[^\s)]+/g, '')
    .replace(/^[ \t]*(?:[-*•]|\d+[.)])[ \t]+/gm, '')
    .replace(/[*_#>`]/g, '')
    .replace(/(?:\r?\n){2,}/g, '. ')
    .replace(/\s+/g, ' ')
    .trim();
}

export function sentences(text) {
  return (String(text).match(/[^.!?]+[.!?]+|[^.!?]+$/g) ?? []).map((s) => s.trim()).filter(Boolean);
}

const VOICES = ['daniel', 'alex', 'aaron', 'arthur', 'google uk english male', 'guy', 'christopher', 'male', 'natural', 'google us english'];

export function pickVoice(voices) {
  const english = (voices ?? []).filter((v) => /^en\b|^en[-_]/i.test(String(v.lang)));
  for (const name of VOICES) {
    const found = english.find((v) => String(v.name).toLowerCase().includes(name));
    if (found) return found;
  }
  return english[0] ?? null;
}
