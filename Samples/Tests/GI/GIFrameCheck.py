"""Checks presented frames of the realtime-GI scene runs (Samples/Tests/GI):
the last frames of the flat red and flat green runs, then the sky run's
first presented frame (its sky still red) and its last (the sky turned
green). In
each, the quad at the frame's centre is lit by its realtime lightmap in the
ambient colour (the ambient's linear value times a white albedo: about 154
in the strong channel, under 40 in the others), while the frame's corners
keep the black clear colour. Exit status 0 when all hold; the failing checks
are printed otherwise.

With --emission: the red run's first and last frames, then the glow run's
(the red scene with its quad's emission blue animated from 0 to 0.6): the red
quad stays as it was, while the glowing quad's blue rises over the run (the
emission added to the lit result by GI) and its red stays the ambient's."""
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


def centre_of(path):
    width, height, pixel = load_png(path)
    return pixel(width // 2, height // 2)


def emission_main(red_first, red_last, glow_first, glow_last):
    failures = []
    before, after = centre_of(red_first), centre_of(red_last)
    if any(abs(a - b) > 2 for a, b in zip(before, after)):
        failures.append(f"the unanimated quad should not change, is {before} then {after}")
    first, last = centre_of(glow_first), centre_of(glow_last)
    if not (last[2] >= first[2] + 40 and last[2] >= 60):
        failures.append(f"the glowing quad's blue should rise over the run, is {first} then {last}")
    if not (120 <= last[0] <= 190 and abs(last[0] - after[0]) <= 2):
        failures.append(f"the glowing quad's red should stay the ambient's {after[0]}, is {last}")
    return report("gi emission frames", failures)


if __name__ == "__main__":
    if sys.argv[1:2] == ["--emission"]:
        sys.exit(emission_main(*sys.argv[2:6]))
    sys.exit(main(*sys.argv[1:5]))
