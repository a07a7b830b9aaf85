"""Checks presented frames of the realtime-GI scene runs (Samples/Tests/GI):
the last frames of the flat red and flat green runs, then the sky run's
first presented frame (its sky still red) and its last (the sky turned
green). In
each, the quad at the frame's centre is lit by its realtime lightmap in the
ambient colour (the ambient's linear value times a white albedo: about 154
in the strong channel, under 40 in the others), while the frame's corners
keep the black clear colour. Exit status 0 when all hold; the failing checks
are printed otherwise."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402


def check(path, strong, failures):
    width, height, pixel = load_png(path)
    centre = pixel(width // 2, height // 2)
    others = [c for i, c in enumerate(centre) if i != strong]
    if not (120 <= centre[strong] <= 190 and all(c < 40 for c in others)):
        failures.append(f"{path}: the quad's centre should be lit in channel {strong}, is {centre}")
    corner = pixel(2, 2)
    if any(c > 10 for c in corner):
        failures.append(f"{path}: the corner should be clear black, is {corner}")


def main(red, green, sky_before, sky_after):
    failures = []
    for path, strong in ((red, 0), (green, 1), (sky_before, 0), (sky_after, 1)):
        check(path, strong, failures)
    return report("gi frames", failures)


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:5]))
