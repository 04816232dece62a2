// The Ondrel Score. score_overall is the mean of the six stored sub-scores
// (zoning, land, tax, water, solar, pollution), each 0..10, rounded to a
// tenth; it needs all six, so a county missing any of them has no score.
// A state's ondrel_score is the mean of its scored counties' score_overall.
// The free pack holds none of the county figures the sub-scores come from
// (zoning rules, land cost, tax, water, sun, pollution), so they are NULL and
// every score with them.

export const SUB_SCORES = ['score_zoning', 'score_land', 'score_tax', 'score_water', 'score_solar', 'score_pollution'];

// The guide's factor names for the weights above (meta score_weights).
export const SCORE_WEIGHTS = {
  'Building rules': 1,
  'Land cost': 1,
  'Cost of living and taxes': 1,
  'Water': 1,
  'Solar power': 1,
  'Pollution': 1,
};

// Halves away from zero, as the guide rounds.
export function roundTenth(x) {
  const r = Math.round(Math.abs(x) * 10) / 10;
  return x < 0 ? -r : r;
}

const isScore = (v) => typeof v === 'number' && Number.isFinite(v);

export function overallScore(county) {
  const parts = SUB_SCORES.map((k) => county[k]);
  if (!parts.every(isScore)) return null;
  const clamped = parts.map((v) => Math.min(10, Math.max(0, v)));
  return roundTenth(clamped.reduce((a, b) => a + b, 0) / clamped.length);
}

export function stateScore(counties) {
  const scored = counties.map((c) => c.score_overall).filter(isScore);
  if (!scored.length) return null;
  return roundTenth(scored.reduce((a, b) => a + b, 0) / scored.length);
}
