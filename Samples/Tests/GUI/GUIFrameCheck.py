"""Checks the presented frames of the GUI scene (GUIScene.txt, whose script
is Scripts/TapCounter.cs): the default skin's box (its fill 51, 51, 51) at
(15, 15); red label text only inside the label's rectangle, where frame 4
(after the tap) differs from frame 1 ("Taps: 1" against "Taps: 0"); the 2:1
blue picture fitted into its 80 x 80 square at (220, 10), so letterboxed into
(220, 30, 80, 40) with the camera's clear colour above and below it.
Exit status 0 when all hold; the failing checks are printed otherwise."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

BACKGROUND = (26, 51, 76)  # the camera's clear colour 0.1 0.2 0.3
BOX_FILL = (51, 51, 51)
BLUE = (0, 0, 255)
LABEL = (10, 120, 210, 150)  # x0, y0, x1, y1
FRAMES = (1, 4)


def is_red(colour):
    r, g, b = colour
    return r >= 100 and r > 3 * g and r > 3 * b


def check_frame(folder, number, failures):
    width, height, pixel = load_png(os.path.join(folder, "frame-%04d.png" % number))
    expected = [((15, 15), BOX_FILL), ((260, 50), BLUE), ((260, 24), BACKGROUND), ((260, 76), BACKGROUND),
                ((5, 5), BACKGROUND)]
    for point, colour in expected:
        if pixel(*point) != colour:
            failures.append(f"frame {number}: {point} is {pixel(*point)}, expected {colour}")
    inside = []
    for y in range(height):
        for x in range(width):
            if is_red(pixel(x, y)):
                if LABEL[0] <= x < LABEL[2] and LABEL[1] <= y < LABEL[3]:
                    inside.append((x, y))
                else:
                    failures.append(f"frame {number}: red pixel {pixel(x, y)} at ({x}, {y}) outside the label")
                    return []
    if len(inside) < 20:
        failures.append(f"frame {number}: only {len(inside)} red pixels in the label")
    return inside


def main(folder):
    failures = []
    labels = [check_frame(folder, number, failures) for number in FRAMES]
    if labels[0] == labels[1]:
        failures.append(f"frames {FRAMES} show the same label")
    return report("gui frames", failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
