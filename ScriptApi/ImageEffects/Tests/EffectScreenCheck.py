"""Checks one image effect on screen on both OpenGL ES versions: the frame
drawn through the effect on OpenGL ES 3 and the one on OpenGL ES 2 each
change the plain frame (the effect disabled) the way the effect should, and
the two agree within a tolerance (llvmpipe draws both; the scenes render
without multisampling, which OpenGL ES 2 render textures lack, so they
differ only by precision).

The ways an effect changes the frame (KIND):
  grey        every pixel has R = G = B, and the frame is not flat
  sepia       every pixel has R >= G >= B, and some are warm (R well above B)
  blur        the stripes' hard edges are gone: far fewer sharp steps
              between neighbouring pixels than in the plain frame, and the
              frame as light on the whole (a blur spreads light, it adds
              or takes none)
  distortion  pixels moved, colours kept: many pixels differ from the plain
              frame, yet nearly all keep one of its colours
  vignette    the corners darker than the plain frame's, the centre kept
  brighter    the frame lighter on the whole (bloom), no pixel darker
  shaded      some pixels much darker (ambient occlusion where the near
              plane meets the far one), none lighter, the frame's corners
              and centre (open surfaces) kept
  changed     only that the frame differs from the plain one (effects whose
              own checks hold the rest)
  agree       nothing beyond the two versions' agreement (scenes whose own
              checks hold what the effect does; PLAIN is not read)

Usage: EffectScreenCheck.py KIND PLAIN.png GLES3.png GLES2.png; exit status
0 and "effect screen KIND: ok" when all hold."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png  # noqa: E402

# The two versions agree when at least this share of pixels is within
# kLevelTolerance levels in every channel.
kLevelTolerance = 8
kAgreeingShare = 0.99


class Frame:
    def __init__(self, path):
        self.width, self.height, pixel = load_png(path)
        self.rows = [[pixel(x, y)[:3] for x in range(self.width)] for y in range(self.height)]

    def pixels(self):
        return [p for row in self.rows for p in row]


def distance(a, b):
    return max(abs(x - y) for x, y in zip(a, b))


def sharp_steps(frame):
    """Neighbouring pixels along a row that differ by more than half the range."""
    return sum(1 for row in frame.rows for a, b in zip(row, row[1:]) if distance(a, b) > 128)


def mean_level(pixels):
    return sum(sum(p) for p in pixels) / (3.0 * len(pixels))


def corners_and_centre(frame, size=16):
    w, h = frame.width, frame.height
    corners = [frame.rows[y][x] for y in list(range(size)) + list(range(h - size, h))
               for x in list(range(size)) + list(range(w - size, w))]
    centre = [frame.rows[y][x] for y in range(h // 2 - size // 2, h // 2 + size // 2)
              for x in range(w // 2 - size // 2, w // 2 + size // 2)]
    return corners, centre


def grey(effect, plain):
    coloured = [p for p in effect.pixels() if max(p) - min(p) > 1]
    if coloured:
        return "not grey: %d pixels, the first %s" % (len(coloured), coloured[0])
    levels = [p[0] for p in effect.pixels()]
    return "the grey frame is flat" if max(levels) - min(levels) < 20 else None


def sepia(effect, plain):
    wrong = [p for p in effect.pixels() if not (p[0] + 1 >= p[1] and p[1] + 1 >= p[2])]
    if wrong:
        return "not sepia: %d pixels, the first %s" % (len(wrong), wrong[0])
    return None if any(p[0] - p[2] > 20 for p in effect.pixels()) else "no warm pixel"


def blur(effect, plain):
    before, after = sharp_steps(plain), sharp_steps(effect)
    if before == 0:
        return "the plain frame has no sharp edge to blur"
    if after * 4 > before:
        return "%d sharp steps left of %d" % (after, before)
    level, plain_level = mean_level(effect.pixels()), mean_level(plain.pixels())
    if abs(level - plain_level) > 0.05 * plain_level:
        return "mean level %.1f, the plain frame's %.1f" % (level, plain_level)
    return None


def distortion(effect, plain):
    palette = set(plain.pixels())
    moved = sum(1 for a, b in zip(effect.pixels(), plain.pixels()) if distance(a, b) > kLevelTolerance)
    if moved < 0.01 * len(plain.pixels()):
        return "only %d pixels moved" % moved
    kept = sum(1 for p in effect.pixels() if any(distance(p, c) <= kLevelTolerance for c in palette))
    return None if kept >= 0.9 * len(effect.pixels()) else "only %d pixels keep a colour of the frame" % kept


def vignette(effect, plain):
    effect_corners, effect_centre = corners_and_centre(effect)
    plain_corners, plain_centre = corners_and_centre(plain)
    if mean_level(effect_corners) > 0.8 * mean_level(plain_corners):
        return "corners not darkened: %.1f against %.1f" % (mean_level(effect_corners), mean_level(plain_corners))
    if abs(mean_level(effect_centre) - mean_level(plain_centre)) > kLevelTolerance:
        return "the centre changed: %.1f against %.1f" % (mean_level(effect_centre), mean_level(plain_centre))
    return None


def brighter(effect, plain):
    darker = sum(1 for a, b in zip(effect.pixels(), plain.pixels()) if sum(a) + kLevelTolerance < sum(b))
    if darker:
        return "%d pixels darker than in the plain frame" % darker
    gain = mean_level(effect.pixels()) - mean_level(plain.pixels())
    return None if gain >= 2 else "no lighter on the whole (%.1f levels)" % gain


def shaded(effect, plain):
    pairs = list(zip(effect.pixels(), plain.pixels()))
    lighter = sum(1 for a, b in pairs if sum(a) > sum(b) + kLevelTolerance)
    if lighter:
        return "%d pixels lighter than in the plain frame" % lighter
    for name, (effect_part, plain_part) in zip(("corners", "centre"),
                                                zip(corners_and_centre(effect), corners_and_centre(plain))):
        if abs(mean_level(effect_part) - mean_level(plain_part)) > kLevelTolerance:
            return "the %s changed: %.1f against %.1f" % (name, mean_level(effect_part), mean_level(plain_part))
    shadowed = sum(1 for a, b in pairs if sum(b) - sum(a) > 3 * 24)
    return None if shadowed >= 0.01 * len(pairs) else "only %d pixels shaded" % shadowed


def changed(effect, plain):
    moved = sum(1 for a, b in zip(effect.pixels(), plain.pixels()) if distance(a, b) > kLevelTolerance)
    return None if moved > 0 else "the frame is the plain one"


KINDS = {"grey": grey, "sepia": sepia, "blur": blur, "distortion": distortion, "vignette": vignette,
         "brighter": brighter, "shaded": shaded, "changed": changed, "agree": lambda effect, plain: None}


def main(kind, plain_path, gles3_path, gles2_path):
    gles3, gles2 = Frame(gles3_path), Frame(gles2_path)
    plain = Frame(plain_path) if kind != "agree" else None
    for version, frame in (("OpenGL ES 3", gles3), ("OpenGL ES 2", gles2)):
        problem = KINDS[kind](frame, plain)
        if problem:
            print("%s: %s" % (version, problem))
            return 1
    pixels = gles3.pixels()
    agreeing = sum(1 for a, b in zip(pixels, gles2.pixels()) if distance(a, b) <= kLevelTolerance)
    if agreeing < kAgreeingShare * len(pixels):
        print("OpenGL ES 2 differs from OpenGL ES 3 in %d of %d pixels" % (len(pixels) - agreeing, len(pixels)))
        return 1
    print("effect screen %s: ok" % kind)
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:5]))
