// The simulator's placement rules in Node on a lot of 200 things (cabins, fire
// pits, beds, tanks, pumps, privies and coops on a 4 m grid, so most of them
// break a rule): the check after one thing moved (the rule context rebuilt,
// then that thing checked, as the editor does 750 ms after a move) and a check
// of all 200 against one context.
// Run: node bench/sim-rules.mjs. Targets: one moved thing < 5 ms, all 200 < 50 ms.
import { performance } from 'node:perf_hooks';
import { stats } from './ui-served.mjs';
import { ruleContext, checkThing } from '../app/ui/src/sim/rules/rules.js';
import { footprintOf } from '../app/ui/src/sim/edit/geometry.js';
import { byId } from '../app/ui/src/sim/catalog/catalog.js';

const KINDS = ['cabin', 'firepit', 'bed', 'ibc', 'wellpump', 'outhouse', 'coop'];
const shape = { minX: -1, maxX: 1, minZ: -1, maxZ: 1 };
const things = Array.from({ length: 200 }, (_, i) => {
  const x = (i % 20) * 4 - 38;
  const z = Math.floor(i / 20) * 4 - 18;
  return { uid: `u${i}`, item: byId.get(KINDS[i % KINDS.length]), x, z, rot: 0, poly: footprintOf({ x, z, rot: 0 }, shape), height: 2 };
});
const input = { things, predators: ['fox', 'raccoon'], lat: 44 };

const RUNS = 200;
const one = [];
const all = [];
let issues = 0;
for (let r = 0; r < RUNS + 20; r++) {
  const moved = things[(r * 37) % things.length];
  const t0 = performance.now();
  issues += checkThing(ruleContext(input), moved.uid).length;
  const t1 = performance.now();
  const ctx = ruleContext(input);
  for (const t of things) issues += checkThing(ctx, t.uid).length;
  const t2 = performance.now();
  if (r >= 20) { one.push(t1 - t0); all.push(t2 - t1); } // the first runs warm the JIT
}
console.log(`rules on a lot of ${things.length} things (${issues} issues found in all runs)`);
console.log(`  one moved thing: ${stats(one)}`);
console.log(`  all ${things.length} things: ${stats(all)}`);
