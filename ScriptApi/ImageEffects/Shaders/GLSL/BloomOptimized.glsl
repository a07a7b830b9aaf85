// The programs of "Hidden/Fast Bloom" (BloomOptimized.shader),
// for OpenGL ES 3 and 2 alike: one for each PASS its passes give (its
// blur passes are the optimized blur's, BlurOptimized.glsl).
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform lowp sampler2D _Bloom;
uniform highp vec4 _Parameter;
KX_VARYING highp vec2 uv;
#if PASS == 0
void main() {
  // pass 0: the bloom added by the intensity
  lowp vec4 c = KX_TEXTURE(_MainTex, uv);
  kx_FragColor = vec4(c.rgb + KX_TEXTURE(_Bloom, uv).rgb * _Parameter.w, c.a);
}
#elif PASS == 1
void main() {
  // pass 1: threshold and downsample
  highp vec2 o = _MainTex_TexelSize.xy * 0.5;
  lowp vec4 c = (KX_TEXTURE(_MainTex, uv + o) + KX_TEXTURE(_MainTex, uv - o) + KX_TEXTURE(_MainTex, uv + vec2(o.x, -o.y)) + KX_TEXTURE(_MainTex, uv - vec2(o.x, -o.y))) * 0.25;
  kx_FragColor = max(c - _Parameter.z, vec4(0.0));
}
#endif
#endif
