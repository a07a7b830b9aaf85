"""Checks the last presented frame of the writing systems scene
(WritingSystems.txt) against the layouts its probe logged (the player's
output, first argument; the frames folder, second argument).

Each label has a band of the screen to itself. Its ink (the pixels that
differ from the clear colour) is matched to its layout: the box around the
ink and the box around the layout's glyph quads give the scale and the
offset (one scale for both axes, as every kind of text keeps its glyphs'
shape). Then, for every label:
- the layout has a quad with pixels for every character but the spaces (a
  character that no face serves has none);
- every glyph quad holds ink (no glyph is left out of the drawing);
- no ink lies away from all quads (nothing is drawn in a glyph's place but
  the glyph);
- the glyphs of different characters outside ASCII differ in shape where
  their quads have one size (the same box drawn for every character that
  the font lacks would not).
Exit status 0 when all hold; the failing checks are printed otherwise."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

BACKGROUND = (26, 51, 76)  # the camera's clear colour 0.1 0.2 0.3
# Rows (from the top) of each label's band.
BANDS = {"screen": (40, 110), "ui": (115, 190), "mesh": (200, 290), "gui": (310, 400)}
MARGIN = 2        # screen pixels around a quad that its glyph's smoothed edge may reach
MIN_DIFFERENT = 4  # pixels in which two glyphs of one size must differ


def read_layouts(output):
    layouts = {}
    for line in open(output, encoding="utf-8", errors="replace"):
        line = line.rstrip("\n")
        if line.startswith("label "):
            _, name, text = line.split(" ", 2)
            layouts[name] = {"text": text, "quads": {}}
        elif line.startswith("glyph "):
            words = line.split()
            layouts[words[1]]["quads"][int(words[2])] = tuple(float(w) for w in words[3:7])
    return layouts


def is_ink(colour):
    return sum(abs(a - b) for a, b in zip(colour, BACKGROUND)) > 90


def check_label(name, layout, pixel, width, failures):
    text, quads = layout["text"], layout["quads"]
    drawn = {i: q for i, q in quads.items() if q[2] > q[0] and q[3] > q[1]}
    for i, character in enumerate(text):
        if character != " " and i not in drawn:
            failures.append(f"{name}: no glyph for {character!r} (U+{ord(character):04X}) in the layout")
    top, bottom = BANDS[name]
    ink = {(x, y) for y in range(top, bottom) for x in range(width) if is_ink(pixel(x, y))}
    if not ink or not drawn:
        failures.append(f"{name}: nothing drawn in rows {top}..{bottom}")
        return
    lx0, ly0 = min(q[0] for q in drawn.values()), min(q[1] for q in drawn.values())
    lx1, ly1 = max(q[2] for q in drawn.values()), max(q[3] for q in drawn.values())
    ix0, iy0 = min(x for x, _ in ink), min(y for _, y in ink)
    ix1, iy1 = max(x for x, _ in ink) + 1, max(y for _, y in ink) + 1
    sx, sy = (ix1 - ix0) / (lx1 - lx0), (iy1 - iy0) / (ly1 - ly0)
    if abs(sx - sy) > 0.1 * sx:
        failures.append(f"{name}: the ink is {sx:.2f} times the layout across and {sy:.2f} times down")
        return

    def on_screen(quad):
        x0, y0, x1, y1 = quad
        return (ix0 + (x0 - lx0) * sx, iy0 + (y0 - ly0) * sy, ix0 + (x1 - lx0) * sx, iy0 + (y1 - ly0) * sy)

    boxes = {i: on_screen(q) for i, q in drawn.items()}
    masks = {}
    for i, (x0, y0, x1, y1) in boxes.items():
        columns = range(math.floor(x0), math.ceil(x1))
        rows = range(math.floor(y0), math.ceil(y1))
        if not any((x, y) in ink for y in range(rows.start - MARGIN, rows.stop + MARGIN)
                   for x in range(columns.start - MARGIN, columns.stop + MARGIN)):
            failures.append(f"{name}: {text[i]!r} (U+{ord(text[i]):04X}) is not drawn at {(x0, y0, x1, y1)}")
        masks[i] = tuple(tuple((x, y) in ink for x in columns) for y in rows)
    stray = [(x, y) for x, y in ink if not any(x0 - MARGIN <= x < x1 + MARGIN and y0 - MARGIN <= y < y1 + MARGIN
                                               for x0, y0, x1, y1 in boxes.values())]
    if stray:
        failures.append(f"{name}: {len(stray)} pixels drawn away from every glyph, first at {stray[0]}")
    wide = sorted(i for i in masks if ord(text[i]) > 127)
    for a in wide:
        for b in wide:
            if a < b and text[a] != text[b] and len(masks[a]) == len(masks[b]) and \
                    len(masks[a][0]) == len(masks[b][0]):
                different = sum(p != q for ra, rb in zip(masks[a], masks[b]) for p, q in zip(ra, rb))
                if different < MIN_DIFFERENT:
                    failures.append(f"{name}: {text[a]!r} and {text[b]!r} are drawn alike")


def main(output, folder):
    layouts = read_layouts(output)
    failures = []
    frames = sorted(n for n in os.listdir(folder) if n.startswith("frame-") and n.endswith(".png"))
    if not frames:
        failures.append("no presented frames")
    for name in BANDS:
        if name not in layouts:
            failures.append(f"the probe logged no layout for {name}")
    if not failures:
        width, _, pixel = load_png(os.path.join(folder, frames[-1]))
        for name in BANDS:
            check_label(name, layouts[name], pixel, width, failures)
    return report("writing systems frames", failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
