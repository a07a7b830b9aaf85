"""Checks the frames of the materials scene (Materials.txt): each quad shows
the colour its shader, material and the scene's script give it, at its
centre and near its corners, and the clear colour stays between them.
Usage: MaterialsFrameCheck.py <frames folder>
Prints "materials frames: ok" when the frame shows it."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from OwnShadersFrameCheck import CLEAR, load_png, near  # noqa: E402

# Quad centres on the 320 x 480 screen (a 2-unit quad is 82 pixels wide)
# and the colour each shows, with why.
QUADS = [
    ("Layered Defaults", 57, 75, (64, 128, 64)),   # 0.25 red + the default shift's blue, then the default green added
    ("Layered", 160, 75, (255, 26, 217)),          # 0.5 x gain 2 + level 0.1, shift blue 0.25, 0.5 blue added
    ("Multiply", 263, 75, (51, 26, 26)),           # the clear grey times (1, 0.5, 0.5)
    ("See Through", 57, 178, (26, 26, 153)),       # half blue over the clear grey
    ("Red Only", 160, 178, (255, 51, 51)),         # white drawn with only its red written
    ("Own Copy", 263, 178, (0, 255, 0)),           # the script's green on this renderer's own copy
    ("Sibling", 57, 281, (255, 0, 0)),             # the material it shared keeps its red
    ("Shared", 160, 281, (128, 0, 0)),             # the shared material's gain halved...
    ("Shared Too", 263, 281, (128, 0, 0)),         # ...for both its renderers
    ("Material Keyword", 57, 384, (0, 0, 255)),    # the material's SWITCH_BLUE
    ("Global Keyword", 160, 384, (0, 255, 0)),     # the script's global SWITCH_GREEN
    ("Less Detail", 263, 384, (0, 255, 255)),      # the LOD 100 sub-shader under maximum LOD 200
]
# Between the quads.
GAPS = [(108, 75), (211, 178), (160, 127), (160, 450)]


def main(folder):
    _, _, pixel = load_png(os.path.join(folder, "frame-0002.png"))
    problems = []
    for name, x, y, colour in QUADS:
        for px, py in [(x, y), (x - 35, y - 35), (x + 35, y + 35)]:
            if not near(pixel(px, py), colour):
                problems.append(f"{name} at ({px}, {py}) is {pixel(px, py)}, not {colour}")
    problems += [f"({x}, {y}) is {pixel(x, y)}, not the clear colour" for x, y in GAPS if not near(pixel(x, y), CLEAR)]
    for problem in problems:
        print(problem)
    print(f"materials frames: {'ok' if not problems else 'wrong'}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
