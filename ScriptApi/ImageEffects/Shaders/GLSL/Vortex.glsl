// The programs of "Hidden/Vortex Effect" (Vortex.shader),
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
  highp float fade = max(1.0 - length(offset / _CenterRadius.zw), 0.0);
  highp float angle = fade * fade * _Angle;
  highp float c = cos(angle);
  highp float s = sin(angle);
  highp vec2 turned = vec2(c * offset.x - s * offset.y, s * offset.x + c * offset.y);
  kx_FragColor = KX_TEXTURE(_MainTex, turned + _CenterRadius.xy);
}
#endif
