// The programs of "Hidden/Contrast Stretch Luminance" (ContrastStretchLuminance.shader),
// for OpenGL ES 3 and 2 alike.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
KX_VARYING highp vec2 uv;
void main() {
  highp float l = dot(KX_TEXTURE(_MainTex, uv).rgb, kLuma);
  kx_FragColor = vec4(l, l, 0.0, 1.0);
}
#endif
