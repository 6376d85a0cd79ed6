#!/usr/bin/env python3
"""Writes the small fixture atlases used by the toolkit tests (hd and sd sets).

Each frame is a flat colour with a darker border so screenshots stay readable.
Run from this folder: python3 make_fixtures.py
"""
import json
import math
import os
import struct
import zlib

FRAMES = [
    # name, width, height, rgba
    ("0_next.png", 31, 31, (240, 240, 240, 255)),
    ("0_score.png", 20, 20, (250, 220, 60, 255)),
    ("1_next.png", 31, 31, (240, 240, 240, 255)),
    ("1_score.png", 20, 20, (250, 200, 60, 255)),
    ("2_score.png", 20, 20, (250, 180, 60, 255)),
    ("9_score.png", 20, 20, (250, 160, 60, 255)),
    ("best.png", 70, 18, (200, 60, 60, 255)),
    ("bg_popup.png", 365, 249, (70, 90, 160, 255)),
    ("btn_active.png", 100, 40, (60, 200, 90, 255)),
    ("btn_disabled.png", 100, 40, (120, 120, 120, 255)),
    ("btn_normal.png", 100, 40, (40, 140, 60, 255)),
    ("ice1_1.png", 10, 10, (180, 220, 255, 255)),
    ("ice1_2.png", 10, 10, (170, 210, 250, 255)),
    ("ice1_3.png", 10, 10, (160, 200, 245, 255)),
    ("ice1_4.png", 10, 10, (150, 190, 240, 255)),
    ("ice1_5.png", 10, 10, (140, 180, 235, 255)),
    ("row.png", 300, 50, (90, 60, 140, 255)),
    ("tall_glyph.png", 20, 30, (250, 140, 60, 255)),
    ("toggle_off.png", 60, 60, (150, 40, 40, 255)),
    ("toggle_on.png", 60, 60, (40, 150, 40, 255)),
]

ANIMS = {
    "ice1_anim": {"prefix": "ice1_", "suffix": ".png", "frameCount": 5, "time": 750, "loopCount": 1},
    "ice_back": {"notSequential": True, "prefix": "ice1_", "suffix": ".png", "frames": [5, 3, 1],
                 "time": 300, "loopCount": 0},
    "ice_both": {"animations": {
        "grow": {"prefix": "ice1_", "suffix": ".png", "start": 2, "frameCount": 3, "time": 300, "loopCount": 1},
        "shrink": {"notSequential": True, "prefix": "ice1_", "suffix": ".png", "frames": [4, 2],
                   "time": 200, "loopCount": 2}}},
}

OTHER = [("other.png", 40, 40, (10, 200, 200, 255))]


def png(width, height, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * width * 4:(y + 1) * width * 4]) for y in range(height))

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def pack(frames, scale):
    """Shelf packing, one row after another, 1 px apart."""
    sheet_w = 400 if scale == 1 else 200
    placed, x, y, shelf = [], 0, 0, 0
    for name, w, h, rgba in frames:
        w, h = math.ceil(w * scale), math.ceil(h * scale)
        if x + w > sheet_w:
            x, y, shelf = 0, y + shelf + 1, 0
        placed.append((name, x, y, w, h, rgba))
        x += w + 1
        shelf = max(shelf, h)
    return sheet_w, y + shelf, placed


def write_atlas(root, atlas, frames, suffix, scale):
    sheet_w, sheet_h, placed = pack(frames, scale)
    pixels = bytearray(sheet_w * sheet_h * 4)
    for _, fx, fy, w, h, rgba in placed:
        dark = tuple(max(0, c - 70) for c in rgba[:3]) + (255,)
        for yy in range(h):
            for xx in range(w):
                border = xx == 0 or yy == 0 or xx == w - 1 or yy == h - 1
                i = ((fy + yy) * sheet_w + fx + xx) * 4
                pixels[i:i + 4] = bytes(dark if border else rgba)
    folder = os.path.join(root, "gfx", suffix)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, atlas + ".png"), "wb") as f:
        f.write(png(sheet_w, sheet_h, pixels))
    data = {"frames": [{
        "name": name,
        "textureRect": {"x": fx, "y": fy, "width": w, "height": h},
        "spriteColorRect": {"x": 0, "y": 0, "width": w, "height": h},
        "spriteSourceSize": {"width": w, "height": h},
        "spriteTrimmed": False,
        "textureRotated": False} for name, fx, fy, w, h, _ in sorted(placed)]}
    with open(os.path.join(root, "gfx", atlas + "_" + suffix + ".json"), "w") as f:
        json.dump(data, f, indent=1)


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "res")
    for suffix, scale in (("hd", 1), ("sd", 0.5)):
        write_atlas(root, "testTexture", FRAMES, suffix, scale)
        write_atlas(root, "otherTexture", OTHER, suffix, scale)
    with open(os.path.join(root, "gfx", "testTexture_anim.json"), "w") as f:
        json.dump(ANIMS, f, indent=1)


if __name__ == "__main__":
    main()
