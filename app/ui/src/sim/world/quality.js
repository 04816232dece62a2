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
