// The programs of "Hidden/Sepia Tone Effect" (SepiaTone.shader),
// for OpenGL ES 3 and 2 alike.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
KX_VARYING highp vec2 uv;
void main() {
  lowp vec4 original = KX_TEXTURE(_MainTex, uv);
  highp float luminance = dot(original.rgb, kLuma);
  kx_FragColor = vec4(clamp(vec3(luminance) + vec3(0.191, -0.054, -0.221), 0.0, 1.0), original.a);
}
#endif
