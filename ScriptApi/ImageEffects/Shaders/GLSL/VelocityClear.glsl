// The programs of "Hidden/Velocity Clear" (VelocityClear.shader),
// for OpenGL ES 3 and 2 alike.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
uniform highp sampler2D _MainTex;
KX_VARYING highp vec2 uv;
void main() {
  // no velocity where the cleared layers draw
  kx_FragColor = vec4(0.0, 0.0, 0.0, 1.0);
}
#endif
