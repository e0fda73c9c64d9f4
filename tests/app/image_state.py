#!/usr/bin/python3
"""What a folder of images shows another program (Pillow): each file's
pixels (a hash over every frame) and its DPI, so that a writer's effect can
be judged from outside.

  image_state.py snapshot FOLDER STATE.json
  image_state.py compare STATE.json FOLDER DPI [--all-new]

compare passes when every file of the snapshot is still there with the same
pixels and records either its old DPI or the new one, and at most one of the
writer's temporary files is left beside them; with --all-new, after a run
that ended, every file records the new DPI and no temporary file is left. It prints how many files record the old and the new DPI.
"""
import hashlib
import json
import os
import sys

from PIL import Image, ImageSequence

TEMPORARY_PREFIX = "~tarvex-"


def state_of(path):
    with Image.open(path) as image:
        pixels = hashlib.sha256()
        for frame in ImageSequence.Iterator(image):
            pixels.update(f"{frame.mode} {frame.size}".encode())
            pixels.update(frame.tobytes())
        dpi = image.info.get("dpi")
        return {"pixels": pixels.hexdigest(), "dpi": [float(v) for v in dpi] if dpi else None}


def images_in(folder):
    return sorted(n for n in os.listdir(folder) if not n.startswith(TEMPORARY_PREFIX))


def snapshot(folder, out):
    with open(out, "w") as f:
        json.dump({n: state_of(os.path.join(folder, n)) for n in images_in(folder)}, f)


def records(dpi, wanted):
    return dpi is not None and all(abs(v - wanted) <= 0.05 for v in dpi)


def compare(state_file, folder, new_dpi, all_new):
    with open(state_file) as f:
        before = json.load(f)
    faults = []
    temporary = [n for n in os.listdir(folder) if n.startswith(TEMPORARY_PREFIX)]
    if len(temporary) > (0 if all_new else 1):
        faults.append(f"{len(temporary)} temporary files left: {temporary}")
    now_names = images_in(folder)
    if now_names != sorted(before):
        faults.append(f"files differ: {sorted(set(now_names) ^ set(before))}")
    old = new = 0
    for name, was in before.items():
        path = os.path.join(folder, name)
        try:
            now = state_of(path)
        except Exception as error:  # a file no reader opens is the worst fault
            faults.append(f"{name}: does not open: {error}")
            continue
        if now["pixels"] != was["pixels"]:
            faults.append(f"{name}: pixels changed")
        if records(now["dpi"], new_dpi):
            new += 1
        elif now["dpi"] == was["dpi"] and not all_new:
            old += 1
        else:
            faults.append(f"{name}: DPI {now['dpi']}, was {was['dpi']}, written {new_dpi}")
    print(f"old DPI {old}, new DPI {new}, temporary files {len(temporary)}")
    for fault in faults:
        print("fault:", fault)
    return not faults


def main(argv):
    if len(argv) == 4 and argv[1] == "snapshot":
        snapshot(argv[2], argv[3])
        return 0
    if len(argv) in (5, 6) and argv[1] == "compare":
        return 0 if compare(argv[2], argv[3], float(argv[4]), "--all-new" in argv[5:]) else 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
