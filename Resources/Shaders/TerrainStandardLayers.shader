// A terrain in the metallic workflow: its layers after the first four,
// added to the terrain's picture (each layer's metallic, and smoothness
// times the layer's alpha). "Nature/Terrain/Standard" borrows these passes
// for the first four layers: its materials draw over what is there and
// fog towards the fog colour. The terrain sets _BLACK_REFLECTIONS on its
// materials while every reflection in the scene is black, which leaves the
// pass's reflection-probe read out (GLSL/LitSurface.glsl).
Shader "Hidden/TerrainEngine/Splatmap/Standard-AddPass" {
Properties {
 // Without an alphamap an added pass adds nothing.
 _Control ("Control", 2D) = "black" {}
#include "Include/SplatProperties.inc"
#include "Include/SplatMetallicProperties.inc"
#include "Include/SplatAddBlend.inc"
}
SubShader {
 Tags { "SplatCount" = "4" "IgnoreProjector" = "True" "RenderType" = "Opaque" }
 Pass {
  Name "FORWARD"
  Tags { "LightMode" = "ForwardBase" }
  Blend [_SrcBlend] [_DstBlend] ZWrite [_ZWrite]
#programs "GLSL/Lit.glsl" FORWARD_BASE SPLAT STANDARD
#include "Include/ForwardBaseVariants.inc"
#variants _ | _BLACK_REFLECTIONS
 }
 Pass {
  Name "FORWARD_DELTA"
  Tags { "LightMode" = "ForwardAdd" }
  Blend One One ZWrite Off
#programs "GLSL/Lit.glsl" FORWARD_ADD SPLAT STANDARD
#include "Include/ForwardAddVariants.inc"
 }
 UsePass "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass/VERTEX"
 UsePass "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass/VERTEXLM"
}
}
