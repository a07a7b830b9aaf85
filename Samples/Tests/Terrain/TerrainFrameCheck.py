"""Checks a presented frame (320 x 480 PNG, y down) of a terrain scene
(Samples/Tests/Terrain):
  ramp    the layer's colour over the lower half, the clear colour above;
  split   in the left camera's half the first layer left of its middle and
          the second right of it; in the right camera's half the base map,
          which is the far terrain's layer colour;
  broken  only the clear colour (the broken terrain draws nothing);
  async   the far terrain's base map, loaded on the loading thread, over the
          whole frame.
Exit status 0 when all hold; the failing checks are printed otherwise."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

CLEAR = (255, 0, 255)
MOSS = (40, 160, 60)
RED, BLUE, SAND = (200, 30, 30), (30, 30, 200), (220, 180, 90)
# (x, y) and the colour expected there, per scene.
SAMPLES = {
    "ramp": [((160, 360), MOSS), ((60, 300), MOSS), ((260, 440), MOSS), ((160, 120), CLEAR), ((60, 40), CLEAR),
             ((260, 200), CLEAR)],
    "split": [((40, 240), RED), ((20, 150), RED), ((120, 240), BLUE), ((140, 330), BLUE), ((240, 240), SAND),
              ((200, 150), SAND), ((300, 330), SAND)],
    "broken": [((x, y), CLEAR) for x in (10, 160, 310) for y in (10, 240, 470)],
    "async": [((x, y), SAND) for x in (80, 160, 240) for y in (140, 240, 340)],
}


def near(rgb, want):
    return all(abs(c - w) <= 3 for c, w in zip(rgb, want))


def main(scene, path):
    width, height, pixel = load_png(path)
    failures = [] if (width, height) == (320, 480) else [f"size {width} x {height}"]
    for (x, y), colour in SAMPLES[scene]:
        rgb = pixel(x, y)
        if not near(rgb[:3], colour):
            failures.append(f"({x}, {y}) should be {colour}, is {rgb}")
    return report(f"terrain {scene} frame", failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
