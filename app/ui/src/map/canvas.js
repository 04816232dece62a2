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

function layerCanvas(cls) {
  const c = document.createElement('canvas');
  c.className = cls;
  return c;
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
    this.el.append(this.main, this.snapshot, this.overlay);
    container.appendChild(this.el);

    this.fills = new Map();
    this.fillPaths = [];
    this.hatchPath = null;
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
    for (const c of [this.main, this.snapshot, this.overlay, this.cache]) {
      c.width = Math.round(w * this.ratio);
      c.height = Math.round(h * this.ratio);
      if (c !== this.cache) {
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
    this.cacheT = null;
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
    cancelAnimationFrame(this.frame);
    this.frame = requestAnimationFrame(() => this.paintMoving());
    clearTimeout(this.settleTimer);
    this.settleTimer = setTimeout(() => this.schedulePaint(), SETTLE_MS);
  }

  schedulePaint() {
    if (this.destroyed) return;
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
      const ctx = this.snapshot.getContext('2d');
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.clearRect(0, 0, this.snapshot.width, this.snapshot.height);
      ctx.drawImage(this.main, 0, 0);
      this.snapshot.style.transition = 'none';
      this.snapshot.style.opacity = '1';
      void this.snapshot.offsetWidth;
      this.snapshot.style.transition = FADE;
      requestAnimationFrame(() => { this.snapshot.style.opacity = '0'; });
    }
    this.fills = fills instanceof Map ? fills : new Map(Object.entries(fills || {}));
    // One combined path per colour: a full paint fills a few hundred paths, not thousands.
    const groups = new Map();
    const hatch = new Path2D();
    for (const shape of this.geo.counties) {
      const color = this.fills.get(shape.id) ?? null;
      if (!shape.path) continue;
      if (color === null) {
        hatch.addPath(shape.path);
        continue;
      }
      if (!groups.has(color)) groups.set(color, new Path2D());
      groups.get(color).addPath(shape.path);
    }
    this.fillPaths = [...groups];
    this.hatchPath = hatch;
    this.cacheT = null;
    this.schedulePaint();
  }

  setSelected(code) {
    this.selected = code === null || code === undefined ? null : String(code);
    this.paintOverlay();
  }

  setLayers(partial) {
    this.layers = { ...this.layers, ...partial };
    this.schedulePaint();
  }

  refreshTheme(repaint = true) {
    const style = getComputedStyle(document.documentElement);
    const c = {};
    for (const name of THEME_VARS) c[name] = style.getPropertyValue(name).trim();
    this.colors = c;
    if (repaint) this.schedulePaint();
  }

  color(name, fallback) {
    return this.colors[name] || fallback;
  }

  meshPaths() {
    if (!this.meshes) {
      this.meshes = {
        county: pathOf(this.geo.countyMesh),
        state: pathOf(this.geo.stateMesh),
        nation: pathOf(this.geo.nation),
      };
    }
    return this.meshes;
  }

  // ---- painting ----

  paint() {
    if (this.destroyed || !(this.w > 0)) return;
    const ctx = this.main.getContext('2d');
    const { k } = this.t;
    const unit = 1 / (k * this.s);
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, this.main.width, this.main.height);
    this.applyView(ctx);

    const sat = this.layers.satellite;
    if (sat && sat.image) {
      if (!this.stateUnion) {
        this.stateUnion = new Path2D();
        for (const st of this.geo.states) if (st.path) this.stateUnion.addPath(st.path);
      }
      ctx.save();
      ctx.clip(this.stateUnion);
      ctx.imageSmoothingQuality = 'high';
      const [ex0, ey0, ex1, ey1] = sat.extent;
      ctx.drawImage(sat.image, ex0, ey0, ex1 - ex0, ey1 - ey0);
      ctx.restore();
      ctx.globalAlpha = 0.5;
    }
    for (const [color, path] of this.fillPaths) {
      ctx.fillStyle = color;
      ctx.fill(path);
    }
    if (this.hatchPath) {
      ctx.fillStyle = this.color('--map-hatch-base', '#e6dfcf');
      ctx.fill(this.hatchPath);
    }
    ctx.globalAlpha = 1;
    ctx.lineJoin = 'round';
    const mesh = this.meshPaths();
    if (mesh.county) {
      ctx.strokeStyle = this.color('--map-county', 'rgba(29,42,34,.14)');
      ctx.lineWidth = Math.min(0.8, 0.35 + 0.04 * k) * unit;
      ctx.stroke(mesh.county);
    }
    this.paintParks(ctx, unit);
    this.paintRoads(ctx, unit);
    if (this.focused) {
      ctx.fillStyle = this.color('--map-dim', 'rgba(239,233,220,.7)');
      for (const st of this.geo.states) if (st !== this.focused && st.path) ctx.fill(st.path);
    }
    if (mesh.state) {
      ctx.strokeStyle = this.color('--map-state', '#1d2a22');
      ctx.lineWidth = unit;
      ctx.stroke(mesh.state);
    }
    if (mesh.nation) {
      ctx.strokeStyle = this.color('--map-nation', '#1d2a22');
      ctx.lineWidth = 1.1 * unit;
      ctx.stroke(mesh.nation);
    }
    this.paintOverlay();
    const cctx = this.cache.getContext('2d');
    cctx.setTransform(1, 0, 0, 1, 0, 0);
    cctx.clearRect(0, 0, this.cache.width, this.cache.height);
    cctx.drawImage(this.main, 0, 0);
    this.cacheT = { ...this.t };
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
    const ctx = this.main.getContext('2d');
    const r = this.ratio;
    const a = this.t.k / this.cacheT.k;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, this.main.width, this.main.height);
    ctx.imageSmoothingQuality = 'low';
    ctx.setTransform(a, 0, 0, a, r * (this.t.x - a * this.cacheT.x), r * (this.t.y - a * this.cacheT.y));
    ctx.drawImage(this.cache, 0, 0);
    this.paintOverlay();
  }

  paintOverlay() {
    if (this.destroyed || !(this.w > 0)) return;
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
