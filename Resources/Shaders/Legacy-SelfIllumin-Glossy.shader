// Lambert and Blinn-Phong lighting; the texture's alpha is the gloss, glowing by the illumination texture's alpha.
Shader "Legacy Shaders/Self-Illumin/Specular" {
Properties {
 _Color ("Main Color", Color) = (1, 1, 1, 1)
 _SpecColor ("Specular Color", Color) = (0.5, 0.5, 0.5, 1)
 _Shininess ("Shininess", Range(0.03, 1)) = 0.078125
 _MainTex ("Base (RGB) Gloss (A)", 2D) = "white" {}
 _Illum ("Illumin (A)", 2D) = "white" {}
 _Emission ("Emission (Lightmapper)", Float) = 1
#include "Include/OpaqueBlend.inc"
}
SubShader {
 Tags { "RenderType" = "Opaque" }
#include "Include/LegacyLitPasses.inc"
}
// Where no pass above fits a path (the vertex-lit one), its vertex-lit family draws.
Fallback "Legacy Shaders/Self-Illumin/VertexLit"
}
