// The base map of a specular terrain, drawn far away: the legacy specular
// lighting of the texture times the colour (its alpha is the gloss).
Shader "Hidden/TerrainEngine/Splatmap/Specular-Base" {
Properties {
 _Color ("Main Color", Color) = (1, 1, 1, 1)
 _SpecColor ("Specular Color", Color) = (0.5, 0.5, 0.5, 1)
 _Shininess ("Shininess", Range(0.03, 1)) = 0.078125
 _MainTex ("Base (RGB) Gloss (A)", 2D) = "white" {}
#include "Include/OpaqueBlend.inc"
}
SubShader {
 Tags { "RenderType" = "Opaque" }
#include "Include/LegacyLitPasses.inc"
}
// Where no pass above fits a path (the vertex-lit one), its vertex-lit family draws.
Fallback "Legacy Shaders/VertexLit"
}
