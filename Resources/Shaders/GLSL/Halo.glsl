// A light's halo: the vertex colour times a round falloff, (1 - 2 r)^2 at
// the distance r from the quad's centre in texture coordinates.
#include "Core.glsl"
KX_VARYING highp vec2 v_uv;
KX_VARYING lowp vec4 v_color;
#ifdef VERTEX
KX_ATTRIBUTE highp vec4 _glesMultiTexCoord0;
KX_ATTRIBUTE lowp vec4 _glesColor;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    v_uv = _glesMultiTexCoord0.xy;
    v_color = _glesColor;
}
#endif
#ifdef FRAGMENT
void main()
{
    highp float r = clamp(1.0 - 2.0 * length(v_uv - vec2(0.5)), 0.0, 1.0);
    kx_FragColor = v_color * (r * r);
}
#endif
