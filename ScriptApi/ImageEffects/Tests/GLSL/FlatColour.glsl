// The programs of "Hidden/Water Test Colour" (FlatColour.shader),
// for OpenGL ES 3 and 2 alike.
#include "../../Shaders/GLSL/Effect.glsl"
#ifdef VERTEX
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
void main() { kx_FragColor = vec4(_Color.rgb, 1.0); }
#endif
