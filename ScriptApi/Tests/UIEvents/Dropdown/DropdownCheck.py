"""Checks the run of the dropdown scene (DropdownScene.txt) with dropdown.txt:
the log holds "value 1" once, the list opened after the first tap, and went
0.15 s after the value was chosen (at most two frames of 1/30 s later:
the list is looked for once a frame); the
frames show the red panel at the probe point before the first tap, the list
over it (a light grey or white) while it is open, and the red panel again
in the last frame, and the dropdown itself in its normal white there (not
its highlighted grey, 245: the tap on the panel left nothing selected or
touched).
Usage: DropdownCheck.py FOLDER (holding out.txt and the frames); exit status
0 when all hold, else the failing checks are printed."""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

RED = (255, 0, 0)
PROBE = (160, 310)  # over the panel, where the list's third item opens (from the top)
BODY = (150, 228)  # on the dropdown's own image, above its caption


def near(colour, expected, tolerance=2):
    return all(abs(c - e) <= tolerance for c, e in zip(colour, expected))


def light(colour):
    return all(c >= 230 for c in colour)


def check_log(text, failures):
    values = re.findall(r"^value (\d+)$", text, re.MULTILINE)
    if values != ["1"]:
        failures.append(f"values logged {values}, expected ['1']")
    opened = re.findall(r"^list opened in frame \d+ at ([\d.]+)$", text, re.MULTILINE)
    gone = re.findall(r"^list gone in frame \d+ at ([\d.]+)$", text, re.MULTILINE)
    chosen = re.findall(r"^chosen in frame \d+ at ([\d.]+)$", text, re.MULTILINE)
    if len(opened) != 1 or len(gone) != 1 or len(chosen) != 1:
        failures.append(f"the list opened in frames {opened}, went in {gone}, a value was chosen in {chosen}: expected once each")
        return
    wait = float(gone[0]) - float(chosen[0])
    if not 0.15 <= wait <= 0.15 + 2 / 30 + 0.001:
        failures.append(f"the list went {wait:.3f} s after the value was chosen, expected 0.15 s (up to two frames more)")


def check_frames(folder, failures):
    names = sorted(name for name in os.listdir(folder) if re.fullmatch(r"frame-\d{4}\.png", name))
    colours = []
    for name in names:
        _, _, pixel = load_png(os.path.join(folder, name))
        colours.append(pixel(*PROBE)[:3])
    if not colours or not near(colours[0], RED):
        failures.append(f"the first frame shows {colours[:1]} at {PROBE}, expected the red panel")
    if not any(light(colour) for colour in colours):
        failures.append(f"no frame shows the list over the panel at {PROBE}: {colours}")
    if not colours or not near(colours[-1], RED):
        failures.append(f"the last frame shows {colours[-1:]} at {PROBE}, expected the red panel again")
    if names:
        body = load_png(os.path.join(folder, names[-1]))[2](*BODY)[:3]
        if not near(body, (255, 255, 255), 0):
            failures.append(f"the last frame shows the dropdown in {body} at {BODY}, expected its normal white")


def main(folder):
    failures = []
    text = open(os.path.join(folder, "out.txt")).read()
    check_log(text, failures)
    check_frames(folder, failures)
    return report("ui dropdown", failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
