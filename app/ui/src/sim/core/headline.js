// The music's beats handed to the walk-through's tour. Pure.
import { BEAT } from '../sound/timing.js';

// How far ahead the tour is given the music's beats.
const BEATS_AHEAD_S = 240;

// The music's beat times from now (seconds), for the tour's cuts.
export function beatsAhead(untilFirst, span = BEATS_AHEAD_S) {
  const out = [];
  for (let t = untilFirst; t <= span; t += BEAT) out.push(Math.round(t * 1000) / 1000);
  return out;
}
