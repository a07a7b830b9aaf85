"""Runs AnimatedCubeCheck.py's checks on hand-made runs: a log and frames
made from Move's curve pass; a log off the curve by 1e-3, a cube that moves
before the transition and a frame whose cube is drawn 3 pixels aside each
fail with their message. Prints "animated cube check: ok" when all hold."""
import os
import struct
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(__file__))
import AnimatedCubeCheck as check  # noqa: E402

WIDTH, HEIGHT, FRAMES, DT = 64, 96, 60, 1.0 / 60.0


def filtered(kind, row, previous):
    """`row` under PNG filter `kind` (0 to 4), 3 bytes a pixel."""
    out = bytearray(len(row))
    for x in range(len(row)):
        a = row[x - 3] if x >= 3 else 0
        b, c = previous[x], previous[x - 3] if x >= 3 else 0
        pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
        paeth = a if pa <= pb and pa <= pc else b if pb <= pc else c
        out[x] = (row[x] - (0, a, b, (a + b) // 2, paeth)[kind]) & 255
    return bytes((kind,)) + bytes(out)


def write_png(path, rows):
    """An RGB PNG whose rows take the five filters in turn (the decoder's cases)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    previous, raw = bytes(len(rows[0])), b""
    for y, row in enumerate(rows):
        raw += filtered(y % 5, row, previous)
        previous = row
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)) +
                  chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def square_frame(path, centre, half=4):
    rows = []
    for y in range(HEIGHT):
        row = bytearray()
        for x in range(WIDTH):
            inside = abs(x + 0.5 - centre[0]) < half and abs(y + 0.5 - centre[1]) < half
            row += bytes((255, 255, 255) if inside else (26, 51, 76))
        rows.append(row)
    write_png(path, rows)


def ideal_positions():
    positions, time = [], 0.0
    for _ in range(FRAMES):
        time += DT
        move_time = time - check.IDLE_LENGTH
        positions.append((check.move_x(move_time) if move_time >= 0.0 else -1.0, 0.0, 0.0))
    return positions


def make_run(folder, positions, frame_shift=None):
    """A log of `positions` and the frames of all but the first two and the
    last, which quits (one square shifted right by frame_shift = (index,
    pixels) when given)."""
    with open(os.path.join(folder, "out.txt"), "w") as out:
        out.write("player start-up line\n")
        for frame, (x, y, z) in enumerate(positions, 1):
            out.write(f"cube {frame} dt {DT!r} t {(frame - 1) * DT!r} x {x!r} y {y!r} z {z!r}\n")
    for index, position in enumerate(positions[2:-1]):
        centre = check.projected(WIDTH, HEIGHT, position)
        if frame_shift and frame_shift[0] == index:
            centre = (centre[0] + frame_shift[1], centre[1])
        square_frame(os.path.join(folder, "frame-%04d.png" % (index + 1)), centre)


def failures_of(positions, frame_shift=None):
    with tempfile.TemporaryDirectory() as folder:
        make_run(folder, positions, frame_shift)
        return check.check(os.path.join(folder, "out.txt"), folder)


def main():
    problems = []
    ideal = ideal_positions()
    if failures_of(ideal):
        problems.append(f"the ideal run fails: {failures_of(ideal)[:3]}")
    off = list(ideal)
    off[40] = (off[40][0] + 1e-3, 0.0, 0.0)
    early = list(ideal)
    early[5] = (-0.99, 0.0, 0.0)
    cases = [("off the curve", off, None, "frame 41: "),
             ("moved early", early, None, "frame 6: (-0.99, 0.0, 0.0) before the transition"),
             ("drawn aside", ideal, (30, 3), "frame-0031.png: cube centroid")]
    for name, positions, shift, expected in cases:
        failures = failures_of(positions, shift)
        if len(failures) != 1 or not failures[0].startswith(expected):
            problems.append(f"{name}: {failures}")
    for problem in problems:
        print(problem)
    print("animated cube check: " + ("ok" if not problems else f"{len(problems)} failures"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
