// The programs of "Hidden/Twirl Effect" (Twirl.shader),
// for OpenGL ES 3 and 2 alike.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform highp mat4 _RotationMatrix;
uniform highp vec4 _CenterRadius;
uniform highp float _Angle;
KX_VARYING highp vec2 uv;
void main() {
  highp vec2 offset = uv - _CenterRadius.xy;
  highp vec2 rotated = (_RotationMatrix * vec4(offset, 0.0, 0.0)).xy;
  highp float t = min(1.0, length(offset / _CenterRadius.zw));
  kx_FragColor = KX_TEXTURE(_MainTex, mix(rotated, offset, t) + _CenterRadius.xy);
}
#endif
