"""Checks a presented frame (320 x 480 PNG, y down) of a terrain scene
(Samples/Tests/Terrain), each lit by one sun that gives level ground
exactly its colour under a diffuse shader (the Standard terrain shader's
layers and base map keep less: see lit()):
  ramp    the layer's colour over the lower half, the clear colour above;
  overhead  the layer lit as level ground over the whole frame (the
          camera over the ground with its collider);
  split   in the left camera's half the first layer left of its middle and
          the second right of it; in the right camera's half the base map
          of the far terrain, its layer lit as the near layers are;
  bare    white ground (a terrain without layers, lit as level ground) over
          the lower half, the clear colour above;
  broken  only the clear colour (the broken terrain draws nothing);
  async   the far terrain's base map, loaded on the loading thread, over the
          whole frame, its layer lit as level ground;
  horizon level ground of one layer from the bottom of the frame to its far
          edge below the middle (its near terrain drawn with the splat
          passes, its far one with the base map), all one colour: the
          layer lit as level ground; the clear colour above;
  details grass (green, its shade varying from blade to blade) over most of
          the lower part of the frame, the layer's red beyond the detail
          distance near the top; details-vertex the same on the vertex-lit
          path, where the ground is lit as Lambert ground (the layer's red);
  landscape  the clear colour over the top of the frame; below the hills'
          skyline the rock layer (grey, shaded by the slopes) left of the
          middle and the sand layer (yellow) right of it, the camera
          standing over the border of their quarters; at the default
          quality level ("Good") the skyline is not anti-aliased (no mixed
          pixel);
  landscape-fantastic  the same at the quality level "Fantastic", saved as
          the player's preference: its skyline anti-aliased, as that level
          asks (most columns' top ground pixel mixed with the clear colour);
  landscape-unchanged, landscape-fantastic-unchanged  the landscape's frame
          at each of those levels is the one the terrain shaders drew before
          their per-pixel work was cut down (Reference/Landscape.png and
          LandscapeFantastic.png): identical on the processor it was recorded on;
          elsewhere llvmpipe may round differently, so at most 0.5% of the
          pixels may differ by more than 2 levels in a channel;
  forest  the near mesh tree's bark brown right of the middle, the far
          mesh tree's billboard on the left in the green its imposter
          picture was drawn with above the tree's root (so upright; the
          clear colour above it and beside it, the ground's red below), the near LOD tree's slate-blue trunk left
          of the middle and the far one's yellow billboard right of it
          (neither drawn with the other LOD's colour), the ground's red
          where the tree of width 0 stands and at the bottom, the clear
          colour high up.
  paths-vertex, paths-forward  TerrainPaths.txt.in on the vertex-lit and
          the forward path: each of the eight splat layers in its stripe
          (layers 4-7 from the added pass), the bark tree's and the leaves
          tree's tint where they stand, the far terrain's base map pink
          with the orange billboard of its tree in the middle, and the
          clear colour beyond the ground. Per vertex the standard
          terrain is lit as Lambert ground is (the layer's colour); forward
          it keeps the metallic workflow's share (see lit()).
The frame is a PNG file, or a folder of presented frames (frame-NNNN.png),
which stands for its last frame (for a run that ends itself once its scene
is shown). Exit status 0 when all hold; the failing checks are printed
otherwise."""
import glob
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

CLEAR = (255, 0, 255)
MOSS = (40, 160, 60)
RED, BLUE, SAND = (200, 30, 30), (30, 30, 200), (220, 180, 90)


def lit(colour, facing=1.0):
    """A layer drawn by the Standard terrain shader (its splat passes near,
    its base map far) under the scenes' sun,
    which gives level ground exactly 1 of its light (facing: the ground's
    share of that where it slopes): the metallic workflow keeps a
    dielectric's reflectance (0.2209) out of its diffuse colour."""
    return tuple(round(c * 0.779084 * facing) for c in colour)


