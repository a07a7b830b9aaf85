// The vertex-lit passes: VERTEX lights each vertex by the ambient light and
// up to eight lights (the engine's vertex lights: "kyvex_LightPosition[i]"
// in view space, w 0 for a direction; "kyvex_LightAtten[i]" = (cosine of
// the half spot angle, 1 / (cosine of the quarter angle - that), 25 /
// range^2, range^2), x -1 for no spot; "kyvex_SpotDirection[i]" towards the
// light; "kyvex_VertexLightParams".x the count) with the material's
// diffuse _Color, _SpecColor and _Shininess, adds _Emission and shows it
// times the texture; LIGHTMAP drawing takes the baked lightmap instead. A
// cut-out material (_Cutoff above 0) cuts where the alpha is below it; a
// self-illuminated one (an _Illum texture) glows by its alpha.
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
uniform highp vec4 _MainTex_ST;
uniform mediump vec4 _Color;
#ifndef LIGHTMAP
uniform mediump vec4 glstate_lightmodel_ambient;
uniform highp vec4 kyvex_LightPosition[8];
uniform mediump vec4 kyvex_LightColor[8];
uniform highp vec4 kyvex_LightAtten[8];
uniform mediump vec4 kyvex_SpotDirection[8];
uniform mediump vec4 kyvex_VertexLightParams;
uniform mediump vec4 _SpecColor;
uniform mediump float _Shininess;
uniform mediump vec4 _Emission;
#endif
KX_ATTRIBUTE mediump vec3 _glesNormal;
KX_ATTRIBUTE highp vec4 _glesMultiTexCoord0;

void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    v_uv = KX_TRANSFORM_TEX(_glesMultiTexCoord0.xy, _MainTex_ST);
#ifdef LIGHTMAP
    v_lightmapUV = LightmapCoordinates();
    v_diffuse = _Color.rgb;
    v_specular = vec3(0.0);
#else
    highp vec3 position = (glstate_matrix_modelview0 * _glesVertex).xyz;
    mediump vec3 normal = normalize(mat3(glstate_matrix_invtrans_modelview0) * _glesNormal);
    mediump vec3 view = normalize(-position);
    mediump vec3 diffuse = glstate_lightmodel_ambient.rgb * 2.0;
    mediump vec3 specular = vec3(0.0);
    for (int i = 0; i < 8; ++i)
    {
        if (float(i) >= kyvex_VertexLightParams.x)
            break;
        highp vec3 toLight = kyvex_LightPosition[i].xyz - position * kyvex_LightPosition[i].w;
        highp float lengthSq = dot(toLight, toLight);
        mediump vec3 direction = toLight * inversesqrt(max(lengthSq, 0.000001));
        mediump float attenuation = 1.0 / (1.0 + lengthSq * kyvex_LightAtten[i].z);
        if (kyvex_LightPosition[i].w != 0.0 && lengthSq > kyvex_LightAtten[i].w)
            attenuation = 0.0;
        mediump float rho = max(dot(direction, kyvex_SpotDirection[i].xyz), 0.0);
        attenuation *= clamp((rho - kyvex_LightAtten[i].x) * kyvex_LightAtten[i].y, 0.0, 1.0);
        mediump float ndotl = max(dot(normal, direction), 0.0);
        diffuse += kyvex_LightColor[i].rgb * (ndotl * attenuation);
        mediump vec3 h = normalize(direction + view);
        mediump float highlight = ndotl > 0.0 ? pow(max(dot(normal, h), 0.0001), max(_Shininess * 128.0, 0.0001)) : 0.0;
        specular += kyvex_LightColor[i].rgb * (highlight * attenuation);
    }
    v_diffuse = diffuse * _Color.rgb + _Emission.rgb;
    v_specular = specular * _SpecColor.rgb;
#endif
    KX_TRANSFER_FOG(glstate_matrix_modelview0 * _glesVertex);
}
#endif

#ifdef FRAGMENT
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
