// The county map in the real window (WebKitGTK) with the free pack: layer-switch
// times and frame intervals while zooming and panning, timed in the page with
// performance.now(). Needs a display (bench/ui-map-window gives it a private Xvfb).
// Software rendering under Xvfb is slow; the figures say how this machine does.
#include <iostream>

#include "window_bench.hpp"

namespace {

// The metric put into localStorage and the data-layer in both selectors name the same layer, so
// change them together. The wait polls every 50 ms up to 400 times, about 20 s, for a legend
// without the busy class. A throw here leaves this script without an "ok" answer, and main then
// ends with exit code 1.
const char* const kOpen = R"JS(
localStorage.setItem('quorvel.map', JSON.stringify({ metric: 'pop_density' }));
const t0 = performance.now();
location.hash = '#/map';
for (let i = 0; i < 400 && !document.querySelector('.legend[data-layer="pop_density"]:not(.busy)'); i++)
  await new Promise((r) => setTimeout(r, 50));
if (!document.querySelector('.legend[data-layer="pop_density"]')) throw new Error('the map did not show its layer');
await new Promise((r) => setTimeout(r, 1500));
return { firstLayerMs: Math.round(performance.now() - t0), ratio: devicePixelRatio,
  size: [innerWidth, innerHeight] };
)JS";

// A message posted from an animation frame callback arrives as a later task, so frameDone resolves
// after that frame's own work. Each observer is attached before the click so that no change of the
// legend is missed. Round 0 only fills the caches, leaving 2 rounds of 6 layers, 12 timings; p95
// then takes index floor(0.95 * 12) = 11, the largest one. pop_density comes last because the map
// opens on it, so each click asks for a layer other than the one showing. slice(1) drops the first
// interval, which does not run from frame to frame.
const char* const kMeasure = R"JS(
const frameDone = () => new Promise((ok) => requestAnimationFrame(() => {
  const ch = new MessageChannel();
  ch.port1.onmessage = () => ok();
  ch.port2.postMessage(0);
}));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const stats = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const at = (p) => s[Math.min(s.length - 1, Math.floor(p * s.length))];
  return { median: +at(0.5).toFixed(1), p95: +at(0.95).toFixed(1), max: +s[s.length - 1].toFixed(1), n: s.length };
};
const layers = ['temp_min_f', 'rainfall_in', 'settlement', 'fit:earthship', 'score_overall', 'pop_density'];
const switches = [];
for (let round = 0; round < 3; round++) {
  for (const id of layers) {
    document.querySelector('.map-layer-btn').click();
    await sleep(50);
    const item = document.querySelector(`.mlm-item[data-layer="${CSS.escape(id)}"]`);
    const legend = document.querySelector('.legend');
    const t0 = performance.now();
    const shown = new Promise((ok) => {
      const obs = new MutationObserver(() => {
        if (legend.dataset.layer === id && !legend.classList.contains('busy')) { obs.disconnect(); ok(); }
      });
      obs.observe(legend, { attributes: true, childList: true });
    });
    item.click();
    await shown;
    await frameDone();
    if (round > 0) switches.push(performance.now() - t0);
    await sleep(600);
  }
}

const overlay = document.querySelector('.mc-overlay');
const r = overlay.getBoundingClientRect();
const cx = r.left + r.width / 2;
const cy = r.top + r.height / 2;
let frames = [];
let last = performance.now();
let raf = 0;
const tick = (now) => { frames.push(now - last); last = now; raf = requestAnimationFrame(tick); };
raf = requestAnimationFrame(tick);
// The same frames with nothing moving, for comparison.
await sleep(1000);
const idle = frames.slice(1);
frames = [];
const wheel = (dy) => overlay.dispatchEvent(new WheelEvent('wheel', { deltaY: dy, clientX: cx, clientY: cy, bubbles: true, cancelable: true }));
const pointer = (type, x, y, buttons) => overlay.dispatchEvent(new PointerEvent(type, { pointerId: 1, isPrimary: true,
  clientX: x, clientY: y, button: 0, buttons, bubbles: true, cancelable: true }));
for (let i = 0; i < 6; i++) { wheel(-240); await sleep(30); }
pointer('pointerdown', cx, cy, 1);
for (let i = 0; i < 60; i++) { pointer('pointermove', cx + 4 * i * (i % 20 < 10 ? 1 : -1), cy + 2 * (i % 15), 1); await sleep(16); }
pointer('pointerup', cx, cy, 0);
for (let i = 0; i < 6; i++) { wheel(240); await sleep(30); }
document.dispatchEvent(new KeyboardEvent('keydown', { key: '+', bubbles: true }));
await sleep(800);
document.dispatchEvent(new KeyboardEvent('keydown', { key: '-', bubbles: true }));
await sleep(1000);
cancelAnimationFrame(raf);
const f = frames.slice(1);
return { switches: stats(switches), frames: { ...stats(f), over25: f.filter((x) => x > 25).length }, idle: stats(idle) };
)JS";

}  // namespace

int main(int argc, char** argv) {
    // Both scripts go into one call because kMeasure needs the page as kOpen left it: it clicks
    // the layer button at once, without waiting for the map. The optional first argument is where
    // to save the window's picture, and an empty string saves none.
    const auto results = qv::bench::run_window_scripts("ui-map-window", {kOpen, kMeasure}, argc > 1 ? argv[1] : "");
    // The reason has already been printed to standard error by run_window_scripts.
    if (!results) return 1;
    // Answers come in script order and there is one for each script, so index 0 is kOpen's object
    // and index 1 kMeasure's. Both are references into results.
    const auto& open = (*results)[0];
    const auto& m = (*results)[1];
    // The keys read here must match those the two scripts return. The targets are only printed
    // beside the figures and nothing is compared with them, so a slow run still exits with 0.
    std::cout << "window " << open["size"][0].dump() << "x" << open["size"][1].dump() << " at device pixel ratio "
              << open["ratio"].dump() << "; map with its first layer after " << open["firstLayerMs"].dump() << " ms\n"
              << "layer switch (cached answers): " << qv::bench::stats_line(m["switches"]) << " (target < 50 ms)\n"
              << "frame intervals while zooming and panning: " << qv::bench::stats_line(m["frames"]) << "; over 25 ms: "
              << m["frames"]["over25"].dump() << " (target < 16 ms)\n"
              << "frame intervals with nothing moving: " << qv::bench::stats_line(m["idle"]) << "\n";
    return 0;
}
