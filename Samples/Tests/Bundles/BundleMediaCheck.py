"""Checks a run of the bundle-media scene (BundleMedia.txt): the crate from
the bundle shows the texels of its picture in the last presented frame (the
centre of its front face and its border, the background around it), and the
tone it plays from the bundle's clip is heard at the written pitch and
level for most of a second from its start.
Usage: BundleMediaCheck.py FRAMES_FOLDER SOUND_WAV
Prints each failure, then "bundle media: ok" or "bundle media: wrong"."""
import glob
import math
import os
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402
from ToneWav import FULL_RMS, float_wav, zero_crossing_hertz  # noqa: E402

BACKGROUND = (26, 51, 76)  # the camera's clear colour 0.1 0.2 0.3
BORDER, CENTRE = (200, 120, 40), (60, 160, 220)  # Crate.png's texels
PLACES = [((160, 240), CENTRE), ((160, 120), BORDER), ((5, 5), BACKGROUND)]  # from the top left
TONE_HERTZ = 1000
HEARD_SECONDS = 0.8


def check_frame(folder, failures):
    frames = sorted(glob.glob(os.path.join(folder, "frame-*.png")))
    if not frames:
        failures.append("no frame presented")
        return
    _, _, pixel = load_png(frames[-1])
    for place, expected in PLACES:
        if pixel(*place) != expected:
            failures.append(f"{os.path.basename(frames[-1])}: {pixel(*place)} at {place}, expected {expected}")


def check_sound(path, failures):
    rate, left = float_wav(path)
    start = next((i for i, x in enumerate(left) if abs(x) > 0.05), None)
    if start is None:
        failures.append("the tone is not heard")
        return
    window = left[start + rate // 20:start + rate // 20 + int(HEARD_SECONDS * rate)]
    if len(window) < int(HEARD_SECONDS * rate):
        failures.append(f"the sound ends {len(left) - start} frames after the tone starts")
        return
    hertz = zero_crossing_hertz(window, rate)
    rms = math.sqrt(sum(x * x for x in window) / len(window))
    if abs(hertz - TONE_HERTZ) > 0.02 * TONE_HERTZ or abs(rms - FULL_RMS) > 0.1 * FULL_RMS:
        failures.append(f"the tone is {hertz:.1f} Hz at RMS {rms:.4f}, expected {TONE_HERTZ} Hz at {FULL_RMS:.4f}")


def main(folder, sound):
    failures = []
    check_frame(folder, failures)
    check_sound(sound, failures)
    return report("bundle media", failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
