"""Checks a run of the movie scene:
movie_check.py FOLDER WAV HERTZ
FOLDER: the presented frames (frame-NNNN.png, 320 x 480). They must show the
scene (its camera's dark blue), then the movie, then the scene again, and
nothing else. A movie frame is the 160 x 120 directional movie fitted to the
screen (320 x 240 from row 120) over magenta: its blue band on top, its red
bar where the frame's index (told by the grey below the bar) puts it; the
indices run from 0 to the last frame without going back, for about the
movie's second (30 display refreshes). WAV: the sound (32-bit float) must carry the movie's
HERTZ tone for about the movie's second. Prints "movie: ok" and exits 0 when
everything holds."""
import os
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from LitSceneFrameCheck import load_png  # noqa: E402
from ToneWav import float_wav, zero_crossing_hertz  # noqa: E402

MOVIE_FRAMES = 10  # at 10 a second
SCENE = (26, 51, 102)
MAGENTA = (255, 0, 255)


def near(colour, expected, tolerance=2):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def is_blue(colour):
    r, g, b = colour
    return b > 200 and r < 60 and g < 60


def is_red(colour):
    r, g, b = colour
    return r > 200 and g < 60 and b < 60


def movie_frame_index(pixel):
    """The movie frame shown, or None when the frame is not upright and in place."""
    if not (near(pixel(160, 60), MAGENTA) and near(pixel(160, 460), MAGENTA)):
        return None
    if not is_blue(pixel(240, 140)) or is_blue(pixel(240, 350)):
        return None
    index = round(pixel(300, 340)[2] * 219 / 255 / 12)
    bar_left = 2 * ((index * 8) % 144)
    if not is_red(pixel(bar_left + 16, 270)) or is_red(pixel(bar_left + 48, 270)):
        return None
    return index


def check_frames(folder):
    names = sorted(name for name in os.listdir(folder) if name.startswith("frame-") and name.endswith(".png"))
    kinds = []
    for name in names:
        width, height, pixel = load_png(os.path.join(folder, name))
        if (width, height) != (320, 480):
            sys.exit(f"frames: {name} is {width} x {height}")
        if near(pixel(160, 20), SCENE) and near(pixel(160, 240), SCENE):
            kinds.append(("scene", None))
            continue
        index = movie_frame_index(pixel)
        if index is None:
            sys.exit(f"frames: {name} shows neither the scene nor the movie in place: "
                     f"{pixel(160, 60)} {pixel(240, 140)} {pixel(300, 340)}")
        kinds.append(("movie", index))
    runs = []
    for kind, index in kinds:
        if not runs or runs[-1][0] != kind:
            runs.append((kind, []))
        runs[-1][1].append(index)
    if [kind for kind, _ in runs] != ["scene", "movie", "scene"]:
        sys.exit(f"frames: {' then '.join(f'{len(i)} {k}' for k, i in runs)}; expected scene, movie, scene")
    indices = runs[1][1]
    if indices[0] != 0 or indices[-1] != MOVIE_FRAMES - 1 or indices != sorted(indices):
        sys.exit(f"frames: the movie shows frames {indices}")
    if not 28 <= len(indices) <= 32:
        sys.exit(f"frames: the movie shows for {len(indices)} frames, expected about 30")


def check_sound(path, hertz):
    rate, left = float_wav(path)
    loud = [i for i, sample in enumerate(left) if abs(sample) > 1e-3]
    if not loud:
        sys.exit("sound: silence")
    seconds = (loud[-1] - loud[0]) / rate
    if abs(seconds - MOVIE_FRAMES / 10) > 0.1:
        sys.exit(f"sound: {seconds:.3f} s of sound, expected the movie's {MOVIE_FRAMES / 10} s")
    measured = zero_crossing_hertz(left[loud[0] + rate // 50:loud[-1] - rate // 50], rate)
    if abs(measured - hertz) > 0.02 * hertz:
        sys.exit(f"sound: {measured:.1f} Hz, expected {hertz}")


check_frames(sys.argv[1])
check_sound(sys.argv[2], float(sys.argv[3]))
print("movie: ok")
