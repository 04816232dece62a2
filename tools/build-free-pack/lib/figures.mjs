// County figures from the publishers' files, as extracted under
// data/county-figures/ (tools/county-extract). A figure goes to a county only
// when the row names that county by its current code; rows under retired
// codes (Connecticut's former counties, Valdez-Cordova) or under codes that
// mean something else in that file (Alaska's house districts) are left out,
// never apportioned. State rows come from the same files where they have them.
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { readCsv } from './csv.mjs';
import { roundTenth } from './scores.mjs';

export const FIGURE_DIR = 'county-figures';
export const ELECTION_YEAR = 2020;

const round2 = (x) => Math.round(x * 100) / 100;

function number(text, where, { integer = false } = {}) {
  if (text === '') return null;
  if (!/^-?\d+(\.\d+)?$/.test(text)) throw new Error(`${where}: "${text}" is not a number`);
  const v = Number(text);
  if (integer && !Number.isInteger(v)) throw new Error(`${where}: "${text}" is not a whole number`);
  return v;
}

// "R+12.3", "D+4.5" or "Even": the winner's lead over the runner-up among the
// two major parties, in points of all votes cast for president, rounded to a
// tenth (halves away from zero). The interface buckets it: under 10 points is
// moderate.
export function leanText(rep, dem, total) {
  if (!(total > 0)) return null;
  const margin = roundTenth((100 * (rep - dem)) / total);
  if (margin === 0) return 'Even';
  return `${margin > 0 ? 'R' : 'D'}+${Math.abs(margin).toFixed(1)}`;
}

// Share of all votes, in per cent, one decimal.
export const voteShare = (votes, total) => (total > 0 ? roundTenth((100 * votes) / total) : null);

// People per square mile of land, two decimals (a tenth would round the
// emptiest boroughs to nothing).
export const density = (population, area) => (population != null && area > 0 ? round2(population / area) : null);

const pad5 = (code) => (/^\d{1,5}$/.test(code) ? code.padStart(5, '0') : null);

// How each extract names its places. Answers a five-digit code, or null for
// a row that names no county; `state` marks a state row (code ends in 000).
const CODES = {
  // GEO_ID "0500000US48453": summary level 050 (county) and the code.
  acs: (r) => (r.GEO_ID.startsWith('0500000US') ? pad5(r.GEO_ID.slice(9)) : null),
  // "TX-453": postal abbreviation and county code. NOAA files the District
  // of Columbia under Maryland as "MD-511".
  noaa: (r, stateFips) => {
    if (r.ID === 'MD-511') return '11001';
    const m = /^([A-Z]{2})-(\d{3})$/.exec(r.ID);
    const st = m && stateFips.get(m[1]);
    return st ? st + m[2] : null;
  },
};

// The extracts the pack reads, the source row that covers them and the
// columns each fills.
export const EXTRACTS = [
  { file: 'rucc-2023.csv', source: 'usda-ers-rucc-2023', fills: ['counties.population', 'counties.rucc'] },
  { file: 'svi-2022-land-area.csv', source: 'cdc-svi-2022-land-area', fills: ['counties.pop_density', 'states.pop_density'] },
  { file: 'acs-2019-2023-income.csv', source: 'census-acs-2019-2023-s1901', fills: ['counties.income_median'] },
  { file: 'saipe-2021-poverty.csv', source: 'census-saipe-2021', fills: ['counties.poverty', 'states.poverty'] },
  { file: 'laus-2022-unemployment.csv', source: 'bls-laus-2022', fills: ['counties.unemployment', 'states.unemployment'] },
  { file: 'noaa-climate-means.csv', source: 'noaa-cag-county-means', fills: ['counties.rainfall_in', 'counties.temp_mean_f'] },
  {
    file: 'medsl-president-2020.csv',
    source: 'medsl-county-president-2020',
    fills: ['counties.lean', 'counties.pres_rep_pct', 'counties.pres_dem_pct', 'counties.pres_year',
      'elections.county_fips', 'elections.year', 'elections.rep', 'elections.dem'],
  },
];

// The county columns this module fills, for the coverage lines.
export const COUNTY_COLUMNS = ['population', 'pop_density', 'rucc', 'income_median', 'poverty', 'unemployment',
  'rainfall_in', 'temp_mean_f', 'lean', 'pres_rep_pct', 'pres_dem_pct', 'pres_year'];

