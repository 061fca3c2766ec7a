#!/usr/bin/python3
"""Judges screenshots of the program's views: finds the view areas (the regions of the background
colour), counts the grid and layer colours in each and compares regions between two screenshots.

  view-regions.py four SHOT            four views in the layout's places, grid in the axis views only
  view-regions.py shaded BEFORE AFTER  the lower left view is shaded, the others unchanged
  view-regions.py changed WHICH BEFORE AFTER
                                       only view WHICH (tl, tr, bl, br) changed and it shows grid lines
  view-regions.py point WHICH SHOT FX FY
                                       prints the screen point at the fractions FX, FY of view WHICH
  view-regions.py active WHICH SHOT    view WHICH has the highlighted title bar, the others not
  view-regions.py box SHOT             prints the one view area (a maximised view) as WxH+X+Y
  view-regions.py shades AREA SHADES PIXELS SHOT
                                       AREA (WxH+X+Y) shows at least SHADES shades of the band's
                                       blue in at least PIXELS pixels (a shaded band)
"""
import subprocess
import sys

import numpy as np

BACK = (0xC8, 0xC8, 0xC8)
GRID = (0xA0, 0xA0, 0xA0)
AXES = (0x80, 0x80, 0x80)
BAND = (0x9F, 0x9F, 0xDF)
STONES = (0x9F, 0xDF, 0x9F)


def load(path):
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True, check=True)
    w, h = (int(v) for v in size.stdout.split())
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    return np.frombuffer(raw, dtype=np.uint8).reshape(h, w, 3)


def mask(img, colour):
    return np.all(img == np.array(colour, dtype=np.uint8), axis=2)


def bands(fractions, least=0.5, length=60, gap=3):
    """Runs of at least `length` entries whose fraction of view pixels is at least `least`; gaps
    shorter than `gap` (a drawn line across the view) do not end a run."""
    out, start, low = [], None, 0
    values = list(fractions) + [0.0] * gap
    for i, f in enumerate(values):
        if f >= least:
            if start is None:
                start = i
            low = 0
        elif start is not None:
            low += 1
            if low >= gap:
                end = i - low + 1
                if end - start >= length:
                    out.append((start, end))
                start, low = None, 0
    return out


def regions(img):
    """The view areas, keyed tl, tr, bl, br; fails unless there are two rows of two."""
    back = mask(img, BACK) | mask(img, GRID) | mask(img, AXES)
    rows = bands(back.mean(axis=1))
    found = {}
    if len(rows) != 2:
        return None, f"{len(rows)} rows of view areas"
    for name, (y0, y1) in zip("tb", rows):
        cols = bands(back[y0:y1].mean(axis=0))
        if len(cols) != 2:
            return None, f"{len(cols)} view areas side by side in the {name} row"
        for side, (x0, x1) in zip("lr", cols):
            found[name + side] = (x0, y0, x1, y1)
    return found, ""


def count(img, box, colour):
    x0, y0, x1, y1 = box
    return int(mask(img[y0:y1, x0:x1], colour).sum())


def fail(text):
    print("  " + text)
    sys.exit(1)


def check_four(path):
    img = load(path)
    found, why = regions(img)
    if found is None:
        fail(f"{path}: not four view areas ({why})")
    width = found["tr"][2] - found["tl"][0]
    height = found["bl"][3] - found["tl"][1]
    for name, box in found.items():
        x0, y0, x1, y1 = box
        grid, band, stones = count(img, box, GRID), count(img, box, BAND), count(img, box, STONES)
        print(f"  {name}: {x0},{y0} to {x1},{y1}; grid {grid}, band {band}, stones {stones}")
        if not (0.4 * width <= x1 - x0 <= 0.55 * width and 0.35 * height <= y1 - y0 <= 0.55 * height):
            fail(f"view area {name} is not a quarter of the document area")
        if band < 100:
            fail(f"view area {name} does not show the band")
        if name == "tr" and grid != 0:
            fail("the 3-D view (top right) shows grid lines")
        if name != "tr" and grid < 200:
            fail(f"the axis view {name} shows no grid")
    print("  four view areas in place")


def same(a, b, box):
    x0, y0, x1, y1 = box
    return np.array_equal(a[y0:y1, x0:x1], b[y0:y1, x0:x1])


