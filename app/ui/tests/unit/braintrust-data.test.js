// The shipped Brain Trust files: every quotation is found word for word in
// its saved source text, and what the files derive from that check (each
// quote's verified flag, the thinkers' counts, the index rows) is what the
// check computes. The product's positions point at claims that exist.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  DEFAULT_DATA, checkBrainTrust, isFound, normalizeText, passagesOf,
} from '../../../../tools/braintrust/verify.mjs';

const strip = (doc) => JSON.parse(JSON.stringify(doc, (k, v) => (k === 'checked' ? undefined : v)));

test('every shipped quotation is in its saved source, and the stored results are the computed ones', () => {
  const { problems, files } = checkBrainTrust();
  assert.deepEqual(problems, []);
  for (const [path, computed] of files) {
    const stored = JSON.parse(readFileSync(path, 'utf8'));
    assert.deepEqual(strip(stored), strip(computed), `${path} differs from the check: run node tools/braintrust/verify.mjs --write`);
  }
  const index = JSON.parse(readFileSync(join(DEFAULT_DATA, 'index.json'), 'utf8'));
  const mapped = index.thinkers.filter((r) => r.status === 'researched');
  assert.ok(mapped.length > 0);
  for (const row of mapped) assert.ok(row.quotes > 0 && row.claims > 0, row.id);
  // No portraits are shipped: every row falls back to the monogram.
  assert.ok(index.thinkers.every((r) => r.portrait === null));
});

test('the check is word for word: wording, spelling and passage boundaries count', () => {
  const passages = passagesOf('@@ a.txt lines 1-2 @@\nThe cost of a _thing_ is\n   the amount of life.\n@@ a.txt lines 9-9 @@\nNext passage here.\n');
  assert.deepEqual(passages, ['The cost of a thing is the amount of life.', 'Next passage here.']);
  assert.equal(isFound(passages, 'cost of a thing is the amount'), true);
  assert.equal(isFound(passages, 'The cost of a thing is\nthe amount of life.'), true);
  assert.equal(isFound(passages, 'The price of a thing is the amount of life.'), false);
  assert.equal(isFound(passages, 'the amount of life. Next passage'), false);
  assert.equal(isFound(passages, 'The Cost of a thing'), false);
  assert.equal(isFound(passages, '   '), false);
  assert.equal(isFound(undefined, 'anything'), false);
  assert.equal(normalizeText(' a\n\n b  _c_ '), 'a b c');
  // Lines narrow a file that holds two works.
  assert.deepEqual(passagesOf('one\ntwo\nthree\n', [2, 2]), ['two']);
});
