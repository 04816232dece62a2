// Checks that the flow view draws the same diagram as an earlier version of
// itself: both views (this tree's flows/view.js and the one at a git
// revision) draw the bench's lot of 200 things and a few random lots in
// Chromium, this tree's also after drawing the lot before and after drawing
// the same lot with another card selected, marked and without pictures; the
// drawings, legends and footers are compared as serialized markup, text
// nodes counted. Prints each lot's verdict and exits non-zero on any
// difference.
// Run: node bench/ui-flow-same.mjs <revision> (the version to compare with).
import { execFileSync } from 'node:child_process';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch, serveStatic } from '../app/ui/tests/browser/support.js';

const root = resolve(fileURLToPath(new URL('..', import.meta.url)));
const ui = join(root, 'app/ui');
const rev = process.argv[2];
if (!rev) {
  console.error('usage: node bench/ui-flow-same.mjs <revision>');
  process.exit(2);
}
// the earlier view, its imports pointed at this tree's modules
const before = execFileSync('git', ['-C', root, 'show', `${rev}:app/ui/src/sim/flows/view.js`], { encoding: 'utf8' })
  .replace(/from '\.\.\//g, "from '/src/sim/").replace(/from '\.\//g, "from '/src/sim/flows/");

// this tree's interface sources, with the earlier view beside them
const server = await serveStatic(ui, {
  texts: { '/': ['text/html', '<!doctype html><meta charset="utf-8"><body></body>'], '/before/view.js': ['text/javascript', before] },
});
const { url } = server;

// Lots: [seed, things, people, joins, odd names, pictures]; the first is the bench's.
const LOTS = [[2026, 200, 4, 400, false, false], [7, 0, 0, 0, false, false], [11, 6, 1, 4, true, true], [23, 40, 3, 60, true, false],
  [91, 120, 6, 300, false, true], [5, 25, 0, 10, true, true]];

const browser = await launch();
let bad = 0;
try {
  const page = await browser.newPage({ viewport: { width: 1380, height: 860 } });
  page.on('pageerror', (e) => console.error('page error:', e.message));
  await page.goto(url);
  const results = await page.evaluate(async (lots) => {
    const { byId } = await import('/src/sim/catalog/catalog.js');
    const { designBalance } = await import('/src/sim/flows/index.js');
    const now = await import('/src/sim/flows/view.js');
    const then = await import('/before/view.js');
    const out = [];
    let prev = null;
    for (const [first, count, people, joinCount, odd, pictures] of lots) {
      let seed = first;
      const rand = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
      const ids = [...byId.keys()].filter((id) => !id.startsWith('custom:') && !id.startsWith('pack:') && byId.get(id).category !== 'Landscape');
      const items = Array.from({ length: count }, (_, i) => ({ uid: `t${String(i).padStart(6, '0')}`, id: ids[Math.floor(rand() * ids.length)] }));
      const kinds = ['gutter', 'link', 'pv', 'cord', 'hose', 'drain'];
      const joins = Array.from({ length: joinCount }, (_, i) => ({
        kind: kinds[i % kinds.length], from: items[Math.floor(rand() * count)].uid, to: items[Math.floor(rand() * count)].uid,
      }));
      // names as a saved design or pack may bring them: markup, quotes, ampersands
      const placed = items.map((p, i) => {
        const item = byId.get(p.id);
        return { uid: p.uid, item: odd && i % 3 === 0 ? { ...item, name: `<b>${item.name}</b> & "Mo's" <script>x</script>` } : item };
      });
      const county = first === 2026 ? { solar_kwh_m2_day: 4.2, rainfall_in: 38, temp_min_f: 22, temp_max_f: 88 }
        : { solar_kwh_m2_day: 2 + rand() * 4, rainfall_in: Math.round(rand() * 60), temp_min_f: Math.round(rand() * 40 - 10), temp_max_f: 90 };
      const { graph } = designBalance(placed, { county, people, joins });
      const selected = count ? items[Math.floor(rand() * count)].uid : null;
      const other = count ? items[Math.floor(rand() * count)].uid : null;
      const thumb = (b) => (pictures && b.length % 2 ? `data:image/png;base64,${b}` : null);
      // steps: [graph, selected, thumb, hide] drawings before the last one,
      // each followed by marking `other` and, with hide, hiding the view
      const draw = (View, steps) => {
        const host = document.createElement('div');
        host.style.cssText = 'position:relative;width:1200px;height:800px';
        document.body.append(host);
        let pictureOf = thumb;
        const view = new View(host, { thumb: (b) => pictureOf(b), insets: () => ({ l: 10, r: 20, t: 30, b: 40 }) });
        for (const [g, sel, t, hide] of steps) {
          pictureOf = t;
          view.update(g, sel);
          view.mark(other);
          if (hide) view.clear();
        }
        pictureOf = thumb;
        view.update(graph, selected);
        const texts = document.createTreeWalker(view.el, NodeFilter.SHOW_TEXT);
        let n = 0;
        while (texts.nextNode()) n++;
        const s = new XMLSerializer();
        const seen = { world: s.serializeToString(view.world), legend: view.chips.innerHTML, foot: view.foot.innerHTML, texts: n, transform: view.world.getAttribute('transform') };
        view.dispose();
        host.remove();
        return seen;
      };
      const a = draw(then.FlowView, []);
      // drawn fresh; after the lot before, hidden in between and not; after
      // itself with another card selected and no pictures yet
      const b = draw(now.FlowView, []);
      const c = draw(now.FlowView, prev ? [[prev, null, () => null, true]] : []);
      const e = draw(now.FlowView, prev ? [[prev, other, thumb, false]] : []);
      const d = draw(now.FlowView, [[graph, other, () => null, false], [graph, selected, thumb, true]]);
      prev = graph;
      const diff = [];
      let where = '';
      for (const [name, x] of [['fresh', b], ['after the lot before', c], ['after the lot before, shown', e], ['after itself', d]]) {
        const keys = Object.keys(a).filter((k) => a[k] !== x[k]);
        if (!keys.length) continue;
        diff.push(`${name}: ${keys.join(', ')}`);
        if (keys.includes('world') && !where) {
          let at = 0;
          while (a.world[at] === x.world[at]) at++;
          where = `before: …${a.world.slice(Math.max(0, at - 80), at + 80)}…\n   now: …${x.world.slice(Math.max(0, at - 80), at + 80)}…`;
        }
      }
      out.push({
        lot: `seed ${first}, ${count} things, ${people} people, ${joinCount} joins${odd ? ', odd names' : ''}${pictures ? ', pictures' : ''}`,
        cards: graph.nodes.length, edges: graph.edges.length, chars: b.world.length, texts: b.texts, diff,
        pictures: (b.world.match(/<image /g) ?? []).length, markup: (b.world.match(/&lt;b&gt;/g) ?? []).length,
        where,
      });
    }
    return out;
  }, LOTS);
  for (const r of results) {
    if (r.diff.length) bad++;
    console.log(`${r.diff.length ? 'DIFFERENT' : 'same'}: ${r.lot} (${r.cards} cards, ${r.edges} edges, ${r.chars} characters, ${r.texts} text nodes, ${r.pictures} pictures, ${r.markup} names with markup as text)${r.diff.length ? ` in ${r.diff.join('; ')}\n${r.where}` : ''}`);
  }
} finally {
  await browser.close();
  await server.close();
}
process.exit(bad ? 1 : 0);
