// The vertex-lit passes: VERTEX lights each vertex by the ambient light and
// up to eight lights (the engine's vertex lights, VertexLights.glsl) with
// the material's diffuse _Color, _SpecColor and _Shininess, adds _Emission and shows it
// times the texture; LIGHTMAP drawing takes the baked lightmap instead. A
// cut-out material (_Cutoff above 0) cuts where the alpha is below it; a
// self-illuminated one (an _Illum texture) glows by its alpha.
// SPLAT draws a terrain's four layers (Splat.glsl) in place of the texture,
// lit as a white material (the splat shaders have no _Color): a terrain's
// pass for more layers (_SplatAddPass 1) adds its layers' light to the
// first pass's picture, fogged towards black. TREE draws a terrain's mesh
// tree (TreeVertex.glsl: its scale, sway and squash), its colour tinted by
// "_TreeInstanceColor".
#include "Core.glsl"
#include "Fog.glsl"
#ifdef LIGHTMAP
#define LIGHTMAP_ON 1
#include "Lightmaps.glsl"
#endif

KX_VARYING highp vec2 v_uv;
KX_VARYING mediump vec3 v_diffuse;
KX_VARYING mediump vec3 v_specular;
#ifdef LIGHTMAP
KX_VARYING highp vec4 v_lightmapUV;
#endif
KX_FOG_VARYINGS

#ifdef VERTEX
uniform highp mat4 glstate_matrix_invtrans_modelview0;
#ifdef SPLAT
// The layers' own colours are the whole material.
#define KX_MATERIAL_COLOR vec3(1.0)
#else
uniform highp vec4 _MainTex_ST;
uniform mediump vec4 _Color;
#ifdef TREE
uniform mediump vec4 _TreeInstanceColor;
#define KX_MATERIAL_COLOR (_Color.rgb * _TreeInstanceColor.rgb)
#else
#define KX_MATERIAL_COLOR _Color.rgb
#endif
#endif
#ifndef LIGHTMAP
#include "VertexLights.glsl"
uniform mediump vec4 _SpecColor;
uniform mediump float _Shininess;
uniform mediump vec4 _Emission;
#endif
KX_ATTRIBUTE mediump vec3 _glesNormal;
KX_ATTRIBUTE highp vec4 _glesMultiTexCoord0;
#include "TreeVertex.glsl"

void main()
{
    highp vec4 vertex = KX_OBJECT_VERTEX;
    gl_Position = glstate_matrix_mvp * vertex;
#ifdef SPLAT
    // Each layer is tiled by its own scale and offset (Splat.glsl).
    v_uv = _glesMultiTexCoord0.xy;
#else
    v_uv = KX_TRANSFORM_TEX(_glesMultiTexCoord0.xy, _MainTex_ST);
#endif
#ifdef LIGHTMAP
    v_lightmapUV = LightmapCoordinates();
    v_diffuse = KX_MATERIAL_COLOR;
    v_specular = vec3(0.0);
#else
    highp vec3 position = (glstate_matrix_modelview0 * vertex).xyz;
    mediump vec3 normal = normalize(mat3(glstate_matrix_invtrans_modelview0) * KX_OBJECT_NORMAL);
    mediump vec3 specular;
    mediump vec3 diffuse = VertexLightsAt(position, normal, max(_Shininess * 128.0, 0.0001), specular);
    v_diffuse = diffuse * KX_MATERIAL_COLOR + _Emission.rgb;
    v_specular = specular * _SpecColor.rgb;
#endif
    KX_TRANSFER_FOG(glstate_matrix_modelview0 * vertex);
}
#endif

#ifdef FRAGMENT
#ifdef SPLAT
#include "Splat.glsl"
uniform mediump float _SplatAddPass;

void main()
{
    mediump vec2 metallicSmoothness;
    mediump float weight;
    lowp vec4 layers = SplatLayers(v_uv, metallicSmoothness, weight);
#ifdef LIGHTMAP
    mediump vec3 color = layers.rgb * v_diffuse * LightmapLight(v_lightmapUV);
#else
    mediump vec3 color = layers.rgb * v_diffuse + v_specular * layers.a;
#endif
    color = _SplatAddPass > 0.5 ? KX_APPLY_FOG_TO_BLACK(color, v_fogDepth) : KX_APPLY_FOG(color, v_fogDepth);
    kx_FragColor = vec4(color, 1.0);
}
#else
uniform lowp sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform mediump float _Cutoff;
uniform lowp sampler2D _Illum;
uniform highp vec4 _Illum_ST;

void main()
{
    lowp vec4 texel = KX_TEXTURE(_MainTex, v_uv);
    mediump float alpha = texel.a * _Color.a;
    if (alpha < _Cutoff)
        discard;
#ifdef LIGHTMAP
    mediump vec3 color = texel.rgb * v_diffuse * LightmapLight(v_lightmapUV);
#else
    mediump vec3 color = texel.rgb * v_diffuse + v_specular * texel.a;
#endif
    if (_Illum_ST.x != 0.0)
        color += texel.rgb * _Color.rgb * KX_TEXTURE(_Illum, v_uv).a;
    kx_FragColor = vec4(KX_APPLY_FOG(color, v_fogDepth), alpha);
}
#endif
#endif
