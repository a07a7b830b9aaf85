"""Checks the frames of the particle scene (Samples/Tests/Particles/ParticleScene.txt,
320 x 480) of two runs: the burst's red square covers the emitter's projected
centre and ends inside its 2-unit size (the clear colour beyond it); the
rain emitter's green particles grow over the first two frames and no new
one appears after its script stopped it; both runs present the same frames.
Exit status 0 when all hold; the failing checks are printed otherwise."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

RED = (255, 0, 0)
CLEAR = (26, 51, 77)
# One unit at the emitters' depth (10, 60 degrees over 480 rows) in pixels.
UNIT = 240 / (10 * 0.57735)


def near(colour, expected, tolerance=3):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def green_pixels(pixel, width):
    # The rain's box: 4 x 1 units around (0, 3); its rows above the square.
    top, bottom = int(240 - 3.8 * UNIT), int(240 - 2.2 * UNIT)
    return [(x, y) for y in range(top, bottom) for x in range(width) if pixel(x, y)[1] > 150 and pixel(x, y)[0] < 100]


def main(first_run, second_run):
    names = sorted(n for n in os.listdir(first_run) if n.startswith("frame-") and n.endswith(".png"))
    failures = [] if len(names) >= 5 else [f"{len(names)} frames presented"]
    for name in names:
        with open(os.path.join(first_run, name), "rb") as a, open(os.path.join(second_run, name), "rb") as b:
            if a.read() != b.read():
                failures.append(f"{name} differs between the two runs")
    if failures:
        return report("particle frames", failures)
    width, height, pixel = load_png(os.path.join(first_run, names[-1]))
    if (width, height) != (320, 480):
        failures.append(f"size {width} x {height}")
    centre = (160, 240)
    if not near(pixel(*centre), RED):
        failures.append(f"the burst's centre is {pixel(*centre)}, not red")
    for dx, dy in [(int(1.2 * UNIT), 0), (-int(1.2 * UNIT), 0), (0, int(1.2 * UNIT)), (0, -int(1.2 * UNIT))]:
        x, y = centre[0] + dx, centre[1] + dy
        if not near(pixel(x, y), CLEAR):
            failures.append(f"({x}, {y}) outside the burst's radius is {pixel(x, y)}, not the clear colour")
    for dx in (int(0.8 * UNIT), -int(0.8 * UNIT)):
        if not near(pixel(centre[0] + dx, centre[1]), RED):
            failures.append(f"({centre[0] + dx}, {centre[1]}) inside the burst is not red")
    frames = [load_png(os.path.join(first_run, name)) for name in names]
    rain = [set(green_pixels(p, w)) for w, _, p in frames]
    if not rain[0] or not rain[0] < rain[1]:
        failures.append("the rain does not grow over the first two frames")
    # The script stops the rain in its fourth frame, before the third frame
    # is presented; from then on no particle is added.
    for k in range(3, len(rain)):
        if rain[k] != rain[2]:
            failures.append(f"{names[k]} shows {len(rain[k] - rain[2])} new rain pixels after the stop")
    return report("particle frames", failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
