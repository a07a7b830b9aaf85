"""Checks the presented frames of a run that rotates the device to landscape
and back (FOLDER/frame-NNNN.png): each frame is portrait (320 x 480) or
landscape (480 x 320), both shapes occur with portrait last, and every frame
shows the scene: at least 90 % as many pixels that are not black as the
first frame (a surface rebuilt without the engine drawing into it shows a
black frame). Exit status 0 with "rotation frames: ok" when all hold; the
failing frames are printed otherwise."""
import os
import sys

from LitSceneFrameCheck import load_png

SHAPES = {(320, 480): "portrait", (480, 320): "landscape"}
KEPT_SHARE = 0.9


def lit_share(path):
    width, height, pixel = load_png(path)
    samples = [pixel(x, y) for y in range(0, height, 4) for x in range(0, width, 4)]
    return (width, height), sum(1 for colour in samples if colour != (0, 0, 0)) / len(samples)


def main():
    folder = sys.argv[1]
    names = sorted(name for name in os.listdir(folder) if name.startswith("frame-") and name.endswith(".png"))
    frames = [(name,) + lit_share(os.path.join(folder, name)) for name in names]
    failures = []
    if not frames:
        failures.append("no presented frames")
    else:
        shapes = [SHAPES.get(size) for _, size, _ in frames]
        if None in shapes or "landscape" not in shapes or shapes[-1] != "portrait":
            failures.append(f"frame shapes: {[size for _, size, _ in frames]}")
        first = frames[0][2]
        for name, size, share in frames:
            if share < KEPT_SHARE * first:
                failures.append(f"{name} ({size[0]} x {size[1]}): {share:.3f} of it is not black, the first frame {first:.3f}")
    if failures:
        print("rotation frames: failed\n" + "\n".join(failures))
        return 1
    print("rotation frames: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
