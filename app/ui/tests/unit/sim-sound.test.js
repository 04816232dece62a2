import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  PHASE, BEAT, OPENING, REEL_LENGTH, LOOP_BEATS, LOOP_LENGTH, FADE_BEATS,
  fadeGains, loopDue, nextStart, beatAtOrAfter, reelTarget, driftStep, DriftFollower, introMoments, playerVolume,
} from '../../src/sim/sound/timing.js';
import { scoreNotes, reelCues, TRACK_SECONDS } from '../../src/sim/sound/score.js';
import { wavBytes } from '../../src/sim/sound/render.js';
import { TrackPlayer } from '../../src/sim/sound/players.js';
import { shotAt, SHOT_SECONDS } from '../../src/sim/sound/picture.js';
import { chime, soundOn, setSoundOn } from '../../src/sim/sound/chimes.js';
import { setMuted } from '../../src/sim/sound/mute.js';
import { beatsAhead } from '../../src/sim/core/headline.js';

const near = (a, b, eps = 1e-6) => Math.abs(a - b) <= eps;

test('the cross-fade runs along smoothstep over four beats and the gains always add to one', () => {
  const len = FADE_BEATS * BEAT;
  for (const [at, expectIn] of [[-1, 0], [0, 0], [len / 4, 0.15625], [len / 2, 0.5], [len * 0.75, 0.84375], [len, 1], [len * 2, 1]]) {
    const g = fadeGains(at);
    assert.ok(near(g.in, expectIn), `${at}: ${g.in}`);
    assert.ok(near(g.in + g.out, 1));
  }
  // a player's volume: 0.3 × level × gain
  assert.ok(near(playerVolume(0.9, 0.5), 0.135));
  assert.equal(playerVolume(2, 2), 1);
});

test('the loop hands over at its end and the other copy starts where the loop begins again', () => {
  // The loop's end: 284 beats after its first beat.
  const end = PHASE + 284 * BEAT;
  assert.equal(loopDue(end - 0.05), false);
  assert.equal(loopDue(end - 0.02), true, 'within 0.03 s counts');
  assert.ok(near(nextStart(end + 0.04), PHASE + 0.04));
  assert.ok(near(nextStart(end - 0.02), PHASE), 'never before the first beat');
});

test('beats and the reel clock: the reel repeats its body, never its opening', () => {
  assert.ok(near(beatAtOrAfter(0), PHASE));
  assert.ok(near(beatAtOrAfter(PHASE + BEAT), PHASE + BEAT), 'a time on a beat is that beat');
  assert.ok(near(beatAtOrAfter(PHASE + BEAT + 0.01), PHASE + 2 * BEAT));
  const body = REEL_LENGTH - OPENING;
  for (const [elapsed, target] of [[0, 0], [3, 3], [OPENING, OPENING], [REEL_LENGTH - 0.5, REEL_LENGTH - 0.5],
    [REEL_LENGTH + 1, OPENING + 1], [OPENING + 2 * body + 0.25, OPENING + 0.25]]) {
    assert.ok(near(reelTarget(elapsed), target, 1e-9), `${elapsed} → ${reelTarget(elapsed)}`);
  }
});

test('the drift rule seeks only past half a second with data and two seconds after a seek, else leans the rate within 0.92..1.08', () => {
  const cases = [
    [0.1, {}, false, 0.95], [-0.1, {}, false, 1.05], [0.4, {}, false, 0.92], [-0.45, {}, false, 1.08],
    [0.6, {}, true, 1], [-3, {}, true, 1],
    [0.6, { ready: false }, false, 0.92], [-0.8, { sinceSeek: 1.5 }, false, 1.08],
  ];
  for (const [drift, opts, seek, rate] of cases) {
    const s = driftStep(drift, opts);
    assert.equal(s.seek, seek, `${drift} ${JSON.stringify(opts)}`);
    assert.ok(near(s.rate, rate), `${drift}: ${s.rate}`);
  }
});

test('a player that stalls for a second catches up by one seek, not by a faster rate', () => {
  const player = { time: 0, ready: true, rate: 1, seeks: 0, seek(t) { this.time = t; this.seeks++; } };
  const follow = new DriftFollower();
  const rates = [];
  const dt = 1 / 60;
  for (let i = 0; i < 60 * 8; i++) {
    const now = i * dt;
    // a stalled player has no data to play from
    const stalled = now >= 2 && now < 3;
    player.ready = !stalled;
    if (!stalled) player.time += dt * player.rate;
    follow.step(player, now, now);
    rates.push(player.rate);
  }
  assert.equal(player.seeks, 1);
  assert.ok(rates.every((r) => r >= 0.92 && r <= 1.08));
  assert.ok(Math.abs(player.time - (60 * 8 - 1) * dt) < 0.02, 'in step at the end');
});

