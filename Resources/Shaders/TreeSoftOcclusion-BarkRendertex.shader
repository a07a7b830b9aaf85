// The bark's picture in the terrain's imposter atlas (GLSL/TreeImposter.glsl):
// the unscaled tree lit by the terrain's tree lights and the ambient light.
Shader "Hidden/Nature/Tree Soft Occlusion Bark Rendertex" {
Properties {
 _Color ("Main Color", Color) = (1, 1, 1, 1)
 _MainTex ("Base (RGB)", 2D) = "white" {}
 [HideInInspector] _HalfOverCutoff ("0.5 / alpha cutoff", Float) = 1
#include "Include/TreeProperties.inc"
}
SubShader {
 Pass {
#programs "GLSL/TreeImposter.glsl" TREE
 }
}
}
