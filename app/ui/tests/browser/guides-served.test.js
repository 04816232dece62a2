// The Guides page against the real program: `quorvel --serve` over the free
// pack, the save dialog answered through /__serve/dialog, systems guides from
// a loopback stand-in for the maker's web API, and a stand-in PDF viewer
// registered as the default application so that "Open" can be observed.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { FREE_PACK, NOT_BUILT, PROGRAM, answerDialog, freePort, launch, recordingOpener, screenshot, serveProgram } from './support.js';

const skip = NOT_BUILT;

// A one-page PDF with a correct cross-reference table.
function tinyPdf(title) {
  const objects = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>',
    null,
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>',
  ];
  const text = `BT /F1 24 Tf 72 700 Td (${title}) Tj ET`;
  objects[3] = `<< /Length ${text.length} >>\nstream\n${text}\nendstream`;
  let out = '%PDF-1.4\n';
  const offsets = objects.map((body, i) => {
    const at = out.length;
    out += `${i + 1} 0 obj\n${body}\nendobj\n`;
    return at;
  });
  const xref = out.length;
  out += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  out += offsets.map((o) => `${String(o).padStart(10, '0')} 00000 n \n`).join('');
  out += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(out, 'latin1');
}

// The systems-guide download path of the web API, with one answer per slug.
function fakeApi() {
  const seen = [];
  const answers = {
    'solar-power': [200, 'application/pdf', tinyPdf('Off-grid solar')],
    'rainwater-catchment': [404, 'text/plain', 'no such guide'],
    'backyard-chickens': [500, 'text/plain', 'broken'],
    'vegetable-garden': [200, 'text/html', '<html>sign in first</html>'],
  };
  const server = createServer((req, res) => {
    seen.push(`${req.method} ${req.url}`);
    const m = /^\/api\/v1\/systems_guides\/([a-z0-9-]+)\/download$/.exec(req.url);
    const [status, type, body] = (m && answers[m[1]]) || [404, 'text/plain', 'not found'];
    res.writeHead(status, { 'Content-Type': type }).end(body);
  });
  return new Promise((ok) => server.listen(0, '127.0.0.1', () => ok({
    base: `http://127.0.0.1:${server.address().port}`,
    seen,
    close: () => new Promise((done) => server.close(done)),
  })));
}

let tmp;
let api;
let browser;
let served;
let opener;
let env;

before(async () => {
  if (skip) return;
  tmp = mkdtempSync(join(tmpdir(), 'qv-guides-'));
  opener = recordingOpener(tmp);
  api = await fakeApi();
  env = { ...opener.env, QUORVEL_API: api.base };
  served = await serveProgram(PROGRAM, ['--data-dir', join(tmp, 'data'), '--free-pack', FREE_PACK], undefined, env);
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await served?.stop();
  await api?.close();
  if (tmp) rmSync(tmp, { recursive: true, force: true });
});

// A page on the Guides route that notes every native command it sends.
async function guidesPage(url, hash = '#/guides') {
  const ctx = await browser.newContext({ viewport: { width: 1380, height: 900 } });
  const page = await ctx.newPage();
  const errors = [];
  const commands = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('request', (r) => {
    const m = /\/__ipc\/(.+)$/.exec(new URL(r.url()).pathname);
    if (m) commands.push({ name: decodeURIComponent(m[1]), args: r.postData() ? JSON.parse(r.postData()) : null });
  });
  await page.goto(url + hash);
  await page.waitForSelector('.guide-preview .guide-label');
  return { ctx, page, errors, commands };
}

