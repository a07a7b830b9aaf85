// The programs of "Hidden/Antialiasing Supersample" (AntialiasingSupersample.shader),
// for OpenGL ES 3 and 2 alike.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#include "Soften.glsl"
#ifdef FRAGMENT
KX_VARYING highp vec2 uv;
void main() {
  kx_FragColor = soften(uv, 0.0, 0.5, 0.5, true);
}
#endif
