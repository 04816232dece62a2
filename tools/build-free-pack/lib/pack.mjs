// Assembles the free pack's database from its sources and writes it with
// sql.js (SQLite compiled to WebAssembly), so the build needs no native addon.
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { readCsv } from './csv.mjs';
import { buildGeography } from './geography.mjs';
import { buildCities } from './cities.mjs';
import { overallScore, stateScore, SCORE_WEIGHTS } from './scores.mjs';
import { TABLES, INDEXES, createSql } from './schema.mjs';
import { addCountyFigures, EXTRACTS } from './figures.mjs';

const require = createRequire(import.meta.url);

export const YEAR = '2026';

export const NOTE = 'Free 2026 data for every state, DC and the territories. Counties, county equivalents, '
  + 'their areas and centres, and cities are real. County figures are each county\'s own: population (2020 Census), '
  + 'density, rural-urban code, household income, poverty, unemployment, long-term rainfall and temperature, and the '
  + '2020 presidential vote, where the publisher gives that county under its current code. Every other figure is '
  + 'empty (NULL), and so are the scores that need them. Nothing here is sample data.';

const columnsOf = (tables, table) => new Set(tables[table].map(([c]) => c));

function parseFigure(text, where) {
  if (text === '') return null;
  const v = Number(text);
  if (!Number.isFinite(v) || text.trim() !== text) throw new Error(`${where}: "${text}" is not a number`);
  return v;
}

// Every column a source claims must exist; every state figure needs a source.
function checkSources(tables, sources, figureColumns) {
  const byId = new Map(sources.map((s) => [s.id, s]));
  const covered = new Set();
  for (const s of sources) {
    if (!s.license) throw new Error(`source ${s.id} has no licence`);
    for (const c of s.covers.split(',').map((x) => x.trim()).filter(Boolean)) {
      const [table, column] = c.split('.');
      if (!tables[table] || !columnsOf(tables, table).has(column)) throw new Error(`source ${s.id} covers unknown column ${c}`);
      covered.add(c);
    }
  }
  for (const f of figureColumns) {
    if (!covered.has(`states.${f}`)) throw new Error(`state figure ${f} has no source in sources.csv`);
  }
  for (const e of EXTRACTS) {
    const s = byId.get(e.source);
    if (!s) throw new Error(`${e.file}: source ${e.source} is not in sources.csv`);
    const covers = new Set(s.covers.split(',').map((x) => x.trim()));
    for (const c of e.fills) if (!covers.has(c)) throw new Error(`${e.file}: source ${e.source} does not cover ${c}`);
  }
  return covered;
}

// A figure column of the table becomes a column of states (a number). These
// are the state's own figures; counties carry theirs from the extracts.
function stateFigures(tables, dataDir, states) {
  const rows = readCsv(join(dataDir, 'state-figures.csv'));
  const figureColumns = rows.length ? Object.keys(rows[0]).filter((k) => k !== 'abbr') : [];
  const stateCols = columnsOf(tables, 'states');
  for (const f of figureColumns) {
    if (!/^[a-z][a-z0-9_]*$/.test(f)) throw new Error(`state-figures.csv: bad column name "${f}"`);
    if (!stateCols.has(f)) tables.states.push([f, 'REAL']);
  }
  const byAbbr = new Map(states.map((s) => [s.abbr, s]));
  for (const r of rows) {
    const s = byAbbr.get(r.abbr);
    if (!s) throw new Error(`state-figures.csv: unknown state ${r.abbr}`);
    for (const f of figureColumns) s[f] = parseFigure(r[f], `state-figures.csv ${r.abbr}.${f}`);
  }
  return figureColumns;
}

function zoningRows(dataDir) {
  const rows = readCsv(join(dataDir, 'zoning.csv'));
  return rows.map((r, n) => {
    if (!r.citation) throw new Error(`zoning.csv line ${n + 2}: a rule needs its citation`);
    if (!/^state:[A-Z]{2}$/.test(r.jurisdiction)) throw new Error(`zoning.csv line ${n + 2}: jurisdiction must be state:XX`);
    return {
      ...r,
      value_num: parseFigure(r.value_num ?? '', `zoning.csv line ${n + 2} value_num`),
      confidence: parseFigure(r.confidence ?? '', `zoning.csv line ${n + 2} confidence`),
    };
  });
}

