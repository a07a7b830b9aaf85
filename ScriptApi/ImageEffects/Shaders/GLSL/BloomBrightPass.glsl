// The programs of "Hidden/Bloom Bright Pass" (BloomBrightPass.shader),
// for OpenGL ES 3 and 2 alike: one for each PASS its passes give.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _ThresholdVector;
KX_VARYING highp vec2 uv;
#if PASS == 0
void main() {
  // pass 0: one threshold
  lowp vec4 c = KX_TEXTURE(_MainTex, uv);
  kx_FragColor = max(c - vec4(_ThresholdVector.x), vec4(0.0));
}
#elif PASS == 1
void main() {
  // pass 1: a threshold a channel
  lowp vec4 c = KX_TEXTURE(_MainTex, uv);
  kx_FragColor = max(c - _ThresholdVector, vec4(0.0));
}
#endif
#endif
