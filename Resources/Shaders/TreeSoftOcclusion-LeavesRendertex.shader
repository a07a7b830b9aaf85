// The leaves' picture in the terrain's imposter atlas (GLSL/TreeImposter.glsl):
// as the bark's, both sides drawn, cut below "_Cutoff", its alpha scaled so
// that the billboard cuts at the same place.
Shader "Hidden/Nature/Tree Soft Occlusion Leaves Rendertex" {
Properties {
 _Color ("Main Color", Color) = (1, 1, 1, 1)
 _MainTex ("Main Texture", 2D) = "white" {}
 _Cutoff ("Alpha cutoff", Range(0.25, 0.9)) = 0.5
 [HideInInspector] _HalfOverCutoff ("0.5 / alpha cutoff", Float) = 1
#include "Include/TreeProperties.inc"
}
SubShader {
 Pass {
  Cull Off
#programs "GLSL/TreeImposter.glsl" TREE
 }
}
}
