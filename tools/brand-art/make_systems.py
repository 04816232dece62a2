#!/usr/bin/python3
"""Writes the 34 system pictures, qv-guides/templates/systems/<model>.png:
low-poly, flat-shaded renderings seen from above at three-quarter view, 480 by
480 RGBA on a transparent background; plants and animals stand on a green
ground tile. Deterministic. Needs Debian's python3-pil and python3-numpy.

    tools/brand-art/make_systems.py [OUT_DIR] [MODEL...]"""
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lowpoly import blob, box, cone, cylinder, prism, render, tile  # noqa: E402

LEAF = "#4f8a3c"
LEAF2 = "#5f9c45"
LEAF_DARK = "#3f7432"
BARK = "#7a5434"
WOOD = "#a8784a"
WOOD_DARK = "#86592f"
SOIL = "#6b4a30"
STONE = "#9a968c"
METAL = "#b9bec2"
GLASS = "#a9d3df"
PANEL = "#2c4a78"
CREAM = "#efe6d2"


def ground(size=2.0):
    return tile(size=size, height=0.14)


def scatter(rng, n, radius, z0, z1):
    pts = []
    for _ in range(n):
        a = rng.uniform(0, 2 * math.pi)
        r = radius * math.sqrt(rng.uniform(0.1, 1))
        pts.append((r * math.cos(a), r * math.sin(a), rng.uniform(z0, z1)))
    return pts


def fruit_tree(fruit, canopy=LEAF, seed=1, fruit_size=0.08, round_canopy=False):
    p = ground()
    p.append(cylinder(0, 0, 0, 0.09, 0.7, BARK, n=6))
    p.append(cylinder(0, 0, 0.45, 0.05, 0.35, BARK, n=5).rotated("y", 30, about=(0, 0, 0.45)))
    if round_canopy:
        p.append(blob(0, 0, 1.1, 0.62, 0.62, 0.58, canopy, seed=seed))
    else:
        p.append(blob(0, 0, 1.08, 0.66, 0.66, 0.48, canopy, seed=seed))
        p.append(blob(-0.3, 0.22, 0.98, 0.38, colour=LEAF2, seed=seed + 1))
        p.append(blob(0.32, -0.2, 1.0, 0.36, colour=LEAF_DARK, seed=seed + 2))
    rng = np.random.default_rng(seed)
    for i in range(14):
        a = rng.uniform(0, 2 * math.pi)
        e = rng.uniform(-0.35, 0.75)
        r = 0.62 if round_canopy else 0.66
        zc = 1.1 if round_canopy else 1.08
        rz = 0.58 if round_canopy else 0.48
        p.append(blob(r * math.cos(a) * math.cos(e), r * math.sin(a) * math.cos(e), zc + rz * math.sin(e),
                      fruit_size, colour=fruit, seed=i, coarse=True, jitter=0.02))
    return p


def bush(fruit, seed, leaf=LEAF, n_fruit=18, fruit_size=0.06, height=0.55, fruit_shape="round"):
    p = ground()
    rng = np.random.default_rng(seed)
    blobs = [(0, 0, height, 0.5), (-0.35, 0.2, height * 0.75, 0.34), (0.35, -0.15, height * 0.8, 0.36),
             (0.1, 0.38, height * 0.7, 0.3)]
    for i, (x, y, z, r) in enumerate(blobs):
        p.append(blob(x, y, z, r, r, r * 0.85, [leaf, LEAF2, LEAF_DARK][i % 3], seed=seed + i))
    for i in range(n_fruit):
        x, y, z, r = blobs[i % len(blobs)]
        a = rng.uniform(0, 2 * math.pi)
        e = rng.uniform(-0.2, 0.8)
        fx, fy, fz = x + r * math.cos(a) * math.cos(e), y + r * math.sin(a) * math.cos(e), z + r * 0.85 * math.sin(e)
        if fruit_shape == "long":
            p.append(cone(fx, fy, fz - fruit_size * 1.6, fruit_size * 0.8, fruit_size * 2.4, fruit, n=6)
                     .rotated("x", 180, about=(fx, fy, fz)))
        else:
            p.append(blob(fx, fy, fz, fruit_size, colour=fruit, seed=100 + i, coarse=True, jitter=0.03))
    return p


