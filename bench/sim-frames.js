// Page script both simulator benchmarks put in before the page's own: records
// each animation-frame callback (when it ran, how long it took and what it
// drew: WebGL draw calls, triangles with instances, passes into off-screen
// targets such as shadow maps) in window.__frames, counts that do not depend on
// how busy the machine is. window.__links() answers the shader programs linked.
(() => {
  const log = [];
  const now = { draws: 0, tris: 0, passes: 0 };
  let links = 0;
  const TRIANGLES = 4;
  const tris = (mode, count, instances = 1) => (mode === TRIANGLES ? Math.floor(count / 3) * instances : 0);
  for (const proto of [WebGL2RenderingContext.prototype, WebGLRenderingContext.prototype]) {
    const wrap = (name, count) => {
      const f = proto[name];
      if (f) proto[name] = function (...a) { count(a); return f.apply(this, a); };
    };
    wrap('drawElements', (a) => { now.draws++; now.tris += tris(a[0], a[1]); });
    wrap('drawArrays', (a) => { now.draws++; now.tris += tris(a[0], a[2]); });
    wrap('drawElementsInstanced', (a) => { now.draws++; now.tris += tris(a[0], a[1], a[4]); });
    wrap('drawArraysInstanced', (a) => { now.draws++; now.tris += tris(a[0], a[2], a[3]); });
    wrap('bindFramebuffer', (a) => { if (a[1]) now.passes++; });
    wrap('linkProgram', () => { links++; });
  }
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf((t) => {
    const before = { ...now };
    const t0 = performance.now();
    cb(t);
    log.push({
      at: t0, ms: performance.now() - t0, drew: now.draws > before.draws,
      draws: now.draws - before.draws, tris: now.tris - before.tris, passes: now.passes - before.passes,
    });
  });
  window.__frames = log;
  window.__links = () => links;
})();
