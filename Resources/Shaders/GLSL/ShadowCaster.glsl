// The shadow-caster pass: the depth of a caster seen from the light, or
// (SHADOWS_CUBE, a point light's cube map, which the OpenGL ES devices keep
// in 8-bit colour) its distance from the light over the light's range,
// packed into four channels. The caster is pushed away from the light by
// "kyvex_LightShadowBias": along its normal by z times the sine of the
// angle to the light, and in depth by x over w. Cut-out materials cut the
// shadow where the albedo's alpha is below _Cutoff (0, nothing, when the
// shader has none; with STANDARD only in its cut-out mode, _Mode 1). TREE
// casts a terrain's mesh tree as it is drawn (TreeVertex.glsl).
#include "Core.glsl"

#ifdef VERTEX
uniform highp vec4 kyvex_LightShadowBias;
uniform highp vec4 _WorldSpaceLightPos0;
uniform highp vec4 _MainTex_ST;
KX_ATTRIBUTE mediump vec3 _glesNormal;
KX_ATTRIBUTE highp vec4 _glesMultiTexCoord0;
KX_VARYING highp vec2 v_uv;
#ifdef SHADOWS_CUBE
uniform highp vec4 _LightPositionRange;
KX_VARYING highp vec3 v_fromLight;
#endif
#include "TreeVertex.glsl"

void main()
{
    highp vec4 vertex = KX_OBJECT_VERTEX;
    mediump vec3 objectNormal = KX_OBJECT_NORMAL;
    highp vec4 world = _Object2World * vertex;
    v_uv = KX_TRANSFORM_TEX(_glesMultiTexCoord0.xy, _MainTex_ST);
#ifdef SHADOWS_CUBE
    v_fromLight = world.xyz - _LightPositionRange.xyz;
    gl_Position = glstate_matrix_mvp * vertex;
#else
    mediump vec3 normal = normalize((vec4(objectNormal, 0.0) * _World2Object).xyz);
    highp vec3 toLight = _WorldSpaceLightPos0.w == 0.0 ? _WorldSpaceLightPos0.xyz : _WorldSpaceLightPos0.xyz - world.xyz;
    highp float cosine = dot(normal, normalize(toLight));
    highp vec3 push = normal * (kyvex_LightShadowBias.z * sqrt(max(1.0 - cosine * cosine, 0.0)));
    gl_Position = glstate_matrix_mvp * (vertex - _World2Object * vec4(push, 0.0));
    gl_Position.z += clamp(kyvex_LightShadowBias.x / gl_Position.w, 0.0, 1.0);
    gl_Position.z = max(gl_Position.z, -gl_Position.w);
#endif
}
#endif

#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform mediump float _Cutoff;
#ifdef STANDARD
uniform mediump float _Mode;
#define KX_CUTS_OUT (_Mode > 0.5 && _Mode < 1.5)
#else
#define KX_CUTS_OUT (_Cutoff > 0.0)
#endif
KX_VARYING highp vec2 v_uv;
#ifdef SHADOWS_CUBE
uniform highp vec4 _LightPositionRange;
KX_VARYING highp vec3 v_fromLight;

// Four 8-bit channels holding a value of 0..1 in steps of 1/255^4.
lowp vec4 PackDistance(highp float value)
{
    highp vec4 encoded = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * min(value, 0.999999));
    return encoded - encoded.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
}
#endif

void main()
{
    if (KX_CUTS_OUT && KX_TEXTURE(_MainTex, v_uv).a * _Color.a < _Cutoff)
        discard;
#ifdef SHADOWS_CUBE
    kx_FragColor = PackDistance(length(v_fromLight) * _LightPositionRange.w);
#else
    kx_FragColor = vec4(0.0);
#endif
}
#endif
