// The surface of a lit material at a fragment and how it answers light,
// for the legacy model and for STANDARD (see Lit.glsl for the material
// values each reads). STANDARD with TERRAIN_BASE is a metallic terrain's
// base map: _MainTex's colour and alpha (smoothness) and _MetallicTex's red
// (metallic), the pre-blended values of the layers the near passes shade.
#ifdef SPLAT
#include "Splat.glsl"
#else
uniform lowp sampler2D _MainTex;
uniform highp vec4 _MainTex_ST;
uniform mediump vec4 _Color;
uniform mediump float _Cutoff;
uniform mediump sampler2D _BumpMap;
uniform highp vec4 _BumpMap_ST;
#endif
#if defined(STANDARD) && !defined(SPLAT)
uniform mediump float _Mode;
uniform mediump float _BumpScale;
uniform mediump float _Metallic;
uniform mediump float _Glossiness;
uniform lowp sampler2D _MetallicGlossMap;
uniform lowp sampler2D _OcclusionMap;
uniform mediump float _OcclusionStrength;
uniform mediump vec4 _EmissionColor;
uniform lowp sampler2D _EmissionMap;
#endif
#ifdef STANDARD
uniform mediump samplerCube kyvex_SpecCube0;
uniform mediump vec4 kyvex_SpecCube0_HDR;
uniform highp vec4 kyvex_SpecCube0_BoxMin;        // world box, w: the probe's share against the second cube
uniform highp vec4 kyvex_SpecCube0_BoxMax;        // world box
uniform highp vec4 kyvex_SpecCube0_ProbePosition; // world position, w > 0: box projected
// The second cube the renderer blends towards (a neighbouring probe or the
// default reflection), read while kyvex_SpecCube0_BoxMin.w is below 1.
uniform mediump samplerCube kyvex_SpecCube1;
uniform mediump vec4 kyvex_SpecCube1_HDR;
uniform highp vec4 kyvex_SpecCube1_BoxMin;
uniform highp vec4 kyvex_SpecCube1_BoxMax;
uniform highp vec4 kyvex_SpecCube1_ProbePosition;
uniform mediump vec4 kyvex_ColorSpaceDielectricSpec;
#else
uniform mediump vec4 _SpecColor;
uniform mediump float _Shininess;
#endif
#ifdef TERRAIN_BASE
uniform lowp sampler2D _MetallicTex;
#endif
#ifdef TREE
uniform mediump vec4 _TreeInstanceColor; // a terrain tree's tint, times its albedo
#endif
#if !defined(STANDARD) && !defined(SPLAT)
uniform lowp sampler2D _Illum;
uniform highp vec4 _Illum_ST;
uniform mediump float _Emission;
#endif

struct Surface
{
    mediump vec3 albedo;
    mediump float alpha;
    mediump vec3 normal;      // world space, unit length
    mediump vec3 emission;
#ifdef SPLAT
    mediump float splatWeight; // the sum of the pass's layer weights
#endif
#ifdef STANDARD
    mediump float metallic;
    mediump float smoothness;
    mediump float occlusion;
#else
    mediump float gloss;      // the albedo texture's alpha
#endif
};

#ifndef SPLAT
// The normal map's normal in world space; the vertex normal where the
// material has no normal map or the mesh no tangents.
mediump vec3 SurfaceNormal(highp vec2 uv, mediump vec3 normal, mediump vec4 tangent, mediump float scale)
{
    mediump vec3 n = normalize(normal);
    if (_BumpMap_ST.x == 0.0 || dot(tangent.xyz, tangent.xyz) < 0.000001)
        return n;
    mediump vec3 t = normalize(tangent.xyz - n * dot(n, tangent.xyz));
    mediump vec3 b = cross(n, t) * (tangent.w < 0.0 ? -1.0 : 1.0);
    mediump vec3 mapped = KX_TEXTURE(_BumpMap, KX_TRANSFORM_TEX(uv, _BumpMap_ST)).xyz * 2.0 - 1.0;
    mapped.xy *= scale;
    return normalize(t * mapped.x + b * mapped.y + n * mapped.z);
}
#endif

