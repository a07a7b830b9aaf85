"""Checks a presented frame (320 x 480 PNG, y down) of the built-in shaders'
scenes (Scenes/LitScene.txt.in, Scenes/LightmappedScene.txt):

  shadow FRAME      the sun lights the plane; the cube's shadow on the plane
                    (right of the cube: the sun shines towards +x) is darker
                    than the lit plane by at least the shadow strength 0.5;
  local-shadow FRAME  (Scenes/LocalShadowScene.txt.in) the spot or point
                    light's shadow of the cube on the ground is the ground
                    in the open as far from the light, times one minus the
                    shadow strength 0.5;
  clean-local-shadow FRAME  the same, and nowhere outside the cube and its
                    shadow is a pixel more than 2 levels darker than both
                    its neighbours across or both up and down (no pattern
                    of the ground shadowing itself where the light grazes
                    it);
  spot-cone FRAME   (Scenes/LocalShadowScene.txt.in, the spot) the ground
                    well outside the spot's cone (its direction from the
                    light at a cosine below 0.4 with the spot's, the cone's
                    half angle being 60 degrees) is black: no fleck of
                    light there, where the cookie's coordinates run off
                    near the light's own plane;
  slope-shadow FRAME  (Scenes/SlopeShadowScene.txt.in) every pixel of the
                    lit slope below and right of the cube's shadow is
                    within 3 levels of the others (no pattern of the slope
                    shadowing itself), and the cube's shadow on the slope
                    is the lit slope times one minus the shadow strength;
  cube-top FRAME    (Scenes/CubeTopShadowScene.txt.in) the two rows of the
                    cube's top face along its near edge, which faces the
                    low sun, are as bright as the face (within 3 levels of
                    its brightest): no darker rim where the soft shadow's
                    taps reach across the edge;
  cube-top-even FRAME  the same scene under a sun at some height and
                    bearing, its shadow soft or hard: all of the top face,
                    which nothing shadows, is within 3 levels of its
                    brightest (no darker blotch where the shadow's texels
                    hold the face's own nearer part or a side face that
                    the sun lights);
  ambient FRAME     no light: the plane in the ambient sky colour (0.212,
                    0.227, 0.259) alone;
  lights FRAME      no sun: the spot light (at x = 2, along +z) and the point
                    light (at (-3, 2), 2 in front of the plane) light the
                    plane around the points they face, less farther out and
                    smoothly (no pixel jumps from its neighbour), and the
                    plane beyond their ranges stays black; half-way to its
                    cone's edge the spot shines through its soft default
                    cookie, (1 - 0.5^2)^2 of its light on the axis (0.558
                    with its distance falloff and angle there);
  fog REF FRAME MODE  the fogged frame is the reference (the same scene
                    without fog) blended towards the fog colour (0.2, 0.4,
                    0.6) by the render settings' law for MODE (linear: start
                    10, end 20; exp2: density 0.05) at the depth of the
                    cube's face (11.5) and of the plane (15);
  grey FRAME SPACE  a mid-grey (0.5) albedo lit at 0.5 straight on, as the
                    colour space SPACE gives it: gamma 0.5 x 0.5, linear the
                    product of the two converted to linear, converted back;
  lightmap FRAME    the plane shows its lightmap's colour (200, 120, 40);
  probe FRAME SPACE the plane (Scenes/ProbeLitScene.txt) in its light
                    probes' light (0.5, 0.25, 0.125): linear, converted for
                    the frame, or in gamma space the engine's gamma
                    polynomial of it;
  point-cookie FRAME  (Scenes/CookieScene.txt.in) the point light 2 in
                    front of the plane lights it through its cube cookie's
                    one opaque face: around its foot, where the direction
                    from it is mostly +z, and nowhere beyond (black);
  directional-cookie FRAME  the directional light lights the mid-grey plane
                    straight on (0.5 of white) in the bars where its cookie
                    is opaque and nowhere else (black);
  sprite FRAME      the sprite (Scenes/SpriteScene.txt) shows its texture
                    tinted, (40, 100, 120), across its 53 pixels in the
                    middle, the black clear colour beyond;
  ui-tint FRAME     the quad (Scenes/UITintScene.txt) drawn with a "UI/Default"
                    material shows its tint (255, 128, 64) across its 208
                    pixels in the middle, the black clear colour beyond.
Exit status 0 when all hold; the failing checks are printed otherwise."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

# Screen points (x, y from the top left).
PLANE = [(100, 240), (260, 100), (40, 420)]  # the lit plane away from the cube and its shadow
CUBE = (160, 240)                              # the cube's face, 11.5 ahead
SHADOW = (208, 240)                            # the cube's shadow on the plane
SHADOW_STRENGTH = 0.5
LOCAL_SHADOW, LOCAL_OPEN = (222, 240), (77, 94)  # the ground at (1.5, 0, 0) and (-2, 0, 3.5)
LOCAL_CASTER = (140, 180, 300, 300)  # the cube and its shadow: x, y from and to
LOCAL_LIGHT, LOCAL_SPOT_AXIS = (-2.0, 2.0, 0.0), (1.75, -2.0, 1.75)  # the local light's place and the spot's direction
LOCAL_PIXELS_PER_UNIT = 240 / (10 * math.tan(math.radians(30)))    # on the ground, 10 below the camera
SLOPE_LIT = [(0, 340, 320, 480), (220, 160, 320, 340)]  # the lit slope below and right of the cube's shadow: x, y from and to
SLOPE_SHADOW = (96, 286)                                 # the middle of the cube's shadow on the slope
CUBE_TOP = (126, 195, 206, 230)     # the cube's top face within its edges: x, y from and to
CUBE_TOP_EDGE = (126, 195, 230, 232)  # its two rows along the near edge: x, y from and to
AMBIENT_SKY = (0.212, 0.227, 0.259)
PROBE_LIGHT = (0.5, 0.25, 0.125)
SPOT_CENTRE, SPOT_OUT = (215, 240), (215, 150)  # where the spot faces, and 3.2 above it
SPOT_HALF, SPOT_HALF_RATIO = (240, 240), 0.558  # half-way to the cone's edge
POINT_CENTRE, POINT_OUT = (77, 185), (77, 130)  # where the point light faces, and 2 above it
DARK = [(300, 460), (10, 20)]                   # beyond both lights' ranges
FOG_COLOUR = (0.2, 0.4, 0.6)
# The cookie scenes: the plane (27.7 pixels a unit about (160, 240)) lit and
# dark through the cookies.
POINT_COOKIE_LIT = [(160, 240), (202, 240), (160, 198), (125, 270)]  # (0, 0), (1.5, 0), (0, 1.5), (-1.25, -1.1)
POINT_COOKIE_DARK = [(243, 240), (77, 240), (160, 157), (160, 323)]  # 3 from the foot along x and y
BARS_LIT = [(132, 240), (243, 100), (146, 400)]  # x = -1, 3, -0.5
BARS_DARK = [(188, 240), (77, 100), (174, 400)]  # x = 1, -3, 0.5


def gamma_to_linear(value):
    if value <= 0.04045:
        return value / 12.92
    return ((value + 0.055) / 1.055) ** 2.4 if value < 1.0 else value ** 2.2


def linear_to_gamma(value):
    if value <= 0.0:
        return 0.0
    if value <= 0.0031308:
        return value * 12.92
    return 1.055 * value ** 0.41666 - 0.055 if value < 1.0 else value ** 0.45454547


def gamma_polynomial(value):
    """The engine's approximation of linear to gamma for probe light."""
    return 2.3 * value - 2.05455 * value ** 2 + 0.754545 * value ** 3