def quadruped(body, legs, head_colour=None, body_size=(1.0, 0.46, 0.42), leg_h=0.42, head=(0.3, 0.3, 0.3),
              head_up=0.2, extra=(), tile_size=2.0):
    bx, by, bz = body_size
    head_colour = head_colour or body
    p = ground(tile_size)
    p.append(box(0, 0, leg_h, bx, by, bz, body))
    for x in (-bx / 2 + 0.1, bx / 2 - 0.1):
        for y in (-by / 2 + 0.08, by / 2 - 0.08):
            p.append(box(x, y, 0, 0.11, 0.11, leg_h + 0.02, legs))
    hx, hy, hz = head
    p.append(box(bx / 2 + hx / 2 - 0.02, 0, leg_h + bz - hz + head_up, hx, hy, hz, head_colour))
    p.extend(extra)
    return p


def bird(x, y, body, head_colour, beak, scale=1.0, comb=None, tail=True, heading=0.0, duck=False):
    s = scale
    parts = [blob(0, 0, 0.26 * s, 0.3 * s, 0.22 * s, 0.2 * s, body, seed=3, jitter=0.04),
             blob(0.24 * s, 0, 0.5 * s, 0.12 * s, colour=head_colour, seed=4, jitter=0.03, coarse=True)]
    if duck:
        parts.append(box(0.4 * s, 0, 0.45 * s, 0.14 * s, 0.1 * s, 0.04 * s, beak))
    else:
        parts.append(cone(0.34 * s, 0, 0.49 * s, 0.035 * s, 0.1 * s, beak, n=5).rotated("y", 90, about=(0.34 * s, 0, 0.49 * s)))
    if comb:
        parts.append(box(0.24 * s, 0, 0.6 * s, 0.1 * s, 0.03 * s, 0.06 * s, comb))
        parts.append(box(0.31 * s, 0, 0.37 * s, 0.04 * s, 0.03 * s, 0.07 * s, comb))
    if tail:
        parts.append(cone(-0.3 * s, 0, 0.3 * s, 0.09 * s, 0.22 * s, body, n=5).rotated("y", -40, about=(-0.3 * s, 0, 0.3 * s)))
    for dy in (-0.07, 0.07):
        parts.append(box(0.02 * s, dy * s, 0, 0.03 * s, 0.03 * s, 0.1 * s, beak))
    for part in parts:
        part.rotated("z", heading).moved(x, y, 0)
    return parts


def rows_of(plant, n_rows=3, per_row=3, spacing=0.5, seed=0):
    p = ground()
    rng = np.random.default_rng(seed)
    for r in range(n_rows):
        for c in range(per_row):
            x = (c - (per_row - 1) / 2) * spacing + rng.uniform(-0.04, 0.04)
            y = (r - (n_rows - 1) / 2) * spacing + rng.uniform(-0.04, 0.04)
            p.extend(plant(x, y, rng))
    return p


# ---------------------------------------------------------------- crops

def apple():
    return fruit_tree("#c8342b", seed=1)


def peach():
    return fruit_tree("#f0a35e", seed=7, fruit_size=0.085)


def citrus():
    return fruit_tree("#f2a124", canopy="#3f7a36", seed=11, round_canopy=True, fruit_size=0.085)


def blueberry():
    return bush("#3f4f9a", seed=21, leaf="#4a7e3e", n_fruit=26, fruit_size=0.05)


def pepper():
    p = bush("#cf3326", seed=31, n_fruit=16, fruit_size=0.09, height=0.5, fruit_shape="long")
    return p


def tomato():
    p = ground()
    for x, y in ((-0.35, 0), (0.35, 0)):
        p.append(cylinder(x, y, 0, 0.025, 1.35, WOOD, n=5))
        for i, z in enumerate((0.35, 0.65, 0.95, 1.2)):
            p.append(blob(x + 0.05 * (-1) ** i, y, z, 0.26, 0.26, 0.2, [LEAF, LEAF2, LEAF_DARK][i % 3], seed=i + (x > 0) * 9))
        rng = np.random.default_rng(abs(int(x * 10)) + 50)
        for j in range(7):
            a = rng.uniform(0, 2 * math.pi)
            z = rng.uniform(0.3, 1.15)
            p.append(blob(x + 0.24 * math.cos(a), y + 0.24 * math.sin(a), z, 0.075, colour="#d63a2a", seed=j, coarse=True, jitter=0.03))
    return p


def beans():
    p = ground()
    top = (0, 0, 1.5)
    rng = np.random.default_rng(5)
    for k in range(3):
        a = 2 * math.pi * k / 3
        bx, by = 0.55 * math.cos(a), 0.55 * math.sin(a)
        length = math.dist((bx, by, 0), top)
        pole = cylinder(0, 0, 0, 0.025, length, WOOD, n=5)
        tilt = math.degrees(math.atan2(math.hypot(bx, by), 1.5))
        pole.rotated("y", -tilt).rotated("z", math.degrees(a)).moved(bx, by, 0)
        p.append(pole)
        for j in range(5):
            t = 0.12 + j * 0.17
            x, y, z = bx * (1 - t), by * (1 - t), 1.5 * t
            p.append(blob(x, y, z, 0.15, 0.15, 0.12, [LEAF, LEAF2, LEAF_DARK][j % 3], seed=k * 10 + j))
            if j % 2 == 0:
                pod = box(x + 0.13, y, z - 0.16, 0.035, 0.035, 0.18, "#7fb24f")
                p.append(pod.rotated("z", rng.uniform(0, 180), about=(x, y, z)))
    return p


