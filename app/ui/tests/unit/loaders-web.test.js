import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

// Web mode: no bridge; the sample files come from the page's own address.
const fetched = [];
globalThis.fetch = async (url) => {
  fetched.push(url);
  const body = readFileSync(new URL(`../..${url}`, import.meta.url), 'utf8');
  return { ok: true, json: async () => JSON.parse(body) };
};
const { loadAllCounties } = await import('../../src/county/loaders.js');

test('web mode answers the sample counties', async () => {
  const samples = JSON.parse(readFileSync(new URL('../../sample/counties.json', import.meta.url), 'utf8'));
  const rows = await loadAllCounties();
  assert.deepEqual(fetched, ['/sample/counties.json']);
  assert.equal(rows.length, Object.keys(samples).length);
  const [code, raw] = Object.entries(samples)[0];
  const row = rows.find((r) => r.fips === code);
  assert.equal(row.name, raw.name);
  assert.equal(row.state, raw.state);
  assert.equal(row.score_overall, raw.score_overall ?? null);
  assert.equal(row.population, raw.population ?? null);
  for (const r of rows) {
    assert.ok(['Liberal', 'Moderate', 'Conservative', null].includes(r.politics));
    assert.equal(r.lat, null);
  }
});