# The ramp rises 30 over 128 along x: its normal meets the sun's 45 degree
# light at cos = 0.9738 of level ground's.
RAMP = lit(MOSS, 0.9738)
RED_LIT, BLUE_LIT, WHITE_LIT, SAND_LIT = lit(RED), lit(BLUE), lit((255, 255, 255)), lit(SAND)
BARK, CROWN, SLATE, BOARD = (140, 69, 20), (51, 153, 51), (76, 76, 204), (230, 204, 51)
# (x, y) and the colour expected there, per scene.
SAMPLES = {
    "ramp": [((160, 360), RAMP), ((60, 300), RAMP), ((260, 440), RAMP), ((160, 120), CLEAR), ((60, 40), CLEAR),
             ((260, 200), CLEAR)],
    "split": [((40, 240), RED_LIT), ((20, 150), RED_LIT), ((120, 240), BLUE_LIT), ((140, 330), BLUE_LIT),
              ((240, 240), SAND_LIT), ((200, 150), SAND_LIT), ((300, 330), SAND_LIT)],
    "bare": [((160, 360), WHITE_LIT), ((60, 300), WHITE_LIT), ((260, 440), WHITE_LIT), ((160, 120), CLEAR),
             ((260, 200), CLEAR)],
    "broken": [((x, y), CLEAR) for x in (10, 160, 310) for y in (10, 240, 470)],
    "async": [((x, y), SAND_LIT) for x in (80, 160, 240) for y in (140, 240, 340)],
    # Near ground below row 195, far ground from there up to row 142.
    "horizon": [((x, y), lit(MOSS)) for x in (20, 160, 300) for y in (470, 300, 200, 190, 160, 145)] +
               [((x, y), CLEAR) for x in (20, 160, 300) for y in (10, 100, 140)],
    "details": [((x, y), RED_LIT) for x in (40, 160, 280) for y in (15, 30)],
    "details-vertex": [((x, y), RED) for x in (40, 160, 280) for y in (15, 30)],
    "forest": [((250, 210), BARK), ((210, 180), BARK), ((57, 177), CROWN), ((51, 170), CROWN), ((64, 184), CROWN),
               ((57, 160), CLEAR), ((42, 177), CLEAR), ((73, 177), CLEAR), ((57, 194), RED_LIT),
               ((70, 220), RED_LIT), ((160, 400), RED_LIT), ((20, 460), RED_LIT), ((160, 60), CLEAR),
               ((122, 120), SLATE), ((122, 220), SLATE), ((185, 150), BOARD), ((185, 180), BOARD),
               ((185, 138), CLEAR), ((185, 194), RED_LIT), ((168, 160), CLEAR)],
}
def paths_samples(layer_colour):
    """TerrainPaths.txt.in's frame: seen from 190 units above (68, 32), one
    world unit is 240 / (190 tan 30 degrees) pixels, +x to the right and
    +z up the frame."""
    scale = 240 / (190 * 0.5773503)

    def at(x, z):
        return (round(160 + (x - 68) * scale), round(240 - (z - 32) * scale))
    layers = [(200, 30, 30), (30, 30, 200), (220, 180, 90), (40, 160, 60), (200, 200, 200), (150, 60, 160),
              (60, 160, 170), (230, 120, 30)]
    samples = [(at(8 * k + 4, z), layer_colour(colour)) for k, colour in enumerate(layers) for z in (48, 60, 4)]
    samples += [(at(20, 16), (90, 50, 20)), (at(44, 16), (20, 100, 20))]
    samples += [(at(x, z), (250, 200, 220)) for x, z in ((120, 50), (80, 56), (130, 6))]
    samples += [(at(x, z), (220, 120, 40)) for x, z in ((104, 32), (103, 33))]
    samples += [(at(x, z), CLEAR) for x, z in ((30, 110), (100, -40), (68, 70))]
    return samples


SAMPLES["paths-vertex"] = paths_samples(lambda colour: colour)
SAMPLES["paths-forward"] = paths_samples(lit)
SAMPLES["overhead"] = [((x, y), lit(MOSS)) for x in (0, 160, 319) for y in (0, 240, 479)]
SAMPLES["landscape"] = [((x, y), CLEAR) for x in (10, 160, 310) for y in (10, 50)]
# Scenes whose regions (x0, y0, x1, y1) must be all of one layer, each pixel
# of the region's kind: the landscape's ground is shaded by its slopes, so
# its layers are told apart by their hue.
LAYERS = {"landscape": [((20, 250, 140, 470), "rock"), ((180, 250, 300, 470), "sand")]}


SAMPLES["landscape-fantastic"] = SAMPLES["landscape"]
LAYERS["landscape-fantastic"] = LAYERS["landscape"]
# Scenes whose frame must be the recorded one.
REFERENCES = {"landscape-unchanged": "Landscape.png", "landscape-fantastic-unchanged": "LandscapeFantastic.png"}
for scene in REFERENCES:
    SAMPLES[scene] = []


