// The meta pass global illumination renders a material's albedo and
// emission with: each vertex is placed at its lightmap coordinates (the
// static ones when "kyvex_MetaVertexControl".x is set, the realtime ones
// when .y is) on the 0..1 target; the fragment is the albedo, boosted by
// the power "kyvex_OneOverOutputBoost" and kept below
// "kyvex_MaxOutputValue" ("kyvex_MetaFragmentControl".x), or the emission
// (.y). STANDARD reads the metallic-workflow material, otherwise the
// legacy one (see Lit.glsl).
#include "Core.glsl"

KX_VARYING highp vec2 v_uv;

#ifdef VERTEX
uniform highp vec4 kyvex_LightmapST;
uniform highp vec4 kyvex_DynamicLightmapST;
uniform highp vec4 kyvex_MetaVertexControl;
KX_ATTRIBUTE highp vec4 _glesMultiTexCoord0;
KX_ATTRIBUTE highp vec4 _glesMultiTexCoord1;
KX_ATTRIBUTE highp vec4 _glesMultiTexCoord2;

void main()
{
    highp vec2 place = kyvex_MetaVertexControl.x > 0.0 ? KX_TRANSFORM_TEX(_glesMultiTexCoord1.xy, kyvex_LightmapST)
                                                       : KX_TRANSFORM_TEX(_glesMultiTexCoord2.xy, kyvex_DynamicLightmapST);
    gl_Position = glstate_matrix_mvp * vec4(place, _glesVertex.z > 0.0 ? 0.0001 : 0.0, 1.0);
    v_uv = _glesMultiTexCoord0.xy;
}
#endif

#ifdef FRAGMENT
#include "ForwardLight.glsl"
#include "LitSurface.glsl"
uniform highp vec4 kyvex_MetaFragmentControl;
uniform highp float kyvex_OneOverOutputBoost;
uniform highp float kyvex_MaxOutputValue;

void main()
{
    Surface surface = SurfaceAt(v_uv, vec3(0.0, 0.0, 1.0), vec4(0.0));
    mediump vec3 color = vec3(0.0);
    if (kyvex_MetaFragmentControl.x > 0.0)
        color = min(pow(clamp(surface.albedo, 0.0, 1.0), vec3(kyvex_OneOverOutputBoost)), vec3(kyvex_MaxOutputValue));
    if (kyvex_MetaFragmentControl.y > 0.0)
        color = surface.emission;
    kx_FragColor = vec4(color, 1.0);
}
#endif