def corn():
    def stalk(x, y, rng):
        h = rng.uniform(1.2, 1.5)
        parts = [cylinder(x, y, 0, 0.035, h, "#8fae4a", n=5)]
        for i in range(4):
            z = 0.25 + i * h * 0.2
            leaf = box(x + 0.17, y, z, 0.34, 0.05, 0.015, "#6f9e3f").rotated("y", -25, about=(x, y, z))
            parts.append(leaf.rotated("z", i * 95 + rng.uniform(0, 40), about=(x, y, z)))
        parts.append(blob(x + 0.06, y, h * 0.55, 0.05, 0.05, 0.12, "#e6c24a", seed=int(h * 100), coarse=True))
        parts.append(cone(x, y, h, 0.05, 0.2, "#c9a24a", n=5))
        return parts
    return rows_of(stalk, 3, 3, 0.5, seed=4)


def garlic():
    def plant(x, y, rng):
        parts = [blob(x, y, 0.05, 0.1, 0.1, 0.09, "#efe8da", seed=int(x * 50 + y * 7), coarse=True)]
        for i in range(4):
            leaf = cone(x, y, 0.08, 0.025, rng.uniform(0.4, 0.6), "#7aa64f", n=4)
            parts.append(leaf.rotated("x", rng.uniform(-18, 18), about=(x, y, 0.08)).rotated("z", i * 90, about=(x, y, 0)))
        return parts
    return rows_of(plant, 3, 4, 0.4, seed=6)


def grain():
    def clump(x, y, rng):
        parts = []
        for i in range(5):
            dx, dy = rng.uniform(-0.09, 0.09, 2)
            h = rng.uniform(0.75, 0.95)
            parts.append(cylinder(x + dx, y + dy, 0, 0.012, h, "#c9a85a", n=4))
            parts.append(blob(x + dx, y + dy, h + 0.06, 0.03, 0.03, 0.08, "#e2b85a", seed=i, coarse=True, jitter=0.02))
        return parts
    return rows_of(clump, 4, 4, 0.36, seed=8)


def greens():
    def lettuce(x, y, rng):
        colours = ["#7cb85a", "#5e9f45", "#95c86a", "#4f8a3c"]
        return [blob(x + rng.uniform(-0.05, 0.05), y + rng.uniform(-0.05, 0.05), 0.1 + 0.04 * i, 0.19 - 0.04 * i,
                     colour=colours[i], seed=int(rng.integers(0, 999))) for i in range(3)]
    return rows_of(lettuce, 3, 3, 0.5, seed=9)


def okra():
    p = ground()
    rng = np.random.default_rng(12)
    for x, y in ((-0.3, -0.15), (0.32, 0.12)):
        p.append(cylinder(x, y, 0, 0.04, 1.15, "#6f8f3a", n=5))
        for i in range(4):
            z = 0.35 + i * 0.22
            leaf = box(x + 0.2, y, z, 0.36, 0.3, 0.02, [LEAF, LEAF2][i % 2]).rotated("y", -15, about=(x, y, z))
            p.append(leaf.rotated("z", i * 110 + rng.uniform(0, 30), about=(x, y, z)))
            pod = cone(x + 0.07, y, z + 0.05, 0.035, 0.2, "#8cbf4e", n=5)
            p.append(pod.rotated("z", i * 110 + 200, about=(x, y, z)))
        p.append(blob(x, y, 1.2, 0.06, colour="#f3e07a", seed=3, coarse=True))
    return p


def potato():
    p = ground()
    for x in (-0.45, 0.45):
        p.append(prism(x, 0, 0, 0.55, 1.6, 0.22, SOIL))
        for k, y in enumerate((-0.5, 0, 0.5)):
            p.append(blob(x, y, 0.35, 0.22, 0.22, 0.16, [LEAF, LEAF2, LEAF_DARK][k], seed=k + int(x * 10)))
    for i, (x, y) in enumerate(((0, 0.2), (0.05, -0.35), (-0.08, 0.6))):
        p.append(blob(x, y, 0.05, 0.09, 0.07, 0.06, "#c49a5a", seed=40 + i, coarse=True))
    return p


