// The county map renderer: three stacked canvases (main, snapshot, overlay) and an
// off-screen cache, so that thousands of shapes pan and zoom as one bitmap.
import { MAP_H, MAP_W } from '../county/geo.js';

const K_MIN = 1;
const K_MAX = 48;
const SETTLE_MS = 140;
const CLICK_DELAY_MS = 230;
const DRAG_PX = 4;
const FADE = 'opacity 520ms cubic-bezier(.2,.7,.2,1)';

const THEME_VARS = ['--map-state', '--map-county', '--map-nation', '--map-hover', '--sun', '--map-dim',
  '--map-hatch-base', '--road-major', '--road-casing', '--road-us', '--road-minor', '--park-np', '--park-nf',
  '--park-sp', '--park-np-line', '--park-nf-line', '--park-sp-line'];

const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));
const cssNumber = (style, name, fallback) => {
  const v = parseFloat(style.getPropertyValue(name));
  return Number.isFinite(v) ? v : fallback;
};
const pathOf = (d) => (d ? new Path2D(d) : null);

// A long border path cut into pieces of similar length, so each piece can be stroked
// in its own step. Sub-paths longer than a piece are cut at a point that both halves
// share; drawn with round caps, the cut does not show.
export function splitPath(d, pieces) {
  const total = d ? d.length : 0;
  const size = Math.max(64, Math.ceil(total / Math.max(1, pieces)));
  const runs = [];
  for (const sub of d ? d.split(/(?=M)/) : []) {
    if (sub.length <= size) {
      runs.push(sub);
      continue;
    }
    const points = sub.slice(1).replace(/Z$/, '').split('L');
    if (/Z$/.test(sub)) points.push(points[0]);
    const per = Math.max(2, Math.ceil((points.length * size) / sub.length));
    for (let i = 0; i < points.length - 1; i += per - 1) runs.push(`M${points.slice(i, i + per).join('L')}`);
  }
  const out = [];
  let cur = '';
  for (const run of runs) {
    cur += run;
    if (cur.length >= size) {
      out.push(cur);
      cur = '';
    }
  }
  if (cur) out.push(cur);
  return out;
}

// Shapes are painted once per view in colours that encode their index (red and green)
// with a check byte (blue); a layer switch then maps indexes to fill colours pixel by
// pixel instead of rasterising thousands of shapes again.
const idCheck = (n) => (Math.imul(n, 2654435761) >>> 24) & 255;
const UNKNOWN = 0xffff;
// Work per step of a full paint, and the time a frame may spend on steps.
const ID_BATCH = 250;
const MESH_BATCH = 8;
const BANDS = 16;
const BORDER_PIECES = 6;
const STEP_BUDGET_MS = 6;

// Colours as little-endian RGBA words for ImageData, parsed once per colour text.
const colorWords = new Map();
let probe = null;
function colorWord(color) {
  let word = colorWords.get(color);
  if (word !== undefined) return word;
  probe ??= document.createElement('canvas').getContext('2d');
  probe.fillStyle = '#000';
  probe.fillStyle = color;
  const text = probe.fillStyle;
  let r = 0;
  let g = 0;
  let b = 0;
  let a = 255;
  if (text[0] === '#') {
    const n = parseInt(text.slice(1, 7), 16);
    r = n >> 16;
    g = (n >> 8) & 255;
    b = n & 255;
  } else {
    const m = /rgba?\(([^)]*)\)/.exec(text);
    if (m) {
      const parts = m[1].split(',').map(Number);
      [r, g, b] = parts;
      if (parts.length > 3) a = Math.round(255 * parts[3]);
    }
  }
  word = ((a << 24) | (b << 16) | (g << 8) | r) >>> 0;
  if (colorWords.size > 4096) colorWords.clear();
  colorWords.set(color, word);
  return word;
}

function layerCanvas(cls) {
  const c = document.createElement('canvas');
  c.className = cls;
  return c;
}

// Shows the hover tip beside the pointer, flipped to the pointer's other side
// where it would run past the stage's right or bottom edge.
export function showTipAt(tip, stage, e, [width, height]) {
  tip.hidden = false;
  const r = stage.getBoundingClientRect();
  let x = e.clientX - r.left + 16;
  let y = e.clientY - r.top + 16;
  if (x + width > r.width - 8) x = e.clientX - r.left - 16 - width;
  if (y + height > r.height - 8) y = e.clientY - r.top - 16 - height;
  tip.style.transform = `translate(${Math.round(x)}px, ${Math.round(y)}px)`;
}

