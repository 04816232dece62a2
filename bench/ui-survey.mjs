// The questionnaire's county ranking in Chromium over every county of the
// free pack: how long reading the rows takes (the pack through the sqlite3
// program, the columns the simulator's county list carries) and how long
// bestCounties takes over all of them with every wish answered, searching
// the whole country.
// Run: node bench/ui-survey.mjs [pack]. Target: bestCounties < 50 ms.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { resolve } from 'node:path';
import { performance } from 'node:perf_hooks';
import { stats } from './ui-served.mjs';
import { launch, serveStatic, FREE_PACK } from '../app/ui/tests/browser/support.js';

const pack = process.argv[2] ?? FREE_PACK;
if (!existsSync(pack)) {
  console.error(`no pack at ${pack}: build the program first (scripts/build) or name a pack`);
  process.exit(2);
}
const COLUMNS = ['fips', 'state', 'name AS short_name', 'full_name AS name', 'lat', 'lng', 'population', 'pop_density', 'rucc', 'temp_mean_f',
  'temp_min_f', 'freeze_months', 'rainfall_in', 'lean', 'terrain', 'hazards', 'thow_status', 'composting_status', 'score_solar', 'land_cost_per_acre', 'crime_violent'];
const t0 = performance.now();
const rows = JSON.parse(execFileSync('sqlite3', ['-json', '-readonly', pack, `SELECT ${COLUMNS.join(', ')} FROM counties`], { maxBuffer: 64 << 20 }).toString() || '[]');
const loadMs = performance.now() - t0;

const src = await serveStatic(resolve(import.meta.dirname, '../app/ui/src'));
const browser = await launch();
try {
  const page = await browser.newPage();
  await page.goto(`${src.url}/sim/survey/index.js`);
  const times = await page.evaluate(async ({ url, rows }) => {
    const m = await import(url);
    const pct = m.crimePercentiles(rows);
    for (const r of rows) r.crime_violent_pctile = pct.get(r.fips) ?? null;
    const wishes = {
      seasons: 'four', snow: 'some', rain: 'green', landscape: 'forest', town: 'town', neighbors: 'some', sun: 'important', rules: 'free',
      hazards: ['fire', 'flood', 'hurricane', 'tornado'], growing: 'long', safety: 'top', politics: 'right', grid: 'hybrid',
      acres: 5, savings: 50000, monthly: 1000, area: m.searchArea({ scope: 'us' }),
    };
    const out = [];
    for (let i = 0; i < 60; i++) {
      const a = performance.now();
      m.bestCounties(rows, wishes);
      if (i >= 10) out.push(performance.now() - a);
    }
    return out;
  }, { url: `${src.url}/sim/survey/index.js`, rows });
  console.log(`county ranking over ${rows.length} counties (${pack})`);
  console.log(`  rows read from the pack: ${loadMs.toFixed(1)} ms`);
  console.log(`  bestCounties, whole country, every wish: ${stats(times)} (target < 50 ms)`);
} finally {
  await browser.close();
  await src.close();
}
