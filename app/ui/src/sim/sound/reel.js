// The reel: the music loop, the reel's sound kept on the reel's clock and
// its drawn picture, all timed from the music. Its buttons switch all sound
// or the music alone, and are remembered.
import { h } from '../../kit/dom.js';
import { MusicLoop } from './loop.js';
import { TrackPlayer } from './players.js';
import { musicTrack, reelTrack } from './tracks.js';
import { ReelPicture } from './picture.js';
import { isMuted, setMuted, onMuted, musicOn, setMusicOn } from './mute.js';
import { BEAT, PHASE, SFX_GAIN, beatAtOrAfter, reelTarget, DriftFollower } from './timing.js';
import './sound.css';

const nowSeconds = () => performance.now() / 1000;

// Linear ramps of a value over time, one per name.
function ramp(get, set, to, ms, done) {
  const from = get();
  const start = performance.now();
  let stopped = false;
  const step = () => {
    if (stopped) return;
    const k = ms > 0 ? Math.min(1, (performance.now() - start) / ms) : 1;
    set(from + (to - from) * k);
    if (k < 1) timer = setTimeout(step, 30);
    else done?.();
  };
  let timer = null;
  step();
  return () => { stopped = true; clearTimeout(timer); };
}

export class ReelPlayer {
  constructor(root) {
    this.root = root;
    this.level = 0.9;
    this.sfxLevel = 1;
    this.startAt = null;
    this.picture = new ReelPicture();
    this.muteBtn = h('button', { type: 'button', class: 'sim-reel-btn', dataset: { reel: 'mute' }, onClick: () => setMuted(!isMuted()) });
    this.musicBtn = h('button', { type: 'button', class: 'sim-reel-btn', dataset: { reel: 'music' }, onClick: () => { setMusicOn(!musicOn()); this.applySound(); } });
    this.buttons = h('div', { class: 'sim-reel-buttons', hidden: true }, this.muteBtn, this.musicBtn);
    this.el = h('div', { class: 'sim-reel', hidden: true }, this.picture.canvas);
    root.append(this.el, this.buttons);
    this.offMuted = onMuted(() => this.applySound());
    this.follower = new DriftFollower();
    this.ramps = new Map();
    this.stopping = new Set();
    this.paintButtons();
  }

  // Renders the music and the reel's sound ahead of their start.
  prepare() {
    musicTrack().catch(() => {});
    reelTrack().catch(() => {});
  }

  get musicTime() { return this.music ? this.music.time : 0; }

  // Seconds until the n-th beat from now.
  untilBeat(n = 1) {
    const t = this.musicTime;
    let next = beatAtOrAfter(t);
    if (next - t < 1e-3) next += BEAT;
    return next + (n - 1) * BEAT - t;
  }

  startMusic(level = 0.9) {
    this.level = level;
    if (!this.music) this.music = new MusicLoop(musicTrack());
    this.stopRamp('music');
    this.stopsDone();
    this.applySound();
    this.music.play();
    this.buttons.hidden = false;
    this.paintButtons();
    return this;
  }

  // Starts the reel on the first beat at or after the music time + delay.
  play(delay = 0) {
    if (!this.music) this.startMusic(this.level);
    this.startAt = Math.max(PHASE, beatAtOrAfter(this.musicTime + delay));
    this.pictureOn = true;
    this.stopRamp('sfx');
    this.sfxLevel = 1;
    this.el.hidden = false;
    this.el.classList.remove('is-hidden');
    if (!this.sfx) {
      reelTrack().then((track) => {
        if (this.disposed || this.sfx) return;
        this.sfx = new TrackPlayer(track);
        this.applySound();
      }).catch((err) => console.error('[sim] the reel sound could not be made', err));
    }
    this.loop();
    return this.startAt;
  }

  // The reel's time now, or null before its start.
  reelTime() {
    if (this.startAt === null) return null;
    const elapsed = this.musicTime - this.startAt;
    return elapsed < 0 ? null : reelTarget(elapsed);
  }

