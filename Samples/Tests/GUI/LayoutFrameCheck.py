"""Checks the presented frames of the layout scene (LayoutScene.txt, whose
script is Scripts/ScrollAndWindow.cs, driven by scroll-drag.events): in the
first frame the scroll view shows box 0 at (60, 20) and box 1 below it at
(60, 60), and the window's magenta picture lies at (220, 280); in the last
frame, after the vertical thumb was dragged 94 of its 188 points of travel
(the content scrolled by 400 of its 800), box 10 shows at (60, 20) and
box 11 at (60, 60), and the window dragged by (-110, 110) shows its picture
at (110, 390) and no longer at (220, 280). The view beside them always shows
both bars around an orange picture that fits: its vertical thumb fills the
whole track in the first frame, and dragging it scrolls nothing, so the
picture still covers (170..270, 10..50) in the last frame. A tap on the moved
window over the button behind it leaves that button alone: its square at
(250, 440) stays green.
Exit status 0 when all hold; the failing checks are printed otherwise."""
import glob
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

MAGENTA = (255, 0, 255)
ORANGE = (255, 128, 0)
# The default skin's vertical scrollbar thumb, and a point at the foot of the
# fitting view's track, which only a thumb as long as the track covers.
THUMB_GREY = (112, 112, 112)
TRACK_FOOT = (302, 90)
FITTING_PICTURE = [(172, 12), (220, 30), (268, 48)]
GREEN = (0, 255, 0)
BEHIND_SQUARE = (270, 455)


def box_color(i):
    """The colour of box i, as the script makes it."""
    return (10 * i + 20, 200 - 8 * i, 60 + 5 * i)


def near(a, b):
    return all(abs(x - y) <= 3 for x, y in zip(a, b))


def check(folder, name, expected, unexpected, failures):
    _, _, pixel = load_png(os.path.join(folder, name))
    for point, colour in expected:
        if not near(pixel(*point), colour):
            failures.append(f"{name}: {point} is {pixel(*point)}, expected {colour}")
    for point, colour in unexpected:
        if near(pixel(*point), colour):
            failures.append(f"{name}: {point} still shows {colour}")


def main(folder):
    frames = sorted(os.path.basename(f) for f in glob.glob(os.path.join(folder, "frame-*.png")))
    failures = []
    if len(frames) < 2:
        failures.append(f"only {len(frames)} frames presented")
        return report("gui layout frames", failures)
    fitting = [(point, ORANGE) for point in FITTING_PICTURE]
    check(folder, frames[0], [((60, 20), box_color(0)), ((60, 60), box_color(1)), ((220, 280), MAGENTA),
                              (TRACK_FOOT, THUMB_GREY), (BEHIND_SQUARE, GREEN)] + fitting,
          [((110, 390), MAGENTA)], failures)
    check(folder, frames[-1], [((60, 20), box_color(10)), ((60, 60), box_color(11)), ((110, 390), MAGENTA),
                               (BEHIND_SQUARE, GREEN)] + fitting,
          [((220, 280), MAGENTA)], failures)
    return report("gui layout frames", failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
