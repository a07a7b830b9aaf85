"""Checks two presented frames of the example (Samples/Example): the cube
turns by 15 degrees an Update, and the run draws its first presented frame
after two Updates, so frame-000k.png shows it turned by 15 (k + 1) degrees.
The light shines along +z and the shader is texture x light x max(0, n.l)
without ambient, so each visible face is flat: the front face shows the
texture's texels times cos(angle), the side face times sin(angle). Along the
middle row every pixel is then the background or one of those four colours
(within 1 for the device's rounding), but where two regions meet, which the
multisampled device blends; the rows of the two frames differ. Above the
cube, the UI caption's light glyphs (the default font: the text names none)
are inside its rectangle.
Exit status 0 when all hold; the failing checks are printed otherwise."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

BACKGROUND = (26, 51, 76)  # the camera's clear colour 0.1 0.2 0.3
BORDER, CENTRE = (200, 120, 40), (60, 160, 220)  # Crate.png's texels
FRAMES = (1, 4)
CAPTION = (60, 45, 260, 75)  # the UI caption's rectangle, x0, y0, x1, y1 from the top left


def lit(texel, factor):
    return tuple(round(channel * factor) for channel in texel)


def near(a, b):
    return all(abs(x - y) <= 1 for x, y in zip(a, b))


def check_frame(folder, number, failures):
    width, height, pixel = load_png(os.path.join(folder, "frame-%04d.png" % number))
    row = [pixel(x, height // 2) for x in range(width)]
    angle = math.radians(15 * (number + 1))
    front = [lit(BORDER, math.cos(angle)), lit(CENTRE, math.cos(angle))]
    side = [lit(BORDER, math.sin(angle)), lit(CENTRE, math.sin(angle))]
    for corner in [(0, 0), (width - 1, 0), (0, height - 1), (width - 1, height - 1)]:
        if pixel(*corner) != BACKGROUND:
            failures.append(f"frame {number}: background at {corner} is {pixel(*corner)}")
    seen = set()
    for x, colour in enumerate(row):
        # A pixel where two regions meet blends them (the device multisamples).
        if colour == BACKGROUND or (0 < x < width - 1 and row[x - 1] != row[x + 1]):
            continue
        matches = [name for name, expected in [("front border", front[0]), ("front centre", front[1]),
                                               ("side border", side[0]), ("side centre", side[1])]
                   if near(colour, expected)]
        if not matches:
            failures.append(f"frame {number}: pixel ({x}, {height // 2}) is {colour}, not a face colour "
                            f"{front + side}")
            break
        seen.update(matches)
    for face in ["front border", "front centre", "side border"]:
        if face not in seen:
            failures.append(f"frame {number}: no {face} on the middle row")
    caption = [(x, y) for y in range(CAPTION[1], CAPTION[3]) for x in range(CAPTION[0], CAPTION[2])
               if min(pixel(x, y)) > 150]
    if len(caption) < 20:
        failures.append(f"frame {number}: only {len(caption)} light caption pixels in {CAPTION}")
    return row


def main(folder):
    failures = []
    rows = [check_frame(folder, number, failures) for number in FRAMES]
    if rows[0] == rows[1]:
        failures.append(f"frames {FRAMES} show the same middle row")
    return report("example frames", failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
