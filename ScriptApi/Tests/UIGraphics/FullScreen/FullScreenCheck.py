"""Checks frames the player presented from the full-screen scene
(FullScreen.txt) on its 320 x 480 screen, every pixel of them: for each
case, the frame after the one whose update showed it (the log line "case
NAME from frame F" in the folder's out.txt; presented frame F is the game's
frame F + 1). Rectangles are in screen pixels from the lower-left corner
(the PNG's last row is y 0), inclusive; black everywhere else.
Usage: FullScreenCheck.py FRAMES_DIR; exit status 0 when all hold, else the
first differences are printed."""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png  # noqa: E402

BLACK = (0, 0, 0)
SCREEN = (0, 0, 319, 479)
CASES = {
    "OverlayScreen": ((255, 0, 0), SCREEN),
    "OverlayPast": ((0, 0, 255), SCREEN),       # its label's text, under the image, shows nowhere
    "CameraScreen": ((0, 255, 0), SCREEN),
    "CameraPast": ((255, 255, 0), (60, 0, 259, 479)),
    "LensCamera": ((0, 255, 255), (80, 120, 239, 359)),
    "WorldPast": ((255, 0, 255), SCREEN),
}


def shown_frames(folder):
    """Case name -> its first game frame, from the player's output."""
    with open(os.path.join(folder, "out.txt")) as out:
        return {m.group(1): int(m.group(2)) for m in re.finditer(r"^case (\w+) from frame (\d+)$", out.read(), re.M)}


def check(path, colour, rect):
    width, height, pixel = load_png(path)
    if (width, height) != (320, 480):
        print(f"{path}: the frame is {width} x {height}, not 320 x 480")
        return False
    x0, y0, x1, y1 = rect
    wrong = []
    for y in range(height):
        for x in range(width):
            got = pixel(x, height - 1 - y)
            want = colour if x0 <= x <= x1 and y0 <= y <= y1 else BLACK
            if got != want:
                wrong.append((x, y, got, want))
    for x, y, got, want in wrong[:10]:
        print(f"{os.path.basename(path)}: pixel ({x}, {y}) is {got}, expected {want}")
    if wrong:
        print(f"{os.path.basename(path)}: {len(wrong)} pixels differ")
    return not wrong


def main(folder):
    frames = shown_frames(folder)
    ok = True
    for name, (colour, rect) in CASES.items():
        if name not in frames:
            print(f"case {name} was never shown")
            ok = False
            continue
        path = os.path.join(folder, "frame-%04d.png" % frames[name])
        if not os.path.exists(path):
            print(f"case {name}: no presented frame {os.path.basename(path)}")
            ok = False
            continue
        if not check(path, colour, rect):
            print(f"case {name} is drawn wrong")
            ok = False
    print("ui full screen: " + ("ok" if ok else "wrong"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
