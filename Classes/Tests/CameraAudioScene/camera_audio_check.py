"""Checks a run of the camera and audio scene:
camera_audio_check.py OUTPUT WAV HERTZ
OUTPUT: the player's output. Each "Camera check: frame WxH pixels N x,row=r/g/b/a ..."
line must hold W * H pixels whose values encode the synthetic camera's
pattern: red the row from the top of the picture (row 0 of the pixels is its
bottom row, so H - 1 - row), blue the column, green the frame number, each
modulo 256, alpha 255; each logged frame's number is the one before plus
one (a read sees the latest frame), and at least three frames are logged. WAV: the sound (32-bit float); from 20 ms after its
first sound its zero crossings must give HERTZ within 2 %. Prints
"camera and audio: ok" and exits 0 when everything holds."""
import os
import re
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from ToneWav import float_wav, zero_crossing_hertz  # noqa: E402


def frames(text):
    found = []
    for line in text.splitlines():
        match = re.search(r"Camera check: frame (\d+)x(\d+) pixels (\d+)((?: \d+,\d+=\d+/\d+/\d+/\d+)+)", line)
        if match:
            width, height, count = (int(match.group(i)) for i in (1, 2, 3))
            samples = [tuple(int(v) for v in re.split(r"[,=/]", place)) for place in match.group(4).split()]
            found.append((width, height, count, samples))
    return found


def check_camera(text):
    logged = frames(text)
    if len(logged) < 3:
        sys.exit(f"camera: {len(logged)} frames logged, expected at least 3")
    first_number = logged[0][3][0][3]
    for index, (width, height, count, samples) in enumerate(logged):
        number = first_number + index
        if count != width * height:
            sys.exit(f"camera: frame {number} has {count} pixels for {width}x{height}")
        for x, row, r, g, b, a in samples:
            expected = ((height - 1 - row) & 0xFF, number & 0xFF, x & 0xFF, 255)
            if (r, g, b, a) != expected:
                sys.exit(f"camera: frame {number} pixel {x},{row} is {(r, g, b, a)}, expected {expected}")


def check_audio(path, hertz):
    rate, left = float_wav(path)
    first = next((i for i, sample in enumerate(left) if abs(sample) > 1e-4), None)
    if first is None:
        sys.exit("audio: silence")
    heard = left[first + rate // 50:]
    if len(heard) < rate // 20:
        sys.exit(f"audio: only {len(heard)} frames of sound")
    measured = zero_crossing_hertz(heard, rate)
    if abs(measured - hertz) > 0.02 * hertz:
        sys.exit(f"audio: {measured:.1f} Hz, expected {hertz}")


check_camera(open(sys.argv[1], errors="replace").read())
check_audio(sys.argv[2], float(sys.argv[3]))
print("camera and audio: ok")
