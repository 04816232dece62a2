// A small data pack for browser tests: made-up figures for a handful of counties
// of Tennessee and Texas, written with the sqlite3 program into an SQLite file
// that `quorvel --free-pack FILE` opens. Test data only; nothing here is real.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { TABLES, INDEXES, createSql } from '../../../../tools/build-free-pack/lib/schema.mjs';

const EXTRA_COUNTY_COLUMNS = [
  'race_hispanic', 'race_white', 'race_black', 'race_asian', 'race_native', 'race_pacific', 'race_other',
  'age_under18', 'age_18_64', 'age_65plus', 'demo_year', 'crime_violent', 'crime_violent_pctile', 'crime_violent_state',
  'crime_violent_us', 'crime_homicide', 'crime_homicide_state', 'crime_homicide_us',
].map((c) => [c, c === 'demo_year' ? 'INTEGER' : 'REAL']).concat([['crime_violent_years', 'TEXT']]);

const TN_TEXT = ['First paragraph about the state.', 'Second paragraph.', 'Third paragraph.', 'Fourth paragraph.', 'Fifth paragraph.'].join('\n\n');
const STATES = [
  { fips: '47', abbr: 'TN', name: 'Tennessee', description: TN_TEXT },
  { fips: '48', abbr: 'TX', name: 'Texas', description: 'One paragraph.' },
];
const county = (fips, state, name, figures) => ({ fips, state, name, full_name: `${name} County`, ...figures });
const COUNTIES = [
  county('48453', 'TX', 'Travis', {
    lat: 30.3347, lng: -97.7819, area_sq_mi: 1023, population: 1290188, pop_density: 1262, land_cost_per_acre: 45000,
    home_value: 520000, rent_median: 1650, income_median: 92000, age_median: 34.7, poverty: 11.8, unemployment: 3.9,
    rainfall_in: 34.3, temp_min_f: 41, temp_max_f: 96, temp_mean_f: 69, freeze_months: 0.4, pfas_sites: 2,
    hazards: 'Flood, Wildfire', terrain: 'Hills', soil_type: 'Clay, Loam', settlement: 'urban', rucc: 1,
    thow_status: 'conditional', score_overall: 6.2, score_zoning: 5, score_land: 3,
    score_tax: 6, score_water: 7, score_solar: 8, score_pollution: 6, race_hispanic: 33.5, race_white: 47.1,
    race_black: 7.8, race_asian: 7.6, race_native: 0.3, race_pacific: 0.1, race_other: 3.6, age_under18: 21,
    age_18_64: 68.5, age_65plus: 10.5, demo_year: 2023, crime_violent: 410, crime_violent_pctile: 72,
    crime_violent_state: 430, crime_violent_us: 380, crime_violent_years: '2021–2023', crime_homicide: 4.5,
    crime_homicide_state: 6.7, crime_homicide_us: 6.1,
  }),
  county('48301', 'TX', 'Loving', { pop_density: 2.4, rainfall_in: 11, settlement: 'remote', score_overall: 4.1, lean: 'R+50' }),
  county('47093', 'TN', 'Knox', { land_cost_per_acre: 8000, rainfall_in: 48, settlement: 'suburban', score_overall: 7.1, thow_status: 'prohibited', population: 480000 }),
  county('47001', 'TN', 'Anderson', { land_cost_per_acre: 400, rainfall_in: 52, settlement: 'rural', thow_status: 'allowed', population: 77000 }),
  county('47037', 'TN', 'Davidson', { rainfall_in: 47, settlement: 'urban', score_overall: 5.5, population: 700000 }),
  county('47009', 'TN', 'Blount', { land_cost_per_acre: 9000, score_overall: 6.6 }),
  county('47105', 'TN', 'Loudon', { land_cost_per_acre: 7000, score_overall: 6.6 }),
];
const rule = (jurisdiction, topic, status, extra = {}) => ({ jurisdiction, topic, status, ...extra });
const ZONING = [
  rule('county:48453', 'well_drilling', 'allowed'),
  rule('county:48453', 'thow', 'allowed'),
  rule('state:TX', 'thow', 'prohibited'),
  rule('county:48453', 'composting_toilet', 'unknown'),
  rule('state:TX', 'composting_toilet', 'allowed'),
  rule('county:48453', 'min_sq_ft', 'unknown', { value_num: 400 }),
  rule('county:48453', 'rainwater', 'allowed', { source_url: 'javascript:alert(1)' }),
  rule('county:48453', 'offgrid_power', 'no_regulation', {
    summary: 'No rule <b>requires</b> a grid tie.', quote: 'Nothing here requires it.', citation: 'Code § 1',
    source_url: 'https://codes.example.org/travis?x=1', confidence: 0.82, verified_by: 'human', verified_at: '2026-03-04',
  }),
];
const ROWS = {
  states: STATES,
  counties: COUNTIES,
  zoning: ZONING,
  cities: [['Austin', 960000], ['Pflugerville', 65000], ['Manor', null]].map(([name, population]) => ({ county_fips: '48453', name, state: 'TX', population })),
  pfas_sites: [{ county_fips: '48453', name: 'Site A', kind: 'Airport', max_ppt: 41.5 }, { county_fips: '48453', name: 'Site B', kind: 'Landfill', max_ppt: 3 }],
  disasters: [{ county_fips: '48453', year: 2021, kind: 'Flood', count: 2 }, { county_fips: '48453', year: 2019, kind: 'Storm', count: 1 }],
  elections: [{ county_fips: '48453', year: 2016, rep: 0.5 }, { county_fips: '48453', year: 2020, rep: 0.62 }],
};

const sqlValue = (v) => (v === null || v === undefined ? 'NULL' : typeof v === 'number' ? String(v) : `'${String(v).replace(/'/g, "''")}'`);

export function buildFixturePack(file) {
  // The pack's own columns, plus the profile's figures the schema does not (yet) list.
  const known = new Set(TABLES.counties.map(([c]) => c));
  const tables = { ...TABLES, counties: [...TABLES.counties, ...EXTRA_COUNTY_COLUMNS.filter(([c]) => !known.has(c))] };
  const sql = ['BEGIN;', ...Object.keys(tables).map((t) => `${createSql(t, tables[t])};`), ...INDEXES.map((i) => `${i};`)];
  for (const [table, rows] of Object.entries(ROWS)) {
    const columns = tables[table].map(([c]) => c);
    for (const row of rows) {
      for (const key of Object.keys(row)) assert.ok(columns.includes(key), `${table}.${key} is a column`);
      sql.push(`INSERT INTO ${table} (${columns.join(', ')}) VALUES (${columns.map((c) => sqlValue(row[c])).join(', ')});`);
    }
  }
  sql.push('COMMIT;');
  execFileSync('sqlite3', ['-bail', file], { input: sql.join('\n') });
}
