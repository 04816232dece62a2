// Frame pacing: the scene is drawn only when something changed, and idle
// animation is capped at 30 frames a second with focus and 12 without.

export const ACTIVE_FOR_MS = 1500;

export class FramePacer {
  constructor() {
    this.acc = 0;
    this.lastInput = -Infinity;
    this.redraw = false;
  }

  input(now) { this.lastInput = now; }
  request() { this.redraw = true; }

  // dt in seconds since the last display frame. Answers the animation step in
  // seconds, or 0 when this frame is skipped.
  frame(dt, now, { moved = false, effects = false, focused = true } = {}) {
    this.acc += Math.max(0, dt);
    const active = moved || this.redraw || effects || now - this.lastInput < ACTIVE_FOR_MS;
    if (!active && this.acc < (focused ? 1 / 30 : 1 / 12)) return 0;
    const step = Math.min(this.acc, active ? 0.05 : 0.1);
    this.acc = 0;
    this.redraw = false;
    return step;
  }
}
