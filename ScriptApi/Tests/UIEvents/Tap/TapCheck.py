"""Checks the two runs of the tap scene (TapScene.txt): the tap on the button
(tap.txt) logs "clicked" once, in the frame whose touch has ended, and
its presented frames show the button at its normal colour (1, 0.5, 0.25),
then, while the finger is held, at the pressed tint (0.784 of it, once the
0.1 s fade is over), and at the normal colour again in the last frame; the
tap beside the button (beside.txt) logs no click.
Usage: TapCheck.py TAP_FOLDER BESIDE_FOLDER (each holding out.txt and the
frames); exit status 0 when all hold, else the failing checks are printed."""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

NORMAL = (255, 128, 64)
PRESSED = (200, 100, 50)
BUTTON_CENTRE = (160, 240)


def near(colour, expected, tolerance=2):
    return all(abs(c - e) <= tolerance for c, e in zip(colour, expected))


def check_log(text, failures):
    clicks = re.findall(r"^clicked$", text, re.MULTILINE)
    if len(clicks) != 1:
        failures.append(f"tap: {len(clicks)} clicks logged, expected 1")
    click = re.search(r"^click in frame (\d+) with the touch (\w+)$", text, re.MULTILINE)
    ended = re.search(r"^touch ended in frame (\d+)$", text, re.MULTILINE)
    if not click or not ended:
        failures.append("tap: no click frame or no frame of the ended touch logged")
    elif click.group(2) != "Ended" or click.group(1) != ended.group(1):
        failures.append(f"tap: clicked in frame {click.group(1)} with the touch {click.group(2)}, "
                        f"the touch ended in frame {ended.group(1)}")


def check_frames(folder, failures):
    names = sorted(name for name in os.listdir(folder) if re.fullmatch(r"frame-\d{4}\.png", name))
    colours = []
    for name in names:
        _, _, pixel = load_png(os.path.join(folder, name))
        colours.append(pixel(*BUTTON_CENTRE)[:3])
    pressed = [i for i, colour in enumerate(colours) if near(colour, PRESSED)]
    if not colours or not near(colours[0], NORMAL):
        failures.append(f"tap: the first frame shows {colours[:1]}, expected the normal colour {NORMAL}")
    if not pressed:
        failures.append(f"tap: no frame shows the pressed tint {PRESSED}: {colours}")
    if not colours or not near(colours[-1], NORMAL):
        failures.append(f"tap: the last frame shows {colours[-1:]}, expected the normal colour {NORMAL}")


def main(tap_folder, beside_folder):
    failures = []
    check_log(open(os.path.join(tap_folder, "out.txt")).read(), failures)
    check_frames(tap_folder, failures)
    beside = open(os.path.join(beside_folder, "out.txt")).read()
    if re.search(r"^clicked$", beside, re.MULTILINE):
        failures.append("beside: a tap beside the button logged a click")
    return report("ui tap", failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
