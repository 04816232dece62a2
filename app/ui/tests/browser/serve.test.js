// The real interface against the real native side: `quorvel --serve` with a
// small fixture pack, driven in Chromium.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { launch, screenshot, UI_DIR } from './support.js';

const BUILD = process.env.QV_BUILD_DIR ?? resolve(UI_DIR, '../../build');
const PROGRAM = join(BUILD, 'app/quorvel');
const QVPACK = join(BUILD, 'tools/qvpack/qvpack');

function serveSupported() {
  if (!existsSync(PROGRAM)) return false;
  try {
    return execFileSync(PROGRAM, ['--help'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }).includes('--serve');
  } catch (e) {
    return String(e.stdout ?? '').includes('--serve') || String(e.stderr ?? '').includes('--serve');
  }
}
const skip = serveSupported() ? false : 'this build has no `quorvel --serve`';

// Names and codes only: enough for the pack store to open and count.
const SCHEMA = `
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT);
CREATE TABLE states(fips TEXT, abbr TEXT, name TEXT);
CREATE TABLE counties(fips TEXT, name TEXT, full_name TEXT, state TEXT, score_overall REAL, hazards TEXT);
CREATE TABLE cities(county_fips TEXT, name TEXT, state TEXT, population INTEGER);
INSERT INTO states VALUES ('47', 'TN', 'Tennessee');
INSERT INTO counties VALUES ('47001', 'Anderson', 'Anderson County, TN', 'TN', NULL, NULL),
                            ('47037', 'Davidson', 'Davidson County, TN', 'TN', NULL, NULL);
INSERT INTO cities VALUES ('47037', 'Nashville', 'TN', NULL);
`;

let tmp;
let browser;

function sqlite(file, sql) {
  execFileSync('sqlite3', [file], { input: sql });
}

before(async () => {
  if (skip) return;
  tmp = mkdtempSync(join(tmpdir(), 'qv-ui-serve-'));
  sqlite(join(tmp, 'free.sqlite'), SCHEMA + "INSERT INTO meta VALUES ('year', '2026');");
  sqlite(join(tmp, 'pack.sqlite'), SCHEMA + "INSERT INTO meta VALUES ('scope', 'all');");
  execFileSync(QVPACK, ['--year', '2026', join(tmp, 'pack.sqlite'), join(tmp, 'us-2026.qvpack')]);
  execFileSync('sh', ['-c', `printf 'not a pack at all, just text that is long enough' > ${join(tmp, 'notes.qvpack')}`]);
  browser = await launch();
});
after(async () => {
  await browser?.close();
  if (tmp) rmSync(tmp, { recursive: true, force: true });
});

function freePort() {
  return new Promise((ok) => {
    const s = createServer().listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => ok(port));
    });
  });
}

// Starts the program and answers the address it prints.
async function serve(args, port) {
  const child = spawn(PROGRAM, ['--serve', String(port ?? await freePort()), ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
  let err = '';
  child.stderr.on('data', (d) => { err += d; });
  const url = await new Promise((ok, fail) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = /serving (http:\/\/127\.0\.0\.1:\d+\/\?token=\S+)/.exec(out);
      if (m) ok(m[1]);
    });
    child.on('exit', (code) => fail(new Error(`quorvel --serve exited ${code}: ${err}`)));
  });
  return { url, stop: () => new Promise((ok) => { child.once('exit', ok); child.kill('SIGTERM'); }) };
}

async function pillText(page, text) {
  await page.waitForFunction((t) => document.querySelector('.pack-pill')?.textContent === t, text);
}

test('served: the free pack shows in the pill; no pack at all says so', { skip }, async () => {
  const data = mkdtempSync(join(tmp, 'data-'));
  const s = await serve(['--data-dir', data, '--free-pack', join(tmp, 'free.sqlite')]);
  const ctx = await browser.newContext({ viewport: { width: 1380, height: 880 } });
  const page = await ctx.newPage();
  await page.goto(s.url);
  await pillText(page, 'Free 2026 data');
  assert.equal(await page.getAttribute('.pack-pill', 'title'), 'County numbers are state averages.');
  await screenshot(page, 'served-free-pack');
  await ctx.close();
  await s.stop();

  const none = await serve(['--data-dir', data, '--free-pack', join(tmp, 'missing.sqlite')]);
  const ctx2 = await browser.newContext();
  const page2 = await ctx2.newPage();
  await page2.goto(none.url);
  await pillText(page2, 'No pack installed');
  await ctx2.close();
  await none.stop();
});

test('served: the theme survives a restart of the program', { skip }, async () => {
  const data = mkdtempSync(join(tmp, 'data-'));
  const port = await freePort();
  const ctx = await browser.newContext();
  let s = await serve(['--data-dir', data, '--free-pack', join(tmp, 'free.sqlite')], port);
  let page = await ctx.newPage();
  await page.goto(s.url);
  await page.getByRole('switch').click();
  assert.equal(await page.getAttribute('html', 'data-theme'), 'dark');
  await page.close();
  await s.stop();
  s = await serve(['--data-dir', data, '--free-pack', join(tmp, 'free.sqlite')], port);
  page = await ctx.newPage();
  await page.goto(s.url);
  await page.waitForSelector('.rail');
  assert.equal(await page.getAttribute('html', 'data-theme'), 'dark');
  await ctx.close();
  await s.stop();
});
