"""Plays the tour and checks what it left, or checks the music of a run.
Usage: SceneTourCheck.py music WAV       (the music plays on from start to end:
                                          its level in each 50 ms never falls,
                                          never doubles and never stops)
       SceneTourCheck.py run PLAYER BUILDER ARCHIVER ENGINE_DATA WORK
The run builds the tour's data folder in WORK (with its sounds: music.wav,
440 Hz rising from 0.05 to 0.45 over 6 s; ping.wav, a short 880 Hz), its
analytics pointed at a test server of this check on a port of its own, and
plays the tour twice in one home: the first run's scenes come in order,
each once, with their own objects and colours, a loading bar grows a step
each frame of the background load, the music and its keeper's
coroutine carry on through every load, nothing runs on a level that is
gone, and the score is saved; the second run's title reads the score back.
The results screen visits the garden, a scene of an asset bundle, on the
way. The server is down for the first run, whose analytics events wait on
disk, and up for the second, which uploads every one of them. A third run
in a fresh home is killed on the results screen, once the score is saved,
and a fourth finds the score there too.
Prints "scene tour: ok" when everything holds."""
import glob
import http.server
import json
import math
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import threading
import time
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png  # noqa: E402
from ReservedPort import reserved_port  # noqa: E402
from ToneWav import float_wav  # noqa: E402

RATE = 48000
MUSIC_SECONDS = 6.0


def music_amplitude(t):
    return 0.05 + 0.4 * t / MUSIC_SECONDS


def write(path, hertz, seconds, amplitude):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(
            struct.pack("<h", int(32767 * amplitude(i / RATE) * math.sin(2 * math.pi * hertz * i / RATE)))
            for i in range(int(RATE * seconds))))


def check_music(path):
    rate, left = float_wav(path)
    block = rate // 20
    levels = [math.sqrt(sum(s * s for s in left[i:i + block]) / block) * math.sqrt(2)
              for i in range(0, len(left) - block + 1, block)]
    # Skip the first blocks: the music starts with the first frame, a little in.
    start = next((i for i, level in enumerate(levels) if level > 0.02), None)
    if start is None:
        sys.exit("music: never heard")
    faults = []
    for i in range(start + 1, len(levels)):
        t = i * block / rate
        if levels[i] < levels[i - 1] * 0.9:
            faults.append(f"{t:.2f} s: level falls from {levels[i - 1]:.3f} to {levels[i]:.3f}")
        elif levels[i] > levels[i - 1] * 1.3:
            faults.append(f"{t:.2f} s: level jumps from {levels[i - 1]:.3f} to {levels[i]:.3f}")
    print(f"music: {len(levels) - start} blocks from {start * block / rate:.2f} s, "
          f"level {levels[start]:.3f} to {levels[-1]:.3f}")
    for fault in faults[:10]:
        print("music fault at " + fault)
    if faults:
        sys.exit(1)
    print("music: ok")


SAVED = "title saved best 150 player 'Zo\u00eb \u73a9\u5bb6 \U0001f3ae' time 12.75 file 'score 150 by Zo\u00eb'"
UNSAVED = "title saved best -1 player '' time  file 'none'"

# What the first run says, in this order.
FIRST_RUN = [
    "music keeper awake", UNSAVED, "title of 5 scenes",
    "keeper heard level 1 Level1, keepers 1, playing True (the kept one)",
    "level one in Level1 (1), skin 4x4, ping loaded",
    "heads-up awake, level Level1",
    "coins in level one 306 transforms, heads-up True",
    "level one destroyed", "heads-up destroyed",
    "keeper heard level 2 Level2, keepers 1, playing True (the kept one)",
    "background load of Level2 done",
    "level two in Level2 (2), transforms 5, heads-up False, level two objects 1",
    "trophy kept with 1 child", "skin after unloading 4x4",
    "keeper heard level 3 Results, keepers 1, playing True (the kept one)",
    "results saved", "garden bundle True",
    "keeper heard level -1 Garden, keepers 1, playing True (the kept one)",
    "in the garden: Garden (-1), camera True",
    "a second music keeper removes itself",
    "keeper heard level 0 Title, keepers 2, playing True (the kept one)",
    SAVED, "back at the title, keepers 2", "quit heard in Title",
]