def squash():
    p = ground()
    rng = np.random.default_rng(14)
    for i in range(7):
        a = i * 2 * math.pi / 7
        x, y = 0.55 * math.cos(a), 0.55 * math.sin(a)
        leaf = box(x, y, 0.12, 0.38, 0.34, 0.02, [LEAF, LEAF2, LEAF_DARK][i % 3])
        p.append(leaf.rotated("x", rng.uniform(-20, 20), about=(x, y, 0.12)).rotated("z", math.degrees(a), about=(x, y, 0)))
        p.append(cylinder(x * 0.5, y * 0.5, 0, 0.02, 0.12, "#6f8f3a", n=4))
    for x, y, c in ((0.12, -0.1, "#e58a2e"), (-0.3, 0.28, "#f0c24a"), (0.35, 0.35, "#e58a2e")):
        p.append(blob(x, y, 0.14, 0.2, 0.17, 0.14, c, seed=int(x * 100), jitter=0.04))
        p.append(cylinder(x, y, 0.26, 0.02, 0.07, "#6f8f3a", n=4))
    return p


def sweetpotato():
    p = ground()
    rng = np.random.default_rng(15)
    for i in range(9):
        a = rng.uniform(0, 2 * math.pi)
        r = rng.uniform(0.2, 0.7)
        x, y = r * math.cos(a), r * math.sin(a)
        leaf = cone(x, y, 0.08, 0.17, 0.05, [LEAF, LEAF2, "#6b8f3a"][i % 3], n=5).rotated("x", 90, about=(x, y, 0.08))
        p.append(leaf.rotated("z", math.degrees(a), about=(x, y, 0)))
    for i, (x, y) in enumerate(((0.0, -0.15), (0.3, -0.45), (-0.35, -0.4))):
        tuber = blob(x, y, 0.07, 0.2, 0.08, 0.07, "#a4473f", seed=50 + i, coarse=True)
        p.append(tuber.rotated("z", 30 * i, about=(x, y, 0)))
    return p


# ---------------------------------------------------------------- livestock

def cattle():
    extra = [box(0.66, 0.2, 0.9, 0.05, 0.14, 0.05, "#e8dcc2"), box(0.66, -0.2, 0.9, 0.05, 0.14, 0.05, "#e8dcc2"),
             box(0.86, 0, 0.7, 0.1, 0.26, 0.14, "#e0b0a0"), box(-0.05, 0.0, 0.83, 0.34, 0.47, 0.02, "#f2ece0"),
             box(-0.55, 0, 0.5, 0.05, 0.05, 0.35, "#5e3b22")]
    return quadruped("#8a5a36", "#6e4529", body_size=(1.1, 0.5, 0.42), leg_h=0.42, head=(0.32, 0.32, 0.3),
                     head_up=0.12, extra=extra)


def goats():
    extra = [cone(0.44, 0.07, 0.92, 0.03, 0.18, "#d9cfb6", n=4).rotated("y", -30, about=(0.44, 0.07, 0.92)),
             cone(0.44, -0.07, 0.92, 0.03, 0.18, "#d9cfb6", n=4).rotated("y", -30, about=(0.44, -0.07, 0.92)),
             box(0.57, 0, 0.6, 0.05, 0.05, 0.11, "#7b7468"), box(-0.38, 0, 0.72, 0.05, 0.04, 0.12, "#f0ece4"),
             box(0.43, 0.13, 0.84, 0.08, 0.06, 0.03, "#d8cfc2"), box(0.43, -0.13, 0.84, 0.08, 0.06, 0.03, "#d8cfc2")]
    return quadruped("#e9e4da", "#bfb6a6", "#f0ece4", body_size=(0.78, 0.36, 0.32), leg_h=0.4, head=(0.24, 0.2, 0.24),
                     head_up=0.22, extra=extra, tile_size=1.6)


def sheep():
    p = ground(1.6)
    rng = np.random.default_rng(16)
    for x in (-0.25, 0.25):
        for y in (-0.14, 0.14):
            p.append(box(x, y, 0, 0.08, 0.08, 0.4, "#2d2a28"))
    for i in range(9):
        x, y, z = rng.uniform(-0.32, 0.32), rng.uniform(-0.15, 0.15), rng.uniform(0.5, 0.66)
        p.append(blob(x, y, z, 0.2, colour=["#f3efe6", "#e8e2d4", "#fbf8f1"][i % 3], seed=i, jitter=0.06, coarse=True))
    p.append(blob(0.5, 0, 0.72, 0.13, 0.1, 0.12, "#2d2a28", seed=2, coarse=True))
    p.append(box(0.45, 0.12, 0.75, 0.08, 0.08, 0.03, "#2d2a28"))
    p.append(box(0.45, -0.12, 0.75, 0.08, 0.08, 0.03, "#2d2a28"))
    return p


