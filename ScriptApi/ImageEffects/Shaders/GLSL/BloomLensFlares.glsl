// The programs of "Hidden/Bloom Lens Flares" (BloomLensFlares.shader),
// for OpenGL ES 3 and 2 alike.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _TintA;
uniform highp vec4 _TintB;
uniform highp vec4 _TintC;
uniform highp vec4 _TintD;
KX_VARYING highp vec2 uv;
void main() {
  // four ghosts mirrored through the centre at growing scales, each tinted
  highp vec2 d = uv - 0.5;
  kx_FragColor = KX_TEXTURE(_MainTex, 0.5 - d * 0.5) * _TintA + KX_TEXTURE(_MainTex, 0.5 - d * 0.8) * _TintB +
                   KX_TEXTURE(_MainTex, 0.5 - d * 1.6) * _TintC + KX_TEXTURE(_MainTex, 0.5 - d * 2.5) * _TintD;
}
#endif