test('the score repeats every 284 beats, so the rendered overlap equals the loop\'s first beats', () => {
  const first = scoreNotes(0, FADE_BEATS);
  const again = scoreNotes(LOOP_BEATS, LOOP_BEATS + FADE_BEATS);
  assert.ok(first.length > 0);
  assert.equal(again.length, first.length);
  again.forEach((n, i) => {
    const m = first[i];
    assert.ok(near(n.t - LOOP_LENGTH, m.t, 1e-9));
    assert.deepEqual({ ...n, t: 0 }, { ...m, t: 0 });
  });
  // the whole track: a loop body, then the overlap; nothing starts before the first beat
  const all = scoreNotes();
  assert.ok(all.every((n) => n.t >= PHASE - 1e-9 && n.t < TRACK_SECONDS));
  const middle = scoreNotes(100, 140);
  assert.deepEqual(scoreNotes(100 + LOOP_BEATS, 140 + LOOP_BEATS).map((n) => n.freq), middle.map((n) => n.freq));
  // the first beat sounds
  assert.ok(first.some((n) => near(n.t, PHASE)));
  // a note never outlasts its bar, so the loop's end carries no tail into the overlap
  assert.ok(all.every((n) => n.dur <= 4 * BEAT));
});

test('the reel\'s cues fall on its cuts, every 8 beats within its length', () => {
  const times = [...new Set(reelCues().map((c) => c.t))];
  assert.equal(times.length, 13);
  times.forEach((t, k) => assert.ok(near(t, k * 8 * BEAT)));
  assert.ok(times.every((t) => t < REEL_LENGTH));
  // the picture cuts on the same grid
  assert.deepEqual(shotAt(SHOT_SECONDS * 2 + 0.1).index, 2);
  assert.ok(near(shotAt(SHOT_SECONDS * 1.5).progress, 0.5));
});

test('the rendered sound packs into a mono 16-bit WAV', () => {
  const bytes = wavBytes(new Float32Array([0, 1, -1, 2, 0.5]), 24000);
  const v = new DataView(bytes);
  const text = (at, n) => String.fromCharCode(...new Uint8Array(bytes, at, n));
  assert.equal(text(0, 4), 'RIFF');
  assert.equal(text(8, 4), 'WAVE');
  assert.equal(v.getUint32(4, true), bytes.byteLength - 8);
  assert.equal(v.getUint16(22, true), 1);
  assert.equal(v.getUint32(24, true), 24000);
  assert.equal(v.getUint32(40, true), 10);
  assert.deepEqual([0, 1, 2, 3, 4].map((i) => v.getInt16(44 + i * 2, true)), [0, 32767, -32768, 32767, 16383]);
});

test('the intro: the mark on the next beat + 0.05 s, one beat later when that is too near; the reel, iris and end 8 beats on', () => {
  for (const now of [0, 0.3, 1.1, 17.2]) {
    const m = introMoments(now);
    assert.ok(m.mark - now >= 0.55 - 1e-9, `${now}`);
    assert.ok(m.mark - now < 0.55 + BEAT + 1e-9);
    assert.ok(near((m.mark - 0.05 - PHASE) / BEAT, Math.round((m.mark - 0.05 - PHASE) / BEAT), 1e-6), 'on a beat');
    assert.ok(near(m.reel, m.mark + 8 * BEAT - 1.6));
    assert.ok(near(m.iris, m.mark + 8 * BEAT - 0.1));
    assert.ok(near(m.end, m.mark + 8 * BEAT + 2.6));
  }
  assert.ok(near(introMoments(0).mark, PHASE + BEAT + 0.05), '0.097 s is too near');
});

