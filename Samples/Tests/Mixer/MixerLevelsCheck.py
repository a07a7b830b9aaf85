"""Checks the levels of the tones in a WAV the player wrote with --audio-wav.
Usage: MixerLevelsCheck.py FILE [--channel N] HERTZ:LOWEST:HIGHEST... [--channel N ...]
Each tone's level is measured on the first channel, or on the channel
(0 left, 1 right) of the last --channel before it, from 0.1 s to 0.9 s (a
whole number of cycles of every tone the scene plays, so one tone's level
is not read into another's) as the amplitude of that frequency against the
written tones' 0.5, in dB; it must lie between LOWEST and HIGHEST (either
may be empty: no bound). Prints each measure and "mixer levels: ok" when
all hold."""
import math
import os
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "Classes", "Tests"))
from ToneWav import float_wav  # noqa: E402

WRITTEN_AMPLITUDE = 0.5


def level(samples, rate, hertz):
    step = 2 * math.pi * hertz / rate
    real = sum(x * math.cos(step * i) for i, x in enumerate(samples))
    imaginary = sum(x * math.sin(step * i) for i, x in enumerate(samples))
    amplitude = 2 * math.hypot(real, imaginary) / len(samples)
    return 20 * math.log10(amplitude / WRITTEN_AMPLITUDE) if amplitude > 0 else -math.inf


def measured_span(path, channel):
    rate, heard = float_wav(path, channel)
    samples = heard[rate // 10:rate // 10 + int(0.8 * rate)]
    if len(samples) < int(0.8 * rate):
        sys.exit(f"mixer levels: the sound ends before 0.9 s ({len(heard)} frames)")
    return rate, samples


def main(path, arguments):
    channel = 0
    rate, samples = measured_span(path, channel)
    failed = False
    arguments = iter(arguments)
    for bound in arguments:
        if bound == "--channel":
            channel = int(next(arguments))
            rate, samples = measured_span(path, channel)
            continue
        hertz, lowest, highest = bound.split(":")
        heard = level(samples, rate, float(hertz))
        ok = (lowest == "" or heard >= float(lowest)) and (highest == "" or heard <= float(highest))
        where = f" (channel {channel})" if channel else ""
        print(f"{hertz} Hz{where}: {heard:.2f} dB, expected {lowest or '-inf'}..{highest or 'inf'}" +
              ("" if ok else " FAILED"))
        failed = failed or not ok
    if failed:
        sys.exit("mixer levels: failed")
    print("mixer levels: ok")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
