"""Checks the length of a WAV file the player wrote with --audio-wav: it
lasts the given number of frame times (seconds each) at the file's own
rate, within one mixer block (1024 sample frames).
Usage: WavLengthCheck.py FILE FRAMES FRAME_SECONDS
Prints "wav length: ok" and exits 0 when it holds."""
import struct
import sys

BLOCK = 1024


def wav_facts(path):
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path} is not a WAV file")
    offset, channels, rate, width, frames = 12, 0, 0, 0, None
    while offset + 8 <= len(data):
        kind, size = data[offset:offset + 4], struct.unpack("<I", data[offset + 4:offset + 8])[0]
        if kind == b"fmt ":
            channels, rate = struct.unpack("<HI", data[offset + 10:offset + 16])
            width = struct.unpack("<H", data[offset + 22:offset + 24])[0] // 8
        elif kind == b"data":
            frames = size // (channels * width)
        offset += 8 + size + (size & 1)
    if frames is None:
        sys.exit(f"{path} has no data")
    return rate, frames


def main():
    path, count, seconds = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
    rate, frames = wav_facts(path)
    expected = count * seconds * rate
    if abs(frames - expected) > BLOCK:
        sys.exit(f"wav length: {frames} frames at {rate} Hz, expected {expected:.0f} within {BLOCK}")
    print("wav length: ok")


main()
