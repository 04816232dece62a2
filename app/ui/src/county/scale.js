// Colour ramps, the layer colour scale and the score colours.

function hexToRgb(hex) {
  const n = parseInt(hex.slice(1), 16);
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
}

const channel = (x) => Math.min(255, Math.max(0, Math.floor(x + 0.5)));

// 256 entries blended linearly in sRGB between evenly spaced stops.
export function buildRamp(stops) {
  const rgb = stops.map(hexToRgb);
  const segments = rgb.length - 1;
  const out = [];
  for (let i = 0; i < 256; i++) {
    const p = i / 255;
    const seg = Math.min(Math.floor(p * segments), segments - 1);
    const f = p * segments - seg;
    const a = rgb[seg];
    const b = rgb[seg + 1];
    const c = a.map((av, k) => channel(av + (b[k] - av) * f));
    out.push(`rgb(${c[0]}, ${c[1]}, ${c[2]})`);
  }
  return out;
}

export const RAMP_STOPS = Object.freeze({
  good: ['#9e3f33', '#c2603f', '#c98a4e', '#d9a441', '#a7a05a', '#6f9358', '#2f5d3a'],
  neutral: ['#2c3e48', '#3f5d6b', '#5a7e8c', '#6e9fb5', '#a3c0c8', '#d3dcd4'],
  diverging: ['#3b5a87', '#4f74a8', '#9a8fb0', '#b5524a', '#8e3b35'],
});

export const RAMPS = Object.freeze({
  good: Object.freeze(buildRamp(RAMP_STOPS.good)),
  neutral: Object.freeze(buildRamp(RAMP_STOPS.neutral)),
  diverging: Object.freeze(buildRamp(RAMP_STOPS.diverging)),
});

const clamp01 = (x) => Math.min(1, Math.max(0, x));

// Percentile of a sorted list, blending the two neighbouring entries.
export function quantile(sorted, p) {
  if (!sorted.length) return NaN;
  const h = (sorted.length - 1) * p;
  const lo = Math.floor(h);
  const hi = Math.ceil(h);
  return sorted[lo] + (sorted[hi] - sorted[lo]) * (h - lo);
}

const QUANTILE_BINS = 7;

export function buildScale(layer, values, mode = 'linear') {
  const sorted = values.filter((v) => typeof v === 'number' && Number.isFinite(v)).sort((a, b) => a - b);
  const min = sorted.length ? sorted[0] : 0;
  const max = sorted.length ? sorted[sorted.length - 1] : 1;
  const ramp = layer.diverging ? RAMPS.diverging : layer.direction === 'neutral' ? RAMPS.neutral : RAMPS.good;
  const reversed = layer.direction === 'lower';
  const colorAt = (p) => ramp[Math.min(255, Math.max(0, Math.round(p * 255)))];
  const q = (p) => quantile(sorted, p);

  let lo;
  let hi;
  let breaks = [];
  let position;
  if (mode === 'quantile') {
    for (let i = 1; i < QUANTILE_BINS; i++) breaks.push(q(i / QUANTILE_BINS));
    lo = min;
    hi = max;
    position = (v) => (breaks.filter((b) => v > b).length + 0.5) / QUANTILE_BINS;
  } else if (layer.diverging) {
    const mid = layer.diverging.mid;
    let w = Math.max(Math.abs(q(0.02) - mid), Math.abs(q(0.98) - mid));
    if (!w || Number.isNaN(w)) w = 1;
    lo = mid - w;
    hi = mid + w;
    position = (v) => (v - lo) / (hi - lo);
  } else {
    lo = q(0.02);
    hi = q(0.98);
    // An empty list has no percentiles: it falls back to the min..max range too.
    if (!(hi > lo)) {
      lo = min;
      hi = min === max ? min + 1 : max;
    }
    if (layer.skewed && lo >= 0) {
      const g = (v) => Math.log10(Math.max(0, v) + 1);
      const span = g(hi) - g(lo) || 1;
      position = (v) => (g(v) - g(lo)) / span;
    } else {
      position = (v) => (v - lo) / (hi - lo);
    }
  }

  const t = (v) => {
    const p = clamp01(position(v));
    return reversed ? 1 - p : p;
  };
  const color = (v) => (typeof v === 'number' && Number.isFinite(v) ? colorAt(t(v)) : null);
  return { t, colorAt, lo, hi, min, max, breaks, mode, ramp, reversed, color };
}

const okScore = (x) => typeof x === 'number' && Number.isFinite(x);
const scorePosition = (x) => 0.08 + 0.92 * clamp01(x / 10);

export function scoreColor(x) {
  return okScore(x) ? RAMPS.good[Math.round(scorePosition(x) * 255)] : 'var(--muted)';
}

export function scoreTextColor(x) {
  if (!okScore(x)) return 'var(--ink)';
  const s = scorePosition(x);
  return s < 0.3 || s > 0.78 ? '#fbf8f1' : '#1d2a22';
}
