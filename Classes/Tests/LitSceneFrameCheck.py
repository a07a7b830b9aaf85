"""Checks a presented frame of the sample's lit scene (320 x 480 PNG):
the background keeps the camera's clear colour, the sphere in the middle is
brighter on the key light's side (upper left) than on the far side (lower
right), and the two cubes beside it are drawn in their colours.
Exit status 0 when all hold; the failing checks are printed otherwise."""
import struct
import sys
import zlib


def png_data(path):
    """Width, height, bytes a pixel and the filtered rows (each led by its
    filter byte) of an 8-bit RGB or RGBA PNG."""
    data = open(path, "rb").read()
    offset, chunks = 8, b""
    while offset < len(data):
        length = struct.unpack(">I", data[offset:offset + 4])[0]
        kind = data[offset + 4:offset + 8]
        if kind == b"IHDR":
            width, height, _, color_type = struct.unpack(">IIBB", data[offset + 8:offset + 18])
        elif kind == b"IDAT":
            chunks += data[offset + 8:offset + 8 + length]
        offset += 12 + length
    return width, height, {2: 3, 6: 4}[color_type], zlib.decompress(chunks)


def add_bytes(a, b, size):
    """Byte-wise sums modulo 256 of two rows held as integers of `size` bytes."""
    low = int.from_bytes(b"\x7f" * size, "big")
    return ((a & low) + (b & low)) ^ ((a ^ b) & ~low & ((1 << 8 * size) - 1))


def unfilter_row(kind, line, previous, bpp):
    """One PNG row without its filter; None (no filter), Sub and Up work on
    whole rows as integers (Sub as a prefix sum in doubling steps), Average
    and Paeth byte by byte."""
    size = len(line)
    if kind == 0:
        return line
    if kind in (1, 2):
        value = int.from_bytes(line, "big")
        if kind == 2:
            return add_bytes(value, int.from_bytes(previous, "big"), size).to_bytes(size, "big")
        shift = bpp
        while shift < size:
            value = add_bytes(value, value >> 8 * shift, size)
            shift *= 2
        return value.to_bytes(size, "big")
    out = bytearray(line)
    for x in range(size):
        a = out[x - bpp] if x >= bpp else 0
        b, c = previous[x], previous[x - bpp] if x >= bpp else 0
        if kind == 3:
            out[x] = (out[x] + (a + b) // 2) & 255
        else:
            pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
            out[x] = (out[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    return bytes(out)


def png_rows(path):
    """Width, height, bytes a pixel and the rows (top first) of an 8-bit RGB
    or RGBA PNG."""
    width, height, bpp, raw = png_data(path)
    stride = width * bpp
    rows, previous = [], bytes(stride)
    for y in range(height):
        start = y * (stride + 1)
        previous = unfilter_row(raw[start], raw[start + 1:start + 1 + stride], previous, bpp)
        rows.append(previous)
    return width, height, bpp, rows


def load_png(path):
    """Width, height and a reader of the (r, g, b) at a pixel (from the top
    left corner) of an 8-bit RGB or RGBA PNG."""
    width, height, bpp, rows = png_rows(path)
    return width, height, lambda x, y: tuple(rows[y][x * bpp:x * bpp + 3])


def main(path):
    width, height, pixel = load_png(path)
    failures = []
    if (width, height) != (320, 480):
        failures.append(f"size {width} x {height}")
    for corner in [(0, 0), (319, 0), (0, 479), (319, 479)]:
        r, g, b = pixel(*corner)
        if (r, b) != (51, 102) or g not in (76, 77):
            failures.append(f"background at {corner} is {(r, g, b)}")
    lit, far = sum(pixel(135, 215)), sum(pixel(185, 265))
    if lit <= far + 100:
        failures.append(f"sphere lit side {pixel(135, 215)} not brighter than far side {pixel(185, 265)}")
    r, g, b = pixel(40, 270)
    if not (r > g > b):
        failures.append(f"orange cube at (40, 270) is {(r, g, b)}")
    r, g, b = pixel(280, 270)
    if not (g > r and g > b):
        failures.append(f"green cube at (280, 270) is {(r, g, b)}")
    return report("lit scene frame", failures)


def colour_failures(path, expected, tolerance):
    """The places of a frame whose colour is off its expected one by more than
    `tolerance` in a channel: `expected` holds (label, (x, y), (r, g, b))."""
    _, _, pixel = load_png(path)
    failures = []
    for label, point, colour in expected:
        got = pixel(*point)
        if max(abs(a - b) for a, b in zip(got, colour)) > tolerance:
            failures.append(f"{label}{point}: {got}, expected {colour}")
    return failures


def report(check, failures):
    """Prints each failure, then "<check>: ok" or "<check>: wrong"; the exit status."""
    for failure in failures:
        print(failure)
    print(check + ": " + ("ok" if not failures else "wrong"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