export class MapCanvas {
  constructor(container, geo, callbacks = {}) {
    this.geo = geo;
    this.cb = callbacks;
    this.el = document.createElement('div');
    this.el.className = 'map-canvas';
    this.main = layerCanvas('mc-main');
    this.snapshot = layerCanvas('mc-snapshot');
    this.overlay = layerCanvas('mc-overlay');
    this.cache = document.createElement('canvas');
    // Off-screen layers at the last full paint's view: shape indexes, fills, the
    // satellite picture beneath them and every line above them.
    this.idCanvas = document.createElement('canvas');
    this.fillCanvas = document.createElement('canvas');
    this.underCanvas = document.createElement('canvas');
    this.lineCanvas = document.createElement('canvas');
    this.el.append(this.main, this.snapshot, this.overlay);
    container.appendChild(this.el);

    this.fills = new Map();
    this.ids = null;
    this.alpha = null;
    this.image = null;
    this.idKey = null;
    this.linesKey = null;
    this.overlayKey = null;
    this.themeStamp = 0;
    this.job = null;
    this.fillsDirty = true;
    this.idStyles = null;
    this.layers = { satellite: null, roads: null, parks: null, parkOn: { np: true, nf: true, sp: true } };
    this.ratio = Math.max(1, globalThis.devicePixelRatio || 1);
    this.w = 0;
    this.h = 0;
    this.s = 1;
    this.ox = 0;
    this.oy = 0;
    this.t = { k: 1, x: 0, y: 0 };
    this.cacheT = null;
    this.hover = null;
    this.selected = null;
    this.focused = null;
    this.colors = {};
    this.meshes = null;
    this.frame = 0;
    this.settleTimer = 0;
    this.clickTimer = 0;
    this.anim = 0;
    this.destroyed = false;

    this.refreshTheme(false);
    this.bindPointer();
    this.resizer = new ResizeObserver(() => this.fit());
    this.resizer.observe(this.el);
    this.fit();
  }

  // ---- geometry ----

  fit() {
    const rect = this.el.getBoundingClientRect();
    const w = rect.width;
    const h = rect.height;
    if (w < 2 || h < 2) return;
    this.ratio = Math.max(1, globalThis.devicePixelRatio || 1);
    for (const c of [this.main, this.snapshot, this.overlay, this.cache, this.idCanvas, this.fillCanvas, this.underCanvas, this.lineCanvas]) {
      c.width = Math.round(w * this.ratio);
      c.height = Math.round(h * this.ratio);
      if (c.parentNode) {
        c.style.width = `${w}px`;
        c.style.height = `${h}px`;
      }
    }
    const style = getComputedStyle(this.el);
    const pad = cssNumber(style, '--map-pad', 28);
    const top = cssNumber(style, '--map-top', h > 560 ? 92 : 56);
    const bottom = cssNumber(style, '--map-bottom', pad);
    this.w = w;
    this.h = h;
    this.s = Math.max(1e-6, Math.min((w - 2 * pad) / MAP_W, (h - bottom - top) / MAP_H));
    this.ox = (w - MAP_W * this.s) / 2;
    this.oy = top + (h - bottom - top - MAP_H * this.s) / 2;
    // Resizing cleared every canvas, whatever the new size.
    this.main.style.transform = '';
    this.cacheT = null;
    this.idKey = null;
    this.linesKey = null;
    this.overlayKey = null;
    this.job = null;
    if (this.focused) this.fitBox(this.focused.bbox, 0.92, 24, false);
    else if (this.t.k === 1) this.setTransform({ k: 1, x: 0, y: 0 }, false);
    this.schedulePaint();
  }

  constrain(t) {
    const { w, h } = this;
    const k = clamp(t.k, K_MIN, K_MAX);
    // The visible extent stays inside [-w, -h] .. [2w, 2h] of the unzoomed view.
    const x = clamp(t.x, w - 2 * w * k, w * k);
    const y = clamp(t.y, h - 2 * h * k, h * k);
    return { k, x, y };
  }

  toScreen(fx, fy, t = this.t) {
    return [t.x + t.k * (this.ox + this.s * fx), t.y + t.k * (this.oy + this.s * fy)];
  }

