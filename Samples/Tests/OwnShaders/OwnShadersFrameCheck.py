"""Checks the frames of the own-shaders scenes (OwnShaders.txt,
OldNameFallback.txt, FoundShader.txt): the quad whose shader's programs do
not compile is drawn by its fallback, the built-in "Unlit/Color" in the
material's orange (or, given R G B, the lit colour the old name's "Legacy
Shaders/Diffuse" gives it), not in the error shader's magenta; the quad
whose shader a script lowered the detail of is drawn in the same orange by
its second sub-shader, not in the first's red; the clear colour stays
around it.
Usage: OwnShadersFrameCheck.py <frames folder> [R G B]
Prints "own shaders frames: ok" when the frame shows it."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png  # noqa: E402

ORANGE = (255, 128, 0)
CLEAR = (51, 51, 51)
# Inside the quad (x 77..242, y 157..322 from the top) and around it.
INSIDE = [(160, 240), (85, 165), (235, 315)]
OUTSIDE = [(60, 240), (260, 240), (160, 140), (160, 340)]


def near(pixel, colour, tolerance=3):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


def main(folder, *colour):
    expected = tuple(int(c) for c in colour) if colour else ORANGE
    width, height, pixel = load_png(os.path.join(folder, "frame-0002.png"))
    problems = [f"({x}, {y}) is {pixel(x, y)}, not {expected}" for x, y in INSIDE
                if not near(pixel(x, y), expected)]
    problems += [f"({x}, {y}) is {pixel(x, y)}, not the clear colour" for x, y in OUTSIDE
                 if not near(pixel(x, y), CLEAR)]
    for problem in problems:
        print(problem)
    print(f"own shaders frames: {'ok' if not problems else 'wrong'}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
