"""Checks the last frames of two runs of the trough scene (TroughScene.txt,
trough-hold.events), one with ticks as fast as the frames are made and one
paced to 20 ticks a second, three times slower than game time. A press held
one second on the trough pages the thumb by 0.9 at once, then once a frame
from 250 ms on (every 30 ms, at most once a repaint): 23 pages, value 20.7,
which puts the thumb's fill (112, 112, 112) at x 71..82 on row 30 of the
300-pixel track. Both runs show exactly that: a held control steps by the
engine's clock, which a repeatable run steps with game time.
Exit status 0 when it holds; the failing checks are printed otherwise."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

THUMB = (112, 112, 112)
ROW = 30
EXPECTED = (71, 82)  # the thumb fill's first and last column


def thumb_columns(folder):
    last = sorted(name for name in os.listdir(folder) if name.startswith("frame-"))[-1]
    width, _, pixel = load_png(os.path.join(folder, last))
    columns = [x for x in range(width) if tuple(pixel(x, ROW)) == THUMB]
    return (columns[0], columns[-1]) if columns else None


def main(fast, paced):
    failures = []
    for name, folder in (("fast", fast), ("paced", paced)):
        found = thumb_columns(folder)
        if found != EXPECTED:
            failures.append(f"{name} run: the thumb's fill covers {found}, not {EXPECTED}")
    return report("gui trough frames", failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
