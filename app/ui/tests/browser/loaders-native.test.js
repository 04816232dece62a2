// The county loaders against the real native side: `quorvel --headless` over
// the free pack, with the bridge forwarding every command to it.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { FREE_PACK, PROGRAM } from './support.js';

// Only a tree that was never built skips; a built program that cannot print its
// usage within the time limit fails the suite instead of skipping it.
function nativeSide() {
  if (!existsSync(PROGRAM) || !existsSync(FREE_PACK)) return 'quorvel or its free pack is not built (scripts/build)';
  const usage = execFileSync(PROGRAM, ['--help'], { encoding: 'utf8', timeout: 10_000, stdio: ['ignore', 'pipe', 'pipe'] });
  if (!usage.includes('--headless')) throw new Error(`quorvel --help does not list --headless:\n${usage}`);
  return false;
}
const skip = nativeSide();

const calls = [];
let child;
let tmp;
const waiting = [];

globalThis.__QUORVEL__ = {
  invoke: (cmd, args) => new Promise((ok, fail) => {
    calls.push(cmd);
    waiting.push({ ok, fail });
    child.stdin.write(`${JSON.stringify({ cmd, args })}\n`);
  }),
};
const loaders = await import('../../src/county/loaders.js');

before(() => {
  if (skip) return;
  tmp = mkdtempSync(join(tmpdir(), 'qv-loaders-'));
  child = spawn(PROGRAM, ['--headless', '--data-dir', tmp, '--free-pack', FREE_PACK], { stdio: ['pipe', 'pipe', 'inherit'] });
  createInterface({ input: child.stdout }).on('line', (line) => {
    const reply = JSON.parse(line);
    const { ok, fail } = waiting.shift();
    if ('error' in reply) fail(new Error(reply.error));
    else ok(reply.ok);
  });
});
after(() => {
  child?.stdin.end();
  if (tmp) rmSync(tmp, { recursive: true, force: true });
});

test('all counties of the free pack in 2 + states + 27 calls, each county once', { skip }, async () => {
  const states = await globalThis.__QUORVEL__.invoke('list_states', {});
  calls.length = 0;
  const rows = await loaders.loadAllCounties();
  assert.equal(calls.length, 2 + states.length + 27);
  const listed = execFileSync('sqlite3', [FREE_PACK,
    "SELECT fips FROM counties WHERE state IN (SELECT abbr FROM states WHERE fips != '') ORDER BY fips"],
  { encoding: 'utf8' }).trim().split('\n');
  assert.deepEqual(rows.map((r) => r.fips).sort(), listed);
  assert.ok(rows.every((r) => r.name && r.state && 'politics' in r));
});

test('fit layers take twelve calls for the whole country, then none', { skip }, async () => {
  calls.length = 0;
  const garden = await loaders.loadCategoryLayer('fit:garden');
  assert.equal(calls.length, 12);
  await loaders.loadCategoryLayer('fit:hens');
  assert.equal(calls.length, 12);
  assert.ok(Object.values(garden.values).every((v) => v === null || ['great', 'good', 'possible', 'poor'].includes(v)));
});
