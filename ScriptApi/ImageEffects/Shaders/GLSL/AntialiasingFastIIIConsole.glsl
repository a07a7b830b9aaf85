// The programs of "Hidden/Antialiasing Fast III Console" (AntialiasingFastIIIConsole.shader),
// for OpenGL ES 3 and 2 alike.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#include "Soften.glsl"
#ifdef FRAGMENT
KX_VARYING highp vec2 uv;
void main() {
  kx_FragColor = soften(uv, 1.0 / 8.0, 0.6, 1.0, false);
}
#endif
