// Drawing a fence post by post: runs that go straight on or turn square,
// whole feet long, lined up with the first post and squared up on closing.
// Pure.
import { M_PER_FT } from './takeoff.js';

const clampTo = (v, lo, hi) => Math.min(hi, Math.max(lo, v));
const dist = (a, b) => Math.hypot(b[0] - a[0], b[1] - a[1]);

// The first post: the nearest whole foot, on the lot.
export function firstPost([x, z], b) {
  return [clampTo(Math.round(x / M_PER_FT) * M_PER_FT, b.minX, b.maxX), clampTo(Math.round(z / M_PER_FT) * M_PER_FT, b.minZ, b.maxZ)];
}

// How far along (ux, uz) from p the lot lets a run go.
function room(p, ux, uz, b) {
  let t = Infinity;
  if (ux > 1e-9) t = Math.min(t, (b.maxX - p[0]) / ux);
  if (ux < -1e-9) t = Math.min(t, (b.minX - p[0]) / ux);
  if (uz > 1e-9) t = Math.min(t, (b.maxZ - p[1]) / uz);
  if (uz < -1e-9) t = Math.min(t, (b.minZ - p[1]) / uz);
  return Math.max(0, t);
}

// The next post for the pointer: {post, label, close, linesUp}. free (the
// Alt or Shift key) frees the angle.
export function nextPost(posts, pointer, bounds, free = false) {
  if (!posts.length) return { post: firstPost(pointer, bounds), label: 'First post', close: false };
  const first = posts[0], last = posts[posts.length - 1];
  if (posts.length >= 3 && dist(pointer, first) <= 0.9) return { post: first, label: 'Close the fence', close: true };
  const px = pointer[0] - last[0], pz = pointer[1] - last[1];
  let dirs;
  if (free) {
    const len = Math.hypot(px, pz) || 1;
    dirs = [[px / len, pz / len]];
  } else if (posts.length === 1) {
    dirs = [[1, 0], [-1, 0], [0, 1], [0, -1]];
  } else {
    const prev = posts[posts.length - 2];
    const len = dist(prev, last) || 1;
    const ux = (last[0] - prev[0]) / len, uz = (last[1] - prev[1]) / len;
    dirs = [[ux, uz], [-uz, ux], [uz, -ux]];
  }
  const [ux, uz] = dirs.reduce((best, d) => (d[0] * px + d[1] * pz > best[0] * px + best[1] * pz ? d : best));
  const along = px * ux + pz * uz;
  let len = Math.max(M_PER_FT, Math.round(along / M_PER_FT) * M_PER_FT);
  len = Math.min(len, room(last, ux, uz, bounds));
  let linesUp = false;
  const ahead = (first[0] - last[0]) * ux + (first[1] - last[1]) * uz;
  if (posts.length >= 2 && ahead > 0.3 && Math.abs(ahead - len) <= 0.6) { len = ahead; linesUp = true; }
  const post = [last[0] + ux * len, last[1] + uz * len];
  if (posts.length >= 3 && dist(post, first) <= 0.3) return { post: first, label: 'Close the fence', close: true };
  const label = `${Math.round(len / M_PER_FT)} ft${free ? ' · free angle' : linesUp ? ' · lines up' : ''}`;
  return { post, label, close: false, linesUp };
}

// The outline when closing: one more corner so the closing runs meet square,
// unless the angle is free or the last run already meets the first post in line.
export function closeFence(posts, free = false) {
  const pts = posts.map((p) => [p[0], p[1]]);
  if (free || pts.length < 3) return pts;
  const first = pts[0], last = pts[pts.length - 1], prev = pts[pts.length - 2];
  const len = dist(prev, last) || 1;
  const ux = (last[0] - prev[0]) / len, uz = (last[1] - prev[1]) / len;
  const along = (first[0] - last[0]) * ux + (first[1] - last[1]) * uz;
  const across = (first[0] - last[0]) * -uz + (first[1] - last[1]) * ux;
  if (Math.abs(across) <= 0.05 || Math.abs(along) <= 0.05) return pts;
  pts.push([last[0] + ux * along, last[1] + uz * along]);
  return pts;
}

// What a key does while a fence is drawn.
export function fenceKey(e) {
  if (e.key === 'Enter') return 'close';
  if (e.key === 'Escape') return 'cancel';
  if (e.key === 'Backspace' || e.key === 'Delete') return 'undo';
  if ((e.ctrlKey || e.metaKey) && !e.shiftKey && e.key.toLowerCase() === 'z') return 'undo';
  return null;
}

// Shift frees the angle too: Linux desktops often take Alt+click.
export const freeAngle = (e) => !!(e?.altKey || e?.shiftKey);