  toFrame(sx, sy, t = this.t) {
    return [((sx - t.x) / t.k - this.ox) / this.s, ((sy - t.y) / t.k - this.oy) / this.s];
  }

  mapPoint(e) {
    const r = this.overlay.getBoundingClientRect();
    return this.toFrame(e.clientX - r.left, e.clientY - r.top);
  }

  zoomK() { return this.t.k; }

  unitPx() { return this.t.k * this.s * this.ratio; }

  // Identifies the view that the off-screen layers were painted at.
  viewKey() {
    const { k, x, y } = this.t;
    return `${k},${x},${y},${this.main.width},${this.main.height}`;
  }

  applyView(ctx) {
    const { k, x, y } = this.t;
    const r = this.ratio;
    ctx.setTransform(k * this.s * r, 0, 0, k * this.s * r, r * (x + k * this.ox), r * (y + k * this.oy));
  }

  // ---- transform changes ----

  setTransform(t, moving = true) {
    this.t = this.constrain(t);
    if (!moving) return;
    this.snapshot.style.transition = 'none';
    this.snapshot.style.opacity = '0';
    this.cb.onZoom?.(this.t.k);
    this.scheduleMoving();
  }

  scheduleMoving() {
    if (this.destroyed) return;
    this.markPaint('pending');
    cancelAnimationFrame(this.frame);
    this.frame = requestAnimationFrame(() => this.paintMoving());
    clearTimeout(this.settleTimer);
    this.settleTimer = setTimeout(() => this.schedulePaint(), SETTLE_MS);
  }

  schedulePaint() {
    if (this.destroyed) return;
    this.markPaint('pending');
    cancelAnimationFrame(this.frame);
    this.frame = requestAnimationFrame(() => this.paint());
  }

  stopAnimation() {
    cancelAnimationFrame(this.anim);
    this.anim = 0;
  }

  animateTo(k1, frameTarget, screenPoint, duration = 650) {
    this.stopAnimation();
    const [sx, sy] = screenPoint || [this.w / 2, this.h / 2];
    const k0 = this.t.k;
    const kEnd = clamp(k1, K_MIN, K_MAX);
    const start = this.toFrame(sx, sy);
    const begin = performance.now();
    const step = (now) => {
      const x = duration > 0 ? Math.min(1, (now - begin) / duration) : 1;
      const e = 1 - (1 - x) ** 3;
      const k = Math.exp(Math.log(k0) + (Math.log(kEnd) - Math.log(k0)) * e);
      const fx = start[0] + (frameTarget[0] - start[0]) * x;
      const fy = start[1] + (frameTarget[1] - start[1]) * x;
      // Keep (fx, fy) under the screen point at zoom k.
      this.setTransform({ k, x: sx - k * (this.ox + this.s * fx), y: sy - k * (this.oy + this.s * fy) });
      this.anim = x < 1 ? requestAnimationFrame(step) : 0;
    };
    if (duration <= 0) step(begin);
    else this.anim = requestAnimationFrame(step);
  }

  zoomBy(f) {
    this.animateTo(this.t.k * f, this.toFrame(this.w / 2, this.h / 2));
  }

  safeRect() {
    const { w, h } = this;
    const top = h > 560 ? 96 : 64;
    const wide = w >= 1000;
    return { left: wide ? 320 : 24, right: wide ? w - 76 : w - 24, top, bottom: h - 24 };
  }

  fitBox(box, fraction, ceiling, animate = true) {
    if (!(this.w > 0)) return;
    const [x0, y0, x1, y1] = box;
    const safe = this.safeRect();
    const sw = safe.right - safe.left;
    const sh = safe.bottom - safe.top;
    const bw = Math.max(1e-6, (x1 - x0) * this.s);
    const bh = Math.max(1e-6, (y1 - y0) * this.s);
    const k = Math.max(1, Math.min(ceiling, fraction * Math.min(sw / bw, sh / bh)));
    const centre = [(x0 + x1) / 2, (y0 + y1) / 2];
    const screen = [(safe.left + safe.right) / 2, (safe.top + safe.bottom) / 2];
    if (animate) {
      this.animateTo(k, centre, screen);
    } else {
      this.stopAnimation();
      this.setTransform({ k, x: screen[0] - k * (this.ox + this.s * centre[0]), y: screen[1] - k * (this.oy + this.s * centre[1]) }, false);
      this.schedulePaint();
    }
  }

