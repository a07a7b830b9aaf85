// A terrain's mesh tree, its trunk and branches: the texture times the
// colour times the tree's tint, at the tree's scale, swayed by the wind and
// squashed towards its billboard as it fades (GLSL/TreeVertex.glsl), lit by
// the scene's lights as the legacy lit shaders are, casting its shadow. Its
// far billboard's picture is drawn with its "BillboardShader".
Shader "Nature/Tree Soft Occlusion Bark" {
Properties {
 _Color ("Main Color", Color) = (1, 1, 1, 1)
 _MainTex ("Base (RGB)", 2D) = "white" {}
#include "Include/TreeProperties.inc"
}
SubShader {
 Tags { "IgnoreProjector" = "True" "RenderType" = "TreeOpaque" }
 Pass {
  Name "FORWARD"
  Tags { "LightMode" = "ForwardBase" }
#programs "GLSL/Lit.glsl" FORWARD_BASE TREE
#include "Include/ForwardBaseVariants.inc"
 }
 Pass {
  Name "FORWARD_DELTA"
  Tags { "LightMode" = "ForwardAdd" }
  Blend One One ZWrite Off
#programs "GLSL/Lit.glsl" FORWARD_ADD TREE
#include "Include/ForwardAddVariants.inc"
 }
 Pass {
  Name "VERTEX"
  Tags { "LightMode" = "Vertex" }
#programs "GLSL/VertexLit.glsl" TREE
#variants _ | FOG_LINEAR | FOG_EXP | FOG_EXP2
 }
 Pass {
  Name "SHADOWCASTER"
  Tags { "LightMode" = "ShadowCaster" }
  ZWrite On ZTest LEqual
#programs "GLSL/ShadowCaster.glsl" TREE
#variants _ | SHADOWS_CUBE
 }
}
Dependency "BillboardShader" = "Hidden/Nature/Tree Soft Occlusion Bark Rendertex"
}
