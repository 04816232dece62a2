#!/usr/bin/python3
"""Writes qv-guides/templates/paper.jpg: a pale, even cream paper with faint
mottling and fibres, close to the brand's paper colour #EFE9DC.

Needs Debian's python3-pil and python3-numpy. Deterministic (fixed seed)."""
import sys
import numpy as np
from PIL import Image, ImageDraw, ImageFilter

SIZE = 900
rng = np.random.default_rng(20260)


def smooth_noise(cells, amplitude):
    small = rng.normal(0.0, 1.0, (cells, cells)).astype(np.float32)
    img = Image.fromarray(((small - small.min()) / (np.ptp(small) or 1) * 255).astype(np.uint8))
    big = np.asarray(img.resize((SIZE, SIZE), Image.BICUBIC), dtype=np.float32) / 255.0 - 0.5
    return big * amplitude


tone = np.zeros((SIZE, SIZE), np.float32)
tone += smooth_noise(6, 5.0)    # broad clouds
tone += smooth_noise(30, 3.0)   # mottling
tone += rng.normal(0.0, 0.8, (SIZE, SIZE)).astype(np.float32)  # grain

fibres = Image.new("L", (SIZE, SIZE), 0)
draw = ImageDraw.Draw(fibres)
for _ in range(700):
    x, y = rng.uniform(0, SIZE, 2)
    angle = rng.uniform(0, np.pi)
    length = rng.uniform(8, 40)
    bend = rng.normal(0, 3, 2)
    points = [(x, y),
              (x + np.cos(angle) * length / 2 + bend[0], y + np.sin(angle) * length / 2 + bend[1]),
              (x + np.cos(angle) * length, y + np.sin(angle) * length)]
    draw.line(points, fill=int(rng.uniform(90, 255)), width=1)
fibre = np.asarray(fibres.filter(ImageFilter.GaussianBlur(0.6)), np.float32) / 255.0

base = np.array([0xEF, 0xE9, 0xDC], np.float32)
rgb = base[None, None, :] + tone[..., None] * np.array([1.0, 1.0, 1.1], np.float32)
rgb -= fibre[..., None] * np.array([5.0, 6.0, 8.0], np.float32)  # fibres a touch darker, warmer
out = Image.fromarray(np.clip(rgb, 0, 255).astype(np.uint8), "RGB")
out.save(sys.argv[1] if len(sys.argv) > 1 else "paper.jpg", "JPEG", quality=35, subsampling=2,
         optimize=False, progressive=False)