Surface SurfaceAt(highp vec2 uv, mediump vec3 normal, mediump vec4 tangent)
{
    Surface surface;
#ifdef SPLAT
    mediump vec2 metallicSmoothness;
    mediump vec4 layers = SplatLayers(uv, metallicSmoothness, surface.splatWeight);
    surface.albedo = layers.rgb;
    surface.alpha = 1.0;
    surface.normal = normalize(normal);
    surface.emission = vec3(0.0);
#ifdef STANDARD
    surface.metallic = metallicSmoothness.x;
    surface.smoothness = metallicSmoothness.y;
    surface.occlusion = 1.0;
#else
    surface.gloss = layers.a;
#endif
    return surface;
#else
    highp vec2 mainUV = KX_TRANSFORM_TEX(uv, _MainTex_ST);
    lowp vec4 texel = KX_TEXTURE(_MainTex, mainUV);
#ifdef TERRAIN_BASE
    // As the near passes take their layers: untinted, opaque, the mesh normal (no normal map).
    surface.albedo = texel.rgb;
    surface.alpha = 1.0;
    surface.normal = normalize(normal);
    surface.emission = vec3(0.0);
    surface.metallic = KX_TEXTURE(_MetallicTex, mainUV).r;
    surface.smoothness = texel.a;
    surface.occlusion = 1.0;
    return surface;
#else
    mediump vec4 albedo = texel * _Color;
#ifdef TREE
    albedo.rgb *= _TreeInstanceColor.rgb;
#endif
#ifdef STANDARD
    if (_Mode > 0.5 && _Mode < 1.5 && albedo.a < _Cutoff)
        discard;
    lowp vec4 metalGloss = KX_TEXTURE(_MetallicGlossMap, mainUV);
    surface.metallic = _Metallic * metalGloss.r;
    surface.smoothness = _Glossiness * metalGloss.a;
    surface.occlusion = mix(1.0, KX_TEXTURE(_OcclusionMap, mainUV).g, _OcclusionStrength);
    surface.emission = _EmissionColor.rgb * KX_TEXTURE(_EmissionMap, mainUV).rgb;
    surface.normal = SurfaceNormal(uv, normal, tangent, _BumpScale);
    surface.alpha = _Mode > 1.5 ? albedo.a : 1.0;
#else
    if (albedo.a < _Cutoff)
        discard;
    surface.gloss = texel.a;
    surface.emission = albedo.rgb * KX_TEXTURE(_Illum, KX_TRANSFORM_TEX(uv, _Illum_ST)).a * _Emission;
    surface.normal = SurfaceNormal(uv, normal, tangent, 1.0);
    surface.alpha = albedo.a;
#endif
    surface.albedo = albedo.rgb;
    return surface;
#endif
#endif
}

#ifdef STANDARD
const mediump float kPi = 3.14159265;

// What the surface does not reflect off its top, which its diffuse colour keeps.
mediump float OneMinusReflectivity(mediump float metallic)
{
    return kyvex_ColorSpaceDielectricSpec.a * (1.0 - metallic);
}

mediump vec3 SpecularColor(Surface surface)
{
    return mix(kyvex_ColorSpaceDielectricSpec.rgb, surface.albedo, surface.metallic);
}

mediump float Roughness(Surface surface) { return max((1.0 - surface.smoothness) * (1.0 - surface.smoothness), 0.002); }
#endif

// The light the surface sends towards `view` from one light.
mediump vec3 DirectLight(Surface surface, mediump vec3 view, SurfaceLight light)
{
    mediump vec3 n = surface.normal;
    mediump float nl = max(dot(n, light.direction), 0.0);
    // The half vector, safe where the light faces the view head-on.
    mediump vec3 halfway = light.direction + view;
    mediump vec3 h = halfway * inversesqrt(max(dot(halfway, halfway), 0.00001));
    mediump float nh = clamp(dot(n, h), 0.0, 1.0);
#ifdef STANDARD
    mediump float roughness = Roughness(surface);
    mediump float a2 = roughness * roughness;
    mediump float nv = abs(dot(n, view)) + 0.00001;
    // Clamped to 1 as well: 1 - lh weighs the Fresnel edge.
    mediump float lh = clamp(dot(light.direction, h), 0.0, 1.0);
    // The microfacet distribution a2 / (pi d^2) times the visibility
    // 0.25 / (...) times pi and nl, over three divisions: at the smoothest
    // (a2 = 4e-6, k = 0.001) one division's divisor falls to 1e-13 and the
    // bare visibility reaches 250000 at grazing angles, past the
    // medium-precision (half-float) range, and the infinity times an nl or a
    // light colour of 0 is NaN, which an HDR target keeps. Divided one at a
    // time, with nl folded into the visibility, no divisor falls under 1e-7
    // and the lobe stays under about 31000. The Fresnel edge (1 - lh)^5 is multiplied
    // out (a power is two transcendental calls a lane on a software
    // rasteriser).
    mediump float d = nh * nh * (a2 - 1.0) + 1.0;
    mediump float distribution = a2 / (kPi * d * d + 0.0000001);
    mediump float k = roughness * 0.5;
    mediump float lightHalf = 0.25 * nl / (nl * (1.0 - k) + k);
    mediump float highlight = distribution * kPi * lightHalf / (nv * (1.0 - k) + k);
    mediump vec3 specularColor = SpecularColor(surface);
    mediump float away = 1.0 - lh;
    mediump float away2 = away * away;
    mediump float edge = away2 * away2 * away;
    mediump vec3 fresnel = specularColor + (1.0 - specularColor) * edge;
    mediump vec3 specular = max(highlight, 0.0) * fresnel;
    mediump vec3 diffuse = surface.albedo * OneMinusReflectivity(surface.metallic);
    return (diffuse * nl + specular) * light.color;
#else
    mediump float highlight = pow(max(nh, 0.0001), max(_Shininess * 128.0, 0.0001)) * surface.gloss;
    return (surface.albedo * nl + _SpecColor.rgb * highlight) * light.color;
#endif
}

