// The sortable table: a virtual grid that builds only the rows in view.
import './table.css';
import { clearChildren, h } from '../kit/dom.js';
import { iconElement } from '../kit/icons.js';
import { minTableWidth, sortRows, visibleRange } from './sorting.js';

export function sortableTable(options) {
  const {
    columns, rowHeight = 44, height = '70vh', onRow, empty = 'Nothing matches.',
  } = options;
  let rows = [];
  let sorted = [];
  let sortKey = options.sortKey ?? null;
  let desc = options.sortDesc !== false;
  let built = { first: -1, last: -1 };
  let frame = 0;

  // A table to assistive technology: the head row and the body rows each in a row
  // group, every row numbered, since only the rows in view exist in the page.
  const template = columns.map((c) => c.width).join(' ');
  const head = h('div', { class: 'thead', role: 'row', 'aria-rowindex': '1', style: `grid-template-columns:${template}` });
  const inner = h('div', { class: 'tbody-inner', role: 'none' });
  // The body scrolls on its own, so it takes the keyboard focus and the arrow keys.
  const body = h('div', {
    class: 'tbody', role: 'rowgroup', tabindex: '0',
    style: `max-height:${typeof height === 'number' ? `${height}px` : height}`,
  }, inner);
  const table = h('div', { class: 'stable', role: 'none', style: `min-width:${minTableWidth(columns.map((c) => c.width))}px` },
    h('div', { class: 'thead-group', role: 'rowgroup' }, head), body);
  const el = h('div', { class: 'stable-wrap', role: 'table', 'aria-label': options.label ?? null, 'aria-colcount': String(columns.length) }, table);

  const column = (key) => columns.find((c) => c.key === key && c.sort);

  function drawHead() {
    clearChildren(head);
    for (const c of columns) {
      const right = c.align === 'right';
      if (!c.sort) {
        head.appendChild(h('div', { class: right ? 'th r' : 'th', role: 'columnheader' }, c.label ?? ''));
        continue;
      }
      const on = c.key === sortKey;
      head.appendChild(h('div', {
        class: right ? 'th-cell r' : 'th-cell', role: 'columnheader',
        'aria-sort': on ? (desc ? 'descending' : 'ascending') : 'none',
      }, h('button', {
        class: `th th-sort${right ? ' r' : ''}${on ? ' on' : ''}${on && !desc ? ' asc' : ''}`,
        type: 'button', dataset: { key: c.key },
        onClick: () => {
          if (c.key === sortKey) desc = !desc;
          else {
            sortKey = c.key;
            desc = c.desc !== false;
          }
          resort();
        },
      }, h('span', null, c.label ?? ''), iconElement('chevronDown', 12, 'th-chev'))));
    }
  }

  function buildRow(row, i) {
    const cells = columns.map((c) => {
      const content = c.render ? c.render(row, i, sorted) : null;
      return h('div', { class: c.align === 'right' ? 'td r num' : 'td', role: 'cell' }, content);
    });
    return h('div', {
      class: 'tr', role: 'row', 'aria-rowindex': String(i + 2),
      style: `top:${i * rowHeight}px;height:${rowHeight}px;grid-template-columns:${template}`,
      onClick: onRow ? () => onRow(row) : null,
    }, cells);
  }

  // Rows already in the page, by index: scrolling builds only the rows that come
  // into the window and drops those that leave it.
  let live = new Map();

  function draw(force) {
    const range = visibleRange(body.scrollTop, body.clientHeight || 600, rowHeight, sorted.length);
    if (!force && range.first === built.first && range.last === built.last) return;
    built = range;
    if (force) {
      live = new Map();
      inner.replaceChildren();
    }
    for (const [i, el] of live) {
      if (i < range.first || i >= range.last) {
        el.remove();
        live.delete(i);
      }
    }
    // The kept rows are one run of indexes: new ones go before or after it, so the
    // page keeps the rows in their order.
    const kept = live.size ? [Math.min(...live.keys()), Math.max(...live.keys())] : [Infinity, -Infinity];
    const before = document.createDocumentFragment();
    const after = document.createDocumentFragment();
    for (let i = range.first; i < range.last; i++) {
      if (live.has(i)) continue;
      const el = buildRow(sorted[i], i);
      live.set(i, el);
      (i < kept[0] ? before : after).appendChild(el);
    }
    inner.prepend(before);
    inner.appendChild(after);
  }

  function layout() {
    // The head row, then every row of the list (or the one "nothing matches" row).
    el.setAttribute('aria-rowcount', String(Math.max(1, sorted.length) + 1));
    if (sorted.length) {
      inner.style.height = `${sorted.length * rowHeight}px`;
      inner.classList.remove('is-empty');
      draw(true);
    } else {
      inner.style.height = '80px';
      inner.classList.add('is-empty');
      built = { first: -1, last: -1 };
      live = new Map();
      inner.replaceChildren(h('div', { class: 'tempty', role: 'row', 'aria-rowindex': '2' }, h('div', { role: 'cell' }, empty)));
    }
  }

  function resort() {
    const c = column(sortKey);
    sorted = c ? sortRows(rows, c.sort, desc) : rows.slice();
    drawHead();
    body.scrollTop = 0;
    layout();
  }

  // Arrow keys step a row, page keys a window, Home and End to either end.
  body.addEventListener('keydown', (e) => {
    if (e.altKey || e.ctrlKey || e.metaKey) return;
    const page = Math.max(rowHeight, body.clientHeight - rowHeight);
    const step = { ArrowDown: rowHeight, ArrowUp: -rowHeight, PageDown: page, PageUp: -page }[e.key];
    if (step !== undefined) body.scrollTop += step;
    else if (e.key === 'Home') body.scrollTop = 0;
    else if (e.key === 'End') body.scrollTop = body.scrollHeight;
    else return;
    e.preventDefault();
  });

  body.addEventListener('scroll', () => {
    if (frame) return;
    frame = requestAnimationFrame(() => {
      frame = 0;
      draw(false);
    });
  }, { passive: true });

  function setRows(next) {
    rows = Array.isArray(next) ? next : [];
    resort();
  }

  // Redraws the rows in view (after a change that their cells show).
  function refresh() {
    if (sorted.length) draw(true);
  }

  // The window size is known only once the table is in the page.
  if (typeof ResizeObserver === 'function') {
    new ResizeObserver(() => { if (sorted.length) draw(false); }).observe(body);
  }

  setRows(options.rows ?? []);
  return { el, setRows, refresh };
}
