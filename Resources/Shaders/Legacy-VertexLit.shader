// Per-vertex lighting (GLSL/VertexLit.glsl), drawn by the forward loop's
// vertex-lit passes; its passes serve the other vertex-lit legacy shaders.
Shader "Legacy Shaders/VertexLit" {
Properties {
 _Color ("Main Color", Color) = (1, 1, 1, 1)
 _SpecColor ("Specular Color", Color) = (1, 1, 1, 1)
 _Emission ("Emissive Color", Color) = (0, 0, 0, 0)
 _Shininess ("Shininess", Range(0.01, 1)) = 0.7
 _MainTex ("Base (RGB)", 2D) = "white" {}
#include "Include/OpaqueBlend.inc"
}
SubShader {
 Tags { "RenderType" = "Opaque" }
 Pass {
  Name "VERTEX"
  Tags { "LightMode" = "Vertex" }
  Blend [_SrcBlend] [_DstBlend] ZWrite [_ZWrite]
#programs "GLSL/VertexLit.glsl"
#variants _ | FOG_LINEAR | FOG_EXP | FOG_EXP2
 }
 Pass {
  Name "VERTEXLM"
  Tags { "LightMode" = "VertexLM" }
  Blend [_SrcBlend] [_DstBlend] ZWrite [_ZWrite]
#programs "GLSL/VertexLit.glsl" LIGHTMAP
#variants _ | FOG_LINEAR | FOG_EXP | FOG_EXP2
 }
 UsePass "Hidden/Legacy Shaders/Lit/SHADOWCASTER"
}
}
