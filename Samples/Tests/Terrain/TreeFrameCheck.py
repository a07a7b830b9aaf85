"""Checks two presented frames (320 x 480 PNG, y down) of the grove
(TerrainGrove.txt.in): mesh trees drawn with the built-in bark shader.
  calm FRAME LATER   in FRAME each tree's face towards the camera shows its
                     tint exactly (the sun gives it 1 of its light) up to
                     the height its scale gives it, the sky above and the
                     ground beside it (the ferns' leaves cut where their
                     texture is clear: sky there, the far fern's billboard
                     cut as its leaves are; the far tree's billboard in its
                     tint too: its picture was drawn lit white, by the
                     bark's billboard shader); nothing is magenta (no shader
                     failed); LATER is the same picture (no wind: the trees
                     stand still);
  windy FRAME LATER  the trees' pictures differ between the two frames (the
                     wind sways them), and nothing is magenta;
  ambient FRAME LATER the calm grove under a sun of half the light and a
                     flat ambient light of a quarter: the near trees' faces
                     and the far tree's billboard each show its tint times
                     0.75, the billboard's picture lit by the same ambient
                     light as the mesh trees; nothing is magenta and the
                     trees stand still;
  shaded FRAME LATER the sun from the left casts the trees' shadows on the
                     ground to their right, as long as they are high (the
                     green tree's six), the ground there at half its light
                     (the shadow strength 0.5); nothing is magenta and the
                     trees stand still.
Exit status 0 when all hold; the failing checks are printed otherwise."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

SKY = (102, 153, 230)
GROUND = (100, 100, 100)  # the stone layer under the Standard terrain shader
GREEN, BLUE, WHITE, ORANGE, YELLOW = (60, 200, 60), (60, 60, 220), (255, 255, 255), (220, 120, 40), (230, 230, 60)
MAGENTA = (255, 0, 255)
# (x, y) and the colour expected there in a calm frame: inside each tree's
# face, and just beyond it where its mesh's own size (a unit cube) or
# another scale would have reached.
CALM = [((55, 135), GREEN), ((30, 200), GREEN), ((80, 200), GREEN), ((55, 235), GREEN), ((55, 118), SKY),
        ((20, 200), GROUND),
        ((160, 110), BLUE), ((160, 220), BLUE), ((148, 150), SKY), ((172, 150), SKY), ((160, 96), SKY),
        ((266, 200), WHITE), ((250, 230), WHITE), ((266, 265), WHITE), ((266, 186), GROUND), ((305, 230), GROUND),
        ((228, 180), YELLOW), ((238, 175), YELLOW), ((252, 180), SKY), ((232, 160), SKY),
        ((238, 150), YELLOW), ((247, 150), SKY), ((238, 126), SKY),
        ((119, 150), ORANGE), ((119, 175), ORANGE), ((100, 165), SKY), ((138, 165), SKY), ((119, 138), SKY),
        ((160, 400), GROUND), ((160, 40), SKY)]
SHADOW = (50, 50, 50)
# (x, y) and the colour expected there in the shaded frame: in the green
# and the white trees' shadows, and on open ground beyond them.
SHADED = [((110, 242), SHADOW), ((150, 242), SHADOW), ((195, 242), SHADOW), ((215, 242), GROUND),
          ((150, 233), GROUND), ((150, 252), GROUND), ((306, 268), SHADOW), ((150, 300), GROUND)]
# (x, y) and the colour expected there under the ambient light: inside the
# green and blue mesh trees' faces and the orange billboard.
LIT = [((55, 135), GREEN), ((80, 200), GREEN), ((160, 220), BLUE), ((119, 150), ORANGE), ((119, 175), ORANGE)]
# The region (x0, y0, x1, y1) the trees stand in.
TREES = (0, 60, 320, 300)


def near(rgb, want, tolerance=3):
    return all(abs(c - w) <= tolerance for c, w in zip(rgb, want))


def magenta_pixels(width, height, pixel):
    return [(x, y) for y in range(0, height, 2) for x in range(0, width, 2) if tuple(pixel(x, y)[:3]) == MAGENTA]


def differing_pixels(first, later, region):
    x0, y0, x1, y1 = region
    return [(x, y) for y in range(y0, y1) for x in range(x0, x1) if first(x, y)[:3] != later(x, y)[:3]]


def check(kind, first_path, later_path):
    width, height, first = load_png(first_path)
    later_width, later_height, later = load_png(later_path)
    if (width, height) != (320, 480) or (later_width, later_height) != (320, 480):
        return [f"sizes {width} x {height} and {later_width} x {later_height}"]
    failures = []
    for frame, pixel in ((first_path, first), (later_path, later)):
        magenta = magenta_pixels(width, height, pixel)
        if magenta:
            failures.append(f"{os.path.basename(frame)} is magenta at {len(magenta)} places, first {magenta[0]}")
    moved = differing_pixels(first, later, TREES)
    if kind in ("calm", "shaded", "ambient"):
        expected = {"calm": CALM, "shaded": SHADED}.get(kind) or [
            (at, tuple(round(c * 0.75) for c in colour)) for at, colour in LIT]
        for (x, y), colour in expected:
            if not near(first(x, y)[:3], colour):
                failures.append(f"({x}, {y}) should be {colour}, is {first(x, y)}")
        if moved:
            failures.append(f"the trees moved without wind: {len(moved)} pixels differ, first {moved[0]}")
    elif len(moved) < 50:
        failures.append(f"the wind does not sway the trees: {len(moved)} pixels differ")
    return failures


def main(kind, first_path, later_path):
    return report(f"trees {kind}", check(kind, first_path, later_path))


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
