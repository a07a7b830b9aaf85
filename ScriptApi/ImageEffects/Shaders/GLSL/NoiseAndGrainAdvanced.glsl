// The programs of "Hidden/Noise And Grain Advanced" (NoiseAndGrainAdvanced.shader),
// for OpenGL ES 3 and 2 alike: grain moving with the frame count, colour
// (PASS 0 and 2) or monochrome (PASS 1 and 3), straight into the
// destination (PASS 0 and 1) or into the reduced target (PASS 2 and 3), and
// the reduced grain composited (PASS 4).
#include "Effect.glsl"
#include "Grain.glsl"
#ifdef FRAGMENT
uniform highp float _FrameCount;

#if PASS < 4
// Noise texels across one 64-pixel cell: one a pixel, as the basic grain at
// its default tiling.
const highp float kTexelsPerCell = 64.0;

highp vec3 movingGrain() {
  highp vec2 shift = vec2(fract(_FrameCount * 0.618), fract(_FrameCount * 0.382));
#if PASS == 0 || PASS == 2
  return colourGrain(vec3(kTexelsPerCell), shift);
#else
  return monochromeGrain(kTexelsPerCell, shift);
#endif
}
#endif

void main() {
#if PASS < 2
  kx_FragColor = grained(KX_TEXTURE(_MainTex, uv), movingGrain());
#elif PASS < 4
  kx_FragColor = vec4(movingGrain() + 0.5, 1.0);
#else
  kx_FragColor = grained(KX_TEXTURE(_MainTex, uv), reducedGrain());
#endif
}
#endif
