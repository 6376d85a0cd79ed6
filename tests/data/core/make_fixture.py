#!/usr/bin/env python3
"""Writes the small atlas the core tests load: one picture whose top-left
86 x 86 square is shared by every frame the board, its cells and the timer bar
ask for ("row.png" takes the whole 640 x 86 strip), plus the timer mask. Run it again after changing the name list."""
import json, os, struct, zlib

HERE = os.path.dirname(os.path.abspath(__file__))

def png(path, w, h, rgba):
    raw = b"".join(b"\x00" + bytes(rgba) * w for _ in range(h))
    def chunk(t, d):
        c = struct.pack(">I", len(d)) + t + d
        return c + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)

words = ["red", "green", "blue", "orange", "purple"]
names = {"bonus_clock.png", "row.png", "top_bar_bg.png", "top_bar_grey.png"}
for w in words:
    names |= {w + ".png", w + "_active.png", w + "_bonus.png", w + "_line.png", w + "_bottom.png",
              "top_bar_" + w + ".png"}
for layer in (1, 2):
    names |= {"ice%d_%d.png" % (layer, i) for i in range(1, 6)}

frames = []
for n in sorted(names):
    size = (640, 86) if n == "row.png" else (86, 86)
    frames.append({"name": n, "textureRect": {"x": 0, "y": 0, "width": size[0], "height": size[1]},
                   "spriteColorRect": {"x": 0, "y": 0, "width": size[0], "height": size[1]},
                   "spriteSourceSize": {"width": size[0], "height": size[1]},
                   "spriteTrimmed": False, "textureRotated": False})

res = os.path.join(HERE, "res")
png(os.path.join(res, "gfx", "hd", "coreTest.png"), 640, 86, (200, 80, 40, 255))
png(os.path.join(res, "gfx", "image", "hd", "mask_timer.png"), 388, 36, (255, 255, 255, 255))
with open(os.path.join(res, "gfx", "coreTest_hd.json"), "w") as f:
    json.dump({"frames": frames}, f, indent=1)
with open(os.path.join(res, "gfx", "coreTest_anim.json"), "w") as f:
    json.dump({"ice1_anim": {"prefix": "ice1_", "suffix": ".png", "start": 1, "frameCount": 5, "time": 750, "loopCount": 1},
               "ice2_anim": {"prefix": "ice2_", "suffix": ".png", "start": 1, "frameCount": 5, "time": 750, "loopCount": 1}},
              f, indent=1)