// Every extract read must be listed in extracts.csv with its original's name,
// release, checksum and the command that made it.
function readManifest(dir) {
  const rows = readCsv(join(dir, 'extracts.csv'));
  const listed = new Set();
  rows.forEach((r, n) => {
    for (const k of ['extract', 'original', 'release', 'sha256', 'command']) {
      if (!r[k]) throw new Error(`${FIGURE_DIR}/extracts.csv line ${n + 2}: no ${k}`);
    }
    if (!/^[0-9a-f]{64}$/.test(r.sha256)) throw new Error(`${FIGURE_DIR}/extracts.csv line ${n + 2}: bad sha256`);
    listed.add(r.extract);
  });
  return listed;
}

// Sorts one extract's rows into county rows, state rows and the rest. A code
// seen twice is an error: the extract would not say which figure holds.
class Matcher {
  constructor(file, countyFips, stateFipsSet) {
    this.file = file;
    this.countyFips = countyFips;
    this.stateFipsSet = stateFipsSet;
    this.seen = new Set();
    this.unmatched = [];
    this.excluded = 0;
  }

  place(code, label) {
    if (code == null) { this.unmatched.push(label); return null; }
    if (this.seen.has(code)) throw new Error(`${FIGURE_DIR}/${this.file}: ${code} appears twice`);
    this.seen.add(code);
    if (this.countyFips.has(code)) return { county: code };
    if (code.endsWith('000') && this.stateFipsSet.has(code.slice(0, 2))) return { state: code.slice(0, 2) };
    if (code === '00000') return {};  // the nation
    this.unmatched.push(code);
    return null;
  }

  summary() {
    const list = this.unmatched;
    const some = list.slice(0, 4).join(', ') + (list.length > 4 ? ', …' : '');
    return list.length ? `${list.length} rows under no current county (${some})` : 'every row matched';
  }
}

