"""Checks the legacy particle burst on the player (Samples/Tests/LegacyParticles):
its output (first argument) and its first presented frame (second argument).
The ten particles of size 1 sit at the origin, 10 in front of the camera: the
frame's centre must be the particles' red and a corner the background. The
log must show the burst's game object destroyed about its particles' 0.5 s
life after it woke: not before, and at most three frames later (the object
goes the frame after its last particle dies), the frame time being the
logged game time over the logged frame count.
Exit status 0 when all hold; the failing checks are printed otherwise."""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402


def main(log_path, frame_path):
    failures = []
    width, height, pixel = load_png(frame_path)
    r, g, b = pixel(width // 2, height // 2)
    if not (r > 200 and g < 40 and b < 40):
        failures.append(f"centre is {(r, g, b)}, not the particles' red")
    corner = pixel(4, 4)
    if corner[0] > 60:
        failures.append(f"corner is {corner}, not the background")
    text = open(log_path).read()
    awake = re.findall(r"burst awake ([0-9.eE+-]+)", text)
    destroyed = re.findall(r"burst destroyed ([0-9.eE+-]+) frame ([0-9]+)", text)
    if len(awake) != 1 or len(destroyed) != 1:
        failures.append(f"awake {awake}, destroyed {destroyed}: expected one each")
    else:
        time, frame = float(destroyed[0][0]), int(destroyed[0][1])
        life = time - float(awake[0])
        if not 0.5 <= life <= 0.5 + 3.0 * time / frame:
            failures.append(f"destroyed {life} s after waking, not about 0.5 s")
    return report("legacy particles", failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
