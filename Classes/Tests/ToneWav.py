"""Writes a test tone, or checks the tone a player run wrote with --audio-wav.
Usage: ToneWav.py write FILE HERTZ SECONDS   (16-bit mono, 48000 Hz, amplitude 0.5)
       ToneWav.py check FILE HERTZ            (32-bit float, any rate and channels)
`check` measures the first channel from a tenth of a second on: its zero
crossings must give the frequency within 2 % and its RMS that of a sine of
amplitude 0.5 within 10 %; it prints "tone: ok" and exits 0 when both hold.
The other checks of player sound use its WAV reader and frequency measure."""
import math
import struct
import sys
import wave


def write(path, hertz, seconds):
    rate = 48000
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        frames = int(rate * seconds)
        out.writeframes(b"".join(struct.pack("<h", int(16383 * math.sin(2 * math.pi * hertz * i / rate)))
                                 for i in range(frames)))


def float_wav(path):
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
    return rate, samples[::channels]


def zero_crossing_hertz(samples, rate):
    crossings = sum(1 for a, b in zip(samples, samples[1:]) if (a < 0) != (b < 0))
    return crossings / 2 / (len(samples) / rate)


def check(path, hertz):
    rate, left = float_wav(path)
    left = left[rate // 10:]
    if len(left) < rate // 2:
        sys.exit(f"tone: only {len(left)} frames after the first tenth of a second")
    measured = zero_crossing_hertz(left, rate)
    rms = math.sqrt(sum(x * x for x in left) / len(left))
    if abs(measured - hertz) > 0.02 * hertz or abs(rms - 0.5 / math.sqrt(2)) > 0.1 * 0.5 / math.sqrt(2):
        sys.exit(f"tone: {measured:.1f} Hz at RMS {rms:.3f}, expected {hertz} Hz at {0.5 / math.sqrt(2):.3f}")
    print("tone: ok")


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2], float(sys.argv[3]), float(sys.argv[4]))
    else:
        check(sys.argv[2], float(sys.argv[3]))
