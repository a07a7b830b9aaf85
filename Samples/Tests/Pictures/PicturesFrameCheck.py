"""Checks the last presented frame of the pictures scene (Pictures.txt;
argument: the frames folder): each picture's top and bottom band in its
colours, within a few levels (JPEG bands within the codec's loss), the top
band above the bottom one, transparent texels showing the blue clear colour
and half-transparent ones blending with it. Exit status 0 when all hold;
the failing checks are printed otherwise."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

BLUE = (0, 0, 255)
# picture, its centre in world units, its top and bottom colour as shown, levels allowed
PICTURES = [
    ("sRGB-tagged PNG", (-0.7, 1.3), (200, 100, 50), (30, 160, 220), 2),
    ("palette PNG with transparency", (0.7, 1.3), (240, 200, 40), BLUE, 2),
    ("16-bit grey PNG with alpha", (-0.7, 0.2), (128, 128, 128), (128, 128, 255), 2),
    ("CMYK JPEG", (0.7, 0.2), (55, 155, 205), (128, 128, 128), 8),
    ("YCCK JPEG", (-0.7, -0.9), (55, 155, 205), (128, 128, 128), 8),
    ("progressive 4:2:2 JPEG with restart markers", (0.7, -0.9), (230, 120, 40), (20, 140, 150), 8),
]
BAND = 0.1875  # a band's centre from the picture's centre, in units (18 texels at 24 a unit, halved twice)


def main(folder):
    frames = sorted(f for f in os.listdir(folder) if f.startswith("frame-") and f.endswith(".png"))
    if not frames:
        return report("pictures frame", [f"no frames in {folder}"])
    _, _, pixel = load_png(os.path.join(folder, frames[-1]))
    failures = []
    for name, (x, y), top, bottom, levels in PICTURES:
        for band, dy, colour in (("top", BAND, top), ("bottom", -BAND, bottom)):
            at = (round(160 + 120 * x), round(240 - 120 * (y + dy)))
            shown = pixel(*at)[:3]
            if any(abs(a - b) > levels for a, b in zip(shown, colour)):
                failures.append(f"{name}'s {band} band at {at} is {shown}, not {colour}")
    return report("pictures frame", failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