  focusState(state, animate = true) {
    this.focused = state || null;
    this.invalidateLines();
    if (!state) {
      const home = this.toScreen(MAP_W / 2, MAP_H / 2, { k: 1, x: 0, y: 0 });
      if (animate) this.animateTo(1, [MAP_W / 2, MAP_H / 2], home);
      else {
        this.setTransform({ k: 1, x: 0, y: 0 }, false);
        this.schedulePaint();
      }
      return;
    }
    this.fitBox(state.bbox, 0.92, 24, animate);
    this.schedulePaint();
  }

  zoomToCounty(code) {
    const shapes = this.geo.byFips.get(String(code)) || this.geo.counties.filter((c) => c.id === String(code));
    if (!shapes.length) return false;
    this.fitBox(shapes[0].bbox, 0.35, 30, true);
    return true;
  }

  reset() {
    this.focusState(null, true);
  }

  // ---- content ----

  setFills(fills, animate = true) {
    if (animate && this.w > 0) {
      const key = this.viewKey();
      if (this.idKey === key && this.linesKey === key && this.cacheT) {
        // The next frame composes the new colouring at once: the visible canvas itself
        // becomes the fading snapshot, and the other one is drawn, so no copy is made.
        const shown = this.main;
        this.main = this.snapshot;
        this.snapshot = shown;
        this.main.className = 'mc-main';
        this.snapshot.className = 'mc-snapshot';
        this.main.style.transition = 'none';
        this.main.style.opacity = '';
        this.main.style.transform = '';
        this.mainStale = true;
      } else {
        const ctx = this.snapshot.getContext('2d');
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        ctx.clearRect(0, 0, this.snapshot.width, this.snapshot.height);
        ctx.drawImage(this.main, 0, 0);
        this.snapshot.style.transform = this.main.style.transform;
      }
      this.snapshot.style.transition = 'none';
      this.snapshot.style.opacity = '1';
      // A style flush (not a layout) so the transition starts from full opacity.
      void getComputedStyle(this.snapshot).opacity;
      this.snapshot.style.transition = FADE;
      const fading = this.snapshot;
      requestAnimationFrame(() => {
        if (fading === this.snapshot) fading.style.opacity = '0';
      });
    }
    this.fills = fills instanceof Map ? fills : new Map(Object.entries(fills || {}));
    this.fillsDirty = true;
    this.schedulePaint();
  }

  setSelected(code) {
    this.selected = code === null || code === undefined ? null : String(code);
    this.paintOverlay();
  }

  setLayers(partial) {
    this.layers = { ...this.layers, ...partial };
    this.invalidateLines();
    this.schedulePaint();
  }

  refreshTheme(repaint = true) {
    const style = getComputedStyle(document.documentElement);
    const c = {};
    for (const name of THEME_VARS) c[name] = style.getPropertyValue(name).trim();
    this.colors = c;
    this.themeStamp = (this.themeStamp || 0) + 1;
    this.invalidateLines();
    this.fillsDirty = true;
    if (repaint) this.schedulePaint();
  }

  color(name, fallback) {
    return this.colors[name] || fallback;
  }

  meshPaths() {
    if (!this.meshes) {
      this.meshes = {
        state: splitPath(this.geo.stateMesh, BORDER_PIECES).map(pathOf),
        nation: splitPath(this.geo.nation, BORDER_PIECES).map(pathOf),
      };
    }
    return this.meshes;
  }

  // ---- painting ----

  // A full paint is a queue of small steps (shape indexes in batches, their read-back,
  // the lines in batches, then fills and composition), each ending with a flush of
  // its canvas; a frame runs steps until its budget is spent, so no frame is long.
  // Frames in between keep showing the scaled cache; a new view starts a new queue.
  // The first paint has no cache to show and runs whole.
  paint() {
    if (this.destroyed || !(this.w > 0)) return;
    const key = this.viewKey();
    if (!this.job || this.job.key !== key) this.job = { key, steps: this.planSteps(key), i: 0 };
    const job = this.job;
    const begin = performance.now();
    // With no picture on screen yet (start, resize) there is nothing to keep smooth.
    const budget = this.cacheT ? STEP_BUDGET_MS : Infinity;
    while (job.i < job.steps.length) {
      job.steps[job.i++]();
      if (job.i < job.steps.length && performance.now() - begin > budget) {
        this.frame = requestAnimationFrame(() => this.paint());
        return;
      }
    }
    this.job = null;
    this.markPaint('done');
  }

