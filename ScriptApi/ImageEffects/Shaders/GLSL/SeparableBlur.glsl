// The programs of "Hidden/Separable Blur" (SeparableBlur.shader),
// for OpenGL ES 3 and 2 alike.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#include "GaussianBlur.glsl"
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform highp vec4 _Offsets;
KX_VARYING highp vec2 uv;
void main() {
  kx_FragColor = gaussian7(_MainTex, uv, _Offsets.xy);
}
#endif
