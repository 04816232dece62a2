// Small synthesised chimes: money added, a step ready to buy, a warning, a
// join starting. Nothing sounds while the chimes or all sound are off.
import { audioContext } from './context.js';
import { chimesOn, isMuted } from './mute.js';

// The chimes' switch (Settings, "Sounds").
export { chimesOn as soundOn, setChimesOn as setSoundOn } from './mute.js';

// The tones of each chime: delay (s), length (s), frequency, waveform, peak gain.
export const CHIMES = Object.freeze({
  coin: [
    { delay: 0, length: 0.09, freq: 988, wave: 'square', gain: 0.025 },
    { delay: 0.07, length: 0.22, freq: 1319, wave: 'square', gain: 0.025 },
  ],
  fanfare: [523, 659, 784, 1047].map((freq, i) => ({ delay: i * 0.09, length: 0.5, freq, wave: 'triangle', gain: 0.045 })),
  alert: [
    { delay: 0, length: 0.16, freq: 440, wave: 'sine', gain: 0.07 },
    { delay: 0.17, length: 0.26, freq: 349, wave: 'sine', gain: 0.07 },
  ],
  tick: [{ delay: 0, length: 0.05, freq: 1760, wave: 'sine', gain: 0.02 }],
});

function tone(ctx, { delay, length, freq, wave = 'sine', gain = 0.06 }) {
  const t0 = ctx.currentTime + delay;
  const osc = ctx.createOscillator();
  const g = ctx.createGain();
  osc.type = wave;
  osc.frequency.value = freq;
  g.gain.setValueAtTime(0.0001, t0);
  g.gain.exponentialRampToValueAtTime(gain, t0 + 0.012);
  g.gain.exponentialRampToValueAtTime(0.0001, t0 + length);
  osc.connect(g);
  g.connect(ctx.destination);
  osc.start(t0);
  osc.stop(t0 + length + 0.02);
}

// Plays a chime by name; answers whether it sounded.
export function chime(name) {
  if (!Object.hasOwn(CHIMES, name) || !chimesOn() || isMuted()) return false;
  const ctx = audioContext();
  if (!ctx) return false;
  try {
    for (const t of CHIMES[name]) tone(ctx, t);
    return true;
  } catch (err) {
    console.error('[sim] a chime failed', err);
    return false;
  }
}

export const chimeCoin = () => chime('coin');
export const chimeFanfare = () => chime('fanfare');
export const chimeAlert = () => chime('alert');
export const chimeTick = () => chime('tick');
