"""Checks a presented frame of the shadow scene (Samples/Tests/Shadows,
320 x 480, vertical field of view 60 degrees): the plane at depth 15 spans
15 tan 30 = 8.66 metres above the centre row, 240 pixels. The cube's shadow
covers the plane around x = 1.6 (pixel column 204) and the open plane at
x = -3 (column 77) is lit. "shadow": the shadowed pixel is the open one
times (1 - 0.5), within 3 per channel, and the open plane is bright;
"off": both pixels are equal within 3.
Exit status 0 when all hold; the failing checks are printed otherwise."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

STRENGTH = 0.5
TOLERANCE = 3


def main(path, mode):
    width, height, pixel = load_png(path)
    if (width, height) != (320, 480):
        return report(f"shadow frame ({mode})", [f"size {width} x {height}"])
    metres = height / 2 / 8.660254
    row = height // 2
    shadowed = pixel(int(width / 2 + 1.6 * metres), row)
    open_plane = pixel(int(width / 2 - 3 * metres), row)
    factor = 1 - STRENGTH if mode == "shadow" else 1
    failures = []
    if min(open_plane) < 200:
        failures.append(f"the open plane is {open_plane}")
    for channel, (dark, light) in enumerate(zip(shadowed, open_plane)):
        if abs(dark - light * factor) > TOLERANCE:
            failures.append(f"channel {channel}: shadowed {dark}, open {light}, expected {light * factor:.1f}")
    return report(f"shadow frame ({mode})", failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
