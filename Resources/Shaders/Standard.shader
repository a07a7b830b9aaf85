// The metallic-workflow shader that primitives, renderers without a
// material and the default material draw with. _Mode picks opaque (0),
// cut out (1), fade (2) or transparent (3); the blend and depth-write
// values go with the mode (1 0 1 opaque and cut out, 5 10 0 blended).
// Metallic and smoothness are the sliders times the map's red and alpha.
Shader "Standard" {
Properties {
 _Color ("Color", Color) = (1, 1, 1, 1)
 _MainTex ("Albedo", 2D) = "white" {}
 _Cutoff ("Alpha Cutoff", Range(0, 1)) = 0.5
 _Glossiness ("Smoothness", Range(0, 1)) = 0.5
 _Metallic ("Metallic", Range(0, 1)) = 0
 _MetallicGlossMap ("Metallic", 2D) = "white" {}
 _BumpScale ("Scale", Float) = 1
 _BumpMap ("Normal Map", 2D) = "bump" {}
 _OcclusionStrength ("Strength", Range(0, 1)) = 1
 _OcclusionMap ("Occlusion", 2D) = "white" {}
 _EmissionColor ("Color", Color) = (0, 0, 0, 1)
 _EmissionMap ("Emission", 2D) = "white" {}
 [HideInInspector] _Mode ("__mode", Float) = 0
 [HideInInspector] _SrcBlend ("__src", Float) = 1
 [HideInInspector] _DstBlend ("__dst", Float) = 0
 [HideInInspector] _ZWrite ("__zw", Float) = 1
}
SubShader {
 Tags { "RenderType" = "Opaque" "PerformanceChecks" = "False" }
 Pass {
  Name "FORWARD"
  Tags { "LightMode" = "ForwardBase" }
  Blend [_SrcBlend] [_DstBlend] ZWrite [_ZWrite]
#programs "GLSL/Lit.glsl" FORWARD_BASE STANDARD
#include "Include/ForwardBaseVariants.inc"
 }
 Pass {
  Name "FORWARD_DELTA"
  Tags { "LightMode" = "ForwardAdd" }
  Blend [_SrcBlend] One ZWrite Off
#programs "GLSL/Lit.glsl" FORWARD_ADD STANDARD
#include "Include/ForwardAddVariants.inc"
 }
 Pass {
  Name "SHADOWCASTER"
  Tags { "LightMode" = "ShadowCaster" }
  ZWrite On ZTest LEqual
#programs "GLSL/ShadowCaster.glsl" STANDARD
#variants _ | SHADOWS_CUBE
 }
 Pass {
  Name "META"
  Tags { "LightMode" = "Meta" }
  Cull Off
#programs "GLSL/Meta.glsl" STANDARD
 }
}
// Where no pass above fits a path (the vertex-lit one), its vertex-lit family draws.
Fallback "Legacy Shaders/VertexLit"
}
