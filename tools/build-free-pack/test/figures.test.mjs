import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { addCountyFigures, leanText, voteShare, density, EXTRACTS } from '../lib/figures.mjs';

test('lean: the major-party lead in points of all votes, to a tenth', () => {
  const cases = [
    [[161337, 435860, 608575], 'D+45.1'],  // Travis County, TX, 2020
    [[60, 4, 66], 'R+84.8'],               // Loving County, TX, 2020
    [[500, 500, 1000], 'Even'],
    [[1000, 999, 20001], 'Even'],          // 0.005 points rounds to nothing
    [[1001, 1000, 2000], 'R+0.1'],         // 0.05 rounds away from zero
    [[1000, 1001, 2000], 'D+0.1'],
    [[0, 0, 0], null],
  ];
  for (const [[rep, dem, total], want] of cases) assert.equal(leanText(rep, dem, total), want, `${rep} ${dem} ${total}`);
  assert.equal(voteShare(161337, 608575), 26.5);
  assert.equal(voteShare(1, 0), null);
  assert.equal(density(64, 668.8174879), 0.1);
  assert.equal(density(5343, 145000), 0.04);  // an Alaskan census area stays above zero
  assert.equal(density(10, 0), null);
  assert.equal(density(null, 10), null);
});

const STATE_CODES = [
  { fips: '02', abbr: 'AK' }, { fips: '09', abbr: 'CT' }, { fips: '11', abbr: 'DC' },
  { fips: '48', abbr: 'TX' }, { fips: '66', abbr: 'GU' },
];

const FILES = {
  'rucc-2023.csv': 'FIPS,State,County_Name,Population_2020,RUCC_2023\n'
    + '2013,AK,Aleutians East Borough,3420,9\n9110,CT,Capitol Planning Region,976248,1\n'
    + '11001,DC,District of Columbia,689545,1\n48301,TX,Loving County,64,9\n48453,TX,Travis County,1290188,1\n'
    + '66010,GU,Guam,153836,5\n',
  'svi-2022-land-area.csv': 'FIPS,ST_ABBR,COUNTY,AREA_SQMI\n2013,AK,Aleutians East Borough,6981.9\n'
    + '9110,CT,Capitol Planning Region,1027.329337\n11001,DC,District of Columbia,61.12619527\n'
    + '48301,TX,Loving County,668.8174879\n48453,TX,Travis County,994.2939959\n',
  'acs-2019-2023-income.csv': 'GEO_ID,NAME,S1901_C01_012E\n0500000US09110,"Capitol Planning Region, Connecticut",91541\n'
    + '0500000US48301,"Loving County, Texas",51087\n0500000US48453,"Travis County, Texas",-\n',
  'saipe-2021-poverty.csv': 'FIPS_Code,Stabr,Area_name,PCTPOVALL_2021\n00000,US,United States,12.8\n'
    + '09000,CT,Connecticut,10.1\n09003,CT,Hartford County,10.6\n48000,TX,Texas,14.2\n48453,TX,Travis County,11.2\n',
  'laus-2022-unemployment.csv': 'FIPS_Code,State,Area_Name,Unemployment_rate_2022\n02261,AK,"Valdez-Cordova Census Area, AK",\n'
    + '48453,TX,"Travis County, TX",2.8\n',
  'noaa-climate-means.csv': 'ID,Name,base_period,precipitation_mean_in,temperature_mean_f\n'
    + 'CT-003,Hartford County,1901-2000,46.51,49.1\nMD-511,Washington,1901-2000,41.6,55.1\n'
    + 'TX-453,Travis County,1901-2000,32.74,67.1\n',
  'medsl-president-2020.csv': 'state_po,county_fips,county_name,republican,democrat,totalvotes\n'
    + 'AK,02013,DISTRICT 13,5000,3000,8500\nCT,09003,HARTFORD,169623,283368,461236\n'
    + 'DC,,DISTRICT OF COLUMBIA,18586,317323,344356\nRI,,FEDERAL PRECINCT,100,200,310\n'
    + 'TX,48301,LOVING,60,4,66\nTX,48453,TRAVIS,161337,435860,608575\n',
};

function fixture(edit = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'county-figures-'));
  mkdirSync(join(dir, 'county-figures'));
  const files = { ...FILES, ...edit };
  for (const [name, text] of Object.entries(files)) if (text != null) writeFileSync(join(dir, 'county-figures', name), text);
  const manifest = ['extract,original,release,sha256,command',
    ...EXTRACTS.map((e) => `${e.file},x/${e.file},test,${'0'.repeat(64)},test`)];
  writeFileSync(join(dir, 'county-figures', 'extracts.csv'), `${edit.manifest ?? manifest.join('\n')}\n`);
  return dir;
}