# The cameras' clear colours, scene by scene.
SCENE_COLOURS = [(0, 0, 255), (255, 0, 0), (0, 255, 0), (128, 128, 128), (51, 153, 51), (0, 0, 255)]


def tour_lines(text):
    return [line.split("tour: ", 1)[1] for line in text.splitlines() if "tour: " in line]


def check_loading_bar(bars, first_green, faults):
    """The bar of the background load: seen while the first level still
    shows, a step longer each frame, never past the screen, then gone."""
    shown = [i for i, width in enumerate(bars) if width]
    if not shown or shown[0] >= first_green:
        faults.append(f"no loading bar over the first level: {bars}")
        return
    if shown != list(range(shown[0], shown[-1] + 1)) or \
            any(b - a != 10 for a, b in zip(bars[shown[0]:], bars[shown[0] + 1:shown[-1] + 1])) or \
            max(bars) > 300:
        faults.append(f"the loading bar does not grow a step a frame within the screen: {bars[shown[0]:shown[-1] + 1]}")


def play(player, data, home, *options):
    os.makedirs(home, exist_ok=True)
    return subprocess.run([player, "--data", data, "--home", home, *options],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300).stdout.decode()


def check_order(said, expected, faults):
    place = 0
    for line in expected:
        found = next((i for i in range(place, len(said)) if said[i].startswith(line)), None)
        if found is None:
            faults.append(f"'{line}' not said (after line {place})")
        else:
            place = found + 1


