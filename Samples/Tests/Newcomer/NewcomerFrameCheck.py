"""Checks the presented frames of a newcomer scene (arguments: the scene,
interface or world, and its frames folder).

interface (Interface.txt): in the first frame and the last one (after the
tap on the button), the UI label's yellow glyphs inside its rectangle and
different from one frame to the other ("Hello", then "Taps 1"), the button's
orange image, the OnGUI label's light glyphs and the OnGUI button's grey
fill with its light caption, the black clear colour around them.
world (World.txt): in the first frame, the cube's picture (yellow left half,
blue right half, a non-power-of-two picture with mipmaps), the red particle
square, the green ground below the horizon (its layer lit by the sun: the
Standard terrain shader keeps a dielectric's reflectance, 0.2209, out of the
diffuse colour) and the clear colour above.
Exit status 0 when all hold; the failing checks are printed otherwise."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

LABEL = (60, 70, 260, 110)  # x0, y0, x1, y1, from the top left
GUI_LABEL = (20, 360, 220, 390)
GUI_BUTTON = (20, 400, 180, 450)
GUI_BUTTON_FILL = (90, 90, 90)


def is_yellow(p):
    return p[0] > 100 and p[1] > 100 and p[2] < 40 and abs(p[0] - p[1]) < 20


def is_light(p):
    return min(p) > 120 and max(p) - min(p) < 20


def is_orange(p):
    return p[0] > 200 and 90 < p[1] < 170 and p[2] < 110


def pixels_in(pixel, box, test):
    x0, y0, x1, y1 = box
    return {(x, y) for y in range(y0, y1) for x in range(x0, x1) if test(pixel(x, y))}


def check_interface_frame(folder, name, failures):
    _, _, pixel = load_png(os.path.join(folder, name))
    label = pixels_in(pixel, LABEL, is_yellow)
    if len(label) < 20:
        failures.append(f"{name}: only {len(label)} yellow label pixels in {LABEL}")
    if not is_orange(pixel(160, 240)):
        failures.append(f"{name}: the button's image at (160, 240) is {pixel(160, 240)}, not orange")
    if len(pixels_in(pixel, GUI_LABEL, is_light)) < 20:
        failures.append(f"{name}: no OnGUI label text in {GUI_LABEL}")
    if pixel(25, 405) != GUI_BUTTON_FILL:
        failures.append(f"{name}: the OnGUI button's fill at (25, 405) is {pixel(25, 405)}")
    if len(pixels_in(pixel, GUI_BUTTON, is_light)) < 20:
        failures.append(f"{name}: no OnGUI button caption in {GUI_BUTTON}")
    for point in [(5, 5), (300, 150), (300, 470)]:
        if pixel(*point) != (0, 0, 0):
            failures.append(f"{name}: {point} is {pixel(*point)}, not the clear colour")
    return label


def check_world_frame(folder, name, failures):
    _, _, pixel = load_png(os.path.join(folder, name))
    expected = [((75, 186), (230, 200, 40), "the picture's yellow half"),
                ((110, 186), (40, 60, 220), "the picture's blue half"),
                ((222, 190), (255, 0, 0), "the red particles"),
                ((160, 400), (31, 125, 47), "the green ground"),
                ((300, 300), (31, 125, 47), "the green ground"),
                ((160, 50), (26, 51, 76), "the clear colour")]
    for point, colour, what in expected:
        if any(abs(c - w) > 1 for c, w in zip(pixel(*point), colour)):
            failures.append(f"{name}: {what} at {point} is {pixel(*point)}, expected {colour}")


def main(scene, folder):
    frames = sorted(f for f in os.listdir(folder) if f.startswith("frame-") and f.endswith(".png"))
    failures = []
    if len(frames) < 2:
        failures.append(f"only {len(frames)} frames in {folder}")
    elif scene == "interface":
        first = check_interface_frame(folder, frames[0], failures)
        last = check_interface_frame(folder, frames[-1], failures)
        if first == last:
            failures.append(f"{frames[0]} and {frames[-1]} show the same label: the tap did not change it")
    else:
        check_world_frame(folder, frames[0], failures)
    return report(f"newcomer {scene} frames", failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