function run(edit) {
  const dir = fixture(edit);
  const county = (fips, state, area_sq_mi = null) => ({ fips, state, area_sq_mi });
  const counties = [county('02013', 'AK'), county('09110', 'CT'), county('11001', 'DC'), county('48301', 'TX'),
    county('48453', 'TX'), county('66010', 'GU', 212)];
  const states = [
    { fips: '02', abbr: 'AK', population: 3420, area: 7000 }, { fips: '09', abbr: 'CT', population: 976248, area: 1100 },
    { fips: '11', abbr: 'DC', population: 689545, area: 67 }, { fips: '48', abbr: 'TX', population: 1290252, area: 1700 },
    { fips: '66', abbr: 'GU', population: 153836, area: 223 },
  ];
  try {
    const out = addCountyFigures({ dataDir: dir, counties, states, stateCodes: STATE_CODES });
    return { ...out, c: Object.fromEntries(counties.map((x) => [x.fips, x])), s: Object.fromEntries(states.map((x) => [x.abbr, x])) };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

test('county figures go only to the county the row names by its current code', () => {
  const { c, s, elections, lines } = run();
  assert.deepEqual(
    [c['48453'].population, c['48453'].pop_density, c['48453'].rucc, c['48453'].income_median, c['48453'].poverty,
      c['48453'].unemployment, c['48453'].rainfall_in, c['48453'].temp_mean_f, c['48453'].lean,
      c['48453'].pres_rep_pct, c['48453'].pres_dem_pct, c['48453'].pres_year],
    [1290188, 1297.59, 1, null, 11.2, 2.8, 32.74, 67.1, 'D+45.1', 26.5, 71.6, 2020]);
  // Connecticut's planning region: the files that still use the former
  // counties leave it empty; the ones under its own code fill it.
  const ct = c['09110'];
  assert.deepEqual([ct.population, ct.income_median, ct.poverty, ct.rainfall_in, ct.lean], [976248, 91541, null, null, null]);
  // Alaska's house district 13 is not the Aleutians East Borough.
  assert.equal(c['02013'].lean, null);
  assert.equal(c['02013'].pres_rep_pct, null);
  // The District: NOAA's "MD-511" and the returns without a code.
  assert.deepEqual([c['11001'].rainfall_in, c['11001'].lean], [41.6, 'D+86.8']);
  // A territory without a land area is measured on its mapped shape.
  assert.equal(c['66010'].pop_density, 725.64);
  // State rows come from the state lines of the same files; land areas add up.
  assert.deepEqual([s.TX.poverty, s.CT.poverty, s.TX.unemployment], [14.2, 10.1, null]);
  assert.equal(s.TX.pop_density, 775.81);
  assert.equal(s.GU.pop_density, 689.85);
  assert.deepEqual(elections.map((e) => e.county_fips), ['11001', '48301', '48453']);
  assert.deepEqual(elections[2], { county_fips: '48453', year: 2020, rep: 26.5, dem: 71.6 });
  assert.ok(lines.includes('counties.lean: 3 of 6'), lines.join('\n'));
  assert.ok(lines.some((l) => l.startsWith('medsl-president-2020.csv: 2 rows under no current county (09003, RI FEDERAL PRECINCT)')),
    lines.join('\n'));
});

test('county figures: broken extracts stop the build', () => {
  const rucc = FILES['rucc-2023.csv'];
  const cases = [
    [{ 'rucc-2023.csv': rucc.replace('48301,TX,Loving County,64', '48301,TX,Loving County,65') }, /TX counties add up to 1290253/],
    [{ 'rucc-2023.csv': `${rucc}48453,TX,Travis County,1,1\n` }, /48453 appears twice/],
    [{ 'rucc-2023.csv': rucc.replace('Travis County,1290188,1', 'Travis County,1290188,10') }, /10 is not 1 to 9/],
    [{ 'laus-2022-unemployment.csv': `${FILES['laus-2022-unemployment.csv']}48301,TX,Loving,n/a\n` }, /"n\/a" is not a number/],
    [{ manifest: 'extract,original,release,sha256,command\nrucc-2023.csv,x,y,' + '0'.repeat(64) + ',z' }, /svi-2022-land-area.csv has no line in extracts.csv/],
    [{ 'acs-2019-2023-income.csv': null }, /acs-2019-2023-income.csv/],
  ];
  for (const [edit, want] of cases) assert.throws(() => run(edit), want);
});