def pigs():
    p = ground()
    p.append(cylinder(-0.45, 0.45, 0.0, 0.42, 0.01, "#6a4a34", n=9))
    pink, dark = "#eba3a0", "#d88884"
    p.append(blob(0, 0, 0.42, 0.45, 0.27, 0.26, pink, seed=4, jitter=0.03))
    for x in (-0.25, 0.25):
        for y in (-0.13, 0.13):
            p.append(box(x, y, 0, 0.09, 0.09, 0.26, dark))
    p.append(blob(0.45, 0, 0.5, 0.18, 0.18, 0.17, pink, seed=5, jitter=0.03, coarse=True))
    snout = cylinder(0, 0, 0, 0.08, 0.08, dark, n=8).rotated("y", 90).moved(0.6, 0, 0.47)
    p.append(snout)
    for y in (-0.09, 0.09):
        p.append(cone(0.44, y, 0.62, 0.06, 0.12, dark, n=4).rotated("y", 30, about=(0.44, y, 0.62)))
    p.append(cylinder(-0.47, 0, 0.5, 0.02, 0.1, dark, n=4).rotated("y", -60, about=(-0.47, 0, 0.5)))
    return p


def rabbits():
    p = ground(1.6)
    for (x, y, c, heading) in ((-0.3, -0.15, "#9b8f84", 0), (0.35, 0.25, "#d8cfc2", 40)):
        parts = [blob(0, 0, 0.2, 0.24, 0.17, 0.19, c, seed=6, jitter=0.04),
                 blob(0.2, 0, 0.38, 0.12, 0.11, 0.11, c, seed=7, jitter=0.03, coarse=True),
                 box(0.17, 0.05, 0.45, 0.06, 0.035, 0.26, c).rotated("y", -12, about=(0.17, 0.05, 0.45)),
                 box(0.17, -0.05, 0.45, 0.06, 0.035, 0.26, c).rotated("y", -12, about=(0.17, -0.05, 0.45)),
                 blob(-0.24, 0, 0.24, 0.06, colour="#fbf8f1", seed=8, coarse=True),
                 blob(0.31, 0, 0.38, 0.025, colour="#d88884", seed=9, coarse=True)]
        for part in parts:
            part.rotated("z", heading).moved(x, y, 0)
        p.extend(parts)
    return p


def hens():
    p = ground(1.6)
    p += bird(-0.3, -0.2, "#b0683a", "#b0683a", "#e2a93b", comb="#d43a2a", heading=-20)
    p += bird(0.35, 0.3, "#f1ebdf", "#f1ebdf", "#e2a93b", comb="#d43a2a", heading=35, scale=0.9)
    for i, (x, y) in enumerate(((0.4, -0.4), (0.2, -0.55), (-0.5, 0.4))):
        p.append(blob(x, y, 0.02, 0.025, colour="#e6c24a", seed=i, coarse=True))
    return p


def ducks():
    p = ground()
    p.append(cylinder(-0.25, 0.2, 0.0, 0.55, 0.012, "#6e9fb5", n=10))
    p += bird(-0.25, 0.2, "#f3efe6", "#2f6b45", "#e58a2e", heading=160, duck=True)
    p += bird(0.45, -0.35, "#f3efe6", "#f3efe6", "#e58a2e", heading=20, duck=True, scale=0.9)
    return p


def beehives():
    p = ground()
    for x, layers in ((-0.35, 3), (0.4, 2)):
        for i in range(layers):
            colour = ["#f0e0b0", "#e9c867", "#f5efe0"][i % 3]
            p.append(box(x, 0, 0.12 + i * 0.2, 0.48, 0.4, 0.2, colour))
        p.append(box(x, 0, 0.0, 0.5, 0.42, 0.12, WOOD_DARK))
        p.append(box(x, 0, 0.12 + layers * 0.2, 0.54, 0.46, 0.06, "#8a9aa2"))
        p.append(box(x + 0.245, 0, 0.13, 0.02, 0.16, 0.03, "#3a2a1e"))
    rng = np.random.default_rng(17)
    for i in range(6):
        x, y, z = rng.uniform(-0.6, 0.7), rng.uniform(-0.5, 0.5), rng.uniform(0.8, 1.2)
        p.append(blob(x, y, z, 0.035, 0.025, 0.025, "#e2b23a", seed=i, coarse=True, jitter=0.01))
    return p


# ---------------------------------------------------------------- systems

