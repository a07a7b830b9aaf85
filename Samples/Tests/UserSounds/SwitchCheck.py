"""Checks a sound switch the player wrote with --audio-wav: where the first
tone ends and the others begin (SwitchScene.txt).
Usage: SwitchCheck.py FILE ENDING-HERTZ STARTING-HERTZ...
Each tone's level is followed in windows of 2 ms, a quarter window apart
(the tones are multiples of 500 Hz, so a window holds whole cycles of each
and one tone is not read into another):
the ending tone's last window at half its loudest level or more, and each
starting tone's first, must all lie within 2 ms of one another, between
0.1 s and 0.2 s (the cue frame's time). Prints the instants and "switch:
ok" when they hold."""
import math
import os
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "Classes", "Tests"))
from ToneWav import float_wav  # noqa: E402


def amplitudes(samples, rate, hertz):
    """(seconds, amplitude of the tone) per window."""
    window = rate // 500
    step = 2 * math.pi * hertz / rate
    found = []
    for start in range(0, len(samples) - window, window // 4):
        part = samples[start:start + window]
        real = sum(x * math.cos(step * (start + i)) for i, x in enumerate(part))
        imaginary = sum(x * math.sin(step * (start + i)) for i, x in enumerate(part))
        found.append((start / rate, 2 * math.hypot(real, imaginary) / window))
    return found


def main(path, ending, starting):
    rate, samples = float_wav(path)
    samples = samples[:rate // 2]
    instants = {}
    levels = amplitudes(samples, rate, ending)
    loud = max(a for _, a in levels)
    instants[ending] = max(t for t, a in levels if a >= loud / 2)
    for hertz in starting:
        levels = amplitudes(samples, rate, hertz)
        loud = max(a for _, a in levels)
        instants[hertz] = min(t for t, a in levels if a >= loud / 2)
    for hertz, seconds in instants.items():
        print(f"{hertz:g} Hz {'ends' if hertz == ending else 'starts'} at {seconds:.4f} s")
    times = list(instants.values())
    if max(times) - min(times) > 0.002 or min(times) < 0.1 or max(times) > 0.2:
        sys.exit("switch: the changes are heard apart or away from the cue frame")
    print("switch: ok")


if __name__ == "__main__":
    main(sys.argv[1], float(sys.argv[2]), [float(h) for h in sys.argv[3:]])
