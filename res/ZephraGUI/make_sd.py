#!/usr/bin/env python3
"""Writes every <layout>_sd.gui from its <layout>_hd.gui: the same objects at half
the size, made for the "iPhone" profile and listing the "_sd" atlases.

Run it after editing an _hd layout:  python3 res/ZephraGUI/make_sd.py
The asset tests check that each _sd file is its _hd file halved."""
import json
import pathlib

HERE = pathlib.Path(__file__).resolve().parent
GEOMETRY = ("X", "Y", "Width", "Height")


def half(value):
    v = value / 2
    return int(v) if float(v).is_integer() else v


def to_sd(hd):
    sd = dict(hd)
    sd["resolution"] = "iPhone"
    sd["atlases"] = [a[: -len("_hd")] + "_sd" for a in hd["atlases"]]
    sd["objects"] = [{k: half(v) if k in GEOMETRY else v for k, v in o.items()} for o in hd["objects"]]
    return sd


def dump(layout):
    head = {k: v for k, v in layout.items() if k != "objects"}
    text = json.dumps(head)[:-1] + ', "objects": [\n'
    text += ",\n".join("  " + json.dumps(o) for o in layout["objects"])
    return text + "\n]}\n"


def main():
    for hd_path in sorted(HERE.glob("*_hd.gui")):
        sd_path = hd_path.with_name(hd_path.name[: -len("_hd.gui")] + "_sd.gui")
        sd_path.write_text(dump(to_sd(json.loads(hd_path.read_text()))))


if __name__ == "__main__":
    main()
