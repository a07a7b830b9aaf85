// The programs of "Hidden/Grayscale Effect" (Grayscale.shader),
// for OpenGL ES 3 and 2 alike.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp sampler2D _RampTex;
uniform highp float _RampOffset;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
KX_VARYING highp vec2 uv;
void main() {
  lowp vec4 original = KX_TEXTURE(_MainTex, uv);
  highp float luminance = dot(original.rgb, kLuma);
  lowp vec4 ramp = KX_TEXTURE(_RampTex, vec2(clamp(luminance + _RampOffset, 0.0, 1.0), 0.5));
  highp float grey = dot(ramp.rgb, kLuma) * ramp.a;
  kx_FragColor = vec4(grey, grey, grey, original.a);
}
#endif
