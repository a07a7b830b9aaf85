// The programs of the clearing blits, "Hidden/Simple Clear" (a buffer's
// border) and "Hidden/Velocity Clear" (no velocity where the cleared
// layers draw), for OpenGL ES 3 and 2 alike: opaque black.
#include "Effect.glsl"
#include "BlitVertex.glsl"
#ifdef FRAGMENT
void main() {
  kx_FragColor = vec4(0.0, 0.0, 0.0, 1.0);
}
#endif
