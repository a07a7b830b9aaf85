"""Builds every description example of docs/scenes.md with the
data builder command: each indented block that starts with a statement (and
is not the grammar, whose lines hold <placeholders>), after the records the
page declares for its examples (those of its first two record blocks, less
any the example declares itself) and, when it names no file, in a file
"mainData". The files the examples read (Crate.png, Glow.png,
Unlit.shader, tone.wav, the Scripts folder with Rotator.cs, and the
checkout's ScriptApi and Resources folders for the image effects' shaders)
are made, copied or linked into the folder each example is built from.
Usage: ManualExamplesCheck.py <kyvex-databuilder> <Managed folder> <built-in resources> <source root>
Prints "manual examples: ok" when every example builds; the failing ones
with the builder's message otherwise."""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

STATEMENTS = {"file", "managers", "external", "script", "scripts", "struct", "object", "mesh", "shader",
              "texture", "pixels", "sprite", "font", "guiskin", "audio", "terrain", "occlusion", "navmesh",
              "clip", "avatar", "controller", "package", "mixer", "mixergroup", "mixersnapshot"}


def indented_blocks(text):
    blocks, current = [], []
    for line in text.split("\n") + ["end of the page"]:
        if line.startswith("    ") or (current and not line.strip()):
            current.append(line[4:])
        elif current:
            blocks.append("\n".join(current).strip("\n") + "\n")
            current = []
    return blocks


def first_word(block):
    for line in block.split("\n"):
        if line.strip() and not line.strip().startswith("#"):
            return line.split()[0], line
    return "", ""


def is_example(block):
    word, line = first_word(block)
    return word in STATEMENTS and "<" not in line


def structs_of(block):
    """The struct declarations of a block: name -> text."""
    return {m.group(1): m.group(0) for m in re.finditer(r"^struct (\S+).*?^end\n", block, re.M | re.S)}


def write_tone(path):
    frames = 2205
    with open(path, "wb") as out:
        out.write(b"RIFF" + struct.pack("<I", 36 + frames * 2) + b"WAVEfmt ")
        out.write(struct.pack("<IHHIIHH", 16, 1, 1, 22050, 44100, 2, 16))
        out.write(b"data" + struct.pack("<I", frames * 2))
        for frame in range(frames):
            out.write(struct.pack("<h", 6000 if frame % 50 < 25 else -6000))


def write_glow(path, size=32):
    """A white glow on black, an RGB PNG."""
    rows = b""
    for y in range(size):
        rows += b"\0"
        for x in range(size):
            d = min(1.0, ((x - size / 2 + 0.5) ** 2 + (y - size / 2 + 0.5) ** 2) ** 0.5 / (size / 2))
            rows += bytes([int(255 * (1 - d) ** 2)] * 3)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)) +
                  chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def make_inputs(folder, root):
    shutil.copy(os.path.join(root, "Samples", "Example", "Crate.png"), folder)
    write_glow(os.path.join(folder, "Glow.png"))
    for shared in ("ScriptApi", "Resources"):
        os.symlink(os.path.abspath(os.path.join(root, shared)), os.path.join(folder, shared))
    shutil.copy(os.path.join(root, "Samples", "Tests", "Newcomer", "Unlit.shader"), folder)
    shutil.copytree(os.path.join(root, "Samples", "Example", "Scripts"), os.path.join(folder, "Scripts"))
    write_tone(os.path.join(folder, "tone.wav"))


def main(builder, managed, resources, root):
    text = open(os.path.join(root, "docs", "scenes.md"), encoding="utf-8").read()
    examples = [block for block in indented_blocks(text) if is_example(block)]
    records = {}
    for block in [b for b in examples if first_word(b)[0] == "struct"][:2]:
        records.update(structs_of(block))
    failures = []
    for number, example in enumerate(examples, 1):
        own = structs_of(example)
        prelude = "".join(body for name, body in records.items() if name not in own)
        file_line = "" if re.search(r"^file ", example, re.M) else "file mainData\n"
        with tempfile.TemporaryDirectory() as folder:
            make_inputs(folder, root)
            description = os.path.join(folder, "example.txt")
            with open(description, "w", encoding="utf-8") as out:
                out.write(prelude + file_line + example)
            run = subprocess.run([builder, "--managed", managed, "--resources", resources, description,
                                  os.path.join(folder, "out")], capture_output=True, text=True)
            if run.returncode != 0:
                failures.append(f"example {number} ({first_word(example)[1].strip()}): {run.stderr.strip()}")
    for failure in failures:
        print(failure)
    print(f"manual examples: {'ok' if not failures else 'wrong'} ({len(examples)} built)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:5]))
