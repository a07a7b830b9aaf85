"""Checks the door-portal scene's run on the player (Samples/Tests/Occlusion):
its output, the only argument. DoorCheck logs "close <frame>" and "open
<frame>"; RoomVisibility logs "visible|invisible <cube> <frame>". Expected:
- all three cubes visible in the first frame;
- after the door closes, exactly the far room's cubes (Far1, Far2) log
  invisible, each once, in the next frame; the near room's cube never does;
- after the door opens, Far1 and Far2 log visible again, each once, in the
  frame it opened or the next.
Lines after the player starts to quit are left out (its clean-up tells
visible renderers they are no longer seen).
Exit status 0 when all hold; the failing checks are printed otherwise."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import report  # noqa: E402

FAR = ["Far1", "Far2"]


def read_log(path):
    log = {"visible": [], "invisible": []}
    for line in open(path, errors="replace"):
        if line.startswith("-> applicationWillResignActive"):
            break
        words = line.split()
        if len(words) == 2 and words[0] in ("close", "open"):
            log[words[0]] = int(words[1])
        elif len(words) == 3 and words[0] in ("visible", "invisible"):
            log[words[0]].append((words[1], int(words[2])))
    return log


def main(path):
    log = read_log(path)
    if "close" not in log or "open" not in log:
        return report("door portal", ["the door was not closed and opened: " + str(sorted(log))])
    close, opened = log["close"], log["open"]
    failures = []
    first = sorted(name for name, frame in log["visible"] if frame == 1)
    if first != ["Far1", "Far2", "Near"]:
        failures.append(f"visible in the first frame: {first}")
    hidden = sorted(log["invisible"])
    if hidden != [(name, close + 1) for name in FAR]:
        failures.append(f"invisible after the door closed in frame {close}: {hidden}")
    again = sorted(name for name, frame in log["visible"] if frame > 1)
    late = [(name, frame) for name, frame in log["visible"] if frame > 1 and not opened <= frame <= opened + 1]
    if again != FAR or late:
        failures.append(f"visible after the door opened in frame {opened}: {sorted(log['visible'])}")
    return report("door portal", failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
