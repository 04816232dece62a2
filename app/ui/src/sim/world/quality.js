// Graphics quality levels and the one-time guess from the graphics renderer.

export const QUALITY_KEY = 'quorvel.sim.quality';

export const QUALITY = Object.freeze({
  low: {
    label: 'Low', pixelCap: 1, antialias: false, shadows: false, softShadows: false, shadowMap: 0, lamps: 0,
    lampShadows: false, textures: false, near: 0.45, far: 0, detail: [12, 30, 60],
    outerVegetation: false,
  },
  medium: {
    label: 'Medium', pixelCap: 1.5, antialias: true, shadows: true, softShadows: false, shadowMap: 1024, lamps: 2,
    lampShadows: false, textures: true, near: 0.8, far: 0.5, detail: [18, 45, 40],
    outerVegetation: true,
  },
  high: {
    label: 'High', pixelCap: 2, antialias: true, shadows: true, softShadows: true, shadowMap: 2048, lamps: 6,
    lampShadows: true, textures: true, near: 1, far: 1, detail: [22, 60, 26],
    outerVegetation: true,
  },
});

const LOW = [
  /swiftshader|llvmpipe|software/,
  /mali-g(31|51|52|57)\b/, /powervr/, /adreno[^0-9]*[345]\d\d\b/,
  /intel.*\bu?hd graphics [456]\d\d\b/, /celeron/, /kompanio 5/,
];
const HIGH = [/apple m\d|apple gpu/, /nvidia|geforce|rtx/, /radeon|\bamd\b/, /\barc\b/];

export function levelForRenderer(name) {
  const s = String(name ?? '').toLowerCase();
  if (LOW.some((r) => r.test(s))) return 'low';
  if (HIGH.some((r) => r.test(s))) return 'high';
  return 'medium';
}

// Probes a throw-away WebGL 2 context; any failure counts as medium. WebKit
// answers "Apple GPU" on every machine to hide the real graphics; away from
// Apple's own machines that names nothing, so it counts as unknown (medium).
export function detectQuality(doc = globalThis.document, platform = globalThis.navigator?.platform ?? '') {
  try {
    const canvas = doc.createElement('canvas');
    const gl = canvas.getContext('webgl2');
    if (!gl) return 'low';
    const ext = gl.getExtension('WEBGL_debug_renderer_info');
    const name = (ext && gl.getParameter(ext.UNMASKED_RENDERER_WEBGL)) || gl.getParameter(gl.RENDERER);
    gl.getExtension('WEBGL_lose_context')?.loseContext();
    if (/^apple gpu$/i.test(String(name).trim()) && !/mac|iphone|ipad/i.test(platform)) return 'medium';
    return levelForRenderer(name);
  } catch {
    return 'medium';
  }
}

// ---- the first seconds on a guessed level ----

// A frame slower than this (30 frames a second) makes orbiting feel rough.
export const FRAME_BUDGET_MS = 33;

// The level one step down, or null below Low.
export function lowerLevel(level) {
  return { high: 'medium', medium: 'low' }[level] ?? null;
}

// Watches the frames drawn over the first seconds on a level that was only
// guessed (renderer names say little: WebKit calls every one "Apple GPU").
// frame(now, interval) takes each drawn frame's time and the milliseconds
// since the frame before it when that one was drawn too (else null); it
// answers null while measuring, then once 'slow' or 'fine' from the median.
// The first moments (shaders compiling, pictures arriving) are not counted.
export class FirstFrames {
  constructor({ warmMs = 600, spanMs = 3000, giveUpMs = 12000, need = 12 } = {}) {
    Object.assign(this, { warmMs, spanMs, giveUpMs, need });
    this.start = null;
    this.samples = [];
  }

  frame(now, interval) {
    if (this.start === null) this.start = now;
    const age = now - this.start;
    if (age >= this.warmMs && Number.isFinite(interval) && interval > 0) this.samples.push(interval);
    const enough = this.samples.length >= this.need && age >= this.warmMs + this.spanMs;
    if (!enough && age < this.giveUpMs) return null;
    // A scene left still draws too few frames to judge: keep the level.
    if (this.samples.length < 4) return 'fine';
    const sorted = [...this.samples].sort((a, b) => a - b);
    const mid = sorted.length >> 1;
    const median = sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
    return median > FRAME_BUDGET_MS ? 'slow' : 'fine';
  }
}

export const steppedDownText = (level) => `Graphics set to ${QUALITY[level].label} to keep the view smooth · Settings → Graphics`;
