// Browser test support: Debian's chromium driven by playwright-core, and a
// small static server for the built web edition and the source modules.
import { chmodSync, createReadStream, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { spawn } from 'node:child_process';
import { createServer } from 'node:http';
import { createServer as createNetServer } from 'node:net';
import { tmpdir } from 'node:os';
import { inflateSync } from 'node:zlib';
import { extname, join, normalize, resolve } from 'node:path';
import { after, before } from 'node:test';
import { startSimFakes } from '../../../../tools/sim-fakes/server.mjs';
import { chromium } from 'playwright-core';
import { SIM_SERVICES } from '../../src/data/settings.js';

export const UI_DIR = resolve(import.meta.dirname, '../..');
export const OUT_DIR = join(UI_DIR, 'test-output');

// The built program and free pack the served suites run against.
export const BUILD = process.env.QV_BUILD_DIR ?? resolve(UI_DIR, '../../build');
export const PROGRAM = join(BUILD, 'app/quorvel');
export const FREE_PACK = join(BUILD, 'app/resources/free-2026.sqlite');
// Only a tree that was never built skips them.
export const NOT_BUILT = existsSync(PROGRAM) && existsSync(FREE_PACK) ? false : `no program or free pack under ${BUILD}`;

const FLAGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic',
  '--enable-unsafe-swiftshader'];

export function launch() {
  return chromium.launch({ executablePath: '/usr/bin/chromium', args: FLAGS });
}

const TYPES = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.json': 'application/json',
  '.svg': 'image/svg+xml', '.woff2': 'font/woff2', '.woff': 'font/woff', '.png': 'image/png',
};

// Serves a folder on loopback; unknown paths answer index.html when spa is set.
// texts: paths answered with a text of their own, {path: [type, text]}.
export function serveStatic(dir, { spa = false, texts = {} } = {}) {
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (Object.hasOwn(texts, path)) { res.writeHead(200, { 'Content-Type': texts[path][0] }).end(texts[path][1]); return; }
    let file = normalize(join(dir, path));
    if (!file.startsWith(dir)) { res.writeHead(403).end(); return; }
    if (existsSync(file) && statSync(file).isDirectory()) file = join(file, 'index.html');
    if (!existsSync(file)) {
      if (!spa) { res.writeHead(404).end('not found'); return; }
      file = join(dir, 'index.html');
    }
    res.writeHead(200, { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream' });
    createReadStream(file).pipe(res);
  });
  return new Promise((ok) => server.listen(0, '127.0.0.1', () => ok({
    url: `http://127.0.0.1:${server.address().port}`,
    close: () => new Promise((done) => server.close(done)),
  })));
}

export async function screenshot(page, name) {
  mkdirSync(OUT_DIR, { recursive: true });
  await page.screenshot({ path: join(OUT_DIR, `${name}.png`) });
}

// Pixels of a page screenshot (8-bit RGB or RGBA PNG): rgb(x, y) → [r, g, b].
export function decodePng(buf) {
  const width = buf.readUInt32BE(16);
  const height = buf.readUInt32BE(20);
  const channels = { 2: 3, 6: 4 }[buf[25]];
  if (buf[24] !== 8 || !channels) throw new Error('not an 8-bit RGB or RGBA picture');
  const parts = [];
  for (let at = 8; at < buf.length;) {
    const len = buf.readUInt32BE(at);
    if (buf.toString('latin1', at + 4, at + 8) === 'IDAT') parts.push(buf.subarray(at + 8, at + 8 + len));
    at += len + 12;
  }
  const raw = inflateSync(Buffer.concat(parts));
  const stride = width * channels;
  const px = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let i = 0; i < stride; i++) {
      const v = raw[y * (stride + 1) + 1 + i];
      const a = i >= channels ? px[y * stride + i - channels] : 0;
      const b = y > 0 ? px[(y - 1) * stride + i] : 0;
      const c = i >= channels && y > 0 ? px[(y - 1) * stride + i - channels] : 0;
      const p = a + b - c;
      const paeth = Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c) ? a : Math.abs(p - b) <= Math.abs(p - c) ? b : c;
      px[y * stride + i] = (v + [0, a, b, (a + b) >> 1, paeth][filter]) & 255;
    }
  }
  return (x, y) => [...px.subarray(y * stride + x * channels, y * stride + x * channels + 3)];
}

