// The music's clock and the sums that keep the loop gapless and the reel on
// the beat. No DOM here.

import { smoothstep } from '../world/noise.js';

export const PHASE = 0.047;
export const BEAT = 0.7058823529411765;
export const OPENING = 5.6471;
export const REEL_LENGTH = 73.4118;
export const LOOP_BEATS = 284;
export const LOOP_LENGTH = LOOP_BEATS * BEAT;
// The rendered track runs 4 beats past the loop: the cross-fade's overlap.
export const FADE_BEATS = 4;
export const TRACK_BEATS = LOOP_BEATS + FADE_BEATS;

export const LOOP_CHECK_MS = 50;
export const FADE_STEP_MS = 30;
export const LOOP_SLACK = 0.03;
export const BASE_GAIN = 0.3;
export const SFX_GAIN = 0.85 * BASE_GAIN;

export const DRIFT_SEEK = 0.5;
export const SEEK_GAP = 2;
export const RATE_MIN = 0.92;
export const RATE_MAX = 1.08;

// A player's volume: 0.3 × level × its own gain.
export const playerVolume = (level, gain) => Math.min(1, Math.max(0, BASE_GAIN * level * gain));

// Gains of the outgoing and incoming players `elapsed` seconds into a cross-fade.
export function fadeGains(elapsed, length = FADE_BEATS * BEAT) {
  const n = smoothstep(0, 1, length > 0 ? elapsed / length : 1);
  return { out: 1 - n, in: n };
}

// Whether the playing copy has reached the loop's end (phase + loop length).
export const loopDue = (time) => time >= PHASE + LOOP_LENGTH - LOOP_SLACK;

// Where the other copy starts: the loop's first beat plus how far the
// playing copy has passed the loop's end.
export const nextStart = (time) => PHASE + Math.max(0, time - (PHASE + LOOP_LENGTH));

// The first beat at or after `time` (music seconds).
export function beatAtOrAfter(time) {
  const n = Math.ceil((time - PHASE) / BEAT - 1e-9);
  return PHASE + Math.max(0, n) * BEAT;
}

// The reel's time `elapsed` seconds after its start: past the opening its
// body repeats.
export function reelTarget(elapsed) {
  if (elapsed <= OPENING) return Math.max(0, elapsed);
  const body = REEL_LENGTH - OPENING;
  return OPENING + ((elapsed - OPENING) % body);
}

// One step of keeping a player on its target: a seek past 0.5 s of drift
// (with data, and 2 s since the last seek), else a rate that leans against
// the drift, held within 0.92..1.08. drift = player time − target.
export function driftStep(drift, { ready = true, sinceSeek = Infinity } = {}) {
  if (Math.abs(drift) > DRIFT_SEEK && ready && sinceSeek > SEEK_GAP) return { seek: true, rate: 1 };
  return { seek: false, rate: Math.min(RATE_MAX, Math.max(RATE_MIN, 1 - drift * 0.5)) };
}

// The intro's moments from the music time at Start (seconds of music time):
// the mark draws at the next beat + 0.05 s (one more beat when that is
// under 0.55 s away); then the reel, the iris and the end.
export function introMoments(now) {
  let mark = beatAtOrAfter(now) + 0.05;
  if (mark - now < 0.55) mark += BEAT;
  const cut = mark + 8 * BEAT;
  return { mark, reel: cut - 1.6, iris: cut - 0.1, end: cut + 2.6 };
}

// Keeps a player on a moving target with driftStep. player: {time, ready,
// rate, seek(t)}; now in seconds.
export class DriftFollower {
  constructor() { this.lastSeek = -Infinity; }

  step(player, target, now) {
    const drift = player.time - target;
    const s = driftStep(drift, { ready: player.ready, sinceSeek: now - this.lastSeek });
    if (s.seek) {
      player.seek(target);
      this.lastSeek = now;
    }
    player.rate = s.rate;
    return s;
  }
}