// The ambient, probe and lightmap light the surface sends back, and with
// STANDARD its reflection of the surroundings. _BLACK_REFLECTIONS: every
// cube the object can be given is black (no probe has a picture, and there
// is no sky or custom reflection), so the reflection adds nothing and its
// cube read, the costliest work of the pass on a software rasteriser, is
// left out; the light is the same to the bit.
#if defined(STANDARD) && !defined(_BLACK_REFLECTIONS)
// The direction to read a probe's cube in for a ray leaving position along
// reflected. A box-projected probe pictures a room the size of its box seen
// from the probe, so the ray is followed to the box's wall and the cube read
// towards that point from the probe: a mirror floor shows each wall where it
// stands. Other probes picture far surroundings, read along the ray itself.
highp vec3 ProbeDirection(highp vec3 reflected, highp vec3 position,
                          highp vec4 probePosition, highp vec4 boxMin, highp vec4 boxMax)
{
    if (probePosition.w <= 0.0)
        return reflected;
    highp vec3 direction = normalize(reflected);
    // Never divide by zero: a ray along a wall meets the walls across it.
    highp vec3 away = (step(0.0, direction) * 2.0 - 1.0) * max(abs(direction), vec3(1e-5));
    highp vec3 ahead = max((boxMax.xyz - position) / away, (boxMin.xyz - position) / away);
    highp float distance = max(min(min(ahead.x, ahead.y), ahead.z), 0.0);
    return position + direction * distance - probePosition.xyz;
}
#endif

// position: the fragment's world position (where box-projected reflections
// start from).
mediump vec3 IndirectLight(Surface surface, highp vec3 position, mediump vec3 view, mediump vec3 irradiance)
{
#ifdef STANDARD
    mediump vec3 diffuse = surface.albedo * OneMinusReflectivity(surface.metallic) * irradiance;
#ifdef _BLACK_REFLECTIONS
    return diffuse * surface.occlusion;
#else
    mediump float roughness = Roughness(surface);
    highp vec3 ray = reflect(-view, surface.normal);
    highp vec3 reflected = ProbeDirection(ray, position, kyvex_SpecCube0_ProbePosition,
                                          kyvex_SpecCube0_BoxMin, kyvex_SpecCube0_BoxMax);
    mediump vec4 probe = KX_TEXTURE_CUBE_BIAS(kyvex_SpecCube0, reflected, roughness * 6.0);
    mediump vec3 environment = KX_DECODE_HDR(probe, kyvex_SpecCube0_HDR);
    // A renderer between two probes takes both, by its share in each, so it
    // does not jump from one room's picture to the next as it moves.
    mediump float share = kyvex_SpecCube0_BoxMin.w;
    if (share < 0.99999)
    {
        highp vec3 second = ProbeDirection(ray, position, kyvex_SpecCube1_ProbePosition,
                                           kyvex_SpecCube1_BoxMin, kyvex_SpecCube1_BoxMax);
        mediump vec4 other = KX_TEXTURE_CUBE_BIAS(kyvex_SpecCube1, second, roughness * 6.0);
        environment = mix(KX_DECODE_HDR(other, kyvex_SpecCube1_HDR), environment, share);
    }
    mediump vec3 specularColor = SpecularColor(surface);
    mediump float grazing = clamp(surface.smoothness + 1.0 - OneMinusReflectivity(surface.metallic), 0.0, 1.0);
    mediump float edge = pow(1.0 - clamp(dot(surface.normal, view), 0.0, 1.0), 4.0);
    mediump vec3 specular = environment * mix(specularColor, vec3(grazing), edge) / (roughness * roughness + 1.0);
    return (diffuse + specular) * surface.occlusion;
#endif
#else
    return surface.albedo * irradiance;
#endif
}
