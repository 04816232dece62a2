"""A small flat-shaded low-poly renderer for the system pictures.

Models are built from convex primitives (boxes, prisms, cylinders, cones,
jittered icospheres); faces are shaded by one light, sorted far to near and
painted as polygons at four times the size, then scaled down for smooth edges.
Needs Debian's python3-pil and python3-numpy."""
import math

import numpy as np
from PIL import Image

SIZE = 480
SUPER = 4


def hexrgb(colour):
    colour = colour.lstrip("#")
    return np.array([int(colour[i:i + 2], 16) for i in (0, 2, 4)], np.float64)


class Part:
    """One convex primitive: vertices, faces (index lists) and a colour per face."""

    def __init__(self, vertices, faces, colour):
        self.v = np.asarray(vertices, np.float64)
        self.faces = [list(f) for f in faces]
        colours = colour if isinstance(colour, list) else [colour] * len(self.faces)
        self.colours = [hexrgb(c) if isinstance(c, str) else np.asarray(c, np.float64) for c in colours]
        self._orient()

    def _orient(self):
        centre = self.v.mean(axis=0)
        for i, f in enumerate(self.faces):
            n = face_normal(self.v[f])
            if np.dot(n, self.v[f].mean(axis=0) - centre) < 0:
                self.faces[i] = f[::-1]

    def moved(self, dx=0, dy=0, dz=0):
        self.v = self.v + np.array([dx, dy, dz])
        return self

    def scaled(self, sx, sy=None, sz=None, about=(0, 0, 0)):
        sy = sx if sy is None else sy
        sz = sx if sz is None else sz
        about = np.asarray(about, np.float64)
        self.v = (self.v - about) * np.array([sx, sy, sz]) + about
        return self

    def rotated(self, axis, degrees, about=(0, 0, 0)):
        a = math.radians(degrees)
        c, s = math.cos(a), math.sin(a)
        m = {"x": [[1, 0, 0], [0, c, -s], [0, s, c]],
             "y": [[c, 0, s], [0, 1, 0], [-s, 0, c]],
             "z": [[c, -s, 0], [s, c, 0], [0, 0, 1]]}[axis]
        about = np.asarray(about, np.float64)
        self.v = (self.v - about) @ np.array(m).T + about
        return self


def face_normal(points):
    n = np.zeros(3)
    for i in range(len(points)):
        a, b = points[i], points[(i + 1) % len(points)]
        n += np.cross(a, b)
    length = np.linalg.norm(n)
    return n / length if length > 1e-12 else n


def box(cx, cy, cz, sx, sy, sz, colour):
    """A box with its bottom centre at (cx, cy, cz)."""
    x0, x1 = cx - sx / 2, cx + sx / 2
    y0, y1 = cy - sy / 2, cy + sy / 2
    z0, z1 = cz, cz + sz
    v = [(x0, y0, z0), (x1, y0, z0), (x1, y1, z0), (x0, y1, z0),
         (x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)]
    f = [(0, 1, 2, 3), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)]
    return Part(v, f, colour)


def cylinder(cx, cy, cz, r, h, colour, n=10, r_top=None, turn=0.0):
    """An upright cylinder (or frustum) with its bottom centre at (cx, cy, cz)."""
    r_top = r if r_top is None else r_top
    v = []
    for i in range(n):
        a = 2 * math.pi * (i + turn) / n
        v.append((cx + r * math.cos(a), cy + r * math.sin(a), cz))
    for i in range(n):
        a = 2 * math.pi * (i + turn) / n
        v.append((cx + r_top * math.cos(a), cy + r_top * math.sin(a), cz + h))
    f = [list(range(n)), list(range(n, 2 * n))]
    for i in range(n):
        j = (i + 1) % n
        f.append([i, j, n + j, n + i])
    if r_top < 1e-9:
        # a cone: the top ring collapses, keep distinct vertices for orientation
        v = v[:n] + [(cx, cy, cz + h)]
        f = [list(range(n))] + [[i, (i + 1) % n, n] for i in range(n)]
    return Part(v, f, colour)


def cone(cx, cy, cz, r, h, colour, n=8, turn=0.0):
    return cylinder(cx, cy, cz, r, h, colour, n=n, r_top=0.0, turn=turn)


def prism(cx, cy, cz, width, depth, height, colour):
    """A gable roof: ridge along y, base width along x, bottom at cz."""
    x0, x1 = cx - width / 2, cx + width / 2
    y0, y1 = cy - depth / 2, cy + depth / 2
    v = [(x0, y0, cz), (x1, y0, cz), (cx, y0, cz + height),
         (x0, y1, cz), (x1, y1, cz), (cx, y1, cz + height)]
    f = [(0, 1, 2), (3, 4, 5), (0, 1, 4, 3), (1, 2, 5, 4), (2, 0, 3, 5)]
    return Part(v, f, colour)


_ICO = None


def _icosphere():
    global _ICO
    if _ICO is None:
        t = (1 + 5 ** 0.5) / 2
        v = [(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t), (0, -1, -t), (0, 1, -t),
             (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)]
        v = [np.array(p) / np.linalg.norm(p) for p in v]
        f = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4), (11, 10, 2),
             (10, 7, 6), (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8), (3, 8, 9), (4, 9, 5),
             (2, 4, 11), (6, 2, 10), (8, 6, 7), (9, 8, 1)]
        # one subdivision: 80 faces, the low-poly look
        cache = {}

        def mid(a, b):
            key = (min(a, b), max(a, b))
            if key not in cache:
                p = (v[a] + v[b]) / 2
                v.append(p / np.linalg.norm(p))
                cache[key] = len(v) - 1
            return cache[key]

        faces = []
        for a, b, c in f:
            ab, bc, ca = mid(a, b), mid(b, c), mid(c, a)
            faces += [(a, ab, ca), (b, bc, ab), (c, ca, bc), (ab, bc, ca)]
        _ICO = (np.array(v), faces)
    return _ICO


