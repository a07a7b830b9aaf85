// The programs of "Hidden/Accumulation Motion Blur" (AccumulationMotionBlur.shader),
// for OpenGL ES 3 and 2 alike: one for each PASS its passes give.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
KX_VARYING highp vec2 uv;
#if PASS == 0
uniform highp float _AccumOrig;
void main() {
  kx_FragColor = vec4(KX_TEXTURE(_MainTex, uv).rgb, _AccumOrig);
}
#elif PASS == 1
void main() {
  kx_FragColor = KX_TEXTURE(_MainTex, uv);
}
#endif
#endif
