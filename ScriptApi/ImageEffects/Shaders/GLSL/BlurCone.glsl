// The programs of "Hidden/Blur Effect Cone Taps" (BlurCone.shader),
// for OpenGL ES 3 and 2 alike.
#include "Effect.glsl"
#ifdef VERTEX
KX_ATTRIBUTE highp vec4 _glesMultiTexCoord0;
KX_ATTRIBUTE highp vec4 _glesMultiTexCoord1;
KX_ATTRIBUTE highp vec4 _glesMultiTexCoord2;
KX_ATTRIBUTE highp vec4 _glesMultiTexCoord3;
KX_VARYING highp vec2 uv;
KX_VARYING highp vec2 uv1;
KX_VARYING highp vec2 uv2;
KX_VARYING highp vec2 uv3;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  uv = _glesMultiTexCoord0.xy;
  uv1 = _glesMultiTexCoord1.xy;
  uv2 = _glesMultiTexCoord2.xy;
  uv3 = _glesMultiTexCoord3.xy;
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
KX_VARYING highp vec2 uv1;
KX_VARYING highp vec2 uv2;
KX_VARYING highp vec2 uv3;
KX_VARYING highp vec2 uv;
void main() {
  kx_FragColor = (KX_TEXTURE(_MainTex, uv) + KX_TEXTURE(_MainTex, uv1) + KX_TEXTURE(_MainTex, uv2) + KX_TEXTURE(_MainTex, uv3)) * 0.25;
}
#endif
