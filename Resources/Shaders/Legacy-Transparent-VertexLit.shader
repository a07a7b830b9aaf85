// Per-vertex lighting, blended by the alpha (the passes of Legacy Shaders/VertexLit).
Shader "Legacy Shaders/Transparent/VertexLit" {
Properties {
 _Color ("Main Color", Color) = (1, 1, 1, 1)
 _SpecColor ("Specular Color", Color) = (1, 1, 1, 0)
 _Emission ("Emissive Color", Color) = (0, 0, 0, 0)
 _Shininess ("Shininess", Range(0.1, 1)) = 0.7
 _MainTex ("Base (RGB) Trans (A)", 2D) = "white" {}
#include "Include/TransparentBlend.inc"
}
SubShader {
 Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
 UsePass "Legacy Shaders/VertexLit/VERTEX"
 UsePass "Legacy Shaders/VertexLit/VERTEXLM"
}
}