def check_changed(which, before_path, after_path, shaded=False):
    before, after = load(before_path), load(after_path)
    found, why = regions(before)
    if found is None:
        fail(f"{before_path}: not four view areas ({why})")
    for name, box in found.items():
        unchanged = same(before, after, box)
        print(f"  {name}: {'unchanged' if unchanged else 'changed'}")
        if name == which and unchanged:
            fail(f"view {name} did not change")
        if name != which and not unchanged:
            fail(f"view {name} changed as well")
    box = found[which]
    x0, y0, x1, y1 = box
    if shaded:
        shades = len({tuple(p) for p in bluish(after[y0:y1, x0:x1])})
        print(f"  {which}: {shades} shades of the band's colour")
        if shades < 30:
            fail(f"view {which} is not shaded")
    else:
        grid = count(after, box, GRID)
        print(f"  {which}: grid {grid}")
        if grid < 100:
            fail(f"view {which} shows no grid lines")


def bluish(part):
    """The pixels of a picture part whose blue stands well above red and green (the band shaded)."""
    part = part.reshape(-1, 3).astype(int)
    return part[(part[:, 2] > part[:, 0] + 20) & (part[:, 2] > part[:, 1] + 20)]


def check_active(which, path):
    img = load(path)
    found, why = regions(img)
    if found is None:
        fail(f"{path}: not four view areas ({why})")
    for name, (x0, y0, x1, y1) in found.items():
        # The title bar of the view's window lies just above its area; the highlight is a strong blue.
        strip = img[max(0, y0 - 18):max(0, y0 - 2), x0:x1].reshape(-1, 3).astype(int)
        share = float(((strip[:, 2] > strip[:, 0] + 80) & (strip[:, 2] > 150)).mean()) if len(strip) else 0.0
        print(f"  {name}: title bar {share:.0%} highlighted")
        if name == which and share < 0.3:
            fail(f"view {name} is not the active one")
        if name != which and share >= 0.1:
            fail(f"view {name} is highlighted as well")


def one_region(img):
    back = mask(img, BACK) | mask(img, GRID) | mask(img, AXES)
    rows = bands(back.mean(axis=1))
    if len(rows) != 1:
        return None, f"{len(rows)} rows of view areas"
    y0, y1 = rows[0]
    cols = bands(back[y0:y1].mean(axis=0))
    if len(cols) != 1:
        return None, f"{len(cols)} view areas side by side"
    x0, x1 = cols[0]
    return (x0, y0, x1, y1), ""


def print_box(path):
    box, why = one_region(load(path))
    if box is None:
        fail(f"{path}: not one view area ({why})")
    x0, y0, x1, y1 = box
    print(f"{x1 - x0}x{y1 - y0}+{x0}+{y0}")


def check_shades(area, least_shades, least_pixels, path):
    w, h, x, y = (int(v) for v in area.replace("+", "x").split("x"))
    blue = bluish(load(path)[y:y + h, x:x + w])
    shades = len({tuple(p) for p in blue})
    print(f"  {shades} shades of the band's colour in {len(blue)} pixels")
    if shades < least_shades or len(blue) < least_pixels:
        fail(f"expected at least {least_shades} shades in {least_pixels} pixels")


def print_point(which, path, fx, fy):
    found, why = regions(load(path))
    if found is None:
        fail(f"{path}: not four view areas ({why})")
    x0, y0, x1, y1 = found[which]
    print(int(x0 + fx * (x1 - x0)), int(y0 + fy * (y1 - y0)))


def main(args):
    if args[:1] == ["four"] and len(args) == 2:
        check_four(args[1])
    elif args[:1] == ["shaded"] and len(args) == 3:
        check_changed("bl", args[1], args[2], shaded=True)
    elif args[:1] == ["changed"] and len(args) == 4:
        check_changed(args[1], args[2], args[3])
    elif args[:1] == ["point"] and len(args) == 5:
        print_point(args[1], args[2], float(args[3]), float(args[4]))
    elif args[:1] == ["active"] and len(args) == 3:
        check_active(args[1], args[2])
    elif args[:1] == ["box"] and len(args) == 2:
        print_box(args[1])
    elif args[:1] == ["shades"] and len(args) == 5:
        check_shades(args[1], int(args[2]), int(args[3]), args[4])
    else:
        print(__doc__)
        sys.exit(2)


if __name__ == "__main__":
    main(sys.argv[1:])