test('the chimes play their tones, and nothing sounds while the chimes or all sound are off', () => {
  // A page's audio context and storage, recording what was played.
  const played = [];
  const gains = [];
  class FakeContext {
    constructor() { this.currentTime = 10; this.state = 'running'; this.destination = {}; }
    createOscillator() {
      const o = { type: '', frequency: { value: 0 }, connect() {}, start: (t) => { o.at = t; played.push(o); }, stop: (t) => { o.until = t; } };
      return o;
    }
    createGain() {
      const peaks = [];
      const g = { gain: { setValueAtTime() {}, exponentialRampToValueAtTime: (v) => peaks.push(v) }, connect() {}, peaks };
      gains.push(g);
      return g;
    }
  }
  const stored = new Map();
  globalThis.AudioContext = FakeContext;
  globalThis.localStorage = { getItem: (k) => stored.get(k) ?? null, setItem: (k, v) => stored.set(k, String(v)), removeItem: (k) => stored.delete(k) };
  const tones = (name) => {
    played.length = 0;
    gains.length = 0;
    const sounded = chime(name);
    // [start (s), frequency, wave, length (s), peak gain]
    return { sounded, tones: played.map((o, i) => [Math.round((o.at - 10) * 1000) / 1000, o.frequency.value, o.type, Math.round((o.until - o.at) * 1000) / 1000, gains[i].peaks[0]]) };
  };
  try {
    assert.deepEqual(tones('coin'), { sounded: true, tones: [[0, 988, 'square', 0.11, 0.025], [0.07, 1319, 'square', 0.24, 0.025]] });
    assert.deepEqual(tones('fanfare').tones, [523, 659, 784, 1047].map((f, i) => [i * 0.09, f, 'triangle', 0.52, 0.045]));
    assert.deepEqual(tones('alert').tones, [[0, 440, 'sine', 0.18, 0.07], [0.17, 349, 'sine', 0.28, 0.07]]);
    assert.deepEqual(tones('tick').tones, [[0, 1760, 'sine', 0.07, 0.02]]);
    assert.deepEqual(tones('nope'), { sounded: false, tones: [] });
    setSoundOn(false);
    assert.equal(stored.get('quorvel.sim.sound'), '0');
    assert.equal(soundOn(), false);
    assert.deepEqual(tones('coin'), { sounded: false, tones: [] }, 'Settings "Sounds" Off');
    setSoundOn(true);
    setMuted(true);
    assert.deepEqual(tones('alert'), { sounded: false, tones: [] }, 'all sound off');
    setMuted(false);
    assert.equal(tones('tick').sounded, true);
  } finally {
    delete globalThis.AudioContext;
    delete globalThis.localStorage;
  }
});

test('the tour is handed the music\'s beats from the first one on', () => {
  const beats = beatsAhead(0.2, 5);
  assert.equal(beats[0], 0.2);
  assert.ok(near(beats[1] - beats[0], BEAT, 1e-3));
  assert.ok(beats.at(-1) <= 5);
});

test('the music keeps time by the clock when its player stands still while playing, and follows the player again when it moves', async (t) => {
  const { MusicLoop } = await import('../../src/sim/sound/loop.js');
  let now = 1000;
  t.mock.method(performance, 'now', () => now * 1000);
  const loop = new MusicLoop(new Promise(() => {}));
  const player = { time: 2, ready: true, playing: true, seek() {}, play() {}, pause() {}, dispose() {}, set volume(v) {} };
  loop.players = [player, player];
  loop.paused = false;
  loop.clock = { base: 2, at: now };
  assert.equal(loop.time, 2);
  now += 0.5;
  assert.equal(loop.time, 2, 'a short pause in the player is its own time');
  now += 1.5;
  assert.ok(near(loop.time, 4), 'stalled for 2 s: the clock carries on from the last time heard');
  player.time = 2.1;
  assert.ok(near(loop.time, 2.1), 'moving again: the player leads');
  now += 0.2;
  player.time = 2.3;
  assert.ok(near(loop.time, 2.3));
  clearInterval(loop.check);
});

// A media element stand-in: only what the player reads and writes.
class FakeAudio {
  constructor() {
    Object.assign(this, { paused: true, ended: false, seeking: false, duration: 73.4, currentTime: 0, playbackRate: 1, readyState: 4 });
  }
  addEventListener() {}
  removeAttribute() {}
  load() {}
  play() { this.paused = false; return Promise.resolve(); }
  pause() { this.paused = true; }
}

test('a media element\'s rate changes only while it plays clear of its end and of a seek', (t) => {
  globalThis.Audio = FakeAudio;
  t.after(() => { delete globalThis.Audio; });
  const cases = [
    ['playing mid-way', {}, 1.05],
    ['paused', { paused: true }, 1],
    ['ended', { ended: true, currentTime: 73.4 }, 1],
    ['seeking', { seeking: true }, 1],
    ['at its end, not yet ended', { currentTime: 73.4 }, 1],
    ['within a quarter second of its end', { currentTime: 73.2 }, 1],
    ['just before that', { currentTime: 73.1 }, 1.05],
    ['no duration yet', { duration: NaN }, 1],
  ];
  for (const [name, state, expected] of cases) {
    const player = new TrackPlayer({ url: 'blob:reel', sound: null });
    player.play();
    Object.assign(player.voice.el, { currentTime: 10 }, state);
    player.rate = 1.05;
    assert.equal(player.voice.el.playbackRate, expected, name);
    assert.equal(player.rate, 1.05, `${name}: the wanted rate is kept`);
  }
});
