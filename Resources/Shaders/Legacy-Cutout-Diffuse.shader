// Lambert lighting of the texture times the colour, cut where its alpha is below the cutoff.
Shader "Legacy Shaders/Transparent/Cutout/Diffuse" {
Properties {
 _Color ("Main Color", Color) = (1, 1, 1, 1)
 _MainTex ("Base (RGB) Trans (A)", 2D) = "white" {}
 _Cutoff ("Alpha cutoff", Range(0, 1)) = 0.5
#include "Include/OpaqueBlend.inc"
}
SubShader {
 Tags { "Queue" = "AlphaTest" "IgnoreProjector" = "True" "RenderType" = "TransparentCutout" }
#include "Include/LegacyLitPasses.inc"
}
// Where no pass above fits a path (the vertex-lit one), its vertex-lit family draws.
Fallback "Legacy Shaders/Transparent/Cutout/VertexLit"
}
