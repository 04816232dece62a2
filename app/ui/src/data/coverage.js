// What the open pack holds, learned only from answers the interface asks for
// anyway: every county-wide column answer (county_metrics, county_categories)
// and any county's own record (get_county answers the whole counties row). It
// never calls the native side itself. Dropped when another pack is opened.

// name asked -> { numbers, texts }: how many counties carry a finite number or
// any other value; { missing: true } when the pack has no such column.
const answers = new Map();
// The counties table's columns, once a county record was read.
let columns = null;

// Keys get_county adds to the county's row.
const RECORD_EXTRAS = new Set(['zoning', 'cities', 'pfas', 'disasters', 'elections', 'rank']);

const isUnknownColumn = (text) => /^unknown (metric|field) /.test(text);

export function noteColumnAnswer(name, answer) {
  let numbers = 0;
  let texts = 0;
  for (const v of Object.values(answer?.values ?? {})) {
    if (typeof v === 'number') {
      if (Number.isFinite(v)) numbers++;
    } else if (v !== null && v !== undefined && String(v).trim() !== '') {
      texts++;
    }
  }
  answers.set(String(name), { numbers, texts });
}

// A failed column call: only the native "unknown metric/field" answer says the
// column is absent; any other failure teaches nothing.
export function noteColumnFailure(name, errorText) {
  if (isUnknownColumn(String(errorText))) answers.set(String(name), { missing: true, numbers: 0, texts: 0 });
}

export function noteCountyRecord(record) {
  if (!record || typeof record !== 'object' || Array.isArray(record) || !record.fips) return;
  columns = new Set(Object.keys(record).filter((k) => !RECORD_EXTRAS.has(k)));
}

export function dropPackCoverage() {
  answers.clear();
  columns = null;
}

// true, false, or undefined while nothing answered about that name yet.
export function packHasColumn(name) {
  if (columns) return columns.has(name);
  const a = answers.get(name);
  return a ? !a.missing : undefined;
}

// The counties table's columns as a Set, or null until a county record was read.
export function packColumns() {
  return columns ? new Set(columns) : null;
}

// Whether any county of the open pack has a value for the column or layer asked
// under that name (a finite number when numeric is set): true, false, or undefined
// while its answer has not been asked for yet.
export function columnHasValues(name, numeric = false) {
  const a = answers.get(name);
  if (!a) return undefined;
  return numeric ? a.numbers > 0 : a.numbers + a.texts > 0;
}
