// Per-vertex lighting, glowing by the illumination texture's alpha (the passes of Legacy Shaders/VertexLit).
Shader "Legacy Shaders/Self-Illumin/VertexLit" {
Properties {
 _Color ("Main Color", Color) = (1, 1, 1, 1)
 _SpecColor ("Specular Color", Color) = (1, 1, 1, 0)
 _Emission ("Emissive Color", Color) = (0, 0, 0, 0)
 _Shininess ("Shininess", Range(0.1, 1)) = 0.7
 _MainTex ("Base (RGB)", 2D) = "white" {}
 _Illum ("Illumin (A)", 2D) = "white" {}
#include "Include/OpaqueBlend.inc"
}
SubShader {
 Tags { "RenderType" = "Opaque" }
 UsePass "Legacy Shaders/VertexLit/VERTEX"
 UsePass "Legacy Shaders/VertexLit/VERTEXLM"
 UsePass "Hidden/Legacy Shaders/Lit/SHADOWCASTER"
}
}