def blob(cx, cy, cz, rx, ry=None, rz=None, colour="#5b8f3a", jitter=0.08, seed=0, coarse=False):
    """A jittered low-poly sphere (ellipsoid) centred at (cx, cy, cz)."""
    ry = rx if ry is None else ry
    rz = rx if rz is None else rz
    rng = np.random.default_rng(abs(int(seed)))
    if coarse:
        t = (1 + 5 ** 0.5) / 2
        base = np.array([(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t), (0, -1, -t),
                         (0, 1, -t), (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)], np.float64)
        base /= np.linalg.norm(base, axis=1)[:, None]
        faces = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4), (11, 10, 2),
                 (10, 7, 6), (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8), (3, 8, 9), (4, 9, 5),
                 (2, 4, 11), (6, 2, 10), (8, 6, 7), (9, 8, 1)]
    else:
        base, faces = _icosphere()
    pts = base * (1 + rng.uniform(-jitter, jitter, (len(base), 1)))
    pts = pts * np.array([rx, ry, rz]) + np.array([cx, cy, cz])
    part = Part(pts, faces, colour)
    return part


def tile(colour="#7fa65a", soil="#8a6a48", size=2.2, height=0.16, n=8):
    """The green ground tile that plants and animals stand on (top at z = 0)."""
    top = cylinder(0, 0, -height, size / 2 / math.cos(math.pi / n), height, soil, n=n, turn=0.5)
    # grass on top: colour the cap, soil on the sides
    top.colours[1] = hexrgb(colour)
    top.colours[0] = hexrgb(colour)
    return [top]


def render(parts, path, azimuth=35.0, elevation=32.0, light=(-0.45, -0.65, 0.9), margin=0.07):
    az, el = math.radians(azimuth), math.radians(elevation)
    to_camera = np.array([math.sin(az) * math.cos(el), -math.cos(az) * math.cos(el), math.sin(el)])
    right = np.cross(-to_camera, np.array([0.0, 0.0, 1.0]))
    right /= np.linalg.norm(right)
    up = np.cross(right, -to_camera)
    light = np.asarray(light, np.float64)
    light /= np.linalg.norm(light)

    tris = []
    for part in parts:
        for f, colour in zip(part.faces, part.colours):
            pts = part.v[f]
            n = face_normal(pts)
            if np.dot(n, to_camera) <= 1e-6:
                continue
            shade = 0.58 + 0.42 * max(0.0, float(np.dot(n, light))) + 0.06 * max(0.0, n[2])
            c = np.clip(colour * shade, 0, 255)
            proj = np.stack([pts @ right, pts @ up, pts @ to_camera], axis=1)
            for i in range(1, len(f) - 1):
                tris.append((proj[[0, i, i + 1]], c))
    all_xy = np.concatenate([t[0][:, :2] for t in tris])
    lo, hi = all_xy.min(axis=0), all_xy.max(axis=0)
    big = SIZE * SUPER
    scale = big * (1 - 2 * margin) / max(hi - lo)
    centre = (lo + hi) / 2

    # z-buffer: the nearest face wins at every pixel
    colour_buf = np.zeros((big, big, 3), np.float64)
    alpha = np.zeros((big, big), np.uint8)
    zbuf = np.full((big, big), -np.inf)
    for tri, c in tris:
        sx = big / 2 + (tri[:, 0] - centre[0]) * scale
        sy = big / 2 - (tri[:, 1] - centre[1]) * scale
        z = tri[:, 2]
        x0, x1 = max(int(np.floor(sx.min())), 0), min(int(np.ceil(sx.max())), big - 1)
        y0, y1 = max(int(np.floor(sy.min())), 0), min(int(np.ceil(sy.max())), big - 1)
        if x1 < x0 or y1 < y0:
            continue
        den = (sy[1] - sy[2]) * (sx[0] - sx[2]) + (sx[2] - sx[1]) * (sy[0] - sy[2])
        if abs(den) < 1e-9:
            continue
        xs, ys = np.meshgrid(np.arange(x0, x1 + 1) + 0.5, np.arange(y0, y1 + 1) + 0.5)
        w0 = ((sy[1] - sy[2]) * (xs - sx[2]) + (sx[2] - sx[1]) * (ys - sy[2])) / den
        w1 = ((sy[2] - sy[0]) * (xs - sx[2]) + (sx[0] - sx[2]) * (ys - sy[2])) / den
        w2 = 1 - w0 - w1
        eps = -1e-3
        inside = (w0 >= eps) & (w1 >= eps) & (w2 >= eps)
        depth = w0 * z[0] + w1 * z[1] + w2 * z[2]
        region = zbuf[y0:y1 + 1, x0:x1 + 1]
        win = inside & (depth > region)
        region[win] = depth[win]
        colour_buf[y0:y1 + 1, x0:x1 + 1][win] = c
        alpha[y0:y1 + 1, x0:x1 + 1][win] = 255
    rgba = np.dstack([np.clip(colour_buf, 0, 255).astype(np.uint8), alpha])
    img = Image.fromarray(rgba, "RGBA")
    small = img.convert("RGBa").resize((SIZE, SIZE), Image.LANCZOS).convert("RGBA")
    small.save(path, "PNG", optimize=True)