def bed():
    p = []
    p.append(box(0, 0, 0, 1.9, 1.0, 0.06, "#c2b28c"))
    for y in (-0.45, 0.45):
        p.append(box(0, y, 0.06, 1.8, 0.08, 0.32, WOOD))
    for x in (-0.86, 0.86):
        p.append(box(x, 0, 0.06, 0.08, 0.82, 0.32, WOOD_DARK))
    p.append(box(0, 0, 0.06, 1.64, 0.82, 0.28, SOIL))
    rng = np.random.default_rng(18)
    for i, x in enumerate(np.linspace(-0.6, 0.6, 4)):
        for j, y in enumerate((-0.2, 0.2)):
            kind = (i + j) % 3
            if kind == 0:
                p.append(blob(x, y, 0.44, 0.15, colour="#6fae4a", seed=i * 2 + j))
            elif kind == 1:
                p.append(cone(x, y, 0.34, 0.1, 0.35, "#4f8a3c", n=5, turn=rng.uniform()))
            else:
                p.append(blob(x, y, 0.42, 0.13, colour="#3f7432", seed=10 + i))
                p.append(blob(x + 0.08, y - 0.06, 0.43, 0.05, colour="#d63a2a", seed=20 + i, coarse=True))
    return p


def cistern():
    p = [box(0, 0, 0, 2.1, 1.5, 0.05, "#b9b2a2")]
    # a shed whose roof gutter feeds the tank
    p.append(box(-0.45, 0, 0.05, 0.9, 1.0, 0.7, "#c9b089"))
    p.append(prism(-0.45, 0, 0.75, 1.05, 1.1, 0.35, "#7d4f3a"))
    p.append(box(0.08, 0, 0.73, 0.06, 1.1, 0.06, METAL))
    p.append(box(0.1, -0.52, 0.35, 0.05, 0.05, 0.42, METAL))
    p.append(cylinder(0.6, -0.1, 0.05, 0.36, 0.9, "#6e8f9e", n=12))
    p.append(cone(0.6, -0.1, 0.95, 0.37, 0.12, "#5c7c8a", n=12))
    p.append(box(0.35, -0.5, 0.78, 0.3, 0.05, 0.05, METAL))
    p.append(cylinder(0.95, -0.1, 0.2, 0.04, 0.08, METAL, n=6))
    return p


def earthship():
    p = [box(0, 0, 0, 2.2, 1.9, 0.05, "#b79b74")]
    # earth bermed on three sides, a sloped glazed front to the sun (towards -y)
    p.append(box(0, 0.3, 0.05, 2.0, 1.1, 0.78, "#9c7a52"))
    p.append(box(0, 0.3, 0.83, 2.0, 1.1, 0.07, "#6f9e4a"))
    for x in (-1.0, 1.0):
        berm = blob(x, 0.3, 0.05, 0.3, 0.6, 0.78, "#7f9e4a", seed=int(x + 5), coarse=True)
        berm.v[:, 2] = np.maximum(berm.v[:, 2], 0.05)
        p.append(berm)
    glass = box(0, -0.62, 0.05, 1.8, 0.03, 0.86, GLASS).rotated("x", -24, about=(0, -0.62, 0.05))
    p.append(glass)
    for x in (-0.9, -0.45, 0.0, 0.45, 0.9):
        p.append(box(x, -0.65, 0.05, 0.05, 0.05, 0.87, WOOD_DARK).rotated("x", -24, about=(x, -0.62, 0.05)))
    p.append(box(0, -0.66, 0.05, 1.85, 0.1, 0.12, WOOD_DARK))
    for x in (-0.55, 0.0, 0.55):
        panel = box(x, 0.45, 0.9, 0.45, 0.5, 0.04, PANEL).rotated("x", -20, about=(x, 0.45, 0.9))
        p.append(panel)
    for (x, y) in ((-0.85, 0.75), (0.85, 0.7)):
        p.append(blob(x, y, 1.0, 0.12, colour="#4f8a3c", seed=int(x * 10) + 20, coarse=True))
    return p


def greenhouse():
    p = [box(0, 0, 0, 2.0, 1.4, 0.05, "#b9b2a2")]
    p.append(box(0, 0, 0.05, 1.6, 1.0, 0.12, "#c9b089"))
    p.append(box(0, 0, 0.17, 1.56, 0.96, 0.55, "#b8dde6"))
    p.append(prism(0, 0, 0.72, 1.0, 1.6, 0.4, "#cde8ee").rotated("z", 90))
    for x in (-0.78, -0.26, 0.26, 0.78):
        p.append(box(x, -0.49, 0.17, 0.04, 0.04, 0.56, "#eef0ea"))
        p.append(box(x, 0.49, 0.17, 0.04, 0.04, 0.56, "#eef0ea"))
    p.append(box(0, -0.49, 0.7, 1.6, 0.04, 0.04, "#eef0ea"))
    p.append(box(0, 0, 1.1, 1.62, 0.04, 0.04, "#eef0ea"))
    p.append(box(0.8, 0, 0.17, 0.02, 0.3, 0.5, "#8fb7c4"))
    return p


