// The simulator in the real window (WebKitGTK) with the free pack and the
// stage-5 homestead: time from the route to the first rendered frame, and the
// intervals of drawn frames with nothing happening and while the camera orbits,
// timed in the page. Needs a display (bench/ui-sim-window gives it a private Xvfb).
// QV_SIM_QUALITY=low|medium|high sets the graphics level instead of detecting it.
#include <cstdlib>
#include <iostream>
#include <string>

#include "qv/file.hpp"
#include "window_bench.hpp"

namespace {

// Opens the route after the frame recorder (bench/sim-frames.js, shared with
// the Chromium benchmark) is in place.
const char* const kOpen = R"JS(
const t0 = performance.now();
location.hash = '#/sim';
for (let i = 0; i < 600 && !document.querySelector('.sim-root[data-ready]'); i++) await new Promise((r) => setTimeout(r, 10));
if (!document.querySelector('.sim-root[data-ready]')) throw new Error('the simulator did not draw');
const firstFrameMs = Math.round(performance.now() - t0);
await new Promise((r) => setTimeout(r, 1000));
return { firstFrameMs, ratio: devicePixelRatio, size: [innerWidth, innerHeight] };
)JS";

// The recorder's window.__frames keeps growing, so each phase notes its length first and reads
// only what came later. gaps pairs each drawn frame with the one before it: times 100, 116 and 150
// give 16 and 34. stats answers zeros for an empty list, as when fewer than two frames were drawn,
// because there is no value to index. The drag follows a sine: the pointer goes 300 px right by
// about step 31 and is back to some 57 px at step 59, so it turns round once while the button is
// held.
const char* const kMeasure = R"JS(
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const stats = (xs) => {
  if (!xs.length) return { median: 0, p95: 0, max: 0, n: 0 };
  const s = [...xs].sort((a, b) => a - b);
  const at = (p) => s[Math.min(s.length - 1, Math.floor(p * s.length))];
  return { median: +at(0.5).toFixed(1), p95: +at(0.95).toFixed(1), max: +s[s.length - 1].toFixed(1), n: s.length };
};
const drawn = (from) => window.__frames.slice(from).filter((f) => f.drew);
const gaps = (f) => f.slice(1).map((x, i) => x.at - f[i].at);
let from = window.__frames.length;
await sleep(2000);
const idleAll = window.__frames.slice(from);
const idle = { ticks: idleAll.length, drawn: idleAll.filter((f) => f.drew).length };

const canvas = document.querySelector('.sim-stage canvas');
const r = canvas.getBoundingClientRect();
const cx = r.left + r.width / 2;
const cy = r.top + r.height / 2;
const pointer = (target, type, x, y, buttons) => target.dispatchEvent(new PointerEvent(type, { pointerId: 1, isPrimary: true,
  pointerType: 'mouse', clientX: x, clientY: y, button: 0, buttons, bubbles: true, cancelable: true }));
from = window.__frames.length;
pointer(canvas, 'pointerdown', cx, cy, 1);
for (let i = 0; i < 60; i++) { pointer(canvas, 'pointermove', cx + 300 * Math.sin(i / 20), cy, 1); await sleep(16); }
pointer(canvas, 'pointerup', cx, cy, 0);
const orbit = drawn(from);
const last = orbit.at(-1) ?? {};
const frame = { draws: last.draws ?? 0, tris: last.tris ?? 0, passes: last.passes ?? 0,
  quality: localStorage.getItem('quorvel.sim.quality') ?? '' };
const gl = canvas.getContext('webgl2');
const info = gl?.getExtension('WEBGL_debug_renderer_info');
frame.renderer = gl ? String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER)) : 'none';
return { idle, orbit: stats(gaps(orbit)), orbitCallback: stats(orbit.map((f) => f.ms)), frame };
)JS";

}  // namespace

int main(int argc, char** argv) {
    // The recorder is read from disk at run time, before any window opens, so a missing script
    // ends the run early with its path in the message.
    const auto recorder = qv::read_file(QV_SIM_FRAMES_SCRIPT);
    if (!recorder) {
        std::cerr << QV_SIM_FRAMES_SCRIPT << ": " << recorder.error().describe() << std::endl;
        return 1;
    }
    // The recorder has to come first so that it is in place when the hash changes and catches the
    // first frame. kOpen begins with a line break, which keeps its first statement apart from the
    // recorder's last line even if that line is a comment or has no newline.
    std::string open_script = std::string(recorder->begin(), recorder->end()) + kOpen;
    const char* level = std::getenv("QV_SIM_QUALITY");
    if (level) {
        const std::string l = level;
        // The level is pasted unescaped between quotes in the page script below, so just these
        // three words may pass. A variable that is set but empty is not null and is refused here
        // too, with exit code 2.
        if (l != "low" && l != "medium" && l != "high") {
            std::cerr << "QV_SIM_QUALITY is low, medium or high" << std::endl;
            return 2;
        }
        // The setting goes in front of both the recorder and kOpen, so it is stored before the
        // route opens the simulator. Without the variable nothing is stored here.
        open_script = "localStorage.setItem('quorvel.sim.quality', '" + l + "');\n" + open_script;
    }
    // kMeasure relies on window.__frames and on the canvas that the first script leaves behind, so
    // the two must run in this order and in the same window.
    const auto results = qv::bench::run_window_scripts("ui-sim-window", {open_script, kMeasure}, argc > 1 ? argv[1] : "");
    if (!results) return 1;
    const auto& open = (*results)[0];
    const auto& m = (*results)[1];
    // Numbers are printed with dump(), but quality and renderer are read as strings because dump()
    // would put JSON quotes round them. The script gives a string for both in each case: an empty
    // one when no quality is stored, and "none" when there is no WebGL 2 context.
    std::cout << "window " << open["size"][0].dump() << "x" << open["size"][1].dump() << " at device pixel ratio "
              << open["ratio"].dump() << "; route to the first rendered frame " << open["firstFrameMs"].dump()
              << " ms (target < 1500 ms)\n"
              << "idle, 2 s: " << m["idle"]["ticks"].dump() << " display frames, " << m["idle"]["drawn"].dump()
              << " drawn\n"
              << "orbit: interval of drawn frames " << qv::bench::stats_line(m["orbit"]) << " (target < 33 ms); frame callback "
              << qv::bench::stats_line(m["orbitCallback"]) << "\n"
              << "quality " << m["frame"]["quality"].get<std::string>() << " on " << m["frame"]["renderer"].get<std::string>()
              << "; a drawn frame: " << m["frame"]["draws"].dump()
              << " draw calls, " << m["frame"]["tris"].dump() << " triangles, " << m["frame"]["passes"].dump()
              << " off-screen passes\n";
    return 0;
}
