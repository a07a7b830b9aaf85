"""Checks the grayscale effect on screen: every pixel of the effect's
frame has R = G = B (within 1) and the frame is not flat; the frame of
the folder without the effect's shader equals, pixel by pixel, the frame
of the folder with the effect disabled, and is not grey.
Usage: ScreenCheck.py EFFECT.png NO_SHADER.png NO_EFFECT.png; exit status 0
and "grayscale screen: ok" when all hold."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png  # noqa: E402


def pixels(path):
    width, height, pixel = load_png(path)
    return [pixel(x, y) for y in range(height) for x in range(width)]


def main(effect_path, no_shader_path, no_effect_path):
    effect, no_shader, no_effect = pixels(effect_path), pixels(no_shader_path), pixels(no_effect_path)
    coloured = [p for p in effect if max(p) - min(p) > 1]
    if coloured:
        print("not grey: %d pixels, the first %s" % (len(coloured), coloured[0]))
        return 1
    if max(p[0] for p in effect) - min(p[0] for p in effect) < 20:
        print("the grey frame is flat")
        return 1
    if no_shader != no_effect:
        different = sum(1 for a, b in zip(no_shader, no_effect) if a != b)
        print("without its shader the frame differs from the plain frame in %d pixels" % different)
        return 1
    if not any(max(p) - min(p) > 100 for p in no_effect):
        print("the plain frame shows no colour")
        return 1
    print("grayscale screen: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