function insertAll(db, tables, table, rows) {
  const cols = tables[table].map(([c]) => c);
  const st = db.prepare(`INSERT INTO ${table} (${cols.join(', ')}) VALUES (${cols.map(() => '?').join(', ')})`);
  for (const row of rows) {
    st.run(cols.map((c) => {
      const v = row[c];
      return v === undefined || v === '' ? null : v;
    }));
  }
  st.free();
}

export async function buildPack({ dataDir, atlas, countyCodes, geonames, populations, log = () => {} }) {
  const stateCodes = readCsv(join(dataDir, 'state-codes.csv'));
  const changes = readCsv(join(dataDir, 'county-changes.csv'));
  const sources = readCsv(join(dataDir, 'sources.csv'));

  const tables = { ...TABLES, states: [...TABLES.states] };
  const { states, counties } = buildGeography({ atlas, countyCodes, stateCodes, changes });
  const figureColumns = stateFigures(tables, dataDir, states);
  checkSources(tables, sources, figureColumns);
  const { elections, lines } = addCountyFigures({ dataDir, counties, states, stateCodes });

  for (const c of counties) c.score_overall = overallScore(c);
  for (const s of states) s.ondrel_score = stateScore(counties.filter((c) => c.state === s.abbr));

  const countyFips = new Set(counties.map((c) => c.fips));
  const { cities, withPopulation, skipped, sameSpelling } = buildCities({ geonames, populations, stateCodes, countyFips });

  const systems = readCsv(join(dataDir, 'systems.csv')).map((r) => ({
    ...r,
    tier_name: { B: 'Build Guide', F: 'Field Guide', P: 'Primer' }[r.tier] ?? null,
  }));
  const stages = readCsv(join(dataDir, 'zdop-stages.csv')).map((r) => ({
    stage: Number(r.stage),
    key: r.key,
    name: r.name,
    months: parseFigure(r.months, `zdop-stages.csv stage ${r.stage} months`),
    tasks: r.tasks ? r.tasks.split('|').join('\n') : null,
  }));
  const zoning = zoningRows(dataDir);

  const meta = [
    { key: 'country', value: 'US' },
    { key: 'note', value: NOTE },
    { key: 'scope', value: 'all' },
    { key: 'score_weights', value: JSON.stringify(SCORE_WEIGHTS) },
    { key: 'year', value: YEAR },
  ];

  const initSqlJs = require('sql.js');
  const SQL = await initSqlJs();
  const db = new SQL.Database();
  try {
    db.run('PRAGMA page_size = 4096');
    db.run('BEGIN');
    for (const [table, cols] of Object.entries(tables)) db.run(createSql(table, cols));
    insertAll(db, tables, 'meta', meta);
    insertAll(db, tables, 'states', states);
    insertAll(db, tables, 'counties', counties);
    insertAll(db, tables, 'cities', cities);
    insertAll(db, tables, 'elections', elections);
    insertAll(db, tables, 'zoning', zoning);
    insertAll(db, tables, 'sources', sources);
    insertAll(db, tables, 'systems', systems);
    insertAll(db, tables, 'zdop_stages', stages);
    for (const sql of INDEXES) db.run(sql);
    db.run('COMMIT');
    db.run('VACUUM');
    log(`${states.length} states, ${counties.length} counties, ${cities.length} cities `
      + `(${withPopulation} with a population; ${skipped.noCounty} places without a county and `
      + `${sameSpelling} second spellings of a place left out), ${elections.length} election results, `
      + `${zoning.length} zoning rules, ${systems.length} systems, ${stages.length} stages`);
    for (const line of lines) log(line);
    return Buffer.from(db.export());
  } finally {
    db.close();
  }
}
