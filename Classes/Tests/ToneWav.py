"""Writes a test tone, or checks the tone a player run wrote with --audio-wav.
Usage: ToneWav.py write FILE HERTZ SECONDS [RIGHT-HERTZ [MORE-HERTZ]...]
                         (16-bit, 48000 Hz, amplitude 0.5; mono, or stereo with
                         the second tone on the right channel, or one channel
                         a tone in the file's channel order)
       ToneWav.py check FILE HERTZ [DECIBELS] (32-bit float, any rate and channels)
       ToneWav.py pitches FILE FROM-TO:HERTZ...
`check` measures the first channel from a tenth of a second on: its zero
crossings must give the frequency within 2 % and its RMS that of a sine of
amplitude 0.5 within 10 % or, when DECIBELS is given, at that level against
it within 0.3 dB; it prints "tone: ok" and exits 0 when both hold.
`pitches` measures the first channel's frequency between FROM and TO
seconds for each window given: each must be within 1 % of its HERTZ; it
prints each window's measure and "pitches: ok" when all hold.
The other checks of player sound use its WAV reader and frequency measure."""
import math
import struct
import sys
import wave


def write(path, hertz, seconds, *more_hertz):
    rate = 48000
    tones = [hertz, *more_hertz]
    with wave.open(path, "wb") as out:
        out.setnchannels(len(tones))
        out.setsampwidth(2)
        out.setframerate(rate)
        frames = int(rate * seconds)
        out.writeframes(b"".join(struct.pack("<h", int(16383 * math.sin(2 * math.pi * tone * i / rate)))
                                 for i in range(frames) for tone in tones))


def float_wav(path, channel=0):
    """The rate and the samples of one channel (the first by default)."""
    data = open(path, "rb").read()
    offset, channels, rate, samples = 12, 0, 0, None
    while offset + 8 <= len(data):
        kind, size = data[offset:offset + 4], struct.unpack("<I", data[offset + 4:offset + 8])[0]
        body = data[offset + 8:offset + 8 + size]
        if kind == b"fmt ":
            channels, rate = struct.unpack("<HI", body[2:8])
        elif kind == b"data":
            samples = struct.unpack(f"<{len(body) // 4}f", body[:len(body) // 4 * 4])
        offset += 8 + size + (size & 1)
    if samples is None or channels == 0:
        sys.exit(f"{path} has no float samples")
    if channel >= channels:
        sys.exit(f"{path} has {channels} channels, no channel {channel}")
    return rate, samples[channel::channels]


def zero_crossing_hertz(samples, rate):
    crossings = sum(1 for a, b in zip(samples, samples[1:]) if (a < 0) != (b < 0))
    return crossings / 2 / (len(samples) / rate)


FULL_RMS = 0.5 / math.sqrt(2)   # the written tone's


def check(path, hertz, decibels=None):
    rate, left = float_wav(path)
    left = left[rate // 10:]
    if len(left) < rate // 2:
        sys.exit(f"tone: only {len(left)} frames after the first tenth of a second")
    measured = zero_crossing_hertz(left, rate)
    rms = math.sqrt(sum(x * x for x in left) / len(left))
    if decibels is None:
        level_ok = abs(rms - FULL_RMS) <= 0.1 * FULL_RMS
    else:
        level_ok = rms > 0 and abs(20 * math.log10(rms / FULL_RMS) - decibels) <= 0.3
    if abs(measured - hertz) > 0.02 * hertz or not level_ok:
        heard = f"{20 * math.log10(rms / FULL_RMS):.2f} dB" if rms > 0 else "silence"
        expected = f"{decibels} dB" if decibels is not None else f"RMS {FULL_RMS:.3f}"
        sys.exit(f"tone: {measured:.1f} Hz at RMS {rms:.5f} ({heard}), expected {hertz} Hz at {expected}")
    print("tone: ok")


def pitches(path, windows):
    rate, left = float_wav(path)
    failed = False
    for window in windows:
        span, hertz = window.split(":")
        start, end = (float(t) for t in span.split("-"))
        samples = left[int(start * rate):int(end * rate)]
        if len(samples) < int((end - start) * rate):
            sys.exit(f"pitches: the sound ends before {end} s")
        measured = zero_crossing_hertz(samples, rate)
        print(f"pitch {start}-{end} s: {measured:.1f} Hz, expected {float(hertz):.1f} Hz")
        failed |= abs(measured - float(hertz)) > 0.01 * float(hertz)
    if failed:
        sys.exit("pitches: a window is off by more than 1 %")
    print("pitches: ok")


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2], float(sys.argv[3]), float(sys.argv[4]), *map(float, sys.argv[5:]))
    elif sys.argv[1] == "pitches":
        pitches(sys.argv[2], sys.argv[3:])
    else:
        check(sys.argv[2], float(sys.argv[3]), float(sys.argv[4]) if len(sys.argv) > 4 else None)
