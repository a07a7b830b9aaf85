// Unlit drawing: _MainTex (TEXTURE) times _Color (COLOR), fogged; with
// CUTOUT the fragments whose alpha is below _Cutoff are cut.
#include "Core.glsl"
#include "Fog.glsl"

KX_VARYING highp vec2 v_uv;
KX_FOG_VARYINGS

#ifdef VERTEX
uniform highp vec4 _MainTex_ST;
KX_ATTRIBUTE highp vec4 _glesMultiTexCoord0;

void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    v_uv = KX_TRANSFORM_TEX(_glesMultiTexCoord0.xy, _MainTex_ST);
    KX_TRANSFER_FOG(glstate_matrix_modelview0 * _glesVertex);
}
#endif

#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform lowp float _Cutoff;

void main()
{
    lowp vec4 color = vec4(1.0);
#ifdef TEXTURE
    color *= KX_TEXTURE(_MainTex, v_uv);
#endif
#ifdef COLOR
    color *= _Color;
#endif
#ifdef CUTOUT
    if (color.a < _Cutoff)
        discard;
#endif
    kx_FragColor = vec4(KX_APPLY_FOG(color.rgb, v_fogDepth), color.a);
}
#endif