// A stand-in for the shell's bridge: answers commands from a table of handlers
// and records every call, so desktop-mode behaviour can be driven from a test.
export function fakeBridgeScript(handlers) {
  return `(() => {
    const handlers = ${handlers};
    const calls = [];
    const listeners = new Map();
    window.__calls = calls;
    window.__emit = (name, payload) => (listeners.get(name) || []).forEach((f) => f({ event: name, id: 1, payload }));
    Object.defineProperty(window, '__QUORVEL__', { value: Object.freeze({
      ipcBase: 'ipc://localhost/',
      invoke(cmd, args) {
        calls.push([cmd, args]);
        const h = handlers[cmd];
        if (!h) return Promise.reject('Command ' + cmd + ' not found');
        try { return Promise.resolve(h(args, window)); } catch (e) { return Promise.reject(e); }
      },
      listen(name, fn) {
        if (!listeners.has(name)) listeners.set(name, []);
        listeners.get(name).push(fn);
        return Promise.resolve(() => listeners.set(name, listeners.get(name).filter((f) => f !== fn)));
      },
    }) });
  })();`;
}

// Waits for the simulator's first frame, then leaves the walk-through's
// opening card when it shows (a profile without a deployed plan, or
// "survey" in the address): "Skip to simulator »" by default, "Skip intro ›"
// with { skip: 'intro' } (the questionnaire then opens over the reel).
export async function simReady(page, { timeout = 30000, skip = 'sim' } = {}) {
  await page.waitForSelector('.sim-root[data-ready]', { timeout });
  const button = page.locator(`.sim-intro:not(.is-leaving) [data-skip="${skip}"]`);
  if (!(await button.count())) return false;
  await button.click();
  await page.waitForFunction(() => !document.querySelector('.sim-intro'));
  if (skip === 'sim') await page.waitForFunction(() => !document.querySelector('.sim-root.sim-surveying'));
  return true;
}

export function distWeb() {
  const dir = join(UI_DIR, 'dist-web');
  if (!existsSync(join(dir, 'index.html'))) throw new Error('app/ui/dist-web is missing: build first (scripts/build)');
  return dir;
}

// The built web edition for a whole suite: Chromium and a static server
// started before its tests and closed after them.
export function webEdition() {
  const web = { browser: null, server: null };
  before(async () => {
    web.browser = await launch();
    web.server = await serveStatic(distWeb(), { spa: true });
  });
  after(async () => {
    await web.browser?.close();
    await web.server?.close();
  });
  return web;
}

// A free local port for the program's development server.
export function freePort() {
  return new Promise((ok) => {
    const s = createNetServer().listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => ok(port));
    });
  });
}

// Starts `program --serve` and answers the address it prints; env adds to
// the program's environment (QUORVEL_API, for one).
// Unless a test names a service, the program's service address is a loopback
// port where nothing listens: the pages' background calls (the feedback badge)
// must never reach the real service from a test.
const NO_SERVICE = 'http://127.0.0.1:9';
// Nor do the simulator's lookups reach public services: every one is off
// unless a test points it somewhere (at tools/sim-fakes, say). The value of
// QV_SIM_SERVICES with the given services and every other one off.
export const simServicesOnly = (given = {}) =>
  JSON.stringify({ ...Object.fromEntries(Object.keys(SIM_SERVICES).map((name) => [name, ''])), ...given });
const NO_SIM_SERVICES = simServicesOnly();

// A suite's `quorvel --serve` with the named simulator services pointed at
// the loopback fakes and every other one off, started before its tests and
// closed after them. Answers {served, fakes}, filled in before the tests run.
export function servedWithFakes(prefix, names) {
  const run = { served: null, fakes: null };
  before(async () => {
    if (NOT_BUILT) return;
    run.fakes = await startSimFakes();
    const services = Object.fromEntries(names.map((n) => [n, run.fakes.services[n]]));
    run.served = await startServed(prefix, undefined, undefined, { QV_SIM_SERVICES: simServicesOnly(services) });
  });
  after(async () => { await run.served?.close(); await run.fakes?.close(); });
  return run;
}

export async function serveProgram(program, args, port, env = {}) {
  const child = spawn(program, ['--serve', String(port ?? await freePort()), ...args], {
    stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, QUORVEL_API: NO_SERVICE, QV_SIM_SERVICES: NO_SIM_SERVICES, ...env },
  });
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