def fog_visibility(mode, depth):
    if mode == "linear":
        return min(max((20.0 - depth) / 10.0, 0.0), 1.0)
    if mode == "exp":
        return math.exp(-0.05 * depth)
    return math.exp(-(0.05 * depth) ** 2)


def near(rgb, want, tolerance):
    return all(abs(c - w) <= tolerance for c, w in zip(rgb, want))


def check_lit(pixel, failures):
    lit = [pixel(*p)[0] for p in PLANE]
    if min(lit) < 100 or max(lit) - min(lit) > 3:
        failures.append(f"the lit plane at {PLANE} is {lit}: not evenly lit")
    return sum(lit) / len(lit)


def speckles(pixel, width, height, excluded):
    """The pixels outside the rectangle `excluded` (x, y from and to) more
    than 2 levels darker than both neighbours across or both up and down."""
    x0, y0, x1, y1 = excluded

    def pit(x, y):
        c = pixel(x, y)[0]
        return (pixel(x - 1, y)[0] - c > 2 and pixel(x + 1, y)[0] - c > 2) or \
               (pixel(x, y - 1)[0] - c > 2 and pixel(x, y + 1)[0] - c > 2)

    return [(x, y) for y in range(1, height - 1) for x in range(1, width - 1)
            if not (x0 <= x <= x1 and y0 <= y <= y1) and pit(x, y)]


