// Accessibility of the main pages against the real program on the free pack:
// axe-core's WCAG 2 A and AA rules, in the light and the dark theme.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { NOT_BUILT, screenshot, startServed } from './support.js';

const skip = NOT_BUILT;
const AXE = skip ? '' : readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

// Each page with what shows it is drawn.
const PAGES = [
  ['plan', '/plan', '.pl-hero'],
  ['explore', '/explore', '.tbody [role="row"][aria-rowindex="2"]'],
  ['guides', '/guides', '.guide-cover'],
  ['state', '/state/TX', '.tbody [role="row"][aria-rowindex="2"]'],
  ['places', '/places', '.plc-hero'],
  ['connect', '/connect', '.cx-head'],
  ['library', '/library', '.pack-id'],
  ['brain-trust', '/brain-trust', '.bt-head'],
  ['help', '/help', '.help-num'],
  ['map', '/map', '.legend[data-layer]:not(.busy)'],
];

let served;
before(async () => {
  if (!skip) served = await startServed('qv-a11y-');
});
after(async () => { await served?.close(); });

async function violations(page) {
  return page.evaluate(async () => {
    const result = await window.axe.run(document, { runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] } });
    return result.violations.map((v) => ({
      id: v.id,
      nodes: v.nodes.slice(0, 4).map((n) => `${n.target.join(' ')}: ${n.failureSummary.split('\n').slice(1).join(' ').slice(0, 200)}`),
      count: v.nodes.length,
    }));
  });
}

for (const theme of ['light', 'dark']) {
  test(`axe: the main pages in the ${theme} theme have no WCAG 2 A or AA violation`, { skip }, async () => {
    const ctx = await served.browser.newContext({ viewport: { width: 1380, height: 880 } });
    await ctx.addInitScript((t) => localStorage.setItem('quorvel.theme.v2', JSON.stringify(t)), theme);
    // Injected by the browser, outside the page's content security policy.
    await ctx.addInitScript({ content: AXE });
    const page = await ctx.newPage();
    const found = [];
    for (const [name, path, ready] of PAGES) {
      await page.goto(`${served.url}#${path}`);
      await page.waitForSelector(ready, { timeout: 20000 });
      await page.waitForFunction(() => !document.querySelector('.qv-loading'), null, { timeout: 20000 });
      // Entrance transitions settle before colours are measured.
      await page.waitForTimeout(700);
      for (const v of await violations(page)) found.push(`${name}: ${v.id} ×${v.count}\n    ${v.nodes.join('\n    ')}`);
      if (theme === 'dark' && name === 'explore') await screenshot(page, 'a11y-explore-dark');
    }
    assert.deepEqual(found, []);
    await ctx.close();
  });
}