// inputs: dataDir, counties (rows with fips, state, area_sq_mi), states (rows
// with fips, abbr, population, area), stateCodes. Sets the figures on the
// rows and answers the elections rows and lines for the build log.
export function addCountyFigures({ dataDir, counties, states, stateCodes }) {
  const dir = join(dataDir, FIGURE_DIR);
  if (!existsSync(dir)) throw new Error(`${dir}: missing (the county figure extracts)`);
  const listed = readManifest(dir);
  const byFips = new Map(counties.map((c) => [c.fips, c]));
  const stateByFips = new Map(states.map((s) => [s.fips, s]));
  const stateFips = new Map(stateCodes.map((r) => [r.abbr, r.fips]));
  const stateFipsSet = new Set(stateFips.values());
  const countiesOf = new Map();
  for (const c of counties) (countiesOf.get(c.state) ?? countiesOf.set(c.state, []).get(c.state)).push(c);
  const lines = [];

  for (const c of counties) for (const col of COUNTY_COLUMNS) c[col] = null;
  for (const s of states) Object.assign(s, { poverty: null, unemployment: null });
  const landArea = new Map();
  const elections = [];

  const read = (file) => {
    if (!listed.has(file)) throw new Error(`${FIGURE_DIR}/${file} has no line in extracts.csv`);
    return { rows: readCsv(join(dir, file)), m: new Matcher(file, byFips, stateFipsSet) };
  };
  const where = (file, code, col) => `${FIGURE_DIR}/${file} ${code} ${col}`;

  {
    const file = 'rucc-2023.csv';
    const { rows, m } = read(file);
    for (const r of rows) {
      const at = m.place(pad5(r.FIPS), r.FIPS);
      if (!at?.county) continue;
      const c = byFips.get(at.county);
      c.population = number(r.Population_2020, where(file, at.county, 'Population_2020'), { integer: true });
      c.rucc = number(r.RUCC_2023, where(file, at.county, 'RUCC_2023'), { integer: true });
      if (c.rucc != null && (c.rucc < 1 || c.rucc > 9)) throw new Error(`${where(file, at.county, 'RUCC_2023')}: ${c.rucc} is not 1 to 9`);
    }
    lines.push(`${file}: ${m.summary()}`);
    // The county counts are the state's census count split up: they must add up.
    for (const s of states) {
      const mine = countiesOf.get(s.abbr) ?? [];
      if (s.population == null || !mine.every((c) => c.population != null)) continue;
      const sum = mine.reduce((a, c) => a + c.population, 0);
      if (sum !== s.population) throw new Error(`${file}: ${s.abbr} counties add up to ${sum}, the state's 2020 count is ${s.population}`);
    }
  }

  {
    const file = 'svi-2022-land-area.csv';
    const { rows, m } = read(file);
    for (const r of rows) {
      const at = m.place(pad5(r.FIPS), r.FIPS);
      if (at?.county) landArea.set(at.county, number(r.AREA_SQMI, where(file, at.county, 'AREA_SQMI')));
    }
    lines.push(`${file}: ${m.summary()}`);
  }
  // Land area where the index gives one (the 50 states and DC); the
  // territories' areas are the mapped shapes.
  for (const c of counties) {
    c.pop_density = landArea.has(c.fips) ? density(c.population, landArea.get(c.fips)) : density(c.population, c.area_sq_mi);
  }
  for (const s of states) {
    const mine = countiesOf.get(s.abbr) ?? [];
    const land = mine.length && mine.every((c) => landArea.has(c.fips))
      ? mine.reduce((a, c) => a + landArea.get(c.fips), 0) : null;
    s.pop_density = density(s.population, land ?? s.area);
  }

  {
    const file = 'acs-2019-2023-income.csv';
    const { rows, m } = read(file);
    for (const r of rows) {
      const at = m.place(CODES.acs(r), r.GEO_ID);
      if (!at?.county) continue;
      // "-": too few sample cases for an estimate.
      const v = r.S1901_C01_012E === '-' ? null : r.S1901_C01_012E;
      byFips.get(at.county).income_median = v == null ? null : number(v, where(file, at.county, 'S1901_C01_012E'), { integer: true });
    }
    lines.push(`${file}: ${m.summary()}`);
  }

  for (const [file, col, target] of [['saipe-2021-poverty.csv', 'PCTPOVALL_2021', 'poverty'],
    ['laus-2022-unemployment.csv', 'Unemployment_rate_2022', 'unemployment']]) {
    const { rows, m } = read(file);
    for (const r of rows) {
      const at = m.place(pad5(r.FIPS_Code), r.FIPS_Code);
      if (!at) continue;
      const v = number(r[col], where(file, r.FIPS_Code, col));
      if (at.county) byFips.get(at.county)[target] = v;
      else if (at.state && stateByFips.has(at.state)) stateByFips.get(at.state)[target] = v;
    }
    lines.push(`${file}: ${m.summary()}`);
  }

  {
    const file = 'noaa-climate-means.csv';
    const { rows, m } = read(file);
    const periods = new Map();
    for (const r of rows) {
      const at = m.place(CODES.noaa(r, stateFips), r.ID);
      if (!at?.county) continue;
      const c = byFips.get(at.county);
      c.rainfall_in = number(r.precipitation_mean_in, where(file, r.ID, 'precipitation_mean_in'));
      c.temp_mean_f = number(r.temperature_mean_f, where(file, r.ID, 'temperature_mean_f'));
      periods.set(r.base_period, (periods.get(r.base_period) ?? 0) + 1);
    }
    lines.push(`${file}: ${m.summary()}; means over ${[...periods].map(([p, n]) => `${p} (${n})`).join(', ')}`);
  }

  {
    const file = 'medsl-president-2020.csv';
    const { rows, m } = read(file);
    for (const r of rows) {
      // Alaska reports by state house district, numbered 02001 to 02040:
      // codes that are boroughs' codes elsewhere.
      if (r.state_po === 'AK') { m.excluded++; continue; }
      // The District's returns carry no county code; it is one county.
      const code = r.county_fips === '' && r.state_po === 'DC' ? '11001' : pad5(r.county_fips);
      const at = m.place(code, `${r.state_po} ${r.county_name}`);
      if (!at?.county) continue;
      const w = where(file, at.county, 'votes');
      const rep = number(r.republican, w, { integer: true });
      const dem = number(r.democrat, w, { integer: true });
      const total = number(r.totalvotes, w, { integer: true });
      if (rep + dem > total) throw new Error(`${w}: more major-party votes than votes`);
      const c = byFips.get(at.county);
      c.pres_rep_pct = voteShare(rep, total);
      c.pres_dem_pct = voteShare(dem, total);
      c.lean = leanText(rep, dem, total);
      c.pres_year = c.lean == null ? null : ELECTION_YEAR;
      if (c.lean != null) elections.push({ county_fips: c.fips, year: ELECTION_YEAR, rep: c.pres_rep_pct, dem: c.pres_dem_pct });
    }
    lines.push(`${file}: ${m.summary()}; ${m.excluded} Alaska district rows left out`);
  }

  for (const col of COUNTY_COLUMNS) {
    const n = counties.filter((c) => c[col] != null).length;
    lines.push(`counties.${col}: ${n} of ${counties.length}`);
  }
  elections.sort((a, b) => (a.county_fips < b.county_fips ? -1 : 1));
  return { elections, lines };
}