def differing_pixels(width, height, pixel, reference):
    """Pixels with a channel more than 2 levels from the reference frame's."""
    ref_width, ref_height, ref_pixel = load_png(os.path.join(os.path.dirname(__file__), "Reference", reference))
    if (ref_width, ref_height) != (width, height):
        return width * height
    return sum(1 for y in range(height) for x in range(width)
               if any(abs(a - b) > 2 for a, b in zip(pixel(x, y)[:3], ref_pixel(x, y)[:3])))


# Scenes whose skyline must be anti-aliased (True) or not (False).
SKYLINE_BLENDED = {"landscape": False, "landscape-fantastic": True}


def skyline_mixed_columns(width, height, pixel):
    """Columns whose first pixel below the clear colour is a mix of it and
    the ground (no layer's blue exceeds its green by this much)."""
    mixed = 0
    for x in range(width):
        y = 0
        while y < height and tuple(pixel(x, y)[:3]) == CLEAR:
            y += 1
        if y < height:
            r, g, b = pixel(x, y)[:3]
            mixed += b > g + 40
    return mixed


def layer_kind(rgb):
    r, g, b = rgb[:3]
    if abs(r - g) <= 3 and abs(g - b) <= 3 and 40 <= r <= 200:
        return "rock"
    if r > g + 10 and g > b + 20:
        return "sand"
    return "other"


# Scenes whose region (x0, y0, x1, y1) must be mostly grass: at least this
# share of its sampled pixels green with little red.
GRASS = {"details": ((10, 220, 310, 460), 0.75)}
GRASS["details-vertex"] = GRASS["details"]
# Scenes whose region (x0, y0, x1, y1) must be one colour throughout (each
# sampled pixel within 3 levels of it): no line where the base map begins.
ONE_COLOUR = {"horizon": ((0, 145, 320, 480), lit(MOSS))}


def grassy(rgb):
    return rgb[1] > 100 and rgb[0] < 60


def near(rgb, want):
    return all(abs(c - w) <= 3 for c, w in zip(rgb, want))


def last_frame(path):
    if not os.path.isdir(path):
        return path
    frames = glob.glob(os.path.join(path, "frame-*.png"))
    if not frames:
        return os.path.join(path, "frame-0001.png")  # reported missing by the reader
    return max(frames, key=lambda name: int(os.path.basename(name)[len("frame-"):-len(".png")]))


def main(scene, path):
    width, height, pixel = load_png(last_frame(path))
    failures = [] if (width, height) == (320, 480) else [f"size {width} x {height}"]
    for (x, y), colour in SAMPLES[scene]:
        rgb = pixel(x, y)
        if not near(rgb[:3], colour):
            failures.append(f"({x}, {y}) should be {colour}, is {rgb}")
    for (x0, y0, x1, y1), kind in LAYERS.get(scene, []):
        wrong = [(x, y) for x in range(x0, x1, 8) for y in range(y0, y1, 8) if layer_kind(pixel(x, y)) != kind]
        if wrong:
            failures.append(f"{len(wrong)} pixels of {(x0, y0, x1, y1)} are not {kind}, first {wrong[0]}: {pixel(*wrong[0])}")
    if scene in SKYLINE_BLENDED:
        mixed = skyline_mixed_columns(width, height, pixel)
        if SKYLINE_BLENDED[scene] and mixed < width // 4:
            failures.append(f"the skyline is not anti-aliased: {mixed} of {width} columns mixed")
        if not SKYLINE_BLENDED[scene] and mixed > 0:
            failures.append(f"the skyline is anti-aliased: {mixed} of {width} columns mixed")
    if scene in REFERENCES:
        differing = differing_pixels(width, height, pixel, REFERENCES[scene])
        if differing > width * height // 200:
            failures.append(f"{differing} pixels differ from the recorded frame")
    if scene in ONE_COLOUR:
        (x0, y0, x1, y1), colour = ONE_COLOUR[scene]
        wrong = [(x, y) for x in range(x0, x1, 4) for y in range(y0, y1, 2) if not near(pixel(x, y)[:3], colour)]
        if wrong:
            failures.append(f"{len(wrong)} pixels of {(x0, y0, x1, y1)} are not {colour}, first {wrong[0]}: {pixel(*wrong[0])}")
    if scene in GRASS:
        (x0, y0, x1, y1), share = GRASS[scene]
        points = [(x, y) for x in range(x0, x1, 8) for y in range(y0, y1, 8)]
        green = sum(1 for x, y in points if grassy(pixel(x, y)))
        if green < share * len(points):
            failures.append(f"only {green} of {len(points)} pixels of {GRASS[scene][0]} are grass")
    return report(f"terrain {scene} frame", failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
