// Page script both simulator benchmarks put in before the page's own: records
// each animation-frame callback (when it ran, how long it took and what it
// drew: WebGL draw calls, triangles with instances, passes into off-screen
// targets such as shadow maps, and the area the draws could touch: the
// scissor boxes drawn in while the scissor test is on, else the drawing buffer) in
// window.__frames, counts that do not depend on how busy the machine is.
// window.__links() answers the shader programs linked.
(() => {
  const log = [];
  const now = { draws: 0, tris: 0, passes: 0, px: 0 };
  let links = 0;
  const TRIANGLES = 4;
  const SCISSOR_TEST = 0x0C11;
  const tris = (mode, count, instances = 1) => (mode === TRIANGLES ? Math.floor(count / 3) * instances : 0);
  const scissors = new WeakMap();
  // the box a draw may touch, as a key and its area
  const box = (gl) => {
    const s = scissors.get(gl);
    return s?.on ? [`${s.x},${s.y},${s.w},${s.h}`, s.w * s.h] : ['all', gl.drawingBufferWidth * gl.drawingBufferHeight];
  };
  let boxes = new Map();
  const scissor = (gl) => {
    if (!scissors.has(gl)) scissors.set(gl, { on: false, x: 0, y: 0, w: 0, h: 0 });
    return scissors.get(gl);
  };
  for (const proto of [WebGL2RenderingContext.prototype, WebGLRenderingContext.prototype]) {
    const wrap = (name, count) => {
      const f = proto[name];
      if (f) proto[name] = function (...a) { count(a, this); return f.apply(this, a); };
    };
    const drew = (gl, n) => {
      now.draws++;
      now.tris += n;
      const [key, px] = box(gl);
      if (!boxes.has(key)) { boxes.set(key, px); now.px += px; }
    };
    wrap('drawElements', (a, gl) => drew(gl, tris(a[0], a[1])));
    wrap('drawArrays', (a, gl) => drew(gl, tris(a[0], a[2])));
    wrap('drawElementsInstanced', (a, gl) => drew(gl, tris(a[0], a[1], a[4])));
    wrap('drawArraysInstanced', (a, gl) => drew(gl, tris(a[0], a[2], a[3])));
    wrap('bindFramebuffer', (a) => { if (a[1]) now.passes++; });
    wrap('linkProgram', () => { links++; });
    wrap('scissor', (a, gl) => { Object.assign(scissor(gl), { x: a[0], y: a[1], w: a[2], h: a[3] }); });
    wrap('enable', (a, gl) => { if (a[0] === SCISSOR_TEST) scissor(gl).on = true; });
    wrap('disable', (a, gl) => { if (a[0] === SCISSOR_TEST) scissor(gl).on = false; });
  }
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf((t) => {
    const before = { ...now };
    const outer = boxes;
    boxes = new Map();
    now.px = 0;
    const t0 = performance.now();
    cb(t);
    log.push({
      at: t0, ms: performance.now() - t0, drew: now.draws > before.draws,
      draws: now.draws - before.draws, tris: now.tris - before.tris, passes: now.passes - before.passes, px: now.px,
    });
    now.px = before.px;
    boxes = outer;
  });
  window.__frames = log;
  window.__links = () => links;
})();
