// The programs of the material tests' shaders: one flat colour a fragment,
// chosen by the pass's names and keywords.
#include "../../../Resources/Shaders/GLSL/Core.glsl"
#ifdef VERTEX
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform lowp vec4 _Add;
uniform mediump float _Gain;
uniform mediump vec4 _Shift;
uniform mediump float _Level;
void main()
{
#ifdef SWITCH_BLUE
    kx_FragColor = vec4(0.0, 0.0, 1.0, 1.0);
#else
#ifdef SWITCH_GREEN
    kx_FragColor = vec4(0.0, 1.0, 0.0, 1.0);
#else
#ifdef ADDED
    kx_FragColor = _Add;
#else
#ifdef SCALED
    kx_FragColor = vec4(_Color.rgb * _Gain + _Shift.xyz + vec3(_Level), 1.0);
#else
#ifdef SOLID_RED
    kx_FragColor = vec4(1.0, 0.0, 0.0, 1.0);
#else
    kx_FragColor = _Color;
#endif
#endif
#endif
#endif
#endif
}
#endif