  // Whether the view on screen is a finished full paint, for whoever waits on it.
  markPaint(state) {
    if (this.el.dataset.paint !== state) this.el.dataset.paint = state;
  }

  // Drops a queued paint whose lines are out of date.
  invalidateLines() {
    this.linesKey = null;
    this.job = null;
  }

  planSteps(key) {
    const steps = [];
    if (this.idKey !== key) {
      const shapes = this.geo.counties;
      for (let from = 0; from < shapes.length; from += ID_BATCH) steps.push(() => this.paintIds(from, from + ID_BATCH));
      for (let band = 0; band < BANDS; band++) steps.push(() => this.readIds(band));
      for (let band = 0; band < BANDS; band++) steps.push(() => this.mendIds(band));
      steps.push(() => {
        this.idKey = key;
        this.fillsDirty = true;
      });
    }
    if (this.linesKey !== key) {
      for (const step of this.lineSteps()) steps.push(step);
      steps.push(() => { this.linesKey = key; });
    }
    steps.push(() => {
      if (this.fillsDirty) this.paintFills();
      this.compose();
    });
    return steps;
  }

  viewContext(canvas) {
    return canvas.getContext('2d', { willReadFrequently: true });
  }

  clearView(canvas) {
    const ctx = this.viewContext(canvas);
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, canvas.width, canvas.height);
    this.applyView(ctx);
    return ctx;
  }

  // Rasterises what was drawn so far, so the cost lands in this step.
  static flush(ctx) {
    ctx.getImageData(0, 0, 1, 1);
  }

  paintIds(from, to) {
    const shapes = this.geo.counties;
    if (!this.idStyles) {
      this.idStyles = shapes.map((_, i) => {
        const n = (i + 1) & 0xffff;
        return `rgb(${n & 255},${n >> 8},${idCheck(n)})`;
      });
    }
    const ctx = from === 0 ? this.clearView(this.idCanvas) : this.viewContext(this.idCanvas);
    for (let i = from; i < to && i < shapes.length && i < UNKNOWN - 1; i++) {
      if (!shapes[i].path) continue;
      ctx.fillStyle = this.idStyles[i];
      ctx.fill(shapes[i].path);
    }
    MapCanvas.flush(ctx);
  }

  bandRows(band) {
    const rows = Math.ceil(this.idCanvas.height / BANDS);
    return [band * rows, Math.min(this.idCanvas.height, (band + 1) * rows)];
  }

  // Reads a band of rows back (with a row of margin on each side) and decodes the
  // index of every pixel. A pixel counts only when it is opaque, passes the check and
  // repeats in a horizontal and in a vertical neighbour: an edge pixel mixes two shapes
  // (or a shape and the background), and a mix along a straight border repeats along
  // it and can pass the check by chance. Such pixels are mended once every band is read.
  readIds(band) {
    const { width, height } = this.idCanvas;
    if (!this.ids || this.ids.length !== width * height) {
      this.ids = new Uint16Array(width * height);
      this.alpha = new Uint8Array(width * height);
      this.image = new ImageData(width, height);
    }
    const [y0, y1] = this.bandRows(band);
    if (y1 <= y0) return;
    const top = Math.max(0, y0 - 1);
    const bottom = Math.min(height, y1 + 1);
    const px = new Uint32Array(this.viewContext(this.idCanvas).getImageData(0, top, width, bottom - top).data.buffer);
    const { ids, alpha } = this;
    const count = Math.min(this.geo.counties.length, UNKNOWN - 1);
    for (let y = y0; y < y1; y++) {
      const row = (y - top) * width;
      const up = y > 0 ? row - width : -1;
      const down = y < height - 1 ? row + width : -1;
      for (let x = 0; x < width; x++) {
        const v = px[row + x];
        const a = v >>> 24;
        const i = y * width + x;
        alpha[i] = a;
        if (a === 0) {
          ids[i] = 0;
          continue;
        }
        const id = v & 0xffff;
        const ok = a === 255 && id >= 1 && id <= count && ((v >>> 16) & 255) === idCheck(id)
          && ((x > 0 && px[row + x - 1] === v) || (x < width - 1 && px[row + x + 1] === v))
          && ((up >= 0 && px[up + x] === v) || (down >= 0 && px[down + x] === v));
        ids[i] = ok ? id : UNKNOWN;
      }
    }
  }

  // An edge pixel takes a decoded neighbour's index (left or above first, then, going
  // back over the band, right or below) and keeps its coverage as alpha, so coasts
  // stay smooth.
  mendIds(band) {
    const { ids } = this;
    const { width } = this.idCanvas;
    const n = ids.length;
    const [y0, y1] = this.bandRows(band);
    const lo = y0 * width;
    const hi = y1 * width;
    const pick = (j) => (j >= 0 && j < n && ids[j] !== 0 && ids[j] !== UNKNOWN ? ids[j] : 0);
    for (let i = lo; i < hi; i++) {
      if (ids[i] !== UNKNOWN) continue;
      const x = i % width;
      ids[i] = (x > 0 && pick(i - 1)) || pick(i - width) || UNKNOWN;
    }
    for (let i = hi - 1; i >= lo; i--) {
      if (ids[i] !== UNKNOWN) continue;
      const x = i % width;
      ids[i] = (x < width - 1 && pick(i + 1)) || pick(i + width) || 0;
    }
  }

  // Fill colours by shape index, then one pass over the pixels.
  paintFills() {
    this.fillsDirty = false;
    if (!this.ids) return;
    const shapes = this.geo.counties;
    const lut = new Uint32Array(Math.min(shapes.length, UNKNOWN - 1) + 1);
    const hatch = colorWord(this.color('--map-hatch-base', '#e6dfcf'));
    for (let i = 1; i < lut.length; i++) {
      const color = this.fills.get(shapes[i - 1].id) ?? null;
      lut[i] = color === null ? hatch : colorWord(color);
    }
    const { ids, alpha, image } = this;
    const out = new Uint32Array(image.data.buffer);
    for (let i = 0, n = ids.length; i < n; i++) {
      const id = ids[i];
      if (id === 0) {
        out[i] = 0;
        continue;
      }
      const c = lut[id];
      const a = alpha[i];
      out[i] = a === 255 && c >>> 24 === 255 ? c : ((c & 0xffffff) | (Math.round(((c >>> 24) * a) / 255) << 24)) >>> 0;
    }
    this.viewContext(this.fillCanvas).putImageData(image, 0, 0);
  }

  // Each region's inner county borders as its own path, so they can be drawn in batches.
  regionMeshes() {
    if (!this.regionMeshList) {
      const regions = [...new Set(this.geo.counties.map((c) => c.stateFips))];
      this.regionMeshList = regions.map((r) => {
        let path;
        return () => (path === undefined ? (path = pathOf(this.geo.stateCountyMesh(r))) : path);
      });
    }
    return this.regionMeshList;
  }

  lineSteps() {
    const steps = [];
    let ctx = null;
    let unit = 1;
    const step = (fn) => steps.push(() => {
      fn();
      MapCanvas.flush(ctx);
    });
    steps.push(() => {
      unit = 1 / (this.t.k * this.s);
      this.paintUnder();
      ctx = this.clearView(this.lineCanvas);
      ctx.lineJoin = 'round';
      ctx.strokeStyle = this.color('--map-county', 'rgba(29,42,34,.14)');
      ctx.lineWidth = Math.min(0.8, 0.35 + 0.04 * this.t.k) * unit;
    });
    const meshes = this.regionMeshes();
    for (let from = 0; from < meshes.length; from += MESH_BATCH) {
      step(() => {
        for (const mesh of meshes.slice(from, from + MESH_BATCH)) {
          const path = mesh();
          if (path) ctx.stroke(path);
        }
      });
    }
    step(() => this.paintParks(ctx, unit));
    step(() => this.paintRoads(ctx, unit));
    step(() => {
      if (!this.focused) return;
      ctx.fillStyle = this.color('--map-dim', 'rgba(239,233,220,.7)');
      for (const st of this.geo.states) if (st !== this.focused && st.path) ctx.fill(st.path);
    });
    const mesh = this.meshPaths();
    for (const path of mesh.state) {
      step(() => {
        ctx.strokeStyle = this.color('--map-state', '#1d2a22');
        ctx.lineWidth = unit;
        ctx.lineCap = 'round';
        ctx.stroke(path);
      });
    }
    for (const path of mesh.nation) {
      step(() => {
        ctx.strokeStyle = this.color('--map-nation', '#1d2a22');
        ctx.lineWidth = 1.1 * unit;
        ctx.lineCap = 'round';
        ctx.stroke(path);
      });
    }
    return steps;
  }

  // The satellite picture, clipped to the states, beneath the fills.
  paintUnder() {
    const sat = this.layers.satellite;
    const under = this.clearView(this.underCanvas);
    if (!(sat && sat.image)) return;
    if (!this.stateUnion) {
      this.stateUnion = new Path2D();
      for (const st of this.geo.states) if (st.path) this.stateUnion.addPath(st.path);
    }
    under.save();
    under.clip(this.stateUnion);
    under.imageSmoothingQuality = 'high';
    const [ex0, ey0, ex1, ey1] = sat.extent;
    under.drawImage(sat.image, ex0, ey0, ex1 - ex0, ey1 - ey0);
    under.restore();
  }

  // Satellite, fills (half opacity over the satellite) and lines into the cache, which
  // then becomes the visible map.
  compose() {
    const cctx = this.cache.getContext('2d');
    cctx.setTransform(1, 0, 0, 1, 0, 0);
    cctx.clearRect(0, 0, this.cache.width, this.cache.height);
    const sat = this.layers.satellite;
    if (sat && sat.image) {
      cctx.drawImage(this.underCanvas, 0, 0);
      cctx.globalAlpha = 0.5;
    }
    cctx.drawImage(this.fillCanvas, 0, 0);
    cctx.globalAlpha = 1;
    cctx.drawImage(this.lineCanvas, 0, 0);
    this.showCache();
    this.cacheT = { ...this.t };
    this.paintOverlay();
  }

  paintParks(ctx, unit) {
    const parks = this.layers.parks;
    if (!parks) return;
    for (const cls of ['nf', 'sp', 'np']) {
      if (!this.layers.parkOn?.[cls] || !parks[cls]) continue;
      ctx.fillStyle = this.color(`--park-${cls}`, 'rgba(47,93,58,.28)');
      ctx.strokeStyle = this.color(`--park-${cls}-line`, 'rgba(47,93,58,.6)');
      ctx.lineWidth = 0.7 * unit;
      ctx.fill(parks[cls]);
      ctx.stroke(parks[cls]);
    }
  }

  paintRoads(ctx, unit) {
    const roads = this.layers.roads;
    if (!roads) return;
    const z = this.t.k * this.s;
    const u = Math.max(0.45, Math.min(1.8, 0.8 * Math.sqrt(z)));
    ctx.lineCap = 'round';
    const stroke = (path, color, width) => {
      if (!path) return;
      ctx.strokeStyle = color;
      ctx.lineWidth = width * unit;
      ctx.stroke(path);
    };
    if (z >= 1.8) stroke(roads.minor, this.color('--road-minor', '#bbb'), 0.6 * u);
    if (z >= 0.6) stroke(roads.us, this.color('--road-us', '#999'), 0.75 * u);
    stroke(roads.interstate, this.color('--road-casing', '#fff'), 2.6 * u);
    stroke(roads.interstate, this.color('--road-major', '#c85'), 1.3 * u);
    ctx.lineCap = 'butt';
  }

  paintMoving() {
    if (this.destroyed) return;
    if (!this.cacheT) {
      this.paint();
      return;
    }
    // The main canvas holds the cache's picture; moving it with a CSS transform
    // scales that bitmap in the compositor, so no canvas is drawn or handed over again.
    if (this.mainStale) this.showCache();
    const a = this.t.k / this.cacheT.k;
    this.main.style.transform = `matrix(${a}, 0, 0, ${a}, ${this.t.x - a * this.cacheT.x}, ${this.t.y - a * this.cacheT.y})`;
    this.paintOverlay();
  }

  showCache() {
    const ctx = this.main.getContext('2d');
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, this.main.width, this.main.height);
    ctx.drawImage(this.cache, 0, 0);
    this.main.style.transform = '';
    this.mainStale = false;
  }

  paintOverlay() {
    if (this.destroyed || !(this.w > 0)) return;
    // Unchanged outlines are not drawn again: every canvas drawn into is handed to the
    // compositor whole on the next frame.
    const key = `${this.viewKey()}|${this.themeStamp}|${this.focused?.abbr}|${this.selected}|${this.hover?.id}`;
    if (key === this.overlayKey) return;
    this.overlayKey = key;
    const ctx = this.overlay.getContext('2d');
    const unit = 1 / (this.t.k * this.s);
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, this.overlay.width, this.overlay.height);
    this.applyView(ctx);
    ctx.lineJoin = 'round';
    if (this.focused?.path) {
      ctx.strokeStyle = this.color('--map-hover', '#d9a441');
      ctx.lineWidth = 1.5 * unit;
      ctx.stroke(this.focused.path);
    }
    if (this.selected) {
      ctx.strokeStyle = this.color('--sun', '#d9a441');
      ctx.lineWidth = 2.2 * unit;
      for (const shape of this.geo.byFips.get(this.selected) || []) if (shape.path) ctx.stroke(shape.path);
    }
    if (this.hover?.path) {
      ctx.save();
      ctx.strokeStyle = this.color('--map-hover', '#d9a441');
      ctx.lineWidth = 1.8 * unit;
      ctx.shadowColor = 'rgba(0,0,0,.35)';
      ctx.shadowBlur = 6;
      ctx.stroke(this.hover.path);
      ctx.restore();
    }
  }

  // ---- pointer ----

  bindPointer() {
    const el = this.overlay;
    let press = null;
    let dragging = null;
    el.style.cursor = 'grab';
    const hitAt = (e) => {
      const [fx, fy] = this.mapPoint(e);
      return this.geo.hitTest(fx, fy);
    };
    this.handlers = {
      pointerdown: (e) => {
        if (e.button !== 0) return;
        this.stopAnimation();
        press = { x: e.clientX, y: e.clientY, moved: false };
        dragging = { x: e.clientX, y: e.clientY, t: { ...this.t } };
        el.setPointerCapture?.(e.pointerId);
      },
      pointermove: (e) => {
        if (press && Math.hypot(e.clientX - press.x, e.clientY - press.y) > DRAG_PX) press.moved = true;
        if (dragging && e.buttons & 1) {
          if (press?.moved) {
            this.setTransform({ k: this.t.k, x: dragging.t.x + e.clientX - dragging.x, y: dragging.t.y + e.clientY - dragging.y });
          }
          this.cb.onHover?.(this.hover, e);
          return;
        }
        const shape = hitAt(e);
        if (shape !== this.hover) {
          this.hover = shape;
          el.style.cursor = shape ? 'pointer' : 'grab';
          this.paintOverlay();
        }
        this.cb.onHover?.(shape, e);
      },
      pointerup: () => { dragging = null; },
      pointercancel: () => { dragging = null; },
      pointerleave: (e) => {
        if (dragging) return;
        this.hover = null;
        this.paintOverlay();
        this.cb.onHover?.(null, e);
      },
      wheel: (e) => {
        e.preventDefault();
        this.stopAnimation();
        const r = el.getBoundingClientRect();
        const sx = e.clientX - r.left;
        const sy = e.clientY - r.top;
        const scale = e.deltaMode === 1 ? 0.05 : e.deltaMode ? 1 : 0.002;
        const k = clamp(this.t.k * 2 ** (-e.deltaY * scale), K_MIN, K_MAX);
        const [fx, fy] = this.toFrame(sx, sy);
        this.setTransform({ k, x: sx - k * (this.ox + this.s * fx), y: sy - k * (this.oy + this.s * fy) });
      },
      click: (e) => {
        const moved = press?.moved;
        press = null;
        if (moved || e.detail > 1) return;
        const shape = hitAt(e);
        if (!shape) return;
        clearTimeout(this.clickTimer);
        this.clickTimer = setTimeout(() => this.cb.onClick?.(shape), CLICK_DELAY_MS);
      },
      dblclick: (e) => {
        clearTimeout(this.clickTimer);
        this.cb.onDblClick?.(hitAt(e));
      },
    };
    for (const [name, fn] of Object.entries(this.handlers)) el.addEventListener(name, fn, name === 'wheel' ? { passive: false } : undefined);
  }

  destroy() {
    this.destroyed = true;
    this.resizer.disconnect();
    cancelAnimationFrame(this.frame);
    this.stopAnimation();
    clearTimeout(this.settleTimer);
    clearTimeout(this.clickTimer);
    this.el.remove();
  }
}