const waitFor = async (fn, what) => {
  for (let i = 0; i < 100; i++) {
    if (fn()) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.fail(`timed out waiting for ${what}`);
};

test('a county guide from the address: cancel sends nothing; saved, its pages counted, opened and shown', { skip }, async () => {
  const { ctx, page, errors, commands } = await guidesPage(served.url, '#/guides?sku=guide:county:47001');
  assert.equal(await page.textContent('.guide-preview .guide-label'), 'Anderson County');
  assert.equal(await page.textContent('.guide-chosen-sub'), 'Tennessee · county guide');
  assert.equal(await page.textContent('.guide-estimate'), 'About 8 pages, focused on one county.');

  // Typesetting starts as the dialog opens. Cancelled: what was typeset is
  // dropped, no export and no toast.
  const ahead = () => commands.filter((c) => c.name === 'prepare_guide' || c.name === 'drop_prepared');
  await page.click('.guide-export');
  await waitFor(() => commands.some((c) => c.name === 'plugin:dialog|save'), 'the save dialog');
  await waitFor(() => commands.some((c) => c.name === 'drop_prepared'), 'the typeset guide to be dropped');
  assert.deepEqual(ahead(), [{ name: 'prepare_guide', args: { sku: 'guide:county:47001' } }, { name: 'drop_prepared', args: {} }]);
  assert.ok(commands.findIndex((c) => c.name === 'prepare_guide') < commands.findIndex((c) => c.name === 'plugin:dialog|save'));
  await page.waitForTimeout(300);
  assert.equal(commands.filter((c) => c.name === 'export_guide').length, 0);
  assert.equal(await page.locator('.toast').count(), 0);
  assert.deepEqual(commands.find((c) => c.name === 'plugin:dialog|save').args,
    { options: { defaultPath: 'Quorvel-Anderson-County-2026.pdf', filters: [{ name: 'PDF', extensions: ['pdf'] }] } });

  const out = join(tmp, 'saved', 'Quorvel-Anderson-County-2026.pdf');
  mkdirSync(join(tmp, 'saved'), { recursive: true });
  await answerDialog(served.url, out);
  // A fast machine can finish the export before the test reads the waiting
  // toast, so the page records what it shows while it is up.
  await page.evaluate(() => {
    window.seenWaiting = [];
    new MutationObserver(() => {
      const text = document.querySelector('.toast-wait .toast-text')?.textContent;
      if (text) window.seenWaiting.push({ text, busy: document.querySelector('.guide-export').getAttribute('aria-busy') });
    }).observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
  });
  await page.click('.guide-export');
  await page.waitForFunction(() => window.seenWaiting.length > 0 || document.querySelector('.toast-ok'));
  await screenshot(page, 'guides-rendering');
  await page.waitForSelector('.toast-ok', { timeout: 60000 });
  const waiting = await page.evaluate(() => window.seenWaiting);
  assert.ok(waiting.length > 0, 'the waiting toast showed');
  for (const w of waiting) assert.deepEqual(w, { text: 'Rendering Anderson County…', busy: 'true' });
  const message = await page.textContent('.toast-ok .toast-text');
  const m = /^Saved (\d+) pages to (.+)$/.exec(message);
  assert.ok(m, message);
  assert.equal(m[2], out);
  assert.equal(await page.locator('.toast-wait').count(), 0);
  assert.deepEqual(commands.filter((c) => c.name === 'export_guide').map((c) => c.args), [{ sku: 'guide:county:47001', path: out }]);
  assert.deepEqual(ahead().map((c) => c.name), ['prepare_guide', 'drop_prepared', 'prepare_guide']);
  const pages = /Pages:\s+(\d+)/.exec(execFileSync('pdfinfo', [out], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }))[1];
  assert.equal(pages, m[1]);
  assert.equal(await page.textContent('.guide-saved-text'), message);
  await screenshot(page, 'guides-saved');

  await page.getByRole('button', { name: 'Open' }).click();
  await waitFor(() => opener.opened().includes(out), 'the saved guide to open');
  await page.getByRole('button', { name: 'Show in folder' }).click();
  await waitFor(() => opener.opened().includes(join(tmp, 'saved')), 'the folder to open');

  // Another guide picked: the saved line of the last one goes.
  await page.click('.pick-tab:has-text("States")');
  await page.click('.pick-item[data-key="state:VT"]');
  assert.equal(await page.isHidden('.guide-saved'), true);
  assert.equal(await page.textContent('.guide-chosen-label'), 'Vermont');
  assert.equal(await page.locator('.toast-error').count(), 0);
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('systems guides: Read downloads from the service and opens; failures show the native text', { skip }, async () => {
  const { ctx, page, errors } = await guidesPage(served.url);
  assert.equal(await page.locator('.sg-card').count(), 50);
  const read = (slug) => page.click(`.sg-card[data-slug="${slug}"] .sg-read`);

  await read('solar-power');
  const cached = join(tmp, 'data', 'guides', 'solar-power.pdf');
  await waitFor(() => opener.opened().includes(cached), 'the systems guide to open');
  assert.ok(readFileSync(cached).subarray(0, 4).equals(Buffer.from('%PDF')));
  assert.ok(api.seen.includes('GET /api/v1/systems_guides/solar-power/download'), api.seen.join(', '));

  for (const [slug, text] of [
    ['rainwater-catchment', 'download failed (HTTP 404 Not Found)'],
    ['backyard-chickens', 'download failed (HTTP 500 Internal Server Error)'],
    ['vegetable-garden', 'The guide download was not a PDF'],
  ]) {
    await read(slug);
    await page.waitForSelector('.toast-error');
    assert.equal(await page.textContent('.toast-error .toast-text'), text);
    await page.locator('.toast').evaluateAll((ts) => ts.forEach((t) => t.remove()));
    assert.equal(existsSync(join(tmp, 'data', 'guides', `${slug}.pdf`)), false);
  }

  // The palette lists the guides by title, subtitle and pillar.
  await page.keyboard.press('Control+k');
  await page.fill('.pal-input', 'solar');
  await page.waitForSelector('.pal-item >> text=Off-grid solar');
  const labels = await page.locator('.pal-item').evaluateAll((items) => items.map((i) => [i.querySelector('.pal-label').textContent, i.querySelector('.pal-sub').textContent]));
  const systems = labels.filter(([, sub]) => sub === 'System · design it in the Simulator').map(([l]) => l);
  assert.deepEqual(systems, ['Off-grid solar', 'Wells and hand pumps', 'Portable power stations', 'Solar hot water', 'Solar ovens']);
  await page.keyboard.press('Escape');

  // The state picker: an abbreviation query, and the estimate once get_state answers.
  await page.fill('.pick-search', 'tx');
  await page.waitForFunction(() => document.querySelectorAll('.pick-item').length === 1);
  assert.equal(await page.getAttribute('.pick-item', 'data-key'), 'state:TX');
  await page.click('.pick-item[data-key="state:TX"]');
  await page.waitForFunction(() => document.querySelector('.guide-estimate')?.textContent.startsWith('About 264'));
  assert.equal(await page.textContent('.guide-estimate'), 'About 264 pages (254 counties). Prints well on Letter or A4.');
  await screenshot(page, 'guides-page');
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('without a pack and without the service: the no-pack panel, the export\'s error and the client\'s message', { skip }, async () => {
  const closed = await freePort();
  const offline = await serveProgram(PROGRAM, ['--data-dir', join(tmp, 'data-offline'), '--free-pack', join(tmp, 'missing.sqlite')],
    undefined, { ...env, QUORVEL_API: `http://127.0.0.1:${closed}` });
  try {
    const { ctx, page, errors } = await guidesPage(offline.url);
    assert.equal(await page.textContent('.guide-label'), 'TN');
    await page.waitForSelector('.pick-list .nopack');
    await answerDialog(offline.url, join(tmp, 'never.pdf'));
    await page.click('.guide-export');
    await page.waitForSelector('.toast-error');
    assert.equal(await page.textContent('.toast-error .toast-text'), 'No data pack is open');
    assert.equal(existsSync(join(tmp, 'never.pdf')), false);
    await page.locator('.toast').evaluateAll((ts) => ts.forEach((t) => t.remove()));

    await page.click('.sg-card[data-slug="solar-power"] .sg-read');
    await page.waitForSelector('.toast-error');
    const text = await page.textContent('.toast-error .toast-text');
    // The HTTP client's own words name the address it could not reach.
    assert.ok(text.includes(`127.0.0.1 port ${closed}`), text);
    assert.equal(await page.getAttribute('.sg-card[data-slug="solar-power"] .sg-read', 'aria-busy'), null);
    assert.deepEqual(errors, []);
    await ctx.close();
  } finally {
    await offline.stop();
  }
});
