// The programs of "Hidden/Chromatic Aberration" (ChromaticAberration.shader),
// for OpenGL ES 3 and 2 alike: one for each PASS its passes give.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp float _FringeStrength;
uniform highp float _FringeSecondary;
uniform highp vec4 _FringeOffset;
uniform highp float _DivisorReciprocal;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
KX_VARYING highp vec2 uv;
#if PASS == 0
void main() {
  // pass 0: the downsample of the blurred copy
  kx_FragColor = KX_TEXTURE(_MainTex, uv);
}
#elif PASS == 1
void main() {
  // pass 1: the fringe alone
  highp vec2 d = (uv - 0.5) * 2.0;
  highp vec2 shift = d * dot(d, d) * _FringeStrength * _FringeOffset.y * _MainTex_TexelSize.xy;
  lowp vec4 centre = KX_TEXTURE(_MainTex, uv);
  lowp vec3 split = vec3(KX_TEXTURE(_MainTex, uv - shift).r, centre.g, KX_TEXTURE(_MainTex, uv + shift).b);
  kx_FragColor = vec4(split, centre.a);
}
#elif PASS == 2
void main() {
  // pass 2: the fringe, and bright pixels bleeding along the secondary axis
  highp vec2 d = (uv - 0.5) * 2.0;
  highp vec2 shift = d * dot(d, d) * _FringeStrength * _FringeOffset.y * _MainTex_TexelSize.xy;
  lowp vec4 centre = KX_TEXTURE(_MainTex, uv);
  lowp vec3 split = vec3(KX_TEXTURE(_MainTex, uv - shift).r, centre.g, KX_TEXTURE(_MainTex, uv + shift).b);
  highp vec2 along = _FringeOffset.xy * _MainTex_TexelSize.xy * d;
  lowp vec3 spread = (KX_TEXTURE(_MainTex, uv + along).rgb + KX_TEXTURE(_MainTex, uv - along).rgb) * 0.5;
  highp float bright = clamp(dot(spread, kLuma) * _DivisorReciprocal, 0.0, 1.0) * _FringeSecondary;
  kx_FragColor = vec4(mix(split, max(split, spread), bright), centre.a);
}
#endif
#endif
