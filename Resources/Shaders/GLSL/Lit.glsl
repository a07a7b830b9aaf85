// The forward passes of the lit built-in shaders: FORWARD_BASE (the main
// directional light with its shadow, ambient and probe light, vertex
// lights, lightmaps, emission, fog) and FORWARD_ADD (one more pixel light
// with its shadow, added). STANDARD shades with the metallic workflow,
// otherwise with the legacy Lambert and Blinn-Phong model. SPLAT draws a
// terrain's four layers (LitSurface.glsl); the terrain's pass for more
// layers (_SplatAddPass 1) adds to the first pass's picture. STANDARD with
// TERRAIN_BASE draws a metallic terrain's base map far away as those
// layers are shaded near (_MainTex, its alpha the smoothness, and
// _MetallicTex's red the metallic).
//
// Every feature is driven by material values, so that one program serves a
// whole family of shaders; a value the shader does not declare reads 0 and
// switches its feature off:
//   legacy:   _MainTex x _Color (alpha: transparency, gloss); _Cutoff (alpha
//             below it is cut); _BumpMap (a normal map, read when declared);
//             _SpecColor and _Shininess (specular); _Illum (alpha) x _Emission
//             (self-illumination);
//   STANDARD: _MainTex x _Color; _Mode (0 opaque, 1 cut out at _Cutoff, 2 and 3
//             blended by their alpha, as the shader's blend values say); _Metallic and
//             _Glossiness, times _MetallicGlossMap's red and alpha; _BumpMap
//             scaled by _BumpScale; _OcclusionMap's green by
//             _OcclusionStrength; _EmissionColor x _EmissionMap; reflections
//             from the object's reflection probe (kyvex_SpecCube0).
// TREE draws a terrain's mesh tree (TreeVertex.glsl: its scale, sway and
// squash) in the legacy model, its albedo tinted by "_TreeInstanceColor".

#include "Core.glsl"
#include "Fog.glsl"
#include "Shadows.glsl"
#include "LitVaryings.glsl"
#ifdef FORWARD_BASE
#include "Lightmaps.glsl"
#endif

#ifdef VERTEX
#ifdef FORWARD_BASE
#include "Ambient.glsl"
#endif
KX_ATTRIBUTE mediump vec3 _glesNormal;
KX_ATTRIBUTE highp vec4 _glesMultiTexCoord0;
KX_ATTRIBUTE mediump vec4 _glesTANGENT;
#include "TreeVertex.glsl"

void main()
{
    highp vec4 vertex = KX_OBJECT_VERTEX;
    mediump vec3 objectNormal = KX_OBJECT_NORMAL;
    highp vec4 world = _Object2World * vertex;
    gl_Position = glstate_matrix_mvp * vertex;
    v_uv = _glesMultiTexCoord0.xy;
    v_worldPosition = world.xyz;
    mediump vec3 normal = normalize((vec4(objectNormal, 0.0) * _World2Object).xyz);
    v_normal = normal;
    v_tangent = vec4((_Object2World * vec4(_glesTANGENT.xyz, 0.0)).xyz, _glesTANGENT.w);
#ifdef FORWARD_BASE
#if defined(LIGHTMAP_ON) || defined(DYNAMICLIGHTMAP_ON)
    v_lightmapUV = LightmapCoordinates();
    v_ambient = vec3(0.0);
#else
    v_ambient = ShadeSH(normal);
#ifdef VERTEXLIGHT_ON
    v_ambient += ShadeVertexLights(world.xyz, normal);
#endif
#endif
#endif
#ifdef KX_SHADOW_MAP
    v_shadowCoord = KX_SHADOW_COORD(world);
#endif
    KX_TRANSFER_FOG(glstate_matrix_modelview0 * vertex);
}
#endif

#ifdef FRAGMENT
#include "ForwardLight.glsl"
#include "LitSurface.glsl"
#ifdef SPLAT
uniform mediump float _SplatAddPass;
#endif

void main()
{
    Surface surface = SurfaceAt(v_uv, v_normal, v_tangent);
    SurfaceLight light = ForwardLight(v_worldPosition);
#ifdef KX_SHADOWS
#ifdef KX_SHADOW_MAP
    light.color *= ShadowAttenuation(v_shadowCoord, v_worldPosition);
#else
    light.color *= ShadowAttenuation(vec4(0.0), v_worldPosition);
#endif
#endif
    mediump vec3 view = normalize(_WorldSpaceCameraPos.xyz - v_worldPosition);
    mediump vec3 color = DirectLight(surface, view, light);
#ifdef FORWARD_BASE
#if defined(LIGHTMAP_ON) || defined(DYNAMICLIGHTMAP_ON)
    mediump vec3 indirect = LightmapLight(v_lightmapUV);
#else
    mediump vec3 indirect = v_ambient;
#endif
    color += IndirectLight(surface, v_worldPosition, view, indirect) + surface.emission;
#endif
#if defined(SPLAT) && defined(STANDARD)
    // The light of the pass's averaged layers, in their share (LitSurface.glsl).
    color *= surface.splatWeight;
#endif
#if defined(FORWARD_BASE) && defined(SPLAT)
    // A terrain's pass for more layers adds its layers' light through the fog.
    color = _SplatAddPass > 0.5 ? KX_APPLY_FOG_TO_BLACK(color, v_fogDepth) : KX_APPLY_FOG(color, v_fogDepth);
#elif defined(FORWARD_BASE)
    color = KX_APPLY_FOG(color, v_fogDepth);
#else
    color = KX_APPLY_FOG_TO_BLACK(color, v_fogDepth);
#endif
    kx_FragColor = vec4(color, surface.alpha);
}
#endif
