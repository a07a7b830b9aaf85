// The programs of "Hidden/Contrast Composite" (ContrastComposite.shader),
// for OpenGL ES 3 and 2 alike.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp sampler2D _Blurred;
uniform highp float _Strength;
uniform highp float _Threshold;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
KX_VARYING highp vec2 uv;
void main() {
  lowp vec4 c = KX_TEXTURE(_MainTex, uv);
  highp vec3 difference = c.rgb - KX_TEXTURE(_Blurred, uv).rgb;
  highp float pushed = step(_Threshold, abs(dot(difference, kLuma)));
  kx_FragColor = vec4(clamp(c.rgb + difference * _Strength * pushed, 0.0, 1.0), c.a);
}
#endif
