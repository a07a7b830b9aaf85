// The separable Gaussian blurs of the blur and bloom passes (fragment
// stage): an image read at `at` and at whole steps either side of it,
// seven taps or five, weighted by the binomial-like kernels below.
#ifdef FRAGMENT
lowp vec4 gaussian7(lowp sampler2D image, highp vec2 at, highp vec2 step) {
  return KX_TEXTURE(image, at) * 0.324 +
         (KX_TEXTURE(image, at + step) + KX_TEXTURE(image, at - step)) * 0.232 +
         (KX_TEXTURE(image, at + 2.0 * step) + KX_TEXTURE(image, at - 2.0 * step)) * 0.0855 +
         (KX_TEXTURE(image, at + 3.0 * step) + KX_TEXTURE(image, at - 3.0 * step)) * 0.0205;
}
lowp vec4 gaussian5(lowp sampler2D image, highp vec2 at, highp vec2 step) {
  return KX_TEXTURE(image, at) * 0.375 +
         (KX_TEXTURE(image, at + step) + KX_TEXTURE(image, at - step)) * 0.25 +
         (KX_TEXTURE(image, at + 2.0 * step) + KX_TEXTURE(image, at - 2.0 * step)) * 0.0625;
}
#endif
