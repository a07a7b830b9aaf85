"""Checks a run of the movie scene:
movie_check.py FOLDER WAV HERTZ
FOLDER: the presented frames (frame-NNNN.png, 320 x 480). They must show the
scene (its camera's dark blue), the movie whole (a tap does not end it),
the scene, the movie cut short by a tap, then the scene again, and nothing
else. A movie frame is the 160 x 120 directional movie fitted to the
screen (320 x 240 from row 120) over magenta: its blue band on top, its red
bar where the frame's index (told by the grey below the bar) puts it; the
indices run from 0 without going back, to the last frame in about the
movie's second (30 display refreshes) the first time, for 8 to 25 frames
the second time. WAV: the sound (32-bit float) must carry the movie's
HERTZ tone twice, for about the movie's second, then for about as long as
the cut movie showed, and be silent otherwise; it lasts about as long as
the frames (sound mixed while the engine waited behind a movie holds back
none of what follows). Prints "movie: ok" and exits 0 when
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
    if [kind for kind, _ in runs] != ["scene", "movie", "scene", "movie", "scene"]:
        sys.exit(f"frames: {' then '.join(f'{len(i)} {k}' for k, i in runs)}; "
                 "expected scene, movie, scene, movie, scene")
    whole, cut = runs[1][1], runs[3][1]
    for indices in whole, cut:
        if indices[0] != 0 or indices != sorted(indices):
            sys.exit(f"frames: the movie shows frames {indices}")
    if whole[-1] != MOVIE_FRAMES - 1 or not 28 <= len(whole) <= 32:
        sys.exit(f"frames: the whole movie shows frames {whole}, expected 0 to {MOVIE_FRAMES - 1} in about 30")
    if not 8 <= len(cut) <= 25:
        sys.exit(f"frames: the cut movie shows for {len(cut)} frames, expected 8 to 25")
    return len(names), (len(whole), len(cut))


def check_sound(path, hertz, frames, shown):
    """Each movie's tone, as long as its frames showed (30 a second)."""
    rate, left = float_wav(path)
    if abs(len(left) / rate - frames / 30) > 0.3:
        sys.exit(f"sound: {len(left) / rate:.3f} s long, expected about the {frames / 30:.3f} s of the frames")
    loud = [i for i, sample in enumerate(left) if abs(sample) > 1e-3]
    stretches = []
    for i in loud:
        if stretches and i - stretches[-1][1] <= rate // 50:
            stretches[-1][1] = i
        else:
            stretches.append([i, i])
    if len(stretches) != len(shown):
        sys.exit(f"sound: {len(stretches)} stretches of sound, expected {len(shown)}")
    for (first, last), frames in zip(stretches, shown):
        seconds = (last - first) / rate
        if abs(seconds - frames / 30) > 0.1:
            sys.exit(f"sound: {seconds:.3f} s of sound, expected about {frames / 30:.3f} s")
        measured = zero_crossing_hertz(left[first + rate // 50:last - rate // 50], rate)
        if abs(measured - hertz) > 0.02 * hertz:
            sys.exit(f"sound: {measured:.1f} Hz, expected {hertz}")


frames, shown = check_frames(sys.argv[1])
check_sound(sys.argv[2], float(sys.argv[3]), frames, shown)
print("movie: ok")
