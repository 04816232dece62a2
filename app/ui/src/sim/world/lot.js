// The lot's size and grid. Pure.
import { lotSide } from '../core/design.js';

export function lotGrid(acres) {
  const side = lotSide(acres);
  return { side, half: side / 2, step: acres > 2 ? 5 : 2, major: 10 };
}

// Inside the parcel outline or within margin of it; without one, within the
// square's half plus margin on both axes.
export function onProperty(x, z, half, margin = 2, outline = null) {
  if (!outline || outline.length < 3) return Math.abs(x) <= half + margin && Math.abs(z) <= half + margin;
  let inside = false;
  for (let i = 0, j = outline.length - 1; i < outline.length; j = i++) {
    const [xi, zi] = outline[i];
    const [xj, zj] = outline[j];
    if ((zi > z) !== (zj > z) && x < ((xj - xi) * (z - zi)) / (zj - zi) + xi) inside = !inside;
  }
  if (inside) return true;
  for (let i = 0, j = outline.length - 1; i < outline.length; j = i++) {
    const [ax, az] = outline[j];
    const [bx, bz] = outline[i];
    const dx = bx - ax;
    const dz = bz - az;
    const len = dx * dx + dz * dz || 1;
    const t = Math.max(0, Math.min(1, ((x - ax) * dx + (z - az) * dz) / len));
    if (Math.hypot(x - ax - t * dx, z - az - t * dz) <= margin) return true;
  }
  return false;
}