def outside_spot_cone(width, height):
    """The pixels of the ground (outside the cube and its shadow) whose
    direction from the local light makes a cosine below 0.4 with the spot's
    direction: x, y from the top left, the frame's centre above the origin,
    z up the frame."""
    axis_length = math.sqrt(sum(c * c for c in LOCAL_SPOT_AXIS))
    x0, y0, x1, y1 = LOCAL_CASTER
    for y in range(height):
        for x in range(width):
            if x0 <= x <= x1 and y0 <= y <= y1:
                continue
            ground = ((x + 0.5 - width / 2) / LOCAL_PIXELS_PER_UNIT, 0.0, (height / 2 - y - 0.5) / LOCAL_PIXELS_PER_UNIT)
            towards = [g - l for g, l in zip(ground, LOCAL_LIGHT)]
            length = math.sqrt(sum(c * c for c in towards))
            if sum(t * a for t, a in zip(towards, LOCAL_SPOT_AXIS)) / (length * axis_length) < 0.4:
                yield x, y


def check(kind, arguments):
    failures = []
    width, height, pixel = load_png(arguments[0])
    if (width, height) != (320, 480):
        return [f"size {width} x {height}"]
    if kind == "shadow":
        lit = check_lit(pixel, failures)
        shade = pixel(*SHADOW)[0]
        if shade > lit * (1.0 - SHADOW_STRENGTH) + 2:
            failures.append(f"the shadow at {SHADOW} is {shade}, the lit plane {lit:.0f}")
        if abs(pixel(*CUBE)[0] - lit) > 3:
            failures.append(f"the cube's face at {CUBE} is {pixel(*CUBE)}, the plane {lit:.0f}")
    elif kind in ("local-shadow", "clean-local-shadow"):
        lit, shade = pixel(*LOCAL_OPEN)[0], pixel(*LOCAL_SHADOW)[0]
        if lit < 60 or abs(shade - lit * (1.0 - SHADOW_STRENGTH)) > 3:
            failures.append(f"the shadow at {LOCAL_SHADOW} is {shade}, the open ground at {LOCAL_OPEN} {lit}")
        if kind == "clean-local-shadow":
            pits = speckles(pixel, width, height, LOCAL_CASTER)
            if pits:
                failures.append(f"{len(pits)} pixels of the open ground are darker than their neighbours, at {pits[:4]}")
    elif kind == "spot-cone":
        lit = [(x, y, pixel(x, y)[0]) for x, y in outside_spot_cone(width, height) if pixel(x, y)[0] > 2]
        if lit:
            failures.append(f"{len(lit)} pixels of the ground outside the spot's cone are lit, at {lit[:4]}")
    elif kind == "slope-shadow":
        slope = [pixel(x, y)[0] for x0, y0, x1, y1 in SLOPE_LIT for y in range(y0, y1) for x in range(x0, x1)]
        low, high = min(slope), max(slope)
        if low < 150 or high - low > 3:
            speckled = [(x, y) for x0, y0, x1, y1 in SLOPE_LIT for y in range(y0, y1) for x in range(x0, x1)
                        if pixel(x, y)[0] < high - 3][:4]
            failures.append(f"the lit slope runs from {low} to {high} (darker at {speckled})")
        shade = pixel(*SLOPE_SHADOW)[0]
        if abs(shade - high * (1.0 - SHADOW_STRENGTH)) > 2:
            failures.append(f"the shadow at {SLOPE_SHADOW} is {shade}, the lit slope {high}")
    elif kind in ("cube-top", "cube-top-even"):
        face = max(pixel(x, y)[0] for y in range(CUBE_TOP[2], CUBE_TOP[3]) for x in range(CUBE_TOP[0], CUBE_TOP[1]))
        x0, x1, y0, y1 = CUBE_TOP_EDGE if kind == "cube-top" else CUBE_TOP[:2] + (CUBE_TOP[2], CUBE_TOP_EDGE[3])
        part = "its near edge" if kind == "cube-top" else "the face"
        dark = [(x, y, pixel(x, y)[0]) for y in range(y0, y1) for x in range(x0, x1) if pixel(x, y)[0] < face - 3]
        if face < 150 or dark:
            darkest = min(dark, key=lambda d: d[2]) if dark else None
            failures.append(f"the top face is {face}, {part} darker at {len(dark)} pixels (darkest {darkest}): {dark[:4]}")
    elif kind == "ambient":
        want = tuple(255.0 * c for c in AMBIENT_SKY)
        for point in PLANE:
            if not near(pixel(*point), want, 1):
                failures.append(f"{point} is {pixel(*point)}, the ambient gives {tuple(round(w) for w in want)}")
    elif kind == "lights":
        for name, centre, out in (("spot", SPOT_CENTRE, SPOT_OUT), ("point", POINT_CENTRE, POINT_OUT)):
            c, o = pixel(*centre)[0], pixel(*out)[0]
            if c < 30 or not c > o:
                failures.append(f"the {name} light gives {c} at {centre} and {o} farther out at {out}")
            # Light falls off smoothly: no speckle (an undefined power or a
            # zero-length vector) breaks the lit area around the centre.
            x0, y0 = centre
            jumps = [(x, y) for y in range(y0 - 40, y0 + 40) for x in range(x0 - 40, x0 + 39)
                     if abs(pixel(x, y)[0] - pixel(x + 1, y)[0]) > 6]
            if jumps:
                failures.append(f"the {name} light's area breaks at {jumps[:4]}")
        centre, half = pixel(*SPOT_CENTRE)[0], pixel(*SPOT_HALF)[0]
        if abs(half - SPOT_HALF_RATIO * centre) > 2.5:
            failures.append(f"the spot gives {half} at {SPOT_HALF}, its cookie {SPOT_HALF_RATIO} of {centre}")
        for point in DARK:
            if pixel(*point)[:3] != (0, 0, 0):
                failures.append(f"{point} beyond the lights is {pixel(*point)}, not black")
    elif kind == "fog":
        _, _, reference = load_png(arguments[0])
        _, _, fogged = load_png(arguments[1])
        mode = arguments[2]
        for point, depth in ((CUBE, 11.5), (PLANE[0], 15.0)):
            v = fog_visibility(mode, depth)
            want = tuple(v * c + (1.0 - v) * 255.0 * f for c, f in zip(reference(*point), FOG_COLOUR))
            if not near(fogged(*point), want, 2):
                failures.append(f"{mode} fog at {point} (depth {depth}): {fogged(*point)[:3]}, "
                                f"the law gives {tuple(round(w) for w in want)}")
        if not fogged(*CUBE)[0] > fogged(*PLANE[0])[0]:
            failures.append("the farther plane is not darker than the nearer cube")
    elif kind == "grey":
        space = arguments[1]
        if space == "linear":
            want = 255.0 * linear_to_gamma(gamma_to_linear(0.5) * gamma_to_linear(0.5))
        else:
            want = 255.0 * 0.5 * 0.5
        got = pixel(*CUBE)
        if not near(got, (want, want, want), 1.5):
            failures.append(f"{space}: mid-grey lit at 0.5 is {got[:3]}, the conversions give {want:.2f}")
    elif kind == "probe":
        convert = linear_to_gamma if arguments[1] == "linear" else gamma_polynomial
        want = tuple(255.0 * convert(c) for c in PROBE_LIGHT)
        for point in PLANE:
            if not near(pixel(*point), want, 1.5):
                failures.append(f"{point} is {pixel(*point)}, the probes give {tuple(round(w, 1) for w in want)}")
    elif kind == "lightmap":
        for point in PLANE + [CUBE]:
            if not near(pixel(*point), (200, 120, 40), 1):
                failures.append(f"{point} is {pixel(*point)}, not the lightmap's (200, 120, 40)")
    elif kind == "point-cookie":
        for point in POINT_COOKIE_LIT:
            if pixel(*point)[0] < 20:
                failures.append(f"{point} inside the cookie's open face is {pixel(*point)}, not lit")
        for point in POINT_COOKIE_DARK:
            if pixel(*point)[:3] != (0, 0, 0):
                failures.append(f"{point} behind the cookie's closed faces is {pixel(*point)}, not black")
    elif kind == "directional-cookie":
        for point in BARS_LIT:
            if not near(pixel(*point), (127.5, 127.5, 127.5), 1.5):
                failures.append(f"{point} in the cookie's open bar is {pixel(*point)}, not half of white")
        for point in BARS_DARK:
            if pixel(*point)[:3] != (0, 0, 0):
                failures.append(f"{point} in the cookie's closed bar is {pixel(*point)}, not black")
    elif kind == "sprite":
        for point in [(160, 240), (140, 220), (180, 260)]:
            if not near(pixel(*point), (40, 100, 120), 1):
                failures.append(f"the sprite at {point} is {pixel(*point)}, not (40, 100, 120)")
        for point in [(125, 240), (195, 240), (160, 205), (160, 275), (10, 10)]:
            if pixel(*point)[:3] != (0, 0, 0):
                failures.append(f"{point} beside the sprite is {pixel(*point)}, not black")
    elif kind == "ui-tint":
        for point in [(160, 240), (80, 160), (240, 320)]:
            if not near(pixel(*point), (255, 128, 64), 1):
                failures.append(f"the quad at {point} is {pixel(*point)}, not its tint (255, 128, 64)")
        for point in [(40, 240), (280, 240), (160, 120), (160, 360)]:
            if pixel(*point)[:3] != (0, 0, 0):
                failures.append(f"{point} beside the quad is {pixel(*point)}, not black")
    else:
        failures.append(f"unknown check {kind}")
    return failures


def main(kind, *arguments):
    return report(f"built-in shaders {kind} frame", check(kind, list(arguments)))


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