def check_first_run(output, frames, faults):
    said = tour_lines(output)
    check_order(said, FIRST_RUN, faults)
    for once in ("level one in", "results saved", "music keeper awake"):
        if sum(line.startswith(once) for line in said) != 1:
            faults.append(f"'{once}' said {sum(line.startswith(once) for line in said)} times")
    if any("GHOST" in line for line in said) or "Exception" in output:
        faults.append("a coroutine ran on a destroyed level, or a script threw")
    ticks = [re.match(r"keeper tick (\d+) in (\w+)", line) for line in said]
    ticks = [(int(m.group(1)), m.group(2)) for m in ticks if m]
    if [n for n, _ in ticks] != list(range(1, len(ticks) + 1)) or \
            not {"Level1", "Level2", "Results"} <= {scene for _, scene in ticks}:
        faults.append(f"the keeper's coroutine did not tick on through the loads: {ticks}")
    colours, bars, first_green = [], [], None
    for index, frame in enumerate(sorted(glob.glob(os.path.join(frames, "frame-*.png")))):
        width, height, pixel = load_png(frame)
        colour = pixel(0, 0)
        if not colours or colours[-1] != colour:
            colours.append(colour)
        if colour == SCENE_COLOURS[2] and first_green is None:
            first_green = index
        bars.append(sum(1 for x in range(width) if pixel(x, height // 2) == (255, 255, 255)))
    if colours != SCENE_COLOURS:
        faults.append(f"the frames show the scenes' colours {colours}, not {SCENE_COLOURS}")
    check_loading_bar(bars, first_green if first_green is not None else len(bars), faults)


def killed_on_results(player, data, work):
    home = os.path.join(work, "killed-home")
    saved = os.path.join(home, "Documents", "saves", "last-run.txt")
    os.makedirs(os.path.join(home, "Documents"))
    open(os.path.join(home, "Documents", "hold"), "w").close()
    run = subprocess.Popen([player, "--data", data, "--home", home, "--realtime"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 120
    while not os.path.exists(saved) and time.monotonic() < deadline and run.poll() is None:
        time.sleep(0.05)
    time.sleep(0.5)
    if run.poll() is None:
        os.kill(run.pid, signal.SIGKILL)
    run.wait()
    os.remove(os.path.join(home, "Documents", "hold"))
    return play(player, data, home, "--frames", "3")


class EventServer:
    """The analytics server of the test: answers the configuration request
    and every upload, and keeps the events uploaded."""

    def __init__(self, port):
        events = self.events = []

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def answer(self):
                body = self.rfile.read(int(self.headers.get("Content-Length") or 0))
                if self.command == "POST":
                    events.extend(json.loads(body)["events"])
                reply = b'{"config":{}}' if self.command == "GET" else b"{}"
                self.send_response(200)
                self.send_header("Content-Length", str(len(reply)))
                self.end_headers()
                self.wfile.write(reply)

            do_GET = answer
            do_POST = answer

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


def build_data(builder, archiver, engine, work, port):
    sources = os.path.join(work, "sources")
    shutil.copytree(HERE, sources)
    description = os.path.join(sources, "SceneTour.txt")
    with open(description) as f:
        text = f.read().replace("@PORT@", str(port))
    with open(description, "w") as f:
        f.write(text)
    write(os.path.join(sources, "music.wav"), 440, MUSIC_SECONDS, music_amplitude)
    write(os.path.join(sources, "ping.wav"), 880, 0.2, lambda t: 0.5)
    data = os.path.join(work, "Data")
    subprocess.run([builder, "--managed", os.path.join(engine, "Managed"), description, data], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run([archiver, os.path.join(sources, "Garden.txt"), os.path.join(data, "garden.kyvex3d")], check=True,
                   stdout=subprocess.DEVNULL)
    shutil.copy(os.path.join(engine, "kyvex default resources"), data)
    return data


def archived_events(home):
    """The events waiting on disk, by block: each line of a block's "e" file
    is an event's JSON, behind its flags in brackets on a block's first."""
    events = []
    for block in sorted(glob.glob(os.path.join(home, "Documents", "Kyvex", "scene-tour", "Analytics",
                                               "ArchivedEvents", "*", "e"))):
        with open(block, encoding="utf-8") as f:
            events += [json.loads(re.sub(r"^\(\d+\)", "", line)) for line in f.read().splitlines() if line]
    return events


def game_events(events):
    """The custom events, as (name, time), the engine's level loads included."""
    return [(e["name"], e["time"]) for e in events if e.get("type") == "custom"]


def run_tour(player, builder, archiver, engine, work):
    faults = []
    port = reserved_port()
    data = build_data(builder, archiver, engine, work, port)
    home, frames, wav = os.path.join(work, "home"), os.path.join(work, "frames"), os.path.join(work, "music.wav")
    os.makedirs(frames)
    first = play(player, data, home, "--frames", "400", "--present-dir", frames, "--audio-wav", wav)
    print(first)
    check_first_run(first, frames, faults)
    saved_file = os.path.join(home, "Documents", "saves", "last-run.txt")
    if not os.path.exists(saved_file) or open(saved_file, encoding="utf-8").read() != "score 150 by Zo\u00eb":
        faults.append("the saved file is missing or changed")
    waiting = game_events(archived_events(home))
    names = [name for name, _ in waiting]
    for name, times in (("level_one", 1), ("level_two", 3), ("results", 1), ("level_loaded", 9)):
        if names.count(name) != times:
            faults.append(f"{names.count(name)} '{name}' events wait on disk, not {times}")
    server = EventServer(port)
    try:
        # Paced, the whole tour over again: the uploads take real time.
        second = play(player, data, home, "--frames", "600", "--frame-rate", "60")
    finally:
        server.stop()
    missing = [event for event in waiting if event not in game_events(server.events)]
    if missing:
        faults.append(f"events never uploaded: {missing}")
    if not tour_lines(second)[1:2] == [SAVED]:
        faults.append(f"the second run's title reads {tour_lines(second)[1:2]}")
    after_kill = killed_on_results(player, data, work)
    if not tour_lines(after_kill)[1:2] == [SAVED]:
        faults.append(f"after a kill the title reads {tour_lines(after_kill)[1:2]}")
    try:
        check_music(wav)
    except SystemExit as stop:
        faults.append(f"the music did not play on ({stop})")
    for fault in faults:
        print("scene tour fault: " + fault)
    if not faults:
        print("scene tour: ok")
    return 1 if faults else 0


if __name__ == "__main__":
    if sys.argv[1] == "music":
        check_music(sys.argv[2])
    elif sys.argv[1] == "run":
        sys.exit(run_tour(*sys.argv[2:7]))
    else:
        sys.exit(__doc__)
