// Wren's voice for the tour: recorded sentences from the narration service
// when one is set, else the web view's own speech synthesis; silent when the
// simulator is muted. Captions never depend on it.
import { pickVoice } from '../../wren/markdown.js';

// Requests to the narration service at once.
const LIMIT = 2;

export const wordCount = (text) => String(text ?? '').trim().split(/\s+/).filter(Boolean).length;
// How long a sentence shows without audio: 2.6 words a second, at least 2.6 s.
export const sentenceSeconds = (text) => Math.max(2.6, wordCount(text) / 2.6);
// The gap between caption words for a sentence of `seconds`.
export const wordGap = (seconds, words) => Math.max(0.06, (0.92 * seconds) / Math.max(1, words));

// Asks the narration service for every sentence up front, at most two at a
// time; each answer is memoised as a blob address (failures are forgotten,
// so a later tour asks again). Disposing ends the requests still out and
// lets go of every address it made.
export class NarrationQueue {
  constructor({ endpoint = '', fetch: fetchFn = globalThis.fetch } = {}) {
    this.endpoint = endpoint;
    // Called unbound: the page's fetch refuses any other `this`.
    this.fetchFn = typeof fetchFn === 'function' ? (...args) => fetchFn(...args) : null;
    this.abort = new AbortController();
    this.memo = new Map();
    this.waiting = [];
    this.running = 0;
    this.urls = [];
  }

  // A promise of the sentence's audio address, or null without audio.
  audio(text) {
    if (!this.endpoint || !this.fetchFn || this.abort.signal.aborted) return Promise.resolve(null);
    let p = this.memo.get(text);
    if (!p) {
      p = new Promise((resolve) => { this.waiting.push({ text, resolve }); });
      p.then((url) => { if (!url) this.memo.delete(text); });
      this.memo.set(text, p);
      this.pump();
    }
    return p;
  }

  pump() {
    while (this.running < LIMIT && this.waiting.length) {
      const job = this.waiting.shift();
      this.running++;
      this.ask(job.text).then(job.resolve, () => job.resolve(null)).finally(() => { this.running--; this.pump(); });
    }
  }

  async ask(text) {
    const res = await this.fetchFn(this.endpoint, {
      method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ text }), signal: this.abort.signal,
    });
    if (!res.ok || !String(res.headers.get('content-type') ?? '').includes('audio')) return null;
    const blob = await res.blob();
    // An answer that comes after the tour ended makes no address.
    if (this.abort.signal.aborted) return null;
    const url = URL.createObjectURL(blob);
    this.urls.push(url);
    return url;
  }

  dispose() {
    this.abort.abort();
    this.memo.clear();
    for (const job of this.waiting.splice(0)) job.resolve(null);
    for (const url of this.urls.splice(0)) { try { URL.revokeObjectURL(url); } catch { /* gone */ } }
  }
}

// The web view's speech synthesis, when it has one.
export function systemVoice() {
  const synth = typeof speechSynthesis !== 'undefined' && typeof SpeechSynthesisUtterance !== 'undefined' ? speechSynthesis : null;
  if (!synth) return null;
  return {
    // Speaks; answers a promise that settles when the sentence ends (or fails).
    say(text) {
      return new Promise((resolve) => {
        try {
          const u = new SpeechSynthesisUtterance(text);
          const v = pickVoice(synth.getVoices());
          if (v) u.voice = v;
          u.onend = () => resolve();
          u.onerror = () => resolve();
          synth.speak(u);
        } catch { resolve(); }
      });
    },
    stop() { try { synth.cancel(); } catch { /* nothing speaking */ } },
  };
}
