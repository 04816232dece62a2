// The tables of a data pack, with every column the program's commands, the
// interface and the guides read. A column the free pack has no source for
// stays NULL in every row.

export const TABLES = {
  meta: [['key', 'TEXT PRIMARY KEY'], ['value', 'TEXT']],
  states: [
    ['fips', 'TEXT'], ['abbr', 'TEXT PRIMARY KEY'], ['name', 'TEXT NOT NULL'],
    ['population', 'INTEGER'], ['area_sq_mi', 'REAL'], ['pop_density', 'REAL'],
    ['poverty', 'REAL'], ['unemployment', 'REAL'], ['ondrel_score', 'REAL'], ['description', 'TEXT'],
  ],
  counties: [
    ['fips', 'TEXT PRIMARY KEY'], ['state', 'TEXT NOT NULL'], ['name', 'TEXT NOT NULL'], ['full_name', 'TEXT NOT NULL'],
    ['lat', 'REAL'], ['lng', 'REAL'], ['area_sq_mi', 'REAL'],
    ['population', 'INTEGER'], ['pop_density', 'REAL'],
    ['land_cost_per_acre', 'REAL'], ['home_value', 'REAL'], ['rent_median', 'REAL'], ['rent_m2', 'REAL'],
    ['income_median', 'REAL'], ['age_median', 'REAL'], ['poverty', 'REAL'], ['unemployment', 'REAL'],
    ['rainfall_in', 'REAL'], ['snowfall_in', 'REAL'], ['temp_min_f', 'REAL'], ['temp_max_f', 'REAL'],
    ['temp_mean_f', 'REAL'], ['freeze_months', 'REAL'], ['solar_kwh_m2_day', 'REAL'], ['climate_source', 'TEXT'],
    ['disasters_10y', 'INTEGER'], ['pfas_sites', 'INTEGER'], ['pfas_tested', 'INTEGER'], ['pfas_over_mcl', 'INTEGER'],
    ['fire_burned_pct', 'REAL'], ['hazards', 'TEXT'], ['crime_violent', 'REAL'],
    ['terrain', 'TEXT'], ['soil_type', 'TEXT'], ['settlement', 'TEXT'], ['rucc', 'INTEGER'],
    ['lean', 'TEXT'], ['pres_rep_pct', 'REAL'], ['pres_dem_pct', 'REAL'], ['pres_year', 'INTEGER'],
    ['thow_status', 'TEXT'], ['composting_status', 'TEXT'], ['min_sq_ft', 'INTEGER'],
    ['score_overall', 'REAL'], ['score_zoning', 'REAL'], ['score_land', 'REAL'], ['score_tax', 'REAL'],
    ['score_water', 'REAL'], ['score_solar', 'REAL'], ['score_pollution', 'REAL'], ['score_hazard', 'REAL'],
  ],
  cities: [
    ['county_fips', 'TEXT NOT NULL'], ['name', 'TEXT NOT NULL'], ['state', 'TEXT NOT NULL'],
    ['population', 'INTEGER'], ['lat', 'REAL'], ['lng', 'REAL'],
    ['thow_status', 'TEXT'], ['min_sq_ft', 'INTEGER'],
  ],
  zoning: [
    ['jurisdiction', 'TEXT NOT NULL'], ['topic', 'TEXT NOT NULL'], ['status', 'TEXT NOT NULL'], ['value_num', 'REAL'],
    ['summary', 'TEXT'], ['quote', 'TEXT'], ['citation', 'TEXT'], ['source_url', 'TEXT'],
    ['confidence', 'REAL'], ['verified_by', 'TEXT'], ['verified_at', 'TEXT'],
  ],
  pfas_sites: [['county_fips', 'TEXT NOT NULL'], ['name', 'TEXT'], ['kind', 'TEXT'], ['max_ppt', 'REAL']],
  disasters: [['county_fips', 'TEXT NOT NULL'], ['year', 'INTEGER'], ['kind', 'TEXT'], ['count', 'INTEGER']],
  elections: [['county_fips', 'TEXT NOT NULL'], ['year', 'INTEGER'], ['rep', 'REAL'], ['dem', 'REAL']],
  sources: [
    ['id', 'TEXT PRIMARY KEY'], ['name', 'TEXT NOT NULL'], ['publisher', 'TEXT'], ['version', 'TEXT'],
    ['url', 'TEXT'], ['license', 'TEXT NOT NULL'], ['attribution', 'TEXT'], ['covers', 'TEXT'],
  ],
  systems: [
    ['id', 'TEXT PRIMARY KEY'], ['name', 'TEXT NOT NULL'], ['subtitle', 'TEXT'], ['category', 'TEXT NOT NULL'],
    ['tier', 'TEXT'], ['tier_name', 'TEXT'], ['fit', 'TEXT'], ['models', 'TEXT'],
  ],
  zdop_stages: [['stage', 'INTEGER PRIMARY KEY'], ['key', 'TEXT NOT NULL'], ['name', 'TEXT NOT NULL'], ['months', 'INTEGER'], ['tasks', 'TEXT']],
};

// The lookups the commands make: a county's state, cities, rules and records.
export const INDEXES = [
  'CREATE INDEX counties_state ON counties(state, score_overall)',
  'CREATE INDEX cities_county ON cities(county_fips, population)',
  'CREATE INDEX cities_state ON cities(state, population)',
  'CREATE INDEX zoning_jurisdiction ON zoning(jurisdiction, topic)',
  'CREATE INDEX pfas_sites_county ON pfas_sites(county_fips)',
  'CREATE INDEX disasters_county ON disasters(county_fips, year)',
  'CREATE INDEX elections_county ON elections(county_fips, year)',
];

export function createSql(table, columns = TABLES[table]) {
  return `CREATE TABLE ${table} (${columns.map(([name, type]) => `${name} ${type}`).join(', ')})`;
}