  loop() {
    if (this.raf) return;
    const frame = () => {
      this.raf = null;
      // Nothing to draw or keep in step once the picture is gone.
      if (this.disposed || this.startAt === null || !this.pictureOn) return;
      const t = this.reelTime();
      this.picture.draw(t ?? 0);
      if (this.sfx && this.sfxOn) {
        if (t === null) this.sfx.pause();
        else {
          if (!this.sfx.playing) { this.sfx.seek(t); this.sfx.play(); }
          this.follower.step(this.sfx, t, nowSeconds());
        }
      }
      this.raf = requestAnimationFrame(frame);
    };
    this.raf = requestAnimationFrame(frame);
  }

  applySound() {
    const off = isMuted();
    const musicOff = off || !musicOn();
    if (this.music) {
      this.music.muted = musicOff;
      this.music.volume = this.level;
    }
    if (this.sfx) this.sfx.volume = musicOff ? 0 : SFX_GAIN * this.sfxLevel;
    this.paintButtons();
  }

  paintButtons() {
    const off = isMuted();
    this.muteBtn.textContent = off ? 'Sound off' : 'Mute';
    this.muteBtn.title = off ? 'Turn the sound on' : 'Turn off all sound: the music and the voice';
    this.muteBtn.setAttribute('aria-pressed', String(off));
    const on = musicOn();
    this.musicBtn.textContent = on ? 'Music on' : 'Music off';
    this.musicBtn.title = on ? 'Turn the music off' : 'Play the music';
    this.musicBtn.setAttribute('aria-pressed', String(!on));
  }

  get sfxOn() { return this.sfxLevel > 0 && this.pictureOn; }

  stopRamp(name) { this.ramps.get(name)?.(); this.ramps.delete(name); }

  rampTo(name, get, set, to, ms, done) {
    this.stopRamp(name);
    this.ramps.set(name, ramp(get, set, to, ms, () => { this.ramps.delete(name); done?.(); }));
  }

  // Ramps the music's volume linearly.
  duck(volume, ms = 800) {
    if (!this.music) return;
    this.stopsDone();
    this.rampTo('music', () => this.level, (v) => { this.level = v; this.applySound(); }, volume, ms);
  }

  // The effects fade over 1.2 s and the picture stops; the music plays on.
  hidePicture() {
    this.el.classList.add('is-hidden');
    this.rampTo('sfx', () => this.sfxLevel, (v) => { this.sfxLevel = v; this.applySound(); }, 0, 1200, () => {
      this.pictureOn = false;
      this.sfx?.pause();
      this.el.hidden = true;
    });
  }

  // Fades the music and the effects out, then pauses everything and hides
  // the buttons. Every caller's promise settles when the last stop ends (or
  // when new music or a duck takes over the fade).
  stop(fadeMs = 1600) {
    return new Promise((resolve) => {
      this.stopping.add(resolve);
      const end = () => {
        this.music?.pause();
        this.sfx?.pause();
        this.pictureOn = false;
        this.startAt = null;
        this.el.hidden = true;
        this.buttons.hidden = true;
        this.stopsDone();
      };
      if (!this.music) { end(); return; }
      this.rampTo('sfx', () => this.sfxLevel, (v) => { this.sfxLevel = v; this.applySound(); }, 0, fadeMs);
      this.rampTo('music', () => this.level, (v) => { this.level = v; this.applySound(); }, 0, fadeMs, end);
    });
  }

  stopsDone() {
    for (const resolve of this.stopping) resolve();
    this.stopping.clear();
  }

  dispose() {
    this.disposed = true;
    for (const stop of this.ramps.values()) stop();
    this.ramps.clear();
    this.stopsDone();
    cancelAnimationFrame(this.raf);
    this.offMuted?.();
    this.music?.dispose();
    this.sfx?.dispose();
    this.el.remove();
    this.buttons.remove();
  }
}
