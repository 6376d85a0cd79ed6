#!/usr/bin/env python3
"""Writes the glyph atlas of the bitmap font tests (hd set only).

Two digit sets that differ only by prefix ("a" light, "b" dark), a narrow "1"
in each, and a tall "t" glyph to check the shared bottom line.
Run from this folder: python3 make_font_fixture.py
"""
import os

from make_fixtures import write_atlas


def frames():
    out = []
    for prefix, base in (("a", (250, 220, 60, 255)), ("b", (60, 120, 230, 255))):
        for digit in "0123456789":
            width = 10 if digit == "1" else 20
            shade = int(digit) * 8
            out.append((prefix + digit + ".png", width, 20, tuple(max(0, c - shade) for c in base[:3]) + (255,)))
        out.append((prefix + "t.png", 20, 30, (200, 90, 40, 255)))
    return out


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "res")
    write_atlas(root, "fontTest", frames(), "hd", 1)


if __name__ == "__main__":
    main()
