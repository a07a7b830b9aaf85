// _Color for an advanced multiply: the OpenGL ES 3 fragment program
// declares the equation, as the device's compiler wants it before any
// other statement; GLSL ES 1.00 has no way to.
#if defined(FRAGMENT) && __VERSION__ >= 300
#extension GL_KHR_blend_equation_advanced : require
#endif
#include "../../../Resources/Shaders/GLSL/Core.glsl"
#ifdef VERTEX
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
#if __VERSION__ >= 300
layout(blend_support_multiply) out;
#endif
uniform lowp vec4 _Color;
void main() { kx_FragColor = _Color; }
#endif
