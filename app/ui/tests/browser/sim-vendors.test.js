// The brand products in the web edition: the showroom review lot, every
// product's thumbnail under Systems › Brands, and one product placed by a
// review address. Screenshots kept in test-output/.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { screenshot, simReady, webEdition, drawnPixels } from './support.js';
import { VENDOR_RECORDS } from '../../src/sim/models/vendors/records.js';

const web = webEdition();

async function open(query) {
  const ctx = await web.browser.newContext({ viewport: { width: 1380, height: 860 } });
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(`${web.server.url}/sim.html?nocounty&${query}`);
  await simReady(page, { timeout: 60000 });
  return { ctx, page, errors };
}

test('?vendors: the showroom lot, and every product under Brands with its picture, group position and note', { timeout: 120000 }, async () => {
  const { ctx, page, errors } = await open('vendors');
  await page.waitForTimeout(1500);
  await screenshot(page, 'sim-vendors-showroom');
  await page.getByRole('button', { name: 'Systems' }).click();
  await page.click(`.sim-mark[data-mark="Brands"]`);
  const ids = VENDOR_RECORDS.map((r) => r.id);
  for (const id of ids) await page.waitForSelector(`.sim-tile[data-id="${id}"] img`, { timeout: 60000 });
  const tiles = await page.$$eval('.sim-tile', (els) => els.map((e) => ({ id: e.dataset.id, price: e.querySelector('.sim-tile-price').textContent, title: e.title })));
  assert.deepEqual(tiles.map((t) => t.id).sort(), [...ids].sort());
  for (const t of tiles) {
    assert.match(t.price, /^(\$[\d,]+|no published price)( · \d+ of \d+)?$/, t.id);
    assert.match(t.title, / — .+: \d+ of \d+ in our list\. [\d ×]+ cm/, t.id);
    assert.ok(await drawnPixels(page, `.sim-tile[data-id="${t.id}"] img`) > 500, `${t.id} has a drawn thumbnail`);
  }
  assert.match(await page.textContent('.sim-mark[data-mark="Brands"]'), new RegExp(`Brands\\s*${ids.length}`));
  await screenshot(page, 'sim-vendors-brands');
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('?vendor=<words of a name> places that product on the start design and selects it', { timeout: 120000 }, async () => {
  const r = VENDOR_RECORDS[0];
  const { ctx, page, errors } = await open(`vendor=${encodeURIComponent(r.model.toLowerCase())}`);
  await page.waitForSelector('.sim-root[data-selected]', { timeout: 10000 });
  assert.match(await page.textContent('.sim-insp-title strong'), new RegExp(r.model.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')));
  await screenshot(page, 'sim-vendors-one');
  assert.deepEqual(errors, []);
  await ctx.close();
});
