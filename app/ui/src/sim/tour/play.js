// The tour's cinema player: letterbox, captions with Wren's portrait, the
// camera flying from shot to shot, and the narration. Ends at once on
// "Skip tour ›", Escape or the abort signal, with the controls given back.
import { h } from '../../kit/dom.js';
import { cameraPoint } from './shots.js';
import { arcPoint, defaultLift, specAt, lerp } from './paths.js';
import { NarrationQueue, sentenceSeconds, systemVoice, wordCount, wordGap } from './narration.js';
import { isMuted } from '../sound/mute.js';
import { smoothstep } from '../world/noise.js';
import './tour.css';

const FIRST_FLIGHT_S = 2.8;
const FLIGHT_S = 2;
const FIRST_AUDIO_WAIT_MS = 9000;
const AUDIO_WAIT_MS = 4000;
const META_WAIT_MS = 2500;
const MOVE_EXTRA_S = 0.7;
const FADE_MS = 650;

const cubic = (t) => (t < 0.5 ? 4 * t * t * t : 1 - ((-2 * t + 2) ** 3) / 2);

// The narrator's face is the monogram: no portrait picture ships.
function overlay(narrator, onSkip) {
  const face = h('span', { class: 'sim-tour-face', dataset: { initial: (narrator[0] ?? 'W').toUpperCase() }, 'aria-hidden': 'true' });
  const words = h('p', { class: 'sim-tour-words', 'aria-live': 'polite' });
  const el = h('div', { class: 'sim-tour', dataset: { phase: 'loading' } },
    h('div', { class: 'sim-tour-bar is-top' }),
    h('div', { class: 'sim-tour-bar is-bottom' }),
    h('div', { class: 'sim-tour-flash' }),
    h('p', { class: 'sim-tour-loading', role: 'status' }, 'Getting your tour ready…'),
    h('button', { type: 'button', class: 'sim-tour-skip', onClick: onSkip }, 'Skip tour ›'),
    h('div', { class: 'sim-tour-caption', hidden: true }, face, h('div', { class: 'sim-tour-text' }, h('span', { class: 'sim-tour-name' }, narrator), words)));
  return { el, words, caption: el.querySelector('.sim-tour-caption'), loading: el.querySelector('.sim-tour-loading'), flash: el.querySelector('.sim-tour-flash') };
}