def oven():
    p = []
    for x in (-0.55, 0.55):
        for y in (-0.2, 0.2):
            p.append(box(x, y, 0, 0.05, 0.05, 0.42, "#3a3f44"))
    p.append(box(0, 0, 0.42, 1.3, 0.5, 0.04, "#3a3f44"))
    # two reflector panels opening upwards in a V, the tube between them
    for side in (-1, 1):
        panel = box(0, side * 0.32, 0.0, 1.3, 0.62, 0.025, "#dfe6ea")
        panel.rotated("x", side * 38, about=(0, 0, 0)).moved(0, side * 0.02, 0.5)
        p.append(panel)
    p.append(cylinder(0, 0, 0, 0.11, 1.35, "#25303a", n=10).rotated("y", 90).moved(-0.67, 0, 0.62))
    p.append(cylinder(0, 0, 0, 0.13, 0.08, "#c8553d", n=10).rotated("y", 90).moved(0.68, 0, 0.62))
    for part in p:
        part.rotated("z", -22)
    return p


def rampump():
    p = tile(colour="#7fa65a", size=2.2, height=0.14)
    p.append(box(0.25, 0, -0.02, 0.6, 2.0, 0.05, "#6e9fb5"))
    p.append(box(0.25, 0, 0.0, 0.52, 1.9, 0.035, "#8bbad0"))
    # pump body in the stream with its air chamber
    p.append(box(0.25, -0.3, 0.03, 0.28, 0.2, 0.14, "#5b6770"))
    p.append(cylinder(0.25, -0.3, 0.17, 0.07, 0.32, "#c8553d", n=8))
    p.append(cylinder(0, 0, 0, 0.035, 0.9, "#4a4f55", n=6).rotated("x", -90).moved(0.25, 0.15, 0.08))
    # delivery pipe up the bank to the tank
    p.append(cylinder(0, 0, 0, 0.03, 0.9, "#2f5d3a", n=6).rotated("y", -90).moved(0.1, -0.3, 0.1))
    p.append(cylinder(-0.65, -0.3, 0.1, 0.03, 0.35, "#2f5d3a", n=6))
    p.append(cylinder(-0.65, -0.3, 0.0, 0.3, 0.55, "#8a9aa2", n=10).moved(0, 0.35, 0))
    p.append(cone(-0.65, 0.05, 0.55, 0.31, 0.1, "#6e7e86", n=10))
    return p


def rootcellar():
    p = tile(colour="#7fa65a", size=2.2, height=0.14)
    mound = blob(0, 0.2, 0.0, 0.85, 0.8, 0.55, "#6f9e4a", seed=19, jitter=0.05)
    mound.v[:, 2] = np.maximum(mound.v[:, 2], 0.0)
    p.append(mound)
    p.append(box(0, -0.55, 0.0, 0.9, 0.2, 0.6, STONE))
    p.append(prism(0, -0.55, 0.6, 0.95, 0.3, 0.18, "#7a5434").rotated("z", 90, about=(0, -0.55, 0.6)))
    p.append(box(0, -0.66, 0.0, 0.42, 0.04, 0.5, WOOD_DARK))
    p.append(box(0, -0.67, 0.0, 0.34, 0.04, 0.44, WOOD))
    p.append(box(0.1, -0.7, 0.2, 0.04, 0.02, 0.04, "#3a3f44"))
    for x in (-0.25, 0.25):
        p.append(box(x, -0.66, 0.0, 0.06, 0.06, 0.56, WOOD_DARK))
    p.append(box(0, -0.66, 0.5, 0.6, 0.06, 0.06, WOOD_DARK))
    p.append(cylinder(0.3, 0.35, 0.45, 0.05, 0.3, "#8a8a80", n=6))
    return p


def solar400():
    p = [box(0, 0, 0, 1.9, 1.3, 0.04, "#b9b2a2")]
    for x in (-0.6, 0.6):
        p.append(box(x, 0.33, 0.04, 0.06, 0.06, 0.7, METAL))
        p.append(box(x, -0.3, 0.04, 0.06, 0.06, 0.3, METAL))
    panel = []
    for i in range(4):
        for j in range(2):
            panel.append(box(-0.62 + i * 0.41, -0.24 + j * 0.48, 0.0, 0.39, 0.46, 0.04, PANEL))
    frame = box(0, 0, -0.02, 1.7, 1.0, 0.03, "#d5dadd")
    for part in panel + [frame]:
        part.rotated("x", 30).moved(0, 0.05, 0.62)
    p.extend([frame] + panel)
    return p


