// Element builder and small DOM helpers shared by every view.

export function appendChildren(el, children) {
  for (const child of children) {
    if (child === null || child === undefined || child === false) continue;
    if (Array.isArray(child)) appendChildren(el, child);
    else if (child instanceof Node) el.appendChild(child);
    else el.appendChild(document.createTextNode(String(child)));
  }
  return el;
}

export function h(tag, attrs, ...children) {
  const el = document.createElement(tag);
  if (attrs) {
    for (const [key, value] of Object.entries(attrs)) {
      if (value === null || value === undefined || value === false) continue;
      if (key === 'class') el.className = String(value);
      else if (key === 'style') {
        if (typeof value === 'string') el.setAttribute('style', value);
        else Object.assign(el.style, value);
      } else if (key === 'dataset') Object.assign(el.dataset, value);
      else if (key === 'html') el.innerHTML = value;
      else if (key.startsWith('on') && typeof value === 'function') {
        el.addEventListener(key.slice(2).toLowerCase(), value);
      } else if (value === true) el.setAttribute(key, '');
      else if (key in el && typeof value !== 'string') el[key] = value;
      else el.setAttribute(key, String(value));
    }
  }
  appendChildren(el, children);
  return el;
}

export function fromHtml(text) {
  const t = document.createElement('template');
  t.innerHTML = String(text).trim();
  return t.content.firstElementChild;
}

export function clearChildren(el) {
  while (el.firstChild) el.removeChild(el.firstChild);
  return el;
}

const ESC = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };
export function escapeHtml(text) {
  return String(text).replace(/[&<>"']/g, (c) => ESC[c]);
}

// Splits "Your *account.*" into plain and accented runs; shared with tests.
export function accentParts(text) {
  const parts = [];
  const re = /\*([^*]+)\*/g;
  let last = 0;
  let m;
  const s = String(text);
  while ((m = re.exec(s))) {
    if (m.index > last) parts.push({ text: s.slice(last, m.index), accent: false });
    parts.push({ text: m[1], accent: true });
    last = re.lastIndex;
  }
  if (last < s.length) parts.push({ text: s.slice(last), accent: false });
  return parts;
}

export function accent(text) {
  return h('span', null, accentParts(text).map((p) =>
    p.accent ? h('em', { class: 'accent' }, p.text) : p.text));
}

export function fig(number, text) {
  return h('div', { class: 'fig' },
    h('span', { class: 'fig-n' }, String(number)),
    h('span', { class: 'fig-t' }, String(text).toUpperCase()));
}
