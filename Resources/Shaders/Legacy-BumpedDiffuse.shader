// Lambert lighting with a normal map.
Shader "Legacy Shaders/Bumped Diffuse" {
Properties {
 _Color ("Main Color", Color) = (1, 1, 1, 1)
 _MainTex ("Base (RGB)", 2D) = "white" {}
 _BumpMap ("Normalmap", 2D) = "bump" {}
#include "Include/OpaqueBlend.inc"
}
SubShader {
 Tags { "RenderType" = "Opaque" }
#include "Include/LegacyLitPasses.inc"
}
// Where no pass above fits a path (the vertex-lit one), its vertex-lit family draws.
Fallback "Legacy Shaders/VertexLit"
}
