// A terrain lit by the legacy model: its layers after the first four, added
// to the terrain's picture. The other legacy terrain shaders borrow these
// passes: "Nature/Terrain/Diffuse" for the first four layers (drawn over
// what is there, fogged towards the fog colour), the specular ones with
// their _SpecColor and _Shininess (gloss: the layers' alpha). Its VERTEX
// and VERTEXLM passes draw every terrain set on the vertex-lit path, lit
// per vertex (the standard set's layers as Lambert ground).
Shader "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass" {
Properties {
 // Without an alphamap an added pass adds nothing.
 _Control ("Control", 2D) = "black" {}
#include "Include/SplatProperties.inc"
#include "Include/SplatAddBlend.inc"
}
SubShader {
 Tags { "SplatCount" = "4" "IgnoreProjector" = "True" "RenderType" = "Opaque" }
 Pass {
  Name "FORWARD"
  Tags { "LightMode" = "ForwardBase" }
  Blend [_SrcBlend] [_DstBlend] ZWrite [_ZWrite]
#programs "GLSL/Lit.glsl" FORWARD_BASE SPLAT 
#include "Include/ForwardBaseVariants.inc"
 }
 Pass {
  Name "FORWARD_DELTA"
  Tags { "LightMode" = "ForwardAdd" }
  Blend One One ZWrite Off
#programs "GLSL/Lit.glsl" FORWARD_ADD SPLAT 
#include "Include/ForwardAddVariants.inc"
 }
 Pass {
  Name "VERTEX"
  Tags { "LightMode" = "Vertex" }
  Blend [_SrcBlend] [_DstBlend] ZWrite [_ZWrite]
#programs "GLSL/VertexLit.glsl" SPLAT
#variants _ | FOG_LINEAR | FOG_EXP | FOG_EXP2
 }
 Pass {
  Name "VERTEXLM"
  Tags { "LightMode" = "VertexLM" }
  Blend [_SrcBlend] [_DstBlend] ZWrite [_ZWrite]
#programs "GLSL/VertexLit.glsl" SPLAT LIGHTMAP
#variants _ | FOG_LINEAR | FOG_EXP | FOG_EXP2
 }
}
}
