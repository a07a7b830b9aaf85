// The programs of "Hidden/Fisheye Effect" (Fisheye.shader),
// for OpenGL ES 3 and 2 alike.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform highp vec4 _Strength;
KX_VARYING highp vec2 uv;
void main() {
  highp vec2 coords = (uv - 0.5) * 2.0;
  highp vec2 shift = vec2((1.0 - coords.y * coords.y) * _Strength.y * coords.x,
                         (1.0 - coords.x * coords.x) * _Strength.x * coords.y);
  kx_FragColor = KX_TEXTURE(_MainTex, uv - shift);
}
#endif
