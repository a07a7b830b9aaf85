// The programs of "Hidden/Bloom And Flares Add" (BloomAndFlaresAdd.shader),
// for OpenGL ES 3 and 2 alike.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp float _Intensity;
KX_VARYING highp vec2 uv;
void main() {
  kx_FragColor = KX_TEXTURE(_MainTex, uv) * _Intensity;
}
#endif
