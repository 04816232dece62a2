// The shopping list modal: everything to buy, grouped by system, with a copy
// as text and a CSV file.
import { h } from '../../kit/dom.js';
import { AFFILIATE_DISCLOSURE, webUrl } from '../catalog/catalog.js';
import { fmtRange } from '../needs/ondrel.js';
import { shoppingGroups, shoppingTotal, shoppingText, shoppingCsv, CSV_NAME } from './shoplist.js';
import { MATH_DISCLAIMER } from './math.js';

const DISCLAIMER = `Estimates and advice, not a guarantee. ${MATH_DISCLAIMER}`;

export class ShoppingList {
  constructor(app) {
    this.app = app;
  }

  groups() {
    const app = this.app;
    return shoppingGroups(app.state.items, (p) => app.effective(p), [...app.pricedExtras(), ...(app.groundLines?.() ?? [])], app.joinParts?.() ?? []);
  }

  text() { return shoppingText(this.groups()); }

  open() {
    const app = this.app;
    const groups = this.groups();
    const total = shoppingTotal(groups);
    const body = h('div', { class: 'sim-shopping' }, h('h2', null, 'Shopping list'));
    if (!groups.length) body.appendChild(h('p', { class: 'sim-empty' }, 'Place some systems on the lot first.'));
    for (const g of groups) {
      body.appendChild(h('div', { class: 'sim-shop-group' },
        h('div', { class: 'sim-shop-head' }, h('strong', null, g.name), h('span', null, fmtRange(g.low, g.high))),
        g.rows.map((r) => h('div', { class: 'sim-shop-row' },
          h('div', { class: 'sim-shop-name' }, r.qty > 1 ? `${r.qty}× ${r.name}` : r.name,
            h('div', { class: 'sim-shop-sub' }, [r.vendor, ...r.links.map((l) => l.label)].filter(Boolean).join(' · '))),
          h('span', { class: 'sim-shop-price' }, fmtRange(r.unit * r.qty, r.unitHigh * r.qty)),
          webUrl(r.url) ? h('button', { type: 'button', class: 'sim-btn', onClick: () => app.open(r.url) }, 'Buy') : null))));
    }
    body.append(
      h('div', { class: 'sim-shop-total' }, h('strong', null, 'Total'), h('strong', null, fmtRange(total.low, total.high))),
      h('div', { class: 'sim-pop-row' },
        h('button', { type: 'button', class: 'sim-btn', onClick: () => this.copy() }, 'Copy list'),
        h('button', { type: 'button', class: 'sim-btn', onClick: () => this.saveCsv() }, 'Save CSV')),
      h('p', { class: 'sim-fine' }, DISCLAIMER),
      h('p', { class: 'sim-fine' }, AFFILIATE_DISCLOSURE),
    );
    app.openModal(body);
  }

  async copy() {
    const text = this.text();
    try {
      await navigator.clipboard.writeText(text);
      this.app.toast('Shopping list copied');
      return true;
    } catch {
      const area = h('textarea', { style: 'position:fixed;left:-9999px;top:0', readonly: true });
      area.value = text;
      document.body.appendChild(area);
      area.select();
      let ok = false;
      try { ok = document.execCommand('copy'); } catch { ok = false; }
      area.remove();
      this.app.toast(ok ? 'Shopping list copied' : 'Copy failed');
      return ok;
    }
  }

  saveCsv() {
    const blob = new Blob([shoppingCsv(this.groups())], { type: 'text/csv' });
    const url = URL.createObjectURL(blob);
    const a = h('a', { href: url, download: CSV_NAME });
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 2000);
    this.app.toast('Saved shopping list CSV');
  }
}

