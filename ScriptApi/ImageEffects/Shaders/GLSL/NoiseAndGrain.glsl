// The programs of "Hidden/Noise And Grain" (NoiseAndGrain.shader),
// for OpenGL ES 3 and 2 alike: colour grain tiled by channel, straight into
// the destination (PASS 0) or into the reduced target (PASS 2), and the
// reduced grain composited (PASS 1).
#include "Effect.glsl"
#include "Grain.glsl"
#ifdef FRAGMENT
uniform highp vec4 _NoiseTilingPerChannel;

#ifdef GRAIN_CELLS
// Each channel's tiling is the noise texels across one 64-pixel cell: the
// default 64 gives one texel a pixel, grain rather than blotches.
highp vec3 tiledGrain() { return colourGrain(_NoiseTilingPerChannel.xyz, vec2(0.0)); }
#endif

void main() {
#if PASS == 0
  kx_FragColor = grained(KX_TEXTURE(_MainTex, uv), tiledGrain());
#elif PASS == 1
  kx_FragColor = grained(KX_TEXTURE(_MainTex, uv), reducedGrain());
#else
  kx_FragColor = vec4(tiledGrain() + 0.5, 1.0);
#endif
}
#endif
