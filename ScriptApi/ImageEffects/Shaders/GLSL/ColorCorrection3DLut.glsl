// The programs of "Hidden/Color Correction 3D Lookup" (ColorCorrection3DLut.shader),
// for OpenGL ES 3 and 2 alike: one for each PASS its passes give.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform highp sampler3D _ClutTex;
uniform highp float _Scale;
uniform highp float _Offset;
// The table's eight nearest entries blended here, so that the result does
// not hang on how a device filters volume textures.
highp vec3 lookup(highp vec3 c) {
  highp float n = 0.5 / _Offset;
  highp vec3 p = clamp((c * _Scale + _Offset) * n - 0.5, 0.0, n - 1.0);
  highp vec3 f = min(floor(p), n - 2.0);
  highp vec3 t = p - f;
  ivec3 i = ivec3(f);
  highp vec3 c00 = mix(KX_TEXEL_3D(_ClutTex, i, n).rgb, KX_TEXEL_3D(_ClutTex, i + ivec3(1, 0, 0), n).rgb, t.x);
  highp vec3 c10 = mix(KX_TEXEL_3D(_ClutTex, i + ivec3(0, 1, 0), n).rgb, KX_TEXEL_3D(_ClutTex, i + ivec3(1, 1, 0), n).rgb, t.x);
  highp vec3 c01 = mix(KX_TEXEL_3D(_ClutTex, i + ivec3(0, 0, 1), n).rgb, KX_TEXEL_3D(_ClutTex, i + ivec3(1, 0, 1), n).rgb, t.x);
  highp vec3 c11 = mix(KX_TEXEL_3D(_ClutTex, i + ivec3(0, 1, 1), n).rgb, KX_TEXEL_3D(_ClutTex, i + ivec3(1, 1, 1), n).rgb, t.x);
  return mix(mix(c00, c10, t.y), mix(c01, c11, t.y), t.z);
}
KX_VARYING highp vec2 uv;
#if PASS == 0
void main() {
  // pass 0: gamma space
  lowp vec4 c = KX_TEXTURE(_MainTex, uv);
  kx_FragColor = vec4(lookup(c.rgb), c.a);
}
#elif PASS == 1
void main() {
  // pass 1: linear space, looked up in gamma space
  lowp vec4 c = KX_TEXTURE(_MainTex, uv);
  highp vec3 graded = lookup(sqrt(c.rgb));
  kx_FragColor = vec4(graded * graded, c.a);
}
#endif
#endif
