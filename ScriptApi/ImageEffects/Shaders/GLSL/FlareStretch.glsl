// The flares' stretch (fragment stage): an image's brightest of seven taps
// at `at` and at whole steps either side of it, along `step`.
#ifdef FRAGMENT
lowp vec4 stretched(lowp sampler2D image, highp vec2 at, highp vec2 step) {
  lowp vec4 c = KX_TEXTURE(image, at);
  for (int i = 1; i <= 3; ++i) {
    c = max(c, KX_TEXTURE(image, at + step * float(i)));
    c = max(c, KX_TEXTURE(image, at - step * float(i)));
  }
  return c;
}
#endif
