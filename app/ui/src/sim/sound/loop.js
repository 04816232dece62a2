// The gapless music loop: two players of the same track; near the loop's
// end the other one starts where the loop begins again and the two
// cross-fade over four beats. Until the track is rendered (or when it cannot
// play) a clock keeps the music's time, so everything timed on the beat
// still runs.
import {
  PHASE, LOOP_LENGTH, LOOP_CHECK_MS, FADE_STEP_MS, FADE_BEATS, BEAT,
  playerVolume, fadeGains, loopDue, nextStart,
} from './timing.js';
import { TrackPlayer } from './players.js';

const nowSeconds = () => performance.now() / 1000;
// Longer than a media element's time ever stands still while it plays.
const STALL_SECONDS = 0.75;

export class MusicLoop {
  // src: a track {url, sound} or a promise of one.
  constructor(src) {
    this.level = 0.9;
    this.silent = false;
    this.paused = true;
    this.loops = 0;
    this.clock = { base: 0, at: nowSeconds() };
    this.heard = null;
    this.players = null;
    this.cur = 0;
    this.gains = [1, 0];
    this.fade = null;
    Promise.resolve(src).then((track) => { if (track && !this.disposed) this.attach(track); })
      .catch((err) => console.error('[sim] the music could not be made', err));
  }

  get volume() { return this.level; }
  set volume(v) { this.level = Math.min(1, Math.max(0, v)); this.applyVolumes(); }
  get muted() { return this.silent; }
  set muted(flag) { this.silent = Boolean(flag); this.applyVolumes(); }

  // Seconds since the loop started, loops included. A player whose time
  // stands still while it plays (no sound device, a stalled output) hands
  // the time to the clock, so what waits on the beat still comes.
  get time() {
    const p = this.players?.[this.cur];
    const now = nowSeconds();
    if (p && !this.paused && p.playing && p.ready) {
      const t = p.time + this.loops * LOOP_LENGTH;
      if (t !== this.heard) {
        this.heard = t;
        this.clock = { base: t, at: now };
      }
      if (now - this.clock.at < STALL_SECONDS) return t;
    }
    return this.paused ? this.clock.base : this.clock.base + (now - this.clock.at);
  }

  attach(track) {
    this.players = [new TrackPlayer(track), new TrackPlayer(track)];
    this.applyVolumes();
    if (!this.paused) this.resume(this.time);
  }

  // Starts the current player at a music time.
  resume(t) {
    const p = this.players?.[this.cur];
    if (!p) return;
    const into = t - PHASE;
    this.loops = into > LOOP_LENGTH ? Math.floor(into / LOOP_LENGTH) : 0;
    p.seek(t - this.loops * LOOP_LENGTH);
    p.play();
  }

  play() {
    if (!this.paused) return;
    const t = this.clock.base;
    this.paused = false;
    this.clock = { base: t, at: nowSeconds() };
    this.resume(t);
    this.check = setInterval(() => this.tick(), LOOP_CHECK_MS);
  }

  pause() {
    if (this.paused) return;
    this.clock = { base: this.time, at: nowSeconds() };
    this.paused = true;
    clearInterval(this.check);
    this.endFade();
    for (const p of this.players ?? []) p.pause();
  }

  applyVolumes() {
    (this.players ?? []).forEach((p, i) => { p.volume = this.silent ? 0 : playerVolume(this.level, this.gains[i]); });
  }

  tick() {
    const cur = this.players?.[this.cur];
    if (!cur || this.fade || !cur.playing) return;
    const t = cur.time;
    if (!loopDue(t)) return;
    const next = 1 - this.cur;
    const other = this.players[next];
    other.seek(nextStart(t));
    this.gains[next] = 0;
    this.applyVolumes();
    other.play();
    const old = this.cur;
    this.cur = next;
    this.loops += 1;
    const started = nowSeconds();
    this.fade = setInterval(() => {
      const g = fadeGains(nowSeconds() - started, FADE_BEATS * BEAT);
      this.gains[old] = g.out;
      this.gains[next] = g.in;
      this.applyVolumes();
      if (g.in >= 1) { this.players[old].pause(); this.endFade(); }
    }, FADE_STEP_MS);
  }

  endFade() {
    if (!this.fade) return;
    clearInterval(this.fade);
    this.fade = null;
    this.gains = this.cur === 0 ? [1, 0] : [0, 1];
    this.applyVolumes();
  }

  dispose() {
    this.disposed = true;
    this.pause();
    for (const p of this.players ?? []) p.dispose();
    this.players = null;
  }
}
