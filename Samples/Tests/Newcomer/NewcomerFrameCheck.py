"""Checks the presented frames of a newcomer scene (arguments: the scene,
interface, world, primitives or motion, and its frames folder).

interface (Interface.txt): in the first frame and the last one (after the
tap on the button), the UI label's yellow glyphs inside its rectangle and
different from one frame to the other ("Hello", then "Taps 1"), the second
label's cyan glyphs in its font of its own (glyphs, not solid boxes: the
clear colour shows between them), the button's
orange image, the OnGUI label's light glyphs and the OnGUI button's grey
fill with its light caption, the black clear colour around them.
world (World.txt): in the first frame, the cube's picture (yellow left half,
blue right half, a non-power-of-two picture with mipmaps), the red particle
square, the green ground below the horizon (its layer lit by the sun: the
Standard terrain shader keeps a dielectric's reflectance, 0.2209, out of the
diffuse colour) and the clear colour above.
primitives (Primitives.txt): in the last frame, each primitive drawn at
points inside its outline and the clear colour at points just beyond it
(its size and shape: a round sphere, a capsule's round ends and a
cylinder's flat ones, a plane of 10 x 10 at a fifth of its size); and the
run's output (out.txt in the folder) saying "primitive colliders: ok".
menu (Menu.txt): in the first frame, the button's orange at twice its
described size (the canvas scaler read from the description), the green
target above it and the locked button's disabled grey; in the last frame,
after the tap on the button, the target gone (its stored click call hid it)
and the buttons as they were.
menu-cancelled (Menu.txt, its button's press cancelled): the target still
shown in the last frame.
motion (Motion.txt): from the first frame to the last, each sliding cube
moved along x by more than a unit, and each falling box (3D and 2D) left
its starting place and lies on its ground.
sprites (Sprites.txt): in the last frame, each sprite at its place and
size (a sprite sheet's sprites at 16 and 32 pixels a unit, 120 pixels a
unit on the screen), the tinted one yellow, the mirrored flag green on its
left and red on its right, and along the white square's filtered edges every
pixel between blue and white (no dark fringe from the transparent texels'
own black).
Exit status 0 when all hold; the failing checks are printed otherwise."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

LABEL = (60, 70, 260, 110)  # x0, y0, x1, y1, from the top left
GUI_LABEL = (20, 360, 220, 390)
SERIF_LABEL = (60, 290, 260, 330)
GUI_BUTTON = (20, 400, 180, 450)
GUI_BUTTON_FILL = (90, 90, 90)


def is_yellow(p):
    return p[0] > 100 and p[1] > 100 and p[2] < 40 and abs(p[0] - p[1]) < 20


def is_light(p):
    return min(p) > 120 and max(p) - min(p) < 20


def is_cyan(p):
    return p[0] < 60 and p[1] > 150 and p[2] > 150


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
    serif = pixels_in(pixel, SERIF_LABEL, is_cyan)
    x0, y0, x1, y1 = SERIF_LABEL
    inked = {(x, y) for x, y in pixels_in(pixel, SERIF_LABEL, lambda p: p != (0, 0, 0))}
    columns = sorted({x for x, _ in inked})
    box = (columns[0], min(y for _, y in inked), columns[-1] + 1, max(y for _, y in inked) + 1) if inked else None
    gaps = len(pixels_in(pixel, box, lambda p: p == (0, 0, 0))) if box else 0
    if len(serif) < 20 or box is None or gaps < 0.3 * (box[2] - box[0]) * (box[3] - box[1]):
        failures.append(f"{name}: the second label shows {len(serif)} cyan pixels in {SERIF_LABEL}, and {gaps} of the "
                        f"clear colour among them in {box}: no glyphs of its own font")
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


CLEAR_PRIMITIVES = (0, 0, 64)
FOCAL = 240 / math.tan(math.radians(30))  # pixels at distance 1 of the 60 degree camera at z = -10


def screen(x, y, z):
    """Where a world point falls on the 320 x 480 screen, from the top left."""
    return round(160 + FOCAL * x / (z + 10)), round(240 - FOCAL * y / (z + 10))


# Each primitive: its place, then points (x, y offsets and z) inside its
# outline and points beyond it. Round shapes are measured at z = 0, the cube
# and the quad on their front faces; the cylinder's ends take the front edge.
PRIMITIVES = [
    ("sphere", (-2, 3), [(0, 0, 0), (0.4, 0, 0), (-0.4, 0, 0), (0, 0.4, 0), (0, -0.4, 0)],
     [(0.62, 0, 0), (-0.62, 0, 0), (0, 0.62, 0), (0, -0.62, 0), (0.42, 0.42, 0)]),
    ("capsule", (0, 3), [(0, 0, 0), (0, 0.9, 0), (0, -0.9, 0), (0.4, 0, 0), (-0.4, 0, 0)],
     [(0, 1.35, 0), (0, -1.35, 0), (0.62, 0, 0), (-0.62, 0, 0), (0.38, 0.92, 0)]),
    ("cylinder", (2, 3), [(0, 0, 0), (0, 0.9, 0), (0, -0.9, 0), (0.4, 0, 0), (-0.4, 0, 0), (0.38, 0.92, 0)],
     [(0, 1.35, 0), (0, -1.35, 0), (0.62, 0, 0), (-0.62, 0, 0)]),
    ("cube", (-2, 0), [(0, 0, -0.5), (0.4, 0.4, -0.5), (-0.4, -0.4, -0.5)],
     [(0.75, 0, -0.5), (-0.75, 0, -0.5), (0, 0.75, -0.5), (0, -0.75, -0.5)]),
    ("quad", (1, 0), [(0, 0, 0), (0.4, 0.4, 0), (-0.4, -0.4, 0)],
     [(0.62, 0, 0), (-0.62, 0, 0), (0, 0.62, 0), (0, -0.62, 0)]),
    ("plane", (0, -3), [(0, 0, 0), (0.9, 0.9, 0), (-0.9, -0.9, 0)],
     [(1.12, 0, 0), (-1.12, 0, 0), (0, 1.12, 0), (0, -1.12, 0)]),
]


def is_clear(p):
    return sum(abs(a - b) for a, b in zip(p, CLEAR_PRIMITIVES)) < 24


def check_primitives(folder, name, failures):
    _, _, pixel = load_png(os.path.join(folder, name))
    for shape, (px, py), inside, outside in PRIMITIVES:
        for x, y, z in inside:
            point = screen(px + x, py + y, z)
            if is_clear(pixel(*point)):
                failures.append(f"{name}: the {shape} is not drawn at {point} (offset {x}, {y})")
        for x, y, z in outside:
            point = screen(px + x, py + y, z)
            if not is_clear(pixel(*point)):
                failures.append(f"{name}: {point} beyond the {shape}'s outline (offset {x}, {y}) is {pixel(*point)}")
    output = open(os.path.join(folder, "out.txt"), errors="replace").read()
    if "primitive colliders: ok" not in output:
        failures.append("the script did not find the colliders right: " +
                        next((line for line in output.splitlines() if "primitive colliders" in line), "no report"))


ORANGE = (255, 128, 0)
GREEN = (40, 160, 60)


def mean_x(pixel, y, colour):
    """The mean column of the pixels of a colour in a row, None without any."""
    xs = [x for x in range(320) if pixel(x, y) == colour]
    return sum(xs) / len(xs) if xs else None


def check_motion(folder, first, last, failures):
    _, _, before = load_png(os.path.join(folder, first))
    _, _, after = load_png(os.path.join(folder, last))
    for what, y in (("the legacy clip's cube", 4), ("the Animator's cube", 2.5)):
        row = screen(0, y, 0)[1]
        start, end = mean_x(before, row, ORANGE), mean_x(after, row, ORANGE)
        if start is None or end is None or abs(end - start) < FOCAL / 10:
            failures.append(f"{what} did not slide: its row {row} centres {start} and {end}")
    for what, x, z in (("the Rigidbody's box", -1.5, -0.5), ("the Rigidbody2D's box", 1.5, 0)):
        checks = [(before, screen(x, 0.5, z), ORANGE, "starts at y 0.5"), (after, screen(x, 0.5, z), CLEAR_PRIMITIVES, "left y 0.5"),
                  (after, screen(x, -1, z), ORANGE, "lies at y -1"), (after, screen(x, -2, z), GREEN, "lies on its ground")]
        for pixel, point, colour, step in checks:
            if pixel(*point) != colour:
                failures.append(f"{what} {step}: {point} is {pixel(*point)}, not {colour}")


MENU_BUTTON = (60, 200, 260, 280)
MENU_TARGET = (140, 100, 180, 140 + 40)
MENU_LOCKED = (20, 400, 100, 440)
DISABLED_GREY = (100, 100, 100)


def check_menu_frame(folder, name, failures, target_shown):
    _, _, pixel = load_png(os.path.join(folder, name))
    x0, y0, x1, y1 = MENU_BUTTON
    inside = [(x0 + 2, y0 + 2), (x1 - 3, y1 - 3), ((x0 + x1) // 2, (y0 + y1) // 2)]
    beyond = [(x0 - 3, (y0 + y1) // 2), (x1 + 2, (y0 + y1) // 2), ((x0 + x1) // 2, y1 + 2)]
    for point in inside:
        if not is_orange(pixel(*point)):
            failures.append(f"{name}: the button at {point} is {pixel(*point)}, not orange")
    for point in beyond:
        if pixel(*point) != (0, 0, 0):
            failures.append(f"{name}: beside the button, {point} is {pixel(*point)}, not the clear colour")
    x0, y0, x1, y1 = MENU_TARGET
    centre = pixel((x0 + x1) // 2, (y0 + y1) // 2)
    expected = (0, 255, 0) if target_shown else (0, 0, 0)
    if centre != expected:
        failures.append(f"{name}: the target's centre is {centre}, not {expected}")
    x0, y0, x1, y1 = MENU_LOCKED
    locked = pixel((x0 + x1) // 2, (y0 + y1) // 2)
    if max(abs(a - b) for a, b in zip(locked, DISABLED_GREY)) > 2:
        failures.append(f"{name}: the locked button is {locked}, not its disabled grey {DISABLED_GREY}")


BLUE, WHITE, YELLOW, RED, GREEN_FLAG = (0, 0, 255), (255, 255, 255), (255, 255, 0), (255, 0, 0), (0, 255, 0)


def check_sprites(folder, name, failures):
    _, _, pixel = load_png(os.path.join(folder, name))
    on_screen = lambda x, y: (round(160 + 120 * x), round(240 - 120 * y))
    expected = [("Glow's middle", (-0.8, 1), WHITE), ("Glow's transparent corner", (-1.2, 1.4), BLUE),
                ("beyond Glow's square", (-1.1, 1), BLUE), ("inside Glow's square", (-1.0, 1), WHITE),
                ("the tinted Glow", (-0.8, -0.5), YELLOW), ("Flag's left half", (0.675, 1), RED),
                ("Flag's right half", (0.925, 1), GREEN_FLAG), ("beyond Flag", (1.1, 1), BLUE),
                ("above Flag", (0.8, 1.3), BLUE), ("the mirrored Flag's left half", (0.675, -0.5), GREEN_FLAG),
                ("the mirrored Flag's right half", (0.925, -0.5), RED)]
    for what, point, colour in expected:
        at = on_screen(*point)
        if pixel(*at) != colour:
            failures.append(f"{what} at {at} is {pixel(*at)}, not {colour}")
    for x0, x1 in ((20, 40), (88, 100)):
        for x in range(x0, x1):
            r, g, b = pixel(x, 120)
            if b < 254 or abs(r - g) > 1:
                failures.append(f"Glow's edge at ({x}, 120) is {(r, g, b)}: darker than both blue and white")


def main(scene, folder):
    frames = sorted(f for f in os.listdir(folder) if f.startswith("frame-") and f.endswith(".png"))
    failures = []
    if len(frames) < 2:
        failures.append(f"only {len(frames)} frames in {folder}")
    elif scene == "motion":
        check_motion(folder, frames[0], frames[-1], failures)
    elif scene == "sprites":
        check_sprites(folder, frames[-1], failures)
    elif scene == "primitives":
        check_primitives(folder, frames[-1], failures)
    elif scene == "menu":
        check_menu_frame(folder, frames[0], failures, True)
        check_menu_frame(folder, frames[-1], failures, False)
    elif scene == "menu-cancelled":
        check_menu_frame(folder, frames[0], failures, True)
        check_menu_frame(folder, frames[-1], failures, True)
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
