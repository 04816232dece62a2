// Cutting border paths into pieces for the map's step-by-step paint.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { splitPath } from '../../src/map/canvas.js';

// Every drawn segment of a path, as "x,y>x,y" texts in either direction.
function segments(d) {
  const out = [];
  for (const sub of d.split(/(?=M)/).filter(Boolean)) {
    const closed = /Z$/.test(sub);
    const points = sub.slice(1).replace(/Z$/, '').split('L');
    if (closed) points.push(points[0]);
    for (let i = 1; i < points.length; i++) out.push([points[i - 1], points[i]].sort().join('>'));
  }
  return out.sort();
}

test('split paths draw exactly the segments of the whole path', () => {
  const line = (n, y) => `M${Array.from({ length: n }, (_, i) => `${i},${y}`).join('L')}`;
  const cases = [
    ['one long line', line(400, 1), 6],
    ['many short lines', Array.from({ length: 50 }, (_, i) => line(3, i)).join(''), 6],
    ['a closed ring and a long line', 'M0,0L5,0L5,5L0,5Z' + line(300, 9), 4],
    ['fewer sub-paths than pieces', line(2, 0) + line(2, 1), 8],
  ];
  for (const [name, d, pieces] of cases) {
    const parts = splitPath(d, pieces);
    assert.deepEqual(segments(parts.join('')), segments(d), name);
    assert.ok(parts.length <= pieces + 1, `${name}: ${parts.length} pieces`);
    if (d.length > 1000) assert.ok(parts.length >= pieces - 1, `${name}: cut into ${parts.length} pieces`);
  }
  assert.deepEqual(splitPath('', 4), []);
});
