// The Brain Trust in Chromium over the built web edition: the index and its
// stored filter, a thinker in both views, the claim in the address, and the
// position web on the profile page.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { UI_DIR, screenshot, serveStatic, webEdition } from './support.js';

const web = webEdition();

async function open(path, width = 1380) {
  const ctx = await web.browser.newContext({ viewport: { width, height: 900 } });
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(web.server.url + path);
  await page.waitForSelector('.rail');
  return { ctx, page, errors };
}

const cardNames = (page) => page.locator('.bt-card h4').allTextContents();

test('index: search, tabs and themes filter the cards and the filter is kept', async () => {
  const { ctx, page, errors } = await open('/#/brain-trust');
  await page.waitForSelector('.bt-card');
  const total = (await cardNames(page)).length;
  assert.ok(total > 3);
  assert.equal(await page.textContent('.bt-count'), `${total} of ${total}`);
  assert.equal(await page.textContent('.bt-card[data-id="bill-mollison"] .bt-card-meta'), 'In the research queue');
  assert.match(await page.textContent('.bt-card[data-id="henry-david-thoreau"] .bt-card-meta'), /^\d+ claims · \d+ quotes$/);
  await screenshot(page, 'braintrust-index');

  await page.fill('.bt-search', 'PERMACULTURE');
  assert.deepEqual(await cardNames(page), ['Bill Mollison', 'David Holmgren']);
  await page.fill('.bt-search', '');
  await page.getByRole('tab', { name: 'Mapped' }).click();
  assert.deepEqual(await cardNames(page), ['Henry David Thoreau', 'Ralph Waldo Emerson', 'Adam Smith']);
  await page.locator('.bt-chip', { hasText: 'Technology' }).click();
  assert.deepEqual(await cardNames(page), ['Henry David Thoreau', 'Ralph Waldo Emerson']);
  assert.equal(await page.textContent('.bt-count'), `2 of ${total}`);
  await page.fill('.bt-search', 'nobody by this name');
  assert.equal(await page.textContent('.bt-none'), 'Nobody matches. Try another theme or word.');
  await page.fill('.bt-search', '');

  // The filter survives a reload; clicking the chosen theme clears it.
  await page.reload();
  await page.waitForSelector('.bt-card');
  assert.deepEqual(JSON.parse(await page.evaluate(() => localStorage.getItem('quorvel.braintrust.filter.v1'))), { q: '', theme: 'technology', only: true });
  assert.deepEqual(await cardNames(page), ['Henry David Thoreau', 'Ralph Waldo Emerson']);
  await page.locator('.bt-chip', { hasText: 'Technology' }).click();
  assert.equal((await cardNames(page)).length, 3);

  await page.locator('.bt-card[data-id="adam-smith"]').click();
  await page.waitForSelector('.bt-thinker[data-thinker="adam-smith"]');
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('thinker: the claim map follows clicks in the address; the outline is kept as the view', async () => {
  const { ctx, page, errors } = await open('/#/brain-trust/henry-david-thoreau?claim=c99');
  await page.waitForSelector('.bt-map');
  // An unknown claim selects the first primary claim, opened on its children.
  assert.equal(await page.getAttribute('.bt-node.sel', 'data-claim'), 'c1');
  assert.equal(await page.textContent('.bt-detail-title'), 'The cost of a thing is life');
  assert.equal(await page.locator('.bt-node[data-claim="c1.1"]').count(), 1);
  assert.equal(await page.textContent('.bt-node[data-claim="c2"] .bt-more'), '+2');
  assert.match(await page.textContent('.bt-verified'), /^(\d+) of \1 quotes verified word for word$/);
  await screenshot(page, 'braintrust-thinker-map');

  await page.click('.bt-node[data-claim="c2"]');
  await page.waitForFunction(() => location.hash === '#/brain-trust/henry-david-thoreau?claim=c2');
  assert.equal(await page.locator('.bt-node[data-claim="c2.1"]').count(), 1);
  // A second click on the selected node closes it; the root drops the query.
  await page.click('.bt-node[data-claim="c2"]');
  assert.equal(await page.locator('.bt-node[data-claim="c2.1"]').count(), 0);
  await page.click('.bt-node[data-claim="root"]');
  await page.waitForFunction(() => location.hash === '#/brain-trust/henry-david-thoreau');
  assert.equal(await page.textContent('.bt-detail-title'), 'Root claim');

  await page.getByRole('tab', { name: 'Outline' }).click();
  await page.waitForSelector('.bt-outline');
  assert.equal(await page.evaluate(() => localStorage.getItem('quorvel.braintrust.view.v1')), '"outline"');
  const firstOpen = await page.locator('.bt-outline > details').evaluateAll((d) => d.map((x) => x.open));
  assert.ok(firstOpen.length >= 5 && firstOpen.every(Boolean));
  assert.equal(await page.locator('.bt-outline-item.d2[open]').count(), 0);
  assert.equal(await page.textContent('.bt-outline > details:first-child .bt-outline-n'), '1');
  await screenshot(page, 'braintrust-thinker-outline');
  await page.reload();
  await page.waitForSelector('.bt-outline');
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('thinker: a narrow window opens the outline; a queued thinker is not mapped yet; a bad id says so', async () => {
  const { ctx, page, errors } = await open('/#/brain-trust/ralph-waldo-emerson', 700);
  await page.waitForSelector('.bt-outline');
  assert.equal(await page.locator('.bt-map').count(), 0);
  await page.goto(`${web.server.url}/#/brain-trust/wendell-berry`);
  await page.waitForSelector('.bt-not-mapped');
  assert.match(await page.textContent('.bt-not-mapped p'), /^Wendell Berry is in the research queue\./);
  await page.goto(`${web.server.url}/#/brain-trust/no-such-person`);
  await page.waitForSelector('.bt-error');
  assert.equal(await page.textContent('.bt-error h2'), "Couldn't load this thinker");
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('profile: the position web grows on click, closes on a second click and switches lens', async () => {
  const { ctx, page, errors } = await open('/#/brain-trust/quorvel');
  await page.waitForSelector('.bt-web-svg .wn');
  const shown = () => page.locator('.bt-web-svg .wn').count();
  const positions = await shown();
  assert.ok(positions > 2);
  const first = page.locator('.bt-web-svg .wn.k-position').first();
  await first.click();
  await page.waitForFunction((n) => document.querySelectorAll('.bt-web-svg .wn').length > n, positions);
  assert.ok(await page.locator('.bt-web-svg .wn.k-thinker').count() > 0);
  assert.equal(await page.textContent('.bt-web-panel h4'), 'Count every cost in hours of life');
  assert.deepEqual(await page.locator('.bt-web-crumbs .bt-crumb').allTextContents(), ['Quorvel', 'Count every cost in hours of life']);
  await page.locator('.bt-web-svg .wn.k-thinker').first().click();
  await page.waitForSelector('.bt-web-svg .wn.k-claim');
  await page.waitForTimeout(1300);
  await screenshot(page, 'braintrust-position-web');
  await page.locator('.bt-web-svg .wn.k-position').first().click();
  await page.locator('.bt-web-svg .wn.k-position').first().click();
  await page.waitForFunction((n) => document.querySelectorAll('.bt-web-svg .wn').length === n, positions);
  // Positions are placed by the simulation: no coordinate is NaN.
  const transforms = await page.locator('.bt-web-svg .wn').evaluateAll((gs) => gs.map((g) => g.getAttribute('transform')));
  assert.ok(transforms.every((t) => /^translate\(-?\d+(\.\d)?,-?\d+(\.\d)?\)$/.test(t)));

  await page.getByRole('tab', { name: 'Buckets' }).click();
  await page.waitForSelector('.bt-web-svg .wn.k-bucket');
  assert.equal(await page.locator('.bt-web-svg .wn.k-position').count(), 0);
  assert.ok(await page.locator('.bt-bricks details').count() > 0);
  assert.ok(await page.locator('.bt-dissent-card').count() > 0);
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('outside links open only http and https addresses; anything else stays text', async () => {
  const sources = await serveStatic(UI_DIR);
  const ctx = await web.browser.newContext();
  const page = await ctx.newPage();
  try {
    await page.goto(`${sources.url}/tests/browser/blank.html`);
    const tags = await page.evaluate(async () => {
      const { outLink } = await import('/src/braintrust/cards.js');
      return ['https://example.org/a', 'HTTP://example.org', 'javascript:alert(1)', 'file:///etc/passwd', 'qv://localhost/x', ' data:text/html,x', '']
        .map((u) => { const el = outLink(u, 'x'); return [el.tagName, el.getAttribute('href')]; });
    });
    assert.deepEqual(tags, [['A', 'https://example.org/a'], ['A', 'http://example.org/'],
      ['SPAN', null], ['SPAN', null], ['SPAN', null], ['SPAN', null], ['SPAN', null]]);
  } finally {
    await ctx.close();
    await sources.close();
  }
});