def tinyhouse():
    p = [box(0, 0, 0, 2.2, 1.2, 0.04, "#b9b2a2")]
    for x in (-0.25, 0.25):
        for y in (-0.42, 0.42):
            p.append(cylinder(0, 0, 0, 0.14, 0.08, "#2d2f33", n=10).rotated("x", 90).moved(x, y + (0.04 if y > 0 else -0.04), 0.18))
    p.append(box(0, 0, 0.2, 1.8, 0.84, 0.06, "#3a3f44"))
    p.append(box(0, 0, 0.26, 1.7, 0.8, 0.72, "#b98b5a"))
    p.append(prism(0, 0, 0.98, 0.96, 1.86, 0.38, "#3d4b52").rotated("z", 90, about=(0, 0, 0.98)))
    p.append(box(0.45, -0.41, 0.3, 0.28, 0.03, 0.52, "#7a4f30"))
    for x in (-0.5, -0.1):
        p.append(box(x, -0.41, 0.55, 0.26, 0.03, 0.24, GLASS))
    p.append(box(-0.86, 0, 0.55, 0.03, 0.3, 0.24, GLASS))
    p.append(box(1.0, 0, 0.2, 0.2, 0.06, 0.04, "#3a3f44"))
    return p


def wind():
    p = [box(0, 0, 0, 1.0, 1.0, 0.05, "#b9b2a2")]
    p.append(cylinder(0, 0, 0.05, 0.06, 2.6, METAL, n=8, r_top=0.035))
    hub_z = 2.7
    p.append(box(0, 0, hub_z - 0.1, 0.34, 0.14, 0.18, "#e8ecee"))
    p.append(box(-0.3, 0, hub_z - 0.05, 0.3, 0.02, 0.16, "#d5dadd"))
    p.append(cone(0, 0, 0, 0.08, 0.14, "#c8553d", n=8).rotated("y", 90).moved(0.2, 0, hub_z))
    for k in range(3):
        blade = box(0, 0, 0, 0.025, 0.1, 0.9, "#f4f6f7").rotated("x", k * 120)
        blade.moved(0.22, 0, hub_z)
        p.append(blade)
    return p


def yurt():
    p = [box(0, 0, 0, 2.2, 2.2, 0.05, "#b9b2a2")]
    p.append(cylinder(0, 0, 0.05, 0.9, 0.55, CREAM, n=16))
    p.append(cylinder(0, 0, 0.6, 0.98, 0.04, "#c9b089", n=16))
    p.append(cylinder(0, 0, 0.64, 0.98, 0.42, "#d9c39a", n=16, r_top=0.18))
    p.append(cylinder(0, 0, 1.06, 0.19, 0.08, "#7a5434", n=16))
    p.append(box(0.0, -0.9, 0.05, 0.34, 0.06, 0.46, "#c8553d"))
    p.append(box(0.0, -0.93, 0.05, 0.26, 0.04, 0.4, "#a8402e"))
    for a in range(0, 360, 45):
        x, y = 0.905 * math.cos(math.radians(a)), 0.905 * math.sin(math.radians(a))
        if y < -0.8:
            continue
        p.append(box(x, y, 0.3, 0.06, 0.06, 0.03, "#8a6a48"))
    return p


MODELS = {
    "apple": apple, "beans": beans, "bed": bed, "beehives": beehives, "blueberry": blueberry,
    "cattle": cattle, "cistern": cistern, "citrus": citrus, "corn": corn, "ducks": ducks,
    "earthship": earthship, "garlic": garlic, "goats": goats, "grain": grain, "greenhouse": greenhouse,
    "greens": greens, "hens": hens, "okra": okra, "oven": oven, "peach": peach, "pepper": pepper,
    "pigs": pigs, "potato": potato, "rabbits": rabbits, "rampump": rampump, "rootcellar": rootcellar,
    "sheep": sheep, "solar400": solar400, "squash": squash, "sweetpotato": sweetpotato,
    "tinyhouse": tinyhouse, "tomato": tomato, "wind": wind, "yurt": yurt,
}

if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "qv-guides", "templates", "systems")
    names = sys.argv[2:] or sorted(MODELS)
    os.makedirs(out, exist_ok=True)
    for name in names:
        render(MODELS[name](), os.path.join(out, name + ".png"))
        print(name)
