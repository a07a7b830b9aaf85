// A mesh tree's picture in the terrain's imposter atlas, which its far
// billboards show. The imposter camera draws each tree prototype at the
// origin without the scene's light loop, so the tree is lit here by the
// terrain's tree lights (the first four directional lights that reach it:
// "_TerrainTreeLightDirections0..3" towards each light, their colours in
// "_TerrainTreeLightColors0..3", black when unused) and by the scene's
// ambient probe (Ambient.glsl), the ambient light of the mesh trees, in the
// legacy model of the lit shaders (LitSurface.glsl). The
// picture's alpha is what the billboard shader cuts at one half: 1 for bark
// (no "_Cutoff"); for leaves their alpha times "_HalfOverCutoff" (0.5 /
// "_Cutoff"), so that the atlas's smaller mips cut the crown where its
// leaves do.
#include "Core.glsl"

KX_VARYING highp vec2 v_uv;
KX_VARYING mediump vec3 v_normal;

#ifdef VERTEX
#include "TreeVertex.glsl"
KX_ATTRIBUTE mediump vec3 _glesNormal;
KX_ATTRIBUTE highp vec4 _glesMultiTexCoord0;

void main()
{
    highp vec4 vertex = KX_OBJECT_VERTEX;
    gl_Position = glstate_matrix_mvp * vertex;
    v_uv = _glesMultiTexCoord0.xy;
    v_normal = normalize((vec4(KX_OBJECT_NORMAL, 0.0) * _World2Object).xyz);
}
#endif

#ifdef FRAGMENT
#include "Ambient.glsl"
#include "ForwardLight.glsl"
#include "LitSurface.glsl"
uniform mediump vec4 _TerrainTreeLightDirections0;
uniform mediump vec4 _TerrainTreeLightDirections1;
uniform mediump vec4 _TerrainTreeLightDirections2;
uniform mediump vec4 _TerrainTreeLightDirections3;
uniform mediump vec4 _TerrainTreeLightColors0;
uniform mediump vec4 _TerrainTreeLightColors1;
uniform mediump vec4 _TerrainTreeLightColors2;
uniform mediump vec4 _TerrainTreeLightColors3;
uniform mediump float _HalfOverCutoff;

mediump vec3 TreeLight(Surface surface, mediump vec3 view, mediump vec4 direction, mediump vec4 color)
{
    SurfaceLight light;
    light.direction = normalize(direction.xyz + vec3(0.0, 0.0, 0.00001));
    light.color = color.rgb;
    return DirectLight(surface, view, light);
}

void main()
{
    Surface surface = SurfaceAt(v_uv, v_normal, vec4(0.0));
    // The imposter camera is orthographic: every fragment sees along its axis.
    mediump vec3 view = normalize(_WorldSpaceCameraPos.xyz);
    mediump vec3 color = TreeLight(surface, view, _TerrainTreeLightDirections0, _TerrainTreeLightColors0) +
                         TreeLight(surface, view, _TerrainTreeLightDirections1, _TerrainTreeLightColors1) +
                         TreeLight(surface, view, _TerrainTreeLightDirections2, _TerrainTreeLightColors2) +
                         TreeLight(surface, view, _TerrainTreeLightDirections3, _TerrainTreeLightColors3) +
                         IndirectLight(surface, vec3(0.0), view, ShadeSH(surface.normal));
    kx_FragColor = vec4(color, _Cutoff > 0.0 ? clamp(surface.alpha * _HalfOverCutoff, 0.0, 1.0) : 1.0);
}
#endif
