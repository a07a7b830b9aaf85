// The reflection-probe filters, full screen over one cube face (the cube
// direction in the first texture coordinates), at mip level _Level:
// BLEND mixes _TexA and _TexB by _value, COPY copies _MainTex, BLUR takes a
// Gaussian average of _MainTex over a 7 x 7 grid _Radius texels (_Texel x
// _Scale) wide. GLSL ES 1.00 reads levels through GL_EXT_shader_texture_lod
// where the device has it. Without it the level comes from a bias on the
// implicit one: every filter draws a whole face of level _DrawLevel of a cube
// as large as the one it reads, so the implicit level of the read is exactly
// _DrawLevel, and a bias of _Level - _DrawLevel reads level _Level (a plain
// read would sample the level being drawn, not yet filtered).
#if defined(FRAGMENT) && __VERSION__ < 300
#extension GL_EXT_shader_texture_lod : enable
#endif
#include "Core.glsl"
KX_VARYING highp vec3 v_direction;

#ifdef VERTEX
KX_ATTRIBUTE highp vec4 _glesMultiTexCoord0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    v_direction = _glesMultiTexCoord0.xyz;
}
#endif

#ifdef FRAGMENT
#if __VERSION__ >= 300
#define KX_CUBE_LOD(s, d, level) textureLod(s, d, level)
#else
#ifdef GL_EXT_shader_texture_lod
#define KX_CUBE_LOD(s, d, level) textureCubeLodEXT(s, d, level)
#else
uniform highp float _DrawLevel;
#define KX_CUBE_LOD(s, d, level) textureCube(s, d, (level) - _DrawLevel)
#endif
#endif
uniform highp float _Level;

#ifdef BLEND
uniform highp samplerCube _TexA;
uniform highp samplerCube _TexB;
uniform highp float _value;
void main() { kx_FragColor = mix(KX_CUBE_LOD(_TexA, v_direction, _Level), KX_CUBE_LOD(_TexB, v_direction, _Level), _value); }
#endif

#ifdef COPY
uniform highp samplerCube _MainTex;
void main() { kx_FragColor = KX_CUBE_LOD(_MainTex, v_direction, _Level); }
#endif

#ifdef BLUR
uniform highp samplerCube _MainTex;
uniform highp float _Texel;
uniform highp float _Scale;
uniform highp float _Radius;
void main()
{
    highp vec3 d = normalize(v_direction);
    highp vec3 up = abs(d.y) < 0.999 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    highp vec3 t = normalize(cross(up, d));
    highp vec3 b = cross(d, t);
    highp vec4 sum = vec4(0.0);
    highp float weight = 0.0;
    for (int i = -3; i <= 3; ++i)
        for (int j = -3; j <= 3; ++j)
        {
            highp vec2 o = vec2(float(i), float(j)) / 3.0 * _Radius * _Texel * _Scale;
            highp float w = exp(-dot(o, o) / max(_Texel * _Texel, 1e-8));
            sum += KX_CUBE_LOD(_MainTex, d + t * o.x + b * o.y, _Level) * w;
            weight += w;
        }
    kx_FragColor = sum / weight;
}
#endif
#endif
