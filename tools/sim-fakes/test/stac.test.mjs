import { test } from 'node:test';
import assert from 'node:assert/strict';
import { inflateSync } from 'node:zlib';
import { startSimFakes } from '../server.mjs';
import { LIDAR_PIN } from '../fixtures/lidar.mjs';
import { loadSentinelPair, forgetSentinel } from '../../../app/ui/src/sim/sun/sentinel.js';
import { guessTreeKind } from '../../../app/ui/src/sim/sun/kinds.js';

// Reads the fake's RGBA PNGs (unfiltered rows) back into pixels.
function readPng(buf) {
  const width = buf.readUInt32BE(16);
  assert.equal(buf[25], 6, 'RGBA');
  let at = 8;
  const idat = [];
  while (at < buf.length) {
    const len = buf.readUInt32BE(at);
    const type = buf.toString('latin1', at + 4, at + 8);
    if (type === 'IDAT') idat.push(buf.subarray(at + 8, at + 8 + len));
    at += 12 + len;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const out = new Uint8ClampedArray(width * width * 4);
  for (let y = 0; y < width; y++) out.set(raw.subarray(y * (width * 4 + 1) + 1, (y + 1) * (width * 4 + 1)), y * width * 4);
  return out;
}

test('the imagery fake: one clear scene a window, and index pictures where needles stay green in winter', async (t) => {
  const fakes = await startSimFakes();
  t.after(() => fakes.close());
  const base = fakes.services.treekinds;
  const bad = await fetch(`${base}/api/stac/v1/search`, { method: 'POST', body: '{' });
  assert.equal(bad.status, 400);
  forgetSentinel();
  const read = async (url, n) => {
    const res = await fetch(url);
    assert.equal(res.headers.get('content-type'), 'image/png');
    const px = readPng(Buffer.from(await res.arrayBuffer()));
    assert.equal(px.length, n * n * 4);
    return px;
  };
  const pair = await loadSentinelPair(LIDAR_PIN.lat, LIDAR_PIN.lon, 60, { base, fetch, read, year: 2026 });
  assert.deepEqual([pair.n, pair.wDate, pair.sDate], [12, '2025-12-16', '2026-06-16']);
  const searches = fakes.requests.filter((r) => r.path.endsWith('/search'));
  assert.equal(searches.length, 3, 'the bad one and the two windows of this year');
  const kinds = { needle: 'pine', broad: 'oak' };
  const needles = guessTreeKind({ id: 'a', x: -20, z: 16.75, r: 3.5, h: 12 }, pair, undefined, kinds);
  const broad = guessTreeKind({ id: 'b', x: 20, z: 16.5, r: 6, h: 15 }, pair, undefined, kinds);
  assert.equal(needles.kind, 'pine');
  assert.match(needles.why[0], /^Greener than the trees around it in the 2025-12-16 winter/);
  assert.equal(broad.kind, 'oak');
  assert.match(broad.why[0], /: it drops its leaves/);

  fakes.fail('treekinds', 503);
  assert.equal(await loadSentinelPair(LIDAR_PIN.lat + 0.01, LIDAR_PIN.lon, 60, { base, fetch, read, year: 2026 }), null);
});