// shots: from tourShots (fixed); player: {root, camera, target, controls(on),
// update(), setTime(hour, jump), enter(shot), leave(shot), duck(on),
// begin(), signal, narrator, beats (music beat times in seconds
// from the start, for the cuts), endpoint (narration service address
// or ''), fetch, voice (speech, for tests)}.
export function playTour(shots, player) {
  const narrator = player.narrator ?? 'Wren';
  const timers = new Set();
  const waits = new Set();
  let raf = 0;
  let ended = false;
  let audio = null;
  let entered = null;
  let settle;
  const done = new Promise((resolve) => { settle = resolve; });
  const voice = player.voice === undefined ? systemVoice() : player.voice;
  const queue = new NarrationQueue({ endpoint: player.endpoint ?? '', fetch: player.fetch });
  const ui = overlay(narrator, () => finish());
  const onKey = (e) => {
    if (e.key !== 'Escape') return;
    e.preventDefault();
    e.stopPropagation();
    finish();
  };

  function finish() {
    if (ended) return;
    ended = true;
    cancelAnimationFrame(raf);
    for (const t of timers) clearTimeout(t);
    timers.clear();
    for (const w of waits) w();
    waits.clear();
    if (audio) { audio.pause(); audio.removeAttribute('src'); audio = null; }
    voice?.stop();
    try { if (entered) player.leave?.(entered); } catch (err) { console.error('[tour]', err); }
    entered = null;
    try { player.duck?.(false); } catch { /* the music went already */ }
    queue.dispose();
    window.removeEventListener('keydown', onKey, true);
    player.signal?.removeEventListener('abort', finish);
    player.controls(true);
    ui.el.classList.add('is-leaving');
    setTimeout(() => ui.el.remove(), FADE_MS);
    settle();
  }

  // Resolves after ms, or at once when the tour ends.
  const sleep = (ms) => new Promise((resolve) => {
    if (ended) { resolve(); return; }
    const t = setTimeout(() => { timers.delete(t); waits.delete(resolve); resolve(); }, ms);
    timers.add(t);
    waits.add(resolve);
  });
  const within = (promise, ms) => Promise.race([promise, sleep(ms).then(() => null)]);

  // Runs fn(t) every frame for `seconds`, t from 0 to 1.
  const animate = (seconds, fn) => new Promise((resolve) => {
    const start = performance.now();
    waits.add(resolve);
    const tick = (now) => {
      if (ended) return;
      const t = Math.min(1, (now - start) / (seconds * 1000));
      fn(t);
      player.update();
      if (t >= 1) { waits.delete(resolve); resolve(); return; }
      raf = requestAnimationFrame(tick);
    };
    raf = requestAnimationFrame(tick);
  });

  const place = (pos, target) => {
    player.camera.position.set(pos.x, pos.y, pos.z);
    player.target.set(target.x, target.y, target.z);
    player.camera.lookAt(player.target);
  };
  const placeSpec = (spec) => place(cameraPoint(spec), spec.target);

  // With the music's beat times, a cut waits for the next beat (never long).
  const startedAt = performance.now();
  const beats = Array.isArray(player.beats) ? player.beats.filter(Number.isFinite).sort((a, b) => a - b) : [];
  const onBeat = () => {
    const now = (performance.now() - startedAt) / 1000;
    const next = beats.find((b) => b >= now);
    return next !== undefined && next - now <= 0.75 ? sleep((next - now) * 1000) : Promise.resolve();
  };

  async function speak(shot) {
    const text = shot.text;
    const n = wordCount(text);
    const url = await within(queue.audio(text), AUDIO_WAIT_MS);
    if (ended) return { seconds: 0, spoken: Promise.resolve() };
    let seconds = sentenceSeconds(text);
    let spoken = Promise.resolve();
    const muted = isMuted();
    // A sentence cut short by its time limit stops before the next one speaks.
    if (audio) { audio.pause(); audio = null; }
    if (url && !muted) {
      const a = new Audio(url);
      audio = a;
      const meta = new Promise((resolve) => {
        a.addEventListener('loadedmetadata', () => resolve(Number.isFinite(a.duration) && a.duration > 0 ? a.duration : null), { once: true });
      });
      a.play().catch((err) => console.warn('[tour] the narration did not play', err));
      seconds = (await within(meta, META_WAIT_MS)) ?? seconds;
      spoken = new Promise((resolve) => { a.addEventListener('ended', resolve, { once: true }); a.addEventListener('error', resolve, { once: true }); });
      spoken = within(spoken, seconds * 1000 + 500);
    } else if (!url && !muted && voice) {
      // The system voice's length is unknown: wait for its end, never beyond twice the caption time.
      spoken = within(voice.say(text), 2 * seconds * 1000);
    }
    if (!muted && (url || voice)) {
      player.duck?.(true);
      spoken.then(() => { if (!ended) player.duck?.(false); });
    }
    // The caption's words one by one.
    ui.caption.hidden = false;
    ui.words.textContent = '';
    const gap = wordGap(seconds, n) * 1000;
    const parts = text.split(/\s+/).filter(Boolean);
    parts.forEach((w, i) => {
      const t = setTimeout(() => { timers.delete(t); if (!ended) ui.words.append(`${i ? ' ' : ''}${w}`); }, i * gap);
      timers.add(t);
    });
    return { seconds, spoken };
  }

  async function fly(from, shot, first) {
    const a = from.pos;
    const b = cameraPoint(shot.from);
    if (Math.hypot(a.x - b.x, a.y - b.y, a.z - b.z) <= 1) { placeSpec(shot.from); return; }
    if (shot.cut) {
      await onBeat();
      if (ended) return;
      ui.flash.classList.remove('is-on');
      void ui.flash.offsetWidth;
      ui.flash.classList.add('is-on');
      placeSpec(shot.from);
      return;
    }
    const lift = shot.lift ?? defaultLift(a, b);
    const t0 = from.target;
    ui.el.dataset.phase = 'flight';
    await animate(first ? FIRST_FLIGHT_S : FLIGHT_S, (t) => {
      const e = cubic(t);
      place(arcPoint(a, b, lift, e), lerp(t0, shot.from.target, e));
    });
  }

  async function run() {
    ui.el.classList.toggle('is-muted', isMuted());
    for (const s of shots) queue.audio(s.text);
    if (shots.length) await within(queue.audio(shots[0].text), FIRST_AUDIO_WAIT_MS);
    if (ended) return;
    ui.loading.hidden = true;
    for (let i = 0; i < shots.length && !ended; i++) {
      const shot = shots[i];
      const first = i === 0;
      player.setTime?.(shot.time, first || Boolean(shot.cut));
      await fly({ pos: player.camera.position.clone(), target: player.target.clone() }, shot, first);
      if (ended) return;
      if (first) player.begin?.();
      ui.el.dataset.phase = 'shot';
      entered = shot;
      player.enter?.(shot);
      const spoken = speak(shot);
      const { seconds, spoken: end } = await spoken;
      if (ended) return;
      await animate(seconds + MOVE_EXTRA_S, (t) => placeSpec(specAt(shot.from, shot.to, smoothstep(0, 1, t))));
      await end;
      if (ended) return;
      entered = null;
      player.leave?.(shot);
    }
  }

  player.controls(false);
  player.root.append(ui.el);
  window.addEventListener('keydown', onKey, true);
  if (player.signal?.aborted) finish();
  else player.signal?.addEventListener('abort', finish);
  if (!ended) {
    run().catch((err) => console.error('[tour]', err)).finally(() => finish());
  }
  return done;
}
