// A terrain's mesh tree, its leaves: as the bark (TreeSoftOcclusion-
// Bark.shader), both sides of each leaf drawn, cut where the texture's alpha
// times the colour's is below "_Cutoff", in its shadow too.
Shader "Nature/Tree Soft Occlusion Leaves" {
Properties {
 _Color ("Main Color", Color) = (1, 1, 1, 1)
 _MainTex ("Main Texture", 2D) = "white" {}
 _Cutoff ("Alpha cutoff", Range(0.25, 0.9)) = 0.5
#include "Include/TreeProperties.inc"
}
SubShader {
 Tags { "Queue" = "AlphaTest" "IgnoreProjector" = "True" "RenderType" = "TreeTransparentCutout" }
 Pass {
  Name "FORWARD"
  Tags { "LightMode" = "ForwardBase" }
  Cull Off
#programs "GLSL/Lit.glsl" FORWARD_BASE TREE
#include "Include/ForwardBaseVariants.inc"
 }
 Pass {
  Name "FORWARD_DELTA"
  Tags { "LightMode" = "ForwardAdd" }
  Blend One One ZWrite Off Cull Off
#programs "GLSL/Lit.glsl" FORWARD_ADD TREE
#include "Include/ForwardAddVariants.inc"
 }
 Pass {
  Name "VERTEX"
  Tags { "LightMode" = "Vertex" }
  Cull Off
#programs "GLSL/VertexLit.glsl" TREE
#variants _ | FOG_LINEAR | FOG_EXP | FOG_EXP2
 }
 Pass {
  Name "SHADOWCASTER"
  Tags { "LightMode" = "ShadowCaster" }
  ZWrite On ZTest LEqual Cull Off
#programs "GLSL/ShadowCaster.glsl" TREE
#variants _ | SHADOWS_CUBE
 }
}
Dependency "BillboardShader" = "Hidden/Nature/Tree Soft Occlusion Leaves Rendertex"
}