// The next answer of the program's file dialogs, as a test sets it through
// `program --serve` (url: the address it printed). Like the page's bridge it
// sends the token header and the server's own origin.
export async function answerDialog(url, answer) {
  const u = new URL(url);
  const r = await fetch(`${u.origin}/__serve/dialog`, {
    method: 'POST',
    headers: { 'X-Qv-Token': u.searchParams.get('token'), Origin: u.origin },
    body: JSON.stringify(answer),
  });
  if (r.status !== 200) throw new Error(`the dialog answer was refused: ${r.status} ${await r.text()}`);
}

// `program --serve` on a free pack with a fresh data folder (a temporary folder
// named from prefix), and Chromium; close() stops both and removes the folder.
// env adds to the program's environment.
export async function startServed(prefix, program = PROGRAM, freePack = FREE_PACK, env = {}) {
  const tmp = mkdtempSync(join(tmpdir(), prefix));
  let server;
  let browser;
  const close = async () => {
    await browser?.close();
    await server?.stop();
    rmSync(tmp, { recursive: true, force: true });
  };
  try {
    server = await serveProgram(program, ['--data-dir', join(tmp, 'data'), '--free-pack', freePack], undefined, env);
    browser = await launch();
  } catch (e) {
    await close();
    throw e;
  }
  return { url: server.url, browser, close };
}

// A default application for PDFs and folders, in its own XDG folders under dir,
// that only notes what it was asked to open. env goes to the program; with no
// session bus, "Show in folder" falls back to opening the folder.
export function recordingOpener(dir) {
  const log = join(dir, 'opened.txt');
  const share = join(dir, 'share');
  const config = join(dir, 'config');
  mkdirSync(join(share, 'applications'), { recursive: true });
  mkdirSync(config, { recursive: true });
  const viewer = join(dir, 'viewer.sh');
  writeFileSync(viewer, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`);
  chmodSync(viewer, 0o755);
  writeFileSync(join(share, 'applications', 'qv-test-viewer.desktop'),
    `[Desktop Entry]\nType=Application\nName=Test viewer\nExec=${viewer} %f\nMimeType=application/pdf;inode/directory;\n`);
  writeFileSync(join(config, 'mimeapps.list'),
    '[Default Applications]\napplication/pdf=qv-test-viewer.desktop\ninode/directory=qv-test-viewer.desktop\n');
  return {
    env: { ...process.env, XDG_DATA_HOME: share, XDG_CONFIG_HOME: config, DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent/qv-test-bus' },
    opened: () => (existsSync(log) ? readFileSync(log, 'utf8').split('\n').filter(Boolean) : []),
  };
}

// The sign-in dialog once it has moved the focus to its first field itself:
// a field filled before that could have its typing land in the other field.
export async function signInDialog(page) {
  const dialog = page.locator('[role=dialog][aria-label="Quorvel account"]');
  await dialog.locator('input:focus').waitFor();
  return dialog;
}

// Calls from a test to a running local service, and new accounts on it.
export function serviceClient(service, password = 'correct horse battery') {
  let people = 0;
  async function api(method, path, { token, body } = {}) {
    const res = await fetch(`${service.url}/api/v1${path}`, {
      method,
      headers: { ...(token ? { Authorization: `Bearer ${token}` } : {}), ...(body ? { 'Content-Type': 'application/json' } : {}) },
      body: body ? JSON.stringify(body) : undefined,
    });
    return { status: res.status, body: await res.json().catch(() => null) };
  }
  async function person(name) {
    people += 1;
    const email = `${name.toLowerCase().replaceAll(' ', '.')}.${people}@example.org`;
    const r = await api('POST', '/registrations', { body: { name, email, password } });
    if (r.status !== 201) throw new Error(`registering ${name}: ${r.status} ${JSON.stringify(r.body)}`);
    const { token, user } = r.body;
    return { name, email, id: user.id, token, session: { token, user } };
  }
  return { api, person };
}

// How many pixels of a picture (an img matched by sel) are not transparent.
export const drawnPixels = (page, sel) => page.$eval(sel, (img) => new Promise((ok) => {
  const look = () => {
    const c = document.createElement('canvas');
    c.width = img.naturalWidth;
    c.height = img.naturalHeight;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    let n = 0;
    for (let i = 3; i < d.length; i += 4) if (d[i] > 0) n++;
    ok(n);
  };
  if (img.complete && img.naturalWidth) look(); else img.onload = look;
}));
