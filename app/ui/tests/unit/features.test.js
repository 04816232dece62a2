import { test } from 'node:test';
import assert from 'node:assert/strict';

const items = new Map();
globalThis.localStorage = {
  getItem: (k) => (items.has(k) ? items.get(k) : null),
  setItem: (k, v) => items.set(k, String(v)),
  removeItem: (k) => items.delete(k),
};
const { homeState, readFeatures } = await import('../../src/app/features.js');

test('feature switches: the address writes the plain-text key, storage decides', () => {
  assert.deepEqual(readFeatures(''), { orrin: true });
  assert.deepEqual(readFeatures('?orrin=0'), { orrin: false });
  assert.equal(items.get('quorvel.feature.orrin.off'), '1');
  assert.deepEqual(readFeatures('?other=1'), { orrin: false });
  assert.deepEqual(readFeatures('?orrin=1'), { orrin: true });
  assert.equal(items.has('quorvel.feature.orrin.off'), false);
  items.set('quorvel.feature.orrin.off', '"1"');
  assert.deepEqual(readFeatures(''), { orrin: true });
  items.delete('quorvel.feature.orrin.off');
});

test('the home state is two capital letters from the journey record', () => {
  const cases = [[undefined, null], ['{"state":"TN"}', 'TN'], ['{"state":"tn"}', null], ['{"state":"TEX"}', null],
    ['not json', null], ['null', null], ['{"state":47}', null]];
  for (const [raw, want] of cases) {
    if (raw === undefined) items.delete('quorvel.journey');
    else items.set('quorvel.journey', raw);
    assert.equal(homeState(), want, String(raw));
  }
});
