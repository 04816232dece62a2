// A player of one rendered track: a media element on its blob address, or,
// where the web view refuses the address, the same buffer through Web Audio
// with the same volume. Both answer time, ready, rate, volume, play, pause,
// seek.
import { audioContext } from './context.js';
import { toBuffer } from './render.js';

// Seconds before a media element's end where its rate is left alone.
const RATE_END_GUARD = 0.25;

class BufferVoice {
  constructor(sound) {
    this.ctx = audioContext();
    this.buffer = this.ctx ? toBuffer(sound, this.ctx) : { duration: 0 };
    this.gain = this.ctx?.createGain() ?? null;
    this.gain?.connect(this.ctx.destination);
    this.offset = 0;
    this.startedAt = 0;
    this.speed = 1;
    this.node = null;
  }

  get ready() { return Boolean(this.ctx); }
  get playing() { return Boolean(this.node); }

  get time() {
    if (!this.node) return this.offset;
    return Math.min(this.buffer.duration, this.offset + (this.ctx.currentTime - this.startedAt) * this.speed);
  }

  set volume(v) { if (this.gain) this.gain.gain.value = v; }

  set rate(r) {
    if (r === this.speed) return;
    if (this.node) {
      this.offset = this.time;
      this.startedAt = this.ctx.currentTime;
      this.node.playbackRate.value = r;
    }
    this.speed = r;
  }

  play() {
    if (this.node || !this.ctx) return;
    const node = this.ctx.createBufferSource();
    node.buffer = this.buffer;
    node.playbackRate.value = this.speed;
    node.connect(this.gain);
    node.onended = () => { if (this.node === node) { this.offset = this.time; this.node = null; } };
    this.startedAt = this.ctx.currentTime;
    node.start(0, Math.min(this.offset, Math.max(0, this.buffer.duration - 0.01)));
    this.node = node;
  }

  pause() {
    if (!this.node) return;
    this.offset = this.time;
    const node = this.node;
    this.node = null;
    try { node.stop(); } catch { /* already ended */ }
    node.disconnect();
  }

  seek(t) {
    const was = Boolean(this.node);
    this.pause();
    this.offset = Math.max(0, t);
    if (was) this.play();
  }

  dispose() { this.pause(); this.gain?.disconnect(); }
}

class MediaVoice {
  constructor(url, onFail) {
    this.el = new Audio();
    this.el.preload = 'auto';
    this.el.addEventListener('error', () => onFail());
    this.el.src = url;
    this.onFail = onFail;
  }

  get ready() { return this.el.readyState >= 3; }
  get playing() { return !this.el.paused; }
  get time() { return this.el.currentTime; }
  set volume(v) { this.el.volume = v; }
  // WebKitGTK's media player recurses until the page process runs out of
  // stack when the rate changes at the end of the media, so the rate stays
  // as it is near the end, while paused and while a seek runs.
  set rate(r) {
    const el = this.el;
    if (el.playbackRate === r || el.paused || el.ended || el.seeking) return;
    if (!(el.duration > 0) || el.currentTime >= el.duration - RATE_END_GUARD) return;
    el.playbackRate = r;
  }

  play() {
    const p = this.el.play();
    p?.catch?.((err) => { if (err?.name === 'NotSupportedError') this.onFail(); });
  }

  pause() { this.el.pause(); }
  seek(t) { try { this.el.currentTime = Math.max(0, t); } catch { /* no data yet */ } }
  dispose() { this.el.pause(); this.el.removeAttribute('src'); try { this.el.load(); } catch { /* gone */ } }
}

// track: {url, sound}. The media element is tried first; on its failure the
// buffer takes over where it stood.
export class TrackPlayer {
  constructor(track) {
    this.track = track;
    this.vol = 1;
    this.speed = 1;
    this.voice = track.url ? new MediaVoice(track.url, () => this.fallBack()) : new BufferVoice(track.sound);
  }

  fallBack() {
    if (!(this.voice instanceof MediaVoice) || !this.track.sound) return;
    const was = this.voice.playing;
    const at = this.voice.time;
    this.voice.dispose();
    this.voice = new BufferVoice(this.track.sound);
    this.voice.volume = this.vol;
    this.voice.rate = this.speed;
    this.voice.seek(at);
    if (was || this.wanted) this.voice.play();
  }

  get ready() { return this.voice.ready; }
  get time() { return this.voice.time; }
  set time(t) { this.voice.seek(t); }
  get rate() { return this.speed; }
  set rate(r) { this.speed = r; this.voice.rate = r; }
  get volume() { return this.vol; }
  set volume(v) { this.vol = v; this.voice.volume = v; }
  get playing() { return this.voice.playing; }
  play() { this.wanted = true; this.voice.play(); }
  pause() { this.wanted = false; this.voice.pause(); }
  seek(t) { this.voice.seek(t); }
  dispose() { this.voice.dispose(); }
}
