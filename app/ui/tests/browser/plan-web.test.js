// The Plan page in the built web edition: no typesetting engine, so the
// export offers the plan data instead.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { webEdition } from './support.js';

const web = webEdition();

test('web edition: the export dialog hands over the plan data as JSON', async () => {
  const ctx = await web.browser.newContext({ viewport: { width: 1380, height: 880 }, acceptDownloads: true });
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.addInitScript(() => {
    if (!localStorage.getItem('quorvel.plan')) {
      localStorage.setItem('quorvel.plan', JSON.stringify({ started: true, title: 'Our Plan: 2027!', why: { motives: ['Work less'] } }));
    }
  });
  await page.goto(`${web.server.url}/#/plan`);
  await page.waitForSelector('.pl-dash');
  assert.equal(await page.textContent('.pl-next-step h3'), 'Say your why in a sentence or two');
  await page.click('.pl-export');
  await page.waitForSelector('.pl-export-dialog');
  assert.equal(await page.textContent('.pl-export-dialog h2'), 'PDF export is available in the desktop app.');
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('button:text-is("Download plan data (.json)")')]);
  assert.equal(download.suggestedFilename(), 'Quorvel-Our-Plan-2027.json');
  const doc = JSON.parse(readFileSync(await download.path(), 'utf8'));
  assert.deepEqual([doc.title, doc.why.motives, doc.progress.why], ['Our Plan: 2027!', ['Work less'], { done: 1, total: 2 }]);
  await page.click('.pl-export-dialog button:text-is("OK")');
  await page.waitForSelector('.pl-export-dialog', { state: 'detached' });
  assert.equal(await page.isEnabled('.pl-export'), true);
  assert.deepEqual(errors, []);
  await ctx.close();
});
