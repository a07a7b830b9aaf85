"""Checks the presented frames of the phone movie scene (PhoneMovie.txt):
phone_movie_check.py FOLDER. The 160 x 120 directional movie, turned 90
degrees clockwise by its display matrix, shows upright in portrait: 120 x
160 fitted to the 320 x 480 screen (320 x 427 from row 27) over magenta,
its blue band down the right edge and its red bar crossing it from the
left, both in their colours within a few levels (the file codes them
BT.709). At least one frame must show it so. Prints "phone movie: ok" and
exits 0 when that holds."""
import os
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from LitSceneFrameCheck import load_png  # noqa: E402

MAGENTA = (255, 0, 255)


def near(colour, expected, tolerance):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def failures_of(pixel):
    """Why a frame does not show the turned movie in place; empty when it does."""
    failures = []
    for at in ((160, 8), (160, 472)):
        if not near(pixel(*at), MAGENTA, 2):
            failures.append(f"{at} is {pixel(*at)}, not the magenta around the portrait picture")
    if near(pixel(160, 60), MAGENTA, 2):
        failures.append("(160, 60) is magenta: the picture is not in portrait")
    if not near(pixel(300, 400), (0, 0, 255), 6):
        failures.append(f"the band's place (300, 400) is {pixel(300, 400)}, not blue (0, 0, 255)")
    if near(pixel(30, 240), (0, 0, 255), 60):
        failures.append("the left edge (30, 240) is blue: the band is not on the right")
    # The bar crosses column 120 (the movie's row 74) for a run of rows.
    reds = [y for y in range(30, 450) if pixel(120, y)[0] > 200 and pixel(120, y)[1] < 60 and pixel(120, y)[2] < 60]
    if len(reds) < 20:
        failures.append(f"the red bar does not cross column 120 ({len(reds)} red pixels)")
    elif not near(pixel(120, reds[len(reds) // 2]), (255, 0, 0), 6):
        failures.append(f"the bar at (120, {reds[len(reds) // 2]}) is {pixel(120, reds[len(reds) // 2])}, not red")
    return failures


def main(folder):
    names = sorted(n for n in os.listdir(folder) if n.startswith("frame-") and n.endswith(".png"))
    shown = False
    last = []
    for name in names:
        _, _, pixel = load_png(os.path.join(folder, name))
        if near(pixel(160, 8), MAGENTA, 2):
            last = failures_of(pixel)
            if not last:
                shown = True
            else:
                print(f"{name}: " + "; ".join(last))
    if not shown:
        print("no frame shows the phone's movie upright in its colours")
    print("phone movie: " + ("ok" if shown else "wrong"))
    return 0 if shown else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
