// A terrain's details (grass and small meshes), drawn per patch in the
// terrain's space. The vertex colour's alpha says how far up the blade a
// vertex is (0 at the root): that much it sways with the wind, a wave along
// the ground ("_WaveAndDistance": its phase, which the wind's strength
// advances with time, its spatial frequency, its amount, 0 for the
// vertex-lit meshes, and the detail distance squared) and takes on
// "_WavingTint" at the wave's crest. BILLBOARD quads stand on their root and
// open along the camera's right and up by the tangent's x and y. Each vertex
// is lit by the main light and the ambient and probe light (with
// VERTEX_LIGHTS, on the vertex-lit path, by the ambient light and the
// vertex lights: VertexLights.glsl), or the fragment by the lightmap
// (LIGHTMAP_ON); fragments beyond the detail
// distance from the camera ("_CameraPosition", in the terrain's space) or
// below the _Cutoff alpha are cut.
#include "Core.glsl"
#include "Fog.glsl"
#include "Lightmaps.glsl"

KX_VARYING highp vec2 v_uv;
KX_VARYING lowp vec4 v_color;
KX_VARYING highp float v_distanceSqr;
#ifdef LIGHTMAP_ON
KX_VARYING highp vec4 v_lightmapUV;
#endif
KX_FOG_VARYINGS

#ifdef VERTEX
#ifndef LIGHTMAP_ON
#ifdef VERTEX_LIGHTS
uniform highp mat4 glstate_matrix_invtrans_modelview0;
#include "VertexLights.glsl"
#else
#include "Ambient.glsl"
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
#endif
#endif
uniform highp vec4 _CameraPosition;
uniform highp vec4 _WaveAndDistance;
uniform lowp vec4 _WavingTint;
KX_ATTRIBUTE mediump vec3 _glesNormal;
KX_ATTRIBUTE lowp vec4 _glesColor;
KX_ATTRIBUTE highp vec4 _glesMultiTexCoord0;
#ifdef BILLBOARD
uniform highp vec4 _CameraRight;
uniform highp vec4 _CameraUp;
KX_ATTRIBUTE highp vec4 _glesTANGENT;
#endif

void main()
{
    highp vec4 p = _glesVertex;
#ifdef BILLBOARD
    p.xyz += _CameraRight.xyz * _glesTANGENT.x + _CameraUp.xyz * _glesTANGENT.y;
#endif
    highp float height = _glesColor.a;
    highp float wave = sin(6.2831853 * (_WaveAndDistance.x + (p.x + 0.7 * p.z) * _WaveAndDistance.y * 0.1));
    p.xz += vec2(0.1, 0.06) * (wave * _WaveAndDistance.z * height);
    gl_Position = glstate_matrix_mvp * p;
    v_uv = _glesMultiTexCoord0.xy;
    lowp vec3 tint = _glesColor.rgb;
    if (_WaveAndDistance.z > 0.0)
        tint *= mix(vec3(1.0), _WavingTint.rgb, height * (0.5 + 0.5 * wave));
#ifdef LIGHTMAP_ON
    v_lightmapUV = LightmapCoordinates();
    v_color = vec4(tint, 1.0);
#else
#ifdef VERTEX_LIGHTS
    mediump vec3 normal = normalize(mat3(glstate_matrix_invtrans_modelview0) * _glesNormal);
    mediump vec3 highlight;
    mediump vec3 light = VertexLightsAt((glstate_matrix_modelview0 * p).xyz, normal, 1.0, highlight);
#else
    mediump vec3 normal = normalize((vec4(_glesNormal, 0.0) * _World2Object).xyz);
    mediump vec3 light = ShadeSH(normal) + _LightColor0.rgb * max(dot(normal, normalize(_WorldSpaceLightPos0.xyz)), 0.0);
#endif
    v_color = vec4(tint * light, 1.0);
#endif
    highp vec3 fromCamera = _glesVertex.xyz - _CameraPosition.xyz;
    v_distanceSqr = dot(fromCamera, fromCamera);
    KX_TRANSFER_FOG(glstate_matrix_modelview0 * p);
}
#endif

#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform highp float _maxDistanceSqr;
uniform lowp float _Cutoff;

void main()
{
    lowp vec4 texel = KX_TEXTURE(_MainTex, v_uv);
    if (v_distanceSqr > _maxDistanceSqr || texel.a < _Cutoff)
        discard;
    mediump vec3 color = texel.rgb * v_color.rgb;
#ifdef LIGHTMAP_ON
    color *= LightmapLight(v_lightmapUV);
#endif
    kx_FragColor = vec4(KX_APPLY_FOG(color, v_fogDepth), 1.0);
}
#endif
